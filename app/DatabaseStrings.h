#pragma once
// The string-table entries of the property-database window: type names, task-panel groups
// and the prompts of its commands.

// Adds them to the string table; later calls do nothing.
void RegisterDatabaseStrings();
