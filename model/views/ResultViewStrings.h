#pragma once
// The result views' texts in the string table, under their command and tool ids and the ids
// below for the messages that have none of their own.

namespace resultviews {

enum TextId : int {
    IDS_DESABILITAR_SELECIONADOS = 41740, // "Deseja desabilitar os dados selecionados?"
    IDS_COOK_DEPENDENTES,                 // the design's columns are linearly dependent
    IDS_EDITORES_ABERTOS,                 // the data windows stay open: nothing excluded
    IDS_COOK_NAO_FINITO,                  // a value of the model's variables is not a number
};

void RegistrarTextosResultados();

} // namespace resultviews
