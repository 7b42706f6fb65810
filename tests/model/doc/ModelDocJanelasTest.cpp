// The window, dialog, export and properties commands: one window per kind, the editors that
// exclude one another, the exports' checks and targets, and the properties' rebuild of the
// variables and rows.
#include "ModelDocFixture.h"

#include "model/SenhaModelo.h"

#include "model/doc/ModelDocStrings.h"
#include "model/doc/ValidarView.h"

#include "framework/StringTable.h"

#include <QFile>
#include <QMdiArea>

#include <unistd.h>

using namespace modeltest;

namespace {

class ModelDocJanelas : public ModelDocTest {
protected:
    // Stand-ins for every window the commands open; counts how often each view was made.
    void registrarJanelas()
    {
        // One entry serves every view kind. The id is copied into the lambda because the entry
        // runs long after this loop has moved on. The tests look the counts up by command number,
        // so a key's id has to equal the number of the command that opens its window.
        for (const modeldoc::ViewKey* janela :
             {&modeldoc::DadosViewTab, &modeldoc::FilterBarGridView, &modeldoc::ProjetarTabView,
              &modeldoc::ExibirVariaveisTab, &modeldoc::ResiduosViewTab, &modeldoc::PCAView, &modeldoc::EquacaoViewTab,
              &modeldoc::ValoresAjustadosTab, &modeldoc::CorrelacoesView, &modeldoc::GraficoVariaveis,
              &modeldoc::DistFrequencia})
            registrar(*janela, [this, id = janela->id()](CVantroDoc* d) {
                ++feitas[id];
                return new ViewSubstituta(d);
            });
        for (const modeldoc::FrameKey* quadro :
             {&modeldoc::DadosFrame, &modeldoc::FilterBarGridFrame, &modeldoc::ProjetarFrame})
            registrar(*quadro, [] { return new fw::ChildFrame; });
    }
    // Counts all MDI windows, including those that opening the model made, so it is meaningful as
    // a difference between two moments.
    int quadros() const { return main->mdiArea()->subWindowList().size(); }

    // Views made per key id. A missing id starts at zero, so the first creation gives 1.
    std::map<int, int> feitas;
};

}  // namespace

// Sends each window command twice and expects one view, then closes a window and expects the same
// command to build another.
TEST_F(ModelDocJanelas, ASecondCommandRaisesTheOpenWindowAndAClosedOneIsForgotten)
{
    registrarJanelas();
    CVantroDoc* doc = abrirModelo();
    ASSERT_NE(doc, nullptr);
    // Set directly on the open document, in place of running a calculation, for the windows that
    // show results.
    doc->m_Modelo.Resultados.Calculado = 1;
    // Taken after the model is open, so that the frames already there drop out of the comparison
    // after the loop.
    const int antes = quadros();
    struct Caso {
        int id;
        QPointer<fw::ChildFrame> CVantroDoc::*frame;
    };
    // Pairs each command with the document's pointer to its frame, so one loop covers them all.
    // The three editors are left out because they close one another, which would upset the window
    // count.
    const Caso casos[] = {
        {34210, &CVantroDoc::m_pFrameResiduos},      {34219, &CVantroDoc::m_pFramePCA},
        {34213, &CVantroDoc::m_pFrameEquacao},       {34204, &CVantroDoc::m_pFrameAderencia},
        {34214, &CVantroDoc::m_pFrameCorrelacoes},   {34063, &CVantroDoc::m_pFrameGrafico},
        {34090, &CVantroDoc::m_pFrameDistribuicao},  {34046, &CVantroDoc::m_pFrameVariaveis},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.id);
        comando(doc, c.id);
        // The second command has to find the frame through the document's pointer and raise it; a
        // second view would make the count 2.
        comando(doc, c.id);
        flush();
        EXPECT_EQ(feitas[c.id], 1);
        // Stops the test here if the frame is missing, since the next line dereferences it.
        ASSERT_TRUE(doc->*c.frame);
        EXPECT_EQ((doc->*c.frame)->GetActiveDocument(), doc);
    }
    // Eight commands add eight windows: none of these kinds closes or replaces another.
    EXPECT_EQ(quadros(), antes + int(std::size(casos)));

    // Closed, the window is forgotten at once; the command opens a new one.
    fw::ChildFrame* residuos = doc->m_pFrameResiduos;
    // There is no flush() between closing and the next check, so the pointer has to be cleared by
    // the close itself and not by the later deletion of the frame.
    ASSERT_TRUE(residuos->Close());
    EXPECT_FALSE(doc->m_pFrameResiduos);
    comando(doc, 34210);
    EXPECT_EQ(feitas[34210], 2);

    // The validation window is this document's own.
    doc->m_Modelo.Resultados.NdValid = 1;
    // The default model has no validation rows, so the count is set by hand before the window is
    // asked for.
    comando(doc, 34203);
    comando(doc, 34203);
    ASSERT_TRUE(doc->m_pFrameValidacao);
    EXPECT_NE(doc->m_pFrameValidacao->findChild<CValidarView*>(), nullptr);
}

// Walks through the three editors and checks that opening one closes the one before it, then that
// a cancelled save question leaves everything as it was.
TEST_F(ModelDocJanelas, EditorsExcludeOneAnotherAndARefusedCloseStopsTheCommand)
{
    registrarJanelas();
    CVantroDoc* doc = abrirModelo();
    ASSERT_NE(doc, nullptr);
    doc->m_Modelo.Resultados.Calculado = 1;

    // The round is 34092 (data), 34093 (operations), 34211 (projection) and back to 34092. At each
    // step the old frame pointer must be empty and the new one set.
    comando(doc, 34092);
    ASSERT_TRUE(doc->m_pFrameDados);
    ASSERT_TRUE(doc->m_pViewDados);
    comando(doc, 34093);
    EXPECT_FALSE(doc->m_pFrameDados);
    // The view pointer has to go together with its frame, or the document would keep pointing at
    // an editor that is closed.
    EXPECT_FALSE(doc->m_pViewDados);
    ASSERT_TRUE(doc->m_pFrameOperarDados);
    comando(doc, 34211);
    EXPECT_FALSE(doc->m_pFrameOperarDados);
    ASSERT_TRUE(doc->m_pFrameProjecao);
    comando(doc, 34092);
    EXPECT_FALSE(doc->m_pFrameProjecao);
    ASSERT_TRUE(doc->m_pFrameDados);

    // A modified model whose save question is cancelled keeps its editor open: 34093 stops.
    doc->SetModifiedFlag(true);
    // Answers are queued before the command, because the box takes its answer from the queue while
    // the command is running.
    boxes.answer(fw::IDCANCEL);
    comando(doc, 34093);
    EXPECT_TRUE(doc->m_pFrameDados);
    EXPECT_FALSE(doc->m_pFrameOperarDados);
    // One box in the whole test so far, so the earlier switches, made with an unmodified model,
    // asked nothing.
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].buttons(), fw::MB_YESNOCANCEL);
    // FecharEditores answers the same way.
    boxes.answer(fw::IDCANCEL);
    EXPECT_FALSE(doc->FecharEditores());
    boxes.answer(fw::IDNO);
    // Answering No also counts as success: the editor closes without saving and the caller may go
    // on. Cancel alone gave false above.
    EXPECT_TRUE(doc->FecharEditores());
    EXPECT_FALSE(doc->m_pFrameDados);

    // The projection needs a calculated model.
    doc->SetModifiedFlag(false);
    // The editors are closed and the modified flag is cleared, which leaves the missing
    // calculation as the condition under test.
    doc->m_Modelo.Resultados.Calculado = 0;
    comando(doc, 34211);
    EXPECT_FALSE(doc->m_pFrameProjecao);
}

// Covers four commands that open no lasting window here: rename, the statistical report, sending
// by mail and the refused variables window.
TEST_F(ModelDocJanelas, DialogsRenameReportSendAndTheVariablesWindowsGuard)
{
    int renomear = 0;
    // Counts the call and then returns IDCANCEL, which is what makes the modified flag below a
    // test of the cancelled case.
    registrar(modeldoc::AlterarNome, [&renomear](CVantroDoc*) { return ++renomear, fw::IDCANCEL; });
    // A null result plays the report that could not be created; the command has to turn it into a
    // message.
    registrar(modeldoc::RelatorioEstatistico, [](CVantroDoc*) { return nullptr; });
    registrarJanelas();
    CVantroDoc* doc = abrirModelo();
    ASSERT_NE(doc, nullptr);

    // Rename marks the model modified even when cancelled.
    comando(doc, 34043);
    EXPECT_EQ(renomear, 1);
    EXPECT_TRUE(doc->IsModified());
    doc->SetModifiedFlag(false);

    doc->m_Modelo.Resultados.Calculado = 1;
    comando(doc, 34215);
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].text, QStringLiteral("Não foi possível criar o relatório !"));

    // The launch is recorded by the responder, so the test can compare the program and its
    // arguments: the model's own path goes along as the attachment.
    comando(doc, fw::ID_FILE_SEND_MAIL);
    ASSERT_EQ(launches.calls().size(), 1u);
    EXPECT_EQ(launches.calls()[0].program, QStringLiteral("xdg-email"));
    EXPECT_EQ(launches.calls()[0].arguments, (QStringList{QStringLiteral("--attach"), doc->GetPathName()}));

    // The report's message is still recorded; without clearing, the count below would be 2.
    boxes.clear();
    // With a single considered variable the window is refused with message 6349 and no frame is
    // left behind.
    doc->m_Modelo.Resultados.NvConsid = 1;
    comando(doc, 34046);
    EXPECT_FALSE(doc->m_pFrameVariaveis);
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].text, fw::LoadString(6349));
    EXPECT_EQ(boxes.calls()[0].icon(), fw::MB_ICONERROR);
}

// Runs both sibling exports at and just past their limits, then without a dependent variable, then
// for a model with no text variable.
TEST_F(ModelDocJanelas, SiblingExportsCheckTheFormatsLimitsBeforeAskingForTheFile)
{
    int exportados = 0;
    std::vector<int> mapeamento;
    for (const modeldoc::ExportadorKey* exportar : {&modeldoc::ExportarModeloMelkon, &modeldoc::ExportarModeloTordivex})
        registrar(*exportar, [&](CModelo&, CDadosModelo&, const QString& path, const std::vector<int>& m) {
            ++exportados;
            mapeamento = m;
            return !path.isEmpty();
        });
    int dialogos = 0;
    // The mapping arrives as six entries of -1. The dialog changes the first to 0, a mark that can
    // be recognised when it reaches the exporter.
    registrar(modeldoc::ExportarDlg, [&dialogos](CVantroDoc*, std::vector<int>& m) {
        ++dialogos;
        EXPECT_EQ(m, std::vector<int>(6, -1));
        m[0] = 0;
        return fw::IDOK;
    });
    CVantroDoc* doc = abrirModelo();
    ASSERT_NE(doc, nullptr);
    // A reference into the open model: the cases change just these counts, while the rows and
    // variables stay as they were read. The true values are kept here and put back after the loop.
    CModeloResultados& r = doc->m_Modelo.Resultados;
    const int nvNum = r.NvNum;
    const int nd = r.Nd;

    struct Caso {
        int comando;
        int nvNum;
        int nd;
        int calculado;
        int ne;
        QString mensagem;  // empty: exported
    };
    const QString melkon = fw::LoadString(6346);
    const QString tordivex = fw::LoadString(6347);
    // The limits are inclusive. Numeric variables: 34116 takes 40 and refuses 41, 34117 takes 60
    // and refuses 61. Rows: 34116 takes 64000, and both refuse 64001. Equations: 100 passes and
    // 101 is refused, but just for a calculated model; the last case has 101 with Calculado at 0
    // and is exported.
    const Caso casos[] = {
        {34116, 40, 12, 0, 50, {}},
        {34116, 41, 12, 0, 50, melkon},
        {34117, 60, 12, 0, 50, {}},
        {34117, 61, 12, 0, 50, tordivex},
        {34116, 3, 64000, 0, 50, {}},
        {34116, 3, 64001, 0, 50, melkon},
        {34117, 3, 64001, 0, 50, tordivex},
        {34116, 3, 12, 1, 100, {}},
        {34116, 3, 12, 1, 101, fw::LoadString(modeldoc::IDS_LIMITE_EQUACOES_MELKON)},
        {34117, 3, 12, 1, 101, fw::LoadString(modeldoc::IDS_LIMITE_EQUACOES_TORDIVEX)},
        {34117, 3, 12, 0, 101, {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(testing::Message() << c.comando << " " << c.nvNum << " " << c.nd << " " << c.ne);
        r.NvNum = c.nvNum;
        r.Nd = c.nd;
        r.Calculado = c.calculado;
        r.Ne = c.ne;
        boxes.clear();
        exportados = 0;
        // A file answer is queued just for the cases that should get as far as the file dialog.
        if (c.mensagem.isEmpty())
            files.answer(dir.filePath(QStringLiteral("saida.bin")));
        comando(doc, c.comando);
        // Both branches read a recorded box, so an empty list has to end the test first.
        ASSERT_FALSE(boxes.calls().empty());
        if (c.mensagem.isEmpty()) {
            EXPECT_EQ(exportados, 1);
            EXPECT_EQ(boxes.calls().back().text, fw::LoadString(6350));
        } else {
            EXPECT_EQ(exportados, 0);
            EXPECT_EQ(boxes.calls()[0].text, c.mensagem);
            EXPECT_EQ(boxes.calls()[0].icon(), fw::MB_ICONERROR);
        }
    }
    // Five cases export and each uses up one answer. Nothing left over shows that all five reached
    // the file dialog.
    EXPECT_EQ(files.pending(), 0u);
    r.NvNum = nvNum;
    r.Nd = nd;
    r.Calculado = 0;

    // No dependent variable.
    boxes.clear();
    const int dep = r.VarDep;
    // -1 stands for no dependent variable. The index is restored afterwards because the document
    // stays open.
    r.VarDep = -1;
    comando(doc, 34116);
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].text, QStringLiteral("A variável dependente não está definida!"));
    r.VarDep = dep;

    // The mapping dialog runs only for a model with text variables, and its mapping is passed on.
    EXPECT_GT(dialogos, 0);
    // This mapping comes from the last case that was exported; the refused command just above did
    // not reach the exporter.
    EXPECT_EQ(mapeamento[0], 0);
    dialogos = 0;
    Forma semTexto;
    semTexto.texto = false;
    CVantroDoc* numerico = abrirModelo(QStringLiteral("numerico.vtq"), semTexto);
    ASSERT_NE(numerico, nullptr);
    files.answer(dir.filePath(QStringLiteral("numerico.mlk")));
    comando(numerico, 34116);
    EXPECT_EQ(dialogos, 0);
    // With the dialog skipped, the exporter gets the untouched default, so the 0 from the earlier
    // exports has not leaked into this one.
    EXPECT_EQ(mapeamento, std::vector<int>(6, -1));
}

// Checks which targets an export accepts and what the user is shown when the writer succeeds,
// fails or is cancelled.
TEST_F(ModelDocJanelas, ExportTargetsAreNeitherTheModelNorAProtectedFile)
{
    std::vector<QString> escritos;
    // A writer that fails records why, or that the user cancelled its password box.
    registrar(modeldoc::ExportarExcel, [&escritos](CDadosModelo& d, const QString& path) {
        escritos.push_back(path);
        if (path.endsWith(QStringLiteral("falha.xlsx")))
            d.Erro.Texto = L"Disco cheio.";
        return path.endsWith(QStringLiteral("ok.xlsx"));
    });
    registrar(modeldoc::ExportarModeloTordivex,
              [&escritos](CModelo&, CDadosModelo& d, const QString& path, const std::vector<int>&) {
                  escritos.push_back(path);
                  // Assigned on every call, so a cancellation does not carry over into the next
                  // export.
                  d.Erro.Cancelado = path.endsWith(QStringLiteral("cancelado.tdx"));
                  return !d.Erro.Cancelado;
              });
    // The default model has a text variable, so the sibling export opens the mapping dialog and
    // needs an entry for it.
    registrar(modeldoc::ExportarDlg, [](CVantroDoc*, std::vector<int>&) { return 0; });
    CVantroDoc* doc = abrirModelo();
    ASSERT_NE(doc, nullptr);

    // The model's own file, however written, is refused with 6343 and the dialog comes again;
    // the model stays as it was.
    QFile modelo(doc->GetPathName());
    ASSERT_TRUE(modelo.open(QIODevice::ReadOnly));
    // The bytes are kept so that a write to the model's file would show up in the comparison
    // below.
    const QByteArray antes = modelo.readAll();
    modelo.close();
    // The same file spelled differently: comparing the two paths as plain text would miss it.
    const QString proprio = dir.path() + QStringLiteral("/./vendas.vtq");
    boxes.clear();
    // The first answer is refused and the second accepted. "ok" is typed without an extension and
    // reaches the writer as ok.xlsx.
    files.answer(proprio).answer(dir.filePath(QStringLiteral("ok")));
    comando(doc, 34113);
    EXPECT_EQ(escritos, std::vector<QString>{dir.filePath(QStringLiteral("ok.xlsx"))});
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].text, fw::LoadString(6343));
    ASSERT_TRUE(modelo.open(QIODevice::ReadOnly));
    EXPECT_EQ(modelo.readAll(), antes);
    modelo.close();
    ASSERT_EQ(files.calls().size(), 2u);
    // So for the sibling formats.
    boxes.clear();
    // The cancel ends the second round of the dialog, which comes back after the refusal.
    files.answer(doc->GetPathName()).cancel();
    comando(doc, 34117);
    EXPECT_EQ(escritos.size(), 1u);
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].text, fw::LoadString(6343));
    // Only .xlsx is offered, named after the model.
    EXPECT_EQ(files.calls()[0].filter, QStringLiteral("Microsoft Excel 2007-2010 (*.xlsx)"));
    EXPECT_EQ(files.calls()[0].defaultSuffix, QStringLiteral("xlsx"));
    EXPECT_TRUE(files.calls()[0].path.endsWith(QStringLiteral("/vendas")));
    // A sibling file typed with a workbook's extension gets its own.
    boxes.clear();
    files.answer(dir.filePath(QStringLiteral("modelo.xlsx")));
    comando(doc, 34117);
    // The format's extension is appended, not swapped in: modelo.xlsx becomes modelo.xlsx.tdx, so
    // a workbook of that name is not the target.
    EXPECT_EQ(escritos.back(), dir.filePath(QStringLiteral("modelo.xlsx.tdx")));
    ASSERT_FALSE(boxes.calls().empty());
    EXPECT_EQ(boxes.calls().back().text, fw::LoadString(6350));
    // Emptied so that the refusals below can be checked as no write at all.
    escritos.clear();

    // A target that cannot be written: 6342 and nothing written.
    boxes.clear();
    // A folder with a workbook's name: it exists but cannot be opened for writing as a file.
    const QString pasta = dir.filePath(QStringLiteral("pasta.xlsx"));
    ASSERT_TRUE(QDir().mkpath(pasta));
    files.answer(pasta);
    comando(doc, 34113);
    EXPECT_TRUE(escritos.empty());
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].text, fw::LoadString(6342));
    {
        // Marked read-only: refused by its mode, also for the superuser.
        const QString protegido = dir.filePath(QStringLiteral("protegido.tdx"));
        QFile f(protegido);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.close();
        f.setPermissions(QFileDevice::ReadOwner);
        boxes.clear();
        files.answer(protegido);
        comando(doc, 34117);
        EXPECT_TRUE(escritos.empty());
        EXPECT_EQ(boxes.calls().back().text, fw::LoadString(6342));
    }

    // The writer's failure shows the file and the reason it recorded; a cancelled password
    // box shows nothing; success shows nothing more.
    boxes.clear();
    files.answer(dir.filePath(QStringLiteral("falha.xlsx")));
    comando(doc, 34113);
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].text, QStringLiteral("Não foi possível criar o arquivo \"%1\".\nDisco cheio.")
                                         .arg(dir.filePath(QStringLiteral("falha.xlsx"))));
    boxes.clear();
    files.answer(dir.filePath(QStringLiteral("cancelado.tdx")));
    comando(doc, 34117);
    EXPECT_TRUE(boxes.calls().empty());
    boxes.clear();
    files.answer(dir.filePath(QStringLiteral("ok.xlsx")));
    comando(doc, 34113);
    // Unlike the sibling formats, which end with message 6350, a successful workbook export stays
    // silent.
    EXPECT_TRUE(boxes.calls().empty());
    // The three calls since the list was cleared are falha.xlsx, cancelado.tdx and ok.xlsx; the
    // two refused targets are not among them.
    EXPECT_EQ(escritos.size(), 3u);
}

// Reorders, retypes and adds variables through the properties sheet, then checks the rows in
// memory and again in the file.
TEST_F(ModelDocJanelas, PropertiesRebuildMovesTheRowsWithTheirVariables)
{
    Forma f;
    // Of twelve rows, the first is excluded and the last two are for validation, which leaves 12 -
    // 1 - 2 = 9 considered.
    f.excluidas = 1;
    f.validacao = 2;
    CVantroDoc* doc = abrirModelo(QStringLiteral("vendas.vtq"), f);
    ASSERT_NE(doc, nullptr);
    // Both result flags are set so that the checks below can show the rebuild dropping them.
    doc->m_Modelo.Resultados.Calculado = 1;
    doc->m_Modelo.DEA.DEACalculado = 1;
    // Old: Área(0), Quartos(1), Endereço(2, text), Preço(3, dependent).
    // New: Preço (old 3), Novo (new numeric), Área (old 0), Endereço retyped numeric (old 2),
    //      Quartos retyped text (old 1), Bairro (new text).
    registrar(modeldoc::PropModelSheet, [](modeldoc::CPropModelSheetDados& s) {
        EXPECT_EQ(s.Aparencia, 4);
        EXPECT_EQ(s.Variaveis.Nome.size(), 4u);
        const int n = 6;
        CModeloVariaveis& v = s.Variaveis;
        v.Nome = {L"Preço", L"Novo", L"Área", L"Endereço", L"Quartos", L"Bairro"};
        v.Descricao.assign(n, L"");
        // The variable attributes are parallel vectors, so each must grow to n entries along with
        // the names; setZero resizes and clears in one step.
        for (Eigen::VectorXi* x : {&v.Crescimento, &v.Continua, &v.Decimais, &v.Reserva, &v.Unitario,
                                   &v.LarguraColuna, &v.TransformacaoRL, &v.VarVinculada})
            x->setZero(n);
        v.Tipo.resize(n);
        // Type 1 is numeric and 2 is text: four numeric variables followed by two text ones, which
        // fixes the positions in Valores and Textos below.
        v.Tipo << 1, 1, 1, 1, 2, 2;
        v.Classificacao.resize(n);
        // The price keeps the 7 it has in the fixture, now at position 0, which is where VarDep is
        // expected afterwards.
        v.Classificacao << 7, 1, 1, 1, 8, 8;
        v.Habilitada.setOnes(n);
        // One pair per new variable, whose second number is the old index, or -1 for a variable
        // with no past. {2, 3} brings the price from old column 3; {2, 2} and {2, 1} also name an
        // old column, but the changed type leaves them empty.
        s.Origens = {{2, 3}, {4, -1}, {2, 0}, {2, 2}, {2, 1}, {3, -1}};
        s.Identificacao.Nome = L"Vendas revistas";
        return fw::IDOK;
    });
    // Opening the model has already sent notices; they are dropped so that the command's own are
    // counted alone.
    notices.clear();
    comando(doc, 34115);
    EXPECT_TRUE(boxes.calls().empty());
    const CModelo& m = doc->m_Modelo;
    EXPECT_EQ(m.Resultados.Nv, 6);
    EXPECT_EQ(m.Resultados.NvNum, 4);
    EXPECT_EQ(m.Resultados.NvConsid, 4);
    EXPECT_EQ(m.Resultados.VarDep, 0);
    EXPECT_EQ(m.Resultados.NdValid, 2);
    EXPECT_EQ(m.Resultados.NdConsid, 9);
    EXPECT_EQ(m.Resultados.Calculado, 0);
    EXPECT_EQ(m.DEA.DEACalculado, 0);
    EXPECT_EQ(m.Identificacao.Nome, L"Vendas revistas");
    ASSERT_EQ(doc->m_Dados.Linhas.size(), 12u);
    // Example, row 3: Valores holds kPreco[3], 0, kArea[3], 0 and Textos two empty strings. The
    // first twelve rows carry an adjustment factor of exactly 1, so the table's values apply
    // unchanged.
    for (int r = 0; r < 12; ++r) {
        SCOPED_TRACE(r);
        const CLinhaDados& l = *doc->m_Dados.Linhas[r];
        ASSERT_EQ(l.Valores.size(), 4);
        EXPECT_DOUBLE_EQ(l.Valores[0], kPreco[r]);
        EXPECT_DOUBLE_EQ(l.Valores[1], 0.0);
        EXPECT_DOUBLE_EQ(l.Valores[2], kArea[r]);
        EXPECT_DOUBLE_EQ(l.Valores[3], 0.0);  // retyped: starts empty
        ASSERT_EQ(l.Textos.size(), 2u);
        EXPECT_TRUE(l.Textos[0].empty());     // retyped: starts empty
        EXPECT_TRUE(l.Textos[1].empty());
        // Validation rows count as excluded too, so rows 10 and 11 are flagged along with row 0;
        // Tipo tells the two kinds apart.
        EXPECT_EQ(l.Excluida, r == 0 || r >= 10);
        EXPECT_EQ(l.Tipo, r >= 10 ? 1 : 0);
    }
    EXPECT_FALSE(doc->IsModified());
    // The command sends the three notices in order, twice over.
    EXPECT_EQ(notices, (std::vector<int>{34100, 34101, 34102, 34100, 34101, 34102}));
    // The list shows the four numeric variables at once.
    EXPECT_EQ(lista(doc)->GetReportCtrl().GetRecords()->GetCount(), 4);

    // The test itself saves nothing after the command, so reading the file into fresh objects
    // shows that the command wrote the rebuilt model.
    CModelo lido;
    CDadosModelo dados(g_pXlsEngine.get());
    dados.Modelo = &lido;
    ASSERT_TRUE(dados.LerModelo(doc->GetPathName().toStdString()));
    EXPECT_EQ(lido.Resultados.VarDep, 0);
    EXPECT_EQ(lido.Resultados.NdValid, 2);
    EXPECT_DOUBLE_EQ(dados.Linhas[3]->Valores[2], kArea[3]);
}

// Leaves Origens untouched: changes to texts and the password are taken over and the results kept,
// while a different number of variables is refused.
TEST_F(ModelDocJanelas, PropertiesWithoutAStructureListKeepTheResultsButNotADifferentVariableCount)
{
    int vez = 0;
    registrar(modeldoc::PropModelSheet, [&vez](modeldoc::CPropModelSheetDados& s) {
        ++vez;
        s.Identificacao.Autor = L"Maria";
        s.Variaveis.Descricao[0] = L"m²";
        if (vez == 1) {
            // A new password, as the password page hands it over.
            s.Senha = L"segredo1";
            s.Protegido = true;
            s.Desbloqueado = true;
        }
        if (vez == 2) {
            // One variable more without saying where the rows' values go.
            s.Variaveis.Nome.push_back(L"Outra");
            s.Variaveis.Descricao.push_back(L"");
        }
        return fw::IDOK;
    });
    CVantroDoc* doc = abrirModelo();
    ASSERT_NE(doc, nullptr);
    doc->m_Modelo.Resultados.Calculado = 1;
    // An arbitrary value that would be lost if the results were reset.
    doc->m_Modelo.Resultados.Ne = 7;
    comando(doc, 34115);
    EXPECT_EQ(doc->m_Modelo.Identificacao.Autor, L"Maria");
    EXPECT_EQ(doc->m_Modelo.Variaveis.Descricao[0], L"m²");
    EXPECT_EQ(doc->m_Modelo.Resultados.Calculado, 1);
    EXPECT_EQ(doc->m_Modelo.Resultados.Ne, 7);
    EXPECT_FALSE(doc->IsModified());
    // The typed password is kept only as its hash.
    EXPECT_TRUE(SenhaEhHash(doc->m_Modelo.Senha));
    EXPECT_TRUE(ConferirSenha(doc->m_Modelo.Senha, L"segredo1"));
    EXPECT_TRUE(doc->m_Modelo.Protegido);

    boxes.clear();
    // The second visit goes through another command, 34041, that opens the same sheet.
    comando(doc, 34041);
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].text, fw::LoadString(modeldoc::IDS_ESTRUTURA_VARIAVEIS));
    // The refusal has to come before anything is applied: both the count and the names are still
    // at four.
    EXPECT_EQ(doc->m_Modelo.Resultados.Nv, 4);
    EXPECT_EQ(doc->m_Modelo.Variaveis.Nome.size(), 4u);

    // Cancelled: nothing changes.
    registrar(modeldoc::PropModelSheet, [](modeldoc::CPropModelSheetDados& s) {
        // The edit goes to the sheet's data, not to the model, so after IDCANCEL the author from
        // the first visit has to remain.
        s.Identificacao.Autor = L"Outro";
        return fw::IDCANCEL;
    });
    comando(doc, 34115);
    EXPECT_EQ(doc->m_Modelo.Identificacao.Autor, L"Maria");
}
