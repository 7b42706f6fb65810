/*
 * Turns header and footer format strings into left, centre and right texts, measures and draws
 * them as a band, and works out the page area inside the margins. FormatTexts() expands the codes
 * for one page; Draw() calls Measure() for the band's height and returns it. Lengths are in the
 * device's pixels, except the margins, which are hundredths of a millimetre.
 */
#include "ReportPrintOptions.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>

namespace kit {

namespace {

constexpr int kTextFlags = Qt::TextWordWrap | Qt::AlignTop;

} // namespace

// Codes are case-sensitive. For page 2 of 5, "&w&b&b&p/&P" gives the title on the left, an empty
// centre and "2/5" on the right. Inserted text is not scanned again, so an ampersand in the title
// prints as it is.
ReportPageHeaderFooter::Texts ReportPageHeaderFooter::FormatTexts(const QString& format, int page, int pages,
                                                                  const QString& title, const QDateTime& now)
{
    QString parts[3];
    int part = 0;
    const int n = int(format.size());
    for (int i = 0; i < n; ++i) {
        const QChar c = format[i];
        // An ampersand at the very end has no code after it and is printed.
        if (c != u'&' || i + 1 >= n) {
            parts[part] += c;
            continue;
        }
        const QChar code = format[++i];
        switch (code.unicode()) {
        case u'b':
            // A fourth part has no place of its own: it goes on in the right one.
            if (part < 2)
                ++part;
            break;
        case u'd': parts[part] += now.date().toString(QStringLiteral("dd/MM/yyyy")); break;
        case u't': parts[part] += now.time().toString(QStringLiteral("hh:mm")); break;
        case u'w': parts[part] += title; break;
        case u'p': parts[part] += QString::number(page); break;
        case u'P': parts[part] += QString::number(pages); break;
        case u'&': parts[part] += u'&'; break;
        default:
            // Not a code: printed as written.
            parts[part] += c;
            parts[part] += code;
            break;
        }
    }
    return Texts{parts[0], parts[1], parts[2]};
}

qreal ReportPageHeaderFooter::Measure(QPainter& painter, const Texts& texts, qreal width)
{
    return Measure(painter.font(), painter.device(), texts, width);
}

// Returns the height of the tallest of the three texts when wrapped to the width, or 0 when all
// are empty.
qreal ReportPageHeaderFooter::Measure(const QFont& font, QPaintDevice* device, const Texts& texts, qreal width)
{
    if (texts.left.isEmpty() && texts.centre.isEmpty() && texts.right.isEmpty())
        return 0;
    const QFontMetricsF fm(font, device);
    qreal h = 0;
    // The height is practically unlimited, so only the width limits the text.
    const QRectF band(0, 0, width, 1e6);
    for (const QString* t : {&texts.left, &texts.centre, &texts.right})
        if (!t->isEmpty())
            h = std::max(h, fm.boundingRect(band, kTextFlags, *t).height());
    return h;
}

qreal ReportPageHeaderFooter::Draw(QPainter& painter, const Texts& texts, const QRectF& rect, bool atTop)
{
    const qreal h = Measure(painter, texts, rect.width());
    if (h <= 0)
        return 0;
    // For a footer, the band hangs from the bottom edge: with a bottom of 1000 and a height of 40
    // it starts at 960. Each text may use the full width, as in the measuring.
    const QRectF band(rect.left(), atTop ? rect.top() : rect.bottom() - h, rect.width(), h);
    painter.drawText(band, kTextFlags | Qt::AlignLeft, texts.left);
    painter.drawText(band, kTextFlags | Qt::AlignHCenter, texts.centre);
    painter.drawText(band, kTextFlags | Qt::AlignRight, texts.right);
    return h;
}

// 10 mm on each side.
ReportPrintOptions::ReportPrintOptions() : m_rcMargins(1000, 1000, 1000, 1000) {}

QRectF ReportPrintOptions::GetUsableRect(const QPainter& painter, const QRectF& pageRect) const
{
    QPaintDevice* device = painter.device();
    if (!device)
        return pageRect;
    // Hundredths of a millimetre in device pixels.
    const qreal sx = device->logicalDpiX() / 2540.0;
    const qreal sy = device->logicalDpiY() / 2540.0;
    QRectF paper = pageRect;
    if (auto* printer = dynamic_cast<QPrinter*>(device)) {
        // The margins count from the paper's edges; outside full-page mode the painter starts at
        // the printable area.
        const QPageLayout layout = printer->pageLayout();
        const QRectF full = layout.fullRectPixels(printer->resolution());
        const QRectF paint = layout.paintRectPixels(printer->resolution());
        // If printing starts at pixel (100, 100) of the paper, the paper's corner lies at (-100,
        // -100) for the painter. For a device that is not a printer, pageRect itself counts as the
        // paper.
        paper = printer->fullPage() ? full : full.translated(-paint.topLeft());
    }
    QRectF usable = paper.adjusted(m_rcMargins.left() * sx, m_rcMargins.top() * sy, -m_rcMargins.right() * sx,
                                   -m_rcMargins.bottom() * sy);
    // A margin smaller than the printer's unprintable edge would reach outside the page, so the
    // result is cut to pageRect.
    usable = usable.intersected(pageRect);
    // Margins wider than the paper leave the printable area as it is rather than nothing.
    if (usable.width() < pageRect.width() / 4 || usable.height() < pageRect.height() / 4)
        return pageRect;
    return usable;
}

} // namespace kit
