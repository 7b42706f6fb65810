// The result views against their peers, each measured once in the same run:
//   1. Cook's distance for n = 100 000 rows and p = 11 parameters (factor of the design)
//      vs  statsmodels' OLSInfluence on the same data (time ratio; peak memory of both);
//   2. the residual view of a 65 535-row model filled (calculation, report, chart) and rendered
//      to a 1600 x 1000 image  vs  drawing the same points and lines with plain QPainter calls.
//
//   QT_QPA_PLATFORM=offscreen views_bench [n=100000] [rows=65535]
#include "model/fit/Alavancagem.h"
#include "model/views/ResiduosView.h"

#include "ModeloGrande.h"

#include "framework/Application.h"
#include "framework/Profile.h"
#include "model/DadosModelo.h"
#include "model/doc/VantroDoc.h"

#include <Eigen/QR>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

// POSIX leaves this declaration to the program; it is handed to the child so that it inherits our
// environment.
extern char** environ;

namespace {

double ms(const QElapsedTimer& t) { return t.nsecsElapsed() / 1e6; }

// Linux reports ru_maxrss in kilobytes, hence the 1024. It is a high-water mark that never falls,
// so two readings differ only if the code between them went beyond the earlier peak.
double picoMB()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024.0;
}

// Runs a program with an argument list (no shell) and returns its standard output.
std::string executar(const std::vector<std::string>& args)
{
    // An empty result stands for each failure: no pipe, no spawn, or an exit status other than 0.
    int canal[2];
    if (pipe(canal) != 0)
        return {};
    posix_spawn_file_actions_t acoes;
    posix_spawn_file_actions_init(&acoes);
    // The child's standard output becomes the pipe's write end; the read end is of use only to the
    // parent.
    posix_spawn_file_actions_adddup2(&acoes, canal[1], 1);
    posix_spawn_file_actions_addclose(&acoes, canal[0]);
    std::vector<char*> argv;
    // The pointers borrow the strings in `args`, which outlive the spawn; the cast only meets the
    // signature of posix_spawnp.
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid;
    const int erro = posix_spawnp(&pid, argv[0], &acoes, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&acoes);
    // The parent must drop its own write end before reading, or read() would never report end of
    // file.
    close(canal[1]);
    std::string saida;
    if (erro == 0) {
        char buf[4096];
        ssize_t k;
        // Read to the end before waiting: a child that fills the pipe blocks until someone reads,
        // and waitpid would then never return.
        while ((k = read(canal[0], buf, sizeof buf)) > 0)
            saida.append(buf, std::size_t(k));
        int st = 0;
        waitpid(pid, &st, 0);
        if (!WIFEXITED(st) || WEXITSTATUS(st) != 0)
            saida.clear();
    }
    close(canal[0]);
    return saida;
}

// Fits a synthetic regression, times our Cook's distance on it, then passes the same numbers
// through files to the Python script and compares both time and values. `n` must be above 11 for
// the deviation to exist.
void cook(int n, const QString& pasta)
{
    const int k = 10;
    std::mt19937_64 rng(20261213);
    std::normal_distribution<double> normal;
    Eigen::MatrixXd X(n, k);
    // Column j has mean j and deviation j + 1, so the scales differ: the last column has mean 9
    // and deviation 10.
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < k; ++j)
            X(i, j) = normal(rng) * (j + 1) + j;
    Eigen::VectorXd beta = Eigen::VectorXd::LinSpaced(k, 0.5, -0.5);
    Eigen::VectorXd y(n);
    for (int i = 0; i < n; ++i)
        y[i] = 3.0 + X.row(i).dot(beta) + normal(rng);
    // The fit the views start from: residuals and the regression's deviation.
    Eigen::MatrixXd Z(n, k + 1);
    // The column of ones is the intercept, which makes 11 parameters out of 10 variables; with n =
    // 100000 the deviation below divides by 99989.
    Z.col(0).setOnes();
    Z.rightCols(k) = X;
    const Eigen::VectorXd coef = Z.colPivHouseholderQr().solve(y);
    const Eigen::VectorXd e = y - Z * coef;
    const double s = std::sqrt(e.squaredNorm() / double(n - k - 1));
    // Gives back the design matrix (8.8 MB at n = 100000) before the measured call; the peak read
    // next still includes it.
    Z.resize(0, 0);

    const double antes = picoMB();
    QElapsedTimer t;
    t.start();
    // X goes in without the column of ones; only the residuals and deviation come from the fit
    // with intercept.
    const CDistanciaCook c = CalcularDistanciaCook(X, e, s);
    const double nosso = ms(t);
    const double depois = picoMB();

    const std::string entrada = pasta.toStdString() + "/cook.bin", saida = pasta.toStdString() + "/cook.out";
    {
        // The inner block closes the stream, so the file is complete before the child opens it.
        std::ofstream f(entrada, std::ios::binary);
        // The layout is n and 11 as doubles, then X row by row, then y. The header counts the
        // intercept but each row holds just 10 values. Eigen stores by column, hence the row-major
        // copy.
        const double cab[2] = {double(n), double(k + 1)};
        f.write(reinterpret_cast<const char*>(cab), sizeof cab);
        const Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor> linhas = X;
        f.write(reinterpret_cast<const char*>(linhas.data()), std::streamsize(sizeof(double) * linhas.size()));
        f.write(reinterpret_cast<const char*>(y.data()), std::streamsize(sizeof(double) * n));
    }
    std::printf("Cook's distance, n = %d, p = %d\n", n, k + 1);
    std::printf("  ours (Cholesky, QR):     %9.2f ms, peak memory %.1f MB (%.1f MB before)\n", nosso, depois, antes);
    const std::string r =
        executar({"/usr/bin/python3", std::string(QUORAL_BENCH_DIR) + "/cook_statsmodels.py", entrada, saida});
    double pyMs = 0, pyMB = 0;
    // The script's output must start with two numbers: its milliseconds and its peak in MB.
    if (r.empty() || std::sscanf(r.c_str(), "%lf %lf", &pyMs, &pyMB) != 2) {
        std::printf("  statsmodels peer failed (install python3-statsmodels)\n");
        return;
    }
    std::ifstream f(saida, std::ios::binary);
    Eigen::VectorXd d(n);
    f.read(reinterpret_cast<char*>(d.data()), std::streamsize(sizeof(double) * n));
    // The largest relative error over the rows; the 1e-300 floor keeps a zero distance from
    // dividing by zero. For example, 1.01 against 1.00 gives 0.01.
    const double dif = ((c.distancia - d).cwiseAbs().array() / d.cwiseAbs().array().max(1e-300)).maxCoeff();
    std::printf("  statsmodels OLSInfluence: %9.2f ms, peak memory %.1f MB\n", pyMs, pyMB);
    std::printf("  ratio statsmodels / ours: %.1f x; largest relative difference %.2e\n", pyMs / nosso, dif);
}

void residuos(int linhas)
{
    CVantroDoc doc;
    montarModeloGrande(doc, linhas);
    const QSize tamanho(1600, 1000);

    // The clock runs on through both readings, so the second includes the filling as well as the
    // rendering.
    QElapsedTimer t;
    t.start();
    auto* view = new CResiduosView(&doc);
    view->resize(tamanho);
    view->OnInitialUpdate();
    const double preenchido = ms(t);
    QImage imagem(tamanho, QImage::Format_ARGB32_Premultiplied);
    imagem.fill(Qt::white);
    view->render(&imagem);
    const double nosso = ms(t);

    // The same points and lines straight onto an image of the chart's size.
    const CPlotvia& chart = view->GetChart();
    // Pointer into the view's chart, so the view is deleted only after the plain drawing.
    const charts::Series* pontos = chart.series(3);
    const charts::Range bx = chart.bottomRange(), by = chart.leftRange();
    t.restart();
    QImage simples(tamanho, QImage::Format_ARGB32_Premultiplied);
    simples.fill(Qt::white);
    {
        QPainter p(&simples);
        p.setRenderHint(QPainter::Antialiasing);
        // Margins of 40, 20, 10 and 30 pixels stand in for the axes. The mapping turns y over,
        // since image rows grow downwards: by.min lands on the bottom edge.
        const QRectF area = QRectF(QPointF(0, 0), QSizeF(chart.size())).adjusted(40, 20, -10, -30);
        const auto mapa = [&](double x, double y) {
            return QPointF(area.left() + (x - bx.min) / (bx.max - bx.min) * area.width(),
                           area.bottom() - (y - by.min) / (by.max - by.min) * area.height());
        };
        p.setPen(QPen(Qt::red, 2));
        for (const double nivel : {-2.0, 0.0, 2.0})
            p.drawLine(mapa(bx.min, nivel), mapa(bx.max, nivel));
        p.setPen(Qt::darkGray);
        for (int i = 0; i < pontos->count(); ++i) {
            p.setBrush(pontos->pointColor(i));
            p.drawEllipse(mapa(pontos->points[i].x(), pontos->points[i].y()), 3.0, 3.0);
        }
    }
    // Read after the block has ended the painter, so the whole drawing is counted.
    const double simplesMs = ms(t);
    std::printf("Residual view, %d rows, %dx%d\n", linhas, tamanho.width(), tamanho.height());
    std::printf("  view filled and rendered: %9.2f ms (filled in %.2f ms)\n", nosso, preenchido);
    std::printf("  plain QPainter points:    %9.2f ms\n", simplesMs);
    std::printf("  ratio view / plain:       %.1f x\n", nosso / simplesMs);
    delete view;
}

} // namespace

int main(int argc, char** argv)
{
    const int n = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int linhas = argc > 2 ? std::atoi(argv[2]) : 65535;
    QApplication qapp(argc, argv);
    QTemporaryDir dir;
    fw::Profile::setFileName(dir.filePath(QStringLiteral("Quoral.conf")));
    fw::Application app(QStringLiteral("Quoral"));
    // Cook runs first because the memory peak belongs to the whole process: the view's images and
    // model would otherwise raise the reading taken before it.
    cook(n, dir.path());
    residuos(linhas);
    return 0;
}
