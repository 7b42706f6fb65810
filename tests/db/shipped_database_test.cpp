// The shipped database that the build writes: every table with its columns and seed rows.
#include "DbTestSupport.h"

#include "db/RecordColumns.h"
#include "db/SchemaVersion.h"
#include "platform/database/Catalog.h"
#include "platform/database/Connection.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// QUORAL_DATA_DIR has to expand to a string literal, because the preprocessor joins it to the file
// name before QStringLiteral sees the result. A macro that expands to an expression would not
// compile here.
const QString kShipped = QStringLiteral(QUORAL_DATA_DIR "/QuoralBR.db");

// The build's file is only read through a copy: opening it through the layer would switch it to
// WAL and leave side files next to what the build ships (and other tests copy it meanwhile).
sql::Connection openShipped()
{
    // The static folder is created on the first call, shared by later calls in the same process
    // and removed with its contents at exit. A write through one of these connections would
    // therefore be seen by the tests that follow, so users of this helper must only read.
    static QTemporaryDir dir;
    const QString copy = dir.filePath(QStringLiteral("QuoralBR.db"));
    // QFile::copy never overwrites and returns false when the target exists, so without the exists
    // check the second call would report a failure. ADD_FAILURE is used because the ASSERT macros
    // return without a value and cannot stand in a function that returns a Connection. The code
    // goes on to Open even after a failed copy.
    if (!QFile::exists(copy) && !QFile::copy(kShipped, copy))
        ADD_FAILURE() << "cannot copy the shipped database";
    sql::Connection conn;
    conn.Open(QStringLiteral("Driver={Microsoft Access Driver (*.mdb)};Dbq=") + copy + QStringLiteral(";Uid=Admin;Pwd=;"));
    return conn;
}

// Filled by aggregate initialisation from the braces of QUORAL_EXPECT_COLUMN, so the order of the
// fields must stay the order in which that macro lists its values.
struct ExpectedColumn {
    // Counted from 1, with Id as the first column, whereas the vectors in the tests are indexed
    // from 0.
    int ordinal;
    const char* name;
    QString type;
};

// Turns the kind code of a column map into the type word that the table declares. The cap matters
// only for the last line: a text kind with cap 50 gives VARCHAR(50), while CUR gives CURRENCY
// whatever its cap. A new kind needs its own line here, or it would be expected as a VARCHAR.
QString declared(const char* kind, int cap)
{
    const QString k = QString::fromLatin1(kind);
    if (k == u"I2") return QStringLiteral("SMALLINT");
    if (k == u"I4") return QStringLiteral("INTEGER");
    if (k == u"R8") return QStringLiteral("DOUBLE");
    if (k == u"CUR") return QStringLiteral("CURRENCY");
    if (k == u"BOOL") return QStringLiteral("YESNO");
    if (k == u"TS") return QStringLiteral("DATETIME");
    return QStringLiteral("VARCHAR(%1)").arg(cap);
}

// Makes one ExpectedColumn per entry of a column map. The trailing comma lets the entries follow
// one another inside the braces of an initialiser list, and #kind hands the bare kind token to
// declared() as text.
#define QUORAL_EXPECT_COLUMN(ord, name, kind, cap) {ord, #name, declared(#kind, cap)},
// Pastes the table name onto QUORAL_COLUMNS_ to pick that table's column map and passes it the
// macro to apply. QUORAL_TABLE(TAB_Casas) thus becomes the text "TAB_Casas" paired with the list
// that QUORAL_COLUMNS_TAB_Casas produces.
#define QUORAL_TABLE(Table) {#Table, {QUORAL_COLUMNS_##Table(QUORAL_EXPECT_COLUMN)}}

} // namespace

// Takes the expected side from the column maps and the actual side from the catalog of the
// database file. An ordinal, name, kind or cap changed in one place but not in the other fails
// here.
TEST(ShippedDatabase, RecordTablesMatchTheAccessorColumnMaps)
{
    const std::vector<std::pair<const char*, std::vector<ExpectedColumn>>> tables = {
        QUORAL_TABLE(TabAux_Endereco), QUORAL_TABLE(TabAux_Evento), QUORAL_TABLE(TabAux_Condominio),
        QUORAL_TABLE(TabAux_Vistoria), QUORAL_TABLE(TabAux_Laudo_Avaliacao), QUORAL_TABLE(TAB_Apartamentos),
        QUORAL_TABLE(TAB_Casas), QUORAL_TABLE(TAB_Terrenos), QUORAL_TABLE(TAB_Lojas),
        QUORAL_TABLE(TAB_Escritorios), QUORAL_TABLE(TAB_Glebas), QUORAL_TABLE(TAB_Imoveis_Rurais),
        QUORAL_TABLE(TAB_Garagens), QUORAL_TABLE(TAB_Armazens), QUORAL_TABLE(TAB_Sitios_Historicos)};
    // A second, hand-written source for the table widths. If a column vanished from both the map
    // and the database, comparing those two would still succeed, and only these numbers would show
    // the loss. The lookup uses at(), which throws for an unknown key, so a table added to the
    // list above needs an entry here too.
    const std::map<std::string, int> counts = {
        {"TabAux_Endereco", 29}, {"TabAux_Evento", 15}, {"TabAux_Condominio", 28}, {"TabAux_Vistoria", 9},
        {"TabAux_Laudo_Avaliacao", 101}, {"TAB_Apartamentos", 50}, {"TAB_Casas", 46}, {"TAB_Terrenos", 27},
        {"TAB_Lojas", 43}, {"TAB_Escritorios", 39}, {"TAB_Glebas", 35}, {"TAB_Imoveis_Rurais", 43},
        {"TAB_Garagens", 23}, {"TAB_Armazens", 36}, {"TAB_Sitios_Historicos", 62}};
    sql::Connection conn = openShipped();
    sql::Catalog cat(conn);
    for (const auto& [table, expected] : tables) {
        SCOPED_TRACE(table);
        const auto columns = cat.columns(QString::fromLatin1(table));
        // Both size checks are ASSERTs because the loop below indexes the two vectors with the
        // same i. With unequal sizes it could read past the end of the shorter one. A failure
        // leaves the whole test, so the tables after it are not examined in that run.
        ASSERT_EQ(int(columns.size()), counts.at(table));
        ASSERT_EQ(columns.size(), expected.size());
        // Columns are paired by position, so two columns that swap places fail even though both
        // are still present.
        for (std::size_t i = 0; i < columns.size(); ++i) {
            EXPECT_EQ(columns[i].ordinal, expected[i].ordinal);
            EXPECT_EQ(columns[i].name, QString::fromLatin1(expected[i].name));
            EXPECT_EQ(columns[i].declaredType, expected[i].type) << expected[i].name;
        }
        EXPECT_TRUE(columns[0].primaryKey);
        EXPECT_EQ(columns[0].name, QStringLiteral("Id"));
        // Every link column of a property table has an index.
        if (QString::fromLatin1(table).startsWith(u"TAB_")) {
            const int links = conn.scalar(QStringLiteral("SELECT COUNT(*) FROM pragma_index_list(?) il "
                                                         "JOIN pragma_index_info(il.name) ii "
                                                         "WHERE ii.name IN ('Id_Endereco','Id_Evento','Id_Condominio','Id_Vistoria','Id_Laudo')"),
                                          {QString::fromLatin1(table)})
                                  .toInt();
            EXPECT_EQ(links, 5);
        }
    }
}

// Checks presence by name only: position and declared type play no part here, unlike in the test
// of the record tables.
TEST(ShippedDatabase, LookupTablesHaveTheColumnsTheQueriesRead)
{
    // Table and the text column that the program's lists, grids and reports read by name.
    const std::vector<std::pair<QString, QString>> lookups = {
        {"TabAux_Absorcao_Mercado", "Absorção Mercado"}, {"TabAux_Acesso_Loja", "Acesso_Loja"},
        {"TabAux_ATTE_Fonte", "Fonte"}, {"TabAux_ATTE_Linha", "Linha"}, {"TabAux_ATTE_Produto", "Produto"},
        {"TabAux_Bairros", "Bairro"}, {"TabAux_Cota_Greide", "Cota Greide"}, {"TabAux_Datum", "Datum"},
        {"TabAux_Desempenho_Mercado", "Desempenho Mercado"}, {"TabAux_Disponibilidade_Agua", "Disponibilidade_agua"},
        {"TabAux_Estado_Conservacao", "Estado de Conservação"}, {"TabAux_Fechamento_Contorno", "Tipo Fechamento"},
        {"TabAux_Fechamento_Lote", "Tipo Fechamento"}, {"TabAux_Forma_Aproximada", "Forma"},
        {"TabAux_Grau_Fundamentacao", "Grau Fundamentação"}, {"TabAux_Grau_Precisao", "Grau Precisão"},
        {"TabAux_Implantacao_Lote", "Tipo Implantação"}, {"TabAux_Inclinacao", "Inclinação"},
        {"TabAux_Informante_Classificacao", "Classificação"}, {"TabAux_Insercao_Unidade", "Inserção"},
        {"TabAux_Interesse_Historico", "Interesse Historico"}, {"TabAux_Liquidez", "Liquidez"},
        {"TabAux_Logradouro", "Logradouro"}, {"TabAux_Manobras", "Condições Manobra"},
        {"TabAux_Metodologia", "Metodologia"}, {"TabAux_Municipios", "Municipio"},
        {"TabAux_Municipios", "Cod_UF"}, {"TabAux_Nivel_Demanda", "Nivel Demanda"},
        {"TabAux_Numero_Ofertas", "Numero Ofertas"}, {"TabAux_Orientacao_Face", "Face"},
        {"TabAux_Origem_Informacao", "Origem Informação"}, {"TabAux_Padrao_Acabamentos", "Padrão Acabamentos"},
        {"TabAux_Polos_Desvalorizantes", "Nome do polo"}, {"TabAux_Polos_Valorizantes", "Nome do polo"},
        {"TabAux_Posicao_Edificacao", "Posição"}, {"TabAux_Situacao", "Situação"},
        {"TabAux_Solo_Erosao_Laminar", "Erosao"}, {"TabAux_Solo_Fertilidade", "Fertilidade"},
        {"TabAux_Solo_Inundacao", "Inundacao"}, {"TabAux_Solo_Permeabilidade", "Permeabilidade"},
        {"TabAux_Solo_Profundidade", "Profundidade"}, {"TabAux_Superficie", "Superficie"},
        {"TabAux_Tipo_Cobertura", "Tipo Cobertura"}, {"TabAux_Tipo_Esquadria", "Tipo Esquadrias"},
        {"TabAux_Tipo_Estrutura", "Tipo_Estrutura"}, {"TabAux_Tipo_Fechamento", "Tipo Fechamento"},
        {"TabAux_Tipo_Galpao", "Tipo_Imovel"}, {"TabAux_Tipo_Lavoura", "Lavoura"},
        {"TabAux_Tipo_Logradouro", "Tipo de Logradouro"}, {"TabAux_Tipo_Negocio", "Tipo Negócio"},
        {"TabAux_Tipo_Pastagem", "Pastagem"}, {"TabAux_Tipo_Pavimento", "Pavimento"},
        {"TabAux_Tipo_Piso", "Tipo Piso"}, {"TabAux_Tipo_Teto", "Tipo Teto"},
        {"TabAux_Tipo_Unidade", "Tipologia"}, {"TabAux_Tipo_Via", "Tipo_Via"},
        {"TabAux_Tipos_Imoveis", "Tipo_Imovel"}, {"TabAux_Topografia", "Topografia"},
        {"TabAux_Tratamento_Logradouro", "Tratamento"}, {"TabAux_UF", "UF"},
        {"TabAux_Uso_Predio", "Uso Prédio"}, {"TabAux_Uso_Predominante", "UsoPredominante"},
        {"TabAux_Vista_Panoramica", "Vista Panorâmica"}, {"TabAux_Versao", "Subversion"},
        {"TabAux_Empresas", "Razao_Social"}, {"TabAux_Empresas", "CNPJ"}, {"TabAux_Empresas", "Nome_Fantasia"},
        {"TabAux_Profissionais", "Id_CNPJ"}, {"TabAux_Profissionais", "Categoria"}, {"TabAux_Profissionais", "CPF"},
        {"TabAux_Profissionais_Categoria", "Categoria"}};
    sql::Connection conn = openShipped();
    sql::Catalog cat(conn);
    for (const auto& [table, column] : lookups) {
        SCOPED_TRACE(table.toStdString());
        // A missing table ends the test at once, while a missing column is merely recorded, so one
        // run can list several missing columns.
        ASSERT_TRUE(cat.hasTable(table));
        bool found = false;
        // The comparison is exact, with case, accents, spaces and underscores: a column called
        // "Tipo Via" would not satisfy "Tipo_Via".
        for (const auto& c : cat.columns(table))
            found = found || c.name == column;
        EXPECT_TRUE(found) << column.toStdString();
    }
    // 15 is the number of record tables in the test above and 66 the number of different tables in
    // this list. The list has 71 pairs, but TabAux_Municipios appears twice and TabAux_Empresas
    // and TabAux_Profissionais three times, and 71 - 1 - 2 - 2 = 66. A new table must be added to
    // one of the lists and to this sum.
    EXPECT_EQ(cat.tables().size(), 15 + 66);
}

TEST(ShippedDatabase, SeedRowsTheDefaultsAndPositionsRelyOn)
{
    sql::Connection conn = openShipped();
    sql::Catalog cat(conn);
    // The version stored in the file must equal the constants compiled into the program, so
    // raising the constants without building the database anew fails here.
    EXPECT_EQ(cat.storedVersion(), (sql::SchemaVersion{db::kCurrentVersion, db::kCurrentSubversion}));

    // Rows that the new-record defaults name.
    const std::vector<std::pair<QString, int>> referenced = {
        {"SELECT COUNT(*) FROM TabAux_Municipios WHERE Id = 5639", 1},
        {"SELECT COUNT(*) FROM TabAux_Bairros WHERE Id = 1", 1},
        {"SELECT COUNT(*) FROM TabAux_Logradouro WHERE Id = 1", 1},
        {"SELECT COUNT(*) FROM TabAux_Datum WHERE Id = 1", 1},
        {"SELECT COUNT(*) FROM TabAux_UF WHERE Id = 0", 1},
        {"SELECT COUNT(*) FROM TabAux_ATTE_Produto WHERE Id = 1", 1},
        {"SELECT COUNT(*) FROM TabAux_ATTE_Fonte WHERE Id = 1", 1},
        {"SELECT COUNT(*) FROM TabAux_ATTE_Linha WHERE Id = 1", 1},
        {"SELECT COUNT(*) FROM TabAux_Profissionais_Categoria WHERE Id IN (1, 2)", 2},
        // 27 states and a capital each.
        {"SELECT COUNT(*) FROM TabAux_UF WHERE Id > 0", 27},
        {"SELECT COUNT(DISTINCT Cod_UF) FROM TabAux_Municipios WHERE Cod_UF > 0", 27},
        {"SELECT COUNT(*) FROM TabAux_Municipios m LEFT JOIN TabAux_UF u ON u.Id = m.Cod_UF WHERE u.Id IS NULL", 0},
        // Rows of schema 4.2.
        {"SELECT COUNT(*) FROM TabAux_Topografia WHERE TpImovel = 6", 7},
        {"SELECT COUNT(*) FROM TabAux_Interesse_Historico", 6},
        {"SELECT COUNT(*) FROM TabAux_Tipo_Pavimento", 5},
        {"SELECT COUNT(*) FROM TabAux_Insercao_Unidade WHERE TpImovel = 6", 4},
        {"SELECT COUNT(*) FROM TabAux_Tipo_Unidade WHERE TpImovel = 9 AND Tipologia = 'Armazén/Galpão' AND Id = 1", 1},
        {"SELECT COUNT(*) FROM TabAux_Padrao_Acabamentos WHERE TpImovel = 10 AND Id = 3 AND [Padrão Acabamentos] = 'Normal / Baixo'", 1},
    };
    // The queries are counts, so a lost row shows up as 0 and not as a null. Municipality 5639,
    // for instance, is the one SetNewRecordDefaults puts into a new address.
    for (const auto& [query, count] : referenced)
        EXPECT_EQ(conn.scalar(query).toInt(), count) << query.toStdString();

    // Lists whose codes are positions number their rows 0, 1, 2, ... (per property type where
    // the table has one), and row 0 is "Não informado".
    const char* const positional[] = {"TabAux_Datum", "TabAux_Tipo_Logradouro", "TabAux_Tratamento_Logradouro",
                                      "TabAux_Informante_Classificacao", "TabAux_Origem_Informacao",
                                      "TabAux_Polos_Valorizantes", "TabAux_Polos_Desvalorizantes",
                                      "TabAux_Fechamento_Contorno", "TabAux_Fechamento_Lote", "TabAux_Situacao",
                                      "TabAux_Forma_Aproximada", "TabAux_Orientacao_Face", "TabAux_Uso_Predio"};
    for (const char* table : positional) {
        const QString t = QString::fromLatin1(table);
        // Finds gaps in the numbering. Ids 0, 1, 2 give 2 + 1 - 3 = 0, while Ids 0, 1, 3 give 3 +
        // 1 - 3 = 1.
        EXPECT_EQ(conn.scalar(QStringLiteral("SELECT MAX(Id) + 1 - COUNT(*) FROM ") + t).toInt(), 0) << table;
        // Needed beside the gap check, because Ids -1 and 1 would also give 1 + 1 - 2 = 0.
        EXPECT_EQ(conn.scalar(QStringLiteral("SELECT MIN(Id) FROM ") + t).toInt(), 0) << table;
    }
    // These tables restart their numbering for each TpImovel, so Id alone does not identify a row.
    // The second text is the column that holds the label of row 0.
    const std::vector<std::pair<QString, QString>> perType = {
        {"TabAux_Tipo_Unidade", "Tipologia"}, {"TabAux_Tipo_Negocio", "Tipo Negócio"},
        {"TabAux_Padrao_Acabamentos", "Padrão Acabamentos"}, {"TabAux_Estado_Conservacao", "Estado de Conservação"},
        {"TabAux_Insercao_Unidade", "Inserção"}, {"TabAux_Superficie", "Superficie"}};
    for (const auto& [t, text] : perType) {
        SCOPED_TRACE(t.toStdString());
        EXPECT_EQ(conn.scalar(QStringLiteral("SELECT COUNT(DISTINCT TpImovel) FROM ") + t).toInt(), 10);
        // The inner query returns the property types whose numbering is broken, and the outer one
        // counts them. A type with Ids 0 to 3 has 3 + 1 = 4 rows and is left out. With Ids 0, 1, 3
        // it has 3 rows against 4 and is returned.
        EXPECT_EQ(conn.scalar(QStringLiteral("SELECT COUNT(*) FROM (SELECT TpImovel FROM %1 GROUP BY TpImovel "
                                             "HAVING MIN(Id) <> 0 OR MAX(Id) + 1 <> COUNT(*))").arg(t))
                      .toInt(),
                  0);
        // Ten types with one row 0 apiece make ten rows. The brackets are required because column
        // names such as "Tipo Negócio" contain a space.
        EXPECT_EQ(conn.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE Id = 0 AND [%2] = 'Não informado'").arg(t, text))
                      .toInt(),
                  10);
    }
}

// Writes go to a copy of its own: the shipped file stays as built.
using ShippedDatabaseCopy = ShippedCopy;

// Checks the stored view twice: first that its text is the one the program holds, then that
// running it gives the expected columns and rows.
TEST_F(ShippedDatabaseCopy, StoredQueryTextAndRows)
{
    sql::Connection conn;
    conn.Open(connectionString());
    // Compared as complete strings, so even a changed space or line break in the stored text
    // counts as a difference.
    EXPECT_EQ(sql::Catalog(conn).viewText(QString::fromLatin1(db::kConsultaDadosName)).toStdString(),
              std::string(db::kConsultaDadosSql));

    conn.execute(QStringLiteral("INSERT INTO TabAux_Endereco (Id, Municipio, Logradouro_Nome, Numero) VALUES (10, 27, 1, '12')"));
    conn.execute(QStringLiteral("INSERT INTO TabAux_Evento (Id, Data_Evento, Preco_total) VALUES (20, '2024-05-01 00:00:00', 350000)"));
    // Condominium 3, inspection 4 and report 5 are not inserted by this test. The apartment must
    // come out all the same, so the view may not depend on those rows.
    conn.execute(QStringLiteral("INSERT INTO TAB_Apartamentos (Id, Id_Endereco, Id_Evento, Id_Condominio, Id_Vistoria, Id_Laudo, Area_Privativa_Coberta_Un) "
                                "VALUES (1, 10, 20, 3, 4, 5, 72.5)"));
    // No address row: left out of the inner join.
    conn.execute(QStringLiteral("INSERT INTO TAB_Apartamentos (Id, Id_Endereco, Id_Evento) VALUES (2, 99, 20)"));
    auto st = conn.prepare(QStringLiteral("SELECT * FROM [TAB_Apartamentos Consulta Dados]"));
    ASSERT_EQ(st.columnCount(), 12);
    const char* const names[] = {"Id", "Id_Evento", "Id_Endereco", "Id_Condominio", "Id_Vistoria", "Id_Laudo",
                                 "Data_Evento", "Municipio", "Logradouro_Nome", "Numero",
                                 "Area_Privativa_Coberta_Un", "Preco_total"};
    // The order is checked as well as the names, since the reads below go by position: 7 is
    // Municipio, 10 the area and 11 the price.
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(st.columnName(i), QString::fromLatin1(names[i]));
    ASSERT_TRUE(st.step());
    EXPECT_EQ(st.columnInt(0), 1);
    EXPECT_EQ(st.columnInt(7), 27);
    EXPECT_DOUBLE_EQ(st.columnDouble(10), 72.5);
    EXPECT_DOUBLE_EQ(st.columnDouble(11), 350000.0);
    // Apartment 2 shares event 20 but points to address 99, which was never inserted, so apartment
    // 1 must be the sole row.
    EXPECT_FALSE(st.step());
}
