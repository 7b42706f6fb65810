#pragma once
// Page 2 of the model property sheet: which variables the model has, in which order and under
// which names. The list on the left carries each entry's origin (a standard variable of the
// catalogue, a variable the model had, a new text or numeric variable); the browser on the
// right offers the catalogue's standard variables of the chosen area, one store per typology.

#include "widgets/EditListBox.h"
#include "widgets/PropertyPage.h"

#include "model/Modelo.h"
#include "model/doc/ModelWindows.h"

#include <utility>
#include <vector>

class CListaVariaveis;

namespace kit {
class PropertyGrid;
class PropertyStore;
}

// The list of the model's variables; each entry keeps its origin (kind, index) in its data, so
// moving an entry moves its origin with it.
class CCustomEditListBox : public kit::EditListBox {
    Q_OBJECT
public:
    explicit CCustomEditListBox(QWidget* parent = nullptr);

    static qint64 Codificar(int tipo, int indice) { return (qint64(tipo) << 32) | quint32(indice); }
    static std::pair<int, int> Decodificar(qint64 dado) { return {int(dado >> 32), int(qint32(quint32(dado)))}; }

    int AddItem(const QString& text, qint64 data = 0, int pos = -1) override;
    bool RemoveItem(int index) override;
    std::vector<std::pair<int, int>> Origens() const;

signals:
    void alterada();

protected:
    void OnAfterRenameItem(int index) override;

private:
    void atualizarTitulo();
};

class CPropNomeVariaveis : public kit::PropertyPage {
    Q_OBJECT
public:
    enum {
        IDD = 6153,
        IDC_LISTA = 6298,
        IDC_NAVEGADOR = 6299,
        ID_INCLUIR = 34041,
        ID_TEXTO = 6288,
        ID_NUMERICA = 6287,
    };
    static constexpr int kMaxVariaveis = 63;

    explicit CPropNomeVariaveis(QWidget* parent = nullptr);
    ~CPropNomeVariaveis() override;

    modeldoc::CPropModelSheetDados* m_pFolha = nullptr;
    CListaVariaveis* m_pCatalogo = nullptr;

    bool OnInitDialog() override;
    bool OnSetActive() override;
    bool OnKillActive() override;
    int OnWizardNext() override;
    bool OnApply() override;

    // The three ways of adding.
    void IncluirPadrao();
    void IncluirTexto();
    void IncluirNumerica();

    CCustomEditListBox* GetLista() const { return m_pLista; }
    kit::PropertyGrid* GetNavegador() const { return m_pNavegador; }
    bool m_bModificado = false;

private:
    void montarNavegador(bool forcar);
    void incluir(const QString& nome, int tipo, int indice);
    // Names checked, then the working copy's variables built from the list; false refused.
    bool montarVariaveis();
    bool aplicar();

    CCustomEditListBox* m_pLista;
    kit::PropertyGrid* m_pNavegador;
    std::vector<std::unique_ptr<kit::PropertyStore>> m_stores;
    int m_nArea = -1;
    CModeloVariaveis m_Antigas;  // the variables as the sheet found them
    bool m_bAntigas = false;
};
