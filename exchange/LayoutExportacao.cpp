/*
 * Holds the fixed map between database columns and worksheet columns that export and import share,
 * one layout per property type. A cell pairs a database ordinal with a sheet position, a kind for
 * writing it and a rule for reading it. The address, event and condominium blocks have the same
 * place in each type and end at column 63; the type's own columns start at 64, followed by the
 * inspection and appraisal blocks, whose start the type's layout gives. Tables are built once, on
 * first use, and handed out by reference or pointer, so callers share them. Moving a cell
 * therefore changes both directions at once.
 */
#include "LayoutExportacao.h"

#include "Tabelas.h"

#include <algorithm>
#include <initializer_list>

namespace exchange {

namespace {

// Departs from the defaults for one ordinal of a type's own table. A kind left out of this list
// stays Cell::Auto and is decided later by ResolveKind from the database type.
struct Override {
    int ordinal;
    Cell kind;
    Read read = Read::Auto;
};

// Own columns from column 64 on, one per ordinal in the order given.
std::vector<ExportCell> ownColumns(std::initializer_list<std::pair<int, int>> runs,
                                   std::initializer_list<Override> overrides = {})
{
    std::vector<ExportCell> out;
    // The position depends only on the order of the runs, so inserting an ordinal shifts each one
    // after it. For houses the run 5 to 43 gives 39 cells, columns 64 to 102, and the next block
    // has to start at 103.
    int col = 64;
    for (const auto& [from, to] : runs) {
        for (int ord = from; ord <= to; ++ord) {
            Cell kind = Cell::Auto;
            Read read = Read::Auto;
            // Matched by ordinal, not by column, so reordering the runs leaves the overrides
            // valid. The loop does not stop at a match: if an ordinal were listed twice, the later
            // entry would win.
            for (const Override& o : overrides)
                if (o.ordinal == ord) {
                    kind = o.kind;
                    read = o.read;
                }
            out.push_back({col++, ord, kind, -1, read});
        }
    }
    return out;
}

// Lets a single ordinal stand among the runs, as a run whose two ends are equal.
std::pair<int, int> one(int ordinal)
{
    return {ordinal, ordinal};
}

} // namespace

// The rows are indexed directly by the Lk constants, so their order must follow those constants.
// The index is not checked: cells without a lookup carry -1 and must not be passed here.
const LookupSource& LookupOf(int lookup)
{
    static const LookupSource sources[LkCount] = {
        {"TabAux_Municipios", "Municipio", 27},  {"TabAux_Bairros", "Bairro", 6},
        {"TabAux_Logradouro", "Logradouro", 24}, {"TabAux_Profissionais", "Nome", -1},
        {"TabAux_Profissionais", "CPF", -1},     {"TabAux_Profissionais", "CREA", -1},
        {"TabAux_ATTE_Produto", "Produto", 5},   {"TabAux_ATTE_Linha", "Linha", 4},
        {"TabAux_ATTE_Fonte", "Fonte", 3},       {"TabAux_Forma_Aproximada", "Forma", 16},
    };
    return sources[lookup];
}

const LinkedBlock& BlocoEndereco()
{
    static const LinkedBlock block = [] {
        // Column k holds ordinal k, the unit's number and kind included (columns 27 and 28, which
        // the import has always read).
        LinkedBlock b{"TabAux_Endereco", "Endereço", {}, 1, 2};
        // Offsets count from the block's start column, 1, so offset 1 with ordinal 2 falls in
        // column 2 and offset 27 with ordinal 28 in column 28.
        for (int k = 1; k <= 27; ++k)
            b.cells.push_back({k, k + 1});
        // The first cell holds ordinal 2, hence the subtraction. This works only for ordinals 2 to
        // 28 and while the cells stay in ordinal order without gaps.
        auto at = [&b](int ordinal) -> ExportCell& { return b.cells[std::size_t(ordinal - 2)]; };
        for (int ordinal = 2; ordinal <= 7; ++ordinal)
            at(ordinal).read = Read::Abs; // latitude and longitude: degrees, minutes, seconds
        // This replaces the whole cell, so the offset has to be repeated as the ordinal minus one:
        // 10 for ordinal 11, which keeps it in column 11.
        at(11) = {10, 11, Cell::Lookup, LkMunicipio, Read::Municipio};
        at(13) = {12, 13, Cell::Lookup, LkBairro, Read::LookupAdd};
        at(15).read = Read::Cep;
        at(16).read = Read::IntegerCell;
        // The treatment is a list position, 0 ("Não informado") included.
        at(17).read = Read::IntegerCell;
        at(18) = {17, 18, Cell::Lookup, LkLogradouro, Read::LookupAdd};
        at(28).read = Read::Categoria;
        return b;
    }();
    return block;
}

const LinkedBlock& BlocoEvento()
{
    static const LinkedBlock block = [] {
        // Starts at column 29, right after the address block, and with offset 8 ends at column 37,
        // just before the condominium block.
        LinkedBlock b{"TabAux_Evento", "Evento", {}, 29, 3};
        for (int k = 0; k <= 7; ++k)
            b.cells.push_back({k, k + 2});
        // Index and offset coincide here because the cells were added from offset 0 upwards: index
        // 6 is ordinal 8, in column 29 + 6 = 35.
        b.cells[6].read = Read::DataOrigem; // Data_Evento
        b.cells[7].read = Read::DataOrigem; // Data_Coleta
        // The financing percentage goes to column 37, where the import has always read it.
        b.cells.push_back({8, 10});
        return b;
    }();
    return block;
}

const LinkedBlock& BlocoCondominio()
{
    static const LinkedBlock block = [] {
        // Offsets 0 to 25 from column 38 fill columns 38 to 63. A further cell would collide with
        // the type's own columns, which start at 64.
        LinkedBlock b{"TabAux_Condominio", "Condomínio", {}, 38, 4};
        for (int k = 0; k <= 25; ++k)
            b.cells.push_back({k, k + 3});
        // The condominium's name is read from column 26, the address's condominium name.
        b.lidas = {{26 - 38, 2}};
        return b;
    }();
    return block;
}

// No start column is set, because it varies with the type. The offsets 0 to 7 are all used, so the
// block takes eight columns, such as 104 to 111 for apartments. The offset fixes a cell's column;
// its place in the list does not.
const LinkedBlock& BlocoVistoria()
{
    // The observations follow the four photo files, as the cells are written.
    static const LinkedBlock block{"TabAux_Vistoria",
                                   "Vistoria",
                                   {{0, 2, Cell::Photo, -1, Read::Foto},
                                    {1, 3, Cell::Photo, -1, Read::Foto},
                                    {2, 4, Cell::Photo, -1, Read::Foto},
                                    {3, 5, Cell::Photo, -1, Read::Foto},
                                    {7, 9},
                                    {4, 6},
                                    {5, 7, Cell::Lookup, LkProfNome, Read::Inspetor},
                                    {6, 8, Cell::Date}}};
    return block;
}

// Offsets are relative to the type's colLaudo. They do not run parallel to the ordinals, so both
// numbers of a cell must be checked when one is changed.
const LinkedBlock& BlocoLaudo()
{
    static const LinkedBlock block = [] {
        LinkedBlock b{"TabAux_Laudo_Avaliacao", "Laudo de avaliação", {}};
        auto add = [&b](int offset, int ordinal, Cell kind = Cell::Auto, int lookup = -1, Read read = Read::Auto) {
            b.cells.push_back({offset, ordinal, kind, lookup, read});
        };
        add(0, 2);
        add(1, 3);
        add(2, 4);
        add(3, 6, Cell::Lookup, LkProduto, Read::LookupAdd);
        // Offsets 4 and 5 take ordinals 8 and 7, in that crossed order; sorting them by ordinal
        // would swap the two columns in the workbook.
        add(4, 8, Cell::Lookup, LkLinha, Read::LookupAdd);
        add(5, 7, Cell::Lookup, LkFonte, Read::LookupAdd);
        add(6, 9);
        add(7, 10);
        add(8, 11);
        add(9, 14);
        add(10, 15);
        add(11, 13);
        add(12, 12);
        add(13, 16);
        for (int k = 14; k <= 27; ++k)
            add(k, k + 5);
        add(28, 33, Cell::Lookup, LkForma, Read::LookupFind);
        for (int k = 29; k <= 34; ++k)
            add(k, k + 5);
        add(35, 43);
        add(36, 44);
        add(37, 45);
        for (int k = 38; k <= 53; ++k)
            add(k, k + 10);
        // Offsets 54, 60, 63, 66 and 67 have no cell. The gaps must stay, since closing one would
        // move the columns after it.
        add(55, 64);
        add(56, 65);
        add(57, 66);
        add(58, 67);
        add(59, 68);
        add(61, 69);
        add(62, 70);
        add(64, 71);
        add(65, 72);
        add(68, 73);
        add(69, 74);
        for (int k = 70; k <= 74; ++k)
            add(k, k + 6);
        add(75, 81);
        for (int k = 76; k <= 90; ++k)
            add(k, k + 7);
        add(91, 82);
        add(92, 98);
        add(93, 99, Cell::Date, -1, Read::DataAparada);
        // Three cells share ordinal 100, showing name, CPF and CREA of the same linked
        // professional. Only the name cell has a reading rule; the others are Read::None, so the
        // one database field is not filled three times. Ordinal 101 repeats the pattern.
        add(94, 100, Cell::Lookup, LkProfNome, Read::Tecnico);
        add(95, 100, Cell::Lookup, LkProfCPF, Read::None);
        add(96, 100, Cell::Lookup, LkProfCREA, Read::None);
        add(97, 101, Cell::Lookup, LkProfNome, Read::Representante);
        add(98, 101, Cell::Lookup, LkProfCPF, Read::None);
        add(99, 101, Cell::Lookup, LkProfCREA, Read::None);
        return b;
    }();
    return block;
}

// Returns null for a type outside 1 to 10, so callers must test the result. The pointer stays
// valid for the rest of the program, as the list is static and constant.
const TypeLayout* LayoutOf(int tpImovel)
{
    static const char* const total = "Exportanto dados (total de dados: %1). Por favor, aguarde!";
    // Entries must stay in type order, because the lookup uses the type minus one as index. The
    // block starts are written by hand and must agree with the own columns: apartments have 38 + 2
    // = 40 of them, columns 64 to 103, so the inspection starts at 104 and, eight columns later,
    // the appraisal at 112.
    static const std::vector<TypeLayout> layouts = {
        {1, "TAB_Apartamentos", "Apartamentos", "Exportando dados ... Aguarde !",
         "Exportanto dados de apartamentos (total de dados: %1). Por favor, aguarde!", 104, 112, 48, 49, 205,
         ownColumns({{5, 42}, {44, 45}})},
        {2, "TAB_Casas", "Casas", "Exportando dados de casas ... Aguarde !", total, 103, 111, 44, 45, 204,
         ownColumns({{5, 43}}, {{11, Cell::StoredFlag, Read::YesNo}})},
        {3, "TAB_Terrenos", "Lotes", "Exportando dados de terrenos ... Aguarde !", total, 84, 92, 25, 26, 185,
         ownColumns({{5, 24}})},
        {4, "TAB_Lojas", "Lojas", "Exportando dados ... Aguarde !",
         "Exportanto dados de lojas (total de dados: %1). Por favor, aguarde!", 99, 107, 41, 42, 0,
         ownColumns({one(5), {13, 14}, one(35), {6, 9}, {30, 34}, {11, 12}, one(40), one(37), one(36), one(39),
                     one(38), {15, 29}},
                    {{40, Cell::Int}})},
        {5, "TAB_Escritorios", "Escritórios", "Exportando dados ... Aguarde !",
         "Exportanto dados de escritórios (total de dados: %1). Por favor, aguarde!", 95, 103, 37, 38, 0,
         ownColumns({one(36), {6, 9}, {13, 16}, {10, 12}, one(33), one(32), one(35), one(34), {17, 31}},
                    {{36, Cell::Int},
                     {33, Cell::IntAsReal},
                     {32, Cell::IntAsReal},
                     {35, Cell::IntAsReal},
                     {34, Cell::IntAsReal}})},
        {6, "TAB_Glebas", "Glebas", "Exportando dados de glebas ... Aguarde !", total, 92, 100, 33, 34, 0,
         ownColumns({{13, 18}, one(24), {7, 12}, {25, 32}, {19, 20}, {21, 23}, one(6), one(5)},
                    {{15, Cell::Real}})},
        {7, "TAB_Imoveis_Rurais", "Imóveis rurais", "Exportando dados de imoveis rurais ... Aguarde !", total, 100,
         108, 41, 42, 0,
         ownColumns({{12, 23}, {26, 33}, one(24), one(25), one(5), one(6), {34, 38}, {7, 11}, one(39), one(40)})},
        {8, "TAB_Garagens", "Garagens", "Exportando dados de garagens ... Aguarde !", total, 80, 88, 21, 22, 0,
         ownColumns({one(14), one(15), one(16), one(13), {5, 12}, {17, 20}})},
        {9, "TAB_Armazens", "Armazéns", "Exportando dados de armazens ... Aguarde !", total, 93, 101, 34, 35, 0,
         ownColumns({{11, 18}, one(6), one(5), one(10), {19, 26}, one(29), {30, 33}, one(8), one(9), one(7), one(27),
                     one(28)})},
        {10, "TAB_Sitios_Historicos", "Sítios históricos", "Exportando dados de Sítios Históricos ... Aguarde !",
         total, 116, 124, 60, 61, 0,
         ownColumns({{10, 14}, {6, 9}, {18, 34}, one(17), one(16), {35, 53}, {58, 59}, {54, 56}})},
    };
    return tpImovel >= 1 && tpImovel <= 10 ? &layouts[std::size_t(tpImovel - 1)] : nullptr;
}

// The first three names are general sheets; the property sheets follow in type order, so type t is
// at index t + 2: apartments at 3, type 10 at 12.
const std::vector<QString>& NomesPlanilhas()
{
    static const std::vector<QString> names = {
        QStringLiteral("Versão"),       QStringLiteral("Header"),         QStringLiteral("Empresa"),
        QStringLiteral("Apartamento"),  QStringLiteral("Casa"),           QStringLiteral("Lote"),
        QStringLiteral("Loja"),         QStringLiteral("Escritorio"),     QStringLiteral("Gleba"),
        QStringLiteral("Imovel_Rural"), QStringLiteral("Garagem"),        QStringLiteral("Armazem"),
        QStringLiteral("Sitio_Historico"),
    };
    return names;
}

Cell ResolveKind(const QString& table, const ExportCell& cell)
{
    // An explicit kind wins over the database type. That is how an ordinal is written differently
    // from how it is stored, as with Cell::StoredFlag for ordinal 11 of houses.
    if (cell.kind != Cell::Auto)
        return cell.kind;
    for (const DbColumn& c : Columns(table)) {
        if (c.ordinal != cell.ordinal)
            continue;
        switch (c.kind) {
        case DbKind::I2:
        case DbKind::I4:
            return Cell::Int;
        case DbKind::R8:
        case DbKind::CUR:
            return Cell::Real;
        case DbKind::BOOL:
            return Cell::Flag;
        case DbKind::TS:
            return Cell::Date;
        case DbKind::WSTR:
            return Cell::Text;
        }
    }
    // Reached when the table has no column with that ordinal; the cell is then treated as an
    // integer instead of failing.
    return Cell::Int;
}

// Takes the largest offset rather than the last cell's, so it does not depend on the list's order.
// The largest is 99, which for apartments gives 112 + 99 = 211.
int LastColumn(const TypeLayout& layout)
{
    int last = 0;
    for (const ExportCell& cell : BlocoLaudo().cells)
        last = std::max(last, cell.col);
    return layout.colLaudo + last;
}

// Gives an empty string when the table has no such ordinal.
QString ColumnName(const QString& table, int ordinal)
{
    for (const DbColumn& c : Columns(table))
        if (c.ordinal == ordinal)
            return QString::fromLatin1(c.name);
    return {};
}

// Compares the database columns with the cells and returns those without one, as "table.column":
// the type's own table first, then the five linked tables. An unknown type gives an empty list.
QStringList CamposForaDaPlanilha(int tpImovel)
{
    QStringList out;
    const TypeLayout* layout = LayoutOf(tpImovel);
    if (!layout)
        return out;
    auto fora = [&out](const char* table, const std::vector<ExportCell>& cells, std::initializer_list<int> skip) {
        const QString t = QString::fromLatin1(table);
        for (const DbColumn& c : Columns(t)) {
            // Ordinal 1 and the skipped ordinals never count as absent. Only the cell's existence
            // matters here, so one marked Read::None still counts as carried, and the extra reads
            // in lidas are not considered.
            bool carried = c.ordinal == 1 || std::find(skip.begin(), skip.end(), c.ordinal) != skip.end();
            for (const ExportCell& cell : cells)
                carried = carried || cell.ordinal == c.ordinal;
            if (!carried)
                out << t + u'.' + QString::fromLatin1(c.name);
        }
    };
    // The type's ordinals 2, 3 and 4 and its inspection and appraisal ordinals have no cell of
    // their own, so they are skipped to keep them off the list. For apartments, with 5 to 42, 44
    // and 45 carried and 48 and 49 skipped, ordinal 43 would be listed.
    fora(layout->table, layout->own, {2, 3, 4, layout->ordVistoria, layout->ordLaudo});
    for (const LinkedBlock* b : {&BlocoEndereco(), &BlocoEvento(), &BlocoCondominio(), &BlocoVistoria(), &BlocoLaudo()})
        fora(b->table, b->cells, {});
    return out;
}

} // namespace exchange
