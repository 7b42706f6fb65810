// The record list of one user while another user, a process of his own, works on the same
// database: a row he deleted opens nothing and changes nothing in its place, and the commands on it
// say so and read the list again; a read his write keeps out waits with the windows alive and is
// refused once, in Portuguese.
#include "DatabaseFixture.h"

#include "DatabaseIds.h"

#include "support/Prazo.h"
#include "support/SharedDatabase.h"

#include "framework/Application.h"
#include "platform/database/WriteRefusal.h"

#include <QFileInfo>
#include <QTimer>

#include <string>

using namespace dbtest;

namespace {

class ShellOtherUser : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        registrar(shell::AbrirFormularioImovel, [this](int, QString, QString, int* id, int) { abertos.push_back(*id); });
        ASSERT_EQ(outro.ask("open\t\t" + dbPath.toStdString()), "delete");
    }
    void TearDown() override
    {
        sql::setBusyTimeout(3000);
        DatabaseTest::TearDown();
    }

    // The other user deletes a record and its linked rows, as his deletion does.
    void excluirNoOutro(const Ids& ids, const QString& tabela)
    {
        const std::string sql = QStringLiteral("DELETE FROM TabAux_Endereco WHERE Id = %1; DELETE FROM TabAux_Evento WHERE "
                                               "Id = %2; DELETE FROM TabAux_Vistoria WHERE Id = %3; DELETE FROM %4 WHERE Id "
                                               "= %5;")
                                    .arg(ids.endereco)
                                    .arg(ids.evento)
                                    .arg(ids.vistoria)
                                    .arg(tabela)
                                    .arg(ids.id)
                                    .toStdString();
        ASSERT_EQ(outro.ask("exec\t" + sql), "ok");
    }

    QList<int> idsNaLista(CQuoralDoc* doc)
    {
        QList<int> ids;
        CRecordsReportControl& l = lista(doc);
        for (int r = 0; r < l.GetRows()->GetCount(); ++r)
            ids << l.IdCampo(l.GetRows()->GetAt(r)->GetRecord()->GetIndex(), QStringLiteral("Id"));
        std::sort(ids.begin(), ids.end());
        return ids;
    }

    ChildProcess outro{"outro_programa"};
    QList<int> abertos;
};

// "Editar" on a house another user deleted opens no record form, neither on it nor on another
// house in its place: the user is told and the list no longer shows it. A row still there opens.
TEST_F(ShellOtherUser, EditarOnARowAnotherUserDeletedOpensNothing)
{
    const Ids primeira = inserir(2), apagada = inserir(2);
    CQuoralDoc* doc = abrir();
    selecionar(doc, 2);
    ASSERT_EQ(idsNaLista(doc), (QList<int>{primeira.id, apagada.id}));
    excluirNoOutro(apagada, QStringLiteral("TAB_Casas"));

    selecionarRegistros(doc, {apagada.id});
    main->SendCommand(dbid::ID_EDITAR);
    settle();
    EXPECT_EQ(abertos, QList<int>());
    EXPECT_EQ(textos(), QStringList{CQuoralDoc::TextoRegistrosExcluidos({apagada.id})});
    EXPECT_EQ(idsNaLista(doc), QList<int>{primeira.id});

    selecionarRegistros(doc, {primeira.id});
    main->SendCommand(dbid::ID_EDITAR);
    settle();
    EXPECT_EQ(abertos, QList<int>{primeira.id});
}

// "Excluir" on rows another user deleted already: they are told by their codes, never as deleted
// here, and the list is read again; the other rows of the selection are deleted with the rows each
// links as stored.
TEST_F(ShellOtherUser, ExcluirToldForRowsAnotherUserDeletedAlready)
{
    const Ids a = inserir(1), b = inserir(1), c = inserir(1);
    CQuoralDoc* doc = abrir();
    selecionar(doc, 1);
    excluirNoOutro(b, QStringLiteral("TAB_Apartamentos"));

    selecionarRegistros(doc, {b.id});
    boxes.answer(fw::IDYES);
    main->SendCommand(dbid::ID_EXCLUIR_DADOS);
    settle();
    ASSERT_EQ(boxes.calls().size(), 2u);
    EXPECT_EQ(boxes.calls()[1].text, CQuoralDoc::TextoRegistrosExcluidos({b.id}));
    EXPECT_EQ(idsNaLista(doc), (QList<int>{a.id, c.id}));
    EXPECT_TRUE(existe(a));
    EXPECT_TRUE(existe(c));
    // The linked rows he left (the condominium, the valuation report) are not deleted for him.
    EXPECT_EQ(contar(QStringLiteral("TabAux_Condominio"), b.condominio), 1);

    // The other user deletes one of two selected records, and links the other to a new address.
    excluirNoOutro(c, QStringLiteral("TAB_Apartamentos"));
    ASSERT_EQ(outro.ask("exec\tINSERT INTO TabAux_Endereco (Numero) VALUES ('200')"), "ok");
    const int novoEndereco = std::stoi(outro.ask("value\tSELECT max(Id) FROM TabAux_Endereco"));
    ASSERT_EQ(outro.ask(QStringLiteral("exec\tUPDATE TAB_Apartamentos SET Id_Endereco = %1 WHERE Id = %2")
                            .arg(novoEndereco)
                            .arg(a.id)
                            .toStdString()),
              "ok");
    boxes.clear();
    selecionarRegistros(doc, {a.id, c.id});
    boxes.answer(fw::IDYES);
    main->SendCommand(dbid::ID_EXCLUIR_DADOS);
    settle();
    ASSERT_EQ(boxes.calls().size(), 2u);
    EXPECT_EQ(boxes.calls()[1].text,
              QStringLiteral("Registro(s) excluído(s) com sucesso!\n\n") + CQuoralDoc::TextoRegistrosExcluidos({c.id}));
    EXPECT_EQ(contar(QStringLiteral("TAB_Apartamentos"), a.id), 0);
    EXPECT_EQ(contar(QStringLiteral("TabAux_Endereco"), novoEndereco), 0) << "the address it links now went with it";
    EXPECT_EQ(idsNaLista(doc), QList<int>());
}

// The codes of many records are named up to ten, the rest counted.
TEST(ShellOtherUserText, ManyDeletedRecordsAreCounted)
{
    EXPECT_EQ(CQuoralDoc::TextoRegistrosExcluidos({7, 9}),
              QStringLiteral("Os imóveis de código 7 e 9 não estão mais no banco de dados: outro usuário ou programa os "
                             "excluiu depois que a lista foi lida. A lista foi atualizada."));
    std::vector<int> muitos;
    for (int i = 1; i <= 12; ++i)
        muitos.push_back(i);
    EXPECT_TRUE(CQuoralDoc::TextoRegistrosExcluidos(muitos).startsWith(
        QStringLiteral("Os imóveis de código 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 e mais 2 não estão")));
}

// A table chosen while another user's write holds the file: the read waits with the window alive
// (its timers run, the commands posted wait), then is refused once, in Portuguese, and the list
// shows no rows of another table. Once his write ends, the same choice reads.
TEST_F(ShellOtherUser, AReadKeptOutWaitsWithTheWindowAliveAndIsRefusedOnce)
{
    const Ids a = inserir(1);
    CQuoralDoc* doc = abrir();
    selecionar(doc, 2);
    boxes.clear();
    ASSERT_EQ(outro.ask("exec\tBEGIN EXCLUSIVE"), "ok");
    // Long enough for the window's first turn to come inside the wait, whatever the machine.
    sql::setBusyTimeout(quoraltest::limiteMs(250));

    bool voltou = false, timerDuranteAEspera = false, postadoDuranteAEspera = false, postadoRodou = false;
    QTimer::singleShot(0, [&] { timerDuranteAEspera = !voltou; });
    fw::postCall([&] {
        postadoRodou = true;
        postadoDuranteAEspera = !voltou;
    });
    // The document's handler of the choice, as the list's command reaches it.
    doc->OnSelecionaTabela(1);
    voltou = true;
    settle();
    EXPECT_TRUE(timerDuranteAEspera) << "the window lived while the read waited";
    EXPECT_TRUE(postadoRodou);
    EXPECT_FALSE(postadoDuranteAEspera) << "a posted command waited for the read";
    EXPECT_EQ(textos(), QStringList{QStringLiteral("Não foi possível ler o banco de dados: outro usuário ou programa está "
                                                   "gravando no banco de dados \"%1\" neste momento; tente de novo em "
                                                   "alguns instantes.")
                                        .arg(QFileInfo(dbPath).canonicalFilePath())});
    EXPECT_EQ(lista(doc).GetRows()->GetCount(), 0);

    ASSERT_EQ(outro.ask("exec\tCOMMIT"), "ok");
    boxes.clear();
    selecionar(doc, 1);
    EXPECT_EQ(textos(), QStringList());
    EXPECT_EQ(idsNaLista(doc), QList<int>{a.id});
}

// "Editar" while another program holds the write lock: the company check's read is refused once,
// in the layer's Portuguese, never under an error code and a source; nothing opens.
TEST_F(ShellOtherUser, EditarUnderAnotherWriteLockIsToldOnceInPortuguese)
{
    const Ids a = inserir(2);
    CQuoralDoc* doc = abrir();
    selecionar(doc, 2);
    selecionarRegistros(doc, {a.id});
    boxes.clear();
    ASSERT_EQ(outro.ask("exec\tBEGIN EXCLUSIVE"), "ok");
    sql::setBusyTimeout(200);
    main->SendCommand(dbid::ID_EDITAR);
    settle();
    ASSERT_EQ(outro.ask("exec\tCOMMIT"), "ok");
    EXPECT_EQ(abertos, QList<int>());
    EXPECT_EQ(textos(), QStringList{QStringLiteral("Não foi possível ler o banco de dados: outro usuário ou programa está "
                                                   "gravando no banco de dados \"%1\" neste momento; tente de novo em "
                                                   "alguns instantes.")
                                        .arg(QFileInfo(dbPath).canonicalFilePath())});
}

// The other user's write ends while the read waits: the read goes on and nothing is said.
TEST_F(ShellOtherUser, AReadWhoseWaitOutlastsTheOtherWriteGoesOn)
{
    const Ids a = inserir(1);
    CQuoralDoc* doc = abrir();
    boxes.clear();
    ASSERT_EQ(outro.ask("exec\tBEGIN EXCLUSIVE"), "ok");
    // A bound that only ends a wait for what never comes.
    sql::setBusyTimeout(quoraltest::limiteMs(15000));
    std::string terminou;
    QTimer::singleShot(0, [&] { terminou = outro.ask("exec\tCOMMIT"); });
    doc->OnSelecionaTabela(1);
    EXPECT_EQ(terminou, "ok");
    EXPECT_EQ(textos(), QStringList());
    EXPECT_EQ(idsNaLista(doc), QList<int>{a.id});
}

} // namespace
