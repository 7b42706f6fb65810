#pragma once
// The residual views of a fitted model: one row per considered data row with the observed
// value, the estimate, the residual and its standardised and relative forms and the row's share
// of the variations; a chart of standardised residuals against estimates with lines at -2, 0
// and +2; and a panel of the statistics behind them. The linear view switches between the
// regression (transformed) and the estimate scale; the network and DEA views show the estimate
// scale. Selected rows can be left out of the model.

#include "model/analysis/XTPReportViewChart.h"

#include "model/DataModel.h"
#include "model/fit/ModeloLinear.h"

#include "charts/Plotvia.h"

#include <Eigen/Core>

#include <QPointer>

class CXTPPropertyGridNew;
namespace kit {
class ReportRecord;
class PropertyGridItem;
class PropertyGridItemNumber;
}

// The linear model's vectors over the considered rows, in both scales: its stored equation over
// the sample (ResiduosEquacao), and its standard deviations as stored, with the reason the figures
// over them have no value (a residual variance of 0, or too few rows).
struct CResiduosLinear {
    Eigen::VectorXd y, yT, yHat, yHatT, e, eT;
    Eigen::MatrixXd XT; // transformed independents, n x k
    double dpRegressao = 1.0;
    double dpEstimativa = 1.0;
    Indefinicao motivo = Indefinicao::Nenhuma;
    // Why the estimate scale's deviation has no value (a fitted value outside the inverse's domain).
    Indefinicao motivoEstimativa = Indefinicao::Nenhuma;
    // False when the model has no usable selected results.
    bool Calcular(CModelo& modelo, CDadosModelo& dados);
};

// The trained network's estimates of the considered rows: y and yHat in the dependent's own
// unit. False (yHat not a number) when the network cannot be evaluated.
bool EstimativasRNA(CModelo& modelo, CDadosModelo& dados, Eigen::VectorXd& y, Eigen::VectorXd& yHat);

// The network's residuals y - yHat: one within the rounding of the two values is 0.
Eigen::VectorXd ResiduosRNA(const Eigen::VectorXd& y, const Eigen::VectorXd& yHat);
// The deviation of the estimate from residuals of n rows with n - `nv` degrees of freedom, and
// the reason what divides by it has no value: 0 for residuals that are all 0 (an exact fit), not
// a number for too few rows.
double DesvioResiduos(const Eigen::VectorXd& e, int nv, Indefinicao& motivo);

class CResiduosView : public CXTPReportViewChart, public CDataModel {
    Q_OBJECT
public:
    enum { IDC_GRAFICO = 6059, IDC_GRADE = 6069, ID_REGRESSAO_ESTIMATIVA = 34080, ID_NUMERAR = 34062,
           ID_DESABILITAR_DADOS = 34099 };

    explicit CResiduosView(fw::Document* doc, QWidget* parent = nullptr);
    ~CResiduosView() override;

    void OnInitialUpdate() override;
    void OnUpdate(fw::View* sender, qint64 hint, QObject* hintObject) override;
    void GetChartPage(int page, CPlotvia*& chart, QString& title, QString& subTitle) override;

    virtual void CriarColunas();
    virtual void ConfigurarGrafico();
    virtual void CriarEstatisticas();
    virtual void Calcular();
    virtual void PreencherLinha(int linha, int& posicao, qint64 hint);
    virtual void PreencherRelatorio(qint64 hint);
    virtual void DesenharGrafico();
    virtual void AtualizarEstatisticas();

    // Commands.
    void OnRegressaoEstimativa();
    virtual void OnNumerar();
    void OnDesabilitarDados();

    CPlotvia& GetChart() { return m_chart; }
    CXTPPropertyGridNew* GetGrid() const { return m_grid; }
    bool IsRegressao() const { return m_bRegressao; }
    bool IsNumerar() const { return m_bNumerar; }

protected:
    // A derived view without the residual commands (scale, exclusion, copy) passes false.
    CResiduosView(fw::Document* doc, QWidget* parent, bool comandosResiduos);
    void resizeEvent(QResizeEvent* event) override;
    // Closes the frame later: the model no longer has the results the view shows.
    void FecharJanela();
    // The document's pointer to this window is cleared as it goes.
    virtual void EsquecerJanela();
    // The record of the considered row at 1-based position `posicao`: new for hint 1, the
    // existing one otherwise (null when it is missing).
    kit::ReportRecord* RegistroLinha(int posicao, qint64 hint);
    // The record of a considered row (counted in posicao, its index into the vectors in i) with
    // its row number written; null for a row left out or past the figures.
    kit::ReportRecord* IniciarLinha(int linha, int& posicao, qint64 hint, Eigen::Index& i);
    // A number item at column `coluna` of a record: appended to a new record or rewritten. A
    // figure without value gives its reason: the cell is then blank, with the reason as its tooltip.
    static void Valor(kit::ReportRecord* r, int coluna, bool novo, double valor, int decimais, int percent, int modulo,
                      Indefinicao motivo = Indefinicao::Nenhuma);
    // The chart's title, with the reason when the standardised figures have no value.
    static QString ComMotivo(const QString& titulo, const QString& motivo);
    // Why the rows' shares of the residual variation have no value (none left to share).
    static Indefinicao MotivoVariacaoResidual(double somaResiduos);
    // A statistic of the panel; one without value is blank with its reason.
    static void Estatistica(kit::PropertyGridItemNumber* item, double valor, Indefinicao motivo);
    void AdicionarColuna(int indice, const QString& titulo, int largura, bool centro = false);
    void SomasEstimativa();
    // The deviation of the estimate from this view's own residuals, with n - `nv` degrees of
    // freedom: 0 for residuals that are all 0, and then what divides by it has no value.
    void DesvioDosResiduos(int nv);
    // The chart in one scale: estimates, residuals and their standard deviation.
    void DesenharPontos(const Eigen::VectorXd& estimado, const Eigen::VectorXd& residuo, double dp, Indefinicao motivo);
    // Why the figures over the estimate's deviation have none: the variance's reason, else the
    // estimate's own.
    Indefinicao motivoEstimativa() const
    {
        return m_motivo != Indefinicao::Nenhuma ? m_motivo : m_motivoEstimativa;
    }
    void ConfigurarTitulo(const QString& titulo, bool negrito);

    CPlotvia m_chart;
    Eigen::VectorXd m_y, m_yT, m_eT, m_e, m_yHatT, m_yHat, m_ones;
    Eigen::MatrixXd m_XT;
    double m_dpRegressao = 1.0;
    double m_dpEstimativa = 1.0;
    // Why the figures over the standard deviations have no value (a deviation of 0, too few rows).
    Indefinicao m_motivo = Indefinicao::Nenhuma;
    // Why the deviation of the estimate alone has none (CResiduosLinear::motivoEstimativa).
    Indefinicao m_motivoEstimativa = Indefinicao::Nenhuma;
    double m_ssRes = 0, m_ssResT = 0, m_media = 0, m_mediaT = 0, m_ssTot = 0, m_ssTotT = 0, m_ssExp = 0, m_ssExpT = 0;
    bool m_bNumerar = false;
    bool m_bIgnorarUpdate = false;
    bool m_bRegressao = true;
    int m_nAlturaBarra = 30;
    CXTPPropertyGridNew* m_grid = nullptr;
    kit::PropertyGridItem* m_pCategoria = nullptr;
    std::vector<kit::PropertyGridItemNumber*> m_itens;
    bool m_bLinear = true; // the regression-scale columns and statistics exist
};

class CResiduosViewRNA : public CResiduosView {
    Q_OBJECT
public:
    explicit CResiduosViewRNA(fw::Document* doc, QWidget* parent = nullptr);

    void OnUpdate(fw::View* sender, qint64 hint, QObject* hintObject) override;
    void CriarColunas() override;
    void CriarEstatisticas() override;
    void AtualizarEstatisticas() override;
    void Calcular() override;
    void PreencherLinha(int linha, int& posicao, qint64 hint) override;
    void DesenharGrafico() override;

protected:
    virtual bool Calculada() const;
    virtual QString TituloGrafico() const { return QStringLiteral("Residuos Estimativa"); }
    virtual bool TituloNegrito() const { return false; }
};

class CResiduosViewDEA : public CResiduosViewRNA {
    Q_OBJECT
public:
    explicit CResiduosViewDEA(fw::Document* doc, QWidget* parent = nullptr);

    void CriarColunas() override;
    void Calcular() override;
    void PreencherLinha(int linha, int& posicao, qint64 hint) override;

protected:
    bool Calculada() const override;
    QString TituloGrafico() const override { return QStringLiteral("Resíduos DEA"); }
    bool TituloNegrito() const override { return true; }
    Eigen::VectorXd m_c, m_v;
};
