/*
 * Shows a model's validation rows in a read-only grid and plots estimated against observed values
 * in two charts, one for the neural network and one for the linear regression. OnInitialUpdate
 * drives the work: montarGrade picks the rows, fills the grid and leaves the values in
 * m_vObservado, m_vEstimadoRL and m_vEstimadoRNA; prepararGrafico sets up each chart's series;
 * preencherGraficos then draws from those vectors. The order matters, since the charts compute no
 * estimates of their own. Points and grid rows share one numbering, which OnNumerar shows or hides
 * on the charts.
 */
#include "ValidarView.h"

#include "GridCtrlEx.h"
#include "ModelDocStrings.h"
#include "ModelWindows.h"
#include "VantroDoc.h"

#include "charts/Plotvia.h"
#include "framework/Ids.h"
#include "framework/Numbers.h"
#include "framework/StringTable.h"
#include "model/Estimativa.h"

#include <QApplication>
#include <QPushButton>
#include <QResizeEvent>
#include <QSpinBox>

#include <cmath>

namespace {

// Colours as 0x00BBGGRR.
constexpr fw::ColorRef kAzul = 0x00FF0000;
constexpr fw::ColorRef kAmarelo = 0x0000FFFF;
constexpr fw::ColorRef kPreto = 0x00000000;

// Compares two cells by the numbers they start with; two texts that are no numbers by text.
int compararTextos(const QString& a, const QString& b)
{
    const QLocale locale = fw::displayLocale();
    // The first character after any blanks decides, so "12 m" counts as a number.
    const bool na = !a.trimmed().isEmpty() && (a.trimmed()[0].isDigit() || a.trimmed()[0] == u'-');
    const bool nb = !b.trimmed().isEmpty() && (b.trimmed()[0].isDigit() || b.trimmed()[0] == u'-');
    if (!na && !nb)
        return QString::localeAwareCompare(a, b);
    // Against a number, a text or an empty cell counts as 0: "-5" sorts before "abc" and "3" after
    // it.
    const double x = na ? fw::leadingNumber(a, locale) : 0.0;
    const double y = nb ? fw::leadingNumber(b, locale) : 0.0;
    return x < y ? -1 : (x > y ? 1 : 0);
}

}  // namespace

CValidarView::CValidarView(CVantroDoc* doc, QWidget* parent) : fw::FormView(doc, parent)
{
    m_pGrade = new CGridCtrlEx(this);
    m_pGrade->setObjectName(QString::number(IDC_GRADE));
    m_pGrade->setFrameShape(QFrame::NoFrame);
    m_pGraficoRNA = new CPlotvia(this);
    m_pGraficoRNA->Create(this, QRect(), IDC_GRAFICO_RNA);
    m_pGraficoRL = new CPlotvia(this);
    m_pGraficoRL->Create(this, QRect(), IDC_GRAFICO_RL);
    for (CPlotvia* g : {m_pGraficoRNA, m_pGraficoRL})
        if (QWidget* strip = g->GetStrip())
            strip->hide();
    m_pSpin = new QSpinBox(this);
    m_pSpin->setObjectName(QString::number(IDC_SPIN));
    m_pBotao = new QPushButton(this);
    m_pBotao->setObjectName(QString::number(IDC_BOTAO));
    m_pSpin->hide();
    m_pBotao->hide();
    // Focus given to the view lands on the grid, which is then what OnEditCopy copies.
    setFocusProxy(m_pGrade);
    QWidget::setTabOrder(m_pGrade, m_pGraficoRNA);
    QWidget::setTabOrder(m_pGraficoRNA, m_pGraficoRL);

    onCommand(ID_NUMERAR, [this] { OnNumerar(); });
    onUpdate(ID_NUMERAR, [](fw::CmdUI& ui) { ui.Enable(true); });
    onCommand(fw::ID_EDIT_COPY, [this] { OnEditCopy(); });
    onUpdate(fw::ID_EDIT_COPY, [](fw::CmdUI& ui) { ui.Enable(true); });
}

CValidarView::~CValidarView() = default;

void CValidarView::OnInitialUpdate()
{
    auto* doc = static_cast<CVantroDoc*>(GetDocument());
    SetDocument(doc);
    // Points into the document's own model, not to a copy, so it is valid only as long as the
    // document.
    m_pModeloDoc = doc ? &doc->m_Modelo : nullptr;
    NdValid = m_pModeloDoc ? m_pModeloDoc->Resultados.NdValid : 0;
    m_bUnitario = false;
    // VarDep is checked against the vector's size first; outside it the flag stays false.
    if (m_pModeloDoc && VarDep >= 0 && VarDep < m_pModeloDoc->Variaveis.Unitario.size())
        m_bUnitario = m_pModeloDoc->Variaveis.Unitario[VarDep] != 0;

    montarGrade();
    // Matches prepararGrafico, which sets the point marks off, so the first OnNumerar turns them
    // on.
    m_bNumerar = false;
    fw::FormView::OnInitialUpdate();
    for (CPlotvia* g : {m_pGraficoRNA, m_pGraficoRL})
        prepararGrafico(g);
    preencherGraficos();
    m_pSpin->hide();
    m_pBotao->hide();
    m_pGrade->show();
    m_pGrade->raise();
    m_pGrade->setFocus(Qt::OtherFocusReason);
    // Row 0 holds the headings and columns 0 and 1 are fixed, so (1, 2) is the first ordinary
    // cell. A grid with no data rows gets no selection.
    if (m_pGrade->GetRowCount() > 1 && m_pGrade->GetColumnCount() > 2)
        m_pGrade->SetCurSel(1, 2);
    dispor(width(), height());
}

// Document updates are ignored: the grid and charts keep what OnInitialUpdate gave them.
void CValidarView::OnUpdate(fw::View*, qint64, QObject*) {}

void CValidarView::montarGrade()
{
    CGridCtrlEx& g = *m_pGrade;
    g.SetDocument(GetDocument());
    g.m_bMarcarModificado = false;
    g.SetDefaultCellType(CGridCellLimText());
    g.SetReadOnly(true);
    g.SetHeaderSort(true);
    // Compares the formatted texts, so two values that differ only beyond the decimals shown are
    // equal to the sort.
    g.SetCompareFunction([this](int r1, int r2, int c) {
        return compararTextos(m_pGrade->GetItemText(r1, c), m_pGrade->GetItemText(r2, c));
    });

    // m_linhas maps a validation row to its place in Linhas. If only entries 2 and 5 have Tipo 1
    // it holds {2, 5}, and null entries are passed over.
    m_linhas.clear();
    const CModelo* m = m_pModeloDoc;
    const CDadosModelo* d = m_pDados;
    if (m && d)
        for (int i = 0; i < int(d->Linhas.size()); ++i)
            if (d->Linhas[i] && d->Linhas[i]->Tipo == 1)
                m_linhas.push_back(i);
    // For nv = 3 there are 9 columns: 0 the row number, 1 to 3 the fixed headings, 4 to 6 the
    // variables, 7 the observed and 8 the estimated value.
    const int nv = m ? m->Resultados.Nv : 0;
    const int colObservado = nv + 4;
    const int colEstimado = nv + 5;

    g.DeleteAllItems();
    for (int c = 0; c < nv + 6; ++c) {
        kit::GridColumn col;
        col.width = c == 0 ? 40 : (c < 4 ? 110 : 90);
        col.kind = kit::GridCellKind::Text;
        col.align = c < 4 ? kit::GridAlignLeft : kit::GridAlignRight;
        g.InsertColumn(-1, col);
    }
    if (m) {
        for (int v = 0; v < nv; ++v) {
            g.SetColumnHeading(4 + v, QString::fromStdWString(m->Variaveis.Nome[size_t(v)]));
            if (m->Variaveis.Tipo[v] == 2)
                g.SetColumnAlign(4 + v, kit::GridAlignLeft);
        }
    }
    g.SetColumnHeading(1, QStringLiteral("Dado"));
    g.SetColumnHeading(2, QStringLiteral("Endereço"));
    g.SetColumnHeading(3, QStringLiteral("Complemento"));
    g.SetColumnHeading(colObservado, fw::LoadString(modeldoc::IDS_VALIDACAO_OBSERVADO));
    g.SetColumnHeading(colEstimado, fw::LoadString(modeldoc::IDS_VALIDACAO_ESTIMADO));
    g.SetFixedRowCount(1);
    g.SetFixedColumnCount(2);
    g.SetFixedCellsBold(true);
    g.SetRowCount(NdValid + 1);

    const int n = int(m_linhas.size());
    // NaN stands for a value not known: its cell stays blank and the charts' range leaves it out.
    // The vectors are reset before the early return, so with no model or no data they end up
    // empty.
    m_vObservado.setConstant(n, std::nan(""));
    m_vEstimadoRL.setConstant(n, std::nan(""));
    m_vEstimadoRNA.resize(0);
    if (!m || !d)
        return;
    // The two text fields the grid names, when the model has variables of those names.
    auto textoDe = [m](const wchar_t* nome) {
        // Answers an index into a row's Textos, not the variable's own number. The name must match
        // exactly and belong to a variable of type 2; for -1 the column is filled with empty
        // texts.
        for (int v = 0; v < m->Resultados.Nv; ++v)
            if (m->Variaveis.Tipo[v] == 2 && m->Variaveis.Nome[size_t(v)] == nome)
                return m->VarToTextIndex(v);
        return -1;
    };
    const int endereco = textoDe(L"Endereço");
    const int complemento = textoDe(L"Complemento");
    const int depNum = m->VarToNumericIndex(VarDep);
    // Two decimals serve when VarDep is outside the model's variables.
    const int depDecimais = VarDep >= 0 && VarDep < m->Variaveis.Decimais.size() ? m->Variaveis.Decimais[VarDep] : 2;
    // NdValid sized the grid and m_linhas holds the rows found; the smaller count stays within
    // both. With NdValid 10 and 8 rows found, 8 are filled.
    const int linhas = std::min(n, NdValid);
    // Up to 65 535 rows: each column goes into the grid in one pass, not a cell at a time.
    std::vector<std::vector<QString>> colunas(size_t(nv + 6));
    for (std::vector<QString>& coluna : colunas)
        coluna.reserve(size_t(linhas));
    for (int k = 0; k < linhas; ++k) {
        const CLinhaDados& l = *d->Linhas[size_t(m_linhas[size_t(k)])];
        auto texto = [&l](int t) { return t >= 0 && t < int(l.Textos.size()) ? QString::fromStdWString(l.Textos[size_t(t)]) : QString(); };
        colunas[0].push_back(QString::number(k + 1));
        // The position among all the data rows, counted from 1, whereas column 0 counts the
        // validation rows alone: entry 5 of Linhas shows as 6.
        colunas[1].push_back(QString::number(m_linhas[size_t(k)] + 1));
        colunas[2].push_back(texto(endereco));
        colunas[3].push_back(texto(complemento));
        for (int v = 0; v < nv; ++v) {
            if (m->Variaveis.Tipo[v] == 2) {
                colunas[size_t(4 + v)].push_back(texto(m->VarToTextIndex(v)));
            } else {
                const int num = m->VarToNumericIndex(v);
                QString s;
                // A row with too few values leaves the cell blank instead of reading past its end.
                if (num >= 0 && num < l.Valores.size())
                    FormatDouble(s, l.Valores[num], m->Variaveis.Decimais[v]);
                colunas[size_t(4 + v)].push_back(s);
            }
        }
        if (depNum >= 0 && depNum < l.Valores.size())
            m_vObservado[k] = l.Valores[depNum];
        m_vEstimadoRL[k] = EstimarValor(*m, l.Valores);
        QString obs, est;
        if (std::isfinite(m_vObservado[k]))
            FormatDouble(obs, m_vObservado[k], depDecimais);
        if (std::isfinite(m_vEstimadoRL[k]))
            FormatDouble(est, m_vEstimadoRL[k], depDecimais);
        colunas[size_t(colObservado)].push_back(obs);
        colunas[size_t(colEstimado)].push_back(est);
    }
    for (int c = 0; c < nv + 6; ++c)
        g.SetColumnTexts(c, std::move(colunas[size_t(c)]));
    // The network's estimates, once the fitting part can give them.
    const auto avaliar = modeldoc::windows().Find(modeldoc::AvaliarRNA);
    if (avaliar && m->RNA.RNACalculada && linhas > 0) {
        // One row per grid line and one column per numeric variable; values a row lacks go in as
        // 0.0.
        Eigen::MatrixXd valores(linhas, m->Resultados.NvNum);
        for (int k = 0; k < linhas; ++k) {
            const Eigen::VectorXd& v = d->Linhas[size_t(m_linhas[size_t(k)])]->Valores;
            for (int j = 0; j < valores.cols(); ++j)
                valores(k, j) = j < v.size() ? v[j] : 0.0;
        }
        Eigen::VectorXd estimativas;
        // Taken only when the evaluation succeeds with one estimate per row. Otherwise the vector
        // stays empty and preencherGraficos plots no network points.
        if (avaliar(*m, *m_pDados, valores, estimativas) && estimativas.size() == linhas)
            m_vEstimadoRNA = estimativas;
    }
}

// The series are used by index elsewhere, so the order in which they are added must stay: 0 is the
// trend, 1 the points, 2 the line of equal values. Old series are removed first so that the
// numbering starts again at 0.
void CValidarView::prepararGrafico(CPlotvia* g)
{
    g->SetAutoRepaint(false);
    g->RemoveAllSeries();
    g->AddSeries(CPlotvia::FastLine);
    g->AddSeries(CPlotvia::Points);
    g->AddSeries(CPlotvia::FastLine);
    g->Series_SetFunction(0, CPlotvia::FunctionTrend, 0, 0, 0);
    // The trend takes its data from another series; preencherGrafico gives it no points itself.
    g->Series_SetDataSource(0, QStringLiteral("Series1"));
    g->FL_LinePen_SetWidth(0, 2);
    g->Series_Marks(1, false, 2, true, 0, 8, 0);
    g->Series_Point_Pointer(1, 1, 3, 3, true, false, kAzul, 2);
    // The line of equal values is drawn in the colour of its points.
    g->Series_SetColor(2, kPreto);
    g->Axis_BL_SetStyle(2);
    g->Legend_SetVisible(false);
    g->SetAutoRepaint(true);
}

void CValidarView::preencherGrafico(CPlotvia* g, const Eigen::VectorXd& estimado)
{
    g->SetAutoRepaint(false);
    double lo = 0, hi = 0;
    bool algum = false;
    // The network's vector may be shorter than the observed one, as it covers only the rows filled
    // in the grid.
    const Eigen::Index n = std::min(m_vObservado.size(), estimado.size());
    for (Eigen::Index i = 0; i < n; ++i) {
        const double x = m_vObservado[i];
        const double y = estimado[i];
        // The label is the number column 0 gave the same row: index 0 is "1".
        g->Series_AddXY(1, x, y, QString::asprintf("%i", int(i + 1)), kAmarelo);
        for (const double v : {x, y}) {
            if (!std::isfinite(v))
                continue;
            // The first finite value sets both ends, so the initial 0 never stretches the range.
            // Observed {100, 250} with estimated {120, 230} gives lo 100 and hi 250, and the line
            // runs from (100, 100) to (250, 250).
            lo = algum ? std::min(lo, v) : v;
            hi = algum ? std::max(hi, v) : v;
            algum = true;
        }
    }
    if (algum) {
        g->Series_AddXY(2, lo, lo, QString(), kPreto);
        g->Series_AddXY(2, hi, hi, QString(), kPreto);
    }
    // Comes after the points are in, because the trend of series 0 depends on them.
    g->Series_CheckDataSource(0);
    g->SetAutoRepaint(true);
}

void CValidarView::preencherGraficos()
{
    // Both charts are emptied first, so the network's shows no old points when it has no estimates
    // to draw.
    for (CPlotvia* g : {m_pGraficoRNA, m_pGraficoRL})
        for (int s = 0; s < g->SeriesCount(); ++s)
            g->Series_Clear(s);
    const bool bagging = m_pModeloDoc && m_pModeloDoc->RNA.bagging != 0;
    if (m_pModeloDoc && m_pModeloDoc->RNA.RNACalculada && m_vEstimadoRNA.size() > 0)
        preencherGrafico(m_pGraficoRNA, m_vEstimadoRNA);
    m_pGraficoRNA->Title_Header(bagging ? QStringLiteral("Redes Neurais Artificiais - Bagging")
                                        : QStringLiteral("Redes Neurais Artificiais"),
                                true, 10, true);
    m_pGraficoRNA->Axis_Left(QStringLiteral("Estimado"), true);
    m_pGraficoRNA->Axis_Bottom(QStringLiteral("Observado"), true);
    preencherGrafico(m_pGraficoRL, m_vEstimadoRL);
    m_pGraficoRL->Title_Header(QStringLiteral("Regressão Linear"), true, 10, true);
    m_pGraficoRL->Axis_Left(QStringLiteral("Estimado"), true);
    m_pGraficoRL->Axis_Bottom(QStringLiteral("Observado"), true);
}

void CValidarView::OnNumerar()
{
    m_bNumerar = !m_bNumerar;
    for (CPlotvia* g : {m_pGraficoRNA, m_pGraficoRL})
        g->Series_Marks(1, m_bNumerar, 2, true, 0, 8, 0);
}

void CValidarView::OnEditCopy()
{
    // The focus chooses what is copied. The grid counts when it or one of its children has the
    // focus, a chart only when it has the focus itself; anywhere else nothing is copied.
    QWidget* foco = QApplication::focusWidget();
    if (foco && (foco == m_pGrade || m_pGrade->isAncestorOf(foco)))
        m_pGrade->Copy();
    else if (foco == m_pGraficoRNA)
        m_pGraficoRNA->Export_CopyToClipboardMetafile(true);
    else if (foco == m_pGraficoRL)
        m_pGraficoRL->Export_CopyToClipboardMetafile(true);
}

void CValidarView::resizeEvent(QResizeEvent* event)
{
    fw::FormView::resizeEvent(event);
    dispor(event->size().width(), event->size().height());
}

void CValidarView::dispor(int cx, int cy)
{
    if (!m_pGrade || !m_pGraficoRNA || !m_pGraficoRL)
        return;
    // A QRect made from two points includes both corners, hence the extra -1. For 800 by 600 the
    // grid covers x 0 to 799 and y 0 to 295; the charts cover y 298 to 595, the left one x 0 to
    // 398 and the right one 401 to 799. That leaves 2 pixels between the parts and 4 at the
    // bottom.
    m_pGrade->setGeometry(QRect(QPoint(0, 0), QPoint(cx - 1, cy / 2 - 4 - 1)));
    m_pGraficoRNA->setGeometry(QRect(QPoint(0, cy / 2 - 2), QPoint(cx / 2 - 1 - 1, cy - 4 - 1)));
    m_pGraficoRL->setGeometry(QRect(QPoint(cx / 2 + 1, cy / 2 - 2), QPoint(cx - 1, cy - 4 - 1)));
    m_pSpin->move(cx - m_pSpin->width(), cy / 2 - 2);
    m_pBotao->move(0, cy / 2 - 2);
}
