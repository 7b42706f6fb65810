/*
 * Supplies the SQL text and bound values for the lists of the report form without running
 * anything. Lookup tables are found by name in one constant array, whose flag tells whether the
 * property type must be bound; the professionals have two fixed queries. The caller hands both
 * parts of the result to the database layer.
 */
#include "LaudoListas.h"

namespace {

// `byType` must agree with `sql`: it is true exactly where the text holds a "?", otherwise the
// number of bound values would not match the placeholders.
struct Lista {
    const char16_t* table;
    const char16_t* sql;
    bool byType; // "?" is the property type
};

// clang-format off
constexpr Lista kListas[] = {
    {u"TabAux_ATTE_Produto",       u"SELECT * FROM TabAux_ATTE_Produto", false},
    {u"TabAux_ATTE_Fonte",         u"SELECT * FROM TabAux_ATTE_Fonte", false},
    {u"TabAux_ATTE_Linha",         u"SELECT * FROM TabAux_ATTE_Linha", false},
    {u"TabAux_Forma_Aproximada",   u"SELECT * FROM TabAux_Forma_Aproximada ORDER BY Id", false},
    {u"TabAux_Cota_Greide",        u"SELECT * FROM TabAux_Cota_Greide ORDER BY Id", false},
    {u"TabAux_Inclinacao",         u"SELECT * FROM TabAux_Inclinacao ORDER BY Id", false},
    {u"TabAux_Situacao",           u"SELECT * FROM TabAux_Situacao ORDER BY Id", false},
    {u"TabAux_Superficie",         u"SELECT * FROM TabAux_Superficie WHERE [TpImovel] = ? ORDER BY Id", true},
    {u"TabAux_Tipo_Unidade",       u"SELECT * FROM TabAux_Tipo_Unidade WHERE [TpImovel] = ? ORDER BY Id", true},
    {u"TabAux_Uso_Predio",         u"SELECT * FROM TabAux_Uso_Predio ORDER BY Id", false},
    {u"TabAux_Tipo_Fechamento",    u"SELECT * FROM TabAux_Tipo_Fechamento ORDER BY Id", false},
    {u"TabAux_Grau_Fundamentacao", u"SELECT * FROM TabAux_Grau_Fundamentacao ORDER BY Id", false},
    {u"TabAux_Grau_Precisao",      u"SELECT * FROM TabAux_Grau_Precisao ORDER BY Id", false},
    {u"TabAux_Metodologia",        u"SELECT * FROM TabAux_Metodologia ORDER BY Id", false},
    {u"TabAux_Desempenho_Mercado", u"SELECT * FROM TabAux_Desempenho_Mercado ORDER BY Id", false},
    {u"TabAux_Absorcao_Mercado",   u"SELECT * FROM TabAux_Absorcao_Mercado ORDER BY Id", false},
    {u"TabAux_Numero_Ofertas",     u"SELECT * FROM TabAux_Numero_Ofertas ORDER BY Id", false},
    {u"TabAux_Nivel_Demanda",      u"SELECT * FROM TabAux_Nivel_Demanda ORDER BY Id", false},
    {u"TabAux_Liquidez",           u"SELECT * FROM TabAux_Liquidez ORDER BY Id", false},
};
// clang-format on

} // namespace

LaudoListQuery LaudoLookupList(QStringView table, int tpImovel)
{
    for (const Lista& l : kListas) {
        if (table.compare(QStringView(l.table), Qt::CaseInsensitive) != 0)
            continue;
        // The text comes from the array, not from the caller's `table`, so a name passed in never
        // becomes part of a statement.
        LaudoListQuery q{QString::fromUtf16(l.sql), {}};
        if (l.byType)
            q.params << tpImovel;
        return q;
    }
    // The empty text makes isValid() false, which is how a caller recognises a table that is not
    // in the array.
    return {};
}

LaudoListQuery LaudoProfessionalsList(int categoria)
{
    // PTBR is not a collation built into SQLite. It has to be registered on the connection that
    // runs this query, or preparing the statement fails.
    return {QStringLiteral("SELECT * FROM TabAux_Profissionais WHERE [Categoria] = ? ORDER BY Nome COLLATE PTBR"), {categoria}};
}

LaudoListQuery LaudoProfessionals()
{
    return {QStringLiteral("SELECT * FROM TabAux_Profissionais"), {}};
}
