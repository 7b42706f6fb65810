// The model report workbook: eight sheets written through the spreadsheet engine in one pass,
// then opened with the desktop's program. The workbook is written to a temporary file and
// renamed over the target by the engine, so a failure keeps the old file.

#include "GrauFundamentacao.h"
#include "LeituraResultados.h"

#include "framework/Dialog.h"
#include "framework/Launcher.h"
#include "framework/ProgressDialog.h"
#include "framework/ProgramFolder.h"
#include "model/CopiaModelo.h"
#include "model/DadosModelo.h"
#include "model/Estatistica.h"
#include "model/ListaVariaveis.h"
#include "model/Modelo.h"
#include "model/Transformacoes.h"
#include "model/fit/Alavancagem.h"
#include "model/views/ProjecaoRL.h"
#include "framework/StringTable.h"
#include "platform/spreadsheet/Spreadsheet.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QString>

#include <algorithm>
#include <cmath>
#include <tuple>
#include <cstdio>
#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Model texts are wide strings, while the sheets and the exceptions thrown here take UTF-8, so
// model names, descriptions and catalogue texts pass through this conversion on their way out.
std::string u8(const std::wstring& w)
{
    return QString::fromStdWString(w).toStdString();
}

// printf-style number texts carry a decimal comma, as the report's exponent texts are read in the
// Portuguese locale.
std::string comVirgula(const char* formato, double v)
{
    // snprintf cuts the text at the buffer's size and still ends it, so a very long number is
    // shortened rather than written past the end. The format "y^%3.2f" with 0.5 gives "y^0.50",
    // and the replacement below turns it into "y^0,50".
    char buf[64];
    std::snprintf(buf, sizeof buf, formato, v);
    std::string s(buf);
    std::replace(s.begin(), s.end(), '.', ',');
    return s;
}

// Builds cell and range references. The two unused arguments default to 0 and are ignored by
// formats with fewer "%i" marks, so one helper serves both "C%i:C%i" and the three-number residual
// formula.
std::string formatar(const char* formato, int a, int b = 0, int c = 0)
{
    char buf[96];
    std::snprintf(buf, sizeof buf, formato, a, b, c);
    return buf;
}

// A name list of the string table: "a | b | c | "; a name after the last separator is not taken.
std::vector<std::string> listaNomes(const QString& texto)
{
    std::vector<std::string> nomes;
    QString resto = texto;
    for (int p = resto.indexOf(u'|'); p >= 0; p = resto.indexOf(u'|')) {
        // The separator is a bar with a space on both sides. In "a | b | " the first bar is at 2,
        // so left(1) keeps "a" and removing 4 characters leaves "b | ". The max keeps the length
        // from going negative when the bar is the first character, which gives an empty name.
        nomes.push_back(resto.left(std::max(0, p - 1)).toStdString());
        resto.remove(0, p + 2);
    }
    return nomes;
}

std::string nomeNaLista(const std::vector<std::string>& lista, int codigo)
{
    // Codes count from 1 and the list from 0, so code 1 is the first name. A code of 0 or past the
    // end gives an empty text, and the cell is written blank instead of reading outside the list.
    return codigo >= 1 && codigo <= int(lista.size()) ? lista[size_t(codigo - 1)] : std::string();
}

// The text of a catalogue code; empty for a code the catalogue does not hold.
std::string textoCatalogo(const std::vector<CListaVariaveis::CEntradaLista>& lista, int codigo)
{
    for (const auto& e : lista)
        if (e.Codigo == codigo)
            return u8(e.Nome);
    return {};
}

// Both tables are indexed directly by transformation code, 1 to 7, with an unused slot 0. They
// must keep the same order and length, because textoTransformacao applies one range check to both.
const char* const kNomesIndependente[] = {"", "x", "1/x", "ln(x)", "x²", "x½", "1/x²", "1/x½"};
const char* const kNomesDependente[] = {"", "y", "1/y", "ln(y)", "y²", "y½", "1/y²", "1/y½"};

// Codes 1 to 7 are named from the tables, so code 3 is "ln(y)" for the dependent and "ln(x)" for
// an independent. A code above 7 gives an empty text. The exponent counts only for codes up to 0,
// where 2 gives "x^2,00".
std::string textoTransformacao(int codigo, double expoente, bool dependente)
{
    // Any code up to 0 is a power; an exponent that is no number cannot be written as one.
    if (codigo <= 0)
        return std::isfinite(expoente) ? comVirgula(dependente ? "y^%3.2f" : "x^%3.2f", expoente) : "Erro";
    if (codigo > 7)
        return {};
    return dependente ? kNomesDependente[codigo] : kNomesIndependente[codigo];
}

// A style's settings before the engine's object exists. A value of -1, or a null format, means
// "not set", and criar then makes no call for it. The colours of border and fill are long so that
// -1 stays distinct from black, which is 0. Designated initialisers must list the fields in this
// order.
struct EstiloDef {
    double tamanho = 11;
    bool negrito = false;
    std::uint32_t cor = 0;
    bool sublinhado = false;
    int h = -1;
    int v = -1;
    bool quebra = false;
    int bordas = 0;  // 1 top, 2 bottom, 4 left, 8 right
    long corBorda = -1;
    long fundo = -1;
    const char* formato = nullptr;
};

// The bits of EstiloDef::bordas, which can be joined: T | B | L is 7 and leaves out the right
// side. criar tests them by position, so these values and its array of sides must stay in the same
// order.
enum { T = 1, B = 2, L = 4, R = 8, TODAS = 15 };

// "Cancelar" of the report's progress window: the workbook is left unwritten.
struct Interrompido {};

// Writes one workbook from one calculated or uncalculated model. The steps share state through the
// members, so an instance is meant for a single Escrever call and the steps run in the order
// listed there.
class Relatorio {
public:
    // The model is dereferenced here, so dados.Modelo must not be null. The object keeps
    // references to the data, the model and its results, which must outlive it. The engine may be
    // null, since Escrever tests it, and a null progress reporter simply means no bar and no
    // cancelling.
    Relatorio(CDadosModelo& dados, ISpreadsheetEngine* engine, const std::string& path,
              fw::ProgressReporter* progresso)
        : d(dados), m(*dados.Modelo), r(m.Resultados), motor(engine), caminho(path), progresso(progresso)
    {
    }

    void Escrever();

private:
    CDadosModelo& d;
    CModelo& m;
    const CModeloResultados& r;
    ISpreadsheetEngine* motor;
    std::string caminho;
    fw::ProgressReporter* progresso;
    int feitos = 0;

    // One piece written (a sheet, a row of a table): the bar moves and a stop ends the report.
    void avancar()
    {
        if (!progresso)
            return;
        // The stop is noticed here, between pieces of work. The exception unwinds through Escrever
        // before it reaches wb->Close(), which is how a cancelled report stays unwritten.
        progresso->setValue(++feitos);
        if (progresso->stopRequested())
            throw Interrompido();
    }

    // Declared before the sheets and styles, so it is destroyed after them: members are released
    // in the reverse of their declaration order.
    SpreadsheetWorkbookPtr wb;
    SpreadsheetWorksheetPtr wsModelo, wsResultados, wsVariaveis, wsDados, wsResiduos, wsAderencia, wsEstimativas;

    // Nv and Nd count the model's variables and rows, disabled and excluded ones too, while
    // NvConsid and NdConsid count those used by the regression, the dependent among the variables.
    // The last three stay at -1 or 0 until a calculated model is found, so results must be read
    // only under calc.
    int Nv = 0, NvConsid = 0, Nd = 0, NdConsid = 0, NdProj = 0, NeSelec = 0, VarDep = -1, DepEn = -1;
    // True when the model has results. Without it the sheets still exist, but the figures, charts
    // and projections are left out.
    bool calc = false;
    // The estimates in the dependent's transformed scale, one per considered row. folhaResiduos
    // fills it and both charts and the adherence sheet read it afterwards; while it is empty those
    // steps skip their content.
    Eigen::VectorXd estimativas;
    // Why the figures over the residual variance have no value (it is 0 or has none): their cells
    // stay empty and this text says why. Empty when they have.
    std::string motivo;

    SpreadsheetStylePtr base, descricao, titulo, rotuloDescricao, valorTexto, linhaTabela, nomeVariavel, cabecalho,
        cabecalhoCentrado, cabecalhoCinza, destaque, valorCentrado, valorCinza, tabelaAnova, tituloTabela, rotulo,
        numeroResultado, numero, percentual, inteiro;

    // Turns a definition into an engine style, calling a setter for alignment, fill or format only
    // when that field is set. The style comes from the given sheet, but it is used by calling
    // Apply before the cells are written, and it goes on serving the writes that follow until
    // another style is applied.
    SpreadsheetStylePtr criar(ISpreadsheetWorksheet& ws, const EstiloDef& e, int corBordaPadrao = -1)
    {
        SpreadsheetStylePtr s = ws.CreateStyle();
        SpreadsheetFontPtr f = s->Font();
        f->SetName("Calibri");
        f->SetSize(e.tamanho);
        f->SetColor(e.cor);
        f->SetFamily(2);
        if (e.negrito)
            f->SetBold(true);
        if (e.sublinhado)
            f->SetUnderline(UnderlineSingle);
        if (e.h >= 0)
            s->SetHorizontalAlignment(e.h);
        if (e.v >= 0)
            s->SetVerticalAlignment(e.v);
        if (e.quebra)
            s->SetWrap(true);
        // Position i here answers to bit i of bordas: 1 is the top, 2 the bottom, 4 the left and 8
        // the right. Reordering this array would draw the wrong sides.
        const int lados[] = {BorderTop, BorderBottom, BorderLeft, BorderRight};
        for (int i = 0; i < 4; ++i)
            if (e.bordas & (1 << i)) {
                s->SetBorder(lados[i], LineThin);
                // The definition's own colour wins, then the caller's default. With neither, the
                // border gets a thin line and no colour call, so the engine's own choice stands.
                const long cor = e.corBorda >= 0 ? e.corBorda : corBordaPadrao;
                if (cor >= 0)
                    s->SetBorderColor(lados[i], std::uint32_t(cor));
            }
        if (e.fundo >= 0)
            s->SetPattern(PatternSolid, std::uint32_t(e.fundo));
        if (e.formato)
            s->SetNumberFormat(e.formato);
        return s;
    }

    static void colunas(ISpreadsheetWorksheet& ws, const char* faixa, double largura, ISpreadsheetStyle* estilo)
    {
        auto c = ws.Columns(faixa);
        c->SetWidth(largura);
        c->SetStyle(estilo);
    }
    static void mesclar(ISpreadsheetWorksheet& ws, const std::string& faixa) { ws.Range(faixa)->Merge(); }
    // A number that is not finite has no value to show: its cell stays empty (with its style),
    // never the text "Inf" or "NaN" in a column of numbers.
    static void real(ISpreadsheetWorksheet& ws, int linha, int coluna, double v)
    {
        if (std::isfinite(v))
            ws.PutReal(linha, coluna, v);
        else
            ws.PutText(linha, coluna, "");
    }

    void estilos();
    void folhaModelo();
    void folhaResultados();
    void folhaVariaveis();
    void folhaDados();
    void folhaResiduos();
    void graficoResiduos();
    void folhaAderencia();
    void folhaEstimativas();
    void folhaNBR();
    void linhaDados(ISpreadsheetWorksheet& ws, int linha, const Eigen::VectorXd& valores, const TextList& textos);
};

// Opens the workbook, creates the sheets, copies the counts and then runs the steps in order.
// Failures leave as exceptions, and ExportarExcel turns them into the message for the user.
void Relatorio::Escrever()
{
    if (!motor)
        throw std::runtime_error("o programa de planilhas não está disponível.");
    ISpreadsheetWorkbook* raw = nullptr;
    if (motor->TryCreate(caminho.c_str(), &raw) != SpreadsheetStatus::Ok || !raw)
        throw std::runtime_error(std::string("o arquivo não pôde ser aberto para gravação (") + motor->LastError() + ").");
    // The smart pointer takes over the raw pointer as it is, so from here on the workbook is
    // released on every way out, an exception included.
    wb = SpreadsheetWorkbookPtr::adopt(raw);
    wb->SetOption(5);
    auto folha = [&](const char* nome) {
        auto ws = wb->AddWorksheet(nome);
        ws->SetShowGridlines(false);
        return ws;
    };
    // Seven sheets are created before any is filled, because estilos makes its styles from
    // wsModelo. The eighth is added by folhaNBR at the end. The name "Modelo" is also used inside
    // the residual formulas, so renaming the sheet means changing them too.
    wsModelo = folha("Modelo");
    wsResultados = folha("Resultados");
    wsVariaveis = folha("Variáveis");
    wsDados = folha("Dados");
    wsResiduos = folha("Residuos");
    wsAderencia = folha("Aderência");
    wsEstimativas = folha("Estimativas");

    Nv = r.Nv;
    NvConsid = r.NvConsid;
    Nd = r.Nd;
    NdConsid = r.NdConsid;
    NdProj = r.NdProj;
    calc = r.Calculado != 0;
    if (calc) {
        NeSelec = r.NeSelec;
        VarDep = r.VarDep;
        DepEn = m.VarToEnabledIndex(VarDep);
        // Read with an explicit bounds test: a selected regression outside the matrix gives NaN,
        // which goes into the search for a reason below instead of an access outside the data.
        const double desvio = NeSelec >= 0 && NeSelec < r.DesvioPadraoReg.rows() && r.DesvioPadraoReg.cols() > 0
                                  ? r.DesvioPadraoReg(NeSelec, 0)
                                  : std::nan("");
        // The second argument is the number of independents, since NvConsid includes the
        // dependent. An empty text means that the figures over the residual variance can be shown.
        motivo = TextoIndefinicao(IndefinicaoVariancia(NdConsid, NvConsid - 1, desvio));
    }

    // The sheets, a step each, and every row of the four tables of rows.
    if (progresso)
        progresso->setRange(0, 9 + 3 * std::max(0, Nd) + std::max(0, NdProj));
    // The order matters. estilos must come first because the sheets apply its styles;
    // folhaResultados prepares the model matrix that folhaResiduos reads; and folhaResiduos fills
    // the estimates needed by graficoResiduos and folhaAderencia.
    for (void (Relatorio::*folha)() : {&Relatorio::estilos, &Relatorio::folhaModelo, &Relatorio::folhaResultados,
                                       &Relatorio::folhaVariaveis, &Relatorio::folhaDados, &Relatorio::folhaResiduos,
                                       &Relatorio::graficoResiduos, &Relatorio::folhaAderencia,
                                       &Relatorio::folhaEstimativas, &Relatorio::folhaNBR}) {
        (this->*folha)();
        avancar();
    }
    // Reached only when no step threw, so a failed or cancelled report does not get here.
    wb->Close();
}

// Creates the styles shared by the sheets, once for the whole workbook. The sheet passed to criar
// is just where they are made: the same objects are applied when writing to the other sheets.
// folhaNBR has its own set.
void Relatorio::estilos()
{
    ISpreadsheetWorksheet& ws = *wsModelo;
    base = criar(ws, {});
    descricao = criar(ws, {.h = HAlignJustify, .v = VAlignTop, .quebra = true});
    titulo = criar(ws, {.tamanho = 14, .negrito = true, .h = HAlignCenter});
    rotuloDescricao = criar(ws, {.sublinhado = true});
    valorTexto = criar(ws, {.v = VAlignCenter});
    linhaTabela = criar(ws, {.h = HAlignGeneral, .v = VAlignTop, .quebra = true, .bordas = TODAS, .corBorda = 0x4F81BD});
    nomeVariavel = criar(ws, {.negrito = true, .cor = 0x3F3F3F, .bordas = TODAS, .corBorda = 0x3F3F3F, .fundo = 0xF2F2F2});
    cabecalho = criar(ws, {.cor = 0xFFFFFF, .quebra = true, .fundo = 0x4F81BD});
    cabecalhoCentrado = criar(ws, {.cor = 0xFFFFFF, .h = HAlignCenter, .quebra = true, .fundo = 0x4F81BD});
    cabecalhoCinza = criar(ws, {.negrito = true, .cor = 0xFFFFFF, .h = HAlignCenter, .bordas = TODAS, .fundo = 0xA5A5A5});
    destaque = criar(ws, {.cor = 0x3F3F76, .bordas = T | B | L, .corBorda = 0x7F7F7F, .fundo = 0xFFCC99});
    valorCentrado = criar(ws, {.h = HAlignCenter, .bordas = TODAS});
    valorCinza = criar(ws, {.h = HAlignCenter, .bordas = TODAS, .fundo = 0xB7B7B7});
    tabelaAnova = criar(ws, {.bordas = TODAS, .fundo = 0xDADADA});
    tituloTabela = criar(ws, {.cor = 0x9C6500, .h = HAlignCenter, .bordas = TODAS, .fundo = 0xFFEB9C});
    rotulo = criar(ws, {.cor = 0xFFFFFF, .h = HAlignCenter, .v = VAlignCenter, .quebra = true, .bordas = TODAS,
                        .fundo = 0x4F81BD});
    numeroResultado = criar(ws, {.cor = 0x3F3F3F, .bordas = TODAS, .corBorda = 0x3F3F3F, .fundo = 0xF2F2F2,
                                 .formato = "###,###,###0.00"});
    numero = criar(ws, {.h = HAlignRight, .v = VAlignTop, .quebra = true, .bordas = TODAS, .corBorda = 0x4F81BD,
                        .formato = "###,###,###0.00"});
    percentual = criar(ws, {.h = HAlignRight, .v = VAlignTop, .quebra = true, .bordas = TODAS, .corBorda = 0x4F81BD,
                            .formato = "###,###,###0.00%"});
    inteiro = criar(ws, {.h = HAlignRight, .v = VAlignTop, .quebra = true, .bordas = TODAS, .corBorda = 0x4F81BD,
                         .formato = "###,###,###0"});
}

// Writes the model's identification and counts, then, for a calculated model, the summary figures
// of the selected regression. Rows are fixed, and the merged ranges near the top must follow the
// rows used by the calls below.
void Relatorio::folhaModelo()
{
    ISpreadsheetWorksheet& ws = *wsModelo;
    ws.SetDefaultRowHeight(15.0);
    for (auto [faixa, largura] : {std::pair{"A:A", 25.0}, {"B:B", 14.0}, {"D:D", 10.0}, {"E:E", 10.0}, {"F:F", 5.0},
                                  {"G:G", 4.0}, {"H:H", 5.0}})
        colunas(ws, faixa, largura, base.get());
    ws.Rows("1:1")->SetHeight(18);

    base->Apply();
    mesclar(ws, "R1C1:R1C7");
    valorCentrado->Apply();
    // The description spans rows 10 to 13 over seven columns, which is where its text is put
    // below. The counts in rows 15 to 17 take two columns each for the value.
    for (const char* f : {"R10C1:R13C7", "R15C2:R15C3", "R16C2:R16C3", "R17C2:R17C3"})
        mesclar(ws, f);
    if (calc)
        for (const char* f : {"R18C2:R18C3", "R20C2:R20C3", "R20C4:R20C5", "R21C2:R21C3", "R21C4:R21C5", "R22C2:R22C3",
                              "R22C4:R22C5", "R23C2:R23C3", "R23C4:R23C5", "R25C2:R25C5"})
            mesclar(ws, f);

    const CModeloInfo& id = m.Identificacao;
    const QString arquivoCatalogo = QDir(fw::ProgramFolder()).filePath(QStringLiteral("ListaVar.dat"));
    // Codes are turned into names by this catalogue. Only a file that exists and reports an error
    // stops the report; with no file at all the lookups go on, and a code that is not found leaves
    // its cell blank.
    CListaVariaveis catalogo(arquivoCatalogo.toStdString(), motor);
    // A catalogue that is there but could not be read (its reader refused by the system) would
    // leave the area and the typology out of the report in silence.
    if (!catalogo.Erro.empty() && QFileInfo::exists(arquivoCatalogo))
        throw std::runtime_error(u8(catalogo.Erro));

    titulo->Apply();
    ws.PutText(1, 1, "Modelo do Vantro");
    // Writes a label in column 1 and its value in column 2. The style is applied before each write
    // because the previous call left another one active.
    auto par = [&](int linha, const char* rotuloTexto, const std::string& valor) {
        base->Apply();
        ws.PutText(linha, 1, rotuloTexto);
        valorTexto->Apply();
        ws.PutText(linha, 2, valor);
    };
    par(3, "Autor:", u8(id.Autor));
    par(4, "Modelo:", u8(id.Nome));
    par(5, "Data de criação:", u8(id.DataCriacao));
    par(6, "Área de concentração:", textoCatalogo(catalogo.Areas, id.AreaConcentracao));
    par(7, "Tipologia em estudo:", textoCatalogo(catalogo.Tipologias, id.Tipologia));
    rotuloDescricao->Apply();
    ws.PutText(9, 1, "Descrição do modelo:");
    descricao->Apply();
    ws.PutText(10, 1, u8(id.Descricao));

    auto contagem = [&](int linha, const char* texto, int valor) {
        rotulo->Apply();
        ws.PutText(linha, 1, texto);
        valorCentrado->Apply();
        ws.PutInteger(linha, 2, valor);
    };
    contagem(15, "Dados do modelo:", Nd);
    contagem(16, "Dados utilizados:", NdConsid);
    contagem(17, "Variáveis do modelo:", Nv);
    if (!calc)
        return;
    contagem(18, "Variáveis utilizadas:", NvConsid);
    cabecalhoCinza->Apply();
    ws.PutText(20, 2, "Regressão ");
    ws.PutText(20, 4, "Estimativa");
    // These matrices hold one row per regression, so the selected one is the row and the column is
    // 0. Normalidade, b, t and stdt are laid out the other way round, with the regression as the
    // column.
    const double rReg = relatorio::Ler(r.CorrelacaoReg, NeSelec, 0, "CorrelacaoReg"), rEst = relatorio::Ler(r.CorrelacaoEst, NeSelec, 0, "CorrelacaoEst");
    // Column 2 holds the regression's figure and column 4 the estimate's, the first cells of the
    // ranges merged above. Both go through real, so a figure that is not finite leaves an empty
    // cell.
    auto dupla = [&](int linha, const char* texto, double a, double b) {
        rotulo->Apply();
        ws.PutText(linha, 1, texto);
        valorCentrado->Apply();
        real(ws, linha, 2, a);
        real(ws, linha, 4, b);
    };
    dupla(21, "Coef. de correlação", rReg, rEst);
    // The estimate's determination keeps the sign of its correlation (worse than the mean).
    dupla(22, "Coef. de determinação", rReg * rReg, rEst * std::fabs(rEst));
    // The regression's deviation lands in row 23, column 2, and the "Residuos" sheet divides by
    // Modelo!R23C2. Moving this line to another row requires changing that formula.
    dupla(23, "Desvio padrão", relatorio::Ler(r.DesvioPadraoReg, NeSelec, 0, "DesvioPadraoReg"), relatorio::Ler(r.DesvioPadraoEst, NeSelec, 0, "DesvioPadraoEst"));
    // The estimate's column blank: why, beside it.
    if (const char* porque = TextoIndefinicao(IndefinicaoEstimativa(rReg, rEst)); *porque) {
        rotulo->Apply();
        ws.PutText(24, 4, std::string("Em branco: ") + porque);
    }
    destaque->Apply();
    ws.PutText(25, 1, "Normalidade:");
    valorCinza->Apply();
    std::string faixas;
    for (int f = 0; f < 3; ++f) {
        // Here the band is the row and the regression the column. The value is cut to a whole
        // number, not rounded: 70.6, 88 and 96 give "[ 70, 88, 96]". A band that is not finite
        // shows "Erro", which also avoids converting NaN to int.
        const double v = relatorio::Ler(r.Normalidade, f, NeSelec, "Normalidade");
        faixas += (f ? ", " : "") + (std::isfinite(v) ? std::to_string(int(v)) : std::string("Erro"));
    }
    // The reason takes the place of the three bands when the residual variance has no value, as
    // the bands would mean nothing then.
    ws.PutText(25, 2, motivo.empty() ? "[ " + faixas + "]" : "Em branco: " + motivo);
}

// Writes a table of the variables in use and, under it, the analysis of variance. The second
// table's position depends on the number of variables used, so its rows are counted from k.
void Relatorio::folhaResultados()
{
    ISpreadsheetWorksheet& ws = *wsResultados;
    ws.SetDefaultRowHeight(15.0);
    for (auto [faixa, largura] : {std::pair{"A:A", 5.0}, {"B:B", 25.0}, {"C:C", 11.0}, {"D:D", 12.0}, {"E:E", 10.0},
                                  {"F:G", 9.0}})
        colunas(ws, faixa, largura, base.get());
    tituloTabela->Apply();
    const int k = NvConsid;
    // With k = 4 the variables fill rows 4 to 7, row 8 stays blank, the title is in row 9, the
    // headings in row 10 and the three lines of the table in rows 11 to 13.
    const std::string faixa = formatar("R%iC2:R%iC6", k + 5, k + 5);
    if (!calc)
        return;
    mesclar(ws, faixa);
    valorCinza->Apply();
    const char* cab[] = {"Variável", "Média", "Mínimo", "Máximo", "Coeficiente", "t", "Sig(%)", "transf"};
    for (int c = 0; c < 8; ++c)
        ws.PutText(3, c + 2, cab[c]);

    // Must run before the reads of d.YTransf and the X statistics below. folhaResiduos also relies
    // on this call, as it reads d.XTransf and d.YTransf without preparing them itself.
    d.MontarMatrizModelo(-1);
    // The coefficients of the k - 1 independents take positions 0 to k - 2, and the intercept
    // follows them. With 4 variables used, it is at position 3.
    const int intercepto = NvConsid - 1;
    for (int i = 0; i < Nv; ++i) {
        // Type 2 is a text variable, which has no numeric statistics, and a disabled variable has
        // no part in the regression. Neither gets a row.
        if (m.Variaveis.Tipo[i] == 2 || m.Variaveis.Habilitada[i] == 0)
            continue;
        const int e = m.VarToEnabledIndex(i);
        if (e < 0)
            continue;
        // The row follows the position among the enabled variables and not i, so variables skipped
        // above leave no gaps: the third enabled one, e = 2, goes to row 6.
        const int linha = 4 + e;
        const bool dep = i == VarDep;
        // Codes and exponents are kept by enabled position; coefficients by independent position.
        const int codigo = relatorio::LerCodigo(r.Transformacoes, e, NeSelec, "Transformacoes");
        const double expoente = relatorio::Ler(r.grau, e, NeSelec, "grau");
        // The dependent has no coefficient of its own, so its row shows the intercept with the
        // intercept's t and significance. An independent uses its own position.
        const int p = dep ? intercepto : m.VarToIndependentIndex(i);
        bool temEstat = true;
        double media = 0, minimo = 0, maximo = 0;
        if (dep) {
            const Eigen::Index n = d.YTransf.size();
            // The test on the counts avoids a division by zero, giving 0 when there are no rows.
            // The sum runs over the transformed values, so this is a mean in the model's scale.
            media = NdConsid > 0 && n > 0 ? d.YTransf.sum() / NdConsid : 0.0;
            temEstat = n > 0;
            // Eigen's minCoeff and maxCoeff need at least one element, so an empty vector must not
            // reach them.
            if (temEstat) {
                minimo = d.YTransf.minCoeff();
                maximo = d.YTransf.maxCoeff();
            }
        } else if (p >= 0 && p < d.MediaXTransf.size() && p < d.MinimoXTransf.size() && p < d.MaximoXTransf.size()) {
            // Reached only when p is inside all three vectors, so a position of -1 or a vector
            // shorter than the others leads to blank cells instead of a bad read.
            media = d.MediaXTransf[p];
            minimo = d.MinimoXTransf[p];
            maximo = d.MaximoXTransf[p];
        } else {
            temEstat = false;
        }
        nomeVariavel->Apply();
        ws.PutText(linha, 2, u8(m.Variaveis.Nome[size_t(i)]));
        numeroResultado->Apply();
        if (dep || temEstat)
            real(ws, linha, 3, media);
        if (temEstat) {
            real(ws, linha, 4, minimo);
            real(ws, linha, 5, maximo);
        } else {
            ws.PutText(linha, 4, "");
            ws.PutText(linha, 5, "");
        }
        real(ws, linha, 6, relatorio::Ler(r.b, p, NeSelec, "b"));
        real(ws, linha, 7, relatorio::Ler(r.t, p, NeSelec, "t"));
        // stdt is a confidence in percent and the column shows its complement: 97.5 is written as
        // 2.5. The same p as in the two lines above keeps the three figures on one coefficient.
        real(ws, linha, 8, 100.0 - relatorio::Ler(r.stdt, p, NeSelec, "stdt"));
        ws.PutText(linha, 9, textoTransformacao(codigo, expoente, dep));
    }

    const int n = NdConsid;
    const double sqr = relatorio::Ler(r.SQResiduos, NeSelec, 0, "SQResiduos"), sqt = relatorio::Ler(r.SQTotal, NeSelec, 0, "SQTotal");
    tituloTabela->Apply();
    ws.PutText(k + 5, 2, "Análise da Variância");
    rotulo->Apply();
    const char* cabAnova[] = {"Fonte de Variação", "Soma dos Quadrados", "Graus de Liberdade", "Quadrado Médio",
                              "F calculado"};
    for (int c = 0; c < 5; ++c)
        ws.PutText(k + 6, c + 2, cabAnova[c]);
    tabelaAnova->Apply();
    ws.PutText(k + 7, 2, "Explicada");
    // The explained part is what is left of the total after the residuals. With a total of 100,
    // residuals of 20, k = 4 and n = 30, the table shows 80 over 3 degrees of freedom and 20 over
    // 26, adding up to 100 over 29.
    real(ws, k + 7, 3, sqt - sqr);
    ws.PutInteger(k + 7, 4, k - 1);
    // The divisor is converted to double, so with no independents the result is infinite or NaN
    // instead of an integer division by zero, and real leaves the cell empty. The residual mean
    // square below behaves the same way when n equals k.
    real(ws, k + 7, 5, (sqt - sqr) / double(k - 1));
    real(ws, k + 7, 6, relatorio::Ler(r.FCalculado, NeSelec, 0, "FCalculado"));
    ws.PutText(k + 8, 2, "Não explicada");
    real(ws, k + 8, 3, sqr);
    ws.PutInteger(k + 8, 4, n - k);
    real(ws, k + 8, 5, sqr / double(n - k));
    // An empty text is still written so that the cell gets the table's border and fill. Rows
    // without this call would show holes in the grid.
    ws.PutText(k + 8, 6, "");
    ws.PutText(k + 9, 2, "Total");
    real(ws, k + 9, 3, sqt);
    ws.PutInteger(k + 9, 4, n - 1);
    ws.PutText(k + 9, 5, "");
    ws.PutText(k + 9, 6, "");
    if (!motivo.empty()) {
        base->Apply();
        ws.PutText(k + 10, 2, "Em branco: " + motivo);
    }
}

// Lists the model's variables, disabled ones too, from row 4 on. It needs no results, so it is
// complete for an uncalculated model as well.
void Relatorio::folhaVariaveis()
{
    ISpreadsheetWorksheet& ws = *wsVariaveis;
    for (auto [faixa, largura] : {std::pair{"B:B", 17.0}, {"C:C", 11.0}, {"D:D", 14.0}, {"E:E", 45.0}, {"F:F", 16.0}})
        colunas(ws, faixa, largura, base.get());
    cabecalho->Apply();
    ws.PutText(2, 2, "Nome");
    ws.PutText(2, 3, "Tipo");
    ws.PutText(2, 4, "Classificação");
    cabecalhoCentrado->Apply();
    ws.PutText(2, 5, "Descrição da varável");
    cabecalho->Apply();
    ws.PutText(2, 6, "Habilitada");

    // The classification names are spread over two strings of the table and are joined before
    // being split. Their order gives the codes, from 1 on, that nomeNaLista looks up.
    const auto classificacoes = listaNomes(fw::LoadString(6315) + fw::LoadString(6316));
    const auto tipos = listaNomes(fw::LoadString(6323));
    const CModeloVariaveis& v = m.Variaveis;
    linhaTabela->Apply();
    for (int i = 0; i < Nv; ++i) {
        const int linha = 4 + i;
        // at() checks the index: a name or description list shorter than Nv throws, and
        // ExportarExcel reports it as a failure of the export.
        ws.PutText(linha, 2, u8(v.Nome.at(size_t(i))));
        ws.PutText(linha, 3, nomeNaLista(tipos, v.Tipo[i]));
        ws.PutText(linha, 4, nomeNaLista(classificacoes, v.Classificacao[i]));
        ws.PutText(linha, 5, u8(v.Descricao.at(size_t(i))));
        ws.PutText(linha, 6, v.Habilitada[i] != 0 ? "sim" : "não");
    }
}

// Writes one row in the order of the model's variables. Numbers and texts are stored in two
// separate lists, so each has its own counter: types 1, 2, 1 with values 10 and 20 and the text
// "A" give 10, "A" and 20 in columns 2 to 4. Disabled variables take their place too, or the later
// ones would shift.
void Relatorio::linhaDados(ISpreadsheetWorksheet& ws, int linha, const Eigen::VectorXd& valores, const TextList& textos)
{
    size_t texto = 0;
    Eigen::Index numero = 0;
    for (int i = 0; i < Nv; ++i) {
        if (m.Variaveis.Tipo[i] == 2) {
            // A list that is too short stops the report with a message, since going on would read
            // outside it. Values beyond those the variables ask for are ignored.
            if (texto >= textos.size())
                throw std::out_of_range("um dado tem menos textos que as variáveis de texto do modelo.");
            ws.PutText(linha, i + 2, u8(textos[texto++]));
        } else {
            if (numero >= valores.size())
                throw std::out_of_range("um dado tem menos valores que as variáveis numéricas do modelo.");
            real(ws, linha, i + 2, valores[numero++]);
        }
    }
}

// Writes the sample as it is stored, excluded rows included, from row 5 on under the names in row
// 2. The column of variable i is i + 2, the same as in linhaDados.
void Relatorio::folhaDados()
{
    ISpreadsheetWorksheet& ws = *wsDados;
    for (int i = 0; i < Nv; ++i) {
        const int c = i + 2;
        rotulo->Apply();
        ws.PutText(2, c, u8(m.Variaveis.Nome[size_t(i)]));
        ws.Columns(formatar("C%i:C%i", c, c))->SetOption(1);
    }
    // Tested before the loop, so the indexing below needs no check of its own.
    if (int(d.Linhas.size()) < Nd)
        throw std::out_of_range("o modelo tem menos dados do que indica.");
    for (int linha = 0; linha < Nd; ++linha) {
        linhaTabela->Apply();
        const CLinhaDados* l = d.Linhas[size_t(linha)].get();
        linhaDados(ws, linha + 5, l->Valores, l->Textos);
        avancar();
    }
}

// Lists the considered rows in the model's transformed scale, with observed and estimated values
// as numbers and the residuals as formulas over them. It also leaves the estimates in the member
// that the later steps use.
void Relatorio::folhaResiduos()
{
    ISpreadsheetWorksheet& ws = *wsResiduos;
    ws.Columns("B:B")->SetWidth(10);
    ws.Columns("C:F")->SetWidth(18);
    ws.Columns("B:F")->SetStyle(base.get());
    cabecalho->Apply();
    const char* cab[] = {"Dado", "Observado", "Estimado", "Resíduo", "Resíduo (%)", "Res. / DP"};
    for (int c = 0; c < 6; ++c)
        ws.PutText(2, c + 2, cab[c]);
    if (!calc)
        return;

    const Eigen::VectorXd b = m.ObterCoeficientes(NeSelec);
    const double b0 = m.GetModelResult(NeSelec);
    const double desvio = relatorio::Ler(r.DesvioPadraoReg, NeSelec, 0, "DesvioPadraoReg");
    // The equation's estimates in its centred form.
    Eigen::VectorXd residuos;
    // The product needs one coefficient per column of X and one observed value per row. When the
    // sizes do not agree, the other branch gives b0 as the estimate for the rows of X. The
    // residuals computed here are not written, because the sheet derives them by formula.
    if (d.XTransf.cols() == b.size() && d.YTransf.cols() > 0 && d.YTransf.rows() == d.XTransf.rows())
        ResiduosEquacao(d.XTransf, d.YTransf.col(0), b, b0, desvio, estimativas, residuos);
    else
        estimativas = Eigen::VectorXd::Constant(d.XTransf.rows(), b0);
    if (!motivo.empty())
        ws.PutText(2, 8, "Em branco: " + motivo);
    // Counts the considered rows, which is how the transformed vectors are indexed, while linha
    // runs over the stored ones. With rows 1 to 3 and row 2 excluded, "Dado" shows 1 and 3, in
    // sheet rows 4 and 5, taken from positions 0 and 1.
    int kc = 0;
    for (int linha = 0; linha < Nd && linha < int(d.Linhas.size()); ++linha) {
        // Called before the test for exclusion, so an excluded row moves the bar too: the range
        // set in Escrever counts all Nd rows.
        avancar();
        if (d.Linhas[size_t(linha)]->Excluida)
            continue;
        // Ends the table if the vectors hold fewer rows than the data, so no position past their
        // end is read.
        if (kc >= estimativas.size() || kc >= d.YTransf.size())
            break;
        const int rr = kc + 4;
        inteiro->Apply();
        ws.PutInteger(rr, 2, linha + 1);
        numero->Apply();
        real(ws, rr, 3, d.YTransf(kc));
        real(ws, rr, 4, estimativas(kc));
        // A formula keeps the residual tied to the two cells beside it, so changing either one in
        // the workbook updates it.
        ws.PutFormula(rr, 5, formatar("=R%iC3 - R%iC4", rr, rr));
        percentual->Apply();
        ws.PutFormula(rr, 6, formatar("=(R%iC3 - R%iC4)/R%iC3", rr, rr, rr));
        numero->Apply();
        // Over the standard deviation as the "Modelo" sheet stores it, every digit of it.
        if (motivo.empty())
            ws.PutFormula(rr, 7, formatar("=(R%iC3 - R%iC4)/Modelo!R23C2", rr, rr));
        else
            ws.PutText(rr, 7, "");
        ++kc;
    }
}

// Plots column 7 against column 4 of the table written by folhaResiduos. The empty test also
// protects minCoeff and maxCoeff below.
void Relatorio::graficoResiduos()
{
    if (!calc || estimativas.size() == 0)
        return;
    // The table starts in row 4, so the last considered row is NdConsid + 3: 30 rows end in row
    // 33.
    const int n = NdConsid + 3;
    auto ch = wsResiduos->CreateChart(ChartScatter, 13, 4, 28, 9);
    const int s = ch->AddSeries(formatar("R4C4:R%iC4", n), formatar("R4C7:R%iC7", n));
    ch->SetAxisFont(AxisX, "Calibri");
    ch->SetAxisBounds(AxisX, 0.98 * estimativas.minCoeff(), 1.02 * estimativas.maxCoeff());
    ch->SetAxisFont(AxisY, "Calibri");
    ch->SetAxisOption(AxisY, 1);
    ch->SetChartAreaFont("Calibri");
    ch->SetChartAreaBorder(2, 1, 0x808080);
    ch->SetChartAreaFill(PatternSolid, 0xFFFFFF);
    ch->SetPlotAreaBorder(1, 1, 0x808080);
    ch->SetPlotAreaFill(PatternSolid, 0xFFFFFF);
    ch->SetLegend(false);
    // Points only: a line joining the residuals in row order would mean nothing.
    ch->SetSeriesLine(s, 0);
}

// Shows observed against estimated values in the dependent's own units, whereas the residual sheet
// keeps the transformed scale. It reuses the estimates from that step and walks the rows in the
// same way, so kc points to the same row in both.
void Relatorio::folhaAderencia()
{
    ISpreadsheetWorksheet& ws = *wsAderencia;
    ws.Columns("B:B")->SetWidth(10);
    ws.Columns("C:D")->SetWidth(18);
    ws.Columns("B:D")->SetStyle(base.get());
    cabecalho->Apply();
    ws.PutText(2, 2, "Dado");
    ws.PutText(2, 3, "Observado");
    ws.PutText(2, 4, "Estimado");
    if (!calc || estimativas.size() == 0)
        return;
    // Back to the dependent's own units by the inverse of its transformation (code 0 too).
    const int codigo = relatorio::LerCodigo(r.Transformacoes, DepEn, NeSelec, "Transformacoes");
    const double expoente = relatorio::Ler(r.grau, DepEn, NeSelec, "grau");
    // A row's Valores holds numeric variables only, so the dependent's place in it comes from this
    // index and not from VarDep.
    const int numDep = m.VarToNumericIndex(VarDep);
    int kc = 0;
    for (int j = 0; j < Nd && j < int(d.Linhas.size()) && kc < estimativas.size(); ++j) {
        avancar();
        const CLinhaDados* l = d.Linhas[size_t(j)].get();
        if (l->Excluida)
            continue;
        const int rr = kc + 4;
        inteiro->Apply();
        ws.PutInteger(rr, 2, j + 1);
        numero->Apply();
        real(ws, rr, 3, numDep >= 0 && numDep < l->Valores.size() ? l->Valores[numDep] : 0.0);
        // With the logarithm, code 3, an estimate of 4.605 in the model's scale comes back as
        // about 100. A result that is not finite leaves the cell empty.
        real(ws, rr, 4, CalcularValorP(estimativas(kc), codigo, expoente));
        ++kc;
    }
    const int n = NdConsid + 3;
    auto ch = ws.CreateChart(ChartScatter, 4, 5, 19, 11);
    // Observed values are on the horizontal axis and estimates on the vertical one, over the rows
    // just written, 4 to n.
    const int s = ch->AddSeries(formatar("R4C3:R%iC3", n), formatar("R4C4:R%iC4", n));
    ch->SetAxisFont(AxisX, "Calibri");
    ch->SetAxisFont(AxisY, "Calibri");
    ch->SetAxisOption(AxisY, 1);
    ch->SetChartAreaFont("Calibri");
    ch->SetChartAreaBorder(2, 1, 0x888888);
    ch->SetChartAreaFill(PatternSolid, 0xFFFFFF);
    ch->SetPlotAreaBorder(1, 1, 0x888888);
    ch->SetPlotAreaFill(PatternSolid, 0xFFFFFF);
    ch->SetLegend(false);
    ch->SetSeriesLine(s, 0);
    ch->SetSeriesTrendLine(s, true, true, 0.0, 0.0);
}

// Writes the stored projection items and, when the projection can be prepared, their estimates and
// interval bounds in three columns after the variables. Otherwise the rows keep just their stored
// data.
void Relatorio::folhaEstimativas()
{
    ISpreadsheetWorksheet& ws = *wsEstimativas;
    for (int i = 0; i < Nv; ++i) {
        rotulo->Apply();
        ws.PutText(2, i + 2, u8(m.Variaveis.Nome[size_t(i)]));
        ws.Columns(formatar("C%i:C%i", i + 2, i + 2))->SetOption(1);
    }
    if (calc) {
        // The variables take columns 2 to Nv + 1, so the three results start at Nv + 2: with 5
        // variables they are in columns 7 to 9.
        ws.PutText(2, Nv + 2, "Vr. Médio");
        ws.PutText(2, Nv + 3, "Vr. Mínimo");
        ws.PutText(2, Nv + 4, "Vr. Máximo");
    }

    // The smaller of the stated count and the rows held, so neither the loop nor topRows goes
    // beyond the items that exist.
    const int np = std::min<int>(NdProj, int(d.LinhasProjecao.size()));
    // The items are valued as the projection window values them with its first settings (80 %,
    // "Moda"), so both show the same figures; each interval is written smaller bound first.
    Eigen::VectorXd valor, inferior, superior;
    // A bound past the inverse's domain is the side it leaves open, in words as the window says it.
    Eigen::ArrayXi abertoInferior, abertoSuperior;
    CProjecaoRL projecao;
    const bool comValores = calc && np > 0 && projecao.Preparar(m, d);
    if (comValores) {
        const CProjecaoRL::Resultado res = projecao.Projetar(CProjecaoRL::ItensDaProjecao(m, d).topRows(np), 4, 0);
        valor = res.yHat;
        // When the dependent's inverse decreases, the bounds change places. With 1/y, limits of
        // 0.01 and 0.02 return as 100 and 50, so the smaller value comes from the upper limit.
        const bool decrescente = projecao.Decrescente();
        inferior = decrescente ? res.icMax : res.icMin;
        superior = decrescente ? res.icMin : res.icMax;
        // Column 0 of the flags belongs to icMin and column 1 to icMax. They must be swapped
        // together with the bounds, or an open side would be reported on the wrong column.
        abertoInferior = res.abertos.col(decrescente ? 1 : 0);
        abertoSuperior = res.abertos.col(decrescente ? 0 : 1);
    }
    for (int p = 0; p < np; ++p) {
        avancar();
        linhaTabela->Apply();
        const CLinhaProjecao* l = d.LinhasProjecao[size_t(p)].get();
        // Written first, because the estimate then replaces what this call put in the dependent's
        // column.
        linhaDados(ws, 5 + p, l->Valores, l->Textos);
        if (comValores) {
            // The item's value is its estimate, as the projection window shows it in the
            // dependent's column (the row stores no price of its own).
            if (VarDep >= 0 && VarDep < Nv)
                real(ws, 5 + p, VarDep + 2, valor(p));
            real(ws, 5 + p, Nv + 2, valor(p));
            for (const auto& [coluna, v, aberto] : {std::tuple{Nv + 3, inferior(p), abertoInferior(p)},
                                                    std::tuple{Nv + 4, superior(p), abertoSuperior(p)}}) {
                if (aberto != 0)
                    ws.PutText(5 + p, coluna, CProjecaoRL::SemLimite(aberto).toStdString());
                else
                    real(ws, 5 + p, coluna, v);
            }
        }
    }
}

// Writes the grading table of the standard as a fixed layout, with three of its scores taken from
// the model. It runs for an uncalculated model too, and its cells are placed by literal row and
// column, so the texts, heights and merges must be changed together.
void Relatorio::folhaNBR()
{
    const CPontuacaoNBR pontos = PontuarModeloNBR(m);
    auto ws = wb->AddWorksheet("NBR 14653");
    ws->SetShowGridlines(false);

    // Local variant of criar for this sheet: vertically centred, wrapped, with black borders. A
    // value of -1 for the alignment or the fill leaves it unset.
    auto est = [&](int bordas, int h, bool negrito, std::uint32_t cor, long fundo, const char* formato) {
        EstiloDef e;
        e.tamanho = 11;
        e.negrito = negrito;
        e.cor = cor;
        e.h = h;
        e.v = VAlignCenter;
        e.quebra = true;
        e.bordas = bordas;
        e.corBorda = 0x000000;
        e.fundo = fundo;
        e.formato = formato;
        return criar(*ws, e);
    };
    const int C = HAlignCenter, G = -1;
    auto H = est(TODAS, C, true, 0xFFFFFF, 0xA5A5A5, nullptr);
    auto HL = est(T | B | L, C, true, 0xFFFFFF, 0xA5A5A5, nullptr);
    auto HR = est(T | B | R, C, true, 0xFFFFFF, 0xA5A5A5, nullptr);
    auto Tx = est(B | L | R, G, false, 0, -1, nullptr);
    auto D = est(T | B | R, G, false, 0, -1, nullptr);
    auto Bx = est(TODAS, G, false, 0, -1, nullptr);
    auto BC = est(TODAS, C, false, 0, -1, nullptr);
    auto G3 = est(TODAS, G, false, 0, 0xC2D59A, "0%");
    auto G3C = est(TODAS, C, false, 0, 0xC2D59A, "0%");
    auto G2 = est(TODAS, G, false, 0, 0xFFFF00, nullptr);
    auto G2C = est(TODAS, C, false, 0, 0xFFFF00, "0%");
    auto G1C = est(TODAS, C, false, 0, -1, "0%");
    auto P1 = est(B | L | R, C, false, 0, 0xC5D8F0, nullptr);
    auto P = est(TODAS, C, false, 0, 0xC5D8F0, nullptr);
    auto S = est(TODAS, C, false, 0, 0xFFC000, nullptr);
    auto N = est(0, G, false, 0, -1, nullptr);

    for (auto [faixa, largura] : {std::pair{"A:A", 9.0}, {"B:B", 9.0}, {"C:C", 22.0}, {"D:F", 20.0}, {"G:G", 9.0}})
        ws->Columns(faixa)->SetWidth(largura);

    auto texto = [&](int rr, int c, ISpreadsheetStyle* s, const char* t) {
        s->Apply();
        ws->PutText(rr, c, t);
    };
    auto inteiroEm = [&](int rr, int c, ISpreadsheetStyle* s, int v) {
        s->Apply();
        ws->PutInteger(rr, c, v);
    };
    auto numeroEm = [&](int rr, int c, ISpreadsheetStyle* s, double v) {
        s->Apply();
        real(*ws, rr, c, v);
    };
    auto altura = [&](int rr, double h) { ws->Rows(formatar("%i:%i", rr, rr))->SetHeight(h); };

    texto(3, 2, H.get(), "Item");
    texto(3, 3, H.get(), "Descrição");
    texto(3, 4, H.get(), "Grau");
    texto(3, 5, H.get(), "");
    texto(3, 6, H.get(), "");
    texto(3, 7, H.get(), "Pontos obtidos");
    altura(3, 30);
    texto(4, 2, H.get(), "");
    texto(4, 3, H.get(), "");
    texto(4, 4, H.get(), "III");
    texto(4, 5, H.get(), "II");
    texto(4, 6, H.get(), "I");
    texto(4, 7, H.get(), "");

    inteiroEm(5, 2, H.get(), 1);
    texto(5, 3, Tx.get(), "Caracterização do imóvel avaliando");
    texto(5, 4, Tx.get(), "Completa quanto a todas as variáveis analisadas");
    texto(5, 5, Tx.get(), "Completa quanto às variáveis utilizadas no modelo");
    texto(5, 6, Tx.get(), "Adoção de situação paradigma");
    // Items 1, 3 and 4 are written as a fixed 0. Only items 2, 5 and 6 receive points from
    // PontuarModeloNBR.
    inteiroEm(5, 7, P1.get(), 0);
    altura(5, 38);

    inteiroEm(6, 2, H.get(), 2);
    texto(6, 3, D.get(), "Quantidade mínima de dados de mercado, efetivamente utilizados");
    texto(6, 4, G3.get(), "6 (k+1), onde k é o número de variáveis  independentes");
    texto(6, 5, G2.get(), "4 (k+1), onde k é o número de variáveis  independentes");
    texto(6, 6, Tx.get(), "3 (k+1), onde k é o número de variáveis  independentes");
    inteiroEm(6, 7, P.get(), pontos.Amostra);
    altura(6, 38);

    inteiroEm(7, 2, H.get(), 3);
    texto(7, 3, D.get(), "Identificação dos dados de mercado");
    texto(7, 4, Bx.get(),
          "Apresentação de informações relativas a todos os dados e variáveis analisados na modelagem, com foto e "
          "características observadas pelo autor do laudo");
    texto(7, 5, Bx.get(), "Apresentação de informações relativas a todos os dados e variáveis analisados na modelagem");
    texto(7, 6, Bx.get(),
          "Apresentação de informações relativas aos dados e variáveis efetivamente utilizados no modelo");
    inteiroEm(7, 7, P.get(), 0);
    altura(7, 102);

    inteiroEm(8, 2, H.get(), 4);
    texto(8, 3, D.get(), "Extrapolação");
    texto(8, 4, G3.get(), "Não admitida");
    texto(8, 5, G2.get(),
          "Admitida para apenas uma variável, desde que: a) as medidas das características do imóvel avaliando não "
          "sejam superiores a 100% do limite amostral superior, nem inferiores à metade do limite amostral inferior, "
          "b) o valor estimado não ultrapasse 15% do valor calculado no limite da fronteira amostral, para a referida "
          "variável");
    texto(8, 6, Bx.get(),
          "Admitida, desde que:\na)  as medidas das características do imóvel avaliando não sejam superiores a \n"
          "100 % do limite amostral superior, nem inferiores à metade do limite amostral inferior\nb)  o valor "
          "estimado não ultrapasse 20 % do valor calculado no limite da fronteira amostral, para as referidas "
          "variáveis, de per si e simultaneamente, e em módulo ");
    inteiroEm(8, 7, P.get(), 0);
    altura(8, 229);

    inteiroEm(9, 2, H.get(), 5);
    texto(9, 3, D.get(),
          "Nível de significância (somatório do valor das duas caudas) máximo para a rejeição da hipótese nula de "
          "cada regressor (teste bicaudal)");
    numeroEm(9, 4, G3C.get(), 0.1);
    numeroEm(9, 5, G2C.get(), 0.2);
    numeroEm(9, 6, G1C.get(), 0.3);
    inteiroEm(9, 7, P.get(), pontos.Regressores);
    altura(9, 76);

    inteiroEm(10, 2, H.get(), 6);
    texto(10, 3, D.get(),
          "Nível de significância máximo admitido para a rejeição da hipótese nula do modelo através do teste F de "
          "Snedecor");
    numeroEm(10, 4, G3C.get(), 0.01);
    numeroEm(10, 5, G2C.get(), 0.02);
    numeroEm(10, 6, G1C.get(), 0.05);
    inteiroEm(10, 7, P.get(), pontos.Modelo);
    altura(10, 63);

    for (int rr : {11, 12})
        for (int c = 2; c <= 7; ++c)
            texto(rr, c, N.get(), "");

    texto(13, 2, H.get(), "Graus");
    texto(13, 3, H.get(), "");
    texto(13, 4, H.get(), "III");
    texto(13, 5, H.get(), "II");
    texto(13, 6, H.get(), "I");
    texto(13, 7, H.get(), "Soma");

    texto(14, 2, HL.get(), "Pontos Mínimos");
    texto(14, 3, HR.get(), "");
    inteiroEm(14, 4, BC.get(), 16);
    inteiroEm(14, 5, BC.get(), 10);
    inteiroEm(14, 6, BC.get(), 6);
    S->Apply();
    ws->PutFormula(14, 7, "=SOMA(G5:G10)");
    altura(14, 30);

    texto(15, 2, HL.get(), "Itens obrigatórios");
    texto(15, 3, HR.get(), "");
    texto(15, 4, G3.get(), "2, 4, 5 e 6 no grau III e os demais no mínimo no grau II");
    texto(15, 5, G2.get(), "2, 4, 5 e 6 no mínimo no grau II e os demais no mínimo no grau I");
    texto(15, 6, Bx.get(), "Todos, no mínimo no grau I");
    texto(15, 7, N.get(), "");
    altura(15, 38);

    texto(16, 2, BC.get(), "Grau de Fundamentação do Laudo");
    for (int c = 3; c <= 6; ++c)
        texto(16, c, BC.get(), "");
    texto(16, 7, Bx.get(), "");
    altura(16, 60);

    // Merged after the cells are written. The text sits in the first cell of each range and the
    // others were given an empty text with a bordered style, so that the outline goes round the
    // whole block.
    for (const char* f : {"R15C2:R15C3", "R16C2:R16C6", "R3C7:R4C7", "R3C2:R4C2", "R3C3:R4C3", "R3C4:R3C6",
                          "R13C2:R13C3", "R14C2:R14C3"})
        ws->Range(f)->Merge();

    for (int c = 2; c <= 7; ++c)
        texto(17, c, N.get(), "");
    texto(18, 2, Bx.get(), "Verificar:");
    texto(18, 3, Bx.get(), "micronumerosidade");
    texto(18, 4, Bx.get(), "extrapolação");
    for (int c = 5; c <= 7; ++c)
        texto(18, c, N.get(), "");
}

}  // namespace

// Returns 1 when the workbook was written and 0 otherwise, with the outcome in Erro: a text for a
// failure, or the Cancelado flag without a text for a stop.
int CDadosModelo::ExportarExcel(std::string path)
{
    Erro = {};
    if (!Modelo) {
        Erro.Texto = L"Não há modelo aberto.";
        return 0;
    }
    // Written on a worker under a progress window, from a copy: the views may rebuild this data
    // object meanwhile. "Cancelar" leaves the target as it was (the workbook is written only at
    // its end).
    CCopiaModelo copia(*Modelo, *this);
    // An exception must not leave the worker's function, so it is kept here and thrown again
    // below, after the progress window is gone.
    std::exception_ptr falha;
    bool interrompido = false;
    {
        // The inner block closes the progress window before a message is stored or the finished
        // file is opened.
        fw::ProgressDialog progresso(QStringLiteral("Relatório do modelo"), fw::modalParent());
        progresso.label()->setText(QStringLiteral("Gerando a planilha do relatório ... Aguarde!"));
        ISpreadsheetEngine* motor = Engine;
        progresso.run([&](fw::ProgressReporter& reporter) {
            try {
                // The temporary object ends with this statement, so the workbook, sheets and
                // styles are released inside the worker, on success as well as on an exception.
                Relatorio(copia.Dados, motor, path, &reporter).Escrever();
            } catch (const Interrompido&) {
                interrompido = true;
            } catch (...) {
                // What failed as "Cancelar" cut it short (a reading given up) is a stop.
                if (reporter.stopRequested())
                    interrompido = true;
                else
                    falha = std::current_exception();
            }
        });
    }
    if (interrompido) {
        Erro.Cancelado = true;
        return 0;
    }
    try {
        // Throwing the kept exception again lets the handlers below tell the kinds of failure
        // apart. The engine's error has its handler first so that it gets its own prefix.
        if (falha)
            std::rethrow_exception(falha);
    } catch (const SpreadsheetError& e) {
        // The engine's own words, behind what the program was doing.
        Erro.Texto = (QStringLiteral("Falha do programa de planilhas: ") + QString::fromUtf8(e.what())).toStdWString();
        return 0;
    } catch (const std::exception& e) {
        // The messages thrown in this code start in lower case, so the first letter is raised for
        // display: "o modelo tem..." becomes "O modelo tem...". The empty test protects the access
        // to position 0.
        QString motivo = QString::fromUtf8(e.what());
        if (!motivo.isEmpty())
            motivo[0] = motivo[0].toUpper();
        Erro.Texto = motivo.toStdWString();
        return 0;
    }
    fw::OpenWrittenFile(QString::fromStdString(path));
    return 1;
}
