// Thread starts the system refuses (a machine at its thread limit): every helper that starts a
// thread leaves the work to its caller, and what waits for the work never waits for a thread that
// did not start.

#include "support/Prazo.h"
#include "support/RefusedThreads.h"

#include "framework/Application.h"
#include "framework/Dialog.h"
#include "framework/Ids.h"
#include "framework/ProgressDialog.h"
#include "framework/Worker.h"
#include "platform/database/Connection.h"
#include "platform/database/Recordset.h"
#include "platform/spreadsheet/SpreadsheetLoader.h"
#include "platform/threads/Stop.h"
#include "platform/threads/Threads.h"
#include "widgets/Thumbnail.h"

#include <gtest/gtest-spi.h>

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <condition_variable>
#include <mutex>
#include <cstdio>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

// Handles events until `done`; the events the awaited work posts end the wait.
template <class Done>
void processUntil(Done done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

bool progressShown()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<fw::ProgressDialog*>(w) && w->isVisible())
            return true;
    return false;
}

// The program's spreadsheet engine library, loaded once.
SpreadsheetEnginePtr programEngine()
{
    static SpreadsheetLibrary library;
    static const bool loaded = library.Load(std::string(QUORAL_BIN_DIR) + "/" + kSpreadsheetLibraryName);
    EXPECT_TRUE(loaded) << library.Error();
    return library.CreateEngine();
}

} // namespace

// A command whose runs ask for as many starts as their threads happen to need (a pool that finds a
// thread free, or starts one more) is refused each start that any run asked for, and no verdict
// rests on whether a run reached the start it was to refuse.
TEST(RefusedThreads, EachRefusalRunCountsTheStartsItAskedFor)
{
    // The starts of each run in turn: 2 in the first, 1 in the next ones, 3 in the fifth.
    const std::vector<int> starts = {2, 1, 1, 1, 3};
    std::size_t run = 0;
    std::vector<std::string> runs;
    const int counted = forEachRefusal([&](const std::string& what) {
        runs.push_back(what);
        const int n = run < starts.size() ? starts[run] : 1;
        ++run;
        for (int i = 0; i < n; ++i) {
            try {
                std::thread([] {}).join();
            } catch (const std::system_error&) {
            }
        }
    });
    EXPECT_EQ(counted, 2);
    const std::vector<std::string> expected = {
        "no start refused",
        "start 1 refused",
        "every start from 1 refused",
        // A run that never came to the second start, tried again; the next one asked for three,
        // so the third start is refused in turn, though no later run comes to it.
        "start 2 refused",
        "start 2 refused (run 2)",
        "every start from 2 refused",
        "every start from 2 refused (run 2)",
        "every start from 2 refused (run 3)",
        "start 3 refused",
        "start 3 refused (run 2)",
        "start 3 refused (run 3)",
        "every start from 3 refused",
        "every start from 3 refused (run 2)",
        "every start from 3 refused (run 3)",
    };
    EXPECT_EQ(runs, expected);
}

// A command that never met a refusal tried no refused path: the test that runs it fails, whether
// it asks for no start at all or for one only while none is refused.
TEST(RefusedThreads, ACommandThatMeetsNoRefusalFailsItsTest)
{
    EXPECT_NONFATAL_FAILURE(forEachRefusal([](const std::string&) {}), "no thread start was refused");
    static int runs;
    runs = 0;
    EXPECT_NONFATAL_FAILURE(forEachRefusal([](const std::string&) {
                                if (runs++ == 0)
                                    std::thread([] {}).join();
                            }),
                            "no thread start was refused");
}

TEST(RefusedThreads, TheHelpersLeaveTheWorkToTheCaller)
{
    const std::thread::id here = std::this_thread::get_id();
    {
        RefusedThreads refused(0);
        std::thread t;
        std::thread::id ranOn;
        const auto work = [&ranOn] { ranOn = std::this_thread::get_id(); };
        EXPECT_FALSE(thr::tryStart(t, work));
        EXPECT_FALSE(t.joinable());
        EXPECT_EQ(ranOn, std::thread::id()) << "nothing ran";
        // What runs aside and is waited for by nobody runs here at once.
        thr::runDetached(work);
        EXPECT_EQ(ranOn, here);
        EXPECT_EQ(refused.refused(), 2);
    }
    // As many workers as the system gives, each with its own index.
    for (const int allowed : {0, 2, 5}) {
        SCOPED_TRACE(allowed);
        std::atomic<int> mask{0};
        std::vector<std::thread> pool;
        int started;
        {
            RefusedThreads refused(allowed);
            started = thr::startWorkers(pool, 5, [&mask](int i) { mask |= 1 << i; });
        }
        EXPECT_EQ(started, allowed);
        EXPECT_EQ(int(pool.size()), allowed);
        for (std::thread& t : pool)
            t.join();
        EXPECT_EQ(mask.load(), (1 << allowed) - 1);
    }
    // Granted, the detached work runs elsewhere and can be waited for.
    std::atomic<bool> ranElsewhere{false};
    thr::runDetached([&] { ranElsewhere = std::this_thread::get_id() != here; });
    thr::waitDetached();
    EXPECT_TRUE(ranElsewhere.load());
}

TEST(RefusedThreads, AWorkerThatCannotStartLeavesTheWorkToTheCaller)
{
    const std::thread::id here = std::this_thread::get_id();
    std::thread::id ranOn;
    const auto work = [&ranOn] { ranOn = std::this_thread::get_id(); };
    {
        RefusedThreads refused(0);
        EXPECT_FALSE(fw::runOnWorker(work));
        EXPECT_EQ(ranOn, std::thread::id()) << "nothing ran";
    }
    EXPECT_TRUE(fw::runOnWorker(work));
    EXPECT_NE(ranOn, here);
    EXPECT_NE(ranOn, std::thread::id());
    EXPECT_THROW(fw::runOnWorker([] { throw std::runtime_error("falhou"); }), std::runtime_error);
}

// The progress dialog runs refused work here: the dialog still answers its stop button between the
// work's steps, shows, then hides, and the program is no longer busy; an error comes back.
TEST(RefusedThreads, TheProgressDialogRunsRefusedWorkHereAndStillStops)
{
    fw::Application app(QStringLiteral("Quoral"));
    fw::ProgressDialog dialog(QStringLiteral("Calculando"));
    const std::thread::id here = std::this_thread::get_id();
    for (const int allowed : {0, 1}) {
        SCOPED_TRACE(allowed);
        std::thread::id ranOn;
        bool shown = false, busy = false, stopSeen = false;
        {
            RefusedThreads refused(allowed);
            dialog.run([&](fw::ProgressReporter& reporter) {
                ranOn = std::this_thread::get_id();
                if (ranOn == here) {
                    shown = dialog.isVisible();
                    busy = app.isBusy();
                }
                reporter.setRange(0, 100);
                // The user's click, handled between two steps of the work.
                QMetaObject::invokeMethod(&dialog, [&dialog] { dialog.stopButton()->click(); }, Qt::QueuedConnection);
                for (int i = 0; i < 1000000 && !reporter.stopRequested(); ++i) {
                    reporter.setValue(i % 100);
                    std::this_thread::sleep_for(std::chrono::microseconds(100));
                }
                stopSeen = reporter.stopRequested();
            });
            EXPECT_EQ(refused.refused(), allowed == 0 ? 1 : 0);
        }
        EXPECT_EQ(ranOn == here, allowed == 0);
        if (allowed == 0) {
            EXPECT_TRUE(shown);
            EXPECT_TRUE(busy);
        }
        EXPECT_TRUE(stopSeen);
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_FALSE(app.isBusy());
    }
    RefusedThreads refused(0);
    EXPECT_THROW(dialog.run([](fw::ProgressReporter&) { throw std::runtime_error("falhou"); }), std::runtime_error);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_FALSE(app.isBusy());
    EXPECT_FALSE(progressShown());
}

// A dialog whose job runs under a progress window starts no second job and does not end under it,
// on a worker and on the interface thread alike: its buttons and fields are disabled while the job
// runs (a read-only field and a listing stay live), OK, Cancel and the close box do nothing, and
// afterwards everything is as it was, a button disabled before the job still disabled.
TEST(RefusedThreads, ADialogRunningAJobStartsNoSecondOne)
{
    fw::Application app(QStringLiteral("Quoral"));
    fw::Dialog dlg;
    auto* iniciar = new QPushButton(QStringLiteral("Iniciar"), &dlg);
    auto* fechar = new QPushButton(QStringLiteral("Fechar"), &dlg);
    fw::Dialog::setControlId(fechar, fw::IDOK);
    auto* apagado = new QPushButton(QStringLiteral("Aplicar"), &dlg);
    apagado->setEnabled(false);
    auto* campo = new QLineEdit(&dlg);
    auto* leitura = new QLineEdit(&dlg);
    leitura->setReadOnly(true);
    auto* lista = new QTextEdit(&dlg);
    dlg.show();
    int iniciadas = 0;
    QObject::connect(iniciar, &QPushButton::clicked, [&] { ++iniciadas; });
    for (const int allowed : {INT_MAX, 0}) {
        SCOPED_TRACE(allowed);
        bool visto = false;
        fw::ProgressDialog progresso(QStringLiteral("Calculando"), &dlg);
        RefusedThreads refused(allowed);
        progresso.run([&](fw::ProgressReporter& reporter) {
            QMetaObject::invokeMethod(&dlg, [&] {
                EXPECT_TRUE(dlg.runningJob());
                for (QWidget* w : std::initializer_list<QWidget*>{iniciar, fechar, apagado, campo})
                    EXPECT_FALSE(w->isEnabled()) << w->metaObject()->className();
                EXPECT_TRUE(leitura->isEnabled());
                EXPECT_TRUE(lista->isEnabled());
                EXPECT_TRUE(progresso.stopButton()->isEnabled()) << "the job's own window answers";
                iniciar->click();
                fechar->click();
                dlg.reject();
                dlg.close();
                EXPECT_TRUE(dlg.isVisible());
                visto = true;
            }, Qt::QueuedConnection);
            while (!visto)
                reporter.stopRequested();
        });
        EXPECT_TRUE(visto);
        EXPECT_FALSE(dlg.runningJob());
        EXPECT_EQ(iniciadas, 0);
        EXPECT_TRUE(iniciar->isEnabled());
        EXPECT_TRUE(fechar->isEnabled());
        EXPECT_TRUE(campo->isEnabled());
        EXPECT_FALSE(apagado->isEnabled());
        EXPECT_TRUE(dlg.isVisible());
    }
    dlg.reject();
    EXPECT_FALSE(dlg.isVisible()) << "without a job the dialog closes";
}

// Photos decoded whatever is refused (every start, all but the first, the first or the second
// alone): each one arrives, the loader is idle afterwards, a stop still forgets the queue, and the
// next loader decodes on threads again.
TEST(RefusedThreads, ThePhotoLoaderDecodesEveryPhotoWhateverIsRefused)
{
    // As the application does at start-up: Qt's image work never waits for a refused thread.
    fw::reserveQtPoolThreads();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QStringList photos;
    for (int i = 0; i < 6; ++i) {
        QImage image(320, 160, QImage::Format_RGB32);
        image.fill(QColor(20 * i, 100, 200));
        photos << dir.filePath(QStringLiteral("f%1.png").arg(i));
        ASSERT_TRUE(image.save(photos.back()));
    }
    const auto loadAll = [&photos](kit::ThumbnailLoader& loader) {
        std::set<int> keys;
        bool finished = false;
        QObject::connect(&loader, &kit::ThumbnailLoader::thumbnailReady, &loader,
                         [&keys](int key, const QString&, const QImage& image) {
                             EXPECT_EQ(image.size(), QSize(80, 40)) << key;
                             keys.insert(key);
                         });
        QObject::connect(&loader, &kit::ThumbnailLoader::finished, &loader, [&finished] { finished = true; });
        for (int i = 0; i < photos.size(); ++i)
            loader.load(i, photos[i], QSize(80, 80));
        processUntil([&] { return finished; });
        loader.disconnect(&loader);
        EXPECT_EQ(keys, (std::set<int>{0, 1, 2, 3, 4, 5}));
        EXPECT_EQ(loader.pending(), 0);
    };
    struct Case {
        int allowed;
        RefusedThreads::Kind kind;
    };
    for (const Case c : {Case{0, RefusedThreads::Kind::From}, Case{1, RefusedThreads::Kind::From},
                         Case{0, RefusedThreads::Kind::Only}, Case{1, RefusedThreads::Kind::Only}}) {
        SCOPED_TRACE(testing::Message() << c.allowed << (c.kind == RefusedThreads::Kind::Only ? " only" : " from"));
        RefusedThreads refused(c.allowed, c.kind);
        kit::ThumbnailLoader loader;
        loadAll(loader);
        if (c.allowed == 0) {
            EXPECT_GE(refused.refused(), 1);
        }
        // A stop forgets the queue: nothing of it arrives, whoever was decoding.
        bool late = false;
        QObject::connect(&loader, &kit::ThumbnailLoader::thumbnailReady, &loader, [&late] { late = true; });
        for (int i = 0; i < photos.size(); ++i)
            loader.load(10 + i, photos[i], QSize(80, 80));
        loader.stop();
        QCoreApplication::processEvents();
        EXPECT_FALSE(late);
        EXPECT_EQ(loader.pending(), 0);
    }
    RefusedThreads counting(INT_MAX);
    kit::ThumbnailLoader loader;
    loadAll(loader);
    EXPECT_GE(counting.asked(), 1) << "decoded on threads";
}

// Rows let go of are freed at once on the caller when no thread can be had for them.
TEST(RefusedThreads, RowsLetGoOfAreFreedHereWithoutAThread)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("QuoralBR.db"));
    sql::createDatabaseFile(path);
    sql::Connection conn;
    conn.Open(QStringLiteral("Driver={Microsoft Access Driver (*.mdb)};Dbq=") + path + QStringLiteral(";Uid=;Pwd=;"));
    conn.execute(QStringLiteral("CREATE TABLE T (Id INTEGER PRIMARY KEY, Nome TEXT)"));
    conn.execute(QStringLiteral("INSERT INTO T (Nome) VALUES ('a'), ('b')"));
    for (const bool refuse : {true, false}) {
        auto rs = std::make_shared<sql::Recordset>();
        rs->Open(QStringLiteral("SELECT * FROM T"), conn);
        ASSERT_EQ(rs->RecordCount(), 2);
        std::weak_ptr<sql::Recordset> watched = rs;
        {
            RefusedThreads refused(refuse ? 0 : INT_MAX);
            sql::Recordset::discard(std::move(rs));
            EXPECT_EQ(refused.refused(), refuse ? 1 : 0);
        }
        if (refuse) {
            EXPECT_TRUE(watched.expired()) << "freed here, before discard returned";
        }
        thr::waitDetached();
        EXPECT_TRUE(watched.expired());
    }
}

// A workbook large enough for the writer to compress its parts on a worker, written and read back
// under every refusal: the same cells each time, never a failed save.
TEST(RefusedThreads, TheWorkbookWriterCompressesHereWhenRefusedAThread)
{
    SpreadsheetEnginePtr engine = programEngine();
    ASSERT_TRUE(engine);
    QTemporaryDir dir;
    const std::string file = dir.filePath(QStringLiteral("grande.xlsx")).toStdString();
    constexpr int kRows = 4000, kCols = 6;
    const auto text = [](int r, int c) { return "linha " + std::to_string(r) + " coluna " + std::to_string(c); };
    const int starts = forEachRefusal([&](const std::string& what) {
        SCOPED_TRACE(what);
        std::remove(file.c_str());
        {
            auto wb = engine->Create(file);
            ASSERT_TRUE(wb);
            auto sheet = wb->AddWorksheet("Dados");
            for (int r = 1; r <= kRows; ++r)
                for (int c = 1; c <= kCols; ++c) {
                    if (c % 2)
                        sheet->PutText(r, c, text(r, c));
                    else
                        sheet->PutReal(r, c, r * 0.25 + c);
                }
            wb->Close();
        }
        auto wb = engine->Open(file);
        ASSERT_TRUE(wb) << "the save failed";
        auto sheet = wb->Worksheet(1);
        for (int r : {1, 2, kRows / 2, kRows})
            for (int c = 1; c <= kCols; ++c) {
                if (c % 2)
                    EXPECT_EQ(sheet->GetText(r, c), text(r, c)) << r << "/" << c;
                else
                    EXPECT_EQ(sheet->GetReal(r, c), r * 0.25 + c) << r << "/" << c;
            }
    });
    EXPECT_GE(starts, 1) << "the writer compressed on a worker";
}

// Work shared among threads: every piece is done once whatever start is refused, this thread passes
// the others' progress on while it waits for them, and what it throws comes back once they ended.
TEST(RefusedThreads, WorkTogetherLeavesRefusedSharesToTheOthers)
{
    const std::thread::id here = std::this_thread::get_id();
    for (const int allowed : {0, 1, 3}) {
        SCOPED_TRACE(allowed);
        constexpr int kPieces = 40;
        std::atomic<int> next{0};
        std::vector<std::atomic<int>> done(kPieces);
        std::mutex mutex;
        std::condition_variable pulsed;
        int pulses = 0;
        {
            RefusedThreads refused(allowed);
            thr::workTogether(
                3,
                [&] {
                    for (int i; (i = next.fetch_add(1)) < kPieces;)
                        ++done[std::size_t(i)];
                    // The others end only once this thread has passed their progress on.
                    if (std::this_thread::get_id() != here) {
                        std::unique_lock<std::mutex> lock(mutex);
                        pulsed.wait(lock, [&] { return pulses > 0; });
                    }
                },
                [&] {
                    std::lock_guard<std::mutex> lock(mutex);
                    ++pulses;
                    pulsed.notify_all();
                });
        }
        for (const std::atomic<int>& d : done)
            EXPECT_EQ(d.load(), 1);
        EXPECT_EQ(pulses > 0, allowed > 0);
    }
    std::atomic<int> ended{0};
    EXPECT_THROW(thr::workTogether(
                     2,
                     [&] {
                         if (std::this_thread::get_id() == here)
                             throw std::runtime_error("falhou");
                         ++ended;
                     },
                     {}),
                 std::runtime_error);
    EXPECT_EQ(ended.load(), 2) << "the others ended first";
}

// A job inside another (an import inside its window's run) stops with either; the outer job's
// check is still asked while the inner one goes on, so that it can keep the interface alive.
TEST(StopScope, AJobInsideAnotherStopsWithEither)
{
    EXPECT_EQ(thr::stopState(), thr::NoJob);
    std::atomic<bool> fora{false}, dentro{false};
    int perguntas = 0;
    const thr::StopScope externo([&] {
        ++perguntas;
        return fora.load();
    });
    {
        const thr::StopScope interno([&] { return dentro.load(); });
        EXPECT_EQ(thr::stopState(), thr::Running);
        EXPECT_GT(perguntas, 0) << "the outer job was not asked";
        fora = true;
        EXPECT_TRUE(thr::stopRequested());
        fora = false;
        dentro = true;
        EXPECT_TRUE(thr::stopRequested());
    }
    EXPECT_FALSE(thr::stopRequested()) << "the inner job's stop outlived its scope";
}

// The engine library has a copy of its own of the stop scopes: it follows the program's, so that a
// reading in a stopped job of the program is given up, and one in a job that goes on is done.
TEST(StopScope, TheEngineLibraryFollowsTheProgramsJob)
{
    SpreadsheetEnginePtr engine = programEngine();
    ASSERT_TRUE(engine);
    QTemporaryDir dir;
    const std::string file = dir.filePath(QStringLiteral("pequena.xlsx")).toStdString();
    {
        auto wb = engine->Create(file);
        wb->AddWorksheet("Dados")->PutText(1, 1, "valor");
        wb->Close();
    }
    {
        const thr::StopScope job([] { return false; });
        auto wb = engine->Open(file);
        EXPECT_EQ(wb->Worksheet(1)->GetText(1, 1), "valor");
    }
    const thr::StopScope stopped([] { return true; });
    try {
        engine->Open(file);
        ADD_FAILURE() << "read in a stopped job";
    } catch (const SpreadsheetError& e) {
        EXPECT_NE(std::string(e.what()).find("cancelada"), std::string::npos) << e.what();
    }
}

// A call into the file system that waits without end (a share that does not answer) is made aside:
// the job's stop or the time limit gives the wait up, a call that has said it is past its point of
// no return is waited for whole, and a refused thread runs the call here (or not at all).
TEST(WaitAside, GivesUpAtTheStopOrTheLimitAndTellsTheCallItIsNotWanted)
{
    struct Blocked {
        std::mutex m;
        std::condition_variable cv;
        bool released = false, ended = false;
        int kept = -1; // what keep() answered after the release
        std::atomic<bool> past{false}; // keep() asked first answered true
        void release()
        {
            const std::lock_guard lock(m);
            released = true;
            cv.notify_all();
        }
        bool waitEnd()
        {
            std::unique_lock lock(m);
            return cv.wait_for(lock, quoraltest::limite(std::chrono::seconds(5)), [this] { return ended; });
        }
    };
    // A call held until it is released; it asks keep() first when `keepFirst`.
    const auto heldCall = [](const std::shared_ptr<Blocked>& b, bool keepFirst) {
        return [b, keepFirst](const std::function<bool()>& keep) {
            const bool early = keepFirst && keep();
            b->past = early;
            std::unique_lock lock(b->m);
            b->cv.wait(lock, [&] { return b->released; });
            lock.unlock();
            const int kept = early ? 1 : keep() ? 1 : 0;
            lock.lock();
            b->kept = kept;
            b->ended = true;
            b->cv.notify_all();
        };
    };

    {
        SCOPED_TRACE("a call that ends");
        auto result = std::make_shared<int>(0);
        EXPECT_TRUE(thr::waitAside([result](const std::function<bool()>& keep) { *result = keep() ? 7 : -1; }));
        EXPECT_EQ(*result, 7);
    }
    {
        SCOPED_TRACE("the job is stopped");
        auto b = std::make_shared<Blocked>();
        std::atomic<bool> stop{false};
        const thr::StopScope job([&] { return stop.load(); });
        // The call is let go once the wait has given up: a wait that went on regardless ends only
        // at the bound.
        quoraltest::Soltura solta([b] { b->release(); });
        std::thread stopper([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            stop = true;
        });
        EXPECT_FALSE(thr::waitAside(heldCall(b, false)));
        solta.agora();
        EXPECT_FALSE(solta.peloPrazo()) << "the wait ended only when the call did";
        stopper.join();
        ASSERT_TRUE(b->waitEnd());
        EXPECT_EQ(b->kept, 0) << "a call given up was told it is still wanted";
    }
    {
        SCOPED_TRACE("the limit passes, and `stopped` is asked");
        auto b = std::make_shared<Blocked>();
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(thr::waitAside(heldCall(b, false), std::chrono::milliseconds(100)));
        EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));
        auto c = std::make_shared<Blocked>();
        EXPECT_FALSE(thr::waitAside(heldCall(c, false), std::chrono::milliseconds::max(), [] { return true; }));
        b->release();
        c->release();
        ASSERT_TRUE(b->waitEnd() && c->waitEnd());
        EXPECT_EQ(b->kept, 0);
        EXPECT_EQ(c->kept, 0);
    }
    {
        SCOPED_TRACE("a call past its point of no return");
        auto b = std::make_shared<Blocked>();
        // The job is stopped once the call has said it is past its point of no return (stopped
        // before, the wait would rightly give the call up); the call ends a while after.
        std::thread releaser([b] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            b->release();
        });
        const thr::StopScope stopped([b] { return b->past.load(); });
        EXPECT_TRUE(thr::waitAside(heldCall(b, true)));
        EXPECT_TRUE(b->ended);
        EXPECT_EQ(b->kept, 1);
        releaser.join();
    }
    {
        SCOPED_TRACE("the thread is refused");
        // A test run before this one in the process may have started the reserve: the call runs
        // on it then.
        const bool reserve = thr::reserveAsideThreads(0) > 0;
        RefusedThreads refused(0);
        const std::thread::id here = std::this_thread::get_id();
        auto where = std::make_shared<std::thread::id>();
        EXPECT_TRUE(thr::waitAside([where](const std::function<bool()>&) { *where = std::this_thread::get_id(); }));
        EXPECT_EQ(*where == here, !reserve);
        auto ran = std::make_shared<std::atomic<bool>>(false);
        EXPECT_EQ(thr::waitAside([ran](const std::function<bool()>&) { *ran = true; }, std::chrono::milliseconds::max(),
                                 {}, false),
                  reserve);
        EXPECT_EQ(ran->load(), reserve);
    }
}
