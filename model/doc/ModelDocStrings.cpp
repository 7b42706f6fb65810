/*
 * Fills the program's string table with the Portuguese texts of the model document, so that code
 * elsewhere can fetch them by number through fw::LoadString, as TextoRecusaRNL does for its
 * fallback message. Command texts sit under the command's own number, which for many of them is
 * also the number of the key that opens the command's window in the table of ModelWindows.h.
 * Messages without such a number use the enums of ModelDocStrings.h. Texts holding %1 or %2 are
 * templates that the caller completes. The registration has to run before the first lookup of one
 * of these ids.
 */
#include "ModelDocStrings.h"

#include "framework/StringTable.h"

namespace modeldoc {

// Registers in two batches, and their order does not matter because the two enums keep apart:
// TextId counts up from 41600 to 41637 and TextIdEditores starts at 41680. The enum values are
// implicit, so a constant inserted in the middle moves the number of each one after it; entries
// must therefore name the constant, not its number. Appending to TextId leaves room for 42 more
// ids (41638 to 41679); a 43rd would take the number of IDS_EDITOR_LINHAS_ALTERADAS, and two
// different messages would then share one entry. A new constant also needs its text added here.
void RegistrarTextosModelo()
{
    // The newline is a separator in command texts: 34209 gives the prompt "Calcular a equação de
    // regressão" and the tooltip "Calcular", while 34218 and 34080 have a single part. In 6355 it
    // separates seven fields read by position; the leading newline makes the first one empty, and
    // dropping it would shift the other six. In the messages it is a plain line break. Marker
    // numbers carry meaning: in IDS_RECALCULO_INTERROMPIDO %1 counts the dropped models and %2 the
    // kept ones, so 3 and 7 read as 3 discarded, 7 kept. Ids 6064 and 6065 are the ones
    // CMessageRecordItemCheck::GetGroupCaptionID answers with.
    fw::AddStrings({
        // Commands of the model document and its windows: status prompt, then tooltip.
        {34092, "Editar dados\nEditar Dados"},
        {34046, "Exibir Variávies\nExibir Variáveis"},
        {34041, "Incluir variáveis\nIncluir Variáveis"},
        {34040, "Excluir Variáveis\nExcluir Variáveis"},
        {34044, "Habilitar ou desabilitar variáveis\nHabilitar"},
        {34045, "Definir a variável dependente\nVariável Dependente"},
        {34043, "Renomear as vairáveis\nRenomear"},
        {34042, "Operar variáveis\nOperar Variáveis"},
        {34116, "Exportar modelo do Vantro para o Melkon (*.mlk)\nModelos Melkon"},
        {34117, "Exportar modelo do Vantro para o Tordivex (*.tdx)\nModelos Tordivex"},
        {34115, "Exibir informações sobre o modelo ativo.\nPropriedades"},
        {34209, "Calcular a equação de regressão\nCalcular"},
        {34205, "Calcular a Envoltória de Dados\nCalcular"},
        {34206, "Calcular a equação de regressão não linear\nCalcular"},
        {34200, "Treinamento RNA\nTreinamento RNA"},
        {34220, "Estatística Durbin Watson\nDurbin Watson"},
        {34219, "PCA - Análise de Componentes Principais\nPCA - Componentes principais"},
        {34208, "Bagging\nBagging"},
        {34207, "Poda da Rede Neural com o algoritimo OBS\nPoda"},
        {34210, "Resíduos das variáveis\nResíduos"},
        {34213, "Equação de regressão\nEquação"},
        {34204, "Análise de Aderência\nAderência"},
        {34211, "Projetar valores\nProjetar"},
        {34214, "Correlações entre variáveis\nCorrelações"},
        {34215, "Resultados do modelo estatístico\nResultados"},
        {34063, "Gráfico de variáveis\nVariáveis"},
        {34113, "Exportar modelo do Vantro para o formato da planilha do Microsoft Excel (*.xls, *.xlsx)\n"
                "Planilhas do MS Excel"},
        {34216, "Escolha do melhor modelo\nModelos"},
        {34212, "Outliers do modelo\nOutliers"},
        {34218, "Desproteger o Modelo"},
        {34090, "Exibe Distribuição de Frequência das Variáveis\nDistribuição Frequência"},
        {34203, "Validar Modelo\nValidação"},
        {34093, "Operar dados\nOperar Dados"},
        {34095, "Reconsiderar todos os dados\nReconsiderar dados"},
        {34135, "Escolha as colunas para exibição\nLista de Colunas"},
        {34136, "Insira o texto para filtrar\nFiltro"},
        {34062, "Numerar os pontos no gráfico.\nNumerar"},
        {34080, "Regressão / Estimativa"},
        // The modelling frames' document string.
        {6355, "\nVantro\nVantro\nArquivos Vantro (*.vtq)\n.vtq\nVantro.Document\nModelo do Vantro"},

        // Messages.
        {6304, "Acesso ao arquivo negado! Verifique se o arquivo está protegido contra gravação."},
        {6311, "Senha inválida !"},
        {6312, "Senha redigitada não confere !"},
        {6342, "Não foi possível criar o arquivo. Acesso negado!"},
        {6343, "Nome de arquivo inválido. \nVocê não pode salvar o arquivo com o mesmo nome !"},
        {6345, "Não foi possível carregar a biblioteca %1!"},
        {6346, "A quantidade de dados ou variáveis excede o limite do Melkon Windows!"},
        {6347, "A quantidade de dados ou variáveis excede o limite do Tordivex Windows!"},
        {6348, "Não foi possível criar o relatório !"},
        {6349, "Total de dados ou variáveis habilitadas insuficiente para esta operação!"},
        {6350, "Modelo exportado com sucesso!"},
        {6353, "Modelo protegido por senha !"},
        // Group captions of the check items of a list.
        {6064, "Desabilitada"},
        {6065, "Habilitada"},

        {IDS_DEP_NAO_DEFINIDA, "A variável dependente não está definida!"},
        {IDS_LIMITE_EQUACOES_MELKON, "Não é possível exportar modelo para o Melkon. O modelo atual possui mais do que 100 "
                                     "equações ultrapassando o limite do Melkon!"},
        {IDS_LIMITE_EQUACOES_TORDIVEX, "Não é possível exportar modelo para o Tordivex. O modelo atual possui mais do que 100 "
                                       "equações ultrapassando o limite do Tordivex!"},
        {IDS_ROTINA_CALCULO, "Não foi possível executar a rotina de cálculo !"},
        {IDS_DEP_NAO_HABILITADA, "A variável dependente não está habilitada !"},
        {IDS_VARIAVEIS_INSUFICIENTE, "Número de variáveis insuficiente ! "},
        {IDS_DADOS_INSUFICIENTE, "Número de dados insuficiente !"},
        {IDS_TREINAMENTO, "Não foi possível concluir o treinamento!"},
        {IDS_DIALOGO_NAO_CRIADO, "O diálogo não pode ser criado!"},
        {IDS_CALCULOS_FINALIZADOS, "Cálculos finalizados!"},
        {IDS_RECONSIDERAR, "Deseja reconsiderar todos os dados?"},
        {IDS_SENHA_NAO_VALIDA, "A senha não é valida! Tente novamente."},
        {IDS_SENHA_INVALIDA_PROMPT, "Senha Inválida !"},
        {IDS_PODA_ENVOLTORIA, "Não é possível podar a rede treinada com a envoltória dos dados: calcule a Envoltória de Dados novamente."},
        {IDS_SEM_MOTOR, "O motor de planilhas não foi carregado: não é possível criar ou abrir modelos."},
        {IDS_ESTRUTURA_VARIAVEIS, "A lista de variáveis não corresponde aos dados do modelo. As alterações não foram aplicadas."},
        {IDS_DEA_RECUSADA, "A envoltória de dados não pode ser calculada para esta amostra:\n%1"},
        {IDS_DEA_SINALIZADAS, "Em %1 unidade(s) o cálculo não atingiu a precisão exigida: seus escores são aproximados."},
        {IDS_RNL_CONVERGIU, "O ajuste não linear convergiu em %1 iterações.\nErro: %2"},
        {IDS_RNL_NAO_CONVERGIU, "O ajuste não linear não convergiu em %1 iterações.\nErro: %2"},
        {IDS_RNL_RECUSADO, "Os dados do modelo não permitem o ajuste não linear."},
        {IDS_RNL_COEFICIENTES, "Coeficientes:"},
        {IDS_ENVIAR_FALHOU, "Não foi possível iniciar o programa de correio eletrônico."},
        {IDS_CALCULANDO_RL, "Calculando a Regressão Linear"},
        {IDS_MODELOS_PESQUISADOS, "%1 de %2 modelos"},
        {IDS_CALCULANDO_DEA, "Calculando a Envoltória de Dados"},
        {IDS_VALIDACAO_OBSERVADO, "Observado"},
        {IDS_VALIDACAO_ESTIMADO, "Estimado"},
        {IDS_VALIDACAO_RNA, "Estimado RNA"},
        {IDS_VARIAVEL_CONSTANTE, "A variável %1 é constante!"},
        {IDS_PROGRESSO_DEA, "Problemas resolvidos: %1 de %2"},
        {IDS_PROGRESSO_RNL, "Iteração %1 de no máximo %2"},
        {IDS_RECALCULANDO, "Recalculando os modelos guardados …\n%1 de %2 modelos recalculados"},
        {IDS_RECALCULO_INTERROMPIDO, "O recálculo dos modelos guardados foi interrompido: %1 modelo(s) ainda não "
                                     "recalculado(s) foram descartados. A lista mantém os %2 modelo(s) já recalculados."},
        {IDS_CALCULANDO_DW, "Calculando a estatística de Durbin-Watson"},
        {IDS_PROGRESSO_DW, "Modelos calculados: %1 de %2"},
        {IDS_SEM_REGRESSAO, "%1 usa os resultados da regressão linear, que ainda não foi calculada. Calcule a "
                            "regressão (Ferramentas › Regressão Linear › Calcular) para vê-los; os resultados do DEA "
                            "estão em \"Resíduos\"."},
        {IDS_INTERROMPENDO_PESQUISA, "Interrompendo a pesquisa …"},
    });
    // Messages for an editor window that finds the model changed since it was filled, the case in
    // which IEditorModelo::SalvarDados writes nothing and answers false. Two of them are
    // fragments, not sentences: IDS_EDITOR_VARIAVEL_REMOVIDA and IDS_EDITOR_VARIAVEL_INCLUIDA
    // start in lower case and have no full stop because they fit inside the parentheses of
    // IDS_EDITOR_VARIAVEIS_ALTERADAS. For a removed variable Area, the fragment is completed
    // first, giving: a variável "Area" não existe mais; that text then replaces %1 in the longer
    // message. Changing the wording of one means checking it against the other.
    fw::AddStrings({
        {IDS_EDITOR_LINHAS_ALTERADAS, "Os dados do modelo foram alterados por outro comando depois que esta janela foi "
                                      "aberta. As alterações desta janela não foram gravadas: feche-a sem salvar e "
                                      "abra-a de novo."},
        {IDS_EDITOR_VARIAVEIS_ALTERADAS, "As variáveis do modelo mudaram depois que esta janela foi aberta (%1). As "
                                         "alterações desta janela não foram gravadas: feche-a sem salvar e abra-a de "
                                         "novo."},
        {IDS_EDITOR_VARIAVEL_REMOVIDA, "a variável \"%1\" não existe mais"},
        {IDS_EDITOR_VARIAVEL_INCLUIDA, "a variável \"%1\" foi incluída"},
        {IDS_MODELO_ABERTO, "O modelo \"%1\" está aberto. Feche-o antes de gravar outro modelo com o mesmo nome."},
    });
}

}  // namespace modeldoc
