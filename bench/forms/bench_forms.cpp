// Record form benchmark on copies of the shipped database with 1 000 and 100 000 apartments,
// each with its five linked rows and four photos of 12 megapixels (4000 x 3000 JPEGs). Prints:
//   (1) per "next record" of the form with every tab built (save, move, linked rows read, pages
//       loaded, thumbnails requested) / the same accessor work without widgets;
//   (2) the form's move on 100 000 rows / on 1 000 rows;
//   (3) CarregarMiniatura of one photo into a 200 x 150 image / a full decode and a scale.
// Each figure is the best of several runs, which the load of a shared machine disturbs least.
//
//   bench_forms [moves=200] [runs=3]
#include "forms/RecordForm.h"

#include "framework/MessageBox.h"
#include "platform/database/Connection.h"
#include "widgets/PropertySheet.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <limits>

namespace {

// Returns milliseconds: the nanoseconds are divided by 1e6. With runs at 0 or below, work is never
// called and the largest double comes back, so callers need at least one run.
double best(int runs, const std::function<void()>& work)
{
    double t = std::numeric_limits<double>::max();
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        t = std::min(t, double(timer.nsecsElapsed()) / 1e6);
    }
    return t;
}

QString connectionOf(const QString& path)
{
    return QStringLiteral("Driver={Microsoft Access Driver (*.mdb)};Dbq=") + path + QStringLiteral(";Uid=;Pwd=;");
}

// Gives the rows Ids 1 to records without gaps, which measure relies on when it expects to stand
// on Id moves + 1. The linked rows go in first, so each apartment refers to rows that already
// exist, and a single transaction spares a commit per row.
void generate(const QString& path, int records)
{
    sql::Connection conn;
    conn.Open(connectionOf(path));
    sql::Transaction tx(conn);
    const char* linked[5] = {"TabAux_Endereco", "TabAux_Evento", "TabAux_Condominio", "TabAux_Vistoria",
                             "TabAux_Laudo_Avaliacao"};
    for (const char* t : linked) {
        sql::Statement st = conn.prepare(QStringLiteral("INSERT INTO %1 (Id) VALUES (?)").arg(QLatin1String(t)));
        for (int i = 1; i <= records; ++i) {
            st.bindInt(1, i);
            st.execute();
            st.reset();
        }
    }
    // With no WHERE clause these two updates reach every row, so they must follow the inserts. All
    // records share the same four photo files, which main writes.
    conn.execute(QStringLiteral("UPDATE TabAux_Endereco SET UF = 3, Municipio = 3, Numero = '12'"));
    conn.execute(QStringLiteral("UPDATE TabAux_Vistoria SET Foto1_Loc = 'f1.jpg', Foto2_Loc = 'f2.jpg', "
                                "Foto3_Loc = 'f3.jpg', Foto4_Loc = 'f4.jpg'"));
    // ?1 stands six times but is a single parameter, so one bind sets the Id and all five links:
    // apartment 7 points to row 7 of each linked table.
    sql::Statement apto = conn.prepare(QStringLiteral(
        "INSERT INTO TAB_Apartamentos (Id, Id_Endereco, Id_Evento, Id_Condominio, Id_Vistoria, Id_Laudo, "
        "Qtd_Elevadores_Prd) VALUES (?1, ?1, ?1, ?1, ?1, ?1, 2)"));
    for (int i = 1; i <= records; ++i) {
        apto.bindInt(1, i);
        apto.execute();
        apto.reset();
    }
    tx.commit();
}

// Both fields are milliseconds per move, taken from the best run.
struct Result {
    double form = 0, raw = 0;
};

// Needs more than moves records at path, since each run walks from record 1 to record moves + 1.
// The form's block closes before the accessors' block opens, so the form is gone when the raw work
// is timed.
Result measure(const QString& path, const QString& fotos, int moves, int runs)
{
    Result r;
    // Stands before the form is created so that any message box it raises is recorded; the check
    // after the runs reads these calls.
    fw::MessageBoxResponder boxes;
    {
        // Set before the form is constructed: table type 1 and the first record. The form moves
        // g_IdRegistroAtual along, and the check below reads it.
        g_TipoImovelAtual = 1;
        g_IdRegistroAtual = 1;
        CFrmApartamentos form;
        form.m_strConnection = connectionOf(path);
        form.m_strFotosPath = fotos;
        form.OnInitDialog();
        form.show();
        // Activates each page once, from the last to the first, so all are built before timing and
        // the form ends on page 0.
        for (int i = form.sheet()->GetPageCount() - 1; i >= 0; --i)
            form.sheet()->SetActivePage(i);
        // Handles the events left over from showing the form and its pages, so they do not fall
        // into the first timed run.
        QCoreApplication::processEvents();
        // Each run returns to the first record, so all runs cover the same records. That return is
        // timed too but not counted in the divisor: with 200 moves it adds one step to 200. The
        // raw side does the same with MoveFirst.
        r.form = best(runs, [&] {
                     form.OnPrimeiroRegistro();
                     for (int i = 0; i < moves; ++i)
                         form.OnProximoRegistro();
                 }) /
                 moves;
        // The moves went through: the form stands on record moves + 1 and nothing was refused.
        if (g_IdRegistroAtual != moves + 1 || !boxes.calls().empty())
            std::printf("form stopped at record %d with %d messages\n", g_IdRegistroAtual, int(boxes.calls().size()));
    }
    {
        CTAB_ApartamentosAccessor apto;
        CTabAux_EnderecoAccessor end;
        CTabAux_EventoAccessor evt;
        CTabAux_CondominioAccessor cond;
        CTabAux_VistoriaAccessor vist;
        CTabAux_Laudo_AvaliacaoAccessor laudo;
        // The order matters: ids in reread follows it, and index 4, the laudo, is handled
        // differently in both loops.
        sql::RowAccessor* linked[5] = {&end, &evt, &cond, &vist, &laudo};
        for (auto* a : linked)
            a->OpenAll(connectionOf(path));
        apto.OpenAll(connectionOf(path));
        // Fetches the five linked rows of the record apto now stands on. The Ids are taken afresh
        // at each call, because they change with every move.
        auto reread = [&] {
            const int ids[5] = {apto.m_Id_Endereco, apto.m_Id_Evento, apto.m_Id_Condominio, apto.m_Id_Vistoria, apto.m_Id_Laudo};
            for (int t = 0; t < 5; ++t) {
                linked[t]->FindById(ids[t]);
                if (t == 4)
                    linked[t]->GetData(1);
            }
        };
        r.raw = best(runs, [&] {
                    apto.MoveFirst();
                    reread();
                    for (int i = 0; i < moves; ++i) {
                        // One transaction per move holds eight updates: one for each of the first
                        // four linked tables, three for the laudo and one for the apartment.
                        sql::Transaction tx(apto.connection());
                        for (int t = 0; t < 5; ++t) {
                            if (t == 4) {
                                // The laudo is saved through accessors 2, 3 and 4, each with its
                                // own Update, where the other tables use accessor 1 alone.
                                for (int a : {2, 3, 4}) {
                                    linked[t]->SetData(a);
                                    linked[t]->Update();
                                }
                            } else {
                                linked[t]->SetData(1);
                                linked[t]->Update();
                            }
                        }
                        apto.SetData(1);
                        apto.Update();
                        // The commit precedes MoveNext and reread, so the next record is read
                        // outside the saving transaction.
                        tx.commit();
                        apto.MoveNext();
                        reread();
                    }
                }) /
                moves;
    }
    return r;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Keep moves between 1 and 999: it is a divisor, and the smaller database has only 1000
    // records to walk.
    const int moves = argc > 1 ? std::atoi(argv[1]) : 200;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 3;
    QTemporaryDir dir;
    // The closing slash is needed because file names are appended to this path directly.
    const QString fotos = dir.filePath(QStringLiteral("Fotos")) + QStringLiteral("/");
    QDir().mkpath(fotos);
    {
        QImage big(4000, 3000, QImage::Format_RGB32);
        QPainter p(&big);
        for (int y = 0; y < 3000; y += 100)
            for (int x = 0; x < 4000; x += 100)
                p.fillRect(x, y, 100, 100, QColor((x / 7) % 256, (y / 5) % 256, (x + y) % 256));
        // Painting must be finished before the image is saved; ending the painter here makes sure
        // of it.
        p.end();
        for (int i = 1; i <= 4; ++i)
            big.save(fotos + QStringLiteral("f%1.jpg").arg(i), "JPG", 90);
    }
    Result small, large;
    for (int size : {1000, 100000}) {
        const QString path = dir.filePath(QStringLiteral("q%1.db").arg(size));
        QFile::copy(QStringLiteral(QUORAL_DATA_DIR "/QuoralBR.db"), path);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        generate(path, size);
        const Result r = measure(path, fotos, moves, runs);
        std::printf("%6d rows: next record %.3f ms (form) / %.3f ms (accessors) = %.1f\n", size, r.form, r.raw,
                    r.form / r.raw);
        (size == 1000 ? small : large) = r;
    }
    // A value near 1 means the cost of a move does not grow with the size of the table.
    std::printf("100 000 / 1 000 rows, form's next record: %.2f\n", large.form / small.form);
    const QString photo = fotos + QStringLiteral("f1.jpg");
    // Allocated once outside the timing and reused by every CarregarMiniatura run.
    QImage thumb(200, 150, QImage::Format_ARGB32);
    const double miniatura = best(runs + 2, [&] { CarregarMiniatura(photo, thumb, nullptr); });
    // This side decodes all 4000 x 3000 pixels first. The photo and the target are both 4:3, so
    // keeping the aspect ratio still gives exactly 200 x 150, the size of thumb.
    const double full = best(runs + 2, [&] {
        QImage img(photo);
        img = img.scaled(200, 150, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    });
    std::printf("CarregarMiniatura %.1f ms / full decode and scale %.1f ms = %.2f\n", miniatura, full, miniatura / full);
    return 0;
}
