/*
 * Computes a principal component analysis of the considered variables and shows it as two grids
 * over a bar chart and a scatter chart. An update reads the transformed data into a matrix,
 * CalcularTabelas derives the correlations, eigenvectors and eigenvalues from it and writes the
 * grids, and DesenharGraficos then draws from those results. That order is required, since the
 * charts use the correlation matrix and a variable name taken from the grid. The step buttons
 * change only which variables are charted, so they redraw the charts without computing again.
 * Printing runs through both grids and ends with a page of charts.
 */
#include "PCAView.h"

#include "Formatos.h"
#include "ImpressaoVistas.h"
#include "VistasComuns.h"

#include "charts/Plotvia.h"
#include "framework/Ids.h"
#include "framework/PrintInfo.h"
#include "framework/StringTable.h"
#include "model/DadosModelo.h"
#include "model/doc/GridCtrlEx.h"
#include "model/doc/VantroDoc.h"
#include "model/fit/ComponentesPrincipais.h"
#include "widgets/SheetTabs.h"
#include "widgets/StepButtons.h"

#include <QApplication>
#include <QResizeEvent>

#include <cmath>

namespace {

// Pixels of a length in centimetres on the screen.
int centimetros(double cm, int dpi)
{
    // Rounded to the nearest pixel: 1 cm at 96 dpi is 37.8, giving 38.
    return int(std::lround(cm * dpi / 2.54));
}

}  // namespace

CPCAView::CPCAView(CVantroDoc* doc, QWidget* parent) : fw::View(doc, parent)
{
    m_pAbas = new kit::SheetTabs(this);
    m_pAbas->setObjectName(QString::number(IDC_ABAS));
    m_pGradeCorrelacao = new CGridCtrlEx;
    m_pGradeCorrelacao->setObjectName(QString::number(IDC_GRADE_CORRELACAO));
    m_pGradeComponentes = new CGridCtrlEx;
    m_pGradeComponentes->setObjectName(QString::number(IDC_GRADE_COMPONENTES));
    for (CGridCtrlEx* g : {m_pGradeCorrelacao, m_pGradeComponentes}) {
        g->setFrameShape(QFrame::NoFrame);
        g->SetDocument(doc);
        g->m_bMarcarModificado = false;
        g->SetReadOnly(true);
    }
    m_pAbas->InsertItem(0, QStringLiteral("Correlação"), m_pGradeCorrelacao);
    m_pAbas->InsertItem(1, QStringLiteral("AutoVetores"), m_pGradeComponentes);
    m_pAbas->SetCurSel(0);

    m_pGraficoBarras = new CPlotvia(this);
    m_pGraficoBarras->Create(this, QRect(), IDC_GRAFICO_BARRAS);
    m_pGraficoDispersao = new CPlotvia(this);
    m_pGraficoDispersao->Create(this, QRect(), IDC_GRAFICO_DISPERSAO);
    for (CPlotvia* g : {m_pGraficoBarras, m_pGraficoDispersao})
        if (QWidget* strip = g->GetStrip())
            strip->hide();

    const int ids[3] = {IDC_SPIN_BARRAS, IDC_SPIN_Y, IDC_SPIN_X};
    for (int s = 0; s < 3; ++s) {
        auto* spin = new kit::StepButtons(this);
        spin->setObjectName(QString::number(ids[s]));
        // The index s is captured by value because the connection outlives the loop; it doubles as
        // the Spin value, so the order of ids must match that enumeration.
        connect(spin, &kit::StepButtons::deltaPos, this, [this, s](int, int delta) { MoverVariavel(Spin(s), delta); });
        m_pSpins[s] = spin;
    }
    m_pSpins[SpinBarras]->setToolTip(fw::LoadString(32851));

    setFocusProxy(m_pAbas);
    QWidget::setTabOrder(m_pAbas, m_pSpins[SpinBarras]);
    QWidget::setTabOrder(m_pSpins[SpinBarras], m_pGraficoBarras);
    QWidget::setTabOrder(m_pGraficoBarras, m_pSpins[SpinY]);
    QWidget::setTabOrder(m_pSpins[SpinY], m_pGraficoDispersao);
    QWidget::setTabOrder(m_pGraficoDispersao, m_pSpins[SpinX]);

    // Recomputes from the matrix kept by the last update; it neither reads the model's data again
    // nor redraws the charts.
    onCommand(ID_CALCULAR, [this] { CalcularTabelas(); });
    onCommand(fw::ID_EDIT_COPY, [this] { OnEditCopy(); });
    onUpdate(fw::ID_EDIT_COPY, [](fw::CmdUI& ui) { ui.Enable(true); });
    onCommand(fw::ID_FILE_PRINT, [this] { OnFilePrint(); });
    onCommand(fw::ID_FILE_PRINT_DIRECT, [this] { OnFilePrintDirect(); });
    onCommand(fw::ID_FILE_PRINT_PREVIEW, [this] { OnFilePrintPreview(); });
}

CPCAView::~CPCAView() = default;

void CPCAView::OnInitialUpdate()
{
    // The model has to be attached before NvConsid is read for the starting choices. The scatter
    // chart begins with the last considered variable on the left axis and the first on the bottom
    // one.
    SetDocument(static_cast<CVantroDoc*>(GetDocument()));
    m_nVarY = std::max(NvConsid - 1, 0);
    m_nVarBarras = 0;
    m_nVarX = 0;
    m_bPrimeiraAtualizacao = true;
    m_pAbas->SetCurSel(0);
    fw::View::OnInitialUpdate();
    dispor(width(), height());
    // Cell (1, 3) is the first one past the heading row and the three fixed columns; the size test
    // covers grids that were never laid out.
    for (CGridCtrlEx* g : {m_pGradeCorrelacao, m_pGradeComponentes})
        if (g->GetRowCount() > 1 && g->GetColumnCount() > 3)
            g->SetFocusCell(1, 3);
}

// Refreshes everything from the document, or closes the frame when there is no calculated model to
// show.
void CPCAView::OnUpdate(fw::View*, qint64, QObject*)
{
    auto* doc = static_cast<CVantroDoc*>(GetDocument());
    SetDocument(doc);
    if (!doc || !Calculado) {
        analysis::FecharQuadro(this);
        return;
    }
    const std::vector<int> vars = analysis::VariaveisConsideradas(*m_pModelo);
    NvConsid = int(vars.size());
    // A model calculated again over other variables lays the grids out anew.
    if (m_bPrimeiraAtualizacao || m_pGradeCorrelacao->GetRowCount() != NvConsid + 1) {
        m_bPrimeiraAtualizacao = false;
        montarGrades();
    }
    // A recalculated model may have fewer variables: going from 6 to 4 brings a choice of 5 back
    // to 3. With no variables the choice rests at 0.
    for (int* v : {&m_nVarBarras, &m_nVarY, &m_nVarX})
        *v = std::clamp(*v, 0, std::max(NvConsid - 1, 0));
    m_mDados = analysis::DadosTransformados(*m_pModelo, *m_pDados, vars);
    // Without data the grids and charts are left as they were.
    if (m_mDados.rows() == 0 || m_mDados.cols() == 0)
        return;
    CalcularTabelas();
    DesenharGraficos();
}

// Gives grids, step buttons and charts the shape for NvConsid variables, leaving the values to
// CalcularTabelas and DesenharGraficos. Both grids start with number, form and name; the
// components grid adds two columns, for share and eigenvalue, before its vectors. Four variables
// therefore make 5 rows, with 7 columns in one grid and 9 in the other.
void CPCAView::montarGrades()
{
    const int dpi = logicalDpiX();
    const int nv = NvConsid;
    struct Forma {
        CGridCtrlEx* grade;
        int colunas;
    };
    for (const Forma& f : {Forma{m_pGradeCorrelacao, nv + 3}, Forma{m_pGradeComponentes, nv + 5}}) {
        CGridCtrlEx& g = *f.grade;
        g.DeleteAllItems();
        for (int c = 0; c < f.colunas; ++c) {
            kit::GridColumn col;
            col.kind = kit::GridCellKind::Text;
            col.width = c == 0 ? centimetros(0.7, dpi) : c == 1 ? centimetros(1.0, dpi) : c == 2 ? centimetros(3.0, dpi) : 90;
            col.align = c < 3 ? kit::GridAlignLeft : kit::GridAlignRight;
            g.InsertColumn(-1, col);
        }
        g.SetFixedRowCount(1);
        g.SetFixedColumnCount(3);
        g.SetFixedCellsBold(true);
        g.SetRowCount(nv + 1);
        g.SetColumnHeading(0, QString());
        g.SetColumnHeading(1, fw::LoadString(6083));
        g.SetColumnHeading(2, fw::LoadString(6330));
        for (int r = 1; r <= nv; ++r)
            g.SetItemText(r, 0, QString::asprintf("%i", r));
    }
    for (int s = 0; s < 3; ++s) {
        // Positions are zero-based among the considered variables, so the last one is nv - 1.
        m_pSpins[s]->SetRange(0, std::max(nv - 1, 0));
        m_pSpins[s]->raise();
    }
    // Series are removed first so that a second layout does not pile new ones on the old;
    // DesenharGraficos addresses them by the order in which they are added here.
    m_pGraficoBarras->RemoveAllSeries();
    m_pGraficoBarras->AddSeries(CPlotvia::Bar);
    m_pGraficoBarras->Series_SetColorEachPoint(0, true);
    m_pGraficoDispersao->RemoveAllSeries();
    m_pGraficoDispersao->AddSeries(CPlotvia::Points);
    m_pGraficoDispersao->AddSeries(CPlotvia::FastLine);
}

// Turns a position among the considered variables, which is what the step buttons hold, into the
// model's variable index and then its name. A position out of range gives an empty string.
QString CPCAView::nomeConsiderada(int posicao) const
{
    if (!m_pModelo)
        return QString();
    const std::vector<int> vars = analysis::VariaveisConsideradas(*m_pModelo);
    return posicao >= 0 && size_t(posicao) < vars.size() ? analysis::NomeVariavel(*m_pModelo, vars[size_t(posicao)])
                                                          : QString();
}

void CPCAView::CalcularTabelas()
{
    if (!m_pModelo)
        return;
    const int nv = int(m_mDados.cols());
    // The correlations are shown whatever the outcome, while vectors and eigenvalues are shown
    // only if this returns true.
    m_bConvergiu = CalcularPCA(m_mDados, m_mR, m_mV, m_vAutovalores, 'r');
    CGridCtrlEx& cor = *m_pGradeCorrelacao;
    CGridCtrlEx& comp = *m_pGradeComponentes;
    // The cells written below exist only if montarGrades ran for this same number of variables;
    // otherwise the grids are left untouched.
    if (cor.GetRowCount() != nv + 1 || comp.GetColumnCount() != nv + 5)
        return;
    // Removes the span that a run without convergence may have left, before its cells are filled
    // one by one.
    comp.UnmergeAll();
    comp.SetColumnHeading(3, QStringLiteral("PCA"));
    comp.SetColumnHeading(4, QStringLiteral("AutoValores"));
    const std::vector<int> vars = analysis::VariaveisConsideradas(*m_pModelo);
    for (int a = 1; a <= nv; ++a) {
        const int v = vars[size_t(a - 1)];
        const QString nome = analysis::NomeVariavel(*m_pModelo, v);
        const QString forma = analysis::FormaVariavel(*m_pModelo, v, false);
        cor.SetColumnHeading(a + 2, nome);
        cor.SetItemText(a, 2, nome);
        cor.SetItemText(a, 1, forma);
        comp.SetItemText(a, 2, nome);
        comp.SetItemText(a, 1, forma);
        comp.SetColumnHeading(a + 4, QString::asprintf("PCA%i", a));
        // Matrix indices start at 0, but grid row 0 is the heading and the leading columns are
        // taken. For a = 2 and j = 1, the correlation (1, 0) lands in row 2, column 3, and the
        // vector element in row 2, column 5: variables run down, components across.
        for (int j = 1; j <= nv; ++j) {
            cor.SetItemText(a, j + 2, analysis::Formatar("%2.4f", m_mR(a - 1, j - 1)));
            comp.SetItemText(a, j + 4, m_bConvergiu ? analysis::Formatar("%2.4f", m_mV(a - 1, j - 1)) : QString());
        }
        comp.SetItemText(a, 4, m_bConvergiu ? analysis::Formatar("%2.4f", m_vAutovalores(a - 1)) : QString());
        // Clears an earlier percentage or message; the shares are written once the sum of
        // eigenvalues is known.
        comp.SetItemText(a, 3, QString());
    }
    if (!m_bConvergiu) {
        // The iteration stopped short: what it left are no components, so none are shown.
        if (nv > 0) {
            // Covers every cell outside the fixed ones: for four variables, rows 1 to 4 and
            // columns 3 to 8. With none the range would be inverted, hence the test above.
            comp.MergeRange(kit::CellRange(1, 3, nv, nv + 4));
            comp.SetItemText(1, 3, QStringLiteral("O cálculo dos componentes principais não convergiu."));
        }
    } else {
        const double soma = m_vAutovalores.sum();
        // Each share is the eigenvalue over their sum, so 2.4 out of 4 reads as 60 %. A zero sum
        // leaves the column blank instead of dividing by it.
        if (soma != 0.0)
            for (int j = 1; j <= nv; ++j)
                comp.SetItemText(j, 3, analysis::Formatar("%2.4f%%", m_vAutovalores(j - 1) / soma * 100.0));
    }
    // The form column keeps its centimetre unless a form needs more to be read whole.
    const int largura = std::max(centimetros(1.0, logicalDpiX()), cor.fontMetrics().horizontalAdvance(QStringLiteral("x^-0,00")) + 12);
    for (CGridCtrlEx* g : {&cor, &comp})
        g->SetColumnWidth(1, largura);
    cor.viewport()->update();
    comp.viewport()->update();
}

// Redraws both charts for the current choices, colours the grids' number cells to match the bars,
// and sets the step buttons to the positions in use.
void CPCAView::DesenharGraficos()
{
    const int nv = int(m_mR.rows());
    CPlotvia& barras = *m_pGraficoBarras;
    CPlotvia& dispersao = *m_pGraficoDispersao;
    // The series exist only after montarGrades, and this method needs one in the bar chart and two
    // in the other.
    if (barras.SeriesCount() < 1 || dispersao.SeriesCount() < 2)
        return;
    // Repainting is held back while points are replaced and switched on again once the chart is
    // complete.
    barras.SetAutoRepaint(false);
    barras.Series_Clear(0);
    fw::ColorRef ultima = CPlotvia::AutoColor;
    const int b = std::clamp(m_nVarBarras, 0, std::max(nv - 1, 0));
    for (int i = 1; i <= nv; ++i) {
        // Bars are in hundredths and always rounded upwards: 0.423 becomes 43 and -0.423 becomes
        // -42.
        barras.Series_AddXY(0, i, std::ceil(100.0 * m_mR(b, i - 1)), QString(), CPlotvia::AutoColor);
        // The colour is read back because the chart picks it for each bar. It tints the same
        // variable's number cell in both grids, which then serve as a legend, and the last one
        // also colours the scatter points.
        ultima = barras.Series_GetPointColor(0, i - 1);
        const QColor cor = fw::fromColorRef(ultima);
        m_pGradeCorrelacao->SetItemBackColor(i, 0, cor);
        m_pGradeComponentes->SetItemBackColor(i, 0, cor);
    }
    // Variable b sits in grid row b + 1, below the heading, with its name in column 2.
    barras.Title_Header(QStringLiteral("Correlações Isoladas p/") + m_pGradeCorrelacao->GetItemText(b + 1, 2), true, 8, true);
    barras.SetAutoRepaint(true);

    dispersao.SetAutoRepaint(false);
    dispersao.Series_Clear(0);
    dispersao.Series_Clear(1);
    if (m_nVarX < m_mDados.cols() && m_nVarY < m_mDados.cols())
        for (Eigen::Index i = 0; i < m_mDados.rows(); ++i)
            dispersao.Series_AddXY(0, m_mDados(i, m_nVarX), m_mDados(i, m_nVarY), QString(), ultima);
    dispersao.Axis_Left(nomeConsiderada(m_nVarY), true);
    dispersao.Axis_Bottom(nomeConsiderada(m_nVarX), true);
    dispersao.Title_Header(QString(), false, 8, true);
    dispersao.SetAutoRepaint(true);
    for (int s = 0; s < 3; ++s)
        m_pSpins[s]->SetPos(s == SpinBarras ? m_nVarBarras : s == SpinY ? m_nVarY : m_nVarX);
}

// Moves one variable at a time whatever the size of delta. At either end the choice stands, the
// button's position is put back and the result is false: with five variables, a step up from 4
// would give 5 and is refused.
bool CPCAView::MoverVariavel(Spin spin, int delta)
{
    int* v = spin == SpinBarras ? &m_nVarBarras : spin == SpinY ? &m_nVarY : &m_nVarX;
    const int novo = delta < 1 ? *v - 1 : *v + 1;
    if (novo < 0 || novo > NvConsid - 1) {
        m_pSpins[spin]->SetPos(*v);
        return false;
    }
    *v = novo;
    DesenharGraficos();
    return true;
}

void CPCAView::OnEditCopy()
{
    QWidget* foco = QApplication::focusWidget();
    // Focus may lie on a child of the chart or grid, such as a viewport, so ancestors are checked
    // as well. With focus elsewhere, on a step button for instance, nothing is copied.
    for (CPlotvia* g : {m_pGraficoBarras, m_pGraficoDispersao})
        if (foco && (foco == g || g->isAncestorOf(foco))) {
            g->Export_CopyToClipboardBitmap();
            return;
        }
    for (CGridCtrlEx* g : {m_pGradeCorrelacao, m_pGradeComponentes})
        if (foco && (foco == g || g->isAncestorOf(foco))) {
            g->Copy();
            return;
        }
}

void CPCAView::OnBeginPrinting(QPainter& painter, fw::PrintInfo& info)
{
    // Each grid counts its pages on its own copy, so the first grid's maximum does not reach the
    // second. Grids of 2 and 3 pages give 6 in all, the last being the charts.
    fw::PrintInfo sub = info;
    m_pGradeCorrelacao->OnBeginPrinting(painter, sub);
    m_nPaginasCorrelacao = sub.GetMaxPage();
    sub = info;
    m_pGradeComponentes->OnBeginPrinting(painter, sub);
    m_nPaginasComponentes = sub.GetMaxPage();
    info.SetMaxPage(m_nPaginasCorrelacao + m_nPaginasComponentes + 1);
}

void CPCAView::OnPrint(QPainter& painter, fw::PrintInfo& info)
{
    fw::PrintInfo sub = info;
    if (info.m_nCurPage <= m_nPaginasCorrelacao) {
        m_pGradeCorrelacao->OnPrint(painter, sub);
    } else if (info.m_nCurPage <= m_nPaginasCorrelacao + m_nPaginasComponentes) {
        // The second grid numbers its pages from 1: after 2 pages of correlations, page 4 of the
        // run is its page 2.
        sub.m_nCurPage = info.m_nCurPage - m_nPaginasCorrelacao;
        m_pGradeComponentes->OnPrint(painter, sub);
    } else {
        analysis::ImprimirGraficos(painter, analysis::AreaImpressao(painter, info),
                                   {m_pGraficoBarras, m_pGraficoDispersao});
    }
}

void CPCAView::OnEndPrinting(QPainter& painter, fw::PrintInfo& info)
{
    m_pGradeCorrelacao->OnEndPrinting(painter, info);
    m_pGradeComponentes->OnEndPrinting(painter, info);
}

void CPCAView::resizeEvent(QResizeEvent* event)
{
    fw::View::resizeEvent(event);
    dispor(event->size().width(), event->size().height());
}

// Tabs take the upper half and the charts share the lower one. At 800 by 600 the tabs are 798 by
// 298, the charts start at y 301 with height 297, and their widths are 399 and 397. The lower
// bounds of 0 keep a tiny window from producing negative sizes.
void CPCAView::dispor(int cx, int cy)
{
    m_pAbas->setGeometry(0, 0, std::max(cx - 2, 0), std::max(cy / 2 - 2, 0));
    const int topo = cy / 2 + 1;
    const int altura = std::max(cy - 2 - topo, 0);
    m_pGraficoBarras->setGeometry(0, topo, std::max(cx / 2 - 1, 0), altura);
    m_pGraficoDispersao->setGeometry(cx / 2 + 1, topo, std::max(cx - 2 - (cx / 2 + 1), 0), altura);
    // Sized before being placed, since two of the positions below depend on the buttons' widths.
    for (kit::StepButtons* s : m_pSpins)
        s->resize(s->sizeHint());
    const QRect barras = m_pGraficoBarras->geometry();
    const QRect dispersao = m_pGraficoDispersao->geometry();
    m_pSpins[SpinBarras]->move(barras.right() - m_pSpins[SpinBarras]->width(), barras.top());
    m_pSpins[SpinY]->move(dispersao.left(), dispersao.top());
    m_pSpins[SpinX]->move(cx - m_pSpins[SpinX]->width(), cy - m_pSpins[SpinX]->height());
    // The buttons overlap the charts, their siblings, and would be hidden if they were not on top.
    for (kit::StepButtons* s : m_pSpins)
        s->raise();
}
