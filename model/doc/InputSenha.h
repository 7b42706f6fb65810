#pragma once
// The prompt "Digite a senha": asks for the password of a protected model. It answers IDOK when
// the typed text is the model's password (case-sensitive) and IDCANCEL when cancelled or at the
// third press of OK; every wrong entry before that shows "Senha Inválida !".

#include "framework/Dialog.h"

class CModelo;
class QLineEdit;

class CInputSenha : public fw::Dialog {
    Q_OBJECT
public:
    enum { IDD = 6156, IDC_SENHA = 6358 };

    explicit CInputSenha(CModelo* modelo, QWidget* parent = nullptr);

    bool OnInitDialog() override;
    void DoDataExchange(fw::DataExchange& dx) override;
    void OnOK() override;

    QString m_strSenha;

private:
    CModelo* m_pModelo;
    int m_nPressionado = 0;
    QLineEdit* m_edit;
};
