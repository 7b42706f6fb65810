/*
 * Fits photos into boxes and decodes them at that size, singly or through a loader with background
 * workers. load puts a job in a queue shared with the workers under a mutex; a worker takes jobs
 * until the queue is empty and posts each image back to the loader's thread, where deliver emits
 * it. If no thread can be started, decodeHere does the same work, one job per turn of the event
 * loop. A generation number, raised by stop, marks older jobs as void.
 */
#include "widgets/Thumbnail.h"

#include "platform/imaging/ScaledDecode.h"
#include "platform/threads/Threads.h"

#include <QImageReader>
#include <QPointer>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace kit {

namespace {

bool swapsSides(QImageIOHandler::Transformations t)
{
    // The flag is one bit shared by the 90 and 270 degree turns and their mirrored forms, so one
    // test covers the cases where width and height trade places.
    return t.testFlag(QImageIOHandler::TransformationRotate90);
}

} // namespace

QRect fitRect(const QSize& photo, const QSize& box)
{
    if (photo.width() <= 0 || photo.height() <= 0 || box.width() <= 0 || box.height() <= 0)
        return QRect();
    int w = photo.width();
    int h = photo.height();
    if (w > box.width() || h > box.height()) {
        // A 400x100 photo in a 200x120 box: min(120/100, 200/400) = 0.5 gives 200x50, centred at
        // (0, 35).
        const double scale = std::min(double(box.height()) / h, double(box.width()) / w);
        w = std::max(1, int(w * scale));
        h = std::max(1, int(h * scale));
    }
    return QRect((box.width() - w) / 2, (box.height() - h) / 2, w, h);
}

QSize photoSize(const QString& path)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize stored = reader.size();
    if (!stored.isValid())
        return QSize();
    return swapsSides(reader.transformation()) ? stored.transposed() : stored;
}

QImage loadThumbnail(const QString& path, const QSize& box)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize stored = reader.size();
    const bool boxed = box.isValid() && !box.isEmpty();
    bool scaled = false;
    if (stored.isValid() && boxed && img::mayDecodeScaled(reader)) {
        // The fit is worked out upright; the reader scales before it turns the photo.
        const bool swap = swapsSides(reader.transformation());
        const QSize upright = swap ? stored.transposed() : stored;
        const QSize shown = fitRect(upright, box).size();
        if (shown != upright) {
            // Stored as 400x300 and shown upright as 300x400, a photo fits a 150x150 box at
            // 112x150, so the reader is asked for 150x112.
            reader.setScaledSize(swap ? shown.transposed() : shown);
            scaled = true;
        }
    }
    QImage image = reader.read();
    if (image.isNull() && scaled) {
        // A format that cannot decode scaled: whole, then scaled below.
        QImageReader whole(path);
        whole.setAutoTransform(true);
        image = whole.read();
    }
    if (!image.isNull() && boxed) {
        const QSize shown = fitRect(image.size(), box).size();
        if (shown != image.size())
            image = img::scaledSmoothly(image, shown);
    }
    return image;
}

struct ThumbnailLoader::Job {
    int generation;
    int key;
    QString path;
    QSize box;
};

// Held through a shared_ptr by the loader and each worker, so a detached thread can still release
// the mutex after the loader is gone.
struct ThumbnailLoader::State {
    std::atomic<int> generation{0};
    std::mutex mutex;
    std::condition_variable idle;
    std::deque<Job> queue;
    int workers = 0; // threads taking decodes from the queue
};

ThumbnailLoader::ThumbnailLoader(QObject* parent)
    : QObject(parent), m_state(std::make_shared<State>()),
      // Photos come from one disk: a few decoders keep it busy without starving the interface.
      m_maxWorkers(std::clamp(QThread::idealThreadCount() - 1, 1, 4))
{
}

ThumbnailLoader::~ThumbnailLoader()
{
    stop();
    // The decodes under way end before this object goes: their results are posted to it.
    std::unique_lock<std::mutex> lock(m_state->mutex);
    m_state->idle.wait(lock, [this] { return m_state->workers == 0; });
}

void ThumbnailLoader::load(int key, const QString& path, const QSize& box)
{
    ++m_pending;
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        // The push and the look at the worker count share one lock, and a worker finds the queue
        // empty and lowers the count under that same lock. So a job cannot slip in behind a worker
        // that is about to end.
        m_state->queue.push_back({m_state->generation.load(), key, path, box});
        // A worker takes every decode queued before it ends.
        if (m_state->workers >= m_maxWorkers)
            return;
        ++m_state->workers;
    }
    if (startWorker())
        return;
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        // Gives back the place reserved above. Another worker still counted has not yet found the
        // queue empty, so it will take this job too.
        if (--m_state->workers > 0)
            return;
    }
    if (!m_hereScheduled) {
        m_hereScheduled = true;
        QMetaObject::invokeMethod(this, &ThumbnailLoader::decodeHere, Qt::QueuedConnection);
    }
}

bool ThumbnailLoader::startWorker()
{
    std::thread worker;
    const bool started = thr::tryStart(worker, [state = m_state, self = this] {
        std::unique_lock<std::mutex> lock(state->mutex);
        while (!state->queue.empty()) {
            const Job job = std::move(state->queue.front());
            state->queue.pop_front();
            // The lock is dropped while decoding, so that load and the other workers are not held
            // up by a slow photo.
            lock.unlock();
            if (state->generation.load() == job.generation) {
                QImage image = loadThumbnail(job.path, job.box);
                // The loader waits for this thread before it goes, so it is still there.
                QMetaObject::invokeMethod(
                    self, [self, job, image = std::move(image)] { self->deliver(job.generation, job.key, job.path, image); },
                    Qt::QueuedConnection);
            }
            lock.lock();
        }
        --state->workers;
        state->idle.notify_all();
    });
    if (started)
        worker.detach();
    return started;
}

void ThumbnailLoader::decodeHere()
{
    m_hereScheduled = false;
    Job job;
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        // A worker started since takes what is queued.
        if (m_state->workers > 0 || m_state->queue.empty())
            return;
        job = std::move(m_state->queue.front());
        m_state->queue.pop_front();
        // The next turn is booked before deliver runs, because a slot may delete the loader there;
        // nothing of it is touched afterwards.
        if (!m_state->queue.empty()) {
            m_hereScheduled = true;
            QMetaObject::invokeMethod(this, &ThumbnailLoader::decodeHere, Qt::QueuedConnection);
        }
    }
    if (m_state->generation.load() == job.generation)
        deliver(job.generation, job.key, job.path, loadThumbnail(job.path, job.box));
}

void ThumbnailLoader::deliver(int generation, int key, const QString& path, const QImage& image)
{
    if (m_state->generation.load() != generation)
        return; // stopped meanwhile: the stop already settled the count
    --m_pending;
    // A slot may delete the loader during the signal; the guarded pointer then turns null and
    // m_pending is not read.
    QPointer<ThumbnailLoader> self(this);
    emit thumbnailReady(key, path, image);
    if (self && m_pending == 0)
        emit finished();
}

void ThumbnailLoader::stop()
{
    // Raising the number voids results already posted and decodes still running, which clearing
    // the queue cannot reach.
    ++m_state->generation;
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        m_state->queue.clear();
    }
    m_pending = 0;
}

} // namespace kit
