/*
 * Defines the plot page entirely by data, which the page class passes to CTablePage and kFormLotes
 * reaches through its page factory. Five titled frames come first; each field then picks one by
 * id, so no untitled area is needed here. The numbers after the kind cover 5 to 24 without a gap,
 * and kFormLotes goes on with 25 and 26 for the inspection and the report.
 */
#include "FrmLotes_AbasFrm_Page4.h"

namespace forms {

// Superfície is the one list filtered by type, hence ListId; the others take whole tables as
// ListPos. ORDER BY Id matters most for those, since SQL promises no row order without it and
// positions could then shift between runs. Posição na quadra and Situação / Posição read the same
// table but keep separate numbers, 9 and 14.
const PageDef kPaginaLotes4 = {
    510, "&Unidade", 0, false,
    {
        {4240, "Posição do Lote", 0, 0, 1, 1, 1},
        {4245, "Topografia", 0, 1, 1, 1, 1},
        {4249, "Vocação", 1, 0, 1, 1, 2, 3},
        {4246, "Unidade", 1, 1, 1, 1, 1},
        {4241, "Postura Municipal", 2, 0, 1, 2, 2, 2},
    },
    {
        {4057, "Posição na quadra", 4240, Kind::ListPos, 9, 0, 0, "SELECT * FROM TabAux_Situacao ORDER BY Id", "Situação"},
        {4043, "Orientação da face", 4240, Kind::ListPos, 10, 0, 0, "SELECT * FROM TabAux_Orientacao_Face ORDER BY Id", "Face"},
        {4086, "Vista panorâmica", 4240, Kind::ListPos, 11, 0, 0, "SELECT * FROM TabAux_Vista_Panoramica ORDER BY Id", "Vista Panorâmica"},
        {4022, "Fechamento do lote", 4240, Kind::ListPos, 5, 0, 0, "SELECT * FROM TabAux_Fechamento_Lote ORDER BY Id", "Tipo Fechamento"},
        {4059, "Situação / Posição", 4240, Kind::ListPos, 14, 0, 0, "SELECT * FROM TabAux_Situacao ORDER BY Id", "Situação"},
        {4011, "Cota/Greide", 4245, Kind::ListPos, 13, 0, 0, "SELECT * FROM TabAux_Cota_Greide ORDER BY Id", "Cota Greide"},
        {4068, "Superfície", 4245, Kind::ListId, 15, 0, 0, "SELECT * FROM TabAux_Superficie WHERE [TpImovel] = ? ORDER BY Id", "Superficie"},
        {4200, "Residencial", 4249, Kind::Check, 16},
        {4095, "Comercial", 4249, Kind::Check, 17},
        {4178, "Industrial", 4249, Kind::Check, 18},
        {4186, "Institucional", 4249, Kind::Check, 19},
        {4098, "Edificação valor residual", 4249, Kind::Check, 20},
        {4380, "Área total do lote (m²)", 4246, Kind::Number, 6, 15, 2},
        {4399, "Frente principal (m)", 4246, Kind::Number, 7, 15, 2},
        {4421, "Número de Frentes", 4246, Kind::Number, 8, 15, 0},
        {4026, "Forma aproximada", 4246, Kind::ListPos, 12, 0, 0, "SELECT * FROM TabAux_Forma_Aproximada ORDER BY Id", "Forma"},
        {4487, "Taxa de ocupação", 4241, Kind::Number, 21, 15, 2},
        {4391, "Coeficiente de aproveitamento", 4241, Kind::Number, 22, 15, 2},
        {4402, "Gabarito (altura máxima)", 4241, Kind::Number, 23, 15, 0},
        {4384, "% de área com restrição de uso", 4241, Kind::Number, 24, 15, 2},
    }};

} // namespace forms
