#pragma once
// The progress of the regression search, "Calculando a Regressão Linear": the models searched,
// the largest correlation seen so far and the latest two correlations, with
// "Cancelar". The search runs on a worker thread and reports through CalculaProgress, which
// only touches the thread-safe reporter and the atomic maximum.

#include "framework/ProgressDialog.h"

#include <atomic>

// The largest correlation shown so far, 0 when the program starts; a later search goes on from
// it, so the figure compares the searches of the session.
extern std::atomic<double> g_dCorrelacaoMaxima;

class CRelatorioRL : public fw::ProgressDialog {
    Q_OBJECT
public:
    explicit CRelatorioRL(QWidget* parent = nullptr);

    // From the worker: shows the step and copies the stop request into *cancelar.
    void AtualizarProgresso(double total, double milesimos, double correlReg, double correlEst, int* cancelar);
};

// The search's callback, with the progress dialog as user pointer; answers 1.
extern "C" int CalculaProgress(void* dialogo, double total, double milesimos, double correlReg, double correlEst,
                               int* cancelar);
