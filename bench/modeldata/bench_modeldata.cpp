// The sample grid on a 65 535-row sample of 63 variables (60 numeric, 3 text).
//   QT_QPA_PLATFORM=offscreen modeldata_bench
// Prints the median of five runs of each operation and its ratio to the plain operation under
// it: filling the grid from the model's rows and writing it back, against copying the same
// values from one row store into another; one filter-bar pass over a numeric column, against a
// loop over the same values with the same comparison.

#include "model/data/DadosGrade.h"
#include "model/data/FilterBarGrid.h"

#include "model/DadosModelo.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <numeric>
#include <random>
#include <vector>

namespace {

constexpr int kLinhas = 65535;
constexpr int kVariaveis = 63;
constexpr int kTextos = 3;

double medianMs(const std::function<void()>& work)
{
    std::vector<double> times;
    for (int run = 0; run < 5; ++run) {
        QElapsedTimer timer;
        timer.start();
        work();
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[2];
}

void montar(CModelo& m, CDadosModelo& d)
{
    m.Inicializar(kVariaveis, kVariaveis - kTextos, kLinhas, 1, 10);
    for (int i = 0; i < kVariaveis; ++i) {
        m.Variaveis.Nome[size_t(i)] = L"V" + std::to_wstring(i);
        m.Variaveis.Tipo[i] = i < kTextos ? 2 : 1;
        m.Variaveis.Decimais[i] = 2;
        m.Variaveis.Habilitada[i] = 1;
    }
    d.Modelo = &m;
    d.Inicializar(&m, true, true);
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> u(0, 1000);
    for (int r = 0; r < kLinhas; ++r) {
        for (int k = 0; k < kVariaveis - kTextos; ++k)
            d.Linhas[size_t(r)]->Valores[k] = u(rng);
        for (int t = 0; t < kTextos; ++t)
            d.Linhas[size_t(r)]->Textos[size_t(t)] = L"Rua " + std::to_wstring(r % 977);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    CModelo modelo, destino;
    CDadosModelo dados, copia;
    montar(modelo, dados);
    montar(destino, copia);
    const modeldata::LayoutGrade layout{0, 1, 2, 3};

    CFilterBarGridCtrl grade;
    auto colunas = [&grade, &modelo] {
        grade.DeleteAllItems();
        grade.InsertColumn(-1, QStringLiteral("Dado"), 34, kit::GridCellKind::Integer);
        grade.InsertColumn(-1, QString(), 25, kit::GridCellKind::Check);
        grade.InsertColumn(-1, QString(), 25, kit::GridCellKind::Check);
        modeldata::InserirColunasVariaveis(grade, modelo.Variaveis);
    };

    // Fill and write back, against a plain copy of the same values between two row stores.
    std::vector<int> mapa(modelo.Variaveis.Nome.size());
    std::iota(mapa.begin(), mapa.end(), 0);
    const double gradeMs = medianMs([&] {
        colunas();
        modeldata::PreencherAmostra(grade, layout, modelo, dados, modelo.Variaveis, 1);
        modeldata::GravarAmostra(grade, layout, modeldata::OrdemDoModelo(grade), destino, copia, modelo.Variaveis,
                                 mapa);
    });
    const double copiaMs = medianMs([&] {
        for (int r = 0; r < kLinhas; ++r) {
            CLinhaDados* de = dados.Linhas[size_t(r)].get();
            CLinhaDados* para = copia.Linhas[size_t(r)].get();
            para->Valores = de->Valores;
            para->Textos = de->Textos;
            para->Excluida = de->Excluida;
            para->Tipo = de->Tipo;
        }
    });
    std::printf("fill + write-back   %9.1f ms   plain copy %9.1f ms   ratio %.2f\n", gradeMs, copiaMs,
                gradeMs / copiaMs);

    // One filter pass on a numeric column against a raw loop with the same predicate.
    grade.SetVariaveis(&modelo.Variaveis, 3);
    grade.EnableFilterBar(true);
    const int coluna = 3 + kTextos + 5;
    int visiveis = 0;
    // Each pass starts from an unfiltered grid (the clearing is not timed).
    std::vector<double> passes;
    for (int run = 0; run < 5; ++run) {
        grade.ClearFilter();
        QElapsedTimer timer;
        timer.start();
        grade.SetFilterText(coluna, QStringLiteral(">= 500"));
        grade.ApplyFilter();
        passes.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(passes.begin(), passes.end());
    const double filtroMs = passes[2];
    const double brutoMs = medianMs([&] {
        const auto f = modeldata::LerFiltroNumerico(QStringLiteral(">= 500"));
        std::vector<int> linhas;
        linhas.reserve(kLinhas);
        const int k = coluna - 3 - kTextos;
        for (int r = 0; r < kLinhas; ++r)
            if (f->Aceita(dados.Linhas[size_t(r)]->Valores[k]))
                linhas.push_back(r);
        visiveis = int(linhas.size());
    });
    std::printf("filter pass         %9.1f ms   raw loop   %9.1f ms   ratio %.2f   (%d rows pass)\n", filtroMs,
                brutoMs, filtroMs / brutoMs, visiveis);
    return 0;
}
