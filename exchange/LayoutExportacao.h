#pragma once
// The column layout of the property workbook: where each column of a property row and of its
// five linked rows goes, and how it is written. The export writes by these tables and the
// template generator titles the sheets from them.

#include <QString>

#include <vector>

namespace exchange {

// How a value is written. Auto follows the column's stored kind (flags as 1/0, numbers as
// reals, other integers as integers, texts as texts, timestamps as dates).
enum class Cell { Auto, Int, Real, Flag, StoredFlag, Text, Clean, Lookup, Date, IntAsReal };

// The lookup texts the export writes in place of codes.
enum Lookup : int {
    LkMunicipio,
    LkBairro,
    LkLogradouro,
    LkProfNome,
    LkProfCPF,
    LkProfCREA,
    LkProduto,
    LkLinha,
    LkFonte,
    LkForma,
    LkCount
};
struct LookupSource {
    const char* table;
    const char* field;
};
const LookupSource& LookupOf(int lookup);

struct ExportCell {
    int col;     // sheet column (own columns) or offset from the block's first column
    int ordinal; // column of the table, counted from 1 (Id)
    Cell kind = Cell::Auto;
    int lookup = -1;
};

struct LinkedBlock {
    const char* table;
    const char* title;
    std::vector<ExportCell> cells;
};
// The five blocks: address (first column 1), event (29), condominium (38), inspection and
// valuation report (first columns by type).
const LinkedBlock& BlocoEndereco();
const LinkedBlock& BlocoEvento();
const LinkedBlock& BlocoCondominio();
const LinkedBlock& BlocoVistoria();
const LinkedBlock& BlocoLaudo();

struct TypeLayout {
    int tpImovel;
    const char* table;
    const char* sheetTitle;    // title row of the template sheet
    const char* textoInicio;   // progress text at the start
    const char* textoTotal;    // progress text with %1 = the count
    int colVistoria;           // first column of the inspection block
    int colLaudo;              // first column of the valuation-report block
    int ordVistoria;           // ordinal of Id_Vistoria
    int ordLaudo;              // ordinal of Id_Laudo
    std::vector<ExportCell> own;
};
// The layout of a property type 1 to 10; null otherwise.
const TypeLayout* LayoutOf(int tpImovel);

// Sheet names of the property workbook in template order (13 sheets).
const std::vector<QString>& NomesPlanilhas();

// The kind a column is written with, after Auto is resolved by the table's stored kind.
Cell ResolveKind(const QString& table, const ExportCell& cell);

// The column name of an ordinal of a table ("" when there is none).
QString ColumnName(const QString& table, int ordinal);

} // namespace exchange
