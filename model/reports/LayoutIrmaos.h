// Where every field of the sibling products' model files lives (Bravel "*.bvr", read; Melkon
// "*.mlk", read and written; Tordivex "*.tdx", written): a fixed header followed by fixed-size
// data-row records and then projection records, the counts in the header. Offsets count bytes
// from the start of the header or of a record; numbers are little-endian (int32, IEEE double);
// texts are Windows-1252 in fixed-width fields, ended by a zero byte when shorter than the field.
// The exports (ExportarIrmaos.cpp), the conversion (ConversaoModelo.cpp) and the file access
// (ArquivosIrmaos.cpp) take their offsets from these tables alone.
#pragma once

#include <array>
#include <span>
#include <string_view>

namespace irmaos {

enum class Formato { Bravel, Melkon, Tordivex };

inline constexpr int kInteiro = 4, kReal = 8;

// A text field: its offset, the most bytes written into it and the bytes read from it (up to
// the first zero byte). A repeated field (a variable's name) repeats every `largura` bytes.
struct Campo {
    int offset = -1;
    int limite = 0;
    int largura = 0;
};

// A number every written file carries at a fixed offset of its header.
struct Fixo {
    enum Tipo { Byte, I16, I32, F64 } tipo;
    int offset;
    double valor;
};

// The head of every file: the product's tag (its version digits at fixed places) and the
// product's code.
namespace assinatura {
inline constexpr Campo kTag{0, 12, 12};
inline constexpr Campo kCodigo{12, 5, 6};
inline constexpr int kBytes = kCodigo.offset + kCodigo.largura;  // read to recognise a file
inline constexpr int kVersao = 7, kPontoVersao = 8, kSubversao = 9;  // "Melkon 1.92": '1', '.', '9'
inline constexpr std::string_view kPrefixoMelkon = "Melkon", kPrefixoBravel = "Bravel";
inline constexpr std::string_view kCodigoMelkon = "09664", kCodigoBravel = "09663";
// A damaged Bravel file starts with this marker and a zero byte.
inline constexpr std::string_view kBravelDanificado = "HEADERTS-Bravel";
}  // namespace assinatura

// The regression options of the header, from the layout's `opcoes` offset.
namespace opcoes {
enum : int { Metodo = 0, Reserva2 = 4, Reserva1 = 9, Reserva3 = 10, SeleMod = 11, Transformacoes = 12, MQ_MV = 22 };
inline constexpr int kTransformacoes = MQ_MV - Transformacoes;  // a flag byte each
}  // namespace opcoes

// The rows of the normality table: the three normality percentages of each listed model.
inline constexpr int kNormalidade = 3;

// The selected model's fitting method, when the header holds one: 0 to kMetodoMaximo, else -1.
inline constexpr int kMetodoMaximo = 40;

// The record texts a conversion turns into text variables, in field order.
inline constexpr std::array kNomesTextos = {L"Endereço", L"Complemento", L"Bairro", L"Informante", L"Telefone"};
inline constexpr int kTextosProjecao = 3;
// A projection record holds a slot for each variable and three more, each with its two colours.
inline constexpr int kSlotsExtraProjecao = 3;

// Numbers the exports write into every header, the same in both written formats.
inline constexpr Fixo kFixosComuns[] = {{Fixo::I32, 1068, 1700}, {Fixo::I32, 1072, 1440}, {Fixo::I32, 1076, 1700},
                                        {Fixo::I32, 1080, 1440}, {Fixo::I16, 1092, 257},  {Fixo::Byte, 1094, 0}};
// The int32 runs the exports write at `grupo1` and `grupo2`, and the number each variable
// carries at `constanteA` and `constanteB`.
inline constexpr int kGrupo1[] = {2552, 1985, 1134, 1134, 1134, 1985};
inline constexpr int kGrupo2[] = {2552, 1985, 1134, 1134, 1134};
inline constexpr int kConstanteVariavel = 1134;

// The numbers each written format carries besides.
inline constexpr Fixo kFixosMelkon[] = {{Fixo::I32, 275088, 0},  {Fixo::I32, 275104, 2},     {Fixo::I32, 275112, 300},
                                        {Fixo::I32, 275120, 1},  {Fixo::F64, 275128, 0.001}, {Fixo::F64, 275144, 0.01}};
inline constexpr Fixo kFixosTordivex[] = {
    {Fixo::I32, 408728, 500},  {Fixo::I32, 408732, 1},     {Fixo::I16, 408736, 257}, {Fixo::F64, 409256, 0.5},
    {Fixo::F64, 409264, 0.0001}, {Fixo::F64, 410288, -1.0}, {Fixo::F64, 410296, 1.0}, {Fixo::I32, 410416, 30},
    {Fixo::F64, 410424, -1.0}};

// One format's offsets; -1 where the format has no such field. The per-variable arrays hold
// `variaveis` entries; the per-model tables hold a row of `modelos` entries per variable (or per
// statistic), the models along the row.
struct Layout {
    Formato formato;
    int cabecalho, registro, registroProj;  // sizes: the header and the two records (0: none)
    int variaveis;
    int modelos = 100;
    // The constant texts the exports write, and the other fixed numbers.
    std::string_view tag, codigo, edicao, titulo;
    Campo campoEdicao, campoTitulo;
    std::span<const Fixo> fixos;
    // Identification and protection.
    Campo nome, autor, descricao, data;
    int tipologia;
    Campo senha;
    int protegido, tipoSenha;
    // Per variable: the texts, then an int32 each.
    Campo nomeVar, descricaoVar;
    int crescimento, classificacao, decimais, continua, habilitada;
    int constanteA, grupo1, vinculada, unitario, constanteB, grupo2;  // the dependent's link among them
    // Counts and flags.
    int calculado, ne, neSelec, nvNum, nd, ndConsid, nProj, dependente, validacao, metodo;
    // Per-model tables: int32 rows (transformation codes by variable, the three normality
    // percentages, the outliers) and double rows (the rest).
    int transformacao, distribuicao, outliers;
    int t, coef, correlReg, correlEst, dw, dpReg, dpEst, sig, f, sigModelo, elasticidade;
    bool dwLinhaUnica;  // Bravel keeps one row of the selected-model statistic
    int opcoes;
    // Data-row record: a double per variable, then one per listed model (its residual).
    int rValores, rResiduo;
    int textos;  // the record texts the format fills, of rTexto
    Campo rTexto[6];
    int rZeroForcado[4];  // Bravel: the byte set to 0 before each text is taken
    int rExcluida, rCorA, rCorB, rFlags, rTipo;  // the colours an int32 per variable
    // Projection record: a double per slot, its texts, an int32 colour pair per slot.
    int pValores;
    Campo pTexto[kTextosProjecao];
    int pCorA, pCorB;

    // The offset of entry `i` of a per-variable (or per-model) array.
    static constexpr int Inteiro(int base, int i) { return base < 0 ? -1 : base + kInteiro * i; }
    static constexpr int Real(int base, int i) { return base < 0 ? -1 : base + kReal * i; }
    // Entry `i` of a repeated text field.
    static constexpr Campo Repetido(const Campo& c, int i)
    {
        return {c.offset < 0 ? -1 : c.offset + c.largura * i, c.limite, c.largura};
    }
    // The offset of a per-model table's cell.
    constexpr int CelulaInteira(int base, int linha, int modelo) const
    {
        return base < 0 ? -1 : base + kInteiro * (modelos * linha + modelo);
    }
    constexpr int CelulaReal(int base, int linha, int modelo) const
    {
        return base < 0 ? -1 : base + kReal * (modelos * linha + modelo);
    }
};

inline constexpr Layout kBravel{
    .formato = Formato::Bravel,
    .cabecalho = 144576, .registro = 1880, .registroProj = 0, .variaveis = 30,
    .tag = {}, .codigo = assinatura::kCodigoBravel, .edicao = {}, .titulo = {},
    .campoEdicao = {}, .campoTitulo = {}, .fixos = {},
    .nome = {20, 50, 51}, .autor = {71, 30, 31}, .descricao = {102, 200, 201}, .data = {303, 12, 13},
    .tipologia = 316,
    .senha = {1048, 12, 12}, .protegido = 1061, .tipoSenha = 1064,
    .nomeVar = {1072, 30, 31}, .descricaoVar = {2002, 600, 601},
    .crescimento = 20368, .classificacao = 20488, .decimais = 20728, .continua = -1, .habilitada = 33012,
    .constanteA = -1, .grupo1 = -1, .vinculada = 20976, .unitario = 20980, .constanteB = -1, .grupo2 = -1,
    .calculado = 20984, .ne = 32988, .neSelec = 32992, .nvNum = 32996, .nd = 33000, .ndConsid = -1, .nProj = -1,
    .dependente = 33008, .validacao = -1, .metodo = 34732,
    .transformacao = 20988, .distribuicao = 33132, .outliers = 34332,
    .t = 34736, .coef = 58736, .correlReg = 82736, .correlEst = 83536, .dw = 84336, .dpReg = 85136,
    .dpEst = 85936, .sig = 86736, .f = 110736, .sigModelo = 111536, .elasticidade = 112368,
    .dwLinhaUnica = true,
    .opcoes = 136368,
    .rValores = 0, .rResiduo = 240,
    .textos = 4,
    .rTexto = {{1040, 50, 51}, {1142, 50, 51}, {1091, 25, 26}, {1168, 50, 51}, {}, {}},
    .rZeroForcado = {1090, 1192, 1116, 1218},
    .rExcluida = 1230, .rCorA = -1, .rCorB = -1, .rFlags = -1, .rTipo = -1,
    .pValores = -1, .pTexto = {}, .pCorA = -1, .pCorB = -1};

inline constexpr Layout kMelkon{
    .formato = Formato::Melkon,
    .cabecalho = 353072, .registro = 2056, .registroProj = 1264, .variaveis = 40,
    .tag = "Melkon 1.92", .codigo = assinatura::kCodigoMelkon, .edicao = "Melkon Windows 1.92",
    .titulo = "Regressão Linear e Redes Neurais",
    .campoEdicao = {664, 100, 101}, .campoTitulo = {765, 100, 101}, .fixos = kFixosMelkon,
    .nome = {20, 80, 81}, .autor = {101, 50, 51}, .descricao = {152, 200, 201}, .data = {353, 11, 11},
    .tipologia = 364,
    .senha = {1096, 12, 12}, .protegido = 1109, .tipoSenha = 1112,
    .nomeVar = {1120, 30, 31}, .descricaoVar = {2360, 600, 601},
    .crescimento = 27080, .classificacao = 27240, .decimais = 27560, .continua = 210864, .habilitada = 44136,
    .constanteA = 27720, .grupo1 = 27880, .vinculada = 27904, .unitario = 27908, .constanteB = 27912, .grupo2 = 28080,
    .calculado = 28104, .ne = 44108, .neSelec = 44112, .nvNum = 44116, .nd = 44120, .ndConsid = 44124,
    .nProj = 44128, .dependente = 44132, .validacao = 211056, .metodo = 45896,
    .transformacao = 28108, .distribuicao = 44296, .outliers = 45496,
    .t = 45904, .coef = 77904, .correlReg = 109904, .correlEst = 110704, .dw = 111504, .dpReg = 143504,
    .dpEst = 144304, .sig = 145104, .f = 177104, .sigModelo = 177904, .elasticidade = 178704,
    .dwLinhaUnica = false,
    .opcoes = 274744,
    .rValores = 0, .rResiduo = 320,
    .textos = 5,
    .rTexto = {{1120, 50, 51}, {1171, 50, 51}, {1222, 30, 31}, {1253, 50, 51}, {1304, 30, 31}, {1335, 10, 11}},
    .rZeroForcado = {-1, -1, -1, -1},
    .rExcluida = 1346, .rCorA = 1452, .rCorB = 1612, .rFlags = 1772, .rTipo = 1892,
    .pValores = 0, .pTexto = {{344, 50, 51}, {395, 50, 51}, {446, 30, 31}}, .pCorA = 616, .pCorB = 788};

inline constexpr Layout kTordivex{
    .formato = Formato::Tordivex,
    .cabecalho = 583248, .registro = 2512, .registroProj = 1728, .variaveis = 60,
    .tag = "Tordivex 155", .codigo = assinatura::kCodigoMelkon, .edicao = "Tordivex Windows 1.60",
    .titulo = "Quinderasto",
    .campoEdicao = {664, 100, 101}, .campoTitulo = {765, 100, 101}, .fixos = kFixosTordivex,
    .nome = {20, 80, 81}, .autor = {101, 50, 51}, .descricao = {152, 200, 201}, .data = {353, 11, 11},
    .tipologia = 364,
    .senha = {1096, 12, 12}, .protegido = 1109, .tipoSenha = 1112,
    .nomeVar = {1120, 30, 31}, .descricaoVar = {2980, 600, 601},
    .crescimento = 40060, .classificacao = 40300, .decimais = 40780, .continua = -1, .habilitada = 65592,
    .constanteA = 41020, .grupo1 = 41260, .vinculada = 41284, .unitario = 41288, .constanteB = 41292, .grupo2 = 41540,
    .calculado = 41560, .ne = 65564, .neSelec = 65568, .nvNum = 65572, .nd = 65576, .ndConsid = 65580,
    .nProj = 65584, .dependente = 65588, .validacao = 408240, .metodo = 67432,
    .transformacao = 41564, .distribuicao = 65832, .outliers = 67032,
    .t = 67440, .coef = 115440, .correlReg = 163440, .correlEst = 164240, .dw = 165040, .dpReg = 213040,
    .dpEst = 213840, .sig = 214640, .f = 262640, .sigModelo = 263440, .elasticidade = 264240,
    .dwLinhaUnica = false,
    .opcoes = 408280,
    .rValores = 0, .rResiduo = 480,
    .textos = 5,
    .rTexto = {{1280, 50, 51}, {1331, 50, 51}, {1382, 30, 31}, {1413, 50, 51}, {1464, 30, 31}, {1495, 10, 11}},
    .rZeroForcado = {-1, -1, -1, -1},
    .rExcluida = 1506, .rCorA = 1612, .rCorB = 1852, .rFlags = 2092, .rTipo = 2272,
    .pValores = 0, .pTexto = {{504, 50, 51}, {555, 50, 51}, {606, 30, 31}}, .pCorA = 776, .pCorB = 1028};

constexpr const Layout& LayoutDe(Formato f)
{
    return f == Formato::Bravel ? kBravel : f == Formato::Melkon ? kMelkon : kTordivex;
}

}  // namespace irmaos
