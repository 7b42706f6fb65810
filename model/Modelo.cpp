/*
 * Builds a valuation model and keeps its variables, dependent and counts in step. Inicializar
 * sizes the blocks from the given counts; DefinirDependente then settles VarDep, adjusts classes
 * and enabled flags and recounts NvConsid, from which the coefficient readers locate the intercept
 * row. ComVariaveis chains both to carry a user's settings over to another set of variables. The
 * index maps are computed on demand from Tipo, Habilitada and VarDep, so an index obtained earlier
 * may be stale once one of these changes. Code that writes Habilitada directly must also have
 * NvConsid counted again.
 */
#include "Modelo.h"

#include <algorithm>
#include <cstring>

namespace {

template <typename V, typename T>
void resizeFill(V& v, int n, T value)
{
    // Eigen's resize leaves new elements uninitialised, so the fill has to follow it.
    v.resize(n);
    v.setConstant(value);
}

void zeroMat(Eigen::MatrixXd& m, int r, int c)
{
    m.resize(r, c);
    m.setZero();
}

}  // namespace

std::wstring CModeloPagina::CabecalhoPadrao()
{
    return L"Vantro Home - Modelagem de Dados&b&b&d\n&w\n";
}

std::wstring CModeloPagina::RodapePadrao()
{
    return L"\n&b&p/&P";
}

Eigen::MatrixXd* CModeloResultados::Estatistica(int k)
{
    // The position in this table is the statistic's number: 0 is SQResiduos, 4 FCalculado, 16
    // DesvioPadraoEst. It must hold exactly NumEstatisticas entries; a shorter list would leave
    // null pointers at the end, which the loops in Inicializar and Limpar dereference.
    Eigen::MatrixXd* all[NumEstatisticas] = {
        &SQResiduos,  &SQTotal,   &ReservaM1, &ReservaM2,     &FCalculado, &CorrelacaoReg,
        &ReservaM3,   &DesvioPadraoReg, &SignificanciaModelo, &ReservaM4,  &ReservaM5,
        &ReservaM6,   &ReservaM7, &ReservaM8, &CorrelacaoEst, &ReservaM9,  &DesvioPadraoEst};
    return (k >= 0 && k < NumEstatisticas) ? all[k] : nullptr;
}

const Eigen::MatrixXd* CModeloResultados::Estatistica(int k) const
{
    // The other overload just takes addresses, so one table serves both and the result becomes
    // pointer to const again.
    return const_cast<CModeloResultados*>(this)->Estatistica(k);
}

// These defaults differ from those of Inicializar, for example nRNAS is 50 here and 0 there, and
// Momentum_RNA 0 against 0.9. RNACalculada and the weights W1 and W2 are left as they are.
void CModeloRNA::PadroesArquivo()
{
    nvEntrada = 0;
    nvSaida = 0;
    NEUROh = 0;
    funcao = 0;
    OUTh = 0;
    k = 15;
    k_total = 0;
    sw = 0;
    Aleatoria = 1;
    bagging = 0;
    nRNAS = 50;
    bag_k = 15;
    bag_OUTh = 0;
    bag_NEUROh = 0;
    bag_toler = 0.0001;
    bag_ep = 0;
    bag_FatorConv = 0;
    m_bRNA_linear_S = 1;
    m_bCalculadoDEA = 0;
    m_bRNA_DEA = 0;
    r2 = 0;
    toler = 0.0001;
    ep = 0;
    FatorConv = 0.01;
    Momentum_RNA = 0;
    epVal = 0;
    DPRNA = 0;
    R2RNA = 0;
    fRNA = 0;
    // Zeroes the bounds at their current length; an empty vector stays empty.
    lInf.setZero();
    lSup.setZero();
    infolevel = 0;
    maxiter = 500;
    critmin = 0;
    critterm = 0.0000001;
    gradterm = 0.0001;
    paramterm = 0.001;
    D = 0;
    lambda = 1.0;
    eta = 0.0001;
    alph = 0;
    fflambda = 0.995;
    p0 = 10.0;
    alpha_min = 0.001;
    alpha_max = 10.0;
    eflambda = 0.995;
    alpha = 1.0;
    beta = 0.001;
    delta = 0.001;
    skip = 0;
    repeat = 5;
    metodo = 0;
}

// The parameter is a copy of its own, so its strings and matrices can be moved from and
// self-assignment works. Fields are listed by hand: a new one that should follow an assignment has
// to be added here. ProjAtual and ClassesFrequencia are not carried over either.
CModelo& CModelo::operator=(CModelo src)
{
    std::memcpy(Versao, src.Versao, sizeof Versao);
    std::memcpy(Codigo, src.Codigo, sizeof Codigo);
    Identificacao = std::move(src.Identificacao);
    Pagina = std::move(src.Pagina);
    Senha = std::move(src.Senha);
    Protegido = src.Protegido;
    TipoSenha = src.TipoSenha;
    Desbloqueado = src.Desbloqueado;
    Variaveis = std::move(src.Variaveis);
    Resultados = std::move(src.Resultados);
    OpcoesRL = src.OpcoesRL;
    // It names the class of the dependent that came with the variables.
    ClasseAnteriorDependente = src.ClasseAnteriorDependente;
    return *this;
}

void CModelo::Inicializar(int nv, int nvNum, int nd, int ndProj, int ne)
{
    // Clearing first leaves the terminator in place: the version text fills 11 of 12 bytes and the
    // code 5 of 6.
    std::memset(Versao, 0, sizeof Versao);
    std::memcpy(Versao, "Vantro 1.01", 11);
    std::memset(Codigo, 0, sizeof Codigo);
    std::memcpy(Codigo, "09665", 5);

    Pagina.m_Esq = 20;
    Pagina.m_Dir = 15;
    Pagina.m_Sup = 10;
    Pagina.m_Inf = 10;
    Pagina.m_Cab = 20;
    Pagina.m_Rod = 20;
    Pagina.Cabecalho = CModeloPagina::CabecalhoPadrao();
    Pagina.Rodape = CModeloPagina::RodapePadrao();
    Pagina.Reserva1 = true;
    Pagina.Reserva2 = true;
    Pagina.DataImpressao = false;
    Pagina.NumeroPagina = false;

    Protegido = false;
    Desbloqueado = false;
    TipoSenha = 0;
    Senha.clear();
    Identificacao.AreaConcentracao = 1;
    Identificacao.Tipologia = 1;

    CModeloVariaveis& v = Variaveis;
    resizeFill(v.Crescimento, nv, 0);
    resizeFill(v.Tipo, nv, 0);
    // With every variable classified 7, a later DefinirDependente() without arguments takes the
    // first one as dependent and turns the others to class 1.
    resizeFill(v.Classificacao, nv, 7);
    resizeFill(v.Continua, nv, 0);
    resizeFill(v.Decimais, nv, 0);
    resizeFill(v.Reserva, nv, 0);
    resizeFill(v.Habilitada, nv, 1);
    resizeFill(v.VarVinculada, nv, -1);
    resizeFill(v.Unitario, nv, 0);
    resizeFill(v.LarguraColuna, nv, -1);
    resizeFill(v.TransformacaoRL, nv, 0);
    v.Nome.resize(nv);
    v.Descricao.resize(nv);

    CModeloResultados& r = Resultados;
    r.Nv = nv;
    r.NvNum = nvNum;
    r.NvConsid = nvNum;
    r.Nd = nd;
    r.NdConsid = nd;
    r.NdProj = ndProj;
    r.Ne = ne;
    r.NdValid = 0;
    r.NeSelec = 0;
    r.VarDep = -1;
    ClasseAnteriorDependente = 0;
    r.Metodo = -1;
    r.SeleMod = false;
    r.Calculado = 0;

    // Rows are reserved for all numeric variables, not just the enabled ones, so enabling or
    // disabling a variable needs no resize.
    r.Transformacoes.resize(nvNum, ne);
    r.Transformacoes.setZero();
    zeroMat(r.Normalidade, 3, ne);
    resizeFill(r.Outliers, ne, 0);
    for (Eigen::MatrixXd* m : {&r.t, &r.b, &r.stdt, &r.DW, &r.grau, &r.crescReg, &r.crescEst})
        zeroMat(*m, nvNum, ne);
    for (int k = 0; k < CModeloResultados::NumEstatisticas; ++k)
        zeroMat(*r.Estatistica(k), ne, 1);

    OpcoesRL = COpcoesCalculoRL();
    OpcoesRL.neModelos = ne;

    // Network fields not set below, such as the bag_ settings other than bagging itself, r2 and
    // the weights, keep their values when a used model is initialised again.
    RNA.RNACalculada = 0;
    RNA.nvEntrada = nvNum;
    RNA.nvSaida = 1;
    RNA.NEUROh = 1;
    RNA.funcao = 1;
    RNA.OUTh = 1;
    RNA.k = 15;
    RNA.k_total = 0;
    RNA.sw = 0;
    RNA.Aleatoria = 1;
    RNA.bagging = 0;
    RNA.nRNAS = 0;
    RNA.m_bRNA_linear_S = 1;
    RNA.m_bCalculadoDEA = 0;
    RNA.m_bRNA_DEA = 0;
    RNA.toler = 0.0001;
    RNA.FatorConv = 0.01;
    RNA.Momentum_RNA = 0.9;
    RNA.infolevel = 0;
    RNA.maxiter = 500;
    RNA.critmin = 0;
    RNA.critterm = 1e-7;
    RNA.gradterm = 0.0001;
    RNA.paramterm = 0.001;
    RNA.D = 0;
    RNA.lambda = 1.0;
    RNA.eta = 0.0001;
    RNA.alph = 0;
    RNA.fflambda = 0.995;
    RNA.p0 = 10.0;
    RNA.alpha_min = 0.001;
    RNA.alpha_max = 10.0;
    RNA.eflambda = 0.995;
    RNA.alpha = 1.0;
    RNA.beta = 0.001;
    RNA.delta = 0.001;
    RNA.skip = 0;
    RNA.repeat = 5;
    RNA.metodo = 0;

    DEA.DEACalculado = 0;
    DEA.Reserva1 = 0;
    DEA.Reserva2 = 0;
    resizeFill(DEA.TransformacaoDEA, nv, 0);
    resizeFill(DEA.Reserva, nv, 0.0);

    RNL.RNLCalculada = 0;
    RNL.Iteracoes = 5000;
    RNL.Metodo = 0;
    RNL.Opcoes.resize(5);
    // The comma initialiser does not size the vector; it needs the five elements allocated just
    // before.
    RNL.Opcoes << 0.001, 1e-15, 1e-15, 1e-20, 1e-6;
    resizeFill(RNL.Info, 9, 0.0);
}

CModelo CModelo::ComVariaveis(const CModeloVariaveis& variaveis, int nd, int ndProj, int dependente, int anterior,
                              int classeAnterior) const
{
    const int nv = int(variaveis.Nome.size());
    int nvNum = 0;
    // Nome gives the number of variables and Tipo the numeric ones: types 0, 2, 0 give nv = 3 and
    // nvNum = 2.
    for (Eigen::Index i = 0; i < variaveis.Tipo.size() && i < nv; ++i)
        if (variaveis.Tipo[i] != 2)
            ++nvNum;
    CModelo novo;
    novo.Inicializar(nv, nvNum, nd, ndProj, 500);
    // Has to come after Inicializar, which fills the variable settings with defaults.
    novo.Variaveis = variaveis;
    novo.Identificacao = Identificacao;
    novo.Pagina = Pagina;
    novo.Senha = Senha;
    novo.Protegido = Protegido;
    novo.TipoSenha = TipoSenha;
    novo.Desbloqueado = Desbloqueado;
    novo.OpcoesRL = OpcoesRL;
    novo.Resultados.NdConsid = Resultados.NdConsid;
    novo.Resultados.NdValid = Resultados.NdValid;
    // This model's dependent, where it now stands, is the one a new choice replaces.
    if (anterior >= 0 && anterior < nv) {
        // Set before DefinirDependente runs, so that it sees a change of dependent. With anterior
        // 2 and dependente 4, both numeric, variable 2 loses class 7 and is disabled. With
        // anterior -1 there is no previous dependent to demote.
        novo.Resultados.VarDep = anterior;
        novo.ClasseAnteriorDependente = ClasseAnteriorDependente;
    }
    novo.DefinirDependente(dependente, classeAnterior); // counts the considered variables too
    return novo;
}

// Shrinks the variable settings and most result matrices to a single zero element to give up their
// memory. Nv, NvConsid and Calculado are not reset, so call Inicializar before using the model
// again.
void CModelo::Limpar()
{
    CModeloVariaveis& v = Variaveis;
    v.Nome.clear();
    v.Descricao.clear();
    for (Eigen::VectorXi* x : {&v.Classificacao, &v.Crescimento, &v.Decimais, &v.Tipo, &v.Habilitada,
                               &v.Unitario, &v.VarVinculada, &v.Reserva, &v.LarguraColuna,
                               &v.TransformacaoRL})
        resizeFill(*x, 1, 0);

    CModeloResultados& r = Resultados;
    for (int k = 0; k < CModeloResultados::NumEstatisticas; ++k)
        zeroMat(*r.Estatistica(k), 1, 1);
    r.Transformacoes.resize(1, 1);
    r.Transformacoes.setZero();
    for (Eigen::MatrixXd* m : {&r.t, &r.b, &r.stdt, &r.grau, &r.crescReg, &r.crescEst})
        zeroMat(*m, 1, 1);
}

double CModelo::GetModelResult(int i) const
{
    if (Resultados.Calculado == 0)
        return 0.0;
    // NvConsid includes the dependent, whose place is taken by the intercept: with 4 considered
    // variables the slopes are rows 0 to 2 and the intercept is row 3. The caller must pass an
    // existing column.
    return Resultados.b(Resultados.NvConsid - 1, i);
}

Eigen::VectorXd CModelo::ObterCoeficientes(int i) const
{
    const CModeloResultados& r = Resultados;
    // The result has this length even when the model cannot be read, so callers can index it by
    // independent; no considered variables gives an empty vector.
    const int k = std::max(0, r.NvConsid - 1);
    Eigen::VectorXd b = Eigen::VectorXd::Zero(k);
    if (r.Calculado != 0 && i >= 0 && i < r.b.cols() && r.b.rows() >= k)
        b = r.b.col(i).head(k);
    return b;
}

bool CModelo::IsNumeric(int v) const
{
    // Nv and the length of Tipo can differ, so the smaller one bounds the access.
    const int n = std::min<int>(Resultados.Nv, static_cast<int>(Variaveis.Tipo.size()));
    return v >= 0 && v < n && Variaveis.Tipo[v] != 2;
}

bool CModelo::IsEnabled(int v) const
{
    // A text variable counts as not enabled whatever its Habilitada value.
    return IsNumeric(v) && v < Variaveis.Habilitada.size() && Variaveis.Habilitada[v] != 0;
}

void CModelo::DefinirDependente(int v, int classeAnterior)
{
    CModeloResultados& r = Resultados;
    Eigen::VectorXi& classe = Variaveis.Classificacao;
    const auto dependente = [&](int i) { return IsNumeric(i) && i < classe.size() && classe[i] == 7; };
    const auto comum = [](int c) { return c >= 1 && c <= 6; };
    // The previous dependent is noted by type alone, so it is still recognised when its class has
    // already been changed from 7.
    const int anterior = IsNumeric(r.VarDep) ? r.VarDep : -1;
    int dep = IsNumeric(v) ? v : -1;
    if (dep < 0 && dependente(r.VarDep))
        dep = r.VarDep;
    // The test on dep skips the search when a dependent is already chosen and stops it at the
    // first match.
    for (int i = 0; dep < 0 && i < r.Nv; ++i)
        if (dependente(i))
            dep = i;
    // A new dependent: the previous one gets back the class it had before, and the new one's
    // class is kept for when it gives up its place in turn.
    int devolvida = 1;
    if (dep != anterior) {
        // The saved class must be read before it is overwritten. If the old dependent had class 2
        // and the new one has 3, the old one gets 2 back and 3 is saved. If the caller has already
        // written 7 to the new one, classeAnterior is saved instead, or 0 when it is outside 1 to
        // 6.
        devolvida = comum(ClasseAnteriorDependente) ? ClasseAnteriorDependente : 1;
        const int antes = dep >= 0 && dep < classe.size() ? classe[dep] : 0;
        ClasseAnteriorDependente = comum(antes) ? antes : (comum(classeAnterior) ? classeAnterior : 0);
    }
    // Only numeric variables still at class 7 are changed, so a previous dependent that was given
    // another class beforehand keeps it.
    for (int i = 0; i < r.Nv && i < classe.size(); ++i)
        if (i != dep && dependente(i))
            classe[i] = i == anterior ? devolvida : 1;
    // A former dependent explains nothing of the new one: it leaves the fits until enabled again.
    if (dep != anterior && anterior >= 0 && anterior < Variaveis.Habilitada.size())
        Variaveis.Habilitada[anterior] = 0;
    r.VarDep = dep;
    if (dep >= 0 && dep < Variaveis.Habilitada.size())
        Variaveis.Habilitada[dep] = 1;
    // The types page and the next choice read the dependent from its classification.
    if (dep >= 0 && dep < classe.size())
        classe[dep] = 7;
    // Counted last, after both enabled flags have settled; the dependent is included.
    int n = 0;
    for (int i = 0; i < r.Nv; ++i)
        if (IsEnabled(i))
            ++n;
    r.NvConsid = n;
}

namespace {

// k-th variable that satisfies pred, or -1.
template <typename Pred>
int nthVar(const CModelo& m, int k, Pred pred)
{
    if (k < 0)
        return -1;
    // k goes down only on a match, because && skips the decrement otherwise. With matches at
    // variables 0 and 2, k = 1 passes 0 and returns 2.
    for (int v = 0; v < m.Resultados.Nv; ++v)
        if (pred(v) && k-- == 0)
            return v;
    return -1;
}

// Ordinal of variable v among those that satisfy pred, or -1.
template <typename Pred>
int ordinalOf(const CModelo& m, int v, Pred pred)
{
    if (v < 0 || v >= m.Resultados.Nv || !pred(v))
        return -1;
    // The inverse of nthVar: counts the matches before v. With matches at 0 and 2, variable 2
    // gives 1, while variable 1 was already turned away with -1.
    int n = 0;
    for (int i = 0; i < v; ++i)
        if (pred(i))
            ++n;
    return n;
}

}  // namespace

int CModelo::NumericToVarIndex(int k) const
{
    return nthVar(*this, k, [this](int v) { return IsNumeric(v); });
}

int CModelo::VarToNumericIndex(int v) const
{
    return ordinalOf(*this, v, [this](int i) { return IsNumeric(i); });
}

int CModelo::EnabledToVarIndex(int k) const
{
    // The dependent has a place in this numbering, unlike in IndependentToVarIndex. With variables
    // 0, 1 and 2 enabled and VarDep 1, position 1 is variable 1 here and variable 2 there.
    return nthVar(*this, k, [this](int v) { return IsEnabled(v); });
}

int CModelo::IndependentToVarIndex(int k) const
{
    return nthVar(*this, k, [this](int v) { return IsEnabled(v) && v != Resultados.VarDep; });
}

int CModelo::VarToEnabledIndex(int v) const
{
    if (Resultados.NvConsid == 0)
        return -1;
    return ordinalOf(*this, v, [this](int i) { return IsEnabled(i); });
}

int CModelo::VarToIndependentIndex(int v) const
{
    // This position is also the variable's slope row in Resultados.b and its element in
    // ObterCoeficientes.
    return ordinalOf(*this, v, [this](int i) { return IsEnabled(i) && i != Resultados.VarDep; });
}

int CModelo::VarToTextIndex(int v) const
{
    const int n = std::min<int>(Resultados.Nv, static_cast<int>(Variaveis.Tipo.size()));
    // The predicate below indexes Tipo unchecked; limiting v here keeps the scan inside the
    // vector, since it goes no further than v. Types 2, 0, 2 give variable 2 the text index 1.
    if (v < 0 || v >= n)
        return -1;
    return ordinalOf(*this, v, [this](int i) { return Variaveis.Tipo[i] == 2; });
}
