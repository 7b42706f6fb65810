#include "RelatorioRL.h"

#include "ModelDocStrings.h"

#include "framework/Numbers.h"
#include "framework/StringTable.h"

#include <cmath>

std::atomic<double> g_dCorrelacaoMaxima{0.0};

CRelatorioRL::CRelatorioRL(QWidget* parent)
    : fw::ProgressDialog(fw::LoadString(modeldoc::IDS_CALCULANDO_RL), parent)
{
    reporter().setRange(0, 1000);
    reporter().setValue(0);
    setMinimumWidth(360);
}

void CRelatorioRL::AtualizarProgresso(double total, double milesimos, double correlReg, double correlEst,
                                      int* cancelar)
{
    // The search may call back from several threads: raise the maximum without losing a value.
    double maxima = g_dCorrelacaoMaxima.load();
    for (;;) {
        double nova = maxima;
        if (correlReg > nova)
            nova = correlReg;
        if (nova < correlEst)
            nova = correlEst;
        if (nova == maxima || g_dCorrelacaoMaxima.compare_exchange_weak(maxima, nova)) {
            maxima = nova;
            break;
        }
    }

    const int feitos = int(std::trunc(total * milesimos / 1000.0));
    const QString contador =
        fw::FormatString(modeldoc::IDS_MODELOS_PESQUISADOS, {QString::number(feitos), QString::number(int(total))});
    auto numero = [](double v) { return fw::formatNumber(v, 9); };
    fw::ProgressReporter& r = reporter();
    r.setValue(int(std::trunc(milesimos)));
    r.setText(fw::FormatString(modeldoc::IDS_PROGRESSO_RL,
                               {contador, numero(maxima), numero(correlReg), numero(correlEst)}));
    if (cancelar)
        *cancelar = r.stopRequested() ? 1 : 0;
}

extern "C" int CalculaProgress(void* dialogo, double total, double milesimos, double correlReg, double correlEst,
                               int* cancelar)
{
    if (auto* d = static_cast<CRelatorioRL*>(dialogo))
        d->AtualizarProgresso(total, milesimos, correlReg, correlEst, cancelar);
    return 1;
}
