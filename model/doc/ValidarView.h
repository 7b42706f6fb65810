#pragma once
// "Validar Modelo": the sample's validation rows in a grid (their texts and values, the
// observed dependent and the selected model's estimate of it), and under it two charts of
// observed against estimated values, the networks' on the left and the regression's on the
// right. Filled once, at the first update.

#include "framework/FormView.h"
#include "model/DataModel.h"

#include <Eigen/Core>

#include <vector>

class CGridCtrlEx;
class CPlotvia;
class CVantroDoc;
class QPushButton;
class QSpinBox;

class CValidarView : public fw::FormView, public CDataModel {
    Q_OBJECT
public:
    enum {
        IDD = 6120,
        IDC_SPIN = 6066,
        IDC_BOTAO = 6220,
        IDC_GRADE = 6057,
        IDC_GRAFICO_RNA = 6263,
        IDC_GRAFICO_RL = 6264,
        ID_NUMERAR = 34062,
    };

    explicit CValidarView(CVantroDoc* doc, QWidget* parent = nullptr);
    ~CValidarView() override;

    void OnInitialUpdate() override;
    // Later changes of the model do not redraw the window.
    void OnUpdate(fw::View* sender, qint64 hint, QObject* hintObject) override;

    void OnNumerar();
    void OnEditCopy();

    CGridCtrlEx* GetGrade() const { return m_pGrade; }
    CPlotvia* GetGraficoRNA() const { return m_pGraficoRNA; }
    CPlotvia* GetGraficoRL() const { return m_pGraficoRL; }
    bool IsNumerado() const { return m_bNumerar; }

    // What the charts show, one entry per validation row.
    Eigen::VectorXd m_vObservado;
    Eigen::VectorXd m_vEstimadoRNA;
    Eigen::VectorXd m_vEstimadoRL;

    int NdValid = 0;
    bool m_bUnitario = false;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void montarGrade();
    void prepararGrafico(CPlotvia* grafico);
    void preencherGrafico(CPlotvia* grafico, const Eigen::VectorXd& estimado);
    void preencherGraficos();
    void dispor(int cx, int cy);

    CModelo* m_pModeloDoc = nullptr;
    CGridCtrlEx* m_pGrade;
    CPlotvia* m_pGraficoRNA;
    CPlotvia* m_pGraficoRL;
    QSpinBox* m_pSpin;
    QPushButton* m_pBotao;
    std::vector<int> m_linhas;  // the sample rows shown, in order
    bool m_bNumerar = false;
};
