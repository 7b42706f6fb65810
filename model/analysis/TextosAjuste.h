#pragma once
// The fitting and statistics windows' texts in the string table: those with ids of their own, and
// the messages that have none under the ids below.

namespace analysis {

enum TextoAjuste : int {
    IDS_SEM_PASSO = 41720,       // an increment and step that make no step
    IDS_POTENCIA_SINGULAR,       // the refit at the exponent found has no solution
    IDS_BAGGING_FALHOU,          // network %1 of the bagging failed: nothing kept
    IDS_BAGGING_INTERROMPIDO,    // the bagging was stopped: nothing kept
    IDS_BAGGING_PROGRESSO,       // "%1 de %2 redes"
    IDS_ENVOLTORIA_INDISPONIVEL, // the DEA scores do not cover the considered rows
    IDS_PODA_PROGRESSO,          // "Passo %1 da poda"
};

// Adds the texts to the string table (again does no harm).
void RegistrarTextosAjuste();

}  // namespace analysis
