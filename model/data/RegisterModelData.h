#pragma once
// The model data windows and dialogs join the model document's table of windows, and their
// texts the string table.

void RegisterModelData();
