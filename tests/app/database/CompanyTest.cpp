// The company registration check: what is missing is said and its editor offered, and a
// registered company is read again at every check.
#include "DatabaseFixture.h"

#include "DatabaseIds.h"

#include "platform/database/Recordset.h"

using namespace dbtest;

class ShellCompany : public DatabaseTest {
protected:
    ShellCompany() { registrarEmpresa = false; }

    void SetUp() override
    {
        DatabaseTest::SetUp();
        // The companies and professionals editor, as its module registers it.
        registrar(shell::EmpresasProfissionais, [this](const sql::Connection&, int tabela, shell::Requery) {
            editores.push_back(tabela);
            return fw::IDOK;
        });
    }

    int empresa(const QString& razao)
    {
        conn.execute(QStringLiteral("INSERT INTO TabAux_Empresas (CNPJ, Razao_Social, CREA) VALUES ('1', ?, 'C')"),
                     {razao});
        return int(conn.lastInsertId());
    }
    void profissional(int categoria)
    {
        conn.execute(QStringLiteral("INSERT INTO TabAux_Profissionais (Id_CNPJ, Nome, Categoria) VALUES (1, 'P', ?)"),
                     {categoria});
    }
    std::vector<int> editores;
};

// Each missing registration in its turn: the message, then the editor of what is missing; a
// fresh database says it at every opening.
TEST_F(ShellCompany, SaysWhatIsMissingAndOffersItsEditor)
{
    struct Caso {
        bool empresa;
        std::vector<int> categorias;
        const char* mensagem;
        int editor;
    } casos[] = {
        {false, {1, 2}, "Antes de utilizar o banco de dados, você deverá cadastrar a sua empresa!", 0},
        {true, {2, 3}, "Antes de utilizar o banco de dados, você deverá cadastrar o representante legal de sua empresa!", 1},
        {true, {1, 3, 3}, "Antes de utilizar o banco de dados, você deverá cadastrar o responsável técnico de sua empresa!", 1},
        {true, {1, 2}, nullptr, -1},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.mensagem ? c.mensagem : "nothing missing");
        conn.execute(QStringLiteral("DELETE FROM TabAux_Empresas"));
        conn.execute(QStringLiteral("DELETE FROM TabAux_Profissionais"));
        if (c.empresa)
            empresa(QStringLiteral("Avalia"));
        for (int categoria : c.categorias)
            profissional(categoria);
        boxes.clear();
        editores.clear();
        CQuoralDoc* doc = abrir();
        ASSERT_NE(doc, nullptr);
        if (c.mensagem) {
            ASSERT_EQ(boxes.calls().size(), 1u);
            EXPECT_EQ(boxes.calls().front().text, QString::fromUtf8(c.mensagem));
            EXPECT_EQ(editores, std::vector<int>{c.editor});
            EXPECT_EQ(doc->m_nIdEmpresa, -1);
        } else {
            EXPECT_TRUE(boxes.calls().empty());
            EXPECT_TRUE(editores.empty());
            EXPECT_EQ(doc->m_strRazaoSocial, QStringLiteral("Avalia"));
        }
        // The professionals list is left unfiltered whatever the outcome.
        EXPECT_EQ(doc->m_pRsProfissionais->Filter(), QString());
        EXPECT_EQ(doc->m_pRsProfissionais->RecordCount(), long(c.categorias.size()));
        doc->OnCloseDocument();
        settle();
    }
}

// The company is read again at each check: an edit shows at once; with several companies the
// first row is the company.
TEST_F(ShellCompany, ReadsTheCompanyAgainAtEveryCheck)
{
    const int primeira = empresa(QStringLiteral("Primeira Ltda"));
    empresa(QStringLiteral("Segunda Ltda"));
    profissional(1);
    profissional(2);
    CQuoralDoc* doc = abrir();
    EXPECT_EQ(doc->m_nIdEmpresa, primeira);
    EXPECT_EQ(doc->m_strRazaoSocial, QStringLiteral("Primeira Ltda"));
    conn.execute(QStringLiteral("UPDATE TabAux_Empresas SET Razao_Social = 'Primeira S.A.', CREA = 'C2' WHERE Id = ?"),
                 {primeira});
    EXPECT_TRUE(doc->VerificarCadastroEmpresa());
    EXPECT_EQ(doc->m_strRazaoSocial, QStringLiteral("Primeira S.A."));
    EXPECT_EQ(doc->m_strCREA, QStringLiteral("C2"));
    EXPECT_TRUE(boxes.calls().empty());
}
