#pragma once
// The column layout of the property workbook: where each column of a property row and of its
// five linked rows goes, how it is written and how it is read back. The export writes by these
// tables, the template generator titles the sheets from them and the import reads by them.

#include <QString>
#include <QStringList>

#include <vector>

namespace exchange {

// How a value is written. Auto follows the column's stored kind (flags as 1/0, numbers as
// reals, other integers as integers, texts as texts, timestamps as dates). Photo is a photo file
// of the photo folder, copied beside the workbook and named by its path from there.
enum class Cell { Auto, Int, Real, Flag, StoredFlag, Text, Lookup, Date, IntAsReal, Photo };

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
    int auxTable; // the table's number for the import's look-up (FindOrAddAuxValue); -1 for professionals
};
const LookupSource& LookupOf(int lookup);

// How the import reads a cell back into its column. Auto follows the column's stored kind: a
// flag is set when the cell holds 1; a number or an integer is 0 when the cell is empty (the
// position of every list's "Não informado"); a text is cut to the column (its capacity less the
// terminator); an empty date cell is no date, and a date text that is none becomes the current
// time and is logged. An empty cell is never a yes.
enum class Read : unsigned char {
    Auto,
    None,          // not read (the professional's CPF and CREA are read with the name)
    Abs,           // Auto, as the absolute value (coordinates)
    YesNo,         // a yes/no written as stored: yes (-1) for any number but 0; no when empty
    IntegerCell,   // the integer when the cell holds one; 0 otherwise
    Categoria,     // the integer when it names a unit kind of the type; 0 otherwise
    Municipio,     // the code of the text in the row's state, never added; none (or a name the
                   // state does not have) is 5639, "Não informado", and the state stays
    Cep,           // the text without '-', '.' and '/'
    LookupAdd,     // the code of the text, added when new; the list's "Não informado" when empty
                   // or "0"
    LookupFind,    // the code of the text, never added; "Não informado" when empty or "0"
    Foto,          // a photo file in the workbook's folder, copied into the photo folder
    Inspetor,      // the professional named; 0 when empty or "Não informado"
    Tecnico,       // the professional named, CPF and CREA in the next two cells, a technician; 0
                   // when empty or "Não informado"
    Representante, // as Tecnico, not a technician
    DataAparada,   // Auto for a date whose text is trimmed
    DataOrigem,    // Auto for a date of the event; when its origin is 3 and the cell is empty, the
                   // date is read from the type's colDatasOrigem3
};

struct ExportCell {
    int col;     // sheet column (own columns) or offset from the block's first column
    int ordinal; // column of the table, counted from 1 (Id)
    Cell kind = Cell::Auto;
    int lookup = -1;
    Read read = Read::Auto;
};

struct LinkedBlock {
    const char* table;
    const char* title;
    std::vector<ExportCell> cells; // written and read back, in this order
    int first = 0;                 // first column; 0 when it depends on the type
    int link = 0;                  // ordinal of the property row's link to it; 0 when it depends on the type
    std::vector<ExportCell> lidas{}; // read after the cells but never written (their columns
                                     // are not carried by the workbook)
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
    int colDatasOrigem3;       // column of the event's dates when its origin is 3; 0 when not imported
    std::vector<ExportCell> own;
};
// The layout of a property type 1 to 10; null otherwise. Only the types 1 to 3 are imported.
const TypeLayout* LayoutOf(int tpImovel);

// Sheet names of the property workbook in template order (13 sheets).
const std::vector<QString>& NomesPlanilhas();

// The kind a column is written with, after Auto is resolved by the table's stored kind.
Cell ResolveKind(const QString& table, const ExportCell& cell);

// The last column a row of the type uses (the last of the valuation-report block).
int LastColumn(const TypeLayout& layout);

// The column name of an ordinal of a table ("" when there is none).
QString ColumnName(const QString& table, int ordinal);

// The columns of a type's property row and of its five linked rows that no cell of the workbook
// carries, as "table.column" in layout order (Ids and links left out): an import fills them with
// a cleared value or, for the condominium's name, with the address's.
QStringList CamposForaDaPlanilha(int tpImovel);

} // namespace exchange
