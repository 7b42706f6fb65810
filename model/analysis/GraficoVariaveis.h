#pragma once
// "Gráfico de variáveis": the considered rows of the sample as points in three dimensions, one
// numeric variable per axis, beside a list of those rows' values of the three variables. Three
// step buttons choose the variables of the left, bottom and depth axes. Prints the list.

#include "model/DataModel.h"
#include "widgets/ReportView.h"

class CPlotvia;
class CVantroDoc;

namespace kit {
class StepButtons;
}

class CGraficoVariaveis : public kit::ReportView, public CDataModel {
    Q_OBJECT
public:
    enum {
        IDC_LISTA = 6237,
        IDC_GRAFICO = 6263,
        IDC_SPIN_Y = 6066,
        IDC_SPIN_X = 6067,
        IDC_SPIN_Z = 6068,
        ID_NUMERAR = 34062,
    };
    // Which variable a step button chooses.
    enum Eixo { EixoY = 0, EixoX = 1, EixoZ = 2 };

    explicit CGraficoVariaveis(CVantroDoc* doc, QWidget* parent = nullptr);
    ~CGraficoVariaveis() override;

    void OnInitialUpdate() override;
    // Closes the window when the model is no longer calculated; otherwise draws chart and list.
    void OnUpdate(fw::View* sender, qint64 hint, QObject* hintObject) override;

    // Chart, captions and list again (hint 1: the list rebuilt, else its rows rewritten).
    void Atualizar(qint64 hint);
    void PreencherRelatorio(qint64 hint);
    void DesenharGrafico();
    // A step of an axis's buttons (delta below 1: the previous numeric variable); stays at the
    // first and the last.
    void MoverVariavel(Eixo eixo, int delta);
    void OnNumerar();
    void OnEditCopy();

    CPlotvia* GetGrafico() const { return m_pGrafico; }
    kit::StepButtons* GetSpin(Eixo eixo) const { return m_pSpins[eixo]; }

    // Numeric ordinals of the variables on the bottom, left and depth axes.
    int m_nVarX = 0;
    int m_nVarY = 0;
    int m_nVarZ = 1;
    bool m_bNumerar = false;
    bool m_bPrimeiraAtualizacao = true;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void criarColunas();
    void configurarGrafico();
    void dispor(int cx, int cy);
    // The row's value of the numeric variable, NaN when it has none.
    double valor(int linha, int numerica) const;
    QString nomeNumerica(int numerica) const;
    int decimaisNumerica(int numerica) const;

    CPlotvia* m_pGrafico;
    kit::StepButtons* m_pSpins[3];
};
