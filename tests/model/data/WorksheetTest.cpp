// The worksheet grid and the column-kind dialog on a workbook made by the fixture script: how a
// worksheet is shown, how a block becomes the variables and rows of a model (written and read
// again through the core), and the cells a numeric column refuses.

#include "model/data/DataIds.h"
#include "model/data/XLSGridCtrl.h"
#include "model/data/XLSTipoVar.h"

#include "ModelDocFixture.h"
#include "framework/Dialog.h"
#include "framework/Numbers.h"
#include "model/DadosModelo.h"
#include "support/Screenshot.h"
#include "widgets/PropertyGrid.h"
#include "widgets/PropertyGridItem.h"
#include "support/Prazo.h"

#include <QComboBox>
#include <QHeaderView>
#include <QProcess>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

class ModelDataWorksheet : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_dir = new QTemporaryDir;
        s_path = s_dir->filePath(QStringLiteral("amostra.xlsx"));
        QProcess p;
        p.start(QStringLiteral("/usr/bin/python3"),
                {QStringLiteral(QUORAL_FIXTURES_DIR "/spreadsheet/make_fixtures.py"), QStringLiteral("amostra"), s_path});
        p.waitForFinished(quoraltest::limiteMs(15000));
        ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    }
    static void TearDownTestSuite()
    {
        delete s_dir;
        s_dir = nullptr;
    }

    void SetUp() override
    {
        modeldata::RegistrarTextosDados();
        engine = modeltest::motorTeste();
        ASSERT_TRUE(engine);
        workbook = engine->Open(s_path.toStdString());
    }

    // A grid showing the named sheet.
    std::unique_ptr<CXLSGridCtrl> grade(const char* folha)
    {
        auto g = std::make_unique<CXLSGridCtrl>();
        g->resize(600, 400);
        g->SetWorksheet(workbook->WorksheetByName(folha).get());
        return g;
    }
    static void marcarTexto(CXLSGridCtrl& g, int coluna)
    {
        g.m_tipos(0, coluna - 1) = 0;
        g.m_tipos(1, coluna - 1) = 1;
    }

    // A model of the block: variables and rows, as the worksheet window builds it.
    struct Convertido {
        CModelo m;
        std::unique_ptr<CDadosModelo> d;
    };
    std::unique_ptr<Convertido> converter(CXLSGridCtrl& g, bool nomes, int l0, int l1, int c0, int c1,
                                          bool* copiou = nullptr, QString* erro = nullptr)
    {
        auto r = std::make_unique<Convertido>();
        const int nv = c1 - c0 + 1;
        int numericas = 0;
        for (int c = c0; c <= c1; ++c)
            numericas += g.ColunaTexto(c) ? 0 : 1;
        r->m.Inicializar(nv, numericas, nomes ? l1 - l0 : l1 - l0 + 1, 1, 100);
        EXPECT_EQ(g.CriarVariaveis(&r->m, nomes, l0, c0), nv);
        r->d = std::make_unique<CDadosModelo>(engine.get());
        r->d->Modelo = &r->m;
        r->d->Inicializar(&r->m, true, true);
        const bool ok = g.CopiarDados(r->d.get(), nomes, l0, c0, erro);
        if (copiou)
            *copiou = ok;
        return r;
    }

    static inline QTemporaryDir* s_dir = nullptr;
    static inline QString s_path;
    SpreadsheetEnginePtr engine;
    SpreadsheetWorkbookPtr workbook;
};

TEST_F(ModelDataWorksheet, ShowsTheUsedRangeReadOnly)
{
    struct Caso {
        const char* folha;
        int colunas, linhas, primeiraColuna, primeiraLinha;
    };
    // The columns run from 1 to the last used one, whatever column the used range starts at.
    for (const Caso& c : {Caso{"Vendas", 4, 11, 1, 1}, Caso{"Deslocada", 5, 8, 3, 3}}) {
        SCOPED_TRACE(c.folha);
        auto g = grade(c.folha);
        ASSERT_EQ(g->GetColumnCount(), c.colunas);
        for (int k = 0; k < c.colunas; ++k)
            EXPECT_EQ(g->GetColumnHeading(k), QStringLiteral("Col %1").arg(k + 1));
        EXPECT_EQ(g->GetRowCount(), c.linhas);
        const CXLSSelection& s = g->m_selecao;
        EXPECT_EQ(s.nColunaInicial, c.primeiraColuna);
        EXPECT_EQ(g->m_nPrimeiraColunaUsada, c.primeiraColuna);
        EXPECT_EQ(g->m_nPrimeiraLinhaUsada, c.primeiraLinha);
        EXPECT_EQ(s.nColunaFinal, c.colunas);
        EXPECT_EQ(s.nColunas, c.colunas);
        EXPECT_EQ(s.nLinhaInicial, c.primeiraLinha);
        EXPECT_EQ(s.nLinhaFinal, c.linhas);
        EXPECT_EQ(s.nTotalPlanilhas, 3);
        EXPECT_EQ(s.varNomePlanilha, QString::fromUtf8(c.folha));
        EXPECT_TRUE(s.bPrimeiraLinha);
        EXPECT_EQ(g->m_tipos, Eigen::MatrixXi::Zero(2, c.colunas));
        EXPECT_TRUE(g->IsReadOnly());
    }
    auto g = grade("Vendas");
    // Whole numbers show no decimals, other numbers six, texts as they are.
    EXPECT_EQ(g->GetItemText(0, 0), QStringLiteral("Área"));
    EXPECT_EQ(g->GetItemText(1, 0), QStringLiteral("120,500000"));
    EXPECT_EQ(g->GetItemText(1, 1), QStringLiteral("3"));
    EXPECT_EQ(g->GetItemText(1, 2), QStringLiteral("Centro"));
    EXPECT_EQ(g->GetItemText(1, 3), QStringLiteral("310.000"));
    // Texts keep to the left of their cells, numbers to the right.
    const auto alinhamento = [&](int row, int column) {
        return Qt::Alignment(g->model()->index(row, column).data(Qt::TextAlignmentRole).toInt()) & Qt::AlignHorizontal_Mask;
    };
    EXPECT_EQ(alinhamento(1, 2), Qt::AlignLeft);
    EXPECT_EQ(alinhamento(1, 1), Qt::AlignRight);

    // Another sheet resets the kinds; a sheet of one row shows its columns and no rows.
    marcarTexto(*g, 3);
    auto folha = workbook->AddWorksheet("Curta");
    folha->PutText(1, 1, "só");
    folha->PutReal(1, 2, 2.5);
    EXPECT_FALSE(g->SetWorksheet(folha.get()));
    EXPECT_EQ(g->GetColumnCount(), 2);
    EXPECT_EQ(g->GetRowCount(), 0);
    EXPECT_EQ(g->m_tipos, Eigen::MatrixXi::Zero(2, 2));
}

// A sheet that reaches the last column (a row formatted to its end is common) gets its 16 384
// columns in one insertion, which the header takes as one change.
TEST_F(ModelDataWorksheet, ASheetToTheLastColumnGetsItsColumnsInOneStep)
{
    auto folha = workbook->AddWorksheet("Larga");
    folha->PutText(1, 1, "início");
    folha->PutReal(2, 16384, 7.5);
    CXLSGridCtrl g;
    g.resize(600, 400);
    g.SetWorksheet(workbook->WorksheetByName("Vendas").get());
    QSignalSpy inseridas(g.model(), &QAbstractItemModel::columnsInserted);
    QSignalSpy contagem(g.horizontalHeader(), &QHeaderView::sectionCountChanged);
    ASSERT_TRUE(g.SetWorksheet(folha.get()));
    EXPECT_EQ(inseridas.count(), 1);
    // The header saw the old columns go and the new ones come, with no count in between.
    int inteiras = 0;
    for (const QList<QVariant>& mudanca : contagem) {
        EXPECT_TRUE(mudanca.at(1).toInt() == 0 || mudanca.at(1).toInt() == 16384) << mudanca.at(1).toInt();
        inteiras += mudanca.at(1).toInt() == 16384;
    }
    EXPECT_EQ(inteiras, 1);
    ASSERT_EQ(g.GetColumnCount(), 16384);
    EXPECT_EQ(g.GetRowCount(), 2);
    EXPECT_EQ(g.GetColumnHeading(16383), QStringLiteral("Col 16384"));
    EXPECT_EQ(g.GetColumnWidth(0), 80);
    EXPECT_EQ(g.GetColumnWidth(16383), 80);
    EXPECT_EQ(g.GetItemText(1, 16383), QStringLiteral("7,500000"));
    EXPECT_EQ(g.m_tipos.cols(), 16384);
}

TEST_F(ModelDataWorksheet, BlockBecomesTheVariablesAndRowsOfAModel)
{
    auto g = grade("Vendas");
    marcarTexto(*g, 3);

    // Names from the first row: 10 rows from row 2.
    auto r = converter(*g, true, 1, 11, 1, 4);
    const CModeloVariaveis& v = r->m.Variaveis;
    EXPECT_EQ(v.Nome, (TextList{L"Área", L"Quartos", L"Bairro", L"Preço"}));
    struct Atributos {
        int tipo, classificacao, crescimento, largura, reserva;
    };
    const Atributos numerica{1, 1, 0, 120, 120}, texto{2, 8, 1, -1, -1};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const Atributos& a = i == 2 ? texto : numerica;
        EXPECT_EQ(v.Tipo(i), a.tipo);
        EXPECT_EQ(v.Classificacao(i), a.classificacao);
        EXPECT_EQ(v.Crescimento(i), a.crescimento);
        EXPECT_EQ(v.LarguraColuna(i), a.largura);
        EXPECT_EQ(v.Reserva(i), a.reserva);
        EXPECT_EQ(v.Decimais(i), 2);
        EXPECT_EQ(v.Continua(i), 1);
        EXPECT_EQ(v.Habilitada(i), 1);
        EXPECT_EQ(v.VarVinculada(i), -1);  // no link, not "variable 0"
        EXPECT_EQ(v.TransformacaoRL(i), 0);
    }

    // Written and read again through the core.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("vendas.vtq"));
    ASSERT_TRUE(r->d->SalvarModelo(path.toStdString(), true));
    CModelo m;
    CDadosModelo d(engine.get());
    d.Modelo = &m;
    ASSERT_TRUE(d.LerModelo(path.toStdString()));
    EXPECT_EQ(m.Resultados.Nd, 10);
    EXPECT_EQ(m.Resultados.NvNum, 3);
    EXPECT_EQ(m.Variaveis.Nome[1], L"Quartos");
    ASSERT_EQ(d.Linhas.size(), 10u);
    EXPECT_EQ(d.Linhas[0]->Valores(0), 120.5);
    EXPECT_EQ(d.Linhas[0]->Valores(1), 3.0);
    EXPECT_EQ(d.Linhas[0]->Valores(2), 310000.0);
    EXPECT_EQ(d.Linhas[0]->Textos[0], L"Centro");
    EXPECT_EQ(d.Linhas[9]->Valores(0), 165.5);
    EXPECT_EQ(d.Linhas[9]->Textos[0], L"Centro");

    // Without the names row: the columns' captions, every selected row is data, and numbers
    // copied into a text variable are written as the user reads them.
    auto g2 = grade("Vendas");
    marcarTexto(*g2, 2);
    marcarTexto(*g2, 3);
    bool copiou = false;
    r = converter(*g2, false, 2, 11, 1, 3, &copiou);
    EXPECT_TRUE(copiou);
    EXPECT_EQ(r->m.Variaveis.Nome, (TextList{L"Col 1", L"Col 2", L"Col 3"}));
    ASSERT_EQ(r->d->Linhas.size(), 10u);
    EXPECT_EQ(r->d->Linhas[0]->Valores(0), 120.5);
    EXPECT_EQ(r->d->Linhas[0]->Textos, (TextList{L"3", L"Centro"}));
    marcarTexto(*g2, 1);
    r = converter(*g2, false, 2, 11, 1, 4);
    EXPECT_EQ(r->d->Linhas[2]->Textos[0], L"210,25");
    EXPECT_EQ(r->d->Linhas[0]->Valores(0), 310000.0);

    // Variables the property sheet moved keep their columns; one it added has none and reads 0.
    CModelo m3;
    m3.Inicializar(3, 3, 10, 1, 100);
    CDadosModelo d3(engine.get());
    d3.Modelo = &m3;
    d3.Inicializar(&m3, true, true);
    ASSERT_TRUE(grade("Vendas")->CopiarDados(&d3, true, 1, std::vector<int>{4, 0, 1}));
    EXPECT_EQ(d3.Linhas[0]->Valores, Eigen::Vector3d(310000.0, 0.0, 120.5));
}

TEST_F(ModelDataWorksheet, ANumericColumnRefusesAWordAndTakesAnEmptyCellAsZero)
{
    auto g = grade("Erros");
    marcarTexto(*g, 3);
    const std::optional<QString> aviso = g->ConferirNumeros(true, 1, 4, 1, 4);
    ASSERT_TRUE(aviso);
    for (const char* parte : {"\"Erros\"", "linha 2", "coluna 2", "\"muitos\""})
        EXPECT_TRUE(aviso->contains(QString::fromUtf8(parte))) << aviso->toStdString();

    bool copiou = true;
    QString erro;
    auto r = converter(*g, true, 1, 4, 1, 4, &copiou, &erro);
    EXPECT_FALSE(copiou);
    EXPECT_EQ(erro, *aviso);
    // Nothing was written into the rows.
    EXPECT_EQ(r->d->Linhas[0]->Valores, Eigen::VectorXd::Zero(3));
    EXPECT_EQ(r->d->Linhas[0]->Textos[0], L"");

    // With the word's column a text column, the block converts; the empty cell reads 0.
    marcarTexto(*g, 2);
    EXPECT_FALSE(g->ConferirNumeros(true, 1, 4, 1, 4));
    r = converter(*g, true, 1, 4, 1, 4, &copiou);
    EXPECT_TRUE(copiou);
    EXPECT_EQ(r->d->Linhas[0]->Textos, (TextList{L"muitos", L"Centro"}));
    EXPECT_EQ(r->d->Linhas[1]->Valores(0), 0.0);
}

TEST_F(ModelDataWorksheet, KindDialogWritesTheMarksOfTheSelectedColumns)
{
    auto g = grade("Deslocada");
    const QStringList nomes{QStringLiteral("Col 3"), QStringLiteral("Col 4"), QStringLiteral("Col 5")};
    // The block starts at column 3: the first item is worksheet column 3.
    const auto executar = [&](const std::function<void(CXLSTipoVar&)>& agir) {
        CXLSTipoVar dlg;
        dlg.m_pTipos = &g->m_tipos;
        dlg.m_nColunaInicial = 3;
        dlg.m_nColunaFinal = 5;
        dlg.m_pNomes = &nomes;
        fw::ModalDialogHook hook([&](QDialog*) { agir(dlg); });
        return dlg.DoModal();
    };
    const auto valores = [](CXLSTipoVar& dlg) {
        QStringList v;
        for (kit::PropertyGridItem* item : dlg.GetItens())
            v << item->GetValue();
        return v;
    };

    EXPECT_EQ(executar([&](CXLSTipoVar& dlg) {
                  EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Tipo de variáveis"));
                  ASSERT_NE(dlg.GetGrade()->FindItem(QStringLiteral("Variávies do modelo")), nullptr);
                  EXPECT_EQ(valores(dlg), QStringList(3, QStringLiteral("Numérica")));
                  // The user picks "Texto" for the first column from its drop-down.
                  kit::PropertyGridItem* item = dlg.GetItens().front();
                  item->StartEdit();
                  QTreeView* tree = dlg.GetGrade()->treeView();
                  auto* combo = qobject_cast<QComboBox*>(
                      tree->indexWidget(dlg.GetGrade()->indexOf(item, 1)));
                  ASSERT_NE(combo, nullptr);
                  QTest::keyClick(combo, Qt::Key_Down);
                  QTest::keyClick(combo, Qt::Key_Return);
                  QCoreApplication::processEvents();
                  quoraltest::screenshot(&dlg, QStringLiteral("xls_tipo_var"));
                  dlg.reject();
              }),
              fw::IDCANCEL);
    // The choice stands after a cancel, and the next run shows it.
    EXPECT_EQ(g->m_tipos.col(2), Eigen::Vector2i(0, 1));
    EXPECT_EQ(g->m_tipos.col(3), Eigen::Vector2i(0, 0));
    EXPECT_TRUE(g->ColunaTexto(3));
    EXPECT_EQ(executar([&](CXLSTipoVar& dlg) {
                  EXPECT_EQ(valores(dlg), (QStringList{QStringLiteral("Texto"), QStringLiteral("Numérica"),
                                                       QStringLiteral("Numérica")}));
                  dlg.accept();
              }),
              fw::IDOK);

    // CriarVariaveis makes that column a text variable.
    CModelo m;
    m.Inicializar(3, 2, 5, 1, 100);
    g->CriarVariaveis(&m, true, 3, 3);
    EXPECT_EQ(m.Variaveis.Tipo, Eigen::Vector3i(2, 1, 1));
    EXPECT_EQ(m.Variaveis.Nome, (TextList{L"33", L"34", L"35"}));
}

TEST_F(ModelDataWorksheet, ViewHandsItsSelectionToTheWindow)
{
    // A window that shows the selections it gets, as the worksheet window does.
    struct Janela : fw::ChildFrame, IXLSSelectionFrame {
        std::vector<CXLSSelection> recebidas;
        void SetSelection(CXLSSelection s) override { recebidas.push_back(s); }
    };
    Janela janela;
    auto* view = new CXLSGridView(nullptr, &janela);
    auto* layout = new QVBoxLayout(&janela);
    layout->addWidget(view);
    janela.resize(700, 400);
    CXLSGridCtrl* g = view->GetGridCtrl();
    g->SetWorksheet(workbook->WorksheetByName("Vendas").get());
    view->OnInitialUpdate();
    janela.show();
    // Placing the cursor at the start is not a selection.
    EXPECT_TRUE(janela.recebidas.empty());
    EXPECT_EQ(g->m_selecao.nLinhaFinal, 11);

    g->SetSelectedRange(kit::CellRange(1, 0, 10, 2));
    ASSERT_FALSE(janela.recebidas.empty());
    const CXLSSelection& s = janela.recebidas.back();
    EXPECT_EQ(s.nLinhaInicial, 2);
    EXPECT_EQ(s.nLinhaFinal, 11);
    EXPECT_EQ(s.nColunaInicial, 1);
    EXPECT_EQ(s.nColunaFinal, 3);
    // The rest of the record stays as the worksheet set it.
    EXPECT_EQ(s.nLinhas, 11);
    EXPECT_EQ(s.varNomePlanilha, QStringLiteral("Vendas"));
    EXPECT_EQ(g->m_selecao, s);
    quoraltest::screenshot(&janela, QStringLiteral("xls_grid_view"));

    // Copy of two blocks is refused with a box; of one block, it copies.
    fw::MessageBoxResponder boxes;
    g->SetSelectedRange(kit::CellRange(5, 3, 6, 3), true);
    EXPECT_TRUE(view->SendCommand(fw::ID_EDIT_COPY));
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].text, QStringLiteral("This command can't be used on multiple selection."));
}

// Tall, wide and sparse sheets in the view as the user sees them: the cells from the sheet, the row
// numbers whole in their header, and the keyboard reaching the far corner and back.
TEST_F(ModelDataWorksheet, EveryShapeOfSheetShowsItsCellsAndTheKeyboardReachesItsEnds)
{
    struct Janela : fw::ChildFrame, IXLSSelectionFrame {
        std::vector<CXLSSelection> recebidas;
        void SetSelection(CXLSSelection s) override { recebidas.push_back(s); }
    };
    struct Forma {
        const char* nome;
        int linhas, colunas;
        bool cheia;  // every cell holds a number, else only A1 (a text) and the far corner
    };
    const Forma formas[] = {
        {"alta", 20000, 3, true},
        {"larga", 3, 16384, true},
        {"esparsa", 1048576, 16384, false},
    };
    const auto numero = [](int r, int c) { return r * 100.0 + c + 0.25; };
    for (const Forma& f : formas) {
        SCOPED_TRACE(f.nome);
        auto folha = workbook->AddWorksheet(f.nome);
        if (f.cheia) {
            for (int r = 1; r <= f.linhas; ++r)
                for (int c = 1; c <= f.colunas; ++c)
                    folha->PutReal(r, c, numero(r, c));
        } else {
            folha->PutText(1, 1, "início");
            folha->PutReal(f.linhas, f.colunas, numero(f.linhas, f.colunas));
        }
        Janela janela;
        auto* view = new CXLSGridView(nullptr, &janela);
        auto* layout = new QVBoxLayout(&janela);
        layout->addWidget(view);
        janela.resize(700, 400);
        CXLSGridCtrl* g = view->GetGridCtrl();
        ASSERT_TRUE(g->SetWorksheet(folha.get()));
        view->OnInitialUpdate();
        janela.show();
        QCoreApplication::processEvents();
        ASSERT_EQ(g->GetRowCount(), f.linhas);
        ASSERT_EQ(g->GetColumnCount(), f.colunas);
        EXPECT_EQ(g->GetCurSel(), kit::CellId(0, 0));
        EXPECT_EQ(g->GetItemText(0, 0), f.cheia ? fw::formatNumber(numero(1, 1), 6) : QStringLiteral("início"));
        const QString canto = fw::formatNumber(numero(f.linhas, f.colunas), 6);
        EXPECT_EQ(g->GetItemText(f.linhas - 1, f.colunas - 1), canto);
        // The row header holds the last row's number whole, the column header the last caption.
        QHeaderView* linhas = g->verticalHeader();
        EXPECT_GE(linhas->width(), linhas->fontMetrics().horizontalAdvance(QString::number(f.linhas)));
        EXPECT_GT(g->horizontalHeader()->height(), g->horizontalHeader()->fontMetrics().height());
        EXPECT_EQ(g->GetColumnHeading(f.colunas - 1), QStringLiteral("Col %1").arg(f.colunas));
        EXPECT_EQ(g->model()->headerData(f.colunas - 1, Qt::Horizontal).toString(), QStringLiteral("Col %1").arg(f.colunas));
        quoraltest::screenshot(&janela, QStringLiteral("xls_grid_%1_inicio").arg(QString::fromUtf8(f.nome)));

        // Ctrl+End goes to the last cell and shows it; Ctrl+Home comes back; Shift+Right selects.
        g->setFocus();
        QTest::keyClick(g, Qt::Key_End, Qt::ControlModifier);
        EXPECT_EQ(g->GetCurSel(), kit::CellId(f.linhas - 1, f.colunas - 1));
        const QModelIndex ultima = g->model()->index(f.linhas - 1, f.colunas - 1);
        EXPECT_TRUE(g->viewport()->rect().intersects(g->visualRect(ultima)));
        EXPECT_EQ(ultima.data(Qt::DisplayRole).toString(), canto);
        quoraltest::screenshot(&janela, QStringLiteral("xls_grid_%1_fim").arg(QString::fromUtf8(f.nome)));
        QTest::keyClick(g, Qt::Key_Home, Qt::ControlModifier);
        EXPECT_EQ(g->GetCurSel(), kit::CellId(0, 0));
        EXPECT_EQ(g->horizontalScrollBar()->value(), 0);
        EXPECT_EQ(g->verticalScrollBar()->value(), 0);
        QTest::keyClick(g, Qt::Key_Right, Qt::ShiftModifier);
        ASSERT_FALSE(janela.recebidas.empty());
        EXPECT_EQ(janela.recebidas.back().nColunaInicial, 1);
        EXPECT_EQ(janela.recebidas.back().nColunaFinal, 2);
        EXPECT_EQ(janela.recebidas.back().nLinhaInicial, 1);
        EXPECT_EQ(janela.recebidas.back().nLinhaFinal, 1);
    }
}

}  // namespace
