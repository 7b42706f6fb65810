/*
 * Shows the correlations of the considered variables as a table of one kind at a time, and as two
 * bar charts, one per kind, for a single chosen variable. An update runs Calcular, DesenharGrafico
 * and PreencherRelatorio in that order: the first fills the matrices and aliases, the second
 * obtains the bar colours, and the third uses those colours in the rows. All three index by
 * position in m_variaveis, not by the model's variable number. Switching the tab rewrites only the
 * table, and the step buttons redraw the charts and recolour the rows.
 */
#include "CorrelacoesView.h"

#include "VistasComuns.h"

#include "charts/Plotvia.h"
#include "framework/Ids.h"
#include "framework/StringTable.h"
#include "model/DadosModelo.h"
#include "model/doc/MessageRecord.h"
#include "model/doc/VantroDoc.h"
#include "model/fit/CalculoCorrelacoes.h"
#include "widgets/ReportColumn.h"
#include "widgets/ReportControl.h"
#include "widgets/ReportRecord.h"
#include "widgets/StepButtons.h"

#include <QApplication>
#include <QLayout>
#include <QResizeEvent>
#include <QTabBar>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Id, name, transformation and alias come first, so the correlation with position j sits at 4 + j,
// both among the columns and among a record's items.
constexpr int kColunasFixas = 4;
const QColor kVermelho(255, 0, 0);

}  // namespace

CCorrelacoesView::CCorrelacoesView(CVantroDoc* doc, QWidget* parent) : CXTPReportViewChart(doc, parent)
{
    kit::ReportControl& lista = GetReportCtrl();
    lista.setObjectName(QString::number(IDC_LISTA));
    lista.AllowEdit(false);
    // The table sits above the tabs that switch its kind, in the upper half of the view.
    layout()->removeWidget(&lista);
    m_pAreaAbas = new QWidget(this);
    m_pAreaAbas->setObjectName(QString::number(IDC_ABAS));
    auto* coluna = new QVBoxLayout(m_pAreaAbas);
    coluna->setContentsMargins(0, 0, 0, 0);
    coluna->setSpacing(0);
    lista.setParent(m_pAreaAbas);
    coluna->addWidget(&lista, 1);
    m_pAbas = new QTabBar(m_pAreaAbas);
    m_pAbas->setShape(QTabBar::RoundedSouth);
    m_pAbas->setDrawBase(false);
    m_pAbas->addTab(QStringLiteral("Isoladas"));
    m_pAbas->addTab(QStringLiteral("Influência"));
    m_pAbas->setToolTip(fw::LoadString(32850));
    coluna->addWidget(m_pAbas, 0, Qt::AlignLeft);
    // Connected after the tabs are added, because a QTabBar signals a change when its first tab
    // becomes current. The check lets through only a tab that disagrees with m_bIsoladas, so
    // setting the tab that already matches does not toggle the table.
    connect(m_pAbas, &QTabBar::currentChanged, this, [this](int aba) {
        if ((aba == 0) != m_bIsoladas)
            Alternar();
    });

    m_chartIsoladas = new CPlotvia(this);
    m_chartIsoladas->Create(this, QRect(), IDC_GRAFICO_ISOLADAS);
    m_chartInfluencia = new CPlotvia(this);
    m_chartInfluencia->Create(this, QRect(), IDC_GRAFICO_INFLUENCIA);
    for (CPlotvia* g : {m_chartIsoladas, m_chartInfluencia})
        if (QWidget* strip = g->GetStrip())
            strip->hide();
    m_pSpin = new kit::StepButtons(this);
    m_pSpin->setObjectName(QString::number(IDC_SPIN));
    m_pSpin->setToolTip(fw::LoadString(32851));
    connect(m_pSpin, &kit::StepButtons::deltaPos, this, [this](int, int delta) { MoverVariavel(delta); });

    setFocusProxy(&lista);
    QWidget::setTabOrder(&lista, m_pAbas);
    QWidget::setTabOrder(m_pAbas, m_pSpin);
    QWidget::setTabOrder(m_pSpin, m_chartIsoladas);
    QWidget::setTabOrder(m_chartIsoladas, m_chartInfluencia);

    onCommand(ID_ALTERNAR, [this] { Alternar(); });
    onCommand(fw::ID_EDIT_COPY, [this] { OnEditCopy(); });
    // Always enabled, since OnEditCopy falls back to the table when no chart has the focus.
    onUpdate(fw::ID_EDIT_COPY, [](fw::CmdUI& ui) { ui.Enable(true); });
}

CCorrelacoesView::~CCorrelacoesView() = default;

void CCorrelacoesView::OnInitialUpdate()
{
    SetDocument(static_cast<CVantroDoc*>(GetDocument()));
    m_bIsoladas = true;
    m_nVarGrafico = 0;
    // Columns and series are made before the base class's initial update, so that an update
    // arriving from it finds series 0 and the columns it writes to.
    criarColunas();
    configurarGrafico();
    m_pSpin->raise();
    // One printed page per variable; a negative count would wrap round in the unsigned type, so it
    // is raised to 0 first.
    m_nChartPages = std::uint16_t(std::max(NvConsid, 0));
    CXTPReportViewChart::OnInitialUpdate();
    m_pAbas->setCurrentIndex(0);
    dispor(width(), height());
    GetReportCtrl().setFocus(Qt::OtherFocusReason);
}

void CCorrelacoesView::OnUpdate(fw::View*, qint64, QObject*)
{
    // Comes before the test below so that the model and the Calculado state are those of the
    // document as it is now.
    SetDocument(static_cast<CVantroDoc*>(GetDocument()));
    if (!m_pModelo || !Calculado) {
        // Without a calculated model there is nothing to show: the frame closes and the method
        // returns without touching the table or charts again.
        analysis::FecharQuadro(this);
        return;
    }
    // The hint passed in is ignored; each update recomputes everything and rebuilds the rows,
    // because the number of variables may have changed.
    Calcular();
    DesenharGrafico();
    PreencherRelatorio(1);
}

void CCorrelacoesView::criarColunas()
{
    kit::ReportControl& lista = GetReportCtrl();
    lista.GetColumns()->Clear();
    kit::ReportHeader* cabecalho = lista.GetReportHeader();
    cabecalho->SetAutoColumnSizing(false);
    cabecalho->AllowColumnResize(true);
    lista.AddColumn(new kit::ReportColumn(0, QStringLiteral("Id"), 20, false));
    lista.AddColumn(new kit::ReportColumn(1, QStringLiteral("Variável"), 200, false));
    lista.AddColumn(new kit::ReportColumn(2, QStringLiteral("Transf."), 60, false));
    lista.AddColumn(new kit::ReportColumn(3, QStringLiteral("Alias"), 60, false))->SetAlignment(Qt::AlignHCenter);
    // With no model only the fixed columns are made. The captions of the others stay empty here
    // and are set by Calcular together with the aliases.
    const int p = m_pModelo ? int(analysis::VariaveisConsideradas(*m_pModelo).size()) : 0;
    for (int j = 0; j < p; ++j) {
        kit::ReportColumn* c = lista.AddColumn(new kit::ReportColumn(kColunasFixas + j, QString(), 80, false));
        c->SetAlignment(Qt::AlignRight);
        c->SetHeaderAlignment(Qt::AlignHCenter);
    }
}

void CCorrelacoesView::configurarGrafico()
{
    for (CPlotvia* g : {m_chartIsoladas, m_chartInfluencia}) {
        g->RemoveAllSeries();
        // Each chart keeps exactly one series, which is why the drawing code can use index 0
        // throughout.
        g->AddSeries(CPlotvia::Bar);
        g->Series_SetColorEachPoint(0, true);
    }
}

// Turns a position into the variable's name; without a model or outside the list it gives an empty
// string.
QString CCorrelacoesView::nomePosicao(int posicao) const
{
    return m_pModelo && posicao >= 0 && size_t(posicao) < m_variaveis.size()
               ? analysis::NomeVariavel(*m_pModelo, m_variaveis[size_t(posicao)])
               : QString();
}

// Refills everything that depends on the sample: positions, both matrices, the chosen variable's
// range, the aliases and the column captions. It needs a model, which OnUpdate has checked.
void CCorrelacoesView::Calcular()
{
    m_variaveis = analysis::VariaveisConsideradas(*m_pModelo);
    const int p = int(m_variaveis.size());
    m_pDados->Modelo = m_pModelo;
    // The engine reads the selected model's codes, exponents and slopes for every position.
    const CModeloResultados& r = m_pModelo->Resultados;
    // The selected model must be a real column of all three matrices, and each must have a row for
    // every position; with p = 4, a matrix of 3 rows keeps the engine from running.
    const bool resultados = r.NeSelec >= 0 && r.Transformacoes.rows() >= p && r.grau.rows() >= p && r.b.rows() >= p &&
                            r.NeSelec < r.Transformacoes.cols() && r.NeSelec < r.grau.cols() && r.NeSelec < r.b.cols();
    // An empty matrix stands for "no result", which the size check further down detects. Without
    // this, the figures of the previous update could pass for new ones.
    m_rIsoladas.resize(0, 0);
    m_bInfluenciaValida = false;
    m_bFinito = true;
    if (resultados && p > 0) {
        // The matrices come back through the references passed in; the object itself is needed
        // only for its two flags.
        CCalculoCorrelacoes calculo(m_pModelo, m_pDados, m_rIsoladas, m_rInfluencia);
        m_bInfluenciaValida = calculo.Valido();
        m_bFinito = calculo.Finito();
    }
    if (m_rIsoladas.rows() != p) {
        // The sample could not be read: nothing is correlated.
        m_rIsoladas.setConstant(p, p, std::nan(""));
        // Both matrices get p by p cells even without figures, because the table and the charts
        // index them by position.
        m_rInfluencia.setConstant(p, p, std::nan(""));
        m_bInfluenciaValida = false;
    }
    // The chosen variable survives an update if it still exists: position 5 becomes 3 when only 4
    // variables remain, and 0 when there are none.
    m_nVarGrafico = std::clamp(m_nVarGrafico, 0, std::max(p - 1, 0));
    m_pSpin->SetRange(0, std::max(p - 1, 0));
    m_nChartPages = std::uint16_t(p);

    m_apelidos.assign(size_t(p), Apelido());
    // The last position is the one labelled "y": with p = 4 the aliases are x1, x2, x3 and y.
    for (int j = 0; j < p; ++j)
        m_apelidos[size_t(j)].texto = j == p - 1 ? QStringLiteral("y") : QStringLiteral("x%1").arg(j + 1);
    kit::ReportColumns* colunas = GetReportCtrl().GetColumns();
    // Columns are remade only when their number changed; otherwise they stay, along with any width
    // the user has dragged.
    if (colunas->GetCount() != kColunasFixas + p)
        criarColunas();
    for (int j = 0; j < p; ++j)
        if (kit::ReportColumn* c = colunas->GetAt(kColunasFixas + j)) {
            c->SetCaption(m_apelidos[size_t(j)].texto);
            c->SetAlignment(Qt::AlignRight);
            c->SetHeaderAlignment(Qt::AlignHCenter);
        }
}

void CCorrelacoesView::DesenharGrafico()
{
    const int p = int(m_variaveis.size());
    const int v = m_nVarGrafico;
    m_chartIsoladas->SetAutoRepaint(false);
    m_chartInfluencia->SetAutoRepaint(false);
    m_chartIsoladas->Series_Clear(0);
    m_chartInfluencia->Series_Clear(0);
    // With no variables, `v` is 0 and so is `p`, so the loop draws nothing and reads no matrix.
    for (int i = 0; i < p && v < p; ++i) {
        m_chartIsoladas->Series_AddXY(0, i + 1, m_rIsoladas(v, i), QString(), CPlotvia::AutoColor);
        // The first chart picks the colour by itself and it is read back here, so the point must
        // already have been added. The second chart and the table row then take the same colour
        // for that variable.
        const fw::ColorRef cor = m_chartIsoladas->Series_GetPointColor(0, i);
        m_apelidos[size_t(i)].cor = fw::fromColorRef(cor);
        // Partial correlations of a singular set are no numbers: no bar is drawn for them.
        if (m_bInfluenciaValida)
            m_chartInfluencia->Series_AddXY(0, i + 1, m_rInfluencia(v, i), QString(), cor);
    }
    const QString nome = nomePosicao(v);
    m_chartIsoladas->Title_Header(QStringLiteral("Correlações isoladas p/%1").arg(nome), true, 8, true);
    // Three titles: the usual one, one for partial correlations that cannot be determined, and one
    // for a sample with values that are not finite.
    m_chartInfluencia->Title_Header(
        m_bInfluenciaValida ? QStringLiteral("Correlações com influência p/%1").arg(nome)
                            : m_bFinito ? QString::fromUtf8(kParciaisIndeterminadas)
                                        : QStringLiteral("Correlações com influência indeterminadas: valores não numéricos ou infinitos"),
        true, 8, true);
    m_chartIsoladas->SetAutoRepaint(true);
    m_chartInfluencia->SetAutoRepaint(true);
    // The bar colours are the rows' legend.
    kit::ReportRecords* registros = GetReportCtrl().GetRecords();
    // During an update the rows may still be missing or be those of an earlier sample, so both
    // counts limit the loop; preencherLinha colours the new rows from the same aliases. When only
    // the chosen variable changes, this is what recolours them.
    for (int i = 0; i < p && i < registros->GetCount(); ++i)
        if (kit::ReportRecordItem* id = registros->GetAt(i)->GetItem(0))
            id->SetBackgroundColor(m_apelidos[size_t(i)].cor);
    // Keeps the buttons in step when the variable was changed by other means, as GetChartPage
    // does.
    m_pSpin->SetPos(v);
}

// With `adicionar` the cells are created first; in both modes the figures are then written by the
// same loop, so a new row and a rewritten one cannot differ.
void CCorrelacoesView::preencherLinha(kit::ReportRecord* r, int linha, bool adicionar)
{
    const int p = int(m_variaveis.size());
    const int var = m_variaveis[size_t(linha)];
    const Apelido& apelido = m_apelidos[size_t(linha)];
    if (adicionar) {
        // The order of the AddItem calls fixes the item indices 0 to 3, which must match the
        // columns of criarColunas.
        r->AddItem(new kit::ReportRecordItem)->SetBackgroundColor(apelido.cor);
        r->AddItem(new kit::ReportRecordItemText(analysis::NomeVariavel(*m_pModelo, var)));
        r->AddItem(new kit::ReportRecordItemText(analysis::FormaVariavel(*m_pModelo, var, linha == p - 1)));
        r->AddItem(new kit::ReportRecordItemText(apelido.texto));
        for (int j = 0; j < p; ++j)
            AddDoubleItem(r, 0.0, 2, 0, 0);
    }
    const Eigen::MatrixXd& m = m_bIsoladas ? m_rIsoladas : m_rInfluencia;
    const bool indeterminada = !m_bIsoladas && !m_bInfluenciaValida;
    for (int j = 0; j < p; ++j) {
        auto* item = dynamic_cast<kit::ReportRecordItemDouble*>(r->GetItem(kColunasFixas + j));
        if (!item)
            continue;
        // The diagonal is set to exactly 1 and shown without decimals, so it reads properly even
        // when the matrix holds no numbers.
        const double valor = linha == j ? 1.0 : m(linha, j);
        item->SetDecimals(linha == j ? 0 : 2);
        item->SetValue(valor);
        // An empty caption also removes the text left behind when the table goes back from
        // undetermined partial correlations to isolated ones.
        item->SetCaption(indeterminada && linha != j ? QString::fromUtf8(kParcialIndeterminada) : QString());
        // Strong correlations of either sign turn red: -0.85 does, 0.80 exactly does not, and the
        // diagonal does as well. A value that is not a number fails the comparison and keeps the
        // default colour.
        item->SetTextColor(!indeterminada && std::abs(valor) > 0.8 ? kVermelho : QColor());
    }
}

void CCorrelacoesView::PreencherRelatorio(qint64 hint)
{
    kit::ReportControl& lista = GetReportCtrl();
    const int p = int(m_variaveis.size());
    // Rewriting in place reads one existing record per position, so a different number of records
    // forces a rebuild whatever the hint says.
    if (hint != 1 && lista.GetRecords()->GetCount() != p)
        hint = 1;
    if (hint == 1) {
        lista.GetRecords()->RemoveAll();
        for (int i = 0; i < p; ++i) {
            auto* r = new CMessageRecord_Res;
            preencherLinha(r, i, true);
            lista.AddRecord(r);
        }
        lista.Populate();
    } else {
        for (int i = 0; i < p; ++i)
            preencherLinha(lista.GetRecords()->GetAt(i), i, false);
    }
    lista.RedrawControl();
}

void CCorrelacoesView::Alternar()
{
    m_bIsoladas = !m_bIsoladas;
    // The command gets here without the tab having moved, so the tab is moved here, with its
    // signals off so that its handler is not called in turn.
    const QSignalBlocker bloqueio(m_pAbas);
    m_pAbas->setCurrentIndex(m_bIsoladas ? 0 : 1);
    // Any hint other than 1 rewrites the existing rows. The charts are left alone, as they show
    // both kinds at once.
    PreencherRelatorio(2);
}

void CCorrelacoesView::MoverVariavel(int delta)
{
    const int p = int(m_variaveis.size());
    // A delta of 0 or less steps back and a positive one steps forward, one position at a time and
    // without wrapping: with 4 variables, position 3 stays at 3.
    if (delta < 1) {
        if (m_nVarGrafico > 0)
            --m_nVarGrafico;
    } else if (m_nVarGrafico < p - 1) {
        ++m_nVarGrafico;
    }
    // Redrawn even at either end, which also puts the buttons back to the actual position through
    // SetPos.
    DesenharGrafico();
}

void CCorrelacoesView::OnEditCopy()
{
    QWidget* foco = QApplication::focusWidget();
    // The focus may be on a child inside the chart, so ancestors count too. A focused chart is
    // copied as a picture, anything else copies the table.
    for (CPlotvia* g : {m_chartIsoladas, m_chartInfluencia})
        if (foco && (foco == g || g->isAncestorOf(foco))) {
            g->Export_CopyToClipboardBitmap();
            return;
        }
    GetReportCtrl().Copy();
}

void CCorrelacoesView::GetChartPage(int page, CPlotvia*& chart, QString& title, QString& subTitle)
{
    // Pages count from 1, so page 3 is position 2. Asking for a page moves the view itself to that
    // variable and it stays there; a page outside the list leaves the current one. Which of the
    // two charts is handed out follows the kind the table shows.
    const int v = page - 1;
    if (v != m_nVarGrafico && v >= 0 && v < int(m_variaveis.size())) {
        m_nVarGrafico = v;
        DesenharGrafico();
    }
    if (m_bIsoladas) {
        chart = m_chartIsoladas;
        title = QStringLiteral("Correlações parciais isoladas");
    } else {
        chart = m_chartInfluencia;
        title = QStringLiteral("Correlações parciais com influência");
    }
    subTitle.clear();
}

void CCorrelacoesView::resizeEvent(QResizeEvent* event)
{
    CXTPReportViewChart::resizeEvent(event);
    dispor(event->size().width(), event->size().height());
}

void CCorrelacoesView::dispor(int cx, int cy)
{
    // The second half takes what is left over, so odd sizes leave no gap: a height of 601 splits
    // into 300 and 301, and a width of 801 into 400 and 401.
    const int meio = cy / 2;
    m_pAreaAbas->setGeometry(0, 0, cx, meio);
    m_chartIsoladas->setGeometry(0, meio, cx / 2, cy - meio);
    m_chartInfluencia->setGeometry(cx / 2, meio, cx - cx / 2, cy - meio);
    m_pSpin->resize(m_pSpin->sizeHint());
    m_pSpin->move(cx - m_pSpin->width(), meio);
    // The buttons lie over the top right corner of the second chart, which is their sibling, and
    // would be hidden behind it if they were not raised.
    m_pSpin->raise();
}
