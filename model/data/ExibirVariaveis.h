#pragma once
// The variable display: three views of the model's numeric variables, raw ("Direta"), as the
// selected regression model transforms them ("Transformada") and scaled to 0,2…0,8
// ("Normalizada"). Each shows a list of the variables with their mean, minimum and maximum, a
// grid of the chosen pair (x, y) over the considered rows and a scatter chart of the pair with
// its least-squares line. The window "Exibir Variáveis" holds the three as tabs. The views
// only read the model.

#include "ModelTabView.h"

#include "framework/View.h"
#include "model/DataModel.h"

#include <Eigen/Core>

#include <vector>

class CGridCtrlEx;
class CPlotvia;
class CVantroDoc;
class QTreeWidget;

namespace kit {
class StepButtons;
}

class CExibirVariaveis : public fw::View, public CDataModel, public CPaginaModelo {
    Q_OBJECT
public:
    enum {
        IDC_LISTA = 6237,
        IDC_SELETOR_Y = 6066,
        IDC_SELETOR_X = 6067,
        IDC_GRADE = 6000,
        IDC_GRAFICO = 6263,
        ID_NUMERAR = 34062,
        kAlturaFaixa = 30,  // the strip above the chart
    };

    explicit CExibirVariaveis(CVantroDoc* doc, QWidget* parent = nullptr);
    ~CExibirVariaveis() override;

    void OnInitialUpdate() override;
    // Closes the window once the model has no data row, no considered row or no numeric
    // variable; the views are not refilled by later changes.
    void OnUpdate(fw::View* sender, qint64 hint, QObject* hintObject) override;
    void OnDraw(QPainter& painter) override;
    // The grid takes the focus as the view's tab is chosen, so the keys work at once.
    void OnActivateView(bool activate, fw::View* activated, fw::View* deactivated) override;
    int pageIndex() const override { return 0; }

    // Printing prints the value grid with the model's page margins.
    void OnBeginPrinting(QPainter& painter, fw::PrintInfo& info) override;
    void OnPrint(QPainter& painter, fw::PrintInfo& info) override;
    void OnEndPrinting(QPainter& painter, fw::PrintInfo& info) override;

    // The grid, its header and the chart; with lista also the variable list.
    virtual void PreencherDados(bool lista);
    virtual void PreencherGrafico();

    // A step of a selector: -1 the previous numeric variable, +1 the next; nothing at an end.
    void PassoX(int delta);
    void PassoY(int delta);
    void OnNumerar();
    void OnEditCopy();

    // Numeric ordinals of the pair shown.
    int GetX() const { return m_x; }
    int GetY() const { return m_y; }
    bool IsNumerado() const { return m_bNumerar; }
    // The data rows shown, in order (the considered ones).
    const std::vector<int>& GetLinhas() const { return m_linhas; }

    QTreeWidget* GetLista() const { return m_pLista; }
    CGridCtrlEx* GetGrade() const { return m_pGrade; }
    CPlotvia* GetGrafico() const { return m_pGrafico; }
    kit::StepButtons* GetSeletorX() const { return m_pSeletorX; }
    kit::StepButtons* GetSeletorY() const { return m_pSeletorY; }

protected:
    struct ColunaLista {
        QString texto;
        int alinhamento;  // Qt::Alignment flags
        int largura;
    };

    // What tells the three views apart.
    virtual std::vector<ColunaLista> ColunasLista() const;
    // Rebuilds the values the view shows from the model.
    virtual void PrepararValores();
    // The value of the numeric variable k in the i-th considered row.
    virtual double Valor(int i, int k) const;
    virtual int Decimais(int k) const;
    // One list row per numeric variable.
    virtual void PreencherLista();

    // Helpers over the model.
    int Variavel(int k) const;       // the variable of numeric ordinal k
    QString Nome(int k) const;
    bool Habilitada(int k) const;
    int DecimaisVariavel(int k) const;
    double ValorBruto(int i, int k) const;
    // The raw mean, minimum and maximum of every numeric variable over the considered rows.
    void CalcularEstatisticasBrutas();
    QString Numero(double valor, int decimais) const;
    void AdicionarLinhaLista(const QStringList& textos);

    Eigen::VectorXd m_vSoma;
    Eigen::VectorXd m_vMinimo;
    Eigen::VectorXd m_vMaximo;

private:
    void dispor(int w, int h);
    void destacarPar();
    void atualizarLinhas();

    QTreeWidget* m_pLista = nullptr;
    kit::StepButtons* m_pSeletorY = nullptr;
    kit::StepButtons* m_pSeletorX = nullptr;
    CGridCtrlEx* m_pGrade = nullptr;
    CPlotvia* m_pGrafico = nullptr;
    std::vector<int> m_linhas;
    int m_x = 0;
    int m_y = 0;
    bool m_bNumerar = true;
    bool m_bPronta = false;

protected:
    void resizeEvent(QResizeEvent* event) override;
};

// "Transformada": the values as the selected model transforms each enabled variable.
class CExibirVariaveisT : public CExibirVariaveis {
    Q_OBJECT
public:
    explicit CExibirVariaveisT(CVantroDoc* doc, QWidget* parent = nullptr) : CExibirVariaveis(doc, parent) {}
    int pageIndex() const override { return 1; }

protected:
    std::vector<ColunaLista> ColunasLista() const override;
    void PrepararValores() override;
    double Valor(int i, int k) const override;
    int Decimais(int k) const override;
    void PreencherLista() override;

private:
    // The selected model's code of the variable (1 while not calculated or not enabled).
    int codigo(int k) const;
};

// "Normalizada": each enabled variable scaled so that its minimum is 0,2 and its maximum 0,8.
class CExibirVariaveisN : public CExibirVariaveis {
    Q_OBJECT
public:
    explicit CExibirVariaveisN(CVantroDoc* doc, QWidget* parent = nullptr) : CExibirVariaveis(doc, parent) {}
    int pageIndex() const override { return 2; }

protected:
    std::vector<ColunaLista> ColunasLista() const override;
    void PrepararValores() override;
    double Valor(int i, int k) const override;
    int Decimais(int k) const override;
    void PreencherLista() override;
};

// The window "Exibir Variáveis": the three views as the tabs "Direta", "Transformada" and
// "Normalizada".
class CExibirVariaveisTab : public CModelTabView {
    Q_OBJECT
public:
    explicit CExibirVariaveisTab(CVantroDoc* doc, QWidget* parent = nullptr);
    ~CExibirVariaveisTab() override;
};
