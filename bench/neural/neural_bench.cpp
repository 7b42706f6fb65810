// The network library and the curve fit on the Boston housing sample (R package MASS, 506 rows),
// each against scipy.optimize.least_squares on the same problem, measured in this run:
//   - a 13-5-1 network, 100 Levenberg-Marquardt epochs, against method='lm' with the same residuals,
//     analytic Jacobian and start weights;
//   - a six-variable non-linear fit (fnCurvena) against the bounded method='trf';
//   - 50 bagging networks on one thread against every thread.
#include "model/CopiaModelo.h"
#include "model/DadosModelo.h"
#include "model/Estatistica.h"
#include "model/Modelo.h"
#include "model/Transformacoes.h"
#include "model/fit/Curvena.h"
#include "model/fit/RNA.h"
#include "platform/neural/NeuralLoader.h"

#include <Eigen/Dense>
#include "../support/Boston.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using benchsupport::Executar;

namespace {

// Loads the Boston table as a 14-column matrix and runs three comparisons on it in turn. The
// network and curve parts each write their problem to a text file in a temporary folder, time the
// local code over three repetitions, then have a Python script solve the same file and parse the
// numbers it prints. The bagging part has no outside peer: it trains twice from the same data and
// compares times and weights. Column order matters throughout, because the code picks columns by
// position and takes the last, medv, as the output.
const std::vector<std::string> kColunas = {"crim", "zn",  "indus",   "chas",  "nox",   "rm",   "age",
                                           "dis",  "rad", "tax",     "ptratio", "black", "lstat", "medv"};

double Segundos(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Holds the four numbers the script prints, in that order: seconds, final criterion or sum of
// squares, evaluations, Jacobians. ok stays false unless a run delivered all four.
struct Peer
{
    double segundos = 0, valor = 0;
    long avaliacoes = 0, jacobianos = 0;
    bool ok = false;
};

// Best of three runs of the scipy peer.
Peer RodarPeer(const std::string& modo, const std::string& arquivo)
{
    Peer melhor;
    for (int i = 0; i < 3; ++i) {
        const std::string s =
            Executar({"/usr/bin/python3", std::string(QUORAL_BENCH_DIR) + "/scipy_peer.py", modo, arquivo});
        Peer p;
        // sscanf returns how many values it converted, so empty or cut-off output gives something
        // other than 4 and the run is discarded.
        p.ok = std::sscanf(s.c_str(), "%lf %lf %ld %ld", &p.segundos, &p.valor, &p.avaliacoes, &p.jacobianos) == 4;
        // The first good run is taken whatever its time, later ones only if faster. With 0.5 s, a
        // failure and 0.4 s, the 0.4 s run is returned; if all three fail, ok is still false.
        if (p.ok && (!melhor.ok || p.segundos < melhor.segundos)) melhor = p;
    }
    return melhor;
}

// Network scaling of the program: the sample's minimum to 0.2, its maximum to 0.8.
Eigen::MatrixXd Escalar(const Eigen::MatrixXd& m)
{
    Eigen::MatrixXd s(m.rows(), m.cols());
    for (Eigen::Index j = 0; j < m.cols(); ++j) {
        const double lo = m.col(j).minCoeff(), hi = m.col(j).maxCoeff();
        // The limits are set a third of the range beyond the sample on both sides. For lo = 0 and
        // hi = 30 they are -10 and 40, so 0 maps to 10/50 = 0.2 and 30 to 40/50 = 0.8. The column
        // must vary: with hi equal to lo the division is 0/0.
        const double inf = (4 * lo - hi) / 3, sup = (4 * hi - lo) / 3;
        s.col(j) = (m.col(j).array() - inf) / (sup - inf);
    }
    return s;
}

int Rede(const Eigen::MatrixXd& dados, const std::string& pasta)
{
    const int ni = 13, nh = 5, epocas = 100;
    const Eigen::Index n = dados.rows();
    const Eigen::MatrixXd s = Escalar(dados);
    // Samples run along the columns here, so the row-wise table is transposed while copying.
    // element() counts from zero.
    NEWMAT::Matrix X(ni, static_cast<int>(n)), Y(1, static_cast<int>(n)), arq(2, nh);
    for (Eigen::Index t = 0; t < n; ++t) {
        for (int i = 0; i < ni; ++i) X.element(i, static_cast<int>(t)) = s(t, i);
        Y.element(0, static_cast<int>(t)) = s(t, ni);
    }
    // Assigning a scalar fills the whole matrix. Row 0 keeps 'H' in its five columns, one per
    // hidden unit; row 1 ends up with 'L' for the single output and zeros after it.
    arq = 'H';
    arq.element(1, 0) = 'L';
    for (int c = 1; c < nh; ++c) arq.element(1, c) = 0;
    // Start weights, written for the peer too.
    std::srand(2024);
    NEWMAT::Matrix W1(nh, ni + 1), W2(1, nh + 1);
    std::vector<double> theta;
    // The same draw, between -0.5 and 0.5, goes into the matrix and into theta. theta holds the 6
    // values of W2 first, then the 70 of W1 row by row; changing the loop order changes both the
    // draws and the layout of the peer's file.
    for (int c = 0; c <= nh; ++c) theta.push_back(W2.element(0, c) = std::rand() / (double)RAND_MAX - 0.5);
    for (int r = 0; r < nh; ++r)
        for (int c = 0; c <= ni; ++c) theta.push_back(W1.element(r, c) = std::rand() / (double)RAND_MAX - 0.5);
    const std::string arquivo = pasta + "/rede.txt";
    {
        std::ofstream f(arquivo);
        // 17 significant digits bring a double back exactly, so both sides start from identical
        // numbers.
        f.precision(17);
        // Lines are padded with zeros to one common width, here the 76 weights, so a sample line
        // has 14 values and 62 zeros.
        const std::size_t largura = std::max<std::size_t>(theta.size(), ni + 1);
        auto linha = [&](const std::vector<double>& v) {
            for (std::size_t i = 0; i < largura; ++i) f << (i < v.size() ? v[i] : 0.0) << ' ';
            f << '\n';
        };
        linha({double(ni), double(nh), double(epocas)});
        linha(theta);
        for (Eigen::Index t = 0; t < n; ++t) {
            std::vector<double> v(s.row(t).data(), s.row(t).data() + 0);
            // A row of a column-major matrix is not contiguous in memory, so its 13 inputs and the
            // target are picked by index.
            for (int j = 0; j <= ni; ++j) v.push_back(s(t, j));
            linha(v);
        }
    }

    nn::Library lib;
    if (!lib.Load(std::string(QUORAL_BIN_DIR) + "/" + kNeuralLibraryName) || !lib.Training()) {
        std::fprintf(stderr, "cannot load the network library: %s\n", lib.Error().c_str());
        return 1;
    }
    const TrainingFn training = lib.Training();
    double melhor = 1e300, criterio = 0;
    int epocasFeitas = 0;
    for (int rep = 0; rep < 3; ++rep) {
        // Fresh copies, so each repetition starts from the same weights whatever training leaves
        // in them.
        NEWMAT::Matrix w1 = W1, w2 = W2;
        NEWMAT::ColumnVector crit;
        ParametrosTreino p{};
        // maxiter goes in as the limit and is read back after the call as the number of epochs
        // done, one reason p is rebuilt for each repetition.
        p.maxiter = epocas;
        p.lambda = 1.0;
        p.repeat = 1000000;  // run the epochs out, as the peer does
        const auto t0 = std::chrono::steady_clock::now();
        if (training(arq, w1, w2, X, Y, &p, crit, RNA_LM, nullptr, nullptr) != 0) {
            std::fprintf(stderr, "training failed\n");
            return 1;
        }
        melhor = std::min(melhor, Segundos(t0));
        // The last entry of crit is taken as the final criterion.
        criterio = crit.element(crit.Nrows() - 1);
        epocasFeitas = p.maxiter;
    }
    const Peer py = RodarPeer("network", arquivo);
    std::printf("13-5-1 network, Boston, LM from the same start weights\n");
    std::printf("  vtqRNA training : %3d epochs in %8.4f s, criterion %.10g\n", epocasFeitas, melhor, criterio);
    if (!py.ok) {
        std::fprintf(stderr, "scipy peer failed (install python3-scipy)\n");
        return 1;
    }
    std::printf("  scipy lm        : %3ld evaluations (%ld Jacobians) in %8.4f s, criterion %.10g\n", py.avaliacoes,
                py.jacobianos, py.segundos, py.valor);
    // A time ratio above 1 means the local library was faster; a criterion ratio below 1 means it
    // ended at a lower error.
    std::printf("  ratio time scipy/vtqRNA %.1fx; criterion vtqRNA/scipy %.4f\n", py.segundos / melhor,
                criterio / py.valor);
    return 0;
}

int Curva(const Eigen::MatrixXd& dados, const std::string& pasta)
{
    // crim, nox, rm, dis, ptratio, lstat -> medv, as ln, x, x², ln, x, x½ and ln(y).
    const int cols[] = {0, 4, 5, 7, 10, 12};
    const int k = 6;
    const Eigen::Index n = dados.rows();
    Eigen::MatrixXd X(n, k);
    for (int j = 0; j < k; ++j) X.col(j) = dados.col(cols[j]);
    const Eigen::VectorXd y = dados.col(13);
    Eigen::VectorXi codigos(k + 1);
    // One code per column in the order of cols, then one for y: 3 is ln, 1 leaves the value as it
    // is, 4 squares it, 5 takes the square root. Changing a column means changing its code here
    // and the label printed below.
    codigos << 3, 1, 4, 3, 1, 5, 3;
    Eigen::VectorXd expoentes(k + 1);
    for (int j = 0; j <= k; ++j) expoentes[j] = ExpoenteCurvena(codigos[j]);
    // Start: the linear model's coefficients on the transformed scale, as the search leaves them.
    Eigen::MatrixXd T(n, k + 1);
    for (int j = 0; j < k; ++j)
        for (Eigen::Index i = 0; i < n; ++i) T(i, j) = TransformarValor(X(i, j), codigos[j], expoentes[j]);
    // The column of ones comes last, so inicio[k] is the constant and there are k + 1 = 7
    // coefficients.
    T.col(k).setOnes();
    Eigen::VectorXd yt(n);
    for (Eigen::Index i = 0; i < n; ++i) yt[i] = TransformarValor(y[i], codigos[k], expoentes[k]);
    const Eigen::VectorXd inicio = T.colPivHouseholderQr().solve(yt);
    const std::string arquivo = pasta + "/curva.txt";
    const int iteracoes = 100;
    {
        std::ofstream f(arquivo);
        f.precision(17);
        f << k << ' ' << iteracoes;
        // Fills the first line up to seven numbers, the width of the other lines: seven start
        // values, seven codes, and six regressors with y.
        for (int j = 2; j <= k; ++j) f << " 0";
        f << '\n';
        for (int j = 0; j <= k; ++j) f << inicio[j] << ' ';
        f << '\n';
        for (int j = 0; j <= k; ++j) f << codigos[j] << ' ';
        f << '\n';
        for (Eigen::Index i = 0; i < n; ++i) {
            for (int j = 0; j < k; ++j) f << X(i, j) << ' ';
            f << y[i] << '\n';
        }
    }
    Eigen::VectorXd opcoes(5), out;
    opcoes << 1e-12, 1e-12, 1e-12, 0, 1e-7;
    double melhor = 1e300;
    int r = 0;
    for (int rep = 0; rep < 3; ++rep) {
        const auto t0 = std::chrono::steady_clock::now();
        // Bounds of ±1e10 on each coefficient make the call a bounded one while leaving the fit
        // practically free.
        r = fnCurvena(y, X, inicio, Eigen::VectorXd::Constant(k + 1, -1e10), Eigen::VectorXd::Constant(k + 1, 1e10),
                      codigos, expoentes, opcoes, iteracoes, out);
        melhor = std::min(melhor, Segundos(t0));
    }
    // r comes from the last repetition, and the inputs are the same in all three. A negative value
    // means there is no result to read, so this check comes before out is used.
    if (r < 0) {
        std::fprintf(stderr, "fnCurvena refused: %d\n", r);
        return 1;
    }
    // The fit's figures start at out[k + 1], index 7 here: first the starting error, then the
    // final one. Both are squared to give sums of squares; the iteration, evaluation and Jacobian
    // counts follow at 12, 14 and 15.
    const double sse = out[k + 2] * out[k + 2];
    const Peer py = RodarPeer("curve", arquivo);
    std::printf("six-variable non-linear fit, Boston (ln crim, nox, rm², ln dis, ptratio, √lstat -> ln medv)\n");
    std::printf("  fnCurvena       : %3.0f iterations, %3.0f evaluations (%0.f Jacobians) in %8.5f s, SSE %.10g "
                "(from %.10g), reason %d\n",
                out[k + 1 + 5], out[k + 1 + 7], out[k + 1 + 8], melhor, sse, out[k + 1] * out[k + 1], r);
    if (!py.ok) {
        std::fprintf(stderr, "scipy peer failed (install python3-scipy)\n");
        return 1;
    }
    std::printf("  scipy trf       : %3ld evaluations (%ld Jacobians) in %8.5f s, SSE %.10g\n", py.avaliacoes,
                py.jacobianos, py.segundos, py.valor);
    std::printf("  ratio time scipy/fnCurvena %.1fx; SSE fnCurvena/scipy %.6f\n", py.segundos / melhor, sse / py.valor);
    return 0;
}

int Bagging(const Eigen::MatrixXd& dados)
{
    const int nv = static_cast<int>(dados.cols());
    const int nd = static_cast<int>(dados.rows());
    CModelo m;
    m.Inicializar(nv, nv, nd, 0, 1);
    m.Variaveis.Tipo.setOnes();
    m.Resultados.VarDep = nv - 1;
    CDadosModelo d;
    d.Inicializar(&m, true, false);
    for (int r = 0; r < nd; ++r) d.Linhas[r]->Valores = dados.row(r).transpose();
    m.RNA.NEUROh = 5;
    m.RNA.funcao = 3;
    m.RNA.m_bRNA_linear_S = 1;
    m.RNA.metodo = 1;
    CParametrosBagging p;
    p.redes = 50;
    p.epocas = 30;
    p.taxa = 0.01;
    p.tolerancia = 0;
    CResultadoBagging um, todos;
    p.threads = 1;
    // Built once, outside both timings, and handed to both trainings.
    CCopiaModelo copia(m, d);
    auto t0 = std::chrono::steady_clock::now();
    if (TreinarBagging(copia, p, nullptr, {}, um) != EResultadoRNA::Ok) {
        std::fprintf(stderr, "bagging failed\n");
        return 1;
    }
    const double s1 = Segundos(t0);
    // Zero asks for all threads; the other settings stay as they were, so the two results can be
    // compared weight by weight.
    p.threads = 0;
    t0 = std::chrono::steady_clock::now();
    const std::clock_t c0 = std::clock();
    if (TreinarBagging(copia, p, nullptr, {}, todos) != EResultadoRNA::Ok) {
        std::fprintf(stderr, "bagging failed\n");
        return 1;
    }
    const double sN = Segundos(t0);
    // std::clock adds up the CPU time of all the process's threads, so dividing by elapsed time
    // gives the cores really obtained: 8 s of CPU in 2 s is 4. It helps tell a busy machine from
    // poor scaling.
    const double cpu = static_cast<double>(std::clock() - c0) / CLOCKS_PER_SEC;
    // Shapes are compared first, and the loops run only while iguais holds, so no element is read
    // outside a smaller matrix. Equality is exact, with no tolerance.
    bool iguais = um.Pesos.Nrows() == todos.Pesos.Nrows() && um.Pesos.Ncols() == todos.Pesos.Ncols();
    for (int r = 0; iguais && r < um.Pesos.Nrows(); ++r)
        for (int c = 0; c < um.Pesos.Ncols(); ++c) iguais = iguais && um.Pesos.element(r, c) == todos.Pesos.element(r, c);
    // hardware_concurrency may return 0 when the count is unknown.
    const unsigned nt = std::max(1u, std::thread::hardware_concurrency());
    std::printf("bagging, 50 networks 13-5-1, %d LM epochs each\n", p.epocas);
    std::printf("  1 thread        : %8.3f s\n", s1);
    std::printf("  %2u threads      : %8.3f s (speed-up %.2f; %.2f cores' worth of CPU time granted)\n", nt, sN,
                s1 / sN, cpu / sN);
    std::printf("  weights of 1 and %u threads identical: %s\n", nt, iguais ? "yes" : "NO");
    return 0;
}

}  // namespace

int main()
{
    // The process id keeps two benchmarks running at once from sharing files.
    const std::string pasta = "/tmp/quoral_neural_bench_" + std::to_string(getpid());
    mkdir(pasta.c_str(), 0700);
    const std::string csv = pasta + "/boston.csv";
    Eigen::MatrixXd dados;
    if (!benchsupport::LerBoston(csv, kColunas, dados))
        return 1;
    DefinirPastaPrograma(QUORAL_BIN_DIR);
    std::printf("Boston housing: %lld rows, %lld columns\n", static_cast<long long>(dados.rows()),
                static_cast<long long>(dados.cols()));
    int r = Rede(dados, pasta);
    // The bitwise or does not short-circuit, so a failed part does not stop the later ones, and
    // the exit code is nonzero if one failed.
    r |= Curva(dados, pasta);
    r |= Bagging(dados);
    // rmdir removes only an empty folder, so a new file written by a part has to be added to this
    // list. Removing one that was never written just fails, and the result is ignored.
    for (const char* f : {"/boston.csv", "/rede.txt", "/curva.txt"}) std::remove((pasta + f).c_str());
    rmdir(pasta.c_str());
    return r;
}
