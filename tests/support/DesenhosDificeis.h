// Designs that test a least-squares fit where it is hard, and what each statistic of their fit must
// be, computed apart from the program by the tests' SVD reference (ReferenciaSvd.h). The table has a
// case on each side of each test of the rule of dependence (ModeloLinear.h): a column varying by 4
// times the constant column's threshold (accepted) and by a quarter of it (refused), beside an exact
// constant; Kahan designs of 6 to 16 columns with condition numbers up to 1e9 (accepted) and one of
// 6e10 (refused), far from zero and in units from 1e-6 to 1e9; n = p + 1 rows (accepted) and n = p
// (refused). Besides: a column that is 0 but in one row (that row has leverage 1), an exact fit,
// n = p + 2 rows, a northing in metres beside its square and cube (accepted: its condition number
// beside the column of ones is no part of the rule), columns scaled by 1e-8 and 1e12, a column
// that another gives in feet. At each end of the fit's range (a column's centred sum of squares
// from kSomaMinima to kSomaMaxima): a regressor and the dependent a factor of 16 or more inside it,
// which fit with the figures of the same sample in units of 1, and a regressor a factor of 4 or
// more outside it, refused with its reason. Inside and outside the bottom of the range, a fit near
// exact; inside the range and outside it at both ends, nearly collinear regressors at the bottom
// and the dependent at the top, whose slopes are the largest.
#pragma once

#include "model/fit/ModeloLinear.h"
#include "support/ReferenciaSvd.h"

#include <Eigen/Dense>
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <ostream>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

// Reasons print as their text in a failed expectation.
inline void PrintTo(Indefinicao motivo, std::ostream* os)
{
    *os << (motivo == Indefinicao::Nenhuma ? "(nenhum)" : TextoIndefinicao(motivo));
}

namespace desenhos {

using svdref::MatrizL;
using svdref::VetorL;

struct Desenho
{
    std::string nome;
    Eigen::MatrixXd X;     // n x p, as the model's transformed independents
    Eigen::VectorXd y;     // its transformed dependent
    Eigen::MatrixXd novos; // items to value (rows of p values)
};

// A Kahan matrix (p x p): rows scaled by sin(t)^i, ones on the diagonal and -cos(t) above it. Its
// QR factor without pivoting has no small diagonal entry while its smallest singular value is tiny.
inline Eigen::MatrixXd Kahan(int p, double t)
{
    const double s = std::sin(t), c = std::cos(t);
    Eigen::MatrixXd k = Eigen::MatrixXd::Identity(p, p);
    for (int i = 0; i < p; ++i) {
        for (int j = i + 1; j < p; ++j) k(i, j) = -c;
        k.row(i) *= std::pow(s, i);
    }
    return k;
}

// n rows whose centred columns are a Kahan matrix's times orthonormal columns, moved far from zero
// (a mean of 1000 (j + 1)) and into units from 1e-6 to 1e9: the centred, scaled design has the
// Kahan matrix's condition number.
inline Eigen::MatrixXd DesenhoKahan(int n, int p, double t, std::mt19937_64& g)
{
    std::normal_distribution<double> z(0.0, 1.0);
    Eigen::MatrixXd a(n, p);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < p; ++j) a(i, j) = z(g);
    a.rowwise() -= a.colwise().mean();
    const Eigen::MatrixXd q = Eigen::HouseholderQR<Eigen::MatrixXd>(a).householderQ() * Eigen::MatrixXd::Identity(n, p);
    Eigen::MatrixXd x = q * Kahan(p, t);
    for (int j = 0; j < p; ++j) {
        const double unidade = std::pow(10.0, -6 + (j * 5) % 16);
        x.col(j) = ((x.col(j) / x.col(j).norm()).array() + 1000.0 * (j + 1)) * unidade;
    }
    return x;
}

inline std::vector<Desenho> Tabela()
{
    std::mt19937_64 g(66);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    std::normal_distribution<double> z(0.0, 1.0);
    std::vector<Desenho> t;
    auto novos = [&](const Eigen::MatrixXd& x) {
        // The mean point, a row of the sample moved a little, and a point beyond the sample.
        Eigen::MatrixXd m(3, x.cols());
        m.row(0) = x.colwise().mean();
        m.row(1) = x.row(1).array() * 1.01;
        m.row(2) = x.colwise().maxCoeff().array() * 1.2 - x.colwise().minCoeff().array() * 0.2;
        return m;
    };
    auto ruido = [&](const Eigen::MatrixXd& x, const Eigen::VectorXd& b, double b0, double sigma) {
        Eigen::VectorXd y = (x * b).array() + b0;
        for (Eigen::Index i = 0; i < y.size(); ++i) y(i) += sigma * z(g);
        return y;
    };
    auto aleatorio = [&](int n, int p) {
        Eigen::MatrixXd x(n, p);
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < p; ++j) x(i, j) = 50.0 * (j + 1) + 30.0 * u(g) + j * std::floor(4 * u(g));
        return x;
    };
    {
        Eigen::MatrixXd x = aleatorio(30, 3);
        x.col(2).setZero();
        x(7, 2) = 1.0;  // a dummy of one row: its leverage is 1
        t.push_back({"indicadora", x, ruido(x, Eigen::Vector3d(2.0, -1.5, 40.0), 100.0, 3.0), novos(x)});
    }
    {
        const Eigen::MatrixXd x = aleatorio(20, 3);
        const Eigen::VectorXd y = (x * Eigen::Vector3d(3.0, -2.0, 0.5)).array() + 7.0;
        t.push_back({"exato", x, y, novos(x)});
    }
    for (const int n : {4, 5, 6}) {
        const Eigen::MatrixXd x = aleatorio(n, 4);
        t.push_back({"n = " + std::to_string(n) + ", p = 4", x, ruido(x, Eigen::Vector4d(1, 2, -1, 0.5), 10.0, 2.0),
                     novos(x)});
    }
    const struct { int p; double t; } kahan[] = {{6, 0.3}, {8, 0.3}, {10, 0.3}, {12, 0.4}, {16, 0.6}, {16, 0.5}, {16, 0.4}};
    for (const auto& k : kahan) {
        const Eigen::MatrixXd x = DesenhoKahan(40, k.p, k.t, g);
        Eigen::VectorXd b(k.p);
        for (int j = 0; j < k.p; ++j) b(j) = (j % 2 ? -1.0 : 1.0) / x.col(j).cwiseAbs().maxCoeff();
        const Eigen::VectorXd y = ruido(x, b, 5.0, 0.01);
        t.push_back({"Kahan " + std::to_string(k.p) + " colunas, t = " + std::to_string(k.t), x, y, novos(x)});
    }
    {
        // A northing in whole metres, its square and its cube, beside an area.
        const int n = 200;
        Eigen::MatrixXd x(n, 4);
        for (int i = 0; i < n; ++i) {
            const double norte = 7400000.0 + std::round(5000.0 * (2 * u(g) - 1));
            x.row(i) << norte, norte * norte, norte * norte * norte, 40.0 + 300.0 * u(g);
        }
        Eigen::VectorXd y(n);
        for (int i = 0; i < n; ++i) {
            const double d = (x(i, 0) - 7400000.0) / 1000.0;
            y(i) = 150000.0 + 2500.0 * x(i, 3) + 8000.0 * d - 900.0 * d * d + 40.0 * d * d * d + 20000.0 * z(g);
        }
        t.push_back({"norte, norte² e norte³ em metros", x, y, novos(x)});
    }
    {
        Eigen::MatrixXd x = aleatorio(50, 4);
        const Eigen::VectorXd y = ruido(x, Eigen::Vector4d(1, -2, 3, 0.5), 20.0, 5.0);
        x.col(1) *= 1e-8;
        x.col(3) *= 1e12;
        t.push_back({"colunas em 1e-8 e 1e12", x, y, novos(x)});
    }
    {
        Eigen::MatrixXd x = aleatorio(25, 3);
        const Eigen::VectorXd y = ruido(x, Eigen::Vector3d(1, 1, 1), 0.0, 1.0);
        x.col(1).setConstant(7.0);
        t.push_back({"coluna constante", x, y, novos(x)});
        x.col(1) = x.col(0) / 0.3048;
        t.push_back({"coluna em pés", x, y, novos(x)});
    }
    // A column far from zero whose variation is 4 times, then a quarter of, kToleranciaPosto of its
    // mean: the first holds more than six digits of what it varies by, the second fewer.
    for (const double vezes : {4.0, 0.25}) {
        Eigen::MatrixXd x = aleatorio(40, 3);
        Eigen::VectorXd z(40);
        for (int i = 0; i < 40; ++i) z(i) = u(g) - 0.5;
        z = (z.array() - z.mean()) / std::sqrt((z.array() - z.mean()).square().mean());
        const double media = 5e7;
        x.col(1) = (media + vezes * kToleranciaPosto * media * z.array()).matrix();
        const Eigen::VectorXd y = ruido(x, Eigen::Vector3d(1.0, 0.0, -2.0), 30.0, 2.0) + 100.0 * (x.col(1).array() - media).matrix();
        t.push_back({"coluna que varia " + std::to_string(vezes) + " vezes o limite da constante", x, y, novos(x)});
    }
    // Near each end of the range: a centred norm moved by a power of two (exact, so the figures are
    // those of the sample in units of 1) to within a factor of 2 below `norma`.
    const auto levar = [](auto v, double norma) {
        const double atual = (v.array() - v.mean()).matrix().norm();
        return decltype(v)(v * std::ldexp(1.0, int(std::floor(std::log2(norma / atual)))));
    };
    const double raizMaior = std::sqrt(kSomaMaxima);
    const double raizMenor = std::sqrt(kSomaMinima);
    for (const auto& [nome, limite] : {std::pair{"maior", raizMaior}, {"menor", raizMenor}}) {
        const Eigen::MatrixXd base = aleatorio(30, 3);
        const Eigen::VectorXd yBase = ruido(base, Eigen::Vector3d(2.0, -1.0, 0.5), 40.0, 4.0);
        // A sum of squares 16 to 64 times inside the end.
        const double dentro = nome == std::string("maior") ? limite / 4 : limite * 8;
        Eigen::MatrixXd x = base;
        x.col(1) = levar(Eigen::VectorXd(base.col(1)), dentro);
        t.push_back({std::string("regressora e dependente dentro do limite ") + nome, x, levar(yBase, dentro), novos(x)});
        // 4 to 16 times outside it.
        const double fora = nome == std::string("maior") ? limite * 4 : limite / 2;
        x.col(1) = levar(Eigen::VectorXd(base.col(1)), fora);
        t.push_back({std::string("regressora fora do limite ") + nome, x, yBase, novos(x)});
    }
    // A fit near exact (its residuals 16 times kToleranciaPosto of what the dependent varies by)
    // with the dependent near the bottom of the range: inside, its residual sum (2^-56 of the total)
    // is a normal number; at a norm near 2e-154, outside, it would underflow to 0 and read as exact.
    {
        const Eigen::MatrixXd x = aleatorio(30, 3);
        Eigen::VectorXd y = (x * Eigen::Vector3d(2.0, -1.0, 0.5)).array() + 40.0;
        Eigen::MatrixXd uns(30, 4);
        uns << Eigen::VectorXd::Ones(30), x;
        Eigen::VectorXd r(30);
        for (Eigen::Index i = 0; i < 30; ++i) r(i) = z(g);
        r -= uns * uns.colPivHouseholderQr().solve(r);
        y += r * (16 * kToleranciaPosto * (y.array() - y.mean()).matrix().norm() / r.norm());
        t.push_back({"ajuste quase exato dentro do limite menor", x, levar(y, raizMenor * 4), novos(x)});
        t.push_back({"ajuste quase exato abaixo do limite menor", x, levar(y, 0x1p-510), novos(x)});
    }
    // Two nearly collinear regressors (a condition number near 1e3) near the bottom of the range and
    // the dependent near its top: inside, slopes near 1e284 that are numbers; at norms of 1e-154 and
    // 1e154, outside, a slope would overflow.
    {
        Eigen::MatrixXd x = aleatorio(30, 3);
        for (Eigen::Index i = 0; i < 30; ++i) x(i, 1) = x(i, 0) + 0.03 * (u(g) - 0.5);
        const Eigen::VectorXd y = ruido(x, Eigen::Vector3d(-1000.0, 1000.0, 0.5), 40.0, 4.0);
        for (const auto& [nome, menor, maior] : {std::tuple{"dentro do limite", raizMenor * 4, raizMaior / 2},
                                                 {"em 1e-154 e 1e154", 0x1p-510, 0x1p511}}) {
            Eigen::MatrixXd xs = x;
            for (const int j : {0, 1}) xs.col(j) = levar(Eigen::VectorXd(x.col(j)), menor);
            t.push_back({std::string("regressoras colineares e dependente ") + nome, xs, levar(y, maior), novos(xs)});
        }
    }
    return t;
}

// The least-squares fit of a design with a constant and every statistic the model windows show,
// from the tests' SVD reference (ReferenciaSvd.h). What has no value is NaN, and `motivo` (or
// `motivoLinha` for a row's influence) says why, by the program's rule read with a margin: no design
// of the table lies within a factor of two of a threshold.
struct Referencia
{
    int n = 0, p = 0;
    double condicao = 0;
    double afastamento = 0;  // the largest |mean| / root mean square of what a column varies by
    Indefinicao motivo = Indefinicao::Nenhuma;  // of the figures over the residual variance
    bool singular = false;         // the fit has no coefficients
    bool desenhoSingular = false;  // nor the design alone a factor (no leverages)
    Eigen::VectorXd b, t;          // slopes then intercept, their t
    Eigen::VectorXd ajustados, e;  // fitted values and residuals
    Eigen::VectorXd h, cook;       // leverages, Cook's distances
    std::vector<Indefinicao> motivoLinha;
    double sse = 0, sst = 0, r = 0, s = 0, f = 0;
    double sstPorS2 = 0;  // sst / s²
    Eigen::MatrixXd simples, parciais;  // of [X y], p + 1 square, the dependent last
    bool parciaisDefinidas = true;
    double condicaoTodas = 0;           // of [X y], centred and scaled
    Eigen::VectorXd estimativaNovos, hNovos;

    Referencia(const Eigen::MatrixXd& X, const Eigen::VectorXd& y, const Eigen::MatrixXd& novos)
    {
        const double nan = std::numeric_limits<double>::quiet_NaN();
        n = int(X.rows());
        p = int(X.cols());
        const svdref::Ajuste a(X, y);
        // The rule's first test: a column whose variation is at most kToleranciaPosto of its mean.
        bool constante = false;
        for (int j = 0; j < p; ++j) {
            const long double rms = a.x.norma(j) / std::sqrt((long double)n), tamanho = std::fabs(a.x.media(j));
            constante = constante || rms <= kToleranciaPosto * tamanho;
            EXPECT_TRUE(rms == 0 || rms > 2 * kToleranciaPosto * tamanho || rms < 0.5L * kToleranciaPosto * tamanho)
                << "column " << j << " near the constant column's threshold";
        }
        // Out of the range of the fit: a column, not a constant, whose centred sum of squares is not
        // a finite normal double.
        const auto faixa = [](long double norma) {
            const long double soma = norma * norma;
            EXPECT_TRUE(soma == 0 || (!(soma > 0.5L * kSomaMaxima && soma < 2.0L * kSomaMaxima) &&
                                          !(soma > 0.5L * kSomaMinima && soma < 2.0L * kSomaMinima)))
                << "a column near an end of the range";
            return soma > kSomaMaxima ? Indefinicao::GrandeDemais
                   : soma > 0 && soma < kSomaMinima ? Indefinicao::PequenoDemais : Indefinicao::Nenhuma;
        };
        for (int j = 0; j < p && motivo == Indefinicao::Nenhuma; ++j)
            if (a.x.norma(j) / std::sqrt((long double)n) > kToleranciaPosto * std::fabs(a.x.media(j)))
                motivo = faixa(a.x.norma(j));
        const bool desenhoFora = motivo != Indefinicao::Nenhuma;
        if (!desenhoFora) motivo = faixa(a.yc.norm());
        condicao = constante ? INFINITY : double(a.x.condicao);
        for (int j = 0; j < p; ++j)
            if (a.x.norma(j) > 0)
                afastamento = std::max(afastamento, double(std::fabs(a.x.media(j)) * std::sqrt((long double)n) / a.x.norma(j)));
        singular = constante || n < p + 1 || !(condicao < 1 / kToleranciaPosto);
        EXPECT_TRUE(constante || !(condicao > 0.5 / kToleranciaPosto && condicao < 2 / kToleranciaPosto))
            << "a design near the condition number's threshold";
        b.setConstant(p + 1, nan);
        t = b;
        ajustados.setConstant(n, nan);
        e = h = cook = ajustados;
        motivoLinha.assign(std::size_t(n), Indefinicao::Singular);
        estimativaNovos.setConstant(novos.rows(), nan);
        hNovos = estimativaNovos;
        // Leverages are the design's alone: they have values beside a dependent out of range.
        desenhoSingular = singular || desenhoFora;
        if (!desenhoSingular) {
            h = a.h.cast<double>();
            for (Eigen::Index i = 0; i < novos.rows(); ++i) hNovos(i) = double(a.Alavancagem(novos.row(i).transpose()));
        }
        sse = sst = r = s = f = nan;
        CorrelacoesParciais(X, y);
        if (motivo != Indefinicao::Nenhuma) {
            singular = true;
            parciaisDefinidas = false;
            parciais.setConstant(p + 1, p + 1, nan);
            parciais.diagonal().setZero();
            motivoLinha.assign(std::size_t(n), motivo);
            return;
        }
        if (singular) {
            motivo = Indefinicao::Singular;
            return;
        }
        b = a.b.cast<double>();
        svdref::VetorL el = a.e;
        const bool exato = std::sqrt(a.sse) <= 0.25L * kToleranciaPosto * a.yc.norm();
        if (exato) {
            el.setZero();
        } else {
            EXPECT_GT(std::sqrt(a.sse), 4.0L * kToleranciaPosto * a.yc.norm()) << "a fit near the exact fit's threshold";
        }
        e = el.cast<double>();
        ajustados = a.ajustados.cast<double>();
        if (exato) ajustados = y;
        sse = double(el.squaredNorm());
        sst = double(a.sst);
        r = double(std::sqrt((a.sst - el.squaredNorm()) / a.sst));
        for (Eigen::Index i = 0; i < novos.rows(); ++i) estimativaNovos(i) = double(a.Estimativa(novos.row(i).transpose()));
        const int gl = a.Gl();
        motivo = gl < 1 ? Indefinicao::GrausLiberdade : exato ? Indefinicao::AjusteExato : Indefinicao::Nenhuma;
        if (gl >= 1) {
            s = double(a.S());
            sstPorS2 = double(a.sst / (a.S() * a.S()));
        }
        for (int i = 0; i < n; ++i) {
            const long double um = 1.0L - a.h(i);
            Indefinicao& m = motivoLinha[std::size_t(i)];
            if (um < 1e-12L) {
                m = Indefinicao::AlavancagemUm;
            } else {
                EXPECT_GT(um, 1e-4L) << "a leverage near 1 in row " << i;
                m = motivo;
            }
            if (m == Indefinicao::Nenhuma) cook(i) = double(a.Cook(i));
        }
        if (motivo != Indefinicao::Nenhuma) return;
        f = double(a.F());
        t = a.T().cast<double>();
    }

    // Simple and partial correlations of [X y], the partial ones from the inverse of their
    // correlation matrix; undefined when [X y] is dependent by the same rule.
    void CorrelacoesParciais(const Eigen::MatrixXd& X, const Eigen::VectorXd& y)
    {
        MatrizL todas(n, p + 1);
        todas << X.cast<long double>(), y.cast<long double>();
        const svdref::Centradas c(todas);
        const MatrizL corr = c.c.transpose() * c.c;
        simples = corr.cast<double>();
        // A constant has no correlation with anything.
        bool constante = false;
        for (int j = 0; j <= p; ++j)
            if (corr(j, j) == 0) {
                constante = true;
                simples.row(j).setConstant(std::nan(""));
                simples.col(j).setConstant(std::nan(""));
            }
        simples.diagonal().setZero();
        // The rule's first test, on every column of [X y].
        for (int j = 0; j <= p; ++j)
            constante = constante || c.norma(j) / std::sqrt((long double)n) <= kToleranciaPosto * std::fabs(c.media(j));
        parciaisDefinidas = !constante && n >= p + 2 && c.sv(p) > 2 * kToleranciaPosto * c.sv(0);
        condicaoTodas = parciaisDefinidas ? double(c.condicao) : INFINITY;
        parciais.setConstant(p + 1, p + 1, std::nan(""));
        parciais.diagonal().setZero();
        if (!parciaisDefinidas) return;
        const MatrizL inv = c.Inversa();
        for (int i = 0; i <= p; ++i)
            for (int j = 0; j <= p; ++j)
                if (i != j) parciais(i, j) = double(std::fabs(inv(i, j) / std::sqrt(inv(i, i) * inv(j, j))));
    }

    // The relative error a figure of this design may carry: the rounding of a solve through a
    // factor of its condition number, with room for the constants of the methods.
    static double Tolerancia(double condicao) { return 1e-12 + 1e4 * 2.220446049250313e-16 * (std::isfinite(condicao) ? condicao : 0.0); }
    // Besides, a figure over the residual variance carries the rounding of the residuals, a few
    // units of what the dependent varies by: against the residuals, more as the fit nears exact.
    double Tolerancia() const
    {
        return Tolerancia(condicao) + (sse > 0 ? 64 * 2.220446049250313e-16 * std::sqrt(sst / sse) : 0.0);
    }
    // A figure at a point given by its values (an item to value, the mean point and the points a
    // tenth of a range from it) carries the rounding of those values near a mean far from zero:
    // 2^-52 of the mean, against what the column varies by.
    double ToleranciaPontos() const { return Tolerancia() + 16 * 2.220446049250313e-16 * afastamento; }
};

using svdref::Perto;

}  // namespace desenhos
