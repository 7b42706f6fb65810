// The statistics of a fitted model whatever unit a regressor is in, against statsmodels:
// a sample of sales with areas, rooms, ages and coordinates in metres with the square of one
// (about 5e10), ln(price) on the six of them. Each regressor in turn is multiplied by 10^k,
// k = -8 .. 12, and fitted with its leverages and Cook's distances; every figure is set against
// statsmodels' OLS and OLSInfluence of the sample as it is (its coefficient scaled back by 10^k).
// Prints the largest relative difference of each statistic over all those fits, and the time of
// one fit with its leverages and distances beside statsmodels' in the same run.
//
//   modelfit_bench [n=25357]
#include "support/AmostraEscalas.h"
#include "../support/Boston.h"

#include "model/fit/Alavancagem.h"
#include "model/fit/ModeloLinear.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

using namespace escalas;

namespace {

struct Ajuste
{
    CEstatisticasRL est;
    Eigen::VectorXd h, cook;
};

Ajuste Ajustar(const Eigen::MatrixXd& X, const Eigen::VectorXd& y)
{
    Ajuste a;
    a.est = AjustarMQO(X, y, y, [](double v) { return v; });
    CAlavancagem alavancagem;
    alavancagem.Preparar(X);
    a.h = alavancagem.Alavancagens(X);
    const double p = double(X.cols() + 1), s2 = a.est.DPReg * a.est.DPReg;
    a.cook = a.est.Residuos.array().square() / (p * s2) * a.h.array() / (1.0 - a.h.array()).square();
    return a;
}

double Relativa(double a, double b, double unidade = 0.0)
{
    return std::fabs(a - b) / std::max({std::fabs(a), std::fabs(b), unidade});
}

}  // namespace

int main(int argc, char** argv)
{
    const int n = argc > 1 ? std::atoi(argv[1]) : 25357;
    const Eigen::MatrixXd amostra = Amostra(n);
    const Eigen::MatrixXd X = amostra.leftCols(Preco);
    const Eigen::VectorXd y = amostra.col(Preco).array().log();
    const Eigen::Index p = X.cols();

    char pasta[] = "/tmp/modelfit_benchXXXXXX";
    if (!mkdtemp(pasta)) return 1;
    const std::string entrada = std::string(pasta) + "/amostra.bin", saida = std::string(pasta) + "/peer.bin";
    {
        std::ofstream f(entrada, std::ios::binary);
        const double cab[2] = {double(n), double(p)};
        f.write(reinterpret_cast<const char*>(cab), sizeof cab);
        const Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor> linhas = X;
        f.write(reinterpret_cast<const char*>(linhas.data()), std::streamsize(sizeof(double) * linhas.size()));
        f.write(reinterpret_cast<const char*>(y.data()), std::streamsize(sizeof(double) * n));
    }
    const std::string r =
        benchsupport::Executar({"/usr/bin/python3", std::string(QUORAL_BENCH_DIR) + "/statsmodels_peer.py", entrada, saida});
    double pyMs = 0;
    if (r.empty() || std::sscanf(r.c_str(), "%lf", &pyMs) != 1) {
        std::printf("statsmodels peer failed (install python3-statsmodels)\n");
        return 1;
    }
    Eigen::VectorXd peer(2 * p + 1 + 3 + 2 * n);
    {
        std::ifstream f(saida, std::ios::binary);
        f.read(reinterpret_cast<char*>(peer.data()), std::streamsize(sizeof(double) * peer.size()));
    }
    std::remove(entrada.c_str());
    std::remove(saida.c_str());
    rmdir(pasta);
    const Eigen::VectorXd coef = peer.head(p + 1), t = peer.segment(p + 1, p);
    const double rPeer = peer(2 * p + 1), fPeer = peer(2 * p + 2), sPeer = peer(2 * p + 3);
    const Eigen::VectorXd hPeer = peer.segment(2 * p + 4, n), cookPeer = peer.tail(n);

    const auto inicio = std::chrono::steady_clock::now();
    Ajustar(X, y);
    const double nossoMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - inicio).count();

    enum { Coef, T, R, F, S, H, Cook, N };
    const char* nomes[N] = {"coefficients", "t of the slopes", "R", "F", "s", "leverages", "Cook's distances"};
    double maior[N] = {};
    int ajustes = 0;
    for (Eigen::Index j = 0; j < p; ++j) {
        for (int k = -8; k <= 12; ++k) {
            const double c = std::pow(10.0, k);
            Eigen::MatrixXd Xc = X;
            Xc.col(j) *= c;
            const Ajuste a = Ajustar(Xc, y);
            ++ajustes;
            for (Eigen::Index i = 0; i <= p; ++i)
                maior[Coef] = std::max(maior[Coef], Relativa(a.est.Coef(i), i == j ? coef(i) / c : coef(i)));
            for (Eigen::Index i = 0; i < p; ++i) maior[T] = std::max(maior[T], Relativa(a.est.t(i), t(i)));
            maior[R] = std::max(maior[R], Relativa(a.est.CorrelReg, rPeer));
            maior[F] = std::max(maior[F], Relativa(a.est.FCalc, fPeer));
            maior[S] = std::max(maior[S], Relativa(a.est.DPReg, sPeer));
            for (Eigen::Index i = 0; i < n; ++i) {
                maior[H] = std::max(maior[H], Relativa(a.h(i), hPeer(i)));
                // Measured against the distance of a residual of one deviation at that leverage.
                const double w = hPeer(i) / (double(p + 1) * (1 - hPeer(i)) * (1 - hPeer(i)));
                maior[Cook] = std::max(maior[Cook], Relativa(a.cook(i), cookPeer(i), w));
            }
        }
    }
    std::printf("Statistics in any unit: n = %d, %d regressors (a squared coordinate of about %.1e), each\n"
                "multiplied by 10^k, k = -8 .. 12 (%d fits), against statsmodels on the centred, scaled design\n",
                n, int(p), X.col(Este2).mean(), ajustes);
    std::printf("  largest relative difference:\n");
    for (int s = 0; s < N; ++s) std::printf("    %-18s %.2e\n", nomes[s], maior[s]);
    std::printf("  one fit with leverages and Cook's distances: ours %.2f ms, statsmodels %.2f ms (ratio %.1f x)\n",
                nossoMs, pyMs, pyMs / nossoMs);
    return 0;
}
