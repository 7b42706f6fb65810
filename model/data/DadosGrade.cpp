/*
 * Carries rows between a model and a cell grid in both directions, a whole column at a time. A
 * model row keeps its numbers and its texts in two separate arrays, so a variable's value is found
 * by its ordinal among the variables of its own kind. Filling follows the variable copy a window
 * holds; writing back also needs the map from VinculoModelo::Mapear, which ties each of those
 * columns to a variable of the model as it is now. The map has to be made before the write,
 * because writing discards the old rows first.
 */
#include "DadosGrade.h"

#include "framework/StringTable.h"
#include "model/DadosModelo.h"
#include "model/doc/ModelDocStrings.h"
#include "model/doc/VantroDoc.h"
#include "widgets/CellGrid.h"
#include "widgets/TextWidth.h"
#include "framework/Numbers.h"

#include <QHeaderView>
#include <QStringList>
#include <QStyle>

#include <algorithm>
#include <numeric>
#include <utility>

namespace modeldata {

namespace {

// Kind 2 is text; any other kind, or a missing entry, counts as a number.
bool ehTexto(const CModeloVariaveis& v, int i)
{
    return i < v.Tipo.size() && v.Tipo[i] == 2;
}

// The names set the count. The other arrays of the block may be shorter, which is why they are
// checked for size before each read.
int numeroVariaveis(const CModeloVariaveis& v)
{
    return int(v.Nome.size());
}

// Numeric and text ordinals of every variable.
void ordinais(const CModeloVariaveis& v, std::vector<int>& ordinal)
{
    const int nv = numeroVariaveis(v);
    ordinal.assign(size_t(nv), -1);
    // Each kind has its own count: for number, text, number the ordinals are 0, 0, 1, so the first
    // and third variables index Valores and the second indexes Textos.
    int num = 0, txt = 0;
    for (int i = 0; i < nv; ++i)
        ordinal[size_t(i)] = ehTexto(v, i) ? txt++ : num++;
}

}  // namespace

void InserirColunasVariaveis(kit::CellGrid& grade, const CModeloVariaveis& variaveis)
{
    const int nv = numeroVariaveis(variaveis);
    for (int i = 0; i < nv; ++i) {
        kit::GridColumn c;
        c.heading = QString::fromStdWString(variaveis.Nome[size_t(i)]);
        const int largura = i < variaveis.LarguraColuna.size() ? variaveis.LarguraColuna[i] : 0;
        c.width = largura > 0 ? largura : 80;
        c.headingAlign = kit::GridAlignCenter;
        if (ehTexto(variaveis, i)) {
            c.kind = kit::GridCellKind::Text;
            c.align = kit::GridAlignLeft;
        } else {
            c.kind = kit::GridCellKind::Real;
            c.align = kit::GridAlignRight;
            // A missing entry gives two decimals, and a negative one is raised to 0.
            c.decimals = i < variaveis.Decimais.size() ? std::max(0, int(variaveis.Decimais[i])) : 2;
        }
        // The columns go in as one run in the block's order. The fill and write functions count on
        // this when they take variable i to be at the first variable column plus i.
        grade.InsertColumn(-1, c);
    }
}

namespace {

// Serves sample rows and items alike, since both have Textos and Valores. Here n is the number of
// model rows to read. A value that a row does not hold, because its array is shorter than the
// ordinal needs, shows as an empty text or zero.
template <class Linha>
void preencherVariaveis(kit::CellGrid& grade, int primeira, const std::vector<std::unique_ptr<Linha>>& linhas, int n,
                        const CModeloVariaveis& variaveis)
{
    std::vector<int> ordinal;
    ordinais(variaveis, ordinal);
    const int nv = numeroVariaveis(variaveis);
    for (int i = 0; i < nv; ++i) {
        const int k = ordinal[size_t(i)];
        if (ehTexto(variaveis, i)) {
            std::vector<QString> textos(static_cast<size_t>(n));
            for (int r = 0; r < n && r < int(linhas.size()); ++r)
                if (k < int(linhas[size_t(r)]->Textos.size()))
                    textos[size_t(r)] = QString::fromStdWString(linhas[size_t(r)]->Textos[size_t(k)]);
            grade.SetColumnTexts(primeira + i, std::move(textos));
        } else {
            std::vector<double> valores(size_t(n), 0.0);
            for (int r = 0; r < n && r < int(linhas.size()); ++r)
                if (k < linhas[size_t(r)]->Valores.size())
                    valores[size_t(r)] = linhas[size_t(r)]->Valores[k];
            grade.SetColumnReals(primeira + i, std::move(valores));
        }
    }
}

}  // namespace

// The rows read are the smaller of Nd and the rows actually held, so a count that disagrees with
// the list cannot lead past its end. The number and tick columns are gathered in one pass, and
// those the layout marks -1 are dropped.
void PreencherAmostra(kit::CellGrid& grade, const LayoutGrade& layout, const CModelo& modelo,
                      const CDadosModelo& dados, const CModeloVariaveis& variaveis, int base)
{
    // A model without rows shows one empty row, read from nowhere.
    const int nd = std::min<int>(modelo.Resultados.Nd, int(dados.Linhas.size()));
    const int n = std::max(1, nd);
    grade.SetRowCount(grade.GetFixedRowCount() + n);
    const int f = grade.GetFixedRowCount();
    std::vector<qint64> numeros(static_cast<size_t>(n)), considerados(size_t(n), 1), tipos(size_t(n), 0);
    for (int r = 0; r < n; ++r) {
        numeros[size_t(r)] = r + 1;
        if (r < nd) {
            considerados[size_t(r)] = dados.Linhas[size_t(r)]->Excluida ? 0 : 1;
            // Any non-zero kind shows as a tick, and comes back from the grid as 1.
            tipos[size_t(r)] = dados.Linhas[size_t(r)]->Tipo != 0 ? 1 : 0;
        }
        // With base 1, three model rows get the data values 1, 2, 3. OrdemDoModelo takes only
        // values above 0 as rows of the model, so a grid written back through it needs a base of
        // at least 1; the empty row of a model without rows gets 0 and sorts just ahead of the
        // added ones.
        grade.SetRowData(f + r, r < nd ? r + base : 0);
    }
    if (layout.numero >= 0) {
        grade.SetColumnIntegers(layout.numero, std::move(numeros));
        AlargarColunaNumero(grade, layout, n);
    }
    if (layout.considerado >= 0)
        grade.SetColumnIntegers(layout.considerado, std::move(considerados));
    if (layout.tipo >= 0)
        grade.SetColumnIntegers(layout.tipo, std::move(tipos));
    preencherVariaveis(grade, layout.primeiraVariavel, dados.Linhas, nd, variaveis);
}

// The data values are plain indexes from 0. GravarProjecoes writes in display order and does not
// read them.
void PreencherProjecoes(kit::CellGrid& grade, int primeiraVariavel, const CModelo& modelo, const CDadosModelo& dados,
                        const CModeloVariaveis& variaveis)
{
    const int np = std::min<int>(modelo.Resultados.NdProj, int(dados.LinhasProjecao.size()));
    const int n = std::max(1, np);
    grade.SetRowCount(grade.GetFixedRowCount() + n);
    for (int r = 0; r < n; ++r)
        grade.SetRowData(grade.GetFixedRowCount() + r, r);
    preencherVariaveis(grade, primeiraVariavel, dados.LinhasProjecao, np, variaveis);
}

// The heading is read from the grid, so this has to run after the columns are inserted; a layout
// without a number column is left alone.
void AlargarColunaNumero(kit::CellGrid& grade, const LayoutGrade& layout, qint64 maior)
{
    if (layout.numero < 0 || layout.numero >= grade.GetColumnCount())
        return;
    // The column keeps its width unless the number or its heading ("Dado") would be cut.
    QFont negrito = grade.font();
    negrito.setBold(true);
    const QFontMetrics fm(negrito);
    const QString texto = kit::digitClass(fw::formatNumber(double(maior), 0), kit::widestDigit(fm));
    const int margem = 2 * (grade.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &grade) + 1) + 4;
    QFont cabecalho = grade.horizontalHeader()->font();
    cabecalho.setBold(true);
    const int margemCabecalho = 2 * grade.style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, grade.horizontalHeader()) + 4;
    // The larger need wins: if the number needs 52 and the heading 60, a column of 55 grows to 60
    // and one of 80 stays at 80.
    const int precisa = std::max(fm.horizontalAdvance(texto) + margem,
                                 QFontMetrics(cabecalho).horizontalAdvance(grade.GetColumnHeading(layout.numero)) + margemCabecalho);
    if (precisa > grade.GetColumnWidth(layout.numero))
        grade.SetColumnWidth(layout.numero, precisa);
}

// Sets the two ticks only, to the same state PreencherAmostra gives the empty row of a model
// without rows. The variable cells keep what the grid gave the new row.
void LimparLinhaNova(kit::CellGrid& grade, const LayoutGrade& layout, int linha)
{
    if (layout.considerado >= 0)
        grade.SetItemCheck(linha, layout.considerado, true);
    if (layout.tipo >= 0)
        grade.SetItemCheck(linha, layout.tipo, false);
}

namespace {

// Grid row ordem[j] goes to linhas[j], so the rows must already exist, one for each entry of
// ordem, with their arrays sized. A column is skipped when its map entry is out of range or the
// kinds differ, and that variable then keeps the empty text or zero of the new rows.
template <class Linha>
void gravarVariaveis(const kit::CellGrid& grade, int primeira, const std::vector<int>& ordem,
                     std::vector<std::unique_ptr<Linha>>& linhas, const CModeloVariaveis& variaveis,
                     const CModeloVariaveis& doModelo, const std::vector<int>& mapa)
{
    // The ordinals are the model's: where its rows keep each variable's value.
    std::vector<int> ordinal;
    ordinais(doModelo, ordinal);
    const int nv = std::min({numeroVariaveis(variaveis), grade.GetColumnCount() - primeira, int(mapa.size())});
    // The typed columns do not count the fixed rows, hence the subtraction below: with one fixed
    // row, grid row 3 is entry 2 of its column.
    const int f = grade.GetFixedRowCount();
    for (int i = 0; i < nv; ++i) {
        // If the window shows A, B and the model now has B, A, all numbers, the map is 1, 0:
        // column 0 is written to Valores[1] of each row and column 1 to Valores[0].
        const int v = mapa[size_t(i)];
        if (v < 0 || v >= int(ordinal.size()) || ehTexto(doModelo, v) != ehTexto(variaveis, i))
            continue;
        const int k = ordinal[size_t(v)];
        if (ehTexto(variaveis, i)) {
            const std::vector<QString>& textos = grade.GetColumnTexts(primeira + i);
            for (size_t j = 0; j < ordem.size(); ++j)
                if (k < int(linhas[j]->Textos.size()))
                    linhas[j]->Textos[size_t(k)] = textos[size_t(ordem[j] - f)].toStdWString();
        } else {
            const std::vector<double>& valores = grade.GetColumnReals(primeira + i);
            for (size_t j = 0; j < ordem.size(); ++j)
                if (k < linhas[j]->Valores.size())
                    linhas[j]->Valores[k] = valores[size_t(ordem[j] - f)];
        }
    }
}

}  // namespace

// The old rows are gone once this starts, so the map and the order must be ready beforehand. The
// new rows get their values from the grid alone; nothing is carried over from the old ones.
void GravarAmostra(const kit::CellGrid& grade, const LayoutGrade& layout, const std::vector<int>& ordem,
                   CModelo& modelo, CDadosModelo& dados, const CModeloVariaveis& variaveis,
                   const std::vector<int>& mapa)
{
    CModeloResultados& res = modelo.Resultados;
    dados.LimparLinhas(true, false);
    const int n = int(ordem.size());
    // What is not numeric is text: with Nv 7 and NvNum 5 each row gets 2 texts. The ordinals used
    // later come from the variables' kinds instead, and the size checks in gravarVariaveis cover a
    // disagreement between the two.
    const int nTextos = std::max(0, res.Nv - res.NvNum);
    dados.Linhas.resize(static_cast<size_t>(n));
    for (auto& l : dados.Linhas) {
        l = std::make_unique<CLinhaDados>();
        l->Valores.setZero(std::max(0, res.NvNum));
        l->Textos.resize(size_t(nTextos));
    }
    const int f = grade.GetFixedRowCount();
    int considerados = 0;
    // Stands in for a tick column the grid lacks, and is static so that the references below stay
    // valid. Reading past its end then means considered, with the kind clear.
    static const std::vector<qint64> vazio;
    const std::vector<qint64>& cons = layout.considerado >= 0 ? grade.GetColumnIntegers(layout.considerado) : vazio;
    const std::vector<qint64>& tipos = layout.tipo >= 0 ? grade.GetColumnIntegers(layout.tipo) : vazio;
    for (int j = 0; j < n; ++j) {
        const size_t s = size_t(ordem[size_t(j)] - f);
        const bool tipo = s < tipos.size() && tipos[s] != 0;
        // The kind flag overrides the considered tick: a row with both is stored as excluded.
        // Three rows ticked considered, one of them with the kind flag too, give Nd 3 and NdConsid
        // 2.
        const bool considerado = (s >= cons.size() || cons[s] != 0) && !tipo;
        CLinhaDados* l = dados.Linhas[size_t(j)].get();
        l->Tipo = tipo ? 1 : 0;
        l->Excluida = !considerado;
        considerados += considerado ? 1 : 0;
    }
    res.Nd = n;
    res.NdConsid = considerados;
    gravarVariaveis(grade, layout.primeiraVariavel, ordem, dados.Linhas, variaveis, modelo.Variaveis, mapa);
}

void GravarProjecoes(const kit::CellGrid& grade, int primeiraVariavel, CModelo& modelo, CDadosModelo& dados,
                     const CModeloVariaveis& variaveis, const std::vector<int>& mapa)
{
    CModeloResultados& res = modelo.Resultados;
    dados.LimparLinhas(false, true);
    const std::vector<int> ordem = OrdemDaGrade(grade);
    const int nTextos = std::max(0, res.Nv - res.NvNum);
    dados.LinhasProjecao.resize(ordem.size());
    for (auto& p : dados.LinhasProjecao) {
        p = std::make_unique<CLinhaProjecao>();
        // Two entries more than the numeric variables. With NvNum 5 and five numeric variables the
        // grid fills entries 0 to 4, and the last two stay zero.
        p->Valores.setZero(std::max(0, res.NvNum) + 2);
        p->Textos.resize(size_t(nTextos));
    }
    res.NdProj = int(ordem.size());
    gravarVariaveis(grade, primeiraVariavel, ordem, dados.LinhasProjecao, variaveis, modelo.Variaveis, mapa);
}

std::vector<int> OrdemDoModelo(const kit::CellGrid& grade)
{
    const int f = grade.GetFixedRowCount();
    const int n = grade.GetRowCount() - f;
    std::vector<int> ordem(static_cast<size_t>(n));
    std::iota(ordem.begin(), ordem.end(), f);
    // Rows from the model carry index + base (above 0); added rows carry -1, -2, ... in the
    // order they were made and go last in that order.
    auto chave = [&grade](int r) {
        const qint64 d = grade.GetRowData(r);
        return d > 0 ? std::pair<qint64, qint64>(0, d) : std::pair<qint64, qint64>(1, -d);
    };
    // Stable, so rows with equal data values keep their order on screen.
    std::stable_sort(ordem.begin(), ordem.end(), [&](int a, int b) { return chave(a) < chave(b); });
    return ordem;
}

std::vector<int> OrdemDaGrade(const kit::CellGrid& grade)
{
    const int f = grade.GetFixedRowCount();
    std::vector<int> ordem(size_t(grade.GetRowCount() - f));
    std::iota(ordem.begin(), ordem.end(), f);
    return ordem;
}

// The three belong together and must be taken when the grid is filled: Mapear judges by the
// generations whether the copy still matches the model place by place.
void VinculoModelo::Tomar(const CVantroDoc& doc)
{
    variaveis = doc.m_Modelo.Variaveis;
    geracaoVariaveis = doc.GeracaoVariaveis();
    geracaoLinhas = doc.GeracaoLinhas();
}

// The differences between the variables are all gathered before failing, so that one message names
// them all. On any failure the map is left empty, never half filled; on success the message is not
// touched.
bool VinculoModelo::Mapear(const CVantroDoc& doc, bool linhas, std::vector<int>& mapa, QString& erro) const
{
    mapa.clear();
    if (linhas && doc.GeracaoLinhas() != geracaoLinhas) {
        erro = fw::LoadString(modeldoc::IDS_EDITOR_LINHAS_ALTERADAS);
        return false;
    }
    const CModeloVariaveis& atual = doc.m_Modelo.Variaveis;
    const int n = numeroVariaveis(variaveis);
    const int na = numeroVariaveis(atual);
    auto nome = [](const CModeloVariaveis& v, int i) { return QString::fromStdWString(v.Nome[size_t(i)]); };
    QStringList mudancas;
    // Marks the model's variables already paired, so each is used once: two window variables of
    // the same name take the first and the second model variable of that name.
    std::vector<bool> usada(size_t(na), false);
    mapa.assign(size_t(n), -1);
    for (int i = 0; i < n; ++i) {
        int v = -1;
        if (doc.GeracaoVariaveis() == geracaoVariaveis) {
            // The same layout: a rename keeps the variable in its place.
            if (i < na)
                v = i;
        } else {
            for (int j = 0; j < na && v < 0; ++j)
                if (!usada[size_t(j)] && atual.Nome[size_t(j)] == variaveis.Nome[size_t(i)])
                    v = j;
        }
        // The kind is compared after the place or name is found. A variable that turned from
        // number to text is thus listed twice, as removed and as included, because it is never
        // marked used.
        if (v < 0 || ehTexto(atual, v) != ehTexto(variaveis, i)) {
            mudancas << fw::FormatString(modeldoc::IDS_EDITOR_VARIAVEL_REMOVIDA, {nome(variaveis, i)});
            continue;
        }
        usada[size_t(v)] = true;
        mapa[size_t(i)] = v;
    }
    // A variable the window lacks would have no value in the rows it rewrites.
    for (int j = 0; j < na; ++j)
        if (!usada[size_t(j)])
            mudancas << fw::FormatString(modeldoc::IDS_EDITOR_VARIAVEL_INCLUIDA, {nome(atual, j)});
    if (mudancas.isEmpty())
        return true;
    mapa.clear();
    erro = fw::FormatString(modeldoc::IDS_EDITOR_VARIAVEIS_ALTERADAS, {mudancas.join(QStringLiteral("; "))});
    return false;
}

// Clears flags only; the figures calculated earlier stay in the model, so code that reads them has
// to look at the flags first.
void InvalidarResultados(CModelo& modelo, bool seleMod)
{
    modelo.Resultados.Calculado = 0;
    modelo.RNA.RNACalculada = 0;
    modelo.DEA.DEACalculado = 0;
    if (seleMod)
        modelo.Resultados.SeleMod = false;
}

}  // namespace modeldata
