#pragma once
// "Prune OBS - Redes Neurais Artificiais": removes connections from the trained network with the
// library's Optimal Brain Surgeon on a worker, follows each step on a chart and in a listing, and
// lets the user keep the unpruned network or the step of the smallest training error, FPE or
// validation error.

#include "framework/Dialog.h"
#include "model/doc/ModelWindows.h"
#include "platform/neural/RedeNeural.h"

#include <Eigen/Core>

#include <QMutex>

#include <vector>

class CPlotvia;
namespace fw {
class ProgressReporter;
}
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTextEdit;

class CPruneDlg : public fw::Dialog {
    Q_OBJECT
public:
    enum { IDD = 6134 };

    explicit CPruneDlg(QWidget* parent = nullptr);

    bool OnInitDialog() override;
    void DoDataExchange(fw::DataExchange& dx) override;

    // "Iniciar": true when the library pruned the network and the choices are open.
    bool OnIniciar();
    // 0 unpruned, 1 smallest training error, 2 smallest FPE, 3 smallest validation error.
    void SelecionarRede(int escolha);

    // From the worker, after each step (primeira 0), once with the complete records (primeira 1) and
    // within a long step (primeira 2, no records). Answers 0 to stop.
    int MostrarPrune(int primeira, int passo, int validacao, const std::vector<double>& treino,
                     const std::vector<double>& validacaoErros, const std::vector<double>& fpe,
                     const std::vector<std::vector<double>>& pesos);

    // What the pruning command sets before the dialog runs; W1 and W2 hold the choice after OK.
    modeldoc::CEntradaPoda m_Entrada;
    int m_nIteracoes = 20;
    int m_nPercentual = 0;
    int m_nPesosW1 = 0;
    int m_nPesosW2 = 0;

    // The complete records of the last run: one value (or weight column) per step.
    std::vector<double> m_Treino, m_Validacao, m_FPE;
    std::vector<std::vector<double>> m_Pesos;
    bool m_bValidacao = false;

    CPlotvia* Grafico() const { return m_grafico; }
    QTextEdit* Listagem() const { return m_texto; }
    QRadioButton* Escolha(int i) const { return m_escolhas[i]; }
    QPushButton* Iniciar() const { return m_iniciar; }
    QPushButton* Fechar() const { return m_fechar; }
    QProgressBar* Progresso() const { return m_progresso; }

private:
    struct Passo {
        int passo = 0;
        double treino = 0, fpe = 0, validacao = 0;
        bool comValidacao = false;
        std::vector<double> pesos;
    };
    void mostrarPendentes();
    void dividir(const std::vector<double>& coluna, Eigen::MatrixXd& W1, Eigen::MatrixXd& W2) const;

    CPlotvia* m_grafico = nullptr;
    QTextEdit* m_texto = nullptr;
    QProgressBar* m_progresso = nullptr;
    QPushButton* m_iniciar = nullptr;
    QPushButton* m_fechar = nullptr;
    QRadioButton* m_escolhas[4] = {};

    QMutex m_mutex;
    std::vector<Passo> m_pendentes;  // steps reported since the last tick
    fw::ProgressReporter* m_pProgresso = nullptr;  // the run's, while it runs
};

// The library's progress callback with the dialog as context.
extern "C" int ObsPruneProgress(void* contexto, int primeira, int passo, int validacao, MatrizLinhas* treino,
                                MatrizLinhas* validacaoErros, MatrizLinhas* fpe, MatrizLinhas* pesos);
