/*
 * Composes the statistical report, its charts and the projection summary into text documents, from
 * the results of the selected model. Figures go through the bounds-checked readers, so an index
 * outside a matrix becomes NaN, and Numero() turns NaN into a blank whose reason is printed below
 * the table or equation. Tables are built as rows of cells and fitted to the page before they are
 * written. For the charts, one calculation gives the points that both drawings share. The two
 * opening functions at the end create a report window and let its view fill it.
 */
#include "RelatorioEstatistico.h"

#include "LeituraResultados.h"

#include "GrauFundamentacao.h"
#include "TerDoc.h"
#include "TerView.h"

#include "QuoralApp.h"
#include "charts/Plotvia.h"
#include "framework/DocTemplate.h"
#include "framework/Locale.h"
#include "framework/Numbers.h"
#include "framework/StringTable.h"
#include "model/DadosModelo.h"
#include "model/Modelo.h"
#include "model/Transformacoes.h"
#include "model/doc/VantroDoc.h"
#include "model/fit/Alavancagem.h"
#include "model/fit/CalculoCorrelacoes.h"
#include "richtext/Composer.h"
#include "richtext/PageSetup.h"
#include "widgets/ReportPrintWidths.h"

#include <QDate>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QTextDocument>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace relatorio {

namespace {

const QString kCalibri = QStringLiteral("Calibri");

// Colours of the grading table: degree III and degree II of the items the program grades.
const QColor kGrau3(185, 249, 248);
const QColor kGrau2(244, 242, 140);

// Picture of a chart: 500 x 300 pixels as on screen, drawn at twice the resolution for print.
constexpr int kLarguraGrafico = 500;
constexpr int kAlturaGrafico = 300;

QString texto(const std::wstring& s)
{
    return QString::fromStdWString(s);
}

QString nomeVariavel(const CModelo& m, int v)
{
    // An index outside the list gives an empty name and, unlike the matrix reads, leaves no
    // record.
    return v >= 0 && v < int(m.Variaveis.Nome.size()) ? texto(m.Variaveis.Nome[size_t(v)]) : QString();
}

// A figure of the selected model in a per-model statistic (Ne x 1).
double estatistica(const CModelo& m, const Eigen::MatrixXd& coluna)
{
    // The selected model is the row here, with column 0 fixed; in posicao() it is the column.
    // Swapping the two would read another model's figure or fall outside the matrix.
    return Ler(coluna, m.Resultados.NeSelec, 0, "estatística por modelo");
}

// A figure of the selected model at a position of a per-position matrix.
double posicao(const CModelo& m, const Eigen::MatrixXd& matriz, int k)
{
    return Ler(matriz, k, m.Resultados.NeSelec, "resultado por posição");
}

// Codes and exponents sit at the variable's position among the enabled variables.
int codigo(const CModelo& m, int v)
{
    // The variable's number is not its row: disabled variables have no row in this matrix, so the
    // number is first turned into an index among the enabled ones.
    return LerCodigo(m.Resultados.Transformacoes, m.VarToEnabledIndex(v), m.Resultados.NeSelec, "Transformacoes");
}

double expoente(const CModelo& m, int v)
{
    return Ler(m.Resultados.grau, m.VarToEnabledIndex(v), m.Resultados.NeSelec, "grau");
}

// Coefficients, t and significance sit at the independent's position; the intercept and the
// dependent's row at the last.
int posicaoCoeficiente(const CModelo& m, int v)
{
    // NvConsid counts the dependent too, so with 4 enabled variables the 3 independents take rows
    // 0 to 2 and the dependent's row is 3.
    return v == m.Resultados.VarDep ? m.Resultados.NvConsid - 1 : m.VarToIndependentIndex(v);
}

QString nomeTransformacao(const CModelo& m, int v)
{
    static const char* const dependente[] = {" ", "y", "1/y", "ln(y)", "y²", "y½", "1/y²", "1/y½"};
    static const char* const independente[] = {" ", "x", "1/x", "ln(x)", "x²", "x½", "1/x²", "1/x½"};
    const bool dep = v == m.Resultados.VarDep;
    const int c = codigo(m, v);
    // Code 0 is a power with its own exponent: 0.33 on an independent gives "x^0.33", with the
    // decimal sign of the display locale.
    if (c == 0)
        return Numero(dep ? "y^%3.2f" : "x^%3.2f", expoente(m, v));
    // LerCodigo gives -1 for a read outside the matrix; testing it here keeps a negative index
    // away from the name tables.
    if (c < 0)
        return QStringLiteral("Erro");
    // The tables hold entries 0 to 7, so a higher code must return before the lookup.
    if (c > 7)
        return QStringLiteral(" ");
    return QString::fromUtf8(dep ? dependente[c] : independente[c]);
}

// Why the figures over the residual variance are blank (empty when they are not).
QString motivoVariancia(const CModelo& m)
{
    const CModeloResultados& r = m.Resultados;
    // The number of independents is passed without the dependent, hence NvConsid - 1. An undefined
    // variance yields a text, which callers test with isEmpty().
    return QString::fromUtf8(
        TextoIndefinicao(IndefinicaoVariancia(r.NdConsid, r.NvConsid - 1, estatistica(m, r.DesvioPadraoReg))));
}

// The figures of one text: blank when not finite, with the first blank's reason kept.
struct Figuras {
    // Holds the reason of the first blank figure. Later blanks leave it alone, so one object must
    // serve one text and be created anew for the next.
    QString porque;
    QString operator()(const char* formato, double valor, const QString& motivo = QString())
    {
        // Infinity counts as blank as well as NaN. A caller that knows a better reason passes it
        // as motivo; otherwise the general "not finite" text is kept.
        if (!std::isfinite(valor) && porque.isEmpty())
            porque = motivo.isEmpty() ? QString::fromUtf8(TextoIndefinicao(Indefinicao::NaoFinito)) : motivo;
        return Numero(formato, valor);
    }
};

// The variable's part of a term after its coefficient: joiner, name and closing.
QString termo(const CModelo& m, int v, Figuras& num)
{
    // Two passes over the same code: the first picks what joins the coefficient to the name, the
    // second what closes the term. For a variable Area, code 3 gives " * ln (Area)", code 6 " /
    // Area²" and code 7 " / Area½".
    const int c = codigo(m, v);
    QString s;
    switch (c) {
    case 2: case 6: case 7: s = QStringLiteral(" / "); break;
    case 3: s = QStringLiteral(" * ln ("); break;
    case 0: case 1: case 4: case 5: s = QStringLiteral(" * "); break;
    default: break;
    }
    s += nomeVariavel(m, v);
    switch (c) {
    // The exponent goes through the caller's num, so a missing one leaves its reason with the
    // whole equation.
    case 0: s += num("^%3.2f", expoente(m, v)); break;
    case 3: s += QLatin1Char(')'); break;
    case 4: case 6: s += QStringLiteral("²"); break;
    case 5: case 7: s += QStringLiteral("½"); break;
    default: break;
    }
    return s;
}

std::vector<int> independentes(const CModelo& m)
{
    std::vector<int> r;
    // Ascending variable number sets the order of the terms in the equation and in the estimate
    // functions.
    for (int v = 0; v < m.Resultados.Nv; ++v)
        if (m.IsEnabled(v) && v != m.Resultados.VarDep)
            r.push_back(v);
    return r;
}

// Cell borders of a row kind, for the first and the later cells (left, right, top, bottom).
enum class Linha { Cabecalho, Primeira, Corpo };

QTextCharFormat fonte(double pontos, bool negrito = false, bool italico = false, bool sublinhado = false,
                      const QString& face = kCalibri)
{
    QTextCharFormat f;
    f.setFontFamilies(QStringList {face});
    f.setFontPointSize(pontos);
    f.setFontWeight(negrito ? QFont::Bold : QFont::Normal);
    f.setFontItalic(italico);
    f.setFontUnderline(sublinhado);
    return f;
}

// Shading in percent of black over a cell's colour.
QColor sombreado(int percentual, const QColor& cor = Qt::white)
{
    // 20 percent over white leaves a factor of 0.8: 255 becomes 204 in the three channels.
    const double k = 1.0 - percentual / 100.0;
    return QColor(qRound(cor.red() * k), qRound(cor.green() * k), qRound(cor.blue() * k));
}

rtf::TableCell celula(const QString& t, int largura, Linha linha, bool primeira, Qt::Alignment a = Qt::AlignLeft)
{
    rtf::TableCell c;
    c.text = t;
    c.width = largura;
    c.align = a;
    // The outer edge of a first cell is thin (20) and its inner edge wide (40); later cells mirror
    // it. A header gets the wide edge below and the first body row above, which sets the heading
    // apart.
    c.left = primeira ? 20 : 40;
    c.right = primeira ? 40 : 20;
    c.top = linha == Linha::Primeira ? 40 : 20;
    c.bottom = linha == Linha::Cabecalho ? 40 : 20;
    if (linha == Linha::Cabecalho)
        c.background = sombreado(30);
    return c;
}

// A row of cells from texts, widths and the alignment of the cells after the first.
rtf::TableRow linhaTabela(const QStringList& textos, const QList<int>& larguras, Linha linha,
                          Qt::Alignment valores = Qt::AlignLeft)
{
    // larguras needs at least as many entries as textos. Fewer texts than widths are fine and make
    // a shorter row, as the total line of the variance table does.
    rtf::TableRow r;
    for (int i = 0; i < textos.size(); ++i)
        r.append(celula(textos[i], larguras[i], linha, i == 0,
                        linha == Linha::Cabecalho || i == 0 ? Qt::AlignLeft : valores));
    return r;
}

// A device to measure text on at a resolution (dots per inch).
QImage dispositivo(int dpi)
{
    QImage i(1, 1, QImage::Format_RGB32);
    // The image wants dots per metre: 96 dots per inch over 0.0254 m round to 3780. Its single
    // pixel is not drawn on; just its resolution matters to the font metrics.
    i.setDotsPerMeterX(qRound(dpi / 0.0254));
    i.setDotsPerMeterY(qRound(dpi / 0.0254));
    return i;
}

// The widest word of a cell in a font, in twips: measured on the screen's pixels and on fine ones,
// whichever is wider, since the window and the paper lay the text out at their own resolutions.
qreal palavraMaisLarga(const QFont& f, const rtf::TableCell& celula)
{
    // Built once, on the first call, and reused for the cells of later tables.
    static const QImage dispositivos[] = {dispositivo(96), dispositivo(1440)};
    // Text and runs are joined without a space before splitting, so a word that spans two runs is
    // measured whole: "-1" followed by a run "σ" counts as "-1σ".
    QString texto = celula.text;
    for (const auto& pedaco : celula.runs)
        texto += pedaco.first;
    static const QRegularExpression espacos(QStringLiteral("\\s+"));
    const QStringList palavras = texto.split(espacos, Qt::SkipEmptyParts);
    qreal maior = 0;
    for (const QImage& d : dispositivos) {
        const QFontMetricsF fm(f, &d);
        // Converts the device's pixels to twips: 15 per pixel at 96 dpi, 1 per pixel at 1440 dpi.
        // Without it the two measurements could not be compared.
        const qreal twips = 1440.0 / d.logicalDpiX();
        for (const QString& p : palavras)
            maior = std::max(maior, fm.horizontalAdvance(p) * twips);
    }
    return maior;
}

// A table's column widths and type on a text `pagina` twips wide, so that no number or word is
// broken across lines, as the printed lists share a page: a column keeps its width where its
// widest word fits and the page has room; one that needs more takes it, from the page's room or
// from the others' spare; words that do not fit the page even so take a smaller type, down to the
// one the printed lists keep, and the longer texts take more lines.
QTextCharFormat ajustarTabela(QList<rtf::TableRow>& linhas, const QTextCharFormat& fonte, int pagina)
{
    // With no rows there is no column to measure, and a page width of 0 or less would make the
    // scaling below meaningless; the font comes back unchanged.
    if (linhas.isEmpty() || pagina <= 0)
        return fonte;
    // Rows may differ in length, so the longest one (the first of them on a tie) gives the column
    // count and the designed widths. Shorter rows are then handled up to their own last cell.
    int maisLarga = 0;
    for (int r = 1; r < linhas.size(); ++r)
        if (linhas[r].size() > linhas[maisLarga].size())
            maisLarga = r;
    const int colunas = int(linhas[maisLarga].size());
    std::vector<qreal> desenho(size_t(colunas), 0), minimo(size_t(colunas), 0);
    for (int k = 0; k < colunas; ++k)
        desenho[size_t(k)] = linhas[maisLarga][k].width;
    const qreal padding = 2 * 108; // the composer's cell padding, on both sides
    auto medir = [&](const QFont& f) {
        // The minimums are cleared before each measurement. They are built up with max(), so
        // without this a smaller type could not bring them down.
        std::fill(minimo.begin(), minimo.end(), 0.0);
        for (const rtf::TableRow& l : linhas)
            for (int k = 0; k < std::min<int>(colunas, int(l.size())); ++k) {
                // A word of 500 twips in a first body cell with borders 20 and 40 needs 500 * 1.04
                // + 30 + 216 + 60 = 826 twips.
                const qreal palavra = palavraMaisLarga(f, l[k]);
                // Room for the rounding of glyph widths at other zooms of the window.
                const qreal necessario = std::ceil(palavra * 1.04 + 30 + padding + l[k].left + l[k].right);
                minimo[size_t(k)] = std::max(minimo[size_t(k)], necessario);
            }
    };
    auto soma = [](const std::vector<qreal>& v) { return std::accumulate(v.begin(), v.end(), 0.0); };
    const QFont base = fonte.font();
    QFont f = base;
    medir(f);
    // Padding and borders do not shrink with the type, so one proportional cut may still be too
    // wide; up to three are tried, each from a new measurement.
    for (int tentativa = 0; tentativa < 3 && soma(minimo) > pagina; ++tentativa) {
        // With type 10, a page of 9000 and a need of 10000, the next size is 10 * 0.9 * 0.98 =
        // 8.82. The lower bound is taken from the base size, not the current one, so repeated cuts
        // cannot go below it.
        const qreal pontos = std::max(f.pointSizeF() * pagina / soma(minimo) * 0.98, base.pointSizeF() * kit::kSmallestPrintFit);
        // Once the lower bound is reached the size no longer falls, and another measurement would
        // give the same widths.
        if (pontos >= f.pointSizeF())
            break;
        f.setPointSizeF(pontos);
        medir(f);
    }
    // The width the table would like: for each column the larger of its minimum and its design. It
    // is capped at the page below, so a narrow table is not stretched to fill the line.
    qreal quer = 0;
    for (int k = 0; k < colunas; ++k)
        quer += std::max(minimo[size_t(k)], desenho[size_t(k)]);
    const std::vector<qreal> larguras = kit::printColumnWidths(minimo, desenho, desenho, std::min<qreal>(quer, pagina));
    // Widths are written back into the caller's rows. Rounding down keeps the sum of the whole
    // numbers from exceeding the width that was shared out.
    for (rtf::TableRow& l : linhas)
        for (int k = 0; k < std::min<int>(colunas, int(l.size())); ++k)
            l[k].width = int(std::floor(larguras[size_t(k)]));
    QTextCharFormat ajustada = fonte;
    // The size is set just when it changed. The caller must write the table with the returned
    // format, since the widths were computed for that size.
    if (f.pointSizeF() != base.pointSizeF())
        ajustada.setFontPointSize(f.pointSizeF());
    return ajustada;
}

// The report as the builder lays it out: numbered headings, value paragraphs and tables in
// Calibri.
class Escritor {
public:
    explicit Escritor(QTextDocument& doc) : c(doc)
    {
        // The page setup is read once, here, so the document must have its paper and margins
        // before an Escritor is made; later changes would not reach the table widths.
        const rtf::PageSetup p = rtf::pageSetup(doc);
        pagina = p.paperWidth - p.marginLeft - p.marginRight;
    }

    void secao(const QString& titulo, bool numerada = true)
    {
        c.setFont(kCalibri, 12, true);
        c.setIndents(720, 720, -720);
        c.heading(titulo, numerada);
        c.write(QStringLiteral("\n"));
    }
    void valor(const QString& t)
    {
        // Sets no indents of its own: a value uses those in force, which are the heading's after
        // secao() and zero after tabela().
        c.setFont(kCalibri, 11);
        c.write(t + QStringLiteral("\n\n"));
    }
    void tabela(QList<rtf::TableRow> linhas, int cabecalhos = 1, bool depois = true)
    {
        // Clears the indents left by secao(), which would otherwise still be in force when the
        // table is written. The rows came in by value, so fitting them leaves the caller's list as
        // it was.
        c.setIndents(0, 0, 0);
        const QTextCharFormat f = ajustarTabela(linhas, fonte(10), pagina);
        c.table(linhas, f, cabecalhos);
        if (depois)
            c.write(QStringLiteral("\n"));
    }

    rtf::Composer c;
    int pagina = 0; // the text's width, in twips
};

void comporGrade(Escritor& e, const CModelo& m)
{
    // Fetched once for the whole table; entry 0 belongs to item 1.
    const std::array<QString, 6> graus = Graus(m);
    const QList<int> w = {600, 2200, 2000, 2000, 2000, 1000};
    QList<rtf::TableRow> linhas;
    linhas.append(linhaTabela({QStringLiteral("Item"), QStringLiteral("Descrição"), QStringLiteral("Grau"),
                               QStringLiteral("Grau"), QStringLiteral("Grau"), QStringLiteral("Pontos obtidos")},
                              w, Linha::Cabecalho));
    rtf::TableRow graduacao = linhaTabela({QString(), QString(), QStringLiteral("III"), QStringLiteral("II"),
                                           QStringLiteral("I"), QString()},
                                          w, Linha::Corpo, Qt::AlignHCenter);
    // Cells 2 to 4 hold the three degrees of the second header row; just these are shaded.
    for (int i = 2; i <= 4; ++i)
        graduacao[i].background = sombreado(20);
    linhas.append(graduacao);
    for (int item = 1; item <= 6; ++item) {
        // Descriptions have consecutive ids, one per item, and degree texts three per item, in the
        // order III, II, I. Item 3 takes description 6033 and degree texts 6043, 6044 and 6045.
        const int id = 6031 + item - 1;
        const int grau = 6037 + 3 * (item - 1);
        rtf::TableRow r = linhaTabela({QString::number(item), fw::LoadString(id), fw::LoadString(grau),
                                       fw::LoadString(grau + 1), fw::LoadString(grau + 2), graus[size_t(item - 1)]},
                                      w, Linha::Corpo);
        r[0].align = Qt::AlignHCenter;
        r[5].align = Qt::AlignHCenter;
        if (item == 2 || item >= 4) {
            r[2].background = kGrau3;
            r[3].background = kGrau2;
        }
        linhas.append(r);
    }
    e.c.setFont(kCalibri, 14, true);
    e.c.setAlignment(Qt::AlignHCenter);
    e.c.write(QStringLiteral("\n\nTabela de Fundamentação - NBR 14653-2\n\n"));
    // Two heading rows are declared, the titles and the degrees. The empty line is left out
    // because this function writes its own after restoring the alignment.
    e.tabela(linhas, 2, false);
    e.c.setAlignment(Qt::AlignLeft);
    e.c.write(QStringLiteral("\n\n"));
}

QImage imagem(CPlotvia& grafico)
{
    // The picture has 1000 x 600 pixels.
    QImage img(2 * kLarguraGrafico, 2 * kAlturaGrafico, QImage::Format_RGB32);
    // Twice the pixels at 192 dots per inch keep the physical size of 500 x 300 at 96. This is set
    // before the painter opens, so that type sized in points grows with the picture.
    const int dpm = qRound(2 * 96 / 0.0254);
    img.setDotsPerMeterX(dpm);
    img.setDotsPerMeterY(dpm);
    // A new QImage holds undefined pixels, so the ground is painted before the chart is drawn.
    img.fill(Qt::white);
    QPainter p(&img);
    grafico.Draw(p, img.rect());
    return img;
}

} // namespace

QString Numero(const char* formato, double valor)
{
    // The single place where NaN and infinity become an empty text; the blanks in the reports rest
    // on it.
    if (!std::isfinite(valor))
        return QString();
    QString s = QString::asprintf(formato, valor);
    const QString ponto = fw::displayLocale().decimalPoint();
    // Each point in the finished text is replaced, those of the format's own wording too, so a
    // format must not contain a point that is meant to stay.
    return ponto == QLatin1String(".") ? s : s.replace(QLatin1Char('.'), ponto);
}

QString Inteiro(const char* formato, int valor)
{
    return QString::asprintf(formato, valor);
}

QString DataPorExtenso(const QString& data)
{
    // Two digits, two digits and four, with nothing before or after; another form is returned as
    // it came.
    static const QRegularExpression dma(QStringLiteral("^(\\d{2})/(\\d{2})/(\\d{4})$"));
    const QRegularExpressionMatch r = dma.match(data);
    if (!r.hasMatch())
        return data;
    const QDate d(r.captured(3).toInt(), r.captured(2).toInt(), r.captured(1).toInt());
    // The pattern accepts impossible days: "31/02/2020" matches but is no valid date, so the
    // original text is returned.
    return d.isValid() ? fw::displayLocale().toString(d, QLocale::LongFormat) : data;
}

std::array<QString, 6> Graus(const CModelo& modelo)
{
    std::array<QString, 6> g;
    // Entries that are not graded below stay a single space, and so do all six when the model has
    // not been calculated.
    g.fill(QStringLiteral(" "));
    if (modelo.Resultados.Calculado == 0)
        return g;
    // The scores are used directly as indexes into these four names, so they have to lie between 0
    // and 3; 0 prints as a space.
    static const char* const nomes[] = {" ", "I", "II", "III"};
    const CPontuacaoNBR p = PontuarModeloNBR(modelo);
    g[1] = QString::fromLatin1(nomes[p.Amostra]);
    g[4] = QString::fromLatin1(nomes[p.Regressores]);
    g[5] = QString::fromLatin1(nomes[p.Modelo]);
    return g;
}

QString Equacao(const CModelo& m, QString* emBranco)
{
    const int dep = m.Resultados.VarDep;
    const QString nome = nomeVariavel(m, dep);
    // One object for the whole equation: the exponent, the intercept and the terms share it, and
    // emBranco receives the reason of the first blank among them.
    Figuras num;
    QString s;
    // The left side shows the dependent as it was transformed, not solved for it; solving is what
    // FuncoesEstimativa does for the logarithm.
    switch (codigo(m, dep)) {
    case 0: s = nome + num("^%3.2f = ", expoente(m, dep)); break;
    case 1: s = nome + QStringLiteral(" = "); break;
    case 2: s = QStringLiteral("1/%1 = ").arg(nome); break;
    case 3: s = QStringLiteral("ln (%1) = ").arg(nome); break;
    case 4: s = nome + QStringLiteral("² = "); break;
    case 5: s = nome + QStringLiteral("½ = "); break;
    // The name is joined, not set through arg(): arg() would read "%1²" as the placeholder %12.
    case 6: s = QStringLiteral("1/") + nome + QStringLiteral("² = "); break;
    case 7: s = QStringLiteral("1/%1½ = ").arg(nome); break;
    default: break;
    }
    // The intercept is the last row. The format forces a sign, so the terms need no joiner of
    // their own: 12.5 and -0.25 with code 3 on Area give "+12.5 -0.25 * ln (Area)" before the
    // locale's decimal sign.
    s += num("%-+1.10G", posicao(m, m.Resultados.b, m.Resultados.NvConsid - 1));
    for (int v : independentes(m))
        s += num(" %-+ 1.10G", posicao(m, m.Resultados.b, posicaoCoeficiente(m, v))) + termo(m, v, num);
    if (emBranco)
        *emBranco = num.porque;
    return s;
}

// Solves a ln(y) equation for y, giving the mode, median and mean in that order. Raising e to the
// sum turns the added terms into factors, so the intercept becomes a leading constant and each
// independent an " * e^(...)" factor. For another transformation the list is empty. emBranco, when
// given, ends up with one reason per text, empty where nothing is blank.
std::vector<QString> FuncoesEstimativa(const CModelo& m, std::vector<QString>* emBranco)
{
    std::vector<QString> r;
    if (emBranco)
        emBranco->clear();
    const int dep = m.Resultados.VarDep;
    if (codigo(m, dep) != 3)
        return r;
    const double b0 = posicao(m, m.Resultados.b, m.Resultados.NvConsid - 1);
    // The mode's and the mean's constants take the residual variance: without one they are
    // blank (never exp(-inf) = 0), and with coefficients that are numbers they have its reason.
    const double s = estatistica(m, m.Resultados.DesvioPadraoReg);
    const double s2 = std::isfinite(s) ? s * s : std::numeric_limits<double>::quiet_NaN();
    const QString variancia = std::isfinite(b0) ? motivoVariancia(m) : QString();
    // These are the log-normal mode, median and mean. With b0 = 2 and s = 0.5, s2 is 0.25 and the
    // constants are e^1.75 = 5.75, e^2 = 7.39 and e^2.125 = 8.37. The median does not use s2, so
    // it keeps its value when the variance has none.
    for (const double constante : {std::exp(b0 - s2), std::exp(b0), std::exp(b0 + s2 / 2)}) {
        // A new object per text, so a blank constant in the mode does not put its reason under the
        // median.
        Figuras num;
        QString f = nomeVariavel(m, dep) + QStringLiteral(" = ") + num("%-+1.10G", constante, variancia);
        for (int v : independentes(m)) {
            f += QStringLiteral(" * e^(") + num(" %-+ 1.10G ", posicao(m, m.Resultados.b, posicaoCoeficiente(m, v)));
            f += termo(m, v, num) + QLatin1Char(')');
        }
        r.push_back(f);
        if (emBranco)
            emBranco->push_back(num.porque);
    }
    return r;
}

void ComporRelatorio(QTextDocument& doc, CModelo& m, CDadosModelo& dados)
{
    // A reference to the model's own results; the lambdas and tables below read them in place.
    const CModeloResultados& r = m.Resultados;
    const int sel = r.NeSelec;
    Escritor e(doc);
    rtf::Composer& c = e.c;
    // The figures over the residual variance are blank, and the reason follows their table, when
    // that variance is 0 or has none.
    const QString motivo = motivoVariancia(m);
    // Blanks a finished text whenever the residual variance is undefined, even if its number looks
    // usable. The num() inside it has still run by then and may have set semValor.
    auto figura = [&motivo](const QString& texto) { return motivo.isEmpty() ? texto : QString(); };
    // A figure that is not a number is blank too; its table's note says why, as the model
    // windows do.
    bool semValor = false;
    // Shared by the tables: it remembers that a blank was written until nota() reads and clears
    // the flag.
    auto num = [&semValor](const char* formato, double valor) {
        semValor = semValor || !std::isfinite(valor);
        return Numero(formato, valor);
    };
    // To be called after each table that used num() or figura(). The variance's reason goes before
    // the general one, and clearing the flag keeps one table's blank from being explained under
    // the next.
    auto nota = [&e, &motivo, &semValor] {
        const QString porque = !motivo.isEmpty() ? motivo
                               : semValor        ? QString::fromUtf8(TextoIndefinicao(Indefinicao::NaoFinito))
                                                 : QString();
        semValor = false;
        if (!porque.isEmpty())
            e.valor(QStringLiteral("Em branco: %1").arg(porque));
    };

    c.write(QStringLiteral("\n\n"));
    c.setAlignment(Qt::AlignHCenter);
    c.setFont(kCalibri, 14, true, true);
    c.write(QStringLiteral("Relatório Estatístico - Regressão Linear\n\n"));
    c.setAlignment(Qt::AlignLeft);

    e.secao(QStringLiteral("Modelo:"));
    e.valor(texto(m.Identificacao.Nome));
    e.secao(QStringLiteral("Data de referência:"));
    e.valor(DataPorExtenso(texto(m.Identificacao.DataCriacao)));

    e.secao(QStringLiteral("Informações Complementares:"));
    {
        const QList<int> w = {4320, 1440};
        e.tabela({linhaTabela({QStringLiteral("Variáveis e dados do modelo"), QStringLiteral("Quant.")}, w, Linha::Cabecalho),
                  linhaTabela({QStringLiteral("Total de variáveis:"), Inteiro("%2d", r.NvNum)}, w, Linha::Primeira, Qt::AlignHCenter),
                  linhaTabela({QStringLiteral("Variáveis utilizadas no modelo:"), Inteiro("%2d", r.NvConsid)}, w, Linha::Corpo, Qt::AlignHCenter),
                  linhaTabela({QStringLiteral("Total de dados:"), Inteiro("%4d", r.Nd)}, w, Linha::Corpo, Qt::AlignHCenter),
                  linhaTabela({QStringLiteral("Dados utilizados no modelo:"), Inteiro("%4d", r.NdConsid)}, w, Linha::Corpo, Qt::AlignHCenter)});
    }

    e.secao(QStringLiteral("Estatísticas:"));
    {
        const QList<int> w = {4320, 2880};
        const double rReg = estatistica(m, r.CorrelacaoReg);
        const double rEst = estatistica(m, r.CorrelacaoEst);
        // The estimate's correlation without value (a fitted value outside the inverse's domain)
        // is blank, and the reason follows the table.
        const QString motivoEst = QString::fromUtf8(TextoIndefinicao(IndefinicaoEstimativa(rReg, rEst)));
        // When the estimate's correlation has a reason of its own, it is not passed to num();
        // otherwise semValor would add the general note beside the specific one.
        const QString correlacao =
            num("%8.7f", rReg) + QStringLiteral(" / ") + (motivoEst.isEmpty() ? num("%8.7f", rEst) : QString());
        // The stored figure is the F statistic's probability: the significance is its complement, in percent.
        const double significancia = 100.0 * (1.0 - estatistica(m, r.SignificanciaModelo));
        e.tabela({linhaTabela({QStringLiteral("Estatísticas do modelo"), QStringLiteral("Valor")}, w, Linha::Cabecalho),
                  linhaTabela({QStringLiteral("Coeficiente de correlação:"), correlacao}, w, Linha::Primeira, Qt::AlignRight),
                  linhaTabela({QStringLiteral("Coeficiente de determinação:"), num("%8.7f", rReg * rReg)}, w, Linha::Corpo, Qt::AlignRight),
                  linhaTabela({QStringLiteral("Fisher - Snedecor:"), figura(num("%-9.2f", estatistica(m, r.FCalculado)))}, w, Linha::Corpo, Qt::AlignRight),
                  linhaTabela({QStringLiteral("Significância do modelo (%):"), figura(num("%3.2f", significancia))}, w, Linha::Corpo, Qt::AlignRight)});
        // The general note comes first, then the one for the estimate's correlation; both may
        // appear.
        nota();
        if (!motivoEst.isEmpty())
            e.valor(QStringLiteral("Em branco: %1").arg(motivoEst));
    }

    e.secao(QStringLiteral("Normalidade dos resíduos:"));
    {
        const QList<int> w = {4320, 1440, 1440};
        QList<rtf::TableRow> linhas = {linhaTabela({QStringLiteral("Distribuição dos resíduos"), QStringLiteral("Curva Normal"),
                                                    QStringLiteral("Modelo")}, w, Linha::Cabecalho)};
        // A normal distribution has about 68, 90 and 95 percent of its values within 1, 1.64 and
        // 1.96 standard deviations. The index k ties each band to its share and to its row in
        // Normalidade.
        const char* const faixas[] = {"1", "1,64", "1,96"};
        const char* const normal[] = {"68%", "90%", "95%"};
        for (int k = 0; k < 3; ++k) {
            // The share is tested before the conversion, because turning NaN into an int is
            // undefined. The comma expression sets the flag by hand, as this figure does not go
            // through num(). Decimals are cut, not rounded: 67.9 prints as 67%.
            const double parcela = posicao(m, r.Normalidade, k);
            rtf::TableRow linha = linhaTabela({QString(), QString::fromLatin1(normal[k]),
                                               figura(std::isfinite(parcela) ? Inteiro("%3.2d%%", int(parcela)) : (semValor = true, QString()))},
                                              w, k == 0 ? Linha::Primeira : Linha::Corpo, Qt::AlignHCenter);
            const QTextCharFormat simples;
            const QString faixa = QString::fromLatin1(faixas[k]);
            // The row was made with an empty first text; the label is put in as runs, which the
            // width measurement joins again.
            linha[0].runs = {{QStringLiteral("Resíduos situados entre -") + faixa, simples}, {QStringLiteral("σ"), simples},
                             {QStringLiteral(" e + ") + faixa, simples}, {QStringLiteral("σ"), simples}};
            linhas.append(linha);
        }
        e.tabela(linhas);
        nota();
    }

    e.secao(QStringLiteral("Outliers do modelo de regressão:"));
    {
        // Read with its own bounds test: no selected model gives 0 and leaves no record.
        const int outliers = sel >= 0 && sel < r.Outliers.size() ? r.Outliers(sel) : 0;
        // The percentage is taken of the data used: 3 outliers in 48 give 6.25%. With no data the
        // text is a fixed "0%", which avoids a division by zero.
        QList<rtf::TableRow> linhas = {
            linhaTabela({QStringLiteral("Quantidade de outliers:"), figura(Inteiro("%-4.1d", outliers))}, {4320, 1440}, Linha::Corpo, Qt::AlignRight),
            linhaTabela({QStringLiteral("% de outliers:"),
                         figura(r.NdConsid == 0 ? QStringLiteral("0%") : num("%4.2f%%", 100.0 * outliers / r.NdConsid))},
                        {4320, 1440}, Linha::Corpo, Qt::AlignRight)};
        // This table has no heading, so the uneven borders made for one are replaced by a thin
        // line on the four sides.
        for (rtf::TableRow& l : linhas)
            for (rtf::TableCell& cel : l)
                cel.left = cel.right = cel.top = cel.bottom = 20;
        e.tabela(linhas, 0, false);
        // The table was written without its empty line, so one is added just when a note follows.
        // The test matches the one in nota().
        if (!motivo.isEmpty() || semValor) {
            c.write(QStringLiteral("\n"));
            nota();
        }
    }

    e.secao(QStringLiteral("Análise da variância:"));
    {
        const QList<int> w = {2880, 1440, 1440, 1440, 1440};
        const double sqr = estatistica(m, r.SQResiduos);
        const double sqt = estatistica(m, r.SQTotal);
        // The degrees of freedom add up to the total: 48 data and 5 variables give 4 explained, 43
        // unexplained and 47 in the last row.
        const int glExp = r.NvConsid - 1;
        const int glRes = r.NdConsid - r.NvConsid;
        // Each column in one notation: sums of squares too small for three decimals (a 1/y² model's)
        // show their significant digits in exponent notation, never as 0,000.
        const double somas[] = {sqt - sqr, sqr, sqt};
        // Division is in floating point, so 0 degrees of freedom gives infinity or NaN, which
        // num() blanks and flags instead of stopping the program.
        const double medios[] = {(sqt - sqr) / double(glExp), sqr / double(glRes)};
        // Picks the notation from the whole column and returns the formatter for its cells. The
        // choice is captured by value because it outlives this call; num is captured by reference
        // so that blanks reach the shared flag.
        auto coluna = [&num](const double* valores, std::size_t n) {
            const fw::Digits digitos = fw::columnDigits(valores, n, 3);
            return [&num, digitos](double v) {
                return digitos == fw::Digits::Exponent && std::isfinite(v) ? fw::formatExponent(v, 3) : num("%4.3f", v);
            };
        };
        // Sums and means get separate formatters: small means may need an exponent while the sums
        // do not.
        const auto soma = coluna(somas, std::size(somas));
        const auto medio = coluna(medios, std::size(medios));
        e.tabela({linhaTabela({QStringLiteral("Fonte de variação"), QStringLiteral("Soma dos Quadrados"),
                               QStringLiteral("Graus de Liberdade"), QStringLiteral("Quadrado Médio"), QStringLiteral("F")},
                              w, Linha::Cabecalho),
                  linhaTabela({QStringLiteral("Explicada"), soma(somas[0]), Inteiro("%4d", glExp), medio(medios[0]),
                               figura(num("%4.3f", estatistica(m, r.FCalculado)))},
                              w, Linha::Corpo, Qt::AlignRight),
                  linhaTabela({QStringLiteral("Não Explicada"), soma(somas[1]), Inteiro("%4d", glRes), medio(medios[1])},
                              w, Linha::Corpo, Qt::AlignRight),
                  linhaTabela({QStringLiteral("Total"), soma(somas[2]), Inteiro("%4d", r.NdConsid - 1)}, w, Linha::Corpo,
                              Qt::AlignRight)});
        nota();
    }

    // With ln(y) the three estimate functions follow under headings of their own, so this heading
    // names the equation alone. Otherwise FuncoesEstimativa returns nothing and the heading names
    // both.
    const bool logaritmo = codigo(m, r.VarDep) == 3;
    e.secao(logaritmo ? QStringLiteral("Equação de regressão:")
                      : QStringLiteral("Equação de regressão / Função estimativa (moda, mediana e média):"));
    c.setIndents(0, 0, 0);
    c.setFont(kCalibri, 10);
    c.write(QStringLiteral("\n"));
    // A blank figure of an equation has its reason below it, as a table's has.
    auto equacao = [&e, &c](const QString& texto, const QString& porque) {
        // Justified for the equation and set back to the left before the note, which would
        // otherwise be justified too.
        c.setAlignment(Qt::AlignJustify);
        c.write(texto + QStringLiteral("\n"));
        c.setAlignment(Qt::AlignLeft);
        if (!porque.isEmpty())
            e.valor(QStringLiteral("Em branco: %1").arg(porque));
    };
    QString porque;
    const QString regressao = Equacao(m, &porque);
    equacao(regressao, porque);

    const char* const funcoes[] = {"Função estimativa (moda):", "Função estimativa (mediana):", "Função estimativa (média):"};
    std::vector<QString> porques;
    const std::vector<QString> estimativas = FuncoesEstimativa(m, &porques);
    // Empty unless the dependent is ln(y), and then no page is added. The texts come in the order
    // of funcoes, and porques has an entry for each, so one index serves the three lists.
    for (size_t k = 0; k < estimativas.size(); ++k) {
        c.pageBreak();
        c.write(QStringLiteral("\n"));
        e.secao(QString::fromUtf8(funcoes[k]), false);
        c.setIndents(0, 0, 0);
        c.setFont(kCalibri, 10);
        equacao(estimativas[k], porques[k]);
    }

    c.pageBreak();
    c.write(QStringLiteral("\n"));
    e.secao(QStringLiteral("Testes de Hipóteses:"));
    {
        const QList<int> w = {4320, 1440, 1440, 1440};
        QList<rtf::TableRow> linhas = {linhaTabela({QStringLiteral("Variáveis"), QStringLiteral("Transf."), QStringLiteral("t Obs."),
                                                    QStringLiteral("Sig.(%)")}, w, Linha::Cabecalho)};
        for (int v = 0; v < r.Nv; ++v) {
            if (!m.IsEnabled(v))
                continue;
            // The dependent has a row here as well; its position is the last, so it shows the
            // intercept's t and significance.
            const int k = posicaoCoeficiente(m, v);
            // stdt is handled as a percentage: 98.5 prints as a significance of 1.50.
            // SignificanciaModelo, by contrast, is a fraction and is multiplied by 100.
            linhas.append(linhaTabela({nomeVariavel(m, v), nomeTransformacao(m, v), figura(num("%8.2f", posicao(m, r.t, k))),
                                       figura(num("%5.2f", 100.0 - posicao(m, r.stdt, k)))},
                                      w, Linha::Corpo, Qt::AlignHCenter));
        }
        e.tabela(linhas);
        nota();
    }

    e.secao(QStringLiteral("Correlações Parciais:"));
    {
        // Declared outside the block because the tables below read them after the calculation
        // object is gone.
        Eigen::MatrixXd simples, parciais;
        bool valido = false;
        {
            CCalculoCorrelacoes calculo(&m, &dados, simples, parciais);
            valido = calculo.Valido();
        }
        // A failed calculation counts as indeterminate just when the simple correlations have the
        // expected n rows and there is at least one pair. In other failures the reads give NaN or
        // fall outside, and the cells are blank.
        const int n = r.NvConsid;
        // The report says what the correlation window says of a singular set (an exact fit).
        const bool indeterminadas = !valido && simples.rows() == n && n > 1;
        auto valor = [](const Eigen::MatrixXd& a, int i, int j) { return Ler(a, i, j, "correlações"); };
        // The word takes more room than a figure: the names give it some, the table keeps its width.
        const QList<int> w = indeterminadas ? QList<int>{3600, 1440, 2160} : QList<int>{4320, 1440, 1440};
        // Each pair is listed once, under the variable with the lower index: 4 variables make
        // tables of 3, 2 and 1 rows, and the last variable gets none of its own. With n of 0 or 1
        // no table is written.
        for (int i = 0; i + 1 < n; ++i) {
            rtf::TableRow cab = linhaTabela({QStringLiteral("Correlações parciais para %1").arg(nomeVariavel(m, m.EnabledToVarIndex(i))),
                                             QStringLiteral("Isoladas"), QStringLiteral("Influência")},
                                            w, Linha::Cabecalho);
            // The heading gets the same side borders in its three cells, in place of the
            // first-and-later pattern of celula().
            for (rtf::TableCell& cel : cab) {
                cel.left = 20;
                cel.right = 40;
            }
            cab[1].align = cab[2].align = Qt::AlignHCenter;
            QList<rtf::TableRow> linhas = {cab};
            for (int j = i + 1; j < n; ++j) {
                rtf::TableRow l = linhaTabela({nomeVariavel(m, m.EnabledToVarIndex(j)), num("%4.2f", valor(simples, i, j)),
                                               indeterminadas ? QString::fromUtf8(kParcialIndeterminada)
                                                              : num("%4.2f", valor(parciais, i, j))},
                                              w, Linha::Corpo, Qt::AlignRight);
                l[1].left = 20;
                l[1].right = 40;
                l[2].left = l[2].right = 20;
                linhas.append(l);
            }
            e.tabela(linhas);
        }
        // nota() is not used here: its first choice is the residual variance's reason, which does
        // not explain a blank correlation. That is why the flag is cleared by hand below,
        // whichever branch ran.
        if (indeterminadas)
            e.valor(QString::fromUtf8(kParciaisIndeterminadas) + QLatin1Char('.'));
        else if (semValor)
            e.valor(QStringLiteral("Em branco: %1").arg(QString::fromUtf8(TextoIndefinicao(Indefinicao::NaoFinito))));
        semValor = false;
    }

    comporGrade(e, m);
}

// Collects what both charts need: observed and estimated values, transformed estimates, residuals,
// row labels and the reason for a missing deviation. The model matrix of the selected model must
// be built before XTransf and YTransf are read. It also recalculates statistics and that matrix
// inside dados, so the call is not free of effects on its arguments.
DadosGraficos CalcularDadosGraficos(CModelo& m, CDadosModelo& dados)
{
    DadosGraficos g;
    const CModeloResultados& r = m.Resultados;
    const int sel = r.NeSelec;
    dados.CalcularEstatisticasVariaveis();
    // An owned copy of the first column, so it does not depend on what the later calls do to
    // dados; without columns it is an empty vector.
    const Eigen::VectorXd observado = dados.Y.cols() > 0 ? Eigen::VectorXd(dados.Y.col(0)) : Eigen::VectorXd();
    const Eigen::VectorXd coeficientes = m.ObterCoeficientes(sel);
    const double b0 = posicao(m, r.b, r.NvConsid - 1);
    dados.MontarMatrizModelo(sel);
    // The count is cut to the shortest source, step by step, since head() and topRows() must not
    // ask for more rows than exist. A negative NdConsid is treated as 0.
    Eigen::Index n = std::min<Eigen::Index>(observado.size(), std::max(r.NdConsid, 0));
    // Coefficients that do not match the matrix's columns cannot be multiplied with it; a count of
    // 0 leaves the charts without points.
    if (dados.XTransf.cols() != coeficientes.size() || dados.YTransf.cols() < 1)
        n = 0;
    n = std::min({n, dados.XTransf.rows(), dados.YTransf.rows()});
    g.observado = observado.head(n);
    g.desvio = estatistica(m, r.DesvioPadraoReg);
    ResiduosEquacao(dados.XTransf.topRows(n), dados.YTransf.col(0).head(n), coeficientes, b0, g.desvio, g.estimadoT,
                    g.residuoT);
    g.motivo = QString::fromUtf8(TextoIndefinicao(IndefinicaoVariancia(r.NdConsid, r.NvConsid - 1, g.desvio)));
    const int dep = r.VarDep;
    const int cod = codigo(m, dep);
    const double p = expoente(m, dep);
    // Takes the estimates from the transformed scale back to the dependent's own, for code 3 from
    // ln(y) to y. The adherence chart uses these values, the residual chart the transformed ones.
    g.estimado = g.estimadoT.unaryExpr([cod, p](double x) { return DesfazerTransformacao(x, cod, p); });
    // Labels are row numbers counted from 1, for the rows in use: if rows 0, 1 and 3 count, the
    // labels are 1, 2 and 4. The drawings index this list by point, so its order has to be that of
    // the observed values.
    for (int linha = 0; linha < int(dados.Linhas.size()) && Eigen::Index(g.linhas.size()) < n; ++linha)
        if (dados.IsRowConsidered(linha))
            g.linhas.push_back(linha + 1);
    return g;
}

void DesenharAderencia(CPlotvia& grafico, const DadosGraficos& d)
{
    // Repainting is off while the chart is rebuilt and on again at the end, so half-built states
    // are not painted.
    grafico.SetAutoRepaint(false);
    grafico.RemoveAllSeries();
    grafico.AddSeries(CPlotvia::FastLine);
    grafico.AddSeries(CPlotvia::Points);
    grafico.AddSeries(CPlotvia::FastLine);
    // Series 0 is a trend, computed from another series by name rather than from points added
    // here; series 1 holds the points and series 2 the diagonal.
    grafico.Series_SetFunction(0, CPlotvia::FunctionTrend, 0, 0.0, 0.0);
    grafico.Series_SetDataSource(0, QStringLiteral("Series1"));
    grafico.FL_LinePen_SetWidth(0, 2);
    grafico.Series_Marks(1, false, 2, true, 0, 8, 0);
    grafico.Series_Point_Pointer(1, 1, 3, 3, true, false, 0xFF0000, 2);
    grafico.FL_LinePen_SetWidth(2, 1);
    // A line takes its series' colour: the diagonal's points are black, and so is the line.
    grafico.Series_SetColor(2, 0);
    grafico.Axis_BL_SetStyle(2);
    grafico.Legend_SetVisible(false);
    const Eigen::Index n = d.observado.size();
    for (Eigen::Index i = 0; i < n; ++i)
        grafico.Series_AddXY(1, d.observado(i), d.estimado(i), QString::number(d.linhas[size_t(i)]), 0x00FFFF);
    // The extremes of an empty vector are undefined in Eigen, so the diagonal is drawn just when
    // there are points.
    if (n > 0) {
        // The diagonal covers both axes: observed 100 to 500 and estimated 120 to 530 give a line
        // from (100, 100) to (530, 530). A point on it is estimated exactly.
        const double alto = std::max(d.observado.maxCoeff(), d.estimado.maxCoeff());
        const double baixo = std::min(d.observado.minCoeff(), d.estimado.minCoeff());
        grafico.Series_AddXY(2, baixo, baixo, QString(), 0);
        grafico.Series_AddXY(2, alto, alto, QString(), 0);
    }
    // The trend depends on the points, so its source is checked after they have been added.
    grafico.Series_CheckDataSource(0);
    grafico.Axis_Left(QStringLiteral("Estimado"), true);
    grafico.Axis_Bottom(QStringLiteral("Observado"), true);
    grafico.Title_Header(QString(), false, 8, true);
    grafico.SetAutoRepaint(true);
}

void DesenharResiduos(CPlotvia& grafico, const DadosGraficos& d)
{
    grafico.SetAutoRepaint(false);
    grafico.RemoveAllSeries();
    // Series 0, 1 and 2 are the horizontal lines at -2, 0 and 2; the points come last, as series
    // 3.
    for (int s = 0; s < 3; ++s) {
        grafico.AddSeries(CPlotvia::FastLine);
        grafico.FL_LinePen_SetWidth(s, 2);
    }
    grafico.AddSeries(CPlotvia::Points);
    grafico.Series_SetColor(0, 0x0000FF);
    grafico.Series_SetColor(1, 0xFF0000);
    grafico.Series_SetColor(2, 0x0000FF);
    grafico.Series_Marks(3, false, 2, true, 0, 8, 0);
    grafico.Series_Point_Pointer(3, 1, 3, 3, true, false, 0xFF0000, 2);
    grafico.Axis_BL_SetStyle(2);
    // Both axes leave automatic scaling, since their limits are set below from the data.
    grafico.Axis_Left_SetAutomatic(false);
    grafico.Axis_Bottom_SetAutomatic(false);
    for (int s = 0; s < 4; ++s)
        grafico.Series_Clear(s);
    const Eigen::Index n = d.estimadoT.size();
    // With a deviation of 0 or NaN these quotients are not usable; motivo is then filled, and the
    // code below tests it before reading them.
    const Eigen::VectorXd padronizado = d.residuoT / d.desvio;
    // The range for the three lines when there are no points.
    double inicio = 0, fim = 1;
    if (n > 0) {
        // 2% beyond the extreme estimates, outward whatever their sign: no point is cut off.
        const charts::Range x = charts::outwardRange(d.estimadoT.minCoeff(), d.estimadoT.maxCoeff(), 0.02);
        inicio = x.min;
        fim = x.max;
        // The vertical axis is symmetrical and reaches at least 2.5, so the lines at -2 and 2 stay
        // in view: a largest residual of 1.3 gives -2.5 to 2.5, one of 3.4 gives -3.9 to 3.9.
        double maior = d.motivo.isEmpty() ? std::max(std::abs(padronizado.minCoeff()), std::abs(padronizado.maxCoeff())) : 2.0;
        // Written as a negation so that NaN, which fails every comparison, also falls back to 2.
        if (!(maior >= 2.0) || !std::isfinite(maior))
            maior = 2.0;
        grafico.Axis_Bottom_SetMinMax(inicio, fim);
        grafico.Axis_Left_SetMinMax(-(maior + 0.5), maior + 0.5);
    }
    // Standardised residuals without value are not drawn: the title says why.
    for (Eigen::Index i = 0; i < n && d.motivo.isEmpty(); ++i) {
        const double z = padronizado(i);
        // Points with a size of 2 or more get another colour; exactly 2 counts as beyond the line.
        grafico.Series_AddXY(3, d.estimadoT(i), z, QString::number(d.linhas[size_t(i)]),
                             std::abs(z) < 2.0 ? 0x00FFFF : 0x0000FF);
    }
    const double nivel[] = {-2.0, 0.0, 2.0};
    // Two points per line, at the ends of the horizontal range, make each level span the chart.
    for (int s = 0; s < 3; ++s) {
        grafico.FL_AddRealTime(s, inicio, nivel[s], QString(), 0x00FFFF);
        grafico.FL_AddRealTime(s, fim, nivel[s], QString(), 0x00FFFF);
    }
    grafico.Axis_Left(QStringLiteral("Resíduos / DP"), true);
    grafico.Axis_Bottom(QStringLiteral("Valores estimados"), true);
    grafico.Title_Header(d.motivo.isEmpty() ? QStringLiteral("Resíduos Regressão")
                                            : QStringLiteral("Resíduos Regressão (%1)").arg(d.motivo),
                         true, 8, true);
    grafico.SetAutoRepaint(true);
}

void ComporGraficos(QTextDocument& doc, CModelo& m, CDadosModelo& dados)
{
    // Calculated once, so both charts show the same points and labels.
    const DadosGraficos d = CalcularDadosGraficos(m, dados);
    CPlotvia grafico;
    // One chart object serves both pictures: each drawing function first removes the series of the
    // one before. The size is set here because the widget is not laid out by a window.
    grafico.resize(kLarguraGrafico, kAlturaGrafico);
    rtf::Composer c(doc);
    auto titulo = [&c](const QString& t) {
        c.write(QStringLiteral("\n\n\n\n"));
        c.setAlignment(Qt::AlignHCenter);
        c.setFont(kCalibri, 14, true, true);
        c.write(t + QStringLiteral("\n\n"));
    };
    // The charts start a page of their own.
    c.pageBreak();
    titulo(QStringLiteral("Gráfico de Aderência - Regressão Linear"));
    c.setFont(kCalibri, 12, true);
    c.setIndents(720, 720, -720);
    DesenharAderencia(grafico, d);
    // Picture sizes are in twips, 15 to a screen pixel: 500 x 300 becomes 7500 x 4500.
    c.picture(imagem(grafico), kLarguraGrafico * 15, kAlturaGrafico * 15);
    c.write(QStringLiteral("\n\n"));
    titulo(QStringLiteral("Gráfico de resíduos - Regressão Linear"));
    DesenharResiduos(grafico, d);
    c.picture(imagem(grafico), kLarguraGrafico * 15, kAlturaGrafico * 15);
    c.write(QStringLiteral("\n\n"));
}

void ComporResumoProjecao(QTextDocument& doc, const CModelo& m, const Itens& independentes, const Itens& textos,
                          const Itens& resultados)
{
    const CModeloResultados& r = m.Resultados;
    // The caller must pass one item for each variable in use except the dependent. On a mismatch
    // the document is left untouched, which is better than values beside the wrong names.
    if (int(independentes.size()) != r.NvConsid - 1)
        return;
    // A position beyond the list gives two empty texts, so a short list of results leaves gaps
    // instead of reading past its end.
    auto item = [&resultados](size_t k) { return k < resultados.size() ? resultados[k] : std::pair<QString, QString>(); };
    rtf::Composer c(doc);
    const QTextCharFormat titulo = fonte(10, true, false, true, QStringLiteral("Arial"));
    const QTextCharFormat valor = fonte(10, false, false, false, QStringLiteral("Arial"));
    c.charFormat() = valor;
    c.setAlignment(Qt::AlignLeft);
    const QList<int> tabs = {283, 3968};
    // Bullets and tab stops are switched together, so that plain lines between the lists keep no
    // tab stops.
    auto lista = [&](bool on) {
        c.setBulleted(on);
        c.setTabs(on ? tabs : QList<int>());
    };

    c.write(QStringLiteral("\n\nModelo:\n\n"), titulo);
    c.write(texto(m.Identificacao.Nome) + QStringLiteral("\n\n"), valor);
    c.write(QStringLiteral("Data de Referência:\n\n"), titulo);
    c.write(DataPorExtenso(texto(m.Identificacao.DataCriacao)) + QStringLiteral("\n"), valor);
    c.write(QStringLiteral("\nInformações Complementares:"), titulo);
    c.write(texto(m.Identificacao.Descricao) + QStringLiteral("\n\n\n\n"), valor);
    c.write(QStringLiteral("\nDados para a projeção de valores:\n\n"), titulo);

    lista(true);
    // Both texts go into one arg() call, so a caption that contains a percent sign and a digit is
    // not taken for a placeholder.
    for (const auto& [legenda, v] : independentes)
        c.write(QStringLiteral(" %1 = %2\n").arg(legenda, v), valor);
    lista(false);
    c.write(QStringLiteral("\n"), valor);
    lista(true);
    // The texts are the variables that are not numeric: 9 in all with 7 numeric leave 2. A
    // negative difference becomes 0 before the conversion to an unsigned type, where it would be
    // huge.
    const size_t nTextos = size_t(std::max(0, r.Nv - r.NvNum));
    for (size_t k = 0; k < std::min(nTextos, textos.size()); ++k)
        c.write(QStringLiteral(" %1 = %2\n").arg(textos[k].first, textos[k].second), valor);
    lista(false);

    // The heading takes its words from the end of the results: the value of position 18, then
    // caption and value of position 17.
    c.write(QStringLiteral("\nValores da %1 para %2 de %3\n\n").arg(item(18).second, item(17).first, item(17).second), titulo);

    // Positions in resultados are fixed: 0, 4, 8 and 13 are group captions, of which just the
    // first text is used, and the numbers after each are its values. A change in the order of that
    // list must be made here too.
    auto grupo = [&](size_t legenda, std::initializer_list<size_t> valores, bool tabulado = false) {
        c.write((tabulado ? QStringLiteral("\t") : QString()) + item(legenda).first + QStringLiteral("\n"), valor);
        for (size_t k : valores)
            c.write(QStringLiteral("\t%1 = %2\n").arg(item(k).first, item(k).second), valor);
    };
    lista(true);
    grupo(0, {1, 2, 3});
    // Bullets go off before the empty line and on again after it, between these groups as well.
    lista(false);
    c.write(QStringLiteral("\n"), valor);
    lista(true);
    grupo(4, {5, 6, 7});
    lista(false);
    c.write(QStringLiteral("\n"), valor);
    lista(true);
    grupo(8, {9, 10, 11, 12});
    // The line between the groups carries no bullet of its own.
    lista(false);
    c.write(QStringLiteral("\n"), valor);
    lista(true);
    grupo(13, {14, 15}, true);
    lista(false);
}

namespace {

// A new, empty report window; null when none could be made.
CTerView* novoRelatorio()
{
    // The template is a global pointer; when it is not set, both opening functions return null.
    if (!g_pTerDocTemplate)
        return nullptr;
    // An empty path asks for a new document. The cast gives null both when no document came back
    // and when it is of another type, so one test covers the two.
    auto* doc = dynamic_cast<CTerDoc*>(g_pTerDocTemplate->OpenDocumentFile(QString(), false, true));
    return doc ? doc->GetTerView() : nullptr;
}

} // namespace

fw::Document* AbrirRelatorioEstatistico(CVantroDoc* doc)
{
    CTerView* view = novoRelatorio();
    // Without a window nothing is generated, and the caller receives null.
    if (!view)
        return nullptr;
    view->GerarRelatorioEstatistico(doc);
    return view->GetDocument();
}

fw::Document* AbrirResumoProjecao(CVantroDoc* doc, const Itens& independentes, const Itens& textos,
                                  const Itens& resultados)
{
    CTerView* view = novoRelatorio();
    if (!view)
        return nullptr;
    // The lists are handed to the view in the order ComporResumoProjecao takes them: independents,
    // texts, results.
    view->GerarResumoProjecao(doc, independentes, textos, resultados);
    return view->GetDocument();
}

} // namespace relatorio
