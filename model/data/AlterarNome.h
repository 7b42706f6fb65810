#pragma once
// "Alterar Nome das Variáveis": the model's variables in a list; the user picks one, types its
// new name and applies it; "Fechar" writes the applied names into the model. Empty names and
// names another variable has are refused as they are applied.

#include "framework/Dialog.h"

class QLineEdit;
class QListWidget;
class CVantroDoc;

class CAlterarNome : public fw::Dialog {
    Q_OBJECT
public:
    enum { IDD = 6121 };

    explicit CAlterarNome(CVantroDoc* doc, QWidget* parent = nullptr);

    bool OnInitDialog() override;
    void OnOK() override;
    void OnAplicar();

    QListWidget* GetLista() const { return m_pLista; }
    QLineEdit* GetNovoNome() const { return m_pNome; }

    bool m_bAlterado = false;

private:
    CVantroDoc* m_pDoc;
    QListWidget* m_pLista;
    QLineEdit* m_pNome;
};
