#pragma once
// Cook's distance of each considered row of the selected linear model: the residual figures in
// the regression scale and the distance, a chart of the distances by row with a line at 1, and
// the residual views' statistics.

#include "ResiduosView.h"

class CDCookView : public CResiduosView {
    Q_OBJECT
public:
    explicit CDCookView(fw::Document* doc, QWidget* parent = nullptr);

    void CriarColunas() override;
    void ConfigurarGrafico() override;
    void Calcular() override;
    void PreencherLinha(int linha, int& posicao, qint64 hint) override;
    void DesenharGrafico() override;
    void GetChartPage(int page, CPlotvia*& chart, QString& title, QString& subTitle) override;
    void OnNumerar() override;

    const Eigen::VectorXd& GetCook() const { return m_cook; }
    const Eigen::VectorXd& GetAlavancas() const { return m_alavanca; }

private:
    Eigen::VectorXd m_cook;
    Eigen::VectorXd m_alavanca;
    bool m_bAvisado = false;
};
