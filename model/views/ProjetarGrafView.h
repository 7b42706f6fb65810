#pragma once
// The projection chart: the curve of the current item's estimate and its confidence and
// prediction bounds along the dependent's linked variable, as a list of 21 rows over two
// charts, one in the dependent's own kind (unit or total) and one converted by the linked value
// into the other kind.

#include "model/DataModel.h"
#include "model/analysis/XTPReportViewChart.h"

#include <Eigen/Core>

class CPlotvia;
class QLabel;
class CProjetarDadosView;
class CVantroDoc;

class CProjetarGrafView : public CXTPReportViewChart, public CDataModel {
    Q_OBJECT
public:
    explicit CProjetarGrafView(CVantroDoc* doc, QWidget* parent = nullptr);

    void OnInitialUpdate() override;
    void OnUpdate(fw::View* sender, qint64 hint, QObject* hintObject) override;
    void GetChartPage(int page, CPlotvia*& chart, QString& title, QString& subTitle) override;

    // Fills list and charts from the curve when it can be drawn; 1 when drawn, else 0.
    int Atualizar(int hint);
    // Hint 1 rebuilds the 21 rows; any other rewrites them in place.
    void PreencherRelatorio(int hint);
    void PreencherLinha(int p, int mode);
    void DesenharGrafico();

    CPlotvia* GetChartEsq() const { return m_chartEsq; }
    CPlotvia* GetChartDir() const { return m_chartDir; }
    // What the tab says instead of its empty list while the dependent has no base variable.
    QLabel* GetAviso() const { return m_aviso; }

    const Eigen::MatrixXd* m_pCurva = nullptr;
    CProjetarDadosView* m_pDados = nullptr;
    int m_nVarVinculada = -1;
    bool m_bUnitario = false;
    // The dependent's code reverses the order of values: a bound without value then leaves the
    // interval open above, else below.
    bool m_bDecrescente = false;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void lerDependente();

    CPlotvia* m_chartEsq = nullptr;
    CPlotvia* m_chartDir = nullptr;
    QLabel* m_aviso = nullptr;
    bool m_bIniciado = false;
};
