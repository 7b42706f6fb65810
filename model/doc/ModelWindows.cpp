/*
 * Holds the one table through which the model document reaches windows, dialogs and calculations
 * registered by other modules, and explains to the user why the non-linear fit refused its input.
 */
#include "ModelWindows.h"

#include "ModelDocStrings.h"

#include "framework/Numbers.h"
#include "framework/StringTable.h"

#include <algorithm>
#include <cmath>

namespace modeldoc {

Windows& windows()
{
    // Built on the first call, so a module may register entries during static initialisation,
    // whatever the order of the source files.
    static Windows table;
    return table;
}

QString TextoRecusaRNL(const CModelo& modelo, const CCurvenaEntrada& entrada)
{
    const Eigen::Index n = entrada.Inicio.size();
    for (Eigen::Index i = 0; i < n && i < entrada.Inferior.size() && i < entrada.Superior.size(); ++i) {
        const double b = entrada.Inicio[i];
        // Bounds are inclusive, and a NaN start is passed over; the first start outside its bounds
        // ends the search.
        if (std::isnan(b) || (b >= entrada.Inferior[i] && b <= entrada.Superior[i]))
            continue;
        // Whole numbers: a start beyond a bound of this kind is a large one.
        const QString valor = fw::formatNumber(b, 0);
        // The message shows one symmetric limit, so the larger magnitude is taken: bounds -50 and
        // 1000 give ±1000.
        const QString limite = fw::formatNumber(std::max(std::fabs(entrada.Inferior[i]), std::fabs(entrada.Superior[i])), 0);
        // The last start value is the constant, at the dependent's place.
        const int v = modelo.EnabledToVarIndex(int(i));
        const QString nome = v >= 0 && v < int(modelo.Variaveis.Nome.size())
                                 ? QString::fromStdWString(modelo.Variaveis.Nome[size_t(v)])
                                 : QString::number(i + 1);
        const QString causa = i == n - 1 ? QStringLiteral("a constante do modelo selecionado (%1)").arg(valor)
                                         : QStringLiteral("o coeficiente de \"%1\" no modelo selecionado (%2)").arg(nome, valor);
        const QString tente = i == n - 1
                                  ? QStringLiteral("Mude a unidade da variável dependente \"%1\" para que a constante fique menor.").arg(nome)
                                  : QStringLiteral("Mude a unidade de \"%1\" para que o seu coeficiente fique menor, ou "
                                                   "escolha um modelo com outra transformação dessa variável.")
                                        .arg(nome);
        // One arg call with three texts replaces the markers in a single pass, so a variable name
        // containing "%2" stays intact; chained calls would substitute into it.
        return QStringLiteral("O ajuste não linear não pode começar: %1 está além do limite de ±%2 que o ajuste aceita "
                              "para os coeficientes. %3")
            .arg(causa, limite, tente);
    }
    return fw::LoadString(IDS_RNL_RECUSADO);
}

}  // namespace modeldoc
