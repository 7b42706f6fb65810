// import_share_bench [count]: another user's waits while a large workbook is imported. The import
// brings `count` apartments (6 000 by default), each with one 1024x768 photo, into a copy of the
// shipped database. Meanwhile another process, as another user's copy of the program, goes round
// and round on the same file through the program's database layer (busy time-out as the program
// sets it): it reads the apartments' list, reads one record with its five linked rows, and saves
// one record in a transaction. Printed: how long the import took and how long it held the write
// lock; for each of the other user's operations how many ran, how many were refused, and the
// longest and the 99th-percentile time one took. The goal: no read refused, and no operation longer
// than the busy time-out.
#include "exchange/ExportarExcel.h"
#include "exchange/ImportadorPlanilhas.h"
#include "exchange/LayoutExportacao.h"
#include "exchange/Tabelas.h"

#include "ConsultaImovel.h"
#include "Semeadura.h"
#include "framework/ProgramFolder.h"
#include "platform/database/Connection.h"
#include "platform/database/Recordset.h"
#include "platform/spreadsheet/SpreadsheetLoader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

using Clock = std::chrono::steady_clock;

namespace {

constexpr int kFotosDistintas = 20;

double since(Clock::time_point t)
{
    return std::chrono::duration<double>(Clock::now() - t).count();
}

// Photos as a camera makes them: 1024x768, shades and detail, JPEG.
void fotografar(const QString& folder)
{
    QDir().mkpath(folder);
    QRandomGenerator rng(7);
    for (int k = 0; k < kFotosDistintas; ++k) {
        QImage image(1024, 768, QImage::Format_RGB32);
        for (int y = 0; y < image.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                const int grain = int(rng.bounded(24));
                line[x] = qRgb((x / 4 + k * 11 + grain) % 256, (y / 3 + grain) % 256, ((x + y) / 8 + k * 5) % 256);
            }
        }
        image.save(QDir(folder).filePath(QStringLiteral("p%1.jpg").arg(k)), "JPG", 90);
    }
}

// Each row of the workbook names one of the photos.
void nomearFotos(ISpreadsheetEngine& engine, const QString& workbook, int n)
{
    const exchange::TypeLayout& layout = *exchange::LayoutOf(1);
    int coluna = 0;
    for (const exchange::ExportCell& cell : exchange::BlocoVistoria().cells)
        if (cell.read == exchange::Read::Foto && coluna == 0)
            coluna = layout.colVistoria + cell.col;
    const std::string path = workbook.toStdString();
    auto wb = engine.Open(path, path + ".fotos.xlsx");
    auto sheet = wb->WorksheetByName("Apartamento");
    for (int i = 0; i < n; ++i)
        sheet->PutText(6 + i, coluna, QStringLiteral("fotos/p%1.jpg").arg(i % kFotosDistintas).toStdString());
    wb->Close();
    QFile::remove(workbook);
    QFile::rename(workbook + ".fotos.xlsx", workbook);
}

// ---- the other user ---------------------------------------------------------------------------

struct Medida {
    int feitas = 0;
    int recusadas = 0;
    std::vector<double> tempos; // seconds
};

// Another user's copy: goes round until its input says "fim", then prints its figures.
int outroUsuario(const QString& connStr)
{
    sql::Connection conn;
    conn.Open(connStr);
    const QString lista = QStringLiteral("SELECT ") + CConsultaImovel::Select(1) + QStringLiteral(" FROM ")
                          + CConsultaImovel::From(1) + QStringLiteral(" WHERE True ORDER BY ") + CConsultaImovel::Chave(1);
    const QStringList ligadas = {QStringLiteral("TabAux_Endereco"), QStringLiteral("TabAux_Evento"),
                                 QStringLiteral("TabAux_Condominio"), QStringLiteral("TabAux_Vistoria"),
                                 QStringLiteral("TabAux_Laudo_Avaliacao")};
    std::map<std::string, Medida> medidas;
    const auto medir = [&medidas](const char* nome, const auto& fazer) {
        Medida& m = medidas[nome];
        const auto t = Clock::now();
        try {
            fazer();
        } catch (const sql::Error& e) {
            ++m.recusadas;
            std::fprintf(stderr, "%s recusada: %s\n", nome, e.message().toUtf8().constData());
        }
        m.tempos.push_back(since(t));
        ++m.feitas;
    };
    bool avisou = false;
    for (int volta = 0;; ++volta) {
        medir("lista", [&] {
            sql::Recordset rs;
            rs.setCursorLocation(sql::adUseClient);
            rs.Open(lista, conn, sql::adOpenDynamic, sql::adLockOptimistic, sql::adCmdText);
        });
        medir("registro", [&] {
            sql::Statement st = conn.prepare(QStringLiteral("SELECT * FROM TAB_Apartamentos WHERE Id = ?"));
            st.bindInt(1, 1 + volta % 50);
            if (!st.step())
                return;
            const int primeira = st.columnCount() - 1;
            QVariantList ids;
            for (const char* c : {"Id_Endereco", "Id_Evento", "Id_Condominio", "Id_Vistoria", "Id_Laudo"})
                for (int k = 0; k <= primeira; ++k)
                    if (st.columnName(k) == QLatin1String(c))
                        ids << st.value(k);
            st.reset();
            for (int t = 0; t < ligadas.size() && t < ids.size(); ++t)
                conn.scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE Id = ?").arg(ligadas[t]), {ids[t]});
        });
        medir("gravação", [&] {
            sql::Transaction tx(conn);
            conn.execute(QStringLiteral("UPDATE TabAux_Evento SET Nome_Informante = ? WHERE Id = ?"),
                         {QStringLiteral("Ana %1").arg(volta), 1 + volta % 50});
            tx.commit();
        });
        if (!avisou) {
            std::printf("pronto\n");
            std::fflush(stdout);
            avisou = true;
        }
        // The parent's "fim" ends the rounds; a user pauses a little between his actions.
        pollfd in{STDIN_FILENO, POLLIN, 0};
        if (::poll(&in, 1, 20) > 0)
            break;
    }
    for (auto& [nome, m] : medidas) {
        std::sort(m.tempos.begin(), m.tempos.end());
        const double maior = m.tempos.empty() ? 0.0 : m.tempos.back();
        const double p99 = m.tempos.empty() ? 0.0 : m.tempos[std::min(m.tempos.size() - 1, m.tempos.size() * 99 / 100)];
        std::printf("%-10s feitas %6d  recusadas %4d  maior %7.3f s  p99 %7.3f s\n", nome.c_str(), m.feitas, m.recusadas,
                    maior, p99);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc > 2 && std::string(argv[1]) == "--outro")
        return outroUsuario(QString::fromLocal8Bit(argv[2]));
    const int n = argc > 1 ? std::atoi(argv[1]) : 6000;
    SpreadsheetLibrary lib;
    SpreadsheetEnginePtr engine = motorDePlanilhas(lib);
    if (!engine)
        return 1;
    QTemporaryDir dir;

    // The workbook: the apartments of a database exported, each row naming a photo beside it.
    const QString origem = copiaDoBanco(dir, "origem.db");
    const std::vector<int> ids = semearApartamentos(origem, n);
    const QString planilha = dir.filePath("planilha/apartamentos.xlsx");
    QDir().mkpath(dir.filePath("planilha"));
    CExportarExcel exp(engine, {"Avalia Ltda", "Avalia", "CREA", 3, 2026}, true);
    if (!exp.Exportar(planilha, 1, ids, origem)) {
        std::fprintf(stderr, "export failed: %s\n", exp.Erro().toUtf8().constData());
        return 1;
    }
    fotografar(dir.filePath("planilha/fotos"));
    nomearFotos(*engine, planilha, n);

    // The database both users share, already holding some apartments of the other user.
    const QString destino = copiaDoBanco(dir, "destino.db");
    semearApartamentos(destino, 50);
    const QString fotos = dir.filePath("fotos/");
    QDir().mkpath(fotos);

    QProcess outro;
    outro.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    outro.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--outro"), destino});
    if (!outro.waitForStarted() || !outro.waitForReadyRead(60000)) {
        std::fprintf(stderr, "the other user did not start\n");
        return 1;
    }
    outro.readLine(); // "pronto"

    const auto planilhas = VerificarPlanilhas(*engine, {planilha});
    CImportadorPlanilhas imp(engine, destino, fotos);
    // The write lock is held from the rows' pass (the second sweep of the sheet) to the commit:
    // the rows are written, then the sheet's photos put in place (before the sweep's last step),
    // then the workbook committed.
    int zeros = 0;
    Clock::time_point trava{}, ultimaLinha{}, fotosNoLugar{};
    double travado = 0.0;
    imp.onLinha = [&](int linha, int total) {
        if (linha == 0 && ++zeros == 2)
            trava = Clock::now();
        if (zeros >= 2 && linha == total - 1)
            ultimaLinha = Clock::now();
        if (zeros >= 2 && linha == total)
            fotosNoLugar = Clock::now();
    };
    imp.onPlanilha = [&](int, const QString& name) {
        if (name.isEmpty() && zeros >= 2)
            travado = since(trava);
    };
    const auto t = Clock::now();
    const ResultadoImportacao r = imp.Importar(planilhas);
    const double importSeconds = since(t);

    outro.write("fim\n");
    outro.closeWriteChannel();
    outro.waitForFinished(600000);
    const QByteArray figuras = outro.readAllStandardOutput();

    std::printf("apartments: %d, each with one 1024x768 photo (imported %d, skipped %d, photos not brought %lld, "
                "failed workbooks %d)\n",
                n, r.linhasImportadas, r.linhasIgnoradas, static_cast<long long>(r.fotosNaoImportadas.size()),
                r.planilhasComFalha);
    for (const QString& f : r.falhas)
        std::printf("  %s\n", f.toUtf8().constData());
    const auto segundos = [](Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); };
    std::printf("import: %.2f s; write lock held: %.2f s (rows written %.2f s, photos put in place %.2f s, commit %.2f s)\n",
                importSeconds, travado, segundos(trava, ultimaLinha), segundos(ultimaLinha, fotosNoLugar),
                travado - segundos(trava, fotosNoLugar));
    std::printf("busy time-out: %.3f s\n", sql::busyTimeout() / 1000.0);
    std::printf("the other user meanwhile (another process on the same file):\n%s", figuras.constData());
    return 0;
}
