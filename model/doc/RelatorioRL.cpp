#include "RelatorioRL.h"

#include "ModelDocStrings.h"

#include "framework/Dialog.h"
#include "framework/Numbers.h"
#include "framework/StringTable.h"
#include "platform/threads/Stop.h"

#include <QBoxLayout>
#include <QFormLayout>
#include <QLabel>
#include <QMutexLocker>
#include <QProgressBar>

#include <algorithm>
#include <cmath>

std::atomic<double> g_dCorrelacaoMaxima{0.0};

namespace {

// A count of models as a whole number, however large (a search may weigh billions of them).
QString inteiro(double v)
{
    return QString::number(std::trunc(std::max(0.0, v)), 'f', 0);
}

QString contador(double feitos, double total)
{
    return fw::FormatString(modeldoc::IDS_MODELOS_PESQUISADOS, {inteiro(feitos), inteiro(total)});
}

} // namespace

CRelatorioRL::CRelatorioRL(QWidget* parent)
    : fw::ProgressDialog(fw::LoadString(modeldoc::IDS_CALCULANDO_RL), parent)
{
    auto* campos = new QFormLayout;
    auto campo = [&](int id, const QString& rotulo) {
        auto* valor = new QLabel(this);
        fw::Dialog::setControlId(valor, id);
        valor->setTextInteractionFlags(Qt::TextSelectableByMouse);
        campos->addRow(rotulo, valor);
        return valor;
    };
    m_contador = campo(6405, QStringLiteral("Modelos pesquisados"));
    m_maxima = campo(6408, QStringLiteral("Coeficiente de correlação máximo"));
    m_regressao = campo(6409, QStringLiteral("Coeficiente de correlação regressão"));
    m_estimativa = campo(6410, QStringLiteral("Coeficiente de correlação estimativa"));
    // A correlation takes the room of its widest text.
    const int largura = fontMetrics().horizontalAdvance(QStringLiteral("-0,000000000"));
    for (QLabel* l : {m_maxima, m_regressao, m_estimativa})
        l->setMinimumWidth(largura);
    if (auto* box = qobject_cast<QBoxLayout*>(layout()))
        box->insertLayout(0, campos);
    // The base's own line has nothing to say here.
    label()->hide();
    bar()->setObjectName(QStringLiteral("6400"));
    bar()->setMinimumWidth(320);
    reporter().setRange(0, 1000);
    // "Cancelar" in the walk says at once that the search is stopping: the walk sees it at its
    // next report, and the refit of what it found then tells its own line.
    connect(this, &fw::ProgressDialog::stopRequestedSignal, this, [this] {
        if (m_recalculando.load())
            return;
        label()->setText(fw::LoadString(modeldoc::IDS_INTERROMPENDO_PESQUISA));
        label()->show();
    });
}

QLabel* CRelatorioRL::Campo(int id) const
{
    switch (id) {
    case 6405: return m_contador;
    case 6408: return m_maxima;
    case 6409: return m_regressao;
    case 6410: return m_estimativa;
    default: return nullptr;
    }
}

void CRelatorioRL::AtualizarProgresso(double total, double milesimos, double correlReg, double correlEst,
                                      int* cancelar)
{
    // The search may call back from several threads: raise the maximum without losing a value.
    double maxima = g_dCorrelacaoMaxima.load();
    for (;;) {
        double nova = maxima;
        if (correlReg > nova)
            nova = correlReg;
        if (nova < correlEst)
            nova = correlEst;
        if (nova == maxima || g_dCorrelacaoMaxima.compare_exchange_weak(maxima, nova)) {
            maxima = nova;
            break;
        }
    }

    auto numero = [](double v) { return fw::formatNumber(v, 9); };
    {
        QMutexLocker lock(&m_mutex);
        m_textos[0] = contador(total * milesimos / 1000.0, total);
        m_textos[1] = numero(maxima);
        m_textos[2] = numero(correlReg);
        m_textos[3] = numero(correlEst);
        m_novoTotal = total;
        m_novo = true;
    }
    fw::ProgressReporter& r = reporter();
    r.setValue(int(std::trunc(milesimos)));
    if (cancelar)
        *cancelar = r.stopRequested() ? 1 : 0;
}

void CRelatorioRL::AtualizarRecalculo(int feitos, int total, int* parar)
{
    fw::ProgressReporter& r = reporter();
    // The stop of the walk, if any, is spent: this stage is stopped on its own.
    if (!m_recalculando.exchange(true)) {
        r.beginStage();
        // From here the search only keeps what it found.
        thr::unitStarts(thr::Unit::Keep);
    }
    r.setRange(0, std::max(1, total));
    r.setText(fw::FormatString(modeldoc::IDS_RECALCULANDO,
                               {fw::formatNumber(std::max(0, feitos), 0), fw::formatNumber(std::max(0, total), 0)}));
    // The stage begins where beginStage left the bar.
    if (feitos > 0)
        r.setValue(feitos);
    if (parar)
        *parar = r.stopRequested() ? 1 : 0;
}

void CRelatorioRL::showProgress()
{
    // The refit's own line, under the search's figures.
    if (m_recalculando.load() && label()->isHidden())
        label()->show();

    QString textos[4];
    double total;
    {
        QMutexLocker lock(&m_mutex);
        if (!m_novo)
            return;
        m_novo = false;
        for (int i = 0; i < 4; ++i)
            textos[i] = m_textos[i];
        total = m_novoTotal;
    }
    // The counter takes at once the room of its last text, so that neither is it cut nor does
    // the window widen as the count grows.
    if (total != m_total) {
        m_total = total;
        m_contador->setMinimumWidth(m_contador->fontMetrics().horizontalAdvance(contador(total, total)));
    }
    m_contador->setText(textos[0]);
    m_maxima->setText(textos[1]);
    m_regressao->setText(textos[2]);
    m_estimativa->setText(textos[3]);
}

extern "C" int CalculaProgress(void* dialogo, double total, double milesimos, double correlReg, double correlEst,
                               int* cancelar)
{
    if (auto* d = static_cast<CRelatorioRL*>(dialogo))
        d->AtualizarProgresso(total, milesimos, correlReg, correlEst, cancelar);
    return 1;
}

extern "C" int RecalculoProgress(void* dialogo, int feitos, int total, int* parar)
{
    if (auto* d = static_cast<CRelatorioRL*>(dialogo))
        d->AtualizarRecalculo(feitos, total, parar);
    return 1;
}
