#pragma once
// The projection window's views: the tab view that holds them ("Estimativa", the chart,
// "Estimativas"), the items grid (the items to value, one row each, the dependent's column
// showing the estimates) and the form view (the current item as a property grid, which runs
// the valuation and shows its results in the frame's grids).

#include "ProjecaoRL.h"

#include "framework/View.h"
#include "model/DataModel.h"
#include "model/data/DadosEditView.h"
#include "model/data/DadosGrade.h"
#include "model/doc/ModelWindows.h"

#include <Eigen/Core>

#include <QPointer>

#include <vector>

class CProjetarFrame;
class CProjetarFormView;
class CProjetarGrafView;
class CVantroDoc;

namespace kit {
class PropertyGrid;
class PropertyGridItem;
class SheetTabs;
}

class CProjetarDadosView : public CDadosAvalView {
    Q_OBJECT
public:
    explicit CProjetarDadosView(CVantroDoc* doc, QWidget* parent = nullptr);

    void OnInitialUpdate() override;
    void OnUpdate(fw::View* sender, qint64 hint, QObject* hintObject) override;

    // Fills the grid from the model's items once.
    void Preencher();
    void AdicionarItem();
    void ExcluirItem();
    bool GuardarItemAtual();
    void ProjetarDaGrade();
    // The items' values of the enabled numeric independents (one row per item, in variable
    // order). False, with the message naming item and variable, for a cell that holds no number.
    bool MontarMatrizItens(Eigen::MatrixXd& itens, QString* erro) const;
    // Writes the items into the model, by variable; the dependent's number of every item
    // stays 0. False, writing nothing, when the model's variables changed under the window.
    bool GravarItens(QString& erro);
    int Itens() const;

    CProjetarFormView* m_pForm = nullptr;
    bool m_bItensAlterados = false;
    bool m_bModificado = false;

private:
    bool m_bPreenchido = false;
    // The variables the grid was filled with, and when.
    modeldata::VinculoModelo m_Vinculo;
};

class CProjetarFormView : public fw::View, public CDataModel {
    Q_OBJECT
public:
    explicit CProjetarFormView(CVantroDoc* doc, QWidget* parent = nullptr);

    void OnInitialUpdate() override;
    void OnUpdate(fw::View* sender, qint64 hint, QObject* hintObject) override;
    void OnActivateView(bool activate, fw::View* activated, fw::View* deactivated) override;

    void OnProjetarValores();
    bool PrepararRegressao();
    bool ProjetarRegressao();
    bool ProjetarRedes();
    bool CalcularCurva();
    void ExibirEstimativas(int item, bool todas);
    void PreencherItem();
    void AtualizarPosicao();
    QString DescreverVariavel(int variavel) const;
    void OnNavegar(bool avancar);
    void OnEscolherModelo();
    void OnRelatorio();

    kit::PropertyGrid* GetGrid() const { return m_grid; }
    CProjetarFrame* GetFrame() const;
    const CProjecaoRL& Projecao() const { return m_proj; }
    const CProjecaoRL::Resultado& Resultado() const { return m_res; }

    int m_nItem = 0;
    int m_nVarVinculada = -1;
    bool m_bUnitario = false;
    double m_dVinculada = 0.0;
    Eigen::VectorXd m_rna;
    // 21 points: estimate, lower and upper confidence bound, lower and upper prediction bound,
    // linked variable's value.
    Eigen::MatrixXd m_curva;
    std::vector<kit::PropertyGridItem*> m_itensNumericos;
    std::vector<kit::PropertyGridItem*> m_itensTexto;
    std::vector<kit::PropertyGridItem*> m_itensDesabilitados;
    CProjetarDadosView* m_pDados = nullptr;
    QPointer<fw::View> m_pGraf;

signals:
    // A new curve is in m_curva.
    void curvaCalculada();

private:
    CVantroDoc* doc() const;
    void valorDigitado(kit::PropertyGridItem* item);
    // Empties the regression's results in the frame, and the networks' too when asked.
    void limparResultados(bool redes);
    void preencherCorrelacoes();
    // "Estimativa pela": a choice only for a dependent in ln; the median for any other code.
    void ajustarEstimativa();
    void encaminhar(int id);
    modeldoc::CResumoProjecao resumo() const;

    kit::PropertyGrid* m_grid = nullptr;
    CProjecaoRL m_proj;
    CProjecaoRL::Resultado m_res;
    QString m_strPosicao;
    bool m_bIgnorarUpdate = true;
    bool m_bIniciado = false;
    bool m_bAvisado = false;
    // The item last told that it cannot be valued, and why.
    int m_nItemAvisado = -1;
    QString m_strAvisado;
    // The estimate chosen for an ln model while another code shows the median.
    QString m_strEstimativaLn;
};

class CProjetarTabView : public fw::View, public modeldoc::IEditorModelo {
    Q_OBJECT
public:
    explicit CProjetarTabView(CVantroDoc* doc, QWidget* parent = nullptr);

    void OnInitialUpdate() override;
    void OnUpdate(fw::View* sender, qint64 hint, QObject* hintObject) override;
    void OnActivateView(bool activate, fw::View* activated, fw::View* deactivated) override;

    // The document's save writes the items into the model.
    bool SalvarDados(QString& erro) override;
    void OnFileSave();

    kit::SheetTabs* GetTabs() const { return m_pTabs; }
    CProjetarFormView* GetForm() const { return m_pForm; }
    CProjetarDadosView* GetDados() const { return m_pDados; }
    CProjetarGrafView* GetGraf() const { return m_pGraf; }

private:
    void ativarAba(int index);

    CVantroDoc* m_pDoc;
    kit::SheetTabs* m_pTabs = nullptr;
    CProjetarFormView* m_pForm = nullptr;
    CProjetarDadosView* m_pDados = nullptr;
    CProjetarGrafView* m_pGraf = nullptr;
};
