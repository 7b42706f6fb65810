/*
 * Lays out the house areas page as data that CTablePage turns into controls, loads and saves. Each
 * field row gives the control id, label, frame, kind and column ordinal, then digit limits or a
 * list query where the kind needs them. The order of the rows sets the place on the grid and the
 * Tab order, while the ordinal alone picks the column.
 */
#include "FrmMoradias_AbasFrm_Page4.h"

namespace forms {

// The first frame stacks nine fields a column, so the tenth, 4018, has slot 9 and lands in row 0
// of the second column (9 % 9 = 0, 9 / 9 = 1). ListPos saves the entry's position, so its query
// must keep giving the same order or stored values point at other entries; ListId saves the
// entry's Id. The ? in a query takes the current property type, 2 when AbrirFrmMoradias opened the
// form.
const PageDef kPaginaMoradias4 = {
    512, "Unidade - Áreas", 0, false,
    {
        {4246, "Unidade", 0, 0, 1, 1, 2, 9},
        {4225, "Equipamentos da Unidade", 1, 0, 1, 1, 3, 4},
    },
    {
        {4382, "Área construída total", 4246, Kind::Number, 8, 15, 2},
        {4378, "Área do terreno", 4246, Kind::Number, 10, 15, 2},
        {4052, "Piso", 4246, Kind::ListPos, 15, 0, 0, "SELECT * FROM TabAux_Tipo_Piso ORDER BY Id", "Tipo Piso"},
        {4059, "Situação / Posição", 4246, Kind::ListPos, 7, 0, 0, "SELECT * FROM TabAux_Situacao ORDER BY Id", "Situação"},
        {4424, "Número de pavimentos", 4246, Kind::Number, 12, 15, 0},
        {4051, "Paredes", 4246, Kind::ListPos, 13, 0, 0, "SELECT * FROM TabAux_Tipo_Fechamento ORDER BY Id", "Tipo Fechamento"},
        {4069, "Teto", 4246, Kind::ListPos, 14, 0, 0, "SELECT * FROM TabAux_Tipo_Teto ORDER BY Id", "Tipo Teto"},
        {4008, "Cobertura", 4246, Kind::ListPos, 16, 0, 0, "SELECT * FROM TabAux_Tipo_Cobertura ORDER BY Id", "Tipo Cobertura"},
        {4022, "Fechamento do lote", 4246, Kind::ListPos, 6, 0, 0, "SELECT * FROM TabAux_Fechamento_Lote ORDER BY Id", "Tipo Fechamento"},
        {4018, "Estado de conservação", 4246, Kind::ListId, 20, 0, 0, "SELECT * FROM TabAux_Estado_Conservacao WHERE [TpImovel] = ? ORDER BY Id", "Estado de Conservação"},
        {4049, "Padrão de acabamento", 4246, Kind::ListId, 19, 0, 0, "SELECT * FROM TabAux_Padrao_Acabamentos WHERE [TpImovel] = ? ORDER BY Id", "Padrão Acabamentos"},
        {4019, "Esquadrias(fachada principal)", 4246, Kind::ListPos, 17, 0, 0, "SELECT * FROM TabAux_Tipo_Esquadria ORDER BY Id", "Tipo Esquadrias"},
        {4013, "Esquadrias (demais fachadas)", 4246, Kind::ListPos, 18, 0, 0, "SELECT * FROM TabAux_Tipo_Esquadria ORDER BY Id", "Tipo Esquadrias"},
        {4367, "Áreas de padrão diferente", 4246, Kind::Number, 9, 15, 2},
        {4404, "Idade Estimada", 4246, Kind::Number, 21, 15, 2},
        {4029, "Implantação da unidade", 4246, Kind::ListPos, 5, 0, 0, "SELECT * FROM TabAux_Implantacao_Lote ORDER BY Id", "Tipo Implantação"},
        {4115, "Churrasqueira", 4225, Kind::Check, 35},
        {4135, "Lareira", 4225, Kind::Check, 36},
        {4143, "Piscina", 4225, Kind::Check, 37},
        {4109, "Armários embutidos", 4225, Kind::Check, 38},
        {4153, "Quadra", 4225, Kind::Check, 39},
        {4163, "Sauna", 4225, Kind::Check, 40},
        {4134, "Hidromassagem", 4225, Kind::Check, 41},
        {4106, "Aquecimento solar", 4225, Kind::Check, 42},
        {4107, "Ar condicionado", 4225, Kind::Check, 43},
        {4117, "Disponibilidade de Estacionamento", 4225, Kind::Check, 11},
    }};

} // namespace forms
