/*
 * Lays out the house's rooms and parking spaces as number fields in two frames, which CTablePage
 * builds side by side and ties to the record by column ordinal.
 */
#include "FrmMoradias_AbasFrm_Page5.h"

namespace forms {

// Neither frame sets a per-column count, so its fields run down one column in row order. That
// order is free of the ordinals: 4464 comes before 4475 on screen yet uses column 33 against 32. A
// field whose frame id matches no frame gets no control.
const PageDef kPaginaMoradias5 = {
    513, "Unidade - Quantidades   ", 0, false,
    {
        {4214, "Quantidade de Comodos", 0, 0, 1, 1, 1},
        {4248, "Quantidade de Vagas de Garagem", 0, 1, 1, 1, 1},
    },
    {
        {4465, "Quartos (exceto empregada)", 4214, Kind::Number, 28, 15, 0},
        {4453, "Banheiros Privativos", 4214, Kind::Number, 29, 15, 0},
        {4455, "Banheiros Sociais", 4214, Kind::Number, 30, 15, 0},
        {4460, "Lavabos", 4214, Kind::Number, 31, 15, 0},
        {4464, "Quartos Empregada", 4214, Kind::Number, 33, 15, 0},
        {4475, "WC Serviço", 4214, Kind::Number, 32, 15, 0},
        {4474, "Varandas/Sacadas", 4214, Kind::Number, 34, 15, 0},
        {4468, "Vagas cobertas - livres ou independentes", 4248, Kind::Number, 22, 15, 0},
        {4469, "Vagas cobertas - presas ou bloqueadas", 4248, Kind::Number, 23, 15, 0},
        {4470, "Vagas descobertas - livres ou independentes", 4248, Kind::Number, 24, 15, 0},
        {4471, "Vagas descobertas - presas ou bloqueadas", 4248, Kind::Number, 25, 15, 0},
        {4472, "Estacionamentos cobertos (total de vagas cobertas disponíveis no condomínio)", 4248, Kind::Number, 26, 15, 2},
        {4473, "Estacionamentos descobertos (total de vagas descobertas disponíveis no condomínio)", 4248, Kind::Number, 27, 15, 2},
    }};

} // namespace forms
