// The variable list of a model and the validation view, on models the core writes and reads,
// with results set as the search leaves them.
#include "ModelDocFixture.h"

#include "model/doc/GridCtrlEx.h"
#include "model/doc/ValidarView.h"
#include "model/Estimativa.h"
#include "model/Transformacoes.h"

#include "charts/Plotvia.h"
#include "framework/Numbers.h"
#include "support/ModelTester.h"
#include "support/Screenshot.h"
#include "widgets/DockingPane.h"
#include "widgets/ReportColumn.h"
#include "widgets/ReportFieldChooser.h"
#include "widgets/ReportPrintOptions.h"

#include <QClipboard>
#include <QDockWidget>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMdiSubWindow>
#include <QSignalSpy>
#include <QTest>

#include <cmath>

using namespace modeltest;

namespace {

// Results of one model (column 0) as the search writes them for area, rooms and price (the
// dependent, last): ln(area), rooms as it is, ln(price).
void calcular(CModelo& m, const std::vector<double>& significancia = {95.0, 69.99, 70.0})
{
    CModeloResultados& r = m.Resultados;
    r.Calculado = 1;
    r.NeSelec = 0;
    r.Ne = 3;
    r.Transformacoes.col(0) << 3, 1, 0;
    r.grau.col(0) << 1.0, 1.0, 0.5;
    r.b.col(0) << 0.9, 0.05, -0.5;  // intercept last
    r.t.col(0) << 12.5, 1.75, -3.25;
    for (int k = 0; k < 3; ++k)
        r.stdt(k, 0) = significancia[size_t(k)];
    r.crescEst.col(0) << 0.0125, 0.5, 0.0;
    r.DesvioPadraoReg(0, 0) = 0.05;  // a residual variance: t and its significance have values
}

// A model close to the sales: ln(price) = -1.35 + ln(area) + 0.02 rooms.
void calcularVendas(CModelo& m)
{
    calcular(m);
    CModeloResultados& r = m.Resultados;
    r.Transformacoes.col(0) << 3, 1, 3;
    r.grau.col(0) << 1.0, 1.0, 1.0;
    r.b.col(0) << 1.0, 0.02, -1.35;
}

double estimativaVendas(int linha)
{
    return std::exp(-1.35 + std::log(kArea[linha]) + 0.02 * kQuartos[linha]);
}

QString texto(const kit::ReportRecord* r, int coluna)
{
    return r && r->GetItem(coluna) ? r->GetItem(coluna)->GetCaption() : QString();
}

class VantroViewTest : public ModelDocTest {};
class ValidacaoTest : public ModelDocTest {
protected:
    CVantroDoc* abrirValidacao(bool rede = false)
    {
        Forma f;
        f.validacao = 3;
        const QString path = escrever(QStringLiteral("validar.vtq"), f, [](CModelo& m, CDadosModelo&) { calcularVendas(m); });
        CVantroDoc* doc = abrir(path);
        if (doc && rede) {
            doc->m_Modelo.RNA.RNACalculada = 1;
            doc->m_Modelo.RNA.bagging = 1;
        }
        return doc;
    }
    CValidarView* validar(CVantroDoc* doc)
    {
        comando(doc, 34203);
        flush();
        return doc->m_pFrameValidacao ? doc->m_pFrameValidacao->findChild<CValidarView*>() : nullptr;
    }
};

}  // namespace

TEST(VantroViewCaptions, TransformationCaptionsFollowTheCodeAndTheVariable)
{
    struct Caso {
        int codigo;
        double expoente;
        bool dependente;
        const char* esperado;
    };
    const Caso casos[] = {
        {1, 0, false, "x"},       {1, 0, true, "y"},         {2, 0, false, "1/x"},  {2, 0, true, "1/y"},
        {3, 0, false, "ln(x)"},   {3, 0, true, "ln(y)"},     {4, 0, false, "x²"},   {4, 0, true, "y²"},
        {5, 0, false, "x½"},      {5, 0, true, "y½"},        {6, 0, false, "1/x²"}, {6, 0, true, "1/y²"},
        {7, 0, false, "1/x½"},    {7, 0, true, "1/y½"},      {0, 0.5, false, "x^0,50"},
        {0, -1.25, true, "y^-1,25"}, {-1, 2.0, false, "x^2,00"}, {8, 0, false, ""},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(LegendaTransformacao(c.codigo, c.expoente, c.dependente), QString::fromUtf8(c.esperado))
            << c.codigo << " " << c.dependente;
}

TEST_F(VantroViewTest, ListShowsNumericVariablesAndResultsOnlyOnceCalculated)
{
    CVantroDoc* doc = abrirModelo();
    ASSERT_NE(doc, nullptr);
    CVantroView* view = lista(doc);
    ASSERT_NE(view, nullptr);
    kit::ReportControl& control = view->GetReportCtrl();
    auto tester = quoraltest::attachModelTester(control.bodyModel());

    // Eleven columns with their captions; sorting by a header click is off.
    ASSERT_EQ(control.GetColumns()->GetCount(), 11);
    const char* captions[] = {"Habilitar", "Tipo", "Variáveis", "Transf.", "Elasticidade", "t Calculado",
                              "Sig.(%)", "Coef", "Média", "Mínimo", "Máximo"};
    for (int c = 0; c < 11; ++c)
        EXPECT_EQ(control.GetColumns()->GetAt(c)->GetCaption(), QString::fromUtf8(captions[c]));
    EXPECT_FALSE(control.GetReportHeader()->IsAllowColumnSort());

    // Before a calculation: check boxes, pictures and names only.
    kit::ReportRecords* rows = control.GetRecords();
    ASSERT_EQ(rows->GetCount(), 3);
    const wchar_t* nomes[] = {L"Área", L"Quartos", L"Preço"};
    for (int i = 0; i < 3; ++i) {
        const kit::ReportRecord* r = rows->GetAt(i);
        EXPECT_TRUE(r->GetItem(CVantroView::ColHabilitar)->IsChecked());
        EXPECT_EQ(texto(r, CVantroView::ColVariaveis), QString::fromWCharArray(nomes[i]));
        EXPECT_EQ(r->GetItem(CVantroView::ColTipo)->GetIconIndex(), doc->m_Modelo.Variaveis.Classificacao[i < 2 ? i : 3] - 1);
        for (int c = CVantroView::ColTransf; c < CVantroView::NumColunas; ++c)
            EXPECT_TRUE(texto(r, c).isEmpty()) << i << " " << c;
    }

    // Calculated: the selected model's figures; the dependent's row shows the intercept's.
    calcular(doc->m_Modelo);
    doc->UpdateAllViews(nullptr, 2);
    const kit::ReportRecord* area = rows->GetAt(0);
    const kit::ReportRecord* quartos = rows->GetAt(1);
    const kit::ReportRecord* preco = rows->GetAt(2);
    EXPECT_EQ(texto(area, CVantroView::ColTransf), QStringLiteral("ln(x)"));
    EXPECT_EQ(texto(preco, CVantroView::ColTransf), QStringLiteral("y^0,50"));
    EXPECT_EQ(texto(area, CVantroView::ColT), QStringLiteral("12,50"));
    EXPECT_EQ(texto(preco, CVantroView::ColT), QStringLiteral("-3,25"));
    EXPECT_EQ(texto(area, CVantroView::ColCoef), QStringLiteral("0,900000"));
    EXPECT_EQ(texto(preco, CVantroView::ColCoef), QStringLiteral("-0,500000"));
    // A coefficient of a regressor in large units keeps its significant digits.
    doc->m_Modelo.Resultados.b(0, 0) = -2.95e-8;
    doc->UpdateAllViews(nullptr, 2);
    EXPECT_EQ(texto(area, CVantroView::ColCoef), QStringLiteral("-0,0000000295"));
    doc->m_Modelo.Resultados.b(0, 0) = 0.9;
    doc->UpdateAllViews(nullptr, 2);
    EXPECT_EQ(texto(area, CVantroView::ColElasticidade), QStringLiteral("1,25%"));
    EXPECT_TRUE(texto(preco, CVantroView::ColElasticidade).isEmpty());
    EXPECT_EQ(texto(area, CVantroView::ColSig), QStringLiteral("5,00%"));
    QString media;
    double soma = 0;
    for (const double a : kArea)
        soma += a;
    FormatDouble(media, soma / 12, 2);
    EXPECT_EQ(texto(area, CVantroView::ColMedia), media);
    EXPECT_EQ(texto(area, CVantroView::ColMinimo), QStringLiteral("850,00"));
    EXPECT_EQ(texto(area, CVantroView::ColMaximo), QStringLiteral("2.400,00"));

    // Significance 30.01 (stdt 69.99) is red, 30.00 (stdt 70) keeps the palette's colour; both bold.
    EXPECT_EQ(texto(quartos, CVantroView::ColSig), QStringLiteral("30,01%"));
    EXPECT_EQ(quartos->GetItem(CVantroView::ColSig)->GetTextColor(), QColor(255, 0, 0));
    EXPECT_FALSE(preco->GetItem(CVantroView::ColSig)->GetTextColor().isValid());
    EXPECT_TRUE(quartos->GetItem(CVantroView::ColSig)->IsBold());
    EXPECT_TRUE(preco->GetItem(CVantroView::ColSig)->IsBold());
    quoraltest::screenshot(main, QStringLiteral("model-variable-list"), QSize(1100, 520));
    // The look follows every rewrite.
    doc->m_Modelo.Resultados.stdt(1, 0) = 80.0;
    doc->UpdateAllViews(nullptr, 2);
    EXPECT_FALSE(quartos->GetItem(CVantroView::ColSig)->GetTextColor().isValid());

    // A disabled variable shows no results even when calculated.
    doc->m_Modelo.Variaveis.Habilitada[1] = 0;
    doc->m_Modelo.Resultados.NvConsid = 2;
    doc->UpdateAllViews(nullptr, 1);
    EXPECT_TRUE(texto(control.GetRecords()->GetAt(1), CVantroView::ColT).isEmpty());
    EXPECT_FALSE(control.GetRecords()->GetAt(1)->GetItem(CVantroView::ColHabilitar)->IsChecked());
}

TEST_F(VantroViewTest, ACheckBoxEnablesTheVariableAndClearsTheResults)
{
    const QString path = escrever(QStringLiteral("calculado.vtq"), Forma(), [](CModelo& m, CDadosModelo&) { calcular(m); });
    CVantroDoc* doc = abrir(path);
    ASSERT_NE(doc, nullptr);
    kit::ReportControl& control = lista(doc)->GetReportCtrl();
    auto tester = quoraltest::attachModelTester(control.bodyModel());
    ASSERT_FALSE(texto(control.GetRecords()->GetAt(0), CVantroView::ColT).isEmpty());

    // The keyboard: Space on the row toggles its box.
    control.setFocus();
    control.SetFocusedRow(control.GetRows()->GetAt(1));
    QTest::keyClick(&control, Qt::Key_Space);
    EXPECT_EQ(doc->m_Modelo.Variaveis.Habilitada[1], 0);
    EXPECT_EQ(doc->m_Modelo.Resultados.Calculado, 0);
    EXPECT_EQ(doc->m_Modelo.Resultados.NvConsid, 2);
    EXPECT_TRUE(doc->IsModified());
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(texto(control.GetRecords()->GetAt(i), CVantroView::ColT).isEmpty()) << i;

    // While a calculation runs the model is the worker's: the box goes back.
    app->beginBusy();
    QTest::keyClick(&control, Qt::Key_Space);
    app->endBusy();
    EXPECT_EQ(doc->m_Modelo.Variaveis.Habilitada[1], 0);
    EXPECT_FALSE(control.GetRecords()->GetAt(1)->GetItem(CVantroView::ColHabilitar)->IsChecked());
    EXPECT_TRUE(boxes.calls().empty());

    // A locked model keeps its variables and the box goes back.
    doc->m_Modelo.Protegido = true;
    doc->m_Modelo.Desbloqueado = false;
    QTest::keyClick(&control, Qt::Key_Space);
    EXPECT_EQ(doc->m_Modelo.Variaveis.Habilitada[1], 0);
    EXPECT_FALSE(control.GetRecords()->GetAt(1)->GetItem(CVantroView::ColHabilitar)->IsChecked());
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].text, QStringLiteral("Modelo protegido por senha !"));
}

TEST_F(VantroViewTest, AllTextModelShowsAnEmptyList)
{
    CVantroDoc* doc = abrirModelo();
    ASSERT_NE(doc, nullptr);
    doc->m_Modelo.Variaveis.Tipo.setConstant(2);
    doc->m_Modelo.Resultados.NvNum = 0;
    doc->m_Modelo.Resultados.NvConsid = 0;
    doc->UpdateAllViews(nullptr, 1);
    EXPECT_EQ(lista(doc)->GetReportCtrl().GetRecords()->GetCount(), 0);
}

TEST_F(VantroViewTest, ActiveModelFollowsTheListsAndTheLayoutIsKept)
{
    CVantroDoc* a = abrirModelo(QStringLiteral("a.vtq"));
    CVantroDoc* b = abrirModelo(QStringLiteral("b.vtq"));
    ASSERT_TRUE(a && b);
    EXPECT_EQ(g_pActiveModelDoc, b);
    // Printing carries the model's header, footer and margins (hundredths of a millimetre).
    const kit::ReportPrintOptions* opcoes = lista(b)->GetPrintOptions();
    EXPECT_EQ(opcoes->GetPageHeader()->m_strFormatString, QString::fromStdWString(b->m_Modelo.Pagina.Cabecalho));
    EXPECT_EQ(opcoes->GetPageFooter()->m_strFormatString, QString::fromStdWString(b->m_Modelo.Pagina.Rodape));
    const CModeloPagina& p = b->m_Modelo.Pagina;
    EXPECT_EQ(opcoes->GetMargins(), QMargins(p.m_Esq * 100, p.m_Sup * 100, p.m_Dir * 100, p.m_Inf * 100));

    fw::Profile::RemoveSection(QStringLiteral("ReportControl"));
    notices.clear();
    fw::ChildFrame* frameB = lista(b)->GetParentFrame();
    ASSERT_TRUE(frameB->Close());
    EXPECT_TRUE(g_pActiveModelDoc.isNull());
    flush();
    EXPECT_EQ(notices, (std::vector<int>{34102, 34101, 34100}));
    EXPECT_FALSE(fw::Profile::GetBinary(QStringLiteral("ReportControl"), QStringLiteral("State")).isEmpty());

    lista(a)->GetParentFrame()->ActivateFrame();
    lista(a)->OnActivateView(true, lista(a), nullptr);
    EXPECT_EQ(g_pActiveModelDoc, a);

    // The column chooser toggles with its command, which shows the check.
    auto* frame = qobject_cast<CVtqChildFrame*>(lista(a)->GetParentFrame());
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetListaColunas()->GetReportCtrl(), &lista(a)->GetReportCtrl());
    EXPECT_EQ(frame->GetFiltro()->GetReportCtrl(), &lista(a)->GetReportCtrl());
    ASSERT_TRUE(frame->SendCommand(CVtqChildFrame::ID_LISTA_COLUNAS));
    EXPECT_TRUE(frame->GetBarraColunas()->isVisible());
    fw::CmdUI ui(CVtqChildFrame::ID_LISTA_COLUNAS);
    frame->UpdateCommand(ui);
    EXPECT_EQ(ui.check(), 1);
    frame->SendCommand(CVtqChildFrame::ID_LISTA_COLUNAS);
    EXPECT_FALSE(frame->GetBarraColunas()->isVisible());
    // The notes pane waits collapsed at the bottom.
    kit::DockingPane* notas = frame->GetPaneManager()->FindPane(CVtqChildFrame::ID_PANE_ANOTACOES);
    ASSERT_NE(notas, nullptr);
    EXPECT_EQ(notas->GetTitle(), QStringLiteral("Anotações"));
    EXPECT_TRUE(notas->isAutoHidden());
}

TEST_F(ValidacaoTest, GridShowsTheValidationRowsWithTheirEstimates)
{
    CVantroDoc* doc = abrirValidacao();
    ASSERT_NE(doc, nullptr);
    CValidarView* view = validar(doc);
    ASSERT_NE(view, nullptr);
    CGridCtrlEx* g = view->GetGrade();
    const CModelo& m = doc->m_Modelo;
    // The rows go in a column at a time (65 535 rows a cell at a time took seconds): filled
    // again, the grid is told of whole columns, never of one cell.
    QSignalSpy avisos(g->model(), &QAbstractItemModel::dataChanged);
    view->OnInitialUpdate();
    ASSERT_FALSE(avisos.isEmpty());
    for (const QList<QVariant>& aviso : avisos)
        EXPECT_NE(aviso[0].value<QModelIndex>(), aviso[1].value<QModelIndex>()) << "a notice for one cell";
    ASSERT_EQ(g->GetColumnCount(), m.Resultados.Nv + 6);
    ASSERT_EQ(g->GetRowCount(), 4);
    EXPECT_EQ(g->GetFixedRowCount(), 1);
    EXPECT_EQ(g->GetFixedColumnCount(), 2);
    EXPECT_EQ(g->GetColumnHeading(1), QStringLiteral("Dado"));
    EXPECT_EQ(g->GetColumnHeading(2), QStringLiteral("Endereço"));
    EXPECT_EQ(g->GetColumnHeading(3), QStringLiteral("Complemento"));
    EXPECT_EQ(g->GetColumnHeading(4), QStringLiteral("Área"));
    EXPECT_EQ(g->GetDefaultTextLimit(), 50);
    // The focus cell: row 1, column 2.
    EXPECT_EQ(g->GetCurSel(), kit::CellId(1, 2));

    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        const int linha = 9 + k;  // the last three rows
        const int row = k + 1;
        EXPECT_EQ(g->GetItemText(row, 1), QString::number(linha + 1));
        EXPECT_EQ(g->GetItemText(row, 2), QStringLiteral("Rua %1").arg(linha + 1));
        EXPECT_TRUE(g->GetItemText(row, 3).isEmpty());
        const double esperado = estimativaVendas(linha);
        const double estimado = EstimarValor(m, doc->m_Dados.Linhas[size_t(linha)]->Valores);
        EXPECT_NEAR(estimado, esperado, 1e-9 * esperado);
        QString obs, est;
        FormatDouble(obs, kPreco[linha], 2);
        FormatDouble(est, esperado, 2);
        EXPECT_EQ(g->GetItemText(row, m.Resultados.Nv + 4), obs);
        EXPECT_EQ(g->GetItemText(row, m.Resultados.Nv + 5), est);

        // The regression chart: observed against estimated, labelled by number.
        const charts::Series* pontos = view->GetGraficoRL()->series(1);
        ASSERT_NE(pontos, nullptr);
        ASSERT_EQ(pontos->count(), 3);
        EXPECT_DOUBLE_EQ(pontos->points[k].x(), kPreco[linha]);
        EXPECT_NEAR(pontos->points[k].y(), esperado, 1e-9 * esperado);
        EXPECT_EQ(pontos->label(k), QString::number(k + 1));
    }
    // The reference line through the smallest and the largest value.
    const charts::Series* referencia = view->GetGraficoRL()->series(2);
    ASSERT_EQ(referencia->count(), 2);
    EXPECT_EQ(referencia->points[0].x(), referencia->points[0].y());
    EXPECT_EQ(referencia->points[1].x(), referencia->points[1].y());
    EXPECT_EQ(view->GetGraficoRL()->Get_Title_Header(), QStringLiteral("Regressão Linear"));
    EXPECT_EQ(view->GetGraficoRL()->state().left.title, QStringLiteral("Estimado"));
    EXPECT_EQ(view->GetGraficoRL()->state().bottom.title, QStringLiteral("Observado"));
    // No network: the left chart is empty but titled.
    EXPECT_EQ(view->GetGraficoRNA()->series(1)->count(), 0);
    EXPECT_EQ(view->GetGraficoRNA()->Get_Title_Header(), QStringLiteral("Redes Neurais Artificiais"));
    EXPECT_EQ(view->GetGraficoRNA()->state().bottom.title, QStringLiteral("Observado"));

    quoraltest::screenshot(main, QStringLiteral("model-validation"), QSize(1100, 640));
    // Sorting by a heading does not mark the model modified.
    emit g->horizontalHeader()->sectionClicked(1);
    EXPECT_EQ(g->GetItemText(1, 1), QStringLiteral("10"));
    emit g->horizontalHeader()->sectionClicked(1);
    EXPECT_EQ(g->GetItemText(1, 1), QStringLiteral("12"));
    EXPECT_FALSE(doc->IsModified());
}

TEST_F(ValidacaoTest, NumberingCopyAndTheNetworksChart)
{
    registrar(modeldoc::AvaliarRNA, [](const CModelo&, CDadosModelo&, const Eigen::MatrixXd& v, Eigen::VectorXd& e) {
        e = v.col(2) * 1.1;
        return true;
    });
    CVantroDoc* doc = abrirValidacao(true);
    ASSERT_NE(doc, nullptr);
    CValidarView* view = validar(doc);
    ASSERT_NE(view, nullptr);
    const charts::Series* rede = view->GetGraficoRNA()->series(1);
    ASSERT_EQ(rede->count(), 3);
    EXPECT_DOUBLE_EQ(rede->points[0].y(), kPreco[9] * 1.1);
    EXPECT_EQ(view->GetGraficoRNA()->Get_Title_Header(), QStringLiteral("Redes Neurais Artificiais - Bagging"));

    // Numbering twice leaves the marks as they were.
    EXPECT_FALSE(view->GetGraficoRL()->series(1)->marks.visible);
    view->SendCommand(CValidarView::ID_NUMERAR);
    EXPECT_TRUE(view->GetGraficoRL()->series(1)->marks.visible);
    EXPECT_TRUE(view->GetGraficoRNA()->series(1)->marks.visible);
    view->SendCommand(CValidarView::ID_NUMERAR);
    EXPECT_FALSE(view->GetGraficoRL()->series(1)->marks.visible);

    // Copy: the grid's selection when it has the focus; nothing when neither grid nor chart has it.
    view->GetGrade()->setFocus();
    QGuiApplication::clipboard()->clear();
    view->GetGrade()->SetCurSel(1, 4);
    view->SendCommand(fw::ID_EDIT_COPY);
    QString area;
    FormatDouble(area, kArea[9], 2);
    EXPECT_EQ(QGuiApplication::clipboard()->text().trimmed(), area);
    QGuiApplication::clipboard()->setText(QStringLiteral("antes"));
    main->setFocus();
    view->SendCommand(fw::ID_EDIT_COPY);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("antes"));

    // The model's commands reach the document from this window, with their state; 34045 has no
    // handler anywhere.
    registrar(modeldoc::FitRLDlg, [](CModelo&, CDadosModelo&) { return fw::IDCANCEL; });
    for (const auto& [id, ligado] : {std::pair{34209, true}, {34203, true}, {34095, false}, {34045, false}}) {
        fw::CmdUI ui(id);
        view->UpdateCommand(ui);
        EXPECT_EQ(ui.enabled(), ligado) << id;
    }

    // The validation command raises the window instead of opening another.
    fw::ChildFrame* frame = doc->m_pFrameValidacao;
    comando(doc, 34203);
    EXPECT_EQ(doc->m_pFrameValidacao, frame);
}
