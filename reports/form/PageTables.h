// The field tables of the valuation-report form's pages (the columns by ordinal of the report row).
// A list field's query text is the name of its lookup table; the pages ask db/ for its rows.
#pragma once

#include "forms/PageEngine.h"

#include <vector>

namespace laudo {

extern const forms::PageDef kPagina1;
extern const forms::PageDef kPagina2;
extern const forms::PageDef kPagina3;
extern const forms::PageDef kPagina4;
extern const forms::PageDef kPagina5;
extern const forms::PageDef kPagina6;
extern const forms::PageDef kPagina7;

// The question a "Sim" check box answers, shown word-wrapped beside it.
struct Pergunta {
    int id;
    const char* texto;
};
extern const std::vector<Pergunta> kPerguntas;

// Masks of page 1: digit positions "0", literals as they stand, "_" where a digit goes.
inline constexpr const char* kMascaraOS = "0000.0000.000000/0000.00.00.00";
inline constexpr const char* kModeloOS = "____.____.______/____.__.__.__";
inline constexpr const char* kMascaraCPF = "000.000.000/00";
inline constexpr const char* kModeloCPF = "___.___.___/__";
inline constexpr const char* kMascaraCNPJ = "00.000.000/0000-00";
inline constexpr const char* kModeloCNPJ = "__.___.___/____-__";

} // namespace laudo
