#pragma once
// "PCA - Análise de Componentes Principais": the correlation matrix and the principal components
// of a calculated model's variables, as the selected model transforms them, in two grids on sheet
// tabs; under them a bar chart of one variable's correlations and a scatter chart of two
// variables. Prints the two grids and then the two charts.

#include "framework/View.h"
#include "model/DataModel.h"

#include <Eigen/Core>

class CGridCtrlEx;
class CPlotvia;
class CVantroDoc;

namespace kit {
class SheetTabs;
class StepButtons;
}

class CPCAView : public fw::View, public CDataModel {
    Q_OBJECT
public:
    enum {
        IDC_ABAS = 6062,
        IDC_SPIN_BARRAS = 6066,
        IDC_SPIN_Y = 6067,
        IDC_SPIN_X = 6068,
        IDC_GRADE_CORRELACAO = 6069,
        IDC_GRADE_COMPONENTES = 6070,
        IDC_GRAFICO_BARRAS = 6263,
        IDC_GRAFICO_DISPERSAO = 6264,
        ID_CALCULAR = 6220,
    };
    // Which variable a spin control chooses.
    enum Spin { SpinBarras = 0, SpinY = 1, SpinX = 2 };

    explicit CPCAView(CVantroDoc* doc, QWidget* parent = nullptr);
    ~CPCAView() override;

    void OnInitialUpdate() override;
    void OnUpdate(fw::View* sender, qint64 hint, QObject* hintObject) override;

    // Recomputes the matrices and fills both grids.
    void CalcularTabelas();
    void DesenharGraficos();
    // A step of a spin control (delta below 1: one variable down); true when the variable moved
    // (the charts are then drawn again).
    bool MoverVariavel(Spin spin, int delta);
    void OnEditCopy();

    // Printing: the correlation grid's pages, the components grid's pages, then one page with
    // both charts.
    void OnBeginPrinting(QPainter& painter, fw::PrintInfo& info) override;
    void OnPrint(QPainter& painter, fw::PrintInfo& info) override;
    void OnEndPrinting(QPainter& painter, fw::PrintInfo& info) override;

    CGridCtrlEx* GetGradeCorrelacao() const { return m_pGradeCorrelacao; }
    CGridCtrlEx* GetGradeComponentes() const { return m_pGradeComponentes; }
    CPlotvia* GetGraficoBarras() const { return m_pGraficoBarras; }
    CPlotvia* GetGraficoDispersao() const { return m_pGraficoDispersao; }
    kit::SheetTabs* GetAbas() const { return m_pAbas; }
    kit::StepButtons* GetSpin(Spin spin) const { return m_pSpins[spin]; }

    int m_nVarBarras = 0;
    int m_nVarY = 0;
    int m_nVarX = 0;
    // False when the eigenvalue iteration did not converge: the components are not shown.
    bool m_bConvergiu = true;

    // Considered rows x considered variables, the dependent last, transformed by the selected
    // model; the correlation matrix, the eigenvectors in columns and the eigenvalues.
    Eigen::MatrixXd m_mDados;
    Eigen::MatrixXd m_mR;
    Eigen::MatrixXd m_mV;
    Eigen::VectorXd m_vAutovalores;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void montarGrades();
    void dispor(int cx, int cy);
    QString nomeConsiderada(int posicao) const;

    kit::SheetTabs* m_pAbas;
    CGridCtrlEx* m_pGradeCorrelacao;
    CGridCtrlEx* m_pGradeComponentes;
    CPlotvia* m_pGraficoBarras;
    CPlotvia* m_pGraficoDispersao;
    kit::StepButtons* m_pSpins[3];
    bool m_bPrimeiraAtualizacao = true;
    int m_nPaginasCorrelacao = 0;
    int m_nPaginasComponentes = 0;
};
