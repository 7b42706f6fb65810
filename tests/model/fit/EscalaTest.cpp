// Every statistic of a fitted model is the same whatever unit a regressor is in: the column
// multiplied by 10^k, k from -8 to 12, under every transformation the search applies (x² of a
// squared coordinate in metres reaches 1e45), gives the same t, R, F, deviations, leverages,
// Durbin-Watson, analysis of variance, correlations and principal components, and its coefficient
// scales by the power of 10^k that its transformation takes; each fit equals a least-squares
// reference computed apart, by SVD of the standardised design.
#include "support/AmostraEscalas.h"

#include "model/fit/Alavancagem.h"
#include "model/fit/AnaliseVariancia.h"
#include "model/fit/CalculoCorrelacoes.h"
#include "model/fit/ComponentesPrincipais.h"
#include "model/fit/DurbinWatson.h"
#include "model/fit/ModeloLinear.h"

#include <Eigen/QR>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace {

using namespace escalas;

constexpr double kTol = 1e-9;
constexpr int kDep = Preco;
constexpr int kP = NColunas - 1;  // independents

// What the model windows show of one fit of the sample whose column j was multiplied by c.
struct Figuras
{
    CEstatisticasRL est;
    Eigen::VectorXd h;       // leverages of the sample's rows
    Eigen::VectorXd hItens;  // and of items to value
    double dwColuna = 0, dwEstimado = 0;
    CTabelaAnaliseVariancia anova;
    Eigen::MatrixXd simples, parciais;
    bool correlacoes = false;
    Eigen::MatrixXd r, autovetores;
    Eigen::VectorXd autovalores;
};

Figuras Calcular(const Eigen::MatrixXd& amostra, const Eigen::MatrixXd& itens, int j, double c,
                 const Eigen::VectorXi& codigos)
{
    Eigen::MatrixXd m = amostra, mi = itens;
    m.col(j) *= c;
    mi.col(j) *= c;
    const Eigen::MatrixXd t = Transformada(m, codigos);
    const Eigen::MatrixXd X = t.leftCols(kP);
    Figuras f;
    f.est = AjustarMQO(X, t.col(kDep), m.col(kDep), [](double v) { return std::exp(v); });
    CAlavancagem alavancagem;
    EXPECT_TRUE(alavancagem.Preparar(X));
    f.h = alavancagem.Alavancagens(X);
    const Eigen::MatrixXd xi = Transformada(mi, codigos).leftCols(kP);
    f.hItens.resize(xi.rows());
    for (Eigen::Index i = 0; i < xi.rows(); ++i) f.hItens(i) = alavancagem(xi.row(i).transpose());
    const std::size_t n = std::size_t(X.rows());
    f.dwColuna = EstatisticaDurbinWatson(f.est.Residuos.data(), X.col(j).data(), n);
    f.dwEstimado = EstatisticaDurbinWatson(f.est.Residuos.data(), f.est.Ajustados.data(), n);
    f.anova = CalcularAnaliseVariancia(f.est.SQTotal, f.est.SQResid, f.est.FCalc, kP + 1, int(n));
    f.correlacoes = CalcularCorrelacoes(t, f.simples, f.parciais);
    CalcularPCA(t, f.r, f.autovetores, f.autovalores, 'r');
    // The routine's order is its own: compare the eigenpairs by size.
    std::vector<int> ordem(f.autovalores.size());
    for (std::size_t k = 0; k < ordem.size(); ++k) ordem[k] = int(k);
    std::sort(ordem.begin(), ordem.end(), [&](int a, int b) { return f.autovalores(a) > f.autovalores(b); });
    Eigen::VectorXd l(f.autovalores.size());
    Eigen::MatrixXd v(f.autovetores.rows(), f.autovetores.cols());
    for (std::size_t k = 0; k < ordem.size(); ++k) {
        l(Eigen::Index(k)) = f.autovalores(ordem[k]);
        v.col(Eigen::Index(k)) = f.autovetores.col(ordem[k]);
        if (v.col(Eigen::Index(k)).sum() < 0) v.col(Eigen::Index(k)) *= -1.0;
    }
    f.autovalores = l;
    f.autovetores = v;
    return f;
}

#define PERTO(a, b, ...) EXPECT_PRED4(Perto, a, b, kTol, (0.0 __VA_OPT__(+) __VA_ARGS__))

// A fit of the sample as it stands equals the reference on the standardised design.
void CompararComReferencia(const Figuras& f, const Eigen::MatrixXd& amostra, const Eigen::VectorXi& codigos)
{
    const Eigen::MatrixXd t = Transformada(amostra, codigos);
    const Referencia ref(t.leftCols(kP), t.col(kDep));
    ASSERT_FALSE(f.est.Singular);
    for (int k = 0; k <= kP; ++k) {
        PERTO(f.est.Coef(k), ref.b(k));
        PERTO(f.est.t(k), ref.t(k));
    }
    PERTO(f.est.CorrelReg, ref.r);
    PERTO(f.est.FCalc, ref.f);
    PERTO(f.est.DPReg, ref.s);
    PERTO(f.est.SQResid, ref.sse);
    for (Eigen::Index i = 0; i < f.h.size(); ++i) PERTO(f.h(i), ref.h(i));
    // Partial correlations from the inverse of the correlation matrix.
    Eigen::MatrixXd todas(t.rows(), kP + 1);
    todas << t.leftCols(kP), t.col(kDep);
    const Eigen::MatrixXd inv = Referencia(todas, Eigen::VectorXd::LinSpaced(t.rows(), 0, 1)).inversaCorrelacoes;
    ASSERT_TRUE(f.correlacoes);
    for (int a = 0; a <= kP; ++a)
        for (int b = 0; b <= kP; ++b)
            if (a != b) {
                PERTO(f.parciais(a, b), std::fabs(inv(a, b) / std::sqrt(inv(a, a) * inv(b, b))), 1.0);
            }
}

// The fit of the sample with column j multiplied by c against the fit as it stands.
void CompararEscalas(const Figuras& f, const Figuras& base, int j, int codigo, double c)
{
    const CEstatisticasRL &e = f.est, &e0 = base.est;
    ASSERT_FALSE(e.Singular);
    for (int k = 0; k < kP; ++k)
        PERTO(e.Coef(k), k == j ? e0.Coef(k) * std::pow(c, -Potencia(codigo)) : e0.Coef(k));
    // ln moves the intercept by the slope times ln c; the powers leave it.
    PERTO(e.Coef(kP), codigo == 3 ? e0.Coef(kP) - e0.Coef(j) * std::log(c) : e0.Coef(kP));
    for (int k = 0; k <= kP; ++k)
        if (k < kP || codigo != 3) {
            PERTO(e.t(k), e0.t(k));
        }
    PERTO(e.CorrelReg, e0.CorrelReg);
    PERTO(e.CorrelEst, e0.CorrelEst);
    PERTO(e.FCalc, e0.FCalc);
    PERTO(e.SignifModelo, e0.SignifModelo);
    PERTO(e.DPReg, e0.DPReg);
    PERTO(e.DPEst, e0.DPEst);
    PERTO(e.SQResid, e0.SQResid);
    PERTO(e.SQTotal, e0.SQTotal);
    EXPECT_EQ(e.NOutliers, e0.NOutliers);
    for (int b = 0; b < 3; ++b) EXPECT_EQ(e.Faixas[b], e0.Faixas[b]);
    for (Eigen::Index i = 0; i < f.h.size(); ++i) {
        PERTO(f.h(i), base.h(i));
        // Cook's distance in the units of a residual of one deviation at that leverage.
        const double w = f.h(i) / ((kP + 1) * (1 - f.h(i)) * (1 - f.h(i)));
        const double z = e.Residuos(i) / e.DPReg, z0 = e0.Residuos(i) / e0.DPReg;
        PERTO(z * z * w, z0 * z0 * w, w);
    }
    for (Eigen::Index i = 0; i < f.hItens.size(); ++i) PERTO(f.hItens(i), base.hItens(i));
    PERTO(f.dwColuna, base.dwColuna);
    PERTO(f.dwEstimado, base.dwEstimado);
    PERTO(f.anova.SQExplicada, base.anova.SQExplicada);
    PERTO(f.anova.QMExplicada, base.anova.QMExplicada);
    PERTO(f.anova.QMResidual, base.anova.QMResidual);
    EXPECT_EQ(f.correlacoes, base.correlacoes);
    // Correlations are measured in their own unit, 1.
    for (Eigen::Index a = 0; a <= kP; ++a)
        for (Eigen::Index b = 0; b <= kP; ++b) {
            PERTO(f.simples(a, b), base.simples(a, b), 1.0);
            PERTO(f.parciais(a, b), base.parciais(a, b), 1.0);
            PERTO(f.r(a, b), base.r(a, b), 1.0);
        }
    for (Eigen::Index k = 0; k <= kP; ++k) {
        PERTO(f.autovalores(k), base.autovalores(k));
        // An eigenvector is as well defined as its eigenvalue stands apart from the others.
        double folga = 1.0;
        for (Eigen::Index o = 0; o <= kP; ++o)
            if (o != k) folga = std::min(folga, std::fabs(base.autovalores(o) - base.autovalores(k)));
        for (Eigen::Index a = 0; a <= kP; ++a)
            EXPECT_NEAR(f.autovetores(a, k), base.autovetores(a, k), kTol / folga) << a << " " << k;
    }
}

struct Caso
{
    int n;
    std::vector<int> colunas;  // the columns rescaled
    std::vector<int> codigos;  // under these transformations
    std::vector<int> expoentes;
    bool referenciaEmCadaEscala;
};

TEST(ModelFitEscala, EveryStatisticIsTheSameInAnyUnitOfARegressor)
{
    std::vector<int> todos;
    for (int k = -8; k <= 12; ++k) todos.push_back(k);
    const std::vector<int> codigos = {1, 2, 3, 4, 5, 6, 7};
    // Every column, code and power on the small sample; the larger ones at the ends of the range.
    const Caso casos[] = {
        {30, {Area, Quartos, Idade, Este, Este2, Norte}, codigos, todos, true},
        {3000, {Area, Idade, Este2, Norte}, codigos, {-8, 12}, false},
        {30000, {Este2}, {1, 4, 6}, {-8, 12}, false},
    };
    for (const Caso& caso : casos) {
        const Eigen::MatrixXd amostra = Amostra(caso.n);
        const Eigen::MatrixXd itens = Amostra(4, 7).array() * 1.1;
        for (int j : caso.colunas) {
            for (int codigo : caso.codigos) {
                // The easting squared is the sample's own squared easting, and its root the easting:
                // dependent designs (the next test).
                if ((j == Este && codigo == 4) || (j == Este2 && codigo == 5)) continue;
                SCOPED_TRACE(testing::Message() << "n " << caso.n << ", column " << j << ", code " << codigo);
                Eigen::VectorXi codigos = Eigen::VectorXi::Ones(NColunas);
                codigos(j) = codigo;
                codigos(kDep) = 3;
                const Figuras base = Calcular(amostra, itens, j, 1.0, codigos);
                CompararComReferencia(base, amostra, codigos);
                for (int k : caso.expoentes) {
                    if (k == 0) continue;
                    SCOPED_TRACE(testing::Message() << "times 10^" << k);
                    const double c = std::pow(10.0, k);
                    const Figuras f = Calcular(amostra, itens, j, c, codigos);
                    CompararEscalas(f, base, j, codigo, c);
                    if (caso.referenciaEmCadaEscala) {
                        Eigen::MatrixXd m = amostra;
                        m.col(j) *= c;
                        CompararComReferencia(f, m, codigos);
                    }
                    if (testing::Test::HasFailure()) return;
                }
            }
        }
    }
}

// Dependence is told by the scaled design, not by sizes: a squared coordinate next to small
// columns is independent, a column that another one explains in another unit (metres and feet) or
// a constant in any unit is not.
TEST(ModelFitEscala, DependenceIsToldByAScaleFreeTest)
{
    const Eigen::MatrixXd amostra = Amostra(500);
    Eigen::MatrixXd X = amostra.leftCols(kP);
    CFatorQR fator;
    EXPECT_TRUE(fator.Fatorar(X));
    for (double c : {1e-8, 1e12}) {
        Eigen::MatrixXd Xc = X;
        Xc.col(Este2) *= c;
        EXPECT_TRUE(fator.Fatorar(Xc)) << c;
        Eigen::MatrixXd pes(X.rows(), kP + 1);
        pes << Xc, Xc.col(Este) / 0.3048 * c;
        EXPECT_FALSE(fator.Fatorar(pes)) << c;
        Eigen::MatrixXd constante(X.rows(), kP + 1);
        constante << Xc, Eigen::VectorXd::Constant(X.rows(), 0.1 * c);
        EXPECT_FALSE(fator.Fatorar(constante)) << c;
        // The northing again in kilometres is dependent; values near 1e-130 that vary are not, and
        // near 1e-280 they are below the range of the fit.
        constante.col(kP) = Xc.col(Norte) * 1e-3;
        EXPECT_FALSE(fator.Fatorar(constante)) << c;
        EXPECT_EQ(fator.MotivoValores(), Indefinicao::Nenhuma);
        for (Eigen::Index i = 0; i < X.rows(); ++i) constante(i, kP) = std::sin(0.7 * double(i)) * 1e-130;
        EXPECT_TRUE(fator.Fatorar(constante)) << c;
        constante.col(kP) *= 1e-150;
        EXPECT_FALSE(fator.Fatorar(constante)) << c;
        EXPECT_EQ(fator.MotivoValores(), Indefinicao::PequenoDemais);
    }
    // A linear combination in other units, and fewer rows than parameters.
    Eigen::MatrixXd soma(X.rows(), kP + 1);
    soma << X, 1e6 * X.col(Area) - 3e-4 * X.col(Este2);
    EXPECT_FALSE(fator.Fatorar(soma));
    EXPECT_FALSE(fator.Fatorar(X.topRows(kP)));
    X(3, 2) = std::nan("");
    EXPECT_FALSE(fator.Fatorar(X));
}

}  // namespace

// A coordinate in metres far from zero beside its square: the two are nearly collinear, so any
// rounding in a column's mean is magnified into every hat value. With whole metres the squares are
// exact, and the hat values must match a computation in extended precision to 1e-9.
TEST(ModelFitEscala, HatValuesOfSquaredCoordinatesKeepTheirDigits)
{
    std::mt19937_64 g(7);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    for (const double meia : {5000.0, 1000.0, 300.0}) {
        SCOPED_TRACE(meia);
        const int n = 2000;
        Eigen::MatrixXd x(n, 5);
        for (int i = 0; i < n; ++i) {
            const double norte = 7400000.0 + std::round(meia * (2 * u(g) - 1));
            const double leste = 330000.0 + std::round(meia * (2 * u(g) - 1));
            x.row(i) << norte, leste, norte * norte, leste * leste, norte * leste;
        }
        CFatorQR fator;
        ASSERT_TRUE(fator.Fatorar(x));
        const Eigen::VectorXd h = fator.Alavancagens(x);

        // The reference: the hat values of the centred design in long double.
        const svdref::Centradas c(x.cast<long double>());
        for (int i = 0; i < n; ++i) {
            const long double referencia = c.u.row(i).squaredNorm() + 1.0L / n;
            ASSERT_NEAR(h(i) / static_cast<double>(referencia), 1.0, 1e-9) << "row " << i;
        }
    }
}
