#pragma once
// What a column header really paints: the header is painted into a device that records the
// texts drawn (text, font and place) instead of pixels, and each section's caption is read back
// from the texts that fall in it. A caption that spills over its section, or whose end shows
// instead of its beginning, is found whatever font or style sheet the header was painted with.

#include <QAbstractItemModel>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QLineEdit>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QTextItem>

#include <algorithm>
#include <vector>

namespace quoraltest {

struct DrawnText {
    QString text;
    QRectF box;  // in the painted widget's coordinates
    QFont font;
};

class TextRecorder : public QPaintDevice {
public:
    explicit TextRecorder(QSize size) : m_size(size), m_engine(this) {}
    ~TextRecorder() override = default;

    QPaintEngine* paintEngine() const override { return &m_engine; }
    const std::vector<DrawnText>& texts() const { return m_texts; }

protected:
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth: return m_size.width();
        case PdmHeight: return m_size.height();
        case PdmWidthMM: return m_size.width() * 254 / 960;
        case PdmHeightMM: return m_size.height() * 254 / 960;
        case PdmNumColors: return 0x7fffffff;
        case PdmDepth: return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return 96;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
        default: return 0;
        }
    }

private:
    class Engine : public QPaintEngine {
    public:
        explicit Engine(TextRecorder* device) : QPaintEngine(QPaintEngine::AllFeatures), m_device(device) {}
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        Type type() const override { return QPaintEngine::User; }
        void updateState(const QPaintEngineState& state) override
        {
            if (state.state() & QPaintEngine::DirtyTransform)
                m_transform = state.transform();
        }
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {}
        void drawPath(const QPainterPath&) override {}
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
        void drawPolygon(const QPoint*, int, PolygonDrawMode) override {}
        void drawLines(const QLineF*, int) override {}
        void drawLines(const QLine*, int) override {}
        void drawRects(const QRectF*, int) override {}
        void drawRects(const QRect*, int) override {}
        void drawEllipse(const QRectF&) override {}
        void drawPoints(const QPointF*, int) override {}
        void drawTextItem(const QPointF& p, const QTextItem& item) override
        {
            const QFontMetricsF metrics(item.font());
            const QRectF box(p.x(), p.y() - metrics.ascent(), item.width(), metrics.height());
            m_device->m_texts.push_back({item.text(), m_transform.mapRect(box), item.font()});
        }

    private:
        TextRecorder* m_device;
        QTransform m_transform;
    };

    QSize m_size;
    mutable Engine m_engine;
    std::vector<DrawnText> m_texts;
};

// One section's caption as painted.
struct PaintedCaption {
    int section = -1;
    QString caption;  // what the model gives
    QString painted;  // what the header drew in the section
    QRectF box;       // the drawn text's extent
    QRect rect;       // the section's extent in the header
    QFont font;       // the font it was drawn in
};

// Paints the header and reads back the caption of every visible section with a caption.
inline std::vector<PaintedCaption> paintedCaptions(QHeaderView* header)
{
    std::vector<PaintedCaption> out;
    if (!header || !header->model() || !header->isVisible())
        return out;
    TextRecorder recorder(header->size());
    header->render(&recorder);
    // What a text box inside the header draws (a filter's prompt under the captions) is no caption.
    QList<QRect> editBoxes;
    for (QLineEdit* edit : header->findChildren<QLineEdit*>())
        if (edit->isVisible())
            editBoxes << QRect(edit->mapTo(header, QPoint(0, 0)), edit->size());
    const auto inEditBox = [&editBoxes](const QPoint& p) {
        return std::any_of(editBoxes.begin(), editBoxes.end(), [&p](const QRect& r) { return r.contains(p); });
    };
    for (int visual = 0; visual < header->count(); ++visual) {
        const int s = header->logicalIndex(visual);
        if (header->isSectionHidden(s) || header->sectionSize(s) <= 0)
            continue;
        const QString caption = header->model()->headerData(s, header->orientation(), Qt::DisplayRole).toString();
        if (caption.isEmpty())
            continue;
        const int x = header->sectionViewportPosition(s);
        const int offset = header->viewport()->x();
        PaintedCaption c{s, caption, QString(), QRectF(), QRect(x + offset, 0, header->sectionSize(s), header->height()),
                         QFont()};
        if (c.rect.right() < 0 || c.rect.left() >= header->width())
            continue;
        std::vector<DrawnText> in;
        for (const DrawnText& t : recorder.texts())
            if (c.rect.contains(t.box.center().toPoint()) && !inEditBox(t.box.center().toPoint()))
                in.push_back(t);
        std::sort(in.begin(), in.end(), [](const DrawnText& a, const DrawnText& b) { return a.box.x() < b.box.x(); });
        if (!in.empty())
            c.font = in.front().font;
        for (const DrawnText& t : in) {
            c.painted += t.text;
            c.box = c.box.isNull() ? t.box : c.box.united(t.box);
        }
        out.push_back(c);
    }
    return out;
}

// Why a painted caption is wrong, or empty when it is its caption, or its caption's beginning
// followed by "…", drawn inside its section.
inline QString captionFault(const PaintedCaption& c)
{
    const QString ellipsis(QChar(0x2026));
    const bool whole = c.painted == c.caption;
    const bool beginning = c.painted.endsWith(ellipsis) && c.caption.startsWith(c.painted.chopped(1))
                           && c.painted.size() - 1 < c.caption.size();
    if (!whole && !beginning)
        return QStringLiteral("\"%1\" painted as \"%2\"").arg(c.caption, c.painted);
    if (!c.painted.isEmpty() && (c.box.left() < c.rect.left() - 0.5 || c.box.right() > c.rect.left() + c.rect.width() + 0.5))
        return QStringLiteral("\"%1\" spills over its section: text %2..%3, section %4..%5")
            .arg(c.painted)
            .arg(c.box.left())
            .arg(c.box.right())
            .arg(c.rect.left())
            .arg(c.rect.left() + c.rect.width());
    return QString();
}

} // namespace quoraltest
