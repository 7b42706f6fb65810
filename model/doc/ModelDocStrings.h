#pragma once
// The model document's texts in the string table: command prompts and messages under their own
// ids, and the messages that have no id of their own under the ids below.

namespace modeldoc {

enum TextId : int {
    IDS_DEP_NAO_DEFINIDA = 41600,   // "A variável dependente não está definida!"
    IDS_LIMITE_EQUACOES_MELKON,
    IDS_LIMITE_EQUACOES_TORDIVEX,
    IDS_ROTINA_CALCULO,             // "Não foi possível executar a rotina de cálculo !"
    IDS_DEP_NAO_HABILITADA,
    IDS_VARIAVEIS_INSUFICIENTE,
    IDS_DADOS_INSUFICIENTE,
    IDS_TREINAMENTO,
    IDS_DIALOGO_NAO_CRIADO,
    IDS_CALCULOS_FINALIZADOS,
    IDS_RECONSIDERAR,
    IDS_SENHA_NAO_VALIDA,           // "A senha não é valida! Tente novamente."
    IDS_SENHA_INVALIDA_PROMPT,      // "Senha Inválida !"
    IDS_PODA_ENVOLTORIA,            // pruning an envelope network without DEA scores for the rows
    IDS_SEM_MOTOR,
    IDS_ESTRUTURA_VARIAVEIS,        // a variable list that does not fit the rows                  // no spreadsheet engine: models cannot be opened
    IDS_DEA_RECUSADA,               // the DEA library refused the sample: %1
    IDS_DEA_SINALIZADAS,            // %1 units whose scores are not proven optima
    IDS_RNL_CONVERGIU,              // the non-linear fit converged: %1 iterations, error %2
    IDS_RNL_NAO_CONVERGIU,          // it stopped without converging: %1 iterations, error %2
    IDS_RNL_RECUSADO,               // the fit refused the data
    IDS_RNL_COEFICIENTES,           // "Coeficientes:"
    IDS_ENVIAR_FALHOU,              // the mail program could not be started
    IDS_CALCULANDO_RL,              // "Calculando a Regressão Linear"
    IDS_MODELOS_PESQUISADOS,        // "%1 de %2 modelos"
    IDS_CALCULANDO_DEA,             // the DEA's progress title
    IDS_VALIDACAO_OBSERVADO,        // "Observado"
    IDS_VALIDACAO_ESTIMADO,         // "Estimado"
    IDS_VALIDACAO_RNA,              // "Estimado RNA"
    IDS_VARIAVEL_CONSTANTE,         // "A variável %1 é constante!"
    IDS_PROGRESSO_DEA,              // the DEA's progress: %1 of %2 programs solved
    IDS_PROGRESSO_RNL,              // the non-linear fit's progress: iteration %1 of at most %2
    IDS_RECALCULANDO,               // the refit of the models a search keeps: %1 of %2 done
    IDS_RECALCULO_INTERROMPIDO,     // that refit stopped: %1 models dropped, %2 kept
    IDS_CALCULANDO_DW,              // the Durbin-Watson statistic's progress title
    IDS_PROGRESSO_DW,               // its progress: %1 of %2 models
    IDS_SEM_REGRESSAO,              // %1 shows the regression's results, and there are none yet
    IDS_INTERROMPENDO_PESQUISA,     // "Cancelar" pressed in the search: it is stopping
};

// The texts of what the open editors and other writers meet when the model changed under them.
enum TextIdEditores : int {
    IDS_EDITOR_LINHAS_ALTERADAS = 41680,  // the rows changed since the window was filled
    IDS_EDITOR_VARIAVEIS_ALTERADAS,       // the variables changed since then: %1 says how
    IDS_EDITOR_VARIAVEL_REMOVIDA,         // one variable the window shows that the model lacks
    IDS_EDITOR_VARIAVEL_INCLUIDA,         // one variable of the model that the window lacks
    IDS_MODELO_ABERTO,                    // the file %1 is an open model
};

// Adds the texts to the string table (once is enough; again does no harm).
void RegistrarTextosModelo();

}  // namespace modeldoc
