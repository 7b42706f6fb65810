#pragma once
// A page of A4 at 300 dpi that keeps the texts drawn on it instead of pixels: each text with
// the start of its baseline on the page (through the painter's transform) and its width, so
// that a test reads what a print run put where.

#include <QPaintDevice>
#include <QPaintEngine>
#include <QString>
#include <QStringList>
#include <QTextItem>
#include <QTransform>

#include <climits>
#include <vector>

namespace quoraltest {

class PageTextRecorder : public QPaintEngine {
public:
    PageTextRecorder() : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState& s) override
    {
        if (s.state() & QPaintEngine::DirtyTransform)
            transform = s.transform();
    }
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawPath(const QPainterPath&) override {}
    void drawTextItem(const QPointF& p, const QTextItem& ti) override { texts.push_back({transform.map(p), ti.text(), ti.width()}); }
    Type type() const override { return QPaintEngine::User; }

    struct Text {
        QPointF at; // the start of the baseline, on the page
        QString text;
        qreal width;
    };
    QTransform transform;
    std::vector<Text> texts;
};

class RecordedPage : public QPaintDevice {
public:
    QPaintEngine* paintEngine() const override { return &engine; }
    QStringList texts() const
    {
        QStringList out;
        for (const auto& t : engine.texts)
            out << t.text;
        return out;
    }
    mutable PageTextRecorder engine;

protected:
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth: return 2480;
        case PdmHeight: return 3508;
        case PdmWidthMM: return 210;
        case PdmHeightMM: return 297;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return 300;
        case PdmDepth: return 32;
        case PdmNumColors: return INT_MAX;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(QPaintDevice::devicePixelRatioFScale());
        default: return 0;
        }
    }
};

} // namespace quoraltest
