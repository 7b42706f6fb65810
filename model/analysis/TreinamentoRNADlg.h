/*
 * Declares the dialog and leaves its input widgets public, so that other code can reach them
 * directly.
 */
#pragma once
// "Treinamento RNA": the network's architecture and training options. The model changes only when
// "Iniciar" accepts every field.

#include "framework/Dialog.h"

class CModelo;
class QCheckBox;
class QLineEdit;
class QRadioButton;
class QSpinBox;

class CTreinamentoRNADlg : public fw::Dialog {
    Q_OBJECT
public:
    enum { IDD = 6129 };

    CTreinamentoRNADlg(CModelo& modelo, QWidget* parent = nullptr);

    bool OnInitDialog() override;
    void OnOK() override;

    QLineEdit* m_editTaxa = nullptr;
    QLineEdit* m_editToler = nullptr;
    QLineEdit* m_editEpocas = nullptr;
    QLineEdit* m_editMomentum = nullptr;
    // Points to a kit::SpinEdit, and OnOK casts it to that type; no other spin box may be
    // assigned.
    QSpinBox* m_spinNeuronios = nullptr;
    QCheckBox* m_checkAleatoria = nullptr;
    QCheckBox* m_checkSaidaLinear = nullptr;
    QRadioButton* m_radioFuncao[3] = {};
    // Index i stands for method i + 1 in the model.
    QRadioButton* m_radioMetodo[6] = {};
    QRadioButton* m_radioAmostra = nullptr;
    QRadioButton* m_radioEnvoltoria = nullptr;

private:
    bool recusar(const QString& mensagem, QWidget* campo);

    // Held by reference, so the model must outlive the dialog.
    CModelo& m_Modelo;
};
