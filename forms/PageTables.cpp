/*
 * Defines constant tab pages of the record forms and finds the name that messages give to a
 * table's column. A page table only describes: its groups place frames on the page grid, its
 * fields point at those groups by id, and each field's ordinal ties a control to one column of the
 * record that the page engine reads and writes. The name lookup walks the same tables, so a label
 * changed here also changes in the messages. Several pages can share one database table; they then
 * share one numbering of columns, and a column should sit on just one of them. Tables for further
 * property types come from the included page headers and take part in the lookup alone.
 */
#include "PageTables.h"

#include "FrmGlebas_AbasFrm_Page4.h"
#include "FrmImoveis_Rurais_AbasFrm_Page4.h"
#include "FrmLojas_AbasFrm_Page4.h"
#include "FrmLotes_AbasFrm_Page4.h"
#include "FrmMoradias_AbasFrm_Page4.h"
#include "FrmMoradias_AbasFrm_Page5.h"
#include "FrmSitios_Historicos_AbasFrm_Page4.h"
#include "FrmSitios_Historicos_AbasFrm_Page5.h"

#include <map>

namespace forms {

namespace {
// Group id for fields that sit on the page grid without a frame. The missing title (nullptr) is
// what drops the frame; the number only links fields to their GroupDef, so it must differ from the
// other group ids of the same page. Several pages can use it, because each PageDef has its own
// list of groups.
constexpr int kNoFrame = 1;
// A second frameless group needs an id of its own, or its fields could not be told from those of
// the first. The warehouse page uses it to put one check box at row 2, column 0, away from the
// frameless lists at row 0, column 1.
constexpr int kNoFrame2 = 2;
} // namespace

// Address columns 2 to 28, listed in screen order: the CEP (15) stands before the bairro (13), so
// never derive an ordinal from a field's place in the table. The trailing 2 is selectFirst:
// activating the page selects the first two characters of the latitude degrees, not the whole
// text. The datum query adds Id after the name so that equal names keep a fixed order. As the
// datum is stored by position, a new name sorting second would move the old position 1 to 2, and
// records holding 1 would then show the new entry.
const PageDef kPaginaEndereco = {
    501, "&Endereço", 4414, false,
    {
        {4217, "Coordenadas Geográficas", 0, 0, 1, 1, 3},
        {4238, "Município - Bairro", 0, 1, 1, 1, 2},
        {4222, " Endereço ", 1, 0, 1, 2, 3},
    },
    {
        {4414, "Latitude Gº", 4217, Kind::Number, 2, 5, 0},
        {4415, "M '", 4217, Kind::Number, 3, 5, 0},
        {4416, "S ''", 4217, Kind::Number, 4, 11, 8},
        {4418, "Longitude Gº", 4217, Kind::Number, 5, 5, 0},
        {4419, "M '", 4217, Kind::Number, 6, 5, 0},
        {4420, "S ''", 4217, Kind::Number, 7, 13, 8},
        {4175, "Hemisfério sul", 4217, Kind::Check, 8},
        // The datum list sorts itself by name: its stored positions count in that order.
        {4012, "Datum", 4217, Kind::ListPos, 9, 0, 0, "SELECT * FROM TabAux_Datum ORDER BY Datum COLLATE PTFOLD, Id",
         "Datum"},
        {4082, "UF", 4238, Kind::ListPos, 10, 0, 0, "SELECT * FROM TabAux_UF ORDER BY Id", "UF"},
        {4002, "Município", 4238, Kind::ListId, 11, 0, 0, kSqlMunicipiosDaUF, "Municipio"},
        {4521, "Distrito", 4238, Kind::Text, 12},
        {4389, "CEP", 4238, Kind::Mask, 15},
        {4537, "Indice Cadastral", 4238, Kind::Text, 14},
        {4000, "Bairro", 4238, Kind::EditListId, 13, 0, 0, kSqlBairros, "Bairro"},
        {4034, "Tipo", 4222, Kind::ListPos, 16, 0, 0, "SELECT * FROM TabAux_Tipo_Logradouro ORDER BY Id", "Tipo de Logradouro"},
        {4035, "Tratamento", 4222, Kind::ListPos, 17, 0, 0, "SELECT * FROM TabAux_Tratamento_Logradouro ORDER BY Id", "Tratamento"},
        {4001, "Logradouro", 4222, Kind::EditListId, 18, 0, 0, kSqlLogradouros, "Logradouro"},
        {4540, "Nº", 4222, Kind::Text, 19},
        {4552, "Quadra", 4222, Kind::Text, 20},
        {4532, "Lote", 4222, Kind::Text, 21},
        {4515, "Conjunto", 4222, Kind::Text, 22},
        {4556, "Setor", 4222, Kind::Text, 23},
        {4512, "Bloco", 4222, Kind::Text, 24},
        {4514, "Complemento", 4222, Kind::Text, 25},
        {4534, "Nome do Condominio", 4222, Kind::Text, 26},
        {4539, "Nº da Unidade", 4222, Kind::Text, 27},
        {4006, "Categoria", 4222, Kind::ListPos, 28, 0, 0, "SELECT * FROM TabAux_Tipo_Unidade WHERE [TpImovel] = ? ORDER BY Id", "Tipologia"},
    },
    2};

// Event columns 2 to 15. The business type is stored as a position within the filtered list, not
// within the whole lookup table: if the rows with TpImovel 1 had Ids 4, 7 and 9, a stored 2 would
// mean Id 9. Changing the filter or the sort order therefore changes what saved records mean. The
// filter is the fixed value 1 here, where the category list of the address page takes the current
// property type through "?". The event frame spans rows 0 and 1, beside the informant and contract
// frames.
const PageDef kPaginaEvento = {
    502, "E&vento", 4535, true,
    {
        {4232, " Informação ", 0, 0, 1, 1, 1},
        {4226, " Evento ", 0, 1, 2, 1, 1},
        {4216, " Contrato (só p/locação) ", 1, 0, 1, 1, 1},
        {kNoFrame, nullptr, 2, 0, 1, 1, 1},
    },
    {
        {4535, "Nome do Informante", 4232, Kind::Text, 2},
        {4516, "Contato", 4232, Kind::Text, 3},
        {4007, "Classificação", 4232, Kind::ListPos, 4, 0, 0, "SELECT * FROM TabAux_Informante_Classificacao ORDER BY Id", "Classificação"},
        {4075, "Tipo de Negócio", 4226, Kind::ListPos, 5, 0, 0, "SELECT * FROM TabAux_Tipo_Negocio WHERE [TpImovel] = 1 ORDER BY Id", "Tipo Negócio"},
        {4044, "Origem da Informação", 4226, Kind::ListPos, 6, 0, 0, "SELECT * FROM TabAux_Origem_Informacao ORDER BY Id", "Origem Informação"},
        {4438, "Preço total (R$)", 4226, Kind::Currency, 7, 15, 2},
        {4432, "Perc. Financiamento", 4226, Kind::Number, 10, 5, 2},
        {3202, "Data do Evento", 4226, Kind::Date, 8},
        {3201, "Data da Coleta", 4226, Kind::Date, 9},
        {4503, "Luvas (R$)", 4216, Kind::Currency, 11, 15, 2},
        {4436, "Prazo do Contrato (anos)", 4216, Kind::Number, 12, 5, 0},
        {4434, "Período Reajuste (anos)", 4216, Kind::Number, 13, 5, 0},
        {3203, "Data do Contrato", 4216, Kind::Date, 14},
        {4502, "Valor histórico", kNoFrame, Kind::Currency, 15, 15, 2},
    }};

// Condominium columns 3 to 28. Two ways of storing a list meet here: the contour and lot closings
// keep a 0-based position, so the first entry is stored as 0, while the insertion keeps the row's
// Id. Swapping ListPos and ListId on an existing column would make saved codes point at other
// entries. Lists stored by position stay valid when new rows get higher Ids, since they sort by
// Id; deleting a row shifts every later position down by one.
const PageDef kPaginaCondominio = {
    503, "&Condomínio", 4417, true,
    {
        {4215, "Informações sobre o Condomínio / Empreendimento", 0, 0, 1, 1, 1},
        {4223, "Equipamentos do Condomínio", 0, 1, 1, 1, 2},
    },
    {
        {4417, "Localização", 4215, Kind::Number, 3, 15, 2},
        {4054, "Polos valorizantes", 4215, Kind::ListPos, 4, 0, 0, "SELECT * FROM TabAux_Polos_Valorizantes ORDER BY Id", "Nome do polo"},
        {4053, "Polos desvalorizantes", 4215, Kind::ListPos, 5, 0, 0, "SELECT * FROM TabAux_Polos_Desvalorizantes ORDER BY Id", "Nome do polo"},
        {4501, "Valor do Condomínio", 4215, Kind::Currency, 6, 15, 2},
        {4425, "Número de unidades no Condomínio", 4215, Kind::Number, 7, 5, 0},
        {4020, "Contorno do condomínio", 4215, Kind::ListPos, 8, 0, 0, "SELECT * FROM TabAux_Fechamento_Contorno ORDER BY Id", "Tipo Fechamento"},
        {4138, "Existência de pavimentação", 4215, Kind::Check, 9},
        {4154, "Rede de distribuição de água potável", 4215, Kind::Check, 10},
        {4155, "Rede de esgoto sanitário", 4215, Kind::Check, 11},
        {4021, "Fechamento do lote", 4215, Kind::ListPos, 12, 0, 0, "SELECT * FROM TabAux_Fechamento_Lote ORDER BY Id", "Tipo Fechamento"},
        {4032, "Inserção no condomínio", 4215, Kind::ListId, 13, 0, 0, "SELECT * FROM TabAux_Insercao_Unidade WHERE [TpImovel] = 1 ORDER BY Id", "Inserção"},
        {4150, "Portaria e/ou guarita", 4223, Kind::Check, 14},
        {4164, "Equipamentos de segurança", 4223, Kind::Check, 15},
        {4160, "Salão de festas", 4223, Kind::Check, 16},
        {4145, "Play Ground", 4223, Kind::Check, 17},
        {4162, "Sauna/Ofurô", 4223, Kind::Check, 18},
        {4151, "Quadra poli esportiva", 4223, Kind::Check, 19},
        {4152, "Quadra de tênis", 4223, Kind::Check, 20},
        {4136, "Mini-quadra", 4223, Kind::Check, 21},
        {4142, "Piscina", 4223, Kind::Check, 22},
        {4114, "Espaço com churrasqueira", 4223, Kind::Check, 23},
        {4105, "Aquecimento solar", 4223, Kind::Check, 24},
        {4130, "Gerador", 4223, Kind::Check, 25},
        {4126, "Campo de futebol ou mini-golf", 4223, Kind::Check, 26},
        {4146, "Poço artesiano", 4223, Kind::Check, 27},
        {4462, "Quantidade de outros salões:", 4223, Kind::Number, 28, 5, 0},
    }};

// Inspection columns 6 to 9. Both groups start at row 1, so this table places nothing in row 0 of
// the page grid. The memo has no label, and messages name it by the title of its frame; removing
// that title would leave it without a name. The list of professionals can sort by name because the
// column keeps the Id: a new name moves entries on screen but not the meaning of saved records,
// unlike the datum list, which stores positions.
const PageDef kPaginaVistoria = {
    504, "&Vistoria / Fotos / Observações", 4541, true,
    {
        {4239, " Observações ", 1, 0, 1, 2, 1},
        {kNoFrame, nullptr, 2, 0, 1, 2, 3},
    },
    {
        {4541, nullptr, 4239, Kind::Memo, 9},
        {4061, "Responsável pela vistoria", kNoFrame, Kind::ListId, 7, 0, 0, "SELECT * FROM TabAux_Profissionais ORDER BY Nome COLLATE PTBR", "Nome"},
        {4177, "Imóvel vistoriado", kNoFrame, Kind::Check, 6},
        {1030, "Data de inclusão destas informações no banco de dados:", kNoFrame, Kind::Date, 8},
    }};

// First of two pages over the apartment table: it holds columns 5 to 20, 22 and 23, and column 21,
// the position in the building, is on the second page. Keep the two sets apart when adding a
// field, since two controls on one column would both write it. The finish and conservation lists
// here describe the building (8 and 9); the second page has the same queries for the unit (46 and
// 47). The unit frame spans three rows to stand beside the three groups on the left.
const PageDef kPaginaApartamentos4 = {
    506, "&Bloco / Prédio e Unidade", 4423, true,
    {
        {4213, "Bloco/Prédio", 0, 0, 1, 1, 1},
        {4224, "Equipamentos do Bloco / Prédio", 1, 0, 1, 1, 1},
        {kNoFrame, nullptr, 2, 0, 1, 1, 1},
        {4246, "Unidade", 0, 1, 3, 1, 1},
    },
    {
        {4423, "Número de pavimentos no prédio", 4213, Kind::Number, 5, 5, 0},
        {4459, "Quantidade de elevadores no prédio", 4213, Kind::Number, 6, 5, 0},
        {4047, "Padrão de acabamento", 4213, Kind::ListId, 8, 0, 0, "SELECT * FROM TabAux_Padrao_Acabamentos WHERE [TpImovel] = 1 ORDER BY Id", "Padrão Acabamentos"},
        {4017, "Estado de conservação", 4213, Kind::ListId, 9, 0, 0, "SELECT * FROM TabAux_Estado_Conservacao WHERE [TpImovel] = 1 ORDER BY Id", "Estado de Conservação"},
        {4427, "Número de aptos por pavimento do bloco", 4213, Kind::Number, 11, 5, 0},
        {4084, "Uso do prédio", 4213, Kind::ListPos, 12, 0, 0, "SELECT * FROM TabAux_Uso_Predio ORDER BY Id", "Uso Prédio"},
        {4056, "Posição da edificação", 4213, Kind::ListPos, 13, 0, 0, "SELECT * FROM TabAux_Posicao_Edificacao ORDER BY Id", "Posição"},
        {4111, "Rede interna de gás", 4224, Kind::Check, 14},
        {4101, "Central de aquecimento de água", 4224, Kind::Check, 15},
        {4140, "Prédio com Pilotis", 4224, Kind::Check, 7},
        {4403, "Idade real ou estimada do prédio", kNoFrame, Kind::Number, 10, 6, 2},
        {4370, "Área privativa coberta da unidade", 4246, Kind::Number, 17, 9, 2},
        {4372, "Área privativa descoberta da unidade", 4246, Kind::Number, 18, 9, 2},
        {4078, "Tipo de teto", 4246, Kind::ListPos, 22, 0, 0, "SELECT * FROM TabAux_Tipo_Teto ORDER BY Id", "Tipo Teto"},
        {4072, "Fechamento das paredes", 4246, Kind::ListPos, 23, 0, 0, "SELECT * FROM TabAux_Tipo_Fechamento ORDER BY Id", "Tipo Fechamento"},
        {4350, "Andar (posição em relação ao nível da rua)", 4246, Kind::Number, 19, 5, 0},
        {4424, "Número de pavimentos da unidade", 4246, Kind::Number, 20, 5, 0},
        {4092, "Apto de Cobertura", 4246, Kind::Check, 16},
    }};

// Second page of the apartment table: column 21 and columns 24 to 47. The quantities alternate
// between rooms and parking spaces because their group has two label/control columns and the order
// of the entries decides where each lands. An entry added in the middle would shift those after
// it, so add in pairs or at the end. The position in the building comes last in the table but
// belongs to the frame of group 4259: the group id, not the neighbouring entries, decides the
// frame.
const PageDef kPaginaApartamentos5 = {
    507, "U&nidade", 4548, true,
    {
        {4252, "Quantidade de : ", 0, 0, 1, 2, 2},
        {4253, " Equipamentos da Unidade", 1, 0, 2, 1, 2},
        {4259, "Posição da Unidade", 1, 1, 1, 1, 1},
        {4258, "Padrão / Conservação da Unidade", 2, 1, 1, 1, 1},
    },
    {
        {4548, "Quartos exceto empregada", 4252, Kind::Number, 30, 5, 0},
        {4567, "Vagas cobertas - livres ou independentes", 4252, Kind::Number, 24, 5, 0},
        {4546, "Banheiros sociais", 4252, Kind::Number, 32, 5, 0},
        {4568, "Vagas cobertas - presas ou bloqueadas", 4252, Kind::Number, 25, 5, 0},
        {4545, "Banheiros privativos", 4252, Kind::Number, 31, 5, 0},
        {4569, "Vagas descobertas - livres ou independentes", 4252, Kind::Number, 26, 5, 0},
        {4547, "Lavabo", 4252, Kind::Number, 33, 5, 0},
        {4570, "Vagas descobertas - presas ou bloqueadas", 4252, Kind::Number, 27, 5, 0},
        {4551, "WC Empregada", 4252, Kind::Number, 34, 5, 0},
        {4572, "Estacionamentos cobertos disponíveis no condomínio", 4252, Kind::Number, 28, 5, 0},
        {4549, "Quarto de empregada", 4252, Kind::Number, 35, 5, 0},
        {4574, "Estacionamentos descobertos disponíveis no condomínio", 4252, Kind::Number, 29, 5, 0},
        {4550, "Varanda / Sacada", 4252, Kind::Number, 36, 5, 0},
        {4134, "Hidromassagem", 4253, Kind::Check, 41},
        {4135, "Lareira", 4253, Kind::Check, 39},
        {4115, "Churrasqueira", 4253, Kind::Check, 38},
        {4143, "Piscina", 4253, Kind::Check, 40},
        {4106, "Aquecimento solar", 4253, Kind::Check, 43},
        {4107, "Ar condicionado", 4253, Kind::Check, 42},
        {4108, "Armários embutidos", 4253, Kind::Check, 37},
        {4042, "Orientação de Face", 4259, Kind::ListPos, 44, 0, 0, "SELECT * FROM TabAux_Orientacao_Face ORDER BY Id", "Face"},
        {4086, "Vista Panorâmica", 4259, Kind::ListPos, 45, 0, 0, "SELECT * FROM TabAux_Vista_Panoramica ORDER BY Id", "Vista Panorâmica"},
        {4046, "Padrão de acabamento", 4258, Kind::ListId, 46, 0, 0, "SELECT * FROM TabAux_Padrao_Acabamentos WHERE [TpImovel] = 1 ORDER BY Id", "Padrão Acabamentos"},
        {4009, "Estado de conservação", 4258, Kind::ListId, 47, 0, 0, "SELECT * FROM TabAux_Estado_Conservacao WHERE [TpImovel] = 1 ORDER BY Id", "Estado de Conservação"},
        {4055, "Posição no prédio", 4259, Kind::ListPos, 21, 0, 0, "SELECT * FROM TabAux_Posicao_Edificacao ORDER BY Id", "Posição"},
    }};

// Warehouse columns 5 to 33 except 17, which has no control here. Both selectAll and selectFirst
// are off, so the table asks for focus on 4423 without selecting its text. Control ids such as
// 4423 or 4047 recur on other pages; that works because each page keeps its own map of editors,
// but within one page an id must be unique. The shown column must be spelled as the lookup table
// has it, with an underscore in Tipo_Via and a space in Tipo Piso.
const PageDef kPaginaArmazens4 = {
    525, "&Bloco / Prédio e Unidade", 4423, false,
    {
        {4213, "Bloco/Prédio", 0, 0, 2, 1, 2},
        {kNoFrame, nullptr, 0, 1, 1, 1, 1},
        {4224, "Equipamentos do Bloco / Prédio", 1, 1, 1, 1, 2},
        {kNoFrame2, nullptr, 2, 0, 1, 1, 1},
        {4246, "Unidade", 2, 1, 1, 1, 1},
    },
    {
        {4085, "Tipo de galpão", kNoFrame, Kind::ListPos, 19, 0, 0, "SELECT * FROM TabAux_Tipo_Galpao ORDER BY Id", "Tipo_Imovel"},
        {4080, "Tipo de via", kNoFrame, Kind::ListPos, 20, 0, 0, "SELECT * FROM TabAux_Tipo_Via ORDER BY Id", "Tipo_Via"},
        {4079, "Tipo de estrutura", kNoFrame, Kind::ListPos, 21, 0, 0, "SELECT * FROM TabAux_Tipo_Estrutura ORDER BY Id", "Tipo_Estrutura"},
        {4073, "Tipo de cobertura", kNoFrame, Kind::ListPos, 22, 0, 0, "SELECT * FROM TabAux_Tipo_Cobertura ORDER BY Id", "Tipo Cobertura"},
        {4087, "Tipo piso", kNoFrame, Kind::ListPos, 24, 0, 0, "SELECT * FROM TabAux_Tipo_Piso ORDER BY Id", "Tipo Piso"},
        {4058, "Fechamento lateral", kNoFrame, Kind::ListPos, 26, 0, 0, "SELECT * FROM TabAux_Fechamento_Contorno ORDER BY Id", "Tipo Fechamento"},
        {4062, "Situação", kNoFrame, Kind::ListPos, 27, 0, 0, "SELECT * FROM TabAux_Situacao ORDER BY Id", "Situação"},
        {4055, "Posição", kNoFrame, Kind::ListPos, 28, 0, 0, "SELECT * FROM TabAux_Posicao_Edificacao ORDER BY Id", "Posição"},
        {4047, "Padrão de acabamentos", 4246, Kind::ListId, 8, 0, 0, "SELECT * FROM TabAux_Padrao_Acabamentos WHERE [TpImovel] = 9 ORDER BY Id", "Padrão Acabamentos"},
        {4017, "Estado de conservação", 4246, Kind::ListId, 9, 0, 0, "SELECT * FROM TabAux_Estado_Conservacao WHERE [TpImovel] = 9 ORDER BY Id", "Estado de Conservação"},
        {4423, "Número de pavimentos", 4213, Kind::Number, 5, 3, 0},
        {4459, "Quantidade de elevadores", 4213, Kind::Number, 6, 3, 0},
        {4403, "Idade real ou estimada", 4213, Kind::Number, 7, 6, 2},
        {4371, "Altura do portão", 4213, Kind::Number, 10, 6, 2},
        {4412, "Área do lote", 4213, Kind::Number, 11, 6, 2},
        {4358, "Área de escritório", 4213, Kind::Number, 12, 6, 2},
        {4410, "Área de vestiário", 4213, Kind::Number, 13, 6, 2},
        {4351, "Área total coberta", 4213, Kind::Number, 14, 6, 2},
        {1116, "Área de armazenagem", 4213, Kind::Number, 15, 6, 2},
        {1115, "Área de WC's", 4213, Kind::Number, 16, 6, 2},
        {4405, "Área de estacionamento", 4213, Kind::Number, 18, 6, 2},
        {4406, "Tonelagem", 4213, Kind::Number, 25, 6, 2},
        {4408, "Pé direito", 4213, Kind::Number, 29, 6, 2},
        {4093, "Laje", kNoFrame2, Kind::Check, 23},
        {4112, "Cantina/Bar", 4224, Kind::Check, 30},
        {4141, "Gerador energia", 4224, Kind::Check, 31},
        {4102, "Entrada carreta", 4224, Kind::Check, 32},
        {4104, "Entrada de Baú", 4224, Kind::Check, 33},
    }};

// Office columns 6 to 36. The area fields pass nullptr, nullptr and {} only to reach the unit, the
// last member of FieldDef, since the initialisers go by position; leaving one out would put the
// unit text in the wrong member. The last four lists run backwards, from column 35 down to 32:
// conservation of building and unit, then finish of building and unit. Their labels repeat, so on
// the page the frame title tells them apart. Their filter is fixed at TpImovel 5.
const PageDef kPaginaEscritorios4 = {
    3502, "&Unidade", 4565, false,
    {
        {4255, " Vagas p/ clientes ", 0, 0, 1, 1, 2},
        {4250, " Áreas ", 1, 0, 1, 1, 1},
        {kNoFrame, nullptr, 2, 0, 1, 1, 1},
        {4260, "Quantidades ", 0, 1, 1, 1, 2},
        {4225, " Equipamentos ", 1, 1, 2, 1, 3},
        {4254, " Estado de conservação ", 3, 0, 1, 1, 2},
        {4256, " Padrão dos Acabamentos ", 3, 1, 1, 1, 2},
    },
    {
        {4565, "Cobertas livre", 4255, Kind::Number, 6, 5, 0},
        {4566, "Cobertas presa", 4255, Kind::Number, 7, 5, 0},
        {4562, "Descobertas", 4255, Kind::Number, 8, 5, 0},
        {4563, "Disponivel", 4255, Kind::Number, 9, 5, 0},
        {4358, "Escritório", 4250, Kind::Number, 10, 6, 2, nullptr, nullptr, {}, " m² (*)"},
        {4385, "Varandas", 4250, Kind::Number, 11, 6, 2, nullptr, nullptr, {}, " m² (*)"},
        {4365, "Garagens", 4250, Kind::Number, 12, 6, 2, nullptr, nullptr, {}, " m² (*)"},
        {4529, "Idade estimada (anos)", kNoFrame, Kind::Number, 36, 4, 0},
        {4466, "Salas", 4260, Kind::Number, 13, 4, 0},
        {4467, "Sanitários", 4260, Kind::Number, 14, 4, 0},
        {4457, "Copas/Cozinhas", 4260, Kind::Number, 15, 4, 0},
        {4474, "Varandas", 4260, Kind::Number, 16, 4, 0},
        {4107, "Ar Condicionado", 4225, Kind::Check, 17},
        {4103, "Alarme de incêndio", 4225, Kind::Check, 18},
        {4156, "Rede lógica", 4225, Kind::Check, 19},
        {4157, "Rede Piso", 4225, Kind::Check, 20},
        {4159, "Sala de reuniões", 4225, Kind::Check, 21},
        {4132, "Grupo Gerador", 4225, Kind::Check, 22},
        {4124, "Escadas rolantes", 4225, Kind::Check, 23},
        {4118, "Elevador privativo", 4225, Kind::Check, 24},
        {4161, "Sanitários p/ Clientes", 4225, Kind::Check, 25},
        {4144, "Piso elevado", 4225, Kind::Check, 26},
        {4167, "Sprinklers", 4225, Kind::Check, 27},
        {4122, "Escada enclausarada", 4225, Kind::Check, 28},
        {4116, "Circuito interno TV", 4225, Kind::Check, 29},
        {4165, "Sistema de alarme", 4225, Kind::Check, 30},
        {4147, "Porta giratória", 4225, Kind::Check, 31},
        {4017, "Prédio", 4254, Kind::ListId, 35, 0, 0, "SELECT * FROM TabAux_Estado_Conservacao WHERE [TpImovel] = 5 ORDER BY Id", "Estado de Conservação"},
        {4018, "Unidade", 4254, Kind::ListId, 34, 0, 0, "SELECT * FROM TabAux_Estado_Conservacao WHERE [TpImovel] = 5 ORDER BY Id", "Estado de Conservação"},
        {4047, "Prédio", 4256, Kind::ListId, 33, 0, 0, "SELECT * FROM TabAux_Padrao_Acabamentos WHERE [TpImovel] = 5 ORDER BY Id", "Padrão Acabamentos"},
        {4049, "Unidade", 4256, Kind::ListId, 32, 0, 0, "SELECT * FROM TabAux_Padrao_Acabamentos WHERE [TpImovel] = 5 ORDER BY Id", "Padrão Acabamentos"},
    }};

// Garage columns 6 to 20. The focus goes to a list, so there is no typed text to select and
// selectAll is off. All three lists store row Ids, so their sort order can change without touching
// saved records. The unit slot also carries short hints, such as the one saying that the floor
// level is measured from the street.
const PageDef kPaginaGaragens4 = {
    3508, "&Unidade", 4031, false,
    {
        {kNoFrame, nullptr, 0, 0, 1, 2, 2},
        {4225, " Equipamentos ", 1, 0, 1, 1, 2},
        {4250, " Áreas / Inf. Complementares", 1, 1, 1, 1, 1},
    },
    {
        {4031, "Inserção", kNoFrame, Kind::ListId, 7, 0, 0, "SELECT * FROM TabAux_Insercao_Unidade WHERE [TpImovel] = 8 ORDER BY Id", "Inserção"},
        {4036, "Manobras", kNoFrame, Kind::ListId, 8, 0, 0, "SELECT * FROM TabAux_Manobras ORDER BY Id", "Condições Manobra"},
        {4077, "Tipo pavimento", kNoFrame, Kind::ListId, 13, 0, 0, "SELECT * FROM TabAux_Tipo_Pavimento ORDER BY Id", "Pavimento"},
        {4089, "Acesso complicado à vaga", kNoFrame, Kind::Check, 6},
        {4205, "Serviços de vigia", 4225, Kind::Check, 10},
        {4208, "Uso manobristas", 4225, Kind::Check, 9},
        {4091, "Cameras de segurança", 4225, Kind::Check, 11},
        {4197, "Portão eletrônico", 4225, Kind::Check, 12},
        {1110, "Elevador de acesso ao estacionamento", 4225, Kind::Check, 17},
        {1111, "Elevador de carros", 4225, Kind::Check, 18},
        {4149, "Portão privativo para acesso", 4225, Kind::Check, 19},
        {4148, "Portão com comandos à distância", 4225, Kind::Check, 20},
        {1112, "Privativa", 4250, Kind::Number, 14, 6, 2, nullptr, nullptr, {}, " m² (*)"},
        {1113, "Nível do piso", 4250, Kind::Number, 15, 6, 2, nullptr, nullptr, {}, "(em relação à rua)"},
        {4403, "Idade estimada", 4250, Kind::Number, 16, 6, 2, nullptr, nullptr, {}, "(anos)"},
    }};

// Searches the pages known here first, then those registered at run time, and returns an empty
// string when neither gives a name. The ordinal must count columns as the page tables do, or the
// message would name a neighbouring field.
QString FormFieldName(const QString& table, int ordinal)
{
    // Built once, on the first call, and holding only addresses of the page tables. Those tables
    // contain vectors filled at program start, so a call from another global's constructor could
    // meet a page still empty. Keys must be lower case, because the lookup lowers the name it is
    // given: a key with a capital would never match. The key is the database table, not the page's
    // name: tab_casas uses the Moradias pages and tab_terrenos the Lotes page.
    static const std::map<QString, std::vector<const PageDef*>> pages = {
        {QStringLiteral("tabaux_endereco"), {&kPaginaEndereco}},
        {QStringLiteral("tabaux_evento"), {&kPaginaEvento}},
        {QStringLiteral("tabaux_condominio"), {&kPaginaCondominio}},
        {QStringLiteral("tabaux_vistoria"), {&kPaginaVistoria}},
        {QStringLiteral("tab_apartamentos"), {&kPaginaApartamentos4, &kPaginaApartamentos5}},
        {QStringLiteral("tab_casas"), {&kPaginaMoradias4, &kPaginaMoradias5}},
        {QStringLiteral("tab_terrenos"), {&kPaginaLotes4}},
        {QStringLiteral("tab_lojas"), {&kPaginaLojas4}},
        {QStringLiteral("tab_escritorios"), {&kPaginaEscritorios4}},
        {QStringLiteral("tab_glebas"), {&kPaginaGlebas4}},
        {QStringLiteral("tab_imoveis_rurais"), {&kPaginaImoveisRurais4}},
        {QStringLiteral("tab_garagens"), {&kPaginaGaragens4}},
        {QStringLiteral("tab_armazens"), {&kPaginaArmazens4}},
        {QStringLiteral("tab_sitios_historicos"), {&kPaginaSitiosHistoricos4, &kPaginaSitiosHistoricos5}},
    };
    // Lowering the name makes the match independent of case: "Tab_Lojas" finds tab_lojas.
    const auto it = pages.find(table.toLower());
    // Pages are searched in the order listed, and the first field with the ordinal and a name
    // wins. For tab_apartamentos and 21, the first page has no such ordinal, and the last entry of
    // the second gives "Posição no prédio".
    if (it != pages.end())
        for (const PageDef* page : it->second)
            for (const FieldDef& f : page->fields)
                if (f.ordinal == ordinal) {
                    // A field without a label takes its frame's title, as column 9 of
                    // tabaux_vistoria does. If both are missing the search goes on, so an unnamed
                    // field does not hide a name found later.
                    const QString name = FieldName(*page, f);
                    if (!name.isEmpty())
                        return name;
                }
    // Reached for an unknown table and also for a known table whose pages lack the column, such as
    // 17 of tab_armazens. The name is passed on as received, not in lower case.
    return RegisteredFieldName(table, ordinal);
}

} // namespace forms
