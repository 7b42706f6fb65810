/*
 * Checks that queries written in Access SQL come out as text SQLite accepts, and that they give
 * the expected rows, column names and query plans. The first test compares rewritten strings
 * alone. The others run whole queries on a test database built from a schema fixture, sending text
 * through a statement or a record list. Shared column lists and FROM texts are joined to the
 * conditions each test needs, so an edit to one of them reaches several tests. The last two tests
 * set the rewritten joins against SQLite's own RIGHT JOIN, first by rows and columns, then by
 * plan.
 */
#include "TestDb.h"

#include "platform/database/Catalog.h"
#include "platform/database/Database.h"
#include "platform/database/Recordset.h"
#include "platform/database/SqlRewrite.h"

#include <QHash>
#include <QRegularExpression>

using namespace sql;

// Results are compared as whole strings, so a shifted blank fails as surely as a wrong token:
// "F=False" must give "F= 0", with the blank. Dates are read month first: #2/1/2020# is 1
// February, and 12/31/99 1:30 PM becomes 1999-12-31 13:30:00.
TEST(SqlRewrite, AccessFormsBecomeSqlite)
{
    // Two rules behind the expected texts. A comparison with True turns into a test against 0,
    // because Access stores true as -1 while other writers may use 1, and "<> 0" accepts both. A
    // divided operand gains "*1.0" because SQLite truncates a division of two integers: 33/60
    // would be 0, but 33*1.0/60 is 0.55.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"SELECT [T]![c] FROM T", "SELECT [T].[c] FROM T"},
        {"SELECT T!c, [T]!d FROM T", "SELECT T.c, [T].d FROM T"},
        {"WHERE D Between #2/1/2020# AND #4/3/2021#", "WHERE D Between '2020-02-01 00:00:00' AND '2021-04-03 00:00:00'"},
        {"WHERE D = #12/31/99 1:30 PM#", "WHERE D = '1999-12-31 13:30:00'"},
        {"SELECT a & ' ' & b", "SELECT a || ' ' || b"},
        {"SELECT [T]![m]/60+s/3600 AS y", "SELECT [T].[m]*1.0/60+s*1.0/3600 AS y"},
        {"WHERE F = True AND G <> False", "WHERE F <> 0 AND G <> 0"},
        {"WHERE F=False OR G<>True", "WHERE F= 0 OR G= 0"},
        {"SELECT DISTINCTROW x FROM T", "SELECT DISTINCT x FROM T"},
        {"SELECT Left(x, 2), Right(x,1) FROM A LEFT JOIN B ON 1 RIGHT JOIN C ON 1",
         "SELECT acc_left(x, 2), acc_right(x,1) FROM C LEFT JOIN (A LEFT JOIN B ON 1) ON 1"},
        // RIGHT JOIN turned into LEFT JOIN with its sides swapped, nested, with names bracketed,
        // aliased, in a subquery and before a WHERE; the rest of the text kept byte for byte.
        {"SELECT L.a, X.b FROM L RIGHT JOIN X ON L.Id = X.c", "SELECT L.a, X.b FROM X LEFT JOIN L ON L.Id = X.c"},
        {"SELECT A.a FROM A RIGHT JOIN (B RIGHT OUTER JOIN [C D] ON B.[Id] = [C D].b) ON A.Id = B.x WHERE True",
         "SELECT A.a FROM ([C D] LEFT JOIN B ON B.[Id] = [C D].b) LEFT JOIN A ON A.Id = B.x WHERE True"},
        {"SELECT x.b FROM L AS l RIGHT JOIN X x ON (l.Id = x.c AND l.k > 0) ORDER BY x.b",
         "SELECT x.b FROM X x LEFT JOIN L AS l ON (l.Id = x.c AND l.k > 0) ORDER BY x.b"},
        {"SELECT a FROM T WHERE a IN (SELECT X.a FROM L RIGHT JOIN X ON L.Id = X.c)",
         "SELECT a FROM T WHERE a IN (SELECT X.a FROM X LEFT JOIN L ON L.Id = X.c)"},
        {"SELECT X.*, L.a FROM (L RIGHT JOIN X ON L.Id = X.c) INNER JOIN M ON M.Id = X.m",
         "SELECT X.*, L.a FROM (X LEFT JOIN L ON L.Id = X.c) INNER JOIN M ON M.Id = X.m"},
        // Left as written: a bare "*" (the column order would change), USING, quoted text.
        {"SELECT * FROM L RIGHT JOIN X ON L.Id = X.c", "SELECT * FROM L RIGHT JOIN X ON L.Id = X.c"},
        {"SELECT X.a FROM L RIGHT JOIN X USING (Id)", "SELECT X.a FROM L RIGHT JOIN X USING (Id)"},
        {"SELECT T.a FROM T WHERE N = 'L RIGHT JOIN X ON 1' AND [L RIGHT JOIN X] = 1",
         "SELECT T.a FROM T WHERE N = 'L RIGHT JOIN X ON 1' AND [L RIGHT JOIN X] = 1"},
        // Untouched: quoted texts, bracketed names, plain SQL, a bare True, "!=".
        {"WHERE N = 'A!b #1/1/2020# & True' AND [x!y] = 1", "WHERE N = 'A!b #1/1/2020# & True' AND [x!y] = 1"},
        {"SELECT * From TAB_Apartamentos WHERE True ORDER BY TAB_Apartamentos.Id DESC",
         "SELECT * From TAB_Apartamentos WHERE True ORDER BY TAB_Apartamentos.Id DESC"},
        {"WHERE a != 1 AND T.True = 1", "WHERE a != 1 AND T.True = 1"},
        {"WHERE Nome = 'D''Ávila' & 'x'", "WHERE Nome = 'D''Ávila' || 'x'"},
    };
    // The literals are UTF-8 and one holds an accented letter, so the input is decoded before the
    // call and the result encoded again for the comparison. The input is printed on failure
    // because the table rows have no names.
    for (const auto& c : cases)
        EXPECT_EQ(rewriteAccessSql(QString::fromUtf8(c.in)).toStdString(), c.out) << c.in;

    // Deep parentheses are walked once each (a walk that went back over them would never end).
    const QString deep = QString(60, u'(') + QStringLiteral("T.a = 1") + QString(60, u')');
    // Walking the inside of a parenthesis twice at every level would double the work 60 times
    // over, about 2^60 walks, so such a slip shows as a hang, not as a failed comparison. The
    // nested part must also come back unchanged while the join before it is turned around.
    EXPECT_EQ(rewriteAccessSql(QStringLiteral("SELECT T.a FROM L RIGHT JOIN T ON L.Id = T.b WHERE ") + deep),
              QStringLiteral("SELECT T.a FROM T LEFT JOIN L ON L.Id = T.b WHERE ") + deep);
}

namespace {

// Tables of the property database with the columns that the program's queries read.
struct PropertyDb : ::testing::Test {
    // GoogleTest builds a new fixture object for each test, so the updates and inserts some tests
    // make do not reach the others.
    TestDb db{TestDb::fixture(QStringLiteral("query_schema.sql"))};
    // Must stay declared after db: it is initialised from it, and members are destroyed in reverse
    // order, so the connection goes before the database it came from.
    Connection conn = db.open();

    // Runs a query and collects its rows as lists of values in select order, which is why the
    // tests address cells by position. The text is prepared without a second argument, so Access
    // forms such as "[T]![c]" are rewritten on the way; passing false there, as the plan checks
    // do, sends the text as it stands.
    QList<QVariantList> rows(const QString& sqlText)
    {
        QList<QVariantList> out;
        Statement st = conn.prepare(sqlText);
        while (st.step()) {
            // Declared inside the loop so that a row starts empty; outside it, the cells of
            // earlier rows would pile up in later ones.
            QVariantList r;
            for (int i = 0; i < st.columnCount(); ++i)
                r << st.value(i);
            out << r;
        }
        return out;
    }
};

// Only the column list, without SELECT or FROM, so that tests can pair it with different joins. It
// has 24 columns and the tests rely on their places: 0 is the Id, 1 and 2 the coordinates, 3 the
// UF, 5 the neighbourhood, 12 the origin of the information. A column added in the middle moves
// those indexes.
const char* kApartmentSelect =
    "TAB_Apartamentos.Id, [TabAux_Endereco]![LatitudeG]+[TabAux_Endereco]![LatitudeM]/60+[TabAux_Endereco]![LatitudeS]/3600 "
    "AS y, [TabAux_Endereco]![LongitudeG]+[TabAux_Endereco]![LongitudeM]/60+[TabAux_Endereco]![LongitudeS]/3600 AS x, "
    "TabAux_UF.UF, TabAux_Municipios.Municipio, TabAux_Bairros.Bairro, TabAux_Tipo_Logradouro.[Tipo de Logradouro], "
    "TabAux_Tratamento_Logradouro.Tratamento, TabAux_Logradouro.Logradouro, TabAux_Endereco.Numero, "
    "TabAux_Evento.Data_Evento, TabAux_Vistoria.Data_Inclusao, TabAux_Origem_Informacao.[Origem Informação], "
    "TabAux_Evento.Preco_total, TAB_Apartamentos.Area_Privativa_Coberta_Un, TAB_Apartamentos.Area_Privativa_Descoberta_Un, "
    "TAB_Apartamentos.Cobertura_Un, TAB_Apartamentos.Qtd_Quartos_Un, TabAux_Condominio.Localizacao_Cond, "
    "Tab_Apartamentos.Id_Endereco, Tab_Apartamentos.Id_Evento, Tab_Apartamentos.Id_Condominio, "
    "Tab_Apartamentos.Id_Vistoria, Tab_Apartamentos.Id_Laudo";

// Read it from the inside out: the apartment is joined to its address first, and further tables
// wrap around that. An INNER JOIN drops an apartment whose link names no row, while a RIGHT JOIN
// keeps it with an empty lookup. The text must match, byte for byte, what listFrom builds from the
// type1 steps, so change the two together.
const char* kApartmentFrom =
    "TabAux_Origem_Informacao RIGHT JOIN (TabAux_Condominio INNER JOIN (TabAux_Logradouro RIGHT JOIN "
    "(TabAux_Tratamento_Logradouro RIGHT JOIN (TabAux_Tipo_Logradouro RIGHT JOIN (TabAux_Municipios RIGHT JOIN "
    "(TabAux_UF RIGHT JOIN (TabAux_Bairros RIGHT JOIN (TabAux_Evento INNER JOIN (TabAux_Vistoria INNER JOIN "
    "(TabAux_Endereco INNER JOIN TAB_Apartamentos ON TabAux_Endereco.Id = TAB_Apartamentos.Id_Endereco) "
    "ON TabAux_Vistoria.Id = TAB_Apartamentos.Id_Vistoria) ON TabAux_Evento.Id = TAB_Apartamentos.Id_Evento) "
    "ON TabAux_Bairros.Id = TabAux_Endereco.Bairro) ON TabAux_UF.Id = TabAux_Endereco.UF) "
    "ON TabAux_Municipios.Id = TabAux_Endereco.Municipio) ON TabAux_Tipo_Logradouro.Id = TabAux_Endereco.Logradouro_Tipo) "
    "ON TabAux_Tratamento_Logradouro.Id = TabAux_Endereco.Logradouro_Tratamento) "
    "ON TabAux_Logradouro.Id = TabAux_Endereco.Logradouro_Nome) ON TabAux_Condominio.Id = TAB_Apartamentos.Id_Condominio) "
    "ON TabAux_Origem_Informacao.Id = TabAux_Evento.Origem_Informacao";

// The garage export query and the geocoding address query, as the program writes them.
const char* kGarageExport =
    "SELECT Tab_Garagens.Id, [TabAux_Endereco]![LatitudeG]+[TabAux_Endereco]![LatitudeM]/60+[TabAux_Endereco]![LatitudeS]/3600 AS x,\t\t"
    " [TabAux_Endereco]![LongitudeG]+[TabAux_Endereco]![LongitudeM]/60+[TabAux_Endereco]![LongitudeS]/3600 AS y, "
    "TabAux_Condominio.Localizacao_Cond, TabAux_Evento.Data_Evento, TabAux_Municipios.Municipio, TabAux_Bairros.Bairro, "
    "TabAux_Tratamento_Logradouro.Tratamento, TabAux_Tipo_Logradouro.[Tipo de Logradouro], TabAux_Logradouro.Logradouro, "
    "TabAux_Endereco.Numero, TabAux_Endereco.Bloco, TabAux_Endereco.Complemento, Tab_Garagens.Tipo_Vaga, "
    "Tab_Garagens.Area_Privativa_Garagem, Tab_Garagens.Idade_Estimada_Prd, Tab_Garagens.Eq_Elevador_Estacionamento, "
    "Tab_Garagens.Eq_Elevador_Carros, Tab_Garagens.Insercao, Tab_Garagens.Manobras, Tab_Garagens.Uso_Manobrista, "
    "Tab_Garagens.Servico_Vigias, Tab_Garagens.Cameras_Seguranca, Tab_Garagens.Portao_Eletronico, TabAux_Evento.Preco_total "
    "FROM TabAux_Municipios RIGHT JOIN (TabAux_Logradouro RIGHT JOIN (TabAux_Tratamento_Logradouro RIGHT JOIN "
    "(TabAux_Tipo_Logradouro RIGHT JOIN (TabAux_Evento INNER JOIN (TabAux_Bairros RIGHT JOIN (TabAux_Condominio INNER JOIN "
    "(TabAux_Endereco INNER JOIN Tab_Garagens ON TabAux_Endereco.Id = Tab_Garagens.Id_Endereco) ON TabAux_Condominio.Id = "
    "Tab_Garagens.Id_Condominio) ON TabAux_Bairros.Id = TabAux_Endereco.Bairro) ON TabAux_Evento.Id = Tab_Garagens.Id_Evento) "
    "ON TabAux_Tipo_Logradouro.Id = TabAux_Endereco.Logradouro_Tipo) ON TabAux_Tratamento_Logradouro.Id = "
    "TabAux_Endereco.Logradouro_Tratamento) ON TabAux_Logradouro.Id = TabAux_Endereco.Logradouro_Nome) ON "
    "TabAux_Municipios.Id = TabAux_Endereco.Municipio";

// The address table is the innermost right-hand side of five RIGHT JOINs with no INNER JOIN or
// WHERE, so no address can be lost. There is no ORDER BY either, so a test must not rely on the
// order of the rows.
const char* kAddressQuery =
    "SELECT TabAux_Endereco.Id, TabAux_Endereco.LatitudeG, TabAux_Endereco.LatitudeM, TabAux_Endereco.LatitudeS, "
    "TabAux_Endereco.LongitudeG, TabAux_Endereco.LongitudeM, TabAux_Endereco.LongitudeS, TabAux_Endereco.Hemisferio_Sul, "
    "TabAux_UF.UF, TabAux_Municipios.Municipio, TabAux_Tipo_Logradouro.[Tipo de Logradouro], "
    "TabAux_Tratamento_Logradouro.Tratamento, TabAux_Logradouro.Logradouro, TabAux_Endereco.Numero, TabAux_Endereco.CEP "
    "FROM TabAux_UF RIGHT JOIN (TabAux_Tratamento_Logradouro RIGHT JOIN (TabAux_Tipo_Logradouro RIGHT JOIN "
    "(TabAux_Municipios RIGHT JOIN (TabAux_Logradouro RIGHT JOIN TabAux_Endereco ON TabAux_Logradouro.[Id] = "
    "TabAux_Endereco.[Logradouro_Nome]) ON TabAux_Municipios.[Id] = TabAux_Endereco.[Municipio]) ON "
    "TabAux_Tipo_Logradouro.[Id] = TabAux_Endereco.[Logradouro_Tipo]) ON TabAux_Tratamento_Logradouro.[Id] = "
    "TabAux_Endereco.[Logradouro_Tratamento]) ON TabAux_UF.[Id] = TabAux_Endereco.[UF]";

} // namespace

// Follows one list query through both ways of reading it: the plain statement for rows and values,
// then the record list for field names and the base table.
TEST_F(PropertyDb, ApartmentListWithCoordinatesAndRightJoins)
{
    const QString sqlText = QStringLiteral("SELECT ") + QString::fromUtf8(kApartmentSelect) + QStringLiteral(" FROM ")
        + QString::fromUtf8(kApartmentFrom) + QStringLiteral(" WHERE True ORDER BY TAB_Apartamentos.Id DESC");
    const auto r = rows(sqlText);
    // Apartment 3 has no address row and is dropped by the inner join; apartment 2's address
    // points to no neighbourhood and keeps an empty one.
    ASSERT_EQ(r.size(), 2);
    // The query sorts by Id descending, so apartment 2 is row 0 and apartment 1 is row 1 in the
    // checks below.
    EXPECT_EQ(r[0][0].toInt(), 2);
    EXPECT_EQ(r[1][0].toInt(), 1);
    EXPECT_EQ(r[0].size(), 24);
    // Degrees, minutes and seconds added up: 23 + 0.55 + 0.0005 = 23.5505. The tolerance allows
    // for rounding in the last digits, yet is far too small to hide minutes lost to an integer
    // division.
    EXPECT_NEAR(r[1][1].toDouble(), 23 + 33 / 60.0 + 1.8 / 3600, 1e-12);
    EXPECT_NEAR(r[1][2].toDouble(), 46 + 37 / 60.0 + 59.4 / 3600, 1e-12);
    EXPECT_EQ(r[1][3].toString(), QStringLiteral("SP"));
    EXPECT_EQ(r[1][5].toString(), QStringLiteral("Centro"));
    // The RIGHT JOIN must leave a NULL here; an INNER JOIN in its place would have removed the
    // whole row.
    EXPECT_TRUE(r[0][5].isNull());
    EXPECT_EQ(r[1][12].toString(), QStringLiteral("Corretor"));

    // The record list names its columns after the fields: as Access names them.
    Recordset rs;
    rs.Open(sqlText, conn, adOpenKeyset, adLockOptimistic, adCmdText);
    QStringList names;
    for (int i = 0; i < rs.fieldCount(); ++i)
        names << rs.field(i).name;
    // One Id is selected here, so it keeps its short name, and the computed coordinates take their
    // aliases.
    EXPECT_EQ(names.mid(0, 4), (QStringList{QStringLiteral("Id"), QStringLiteral("y"), QStringLiteral("x"), QStringLiteral("UF")}));
    EXPECT_EQ(names[12], QStringLiteral("Origem Informação"));
    EXPECT_EQ(rs.baseTable(), QStringLiteral("TAB_Apartamentos"));
    rs.Close();
    rs.Open(QStringLiteral("SELECT * FROM TabAux_Endereco INNER JOIN TAB_Apartamentos ON TabAux_Endereco.Id = "
                           "TAB_Apartamentos.Id_Endereco"),
            conn);
    // With "*" both tables bring a column called Id, so the table name is put in front to tell
    // them apart, unlike the single Id of the query above.
    EXPECT_EQ(rs.field(0).name, QStringLiteral("TabAux_Endereco.Id"));
    // Field 0 is the address's Id, so the apartment's must come later. Its exact place depends on
    // how many columns the address table has, and the check leaves that open.
    EXPECT_GE(rs.fieldIndex(QStringLiteral("TAB_Apartamentos.Id")), 1);
}

// Here the outermost step is an INNER JOIN around several RIGHT JOINs, and the whole FROM part has
// its own pair of parentheses, so the rewriter has to turn joins around inside a group it
// otherwise keeps.
TEST_F(PropertyDb, ListOfTypesWithAValuationReport)
{
    // Types 4 to 10: the valuation report as the outermost step, the whole FROM part in parentheses.
    const auto r = rows(QStringLiteral(
        "SELECT TAB_Garagens.Id, [TabAux_Endereco]![LatitudeG]+[TabAux_Endereco]![LatitudeM]/60+[TabAux_Endereco]![LatitudeS]/3600 AS y, "
        "TabAux_Laudo_Avaliacao.Valor_Avaliacao, TabAux_Condominio.Localizacao_Cond, Tab_Garagens.Id_Laudo "
        "FROM (TabAux_Laudo_Avaliacao INNER JOIN (TabAux_Origem_Informacao RIGHT JOIN (TabAux_Evento INNER JOIN "
        "(TabAux_Logradouro RIGHT JOIN (TabAux_Endereco INNER JOIN (TabAux_Vistoria INNER JOIN (TabAux_Condominio INNER JOIN "
        "Tab_Garagens ON TabAux_Condominio.Id = Tab_Garagens.Id_Condominio) ON TabAux_Vistoria.Id = Tab_Garagens.Id_Vistoria) "
        "ON TabAux_Endereco.Id = Tab_Garagens.Id_Endereco) ON TabAux_Logradouro.Id = TabAux_Endereco.Logradouro_Nome) "
        "ON TabAux_Evento.Id = Tab_Garagens.Id_Evento) ON TabAux_Origem_Informacao.Id = TabAux_Evento.Origem_Informacao) "
        "ON TabAux_Laudo_Avaliacao.Id = Tab_Garagens.Id_Laudo) WHERE True ORDER BY TAB_Garagens.Id DESC"));
    ASSERT_EQ(r.size(), 1);
    EXPECT_EQ(r[0][2].toDouble(), 47500.0);
    EXPECT_NEAR(r[0][1].toDouble(), 23 + 33 / 60.0 + 1.8 / 3600, 1e-12);
    // Without a valuation-report row the record is not listed.
    conn.execute(QStringLiteral("UPDATE TAB_Garagens SET Id_Laudo = 0"));
    // Id_Laudo 0 matches no report, so the INNER JOIN yields nothing. The shorter query is enough,
    // as that one join decides the outcome.
    EXPECT_TRUE(rows(QStringLiteral("SELECT Tab_Garagens.Id FROM (TabAux_Laudo_Avaliacao INNER JOIN Tab_Garagens ON "
                                    "TabAux_Laudo_Avaliacao.Id = Tab_Garagens.Id_Laudo)"))
                    .isEmpty());
}

// The dates also prove the month-first reading: taken day first, the range would end on 4 March
// 2021 and the event of 3 April would fall outside it. The neighbourhood condition drops
// apartments with an empty lookup, since NULL = 'Centro' is not true.
TEST_F(PropertyDb, RecordFilterWithDatesAndNeighbourhoods)
{
    // The filter's condition, as the record filter composes it, on the list query.
    const QString where = QStringLiteral(
        "(TabAux_Endereco.UF = 35) AND (TabAux_Endereco.Municipio = 1) AND (TabAux_Bairros.Bairro = 'Centro' OR "
        "TabAux_Bairros.Bairro = 'Vila Nova')  AND (TabAux_Evento.Tipo_Negocio = 2) AND "
        "(TabAux_Evento.Data_Evento Between #2/1/2020# AND #4/3/2021#)");
    const QString sqlText = QStringLiteral("SELECT ") + QString::fromUtf8(kApartmentSelect) + QStringLiteral(" FROM ")
        + QString::fromUtf8(kApartmentFrom) + QStringLiteral(" WHERE ") + where;
    // The bounds become '2020-02-01 00:00:00' and '2021-04-03 00:00:00'. Texts in this form sort
    // in date order, so Between works on them as plain text.
    const auto r = rows(sqlText);
    ASSERT_EQ(r.size(), 1);
    EXPECT_EQ(r[0][0].toInt(), 1); // its event on 4/3/2021 counts: the end date is inclusive

    // The pane's own form of the filter.
    const auto pane = rows(QStringLiteral("SELECT * From TabAux_Evento WHERE ((TabAux_Evento.Data_Evento Between "
                                          "#2/1/2020# AND #4/3/2021#));"));
    // The same range on the event table alone, with doubled parentheses and a closing semicolon
    // that the rewriter must also cope with.
    EXPECT_EQ(pane.size(), 1);
}

TEST_F(PropertyDb, GarageExportAndAddressQueries)
{
    const auto garages = rows(QString::fromUtf8(kGarageExport));
    ASSERT_EQ(garages.size(), 1);
    // The garage list has its own 25 columns: 1 is the latitude, as in the apartment list, and 24,
    // the last, is the total price.
    EXPECT_EQ(garages[0].size(), 25);
    EXPECT_NEAR(garages[0][1].toDouble(), 23 + 33 / 60.0 + 1.8 / 3600, 1e-12);
    EXPECT_EQ(garages[0][24].toDouble(), 45000.0);

    const auto addresses = rows(QString::fromUtf8(kAddressQuery));
    EXPECT_EQ(addresses.size(), 3); // every address row, with empty lookups where a code names no row
}

// Takes a stored query through its whole life: created from a text, read back, opened by name as a
// record list, then used as the source of a query that looks for duplicates.
TEST_F(PropertyDb, StoredQueryAndDuplicates)
{
    QString view;
    const char* segments[] = {
        "SELECT TAB_Apartamentos.Id, TAB_Apartamentos.Id_Evento, ",
        "TAB_Apartamentos.Id_Endereco, TAB_Apartamentos.Id_Condominio, ",
        "TAB_Apartamentos.Id_Vistoria, TAB_Apartamentos.Id_Laudo, ",
        "TabAux_Evento.Data_Evento, TabAux_Endereco.Municipio, ",
        "TabAux_Endereco.Logradouro_Nome, TabAux_Endereco.Numero, ",
        "TAB_Apartamentos.Area_Privativa_Coberta_Un, TabAux_Evento.Preco_total",
        "FROM TabAux_Evento INNER JOIN (TabAux_Endereco INNER JOIN TAB_Apartamentos ON ",
        "TabAux_Endereco.[Id] = TAB_Apartamentos.[Id_Endereco]) ON ",
        "TabAux_Evento.[Id] = TAB_Apartamentos.[Id_Evento]",
    };
    for (const char* s : segments) {
        // The separator goes between segments, not before the first. It is also the blank that
        // parts "Preco_total" from "FROM", as neither segment has one there.
        if (!view.isEmpty())
            view += QStringLiteral("\t\t\t\t\t\t\t\t\t   ");
        view += QString::fromUtf8(s);
    }
    // Nine segments of 540 characters in all, plus eight separators of 9 tabs and 3 spaces (96),
    // make 636. The length guards the text before it is stored, so a mistyped segment is not
    // mistaken for a fault of the catalog.
    ASSERT_EQ(view.size(), 636);
    Catalog(conn).createView(QStringLiteral("TAB_Apartamentos Consulta Dados"), view);
    // The text must come back as it was given, tabs and brackets included, not in a rewritten
    // form.
    EXPECT_EQ(Catalog(conn).viewText(QStringLiteral("TAB_Apartamentos Consulta Dados")), view);
    Recordset all;
    // A name instead of a SELECT; the brackets are needed because it contains blanks.
    all.Open(QStringLiteral("[TAB_Apartamentos Consulta Dados]"), conn);
    EXPECT_EQ(all.RecordCount(), 2); // apartment 3 has no address row
    QStringList names;
    for (int i = 0; i < all.fieldCount(); ++i)
        names << all.field(i).name;
    EXPECT_EQ(names.join(u','), QStringLiteral("Id,Id_Evento,Id_Endereco,Id_Condominio,Id_Vistoria,Id_Laudo,Data_Evento,"
                                               "Municipio,Logradouro_Nome,Numero,Area_Privativa_Coberta_Un,Preco_total"));

    const QString c = QStringLiteral("[TAB_Apartamentos Consulta Dados].");
    QStringList cols;
    // The compared fields come first and Id last, so Id is column 11 in the result, which the
    // final check reads.
    for (const char* n : {"Data_Evento", "Municipio", "Logradouro_Nome", "Numero", "Area_Privativa_Coberta_Un", "Preco_total",
                          "Id_Evento", "Id_Endereco", "Id_Condominio", "Id_Vistoria", "Id_Laudo", "Id"})
        cols << c + QString::fromUtf8(n);
    // The subquery groups by six fields and keeps groups of more than one row. In matches the
    // date, and the HAVING part ties the other five to the outer row. These are plain "="
    // comparisons, so a row with NULL in one of the six is not reported as a duplicate.
    const QString dup = QStringLiteral("SELECT ") + cols.join(QStringLiteral(",\t\t ")) +
        QStringLiteral("\t\tFROM [TAB_Apartamentos Consulta Dados]\t\t"
                       "WHERE ((([TAB_Apartamentos Consulta Dados].Data_Evento) In (SELECT [Data_Evento] FROM "
                       "[TAB_Apartamentos Consulta Dados] As Tmp GROUP BY [Data_Evento],[Municipio],[Logradouro_Nome],[Numero],"
                       "[Area_Privativa_Coberta_Un],[Preco_total] HAVING Count(*)>1 And [Municipio] = [TAB_Apartamentos "
                       "Consulta Dados].[Municipio] And [Logradouro_Nome] = [TAB_Apartamentos Consulta Dados].[Logradouro_Nome] "
                       "And [Numero] = [TAB_Apartamentos Consulta Dados].[Numero] And [Area_Privativa_Coberta_Un] = "
                       "[TAB_Apartamentos Consulta Dados].[Area_Privativa_Coberta_Un] And [Preco_total] = [TAB_Apartamentos "
                       "Consulta Dados].[Preco_total])))\t\t"
                       "ORDER BY [TAB_Apartamentos Consulta Dados].Data_Evento, [TAB_Apartamentos Consulta Dados].Municipio, "
                       "[TAB_Apartamentos Consulta Dados].Logradouro_Nome, [TAB_Apartamentos Consulta Dados].Numero, "
                       "[TAB_Apartamentos Consulta Dados].Area_Privativa_Coberta_Un, [TAB_Apartamentos Consulta Dados].Preco_total");
    // This and the next two updates give apartment 2 the same date, price, municipality, street,
    // number and area as apartment 1, so the two form one group of duplicates.
    conn.execute(QStringLiteral("UPDATE TabAux_Evento SET Data_Evento = '2021-04-03 00:00:00', Preco_total = 350000 WHERE Id = 2"));
    conn.execute(QStringLiteral("UPDATE TabAux_Endereco SET Municipio = 1, Logradouro_Nome = 1, Numero = '100' WHERE Id = 2"));
    conn.execute(QStringLiteral("UPDATE TAB_Apartamentos SET Area_Privativa_Coberta_Un = 80 WHERE Id = 2"));
    const auto d = rows(dup);
    ASSERT_EQ(d.size(), 2);
    // The two rows tie on all the sort fields, so either may come first. Adding the Ids avoids
    // relying on their order: 1 + 2 = 3.
    EXPECT_EQ(d[0][11].toInt() + d[1][11].toInt(), 3);
}

namespace {

// The FROM part of a record list, built from the innermost step outward as the document builds
// it: "<table> <join> (<previous>) ON <condition>"; T stands for the property table.
QString listFrom(const QString& table, const QStringList& steps, bool reportOutermost)
{
    // For each table, whether it is joined with RIGHT JOIN (true, a lookup that may be missing) or
    // INNER JOIN (false, a link that must exist), and its ON condition. A table not entered here
    // would yield a default pair, that is an INNER JOIN with an empty condition.
    static const QHash<QString, QPair<bool, QString>> join = {
        {QStringLiteral("TabAux_Endereco"), {false, QStringLiteral("TabAux_Endereco.Id = T.Id_Endereco")}},
        {QStringLiteral("TabAux_Vistoria"), {false, QStringLiteral("TabAux_Vistoria.Id = T.Id_Vistoria")}},
        {QStringLiteral("TabAux_Evento"), {false, QStringLiteral("TabAux_Evento.Id = T.Id_Evento")}},
        {QStringLiteral("TabAux_Condominio"), {false, QStringLiteral("TabAux_Condominio.Id = T.Id_Condominio")}},
        {QStringLiteral("TabAux_Laudo_Avaliacao"), {false, QStringLiteral("TabAux_Laudo_Avaliacao.Id = T.Id_Laudo")}},
        {QStringLiteral("TabAux_Bairros"), {true, QStringLiteral("TabAux_Bairros.Id = TabAux_Endereco.Bairro")}},
        {QStringLiteral("TabAux_UF"), {true, QStringLiteral("TabAux_UF.Id = TabAux_Endereco.UF")}},
        {QStringLiteral("TabAux_Municipios"), {true, QStringLiteral("TabAux_Municipios.Id = TabAux_Endereco.Municipio")}},
        {QStringLiteral("TabAux_Tipo_Logradouro"),
         {true, QStringLiteral("TabAux_Tipo_Logradouro.Id = TabAux_Endereco.Logradouro_Tipo")}},
        {QStringLiteral("TabAux_Tratamento_Logradouro"),
         {true, QStringLiteral("TabAux_Tratamento_Logradouro.Id = TabAux_Endereco.Logradouro_Tratamento")}},
        {QStringLiteral("TabAux_Logradouro"), {true, QStringLiteral("TabAux_Logradouro.Id = TabAux_Endereco.Logradouro_Nome")}},
        {QStringLiteral("TabAux_Origem_Informacao"),
         {true, QStringLiteral("TabAux_Origem_Informacao.Id = TabAux_Evento.Origem_Informacao")}},
    };
    QStringList all = steps;
    if (reportOutermost)
        all << QStringLiteral("TabAux_Laudo_Avaliacao");
    // The first step joins the property table directly and is INNER whatever its flag says. The
    // list of steps must therefore not be empty, and it should start with a table linked straight
    // to T.
    QString from = all[0] + QStringLiteral(" INNER JOIN T ON ") + join[all[0]].second;
    // Each turn wraps what is there so far. Address then UF gives "TabAux_UF RIGHT JOIN
    // (TabAux_Endereco INNER JOIN T ON ...) ON TabAux_UF.Id = TabAux_Endereco.UF". A condition can
    // name only tables already inside, so the address must precede its lookups and the event must
    // precede the origin of the information.
    for (qsizetype i = 1; i < all.size(); ++i)
        from = all[i] + (join[all[i]].first ? QStringLiteral(" RIGHT JOIN (") : QStringLiteral(" INNER JOIN (")) + from
            + QStringLiteral(") ON ") + join[all[i]].second;
    if (reportOutermost)
        from = u'(' + from + u')';
    // The word boundaries limit the replacement to a T standing alone, as in "T.Id_Evento"; names
    // such as "TabAux_UF" merely contain the letter and stay as they are.
    return from.replace(QRegularExpression(QStringLiteral("\\bT\\b")), table);
}

} // namespace

// Uses SQLite's own RIGHT JOIN as the reference: every case runs once with its joins as written
// and once turned around, and both runs must agree on columns, rows and NULLs.
TEST_F(PropertyDb, RightJoinsTurnedAroundKeepRowsAndColumns)
{
    // More links that name no lookup row, an apartment on an address with none at all, and
    // garages with and without them.
    conn.execute(QStringLiteral("UPDATE TabAux_Evento SET Origem_Informacao = 9 WHERE Id = 2"));
    conn.execute(QStringLiteral("UPDATE TabAux_Endereco SET Logradouro_Tipo = 9, Logradouro_Tratamento = NULL WHERE Id = 2"));
    conn.execute(QStringLiteral("INSERT INTO TAB_Apartamentos (Id_Endereco, Id_Evento, Id_Condominio, Id_Vistoria, Id_Laudo) "
                                "VALUES (3, 2, 3, 2, 1), (2, 3, 1, 3, 0)"));
    conn.execute(QStringLiteral("INSERT INTO TAB_Garagens (Id_Endereco, Id_Evento, Id_Condominio, Id_Vistoria, Id_Laudo) "
                                "VALUES (2, 2, 2, 2, 1), (3, 1, 1, 1, 1), (2, 1, 2, 1, 5)"));

    const QString apSelect = QStringLiteral("SELECT ") + QString::fromUtf8(kApartmentSelect) + QStringLiteral(" FROM ");
    const QString garageSelect = QStringLiteral(
        "SELECT Tab_Garagens.Id, [TabAux_Endereco]![LatitudeG]+[TabAux_Endereco]![LatitudeM]/60 AS x, TabAux_UF.UF, "
        "TabAux_Municipios.Municipio, TabAux_Bairros.Bairro, TabAux_Tipo_Logradouro.[Tipo de Logradouro], "
        "TabAux_Tratamento_Logradouro.Tratamento, TabAux_Logradouro.Logradouro, TabAux_Origem_Informacao.[Origem Informação], "
        "TabAux_Laudo_Avaliacao.Valor_Avaliacao, TabAux_Evento.Preco_total FROM ");
    // The fixed sort lets the rows of the apartment lists be compared in sequence, whatever the
    // join order.
    const QString listTail = QStringLiteral(" WHERE True ORDER BY TAB_Apartamentos.Id DESC");
    const QStringList type1 = {"TabAux_Endereco", "TabAux_Vistoria", "TabAux_Evento", "TabAux_Bairros", "TabAux_UF",
                               "TabAux_Municipios", "TabAux_Tipo_Logradouro", "TabAux_Tratamento_Logradouro",
                               "TabAux_Logradouro", "TabAux_Condominio", "TabAux_Origem_Informacao"};
    const QStringList type2 = {"TabAux_Endereco", "TabAux_Vistoria", "TabAux_Evento", "TabAux_Origem_Informacao",
                               "TabAux_Bairros", "TabAux_UF", "TabAux_Municipios", "TabAux_Tipo_Logradouro",
                               "TabAux_Tratamento_Logradouro", "TabAux_Logradouro", "TabAux_Condominio"};
    // Starts from the condominium rather than the address, and joins the event after the address
    // lookups, so the turning around is tried on another nesting.
    const QStringList type3 = {"TabAux_Condominio", "TabAux_Vistoria", "TabAux_Endereco", "TabAux_Bairros", "TabAux_UF",
                               "TabAux_Municipios", "TabAux_Tipo_Logradouro", "TabAux_Tratamento_Logradouro",
                               "TabAux_Logradouro", "TabAux_Evento", "TabAux_Origem_Informacao"};
    const struct {
        const char* what;
        QString sqlText;
        // Counted after the inserts above: two apartments listed before plus two new ones make 4,
        // and one garage plus three makes 4. The list with the valuation report has 3, because the
        // garage with Id_Laudo 5 finds no report.
        qsizetype rowCount;
    } cases[] = {
        {"apartment list", apSelect + QString::fromUtf8(kApartmentFrom) + listTail, 4},
        {"steps of houses", apSelect + listFrom(QStringLiteral("TAB_Apartamentos"), type2, false) + listTail, 4},
        {"steps of plots", apSelect + listFrom(QStringLiteral("TAB_Apartamentos"), type3, false) + listTail, 4},
        {"steps of types 4 to 10", garageSelect + listFrom(QStringLiteral("Tab_Garagens"), type3, true)
                                       + QStringLiteral(" WHERE True ORDER BY TAB_Garagens.Id DESC"), 3},
        {"garage export", QString::fromUtf8(kGarageExport), 4},
        {"geocoding addresses", QString::fromUtf8(kAddressQuery), 3},
    };
    // Proves listFrom against the text written out by hand before its other results are relied on.
    // It reads cases[0], so the apartment list must stay the first case.
    ASSERT_EQ(cases[0].sqlText, apSelect + listFrom(QStringLiteral("TAB_Apartamentos"), type1, false) + listTail);

    // Runs a text with or without the rewriting and returns one string per row; the column
    // descriptions go out through the last parameter, which is emptied first.
    auto run = [this](const QString& text, bool rewrite, QStringList& columns) {
        Statement st = conn.prepare(text, rewrite);
        columns.clear();
        // The names the layer gives (SQLite's own "Id:3" suffixes follow the join order).
        const QStringList names = resultColumnNames(st);
        // Name, source table and source column together, so that a value taken from another
        // table's column of the same name would show as a difference.
        for (int c = 0; c < st.columnCount(); ++c)
            columns << names[c] + u'|' + st.columnTable(c) + u'|' + st.columnOrigin(c);
        QStringList out;
        while (st.step()) {
            QStringList cells;
            // A marker for NULL keeps it apart from an empty text, a difference that matters for
            // lookups that were not found.
            for (int c = 0; c < st.columnCount(); ++c)
                cells << (st.isNull(c) ? QStringLiteral("<null>") : st.value(c).toString());
            // A control character as separator keeps cell limits visible: without one, "a","bc"
            // and "ab","c" would compare equal.
            out << cells.join(u'\x1f');
        }
        return out;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Converts the other Access forms but leaves the RIGHT JOINs, so SQLite can run the text
        // as the reference. The two assertions below make sure the runs really differ in that
        // point; otherwise the comparison would prove nothing.
        const QString native = rewriteAccessForms(c.sqlText);
        ASSERT_TRUE(native.contains(QLatin1String("RIGHT JOIN")));
        ASSERT_FALSE(rewriteAccessSql(c.sqlText).contains(QLatin1String("RIGHT JOIN")));
        QStringList nativeColumns, columns;
        QStringList nativeRows = run(native, false, nativeColumns);
        QStringList rewritten = run(c.sqlText, true, columns);
        EXPECT_EQ(columns.join(u'\n').toStdString(), nativeColumns.join(u'\n').toStdString());
        EXPECT_EQ(rewritten.size(), c.rowCount);
        // Without an ORDER BY the rows may follow the join order, which the rewriting changes, so
        // both sides are sorted and compared as sets that still count repeated rows.
        if (!c.sqlText.contains(QLatin1String("ORDER BY"))) {
            nativeRows.sort();
            rewritten.sort();
        }
        EXPECT_EQ(rewritten.join(u'\n').toStdString(), nativeRows.join(u'\n').toStdString());
        // One pass over the main table; every other table found through its key.
        QStringList plan;
        // The text is already rewritten, so it is prepared as it stands. Column 3 of the plan's
        // rows holds the readable description of a step.
        Statement st = conn.prepare(QStringLiteral("EXPLAIN QUERY PLAN ") + rewriteAccessSql(c.sqlText), false);
        while (st.step())
            plan << st.columnText(3);
        // A second "SCAN " would mean that a joined table is read in full instead of being looked
        // up, which the equal results above could not reveal.
        EXPECT_EQ(plan.join(u'\n').count(QLatin1String("SCAN ")), 1) << plan.join(u'\n').toStdString();
    }
}

TEST_F(PropertyDb, ApartmentListLooksLookupsUpByKey)
{
    const QString sqlText = QStringLiteral("SELECT ") + QString::fromUtf8(kApartmentSelect) + QStringLiteral(" FROM ")
        + QString::fromUtf8(kApartmentFrom) + QStringLiteral(" WHERE True ORDER BY TAB_Apartamentos.Id DESC");
    // Returns the plan's step descriptions for a text sent unchanged, so the same helper serves
    // the rewritten query and the one with its RIGHT JOINs left in.
    auto plan = [this](const QString& text) {
        QStringList steps;
        Statement st = conn.prepare(QStringLiteral("EXPLAIN QUERY PLAN ") + text, false);
        while (st.step())
            steps << st.columnText(3);
        return steps;
    };
    const QStringList steps = plan(rewriteAccessSql(sqlText));
    const QString all = steps.join(u'\n');
    // One pass over the apartments; every linked and lookup table found through its key.
    EXPECT_FALSE(all.contains(QLatin1String("RIGHT-JOIN"))) << all.toStdString();
    EXPECT_EQ(all.count(QLatin1String("SCAN ")), 1) << all.toStdString();
    // The one scan must be of the apartments: a plan driven by another table could also have a
    // single scan and pass the count above.
    EXPECT_TRUE(all.contains(QLatin1String("SCAN TAB_Apartamentos"))) << all.toStdString();
    // All eleven tables joined to the apartments, the required links as well as the optional
    // lookups. The check depends on SQLite's wording of a plan step, and on Id being the integer
    // primary key of these tables.
    for (const char* t : {"TabAux_Endereco", "TabAux_Vistoria", "TabAux_Evento", "TabAux_Bairros", "TabAux_UF",
                          "TabAux_Municipios", "TabAux_Tipo_Logradouro", "TabAux_Tratamento_Logradouro",
                          "TabAux_Logradouro", "TabAux_Condominio", "TabAux_Origem_Informacao"})
        EXPECT_TRUE(all.contains(QStringLiteral("SEARCH %1 USING INTEGER PRIMARY KEY").arg(QLatin1String(t))))
            << t << '\n' << all.toStdString();
    // As written, SQLite scans a lookup table against the whole join.
    EXPECT_TRUE(plan(rewriteAccessForms(sqlText)).join(u'\n').contains(QLatin1String("RIGHT-JOIN")));
}
