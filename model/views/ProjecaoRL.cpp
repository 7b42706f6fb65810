/*
 * Values new items with a fitted linear regression. Preparar comes first: it copies the selected
 * model's codes, coefficients and sample ranges, and builds the leverage and the centred equation
 * that the later const calls read. An item's values then go to the regression scale, through the
 * equation and back to the dependent's own scale, with interval half-widths made from Student's t,
 * the regression's standard deviation and the leverage. Projetar does this for a table of items,
 * skipping with a reason those that Impedimento stops, and Curva does it for points along one
 * variable.
 */
#include "ProjecaoRL.h"

#include "model/DadosModelo.h"
#include "model/Estatistica.h"
#include "model/Modelo.h"
#include "model/Transformacoes.h"

#include "framework/Numbers.h"

#include <cmath>
#include <limits>
#include <vector>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Only code 0 uses p. With x = 4, code 2 gives 0.25, code 6 gives 0.0625 and code 7 gives 0.5. A
// value outside the domain is not caught here but comes out non-finite, such as minus infinity for
// ln 0 or NaN for the root of -1, and Impedimento relies on that.
double transformar(double x, int code, double p)
{
    switch (code) {
    case 0: return std::pow(x, p);
    case 1: return x;
    case 2: return std::pow(x, -1.0);
    case 3: return std::log(x);
    case 4: return std::pow(x, 2.0);
    case 5: return std::sqrt(x);
    case 6: return std::pow(std::pow(x, 2.0), -1.0);
    case 7: return std::pow(std::sqrt(x), -1.0);
    default: return 0.0;
    }
}

}  // namespace

// Clears m_pModelo first and sets it last, so an early return leaves Preparado() false even after
// an earlier success. The selection and the sample results are copied as they stand: a later
// change of NeSelec or of the data needs another call. The model's address is kept, so the model
// must outlive the use of this object.
bool CProjecaoRL::Preparar(CModelo& modelo, CDadosModelo& dados)
{
    m_pModelo = nullptr;
    const CModeloResultados& r = modelo.Resultados;
    if (r.Calculado <= 0 || r.NdConsid <= 0 || r.NvConsid < 1)
        return false;
    dados.Modelo = &modelo;
    if (!dados.CalcularEstatisticasVariaveis() || !dados.MontarMatrizModelo(-1))
        return false;
    m_nd = r.NdConsid;
    m_nv = r.NvConsid;
    m_sel = r.NeSelec;
    m_media = dados.Media;
    m_min = dados.Minimo;
    m_max = dados.Maximo;
    m_minXT = dados.MinimoXTransf;
    m_maxXT = dados.MaximoXTransf;

    // Codes and exponents of the selected model by enabled ordinal.
    m_cod.setOnes(m_nv);
    m_exp.setOnes(m_nv);
    // Where the result matrices have no cell for a variable or for the selected model, code 1 and
    // exponent 1 stay, which leave the value unchanged.
    for (int e = 0; e < m_nv; ++e) {
        if (e < r.Transformacoes.rows() && m_sel >= 0 && m_sel < r.Transformacoes.cols())
            m_cod[e] = r.Transformacoes(e, m_sel);
        if (e < r.grau.rows() && m_sel >= 0 && m_sel < r.grau.cols())
            m_exp[e] = r.grau(e, m_sel);
    }
    const int depEn = modelo.VarToEnabledIndex(r.VarDep);
    m_codDep = depEn >= 0 ? m_cod[depEn] : 1;
    m_expDep = depEn >= 0 ? m_exp[depEn] : 1.0;
    // A negative power reverses the order too: its smaller bound is the minimum as well.
    m_bDecrescente = InversaDecrescente(m_codDep, m_expDep);
    m_s = (m_sel >= 0 && m_sel < r.DesvioPadraoReg.rows() && r.DesvioPadraoReg.cols() > 0)
              ? r.DesvioPadraoReg(m_sel, 0)
              : 0.0;

    const Eigen::VectorXd slopes = modelo.ObterCoeficientes(m_sel);
    m_b.resize(slopes.size() + 1);
    m_b[0] = modelo.GetModelResult(m_sel);
    m_b.tail(slopes.size()) = slopes;

    const Eigen::Index nd = std::min<Eigen::Index>(m_nd, dados.XTransf.rows());
    // A failure here does not stop the preparation: the estimates need only the equation, and
    // Student reports the failure later as Singular.
    m_bAlavancagem = m_alav.Preparar(dados.XTransf.topRows(nd));
    // The equation's estimates in its centred form, over the sample it was fitted to.
    if (dados.YTransf.cols() > 0 && dados.YTransf.rows() >= nd)
        m_equacao.Preparar(dados.XTransf.topRows(nd), dados.YTransf.col(0).head(nd), m_b.tail(slopes.size()), m_b[0]);
    else
        m_equacao = CEquacaoCentrada();
    m_pModelo = &modelo;
    return true;
}

// Columns follow the enabled variables without the dependent: with variables 0, 2 and 3 enabled
// and 3 the dependent, column 0 holds variable 0 and column 1 holds variable 2. A variable with a
// negative numeric index keeps its column, filled with NaN, so that the later columns do not
// shift.
Eigen::MatrixXd CProjecaoRL::ItensDaProjecao(const CModelo& modelo, const CDadosModelo& dados)
{
    std::vector<int> numericos;
    for (int v = 0; v < modelo.Resultados.Nv; ++v)
        if (modelo.IsEnabled(v) && v != modelo.Resultados.VarDep)
            numericos.push_back(modelo.VarToNumericIndex(v));
    const Eigen::Index n = Eigen::Index(dados.LinhasProjecao.size());
    Eigen::MatrixXd itens = Eigen::MatrixXd::Constant(n, Eigen::Index(numericos.size()), kNaN);
    for (Eigen::Index i = 0; i < n; ++i) {
        const CLinhaProjecao* linha = dados.LinhasProjecao[size_t(i)].get();
        for (size_t j = 0; j < numericos.size(); ++j)
            if (linha && numericos[j] >= 0 && numericos[j] < linha->Valores.size())
                itens(i, Eigen::Index(j)) = linha->Valores[numericos[j]];
    }
    return itens;
}

Eigen::MatrixXd CProjecaoRL::Transformar(const Eigen::MatrixXd& itens) const
{
    Eigen::MatrixXd t = Eigen::MatrixXd::Zero(itens.rows(), itens.cols());
    for (Eigen::Index j = 0; j < itens.cols(); ++j) {
        const int code = j < m_cod.size() ? m_cod[j] : 1;
        const double p = j < m_exp.size() ? m_exp[j] : 1.0;
        for (Eigen::Index i = 0; i < itens.rows(); ++i)
            t(i, j) = transformar(itens(i, j), code, p);
    }
    return t;
}

// Chooses which centre of a dependent in ln is reported: with normal errors on that scale, exp(e)
// is the median, exp(e - s²) the mode and exp(e + s²/2) the mean. With e = 5 and s = 0.2 the
// shifts are 0, -0.04 and 0.02, giving about 148.4, 142.6 and 151.4.
double CProjecaoRL::deslocamento(int estimativa) const
{
    if (m_codDep != 3)
        return 0.0;
    if (estimativa == 0)
        return -m_s * m_s;
    if (estimativa == 2)
        return m_s * m_s / 2.0;
    return 0.0;
}

// The equation has an intercept and one slope per independent, NvConsid coefficients in all, so 6
// data with 6 variables leave no degree of freedom. That and the leverage are tested before the
// table is read, and *t stays 0 when either fails.
CProjecaoRL::FalhaIntervalos CProjecaoRL::Student(int nivel, double* t) const
{
    *t = 0.0;
    if (m_nd <= m_nv)
        return FalhaIntervalos::GrausLiberdade;
    if (!m_bAlavancagem)
        return FalhaIntervalos::Singular;
    *t = ConsultarTabelaStudent(nivel, m_nd, m_nv);
    return *t > 0.0 ? FalhaIntervalos::Nenhuma : FalhaIntervalos::SemTabela;
}

QString CProjecaoRL::Mensagem(FalhaIntervalos falha)
{
    switch (falha) {
    case FalhaIntervalos::SemTabela:
        return QStringLiteral("Não foi possível ler a tabela de Student (stdt.dat): os intervalos não foram calculados !");
    case FalhaIntervalos::GrausLiberdade:
        return QStringLiteral(
            "O número de dados considerados deve ser maior que o de variáveis: os intervalos não foram calculados !");
    case FalhaIntervalos::Singular:
        return QStringLiteral(
            "As variáveis independentes da amostra são linearmente dependentes: os intervalos não foram calculados !");
    case FalhaIntervalos::Nenhuma:
        break;
    }
    return {};
}

QString CProjecaoRL::NaoPreenchido()
{
    return QStringLiteral("O item não foi preenchido: informe os valores das variáveis para avaliá-lo.");
}

QString CProjecaoRL::SemLimite(int lado)
{
    return QString::fromUtf8(TextoSemLimite(lado));
}

QString CProjecaoRL::MotivoSemLimite(int lado)
{
    if (lado == 0)
        return {};
    return QStringLiteral("Sem limite %1 nesta transformação: o limite na escala da regressão fica fora do domínio "
                          "da inversa.")
        .arg(lado > 0 ? QStringLiteral("superior") : QStringLiteral("inferior"));
}

// Reports the first obstacle found. The text is also empty before Preparar has succeeded or when
// the item has fewer values than the model has independents, so the caller has to rule those cases
// out.
QString CProjecaoRL::Impedimento(const Eigen::VectorXd& item, bool* foraDoDominio) const
{
    if (foraDoDominio)
        *foraDoDominio = false;
    const Eigen::Index p = m_b.size() - 1;
    if (!m_pModelo || item.size() < p)
        return {};
    // A new item holds 0 in every value: where the sample never takes 0 (an area, a count of
    // rooms) nobody has filled it in. A model whose every variable takes 0 values it as it is.
    bool zeros = p > 0, foraDaAmostra = false;
    for (Eigen::Index j = 0; j < p; ++j) {
        if (item[j] != 0.0)
            zeros = false;
        else if (j < m_min.size() && (m_min[j] > 0.0 || m_max[j] < 0.0))
            foraDaAmostra = true;
    }
    // Both flags are needed: with sample ranges 50 to 300 and 0 to 1, the item (0, 0) counts as
    // not filled in, while (0, 1) goes on to the checks below.
    if (zeros && foraDaAmostra)
        return NaoPreenchido();
    const CModelo& m = *m_pModelo;
    auto nome = [&m](Eigen::Index j) {
        for (int v = 0; v < m.Resultados.Nv && size_t(v) < m.Variaveis.Nome.size(); ++v)
            if (m.VarToIndependentIndex(v) == j)
                return QString::fromStdWString(m.Variaveis.Nome[size_t(v)]);
        return QString();
    };
    for (Eigen::Index j = 0; j < p; ++j) {
        // Tested before the transformation, because NaN would fail isfinite as well and a missing
        // value would be reported as one outside the domain.
        if (std::isnan(item[j]))
            return QStringLiteral("O item não tem valor para \"%1\".").arg(nome(j));
        const int code = j < m_cod.size() ? m_cod[j] : 1;
        const double e = j < m_exp.size() ? m_exp[j] : 1.0;
        if (std::isfinite(transformar(item[j], code, e)))
            continue;
        const QString t = code == 0 ? QStringLiteral("x^%1").arg(fw::formatNumber(e, 4))
                                    : QString::fromWCharArray(NomeTransformacao(code));
        if (foraDoDominio)
            *foraDoDominio = true;
        return QStringLiteral("O valor %1 de \"%2\" está fora do domínio da transformação %3 do modelo.")
            .arg(fw::formatNumber(item[j], 2), nome(j), t);
    }
    return {};
}

// Works in two passes, estimates first and intervals second, so that a failure in Student leaves
// the estimates complete and only the bounds NaN.
CProjecaoRL::Resultado CProjecaoRL::Projetar(const Eigen::MatrixXd& itens, int nivel, int estimativa) const
{
    Resultado r;
    const Eigen::Index n = itens.rows();
    const Eigen::Index p = m_b.size() - 1;
    const Eigen::MatrixXd xt = Transformar(itens);
    r.yHatT.setConstant(n, kNaN);
    r.yHat.setConstant(n, kNaN);
    r.h.setConstant(n, kNaN);
    r.motivos.assign(size_t(n), QString());
    r.erros.assign(size_t(n), 0);
    const double shift = deslocamento(estimativa);
    for (Eigen::Index i = 0; i < n; ++i) {
        QString& motivo = r.motivos[size_t(i)];
        bool foraDoDominio = false;
        motivo = Impedimento(itens.row(i).transpose(), &foraDoDominio);
        r.erros[size_t(i)] = foraDoDominio;
        if (!motivo.isEmpty())
            continue;
        const double e = m_equacao(Eigen::VectorXd(xt.row(i).transpose()));
        const double y = DestransformarValor(e + shift, m_codDep, m_expDep);
        // An estimate whose inverse leaves the dependent's scale (a 1/y of 0 or less) is no price.
        if (!std::isfinite(y) || !std::isfinite(e) || !NoDominioInversa(e + shift, m_codDep, m_expDep)) {
            motivo = QStringLiteral("A estimativa deste item não pode ser representada na escala da variável dependente.");
            r.erros[size_t(i)] = 1;
            continue;
        }
        // Stored with the shift included, so the second pass centres the bounds on the mode,
        // median or mean that was asked for.
        r.yHatT[i] = e + shift;
        r.yHat[i] = y;
        if (m_bAlavancagem && xt.cols() == p)
            r.h[i] = m_alav(xt.row(i).transpose());
    }
    double t = 0.0;
    r.falha = Student(nivel, &t);
    r.icMin.setConstant(n, kNaN);
    r.icMax.setConstant(n, kNaN);
    r.ipMin.setConstant(n, kNaN);
    r.ipMax.setConstant(n, kNaN);
    r.abertos.setZero(n, 4);
    if (r.falha != FalhaIntervalos::Nenhuma)
        return r;
    for (Eigen::Index i = 0; i < n; ++i) {
        if (!r.Avaliado(i))
            continue;
        const double e = r.yHatT[i];
        // The confidence interval concerns the mean at the item's values, the prediction interval
        // a single new value, whose own scatter adds the 1. With t = 1.3, m_s = 0.2 and h = 0.04,
        // c is 0.052 and q about 0.265.
        const double c = t * m_s * std::sqrt(r.h[i]);
        const double q = t * m_s * std::sqrt(r.h[i] + 1.0);
        // A bound whose inverse leaves the dependent's scale leaves that side of the interval
        // open: no value, never a negative price or a maximum below the minimum.
        const double limites[4] = {e - c, e + c, e - q, e + q};
        Eigen::VectorXd* destinos[4] = {&r.icMin, &r.icMax, &r.ipMin, &r.ipMax};
        // The bounds keep their regression-scale order: for a dependent in 1/y, limits of 0.01 and
        // 0.02 put 100 in icMin and 50 in icMax. Decrescente() tells the caller of this.
        for (int k = 0; k < 4; ++k) {
            r.abertos(i, k) = LadoSemLimite(limites[k], m_codDep, m_expDep);
            (*destinos[k])[i] = r.abertos(i, k) != 0 ? kNaN : DestransformarValor(limites[k], m_codDep, m_expDep);
        }
    }
    return r;
}

// The points are evenly spaced in the regression scale, not in j's own: for j in ln with a sample
// from 10 to 1000, the middle point is 100. The other independents stay at the item's values.
Eigen::MatrixXd CProjecaoRL::Curva(const Eigen::VectorXd& item, int j, int nivel, int estimativa,
                                   FalhaIntervalos* falha) const
{
    const Eigen::Index p = m_b.size() - 1;
    if (j < 0 || j >= p || item.size() != p || j >= m_minXT.size())
        return {};
    const Eigen::VectorXd xt = Transformar(item.transpose()).row(0).transpose();
    double lo = m_minXT[j], hi = m_maxXT[j];
    const double x0 = xt[j];
    // With a transformed range of 3 to 10 and the item at 12, the curve runs from 3 to 12 in steps
    // of 0.45.
    if (x0 < lo)
        lo = x0;
    if (x0 > hi)
        hi = x0;
    double t = 0.0;
    const FalhaIntervalos f = Student(nivel, &t);
    if (falha)
        *falha = f;
    const double shift = deslocamento(estimativa);
    Eigen::MatrixXd c(21, 6);
    for (int k = 0; k < 21; ++k) {
        Eigen::VectorXd x = xt;
        // The last point is the maximum itself, not a sum of steps.
        x[j] = k == 20 ? hi : lo + k * (hi - lo) / 20.0;
        const double e = m_equacao(x) + shift;
        c(k, 0) = e;
        c(k, 5) = x[j];
        if (f == FalhaIntervalos::Nenhuma) {
            const double h = m_alav(x);
            const double ci = t * m_s * std::sqrt(h);
            const double pi = t * m_s * std::sqrt(h + 1.0);
            c(k, 1) = e - ci;
            c(k, 2) = e + ci;
            c(k, 3) = e - pi;
            c(k, 4) = e + pi;
        } else {
            c.row(k).segment(1, 4).setConstant(kNaN);
        }
    }
    // Back to the own scales, element by element, without reordering the bounds.
    const int codA = j < m_cod.size() ? m_cod[j] : 1;
    const double expA = j < m_exp.size() ? m_exp[j] : 1.0;
    for (int k = 0; k < 21; ++k) {
        // A value outside the inverse's domain has no point on the dependent's scale.
        for (int col = 0; col < 5; ++col)
            c(k, col) = !NoDominioInversa(c(k, col), m_codDep, m_expDep) ? kNaN
                        : (m_codDep >= 0 && m_codDep <= 7)              ? InverterElemento(c(k, col), m_codDep, m_expDep)
                                                                        : c(k, col);
        c(k, 5) = (codA >= 0 && codA <= 7) ? InverterElemento(c(k, 5), codA, expA) : c(k, 5);
    }
    return c;
}
