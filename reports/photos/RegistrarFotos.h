#pragma once
// Registers the photo pane, the loading of a record's photos and the photo commands of each new
// property-database document in the shell's table, with the full valuation report (414).

void RegistrarFotos();

// The string-table texts of the photo commands (the menus show their short texts).
void RegistrarTextosFotos();
