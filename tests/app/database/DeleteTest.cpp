// Deleting records with their linked rows, and the duplicates list and its deletion.
#include "DatabaseFixture.h"

#include "DatabaseIds.h"

#include "platform/database/WriteRefusal.h"
#include "support/OtherProgram.h"

#include <QFileInfo>
#include <QMdiSubWindow>

using namespace dbtest;

class ShellDelete : public DatabaseTest {};

// The selected records go with their five linked rows, in one go, then success is said once
// and the list shows what is left.
TEST_F(ShellDelete, SelectedRecordsGoWithTheirLinkedRows)
{
    Imovel semLaudo;
    semLaudo.laudo = false;
    const Ids a = inserir(1, semLaudo);
    const Ids b = inserir(1);
    const Ids c = inserir(1);
    CQuoralDoc* doc = abrir();
    selecionar(doc, 1);
    selecionarRegistros(doc, {a.id, c.id});
    EXPECT_TRUE(habilitado(dbid::ID_EXCLUIR_DADOS));
    boxes.answer(fw::IDYES);
    main->SendCommand(dbid::ID_EXCLUIR_DADOS);
    settle();
    EXPECT_TRUE(apagado(a));
    EXPECT_TRUE(apagado(c));
    EXPECT_TRUE(existe(b));
    EXPECT_EQ(textos(), (QStringList{QStringLiteral("Deseja excluir os dados selecionados?"),
                                     QStringLiteral("Registro(s) excluído(s) com sucesso!")}));
    ASSERT_EQ(lista(doc).GetRows()->GetCount(), 1);
    EXPECT_EQ(texto(doc, 0, QStringLiteral("Id")), QString::number(b.id));
}

// The photo files of the deleted records go with them, except a file a record that stays still
// names (a duplicate shares its original's files); a name outside the folder is left alone.
TEST_F(ShellDelete, DeletedRecordsTakeTheirOwnPhotoFiles)
{
    const QString pasta = dir.filePath(QStringLiteral("Fotos")) + u'/';
    const QStringList nomes = {QStringLiteral("1_Apto_F1.jpg"), QStringLiteral("1_Apto_F2.jpg"),
                               QStringLiteral("2_Apto_F1.jpg"), QStringLiteral("fora.jpg")};
    for (const QString& n : nomes.mid(0, 3)) {
        QFile f(pasta + n);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("foto");
    }
    QFile fora(dir.filePath(QStringLiteral("fora.jpg")));
    ASSERT_TRUE(fora.open(QIODevice::WriteOnly));
    fora.close();
    Imovel original;
    original.fotos = {nomes[0], nomes[1]};
    Imovel copia;
    copia.fotos = {nomes[0], QString(), nomes[2], QStringLiteral("../fora.jpg")};
    const Ids a = inserir(1, original);
    const Ids b = inserir(1, copia);
    CQuoralDoc* doc = abrir();
    selecionar(doc, 1);
    selecionarRegistros(doc, {b.id});
    boxes.answer(fw::IDYES);
    main->SendCommand(dbid::ID_EXCLUIR_DADOS);
    settle();
    ASSERT_TRUE(apagado(b));
    EXPECT_EQ(QDir(pasta).entryList(QDir::Files), nomes.mid(0, 2));
    EXPECT_TRUE(fora.exists());

    selecionarRegistros(doc, {a.id});
    boxes.answer(fw::IDYES);
    main->SendCommand(dbid::ID_EXCLUIR_DADOS);
    settle();
    ASSERT_TRUE(apagado(a));
    EXPECT_EQ(QDir(pasta).entryList(QDir::Files), QStringList{});
}

// The photo files leave with their rows while the deletion still holds the write lock: another
// copy whose save of the record waits for that lock finds no file it could put back in a folder no
// row names any more. A deletion that is stopped has them back before it lets the lock go.
TEST_F(ShellDelete, PhotoFilesLeaveWhileTheDeletionHoldsTheLock)
{
    const QString pasta = dir.filePath(QStringLiteral("Fotos"));
    const QString foto = pasta + QStringLiteral("/1_Apto_F1.jpg");
    QFile f(foto);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("foto");
    f.close();
    Imovel comFoto;
    comFoto.fotos = {QStringLiteral("1_Apto_F1.jpg")};
    const Ids a = inserir(1, comFoto);
    const std::vector<CQuoralDoc::IdsRegistro> ids{{a.id, a.endereco, a.evento, a.condominio, a.vistoria, a.laudo}};
    for (const bool seguir : {false, true}) {
        SCOPED_TRACE(seguir ? "carried on" : "stopped");
        bool naPastaAntesDoFim = true;
        CQuoralDoc::ExcluirRegistros(
            connectionString(), 1, ids,
            [&](int) {
                naPastaAntesDoFim = QFile::exists(foto);
                return seguir;
            },
            pasta);
        EXPECT_FALSE(naPastaAntesDoFim);
        EXPECT_EQ(existe(a), !seguir);
        EXPECT_EQ(QDir(pasta).entryList(QDir::Files),
                  seguir ? QStringList{} : QStringList{QStringLiteral("1_Apto_F1.jpg")});
    }
}

// A failure while deleting rolls everything back and is reported; success is never said.
TEST_F(ShellDelete, AFailureRollsEverythingBack)
{
    const Ids a = inserir(1);
    const Ids c = inserir(1);
    conn.execute(QStringLiteral("CREATE TRIGGER recusa BEFORE DELETE ON TAB_Apartamentos WHEN OLD.Id = %1 "
                                "BEGIN SELECT RAISE(ABORT, 'exclusão recusada'); END")
                     .arg(c.id));
    CQuoralDoc* doc = abrir();
    selecionar(doc, 1);
    selecionarRegistros(doc, {a.id, c.id});
    boxes.answer(fw::IDYES);
    main->SendCommand(dbid::ID_EXCLUIR_DADOS);
    settle();
    EXPECT_TRUE(existe(a));
    EXPECT_TRUE(existe(c));
    ASSERT_EQ(boxes.calls().size(), 2u);
    // The database's own words are not shown: the reason, in the program's Portuguese.
    EXPECT_EQ(boxes.calls()[1].text, QStringLiteral("Não foi possível excluir os registros: um valor não obedece às regras "
                                                    "da tabela (um código repetido ou um campo obrigatório em branco). "
                                                    "Nenhum registro foi excluído."));
    EXPECT_EQ(boxes.calls()[1].icon(), fw::MB_ICONSTOP);
    EXPECT_FALSE(textos().contains(QStringLiteral("Registro(s) excluído(s) com sucesso!")));
    EXPECT_EQ(lista(doc).GetRows()->GetCount(), 2);
}

// Another user's write holds the file: the deletion waits a moment, deletes nothing and says that
// another user is writing; once that write ends, the same deletion goes through.
TEST_F(ShellDelete, ABusyDatabaseDeletesNothingUntilTheOtherWriteEnds)
{
    sql::setBusyTimeout(20);
    const Ids a = inserir(1);
    CQuoralDoc* doc = abrir();
    selecionar(doc, 1);
    OtherProgram other(dbPath);
    other.lock();
    selecionarRegistros(doc, {a.id});
    boxes.answer(fw::IDYES);
    main->SendCommand(dbid::ID_EXCLUIR_DADOS);
    settle();
    ASSERT_EQ(boxes.calls().size(), 2u);
    EXPECT_EQ(boxes.calls()[1].text, sql::busyText(sql::WriteAction::Delete, QFileInfo(dbPath).canonicalFilePath()));
    EXPECT_EQ(boxes.calls()[1].icon(), fw::MB_ICONEXCLAMATION);
    other.unlock();
    EXPECT_TRUE(existe(a));
    selecionarRegistros(doc, {a.id});
    boxes.answer(fw::IDYES);
    main->SendCommand(dbid::ID_EXCLUIR_DADOS);
    settle();
    EXPECT_TRUE(apagado(a));
    EXPECT_EQ(textos().last(), QStringLiteral("Registro(s) excluído(s) com sucesso!"));
    sql::setBusyTimeout(3000);
}

// Stopping the deletion (here after its first batch of records) rolls it back.
TEST_F(ShellDelete, StoppingRollsBack)
{
    std::vector<CQuoralDoc::IdsRegistro> ids;
    std::vector<Ids> criados;
    {
        sql::Transaction t(conn);
        for (int i = 0; i < 700; ++i) {
            const Ids r = inserir(2);
            criados.push_back(r);
            ids.push_back({r.id, r.endereco, r.evento, r.condominio, r.vistoria, r.laudo});
        }
        t.commit();
    }
    std::vector<int> avisos;
    const auto resultado = CQuoralDoc::ExcluirRegistros(connectionString(), 2, ids, [&](int feitos) {
        avisos.push_back(feitos);
        return false;
    });
    EXPECT_EQ(resultado, CQuoralDoc::ResultadoExclusao::Interrompida);
    EXPECT_EQ(avisos, std::vector<int>{500});
    EXPECT_TRUE(existe(criados.front(), QStringLiteral("TAB_Casas")));
    EXPECT_TRUE(existe(criados.back(), QStringLiteral("TAB_Casas")));
    EXPECT_EQ(conn.scalar(QStringLiteral("SELECT COUNT(*) FROM TAB_Casas")).toInt(), 700);

    avisos.clear();
    EXPECT_EQ(CQuoralDoc::ExcluirRegistros(connectionString(), 2, ids, [&](int feitos) {
                  avisos.push_back(feitos);
                  return true;
              }),
              CQuoralDoc::ResultadoExclusao::Concluida);
    EXPECT_EQ(avisos, (std::vector<int>{500, 700}));
    EXPECT_TRUE(apagado(criados[350], QStringLiteral("TAB_Casas")));
    EXPECT_EQ(conn.scalar(QStringLiteral("SELECT COUNT(*) FROM TAB_Casas")).toInt(), 0);
}

// Deletion is offered for apartments, houses and plots only; empty and unselected lists say so.
TEST_F(ShellDelete, OfferedForTheFirstThreeTypes)
{
    inserir(2);
    inserir(4);
    CQuoralDoc* doc = abrir();
    doc->GetChildFrame()->SetActiveView(doc->GetReportView());
    for (int tipo = 1; tipo <= 10; ++tipo) {
        selecionar(doc, tipo);
        EXPECT_EQ(habilitado(dbid::ID_EXCLUIR_DADOS), tipo <= 3) << tipo;
    }
    selecionar(doc, 1);
    main->SendCommand(dbid::ID_EXCLUIR_DADOS);
    selecionar(doc, 2);
    main->SendCommand(dbid::ID_EXCLUIR_DADOS);
    EXPECT_EQ(textos(), (QStringList{QStringLiteral("Não existem dados na tabela selecionada!"),
                                     QStringLiteral("Selecione o(s) registro(s) na tabela para serem excluidos!")}));
}

class ShellDuplicates : public ShellDelete {};

// Three identical apartments keep their first; one whose number differs only in case ("12a") is
// listed in their group but is another record, and stays; an apartment alone stays; the list
// opens once.
TEST_F(ShellDuplicates, DeletionKeepsTheFirstOfEachGroup)
{
    Imovel m;
    m.numero = QStringLiteral("12A");
    const Ids a = inserir(1, m);
    const Ids b = inserir(1, m);
    const Ids c = inserir(1, m);
    Imovel caixa = m;
    caixa.numero = QStringLiteral("12a");
    const Ids d = inserir(1, caixa);
    Imovel outro;
    outro.preco = 1;
    const Ids e = inserir(1, outro);
    inserir(2);
    CQuoralDoc* doc = abrir();
    selecionar(doc, 2); // the current type does not matter: duplicates are apartments
    main->SendCommand(dbid::ID_DUPLICADOS);
    settle();
    EXPECT_FALSE(habilitado(dbid::ID_DUPLICADOS));
    selecionar(doc, 1);
    doc->GetChildFrame()->SetActiveView(doc->GetReportView());
    ASSERT_TRUE(habilitado(dbid::ID_DUPLICADOS));
    main->SendCommand(dbid::ID_DUPLICADOS);
    settle();
    CDuplicatasView* dup = doc->GetDuplicatasView();
    ASSERT_NE(dup, nullptr);
    fw::ChildFrame* frame = doc->m_pFrameDuplicatas;
    ASSERT_NE(frame, nullptr);
    main->SendCommand(dbid::ID_DUPLICADOS);
    settle();
    EXPECT_EQ(doc->m_pFrameDuplicatas, frame);
    EXPECT_EQ(main->childFrames().size(), 2u);
    EXPECT_EQ(dup->GetRecordsCtrl().GetRows()->GetCount(), 4);

    selecionar(doc, 2);
    boxes.answer(fw::IDYES);
    doc->OnExcluirDuplicados();
    settle();
    // One of the three stays, whichever the list showed first.
    EXPECT_EQ(int(existe(a)) + int(existe(b)) + int(existe(c)), 1);
    for (const Ids& i : {a, b, c})
        EXPECT_TRUE(existe(i) || apagado(i));
    EXPECT_TRUE(existe(d));
    EXPECT_TRUE(existe(e));
    EXPECT_EQ(textos().last(), QStringLiteral("Registro(s) excluído(s) com sucesso!"));
    EXPECT_EQ(dup->GetRecordsCtrl().GetRows()->GetCount(), 0);

    // Listed again, the two that differ in case are shown together; neither is a duplicate.
    dup->CarregarDuplicados();
    EXPECT_EQ(dup->GetRecordsCtrl().GetRows()->GetCount(), 2);
    boxes.clear();
    doc->OnExcluirDuplicados();
    EXPECT_EQ(textos(), QStringList{QStringLiteral("Não existem registros duplicados na tabela para serem excluidos!")});
    EXPECT_TRUE(existe(d));

    // Closing the frame lets the command open a new one.
    frame->Close();
    settle();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(doc->m_pFrameDuplicatas, nullptr);
    doc->OnDuplicados();
    EXPECT_NE(doc->m_pFrameDuplicatas, nullptr);
}

// Selected rows of the duplicates list are deleted as apartments, whatever type the record
// list shows.
TEST_F(ShellDuplicates, SelectedDuplicatesAreApartments)
{
    const Ids a = inserir(1);
    const Ids b = inserir(1);
    const Ids casa = inserir(2);
    CQuoralDoc* doc = abrir();
    selecionar(doc, 2);
    doc->OnDuplicados();
    settle();
    CDuplicatasView* dup = doc->GetDuplicatasView();
    ASSERT_NE(dup, nullptr);
    CRecordsReportControl& l = dup->GetRecordsCtrl();
    ASSERT_EQ(l.GetRows()->GetCount(), 2);
    for (int r = 0; r < 2; ++r)
        l.GetRows()->GetAt(r)->SetSelected(l.IdCampo(l.GetRows()->GetAt(r)->GetRecord()->GetIndex(), QStringLiteral("Id")) == b.id);
    doc->m_pFrameDuplicatas->SetActiveView(dup);
    doc->m_pFrameDuplicatas->ActivateFrame();
    settle();
    ASSERT_TRUE(habilitado(dbid::ID_EXCLUIR_DADOS));
    boxes.answer(fw::IDYES);
    main->SendCommand(dbid::ID_EXCLUIR_DADOS);
    settle();
    EXPECT_TRUE(existe(a));
    EXPECT_TRUE(apagado(b));
    EXPECT_TRUE(existe(casa, QStringLiteral("TAB_Casas")));
    EXPECT_EQ(l.GetRows()->GetCount(), 0);
}
