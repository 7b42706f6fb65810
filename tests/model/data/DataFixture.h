#pragma once
// The model document's world with this folder's windows registered as the program does.

#include "ModelDocFixture.h"

#include "model/data/DadosEditView.h"
#include "model/data/DataIds.h"
#include "model/data/DadosFrame.h"
#include "model/data/FilterBarGrid.h"
#include "model/data/RegisterModelData.h"

namespace modeltest {

class ModelDataTest : public ModelDocTest {
protected:
    void SetUp() override
    {
        ModelDocTest::SetUp();
        RegisterModelData();
        registered.insert(registered.end(), {modeldoc::DadosViewTab, modeldoc::DadosFrame, modeldoc::FilterBarGridView,
                                             modeldoc::FilterBarGridFrame, modeldoc::AlterarNome});
    }

    // Opens the data window on the document; its tab view.
    CDadosViewTab* abrirDados(CVantroDoc* doc)
    {
        if (!comando(doc, 34092))
            return nullptr;
        flush();
        return qobject_cast<CDadosViewTab*>(doc->m_pViewDados.data());
    }
    CFilterBarGridView* abrirFiltro(CVantroDoc* doc)
    {
        if (!comando(doc, 34093))
            return nullptr;
        flush();
        return qobject_cast<CFilterBarGridView*>(doc->m_pViewOperarDados.data());
    }

    // Saves the document and reads its file again into a fresh model.
    struct Relido {
        CModelo m;
        std::unique_ptr<CDadosModelo> d;
    };
    std::unique_ptr<Relido> salvarERelir(CVantroDoc* doc)
    {
        EXPECT_TRUE(doc->SalvarDocumento());
        auto r = std::make_unique<Relido>();
        r->d = std::make_unique<CDadosModelo>(g_pXlsEngine.get());
        r->d->Modelo = &r->m;
        EXPECT_TRUE(r->d->LerModelo(doc->GetPathName().toStdString()));
        return r;
    }
};

}  // namespace modeltest
