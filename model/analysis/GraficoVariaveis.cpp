/*
 * Shows the considered data rows of a model twice, as a list on the left and as a 3D point chart
 * on the right. Both halves read the same three indexes, m_nVarX, m_nVarY and m_nVarZ, which count
 * numeric variables only. Step buttons and document updates adjust those indexes and then go
 * through Atualizar, which redraws the chart, the column titles and the rows. A hint of 1 rebuilds
 * the list, while other values rewrite its rows in place when the row count still fits.
 * OnInitialUpdate has to create the columns and the chart series before anything is drawn.
 */
#include "GraficoVariaveis.h"

#include "VistasComuns.h"

#include "charts/Plotvia.h"
#include "framework/Ids.h"
#include "framework/StringTable.h"
#include "framework/WaitCursor.h"
#include "model/DadosModelo.h"
#include "model/doc/MessageRecord.h"
#include "model/doc/VantroDoc.h"
#include "widgets/ReportColumn.h"
#include "widgets/ReportControl.h"
#include "widgets/ReportRecord.h"
#include "widgets/StepButtons.h"

#include <QApplication>
#include <QLayout>
#include <QResizeEvent>

#include <cmath>

namespace {

constexpr fw::ColorRef kVermelho = fw::RGBRef(255, 0, 0);

}  // namespace

CGraficoVariaveis::CGraficoVariaveis(CVantroDoc* doc, QWidget* parent) : kit::ReportView(doc, parent)
{
    kit::ReportControl& lista = GetReportCtrl();
    lista.setObjectName(QString::number(IDC_LISTA));
    lista.AllowEdit(false);
    // The list and the chart share the view side by side.
    layout()->removeWidget(&lista);

    m_pGrafico = new CPlotvia(this);
    m_pGrafico->Create(this, QRect(), IDC_GRAFICO);
    if (QWidget* strip = m_pGrafico->GetStrip())
        strip->hide();
    // The order Y, X, Z must match the Eixo values, because the position s is cast to Eixo in the
    // handler and m_pSpins is indexed by those same values. DesenharGrafico relies on this order
    // too.
    const int ids[3] = {IDC_SPIN_Y, IDC_SPIN_X, IDC_SPIN_Z};
    for (int s = 0; s < 3; ++s) {
        auto* spin = new kit::StepButtons(this);
        spin->setObjectName(QString::number(ids[s]));
        spin->setToolTip(fw::LoadString(32851));
        connect(spin, &kit::StepButtons::deltaPos, this, [this, s](int, int delta) { MoverVariavel(Eixo(s), delta); });
        m_pSpins[s] = spin;
    }
    QWidget::setTabOrder(&lista, m_pGrafico);
    QWidget::setTabOrder(m_pGrafico, m_pSpins[EixoY]);
    QWidget::setTabOrder(m_pSpins[EixoY], m_pSpins[EixoZ]);
    QWidget::setTabOrder(m_pSpins[EixoZ], m_pSpins[EixoX]);

    onCommand(ID_NUMERAR, [this] { OnNumerar(); });
    onUpdate(ID_NUMERAR, [this](fw::CmdUI& ui) {
        ui.Enable(true);
        ui.SetCheck(m_bNumerar ? 1 : 0);
    });
    onCommand(fw::ID_EDIT_COPY, [this] { OnEditCopy(); });
    onUpdate(fw::ID_EDIT_COPY, [](fw::CmdUI& ui) { ui.Enable(true); });
}

CGraficoVariaveis::~CGraficoVariaveis() = default;

void CGraficoVariaveis::OnInitialUpdate()
{
    // Makes the next OnUpdate that finds a calculated model build the list from scratch, whatever
    // hint it receives.
    m_bPrimeiraAtualizacao = true;
    SetDocument(static_cast<CVantroDoc*>(GetDocument()));
    for (kit::StepButtons* s : m_pSpins) {
        s->SetRange(0, std::max(NvNum - 1, 0));
        s->raise();
    }
    // The axes start on different variables where possible: with five numeric variables X is 0, Y
    // is 4 and Z is 1. With one or none, all three are 0.
    m_nVarX = 0;
    m_nVarY = std::max(NvNum - 1, 0);
    m_nVarZ = std::min(1, std::max(NvNum - 1, 0));
    criarColunas();
    configurarGrafico();
    // Columns and series exist by now, so an update set off by the base class finds them ready.
    kit::ReportView::OnInitialUpdate();
    dispor(width(), height());
    m_bNumerar = false;
}

void CGraficoVariaveis::OnUpdate(fw::View*, qint64 hint, QObject*)
{
    SetDocument(static_cast<CVantroDoc*>(GetDocument()));
    // Without a calculated model there is nothing to plot. Returning here leaves the first-update
    // flag set.
    if (!m_pModelo || !Calculado) {
        analysis::FecharQuadro(this);
        return;
    }
    if (m_bPrimeiraAtualizacao) {
        m_bPrimeiraAtualizacao = false;
        hint = 1;
    }
    // A model with fewer numeric variables than before keeps the axes inside its range.
    const int ultima = std::max(NvNum - 1, 0);
    for (int* v : {&m_nVarX, &m_nVarY, &m_nVarZ})
        *v = std::clamp(*v, 0, ultima);
    // The buttons' range follows the current number of numeric variables, so it has to be renewed
    // along with the clamped indexes.
    for (kit::StepButtons* s : m_pSpins)
        s->SetRange(0, ultima);
    Atualizar(hint);
}

void CGraficoVariaveis::criarColunas()
{
    kit::ReportControl& lista = GetReportCtrl();
    lista.GetReportHeader()->SetAutoColumnSizing(true);
    lista.AddColumn(new kit::ReportColumn(0, QStringLiteral("Dados"), 20))->SetAlignment(Qt::AlignHCenter);
    // The three value columns start without a title because it depends on the chosen axes;
    // Atualizar sets it.
    for (int c = 1; c <= 3; ++c)
        lista.AddColumn(new kit::ReportColumn(c, QString(), 50))->SetAlignment(Qt::AlignRight);
}

void CGraficoVariaveis::configurarGrafico()
{
    CPlotvia& g = *m_pGrafico;
    g.SetAutoRepaint(false);
    g.RemoveAllSeries();
    // This is series 0, which the drawing and numbering code addresses by that number;
    // DesenharGrafico returns early if no series exists.
    g.AddSeries(CPlotvia::Points3D);
    g.Series_Marks(0, false, 2, true, 0, 8, 0);
    g.Series_Point3D_Pointer(0, 1, 4, 4, true, false);
    g.Axis_BL_SetStyle(2);
    g.Axis_Aspect(75, 30);
    g.Axis_Depth(QString(), true);
    g.Series_SetColor(0, kVermelho);
    g.SetAutoRepaint(true);
}

QString CGraficoVariaveis::nomeNumerica(int numerica) const
{
    // The numeric index must be translated to the position among all variables before a name is
    // looked up; decimals need the same step, whereas valor uses the numeric index directly.
    return m_pModelo ? analysis::NomeVariavel(*m_pModelo, m_pModelo->NumericToVarIndex(numerica)) : QString();
}

int CGraficoVariaveis::decimaisNumerica(int numerica) const
{
    if (!m_pModelo)
        return 2;
    const int v = m_pModelo->NumericToVarIndex(numerica);
    return v >= 0 && v < m_pModelo->Variaveis.Decimais.size() ? m_pModelo->Variaveis.Decimais[v] : 2;
}

// Gives NaN, not an error, when the data, the row or the value does not exist, so callers need no
// checks of their own.
double CGraficoVariaveis::valor(int linha, int numerica) const
{
    const CLinhaDados* l = m_pDados && linha >= 0 && size_t(linha) < m_pDados->Linhas.size()
                               ? m_pDados->Linhas[size_t(linha)].get()
                               : nullptr;
    return l && numerica >= 0 && numerica < l->Valores.size() ? l->Valores[numerica] : std::nan("");
}

void CGraficoVariaveis::Atualizar(qint64 hint)
{
    fw::WaitCursor espera;
    DesenharGrafico();
    kit::ReportColumns* colunas = GetReportCtrl().GetColumns();
    const int vars[3] = {m_nVarX, m_nVarY, m_nVarZ};
    // Column 0 holds the running number, so axis c belongs to column c + 1.
    for (int c = 0; c < 3; ++c)
        if (kit::ReportColumn* col = colunas->GetAt(c + 1))
            col->SetCaption(nomeNumerica(vars[c]));
    PreencherRelatorio(hint);
}

void CGraficoVariaveis::PreencherRelatorio(qint64 hint)
{
    kit::ReportControl& lista = GetReportCtrl();
    if (!m_pDados)
        return;
    const int vars[3] = {m_nVarX, m_nVarY, m_nVarZ};
    int contador = 0;
    int considerados = 0;
    for (size_t i = 0; i < m_pDados->Linhas.size(); ++i)
        if (m_pDados->IsRowConsidered(int(i)))
            ++considerados;
    // Rows rewritten in place only while the list holds one row per considered data row.
    if (hint != 1 && lista.GetRecords()->GetCount() != considerados)
        hint = 1;
    if (hint == 1)
        lista.GetRecords()->RemoveAll();
    for (size_t i = 0; i < m_pDados->Linhas.size(); ++i) {
        if (!m_pDados->IsRowConsidered(int(i)))
            continue;
        // Counts considered rows only and so differs from i once a row is left out. With rows 0, 1
        // and 2 and row 1 excluded, row 2 gets number 2 and is looked up as record 1.
        ++contador;
        if (hint == 1) {
            auto* r = new CMessageRecord_Res;
            AddIntItem(r, contador);
            for (int v : vars)
                AddDoubleItem(r, valor(int(i), v), decimaisNumerica(v), 0, 0);
            lista.AddRecord(r);
        } else {
            kit::ReportRecord* r = lista.GetRecords()->GetAt(contador - 1);
            if (!r)
                continue;
            for (int c = 0; c < 3; ++c)
                if (auto* item = dynamic_cast<kit::ReportRecordItemDouble*>(r->GetItem(c + 1))) {
                    // Decimals are renewed with the value, because the column may now show another
                    // variable with its own precision.
                    item->SetDecimals(decimaisNumerica(vars[c]));
                    item->SetValue(valor(int(i), vars[c]));
                }
        }
    }
    if (hint == 1)
        lista.Populate();
    lista.RedrawControl();
}

void CGraficoVariaveis::DesenharGrafico()
{
    CPlotvia& g = *m_pGrafico;
    if (g.SeriesCount() < 1)
        return;
    g.Axis_Depth(nomeNumerica(m_nVarZ), true);
    g.Axis_Left(nomeNumerica(m_nVarY), true);
    g.Axis_Bottom(nomeNumerica(m_nVarX), true);
    g.Series_Clear(0);
    g.SetAutoRepaint(false);
    // Points are labelled with the data row number, i + 1, counting excluded rows too: row 2 is
    // labelled 3 even when row 1 is left out.
    if (m_pDados)
        for (size_t i = 0; i < m_pDados->Linhas.size(); ++i)
            if (m_pDados->IsRowConsidered(int(i)))
                g.Series_AddXYZ(0, valor(int(i), m_nVarX), valor(int(i), m_nVarY), valor(int(i), m_nVarZ),
                                QString::asprintf("%i", int(i) + 1), CPlotvia::AutoColor);
    g.SetAutoRepaint(true);
    g.Title_Header(QString(), true, 8, true);
    // Listed in the button order Y, X, Z, not the X, Y, Z of the list columns. Setting the
    // positions here keeps the buttons in step after an index was clamped or moved.
    const int vars[3] = {m_nVarY, m_nVarX, m_nVarZ};
    for (int s = 0; s < 3; ++s)
        m_pSpins[s]->SetPos(vars[s]);
}

void CGraficoVariaveis::MoverVariavel(Eixo eixo, int delta)
{
    int* v = eixo == EixoY ? &m_nVarY : eixo == EixoX ? &m_nVarX : &m_nVarZ;
    // Only the sign of delta matters: each call moves one variable at most, and 0 counts as a step
    // down. At either end the index stays put, so with three variables a Y of 2 does not rise.
    if (delta < 1) {
        if (*v > 0)
            --*v;
    } else if (*v < NvNum - 1) {
        ++*v;
    }
    // Changing an axis leaves the set of rows as it was, so the list can be rewritten in place.
    Atualizar(0);
}

void CGraficoVariaveis::OnNumerar()
{
    m_bNumerar = !m_bNumerar;
    // Apart from the on/off flag, the arguments repeat those in configurarGrafico; change both
    // together or the marks will alter their look when toggled.
    m_pGrafico->Series_Marks(0, m_bNumerar, 2, true, 0, 8, 0);
}

void CGraficoVariaveis::OnEditCopy()
{
    fw::WaitCursor espera;
    QWidget* foco = QApplication::focusWidget();
    // Focus on a child of the chart counts as focus on the chart; with focus anywhere else the
    // list is copied.
    if (foco && (foco == m_pGrafico || m_pGrafico->isAncestorOf(foco)))
        m_pGrafico->Export_CopyToClipboardMetafile(true);
    else
        GetReportCtrl().Copy();
}

void CGraficoVariaveis::resizeEvent(QResizeEvent* event)
{
    kit::ReportView::resizeEvent(event);
    // Runs after the base class so that this placement is the one that stays.
    dispor(event->size().width(), event->size().height());
}

void CGraficoVariaveis::dispor(int cx, int cy)
{
    GetReportCtrl().setGeometry(0, 0, cx / 2, cy);
    // The chart takes the odd pixel: a width of 801 gives 400 to the list and 401 to the chart.
    m_pGrafico->setGeometry(cx / 2, 0, cx - cx / 2, cy);
    // Sizes come first, because the X and Z buttons are placed from their own width or height.
    for (kit::StepButtons* s : m_pSpins)
        s->resize(s->sizeHint());
    const QRect g = m_pGrafico->geometry();
    m_pSpins[EixoY]->move(g.left(), g.top());
    m_pSpins[EixoX]->move(cx - 4 - m_pSpins[EixoX]->width(), cy - 2 - m_pSpins[EixoX]->height());
    m_pSpins[EixoZ]->move(g.left() + 2, g.bottom() - 2 - m_pSpins[EixoZ]->height());
    // The buttons lie over the chart's corners and must be on top of it to be seen and clicked.
    for (kit::StepButtons* s : m_pSpins)
        s->raise();
}
