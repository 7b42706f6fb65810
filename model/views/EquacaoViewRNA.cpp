/*
 * Shows a trained neural network in the equation view's frame: a report of means, estimate and
 * elasticities, the weight matrices as text, and the estimate's curve along one input. OnUpdate
 * drives the order: the data object's statistics are refreshed, Calcular evaluates the network and
 * keeps the results, and the report, text and chart are then filled from them. Evaluations pass
 * through the virtual Avaliar, which scales the inputs and projects them. The bagging variant
 * replaces Avaliar, the trained test and the weight text, and inherits the rest.
 */
#include "EquacaoViewRNA.h"

#include "model/doc/AvisoRNA.h"
#include "model/DadosModelo.h"
#include "model/Modelo.h"
#include "model/doc/MessageRecord.h"
#include "model/doc/VantroDoc.h"
#include "model/fit/RNA.h"

#include "framework/Numbers.h"
#include "widgets/ReportColumn.h"
#include "widgets/ReportControl.h"
#include "widgets/ReportRecord.h"

#include <QTextCursor>
#include <QTextEdit>

#include <algorithm>
#include <cmath>

namespace {

// The low byte is red, as in a Windows COLORREF, so red plus green gives yellow; read as RRGGBB
// the same number would be cyan.
constexpr fw::ColorRef kAmarelo = 0x00FFFF;

// Inputs in their own units to the network's range, with the limits the training stored.
bool escalar(const CModelo& m, const Eigen::MatrixXd& entradas, Eigen::MatrixXd& itens)
{
    const CModeloRNA& rna = m.RNA;
    const int nvc = m.Resultados.NvConsid;
    const int k = nvc - 1;
    // The limits are indexed by enabled position with the dependent included, so they need nvc
    // entries although the input has only k columns.
    if (k < 1 || entradas.cols() != k || rna.lInf.size() < nvc || rna.lSup.size() < nvc)
        return false;
    const int dep = m.VarToEnabledIndex(m.Resultados.VarDep);
    itens.resize(entradas.rows(), k);
    // c counts input columns and pos counts enabled positions; they drift apart by one after the
    // dependent. With nvc = 4 and the dependent at position 1, columns 0, 1, 2 take the limits at
    // 0, 2, 3.
    int c = 0;
    for (int pos = 0; pos < nvc && c < k; ++pos) {
        if (pos == dep)
            continue;
        // The lower limit maps to 0 and the upper to 1: with limits 10 and 30, an input of 15
        // becomes 0.25. Values are not clamped, so one outside the limits lands outside 0..1.
        itens.col(c) = (entradas.col(c).array() - rna.lInf[pos]) / (rna.lSup[pos] - rna.lInf[pos]);
        ++c;
    }
    return c == k;
}

} // namespace

CEquacaoViewRNA::CEquacaoViewRNA(fw::Document* doc, QWidget* parent) : CEquacaoView(doc, parent) {}

bool CEquacaoViewRNA::Treinada() const { return m_pModelo && m_pModelo->RNA.RNACalculada != 0; }

// Takes one point per row, in the inputs' own units, and succeeds only when the projection gives
// one output per row. Callers index saida by row, so they must test the result first.
bool CEquacaoViewRNA::Avaliar(const Eigen::MatrixXd& entradas, Eigen::VectorXd& saida) const
{
    Eigen::MatrixXd itens;
    if (!m_pModelo || !escalar(*m_pModelo, entradas, itens))
        return false;
    const EResultadoRNA r = ProjetarRNA(*m_pModelo, itens, saida);
    modeldoc::AvisarFalhaRNA(r);
    return r == EResultadoRNA::Ok && saida.size() == entradas.rows();
}

void CEquacaoViewRNA::OnUpdate(fw::View*, qint64 hint, QObject*)
{
    SetDocument(qobject_cast<CVantroDoc*>(GetDocument()));
    // The tabs decide which views exist; this one goes only when no network is trained.
    if (!Treinada()) {
        FecharJanela();
        return;
    }
    // The flag swallows a single update and resets itself. It is tested after the trained check,
    // so an untrained network closes the window even when the update was to be ignored.
    if (m_bIgnorarUpdate) {
        m_bIgnorarUpdate = false;
        return;
    }
    // Nothing to fill before the view has made its parts.
    if (!m_bCriada)
        return;
    // Calcular reads Media, Minimo and Maximo from the data object, so they must be recomputed for
    // the current model first.
    if (m_pDados) {
        m_pDados->Modelo = m_pModelo;
        m_pDados->CalcularEstatisticasVariaveis();
    }
    Calcular();
    PreencherRelatorio(hint);
    EscreverEquacao();
    // The variable shown may no longer exist after the model changes: with 3 inputs left, an index
    // of 4 falls back to 2.
    DesenharCurva(std::min(m_nVariavel, std::max(0, Independentes() - 1)));
}

// Column indexes 0 to 4 are the item indexes PreencherLinha writes; changing the order here means
// changing it there.
void CEquacaoViewRNA::CriarColunas()
{
    kit::ReportControl& c = GetReportCtrl();
    c.setAutoColumnSizing(true);
    struct Def {
        const char* titulo;
        int largura;
        int icone;
        Qt::Alignment alinhamento;
    };
    const Def defs[] = {{"Tipo", 16, 8, Qt::AlignHCenter},
                        {"Variável", 20, -1, Qt::AlignLeft},
                        {"Valor Médio", 50, -1, Qt::AlignRight},
                        {"Transf.", 40, -1, Qt::AlignHCenter},
                        {"Elast.", 60, -1, Qt::AlignHCenter}};
    int i = 0;
    for (const Def& d : defs) {
        auto* col = new kit::ReportColumn(i++, QString::fromUtf8(d.titulo), d.largura, true, d.icone);
        c.AddColumn(col)->SetAlignment(d.alinhamento | Qt::AlignVCenter);
    }
}

void CEquacaoViewRNA::Calcular()
{
    if (!m_pModelo || !m_pDados)
        return;
    const int k = Independentes();
    if (k < 1 || m_pDados->Media.size() < k)
        return;
    Eigen::VectorXd medias = m_pDados->Media.head(k);
    const Eigen::VectorXd minimos = m_pDados->Minimo.head(k);
    const Eigen::VectorXd maximos = m_pDados->Maximo.head(k);
    // A dichotomous variable has no meaningful mean, so its minimum is the base level for the
    // estimate and for the other inputs' curves.
    for (int j = 0; j < k; ++j)
        if (Dicotomica(j))
            medias[j] = minimos[j];
    // Row 0 the means; row 1 + j the means with input j raised.
    Eigen::MatrixXd entradas(k + 1, k);
    entradas.row(0) = medias.transpose();
    for (int j = 0; j < k; ++j) {
        entradas.row(1 + j) = medias.transpose();
        // A continuous input rises by a tenth of its range: mean 10 in 0..20 becomes 12. A
        // dichotomous one goes from its minimum to its maximum.
        entradas(1 + j, j) = Dicotomica(j) ? maximos[j] : medias[j] + 0.1 * (maximos[j] - minimos[j]);
    }
    // The means are the sample's; the estimate, the sensitivities and the curves are the network's,
    // and a network that cannot be evaluated shows none of them.
    m_vMedias = medias;
    m_vMinimos = minimos;
    m_vMaximos = maximos;
    // Earlier results are dropped before evaluating, so a failure below leaves none of them on
    // show.
    m_bAvaliada = false;
    m_vSensibilidade.resize(0);
    m_curvas.clear();
    Eigen::VectorXd saida;
    if (!Avaliar(entradas, saida))
        return;
    // The curves along each input, from its minimum to its maximum.
    std::vector<Curva> curvas(static_cast<std::size_t>(k));
    // The curves are built in a local vector and stored only once all have been evaluated; a
    // failure halfway leaves m_curvas empty and m_bAvaliada false.
    for (int j = 0; j < k; ++j) {
        Curva& c = curvas[std::size_t(j)];
        // Both ends are included, so the first and last points are the values at the minimum and
        // the maximum; DesenharCurva relies on this for dichotomous inputs.
        c.x = Eigen::VectorXd::LinSpaced(kPontosCurvaRNA, minimos[j], maximos[j]);
        Eigen::MatrixXd pontos = medias.transpose().replicate(kPontosCurvaRNA, 1);
        pontos.col(j) = c.x;
        if (!Avaliar(pontos, c.y))
            return;
    }
    m_bAvaliada = true;
    m_estimativa = saida[0];
    // Each sensitivity is the relative change of the estimate: from 200 to 210 gives 0.05, which
    // the report shows as 5.
    m_vSensibilidade.resize(k);
    for (int j = 0; j < k; ++j)
        m_vSensibilidade[j] = (saida[1 + j] - m_estimativa) / m_estimativa;
    m_curvas = std::move(curvas);
}

// Hint 1 appends a record; other hints rewrite the one at j, so rows have to be added in order of
// j. Position k, after the inputs, is the dependent's.
void CEquacaoViewRNA::PreencherLinha(int v, int j, qint64 hint)
{
    const CModelo& m = *m_pModelo;
    const int k = Independentes();
    const bool novo = hint == 1;
    kit::ReportRecord* r = novo ? GetReportCtrl().AddRecord(new CMessageRecord_Res) : GetReportCtrl().GetRecords()->GetAt(j);
    if (!r)
        return;
    const bool dep = j == k;
    const int classe = v < m.Variaveis.Classificacao.size() ? m.Variaveis.Classificacao[v] : 1;
    ItemIcone(r, novo, !dep && Dicotomica(j) ? 3 : classe - 1);
    const double sens = !dep && j < m_vSensibilidade.size() ? m_vSensibilidade[j] : 0.0;
    const bool menos = v < m.Variaveis.Crescimento.size() && m.Variaveis.Crescimento[v] != 0;
    // A nonzero Crescimento means the variable is expected to lower the estimate. A sensitivity of
    // 0.05 then counts as contrary, as does -0.05 when it is zero; a sensitivity of exactly 0 is
    // not marked.
    ItemNome(r, novo, NomeVariavel(v), !dep && ((sens < 0 && !menos) || (sens > 0 && menos)));
    ItemValor(r, 2, novo, dep ? m_estimativa : (j < m_vMedias.size() ? m_vMedias[j] : 0.0), 2, 0);
    ItemTexto(r, 3, novo, QString());
    ItemValor(r, 4, novo, 100.0 * sens, 2, 1);
    if (auto* elast = dynamic_cast<CXTPReportRecordItemDouble*>(r->GetItem(4)))
        elast->SetCaption(dep ? QStringLiteral(" ") : QString());
    // What the network could not give stays blank, with the reason.
    const QString motivo = m_bAvaliada ? QString() : QStringLiteral("A rede neural não pôde ser avaliada.");
    // An input's mean comes from the sample and stays valid without the network, so it is skipped;
    // the dependent's column 2 holds the estimate and is not. The reason is set on success too,
    // replacing one left on a reused record.
    for (int coluna : {2, 4}) {
        if (coluna == 2 && !dep && j < m_vMedias.size())
            continue;
        if (auto* item = dynamic_cast<CXTPReportRecordItemDouble*>(r->GetItem(coluna)))
            item->SetMotivo(motivo);
    }
}

void CEquacaoViewRNA::EscreverMatriz(const QString& titulo, const Eigen::MatrixXd& w)
{
    AdicionarTitulo(titulo + QStringLiteral("\n"));
    QString t;
    for (Eigen::Index r = 0; r < w.rows(); ++r) {
        t += QStringLiteral("\n");
        for (Eigen::Index c = 0; c < w.cols(); ++c)
            t += fw::formatNumber(w(r, c), 5) + QStringLiteral("\t");
    }
    t += QStringLiteral("\n\n");
    AdicionarTextoNormal(t, 10, false);
}

void CEquacaoViewRNA::EscreverEquacao()
{
    if (!m_pModelo || !m_texto)
        return;
    LimparTexto();
    EscreverMatriz(QStringLiteral("W1 - Neurônios da camada intermediária"), m_pModelo->RNA.W1);
    EscreverMatriz(QStringLiteral("W2 - Neurônios da camada de saída"), m_pModelo->RNA.W2);
    // Appending leaves the cursor at the end; moving it back brings the first matrix into view.
    m_texto->moveCursor(QTextCursor::Start);
}

void CEquacaoViewRNA::DesenharCurva(int j)
{
    // Cleared before the range check, so a network without curves leaves an empty chart, not the
    // previous drawing.
    m_chart.Series_Clear(0);
    if (j < 0 || j >= int(m_curvas.size()))
        return;
    // Set before the curve is configured, because PontoFuncao takes the input from m_nVariavel.
    m_nVariavel = j;
    const Curva& c = m_curvas[std::size_t(j)];
    if (Dicotomica(j) && c.y.size() == kPontosCurvaRNA) {
        m_chart.Series_AddXY(0, m_vMinimos[j], c.y[0], QString(), kAmarelo);
        m_chart.Series_AddXY(0, m_vMaximos[j], c.y[kPontosCurvaRNA - 1], QString(), kAmarelo);
    }
    ConfigurarCurva(m_vMinimos[j], m_vMaximos[j], kPontosCurvaRNA, j);
}

double CEquacaoViewRNA::PontoFuncao(double x)
{
    const int j = m_nVariavel;
    if (j < 0 || j >= int(m_curvas.size()))
        return 0.0;
    // The chart asks at the curve's own points; any other x is evaluated there.
    const Curva& c = m_curvas[std::size_t(j)];
    // The tolerance follows the range: 1e-6 for a range of 1000, and never below 1e-9. It absorbs
    // rounding in the x asked for, so stored points are reused without running the network again.
    const double tol = 1e-9 * std::max(1.0, std::abs(c.x[c.x.size() - 1] - c.x[0]));
    for (Eigen::Index i = 0; i < c.x.size(); ++i)
        if (std::abs(c.x[i] - x) <= tol)
            return c.y[i];
    Eigen::MatrixXd ponto = m_vMedias.transpose();
    ponto(0, j) = x;
    Eigen::VectorXd saida;
    // A failed evaluation yields NaN, which cannot be mistaken for an estimate.
    return Avaliar(ponto, saida) ? saida[0] : std::numeric_limits<double>::quiet_NaN();
}

// ---- CEquacaoViewRNABag

CEquacaoViewRNABag::CEquacaoViewRNABag(fw::Document* doc, QWidget* parent) : CEquacaoViewRNA(doc, parent) {}

bool CEquacaoViewRNABag::Treinada() const
{
    return m_pModelo && m_pModelo->RNA.RNACalculada != 0 && m_pModelo->RNA.bagging;
}

void CEquacaoViewRNABag::OnInitialUpdate()
{
    // Read before the base initialisation, so the count is already set if that leads to
    // EscreverEquacao.
    if (auto* doc = qobject_cast<CVantroDoc*>(GetDocument()))
        m_nRedes = doc->m_Modelo.RNA.nRNAS;
    CEquacaoViewRNA::OnInitialUpdate();
}

bool CEquacaoViewRNABag::Avaliar(const Eigen::MatrixXd& entradas, Eigen::VectorXd& saida) const
{
    Eigen::MatrixXd itens;
    if (!m_pModelo || !m_pDados || !escalar(*m_pModelo, entradas, itens))
        return false;
    const EResultadoRNA r = ProjetarRNABagging(*m_pModelo, m_pDados->PesosBagging, itens, saida);
    modeldoc::AvisarFalhaRNA(r);
    return r == EResultadoRNA::Ok && saida.size() == entradas.rows();
}

void CEquacaoViewRNABag::EscreverEquacao()
{
    if (!m_pModelo || !m_pDados || !m_texto)
        return;
    LimparTexto();
    const NEWMAT::Matrix& pesos = m_pDados->PesosBagging;
    const int h = m_pModelo->RNA.NEUROh;
    const int nvc = m_pModelo->Resultados.NvConsid;
    for (int n = 0; n < m_nRedes && n < pesos.Ncols(); ++n) {
        // Each column of pesos holds one network: h + 1 weights of W2, then W1 row by row. With h
        // = 3 and nvc = 4 that takes 4 + 12 = 16 rows, and the first row of W1 starts at element
        // 4.
        if (pesos.Nrows() < h + 1 + h * nvc)
            break;
        Eigen::MatrixXd w2(1, h + 1), w1(h, nvc);
        int k = 0;
        // element() counts from 0, unlike NEWMAT's operator(), which counts from 1. k runs on
        // through both loops, so W2 must be read before W1 although it is written after it.
        for (int c = 0; c < h + 1; ++c)
            w2(0, c) = pesos.element(k++, n);
        for (int r = 0; r < h; ++r)
            for (int c = 0; c < nvc; ++c)
                w1(r, c) = pesos.element(k++, n);
        EscreverMatriz(QStringLiteral("W1 - Neurônios da camada intermediária (Rede %1)").arg(n), w1);
        EscreverMatriz(QStringLiteral("W2 - Neurônios da camada de saída (Rede %1)").arg(n), w2);
    }
    m_texto->moveCursor(QTextCursor::Start);
}
