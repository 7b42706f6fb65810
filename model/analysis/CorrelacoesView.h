#pragma once
// "Correlações entre variáveis": the simple ("Isoladas") or partial ("Influência") correlations
// of a calculated model's enabled numeric variables, as the selected model transforms them, in a
// table switched by two tabs; under it two bar charts of one variable's correlations with every
// variable, one of each kind. Prints the table, then one chart page per variable.

#include "XTPReportViewChart.h"

#include "model/DataModel.h"

#include <Eigen/Core>

#include <QColor>

#include <vector>

class CVantroDoc;
class QTabBar;

namespace kit {
class ReportRecord;
class StepButtons;
}

class CCorrelacoesView : public CXTPReportViewChart, public CDataModel {
    Q_OBJECT
public:
    enum {
        IDC_LISTA = 6237,
        IDC_GRAFICO_ISOLADAS = 6060,
        IDC_GRAFICO_INFLUENCIA = 6061,
        IDC_ABAS = 6062,
        IDC_SPIN = 6066,
        ID_ALTERNAR = 6220,
    };
    // A variable's bar colour and alias ("x1", "x2" … "y").
    struct Apelido {
        QColor cor;
        QString texto;
    };

    explicit CCorrelacoesView(CVantroDoc* doc, QWidget* parent = nullptr);
    ~CCorrelacoesView() override;

    void OnInitialUpdate() override;
    // Closes the window when the model is no longer calculated; otherwise computes everything
    // again and rebuilds the table.
    void OnUpdate(fw::View* sender, qint64 hint, QObject* hintObject) override;

    void Calcular();
    void DesenharGrafico();
    // Hint 1 rebuilds the rows; any other rewrites their values in place.
    void PreencherRelatorio(qint64 hint);
    // Switches the table between simple and partial correlations.
    void Alternar();
    // A step of the spin (delta below 1: the previous variable); stays at the first and the last.
    void MoverVariavel(int delta);
    void OnEditCopy();

    void GetChartPage(int page, CPlotvia*& chart, QString& title, QString& subTitle) override;

    CPlotvia* GetGraficoIsoladas() const { return m_chartIsoladas; }
    CPlotvia* GetGraficoInfluencia() const { return m_chartInfluencia; }
    QTabBar* GetAbas() const { return m_pAbas; }
    kit::StepButtons* GetSpin() const { return m_pSpin; }

    Eigen::MatrixXd m_rIsoladas;
    Eigen::MatrixXd m_rInfluencia;
    // False when the partial correlations could not be had (a set of variables is singular).
    bool m_bInfluenciaValida = true;
    bool m_bFinito = true;  // every transformed value a number: an undefined influence is then a dependence
    bool m_bIsoladas = true;
    int m_nVarGrafico = 0;
    std::vector<Apelido> m_apelidos;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void criarColunas();
    void configurarGrafico();
    void preencherLinha(kit::ReportRecord* registro, int linha, bool adicionar);
    void dispor(int cx, int cy);
    QString nomePosicao(int posicao) const;

    CPlotvia* m_chartIsoladas;
    CPlotvia* m_chartInfluencia;
    QWidget* m_pAreaAbas;
    QTabBar* m_pAbas;
    kit::StepButtons* m_pSpin;
    std::vector<int> m_variaveis;  // variable index per position
};
