#pragma once
// The fitting and statistics part's start-up: its dialogs, views and numeric entries go into
// the model document's table.

void RegisterAnalysis();
