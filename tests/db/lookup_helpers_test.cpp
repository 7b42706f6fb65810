/*
 * Runs the lookup helpers against a real database: they search auxiliary tables by text, add what
 * is absent, and turn a code back into its text. The fixture opens a connection through which the
 * tests seed rows, and after calling a helper they read the tables back with plain SQL, so stored
 * data is checked as well as the returned id. One helper takes a connection string and a table
 * number; the others work on recordsets the test has opened, whose cursor position is part of the
 * result in several checks. The last test needs no database and captures standard output instead.
 */
#include "DbTestSupport.h"

#include "db/LookupHelpers.h"
#include "platform/database/Connection.h"
#include "platform/database/Recordset.h"

// Tests must not see each other's changes: one adds a row to TabAux_UF while another expects
// exactly 28 there.
class LookupHelpers : public ShippedCopy {
protected:
    void SetUp() override
    {
        // The base part runs first, because the connection string is asked for only after it.
        ShippedCopy::SetUp();
        conn.Open(connectionString());
    }
    // Also used to fetch a single Id, not just a COUNT(*).
    int count(const QString& sqlText) { return conn.scalar(sqlText).toInt(); }
    // Keyset with optimistic locking gives an updatable recordset, which the helpers need to add
    // rows through it.
    sql::Recordset open(const QString& source)
    {
        sql::Recordset rs;
        rs.Open(source, conn, sql::adOpenKeyset, sql::adLockOptimistic, sql::adCmdText);
        return rs;
    }
    // As a fixture member it outlives the recordsets local to a test body.
    sql::Connection conn;
};

TEST_F(LookupHelpers, FindOrAddAuxValueFoldsAccentsAndAddsOnce)
{
    const QString cs = connectionString();
    // Stored without the accent, so finding it by "ÁGUA VERDE" takes both case and accent folding.
    conn.execute(QStringLiteral("INSERT INTO TabAux_Bairros (Id, Bairro) VALUES (50, 'Agua Verde')"));
    const int before = count(QStringLiteral("SELECT COUNT(*) FROM TabAux_Bairros"));
    // Case and accents do not make a new neighbourhood.
    EXPECT_EQ(FindOrAddAuxValue(cs, 6, QStringLiteral("ÁGUA VERDE"), true), 50);
    // Folding the other way round: here the stored name has the accent and the sought text lacks
    // it.
    EXPECT_EQ(FindOrAddAuxValue(cs, 27, QStringLiteral("sao paulo"), false),
              conn.scalar(QStringLiteral("SELECT Id FROM TabAux_Municipios WHERE Municipio = 'São Paulo'")).toInt());
    // The first call allowed adding, so an unchanged count shows that a match suppresses the
    // insert.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TabAux_Bairros")), before);

    // Not found without add: 0 and nothing written.
    EXPECT_EQ(FindOrAddAuxValue(cs, 6, QStringLiteral("Batel"), false), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TabAux_Bairros")), before);

    // Added with its accents, then found again instead of added twice.
    const int id = FindOrAddAuxValue(cs, 6, QStringLiteral("Jardim Botânico"), true);
    ASSERT_GT(id, 50);
    EXPECT_EQ(conn.scalar(QStringLiteral("SELECT Bairro FROM TabAux_Bairros WHERE Id = ?"), {id}).toString(),
              QStringLiteral("Jardim Botânico"));
    EXPECT_EQ(FindOrAddAuxValue(cs, 6, QStringLiteral("jardim botanico"), true), id);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TabAux_Bairros")), before + 1);

    // Apostrophes are data, not SQL.
    const int quoted = FindOrAddAuxValue(cs, 24, QStringLiteral("Rua D'Ávila'); DROP TABLE TabAux_UF; --"), true);
    ASSERT_GT(quoted, 0);
    // Adding is off here, so the whole text, quote and trailing SQL included, must already be
    // stored as one value.
    EXPECT_EQ(FindOrAddAuxValue(cs, 24, QStringLiteral("rua d'avila'); drop table tabaux_uf; --"), false), quoted);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TabAux_UF")), 28);

    // A number without a table, or a missing file.
    EXPECT_EQ(FindOrAddAuxValue(cs, 11, QStringLiteral("x"), true), 0);
    // Adding is allowed in both calls, yet each answers 0.
    EXPECT_EQ(FindOrAddAuxValue(QStringLiteral("Dbq=") + m_dir.filePath(QStringLiteral("no.db")), 6, QStringLiteral("x"), true), 0);
}

TEST_F(LookupHelpers, FindIdByFieldValueContainsAddsAndQuotes)
{
    conn.execute(QStringLiteral("INSERT INTO TabAux_Logradouro (Id, Logradouro) VALUES (10, 'SETE DE SETEMBRO'), (11, 'XV DE NOVEMBRO'), (12, 'D''AVILA')"));
    sql::Recordset rs = open(QStringLiteral("Select * From [TabAux_Logradouro]"));

    // The last two arguments are add and whole-text match. "novembro" is found inside 'XV DE
    // NOVEMBRO', while "setembro" with whole-text match misses 'SETE DE SETEMBRO' and gives 0.
    EXPECT_EQ(FindIdByFieldValue(&rs, QStringLiteral("Logradouro"), QStringLiteral("novembro"), false, false), 11);
    // A hit leaves the cursor on the matching row, so callers can read its other fields.
    EXPECT_EQ(rs.value(u"Id").toInt(), 11);
    EXPECT_EQ(FindIdByFieldValue(&rs, QStringLiteral("Logradouro"), QStringLiteral("setembro"), false, true), 0);
    EXPECT_EQ(FindIdByFieldValue(&rs, QStringLiteral("Logradouro"), QStringLiteral("d'avila"), false, true), 12);
    // Empty or blank text is never added, even with add set; a null recordset also gives 0.
    EXPECT_EQ(FindIdByFieldValue(&rs, QStringLiteral("Logradouro"), QString(), true, true), 0);
    EXPECT_EQ(FindIdByFieldValue(&rs, QStringLiteral("Logradouro"), QStringLiteral("   "), true, false), 0);
    EXPECT_EQ(FindIdByFieldValue(nullptr, QStringLiteral("Logradouro"), QStringLiteral("x"), true, true), 0);

    // Added trimmed and in capitals, with its apostrophes single.
    const int id = FindIdByFieldValue(&rs, QStringLiteral("Logradouro"), QStringLiteral("  pça. d'ajuda ''velha''  "), true, true);
    ASSERT_GT(id, 12);
    EXPECT_EQ(conn.scalar(QStringLiteral("SELECT Logradouro FROM TabAux_Logradouro WHERE Id = ?"), {id}).toString(),
              QStringLiteral("PÇA. D'AJUDA ''VELHA''"));
    EXPECT_EQ(rs.value(u"Id").toInt(), id);

    // On an empty table the text is stored as given.
    conn.execute(QStringLiteral("DELETE FROM TabAux_Bairros"));
    sql::Recordset empty = open(QStringLiteral("Select * From [TabAux_Bairros]"));
    const int b = FindIdByFieldValue(&empty, QStringLiteral("Bairro"), QStringLiteral(" Centro "), true, true);
    ASSERT_GT(b, 0);
    // Blanks and case survive here, unlike the addition above to a table that had rows.
    EXPECT_EQ(conn.scalar(QStringLiteral("SELECT Bairro FROM TabAux_Bairros WHERE Id = ?"), {b}).toString(), QStringLiteral(" Centro "));
}

// An imported text is looked for as it stands: the characters a like pattern treats as wildcards
// must not link a record to another row.
TEST_F(LookupHelpers, FindIdByFieldValueContainmentTakesTheTextLiterally)
{
    conn.execute(QStringLiteral("INSERT INTO TabAux_Logradouro (Id, Logradouro) VALUES "
                                "(20, 'LOJA 50 M2 OFF'), (21, 'AXB'), (22, 'PRAÇA DA SÉ'), (23, 'LOJA 50% OFF'), "
                                "(24, 'A_B'), (25, 'QUADRA * LOTE ?')"));
    // Lower Ids are left out, so existing rows there cannot match short texts such as "%" or "_".
    sql::Recordset rs = open(QStringLiteral("Select * From [TabAux_Logradouro] Where Id >= 20"));
    struct Case {
        const char* text;
        int id;
    };
    // As a pattern, "50% off" would also match row 20, and "x%b" would match 'AXB'. One recordset
    // serves all cases, so each search must cover the rows from the start: after row 25 is found,
    // "50%" must still reach row 23.
    const Case cases[] = {
        {"50% off", 23},     // not "50 m2 off"
        {"a_b", 24},         // not "AXB"
        {"* lote ?", 25},
        {"50%", 23},
        {"%", 23},
        {"_", 24},
        {"?", 25},
        {"praca da se", 22},  // case and accents still folded
        {"50 m2", 20},
        {"x%b", 0},
        {"a?b", 0},
    };
    for (const Case& c : cases) {
        const int id = FindIdByFieldValue(&rs, QStringLiteral("Logradouro"), QString::fromUtf8(c.text), false, false);
        EXPECT_EQ(id, c.id) << c.text;
        // A miss leaves the cursor past the last row.
        if (c.id == 0)
            EXPECT_TRUE(rs.EndOfFile()) << c.text;
        else
            EXPECT_EQ(rs.value(u"Id").toInt(), c.id) << c.text;
    }
}

TEST_F(LookupHelpers, LookupAuxTextOfCodes)
{
    sql::Recordset uf = open(QStringLiteral("Select * From [TabAux_UF]"));
    EXPECT_EQ(LookupAuxText(&uf, QStringLiteral("UF"), 26), QStringLiteral("SP"));
    // An unknown code gives the fallback text, whereas a row holding NULL, or a field that does
    // not exist, gives an empty string.
    EXPECT_EQ(LookupAuxText(&uf, QStringLiteral("UF"), 999), QStringLiteral("Não informado"));
    EXPECT_EQ(LookupAuxText(nullptr, QStringLiteral("UF"), 1), QStringLiteral("Não informado"));
    conn.execute(QStringLiteral("INSERT INTO TabAux_UF (Id, UF) VALUES (40, NULL)"));
    // Makes the row inserted through conn visible to the recordset already open.
    uf.Requery();
    EXPECT_EQ(LookupAuxText(&uf, QStringLiteral("UF"), 40), QString());
    EXPECT_EQ(LookupAuxText(&uf, QStringLiteral("NoSuchField"), 26), QString());
    conn.execute(QStringLiteral("DELETE FROM TabAux_Liquidez"));
    sql::Recordset empty = open(QStringLiteral("Select * From [TabAux_Liquidez]"));
    EXPECT_EQ(LookupAuxText(&empty, QStringLiteral("Liquidez"), 0), QStringLiteral("Não informado"));
}

TEST_F(LookupHelpers, FindOrAddEmpProfCompaniesAndProfessionals)
{
    sql::Recordset prof = open(QStringLiteral("Select * From [TabAux_Profissionais]"));
    sql::Recordset emp = open(QStringLiteral("Select * From [TabAux_Empresas]"));
    // Only name, category and CNPJ vary between calls; adding is always on.
    auto add = [&](const QString& name, bool technical, const QString& cnpj) {
        return FindOrAddEmpProf(&prof, &emp, QStringLiteral("Nome"), name, true, technical, QStringLiteral("123.456.789-09"),
                                QStringLiteral("CREA-1"), cnpj, QStringLiteral("Aval"), QStringLiteral("Aval Engenharia Ltda"),
                                QStringLiteral("CREA-E"));
    };
    // The first professional of an empty table is added with its company.
    const int rt = add(QStringLiteral(" Ana d'Souza "), true, QStringLiteral("12.345.678/0001-95"));
    ASSERT_GT(rt, 0);
    EXPECT_EQ(conn.scalar(QStringLiteral("SELECT CNPJ FROM TabAux_Empresas")).toString(), QStringLiteral("12345678000195"));
    // The CPF is reduced to digits, the name is trimmed, and technical = true is stored as
    // category 2.
    EXPECT_EQ(conn.scalar(QStringLiteral("SELECT CPF || '|' || Nome || '|' || Categoria FROM TabAux_Profissionais WHERE Id = ?"), {rt}).toString(),
              QStringLiteral("12345678909|Ana d'Souza|2"));

    // Found again by name and category; the punctuated CNPJ finds the stored company.
    EXPECT_EQ(add(QStringLiteral("Ana d'Souza"), true, QStringLiteral("12.345.678/0001-95")), rt);
    // Category is part of the key: the same name as non-technical becomes a second row sharing the
    // one company.
    const int rl = add(QStringLiteral("Ana d'Souza"), false, QStringLiteral("12.345.678/0001-95"));
    EXPECT_NE(rl, rt);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TabAux_Empresas")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TabAux_Profissionais")), 2);
    // A filter left behind would hide rows from the next search.
    EXPECT_EQ(prof.Filter(), QString());

    // A company entered in the companies editor keeps its mask punctuation; the import still finds it.
    conn.execute(QStringLiteral("INSERT INTO TabAux_Empresas (CNPJ, Razao_Social) VALUES ('98.765.432/0001-10', 'Outra')"));
    const int other = count(QStringLiteral("SELECT Id FROM TabAux_Empresas WHERE Razao_Social = 'Outra'"));
    emp.Requery();
    const int carla = add(QStringLiteral("Carla"), true, QStringLiteral("98765432000110"));
    ASSERT_GT(carla, 0);
    EXPECT_EQ(count(QStringLiteral("SELECT Id_CNPJ FROM TabAux_Profissionais WHERE Id = %1").arg(carla)), other);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TabAux_Empresas")), 2);

    // Without a CNPJ no company is added, however many professionals come: they have none.
    EXPECT_GT(add(QStringLiteral("Davi"), true, QString()), 0);
    // Only punctuation, so nothing remains once it is stripped and it counts as no CNPJ.
    EXPECT_GT(add(QStringLiteral("Eva"), false, QStringLiteral(" ./- ")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TabAux_Empresas")), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TabAux_Profissionais WHERE Id_CNPJ = 0")), 2);

    // Failure is -1 here, not 0: not found without add, an empty name, or a null recordset.
    EXPECT_EQ(FindOrAddEmpProf(&prof, &emp, QStringLiteral("Nome"), QStringLiteral("Bruno"), false, true, {}, {}, {}, {}, {}, {}), -1);
    EXPECT_EQ(FindOrAddEmpProf(&prof, &emp, QStringLiteral("Nome"), QString(), true, true, {}, {}, {}, {}, {}, {}), -1);
    EXPECT_EQ(FindOrAddEmpProf(nullptr, &emp, QStringLiteral("Nome"), QStringLiteral("Bruno"), true, true, {}, {}, {}, {}, {}, {}), -1);
    // Ana twice, Carla, Davi and Eva; the three refused calls wrote nothing.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TabAux_Profissionais")), 5);
}

TEST(TraceHResult, WritesTheLine)
{
    testing::internal::CaptureStdout();
    // The code is printed as signed decimal: 0x80004005 is 2147500037, and minus 2^32 that is
    // -2147467259.
    TraceHResult(42, static_cast<std::int32_t>(0x80004005u));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "error: line= 42  HR= -2147467259\n");
}
