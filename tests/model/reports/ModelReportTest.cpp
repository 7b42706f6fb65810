// The model report workbook, read back by openpyxl, and the grading shared with the statistical
// report.

#include "ModeloTeste.h"

#include "model/reports/GrauFundamentacao.h"
#include "model/reports/LeituraResultados.h"
#include "model/reports/RegisterModelReports.h"

#include "framework/Launcher.h"
#include "framework/ProgramFolder.h"
#include "model/doc/ModelWindows.h"
#include "model/fit/ModeloLinear.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace reportstest;

namespace {

class ModelReportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        fw::setProgramFolder(QStringLiteral(QUORAL_BIN_DIR));
        DefinirPastaPrograma(QUORAL_BIN_DIR);
        RegisterModelReports();
    }
    void TearDown() override { fw::setProgramFolder(QString()); }

    QTemporaryDir dir;
    fw::LaunchResponder launches;
    SpreadsheetEnginePtr engine = motor();
};

TEST_F(ModelReportTest, WorkbookOfACalculatedAndAnUncalculatedModelReadsBack)
{
    struct Caso {
        bool calcular;
        const char* modo;
    };
    for (const Caso c : {Caso{true, "calculado"}, Caso{false, "sem_calculo"}}) {
        SCOPED_TRACE(c.modo);
        CModelo m;
        CDadosModelo d(engine.get());
        montar(m, d, c.calcular);
        const QString path = dir.filePath(QString::fromLatin1(c.modo) + QStringLiteral(".xlsx"));
        // Through the model document's table, as its command calls it.
        const auto exportar = modeldoc::windows().Find(modeldoc::ExportarExcel);
        ASSERT_TRUE(exportar);
        ASSERT_TRUE(exportar(d, path)) << QString::fromStdWString(d.Erro.Texto).toStdString();
        // Opened afterwards with the desktop's program.
        ASSERT_FALSE(launches.calls().empty());
        EXPECT_EQ(launches.calls().back().url.toLocalFile(), path);
        const QString saida = python({script("relatorio.py"), path, QLatin1String(c.modo), QStringLiteral("12"),
                                      QString::number(m.Resultados.NdConsid), QStringLiteral("3"),
                                      QString::number(m.Resultados.DesvioPadraoReg(m.Resultados.NeSelec, 0), 'g', 17)});
        if (c.calcular) {
            EXPECT_TRUE(saida.contains(QStringLiteral("pontos [1, 2, 3]"))) << saida.toStdString();
        }
        // The report leaves the model and the selected model's matrices as they were.
        EXPECT_EQ(m.Resultados.NdConsid, 10);
        // A sound model is read inside its matrices only.
        EXPECT_EQ(relatorio::TomarLeiturasForaDaMatriz(), QStringList());
    }
}

// The "Modelo" sheet's figures of the estimate: a determination keeps its correlation's sign (the
// model worse than the mean), and figures a fitted value outside the inverse's domain leaves
// without value are blank with the reason beside them.
TEST_F(ModelReportTest, TheEstimateColumnKeepsItsSignAndSaysWhyItIsBlank)
{
    CModelo m;
    CDadosModelo d(engine.get());
    montar(m, d);
    const auto exportar = modeldoc::windows().Find(modeldoc::ExportarExcel);
    ASSERT_TRUE(exportar);
    const int s = m.Resultados.NeSelec;
    m.Resultados.CorrelacaoEst(s, 0) = -0.4394;
    const QString negativa = dir.filePath(QStringLiteral("negativa.xlsx"));
    ASSERT_TRUE(exportar(d, negativa));
    auto ws = engine->Open(negativa.toStdString())->WorksheetByName("Modelo");
    EXPECT_DOUBLE_EQ(ws->GetReal(21, 4), -0.4394);
    EXPECT_NEAR(ws->GetReal(22, 4), -0.4394 * 0.4394, 1e-15);
    EXPECT_EQ(ws->GetText(24, 4), "");

    m.Resultados.CorrelacaoEst(s, 0) = std::numeric_limits<double>::quiet_NaN();
    m.Resultados.DesvioPadraoEst(s, 0) = std::numeric_limits<double>::quiet_NaN();
    const QString fora = dir.filePath(QStringLiteral("fora.xlsx"));
    ASSERT_TRUE(exportar(d, fora));
    ws = engine->Open(fora.toStdString())->WorksheetByName("Modelo");
    for (int linha : {21, 22, 23})
        EXPECT_EQ(ws->GetText(linha, 4), "") << linha;
    EXPECT_TRUE(std::isfinite(ws->GetReal(21, 2, std::nan(""))));
    EXPECT_EQ(ws->GetText(24, 4), std::string("Em branco: ") + TextoIndefinicao(Indefinicao::ForaDoDominio));
}

TEST_F(ModelReportTest, AFailedReportKeepsTheOldFileAndSaysWhy)
{
    CModelo m;
    CDadosModelo d(engine.get());
    montar(m, d);
    const QString path = dir.filePath(QStringLiteral("relatorio.xlsx"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("antigo");
    }
    // A row with fewer texts than the model has text variables stops the report, never a crash.
    d.Linhas[5]->Textos.clear();
    EXPECT_EQ(d.ExportarExcel(path.toStdString()), 0);
    EXPECT_FALSE(d.Erro.Texto.empty());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("antigo"));
    EXPECT_TRUE(launches.calls().empty());

    // No engine: the same.
    CDadosModelo semMotor;
    semMotor.Modelo = &m;
    EXPECT_EQ(semMotor.ExportarExcel(dir.filePath(QStringLiteral("x.xlsx")).toStdString()), 0);
}

// A figure that is not a number leaves its cell empty, never the text "-Inf"; a read outside a
// results matrix is recorded for the tests and never turns into a plausible 0 or 1.
TEST_F(ModelReportTest, FiguresThatAreNotNumbersNeverLookLikeNumbers)
{
    CModelo m;
    CDadosModelo d(engine.get());
    montar(m, d);
    relatorio::TomarLeiturasForaDaMatriz();
    CModeloResultados& r = m.Resultados;
    r.FCalculado(r.NeSelec, 0) = -std::numeric_limits<double>::infinity();
    r.t.resize(0, r.t.cols());
    const QString path = dir.filePath(QStringLiteral("erros.xlsx"));
    ASSERT_EQ(d.ExportarExcel(path.toStdString()), 1) << QString::fromStdWString(d.Erro.Texto).toStdString();
    const QStringList fora = relatorio::TomarLeiturasForaDaMatriz();
    ASSERT_FALSE(fora.isEmpty());
    for (const QString& leitura : fora)
        EXPECT_TRUE(leitura.startsWith(QStringLiteral("t(")) && leitura.endsWith(QStringLiteral("fora de 0 x 1")))
            << leitura.toStdString();
    const QString textos = python({QStringLiteral("-c"), QStringLiteral(
        "import openpyxl, sys\n"
        "wb = openpyxl.load_workbook(sys.argv[1])\n"
        "print(sorted({c.value for ws in wb for row in ws.iter_rows() for c in row\n"
        "              if isinstance(c.value, str) and c.value.strip().lstrip('+-').lower() in ('inf', 'nan')}))"),
        path});
    EXPECT_EQ(textos.trimmed(), QStringLiteral("[]"));
}

// Any code up to 0 is a power of the variable, written with its exponent; one that is no number
// is "Erro".
TEST_F(ModelReportTest, ACodeBelowZeroIsWrittenAsAPower)
{
    struct Caso {
        int codigo;
        double expoente;
        const char* texto;
    };
    for (const Caso c : {Caso{0, 0.5, "x^0,50"}, Caso{-1, 0.5, "x^0,50"}, Caso{-3, 2.0, "x^2,00"},
                         Caso{-1, std::numeric_limits<double>::quiet_NaN(), "Erro"}}) {
        SCOPED_TRACE(c.codigo);
        CModelo m;
        CDadosModelo d(engine.get());
        montar(m, d);
        m.Resultados.Transformacoes(0, m.Resultados.NeSelec) = c.codigo;
        m.Resultados.grau(0, m.Resultados.NeSelec) = c.expoente;
        const QString path = dir.filePath(QStringLiteral("codigo.xlsx"));
        ASSERT_EQ(d.ExportarExcel(path.toStdString()), 1) << QString::fromStdWString(d.Erro.Texto).toStdString();
        const QString i4 = python({QStringLiteral("-c"),
                                   QStringLiteral("import openpyxl, sys\n"
                                                  "print(openpyxl.load_workbook(sys.argv[1])['Resultados']['I4'].value)"),
                                   path});
        EXPECT_EQ(i4.trimmed(), QString::fromUtf8(c.texto));
    }
}

TEST(ModelReportGrading, ThresholdsOfTheThreeItems)
{
    struct Amostra {
        int n, m, pontos;
    };
    for (const Amostra a : {Amostra{18, 3, 3}, {17, 3, 2}, {12, 3, 2}, {11, 3, 1}, {9, 3, 1}, {8, 3, 0}})
        EXPECT_EQ(PontosAmostra(a.n, a.m), a.pontos) << a.n << " rows, " << a.m << " variables";
    struct Limite {
        double valor;
        int regressores, modelo;
    };
    for (const Limite l : {Limite{1.0, 3, 3}, {1.5, 3, 2}, {2.0, 3, 2}, {5.0, 3, 1}, {5.01, 3, 0}, {10.0, 3, 0},
                           {10.5, 2, 0}, {20.0, 2, 0}, {30.0, 1, 0}, {30.01, 0, 0}}) {
        EXPECT_EQ(PontosRegressores(l.valor), l.regressores) << l.valor;
        EXPECT_EQ(PontosSignificanciaModelo(l.valor), l.modelo) << l.valor;
    }
    // Limits reached through the stored figures, which carry a rounding error.
    EXPECT_EQ(PontosSignificanciaModelo(100.0 * (1.0 - 0.95)), 1);
    EXPECT_EQ(PontosSignificanciaModelo(100.0 * (1.0 - 0.98)), 2);
    EXPECT_EQ(PontosSignificanciaModelo(100.0 * (1.0 - 0.99)), 3);
}

TEST(ModelReportGrading, TheModelsPointsComeFromItsSelectedModel)
{
    CModelo m;
    CDadosModelo d;
    montar(m, d);
    CPontuacaoNBR p = PontuarModeloNBR(m);
    EXPECT_EQ(p.Amostra, 1);      // 10 rows against 3 variables
    EXPECT_EQ(p.Regressores, 2);  // the largest significance, 15 %
    EXPECT_EQ(p.Modelo, 3);       // 100 x (1 - 0.995) = 0.5 %
    // The intercept counts like any regressor.
    m.Resultados.stdt(2, 0) = 69.0;
    EXPECT_EQ(PontuarModeloNBR(m).Regressores, 0);
    m.Resultados.Calculado = 0;
    p = PontuarModeloNBR(m);
    EXPECT_EQ(p.Amostra + p.Regressores + p.Modelo, 0);
}

}  // namespace
