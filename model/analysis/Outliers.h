#pragma once
// "Outliers do Modelo": the rows of the selected linear model whose residual lies more than two
// standard deviations from the fit, with the row, its address, the residual and the residual in
// standard deviations.

#include "framework/Dialog.h"

class CModelo;
class CDadosModelo;
class QLineEdit;
class QTreeWidget;

class COutliers : public fw::Dialog {
    Q_OBJECT
public:
    enum { IDD = 6119 };

    COutliers(CModelo& modelo, CDadosModelo& dados, QWidget* parent = nullptr);

    bool OnInitDialog() override;

    QTreeWidget* Lista() const { return m_lista; }
    QLineEdit* Total() const { return m_total; }
    const CModelo& Modelo() const { return m_Modelo; }
    const CDadosModelo& Dados() const { return m_Dados; }

private:
    CModelo& m_Modelo;
    CDadosModelo& m_Dados;
    QTreeWidget* m_lista = nullptr;
    QLineEdit* m_total = nullptr;
};
