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


} // namespace laudo
