/*
 * Shows a training run's error and epoch while it goes on, and passes the user's wish to stop back
 * to the trainer. TrainingProgress hands each report to MostrarProgresso, which only queues it
 * under m_mutex; the timer's Atualizar empties the queue and alone touches the fields and the
 * strip chart.
 */
#include "RNAMsg.h"

#include "framework/Figures.h"
#include "framework/Numbers.h"
#include "widgets/Icons.h"
#include "widgets/StripChart.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QMutexLocker>
#include <QPushButton>
#include <QTimer>

#include <cmath>

CRNAMsg::CRNAMsg(QWidget* parent) : fw::ProgressDialog(QStringLiteral("Processo de Treinamento"), parent)
{
    auto* grupo = new QGroupBox(QStringLiteral("Erro Quadrático"), this);
    auto* form = new QFormLayout(grupo);
    m_criterio = new QLineEdit(grupo);
    m_criterio->setReadOnly(true);
    m_epoca = new QLineEdit(grupo);
    m_epoca->setReadOnly(true);
    form->addRow(QStringLiteral("Treinamento"), m_criterio);
    form->addRow(QStringLiteral("Epocas:"), m_epoca);
    m_congelar = new QCheckBox(QStringLiteral("Congelar painel"), this);
    m_grafico = new kit::StripChart(this);
    m_grafico->SetYUnits(QString());
    m_grafico->SetXUnits(QStringLiteral("Épocas"));
    m_grafico->SetBackgroundColor(QColor(0, 0, 64));
    m_grafico->SetGridColor(QColor(192, 192, 255));
    m_grafico->SetPlotColor(Qt::white);
    m_grafico->SetRange(0.0, m_dSuperior, 3);
    m_grafico->setMinimumSize(360, 160);
    // The indexes put the new widgets above those the base has already laid out.
    if (auto* box = qobject_cast<QBoxLayout*>(layout())) {
        box->insertWidget(0, grupo);
        box->insertWidget(1, m_grafico, 1);
        box->insertWidget(2, m_congelar);
    }
    // The progress bar and label of the base have nothing to say here.
    bar()->hide();
    label()->hide();
    stopButton()->setText(QStringLiteral("Finalizar"));
    stopButton()->setIcon(kit::commandIcon(6007));
    m_timer = new QTimer(this);
    m_timer->setInterval(50);
    connect(m_timer, &QTimer::timeout, this, &CRNAMsg::Atualizar);
    m_timer->start();
}

// The low byte of mostrar decides whether the epoch is queued, but the stop answer is written on
// every call that gives a place for it.
void CRNAMsg::MostrarProgresso(int mostrar, int epoca, double inferior, double criterio, double, int* parar)
{
    if (mostrar & 0xFF) {
        {
            QMutexLocker lock(&m_mutex);
            m_dInferior = inferior;
            m_pendentes.emplace_back(epoca, criterio);
        }
        // The epoch is the step of the work (the base's bar stays hidden).
        reporter().setValue(epoca);
    }
    if (parar)
        *parar = stopRequested() ? 1 : 0;
}

// Takes the whole queue in one swap, so a tick may handle many epochs and the fields end on the
// last. Epochs taken while the panel is frozen are dropped and do not appear later.
void CRNAMsg::Atualizar()
{
    std::vector<std::pair<int, double>> pendentes;
    double inferior;
    {
        QMutexLocker lock(&m_mutex);
        pendentes.swap(m_pendentes);
        inferior = m_dInferior;
    }
    // The lower limit is known only once the first report has arrived.
    if (m_bPrimeira && !pendentes.empty()) {
        m_grafico->SetRange(inferior, m_dSuperior, 3);
        m_bPrimeira = false;
    }
    // While frozen the panel shows nothing new; the epochs still run.
    if (m_congelar->isChecked())
        return;
    for (const auto& [epoca, e] : pendentes) {
        if (e > m_dSuperior) {
            m_dSuperior = e;
            m_grafico->SetRange(inferior, m_dSuperior, 3);
        }
        // The top falls by one decade per epoch at most: with a top of 2, an error of 0.15 is
        // below 0.2 and the top becomes 0.2. An error at or under the lower limit leaves the scale
        // alone.
        if (e < m_dSuperior / 10.0 && e > inferior) {
            m_dSuperior /= 10.0;
            m_grafico->SetRange(inferior, m_dSuperior, 3);
        }
        QString texto;
        FormatDouble(texto, e, 11);
        m_criterio->setText(texto);
        m_epoca->setText(QString::asprintf("%i", epoca));
        // The first epoch appears in the fields but not on the strip.
        if (epoca >= 2)
            m_grafico->AppendPoint(e);
    }
}

// Without a context nothing is shown and parar stays untouched; a stop is asked for through parar,
// not through the result, which is 1 in either case.
extern "C" int TrainingProgress(void* contexto, int mostrar, int epoca, double inferior, double criterio,
                                double terceiro, int* parar)
{
    if (auto* d = static_cast<CRNAMsg*>(contexto))
        d->MostrarProgresso(mostrar, epoca, inferior, criterio, terceiro, parar);
    return 1;
}
