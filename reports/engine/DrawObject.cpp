/*
 * Places report objects, measured in inches from the paper's corner, on a painter's device and
 * paints them. DrawContext carries the painter, its resolution and the offset of the printable
 * area; the conversion functions use these to turn an object's rectangle into pixels, and the Draw
 * methods paint there with pens and fonts built from the object's settings. Text takes one shared
 * path through DrawText and DrawReportText, after its markers and variables are resolved. Pictures
 * are flattened onto white when they are set, before they are drawn.
 */
#include "DrawObject.h"

#include "framework/Locale.h"
#include "platform/imaging/ScaledDecode.h"

#include <QDateTime>
#include <QFontMetricsF>
#include <QImageReader>
#include <QPagedPaintDevice>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// A font size of 0 leaves the height to the font mapper; this is the cell it gets.
constexpr double kDefaultCellPoints = 10.0;

int ToDevice(double value)
{
    return static_cast<int>(value + 0.5);
}

} // namespace

// The offset is taken only when the page is not in full page mode, because the painter's origin is
// then the corner of the printable area and not of the paper. A painter without a device gets the
// context's default resolution.
DrawContext DrawContext::forPainter(QPainter& painter)
{
    DrawContext dc;
    dc.painter = &painter;
    QPaintDevice* device = painter.device();
    if (!device)
        return dc;
    dc.dpi = device->logicalDpiY();
    if (auto* paged = dynamic_cast<QPagedPaintDevice*>(device)) {
        const QPageLayout layout = paged->pageLayout();
        if (layout.mode() != QPageLayout::FullPageMode)
            dc.printableOrigin = layout.paintRectPixels(dc.dpi).topLeft();
    }
    return dc;
}

int InchesToDevice(double inches, int dpi)
{
    return ToDevice(dpi * inches);
}

// There are 72 points to the inch: 10 points at 300 dpi are 41.67, so 42 pixels.
int PointsToDevice(double points, int dpi)
{
    return ToDevice(dpi / 72.0 * points);
}

// Each edge is rounded by itself, so objects that share an edge in inches share it in pixels too.
// From 1 to 2 inches at 100 dpi covers pixels 100 to 199, a width of 100.
QRect RectToDevice(double top, double left, double right, double bottom, int dpi)
{
    const int l = InchesToDevice(left, dpi), t = InchesToDevice(top, dpi);
    const int r = InchesToDevice(right, dpi), b = InchesToDevice(bottom, dpi);
    return QRect(QPoint(l, t), QPoint(r - 1, b - 1)); // right and bottom are exclusive, as drawn
}

// With a printable origin 50 pixels in, a rectangle at 300 on the paper is drawn at 250.
void PaperToPrintable(const DrawContext& dc, QRect& rect)
{
    rect.translate(-dc.printableOrigin);
}

// Takes out every occurrence and returns how many there were, so callers can test for the marker
// and strip it in one call.
int RemoveMarker(QString& text, const QString& marker)
{
    const int count = static_cast<int>(text.count(marker));
    if (count > 0)
        text.remove(marker);
    return count;
}

// Where flags conflict, centre wins over right, vertical centre over bottom and single line over
// word break. kNoPrefix needs no counterpart: Qt draws an ampersand as it stands unless asked to
// show mnemonics.
int ReportFormat::toQtFlags(unsigned format)
{
    int flags = 0;
    if (format & kCenter)
        flags |= Qt::AlignHCenter;
    else if (format & kRight)
        flags |= Qt::AlignRight;
    else
        flags |= Qt::AlignLeft;
    if (format & kVCenter)
        flags |= Qt::AlignVCenter;
    else if (format & kBottom)
        flags |= Qt::AlignBottom;
    else
        flags |= Qt::AlignTop;
    if (format & kSingleLine)
        flags |= Qt::TextSingleLine;
    else if (format & kWordBreak)
        flags |= Qt::TextWordWrap;
    if (format & kExpandTabs)
        flags |= Qt::TextExpandTabs;
    return flags;
}

// Style 0, the inside-frame style 6 and unlisted numbers give a solid line; DrawShape handles the
// inset of style 6.
QPen ReportPen(int style, int width, fw::ColorRef color)
{
    Qt::PenStyle qtStyle = Qt::SolidLine;
    switch (style) {
    case 1: qtStyle = Qt::DashLine; break;
    case 2: qtStyle = Qt::DotLine; break;
    case 3: qtStyle = Qt::DashDotLine; break;
    case 4: qtStyle = Qt::DashDotDotLine; break;
    case 5: qtStyle = Qt::NoPen; break;
    default: break;
    }
    QPen pen(fw::fromColorRef(color), std::max(0, width), qtStyle, Qt::SquareCap, Qt::MiterJoin);
    pen.setCosmetic(width <= 0); // the thinnest line the device draws
    return pen;
}

// A thin border can round to 0 pixels, such as 0.001 inch at 300 dpi, and then gets the cosmetic
// pen instead of vanishing.
QPen CBorderLine::pen(int dpi) const
{
    return ReportPen(m_nStyle, InchesToDevice(m_dWidth, dpi), m_crColor);
}

QFont ReportFont(const QString& face, int cellHeight, bool bold, bool italic, bool underline, bool strikeOut,
                 QPainter& painter)
{
    QFont font;
    if (!face.isEmpty())
        font.setFamilies({face.left(31)});
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    font.setItalic(italic);
    font.setUnderline(underline);
    font.setStrikeOut(strikeOut);
    // Qt accepts only pixel sizes above 0.
    const int cell = std::max(1, cellHeight);
    font.setPixelSize(cell);
    // The templates give the height of the character cell, ascent plus descent; Qt's pixel size
    // is the em, which is smaller, so scale it by what the face really measures.
    const QFontMetricsF metrics(font, painter.device());
    const double measured = metrics.ascent() + metrics.descent();
    // If a face set at 40 pixels measures 47, the size becomes 40 * 40 / 47, rounded to 34, which
    // brings the cell back to about 40.
    if (measured > 0)
        font.setPixelSize(std::max(1, static_cast<int>(std::lround(cell * double(cell) / measured))));
    return font;
}

void DrawReportText(QPainter& painter, const QRect& rect, unsigned format, const QString& text)
{
    QString shown = text;
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    painter.save();
    // Intersecting keeps a clip the painter already has; the restore below drops this one again.
    if (!(format & ReportFormat::kNoClip))
        painter.setClipRect(rect, Qt::IntersectClip);
    painter.drawText(rect, ReportFormat::toQtFlags(format), shown);
    painter.restore();
}

// --- CDrawObject

void CDrawObject::SetPictureFile(const QString&) {}

void CDrawObject::GetRect(double& top, double& left, double& right, double& bottom) const
{
    top = m_dTop;
    left = m_dLeft;
    right = m_dRight;
    bottom = m_dBottom;
}

// Inches, in the order top, left, right, bottom, the same as GetRect; all four are doubles, so the
// compiler won't notice a swap.
void CDrawObject::SetRect(double top, double left, double right, double bottom)
{
    m_dTop = top;
    m_dLeft = left;
    m_dRight = right;
    m_dBottom = bottom;
}

QRect CDrawObject::DeviceRect(const DrawContext& dc) const
{
    QRect rect = RectToDevice(m_dTop, m_dLeft, m_dRight, m_dBottom, dc.dpi);
    PaperToPrintable(dc, rect);
    return rect;
}

void CDrawObject::DrawText(const DrawContext& dc, QString text, bool bold, bool italic) const
{
    QPainter& painter = *dc.painter;
    // Tenths of a point with the sign ignored: -120 gives a 12 point cell.
    const int cell = m_nFontSize != 0 ? PointsToDevice(std::abs(m_nFontSize) / 10.0, dc.dpi)
                                      : PointsToDevice(kDefaultCellPoints, dc.dpi);
    painter.save();
    painter.setFont(ReportFont(m_strFaceName, cell, bold, italic, m_nUnderline != 0, m_nStrikeOut != 0, painter));
    painter.setPen(fw::fromColorRef(m_crText));
    painter.setBackgroundMode(Qt::TransparentMode);
    // Word break is added for all text, yet an object set to single line stays on one, as
    // toQtFlags tests that first.
    DrawReportText(painter, DeviceRect(dc), m_nTextFormat | ReportFormat::kWordBreak | ReportFormat::kNoPrefix, text);
    painter.restore();
}

// --- labels and fields

void CDrawLabel::Draw(int page, const DrawContext& dc)
{
    QString text = GetText();
    // Only the variables are resolved here; a label's weight and slant come from its own settings,
    // not from markers in the text.
    CDrawField::ReplaceVariables(page, text);
    DrawText(dc, text, GetBold() != 0, GetItalic() != 0);
}

void CDrawField::Draw(int page, const DrawContext& dc)
{
    QString text = GetText();
    // The removal has to stand first: with the operands swapped, an object that is already bold
    // would skip it and print the marker.
    const bool bold = RemoveBoldMarker(text) > 0 || GetBold() != 0;
    const bool italic = RemoveItalicMarker(text) > 0 || GetItalic() != 0;
    ReplaceVariables(page, text);
    DrawText(dc, text, bold, italic);
}

void CDrawField::ReplaceVariables(int page, QString& text)
{
    if (!text.contains(QLatin1String("[%")))
        return;
    text.replace(QLatin1String("[%page%]"), QString::number(page));
    // Read once, so that date and time in one text belong to the same moment.
    const QDateTime now = QDateTime::currentDateTime();
    const QLocale locale = fw::displayLocale();
    if (text.contains(QLatin1String("[%date%]")))
        text.replace(QLatin1String("[%date%]"), locale.toString(now.date(), QLocale::ShortFormat));
    if (text.contains(QLatin1String("[%time%]")))
        text.replace(QLatin1String("[%time%]"), locale.toString(now.time(), QStringLiteral("HH:mm:ss")));
}

int CDrawField::RemoveBoldMarker(QString& text)
{
    return RemoveMarker(text, QStringLiteral("[%bold%]"));
}

int CDrawField::RemoveItalicMarker(QString& text)
{
    return RemoveMarker(text, QStringLiteral("[%italic%]"));
}

// --- shapes

namespace {

void DrawShape(const DrawContext& dc, const CDrawObject& object, bool ellipse, QRect device)
{
    if (!object.GetBorder().GetEnabled() && !object.GetFill())
        return; // nothing to see
    QPainter& painter = *dc.painter;
    painter.save();
    // A QRectF built from width and height ends at the exclusive edge, one pixel past QRect's
    // right() and bottom().
    QRectF rect(device.left(), device.top(), device.width(), device.height());
    if (object.GetBorder().GetEnabled()) {
        const QPen pen = object.GetBorder().pen(dc.dpi);
        painter.setPen(pen);
        // An inside-frame pen keeps its whole width inside the rectangle.
        if (object.GetBorder().GetStyle() == 6 && pen.width() > 1) {
            // A pen straddles the path it follows, so a 6 pixel one is moved in by 3 on each side.
            const double half = pen.width() / 2.0;
            rect.adjust(half, half, -half, -half);
        }
    } else {
        painter.setPen(Qt::NoPen);
    }
    painter.setBrush(object.GetFill() ? QBrush(fw::fromColorRef(object.GetFillColor())) : QBrush(Qt::NoBrush));
    if (ellipse)
        painter.drawEllipse(rect);
    else
        painter.drawRect(rect);
    painter.restore();
}

// The outline of a picture, on white as a fresh page has it.
void DrawPictureBorder(const DrawContext& dc, const CDrawObject& object, const QRect& device)
{
    // Leaving here also skips the white fill, so a picture without a border has nothing painted
    // behind it.
    if (!object.GetBorder().GetEnabled())
        return;
    QPainter& painter = *dc.painter;
    painter.save();
    painter.setPen(object.GetBorder().pen(dc.dpi));
    painter.setBrush(Qt::white);
    painter.drawRect(QRectF(device.left(), device.top(), device.width(), device.height()));
    painter.restore();
}

// Transparent parts of a picture print white, on paper and in the preview alike.
QImage OnWhite(QImage image)
{
    // An opaque image is handed back as it is and keeps its cache key, which SetImage compares.
    if (image.isNull() || !image.hasAlphaChannel())
        return image;
    QImage flat(image.size(), QImage::Format_RGB32);
    // Without the same ratio, an image of ratio 2 would be drawn at half size and fill only a
    // quarter of the copy.
    flat.setDevicePixelRatio(image.devicePixelRatio());
    flat.fill(Qt::white);
    QPainter p(&flat);
    p.drawImage(0, 0, image);
    p.end();
    return flat;
}

QImage LoadImageFile(const QString& path)
{
    QImageReader reader(path);
    // Applies the orientation stored in the file, so a photo taken sideways stands upright.
    reader.setAutoTransform(true);
    // A file that can't be read yields a null image, which passes through OnWhite and makes the
    // picture's Draw stop after the border.
    return OnWhite(reader.read());
}

} // namespace

void CDrawBox::Draw(int, const DrawContext& dc)
{
    DrawShape(dc, *this, false, DeviceRect(dc));
}

void CDrawEllipse::Draw(int, const DrawContext& dc)
{
    DrawShape(dc, *this, true, DeviceRect(dc));
}

void CDrawLine::Draw(int, const DrawContext& dc)
{
    double top, left, right, bottom;
    GetRect(top, left, right, bottom);
    // Converted as two points and not through DeviceRect: a line may run up or to the left, and
    // its ends must not lose the pixel that a rectangle's exclusive edges do.
    QPoint from(InchesToDevice(left, dc.dpi), InchesToDevice(top, dc.dpi));
    QPoint to(InchesToDevice(right, dc.dpi), InchesToDevice(bottom, dc.dpi));
    QPainter& painter = *dc.painter;
    painter.save();
    painter.setPen(GetBorder().pen(dc.dpi));
    painter.drawLine(from - dc.printableOrigin, to - dc.printableOrigin);
    painter.restore();
}

// --- pictures

void CDrawPicture::SetPictureFile(const QString& path)
{
    m_strPath = path;
    // An empty path clears the picture here, whereas CDrawPictureGDI ignores one and keeps the
    // image it has.
    m_Image = path.isEmpty() ? QImage() : LoadImageFile(path);
}

void CDrawPicture::Draw(int, const DrawContext& dc)
{
    const QRect device = DeviceRect(dc);
    DrawPictureBorder(dc, *this, device);
    if (m_Image.isNull())
        return;
    // One pixel stays free on each side for the border. The image is stretched to fill the rest,
    // whatever its proportions.
    const QRect inner = device.adjusted(1, 1, -1, -1);
    if (inner.isEmpty())
        return;
    QPainter& painter = *dc.painter;
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(inner, m_Image);
    painter.restore();
}

void CDrawPictureGDI::SetPictureFile(const QString& path)
{
    if (path.isEmpty())
        return;
    SetImage(LoadImageFile(path), path);
}

void CDrawPictureGDI::SetImage(const QImage& image, const QString& path)
{
    m_strPath = path;
    if (image.cacheKey() == m_Image.cacheKey() && !image.isNull())
        return; // the same picture again: the scaled copy still holds
    m_Image = OnWhite(image);
    // Draw compares only sizes, so a copy left from the previous picture would be drawn again if
    // the new one fitted the same target.
    m_Scaled = QImage();
}

// Largest size that keeps the proportions, centred across and set against the top. A 202 by 102
// rectangle leaves 200 by 100 inside; an image of 200 by 200 is scaled by 0.5 to 100 by 100 and
// starts 50 pixels in. An empty rectangle or image gives an empty result, on which Draw stops.
QRect CDrawPictureGDI::FitRect(const QRect& deviceRect, QSize imageSize)
{
    const QRect inner = deviceRect.adjusted(1, 1, -1, -1);
    if (inner.isEmpty() || imageSize.isEmpty())
        return QRect();
    const double scale = std::min(double(inner.width()) / imageSize.width(), double(inner.height()) / imageSize.height());
    const int w = std::max(1, static_cast<int>(imageSize.width() * scale));
    const int h = std::max(1, static_cast<int>(imageSize.height() * scale));
    return QRect(inner.left() + (inner.width() - w) / 2, inner.top(), w, h);
}

void CDrawPictureGDI::Draw(int, const DrawContext& dc)
{
    const QRect device = DeviceRect(dc);
    DrawPictureBorder(dc, *this, device);
    if (m_Image.isNull())
        return;
    const QRect target = FitRect(device, m_Image.size());
    if (target.isEmpty())
        return;
    QPainter& painter = *dc.painter;
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Only an image that shrinks in both directions goes through the scaled copy; otherwise the
    // painter fits the original to the target itself.
    if (target.width() < m_Image.width() && target.height() < m_Image.height()) {
        // Scaled once to the device size: the page output stays small and a preview that
        // repaints reuses it.
        if (m_Scaled.size() != target.size())
            m_Scaled = img::scaledSmoothly(m_Image, target.size());
        painter.drawImage(target.topLeft(), m_Scaled);
    } else {
        painter.drawImage(target, m_Image);
    }
    painter.restore();
}
