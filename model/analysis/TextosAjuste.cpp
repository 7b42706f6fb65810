/*
 * Adds the fitting windows' messages to the string table, where calls such as
 * fw::AfxMessageBox(6101) find their text by id, so it must run before those boxes open.
 */
#include "TextosAjuste.h"

#include "framework/StringTable.h"

namespace analysis {

void RegistrarTextosAjuste()
{
    // %1 and %2 are filled in by whoever shows the text; keep them when rewording.
    fw::AddStrings({
        {6083, "Forma"},
        {6101, "Selecione a variável a ser ajustada!"},
        {6330, "Variável"},
        {32850, "Isoladas / Influência"},
        {32851, "Variável a exibir"},
        {IDS_SEM_PASSO, "O incremento e o passo informados não formam nenhum passo de ajuste."},
        {IDS_POTENCIA_SINGULAR, "O modelo não pode ser ajustado com esta potência."},
        {IDS_BAGGING_FALHOU, "O treinamento da rede %1 falhou: nenhuma rede foi guardada."},
        {IDS_BAGGING_INTERROMPIDO, "O bagging foi interrompido: nenhuma rede foi guardada."},
        {IDS_BAGGING_PROGRESSO, "%1 de %2 redes"},
        {IDS_ENVOLTORIA_INDISPONIVEL, "Os escores da Envoltória de Dados não correspondem aos dados considerados: calcule a Envoltória de Dados novamente."},
        {IDS_PODA_PROGRESSO, "Passo %1 da poda"},
    });
}

}  // namespace analysis
