/*
 * Presents the selected regression equation as a table of its variables, an editable text and a
 * curve of the estimate against one variable while the others stay at their central values.
 * Recalcular refreshes the data's statistics, Calcular turns them and the results into
 * coefficients and central points, and the table, text and curve read those members. Two indices
 * run through the code: v counts all variables, while j counts enabled ones, with the dependent at
 * j = Independentes(). CEquacaoViewT reuses the frame but stays in the transformed scale, without
 * undoing the dependent's transformation.
 */
#include "EquacaoView.h"

#include "model/DadosModelo.h"
#include "model/Modelo.h"
#include "model/Transformacoes.h"
#include "model/doc/MessageRecord.h"
#include "model/doc/ModelWindows.h"
#include "model/doc/VantroDoc.h"

#include "framework/ChildFrame.h"
#include "framework/Figures.h"
#include "framework/Ids.h"
#include "widgets/Icons.h"
#include "widgets/ReportColumn.h"
#include "widgets/ReportControl.h"
#include "widgets/ReportRecord.h"
#include "widgets/StepButtons.h"

#include <QFontMetricsF>
#include <QLayout>
#include <QResizeEvent>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextEdit>

#include <algorithm>
#include <cmath>

namespace {

constexpr fw::ColorRef kAmarelo = 0x00FFFF;

// The sign is printed for positive numbers too, so it serves as the operator between terms when
// they are joined.
QString fmtG(double v) { return fw::formatPattern(QStringLiteral("%-+1.10G"), v); }
QString fmtExp(double v) { return fw::formatPattern(QStringLiteral("%3.2f"), v); }

bool dentro(const Eigen::MatrixXd& m, int r, int c) { return r >= 0 && c >= 0 && r < m.rows() && c < m.cols(); }
// Reads outside the matrix give 0, so results that are empty or smaller than expected don't trip
// an index error.
double em(const Eigen::MatrixXd& m, int r, int c) { return dentro(m, r, c) ? m(r, c) : 0.0; }

} // namespace

// Codes 1 to 7 pick a text at codigo - 1, so 4 gives "x²", or "y²" for the dependent. Code 0 is a
// free power written with its exponent, and any other code gives an empty text.
QString TextoTransformacao(int codigo, double expoente, bool dependente)
{
    static const char* const y[] = {"y", "1/y", "ln(y)", "y²", "y½", "1/y²", "1/y½"};
    static const char* const x[] = {"x", "1/x", "ln(x)", "x²", "x½", "1/x²", "1/x½"};
    if (codigo == 0)
        return (dependente ? QStringLiteral("y^") : QStringLiteral("x^")) + fmtExp(expoente);
    if (codigo >= 1 && codigo <= 7)
        return QString::fromUtf8(dependente ? y[codigo - 1] : x[codigo - 1]);
    return QString();
}

// ---- CEquacaoView

CEquacaoView::CEquacaoView(fw::Document* doc, QWidget* parent) : CXTPReportViewChart(doc, parent)
{
    // The table is taken out of the layout because resizeEvent sets its place.
    layout()->removeWidget(&GetReportCtrl());
    QList<QIcon> imagens;
    for (int i = 0; i < 15; ++i)
        imagens.push_back(kit::imageListIcon(IDB_IMAGENS, i));
    GetReportCtrl().SetImageList(imagens);

    onCommand(fw::ID_EDIT_COPY, [this] {
        m_chart.Export_CopyToClipboardMetafile();
        if (m_texto)
            m_texto->copy();
    });
    onUpdate(fw::ID_EDIT_COPY, [](fw::CmdUI& ui) { ui.Enable(true); });
    onCommand(ID_MODELOS, [this] { OnModelos(); });
}

CEquacaoView::~CEquacaoView() = default;

// The close is queued so that the view isn't destroyed inside the update that asked for it; the
// QPointer and isClosing cover a frame that is gone or already closing by then.
void CEquacaoView::FecharJanela()
{
    if (fw::ChildFrame* f = GetParentFrame())
        QMetaObject::invokeMethod(f, [f = QPointer<fw::ChildFrame>(f)] {
            if (f && !f->isClosing())
                f->Close();
        }, Qt::QueuedConnection);
}

void CEquacaoView::OnInitialUpdate()
{
    SetDocument(qobject_cast<CVantroDoc*>(GetDocument()));
    // Makes OnUpdate skip one call, since this method does the first filling itself once all parts
    // exist.
    m_bIgnorarUpdate = true;
    if (!m_chart.Create(this, QRect(), IDC_GRAFICO))
        return;
    m_spin = new kit::StepButtons(this);
    m_spin->setObjectName(QString::number(IDC_SPIN));
    m_texto = new QTextEdit(this);
    m_texto->setObjectName(QString::number(IDC_TEXTO));
    // Editable: the user may touch up the equation before copying it.
    m_texto->setLineWrapMode(QTextEdit::NoWrap);
    // Tabs wide enough for a weight of the network ("-0.12345") and a space.
    QFont fonte(QStringLiteral("Courier New"));
    fonte.setStyleHint(QFont::Monospace);
    fonte.setPointSize(10);
    m_texto->setTabStopDistance(QFontMetricsF(fonte).horizontalAdvance(QStringLiteral("-0.000000 ")));

    CXTPReportViewChart::OnInitialUpdate();
    // One printed page for each independent variable; GetChartPage turns the page number into a
    // variable.
    m_nChartPages = std::uint16_t(Independentes());
    CriarColunas();
    m_chart.SetAutoRepaint(false);
    m_chart.AddSeries(CPlotvia::Points);
    m_chart.AddSeries(CPlotvia::Line);
    m_chart.Series_Point_Pointer(0, 1, 4, 4, true, true, kAmarelo, 1);
    m_chart.Axis_BL_SetStyle(2);
    // The chart calls back for each point of the curve. PontoFuncao is virtual, so the derived
    // view's scale is used without registering another function.
    m_chart.SetFunctionCalculate([this](double x) { return PontoFuncao(x); });
    m_chart.SetAutoRepaint(true);

    // The buttons count from 1 while m_nVariavel counts from 0. The lower bound of 1 keeps the
    // range valid when there are no independent variables.
    m_spin->SetRange(1, std::max(1, Independentes()));
    m_spin->resize(m_spin->sizeHint());
    m_spin->raise();
    connect(m_spin, &kit::StepButtons::deltaPos, this, [this](int, int delta) { Passo(delta); });
    m_spin->show();
    m_texto->show();
    m_bCriada = true;

    // Statistics come first, then the coefficients and central points, and only then the parts
    // that show them.
    Recalcular();
    Calcular();
    m_nVariavel = 0;
    DesenharCurva(0);
    PreencherRelatorio(1);
    EscreverEquacao();
    setTabOrder(&GetReportCtrl(), m_texto);
    setTabOrder(m_texto, m_spin);
    setTabOrder(m_spin, &m_chart);
    QResizeEvent ev(size(), size());
    resizeEvent(&ev);
}

void CEquacaoView::Recalcular()
{
    SetDocument(qobject_cast<CVantroDoc*>(GetDocument()));
    if (!m_pModelo || !m_pDados)
        return;
    // The data must point at the current model before its statistics and matrix are rebuilt.
    m_pDados->Modelo = m_pModelo;
    m_pDados->CalcularEstatisticasVariaveis();
    m_pDados->MontarMatrizModelo(-1);
}

void CEquacaoView::OnUpdate(fw::View*, qint64 hint, QObject*)
{
    SetDocument(qobject_cast<CVantroDoc*>(GetDocument()));
    // This test precedes the skipped update, so a model that is no longer calculated closes the
    // window even on the first call.
    if (!Calculado) {
        FecharJanela();
        return;
    }
    if (m_bIgnorarUpdate) {
        m_bIgnorarUpdate = false;
        return;
    }
    // Nothing to fill before the view has made its parts.
    if (!m_bCriada)
        return;
    Recalcular();
    Calcular();
    PreencherRelatorio(hint);
    EscreverEquacao();
    // The shown variable may no longer exist after a change of model: with index 4 and only 3
    // independents left, the curve falls back to index 2.
    DesenharCurva(std::min(m_nVariavel, std::max(0, Independentes() - 1)));
}

void CEquacaoView::resizeEvent(QResizeEvent* event)
{
    CXTPReportViewChart::resizeEvent(event);
    if (!m_bCriada)
        return;
    const int cx = width(), cy = height();
    GetReportCtrl().setGeometry(0, 0, cx, cy / 2);
    m_texto->setGeometry(0, cy / 2, cx / 2, cy - cy / 2);
    // The strip gets no size here, so the chart can use the full lower right quarter. The table
    // spans the upper half and the text takes the lower left.
    if (QWidget* strip = m_chart.GetStrip())
        strip->setGeometry(cx / 2, cy / 2, 0, 0);
    m_chart.setGeometry(cx / 2, cy / 2, cx - cx / 2, cy - cy / 2);
    m_spin->move(cx - m_spin->width(), cy / 2);
    m_spin->raise();
}

int CEquacaoView::VariavelEm(int j) const
{
    return m_pModelo ? m_pModelo->EnabledToVarIndex(j) : -1;
}

QString CEquacaoView::NomeVariavel(int v) const
{
    if (!m_pModelo || v < 0 || v >= int(m_pModelo->Variaveis.Nome.size()))
        return QString();
    return QString::fromStdWString(m_pModelo->Variaveis.Nome[std::size_t(v)]);
}

bool CEquacaoView::Dicotomica(int j) const
{
    return m_pDados && j >= 0 && j < m_pDados->Dicotomica.size() && m_pDados->Dicotomica[j] != 0;
}

// Rows of the matrix are variables and columns are equations. Without a model or a matching entry
// the answer is 1, the code for no transformation.
int CEquacaoView::Codigo(int j) const
{
    if (!m_pModelo)
        return 1;
    const CModeloResultados& r = m_pModelo->Resultados;
    return j >= 0 && j < r.Transformacoes.rows() && r.NeSelec < r.Transformacoes.cols() ? r.Transformacoes(j, r.NeSelec) : 1;
}

double CEquacaoView::Expoente(int j) const
{
    return m_pModelo ? em(m_pModelo->Resultados.grau, j, m_pModelo->Resultados.NeSelec) : 1.0;
}

// Both vectors are cut to the shorter length, because dot needs equal sizes. With m_b0 = 10,
// coefficients 2 and -1 and values 3 and 4 the result is 10 + 6 - 4 = 12. Inputs and result are in
// the transformed scale.
double CEquacaoView::Regressao(const Eigen::VectorXd& t) const
{
    const Eigen::Index n = std::min(t.size(), m_vCoef.size());
    return m_b0 + m_vCoef.head(n).dot(t.head(n));
}

void CEquacaoView::Calcular()
{
    if (!m_pModelo || !m_pDados)
        return;
    const CModeloResultados& r = m_pModelo->Resultados;
    const int k = Independentes();
    const int s = r.NeSelec;
    m_vCoef.resize(k);
    for (int j = 0; j < k; ++j)
        m_vCoef[j] = em(r.b, j, s);
    // Gives exactly k entries, or k zeros when the source is too short, so the loops below can
    // index up to k - 1. Both branches produce a real vector, not an Eigen expression tied to a
    // temporary.
    const auto cabe = [k](const Eigen::VectorXd& v) { return v.size() >= k ? Eigen::VectorXd(v.head(k)) : Eigen::VectorXd::Zero(k).eval(); };
    m_vMedias = cabe(m_pDados->Media);
    m_vMinimos = cabe(m_pDados->Minimo);
    m_vMaximos = cabe(m_pDados->Maximo);
    m_vMediasT.resize(k);
    for (int j = 0; j < k; ++j) {
        // A two-valued variable is taken at its lower value.
        if (Dicotomica(j))
            m_vMedias[j] = m_vMinimos[j];
        // The mean is taken in the original unit and transformed afterwards: a mean of 100 under
        // the logarithm becomes ln(100), about 4.605, and not the mean of the logarithms. A
        // two-valued variable must have been replaced by its minimum before this.
        m_vMediasT[j] = TransformarValor(m_vMedias[j], Codigo(j), Expoente(j));
    }
    // The constant is stored in row k, after the k coefficients. It has to be read before
    // Regressao, which adds it.
    m_b0 = em(r.b, k, s);
    m_estimativaT = Regressao(m_vMediasT);
    m_estimativa = DestransformarValor(m_estimativaT, Codigo(k), Expoente(k));
}

void CEquacaoView::CriarColunas()
{
    kit::ReportControl& c = GetReportCtrl();
    c.setAutoColumnSizing(true);
    struct Def {
        const char* titulo;
        int largura;
        int icone;
        Qt::Alignment alinhamento;
    };
    // The positions here are the cell numbers used by PreencherLinha and the Item methods; moving
    // a column means changing those numbers too. An icon of -1 stands for a column without one.
    const Def defs[] = {{"Tipo", 16, 8, Qt::AlignHCenter},           {"Variável", 20, -1, Qt::AlignLeft},
                        {"Valor Médio", 50, -1, Qt::AlignRight},     {"t Calculado", 50, -1, Qt::AlignRight},
                        {"Coef.Equação", 40, -1, Qt::AlignRight},    {"Transf.", 40, -1, Qt::AlignHCenter},
                        {"Elast.", 60, -1, Qt::AlignHCenter}};
    int i = 0;
    for (const Def& d : defs) {
        auto* col = new kit::ReportColumn(i++, QString::fromUtf8(d.titulo), d.largura, true, d.icone);
        c.AddColumn(col)->SetAlignment(d.alinhamento | Qt::AlignVCenter);
    }
}

void CEquacaoView::PreencherRelatorio(qint64 hint)
{
    kit::ReportControl& c = GetReportCtrl();
    if (!m_pModelo)
        return;
    const CModelo& m = *m_pModelo;
    // Cells can be overwritten in place only if the table already has one record per considered
    // variable; any other count forces a rebuild.
    if (hint != 1 && c.GetRecords()->GetCount() != NvConsid)
        hint = 1;
    if (hint == 1)
        c.ResetContent();
    // Going through v in ascending order adds the records in the order of j, which later updates
    // rely on when they fetch record j.
    for (int v = 0; v < int(m.Variaveis.Nome.size()); ++v)
        if (m.IsEnabled(v))
            PreencherLinha(v, m.VarToEnabledIndex(v), hint);
    if (hint == 1)
        c.Populate();
    c.RedrawControl();
}

// Like the other Item methods, this appends a cell to a new record and otherwise changes the one
// in place. On a new record they must therefore be called in column order.
void CEquacaoView::ItemIcone(kit::ReportRecord* r, bool novo, int icone)
{
    if (novo) {
        auto* item = new kit::ReportRecordItem;
        item->SetIconIndex(icone);
        r->AddItem(item);
    } else if (kit::ReportRecordItem* item = r->GetItem(0)) {
        item->SetIconIndex(icone);
    }
}

void CEquacaoView::ItemNome(kit::ReportRecord* r, bool novo, const QString& nome, bool contraria)
{
    kit::ReportRecordItem* item = novo ? r->AddItem(new kit::ReportRecordItemText(nome)) : r->GetItem(1);
    if (!item)
        return;
    if (auto* t = dynamic_cast<kit::ReportRecordItemText*>(item))
        t->SetValue(nome);
    item->SetBold(contraria);
    // An invalid QColor takes the red off again when a reused row no longer runs against its
    // expected sign.
    item->SetTextColor(contraria ? QColor(255, 0, 0) : QColor());
}

void CEquacaoView::ItemTexto(kit::ReportRecord* r, int coluna, bool novo, const QString& texto)
{
    if (novo)
        r->AddItem(new kit::ReportRecordItemText(texto));
    else if (auto* t = dynamic_cast<kit::ReportRecordItemText*>(r->GetItem(coluna)))
        t->SetValue(texto);
}

void CEquacaoView::ItemValor(kit::ReportRecord* r, int coluna, bool novo, double valor, int decimais, int percent)
{
    if (novo) {
        AddDoubleItem(r, valor, decimais, percent, 0);
        return;
    }
    if (auto* item = dynamic_cast<CXTPReportRecordItemDouble*>(r->GetItem(coluna))) {
        item->SetDecimals(decimais);
        item->SetPercent(percent);
        item->SetValue(valor);
    }
}

// Must follow ItemValor for the same column, since the reason is attached to the cell made there.
// An equation index outside the matrix passes NaN on as the deviation.
void CEquacaoView::ItemMotivo(kit::ReportRecord* r, int coluna, const CModeloResultados& res)
{
    // A t over a residual variance that is 0 or has none: blank, with the reason.
    const int s = res.NeSelec;
    const double dp = s >= 0 && s < res.DesvioPadraoReg.rows() && res.DesvioPadraoReg.cols() > 0
                          ? res.DesvioPadraoReg(s, 0)
                          : std::nan("");
    if (auto* item = dynamic_cast<CXTPReportRecordItemDouble*>(r->GetItem(coluna)))
        item->SetMotivo(QString::fromUtf8(TextoIndefinicao(IndefinicaoVariancia(res.NdConsid, res.NvConsid - 1, dp))));
}

void CEquacaoView::PreencherLinha(int v, int j, qint64 hint)
{
    const CModelo& m = *m_pModelo;
    const CModeloResultados& res = m.Resultados;
    const int s = res.NeSelec;
    const int k = Independentes();
    const bool novo = hint == 1;
    kit::ReportRecord* r = novo ? GetReportCtrl().AddRecord(new CMessageRecord_Res) : GetReportCtrl().GetRecords()->GetAt(j);
    if (!r)
        return;
    const bool dep = j == k;
    const int classe = v < m.Variaveis.Classificacao.size() ? m.Variaveis.Classificacao[v] : 1;
    // Two-valued independents get icon 3; other variables use their class less one, and a variable
    // without a stored class counts as class 1.
    ItemIcone(r, novo, !dep && Dicotomica(j) ? 3 : classe - 1);
    const double relac = em(res.crescEst, j, s);
    const bool menos = v < m.Variaveis.Crescimento.size() && m.Variaveis.Crescimento[v] != 0;
    // The name turns bold red when the growth's sign disagrees with the variable's Crescimento
    // flag: a growth of -2 is marked when the flag is 0, and +2 when it isn't. A growth of 0 is
    // left plain, and so is the dependent.
    ItemNome(r, novo, NomeVariavel(v), !dep && ((relac < 0 && !menos) || (relac > 0 && menos)));
    ItemValor(r, 2, novo, dep ? m_estimativa : (j < m_vMedias.size() ? m_vMedias[j] : 0.0), 4, 0);
    ItemValor(r, 3, novo, em(res.t, j, s), 2, 0);
    ItemMotivo(r, 3, res);
    ItemValor(r, 4, novo, dep ? m_b0 : em(res.b, j, s), 6, 0);
    ItemTexto(r, 5, novo, TextoTransformacao(Codigo(j), Expoente(j), dep));
    ItemValor(r, 6, novo, 100.0 * relac, 2, 1);
    // The dependent's row gets a blank caption in this column; the others get an empty one, which
    // also resets a reused cell.
    if (auto* elast = dynamic_cast<CXTPReportRecordItemDouble*>(r->GetItem(6)))
        elast->SetCaption(dep ? QStringLiteral(" ") : QString());
}

void CEquacaoView::LimparTexto()
{
    if (m_texto)
        m_texto->clear();
}

void CEquacaoView::AdicionarTitulo(const QString& titulo)
{
    // A separate cursor appends at the end of the document, whatever the user has selected in the
    // text box.
    QTextCursor c(m_texto->document());
    c.movePosition(QTextCursor::End);
    QTextCharFormat f;
    f.setFontWeight(QFont::Bold);
    f.setFontUnderline(true);
    f.setFontPointSize(10);
    f.setForeground(QColor(0, 0, 255));
    f.setFontFamilies({QStringLiteral("Courier New"), QStringLiteral("monospace")});
    c.insertText(titulo, f);
}

void CEquacaoView::AdicionarTextoNormal(const QString& texto, int pontos, bool negrito)
{
    QTextCursor c(m_texto->document());
    c.movePosition(QTextCursor::End);
    QTextCharFormat f;
    f.setFontWeight(negrito ? QFont::Bold : QFont::Normal);
    f.setFontUnderline(false);
    f.setFontPointSize(pontos);
    f.setForeground(QColor(0, 0, 0));
    f.setFontFamilies({QStringLiteral("Courier New"), QStringLiteral("monospace")});
    c.insertText(texto, f);
}

// Replaces the whole text, so changes typed by the user are lost at the next update. The final
// move brings the title back into view, as the text was added from the end.
void CEquacaoView::EscreverTexto(const QString& titulo, const QString& texto)
{
    if (!m_texto)
        return;
    LimparTexto();
    AdicionarTitulo(titulo + QStringLiteral(":\n\n"));
    AdicionarTextoNormal(texto, 8, true);
    m_texto->moveCursor(QTextCursor::Start);
}

QString CEquacaoView::TextoEquacao() const
{
    return m_texto ? m_texto->toPlainText() : QString();
}

namespace {

// One term per independent variable: "\n\t" coefficient, joiner, name, closing.
QString termos(const CModelo& m, const Eigen::VectorXd& coef, const std::function<int(int)>& codigo,
               const std::function<double(int)>& expoente)
{
    QString out;
    const int k = int(coef.size());
    for (int v = 0; v < int(m.Variaveis.Nome.size()); ++v) {
        if (!m.IsEnabled(v) || v == m.Resultados.VarDep)
            continue;
        const int j = m.VarToEnabledIndex(v);
        if (j < 0 || j >= k)
            continue;
        // The code decides both what stands before the name and what follows it. Reciprocals are
        // written as divisions, so a coefficient of 3 on a variable Area gives "+3 / Area" for
        // code 2 and "+3 / Area²" for code 6, while code 3 gives "+3 * ln (Area)".
        const int c = codigo(j);
        out += QStringLiteral("\n\t") + fmtG(coef[j]);
        switch (c) {
        case 2: case 6: case 7: out += QStringLiteral(" / "); break;
        case 3: out += QStringLiteral(" * ln ("); break;
        default: out += QStringLiteral(" * "); break;
        }
        out += QString::fromStdWString(m.Variaveis.Nome[std::size_t(v)]);
        switch (c) {
        case 0: out += QStringLiteral("^") + fmtExp(expoente(j)); break;
        case 3: out += QStringLiteral(")"); break;
        case 4: case 6: out += QStringLiteral("²"); break;
        case 5: case 7: out += QStringLiteral("½"); break;
        default: break;
        }
    }
    return out;
}

} // namespace

// The equation is solved for the dependent, so the sum is wrapped in the inverse of its
// transformation. The two switches work as a pair: code 3 opens "e^(" and closes ")", while code 6
// opens "1/(" and closes ")½". A new code needs an entry in both.
void CEquacaoView::EscreverEquacao()
{
    if (!m_pModelo)
        return;
    const int k = Independentes();
    const int c = Codigo(k);
    const QString y = NomeVariavel(m_pModelo->Resultados.VarDep);
    QString t;
    switch (c) {
    case 1: t = y + QStringLiteral(" = \t"); break;
    case 2: case 6: case 7: t = y + QStringLiteral(" = 1/(\t"); break;
    case 3: t = y + QStringLiteral(" = e^(\t"); break;
    default: t = y + QStringLiteral(" = (\t"); break;
    }
    t += QStringLiteral("\n\t") + fmtG(m_b0);
    t += termos(*m_pModelo, m_vCoef, [this](int j) { return Codigo(j); }, [this](int j) { return Expoente(j); });
    switch (c) {
    // The inverse of a power is its reciprocal: an exponent of 2 closes with a power of 0.5. An
    // exponent of 0 has no reciprocal, and 0 is written to avoid the division.
    case 0: t += QStringLiteral(")^") + fmtExp(Expoente(k) != 0 ? 1.0 / Expoente(k) : 0.0); break;
    case 2: case 3: t += QStringLiteral(")"); break;
    case 4: case 6: t += QStringLiteral(")½"); break;
    case 5: case 7: t += QStringLiteral(")²"); break;
    default: break;
    }
    EscreverTexto(TituloEquacao(), t);
}

void CEquacaoView::ConfigurarCurva(double minimo, double maximo, int pontos, int independente, bool evitarPassoUm)
{
    m_chart.Series_Clear(1);
    // The curve runs from the minimum to the maximum; in the estimate's scale a step of exactly 1
    // is nudged, so the last point lies just beyond the maximum.
    double passo = pontos > 1 ? (maximo - minimo) / double(pontos - 1) : 0.0;
    if (evitarPassoUm && passo == 1.0)
        passo = 1.0001;
    m_chart.Series_SetFunction(1, CPlotvia::FunctionCalculated, pontos, minimo, passo);
    m_chart.Title_Header(QStringLiteral("Estimativa p/") + NomeVariavel(VariavelEm(independente)), true, 8, true);
}

// An index out of range removes the old points and leaves the chosen variable as it was.
void CEquacaoView::DesenharCurva(int j)
{
    m_chart.Series_Clear(0);
    if (j < 0 || j >= m_vMinimos.size())
        return;
    // Set before ConfigurarCurva, because PontoFuncao reads it to know which variable x belongs
    // to.
    m_nVariavel = j;
    const int k = Independentes();
    // A two-valued variable has just two real cases, so they are drawn as points at its minimum
    // and maximum, with the other variables at their central values.
    if (Dicotomica(j)) {
        for (const double x : {m_vMinimos[j], m_vMaximos[j]}) {
            Eigen::VectorXd t = m_vMediasT;
            t[j] = TransformarValor(x, Codigo(j), Expoente(j));
            m_chart.Series_AddXY(0, x, DestransformarValor(Regressao(t), Codigo(k), Expoente(k)), QString(), kAmarelo);
        }
    }
    ConfigurarCurva(m_vMinimos[j], m_vMaximos[j], kPontosCurva, j, true);
}

// Takes x in the variable's own unit, transforms it, applies the equation and then undoes the
// dependent's transformation. The copy of m_vMediasT keeps the central values intact for the next
// point. Without a valid variable the curve is flat at 0.
double CEquacaoView::PontoFuncao(double x)
{
    const int j = m_nVariavel;
    if (j < 0 || j >= m_vMediasT.size())
        return 0.0;
    Eigen::VectorXd t = m_vMediasT;
    t[j] = TransformarValor(x, Codigo(j), Expoente(j));
    const int k = Independentes();
    return DestransformarValor(Regressao(t), Codigo(k), Expoente(k));
}

void CEquacaoView::Passo(int delta)
{
    const int k = Independentes();
    // Only the direction counts, and a delta of 0 moves forwards. The ends don't wrap round: a
    // step past the first or last variable is ignored.
    int novo = m_nVariavel + (delta < 0 ? -1 : 1);
    if (novo < 0 || novo > k - 1)
        return;
    DesenharCurva(novo);
    if (m_spin)
        m_spin->SetPos(novo + 1);
}

void CEquacaoView::OnModelos()
{
    auto* doc = qobject_cast<CVantroDoc*>(GetDocument());
    const auto dlg = modeldoc::windows().Find(modeldoc::Resultados);
    // Choosing another model changes the results: not without the password.
    if (!doc || !dlg || !doc->GuardaBloqueio())
        return;
    // Compared again after the dialogue, so closing it without another choice neither reloads nor
    // saves the document.
    const int antes = doc->m_Modelo.Resultados.NeSelec;
    dlg(doc, antes);
    if (doc->m_Modelo.Resultados.NeSelec != antes) {
        SetDocument(doc);
        doc->SalvarDocumento();
    }
}

void CEquacaoView::OnBeginPrinting(QPainter& painter, fw::PrintInfo& info)
{
    // GetChartPage changes the shown variable from page to page, so the user's choice is kept
    // before the base class starts the run.
    m_nVariavelSalva = m_nVariavel;
    CXTPReportViewChart::OnBeginPrinting(painter, info);
}

void CEquacaoView::OnEndPrinting(QPainter& painter, fw::PrintInfo& info)
{
    CXTPReportViewChart::OnEndPrinting(painter, info);
    // The chart shows the variable chosen before the run again.
    if (m_nVariavelSalva >= 0 && m_nVariavelSalva != m_nVariavel)
        DesenharCurva(m_nVariavelSalva);
    // A value of -1 marks that no choice is being held, and OnEndPrinting then restores nothing.
    m_nVariavelSalva = -1;
}

void CEquacaoView::GetChartPage(int page, CPlotvia*& chart, QString& title, QString& subTitle)
{
    chart = &m_chart;
    title = QStringLiteral("Gráfico da elasticidade da função no ponto médio");
    subTitle.clear();
    // Page 1 is variable 0. The curve is rebuilt only if the page asks for a variable other than
    // the one shown.
    if (page - 1 != m_nVariavel)
        DesenharCurva(page - 1);
}

// ---- CEquacaoViewT

CEquacaoViewT::CEquacaoViewT(fw::Document* doc, QWidget* parent) : CEquacaoView(doc, parent) {}

// Reads the mean, minimum and maximum of the transformed columns directly, so the centre is the
// mean of the transformed values, unlike the base class, which transforms the mean. The estimate
// is left in the regression's scale, and m_estimativa simply repeats it.
void CEquacaoViewT::Calcular()
{
    if (!m_pModelo || !m_pDados)
        return;
    const CModeloResultados& r = m_pModelo->Resultados;
    const int k = Independentes();
    const int s = r.NeSelec;
    m_vCoef.resize(k);
    for (int j = 0; j < k; ++j)
        m_vCoef[j] = em(r.b, j, s);
    const auto cabe = [k](const Eigen::VectorXd& v) { return v.size() >= k ? Eigen::VectorXd(v.head(k)) : Eigen::VectorXd::Zero(k).eval(); };
    m_vMediasT = cabe(m_pDados->MediaXTransf);
    m_vMinimos = cabe(m_pDados->MinimoXTransf);
    m_vMaximos = cabe(m_pDados->MaximoXTransf);
    m_vMedias = cabe(m_pDados->Media);
    for (int j = 0; j < k; ++j)
        if (Dicotomica(j))
            m_vMediasT[j] = m_vMinimos[j];
    m_b0 = em(r.b, k, s);
    m_estimativaT = Regressao(m_vMediasT);
    m_estimativa = m_estimativaT;
}

// Differs from the base row in three ways: the central value is the transformed one, names aren't
// marked for an unexpected sign, and the growth comes from crescReg instead of crescEst.
void CEquacaoViewT::PreencherLinha(int v, int j, qint64 hint)
{
    const CModelo& m = *m_pModelo;
    const CModeloResultados& res = m.Resultados;
    const int s = res.NeSelec;
    const int k = Independentes();
    const bool novo = hint == 1;
    kit::ReportRecord* r = novo ? GetReportCtrl().AddRecord(new CMessageRecord_Res) : GetReportCtrl().GetRecords()->GetAt(j);
    if (!r)
        return;
    const bool dep = j == k;
    const int classe = v < m.Variaveis.Classificacao.size() ? m.Variaveis.Classificacao[v] : 1;
    ItemIcone(r, novo, !dep && Dicotomica(j) ? 3 : classe - 1);
    ItemNome(r, novo, NomeVariavel(v), false);
    ItemValor(r, 2, novo, dep ? m_estimativaT : (j < m_vMediasT.size() ? m_vMediasT[j] : 0.0), 4, 0);
    ItemValor(r, 3, novo, em(res.t, j, s), 2, 0);
    ItemMotivo(r, 3, res);
    ItemValor(r, 4, novo, dep ? m_b0 : em(res.b, j, s), 6, 0);
    ItemTexto(r, 5, novo, TextoTransformacao(Codigo(j), Expoente(j), dep));
    ItemValor(r, 6, novo, 100.0 * em(res.crescReg, j, s), 2, 1);
    if (auto* elast = dynamic_cast<CXTPReportRecordItemDouble*>(r->GetItem(6)))
        elast->SetCaption(dep ? QStringLiteral(" ") : QString());
}

// The dependent's transformation is written on the left, as in "ln (y) =", so the sum on the right
// needs no wrapping and no closing part. The terms are the same as in the base view.
void CEquacaoViewT::EscreverEquacao()
{
    if (!m_pModelo)
        return;
    const int k = Independentes();
    const QString y = NomeVariavel(m_pModelo->Resultados.VarDep);
    QString t;
    switch (Codigo(k)) {
    case 0: t = y + QStringLiteral(" ^") + fmtExp(Expoente(k)) + QStringLiteral(" = \t"); break;
    case 2: t = QStringLiteral("1/") + y + QStringLiteral(" = \t"); break;
    case 3: t = QStringLiteral("ln (") + y + QStringLiteral(") = \t"); break;
    case 4: t = y + QStringLiteral("² = \t"); break;
    case 5: t = y + QStringLiteral("½ = \t"); break;
    case 6: t = QStringLiteral("1/") + y + QStringLiteral("² = \t"); break;
    case 7: t = QStringLiteral("1/") + y + QStringLiteral("½ = \t"); break;
    default: t = y + QStringLiteral(" = \t"); break;
    }
    t += QStringLiteral("\n\t") + fmtG(m_b0);
    t += termos(*m_pModelo, m_vCoef, [this](int j) { return Codigo(j); }, [this](int j) { return Expoente(j); });
    EscreverTexto(TituloEquacao(), t);
}

// The horizontal axis is in transformed units, so the two points and the curve use x as it stands.
// The step of exactly 1 isn't nudged, since that argument keeps its default.
void CEquacaoViewT::DesenharCurva(int j)
{
    m_chart.Series_Clear(0);
    if (j < 0 || j >= m_vMinimos.size())
        return;
    m_nVariavel = j;
    if (Dicotomica(j)) {
        for (const double x : {m_vMinimos[j], m_vMaximos[j]}) {
            Eigen::VectorXd t = m_vMediasT;
            t[j] = x;
            m_chart.Series_AddXY(0, x, Regressao(t), QString(), kAmarelo);
        }
    }
    ConfigurarCurva(m_vMinimos[j], m_vMaximos[j], kPontosCurva, j);
}

// Here x replaces the central value directly, and the regression's result is returned without
// being converted back.
double CEquacaoViewT::PontoFuncao(double x)
{
    const int j = m_nVariavel;
    if (j < 0 || j >= m_vMediasT.size())
        return 0.0;
    Eigen::VectorXd t = m_vMediasT;
    t[j] = x;
    return Regressao(t);
}
