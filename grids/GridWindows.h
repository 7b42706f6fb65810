#pragma once
// What the record grids and lookup-table editors give the rest of the program.

// Enters the companies and professionals editor, the lookup-table viewer and the address-table
// editor in the property-database document's table of windows (shell::windows()).
void RegisterGridWindows();

// The texts of the editors' tool bars and read errors in the string table (done once).
void RegisterGridStrings();
