// The real program explored from seeds: a short run of a few seeds, and every step list kept from
// a fault the explorer found, replayed through the real windows. The long run over many seeds is
// ExplorerLong, which runs only when scripts/explore asks for it (QUORAL_EXPLORE_SEEDS).
//
// The checks that measure time here allow seconds where the long run allows one: the suite runs
// on a loaded machine, and a hang or an undrawn window stays one at any margin.

#include "Campaign.h"
#include "Steps.h"

#include "model/DadosModelo.h"
#include "model/Modelo.h"
#include "../model/reports/ModeloTeste.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>

namespace {

// The samples a run may open: a calculated model and one that is not, written by the program's
// core; a protected, calculated model kept as the model tests' reference; workbooks saved by the
// office suite.
QString samples()
{
    static QTemporaryDir dir;
    static bool made = false;
    if (made)
        return dir.path();
    made = true;
    SpreadsheetEnginePtr engine = reportstest::motor();
    for (const bool calculated : {true, false}) {
        CModelo m;
        CDadosModelo d(engine.get());
        reportstest::montar(m, d, calculated);
        const QString name = calculated ? QStringLiteral("vendas-calculado.vtq") : QStringLiteral("vendas.vtq");
        EXPECT_EQ(d.SalvarModelo(dir.filePath(name).toStdString(), true), 1);
    }
    const QString source = QStringLiteral(QUORAL_SOURCE_DIR "/tests/");
    for (const char* file : {"model/golden/completo.vtq", "fixtures/spreadsheet/office/celulas.xlsx",
                             "fixtures/spreadsheet/office/relatorio.xlsx", "fixtures/spreadsheet/office/grafico.ods"})
        EXPECT_TRUE(QFile::copy(source + QLatin1String(file),
                                dir.filePath(QFileInfo(QString::fromLatin1(file)).fileName())));
    return dir.path();
}

int envInt(const char* name, int fallback)
{
    bool ok = false;
    const int v = qEnvironmentVariableIntValue(name, &ok);
    return ok ? v : fallback;
}

explorer::CampaignOptions options(bool patient)
{
    explorer::CampaignOptions o;
    o.program = QStringLiteral(QUORAL_EXPLORE_PROGRAM);
    o.samples = samples();
#ifdef QUORAL_SANITIZE
    constexpr int slow = 4;
#else
    constexpr int slow = 1;
#endif
    o.steps = envInt("QUORAL_EXPLORE_STEPS", patient ? 40 : 150);
    o.answerMs = envInt("QUORAL_EXPLORE_ANSWER_MS", patient ? 15000 * slow : 1000 * slow);
    o.paintMs = envInt("QUORAL_EXPLORE_PAINT_MS", patient ? 15000 * slow : 1000 * slow);
    o.endMs = envInt("QUORAL_EXPLORE_END_MS", patient ? 30000 * slow : 5000 * slow);
    o.runMs = 240000 * slow;
    o.shrinkRuns = envInt("QUORAL_EXPLORE_SHRINK_RUNS", patient ? 12 : 40);
    return o;
}

// Runs the seeds; each failure is shortened and reported. Returns the reports.
QStringList explore(const explorer::CampaignOptions& o, const QList<quint64>& seeds)
{
    QStringList reports;
    for (const quint64 seed : seeds) {
        const explorer::Outcome outcome = explorer::runOnce(o, seed);
        if (!outcome.failed) {
            std::printf("seed %llu: %lld steps, passed\n", static_cast<unsigned long long>(seed),
                        static_cast<long long>(outcome.steps.size()));
            std::fflush(stdout);
            continue;
        }
        const QStringList shortened = explorer::shrink(o, outcome);
        const QString text = explorer::report(seed, outcome, shortened) + outcome.output.right(3000);
        std::printf("%s\n", text.toUtf8().constData());
        std::fflush(stdout);
        reports << text;
    }
    return reports;
}

QList<quint64> seedsFrom(const QString& spec)
{
    QList<quint64> seeds;
    for (const QString& part : spec.split(u',', Qt::SkipEmptyParts)) {
        const QStringList range = part.split(u'-');
        const quint64 first = range.value(0).toULongLong();
        const quint64 last = range.size() > 1 ? range[1].toULongLong() : first;
        for (quint64 s = first; s <= last; ++s)
            seeds << s;
    }
    return seeds;
}

} // namespace

// A few seeds through the real program: it lives, answers, paints its job windows, asks one
// question at a time, speaks Portuguese, changes only what was pasted, and ends cleanly.
TEST(Explorer, ShortSeededRun)
{
    const QStringList reports = explore(options(true), seedsFrom(qEnvironmentVariable("QUORAL_EXPLORE_SHORT_SEEDS",
                                                                                     QStringLiteral("1-4"))));
    EXPECT_TRUE(reports.isEmpty()) << reports.join(u'\n').toStdString();
}

// Every step list kept from a fault the explorer found still passes through the real program.
TEST(Explorer, KeptStepListsPass)
{
    const QDir cases(QStringLiteral(QUORAL_EXPLORER_CASES));
    const QStringList files = cases.entryList({QStringLiteral("*.steps")}, QDir::Files, QDir::Name);
    if (files.isEmpty())
        GTEST_SKIP() << "no step list kept yet";
    for (const QString& file : files) {
        SCOPED_TRACE(file.toStdString());
        const QStringList steps = explorer::readSteps(cases.filePath(file));
        ASSERT_FALSE(steps.isEmpty());
        const explorer::Outcome outcome = explorer::runOnce(options(true), 0, &steps);
        EXPECT_FALSE(outcome.failed) << explorer::report(0, outcome, outcome.steps).toStdString()
                                     << outcome.output.right(3000).toStdString();
    }
}

// The long run: scripts/explore sets the seeds ("1-500") and the margins of a quiet machine.
// QUORAL_EXPLORE_REPLAY names a list of steps to replay, and shorten when it fails, instead.
TEST(ExplorerLong, Seeds)
{
    const QString spec = qEnvironmentVariable("QUORAL_EXPLORE_SEEDS");
    const QString replay = qEnvironmentVariable("QUORAL_EXPLORE_REPLAY");
    if (spec.isEmpty() && replay.isEmpty())
        GTEST_SKIP() << "scripts/explore runs it";
    QStringList reports;
    if (!replay.isEmpty()) {
        const explorer::CampaignOptions o = options(false);
        const QStringList steps = explorer::readSteps(replay);
        const explorer::Outcome outcome = explorer::runOnce(o, 0, &steps);
        if (outcome.failed)
            reports << explorer::report(0, outcome, explorer::shrink(o, outcome));
        std::printf("%s\n", reports.join(u'\n').toUtf8().constData());
    } else {
        reports = explore(options(false), seedsFrom(spec));
    }
    if (const QString out = qEnvironmentVariable("QUORAL_EXPLORE_REPORT"); !out.isEmpty()) {
        QFile f(out);
        if (f.open(QIODevice::WriteOnly | QIODevice::Append))
            f.write(reports.join(u'\n').toUtf8());
    }
    EXPECT_TRUE(reports.isEmpty()) << reports.size() << " seed(s) failed";
}
