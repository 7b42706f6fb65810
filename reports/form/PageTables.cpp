// The field tables of the valuation-report pages. Every list stores and shows its entry's Id and
// names the lookup table it shows; the query comes from db/ (LaudoListas.h).
#include "PageTables.h"

namespace laudo {

using forms::Kind;

// A field row gives the control id, the label, the id of its group, the kind and the ordinal of
// its column in the report row. The ordinal alone ties a field to its column, so rows may stand in
// display order: Produto comes second here but is column 6, and O.S. comes third but is column 3.
// Changing an ordinal makes the form read and write another column without any error at compile
// time. The three Mask fields get their masks from the page class, not from this table.
const forms::PageDef kPagina1 = {516, "Identificação", 4557, false,
    {
        {4231, "Identificação", 0, 0, 1, 1, 2},
        {4236, "Dados do cliente ou interessado", 1, 0, 1, 1, 1},
    },
    {
        {4557, "Solicitante", 4231, Kind::Text, 2},
        {4060, "Produto", 4231, Kind::ListId, 6, 0, 0, "TabAux_ATTE_Produto", "Produto"},
        {4422, "O.S.", 4231, Kind::Mask, 3},
        {4024, "Fonte", 4231, Kind::ListId, 7, 0, 0, "TabAux_ATTE_Fonte", "Fonte"},
        {4476, "Sequencial", 4231, Kind::Number, 4, 5, 0},
        {4033, "Linha", 4231, Kind::ListId, 8, 0, 0, "TabAux_ATTE_Linha", "Linha"},
        {4538, "Num. do processo", 4231, Kind::Text, 5},
        {4536, "Nome do cliente ou interessado", 4236, Kind::Text, 9},
        {4392, "CPF do interessado", 4236, Kind::Mask, 10},
        {4390, "CNPJ do interessado", 4236, Kind::Mask, 11},
    }};

// Ordinals run from 12 to 43 without 16, which has no field on this page. In the three-column
// services group the first row holds columns 25, 28 and 31 and the second 26, 29 and 32, so
// numbering goes down the columns while the table goes across. The land measures are also out of
// step: front 39, right side 40, left side 41, back 42. Fração Ideal carries 14 where the other
// measures carry 2, because a fraction of the land loses its meaning at two decimals.
const forms::PageDef kPagina2 = {517, "Caracteristicas", 4202, false,
    {
        {4247, "Usos predominantes", 0, 0, 1, 1, 1},
        {4234, "Infra-estrutura pública", 0, 1, 1, 1, 2},
        {4243, "Serviços disponíveis no bairro", 1, 0, 1, 2, 3},
        {4244, "Terreno", 0, 2, 2, 1, 1},
    },
    {
        {4202, "Residencial Unifamiliar", 4247, Kind::Check, 12},
        {4201, "Residencial multifamiliar", 4247, Kind::Check, 13},
        {4095, "Comercial", 4247, Kind::Check, 14},
        {4178, "Industrial", 4247, Kind::Check, 15},
        {4090, "Agua", 4234, Kind::Check, 17},
        {4170, "Esgoto sanitário", 4234, Kind::Check, 18},
        {4099, "Energia elétrica", 4234, Kind::Check, 19},
        {4206, "Telefone", 4234, Kind::Check, 20},
        {4195, "Pavimentação", 4234, Kind::Check, 21},
        {4169, "Esgoto pluvial", 4234, Kind::Check, 22},
        {4174, "Gás canalizado", 4234, Kind::Check, 23},
        {4176, "Iluminação pública", 4234, Kind::Check, 24},
        {4094, "Coleta de Lixo", 4243, Kind::Check, 25},
        {4199, "Rede bancária", 4243, Kind::Check, 28},
        {4204, "Segurança", 4243, Kind::Check, 31},
        {4207, "Transporte Coletivo", 4243, Kind::Check, 26},
        {4168, "Escola", 4243, Kind::Check, 29},
        {4188, "Lazer", 4243, Kind::Check, 32},
        {4096, "Comércio", 4243, Kind::Check, 27},
        {4203, "Saúde", 4243, Kind::Check, 30},
        {4025, "Forma aproximada", 4244, Kind::ListId, 33, 0, 0, "TabAux_Forma_Aproximada", "Forma"},
        {4011, "Cota / Greide", 4244, Kind::ListId, 34, 0, 0, "TabAux_Cota_Greide", "Cota Greide"},
        {4030, "Inclinação", 4244, Kind::ListId, 35, 0, 0, "TabAux_Inclinacao", "Inclinação"},
        {4062, "Situação", 4244, Kind::ListId, 36, 0, 0, "TabAux_Situacao", "Situação"},
        {4068, "Superfície", 4244, Kind::ListId, 37, 0, 0,
         "TabAux_Superficie", "Superficie"},
        {4352, "Área(m²)", 4244, Kind::Number, 38, 15, 2},
        {4398, "Frente (m)", 4244, Kind::Number, 39, 15, 2},
        {4401, "Fundos (m)", 4244, Kind::Number, 42, 15, 2},
        {4413, "Lado esquerdo (m)", 4244, Kind::Number, 41, 15, 2},
        {4411, "Lado direito (m)", 4244, Kind::Number, 40, 15, 2},
        {4397, "Fração Ideal", 4244, Kind::Number, 43, 15, 14},
    }};

// The area table is laid out by the page itself (rows and column headings); its edits carry no label.
const forms::PageDef kPagina3 = {518, "Edificação", 4070, false,
    {
        {4246, "Unidade avalianda", 0, 0, 1, 1, 1},
        {4300, "Áreas da edificação", 0, 1, 1, 1, 1},
        {4219, "Divisão Interna", 1, 0, 1, 2, 1},
    },
    {
        {4070, "Tipo ", 4246, Kind::ListId, 44, 0, 0,
         "TabAux_Tipo_Unidade", "Tipologia"},
        {4083, "Uso", 4246, Kind::ListId, 45, 0, 0, "TabAux_Uso_Predio", "Uso Prédio"},
        {4023, "Fechamento das paredes", 4246, Kind::ListId, 46, 0, 0, "TabAux_Tipo_Fechamento",
         "Tipo Fechamento"},
        {4530, "Identificação dos pavimentos", 4246, Kind::Memo, 47},
        {4445, nullptr, 4300, Kind::Number, 48, 15, 2},
        {4499, nullptr, 4300, Kind::Number, 52, 15, 2},
        {4495, nullptr, 4300, Kind::Number, 56, 15, 2},
        {4440, nullptr, 4300, Kind::Number, 49, 15, 2},
        {4496, nullptr, 4300, Kind::Number, 53, 15, 2},
        {4492, nullptr, 4300, Kind::Number, 57, 15, 2},
        {4441, nullptr, 4300, Kind::Number, 50, 15, 2},
        {4497, nullptr, 4300, Kind::Number, 54, 15, 2},
        {4493, nullptr, 4300, Kind::Number, 58, 15, 2},
        {4443, nullptr, 4300, Kind::Number, 51, 15, 2},
        {4498, nullptr, 4300, Kind::Number, 55, 15, 2},
        {4494, nullptr, 4300, Kind::Number, 59, 15, 2},
        {4386, nullptr, 4300, Kind::Number, 60, 15, 2},
        {4486, nullptr, 4300, Kind::Number, 61, 15, 2},
        {4524, nullptr, 4219, Kind::Memo, 62},
    }};

// The itemised edits form three pairs on neighbouring columns: 67 with 68, 69 with 70 and 71 with
// 72. The rows list the first of each pair and then the second of each, and a null label leaves
// the headings to the page. The three products, their sum and the value in words have no row here
// because they are not stored from this table; the report works them out again from the stored
// columns, so the pairing must stay the same on both sides.
const forms::PageDef kPagina4 = {519, "Unidade", 4500, true,
    {
        {4212, "Avaliação", 0, 0, 1, 1, 1},
        {4230, "Global", 0, 1, 1, 1, 1},
        {4237, "Itemizada", 1, 0, 1, 2, 1},
    },
    {
        {4500, "Valor da avaliação (R$)", 4212, Kind::Currency, 63, 15, 2},
        {4380, "Área (m²)", 4230, Kind::Number, 64, 15, 2},
        {4504, "Valor unitario (R$/m²)", 4230, Kind::Number, 65, 15, 2},
        {4505, "Valor total (R$)", 4230, Kind::Currency, 66, 15, 2},
        {4488, nullptr, 4237, Kind::Number, 67, 15, 2},
        {4395, nullptr, 4237, Kind::Number, 69, 15, 2},
        {4387, nullptr, 4237, Kind::Number, 71, 15, 2},
        {4489, nullptr, 4237, Kind::Number, 68, 15, 2},
        {4396, nullptr, 4237, Kind::Number, 70, 15, 2},
        {4388, nullptr, 4237, Kind::Number, 72, 15, 2},
    }};

// Column 82 belongs to the last page and column 75 has no field here, so the ordinals jump from 74
// to 76 and from 81 to 83. Each "Sim" box is followed by its explanation in the next column: 83
// with 84, 85 with 86 and 87 with 88. The three boxes share one label, so the user can tell them
// apart only by the question that kPerguntas gives for their id.
const forms::PageDef kPagina5 = {520, "Diagnóstico", 4027, false,
    {
        {4218, "Diagnóstico de mercado ", 0, 0, 1, 1, 2},
        {4233, "Informações complementares", 1, 0, 1, 1, 1},
    },
    {
        {4027, "Grau de fundamentação", 4218, Kind::ListId, 73, 0, 0, "TabAux_Grau_Fundamentacao",
         "Grau Fundamentação"},
        {4028, "Grau de precisao", 4218, Kind::ListId, 74, 0, 0, "TabAux_Grau_Precisao", "Grau Precisão"},
        {4037, "Metodologia", 4218, Kind::ListId, 76, 0, 0, "TabAux_Metodologia", "Metodologia"},
        {4014, "Desempenho de mercado", 4218, Kind::ListId, 77, 0, 0, "TabAux_Desempenho_Mercado",
         "Desempenho Mercado"},
        {4003, "Absorção pelo mercado", 4218, Kind::ListId, 78, 0, 0, "TabAux_Absorcao_Mercado",
         "Absorção Mercado"},
        {4041, "Número de ofertas", 4218, Kind::ListId, 79, 0, 0, "TabAux_Numero_Ofertas",
         "Numero Ofertas"},
        {4038, "Nível de demanda", 4218, Kind::ListId, 80, 0, 0, "TabAux_Nivel_Demanda", "Nivel Demanda"},
        {4526, "Equação estimativa", 4218, Kind::Text, 81},
        {4191, "Sim", 4233, Kind::Check, 83},
        {4553, "Em caso negativo, justificar:", 4233, Kind::Text, 84},
        {4194, "Sim", 4233, Kind::Check, 85},
        {4555, "Caso apresente, relacionar:", 4233, Kind::Text, 86},
        {4193, "Sim", 4233, Kind::Check, 87},
        {4554, "Em caso negativo, justificar:", 4233, Kind::Text, 88},
    }};

// Group 4233 also appears on the pages before and after this one, with a different set of fields,
// so a group id identifies a group only within its own page. The fields cover columns 89 to 97 in
// order. The memos at 90 and 97 have no label of their own and depend on the field before them for
// their meaning, so keep each pair together when moving rows.
const forms::PageDef kPagina6 = {521, "Documentação", 4045, false,
    {
        {4233, "Informações complementares", 0, 0, 1, 1, 1},
        {4220, "Documentação apresentada ", 1, 0, 1, 1, 1},
    },
    {
        {4045,
         "A liquidez e o valor do imóvel, no mercado imobiliário local, são afetados por fatores significamente: (em caso "
         "positivo, especifique)",
         4233, Kind::ListId, 89, 0, 0, "TabAux_Liquidez", "Liquidez"},
        {4575, nullptr, 4233, Kind::Memo, 90},
        {4192, "Sim", 4233, Kind::Check, 91},
        {4533, "Matrícula no RGI", 4220, Kind::Text, 92},
        {4542, "Ofício", 4220, Kind::Text, 93},
        {4513, "Comarca", 4220, Kind::Text, 94},
        {4543, "Outros Documentos", 4220, Kind::Memo, 95},
        {4190, "Sim", 4220, Kind::Check, 96},
        {4522, nullptr, 4220, Kind::Memo, 97},
    }};

// Both signatory lists read the same table and store just the Id, in columns 100 and 101. Their
// CPF and CREA have no row here: the page shows them from the chosen professional, and the report
// looks the CPF up again by Id. The market remarks sit on this page although their column, 82,
// lies among those of the diagnosis page.
const forms::PageDef kPagina7 = {522, "Finalização", 4531, false,
    {
        {4233, "Informações complementares sobre a avaliação", 0, 0, 1, 1, 2},
        {4228, "Finalização", 1, 0, 1, 1, 1},
    },
    {
        {4531, "Local da avaliação", 4233, Kind::Text, 98},
        {3200, "Data avaliação", 4233, Kind::Date, 99},
        {4541, "Observações de mercado", 4233, Kind::Memo, 82},
        {4040, "Nome do RT", 4228, Kind::ListId, 100, 0, 0,
         "TabAux_Profissionais", "Nome"},
        {4039, "Nome do RL", 4228, Kind::ListId, 101, 0, 0,
         "TabAux_Profissionais", "Nome"},
    }};

// The id must be that of a check box in the page tables: 4191, 4194 and 4193 are on the diagnosis
// page, 4192 and 4190 on the documentation page. If a box gets a new id, change it here too, or
// its question no longer matches it. The vector is filled while the program starts, so a global
// object in another source file must not read it from its constructor.
const std::vector<Pergunta> kPerguntas = {
    {4191, "O imóvel, como um todo, aparenta condições de estabilidade e solidez ?"},
    {4194, "O imóvel, como um todo, aparenta vicios de construção aparentes ?"},
    {4193, "O imóvel aparenta condições de habitabilidade ?"},
    {4192, "Mantidas as condições de conservação e de mercado observadas nesta data e com base nas informações acima, o "
           "imóvel pode ser aceito como garantia ?"},
    {4190, "As informações da documentação apresentada estão em conformidade com a realidade do imóvel vistoriado ?"},
};

} // namespace laudo
