/*
 * Paints a photo as the face of a button and has it decoded off to the side at the size needed.
 * SetPhotoPath and growth of the widget lead to requestDecode, which gives the loader a new
 * request number; the thumbnailReady handler stores the picture and repaints. m_request ties an
 * answer to the latest question, and m_decodedFor records the size asked for, being invalid when
 * nothing was decoded for this face.
 */
#include "widgets/PhotoButton.h"

#include "widgets/Thumbnail.h"

#include <QPainter>
#include <QResizeEvent>
#include <QStyle>
#include <QStyleOptionFocusRect>

namespace kit {

namespace {
// The face of a photo position: white, with a light grey frame.
const QColor kFace(0xFF, 0xFF, 0xFF);
const QColor kFrame(0xC0, 0xC0, 0xC0);
} // namespace

PhotoButton::PhotoButton(QWidget* parent) : QAbstractButton(parent), m_loader(new ThumbnailLoader(this))
{
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    connect(m_loader, &ThumbnailLoader::thumbnailReady, this, [this](int key, const QString&, const QImage& image) {
        // An answer to an earlier request may still arrive; its key no longer matches and it is
        // dropped.
        if (key != m_request)
            return;
        m_loading = false;
        m_image = image;
        update();
        emit photoLoaded(image);
    });
}

PhotoButton::~PhotoButton() = default;

QSize PhotoButton::sizeHint() const
{
    return QSize(160, 120);
}

QRect PhotoButton::photoArea() const
{
    return rect().adjusted(1, 1, -1, -1);
}

void PhotoButton::SetPhotoPath(const QString& path)
{
    m_path = path;
    m_image = QImage();
    m_decodedFor = QSize();
    update();
    requestDecode();
}

void PhotoButton::SetImage(const QImage& image)
{
    m_path.clear();
    m_loader->stop();
    // The new number makes a decode already on its way count as stale, so it cannot replace this
    // image.
    ++m_request;
    m_loading = false;
    m_image = image;
    m_decodedFor = QSize();
    update();
}

void PhotoButton::requestDecode()
{
    m_loader->stop();
    ++m_request;
    // A hidden button waits for its first showing, when its size is known.
    if (m_path.isEmpty() || !isVisible()) {
        // A hidden button with a path reports itself as loading although nothing was asked yet;
        // showEvent starts the decode.
        m_loading = !m_path.isEmpty();
        return;
    }
    m_loading = true;
    m_decodedFor = photoArea().size() * devicePixelRatioF();
    m_loader->load(m_request, m_path, m_decodedFor);
}

void PhotoButton::resizeEvent(QResizeEvent* event)
{
    QAbstractButton::resizeEvent(event);
    // A larger face gets a sharper decode; a smaller one scales what it has.
    const QSize area = photoArea().size() * devicePixelRatioF();
    // The old image stays on screen until the sharper one arrives.
    if (!m_path.isEmpty() && isVisible() && (area.width() > m_decodedFor.width() || area.height() > m_decodedFor.height()))
        requestDecode();
}

void PhotoButton::showEvent(QShowEvent* event)
{
    QAbstractButton::showEvent(event);
    // An invalid m_decodedFor means no decode was started for this path, so showing the button
    // again does not repeat one.
    if (!m_path.isEmpty() && m_image.isNull() && !m_decodedFor.isValid())
        requestDecode();
}

void PhotoButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), kFace);
    p.setPen(kFrame);
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    const QRect area = photoArea();
    if (!m_image.isNull()) {
        // The image was decoded for the device pixels of the area; fitted in logical pixels.
        const qreal ratio = m_decodedFor.isValid() ? devicePixelRatioF() : 1.0;
        const QSize natural = (QSizeF(m_image.size()) / ratio).toSize();
        const QRect r = fitRect(natural, area.size()).translated(area.topLeft());
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(r, m_image);
    }
    if (isDown()) {
        QColor shade = palette().color(QPalette::Highlight);
        shade.setAlpha(60);
        p.fillRect(area, shade);
    }
    if (hasFocus()) {
        QStyleOptionFocusRect opt;
        opt.initFrom(this);
        opt.rect = area.adjusted(1, 1, -1, -1);
        opt.backgroundColor = kFace;
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &opt, &p, this);
    }
}

} // namespace kit
