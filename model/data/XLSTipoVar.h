#pragma once
// "Tipo de variáveis": before a worksheet block becomes a model, the user says for each selected
// column whether it is a numeric or a text variable. The choices go straight into the worksheet
// grid's table of column kinds, so they stay after a cancel until another worksheet is shown.

#include "framework/Dialog.h"

#include <Eigen/Core>

#include <QStringList>

#include <vector>

namespace kit {
class Caption;
class PropertyGrid;
class PropertyGridItem;
}

class CXLSGridCtrl;

class CXLSTipoVar : public fw::Dialog {
    Q_OBJECT
public:
    enum Escolha { Numerica = 0, Texto = 1 };

    explicit CXLSTipoVar(QWidget* parent = nullptr);

    // Set by the caller before DoModal: the grid's table (not owned), the block and the names
    // of its columns in order.
    Eigen::MatrixXi* m_pTipos = nullptr;
    int m_nColunaInicial = 1;
    int m_nColunaFinal = 1;
    int m_nLinhaInicial = 1;
    int m_nLinhaFinal = 1;
    bool m_bPrimeiraLinha = true;
    const QStringList* m_pNomes = nullptr;
    // The worksheet's grid (not owned), which tells the columns that hold dates; none when null.
    const CXLSGridCtrl* m_pGradeXLS = nullptr;

    bool OnInitDialog() override;
    // A column of dates left numeric becomes day numbers: the user is told, and may go back.
    void OnOK() override;

    kit::PropertyGrid* GetGrade() const { return m_pGrade; }
    const std::vector<kit::PropertyGridItem*>& GetItens() const { return m_itens; }

private:
    void OnValorAlterado(kit::PropertyGridItem* item);
    // Whether the column of item i holds a date in the block's data rows.
    bool ColunaComDatas(int i) const;

    kit::Caption* m_pCaption;
    kit::PropertyGrid* m_pGrade;
    kit::PropertyGridItem* m_pCategoria = nullptr;
    std::vector<kit::PropertyGridItem*> m_itens;
    QString m_strCaption;
};
