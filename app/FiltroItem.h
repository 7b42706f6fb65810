#pragma once
// One entry stored by "Adicionar filtro": the field and order chosen and the texts typed.
// Only kept: a field list is not offered, so an entry never reaches the list's query.

#include <QString>

struct CFiltroItem {
    int nCampo = -1;         // index chosen in "Campo", -1 for none
    int nClassificacao = -1; // -1 none, 0 "(não classificado)", 1 "Crescente", 2 "Decrescente"
    QString strCriterio;
    QString strOu;
};
