// The found-models window ("Opções - Equações de regressão") on the Boston housing sample (R
// package MASS, 506 rows; six free variables and the dependent, all seven transformations),
// after a real search that keeps 1 000 and then 9 999 models:
//   1. from the search's end to the painted window (best of five)  vs  a plain combo box in a dialog of the same
//      size given the entries' plain texts at once, shown and painted;
//   2. the list opened and painted, and a click on "F Calculado" (the list ranked and filled again, painted)  vs  the same plain
//      combo filled again.
// The goal: at most 500 ms for 1. at 9 999 models, and a time that grows in step with the count.
//
//   QT_QPA_PLATFORM=offscreen bench_resultados [counts=1000,9999]
//
// For a profile of the window alone, QUORAL_BENCH_ONLY=window opens it 20 times at the last count
// after the searches; QUORAL_BENCH_ONLY=save times instead the model file's save after the search
// (CDadosModelo::SalvarModelo into /tmp, QUORAL_BENCH_SAVES times, 5 unless set).
#include "../support/Boston.h"

#include "framework/ProgramFolder.h"
#include "model/DadosModelo.h"
#include "model/Estatistica.h"
#include "model/Modelo.h"
#include "model/analysis/Resultados.h"
#include "platform/spreadsheet/SpreadsheetLoader.h"
#include "widgets/MarkupComboBox.h"

#include <QApplication>
#include <QAbstractItemView>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QPixmap>
#include <QRadioButton>
#include <QVBoxLayout>

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using ProgressoFn = int (*)(void*, double, double, double, double, int*);
using CalculaFn = bool (*)(CModelo*, CDadosModelo*, void*, ProgressoFn);

const std::vector<std::string> kColunas = {"crim", "nox", "rm", "dis", "ptratio", "lstat", "medv"};

int semProgresso(void*, double, double, double, double, int* cancelar)
{
    if (cancelar)
        *cancelar = 0;
    return 1;
}

double ms(const QElapsedTimer& t)
{
    return t.nsecsElapsed() / 1e6;
}

// Lets the window finish what it posted (layout, polish), then paints it whole.
void pintar(QWidget* w)
{
    QCoreApplication::processEvents();
    const QPixmap tela = w->grab();
    (void)tela;
}

struct Busca {
    CModelo m;
    CDadosModelo d;
};

bool buscar(Busca& b, const Eigen::MatrixXd& amostra, int modelos, CalculaFn calcula)
{
    const int nv = int(amostra.cols());
    const int nd = int(amostra.rows());
    b.m.Inicializar(nv, nv, nd, 1, modelos);
    for (int j = 0; j < nv; ++j) {
        b.m.Variaveis.Nome[size_t(j)] = QString::fromStdString(kColunas[size_t(j)]).toStdWString();
        b.m.Variaveis.Tipo[j] = 1;
    }
    b.m.Resultados.VarDep = nv - 1;
    b.m.OpcoesRL.Metodo = 1;
    b.m.OpcoesRL.SeleMod = true;
    b.m.OpcoesRL.neModelos = modelos;
    for (bool& t : b.m.OpcoesRL.Transformacoes)
        t = true;
    b.d.Inicializar(&b.m, true, true);
    for (int r = 0; r < nd; ++r)
        b.d.Linhas[size_t(r)]->Valores = amostra.row(r).transpose();
    return calcula(&b.m, &b.d, nullptr, &semProgresso) && b.m.Resultados.Ne == modelos;
}

// The plain peer: the same entries' texts in a combo box of a dialog of the same size.
double comboSimples(const QStringList& textos, const QSize& tamanho)
{
    QElapsedTimer t;
    t.start();
    QDialog dlg;
    auto* layout = new QVBoxLayout(&dlg);
    auto* combo = new QComboBox(&dlg);
    layout->addWidget(combo);
    layout->addStretch(1);
    combo->addItems(textos);
    combo->setCurrentIndex(0);
    dlg.resize(tamanho);
    dlg.show();
    pintar(&dlg);
    return ms(t);
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    fw::setProgramFolder(QStringLiteral(QUORAL_BIN_DIR));
    DefinirPastaPrograma(QUORAL_BIN_DIR);
    std::vector<int> contagens{1000, 9999};
    if (argc > 1) {
        contagens.clear();
        for (const QString& c : QString::fromLocal8Bit(argv[1]).split(u','))
            contagens.push_back(std::clamp(c.toInt(), 2, 9999));
    }

    const std::string csv = "/tmp/quoral_boston_" + std::to_string(getpid()) + ".csv";
    Eigen::MatrixXd amostra;
    const bool lida = benchsupport::LerBoston(csv, kColunas, amostra);
    std::remove(csv.c_str());
    if (!lida)
        return 1;
    void* h = dlopen((std::string(QUORAL_BIN_DIR) + "/libcorvalt.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    const auto calcula = h ? reinterpret_cast<CalculaFn>(dlsym(h, "Calcula")) : nullptr;
    if (!calcula) {
        std::fprintf(stderr, "libcorvalt.so: %s\n", dlerror());
        return 1;
    }

    // What the first window of a process pays once (fonts, style, icons) is not the list's.
    {
        Busca b;
        if (!buscar(b, amostra, 10, calcula))
            return 1;
        CResultados dlg(b.m, b.d);
        dlg.Create();
        pintar(&dlg);
        comboSimples({QStringLiteral("1")}, dlg.size());
    }
    if (qgetenv("QUORAL_BENCH_ONLY") == "save") {
        Busca b;
        if (!buscar(b, amostra, contagens.back(), calcula))
            return 1;
        SpreadsheetLibrary biblioteca;
        if (!biblioteca.Load(std::string(QUORAL_BIN_DIR) + "/" + kSpreadsheetLibraryName))
            return 1;
        SpreadsheetEnginePtr motor = biblioteca.CreateEngine();
        b.d.SetEngine(motor.get());
        b.d.Modelo = &b.m;
        const std::string arquivo = "/tmp/quoral_save_" + std::to_string(getpid()) + ".vtq";
        QElapsedTimer t;
        t.start();
        const int pedidas = qEnvironmentVariableIntValue("QUORAL_BENCH_SAVES");
        const int vezes = pedidas > 0 ? pedidas : 5;
        for (int i = 0; i < vezes; ++i)
            if (b.d.SalvarModelo(arquivo, true) != 1)
                return 1;
        std::printf("%d models: %.1f ms a save\n", contagens.back(), ms(t) / vezes);
        std::remove(arquivo.c_str());
        return 0;
    }
    if (qgetenv("QUORAL_BENCH_ONLY") == "window") {
        Busca b;
        if (!buscar(b, amostra, contagens.back(), calcula))
            return 1;
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < 20; ++i) {
            CResultados dlg(b.m, b.d);
            dlg.Create();
            pintar(&dlg);
        }
        std::printf("%d models: %.1f ms a window\n", contagens.back(), ms(t) / 20);
        return 0;
    }

    double anterior = 0;
    int contagemAnterior = 0;
    for (int n : contagens) {
        Busca b;
        if (!buscar(b, amostra, n, calcula)) {
            std::fprintf(stderr, "the search did not keep %d models\n", n);
            return 1;
        }
        // The best of five openings, which the load of a shared machine disturbs least.
        double janela = 1e300;
        std::unique_ptr<CResultados> dlg;
        for (int vez = 0; vez < 5; ++vez) {
            dlg.reset();
            QCoreApplication::processEvents();
            QElapsedTimer t;
            t.start();
            dlg = std::make_unique<CResultados>(b.m, b.d);
            dlg->Create();
            pintar(dlg.get());
            janela = std::min(janela, ms(t));
        }

        auto* combo = dlg->findChild<kit::MarkupComboBox*>();
        QStringList textos;
        for (int i = 0; combo && i < combo->count(); ++i)
            textos << combo->itemText(i);
        double simples = 1e300;
        for (int vez = 0; vez < 5; ++vez)
            simples = std::min(simples, comboSimples(textos, dlg->size()));

        // The list opened (keyboard: Alt+Down) and painted.
        QElapsedTimer l;
        l.start();
        if (combo) {
            combo->showPopup();
            pintar(combo->view()->window());
            combo->hidePopup();
        }
        const double lista = ms(l);

        auto* porF = dlg->findChild<QRadioButton*>(QStringLiteral("6251"));
        QElapsedTimer u;
        u.start();
        if (porF)
            porF->click();
        pintar(dlg.get());
        const double ordenar = ms(u);
        const double simplesDeNovo = comboSimples(textos, dlg->size());

        std::printf("%5d models: window painted %8.1f ms, plain combo %6.1f ms, ratio %6.1f; list opened %6.1f ms; "
                    "\"F Calculado\" %8.1f ms (plain %6.1f ms)%s\n",
                    n, janela, simples, janela / simples, lista, ordenar, simplesDeNovo,
                    porF && combo && combo->count() == n ? "" : " (list incomplete!)");
        if (n == 9999)
            std::printf("goal: window at 9 999 models <= 500 ms: %s\n", janela <= 500 ? "met" : "MISSED");
        if (contagemAnterior > 0)
            std::printf("growth %d -> %d models: time x%.1f for count x%.1f\n", contagemAnterior, n,
                        janela / anterior, double(n) / contagemAnterior);
        anterior = janela;
        contagemAnterior = n;
        dlg.reset();
        QCoreApplication::processEvents();
    }
    dlclose(h);
    return 0;
}
