/*
 * Keeps a model's sample rows and projection items and turns them into the matrices its
 * calculations work on. Excluded rows are skipped, and the row methods here change a row's
 * exclusion mark together with the model's NdConsid, which sizes the matrices. The builders pack
 * considered rows and enabled numeric variables into a raw matrix, transform or scale it, then
 * split it into dependent and independent parts. Results stay in members that later calls read:
 * training data needs the network scaling, which needs the minima and maxima of the statistics.
 * The free functions at the end fill NEWMAT objects straight from the rows.
 */
#include "DadosModelo.h"

#include "Estimativa.h"
#include "Transformacoes.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

// Enabled numeric variables in variable order, with their numeric index.
struct Coluna
{
    int var;
    // Position among the numeric variables, disabled ones included, which is also the position in
    // a row's Valores.
    int num;
};

std::vector<Coluna> colunasHabilitadas(const CModelo& m)
{
    std::vector<Coluna> cols;
    int num = 0;
    for (int v = 0; v < m.Resultados.Nv; ++v) {
        if (!m.IsNumeric(v))
            continue;
        if (m.IsEnabled(v))
            cols.push_back({v, num});
        // Disabled numeric variables advance the index too, because the rows still store their
        // values. With a text variable, a disabled numeric one and an enabled numeric one, the
        // result is the single entry {2, 1}.
        ++num;
    }
    // The counts of the results block size every matrix; never go past them.
    if (static_cast<int>(cols.size()) > m.Resultados.NvConsid)
        cols.resize(std::max(0, m.Resultados.NvConsid));
    return cols;
}

// An index outside the vector reads as 0, so a row with fewer values than the model has variables
// still fills its matrix line.
double valorEm(const Eigen::VectorXd& v, int i)
{
    return (i >= 0 && i < v.size()) ? v[i] : 0.0;
}

// Network scaling: the column's minimum goes to 0.2 and its maximum to 0.8.
double escalar(double x, double mn, double mx)
{
    // c is the value that maps to 0, and (mn - 0.8 * c) / 0.2 the one that maps to 1. For mn = 10
    // and mx = 40 they are 0 and 50, so 10 gives 0.2 and 40 gives 0.8.
    const double c = (4.0 * mn - mx) / 3.0;
    return (x - c) / ((mn - 0.8 * c) / 0.2 - c);
}

// The mean divides by nLinhas, not by the matrix's own row count, so callers pass the count of
// considered rows that sized the matrix. A matrix without rows leaves zeros in all three vectors,
// since Eigen cannot take the minimum of an empty column.
void estatisticasColunas(const Eigen::MatrixXd& m, int nLinhas, Eigen::VectorXd& media, Eigen::VectorXd& minimo,
                         Eigen::VectorXd& maximo)
{
    const auto n = m.cols();
    media.setZero(n);
    minimo.setZero(n);
    maximo.setZero(n);
    if (m.rows() == 0)
        return;
    for (Eigen::Index j = 0; j < n; ++j) {
        media[j] = m.col(j).sum() / nLinhas;
        minimo[j] = m.col(j).minCoeff();
        maximo[j] = m.col(j).maxCoeff();
    }
}

// Splits the columns of `dados` into the dependent column `y` and the others, in
// order, into `x`; with no dependent (depEn < 0) every column goes to `x`.
void separarColunas(const Eigen::MatrixXd& dados, int depEn, Eigen::MatrixXd& y, Eigen::MatrixXd& x)
{
    const Eigen::Index nvc = dados.cols();
    y.setZero(dados.rows(), 1);
    // One column fewer when there is a dependent. With four columns and depEn = 1, y takes column
    // 1 and x takes columns 0, 2 and 3. The bound on xc below matters when depEn lies past the
    // last column: x is then one column short and no column is taken out for y.
    x.setZero(dados.rows(), std::max<Eigen::Index>(0, depEn >= 0 ? nvc - 1 : nvc));
    Eigen::Index xc = 0;
    for (Eigen::Index j = 0; j < nvc; ++j) {
        if (j == depEn)
            y.col(0) = dados.col(j);
        else if (xc < x.cols())
            x.col(xc++) = dados.col(j);
    }
}

// Raw considered rows x enabled variables into `out`.
void montarDados(const CDadosModelo& d, const CModelo& m, Eigen::MatrixXd& out)
{
    const int ndc = m.Resultados.NdConsid;
    const int nvc = std::max(0, m.Resultados.NvConsid);
    const std::vector<Coluna> cols = colunasHabilitadas(m);
    out.setZero(ndc, nvc);
    // r counts considered rows, so it falls behind the position in Linhas after the first excluded
    // or null row. If fewer rows are considered than NdConsid says, the remaining lines stay zero.
    int r = 0;
    for (const auto& l : d.Linhas) {
        if (r >= ndc)
            break;
        if (!l || l->Excluida)
            continue;
        for (size_t j = 0; j < cols.size(); ++j)
            out(r, j) = valorEm(l->Valores, cols[j].num);
        ++r;
    }
}

}  // namespace

CDadosModelo::CDadosModelo() = default;

CDadosModelo::CDadosModelo(ISpreadsheetEngine* engine)
{
    SetEngine(engine);
}

CDadosModelo::~CDadosModelo()
{
    // Rows go first, then the workbook, and the engine is set to null last, so the workbook is
    // released before the engine is detached.
    LimparLinhas(true, true);
    ReleaseWorkbook();
    SetEngine(nullptr);
}

// Attaches the model and makes empty rows sized to its counts. With a null model or no
// observations it returns 0 before touching anything, so an earlier model stays attached. The
// object keeps a plain pointer: the model must outlive its use here.
int CDadosModelo::Inicializar(CModelo* model, bool rows, bool projections)
{
    if (!model || model->Resultados.Nd == 0)
        return 0;
    Modelo = model;
    const CModeloResultados& r = model->Resultados;
    const int nTextos = std::max(0, r.Nv - r.NvNum);
    // Rows made afresh replace whatever the slots held.
    if (rows) {
        Linhas.resize(std::max(0, r.Nd));
        for (auto& l : Linhas) {
            l = std::make_unique<CLinhaDados>();
            l->Valores.setZero(std::max(0, r.NvNum));
            l->Textos.resize(nTextos);
        }
    }
    if (projections) {
        LinhasProjecao.resize(std::max(0, r.NdProj));
        for (auto& p : LinhasProjecao) {
            p = std::make_unique<CLinhaProjecao>();
            // The two extra places hold the item's own numbers after its variable values;
            // MoverVarDepParaFim resets them.
            p->Valores.setZero(std::max(0, r.NvNum) + 2);
            p->Textos.resize(nTextos);
        }
    }
    return 1;
}

void CDadosModelo::LimparLinhas(bool rows, bool projections)
{
    if (rows)
        Linhas.clear();
    if (projections)
        LinhasProjecao.clear();
}

// The DEA matrices and bagging weights are copied, but the rows are taken: src ends with no rows
// or projection items. The working matrices and the model pointer are not transferred, so matrices
// have to be built again from the new rows.
void CDadosModelo::CopiarDados(CDadosModelo& src)
{
    DEA1 = src.DEA1;
    DEA2 = src.DEA2;
    PesosBagging = src.PesosBagging;
    Linhas = std::move(src.Linhas);
    LinhasProjecao = std::move(src.LinhasProjecao);
    src.Linhas.clear();
    src.LinhasProjecao.clear();
}

// The count drops only when the row was considered until now, so excluding a row twice lowers
// NdConsid once. An index out of range throws from at(), and the slot must hold a row.
void CDadosModelo::ExcluirLinha(int index)
{
    CLinhaDados* l = Linhas.at(index).get();
    if (!l->Excluida && Modelo)
        --Modelo->Resultados.NdConsid;
    l->Excluida = true;
}

// The mirror of ExcluirLinha. Tipo is left as it is, so a row of kind 1 can be considered again
// and still keep its kind.
void CDadosModelo::IncluirLinha(int index)
{
    CLinhaDados* l = Linhas.at(index).get();
    if (l->Excluida && Modelo)
        ++Modelo->Resultados.NdConsid;
    l->Excluida = false;
}

void CDadosModelo::SetRowKind(int index, int kind)
{
    CLinhaDados* l = Linhas.at(index).get();
    // Any considered row that kind 1 excludes leaves the count, also a validation
    // row that was taken back into the calculations.
    if (kind == 1 && !l->Excluida && Modelo)
        --Modelo->Resultados.NdConsid;
    // A kind other than 1 does not bring an excluded row back; that takes IncluirLinha.
    l->Tipo = static_cast<unsigned char>(kind);
    if (kind == 1)
        l->Excluida = true;
}

bool CDadosModelo::IsRowConsidered(int index) const
{
    // The mark alone decides; the row's Tipo plays no part.
    return !Linhas.at(index)->Excluida;
}

namespace {

// Moves element `from` of a vector to position `to`, shifting the ones between.
template <typename V>
void moverElemento(V& v, int from, int to)
{
    // Positions out of range leave the vector untouched, so a block that was never sized passes
    // through unharmed. The shift below runs towards higher positions and expects from < to:
    // moving 1 to 3 turns a b c d into a c d b.
    if (from < 0 || to < 0 || from >= static_cast<int>(v.size()) || to >= static_cast<int>(v.size()) || from == to)
        return;
    auto x = v[from];
    for (int i = from; i < to; ++i)
        v[i] = v[i + 1];
    v[to] = x;
}

template <typename M>
void moverLinha(M& m, int from, int to)
{
    if (from < 0 || to < 0 || from >= m.rows() || to >= m.rows() || from == to)
        return;
    // eval() makes a real copy. Without it x would be a view into m, and the first shift would
    // overwrite the row being saved.
    auto x = m.row(from).eval();
    for (int i = from; i < to; ++i)
        m.row(i) = m.row(i + 1);
    m.row(to) = x;
}

}  // namespace

// Moves the dependent to the last position in the model's variable blocks, in the rows and in the
// blocks kept per enabled variable, which CalcularEstatisticasModelo relies on. Returns false when
// there is nothing to move. Working matrices such as Dados keep their old column order until they
// are built again.
bool CDadosModelo::MoverVarDepParaFim()
{
    if (!Modelo)
        return false;
    CModelo& m = *Modelo;
    const int nv = m.Resultados.Nv;
    const int dep = m.Resultados.VarDep;
    if (dep < 0 || dep >= nv - 1)
        return false;

    // These positions must be read before anything moves: they come from the model's variable
    // blocks, which the next steps reorder. Each numbering has its own last place, because text
    // and disabled variables do not count in all of them.
    const int num = m.VarToNumericIndex(dep);
    const int txt = m.VarToTextIndex(dep);
    const int en = m.VarToEnabledIndex(dep);
    const int lastNum = m.Resultados.NvNum - 1;
    const int lastTxt = m.Resultados.Nv - m.Resultados.NvNum - 1;
    const int lastEn = m.Resultados.NvConsid - 1;

    CModeloVariaveis& v = m.Variaveis;
    moverElemento(v.Nome, dep, nv - 1);
    moverElemento(v.Descricao, dep, nv - 1);
    for (Eigen::VectorXi* x : {&v.Crescimento, &v.Tipo, &v.Classificacao, &v.Continua, &v.Decimais, &v.Reserva,
                               &v.Habilitada, &v.VarVinculada, &v.Unitario, &v.LarguraColuna, &v.TransformacaoRL})
        moverElemento(*x, dep, nv - 1);
    // Links name variables by index: follow the move.
    for (Eigen::Index i = 0; i < v.VarVinculada.size(); ++i) {
        // With five variables and the dependent at 1, a link to 1 becomes 4, a link to 3 becomes
        // 2, and a link to 0 stays.
        int& link = v.VarVinculada[i];
        if (link == dep)
            link = nv - 1;
        else if (link > dep && link < nv)
            --link;
    }
    m.Resultados.VarDep = nv - 1;

    if (num >= 0) {
        // The dependent moved last is a numeric variable classified as the dependent. (A text
        // variable keeps its kind: its values live in the rows' texts.)
        if (nv - 1 < v.Tipo.size())
            v.Tipo[nv - 1] = 1;
        if (nv - 1 < v.Classificacao.size())
            v.Classificacao[nv - 1] = 7;
        for (const auto& l : Linhas)
            if (l && lastNum < l->Valores.size())
                moverElemento(l->Valores, num, lastNum);
        // An item's two numbers after its values start again from zero.
        for (const auto& p : LinhasProjecao)
            if (p && lastNum < p->Valores.size()) {
                moverElemento(p->Valores, num, lastNum);
                // With three numeric variables lastNum is 2 and the vector holds 5 values, so the
                // tail cleared is the last 2.
                p->Valores.tail(p->Valores.size() - lastNum - 1).setZero();
            }
    }
    // A text variable moved last takes the last text position of every row.
    if (txt >= 0) {
        for (const auto& l : Linhas)
            if (l && lastTxt < static_cast<int>(l->Textos.size()))
                moverElemento(l->Textos, txt, lastTxt);
        for (const auto& p : LinhasProjecao)
            if (p && lastTxt < static_cast<int>(p->Textos.size()))
                moverElemento(p->Textos, txt, lastTxt);
    }
    // Transformations, exponents and network limits have one entry per enabled variable, so they
    // move by the enabled position. Left behind, they would apply to the neighbouring variable.
    if (en >= 0) {
        CModeloResultados& r = m.Resultados;
        moverLinha(r.Transformacoes, en, lastEn);
        moverLinha(r.grau, en, lastEn);
        moverElemento(m.RNA.lInf, en, lastEn);
        moverElemento(m.RNA.lSup, en, lastEn);
        // Indexed by the enabled index whether sized to NvConsid or to Nv.
        if (m.DEA.TransformacaoDEA.size() >= m.Resultados.NvConsid)
            moverElemento(m.DEA.TransformacaoDEA, en, lastEn);
    }
    return true;
}

// Builds Dados, Y and X from the rows and leaves Media, Minimo and Maximo indexed by enabled
// variable. MontarTabelaDados writes the same three vectors indexed by numeric variable, so their
// meaning depends on which of the two ran last.
int CDadosModelo::CalcularEstatisticasVariaveis()
{
    if (!Modelo)
        return 0;
    const CModelo& m = *Modelo;
    const int ndc = m.Resultados.NdConsid;
    const int nvc = m.Resultados.NvConsid;
    if (ndc <= 0 || nvc <= 0)
        return 0;
    montarDados(*this, m, Dados);
    estatisticasColunas(Dados, ndc, Media, Minimo, Maximo);
    separarColunas(Dados, m.VarToEnabledIndex(m.Resultados.VarDep), Y, X);
    Dicotomica.setOnes(nvc);
    for (int j = 0; j < nvc; ++j)
        for (int i = 0; i < ndc; ++i)
            if (Dados(i, j) != Minimo[j] && Dados(i, j) != Maximo[j]) {
                // One value strictly between the extremes settles it: 0, 1, 1, 0 keeps the 1,
                // while 1, 2, 3 fails at the 2. A constant column also keeps the 1.
                Dicotomica[j] = 0;
                break;
            }
    return 1;
}

namespace {

// Transforms the columns of `dados` by `codigo(j)`/`expoente(j)` and splits them
// into the dependent vector and the independent matrix.
template <typename Codigo, typename Expoente>
void transformarColunas(Eigen::MatrixXd& dados, int depEn, Codigo codigo, Expoente expoente, Eigen::MatrixXd& y,
                        Eigen::MatrixXd& x, Eigen::VectorXd& media, Eigen::VectorXd& minimo, Eigen::VectorXd& maximo,
                        int ndc)
{
    for (Eigen::Index j = 0; j < dados.cols(); ++j) {
        // A code outside 0 to 7 leaves the column raw. The exponent is asked for only with code 0,
        // so the callers' exponent functions need to be valid only where they can return that
        // code.
        const int code = codigo(static_cast<int>(j));
        if (code >= 0 && code <= 7)
            for (Eigen::Index i = 0; i < dados.rows(); ++i)
                dados(i, j) = TransformarValor(dados(i, j), code, code == 0 ? expoente(static_cast<int>(j)) : 1.0);
    }
    separarColunas(dados, depEn, y, x);
    estatisticasColunas(x, ndc, media, minimo, maximo);
}

}  // namespace

// Builds the transformed sample for model i, where -1 means the selected one. Transformacoes and
// grau hold a row per enabled variable and a column per model.
int CDadosModelo::MontarMatrizModelo(int i)
{
    if (!Modelo || Modelo->Resultados.NdConsid <= 0)
        return 0;
    const CModelo& m = *Modelo;
    const CModeloResultados& res = m.Resultados;
    if (i == -1)
        i = res.NeSelec;
    // Without a calculation or with i out of range, each column gets code 1, which
    // AplicarTransformacao treats as no change. Code 0 then cannot occur, so the exponent lookup
    // below never reads a bad column i.
    const bool calc = res.Calculado != 0 && i >= 0 && i < res.Transformacoes.cols() && i < res.grau.cols();
    montarDados(*this, m, DadosTransf);
    transformarColunas(
        DadosTransf, m.VarToEnabledIndex(res.VarDep),
        [&](int j) { return calc && j < res.Transformacoes.rows() ? res.Transformacoes(j, i) : 1; },
        [&](int j) { return j < res.grau.rows() ? res.grau(j, i) : 1.0; }, YTransf, XTransf, MediaXTransf,
        MinimoXTransf, MaximoXTransf, res.NdConsid);
    return 1;
}

int CDadosModelo::MontarMatrizDEA()
{
    if (!Modelo || Modelo->Resultados.NdConsid <= 0)
        return 0;
    const CModelo& m = *Modelo;
    const CModeloResultados& res = m.Resultados;
    const int sel = res.NeSelec;
    const bool calc = res.Calculado != 0;
    // The stored DEA codes are one lower than those TransformarValor takes: a stored 0 becomes
    // code 1 and a stored 6 becomes 7. A stored -1 becomes code 0 and takes its exponent from the
    // selected model.
    const Eigen::VectorXi& dea = m.DEA.TransformacaoDEA;
    montarDados(*this, m, DadosDEA);
    transformarColunas(
        DadosDEA, m.VarToEnabledIndex(res.VarDep),
        [&](int j) { return calc && j < dea.size() ? dea[j] + 1 : 1; },
        [&](int j) { return (j < res.grau.rows() && sel >= 0 && sel < res.grau.cols()) ? res.grau(j, sel) : 1.0; },
        YDEA, XDEA, MediaXDEA, MinimoXDEA, MaximoXDEA, res.NdConsid);
    return 1;
}

// Works on the projection items, not the sample: raw values go to DadosProj and transformed ones
// to XProjTransf and YProjTransf. It returns 1 even without a model, so the result does not tell
// whether the matrices were built.
int CDadosModelo::CalcularEstatisticasModelo(int i)
{
    if (!Modelo)
        return 1;
    const CModelo& m = *Modelo;
    const CModeloResultados& res = m.Resultados;
    if (i == -1)
        i = res.NeSelec;
    const bool calc = res.Calculado != 0 && i >= 0 && i < res.Transformacoes.cols() && i < res.grau.cols();
    const std::vector<Coluna> cols = colunasHabilitadas(m);
    const int nvc = std::max(0, res.NvConsid);
    const int np = static_cast<int>(LinhasProjecao.size());
    DadosProj.setZero(np, nvc);
    for (int r = 0; r < np; ++r)
        if (const CLinhaProjecao* p = LinhasProjecao[r].get())
            for (size_t j = 0; j < cols.size(); ++j)
                DadosProj(r, j) = valorEm(p->Valores, cols[j].num);

    auto code = [&](int j) { return calc && j < res.Transformacoes.rows() ? res.Transformacoes(j, i) : 1; };
    auto expo = [&](int j) { return calc && j < res.grau.rows() ? res.grau(j, i) : 1.0; };
    auto transf = [&](double x, int j) {
        const int c = code(j);
        return (c >= 0 && c <= 7) ? TransformarValor(x, c, expo(j)) : x;
    };
    // The dependent variable is the last enabled one after a calculation.
    const int nInd = std::max(0, nvc - 1);
    // The split goes by position and does not look at VarDep, so the dependent must already be
    // last, as MoverVarDepParaFim leaves it. A null item keeps raw zeros, which are then
    // transformed like other values.
    XProjTransf.setZero(np, nInd);
    YProjTransf.setZero(np, 1);
    for (int r = 0; r < np; ++r) {
        for (int j = 0; j < nInd; ++j)
            XProjTransf(r, j) = transf(DadosProj(r, j), j);
        if (nvc > 0)
            YProjTransf(r, 0) = transf(DadosProj(r, nvc - 1), nvc - 1);
    }
    return 1;
}

// Covers the numeric variables whether enabled or not, with columns in numeric order. Disabled
// columns keep their raw values in DadosNumEscalados, and the scaled statistics are taken over
// that mix.
int CDadosModelo::MontarTabelaDados()
{
    if (!Modelo || Modelo->Resultados.NdConsid <= 0)
        return 0;
    const CModelo& m = *Modelo;
    const int ndc = m.Resultados.NdConsid;
    const int nvn = std::max(0, m.Resultados.NvNum);
    DadosNum.setZero(ndc, nvn);
    int r = 0;
    for (const auto& l : Linhas) {
        if (r >= ndc)
            break;
        if (!l || l->Excluida)
            continue;
        for (int k = 0; k < nvn; ++k)
            DadosNum(r, k) = valorEm(l->Valores, k);
        ++r;
    }
    estatisticasColunas(DadosNum, ndc, Media, Minimo, Maximo);
    DadosNumEscalados = DadosNum;
    for (int k = 0; k < nvn; ++k)
        if (m.IsEnabled(m.NumericToVarIndex(k)))
            for (int i = 0; i < ndc; ++i)
                DadosNumEscalados(i, k) = escalar(DadosNum(i, k), Minimo[k], Maximo[k]);
    estatisticasColunas(DadosNumEscalados, ndc, MediaEscalada, MinimoEscalado, MaximoEscalado);
    return 1;
}

// Refreshes the statistics first, because the limits come from Minimo and Maximo. It also writes
// to the model: lInf and lSup are the values that map to 0 and 1, for example 0 and 50 for a
// column running from 10 to 40.
int CDadosModelo::PrepararDadosRNA()
{
    if (!CalcularEstatisticasVariaveis())
        return 0;
    CModelo& m = *Modelo;
    const int nvc = m.Resultados.NvConsid;
    const int ndc = m.Resultados.NdConsid;
    const int depEn = m.VarToEnabledIndex(m.Resultados.VarDep);
    Eigen::VectorXd& inf = m.RNA.lInf;
    Eigen::VectorXd& sup = m.RNA.lSup;
    inf.setZero(nvc);
    sup.setZero(nvc);
    for (int j = 0; j < nvc; ++j) {
        inf[j] = (4.0 * Minimo[j] - Maximo[j]) / 3.0;
        sup[j] = (Minimo[j] - 0.8 * inf[j]) / 0.2;
    }
    DadosEscalados.setZero(ndc, nvc);
    for (int j = 0; j < nvc; ++j)
        DadosEscalados.col(j) = (Dados.col(j).array() - inf[j]) / (sup[j] - inf[j]);
    separarColunas(DadosEscalados, depEn, YEscalado, XEscalado);
    estatisticasColunas(DadosEscalados, ndc, MediaEscalada, MinimoEscalado, MaximoEscalado);
    return 1;
}

// The DEA results hold one column per considered row, so a change in the number of considered rows
// makes them unavailable until they are calculated again.
bool CDadosModelo::EnvoltoriaDisponivel() const
{
    if (!Modelo || Modelo->DEA.DEACalculado == 0)
        return false;
    const int ndc = Modelo->Resultados.NdConsid;
    return ndc > 0 && DEA1.Nrows() >= 1 && DEA2.Nrows() >= 1 && DEA1.Ncols() == ndc && DEA2.Ncols() == ndc;
}

// In the DEA mode the sample is doubled: the first ndc rows are the observed ones, and the next
// ndc repeat the same inputs with the DEA estimate as target. The envelope is checked before the
// scaling, so a missing one leaves the matrices and the model's limits as they were.
int CDadosModelo::PrepararDadosTreinoRNA()
{
    if (!Modelo)
        return 0;
    const bool envoltoria = Modelo->RNA.m_bRNA_DEA != 0;
    if ((envoltoria && !EnvoltoriaDisponivel()) || !PrepararDadosRNA())
        return 0;
    if (!envoltoria)
        return 1;
    const CModelo& m = *Modelo;
    const int ndc = m.Resultados.NdConsid;
    const int depEn = m.VarToEnabledIndex(m.Resultados.VarDep);
    if (depEn < 0 || Y.rows() != ndc || Y.cols() < 1 || XEscalado.rows() != ndc || YEscalado.rows() != ndc ||
        depEn >= Minimo.size() || depEn >= Maximo.size())
        return 0;
    const double inf = m.RNA.lInf[depEn], sup = m.RNA.lSup[depEn];
    // Built aside and moved in at the end, so an estimate that is not finite returns 0 with
    // XEscalado and YEscalado still at their ndc rows.
    Eigen::MatrixXd x(2 * ndc, XEscalado.cols());
    Eigen::MatrixXd y(2 * ndc, YEscalado.cols());
    x << XEscalado, XEscalado;
    y.topRows(ndc) = YEscalado;
    for (int i = 0; i < ndc; ++i) {
        // NEWMAT's element() counts from 0, unlike its operator(), which counts from 1.
        const double e = EstimativaDEA(Y(i, 0), DEA1.element(0, i), DEA2.element(0, i));
        if (!std::isfinite(e))
            return 0;
        // Clamping to the observed range keeps the target between 0.2 and 0.8: with a range of 10
        // to 40, an estimate of 46 is taken as 40 and scaled to 0.8.
        y.row(ndc + i).setConstant((std::clamp(e, Minimo[depEn], Maximo[depEn]) - inf) / (sup - inf));
    }
    XEscalado = std::move(x);
    YEscalado = std::move(y);
    return 1;
}

// Columns must follow the order of the enabled variables; those beyond the statistics stay
// unscaled. The statistics call also rebuilds Dados, Y and X.
int CDadosModelo::NormalizarMatriz(Eigen::MatrixXd& mat)
{
    if (!CalcularEstatisticasVariaveis())
        return 0;
    const Eigen::Index n = std::min<Eigen::Index>(mat.cols(), Minimo.size());
    for (Eigen::Index j = 0; j < n; ++j)
        for (Eigen::Index i = 0; i < mat.rows(); ++i)
            mat(i, j) = escalar(mat(i, j), Minimo[j], Maximo[j]);
    return 1;
}

// Takes one value per variable and uses the minima and maxima as the last statistics left them.
// With none calculated, it changes nothing and still returns 1.
int CDadosModelo::NormalizarVetor(Eigen::VectorXd& vec)
{
    if (vec.size() == 0)
        return 0;
    const Eigen::Index n = std::min<Eigen::Index>(vec.size(), std::min(Minimo.size(), Maximo.size()));
    for (Eigen::Index j = 0; j < n; ++j)
        vec[j] = escalar(vec[j], Minimo[j], Maximo[j]);
    return 1;
}

// Here the values all belong to one variable, the one at position. Statistics are calculated only
// when the current ones do not reach that position, and the second check rejects a position that
// is still out of range.
int CDadosModelo::NormalizarVetor(Eigen::VectorXd& vec, int position)
{
    if (vec.size() == 0 || position < 0)
        return 0;
    if (position >= std::min(Minimo.size(), Maximo.size()) && !CalcularEstatisticasVariaveis())
        return 0;
    if (position >= std::min(Minimo.size(), Maximo.size()))
        return 0;
    for (Eigen::Index i = 0; i < vec.size(); ++i)
        vec[i] = escalar(vec[i], Minimo[position], Maximo[position]);
    return 1;
}

// Takes values of the variable from the selected model's transformed scale back to the original
// one, through InverterElemento. Without a calculation, or with code 1, they stay as they are.
int CDadosModelo::AplicarTransformacao(Eigen::VectorXd& vec, int variable)
{
    if (!Modelo)
        return 1;
    const CModelo& m = *Modelo;
    const CModeloResultados& r = m.Resultados;
    const int e = m.VarToEnabledIndex(variable);
    const int sel = r.NeSelec;
    int code = 1;
    double p = 1.0;
    if (r.Calculado != 0 && e >= 0 && e < r.Transformacoes.rows() && sel >= 0 && sel < r.Transformacoes.cols()) {
        code = r.Transformacoes(e, sel);
        if (e < r.grau.rows() && sel < r.grau.cols())
            p = r.grau(e, sel);
    }
    if (code < 0 || code > 7 || code == 1)
        return 1;
    for (Eigen::Index i = 0; i < vec.size(); ++i)
        vec[i] = InverterElemento(vec[i], code, p);
    return 1;
}

// The dependent variable; without one, the last variable, where a calculation puts it.
static int variavelDependente(const CModelo& m)
{
    const int dep = m.Resultados.VarDep;
    return (dep >= 0 && dep < m.Resultados.Nv) ? dep : m.Resultados.Nv - 1;
}

// X is not resized here: the caller gives it a row per considered row and a column per enabled
// variable other than the dependent. The counters are raised before use because NEWMAT's
// operator() starts at 1.
void MontarMatrizX(NEWMAT::Matrix& X, const CModelo* model, const CDadosModelo* data)
{
    if (!model || !data)
        return;
    const int dep = variavelDependente(*model);
    int r = 0;
    for (const auto& l : data->Linhas) {
        if (!l || l->Excluida)
            continue;
        ++r;
        int c = 0;
        for (int v = 0; v < model->Resultados.Nv; ++v)
            if (v != dep && model->IsEnabled(v))
                X(r, ++c) = valorEm(l->Valores, model->VarToNumericIndex(v));
    }
}

// row is a position in Linhas, not among the considered rows, and an excluded row is read as well.
// The raw value comes back when the selected model has no valid transformation for the variable.
double ValorTransformado(const CModelo* model, const CDadosModelo* data, int variable, int row)
{
    if (!model || !data)
        return 0.0;
    const CLinhaDados* l = data->Linhas.at(row).get();
    const double raw = valorEm(l->Valores, model->VarToNumericIndex(variable));
    const CModeloResultados& r = model->Resultados;
    const int e = model->VarToEnabledIndex(variable);
    const int sel = r.NeSelec;
    if (r.Calculado == 0 || e < 0 || e >= r.Transformacoes.rows() || sel < 0 || sel >= r.Transformacoes.cols())
        return raw;
    const int code = r.Transformacoes(e, sel);
    if (code < 0 || code > 7)
        return raw;
    const double p = (e < r.grau.rows() && sel < r.grau.cols()) ? r.grau(e, sel) : 1.0;
    return TransformarValor(raw, code, p);
}

// keepRaw is the index of a variable whose column stays untransformed; an index that matches none,
// such as -1, transforms them all.
void MontarMatrizXTransformada(NEWMAT::Matrix& X, const CModelo* model, const CDadosModelo* data, int keepRaw)
{
    if (!model || !data)
        return;
    const int dep = variavelDependente(*model);
    int r = 0;
    for (size_t i = 0; i < data->Linhas.size(); ++i) {
        const CLinhaDados* l = data->Linhas[i].get();
        if (!l || l->Excluida)
            continue;
        ++r;
        int c = 0;
        for (int v = 0; v < model->Resultados.Nv; ++v)
            if (v != dep && model->IsEnabled(v))
                X(r, ++c) = v == keepRaw ? valorEm(l->Valores, model->VarToNumericIndex(v))
                                         : ValorTransformado(model, data, v, static_cast<int>(i));
    }
}

// Skips rows just as MontarMatrizX does, so entry r of y and row r of X belong to the same
// observation. y must already have its size.
void MontarVetorY(NEWMAT::ColumnVector& y, const CModelo* model, const CDadosModelo* data, bool raw)
{
    if (!model || !data)
        return;
    const int dep = variavelDependente(*model);
    const int num = model->VarToNumericIndex(dep);
    int r = 0;
    for (size_t i = 0; i < data->Linhas.size(); ++i) {
        const CLinhaDados* l = data->Linhas[i].get();
        if (!l || l->Excluida)
            continue;
        ++r;
        y(r) = raw ? valorEm(l->Valores, num) : ValorTransformado(model, data, dep, static_cast<int>(i));
    }
}
