/*
 * Lays out the historic-site unit page: a two-column frame of check boxes across the top, with
 * finishing, conservation and age below on the left and historic interest on the right. CTablePage
 * builds it from these rows, and the page class then changes the Tab order by id, making 4129
 * follow 4139.
 */
#include "FrmSitios_Historicos_AbasFrm_Page5.h"

namespace forms {

// The two ListId queries name type 10 in their text, so FillList finds no ? and passes no
// parameter. 4139 must stay the last row: the page hangs 4129 behind it to make that box the final
// Tab stop. Ten boxes fill the first column, so 4107, the eleventh, heads the second. Check boxes
// save 1 or 0.
const PageDef kPaginaSitiosHistoricos5 = {
    3511, "U&nidade", 1118, false,
    {
        {4253, " Equipamentos da Unidade", 0, 0, 1, 2, 2, 10},
        {4258, "Padrão / Conservação da Unidade", 1, 0, 1, 1, 1},
        {4252, "Interesse histórico / Atributos", 1, 1, 1, 1, 1},
    },
    {
        {1118, "Interfone", 4253, Kind::Check, 35},
        {1119, "Segurança", 4253, Kind::Check, 36},
        {1120, "Cozinha equipada", 4253, Kind::Check, 37},
        {4109, "Armários", 4253, Kind::Check, 38},
        {4115, "Churrasqueira", 4253, Kind::Check, 39},
        {4143, "Piscina", 4253, Kind::Check, 40},
        {4134, "Hidromassagem", 4253, Kind::Check, 41},
        {4110, "Automação", 4253, Kind::Check, 42},
        {4113, "Água quente", 4253, Kind::Check, 43},
        {4163, "Sauna", 4253, Kind::Check, 44},
        {4107, "Ar condicionado", 4253, Kind::Check, 45},
        {4106, "Aquecimento solar", 4253, Kind::Check, 46},
        {4123, "Rede informática", 4253, Kind::Check, 47},
        {4125, "Quadra poliesportiva", 4253, Kind::Check, 48},
        {4127, "Música ambiente", 4253, Kind::Check, 49},
        {4129, "Gás canalizado", 4253, Kind::Check, 50},
        {4131, "Gerador", 4253, Kind::Check, 51},
        {4160, "Salão de festas", 4253, Kind::Check, 52},
        {4146, "Poço artesiano", 4253, Kind::Check, 53},
        {4049, "Padrão de acabamento", 4258, Kind::ListId, 54, 0, 0, "SELECT * FROM TabAux_Padrao_Acabamentos WHERE [TpImovel] = 10 ORDER BY Id", "Padrão Acabamentos"},
        {4018, "Estado de conservação", 4258, Kind::ListId, 55, 0, 0, "SELECT * FROM TabAux_Estado_Conservacao WHERE [TpImovel] = 10 ORDER BY Id", "Estado de Conservação"},
        {4404, "Idade real ou estimada da unidade", 4258, Kind::Number, 56, 5, 0},
        {4133, "Importância da ocupação - Valor histórico", 4252, Kind::Check, 17},
        {4048, "Interesse histórico", 4252, Kind::ListPos, 16, 0, 0, "SELECT * FROM TabAux_Interesse_Historico ORDER BY Id", "Interesse Historico"},
        {4137, "Propriedade murada", 4252, Kind::Check, 58},
        {4139, "Capela na unidade", 4252, Kind::Check, 59},
    }};

} // namespace forms
