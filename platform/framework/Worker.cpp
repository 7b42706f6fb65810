#include "Worker.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>

namespace fw {

namespace {

std::atomic<int> g_refusedStarts{0};
std::atomic<QtMessageHandler> g_previousHandler{nullptr};
// Starts of Qt's pool refused at the reservation: threads the pool counts as busy for ever.
std::atomic<int> g_deadPoolThreads{0};

// Counts the starts Qt reports refused; passes every message on.
void countRefusedStarts(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message.startsWith(QLatin1String("QThread::start: Thread creation error")))
        ++g_refusedStarts;
    if (const QtMessageHandler previous = g_previousHandler.load())
        previous(type, context, message);
}

} // namespace

RefusedStarts::RefusedStarts()
{
    g_refusedStarts = 0;
    g_previousHandler = qInstallMessageHandler(countRefusedStarts);
}

RefusedStarts::~RefusedStarts()
{
    qInstallMessageHandler(g_previousHandler.load());
}

int RefusedStarts::count() const
{
    return g_refusedStarts.load();
}

void tellThreadsRefused()
{
    QString name = QCoreApplication::applicationName();
    if (name.isEmpty())
        name = QStringLiteral("Quoral");
    const QString text = QStringLiteral("%1 não pode ser aberto: o sistema recusou as linhas de execução de que ele "
                                        "precisa para desenhar suas janelas e receber o que o usuário faz, como faz "
                                        "quando o usuário chega ao seu limite de processos. Feche outros programas e "
                                        "tente novamente.\n")
                             .arg(name);
    std::fputs(text.toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
}

bool runOnWorker(const std::function<void()>& work)
{
    std::exception_ptr error;
    QEventLoop loop;
    std::unique_ptr<QThread> worker(QThread::create([&work, &error] {
        try {
            work();
        } catch (...) {
            error = std::current_exception();
        }
    }));
    QObject::connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);
    worker->start();
    // A refused start leaves the thread neither running nor finished, and `finished` never comes.
    if (!worker->isRunning() && !worker->isFinished())
        return false;
    loop.exec();
    worker->wait();
    if (error)
        std::rethrow_exception(error);
    return true;
}

namespace {

// Gives each of `count` tasks a thread of the pool at once and returns how many of those starts the
// system refused. Each task waits until every granted one has started, so that each holds a thread
// of its own; then all end, and their threads wait in the pool for its next work.
int takePoolThreads(QThreadPool* pool, int count)
{
    auto started = std::make_shared<QSemaphore>();
    auto go = std::make_shared<QSemaphore>();
    int refused = 0;
    {
        const RefusedStarts watch;
        for (int i = 0; i < count; ++i)
            pool->start([started, go] {
                started->release();
                go->acquire();
            });
        refused = std::min(watch.count(), count);
    }
    started->acquire(count - refused);
    go->release(count);
    return refused;
}

} // namespace

bool reserveQtPoolThreads()
{
    static bool reserved = false;
    static bool hasThread = true;
    if (reserved)
        return hasThread;
    reserved = true;
    QThreadPool* pool = QThreadPool::globalInstance();
    if (!pool)
        return hasThread;
    pool->setExpiryTimeout(-1);
    const int count = pool->maxThreadCount();
    // A process at its thread limit may get threads again a moment later (another program ended):
    // a few more tries before the program gives up. Each refused start keeps a place of the pool
    // for ever, so the pool's limit grows by the places lost to leave room for the next try.
    constexpr int kTries = 6;
    for (int attempt = 0; attempt < kTries; ++attempt) {
        if (attempt > 0)
            QThread::msleep(100);
        const int refused = takePoolThreads(pool, count);
        g_deadPoolThreads += refused;
        const int taken = count - refused;
        // With threads taken, the limit is the places held: the pool works on with the threads it
        // has and never asks the system for another, whose refusal would lose the work given to it.
        pool->setMaxThreadCount(g_deadPoolThreads.load() + (taken > 0 ? taken : count));
        if (taken > 0)
            return hasThread = true;
    }
    return hasThread = false;
}

int finishProgram(int code)
{
    if (g_deadPoolThreads.load() > 0) {
        std::fflush(nullptr);
        std::_Exit(code);
    }
    return code;
}

void keepInterfaceAlive()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread())
        return;
    static QElapsedTimer since;
    if (since.isValid() && since.elapsed() < 50)
        return;
    QCoreApplication::processEvents();
    since.start();
}

} // namespace fw
