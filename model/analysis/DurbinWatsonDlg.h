#pragma once
// "Estatística Durbin Watson": the variable by whose values the residuals are ordered.

#include "framework/Dialog.h"

class CModelo;
class QListWidget;

class CDurbinWatsonDlg : public fw::Dialog {
    Q_OBJECT
public:
    enum { IDD = 6145 };

    CDurbinWatsonDlg(CModelo& modelo, QWidget* parent = nullptr);

    bool OnInitDialog() override;
    void OnOK() override;

    QListWidget* Lista() const { return m_lista; }
    int m_nVariavel = -1;  // the position of the ordering variable

private:
    CModelo& m_Modelo;
    QListWidget* m_lista = nullptr;
};
