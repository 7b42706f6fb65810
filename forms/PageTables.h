// The field tables of the record forms' pages.
#pragma once

#include "PageEngine.h"

namespace forms {

extern const PageDef kPaginaEndereco;
extern const PageDef kPaginaEvento;
extern const PageDef kPaginaCondominio;
extern const PageDef kPaginaVistoria;
extern const PageDef kPaginaApartamentos4;
extern const PageDef kPaginaApartamentos5;
extern const PageDef kPaginaArmazens4;
extern const PageDef kPaginaEscritorios4;
extern const PageDef kPaginaGaragens4;

// The label the record forms show for a column of a property table or of one of its linked rows
// (the type's pages, the shared pages, then the pages registered for the table); empty when no
// form shows the column.
QString FormFieldName(const QString& table, int ordinal);

// Queries of the address page that the page runs itself; names in Portuguese order. A state's
// list starts with the rows of no state ("Não informado"), so that a state chosen before its
// municipality shows that entry and stores its Id.
inline constexpr const char* kSqlMunicipiosDaUF =
    "Select * From [TabAux_Municipios] Where [Cod_UF] = ? Or [Cod_UF] = 0 "
    "Order by ([Cod_UF] <> 0), [Municipio] COLLATE PTBR";
inline constexpr const char* kSqlTodosMunicipios = "Select * From [TabAux_Municipios] Order by [Municipio] COLLATE PTBR";
inline constexpr const char* kSqlLogradouros = "Select * From [TabAux_Logradouro] Order by [Logradouro] COLLATE PTBR";
inline constexpr const char* kSqlBairros = "SELECT * FROM TabAux_Bairros Order by [Bairro] COLLATE PTBR";

} // namespace forms
