#pragma once
// The model document's start-up: its texts, and its document template (the model, its frame
// and its variable list) as the entry of template 3 in the property-database document's table.

void RegisterModelDocument();
