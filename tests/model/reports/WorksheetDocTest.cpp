// The worksheet window on the fixture workbook: its tabs and pane, a block turned into a model
// (written, opened and read again), the blocks it refuses, and the workbook left as it was.

#include "model/reports/ConversaoModelo.h"
#include "model/reports/RegisterModelReports.h"
#include "model/reports/XLSDoc.h"
#include "model/reports/XLSFrame.h"

#include "ModelDocFixture.h"
#include "model/data/DataIds.h"
#include "model/data/MlkImportSettingsDialog.h"
#include "model/data/PropModelSheet.h"
#include "model/data/XLSGridCtrl.h"
#include "model/data/XLSTipoVar.h"
#include "model/data/PropTipoVariaveis.h"
#include "model/analysis/BagginDlg.h"
#include "model/analysis/PruneDlg.h"
#include "model/analysis/TreinamentoRNADlg.h"

#include "framework/FileDialog.h"
#include "framework/Numbers.h"
#include "platform/spreadsheet/OfficeCorpus.h"
#include "support/Screenshot.h"
#include "support/SpinTyping.h"
#include "widgets/PropertyGrid.h"
#include "widgets/PropertyGridItem.h"
#include "widgets/DockingPane.h"
#include "widgets/SheetTabs.h"
#include "support/Prazo.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTabBar>
#include <QMdiSubWindow>
#include <QProcess>
#include <QRandomGenerator>
#include <QPushButton>
#include <QLineEdit>
#include <QSpinBox>

#include <gtest/gtest.h>

namespace {

QByteArray hashOf(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

int python(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), args);
    p.waitForFinished(quoraltest::limiteMs(15000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return p.exitCode();
}

class WorksheetDocTest : public modeltest::ModelDocTest {
protected:
    void SetUp() override
    {
        ModelDocTest::SetUp();
        fw::setProgramFolder(QStringLiteral(QUORAL_BIN_DIR));
        RegisterModelReports();
        modeldata::RegistrarTextosDados();  // the program registers the model data's texts at start-up
        const auto make = shell::windows().Find(shell::TemplatePlanilha);
        ASSERT_TRUE(make);
        xls = app->AddDocTemplate(make());
        livro = dir.filePath(QStringLiteral("amostra.xlsx"));
        ASSERT_EQ(python({QStringLiteral(QUORAL_FIXTURES_DIR "/spreadsheet/make_fixtures.py"), QStringLiteral("amostra"),
                          livro}),
                  0);
        hash = hashOf(livro);
    }

    CXLSDoc* abrirLivro()
    {
        auto* doc = qobject_cast<CXLSDoc*>(xls->OpenDocumentFile(livro, false, true));
        flush();
        return doc;
    }
    static double numero(CXLSFrame* f, const char* caption)
    {
        auto* item = static_cast<kit::PropertyGridItemNumber*>(f->GetItem(QString::fromUtf8(caption)));
        return item ? item->GetDouble() : -1;
    }
    static void bloco(CXLSFrame* f, int c0, int c1, int l0, int l1, bool nomes)
    {
        static_cast<kit::PropertyGridItemNumber*>(f->GetItem(QStringLiteral("Coluna inicial")))->SetNumber(c0);
        static_cast<kit::PropertyGridItemNumber*>(f->GetItem(QStringLiteral("Coluna final")))->SetNumber(c1);
        static_cast<kit::PropertyGridItemNumber*>(f->GetItem(QStringLiteral("Linha inicial")))->SetNumber(l0);
        static_cast<kit::PropertyGridItemNumber*>(f->GetItem(QStringLiteral("Linha final")))->SetNumber(l1);
        static_cast<kit::PropertyGridItemBool*>(f->GetItem(QStringLiteral("Primeira linha")))->SetBool(nomes);
    }
    // Accepts the dialogs of a block of the fixture made a model: "Bairro" is a text.
    static void aceitarBloco(QDialog* d)
    {
        if (auto* t = qobject_cast<CXLSTipoVar*>(d)) {
            (*t->m_pTipos)(0, 2) = 0;
            (*t->m_pTipos)(1, 2) = 1;
            t->accept();
        } else if (qobject_cast<CPropModelSheet*>(d)) {
            d->accept();
        } else {
            ADD_FAILURE() << "unexpected dialog " << d->windowTitle().toStdString();
            d->reject();
        }
    }
    static void mostrarFolha(CXLSDoc* doc, int tab)
    {
        doc->GetTabView()->GetTabCtrl()->SetCurSel(tab);
        flush();
    }

    fw::DocTemplate* xls = nullptr;
    QString livro;
    QByteArray hash;
};

TEST_F(WorksheetDocTest, TabsAndPaneFollowTheSheetAndItsSelection)
{
    CXLSDoc* doc = abrirLivro();
    ASSERT_NE(doc, nullptr);
    CXLSFrame* f = doc->m_pFrame;
    ASSERT_NE(f, nullptr);
    kit::SheetTabs* tabs = doc->GetTabView()->GetTabCtrl();
    ASSERT_EQ(tabs->GetItemCount(), 3);
    // The tabs are numbered; the pane names the selected sheet and the workbook's kind.
    EXPECT_EQ((QStringList{tabs->GetItemText(0), tabs->GetItemText(1), tabs->GetItemText(2)}),
              (QStringList{QStringLiteral("Plan1"), QStringLiteral("Plan2"), QStringLiteral("Plan3")}));
    EXPECT_EQ(f->GetPaneManager()->FindPane(CXLSFrame::ID_PANE)->GetTitle(), QStringLiteral("Planilha do Excel"));
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(f->GetItem(QStringLiteral("Nome da planilha"))->GetValue(), QStringLiteral("Vendas"));
    EXPECT_EQ(numero(f, "Total de planilhas"), 3);
    EXPECT_EQ(numero(f, "Planilha selecionada"), 1);
    EXPECT_EQ(numero(f, "Linha final"), 11);
    EXPECT_EQ(numero(f, "Coluna final"), 4);
    // The catalogue's areas, the first current, with its own typologies.
    kit::PropertyGridItem* area = f->GetItem(QStringLiteral("Área de concentração"));
    ASSERT_GT(area->GetConstraintCount(), 0);
    EXPECT_EQ(area->GetCurrentIndex(), 0);
    EXPECT_EQ(f->GetArea(), int(doc->m_areas.front().Codigo));
    for (const auto& t : doc->m_tipologias)
        if (t.Codigo == f->GetTipologia())
            EXPECT_EQ(t.Pai, f->GetArea());

    // A selection in the grid shows in the pane, with the spin ranges it allows.
    CXLSGridCtrl* g = doc->GetTabView()->GetCurrentGridView()->GetGridCtrl();
    g->SetSelectedRange(kit::CellRange(1, 0, 9, 2));
    EXPECT_EQ(numero(f, "Linha inicial"), 2);
    EXPECT_EQ(numero(f, "Linha final"), 10);
    EXPECT_EQ(numero(f, "Coluna inicial"), 1);
    EXPECT_EQ(numero(f, "Coluna final"), 3);
    auto* colunaFinal = static_cast<kit::PropertyGridItemNumber*>(f->GetItem(QStringLiteral("Coluna final")));
    EXPECT_EQ(colunaFinal->GetSpinMinimum(), 2);
    EXPECT_EQ(colunaFinal->GetSpinMaximum(), 3);
    if (f->subWindow())
        f->subWindow()->showMaximized();
    flush();
    quoraltest::screenshot(f, QStringLiteral("xls_window"));
    // The sheet tabs show under the grid.
    EXPECT_GT(tabs->tabBar()->height(), 0);

    // The third sheet: its number, its own name and its used range; back on the first, its
    // last selection.
    mostrarFolha(doc, 2);
    EXPECT_EQ(numero(f, "Planilha selecionada"), 3);
    EXPECT_EQ(f->GetItem(QStringLiteral("Nome da planilha"))->GetValue(), QStringLiteral("Deslocada"));
    EXPECT_EQ(numero(f, "Coluna inicial"), 3);
    EXPECT_EQ(numero(f, "Linha inicial"), 3);
    EXPECT_EQ(f->GetActiveView(), doc->GetTabView()->GetGridView(2));
    mostrarFolha(doc, 0);
    EXPECT_EQ(numero(f, "Linha final"), 10);
    EXPECT_EQ(doc->GetTabView()->pageIndex(), 0);
}

// The sample saved as .xlsx, and the same saved by an office suite as .ods and .xls, each becomes
// a model that opens.
TEST_F(WorksheetDocTest, ABlockBecomesAModelThatOpens)
{
    const QString xlsx = livro;
    for (const QString ext : {"xlsx", "ods", "xls"}) {
        SCOPED_TRACE(ext.toStdString());
        livro = dir.filePath("amostra." + ext);
        if (ext != "xlsx")
            ASSERT_EQ(python({QStringLiteral(QUORAL_FIXTURES_DIR "/spreadsheet/convert_workbook.py"), xlsx, livro}), 0);
        hash = hashOf(livro);
        CXLSDoc* doc = abrirLivro();
        ASSERT_NE(doc, nullptr);
        bloco(doc->m_pFrame, 1, 4, 1, 11, true);
        fw::FileDialogResponder files;
        const QString destino = dir.filePath("vendas_planilha_" + ext + ".vtq");
        files.answer(destino);
        int tipos = 0, folhas = 0;
        fw::ModalDialogHook hook([&](QDialog* d) {
            if (auto* t = qobject_cast<CXLSTipoVar*>(d)) {
                ++tipos;
                EXPECT_EQ(*t->m_pNomes,
                          (QStringList{QStringLiteral("Área"), QStringLiteral("Quartos"), QStringLiteral("Bairro"),
                                       QStringLiteral("Preço")}));
            } else if (qobject_cast<CPropModelSheet*>(d)) {
                ++folhas;
            }
            aceitarBloco(d);
        });
        EXPECT_TRUE(doc->DoFileSave());
        flush();
        EXPECT_EQ(tipos, 1);
        EXPECT_EQ(folhas, 1);
        ASSERT_EQ(files.calls().size(), 1u);
        EXPECT_EQ(files.calls()[0].path, dir.filePath(QStringLiteral("amostra.vtq")));
        EXPECT_EQ(files.calls()[0].filter, QStringLiteral("Modelos do Vantro (*.vtq)"));

        // The model opened in a window of its own; the worksheet window stays, its file untouched.
        CVantroDoc* modelo = nullptr;
        for (fw::Document* d : app->documents())
            if (auto* v = qobject_cast<CVantroDoc*>(d); v && v->GetPathName() == destino)
                modelo = v;
        ASSERT_NE(modelo, nullptr);
        EXPECT_EQ(hashOf(livro), hash);
        EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("amostra.vtq"))));

        CModelo m;
        CDadosModelo d(g_pXlsEngine.get());
        d.Modelo = &m;
        ASSERT_TRUE(d.LerModelo(destino.toStdString()));
        EXPECT_EQ(m.Resultados.Nd, 10);
        EXPECT_EQ(m.Resultados.NvNum, 3);
        EXPECT_EQ(m.Variaveis.Nome, (TextList{L"Área", L"Quartos", L"Bairro", L"Preço"}));
        EXPECT_EQ(m.Variaveis.Tipo(2), 2);
        EXPECT_EQ(m.Identificacao.AreaConcentracao, doc->m_pFrame->GetArea());
        EXPECT_EQ(m.Identificacao.Tipologia, doc->m_pFrame->GetTipologia());
        EXPECT_EQ(d.Linhas[3]->Valores(0), 150.0);
        EXPECT_EQ(d.Linhas[3]->Textos[0], L"Vila Nova");
        EXPECT_EQ(d.Linhas[3]->Valores(2), 390000.0);
    }
}

// A wholly empty row between the sales is no sale: whatever the workbook's kind, it stays out of
// the model and the user is told its row; an empty cell in a row with values still reads 0.
TEST_F(WorksheetDocTest, EmptyRowsStayOutOfTheModelAndAreNamed)
{
    const QString xlsx = dir.filePath(QStringLiteral("vazias.xlsx"));
    ASSERT_EQ(python({QStringLiteral(QUORAL_FIXTURES_DIR "/spreadsheet/make_fixtures.py"), QStringLiteral("vazias"), xlsx}), 0);
    for (const QString ext : {"xlsx", "ods", "xls"}) {
        SCOPED_TRACE(ext.toStdString());
        livro = dir.filePath("vazias." + ext);
        if (ext != "xlsx")
            ASSERT_EQ(python({QStringLiteral(QUORAL_FIXTURES_DIR "/spreadsheet/convert_workbook.py"), xlsx, livro}), 0);
        CXLSDoc* doc = abrirLivro();
        ASSERT_NE(doc, nullptr);
        // The pane offers the whole sheet, empty rows included.
        EXPECT_EQ(numero(doc->m_pFrame, "Linha final"), 14);
        bloco(doc->m_pFrame, 1, 4, 1, 14, true);
        fw::MessageBoxResponder boxes;
        fw::FileDialogResponder files;
        const QString destino = dir.filePath("vazias_" + ext + ".vtq");
        files.answer(destino);
        fw::ModalDialogHook hook(&WorksheetDocTest::aceitarBloco);
        EXPECT_TRUE(doc->OnSaveDocument(livro));
        flush();
        ASSERT_EQ(boxes.calls().size(), 1u);
        EXPECT_EQ(boxes.calls()[0].text, QStringLiteral("As linhas 5, 9 e 10 da planilha estão vazias e ficam fora do modelo."));

        CModelo m;
        CDadosModelo d(g_pXlsEngine.get());
        d.Modelo = &m;
        ASSERT_TRUE(d.LerModelo(destino.toStdString()));
        ASSERT_EQ(m.Resultados.Nd, 10);
        // Each model row is a sale, in the sheet's order.
        const double precos[] = {310000, 205000, 545000, 390000, 240000, 470000, 330000, 640000, 260000, 425000};
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ(d.Linhas[size_t(i)]->Valores(2), precos[i]) << i;
        EXPECT_EQ(d.Linhas[3]->Textos[0], L"Vila Nova");
        EXPECT_EQ(d.Linhas[7]->Valores(1), 0.0);  // the empty rooms cell of a sale
        EXPECT_EQ(d.Linhas[7]->Valores(0), 240.0);
    }
}

// What the user reads of the rows left out: runs of three or more as a range, a long list cut.
TEST(AvisoLinhasVazias, NamesTheRowsAsTheUserCountsThem)
{
    struct Caso {
        std::vector<int> linhas;
        const char* texto;
    };
    const Caso casos[] = {
        {{25}, "A linha 25 da planilha está vazia e fica fora do modelo."},
        {{5, 9, 10}, "As linhas 5, 9 e 10 da planilha estão vazias e ficam fora do modelo."},
        {{3, 30, 31, 32, 33}, "As linhas 3 e 30 a 33 da planilha estão vazias e ficam fora do modelo."},
        {{2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 25, 26},
         "As linhas 2, 4, 6, 8, 10, 12, 14, 16, 18, 20 e outras 4 da planilha estão vazias e ficam fora do modelo."},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(CXLSDoc::AvisoLinhasVazias(c.linhas), QString::fromUtf8(c.texto));
}

TEST_F(WorksheetDocTest, BlocksThatCannotBeAModelAreRefusedAndWriteNothing)
{
    CXLSDoc* doc = abrirLivro();
    ASSERT_NE(doc, nullptr);
    const QString insuficiente = QStringLiteral("Número insuficiente de dados e/ou variáveis!");
    struct Caso {
        int folha, c0, c1, l0, l1;
        bool nomes;
        int tipos;           // type dialogs shown (each is cancelled or accepted below)
        const char* aviso;   // part of the box shown; null when none
    };
    for (const Caso& c : {
             Caso{0, 2, 2, 1, 11, true, 0, "insuficiente"},   // one variable
             Caso{0, 1, 3, 1, 3, true, 0, "insuficiente"},    // two rows of data for three variables
             Caso{0, 1, 3, 5, 2, false, 0, "insuficiente"},   // rows the wrong way round
             Caso{0, 1, 5, 1, 11, true, 0, "insuficiente"},   // a column past the sheet's
             Caso{0, 1, 3, 1, 12, true, 0, "insuficiente"},   // a row past the sheet's
             Caso{2, 2, 5, 3, 8, false, 0, "insuficiente"},   // a column before the used range (C3:E8)
             Caso{0, 1, 3, 1, 4, true, 1, nullptr},           // as many rows as variables: asked, then cancelled
             Caso{1, 1, 3, 1, 4, true, 1, "\"muitos\""},      // a word in a numeric column
         }) {
        SCOPED_TRACE(testing::Message() << c.folha << ' ' << c.c0 << '-' << c.c1 << ' ' << c.l0 << '-' << c.l1);
        mostrarFolha(doc, c.folha);
        bloco(doc->m_pFrame, c.c0, c.c1, c.l0, c.l1, c.nomes);
        fw::MessageBoxResponder boxes;
        fw::FileDialogResponder files;
        int tipos = 0;
        fw::ModalDialogHook hook([&](QDialog* d) {
            ++tipos;
            auto* t = qobject_cast<CXLSTipoVar*>(d);
            EXPECT_NE(t, nullptr);
            // The word's sheet goes on with "Bairro" as text; the other is cancelled.
            if (t && c.folha == 1) {
                (*t->m_pTipos)(0, 2) = 0;
                (*t->m_pTipos)(1, 2) = 1;
                d->accept();
            } else {
                d->reject();
            }
        });
        EXPECT_FALSE(doc->OnSaveDocument(livro));
        flush();
        EXPECT_EQ(tipos, c.tipos);
        EXPECT_TRUE(files.calls().empty());
        if (c.aviso) {
            ASSERT_EQ(boxes.calls().size(), 1u);
            const QString texto = boxes.calls()[0].text;
            EXPECT_TRUE(texto.contains(QString::fromUtf8(c.aviso))) << texto.toStdString();
            if (QByteArray(c.aviso) == "insuficiente")
                EXPECT_EQ(texto, insuficiente);
            else
                EXPECT_TRUE(texto.contains(QStringLiteral("\"Erros\""))) << texto.toStdString();
        } else {
            EXPECT_TRUE(boxes.calls().empty());
        }
    }
    EXPECT_EQ(hashOf(livro), hash);
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("*.vtq")}), QStringList());
}

// Every workbook of the office suite's corpus (named ranges, print ranges, charts, notes, filters,
// hidden and protected sheets, pictures, links, merges, rich text, quoted sheet names, cells in the
// last column and row, every kind of formula, links to another file, a text past the longest a cell
// holds, a hidden first sheet; each as .ods, .xlsx and .xls; and workbooks of a spreadsheet library)
// opens in the window on its first shown sheet, one tab per sheet under its own name, and reaches a
// model cell for cell as the suite's CSV of the sheet has it. A text cut to what a cell holds is
// told by its sheet and cell; a workbook saved under a password is refused as protected.
TEST_F(WorksheetDocTest, TheOfficeSuitesWorkbooksReachAModelCellForCell)
{
    const auto corpus = officecorpus::workbooks();
    ASSERT_GE(corpus.size(), 40u);
    const auto held = [](const std::string& text) { return officecorpus::firstUnits(text, officecorpus::kCellTextUnits); };
    for (const officecorpus::Workbook& book : corpus) {
        SCOPED_TRACE(book.name);
        livro = QString::fromStdString(book.file);
        const QString nome = QDir::toNativeSeparators(livro);
        fw::MessageBoxResponder boxes;
        CXLSDoc* doc = abrirLivro();
        if (!book.password.empty()) {
            EXPECT_EQ(doc, nullptr);
            ASSERT_EQ(boxes.calls().size(), 1u);
            const QString texto = boxes.calls()[0].text;
            EXPECT_TRUE(texto.startsWith(QStringLiteral("Não foi possível ler o arquivo \"%1\" como planilha.").arg(nome)))
                << texto.toStdString();
            EXPECT_TRUE(texto.contains(QStringLiteral("está protegida por senha"))) << texto.toStdString();
            EXPECT_FALSE(texto.contains(QStringLiteral("danificad"))) << texto.toStdString();
            continue;
        }
        ASSERT_NE(doc, nullptr) << (boxes.calls().empty() ? std::string() : boxes.calls()[0].text.toStdString());
        // The texts the engine cut: told in one box, each by its sheet and cell.
        QStringList cortadas;
        for (const officecorpus::Sheet& csv : book.sheets)
            for (int r = 1; r <= int(csv.rows.size()); ++r)
                for (int c = 1; c <= int(csv.rows[size_t(r - 1)].size()); ++c)
                    if (csv.at(r, c).quoted && held(csv.at(r, c).text) != csv.at(r, c).text)
                        cortadas << QStringLiteral("%1 da planilha \"%2\"")
                                        .arg(QString::fromStdString(officecorpus::cellName(r, c)), QString::fromStdString(csv.name));
        if (cortadas.isEmpty()) {
            EXPECT_TRUE(boxes.calls().empty()) << boxes.calls()[0].text.toStdString();
        } else {
            ASSERT_EQ(boxes.calls().size(), 1u);
            const fw::MessageBoxCall& aviso = boxes.calls()[0];
            EXPECT_TRUE(aviso.text.startsWith(QStringLiteral("O arquivo \"%1\" foi aberto, mas ").arg(nome))) << aviso.text.toStdString();
            for (const QString& onde : cortadas)
                EXPECT_TRUE(aviso.text.contains(onde)) << aviso.text.toStdString() << " / " << onde.toStdString();
            EXPECT_EQ(aviso.icon(), fw::MB_ICONINFORMATION);
        }
        EXPECT_EQ(doc->m_pFrame->GetPaneManager()->FindPane(CXLSFrame::ID_PANE)->GetTitle(),
                  book.name.ends_with(".ods") ? QStringLiteral("Planilha OpenDocument") : QStringLiteral("Planilha do Excel"));
        kit::SheetTabs* tabs = doc->GetTabView()->GetTabCtrl();
        ASSERT_EQ(tabs->GetItemCount(), int(book.sheets.size()));
        // The window opens on the first sheet the suite shows.
        const auto mostrada = std::find_if(book.sheets.begin(), book.sheets.end(), [](const auto& p) { return !p.hidden; });
        const int primeira = mostrada == book.sheets.end() ? 0 : int(mostrada - book.sheets.begin());
        EXPECT_EQ(tabs->GetCurSel(), primeira);
        EXPECT_EQ(numero(doc->m_pFrame, "Planilha selecionada"), primeira + 1);
        if (book.name == "nomes_de_planilhas.ods" || book.name == "extremos.xlsx" || book.name == "oculta_primeira.xlsx") {
            if (doc->m_pFrame->subWindow())
                doc->m_pFrame->subWindow()->showMaximized();
            flush();
            quoraltest::screenshot(doc->m_pFrame, QString::fromStdString("xls_window_" + book.name));
        }
        for (int i = 0; i < int(book.sheets.size()); ++i) {
            const officecorpus::Sheet& csv = book.sheets[size_t(i)];
            SCOPED_TRACE(csv.name);
            EXPECT_EQ(tabs->GetItemText(i), QStringLiteral("Plan%1").arg(i + 1));
            CXLSGridCtrl* g = doc->GetTabView()->GetGridView(i)->GetGridCtrl();
            const int linhas = int(csv.rows.size()), colunas = csv.width();
            // What the grid shows, and nothing beyond what the suite exports.
            for (int r = 1; r <= std::max(linhas, g->GetRowCount()); ++r)
                for (int c = 1; c <= std::max(colunas, g->GetColumnCount()); ++c) {
                    const officecorpus::Field& field = csv.at(r, c);
                    const QVariant v = g->ValorCelula(r, c);
                    if (field.empty())
                        EXPECT_FALSE(v.isValid()) << officecorpus::cellName(r, c) << ": " << v.toString().toStdString();
                    else if (field.quoted)
                        EXPECT_EQ(v.toString().toStdString(), held(field.text)) << officecorpus::cellName(r, c);
                    else
                        EXPECT_EQ(v.toDouble(), field.number()) << officecorpus::cellName(r, c);
                }
            // The sheet as the sample of a model of text variables, one per column: the texts the
            // model takes, numbers in the display notation.
            if (linhas < 1 || colunas < 1 || colunas > 64 || linhas > 1000)
                continue;  // the last column and the last row: no model has such a sample
            g->m_tipos = Eigen::MatrixXi::Zero(2, std::max<Eigen::Index>(g->m_tipos.cols(), colunas));
            g->m_tipos.row(1).setOnes();
            CModelo m;
            CDadosModelo d(g_pXlsEngine.get());
            d.Modelo = &m;
            m.Inicializar(colunas, 0, linhas, 1, 1);
            ASSERT_EQ(g->CriarVariaveis(&m, false, 1, 1), colunas);
            d.Inicializar(&m, true, true);
            ASSERT_TRUE(g->CopiarDados(&d, false, 1, 1));
            for (int r = 1; r <= linhas; ++r)
                for (int c = 1; c <= colunas; ++c) {
                    const officecorpus::Field& field = csv.at(r, c);
                    const QString texto = QString::fromStdWString(d.Linhas[size_t(r - 1)]->Textos[size_t(c - 1)]);
                    if (!field.quoted && !field.empty()) {
                        const std::optional<double> n = fw::parseNumber(texto);
                        ASSERT_TRUE(n) << officecorpus::cellName(r, c) << ": " << texto.toStdString();
                        EXPECT_EQ(*n, field.number()) << officecorpus::cellName(r, c);
                    } else {
                        EXPECT_EQ(texto.toStdString(), held(field.text)) << officecorpus::cellName(r, c);
                    }
                }
        }
        doc->OnCloseDocument();
        flush();
    }
}

TEST(WorksheetDocName, ModelNameProposedFromTheWorkbook)
{
    struct Caso {
        const char* de;
        const char* para;
    };
    for (const Caso& c : {Caso{"/dados/amostra.xls", "/dados/amostra.vtq"}, Caso{"amostra.xlsx", "amostra.vtq"},
                          Caso{"amostra.VTQ", "amostra.VTQ"}, Caso{"amostra", "amostra"},
                          Caso{"/dados.2024/amostra", "/dados.2024/amostra"}})
        EXPECT_EQ(CXLSDoc::PropostaNomeModelo(QString::fromUtf8(c.de)), QString::fromUtf8(c.para)) << c.de;
}

// A file that is no workbook opens no window: the box names the file, says it could not be
// read as a workbook and gives the engine's reason.
TEST_F(WorksheetDocTest, AFileThatIsNoWorkbookIsNamedWithTheReason)
{
    QRandomGenerator gerador(33);
    auto aleatorio = [&](const QString& nome) {
        QByteArray bytes(4096, Qt::Uninitialized);
        for (char& b : bytes)
            b = char(gerador.bounded(256));
        const QString p = dir.filePath(nome);
        QFile f(p);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return p;
    };
    const QString zip = dir.filePath(QStringLiteral("falso.xlsx"));
    ASSERT_EQ(python({QStringLiteral("-c"),
                      QStringLiteral("import sys, zipfile; z = zipfile.ZipFile(sys.argv[1], 'w'); "
                                     "z.writestr('leia-me.txt', 'nada aqui'); z.close()"),
                      zip}),
              0);
    for (const QString& p : {aleatorio(QStringLiteral("aleatorio.xlsx")), zip, aleatorio(QStringLiteral("aleatorio.xls"))}) {
        SCOPED_TRACE(p.toStdString());
        boxes.clear();
        EXPECT_EQ(xls->OpenDocumentFile(p, false, true), nullptr);
        flush();
        const QString inicio =
            QStringLiteral("Não foi possível ler o arquivo \"%1\" como planilha.\n\nMotivo: ").arg(QDir::toNativeSeparators(p));
        bool visto = false;
        for (const fw::MessageBoxCall& c : boxes.calls()) {
            EXPECT_FALSE(c.text.contains(QStringLiteral("review your code"))) << c.text.toStdString();
            if (c.text.startsWith(inicio)) {
                visto = true;
                EXPECT_GT(c.text.size(), inicio.size()) << c.text.toStdString(); // the reason
            }
        }
        EXPECT_TRUE(visto);
    }
}

TEST_F(WorksheetDocTest, SiblingConversionsShowTheImportDialog)
{
    ASSERT_EQ(python({QStringLiteral(QUORAL_REPORTS_TEST_DIR "/irmaos.py"), QStringLiteral("fixtures"), dir.path()}), 0);
    RegistrarDialogoImportacaoIrmao();
    fw::MessageBoxResponder boxes;
    boxes.answer(fw::IDYES);
    fw::FileDialogResponder files;
    int vistos = 0;
    fw::ModalDialogHook hook([&](QDialog* d) {
        ++vistos;
        auto* dlg = qobject_cast<CMlkImportSettingsDialog*>(d);
        EXPECT_NE(dlg, nullptr);
        if (dlg)
            EXPECT_FALSE(dlg->GetGrade()->FindItem(QStringLiteral("Número de variáveis"))->GetValue().isEmpty());
        d->reject();
    });
    CModelo m;
    CDadosModelo dados(g_pXlsEngine.get());
    QString convertido;
    const bool ok = ConverterModeloExterno(&m, &dados, dir.filePath(QStringLiteral("casa.mlk")), &convertido);
    DefinirDialogoImportacaoIrmao({});
    EXPECT_FALSE(ok);
    EXPECT_EQ(vistos, 1);
    EXPECT_TRUE(files.calls().empty());
}

TEST_F(WorksheetDocTest, AModelOpenUnderTheChosenNameIsNotWrittenOver)
{
    CVantroDoc* aberto = abrir(escrever(QStringLiteral("vendas.vtq")));
    ASSERT_NE(aberto, nullptr);
    const QByteArray antes = hashOf(aberto->GetPathName());
    CXLSDoc* doc = abrirLivro();
    ASSERT_NE(doc, nullptr);
    bloco(doc->m_pFrame, 1, 4, 1, 11, true);
    fw::FileDialogResponder files;
    files.answer(aberto->GetPathName());
    fw::ModalDialogHook hook(&aceitarBloco);
    boxes.clear();
    EXPECT_FALSE(doc->DoFileSave());
    flush();
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].text,
              QStringLiteral("O modelo \"vendas.vtq\" está aberto. Feche-o antes de gravar outro modelo com o mesmo nome."));
    EXPECT_EQ(hashOf(aberto->GetPathName()), antes);
    int modelos = 0;
    for (fw::Document* d : app->documents())
        modelos += qobject_cast<CVantroDoc*>(d) ? 1 : 0;
    EXPECT_EQ(modelos, 1);
}

}  // namespace

namespace {

class WorksheetDatasTest : public WorksheetDocTest {
protected:
    void SetUp() override
    {
        WorksheetDocTest::SetUp();
        // Thirty sales with their dates under a row of names: 31 rows.
        livro = dir.filePath(QStringLiteral("datas.xlsx"));
        ASSERT_EQ(python({QStringLiteral(QUORAL_FIXTURES_DIR "/spreadsheet/make_fixtures.py"), QStringLiteral("datas"), livro}),
                  0);
    }
};

} // namespace

// A date column shows its dates, not the day numbers the sheet keeps. Made a numeric variable it
// becomes those day numbers only after the user is told and agrees; as text it keeps the dates.
TEST_F(WorksheetDatasTest, DatesShowAsDatesAndBecomeDayNumbersOnlyWhenTheUserIsTold)
{
    CXLSDoc* doc = abrirLivro();
    ASSERT_NE(doc, nullptr);
    CXLSGridCtrl* g = doc->GetTabView()->GetCurrentGridView()->GetGridCtrl();
    EXPECT_EQ(g->GetItemText(1, 1), QStringLiteral("15/01/2023"));
    EXPECT_EQ(g->GetItemText(30, 1), QStringLiteral("06/08/2023"));
    EXPECT_EQ(g->GetItemText(1, 0).left(5), QStringLiteral("120,5")) << "numbers stay numbers";
    EXPECT_EQ(g->GetItemText(0, 1), QStringLiteral("Data da venda"));
    if (doc->m_pFrame->subWindow())
        doc->m_pFrame->subWindow()->showMaximized();
    flush();
    quoraltest::screenshot(doc->m_pFrame, QStringLiteral("xls_datas"));

    struct Caso {
        const char* nome;
        bool texto;      // "Data da venda" chosen as text
        int resposta;    // the answer to the question about the dates (0: none asked)
        bool criado;
    };
    for (const Caso& c : {Caso{"numeric, the user goes back", false, fw::IDNO, false},
                          Caso{"numeric, the user agrees", false, fw::IDYES, true},
                          Caso{"text", true, 0, true}}) {
        SCOPED_TRACE(c.nome);
        bloco(doc->m_pFrame, 1, 4, 1, 31, true);
        fw::MessageBoxResponder boxes;
        if (c.resposta)
            boxes.answer(c.resposta);
        fw::FileDialogResponder files;
        const QString destino = dir.filePath(QStringLiteral("datas_%1.vtq").arg(c.texto ? u't' : u'n'));
        files.answer(destino);
        bool voltou = false;
        fw::ModalDialogHook hook([&](QDialog* d) {
            if (auto* t = qobject_cast<CXLSTipoVar*>(d)) {
                // The date column's item says what its dates become.
                EXPECT_TRUE(t->GetItens()[1]->GetTooltip().contains(QStringLiteral("30/12/1899")));
                EXPECT_TRUE(t->GetItens()[0]->GetTooltip().isEmpty());
                t->GetItens()[1]->SetCurrentIndex(c.texto ? CXLSTipoVar::Texto : CXLSTipoVar::Numerica);
                emit t->GetGrade()->valueChanged(t->GetItens()[1]);
                qobject_cast<QPushButton*>(t->GetDlgItem(fw::IDOK))->click();
                voltou = t->isVisible();
                if (voltou)
                    t->reject();
            } else {
                d->accept();
            }
        });
        EXPECT_EQ(doc->DoFileSave(), c.criado);
        flush();
        if (c.resposta) {
            ASSERT_FALSE(boxes.calls().empty());
            EXPECT_EQ(boxes.calls()[0].text.left(95),
                      QStringLiteral("A coluna \"Data da venda\" contém datas e será uma variável numérica: cada data valerá o "
                                     "número de dias").left(95));
        } else {
            EXPECT_TRUE(boxes.calls().empty());
        }
        EXPECT_EQ(voltou, !c.criado);
        if (!c.criado) {
            EXPECT_FALSE(QFileInfo::exists(destino));
            continue;
        }
        CModelo m;
        CDadosModelo d(g_pXlsEngine.get());
        d.Modelo = &m;
        ASSERT_TRUE(d.LerModelo(destino.toStdString()));
        ASSERT_EQ(m.Resultados.Nd, 30);
        if (c.texto) {
            EXPECT_EQ(m.Variaveis.Tipo(1), 2);
            EXPECT_EQ(d.Linhas[0]->Textos[0], L"15/01/2023");
        } else {
            EXPECT_EQ(m.Variaveis.Tipo(1), 1);
            EXPECT_EQ(d.Linhas[0]->Valores(1), 44941.0);
            EXPECT_EQ(d.Linhas[29]->Valores(1), 44941.0 + 7 * 29);
        }
    }
}

// With one cell selected, a block typed beyond the selection stands, up to the sheet's last row;
// the arrows keep to the selection.
TEST_F(WorksheetDatasTest, ABlockTypedBeyondTheSelectionStands)
{
    fw::MessageBoxResponder boxes;
    CXLSDoc* doc = abrirLivro();
    ASSERT_NE(doc, nullptr);
    CXLSFrame* f = doc->m_pFrame;
    kit::PropertyGrid* pane = f->CriarGradePropriedades();
    CXLSSelection sel = f->GetSelecao();
    sel.nLinhaInicial = sel.nLinhaFinal = 1;
    sel.nColunaInicial = 1;
    sel.nColunaFinal = 2;
    f->SetSelection(sel);
    auto* item = static_cast<kit::PropertyGridItemNumber*>(f->GetItem(QStringLiteral("Linha final")));
    auto editar = [&] {
        pane->window()->activateWindow();
        QApplication::setActiveWindow(pane->window());
        item->StartEdit();
        return pane->findChild<QSpinBox*>();
    };
    QSpinBox* spin = editar();
    ASSERT_NE(spin, nullptr);
    spin->selectAll();
    QTest::keyClicks(spin, QStringLiteral("21"));
    QTest::keyClick(spin, Qt::Key_Return);
    flush();
    EXPECT_TRUE(boxes.calls().empty()) << boxes.calls().front().text.toStdString();
    EXPECT_EQ(numero(f, "Linha final"), 21);
    // Past the sheet's last row the number is refused by name.
    spin = editar();
    ASSERT_NE(spin, nullptr);
    spin->selectAll();
    QTest::keyClicks(spin, QStringLiteral("32"));
    QTest::keyClick(spin, Qt::Key_Return);
    flush();
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_TRUE(boxes.calls()[0].text.contains(QStringLiteral("(de 1 a 31)"))) << boxes.calls()[0].text.toStdString();
    EXPECT_EQ(numero(f, "Linha final"), 21);
    // The arrows move within the selection's rows.
    f->SetSelection(sel);
    spin = editar();
    ASSERT_NE(spin, nullptr);
    QTest::keyClick(spin, Qt::Key_Up);
    QTest::keyClick(spin, Qt::Key_Up);
    EXPECT_EQ(spin->value(), 1);
}

// Every range control of the model windows takes whole numbers typed in every style within its
// range, and refuses any other with a message naming the field and its limits: the four numbers
// of the worksheet pane (typing 500 into "Linha final" of this 31-row sheet never leaves 5), the
// decimals of the model's variables, and the counts of the network dialogs.
TEST_F(WorksheetDatasTest, EveryRangeControlTakesTheTypedNumberOrRefusesItByName)
{
    fw::MessageBoxResponder boxes;
    CXLSDoc* doc = abrirLivro();
    ASSERT_NE(doc, nullptr);
    CXLSFrame* f = doc->m_pFrame;
    kit::PropertyGrid* pane = f->CriarGradePropriedades();
    EXPECT_EQ(numero(f, "Linha final"), 31);
    for (const char* caption : {"Coluna inicial", "Coluna final", "Linha inicial", "Linha final"}) {
        auto* item = static_cast<kit::PropertyGridItemNumber*>(f->GetItem(QString::fromUtf8(caption)));
        const spintyping::Target alvo{std::string("pane: ") + caption, QString::fromUtf8(caption),
                                      [item, pane](int held) {
                                          item->SetNumber(held);
                                          pane->window()->activateWindow();
                                          QApplication::setActiveWindow(pane->window());
                                          item->StartEdit();
                                          return pane->findChild<QSpinBox*>();
                                      },
                                      [](QSpinBox* s) { QTest::keyClick(s, Qt::Key_Return); },
                                      [item] { return int(item->GetNumber()); }};
        spintyping::typeEveryValue(alvo, boxes);
    }

    // The decimals of a variable, on the types page of the sheet the worksheet's save opens.
    bloco(f, 1, 4, 1, 31, true);
    bool visto = false;
    fw::ModalDialogHook hook([&](QDialog* d) {
        if (auto* folha = qobject_cast<CPropModelSheet*>(d)) {
            visto = true;
            folha->SetActivePage(2);
            CPropTipoVariaveis* tipos = folha->GetPaginaTipos();
            tipos->Propriedade(0)->Select();
            QSpinBox* decimais = tipos->GetDecimais();
            const spintyping::Target alvo{"types page: Casas Decimais", QStringLiteral("Casas Decimais"),
                                          [decimais, folha](int held) {
                                              decimais->setValue(held);
                                              QApplication::setActiveWindow(folha);
                                              decimais->setFocus();
                                              return decimais;
                                          },
                                          [](QSpinBox* s) { QTest::keyClick(s, Qt::Key_Tab); },
                                          [decimais] { return decimais->value(); }};
            spintyping::typeEveryValue(alvo, boxes);
            d->reject();
        } else if (auto* t = qobject_cast<CXLSTipoVar*>(d)) {
            t->GetItens()[1]->SetCurrentIndex(CXLSTipoVar::Texto);
            emit t->GetGrade()->valueChanged(t->GetItens()[1]);
            t->accept();
        } else {
            d->reject();
        }
    });
    EXPECT_FALSE(doc->DoFileSave());
    flush();
    EXPECT_TRUE(visto);

    // The counts of the network dialogs.
    CModelo modelo;
    CTreinamentoRNADlg treino(modelo);
    treino.Create();
    CBagginDlg bagging;
    bagging.Create();
    CPruneDlg poda;
    poda.Create();
    const struct {
        const char* nome;
        QDialog* dialogo;
        QSpinBox* caixa;
        const char* campo;
    } contagens[] = {
        {"neurons", &treino, treino.m_spinNeuronios, "Neurônios na camada intermediária"},
        {"networks", &bagging, bagging.Redes(), "Número de RNA para treinamento"},
        {"iterations", &poda, static_cast<QSpinBox*>(poda.GetDlgItem(6380)), "Iterações"},
        {"percentage", &poda, static_cast<QSpinBox*>(poda.GetDlgItem(6381)), "Percentual"},
    };
    for (const auto& c : contagens) {
        ASSERT_NE(c.caixa, nullptr) << c.nome;
        c.dialogo->show();
        const spintyping::Target alvo{c.nome, QString::fromUtf8(c.campo),
                                      [&c](int held) {
                                          c.caixa->setValue(held);
                                          QApplication::setActiveWindow(c.dialogo);
                                          c.caixa->setEnabled(true);
                                          c.caixa->setFocus();
                                          return c.caixa;
                                      },
                                      // Enter would also press the dialog's default button, whose
                                      // own checks speak of the other fields: the box is left by Tab.
                                      [](QSpinBox* s) { QTest::keyClick(s, Qt::Key_Tab); },
                                      [&c] { return c.caixa->value(); }};
        spintyping::typeEveryValue(alvo, boxes);
        c.dialogo->hide();
    }
}
