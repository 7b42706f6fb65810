#pragma once
// "Processo de Treinamento": the criterion and epoch of a network training that runs on a worker,
// drawn on a strip chart, with "Congelar painel" and "Finalizar" (which stops after the epoch in
// progress, keeping the last complete one). The library's callback only stores into atomics and
// a locked list; a 50-ms timer shows them.

#include "framework/ProgressDialog.h"

#include <QMutex>
#include <QString>

#include <atomic>
#include <vector>

class QCheckBox;
class QLineEdit;
class QTimer;

namespace kit {
class StripChart;
}

class CRNAMsg : public fw::ProgressDialog {
    Q_OBJECT
public:
    explicit CRNAMsg(QWidget* parent = nullptr);

    // From the worker, after every epoch.
    void MostrarProgresso(int mostrar, int epoca, double inferior, double criterio, double terceiro, int* parar);

    // The interface thread's view of the stored values; called by the timer.
    void Atualizar();

    kit::StripChart* Grafico() const { return m_grafico; }
    QLineEdit* CampoCriterio() const { return m_criterio; }
    QLineEdit* CampoEpoca() const { return m_epoca; }
    QCheckBox* Congelar() const { return m_congelar; }
    double LimiteSuperior() const { return m_dSuperior; }

private:
    QLineEdit* m_criterio = nullptr;
    QLineEdit* m_epoca = nullptr;
    QCheckBox* m_congelar = nullptr;
    kit::StripChart* m_grafico = nullptr;
    QTimer* m_timer = nullptr;
    double m_dSuperior = 2.0;
    double m_dInferior = 0.0;
    bool m_bPrimeira = true;

    QMutex m_mutex;
    std::vector<std::pair<int, double>> m_pendentes;  // (epoch, criterion) since the last tick
};

// The library's progress callback with the dialog as context.
extern "C" int TrainingProgress(void* contexto, int mostrar, int epoca, double inferior, double criterio,
                                double terceiro, int* parar);
