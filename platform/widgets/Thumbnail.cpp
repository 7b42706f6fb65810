#include "widgets/Thumbnail.h"

#include <QImageReader>
#include <QPointer>
#include <QRunnable>
#include <QThread>
#include <QThreadPool>

#include <atomic>

namespace kit {

namespace {

bool swapsSides(QImageIOHandler::Transformations t)
{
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
    if (stored.isValid() && box.isValid() && !box.isEmpty()) {
        // The fit is worked out upright; the reader scales before it turns the photo.
        const bool swap = swapsSides(reader.transformation());
        const QSize upright = swap ? stored.transposed() : stored;
        const QSize shown = fitRect(upright, box).size();
        if (shown != upright)
            reader.setScaledSize(swap ? shown.transposed() : shown);
    }
    QImage image = reader.read();
    if (image.isNull() && stored.isValid() && box.isValid() && !box.isEmpty()) {
        // A format that cannot decode scaled: whole, then scaled here.
        QImageReader whole(path);
        whole.setAutoTransform(true);
        image = whole.read();
        if (!image.isNull()) {
            const QSize shown = fitRect(image.size(), box).size();
            if (shown != image.size())
                image = image.scaled(shown, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        }
    }
    return image;
}

struct ThumbnailLoader::State {
    std::atomic<int> generation{0};
};

ThumbnailLoader::ThumbnailLoader(QObject* parent)
    : QObject(parent), m_state(std::make_shared<State>()), m_pool(new QThreadPool(this))
{
    // Photos come from one disk: a few decoders keep it busy without starving the interface.
    m_pool->setMaxThreadCount(std::clamp(QThread::idealThreadCount() - 1, 1, 4));
}

ThumbnailLoader::~ThumbnailLoader()
{
    stop();
    m_pool->waitForDone();
}

void ThumbnailLoader::load(int key, const QString& path, const QSize& box)
{
    const int generation = m_state->generation.load();
    std::shared_ptr<State> state = m_state;
    QPointer<ThumbnailLoader> self(this);
    ++m_pending;
    m_pool->start([state, self, generation, key, path, box] {
        if (state->generation.load() != generation)
            return; // stopped before it started: the stop already settled the count
        QImage image = loadThumbnail(path, box);
        if (state->generation.load() != generation)
            return;
        QMetaObject::invokeMethod(
            self.data(),
            [state, self, generation, key, path, image = std::move(image)] {
                if (!self || state->generation.load() != generation)
                    return;
                --self->m_pending;
                emit self->thumbnailReady(key, path, image);
                if (self && self->m_pending == 0)
                    emit self->finished();
            },
            Qt::QueuedConnection);
    });
}

void ThumbnailLoader::stop()
{
    ++m_state->generation;
    m_pool->clear();
    m_pending = 0;
}

} // namespace kit
