#pragma once
// Photo thumbnails: a photo decoded straight at the size it is shown (QImageReader's scaled
// decode), turned upright by its EXIF orientation, never enlarged; and a loader that decodes
// many of them on worker threads while the window stays live.
//
//   const QImage thumb = kit::loadThumbnail(path, QSize(200, 120));   // one, now
//
//   auto* loader = new kit::ThumbnailLoader(view);                     // many, in the background
//   connect(loader, &kit::ThumbnailLoader::thumbnailReady, view, &View::showThumb);
//   for (int i = 0; i < names.size(); ++i) loader->load(i, folder + names[i], QSize(160, 120));
//   loader->stop();  // forget what is still queued; nothing arrives after this
//
// When the system refuses the loader a thread, the photos are decoded on the loader's own thread,
// one per turn of its event loop, and arrive the same way.

#include <QImage>
#include <QObject>
#include <QRect>
#include <QSize>
#include <QString>

#include <memory>

namespace kit {

// Where a photo of the given size is drawn inside a box: shrunk to fit when it is wider or
// taller than the box (each side truncated, at least 1 pixel), kept at its own size otherwise,
// centred with integer division. An empty size on either side gives an empty rectangle.
QRect fitRect(const QSize& photo, const QSize& box);

// The photo's size as it shows upright (its EXIF orientation applied); invalid when the file
// cannot be read as an image.
QSize photoSize(const QString& path);

// The photo decoded upright at the size fitRect gives it in the box (its own size when the box
// is empty); a null image when the file cannot be read.
QImage loadThumbnail(const QString& path, const QSize& box);

class ThumbnailLoader : public QObject {
    Q_OBJECT
public:
    explicit ThumbnailLoader(QObject* parent = nullptr);
    // Stops and waits for the decodes under way (each is one photo).
    ~ThumbnailLoader() override;

    // Queues one decode; thumbnailReady follows on this object's thread with the same key.
    void load(int key, const QString& path, const QSize& box);
    // Forgets every queued and running decode: none of them reports afterwards.
    void stop();
    // Decodes queued or running.
    int pending() const { return m_pending; }

signals:
    // A null image when the file could not be read.
    void thumbnailReady(int key, const QString& path, const QImage& image);
    // Nothing is queued or running any more.
    void finished();

private:
    struct Job;
    struct State;
    // Takes the decodes waiting, on a thread of its own; false when the system refuses one.
    bool startWorker();
    // Without a worker: the next decode waiting, here, the one after on the next turn.
    void decodeHere();
    void deliver(int generation, int key, const QString& path, const QImage& image);

    std::shared_ptr<State> m_state;
    int m_maxWorkers;
    int m_pending = 0;
    bool m_hereScheduled = false;
};

} // namespace kit
