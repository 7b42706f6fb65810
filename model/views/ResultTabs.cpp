#include "ResultTabs.h"

#include "AderenciaView.h"
#include "DCookView.h"
#include "EquacaoView.h"
#include "EquacaoViewRNA.h"
#include "ResiduosView.h"

#include "model/Modelo.h"
#include "model/doc/VantroDoc.h"

#include <QCoreApplication>
#include <QResizeEvent>

namespace {

using Metodo = modeldoc::MetodoAjuste;

bool calculado(const CModelo& m) { return m.Resultados.Calculado != 0; }
bool rna(const CModelo& m) { return m.RNA.RNACalculada != 0; }
bool bagging(const CModelo& m) { return m.RNA.RNACalculada != 0 && m.RNA.bagging != 0; }
bool dea(const CModelo& m) { return m.DEA.DEACalculado != 0; }

template <class V>
CAbaModelo::Criar criar()
{
    return [](CVantroDoc* d) -> fw::View* { return new V(d); };
}

// The selected view lays itself out again for its size.
void relayout(fw::View* view)
{
    if (!view)
        return;
    QResizeEvent ev(view->size(), view->size());
    QCoreApplication::sendEvent(view, &ev);
}

const std::vector<CAbaModelo>& abasResiduos()
{
    // As in the equation window, the regression's pages are made for a calculated model only: a
    // model with DEA scores and no regression keeps its window on the DEA's page.
    static const std::vector<CAbaModelo> abas = {
        {QStringLiteral("Resíduos Regressão"), criar<CResiduosView>(), 6018, calculado, calculado, -1, Metodo::Linear},
        {QStringLiteral("Distância de Cook"), criar<CDCookView>(), 6019, calculado, calculado},
        {QStringLiteral("Resíduos RNA"), criar<CResiduosViewRNA>(), 6020, rna, rna, 2, Metodo::Rede},
        {QStringLiteral("Resíduos DEA"), criar<CResiduosViewDEA>(), 6021, dea, dea, 2, Metodo::Envoltoria},
    };
    return abas;
}

const std::vector<CAbaModelo>& abasEquacao()
{
    // The regression views close their window when the model has no linear results: they are
    // made only for a calculated model, so that a network-only model keeps its window.
    static const std::vector<CAbaModelo> abas = {
        {QStringLiteral("Função Estimativa"), criar<CEquacaoView>(), 6018, calculado, calculado, -1, Metodo::Linear},
        {QStringLiteral("Equação Regressão"), criar<CEquacaoViewT>(), 6019, calculado, calculado},
        {QStringLiteral("Equação RNA"), criar<CEquacaoViewRNA>(), 6020, rna, rna, -1, Metodo::Rede},
        {QStringLiteral("Equação RNA - Bagging"), criar<CEquacaoViewRNABag>(), 6021, bagging, bagging},
    };
    return abas;
}

const std::vector<CAbaModelo>& abasAderencia()
{
    static const std::vector<CAbaModelo> abas = {
        {QStringLiteral("Regressão Linear"), criar<CAderenciaView>(), 6018, {}, {}, -1, Metodo::Linear},
        {QStringLiteral("Redes Neurais Artificiais"), criar<CAderenciaViewRNA>(), 6019, rna, rna, -1, Metodo::Rede},
    };
    return abas;
}

} // namespace

CResiduosViewTab::CResiduosViewTab(CVantroDoc* doc, QWidget* parent)
    : CModelTabView(doc, abasResiduos(), &CVantroDoc::m_pFrameResiduos, parent)
{
}

void CResiduosViewTab::OnAbaAtivada(fw::View* view) { relayout(view); }

CEquacaoViewTab::CEquacaoViewTab(CVantroDoc* doc, QWidget* parent)
    : CModelTabView(doc, abasEquacao(), &CVantroDoc::m_pFrameEquacao, parent)
{
}

void CEquacaoViewTab::OnAbaAtivada(fw::View* view) { relayout(view); }

CValoresAjustadosTab::CValoresAjustadosTab(CVantroDoc* doc, QWidget* parent)
    : CModelTabView(doc, abasAderencia(), &CVantroDoc::m_pFrameAderencia, parent)
{
}
