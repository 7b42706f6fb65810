/*
 * Lays out the historic-site counts, areas and parking spaces as number fields that CTablePage
 * builds, loads and saves. Coming to the page puts the focus on 4429 with its text selected, so
 * typing replaces the value.
 */
#include "FrmSitios_Historicos_AbasFrm_Page4.h"

namespace forms {

// Each id may appear once on this page, as the editors are kept by id and a second would replace
// the first; other pages can reuse it, as the house areas page does with 4378. The limits are
// whole digits, then decimals: 6 and 2 let 1121 reach 999999.99. With four fields a column, 4456
// is the fifth of its frame and starts the second column.
const PageDef kPaginaSitiosHistoricos4 = {
    3510, "&Quantidades / Áreas", 4429, true,
    {
        {4260, "Quantidade de ", 0, 0, 1, 1, 2, 9},
        {4246, "Unidade", 1, 0, 1, 1, 2, 4},
    },
    {
        {4429, "Qtd. pisos na edificação principal", 4260, Kind::Number, 9, 5, 0},
        {4466, "Qtd. de salas", 4260, Kind::Number, 18, 5, 0},
        {4433, "Qtd. de dormitórios", 4260, Kind::Number, 19, 5, 0},
        {4435, "Qtd de suites", 4260, Kind::Number, 20, 5, 0},
        {4467, "Qtd. de sanitários", 4260, Kind::Number, 21, 5, 0},
        {4460, "Qtd. de lavabos", 4260, Kind::Number, 22, 5, 0},
        {4426, "Qtd. de sacabas/varandas", 4260, Kind::Number, 23, 5, 0},
        {4461, "Qtd. áreas de serviços", 4260, Kind::Number, 24, 5, 0},
        {4442, "Qtd. WC de empregada", 4260, Kind::Number, 25, 5, 0},
        {4444, "Qtd. de dormitóros de empregada", 4260, Kind::Number, 26, 5, 0},
        {4446, "Qtd. acessos sociais", 4260, Kind::Number, 27, 5, 0},
        {4448, "Qtd. de pavimentos dos anexos", 4260, Kind::Number, 28, 5, 0},
        {4450, "Qtd. casa de caseiros", 4260, Kind::Number, 29, 5, 0},
        {4452, "Qtd. de adegas", 4260, Kind::Number, 30, 5, 0},
        {4458, "Qtd. de estábulos", 4260, Kind::Number, 31, 5, 0},
        {4454, "Qtd. de estufas", 4260, Kind::Number, 32, 5, 0},
        {4463, "Qtd. de lagos", 4260, Kind::Number, 33, 5, 0},
        {1121, "Área da construção principal", 4246, Kind::Number, 11, 6, 2},
        {4378, "Área do lote/terreno", 4246, Kind::Number, 10, 7, 2},
        {1122, "Área dos anexos e/ou edículas", 4246, Kind::Number, 13, 7, 2},
        {1123, "Área de jardins", 4246, Kind::Number, 14, 7, 2},
        {4456, "Área descoberta (m²)", 4246, Kind::Number, 12, 6, 2},
        {1124, "Vagas de garagem cobertas", 4246, Kind::Number, 7, 5, 0},
        {1125, "Vagas de garagem descobertas", 4246, Kind::Number, 8, 5, 0},
        {1126, "Vagas de garagem na fachada", 4246, Kind::Number, 6, 5, 0},
    }};

} // namespace forms
