#pragma once
// Adds the full valuation report (command 414) to each new property-database document, through
// the shell's table of document handlers.

void RegistrarLaudoCompleto();
