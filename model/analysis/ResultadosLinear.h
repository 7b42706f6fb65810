#pragma once
// "Linearizar variáveis": the statistics of the selected model and its variables, one of which the
// user ticks to search a power x^p that raises the model's determination ("Ajustar"). What the
// search writes stays in the model whichever button closes the dialog.

#include "framework/Dialog.h"

class CModelo;
class CDadosModelo;
class QLabel;
class QLineEdit;
class QProgressBar;
class QTreeWidget;
class QTreeWidgetItem;

namespace kit {
class PropertyGrid;
class PropertyGridItem;
}

class CResultadosLinear : public fw::Dialog {
    Q_OBJECT
public:
    enum { IDD = 6132 };

    CResultadosLinear(CModelo& modelo, CDadosModelo& dados, QWidget* parent = nullptr);

    bool OnInitDialog() override;
    void DoDataExchange(fw::DataExchange& dx) override;

    void ExibirModelo(int coluna);
    void OnAjustar();

    QTreeWidget* Variaveis() const { return m_lista; }
    kit::PropertyGrid* Grade() const { return m_grade; }
    // The value text of an item by its category and caption ("d Calculado" under "Durbin Watson").
    QString Valor(const QString& categoria, const QString& item) const;
    int VariavelMarcada() const { return m_nVariavelMarcada; }
    // True once "Ajustar" has written a new exponent into the model.
    bool Alterou() const { return m_bAlterou; }

    QString m_strIncremento;
    QString m_strPasso;

private:
    void itemMudou(QTreeWidgetItem* item, int coluna);

    CModelo& m_Modelo;
    CDadosModelo& m_Dados;
    QTreeWidget* m_lista = nullptr;
    kit::PropertyGrid* m_grade = nullptr;
    QProgressBar* m_progresso = nullptr;
    QLineEdit* m_interacoes = nullptr;
    QLabel* m_nota = nullptr;
    int m_nVariavelMarcada = -1;
    bool m_bAtualizando = false;
    bool m_bAlterou = false;

    kit::PropertyGridItem* m_correlReg = nullptr;
    kit::PropertyGridItem* m_determReg = nullptr;
    kit::PropertyGridItem* m_correlEst = nullptr;
    kit::PropertyGridItem* m_determEst = nullptr;
    kit::PropertyGridItem* m_fisher = nullptr;
    kit::PropertyGridItem* m_sigModelo = nullptr;
    kit::PropertyGridItem* m_durbin = nullptr;
    kit::PropertyGridItem* m_dCalculado = nullptr;
    kit::PropertyGridItem* m_dpReg = nullptr;
    kit::PropertyGridItem* m_dpEst = nullptr;
    kit::PropertyGridItem* m_outliers = nullptr;
    kit::PropertyGridItem* m_distResid = nullptr;
};
