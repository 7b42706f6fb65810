#pragma once
// "Opções - Equações de regressão": the models the search kept, ranked by one of four criteria,
// with each model's statistics, coefficients and the valuation of the items to value; "Aplicar"
// makes the browsed model the selected one.

#include "framework/Dialog.h"

#include <vector>

class CModelo;
class CDadosModelo;
class CVantroDoc;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTreeWidget;

namespace kit {
class Caption;
class MarkupComboBox;
}

// One model of the list, as the ranking sees it.
struct LinhaResultado {
    double CorrelacaoReg = 0.0;
    double CorrelacaoEst = 0.0;
    double F = 0.0;
    double PiorSignificancia = 0.0;  // the largest two-sided p-value of the coefficients, in percent
    int Modelo = 0;
};

// The ranking: 0 regression correlation, 1 estimate correlation, 2 F, 3 worst significance.
extern int g_nOrdemResultados;
bool CompararLinhasResultados(const LinhaResultado& a, const LinhaResultado& b);

class CResultados : public fw::Dialog {
    Q_OBJECT
public:
    enum { IDD = 6124 };

    CResultados(CModelo& modelo, CDadosModelo& dados, QWidget* parent = nullptr);

    bool OnInitDialog() override;
    void OnOK() override;
    // The model selected when the window opened is selected again.
    void OnCancel() override;
    // Escape or the title bar's close while a job of the list runs (the search's results being
    // saved right after the list shows) closes the list once the job has ended.
    void reject() override;
    void AposTarefa();
    // "Linearizar": the browsed model becomes the selected one and opens in the linearisation.
    void OnLinearizar();

    void PreencherListaModelos(int modelo);
    // Ranks by g_nOrdemResultados (stable: equal figures keep the search's order) and shows the
    // model m, or the first row when m is not listed.
    void OrdenarModelos(int modelo);
    void MostrarModelo(int modelo);

    // The model shown at a combo position; -1 for none.
    int ModeloNaPosicao(int posicao) const;
    const std::vector<LinhaResultado>& Linhas() const { return m_linhas; }
    int ModeloMostrado() const { return m_nModeloMostrado; }
    double ValorT() const { return m_dT; }
    QTreeWidget* Coeficientes() const { return m_coeficientes; }
    QTreeWidget* Itens() const { return m_itens; }
    QString Texto(int id) const;
    // True once a linearisation opened here changed the model.
    bool Linearizou() const { return m_bLinearizou; }

private:
    bool m_bFecharAposTarefa = false;
    void ordenarPor(int modo);
    void preencherCombo();
    // False for an item to value whose every value is zero and every text empty.
    bool ItemPreenchido(int item) const;

    CModelo& m_Modelo;
    CDadosModelo& m_Dados;
    double m_dT = 0.0;
    int m_nModeloMostrado = -1;
    int m_nSelecionadoAntes = -1;
    bool m_bLinearizou = false;
    std::vector<LinhaResultado> m_linhas;

    kit::Caption* m_caption = nullptr;
    QLabel* m_nota = nullptr;
    kit::MarkupComboBox* m_combo = nullptr;
    QTreeWidget* m_coeficientes = nullptr;
    QTreeWidget* m_itens = nullptr;
    QRadioButton* m_radios[4] = {};
};
