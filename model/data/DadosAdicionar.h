#pragma once
// "Incluir Dados": how many empty rows a sample or items grid appends. The caller sets the
// largest count allowed in m_nDados and reads the chosen count back after OK.

#include "framework/Dialog.h"

class QLineEdit;
class QSpinBox;
class QPushButton;

class CDadosAdicionar : public fw::Dialog {
    Q_OBJECT
public:
    enum { IDD = 6128 };

    explicit CDadosAdicionar(QWidget* parent = nullptr);

    bool OnInitDialog() override;
    void OnOK() override;

    int m_nDados = 0;
    bool m_bOcultarCancelar = false;

    QSpinBox* GetContagem() const { return m_pContagem; }
    // The text box of the count, as the user types into it.
    QLineEdit* GetEditor() const;

private:
    QSpinBox* m_pContagem;
    QPushButton* m_pCancelar;
    int m_nMaximo = 0;
};
