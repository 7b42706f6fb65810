/*
 * Lays out the rural-property page as two lists, frames first and then the fields that refer to
 * them by id. The page class only passes this table to CTablePage, so a change to the page is a
 * change to these rows. The numbers after the kind cover 6 to 40, each used once, and
 * kFormImoveisRurais continues with 41 and 42 for the inspection and the report. Whole-table lists
 * are ListPos; the two lists filtered on type 2 are ListId, since a position in a filtered list
 * need not match an Id.
 */
#include "FrmImoveis_Rurais_AbasFrm_Page4.h"

namespace forms {

namespace {
// The id of the untitled area holding the eight water, soil, crop and pasture lists. Fields find
// their area by id, so even one without a title needs an id, and it has to differ from those of
// the titled frames, such as 4250. Its title is nullptr, unlike the others.
constexpr int kNoFrame = 1;
// The unit of ten of the twelve entries under Áreas; Const. Principal has its own text in square
// metres and APP uses kPerc. Entries are filled by position, so the two nullptr and the {} before
// the unit have to stay, or the text would land in another member.
constexpr const char* kHa = "ha";
constexpr const char* kPerc = "%";
} // namespace

// The main building's lists filter on houses (type 2), whatever the form's type.
const PageDef kPaginaImoveisRurais4 = {
    3504, "&Unidade", 4016, false,
    {
        {kNoFrame, nullptr, 0, 0, 1, 1, 1},
        {4250, " Áreas ", 0, 1, 1, 2, 2, 6},
        {4257, "Padrão acabamentos / Estado Conservação", 1, 0, 1, 1, 1},
        {4225, " Equipamentos ", 1, 1, 1, 1, 1},
        {4251, "Classe do solo", 1, 2, 1, 1, 1},
    },
    {
        {4016, "Disponibilidade água", kNoFrame, Kind::ListPos, 6, 0, 0, "SELECT * FROM TabAux_Disponibilidade_Agua ORDER BY Id", "Disponibilidade_agua"},
        {4064, "Fertilidade solo", kNoFrame, Kind::ListPos, 7, 0, 0, "SELECT * FROM TabAux_Solo_Fertilidade ORDER BY Id", "Fertilidade"},
        {4067, "Profundidade solo", kNoFrame, Kind::ListPos, 8, 0, 0, "SELECT * FROM TabAux_Solo_Profundidade ORDER BY Id", "Profundidade"},
        {4066, "Permeabilidade", kNoFrame, Kind::ListPos, 9, 0, 0, "SELECT * FROM TabAux_Solo_Permeabilidade ORDER BY Id", "Permeabilidade"},
        {4065, "Inundação", kNoFrame, Kind::ListPos, 10, 0, 0, "SELECT * FROM TabAux_Solo_Inundacao ORDER BY Id", "Inundacao"},
        {4063, "Erosão laminar", kNoFrame, Kind::ListPos, 11, 0, 0, "SELECT * FROM TabAux_Solo_Erosao_Laminar ORDER BY Id", "Erosao"},
        {4074, "Tipo lavoura", kNoFrame, Kind::ListPos, 24, 0, 0, "SELECT * FROM TabAux_Tipo_Lavoura ORDER BY Id", "Lavoura"},
        {4076, "Tipo pastagem", kNoFrame, Kind::ListPos, 25, 0, 0, "SELECT * FROM TabAux_Tipo_Pastagem ORDER BY Id", "Pastagem"},
        {4381, "Total terreno", 4250, Kind::Number, 12, 6, 2, nullptr, nullptr, {}, kHa},
        {4354, "Const. Principal", 4250, Kind::Number, 13, 6, 2, nullptr, nullptr, {}, " m² (*)"},
        {4366, "Irrigação", 4250, Kind::Number, 14, 6, 2, nullptr, nullptr, {}, kHa},
        {4353, "APP", 4250, Kind::Number, 15, 6, 2, nullptr, nullptr, {}, kPerc},
        {4375, "Reserva legal", 4250, Kind::Number, 16, 6, 2, nullptr, nullptr, {}, kHa},
        {4373, "Prd. Vegetal", 4250, Kind::Number, 17, 6, 2, nullptr, nullptr, {}, kHa},
        {4369, "Past. Naturais", 4250, Kind::Number, 18, 6, 2, nullptr, nullptr, {}, kHa},
        {4368, "Past. Formadas", 4250, Kind::Number, 19, 6, 2, nullptr, nullptr, {}, kHa},
        {4364, "Floresta Nativa", 4250, Kind::Number, 20, 6, 2, nullptr, nullptr, {}, kHa},
        {4374, "Reflorestamento", 4250, Kind::Number, 21, 6, 2, nullptr, nullptr, {}, kHa},
        {4363, "Eucaliptos", 4250, Kind::Number, 22, 6, 2, nullptr, nullptr, {}, kHa},
        {4356, "Demais áreas", 4250, Kind::Number, 23, 6, 2, nullptr, nullptr, {}, kHa},
        {4050, "Unidade Principal", 4257, Kind::ListId, 39, 0, 0, "SELECT * FROM TabAux_Padrao_Acabamentos WHERE [TpImovel] = 2 ORDER BY Id", "Padrão Acabamentos"},
        {4010, "Unidade Principal", 4257, Kind::ListId, 40, 0, 0, "SELECT * FROM TabAux_Estado_Conservacao WHERE [TpImovel] = 2 ORDER BY Id", "Estado de Conservação"},
        {4100, "Água canalizada", 4225, Kind::Check, 34},
        {4166, "Sistemas de irrigação", 4225, Kind::Check, 35},
        {4128, "Geração de energia", 4225, Kind::Check, 36},
        {4158, "Rede pública energia", 4225, Kind::Check, 37},
        {4120, "Energia eólica", 4225, Kind::Check, 38},
        {4477, "Classe I", 4251, Kind::Number, 26, 5, 2, nullptr, nullptr, {}, kPerc},
        {4478, "Classe II", 4251, Kind::Number, 27, 5, 2, nullptr, nullptr, {}, kPerc},
        {4479, "Classe III", 4251, Kind::Number, 28, 5, 2, nullptr, nullptr, {}, kPerc},
        {4480, "Classe IV", 4251, Kind::Number, 29, 5, 2, nullptr, nullptr, {}, kPerc},
        {4481, "Classe V", 4251, Kind::Number, 30, 5, 2, nullptr, nullptr, {}, kPerc},
        {4482, "Classe VI", 4251, Kind::Number, 31, 5, 2, nullptr, nullptr, {}, kPerc},
        {4483, "Classe VII", 4251, Kind::Number, 32, 5, 2, nullptr, nullptr, {}, kPerc},
        {4484, "Classe VIII", 4251, Kind::Number, 33, 5, 2, nullptr, nullptr, {}, kPerc},
    }};

} // namespace forms
