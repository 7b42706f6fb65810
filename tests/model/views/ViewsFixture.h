#pragma once
// The result views' world: the model document's fixture with the fitting part's entries, and
// models calculated in set-up by the real libcorvalt.so and saved through the core.

#include "../doc/ModelDocFixture.h"

#include "model/analysis/AnalysisEntries.h"
#include "model/Estatistica.h"
#include "model/analysis/RegisterAnalysis.h"
#include "model/views/RegisterResultViews.h"

#include "charts/Plotvia.h"
#include "framework/ProgramFolder.h"
#include "support/Screenshot.h"
#include "widgets/ReportColumn.h"
#include "widgets/ReportControl.h"
#include "widgets/ReportRecord.h"

#include <cmath>

namespace viewstest {

using modeltest::Forma;

// Log-price on log-area and rooms: the one model the search may find when the codes are fixed.
inline void fixarLogLog(CModelo& m, CDadosModelo&)
{
    m.Variaveis.TransformacaoRL.resize(m.Variaveis.Nome.size());
    m.Variaveis.TransformacaoRL << 3, 1, 3;
}

class ModelViewsTest : public modeltest::ModelDocTest {
protected:
    void SetUp() override
    {
        ModelDocTest::SetUp();
        fw::setProgramFolder(QStringLiteral(QUORAL_BIN_DIR));
        DefinirPastaPrograma(QUORAL_BIN_DIR);
        RegisterAnalysis();
        RegisterResultViews();
        registrar(modeldoc::FitRLDlg, [](CModelo&, CDadosModelo&) { return fw::IDOK; });
        registrar(modeldoc::Resultados, [](CVantroDoc*, int) { return fw::IDCANCEL; });
    }

    // A model written by the core, opened and calculated by the regression search.
    CVantroDoc* calculado(const QString& nome = QStringLiteral("vendas.vtq"), Forma f = Forma(),
                          const std::function<void(CModelo&, CDadosModelo&)>& ajustar = fixarLogLog)
    {
        f.texto = false;
        CVantroDoc* doc = abrir(escrever(nome, f, ajustar));
        EXPECT_NE(doc, nullptr);
        if (!doc)
            return nullptr;
        EXPECT_TRUE(comando(doc, 34209));
        flush();
        EXPECT_EQ(doc->m_Modelo.Resultados.Calculado, 1);
        return doc;
    }

    // A view made and shown as its window shows it.
    template <class V>
    V* vista(CVantroDoc* doc, QSize tamanho = QSize(1100, 700))
    {
        auto* v = new V(doc);
        v->setAttribute(Qt::WA_DeleteOnClose);
        v->resize(tamanho);
        v->OnInitialUpdate();
        v->show();
        flush();
        return v;
    }

    static QStringList coluna(const kit::ReportControl& c, int col)
    {
        QStringList out;
        for (int r = 0; r < c.GetRecords()->GetCount(); ++r)
            out << c.GetRecords()->GetAt(r)->GetItem(col)->GetCaption();
        return out;
    }
    static double valor(const kit::ReportControl& c, int row, int col)
    {
        return c.GetRecords()->GetAt(row)->GetItem(col)->GetValue().toDouble();
    }
};

} // namespace viewstest
