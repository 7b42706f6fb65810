#include "Worker.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>

namespace fw {

namespace {

std::atomic<int> g_refusedPoolStarts{0};
std::atomic<QtMessageHandler> g_previousHandler{nullptr};
// Starts of Qt's pool refused at the reservation: threads the pool counts as busy for ever.
std::atomic<int> g_deadPoolThreads{0};

// Counts the starts Qt reports refused while the pool takes its threads; passes every message on.
void countRefusedStarts(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message.startsWith(QLatin1String("QThread::start: Thread creation error")))
        ++g_refusedPoolStarts;
    if (const QtMessageHandler previous = g_previousHandler.load())
        previous(type, context, message);
}

} // namespace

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

void reserveQtPoolThreads()
{
    static bool reserved = false;
    if (reserved)
        return;
    reserved = true;
    QThreadPool* pool = QThreadPool::globalInstance();
    if (!pool)
        return;
    pool->setExpiryTimeout(-1);
    const int count = pool->maxThreadCount();
    // Each task waits until every one has started, so that each holds a thread of its own.
    auto started = std::make_shared<QSemaphore>();
    auto go = std::make_shared<QSemaphore>();
    g_refusedPoolStarts = 0;
    g_previousHandler = qInstallMessageHandler(countRefusedStarts);
    for (int i = 0; i < count; ++i)
        pool->start([started, go] {
            started->release();
            go->acquire();
        });
    qInstallMessageHandler(g_previousHandler.load());
    const int refused = g_refusedPoolStarts.load();
    started->acquire(count - refused);
    go->release(count);
    if (refused == 0)
        return;
    g_deadPoolThreads += refused;
    // Each refused start keeps a place of the pool and its task. With threads of its own the pool
    // works on with those and never starts another. With none, every piece of Qt's painting would
    // wait in its queue for ever: the refused places are given back, and the pool starts threads
    // when it needs them (and keeps them).
    if (refused >= count)
        pool->setMaxThreadCount(count + refused);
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
