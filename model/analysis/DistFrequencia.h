#pragma once
// "Distribuição de Frequência": the classes of one considered variable of the model, with their
// interval and absolute, relative and cumulative frequencies, listed on the left third and
// drawn as columns of relative frequency on the rest. Two step buttons on the chart choose the
// variable and the number of classes. Prints the list and the chart.

#include "framework/View.h"
#include "model/DataModel.h"
#include "widgets/TablePrint.h"

#include <Eigen/Core>

class CPlotvia;
class CVantroDoc;
class QTreeWidget;

namespace kit {
class StepButtons;
}

class CDistFrequencia : public fw::View, public CDataModel {
    Q_OBJECT
public:
    enum {
        IDC_LISTA = 6237,
        IDC_GRAFICO = 6263,
        IDC_SPIN_VARIAVEL = 6066,
        IDC_SPIN_CLASSES = 6067,
        ID_NUMERAR = 34062,
    };
    static constexpr int kMinClasses = 2;
    static constexpr int kMaxClasses = 64;

    explicit CDistFrequencia(CVantroDoc* doc, QWidget* parent = nullptr);
    ~CDistFrequencia() override;

    void OnInitialUpdate() override;
    // Every notice starts again: five classes for every variable, the first variable shown.
    void OnUpdate(fw::View* sender, qint64 hint, QObject* hintObject) override;

    // The classes of the current variable; false when there is nothing to count.
    bool Recalcular();
    void Listar();
    void Desenhar();
    // A step of the variable's buttons (below 0: the next variable) and of the classes' (below 1:
    // one class less); each recounts, lists and draws.
    void MoverVariavel(int delta);
    void MoverClasses(int delta);
    void OnNumerar();
    void OnEditCopy();

    void OnBeginPrinting(QPainter& painter, fw::PrintInfo& info) override;
    void OnPrint(QPainter& painter, fw::PrintInfo& info) override;
    void OnEndPrinting(QPainter& painter, fw::PrintInfo& info) override;

    QTreeWidget* GetLista() const { return m_pLista; }
    CPlotvia* GetGrafico() const { return m_pGrafico; }
    kit::StepButtons* GetSpinVariavel() const { return m_pSpinVariavel; }
    kit::StepButtons* GetSpinClasses() const { return m_pSpinClasses; }

    int m_nVariavel = 0;
    int m_nClasses = 5;
    double m_dLargura = 0.0;
    Eigen::VectorXd m_vInferior;
    Eigen::VectorXd m_vAbsoluta;
    Eigen::VectorXd m_vRelativa;
    Eigen::VectorXd m_vAcumulada;
    Eigen::VectorXd m_vMinimo;
    Eigen::VectorXd m_vMaximo;
    bool m_bRotulos = false;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void dispor(int cx, int cy);
    void atualizarTudo();

    QTreeWidget* m_pLista;
    CPlotvia* m_pGrafico;
    kit::StepButtons* m_pSpinVariavel;
    kit::StepButtons* m_pSpinClasses;
    // The print run's layout: the list's pages, and whether the chart takes a page of its own
    // after them.
    kit::TablePrint m_tabela;
    int m_nPaginasLista = 1;
    bool m_bGraficoSozinho = false;
};
