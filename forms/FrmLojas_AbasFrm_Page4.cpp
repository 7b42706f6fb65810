/*
 * Sets out the shop page as a table of frames and fields that CTablePage receives from the page
 * class. Each field names its frame by id, which also tells repeated captions apart: Prédio and
 * Unidade appear under both conservation and finishing. The numbers after the kind lie between 5
 * and 40, none used twice, and kFormLojas continues with 41 and 42.
 */
#include "FrmLojas_AbasFrm_Page4.h"

namespace forms {

namespace {
// Area of the shop access list and the two check boxes beside it, which have no titled frame.
constexpr int kNoFrame = 1;
// A second untitled area, for the estimated age alone. It needs an id of its own: with 1 again,
// its field could not be told from those of the first area.
constexpr int kNoFrame2 = 2;
// Serves Total, Sobreloja and Descobertas. Térreo and Subsolos write their unit out without the
// leading blank, so a change here does not reach them.
constexpr const char* kM2 = " m² (*)";
// For lengths: the average ceiling height and the two frontages.
constexpr const char* kM = "(m)";
} // namespace

// The four filtered lists have type 4 written into their SQL instead of a parameter, so they would
// go on listing shop values if the page were used by another form. Number order is not entry
// order: Sistema de alarme has 28 and comes before Circuito interno TV with 27, so a number cannot
// be worked out from its neighbours.
const PageDef kPaginaLojas4 = {
    315, "&Unidade", 4004, false,
    {
        {kNoFrame, nullptr, 0, 0, 1, 2, 3},
        {4255, " Vagas p/ clientes ", 1, 0, 1, 1, 1},
        {4250, " Áreas ", 1, 1, 1, 1, 2, 3},
        {4261, " Testadas ", 2, 0, 1, 1, 1},
        {4225, " Equipamentos ", 2, 1, 2, 1, 3, 5},
        {kNoFrame2, nullptr, 3, 0, 1, 1, 1},
        {4254, " Estado de conservação ", 4, 0, 1, 1, 1},
        {4256, " Padrão dos Acabamentos ", 4, 1, 1, 1, 1},
    },
    {
        {4004, "Acesso à Loja", kNoFrame, Kind::ListPos, 5, 0, 0, "SELECT * FROM TabAux_Acesso_Loja ORDER BY Id", "Acesso_Loja"},
        {4171, "Esquina", kNoFrame, Kind::Check, 13},
        {4196, "Pé direito duplo", kNoFrame, Kind::Check, 14},
        {4565, "Cobertas livre", 4255, Kind::Number, 6, 5, 0},
        {4566, "Cobertas presa", 4255, Kind::Number, 7, 5, 0},
        {4562, "Descobertas", 4255, Kind::Number, 8, 5, 0},
        {4564, "Estacionamento Frontal", 4255, Kind::Number, 9, 5, 0},
        {4382, "Total", 4250, Kind::Number, 30, 6, 2, nullptr, nullptr, {}, kM2},
        {4376, "Sobreloja", 4250, Kind::Number, 32, 6, 2, nullptr, nullptr, {}, kM2},
        {4357, "Descobertas", 4250, Kind::Number, 34, 6, 2, nullptr, nullptr, {}, kM2},
        {4379, "Térreo", 4250, Kind::Number, 31, 6, 2, nullptr, nullptr, {}, "m² (*)"},
        {4377, "Subsolos", 4250, Kind::Number, 33, 6, 2, nullptr, nullptr, {}, "m² (*)"},
        {4430, "Pé direito médio", 4250, Kind::Number, 35, 5, 2, nullptr, nullptr, {}, kM},
        {4490, "Principal", 4261, Kind::Number, 11, 5, 2, nullptr, nullptr, {}, kM},
        {4491, "Secundária", 4261, Kind::Number, 12, 5, 2, nullptr, nullptr, {}, kM},
        {4107, "Ar Condicionado", 4225, Kind::Check, 15},
        {4103, "Alarme de incêndio", 4225, Kind::Check, 16},
        {4156, "Rede lógica", 4225, Kind::Check, 17},
        {4157, "Rede Piso", 4225, Kind::Check, 18},
        {4159, "Sala de reuniões", 4225, Kind::Check, 19},
        {4132, "Grupo Gerador", 4225, Kind::Check, 20},
        {4124, "Escadas rolantes", 4225, Kind::Check, 21},
        {4118, "Elevador privativo", 4225, Kind::Check, 22},
        {4161, "Sanitários p/ Clientes", 4225, Kind::Check, 23},
        {4144, "Piso elevado", 4225, Kind::Check, 24},
        {4167, "Sprinklers", 4225, Kind::Check, 25},
        {4122, "Escada enclausarada", 4225, Kind::Check, 26},
        {4165, "Sistema de alarme", 4225, Kind::Check, 28},
        {4116, "Circuito interno TV", 4225, Kind::Check, 27},
        {4147, "Porta giratória", 4225, Kind::Check, 29},
        {4529, "Idade estimada (anos)", kNoFrame2, Kind::Number, 40, 4, 0},
        {4017, "Prédio", 4254, Kind::ListId, 39, 0, 0, "SELECT * FROM TabAux_Estado_Conservacao WHERE [TpImovel] = 4 ORDER BY Id", "Estado de Conservação"},
        {4018, "Unidade", 4254, Kind::ListId, 38, 0, 0, "SELECT * FROM TabAux_Estado_Conservacao WHERE [TpImovel] = 4 ORDER BY Id", "Estado de Conservação"},
        {4047, "Prédio", 4256, Kind::ListId, 37, 0, 0, "SELECT * FROM TabAux_Padrao_Acabamentos WHERE [TpImovel] = 4 ORDER BY Id", "Padrão Acabamentos"},
        {4049, "Unidade", 4256, Kind::ListId, 36, 0, 0, "SELECT * FROM TabAux_Padrao_Acabamentos WHERE [TpImovel] = 4 ORDER BY Id", "Padrão Acabamentos"},
    }};

} // namespace forms
