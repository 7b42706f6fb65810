#pragma once
// Cook's distance of each considered row of the selected linear model: the residual figures in
// the regression scale and the distance, a chart of the distances by row with a line at 1, and
// the residual views' statistics.

#include "ResiduosView.h"

#include <vector>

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
    // Why each row's distance has no value (Nenhuma where it has one).
    const std::vector<Indefinicao>& GetMotivos() const { return m_motivos; }

private:
    // The chart's title: the reason of the rows whose distance has no value, with their numbers.
    QString Titulo() const;

    Eigen::VectorXd m_cook;
    Eigen::VectorXd m_alavanca;
    std::vector<Indefinicao> m_motivos;
    bool m_bAvisado = false;
};
