#pragma once
// A model window that shows several views of the open model as sheet tabs along its bottom
// (the variable display, residuals, equations, goodness of fit). The window is one view that
// owns the tabs; the views of the tabs are built from a table when the window is made, each
// a view of the same document, and the selected tab's view becomes the frame's active view so
// that commands (print, copy, ...) reach it.
//
//   static const std::vector<CAbaModelo> kAbas = {
//       {QStringLiteral("Direta"), [](CVantroDoc* d) { return new CExibirVariaveis(d); }, 6018},
//       {QStringLiteral("Resíduos RNA"), criarRNA, 6020, rnaCalculada, rnaCalculada, 2},
//   };
//   class CMinhaTab : public CModelTabView {
//   public:
//       explicit CMinhaTab(CVantroDoc* doc) : CModelTabView(doc, kAbas, &CVantroDoc::m_pFrameResiduos) {}
//   };
//
// A page whose method's results come after the window opened is made, with its tab, as the
// document tells its views of the results, or when a command of that method's group asks for it.

#include "framework/View.h"
#include "model/doc/ModelWindows.h"

#include <QPointer>
#include <QString>

#include <functional>
#include <utility>
#include <vector>

class CModelo;
class CVantroDoc;

namespace fw {
class ChildFrame;
}

namespace kit {
class SheetTabs;
}

// What a window of tabs and the views in its tabs answer when asked for their page: the window
// its selected tab (-1 without tabs), a view in a tab that tab's fixed index.
class CPaginaModelo {
public:
    virtual ~CPaginaModelo() = default;
    virtual int pageIndex() const = 0;
};

// The page of a view: -1 for a view that is neither a window of tabs nor in one.
int PaginaDaView(const fw::View* view);

// One row of a tab window's table.
struct CAbaModelo {
    using Criar = std::function<fw::View*(CVantroDoc*)>;
    using Condicao = std::function<bool(const CModelo&)>;

    CAbaModelo(QString texto_, Criar criar_, int id_, Condicao criada_ = {}, Condicao visivel_ = {}, int posicao_ = -1,
               modeldoc::MetodoAjuste metodo_ = modeldoc::MetodoAjuste::Nenhum)
        : texto(std::move(texto_)), criar(std::move(criar_)), id(id_), criada(std::move(criada_)),
          visivel(std::move(visivel_)), posicao(posicao_), metodo(metodo_)
    {
    }

    QString texto;         // the tab's text
    Criar criar;           // makes the hosted view on the document; null stops the build there
    int id = 0;            // the hosted view's window id (its objectName)
    Condicao criada;       // whether the view is made (empty: always)
    Condicao visivel;      // whether a made view gets a tab (empty: always)
    int posicao = -1;      // where its tab is inserted (-1: after the others)
    modeldoc::MetodoAjuste metodo = modeldoc::MetodoAjuste::Nenhum;  // the method whose page it is
};

class CModelTabView : public fw::View, public CPaginaModelo, public modeldoc::IJanelaMetodos {
    Q_OBJECT
public:
    using Referencia = QPointer<fw::ChildFrame> CVantroDoc::*;

    // Builds the tabs at once. janela names the document's reference to the window of this
    // kind, cleared as this view goes (null: none).
    CModelTabView(CVantroDoc* doc, const std::vector<CAbaModelo>& abas, Referencia janela = nullptr,
                  QWidget* parent = nullptr);
    ~CModelTabView() override;

    void OnInitialUpdate() override;
    // Makes the pages whose condition holds now and that the window does not have yet; the
    // selected tab stays.
    void OnUpdate(fw::View* sender, qint64 hint, QObject* hintObject) override;
    // Hands the activation on to the selected tab's view, whatever the arguments.
    void OnActivateView(bool activate, fw::View* activated, fw::View* deactivated) override;
    void OnDraw(QPainter& painter) override;
    // The selected tab, or -1 when there are no tabs.
    int pageIndex() const override;
    // Selects the first tab of the method, made now when its view was not made with the window.
    bool MostrarMetodo(modeldoc::MetodoAjuste metodo) override;

    CVantroDoc* GetDocumento() const;
    kit::SheetTabs* GetTabs() const { return m_pTabs; }
    // The hosted view of a table row (null when it was not made).
    fw::View* GetView(int linha) const;
    // The table row whose view sits in the tab (-1 for none).
    int LinhaDaAba(int aba) const;
    int GetViewCount() const { return int(m_views.size()); }

protected:
    // Makes the selected tab's view the frame's active view.
    void AtivarAbaSelecionada();
    // After the hand-over: the view just made active (windows whose views lay out on a size
    // change may ask them to do it again).
    virtual void OnAbaAtivada(fw::View* view);

private:
    void construir();
    // Makes the view of a table row; false when its condition does not hold or it cannot be made.
    bool criarView(size_t linha);
    // Gives a made view of a table row its tab, in the table's order; the tab's index.
    int inserirAba(size_t linha);
    void desmontar();

    QPointer<CVantroDoc> m_pDoc;
    Referencia m_janela;
    QPointer<fw::ChildFrame> m_pFrame;  // the window that hosts this view, known once it is shown
    kit::SheetTabs* m_pTabs = nullptr;
    std::vector<CAbaModelo> m_abas;
    std::vector<QPointer<fw::View>> m_views;  // per table row
    size_t m_nLinhasMontadas = 0;              // the rows before the one that ended the build
    bool m_bDesmontado = false;
};
