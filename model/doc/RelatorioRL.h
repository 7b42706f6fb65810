#pragma once
// The progress of the regression search, "Calculando a Regressão Linear": the models searched,
// the largest correlation seen so far and the latest two correlations, with "Cancelar". The
// search runs on a worker thread and reports through CalculaProgress, which only touches the
// thread-safe reporter, the atomic maximum and the texts kept under a lock; the window shows them.
// Once the walk is over the kept models are refitted: RecalculoProgress turns the window to that
// stage, whose own line and bar say how far it is and whose "Cancelar" stops it in its turn.

#include "framework/ProgressDialog.h"

#include <QMutex>
#include <QString>

#include <atomic>

class QLabel;

// The largest correlation shown so far, 0 when the program starts; a later search goes on from
// it, so the figure compares the searches of the session.
extern std::atomic<double> g_dCorrelacaoMaxima;

class CRelatorioRL : public fw::ProgressDialog {
    Q_OBJECT
public:
    explicit CRelatorioRL(QWidget* parent = nullptr);

    // From the worker: shows the step and copies the stop request into *cancelar.
    void AtualizarProgresso(double total, double milesimos, double correlReg, double correlEst, int* cancelar);
    // From the worker: the refit of the kept models, `feitos` of `total`; copies its stop into
    // *parar.
    void AtualizarRecalculo(int feitos, int total, int* parar);
    // Whether the refit's stage has begun; from any thread.
    bool Recalculando() const { return m_recalculando.load(); }

    // The fields: 6405 the models searched, 6408 the maximum, 6409 the regression's and 6410 the
    // estimate's correlation.
    QLabel* Campo(int id) const;

protected:
    void showProgress() override;

private:
    QLabel* m_contador;
    QLabel* m_maxima;
    QLabel* m_regressao;
    QLabel* m_estimativa;
    QMutex m_mutex;
    QString m_textos[4];
    double m_total = -1;   // the total the counter's width was taken for
    double m_novoTotal = 0;
    bool m_novo = false;
    std::atomic<bool> m_recalculando{false};
};

// The search's callback, with the progress dialog as user pointer; answers 1.
extern "C" int CalculaProgress(void* dialogo, double total, double milesimos, double correlReg, double correlEst,
                               int* cancelar);
// The refit's callback, with the progress dialog as user pointer; answers 1.
extern "C" int RecalculoProgress(void* dialogo, int feitos, int total, int* parar);
