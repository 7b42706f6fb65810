#pragma once
// The projection's world: the model document's fixture, with models calculated by the real
// regression search (libcorvalt.so) and saved by the core, and the program's Student table.

#include "../doc/ModelDocFixture.h"

#include "model/Estatistica.h"
#include "model/views/ProjetarFrame.h"
#include "model/views/ProjetarViews.h"
#include "model/views/RegisterResultViews.h"
#include "widgets/PropertyGrid.h"
#include "widgets/PropertyGridItem.h"

#include <QLineEdit>
#include <QTest>

#include "support/Screenshot.h"

namespace viewstest {

using modeltest::Forma;
using modeltest::kArea;
using modeltest::kPreco;
using modeltest::kQuartos;

class ModelViewsTest : public modeltest::ModelDocTest {
protected:
    void SetUp() override
    {
        ModelDocTest::SetUp();
        DefinirPastaPrograma(QUORAL_BIN_DIR);
        RegisterResultViews();
        registrar(modeldoc::FitRLDlg, [](CModelo&, CDadosModelo&) { return fw::IDOK; });
        registrar(modeldoc::Resultados, [](CVantroDoc*, int) { return fw::IDCANCEL; });
    }

    void TearDown() override
    {
        ModelDocTest::TearDown();
        DefinirPastaPrograma(QUORAL_BIN_DIR);
    }

    // A model of the twelve sales whose search keeps the independents as they are and the
    // price under the given code, calculated by the search and saved.
    CVantroDoc* calculado(int codigoPreco = 1, const Forma& f = Forma(),
                          const std::function<void(CModelo&, CDadosModelo&)>& ajustar = {})
    {
        const QString path = escrever(QStringLiteral("vendas%1.vtq").arg(++m_nModelos), f,
                                      [&](CModelo& m, CDadosModelo& d) {
                                          CModeloVariaveis& v = m.Variaveis;
                                          for (Eigen::Index i = 0; i < v.TransformacaoRL.size(); ++i)
                                              v.TransformacaoRL[i] = v.Tipo[i] == 2 ? 0 : 1;
                                          v.TransformacaoRL[m.Resultados.VarDep] = codigoPreco;
                                          if (ajustar)
                                              ajustar(m, d);
                                      });
        CVantroDoc* doc = abrir(path);
        EXPECT_NE(doc, nullptr);
        if (!doc)
            return nullptr;
        EXPECT_TRUE(comando(doc, 34209));
        flush();
        EXPECT_EQ(doc->m_Modelo.Resultados.Calculado, 1);
        boxes.clear();
        return doc;
    }

    // Opens the projection of a calculated model.
    bool abrirProjecao(CVantroDoc* doc)
    {
        if (!doc || !comando(doc, 34211))
            return false;
        flush();
        frame = qobject_cast<CProjetarFrame*>(doc->m_pFrameProjecao.data());
        tab = qobject_cast<CProjetarTabView*>(doc->m_pViewProjecao.data());
        return frame && tab;
    }

    CProjetarFormView* form() const { return tab->GetForm(); }
    CProjetarDadosView* dados() const { return tab->GetDados(); }
    CBasicGridCtrl* grade() const { return dados()->GetGrid(); }
    int linha(int item) const { return grade()->GetFixedRowCount() + item; }

    // Types a text into the form's item for a variable and commits it with Enter.
    void digitar(const QString& variavel, const QString& texto)
    {
        kit::PropertyGridItem* item = form()->GetGrid()->FindItem(variavel);
        ASSERT_NE(item, nullptr);
        item->StartEdit();
        QApplication::setActiveWindow(main);
        auto* line = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(line, nullptr);
        line->setText(texto);
        QTest::keyClick(line, Qt::Key_Return);
        flush();
    }

    int m_nModelos = 0;
    CProjetarFrame* frame = nullptr;
    CProjetarTabView* tab = nullptr;
};

}  // namespace viewstest
