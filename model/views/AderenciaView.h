#pragma once
// The goodness-of-fit views: every considered row with its observed and estimated values and
// residuals; a chart of estimated against observed values with the identity line and a fitted
// trend; and the distribution of the standardised residuals as density columns over the
// reduced normal curve, with step buttons for the number of classes.

#include "model/analysis/XTPReportViewChart.h"

#include "model/DataModel.h"
#include "model/fit/ModeloLinear.h"

#include "charts/Plotvia.h"

#include <Eigen/Core>

namespace kit {
class ReportRecord;
class StepButtons;
}

// Classes of a frequency distribution: centres and densities (count / (n·width)), so that the
// columns compare with a density curve. Values all equal make one class holding every value.
struct CClassesFrequencia {
    Eigen::VectorXd centro;
    Eigen::VectorXd densidade;
    Eigen::VectorXi contagem;
    double largura = 0;
};
CClassesFrequencia CalcularClasses(const Eigen::VectorXd& valores, int classes);

// The number of classes offered for n values: ⌊√n⌋ within 3 .. 32.
int ClassesPara(int n);

class CAderenciaView : public CXTPReportViewChart, public CDataModel {
    Q_OBJECT
public:
    enum { IDC_GRAFICO = 6060, IDC_FREQUENCIA = 6061, IDC_SPIN = 6066, ID_NUMERAR = 34062, ID_MODELOS = 34216 };
    static constexpr int kPontosNormal = 61;

    explicit CAderenciaView(fw::Document* doc, QWidget* parent = nullptr);
    ~CAderenciaView() override;

    void OnInitialUpdate() override;
    void OnUpdate(fw::View* sender, qint64 hint, QObject* hintObject) override;
    void GetChartPage(int page, CPlotvia*& chart, QString& title, QString& subTitle) override;

    virtual void DesenharGrafico();
    virtual void Calcular();
    virtual void CriarColunas();
    virtual void ConfigurarGrafico();
    virtual void ConfigurarClasses();
    virtual void PreencherLinha(int linha, int& posicao, qint64 hint);
    virtual void PreencherRelatorio(qint64 hint);

    // Steps the number of classes by -1 or +1 within 3 .. the largest offered.
    void Passo(int delta);
    void OnNumerar();

    int GetClasses() const { return m_nClasses; }
    int GetMaxClasses() const { return m_nMaxClasses; }
    CPlotvia& GetChart() { return m_chart; }
    CPlotvia& GetChartFrequencia() { return m_chartFrequencia; }
    kit::StepButtons* GetSpin() const { return m_spin; }
    // The standardised residuals the distribution counts.
    virtual Eigen::VectorXd Padronizados() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    virtual bool Calculada() const { return Calculado; }
    void AdicionarColuna(int indice, const QString& titulo, int largura, bool centro = false);
    kit::ReportRecord* NovaLinha(int linha, int& posicao, qint64 hint, Eigen::Index& i);

    int m_nClasses = 3;
    int m_nMaxClasses = -1;
    int m_nAlturaBarra = 30;
    CPlotvia m_chart;
    CPlotvia m_chartFrequencia;
    kit::StepButtons* m_spin = nullptr;
    bool m_bNumerar = false;
    bool m_bCriada = false;
    Eigen::VectorXd m_y, m_yT, m_eT, m_e, m_yHatT, m_yHat, m_ones;
    double m_dpRegressao = 1.0;
    // Why the standardised residuals have no value (the linear view only).
    Indefinicao m_motivo = Indefinicao::Nenhuma;
    Indefinicao m_motivoEstimativa = Indefinicao::Nenhuma;  // the estimate scale's own (CResiduosLinear)
    double m_dpEstimativa = 1.0;
};

class CAderenciaViewRNA : public CAderenciaView {
    Q_OBJECT
public:
    explicit CAderenciaViewRNA(fw::Document* doc, QWidget* parent = nullptr);

    void Calcular() override;
    void CriarColunas() override;
    void PreencherLinha(int linha, int& posicao, qint64 hint) override;
    Eigen::VectorXd Padronizados() const override;

protected:
    bool Calculada() const override;
};
