#pragma once
// The equation views of the selected linear model: a report with one row per enabled numeric
// variable (type, name, mean, t, coefficient, transformation, elasticity), the equation as text,
// and a chart of the estimate along one independent variable with the others at their means;
// step buttons choose the variable. CEquacaoView shows the estimate function (the dependent in
// its own scale), CEquacaoViewT the regression equation in the transformed scale.

#include "model/analysis/XTPReportViewChart.h"

#include "model/DataModel.h"
#include "model/fit/Alavancagem.h"

#include "charts/Plotvia.h"

#include <Eigen/Core>

class QTextEdit;
class CModeloResultados;

namespace kit {
class ReportRecord;
class StepButtons;
}

// The text of a transformation code for the dependent (y) or an independent (x); code 0 shows
// the exponent.
QString TextoTransformacao(int codigo, double expoente, bool dependente);

class CEquacaoView : public CXTPReportViewChart, public CDataModel {
    Q_OBJECT
public:
    enum { IDB_IMAGENS = 6293, IDC_GRAFICO = 6059, IDC_SPIN = 6066, IDC_TEXTO = 6358, ID_MODELOS = 34216 };
    // Points of the curve.
    static constexpr int kPontosCurva = 31;

    explicit CEquacaoView(fw::Document* doc, QWidget* parent = nullptr);
    ~CEquacaoView() override;

    void OnInitialUpdate() override;
    void OnUpdate(fw::View* sender, qint64 hint, QObject* hintObject) override;
    void OnBeginPrinting(QPainter& painter, fw::PrintInfo& info) override;
    void OnEndPrinting(QPainter& painter, fw::PrintInfo& info) override;
    void GetChartPage(int page, CPlotvia*& chart, QString& title, QString& subTitle) override;

    virtual void CriarColunas();
    virtual void PreencherRelatorio(qint64 hint);
    virtual void PreencherLinha(int variavel, int posicao, qint64 hint);
    virtual void DesenharCurva(int independente);
    virtual void EscreverEquacao();
    virtual void Calcular();
    // The estimate at x of the variable shown, the others at their means.
    virtual double PontoFuncao(double x);

    // Steps the variable shown by -1 or +1 within 0 .. k-1.
    void Passo(int delta);
    void OnModelos();

    int GetVariavel() const { return m_nVariavel; }
    CPlotvia& GetChart() { return m_chart; }
    QTextEdit* GetTexto() const { return m_texto; }
    kit::StepButtons* GetSpin() const { return m_spin; }
    // The equation as text (the heading and the formula), as the box shows it.
    virtual QString TextoEquacao() const;
    virtual QString TituloEquacao() const { return QStringLiteral("Função Estimativa"); }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void FecharJanela();
    // Binds to the document again and has the data object rebuild its vectors.
    void Recalcular();
    int Independentes() const { return std::max(0, NvConsid - 1); }
    // The variable at enabled position j (numeric, enabled), in variable order; -1 when none.
    int VariavelEm(int j) const;
    QString NomeVariavel(int v) const;
    bool Dicotomica(int j) const;
    int Codigo(int j) const;
    double Expoente(int j) const;
    // b0 + Σ b·t of the regression.
    // The equation at transformed values t on the regression scale, in its centred form.
    double Regressao(const Eigen::VectorXd& t) const;
    // The equation over the selected model's transformed sample, from the data object.
    void PrepararEquacao();
    // The t item at `coluna` blank, with the reason, when the model's residual variance is 0 or has none.
    static void ItemMotivo(kit::ReportRecord* r, int coluna, const CModeloResultados& res);
    // Writes the name item of a record: red and bold when the elasticity goes against the
    // variable's expected growth.
    void ItemNome(kit::ReportRecord* r, bool novo, const QString& nome, bool contraria);
    void ItemTexto(kit::ReportRecord* r, int coluna, bool novo, const QString& texto);
    void ItemIcone(kit::ReportRecord* r, bool novo, int icone);
    static void ItemValor(kit::ReportRecord* r, int coluna, bool novo, double valor, int decimais, int percent);
    // Writes the heading and the text into the box.
    void EscreverTexto(const QString& titulo, const QString& texto);
    void LimparTexto();
    void AdicionarTitulo(const QString& titulo);
    void AdicionarTextoNormal(const QString& texto, int pontos, bool negrito);
    // The sampled curve from min to max in `pontos` points and the title.
    void ConfigurarCurva(double minimo, double maximo, int pontos, int independente, bool evitarPassoUm = false);

    CPlotvia m_chart;
    kit::StepButtons* m_spin = nullptr;
    QTextEdit* m_texto = nullptr;
    bool m_bIgnorarUpdate = false;
    int m_nVariavel = 0;
    int m_nVariavelSalva = -1;
    Eigen::VectorXd m_vMedias, m_vMinimos, m_vMaximos, m_vMediasT, m_vCoef;
    double m_b0 = 0;
    CEquacaoCentrada m_equacao;
    double m_estimativa = 0;
    double m_estimativaT = 0;
    bool m_bCriada = false;
};

class CEquacaoViewT : public CEquacaoView {
    Q_OBJECT
public:
    explicit CEquacaoViewT(fw::Document* doc, QWidget* parent = nullptr);

    void PreencherLinha(int variavel, int posicao, qint64 hint) override;
    void DesenharCurva(int independente) override;
    void EscreverEquacao() override;
    void Calcular() override;
    double PontoFuncao(double x) override;
    QString TituloEquacao() const override { return QStringLiteral("Equação Regressão"); }
};
