// The model document's life: open, save with its notices, a failed save, protected models, a
// new model from the property sheet; which commands the update pass enables for which model;
// the lock and saved-state guards.
#include "ModelDocFixture.h"

#include "model/doc/InputSenha.h"
#include "model/doc/ModelDocStrings.h"
#include "model/SenhaModelo.h"

#include "framework/StringTable.h"
#include "support/TmpDirAs.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMdiSubWindow>

#include <sys/stat.h>
#include <unistd.h>

using namespace modeltest;

namespace {

// Drives a model document through opening, saving, unlocking and its commands, then looks at the
// boxes, the notices, the model in memory and the file on disk. Prompts are modal, so their
// answers are set up beforehand: password dialogs through a ModalDialogHook that calls
// responderSenha, message boxes and file dialogs through queued answers. Other windows are lambdas
// given to registrar, since a command without its window is disabled. The two command tests change
// one document step by step, so each check rests on the state left by those before it, and moving
// a step changes what later ones test.
Eigen::VectorXi vi(std::initializer_list<int> values)
{
    // For a vector a single Index argument is the length, not a value. The elements are
    // uninitialised until the loop fills them.
    Eigen::VectorXi v(Eigen::Index(values.size()));
    int i = 0;
    for (int x : values)
        v[i++] = x;
    return v;
}

// Answers the password prompt: each text in turn with OK, then Cancel when texts remain.
struct RespostaSenha {
    std::vector<QString> tentativas;
    // With no texts the prompt is cancelled at once; after texts, only if it is still open.
    bool cancelar = false;
};

// Runs while the prompt's modal loop is active, so the answers must be enough to close it. With
// "errada" and then "segredo1", the first leaves the prompt open and the second closes it.
void responderSenha(QDialog* d, const RespostaSenha& r)
{
    auto* prompt = qobject_cast<CInputSenha*>(d);
    // A failed ASSERT leaves only this helper; the test that installed the hook goes on.
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(prompt->windowTitle(), QStringLiteral("Digite a senha"));
    for (const QString& t : r.tentativas) {
        // The prompt closes itself on the right password or after too many wrong ones, and the
        // texts left over must not go to a closed dialog.
        if (!prompt->isVisible())
            break;
        // setText replaces the whole field, so nothing of the previous attempt remains in front of
        // the new one.
        prompt->item<QLineEdit>(CInputSenha::IDC_SENHA)->setText(t);
        prompt->SendCommand(fw::IDOK);
    }
    if (r.cancelar && prompt->isVisible())
        prompt->SendCommand(fw::IDCANCEL);
}

}  // namespace

TEST_F(ModelDocTest, LifecycleOpenShowsTheListMaximisedAndPostsItsNotice)
{
    CVantroDoc* doc = abrirModelo();
    ASSERT_NE(doc, nullptr);
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(doc->m_Modelo.Resultados.Nv, 4);
    EXPECT_EQ(doc->m_Dados.Linhas.size(), 12u);
    // The list shows the three numeric variables; the text variable is left out.
    CVantroView* view = lista(doc);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetReportCtrl().GetRecords()->GetCount(), 3);
    auto* frame = qobject_cast<CVtqChildFrame*>(view->GetParentFrame());
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->subWindow()->isMaximized());
    EXPECT_EQ(frame->subWindow()->windowTitle(), QStringLiteral("vendas.vtq"));
    // The open posts 34100; activating the list posts 34102, 34101, 34100.
    ASSERT_FALSE(notices.empty());
    // Only the first notice is checked, as those from activating the list follow it.
    EXPECT_EQ(notices.front(), 34100);
    EXPECT_EQ(g_pActiveModelDoc, doc);
    EXPECT_TRUE(boxes.calls().empty());

    // Opening the same file again activates the open model.
    EXPECT_EQ(app->OpenDocumentFile(doc->GetPathName()), doc);
}

TEST_F(ModelDocTest, LifecycleUnreadableFileAndMissingEngineRefuseToOpen)
{
    const QString lixo = dir.filePath(QStringLiteral("lixo.vtq"));
    QFile f(lixo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("isto nao e uma pasta de trabalho");
    // Closes the file so that the text is on disk before the document reads it.
    f.close();
    EXPECT_EQ(abrir(lixo), nullptr);
    ASSERT_EQ(boxes.calls().size(), 1u);
    // Which file, and why: several may be opened at once.
    EXPECT_EQ(boxes.calls()[0].text, QStringLiteral("O modelo \"%1\" não pôde ser aberto: o arquivo não é uma pasta de "
                                                    "trabalho.").arg(QDir::toNativeSeparators(lixo)));
    EXPECT_TRUE(app->documents().empty());

    const QString bom = escrever(QStringLiteral("bom.vtq"));
    // Moving the engine out leaves the global empty. bom.vtq is a proper model, so the missing
    // engine is the only reason left for the refusal.
    SpreadsheetEnginePtr motor = std::move(g_pXlsEngine);
    EXPECT_EQ(abrir(bom), nullptr);
    // Put back before any ASSERT can leave the test, otherwise later tests would run without an
    // engine.
    g_pXlsEngine = std::move(motor);
    // The box from the unreadable file is still in the list, so this one is the second.
    ASSERT_EQ(boxes.calls().size(), 2u);
    EXPECT_EQ(boxes.calls()[1].text, fw::LoadString(modeldoc::IDS_SEM_MOTOR));
}

TEST_F(ModelDocTest, LifecycleSaveWritesTheFileAndSendsItsNoticesInOrder)
{
    CVantroDoc* doc = abrirModelo();
    ASSERT_NE(doc, nullptr);
    int salvos = 0;
    // An open data editor writes its edits back first.
    registrar(modeldoc::DadosViewTab, [&salvos](CVantroDoc* d) { return new EditorSubstituto(d, &salvos); });
    registrar(modeldoc::DadosFrame, [] { return new fw::ChildFrame; });
    ASSERT_TRUE(comando(doc, 34092));
    ASSERT_TRUE(doc->m_pFrameDados);

    // Changed in memory only; finding 1234.5 in the file at the end shows that the save wrote the
    // current data.
    doc->m_Dados.Linhas[0]->Valores[0] = 1234.5;
    doc->SetModifiedFlag(true);
    notices.clear();
    ASSERT_TRUE(doc->OnSaveDocument(doc->GetPathName()));
    // Sent, not posted: they have arrived before the save returns.
    EXPECT_EQ(notices, (std::vector<int>{34100, 34101, 34102}));
    // Exactly one write-back per save.
    EXPECT_EQ(salvos, 1);
    EXPECT_FALSE(doc->IsModified());

    // Separate objects, so that the value is read from the file and not from the open document.
    CModelo m;
    CDadosModelo d(g_pXlsEngine.get());
    d.Modelo = &m;
    ASSERT_TRUE(d.LerModelo(doc->GetPathName().toStdString()));
    EXPECT_DOUBLE_EQ(d.Linhas[0]->Valores[0], 1234.5);
}

TEST_F(ModelDocTest, LifecycleFailedSaveStaysModifiedWithTheCoresMessage)
{
    CVantroDoc* doc = abrirModelo();
    ASSERT_NE(doc, nullptr);
    // A folder that does not exist fails for every user, the super-user too.
    doc->SetModifiedFlag(true);
    // Removes the notices of the opening, so that the empty list below shows that a failed save
    // sends none.
    notices.clear();
    EXPECT_FALSE(doc->OnSaveDocument(dir.filePath(QStringLiteral("nao/existe.vtq"))));
    EXPECT_TRUE(doc->IsModified());
    EXPECT_TRUE(notices.empty());
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].text, QString::fromStdWString(doc->m_Dados.Erro.Texto));
    // Needed beside the comparison above, which two empty texts would also pass.
    EXPECT_FALSE(boxes.calls()[0].text.isEmpty());
    EXPECT_EQ(boxes.calls()[0].icon(), fw::MB_ICONEXCLAMATION);

    // A temporary folder that is a file: the box names the model not saved and the true cause,
    // and the file is as it was.
    {
        const QString arquivo = dir.filePath(QStringLiteral("tmpfile"));
        {
            // The file is only created, with no content; the end of the block closes it before its
            // path is used as the temporary folder.
            QFile f(arquivo);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        // Opens the file anew on each call, so the second reading sees whatever the failed save
        // left on disk.
        const auto bytes = [&] {
            QFile f(doc->GetPathName());
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };
        const QByteArray antes = bytes();
        boxes.clear();
        {
            // Kept in a block of its own, so that the replaced temporary folder covers the save
            // and nothing after it.
            const TmpDirAs tmp(arquivo);
            EXPECT_FALSE(doc->OnSaveDocument(doc->GetPathName()));
        }
        EXPECT_TRUE(doc->IsModified());
        ASSERT_EQ(boxes.calls().size(), 1u);
        EXPECT_EQ(boxes.calls()[0].text, QStringLiteral("O modelo \"%1\" não foi gravado: não foi possível criar um arquivo "
                                                        "temporário em \"%2\": o nome é de um arquivo, não de uma pasta.")
                                             .arg(doc->GetPathName(), arquivo));
        EXPECT_EQ(bytes(), antes);
    }

    // A write-protected file gets 6304 (only a user without the super-user's rights can see it).
    if (::geteuid() != 0) {
        boxes.clear();
        // chmod needs the name in the file system's encoding. The QByteArray is kept in a variable
        // because constData() is used again to restore the mode.
        const QByteArray path = QFile::encodeName(doc->GetPathName());
        // Mode 0444 takes away the write permission. 0644 is restored right after the save, before
        // any check can end the test and leave the file read-only.
        ASSERT_EQ(::chmod(path.constData(), 0444), 0);
        EXPECT_FALSE(doc->OnSaveDocument(doc->GetPathName()));
        ::chmod(path.constData(), 0644);
        EXPECT_TRUE(doc->IsModified());
        ASSERT_EQ(boxes.calls().size(), 1u);
        EXPECT_EQ(boxes.calls()[0].text, fw::LoadString(6304));
    }
}

TEST_F(ModelDocTest, LifecycleProtectedModelsOpenAsTheirKindAndTheAnswerDecide)
{
    // One way of answering the prompt and what must follow. As the table shows, kind 1 opens
    // without the password but stays locked, while kind 2 does not open at all.
    struct Caso {
        int tipo;
        RespostaSenha resposta;
        bool abre;
        bool desbloqueado;
        int mensagens;  // "Senha Inválida !" boxes
    };
    // Two wrong answers are the limit, each with its box: in the last row the right password comes
    // third and the model still stays shut. "SEGREDO1" counts as wrong, so case matters.
    const Caso casos[] = {
        {1, {{QStringLiteral("segredo1")}, false}, true, true, 0},
        {1, {{QStringLiteral("errada"), QStringLiteral("SEGREDO1"), QStringLiteral("x")}, false}, true, false, 2},
        {1, {{}, true}, true, false, 0},
        {2, {{QStringLiteral("errada"), QStringLiteral("segredo1")}, false}, true, true, 1},
        {2, {{}, true}, false, false, 0},
        {2, {{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("segredo1")}, false}, false, false, 2},
    };
    int n = 0;
    for (const Caso& c : casos) {
        // Taken before n++ below, so the number in a failure message is also the one in the file
        // name.
        SCOPED_TRACE(n);
        boxes.clear();
        Forma f;
        f.senha = L"segredo1";
        f.tipoSenha = c.tipo;
        const QString path = escrever(QStringLiteral("protegido%1.vtq").arg(n++), f);
        // Must be in place before the open, which does not return until the prompt is answered. A
        // count of 1 means that repeated attempts happen in the same dialog.
        fw::ModalDialogHook hook([&](QDialog* d) { responderSenha(d, c.resposta); });
        CVantroDoc* doc = abrir(path);
        EXPECT_EQ(hook.count(), 1);
        EXPECT_EQ(doc != nullptr, c.abre);
        int invalidas = 0;
        // Counts by text, so another message would not be mistaken for a rejected password.
        for (const auto& call : boxes.calls())
            invalidas += call.text == QStringLiteral("Senha Inválida !");
        EXPECT_EQ(invalidas, c.mensagens);
        // A refused model has no document to check or close.
        if (!doc)
            continue;
        EXPECT_TRUE(doc->m_Modelo.Protegido);
        EXPECT_EQ(doc->m_Modelo.Desbloqueado, c.desbloqueado);
        // The stored password is a hash, never the text.
        EXPECT_TRUE(SenhaEhHash(doc->m_Modelo.Senha));
        EXPECT_EQ(habilitado(doc, 34218), !c.desbloqueado);
        if (!c.desbloqueado) {
            // The boxes for wrong passwords are still in the list and would spoil the count.
            boxes.clear();
            comando(doc, 34115);
            ASSERT_EQ(boxes.calls().size(), 1u);
            EXPECT_EQ(boxes.calls()[0].text, QStringLiteral("Modelo protegido por senha !"));
        }
        // Closed before the next row, so that each case starts without the previous model.
        doc->OnCloseDocument();
        flush();
    }
}

TEST_F(ModelDocTest, LifecycleUnlockAcceptsOnlyThePassword)
{
    Forma f;
    // The kind of protection keeps its default, under which a cancelled prompt still opens the
    // model, locked.
    f.senha = L"segredo1";
    const QString path = escrever(QStringLiteral("bloqueado.vtq"), f);
    CVantroDoc* doc = nullptr;
    {
        // Each hook has its own block, so it answers one prompt only and is gone before the next
        // is installed.
        fw::ModalDialogHook hook([](QDialog* d) { responderSenha(d, {{}, true}); });
        doc = abrir(path);
    }
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(doc->Bloqueado());
    {
        // Cancelling the unlock must leave the lock as it was.
        fw::ModalDialogHook hook([](QDialog* d) { responderSenha(d, {{}, true}); });
        comando(doc, 34218);
    }
    EXPECT_TRUE(doc->Bloqueado());
    {
        fw::ModalDialogHook hook([](QDialog* d) { responderSenha(d, {{QStringLiteral("segredo1")}, false}); });
        comando(doc, 34218);
    }
    EXPECT_FALSE(doc->Bloqueado());
    EXPECT_FALSE(habilitado(doc, 34218));
}

TEST_F(ModelDocTest, LifecycleNewModelIsSavedOrDiscarded)
{
    // The sheet's stand-in: two numeric variables, the second classified as the dependent.
    int sheets = 0;
    // The EXPECTs check what the document put into the sheet before showing it; the assignments
    // play the user's entries.
    registrar(modeldoc::PropModelSheet, [&sheets](modeldoc::CPropModelSheetDados& s) {
        ++sheets;
        EXPECT_EQ(s.Aparencia, 6);
        EXPECT_EQ(s.Identificacao.AreaConcentracao, 1);
        EXPECT_EQ(s.Identificacao.Tipologia, 1);
        EXPECT_NE(s.Catalogo, nullptr);
        s.Identificacao.Nome = L"Novo";
        CModeloVariaveis& v = s.Variaveis;
        v.Nome = {L"Endereço", L"Área", L"Preço"};
        v.Descricao = {L"", L"", L""};
        // These vectors need one entry per variable, like Nome. The loop goes over pointers
        // because a list of the vectors themselves would hold copies, and the originals would stay
        // unsized.
        for (Eigen::VectorXi* x : {&v.Crescimento, &v.Continua, &v.Decimais, &v.Reserva, &v.Unitario,
                                   &v.LarguraColuna, &v.TransformacaoRL})
            x->setZero(3);
        // Type 2 is the text variable and type 1 a numeric one, which gives NvNum = 2 out of Nv =
        // 3 below.
        v.Tipo = vi({2, 1, 1});
        // Class 7 marks the dependent variable. It stands at index 2, so VarDep must become 2.
        v.Classificacao = vi({8, 1, 7});
        v.Habilitada = vi({1, 1, 1});
        // Links that must not survive: the new model is expected to hold -1 for each variable.
        v.VarVinculada = vi({1, 2, 0});
        return fw::IDOK;
    });
    int editores = 0;
    registrar(modeldoc::DadosViewTab, [&editores](CVantroDoc* d) {
        ++editores;
        return new ViewSubstituta(d);
    });
    registrar(modeldoc::DadosFrame, [] { return new fw::ChildFrame; });

    // Answered No: no document.
    boxes.answer(fw::IDNO);
    // The sheet was answered OK, and the No to the question after it is what discards the model.
    EXPECT_EQ(g_pVantroDocTemplate->OpenDocumentFile(QString()), nullptr);
    flush();
    EXPECT_TRUE(app->documents().empty());

    // Answered Yes and saved: the model exists, on file, and its data editor opens.
    const QString path = dir.filePath(QStringLiteral("novo.vtq"));
    boxes.answer(fw::IDYES);
    files.answer(path);
    auto* doc = qobject_cast<CVantroDoc*>(g_pVantroDocTemplate->OpenDocumentFile(QString()));
    flush();
    ASSERT_NE(doc, nullptr);
    // One sheet for the model discarded above and one for this model.
    EXPECT_EQ(sheets, 2);
    EXPECT_TRUE(QFileInfo::exists(path));
    // Both sides are normalised, so that two spellings of the same path compare equal.
    EXPECT_EQ(fw::normalizedPath(doc->GetPathName()), fw::normalizedPath(path));
    EXPECT_FALSE(doc->IsModified());
    const CModelo& m = doc->m_Modelo;
    EXPECT_EQ(m.Resultados.Nv, 3);
    EXPECT_EQ(m.Resultados.NvNum, 2);
    // A new model starts with one data row.
    EXPECT_EQ(m.Resultados.Nd, 1);
    EXPECT_EQ(m.Resultados.VarDep, 2);
    EXPECT_EQ(m.Variaveis.VarVinculada, vi({-1, -1, -1}));
    // The discarded model opened no editor, so the only one belongs to the saved model.
    EXPECT_EQ(editores, 1);
    EXPECT_TRUE(doc->m_pFrameDados);

    // A cancelled file dialog discards the model too.
    boxes.answer(fw::IDYES);
    files.cancel();
    EXPECT_EQ(g_pVantroDocTemplate->OpenDocumentFile(QString()), nullptr);
    flush();
    // The one left is the model saved in the previous step.
    EXPECT_EQ(app->documents().size(), 1u);
}

TEST_F(ModelDocTest, LifecycleNewModelWithoutAClassifiedDependentHasNone)
{
    registrar(modeldoc::PropModelSheet, [](modeldoc::CPropModelSheetDados& s) {
        CModeloVariaveis& v = s.Variaveis;
        v.Nome = {L"Área", L"Preço"};
        v.Descricao = {L"", L""};
        for (Eigen::VectorXi* x : {&v.Crescimento, &v.Continua, &v.Decimais, &v.Reserva, &v.Unitario,
                                   &v.LarguraColuna, &v.TransformacaoRL, &v.VarVinculada})
            x->setZero(2);
        v.Tipo = vi({1, 1});
        // No entry is 7, so no variable is the dependent.
        v.Classificacao = vi({1, 1});
        v.Habilitada = vi({1, 1});
        return fw::IDOK;
    });
    boxes.answer(fw::IDYES);
    files.answer(dir.filePath(QStringLiteral("semdep.vtq")));
    auto* doc = qobject_cast<CVantroDoc*>(g_pVantroDocTemplate->OpenDocumentFile(QString()));
    flush();
    ASSERT_NE(doc, nullptr);
    // Must be -1 and not 0, because 0 is the index of the first variable.
    EXPECT_EQ(doc->m_Modelo.Resultados.VarDep, -1);
}

// The enabled commands for each kind of model, with every later window registered.
TEST_F(ModelDocTest, CommandStatesFollowTheModel)
{
    for (const modeldoc::ViewKey* janela :
         {&modeldoc::DadosViewTab, &modeldoc::FilterBarGridView, &modeldoc::ProjetarTabView,
          &modeldoc::ExibirVariaveisTab, &modeldoc::ResiduosViewTab, &modeldoc::PCAView, &modeldoc::EquacaoViewTab,
          &modeldoc::ValoresAjustadosTab, &modeldoc::CorrelacoesView, &modeldoc::GraficoVariaveis,
          &modeldoc::DistFrequencia})
        registrar(*janela, [](CVantroDoc* d) { return new ViewSubstituta(d); });
    for (const modeldoc::FrameKey* quadro :
         {&modeldoc::DadosFrame, &modeldoc::FilterBarGridFrame, &modeldoc::ProjetarFrame})
        registrar(*quadro, [] { return new fw::ChildFrame; });
    for (const modeldoc::DialogKey* dialogo :
         {&modeldoc::AlterarNome, &modeldoc::OperarVarDlg, &modeldoc::AnaliseVarianciaDlg, &modeldoc::Outliers,
          &modeldoc::CalcularDEA, &modeldoc::TreinamentoRNADlg, &modeldoc::BagginDlg})
        registrar(*dialogo, [](CVantroDoc*) { return fw::IDCANCEL; });
    registrar(modeldoc::Resultados, [](CVantroDoc*, int) { return fw::IDCANCEL; });
    registrar(modeldoc::FitRLDlg, [](CModelo&, CDadosModelo&) { return fw::IDCANCEL; });
    registrar(modeldoc::FitRNLDlg, [](CModelo&) { return fw::IDCANCEL; });
    registrar(modeldoc::DurbinWatsonDlg, [](CModelo&, int*) { return fw::IDCANCEL; });
    registrar(modeldoc::PruneDlg, [](modeldoc::CEntradaPoda&) { return fw::IDCANCEL; });
    registrar(modeldoc::ExportarDlg, [](CVantroDoc*, std::vector<int>&) { return 0; });
    registrar(modeldoc::PropModelSheet, [](modeldoc::CPropModelSheetDados&) { return fw::IDCANCEL; });
    registrar(modeldoc::TreinarRNA, [](CVantroDoc*, const CModeloRNA&) { return false; });
    registrar(modeldoc::Curvena, [](const modeldoc::CCurvenaEntrada&, modeldoc::CCurvenaSaida&) { return 1; });
    registrar(modeldoc::RelatorioEstatistico, [](CVantroDoc*) -> fw::Document* { return nullptr; });
    registrar(modeldoc::ExportarExcel, [](CDadosModelo&, const QString&) { return true; });
    for (const modeldoc::ExportadorKey* exportar : {&modeldoc::ExportarModeloMelkon, &modeldoc::ExportarModeloTordivex})
        registrar(*exportar, [](CModelo&, CDadosModelo&, const QString&, const std::vector<int>&) { return true; });

    CVantroDoc* doc = abrirModelo();
    ASSERT_NE(doc, nullptr);
    CModelo& m = doc->m_Modelo;

    // Checked only in the first state, on a model just opened with nothing calculated.
    const std::vector<int> sempre = {34092, 34046, 34041, 34040, 34044, 34043, 34042, 34116, 34117,
                                     34115, 34209, 34205, 34200, 34113, 34093};
    const std::vector<int> calculado = {34206, 34220, 34219, 34221, 34210, 34213, 34204, 34211, 34214, 34215};
    // A step of the sequence: preparar changes the shared model, then the listed commands are
    // checked. Commands in neither list are not looked at in that step.
    struct Estado {
        const char* nome;
        std::function<void()> preparar;
        std::vector<int> ligados;
        std::vector<int> desligados;
    };
    // The changes add up from row to row and are not undone. DEACalculado, for example, stays 1
    // from the second row to the end.
    const Estado estados[] = {
        {"novo", [] {}, sempre, {34206, 34208, 34207, 34216, 34212, 34218, 34203, 34095, 34045}},
        // The DEA group's residuals, projection and model choice take the DEA's results too.
        {"DEA sem regressão", [&] { m.DEA.DEACalculado = 1; }, {34210, 34211, 34216}, {34206, 34213, 34204, 34214, 34215}},
        {"calculado, um modelo",
         [&] {
             m.Resultados.Calculado = 1;
             // With a single model there is nothing to choose, so 34216 goes off again although
             // the DEA row had just enabled it. Ne = 5 in the next state brings it back.
             m.Resultados.Ne = 1;
         },
         calculado,
         {34216, 34212, 34203}},
        {"calculado, modelos e outliers",
         [&] {
             m.Resultados.Ne = 5;
             m.Resultados.NeSelec = 2;
             // One marked row is enough to enable 34212.
             m.Resultados.Outliers[2] = 1;
         },
         {34216, 34212},
         {34203}},
        {"linhas de validação", [&] { m.Resultados.NdValid = 2; }, {34203}, {}},
        {"rede treinada", [&] { m.RNA.RNACalculada = 1; }, {34208, 34207}, {}},
        {"uma linha da amostra excluída", [&] { doc->m_Dados.ExcluirLinha(0); }, {34095}, {}},
        {"protegido, bloqueado",
         [&] {
             // A model is locked when Protegido is true and Desbloqueado is false. The next state
             // changes only the second flag, and 34218 goes off.
             m.Protegido = true;
             m.Desbloqueado = false;
         },
         {34218},
         {}},
        {"desbloqueado", [&] { m.Desbloqueado = true; }, {}, {34218}},
        {"duas variáveis numéricas", [&] { m.Resultados.NvNum = 2; }, {34090}, {34063}},
        {"nenhuma variável numérica", [&] { m.Resultados.NvNum = 0; }, {}, {34090, 34063}},
    };
    for (const Estado& e : estados) {
        SCOPED_TRACE(e.nome);
        // Has to run before the checks, and once per state, because ExcluirLinha really changes
        // the data.
        e.preparar();
        for (const int id : e.ligados)
            EXPECT_TRUE(habilitado(doc, id)) << id;
        for (const int id : e.desligados)
            EXPECT_FALSE(habilitado(doc, id)) << id;
    }

    // A validation row alone does not enable 34095: only sample rows come back.
    doc->m_Dados.IncluirLinha(0);
    doc->m_Dados.SetRowKind(1, 1);
    EXPECT_FALSE(habilitado(doc, 34095));

    // A command whose window is not registered shows disabled.
    modeldoc::windows().Unregister(modeldoc::ResiduosViewTab);
    // FitRNLDlg stays registered, so this shows that 34206 depends on the solver as well as on its
    // dialog.
    modeldoc::windows().Unregister(modeldoc::Curvena);
    EXPECT_FALSE(habilitado(doc, 34210));
    EXPECT_FALSE(habilitado(doc, 34206));
    // The sibling exports need the mapping dialog while the model has text variables.
    modeldoc::windows().Unregister(modeldoc::ExportarDlg);
    EXPECT_FALSE(habilitado(doc, 34116));
}

// Commands that change the model refuse a locked model with 6353 and do nothing else;
// those that need a saved model stop when the user does not save it.
TEST_F(ModelDocTest, CommandGuardsRefuseALockedOrUnsavedModel)
{
    int dialogos = 0;
    for (const modeldoc::DialogKey* dialogo : {&modeldoc::AlterarNome, &modeldoc::OperarVarDlg, &modeldoc::CalcularDEA,
                                               &modeldoc::TreinamentoRNADlg, &modeldoc::BagginDlg})
        registrar(*dialogo, [&dialogos](CVantroDoc*) { return ++dialogos, fw::IDCANCEL; });
    registrar(modeldoc::Resultados, [&dialogos](CVantroDoc*, int) { return ++dialogos, fw::IDCANCEL; });
    registrar(modeldoc::FitRLDlg, [&dialogos](CModelo&, CDadosModelo&) { return ++dialogos, fw::IDCANCEL; });
    registrar(modeldoc::FitRNLDlg, [&dialogos](CModelo&) { return ++dialogos, fw::IDCANCEL; });
    registrar(modeldoc::DurbinWatsonDlg, [&dialogos](CModelo&, int*) { return ++dialogos, fw::IDCANCEL; });
    registrar(modeldoc::PruneDlg, [&dialogos](modeldoc::CEntradaPoda&) { return ++dialogos, fw::IDCANCEL; });
    registrar(modeldoc::PropModelSheet,
              [&dialogos](modeldoc::CPropModelSheetDados&) { return ++dialogos, fw::IDCANCEL; });
    registrar(modeldoc::TreinarRNA, [](CVantroDoc*, const CModeloRNA&) { return false; });
    registrar(modeldoc::Curvena, [](const modeldoc::CCurvenaEntrada&, modeldoc::CCurvenaSaida&) { return 1; });
    // This window is a view in a frame and does not touch the counter, so the test checks
    // m_pFrameOperarDados to see that it was not opened.
    registrar(modeldoc::FilterBarGridView, [](CVantroDoc* d) { return new ViewSubstituta(d); });
    registrar(modeldoc::FilterBarGridFrame, [] { return new fw::ChildFrame; });

    CVantroDoc* doc = abrirModelo();
    ASSERT_NE(doc, nullptr);
    CModelo& m = doc->m_Modelo;
    // Locked through the flags instead of a protected file, so no password prompt appears.
    m.Protegido = true;
    m.Desbloqueado = false;
    // Saving changes nothing in the model: a locked model is saved as it is and stays locked.
    ASSERT_TRUE(QFile::remove(doc->GetPathName()));
    doc->SetModifiedFlag(true);
    EXPECT_TRUE(comando(doc, fw::ID_FILE_SAVE));
    EXPECT_TRUE(boxes.calls().empty());
    EXPECT_TRUE(QFile::exists(doc->GetPathName()));
    EXPECT_FALSE(doc->IsModified());
    EXPECT_TRUE(m.Protegido && !m.Desbloqueado);
    // Gives 34206, 34216, 34208 and 34207 the results they need to be enabled, so that the lock is
    // what stops them.
    m.Resultados.Calculado = 1;
    m.Resultados.Ne = 3;
    m.RNA.RNACalculada = 1;

    const int guardados[] = {34043, 34042, 34209, 34205, 34206, 34200, 34208, 34207,
                             34220, 34216, 34115, 34041, 34040, 34093, 34095};
    for (const int id : guardados) {
        SCOPED_TRACE(id);
        boxes.clear();
        comando(doc, id);
        ASSERT_EQ(boxes.calls().size(), 1u);
        EXPECT_EQ(boxes.calls()[0].text, QStringLiteral("Modelo protegido por senha !"));
        EXPECT_EQ(boxes.calls()[0].buttons(), fw::MB_OK);
    }
    // One count for the whole list: a single dialog shown for a locked model would make it
    // non-zero.
    EXPECT_EQ(dialogos, 0);
    EXPECT_FALSE(doc->m_pFrameOperarDados);
    EXPECT_FALSE(doc->IsModified());

    // Unlocked but modified: answered No, the guarded commands stop before their dialogs.
    m.Desbloqueado = true;
    for (const int id : {34209, 34205, 34200, 34208, 34206, 34115, 34095}) {
        SCOPED_TRACE(id);
        // Set again on each pass, so that every command meets a modified model whatever the one
        // before it did.
        doc->SetModifiedFlag(true);
        boxes.clear();
        boxes.answer(fw::IDNO);
        comando(doc, id);
        // Exactly one box: after No, a command must not go on to another message.
        ASSERT_EQ(boxes.calls().size(), 1u);
        EXPECT_EQ(boxes.calls()[0].buttons(), fw::MB_YESNOCANCEL);
    }
    EXPECT_EQ(dialogos, 0);

    // Too small a sample: 6349 with the error icon.
    doc->SetModifiedFlag(false);
    doc->m_Modelo.Resultados.NdConsid = 3;  // three variables need four rows
    for (const int id : {34209, 34200, 34206}) {
        boxes.clear();
        comando(doc, id);
        ASSERT_EQ(boxes.calls().size(), 1u);
        EXPECT_EQ(boxes.calls()[0].text, fw::LoadString(6349));
        EXPECT_EQ(boxes.calls()[0].icon(), fw::MB_ICONERROR);
    }
    boxes.clear();
    // Checked apart from the loop, because 34205 reports the small sample in its own words.
    comando(doc, 34205);
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].text, QStringLiteral("Número de dados insuficiente !"));
    // The counter was never reset, so this covers the locked, the unsaved and the too small model
    // together.
    EXPECT_EQ(dialogos, 0);
}
