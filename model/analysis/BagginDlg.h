#pragma once
// "Bagging - Redes Neurais Artificiais": trains a set of networks of the model's architecture, each
// from its own random start, on a worker (the model's own network is left alone), draws each
// network's criterion curve and lists its weights; "Fechar" stores the set in the model.

#include "framework/Dialog.h"

#include <newmat/newmat.h>

#include <QString>

class CVantroDoc;
class CPlotvia;
class QCheckBox;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTextEdit;

class CBagginDlg : public fw::Dialog {
    Q_OBJECT
public:
    enum { IDD = 6135 };

    explicit CBagginDlg(QWidget* parent = nullptr);

    bool OnInitDialog() override;
    void DoDataExchange(fw::DataExchange& dx) override;
    void OnOK() override;

    // "Iniciar": the run; true when every network trained and the set is kept for "Fechar". A run
    // that fails or is stopped keeps nothing, also not the set of an earlier run.
    bool OnIniciar();

    CVantroDoc* m_pDoc = nullptr;

    int m_nRedes = 50;
    int m_nNeuronios = 5;
    int m_nEpocas = 15;
    double m_dTaxa = 0.01;
    double m_dTolerancia = 1e-4;
    // The last successful run, which "Fechar" stores: its set and the settings it was trained with.
    bool m_bExecutado = false;
    NEWMAT::Matrix m_PesosBagging;
    int m_nEpocasExecucao = 0;
    double m_dToleranciaExecucao = 0.0;
    double m_dTaxaExecucao = 0.0;

    CPlotvia* Grafico() const { return m_grafico; }
    QSpinBox* Redes() const { return m_redes; }
    QTextEdit* Pesos() const { return m_texto; }
    QProgressBar* Progresso() const { return m_progresso; }
    QPushButton* Iniciar() const { return m_iniciar; }

private:
    void lerNumero(int id, double& valor);

    CPlotvia* m_grafico = nullptr;
    QSpinBox* m_redes = nullptr;
    QTextEdit* m_texto = nullptr;
    QProgressBar* m_progresso = nullptr;
    QPushButton* m_iniciar = nullptr;
    QPushButton* m_fechar = nullptr;
    QCheckBox* m_saidaLinear = nullptr;
    QRadioButton* m_funcoes[3] = {};
};
