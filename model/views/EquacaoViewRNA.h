#pragma once
// The network equation views: the text lists the network's weight matrices, the report gives
// each input's mean and the sensitivity of the estimate to it, and the chart shows the estimate
// along one input with the others at their means. CEquacaoViewRNA uses the model's trained
// network, CEquacaoViewRNABag the mean of its bagging networks.

#include "EquacaoView.h"

#include <vector>

class CEquacaoViewRNA : public CEquacaoView {
    Q_OBJECT
public:
    static constexpr int kPontosCurvaRNA = 41;

    explicit CEquacaoViewRNA(fw::Document* doc, QWidget* parent = nullptr);

    void OnUpdate(fw::View* sender, qint64 hint, QObject* hintObject) override;
    void CriarColunas() override;
    void PreencherLinha(int variavel, int posicao, qint64 hint) override;
    void DesenharCurva(int independente) override;
    void EscreverEquacao() override;
    void Calcular() override;
    double PontoFuncao(double x) override;
    QString TituloEquacao() const override { return QString(); }

    const Eigen::VectorXd& GetSensibilidade() const { return m_vSensibilidade; }
    double GetEstimativa() const { return m_estimativa; }
    // The precomputed curve of input j: 41 x values from its minimum to its maximum and the
    // estimates there.
    struct Curva {
        Eigen::VectorXd x, y;
    };
    const std::vector<Curva>& GetCurvas() const { return m_curvas; }

protected:
    // The estimates of items given as rows of the k inputs in their own units; false when the
    // network cannot be evaluated.
    virtual bool Avaliar(const Eigen::MatrixXd& entradas, Eigen::VectorXd& saida) const;
    virtual bool Treinada() const;
    // The weight matrices under their headings.
    void EscreverMatriz(const QString& titulo, const Eigen::MatrixXd& w);

    Eigen::VectorXd m_vSensibilidade;
    std::vector<Curva> m_curvas;
    bool m_bAvaliada = false; // the network gave the estimate, sensitivities and curves
};

class CEquacaoViewRNABag : public CEquacaoViewRNA {
    Q_OBJECT
public:
    explicit CEquacaoViewRNABag(fw::Document* doc, QWidget* parent = nullptr);

    void OnInitialUpdate() override;
    void EscreverEquacao() override;

protected:
    bool Avaliar(const Eigen::MatrixXd& entradas, Eigen::VectorXd& saida) const override;
    bool Treinada() const override;

    int m_nRedes = 0;
};
