#pragma once
// The data window: a frame with an edit bar (the current cell's place, the Enter direction and
// its value) over a view with two sheet tabs, "Amostra" and "Projeções". The tab view keeps a
// copy of the variable block and writes the grids into the model before the document saves.

#include "DadosGrade.h"

#include "framework/ChildFrame.h"
#include "framework/View.h"
#include "model/Modelo.h"
#include "model/doc/ModelWindows.h"

class QAction;
class QLabel;
class QLineEdit;
class QToolBar;
class CDadosEditView;
class CDadosAvalView;
class CVantroDoc;

namespace kit {
class SheetTabs;
}

class CDadosFrame : public fw::ChildFrame {
    Q_OBJECT
public:
    CDadosFrame();

    bool OnCreateClient(fw::CreateContext& ctx) override;

    QLineEdit* GetCaixaValor() const { return m_pValor; }
    QLineEdit* GetCaixaPosicao() const { return m_pPosicao; }
    QAction* GetBotaoEnter() const { return m_pEnter; }
    QToolBar* GetBarraEdicao() const { return m_pBarra; }
    // The Enter button's icon: down or right.
    void SetDirecaoEnter(bool abaixo);
    void MostrarBarraEdicao(bool mostrar);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QToolBar* m_pBarra = nullptr;
    QLineEdit* m_pPosicao = nullptr;
    QLineEdit* m_pValor = nullptr;
    QAction* m_pEnter = nullptr;
};

class CDadosViewTab : public fw::View, public modeldoc::IEditorModelo {
    Q_OBJECT
public:
    explicit CDadosViewTab(CVantroDoc* doc, QWidget* parent = nullptr);
    ~CDadosViewTab() override;

    void OnInitialUpdate() override;
    void OnUpdate(fw::View* sender, qint64 hint, QObject* hintObject) override;
    void OnActivateView(bool activate, fw::View* activated, fw::View* deactivated) override;

    // Writes the edited grids into the model, by variable; false, writing nothing, when the
    // model's layout or rows changed under the window in a way it cannot follow.
    bool SalvarDados(QString& erro) override;

    kit::SheetTabs* GetTabs() const { return m_pTabs; }
    CDadosEditView* GetAmostra() const { return m_pAmostra; }
    CDadosAvalView* GetProjecoes() const { return m_pProjecoes; }
    const CModeloVariaveis& GetVariaveis() const { return m_Vinculo.variaveis; }

private:
    void ativarAba(int index);

    QPointer<CVantroDoc> m_pDoc; // the window may outlive its document at shutdown
    kit::SheetTabs* m_pTabs = nullptr;
    CDadosEditView* m_pAmostra = nullptr;
    CDadosAvalView* m_pProjecoes = nullptr;
    // The variables the grids were filled with, and when.
    modeldata::VinculoModelo m_Vinculo;
};
