// The real program explored from seeds: a short run of a few seeds, and every step list kept from
// a fault the explorer found, replayed through the real windows. The long run over many seeds is
// ExplorerLong, which runs only when scripts/explore asks for it (QUORAL_EXPLORE_SEEDS).
//
// The checks that measure time here are bounds of a hang under the suite's one margin rule
// (support/Prazo.h), where the long run allows one second: the suite runs on a loaded machine, and
// a hang or an undrawn window stays one at any margin.

#include "Campaign.h"
#include "Steps.h"

#include "model/DadosModelo.h"
#include "platform/database/Connection.h"
#include "model/Modelo.h"
#include "../model/reports/ModeloTeste.h"
#include "support/Prazo.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>

namespace {

// A model of 150 sales of five variables and an address, not calculated: a sample that
// scrolls in its grid and that "Calcular" searches for a while. With `precoPrimeiro` the price,
// the dependent, comes first, as in a workbook whose first column is the price: windows that
// list the variables in the model's order and the dependent last must not mix the two.
void montarGrande(CModelo& m, CDadosModelo& d, bool precoPrimeiro = false)
{
    const int nd = 150;
    m.Inicializar(6, 5, nd, 1, 1);
    CModeloVariaveis& v = m.Variaveis;
    v.Nome = {L"Área", L"Quartos", L"Vagas", L"Endereço", L"Idade", L"Preço"};
    v.Descricao = {L"Área privativa", L"", L"", L"", L"Idade aparente", L"Preço total"};
    v.Tipo << 1, 1, 1, 2, 1, 1;
    v.Classificacao << 1, 2, 2, 8, 1, 7;
    v.Habilitada << 1, 1, 1, 1, 1, 1;
    v.Crescimento << 1, 1, 1, 0, -1, 0;
    v.Decimais << 2, 0, 0, 0, 0, 2;
    v.Continua << 1, 0, 0, 0, 1, 1;
    m.Resultados.VarDep = 5;
    if (precoPrimeiro) {
        v.Nome = {L"Preço", L"Área", L"Quartos", L"Vagas", L"Endereço", L"Idade"};
        v.Descricao = {L"Preço total", L"Área privativa", L"", L"", L"", L"Idade aparente"};
        v.Tipo << 1, 1, 1, 1, 2, 1;
        v.Classificacao << 7, 1, 2, 2, 8, 1;
        v.Crescimento << 0, 1, 1, 1, 0, -1;
        v.Decimais << 2, 2, 0, 0, 0, 0;
        v.Continua << 1, 1, 0, 0, 0, 1;
        m.Resultados.VarDep = 0;
    }
    m.Resultados.NvConsid = 5;
    m.Identificacao.Nome = L"Vendas da cidade";
    m.Identificacao.Autor = L"Avaliador";
    d.Modelo = &m;
    d.Inicializar(&m, true, true);
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    for (int r = 0; r < nd; ++r) {
        const double area = std::round(4000 + 20000 * u(rng)) / 100;
        const double quartos = 1 + std::floor(4 * u(rng));
        const double vagas = std::floor(3 * u(rng));
        const double idade = std::floor(40 * u(rng));
        const double preco = std::round(100 * 2.1 * std::pow(area, 0.9) * (1 + 0.05 * quartos) * (1 + 0.08 * vagas)
                                        * (1 - 0.006 * idade) * (0.85 + 0.3 * u(rng)))
            / 100;
        if (precoPrimeiro)
            d.Linhas[size_t(r)]->Valores << preco, area, quartos, vagas, idade;
        else
            d.Linhas[size_t(r)]->Valores << area, quartos, vagas, idade, preco;
        d.Linhas[size_t(r)]->Textos[0] = L"Rua " + std::to_wstring(1 + r % 37) + L", " + std::to_wstring(10 * r + 1);
    }
    if (precoPrimeiro)
        d.LinhasProjecao[0]->Valores.head(5) << 0, 95, 3, 1, 10;
    else
        d.LinhasProjecao[0]->Valores.head(5) << 95, 3, 1, 10, 0;
    d.LinhasProjecao[0]->Textos[0] = L"Rua Nova, 1";
}

// What a run starts from: the property database with a company registered and two records, and
// the samples it may open: a calculated model and three that are not (one with the price first),
// written by the program's core; a protected, calculated model kept as the model tests'
// reference; workbooks saved by the office suite.
struct Samples {
    QString folder;
    QString database;
};

const Samples& samples()
{
    static QTemporaryDir dir;
    static Samples made;
    if (!made.folder.isEmpty())
        return made;
    made.folder = dir.filePath(QStringLiteral("amostras"));
    made.database = dir.filePath(QStringLiteral("QuoralBR.db"));
    QDir().mkpath(made.folder);
    const QDir folder(made.folder);
    SpreadsheetEnginePtr engine = reportstest::motor();
    for (const int kind : {0, 1, 2, 3}) {
        CModelo m;
        CDadosModelo d(engine.get());
        if (kind >= 2)
            montarGrande(m, d, kind == 3);
        else
            reportstest::montar(m, d, kind == 0);
        static const char* const names[] = {"vendas-calculado.vtq", "vendas.vtq", "vendas-cidade.vtq",
                                            "vendas-preco-primeiro.vtq"};
        EXPECT_EQ(d.SalvarModelo(folder.filePath(QString::fromLatin1(names[kind])).toStdString(), true), 1);
    }
    const QString source = QStringLiteral(QUORAL_SOURCE_DIR "/tests/");
    for (const char* file : {"model/golden/completo.vtq", "fixtures/spreadsheet/office/celulas.xlsx",
                             "fixtures/spreadsheet/office/relatorio.xlsx", "fixtures/spreadsheet/office/grafico.ods"})
        EXPECT_TRUE(QFile::copy(source + QLatin1String(file),
                                folder.filePath(QFileInfo(QString::fromLatin1(file)).fileName())));
    EXPECT_TRUE(QFile::copy(QStringLiteral(QUORAL_DATA_DIR "/QuoralBR.db"), made.database));
    QFile::setPermissions(made.database, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    sql::Connection conn;
    conn.Open(QStringLiteral("Driver={Microsoft Access Driver (*.mdb)};Dbq=") + made.database + QStringLiteral(";Uid=;Pwd=;"));
    conn.execute(QStringLiteral("INSERT INTO TabAux_Empresas (CNPJ, Nome_Fantasia, Razao_Social, CREA) "
                                "VALUES ('11222333000181', 'Avalia', 'Avalia Engenharia Ltda', 'CREA-1')"));
    const qint64 company = conn.lastInsertId();
    for (const int category : {1, 2})
        conn.execute(QStringLiteral("INSERT INTO TabAux_Profissionais (Id_CNPJ, CPF, Nome, CREA, Categoria) "
                                    "VALUES (?, '12345678909', ?, 'CREA-2', ?)"),
                     {company, QStringLiteral("Profissional %1").arg(category), category});
    // A house and a plot of land, each with its address, event, condominium, survey and
    // valuation report: records whose forms the run can open, and whose number, price, date and
    // area the record list must show under their own names.
    for (const char* property : {"TAB_Casas", "TAB_Glebas"}) {
        QVariantList links;
        for (const char* table : {"TabAux_Endereco", "TabAux_Evento", "TabAux_Condominio", "TabAux_Vistoria",
                                  "TabAux_Laudo_Avaliacao"}) {
            conn.execute(QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(QLatin1String(table)));
            links << conn.lastInsertId();
        }
        conn.execute(QStringLiteral("UPDATE TabAux_Endereco SET Numero = '4821' WHERE Id = ?"), {links[0]});
        conn.execute(QStringLiteral("UPDATE TabAux_Evento SET Preco_total = 412000.5, Data_Evento = '2024-03-15' WHERE Id = ?"),
                     {links[1]});
        conn.execute(QStringLiteral("INSERT INTO %1 (Id_Endereco, Id_Evento, Id_Condominio, Id_Vistoria, Id_Laudo, %2) "
                                    "VALUES (?, ?, ?, ?, ?, 187.25)")
                         .arg(QLatin1String(property), QLatin1String(std::strcmp(property, "TAB_Casas") == 0 ? "Area_Total_Un" : "Area_Un")),
                     links);
    }
    conn.Close();
    return made;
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
    o.samples = samples().folder;
    o.database = samples().database;
#ifdef QUORAL_SANITIZE
    constexpr int slow = 4;
#else
    constexpr int slow = 1;
#endif
    o.steps = envInt("QUORAL_EXPLORE_STEPS", patient ? 40 : 150);
    o.answerMs = envInt("QUORAL_EXPLORE_ANSWER_MS", patient ? quoraltest::limiteMs(3750) : 1000 * slow);
    o.paintMs = envInt("QUORAL_EXPLORE_PAINT_MS", patient ? quoraltest::limiteMs(3750) : 1000 * slow);
    o.endMs = envInt("QUORAL_EXPLORE_END_MS", patient ? quoraltest::limiteMs(7500) : 5000 * slow);
    o.runMs = patient ? quoraltest::limiteMs(60000) : 240000 * slow;
    o.shrinkRuns = envInt("QUORAL_EXPLORE_SHRINK_RUNS", patient ? 12 : 40);
    return o;
}

// Runs the seeds; each failure is shortened and reported. Returns the reports.
QStringList explore(const explorer::CampaignOptions& o, const QList<quint64>& seeds)
{
    QStringList reports;
    for (const quint64 seed : seeds) {
        const explorer::Outcome outcome = explorer::runOnce(o, seed);
        // Every seed's steps, to look at what a passing run did or replay it elsewhere.
        if (const QString keep = qEnvironmentVariable("QUORAL_EXPLORE_KEEP"); !keep.isEmpty()) {
            QDir().mkpath(keep);
            QFile f(QDir(keep).filePath(QStringLiteral("%1-%2.steps").arg(seed).arg(qEnvironmentVariable("QT_QPA_PLATFORM"))));
            if (f.open(QIODevice::WriteOnly))
                f.write((outcome.steps.join(u'\n') + u'\n').toUtf8());
        }
        if (!outcome.failed) {
            const int chosen = outcome.areas[0] + outcome.areas[1] + outcome.areas[2];
            std::printf("seed %llu: %lld steps, passed; of the steps chosen %d%% on a model, %d%% on the database\n",
                        static_cast<unsigned long long>(seed), static_cast<long long>(outcome.steps.size()),
                        chosen ? 100 * outcome.areas[0] / chosen : 0, chosen ? 100 * outcome.areas[1] / chosen : 0);
            std::fflush(stdout);
            continue;
        }
        bool replayed = false;
        const QStringList shortened = explorer::shrink(o, outcome, &replayed);
        const QString text = explorer::report(seed, outcome, shortened, replayed) + outcome.output.right(4000);
        std::printf("%s\n", text.toUtf8().constData());
        std::fflush(stdout);
        reports << text;
    }
    return reports;
}

QList<quint64> seedsFrom(const QString& seedList)
{
    QList<quint64> seeds;
    for (const QString& part : seedList.split(u',', Qt::SkipEmptyParts)) {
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

// A hang is judged on the event loop's own time: a loop held by the program fails, a process the
// machine left unrun for as long (stopped from outside here) does not.
TEST(Explorer, HangIsTheProgramsOwnTime)
{
    explorer::CampaignOptions o = options(true);
    o.answerMs = quoraltest::limiteMs(500);
    const struct {
        const char* kind;
        bool hang;
    } cases[] = {{"stall", true}, {"pause", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        const QStringList steps{explorer::Step{QString::fromLatin1(c.kind), {}, {}, 2 * o.answerMs, 0, {}}.toLine()};
        const explorer::Outcome outcome = explorer::runOnce(o, 0, &steps);
        const QString found = explorer::report(0, outcome, outcome.steps) + outcome.output.right(3000);
        if (c.hang)
            EXPECT_EQ(outcome.kind, QStringLiteral("hang")) << found.toStdString();
        else
            EXPECT_FALSE(outcome.failed) << found.toStdString();
    }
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
    const QString seedList = qEnvironmentVariable("QUORAL_EXPLORE_SEEDS");
    const QString replay = qEnvironmentVariable("QUORAL_EXPLORE_REPLAY");
    if (seedList.isEmpty() && replay.isEmpty())
        GTEST_SKIP() << "scripts/explore runs it";
    QStringList reports;
    if (!replay.isEmpty()) {
        const explorer::CampaignOptions o = options(false);
        const QStringList steps = explorer::readSteps(replay);
        const explorer::Outcome outcome = explorer::runOnce(o, 0, &steps);
        if (outcome.failed) {
            bool replayed = false;
            const QStringList shortened = explorer::shrink(o, outcome, &replayed);
            reports << explorer::report(0, outcome, shortened, replayed) + outcome.output.right(4000);
        }
        std::printf("%s\n", reports.join(u'\n').toUtf8().constData());
    } else {
        reports = explore(options(false), seedsFrom(seedList));
    }
    if (const QString out = qEnvironmentVariable("QUORAL_EXPLORE_REPORT"); !out.isEmpty()) {
        QFile f(out);
        if (f.open(QIODevice::WriteOnly | QIODevice::Append))
            f.write(reports.join(u'\n').toUtf8());
    }
    EXPECT_TRUE(reports.isEmpty()) << reports.size() << " seed(s) failed";
}
