/*
 * Registers the result views' captions, prompts and error messages in the shared string table,
 * keyed by number, so it has to run before a view looks one up.
 */
#include "ResultViewStrings.h"

#include "framework/StringTable.h"

namespace resultviews {

void RegistrarTextosResultados()
{
    // Unnumbered ids count on from 41740, making IDS_COOK_NAO_FINITO 41743; inserting one mid-enum
    // shifts those after it.
    fw::AddStrings({
        {34080, "Regressão / Estimativa"},
        {34062, "Numerar os pontos no gráfico.\nNumerar"},
        {34099, "Desabilitar os dados selecionados\nDesabiltar dados"},
        {32851, "Variável a exibir"},
        {32852, "Resíduos da Variável / Modelo"},
        {IDS_DESABILITAR_SELECIONADOS, "Deseja desabilitar os dados selecionados?"},
        {IDS_COOK_DEPENDENTES,
         "As variáveis do modelo são linearmente dependentes: a distância de Cook não pode ser calculada."},
        {IDS_COOK_NAO_FINITO,
         "As variáveis do modelo contêm um valor não numérico ou infinito: a distância de Cook não pode ser calculada."},
        {IDS_EDITORES_ABERTOS, "Feche as janelas de dados e de projeção antes de desabilitar dados."},
    });
}

} // namespace resultviews
