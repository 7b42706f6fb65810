// Every figure the model windows take from a fit, over designs where a fit is hard (DesenhosDificeis.h),
// equals an SVD of the centred, scaled design in long double, or has no value and the reason the
// reference gives: the one fit of a model (the linearisation's and the search's kept models),
// leverages and Cook's distances as the Cook view takes them, the residuals of the stored equation,
// the estimates and leverages of items to value, the correlations, the analysis of variance and the
// relative changes.
#include "support/DesenhosDificeis.h"

#include "model/Estatistica.h"
#include "model/fit/Alavancagem.h"
#include "model/fit/AnaliseVariancia.h"
#include "model/fit/CalculoCorrelacoes.h"
#include "model/fit/Linearizacao.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace desenhos;

// A figure without value where the reference has none, else equal to it within tol of `unidade`.
void Figura(const std::string& nome, double valor, double referencia, double tol, double unidade)
{
    if (std::isnan(referencia)) {
        EXPECT_TRUE(std::isnan(valor)) << nome << " has no value, but shows " << valor;
        return;
    }
    EXPECT_PRED4(Perto, valor, referencia, tol, unidade) << nome;
}

// Whole percentages of the standardised residuals within 1, 1.64 and 1.96, and those beyond 2.
void Bandas(const Eigen::VectorXd& e, double s, double faixas[3], int& outliers)
{
    int c[3] = {0, 0, 0};
    outliers = 0;
    for (Eigen::Index i = 0; i < e.size(); ++i) {
        const double z = std::fabs(e(i) / s);
        for (const double limite : {1.0, 1.64, 1.96, 2.0})
            EXPECT_GT(std::fabs(z - limite), 1e-6) << "a residual at a band's edge";
        c[0] += z <= 1.0;
        c[1] += z <= 1.64;
        c[2] += z <= 1.96;
        outliers += z > 2.0;
    }
    for (int k = 0; k < 3; ++k) faixas[k] = double(100 * c[k] / int(e.size()));
}

}  // namespace

TEST(PropriedadeAjuste, EveryFigureOfAFitEqualsTheReferenceOrHasNoValueWithItsReason)
{
    for (const Desenho& d : Tabela()) {
        SCOPED_TRACE(d.nome);
        const Referencia ref(d.X, d.y, d.novos);
        const double tol = ref.Tolerancia();
        const int n = ref.n, p = ref.p;

        // The one fit of a model.
        const CEstatisticasRL est = AjustarMQO(d.X, d.y, d.y, [](double v) { return v; });
        ASSERT_EQ(est.Singular, ref.singular);
        EXPECT_EQ(est.Indefinida, ref.motivo);
        // The variance analysis reads that verdict from the stored residual sum.
        if (!est.Singular) {
            EXPECT_EQ(IndefinicaoVariancia(n, p, est.SQResid), est.Indefinida);
        }
        EXPECT_EQ(est.Indefinida == Indefinicao::Nenhuma, *TextoIndefinicao(est.Indefinida) == '\0');
        const Eigen::RowVectorXd media = d.X.colwise().mean();
        const Eigen::VectorXd norma = (d.X.rowwise() - media).colwise().norm().transpose();
        // Slopes in the units of the scaled columns, against the size of all of them; the intercept
        // against the terms it is the difference of.
        const double tamanhoB = ref.b.head(p).cwiseProduct(norma).norm();
        const double tamanhoB0 = std::fabs(d.y.mean()) + ref.b.head(p).cwiseProduct(media.transpose()).cwiseAbs().sum();
        for (int j = 0; j < p; ++j)
            Figura("slope " + std::to_string(j), est.Coef(j) * norma(j), ref.b(j) * norma(j), tol, tamanhoB);
        Figura("intercept", est.Coef(p), ref.b(p), tol, tamanhoB0);
        for (int j = 0; j < p; ++j) {
            Figura("t " + std::to_string(j), est.t(j), ref.t(j), tol, tamanhoB / ref.s);
            EXPECT_EQ(std::isnan(SignificanciaT(n - p - 1, est.t(j))), std::isnan(ref.t(j)));
        }
        Figura("t of the intercept", est.t(p), ref.t(p), tol, tamanhoB0 * std::fabs(ref.t(p) / ref.b(p)));
        Figura("SQResid", est.SQResid, ref.sse, tol, ref.sst);
        Figura("SQTotal", est.SQTotal, ref.sst, tol, 0.0);
        Figura("CorrelReg", est.CorrelReg, ref.r, tol, 1.0);
        Figura("CorrelEst", est.CorrelEst, ref.r, tol, 1.0);
        const int gl = n - p - 1;
        Figura("DPReg", est.DPReg, ref.s, tol, std::sqrt(ref.sst / gl));
        Figura("DPEst", est.DPEst, ref.s, tol, std::sqrt(ref.sst / gl));
        Figura("FCalc", est.FCalc, ref.f, tol, ref.f + double(gl) / p);
        EXPECT_EQ(std::isnan(est.SignifModelo), std::isnan(ref.f));
        const double raiz = std::sqrt(ref.sst);
        for (int i = 0; i < n; ++i) {
            Figura("residual " + std::to_string(i), est.Residuos(i), ref.e(i), tol, raiz);
            Figura("raw residual " + std::to_string(i), est.ResiduosBrutos(i), ref.e(i), tol, raiz);
            Figura("fitted " + std::to_string(i), est.Ajustados(i), ref.ajustados(i), tol,
                   std::fabs(d.y.mean()) + raiz);
        }
        // Whatever the design's condition, least-squares residuals sum to 0: a fit that centres on a
        // mean that is not the columns' own shifts them all.
        const double tamanhoY = std::fabs(d.y.mean()) + std::sqrt(ref.sst / n) +
                                ref.b.head(p).cwiseProduct(norma).cwiseAbs().sum() / std::sqrt(double(n));
        if (!ref.singular) { EXPECT_LE(std::fabs(est.Residuos.mean()), 1e-13 * tamanhoY); }
        if (ref.motivo == Indefinicao::Nenhuma) {
            double faixas[3];
            int outliers = 0;
            Bandas(ref.e, ref.s, faixas, outliers);
            for (int k = 0; k < 3; ++k) EXPECT_EQ(est.Faixas[k], faixas[k]);
            EXPECT_EQ(est.NOutliers, outliers);
        } else {
            for (const double f : est.Faixas) EXPECT_TRUE(std::isnan(f));
            EXPECT_EQ(est.NOutliers, 0);
        }
        if (est.Singular) {
            EXPECT_TRUE(std::isnan(est.DPReg));
        }

        // The analysis of variance of the stored sums and F.
        const CTabelaAnaliseVariancia anova = CalcularAnaliseVariancia(est.SQTotal, est.SQResid, est.FCalc, p + 1, n);
        Figura("explained sum of squares", anova.SQExplicada, ref.sst - ref.sse, tol, ref.sst);
        if (gl >= 1) Figura("residual mean square", anova.QMResidual, ref.sse / gl, tol, ref.sst / gl);

        // Leverages; the residuals of the stored equation and Cook's distances as the Cook view
        // takes them. A fit refused for its dependent alone has no residuals to take: its design
        // still has leverages.
        CAlavancagem alavancagem;
        EXPECT_EQ(alavancagem.Preparar(d.X), !ref.desenhoSingular);
        const Eigen::VectorXd h = alavancagem.Alavancagens(d.X);
        for (int i = 0; i < n; ++i) Figura("leverage of row " + std::to_string(i), h(i), ref.h(i), tol, 1.0);
        Eigen::VectorXd ajustados, e;
        ResiduosEquacao(d.X, d.y, est.Coef.head(p), est.Coef(p), est.DPReg, ajustados, e);
        const CDistanciaCook cook = CalcularDistanciaCook(d.X, e, est.DPReg);
        if (ref.singular == ref.desenhoSingular) { EXPECT_EQ(cook.posto, !ref.singular); }
        if (!ref.singular) { EXPECT_LE(std::fabs(e.mean()), 1e-13 * tamanhoY); }
        for (int i = 0; i < n && ref.singular == ref.desenhoSingular; ++i) {
            SCOPED_TRACE(testing::Message() << "row " << i);
            Figura("Cook's leverage", cook.alavanca(i), ref.h(i), tol, 1.0);
            Figura("residual of the equation", e(i), ref.e(i), tol, raiz);
            Figura("estimate of the equation", ajustados(i), ref.ajustados(i), tol, std::fabs(d.y.mean()) + raiz);
            EXPECT_EQ(cook.motivo[std::size_t(i)], ref.motivoLinha[std::size_t(i)]);
            const double um = 1.0 - ref.h(i), w = ref.h(i) / ((p + 1) * um * um);
            Figura("Cook's distance", cook.distancia(i), ref.cook(i), tol,
                   w * (1.0 + ref.sstPorS2) + ref.cook(i) / um);
        }

        // Items to value: the estimate of the equation and the leverage.
        CEquacaoCentrada equacao;
        equacao.Preparar(d.X, d.y, est.Coef.head(p), est.Coef(p));
        for (Eigen::Index i = 0; i < d.novos.rows(); ++i) {
            const Eigen::VectorXd x = d.novos.row(i).transpose();
            const double tamanho = std::fabs(d.y.mean()) + tamanhoB * (x - media.transpose()).cwiseQuotient(norma).norm();
            Figura("estimate of an item", equacao(x), ref.estimativaNovos(i), ref.ToleranciaPontos(), tamanho);
            Figura("leverage of an item", alavancagem(x), ref.hNovos(i), ref.ToleranciaPontos(), ref.hNovos(i));
        }

        // Relative changes at the mean point (the one-row dummy moves from 0 to 1).
        if (!ref.singular) {
            std::vector<char> dois(static_cast<std::size_t>(p));
            for (int j = 0; j < p; ++j)
                dois[std::size_t(j)] =
                    ((d.X.col(j).array() == d.X.col(j).minCoeff()) || (d.X.col(j).array() == d.X.col(j).maxCoeff())).all();
            const Eigen::VectorXd minimo = d.X.colwise().minCoeff().transpose(), maximo = d.X.colwise().maxCoeff().transpose();
            const Eigen::VectorXd variacao = VariacaoRelativa(
                equacao, est.Coef.head(p), media.transpose(), minimo, maximo, dois, [](int) { return 1; },
                [](int) { return 1.0; }, 1, 1.0);
            double noPonto = d.y.mean();
            Eigen::VectorXd ponto = media.transpose();
            for (int j = 0; j < p; ++j)
                if (dois[std::size_t(j)]) {
                    noPonto += ref.b(j) * (minimo(j) - media(j));
                    ponto(j) = minimo(j);
                }
            for (int j = 0; j < p; ++j) {
                const double passo = dois[std::size_t(j)] ? maximo(j) - minimo(j) : 0.1 * (maximo(j) - minimo(j));
                Figura("relative change " + std::to_string(j), variacao(j), ref.b(j) * passo / noPonto, ref.ToleranciaPontos(),
                       tamanhoB / norma(j) * std::fabs(passo / noPonto));
            }
        }

        // Simple and partial correlations of the variables, the dependent last, with their signs.
        Eigen::MatrixXd todas(n, p + 1), simples, parciais;
        todas << d.X, d.y;
        EXPECT_EQ(CalcularCorrelacoes(todas, simples, parciais), ref.parciaisDefinidas);
        for (int a = 0; a <= p; ++a)
            for (int b = 0; b <= p; ++b) {
                SCOPED_TRACE(testing::Message() << "variables " << a << " and " << b);
                Figura("simple correlation", simples(a, b), ref.simples(a, b), tol, 1.0);
                Figura("partial correlation", parciais(a, b), ref.parciais(a, b), Referencia::Tolerancia(ref.condicaoTodas), 1.0);
            }
        if (testing::Test::HasFailure()) return;
    }
}
