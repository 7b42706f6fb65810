// In-process photo shrinking (what the outside "convert -resize 640x480^>" did).
//
//   if (!img::ShrinkPhotoFile(src, dst, 640, 480)) { /* not written */ }
//
//   const img::PhotoRead photo(src, QSize(640, 480));   // decoded once
//   if (!photo.isWhole()) { /* no picture, or one cut short */ }
//   else if (!photo.writeTo(dst)) { /* not written */ }
#pragma once

#include <QImage>
#include <QSize>
#include <QString>

#include <functional>

namespace img {

// The size that the geometry "WxH^>" gives an image of size `size`: scaled, keeping its
// aspect, so that it just covers W by H, and only when that makes it smaller; otherwise unchanged.
QSize CoverShrinkSize(QSize size, int width, int height);

// Copies `source` over `target` through a temporary file in the target's folder renamed over it,
// so a failed copy leaves an existing target untouched; true at once when both name the same file.
bool CopyPhotoFile(const QString& source, const QString& target, const std::function<bool()>& stop = {});
// Copies `source` into the file open as `fd`; false, with errno, when it cannot be read or
// written (ECANCELED when `stop` answered true between its pieces).
bool CopyPhotoInto(const QString& source, int fd, const std::function<bool()>& stop = {});

// A photo file read once, judged by its content: whether it is a whole picture (a file that is no
// picture, or a picture cut short whose header still reads, is none), and what is written from it.
// With a `cover` size the picture is decoded straight at CoverShrinkSize of it (turned upright
// by its orientation tag, as it shows); a picture that needs no shrinking, or a read without
// `cover`, is decoded whole and its file copied unchanged.
class PhotoRead {
public:
    explicit PhotoRead(const QString& source, QSize cover = QSize());

    bool isWhole() const { return m_whole; }
    const QString& source() const { return m_source; }
    // Writes the photo to `target` through a temporary file renamed over it, so that a failed
    // write leaves an existing target as it was: the shrunk picture in the format of the target's
    // extension, or the source's bytes. False when it is no whole picture or was not written;
    // `stop` ends a long copy between its pieces.
    bool writeTo(const QString& target, const std::function<bool()>& stop = {}) const;
    // The same into the file open as `fd`, in the format of `targetName`'s extension; false, with
    // errno, when nothing whole was written.
    bool writeInto(int fd, const QString& targetName, const std::function<bool()>& stop = {}) const;

private:
    QString m_source;
    QImage m_shrunk; // null when the file is copied as it is
    bool m_whole = false;
};

// Reads `source`, shrinks it by CoverShrinkSize and writes it to `target` in the format of the
// target's extension (through a temporary file renamed over the target). An image that needs
// no shrinking is copied unchanged. Returns false when the source is no whole picture or the
// target cannot be written.
bool ShrinkPhotoFile(const QString& source, const QString& target, int width, int height);

} // namespace img
