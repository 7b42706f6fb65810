/*
 * Keeps the content of a chart in m_state and shows it through a frame that lays it out in a
 * graphics scene. The calls that edit the state end in changed(), which queues one refresh() for a
 * run of edits; refresh() then hands the state to the frame. Output takes another path: Draw()
 * lays m_state out afresh in a scene of its own, so a print or picture also holds edits the screen
 * does not show yet. Function series are filled by computeFunction() when their function or source
 * is set or checked, and do not follow later changes of the source by themselves. A series index
 * out of range leaves the state as it is.
 */
#include "Plotvia.h"

#include "PlotFrame.h"

#include "framework/FileDialog.h"
#include "framework/MessageBox.h"
#include "framework/ProgressDialog.h"
#include "platform/files/Reason.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QGraphicsScene>
#include <QHBoxLayout>
#include <QImage>
#include <QImageWriter>
#include <QMimeData>
#include <QPainter>
#include <QFile>
#include <QStyle>
#include <QSvgGenerator>
#include <QToolButton>

#include <cmath>

using charts::Series;

CPlotvia::CPlotvia(QWidget* parent)
    : QGraphicsView(parent)
    , m_scene(std::make_unique<QGraphicsScene>())
    , m_frame(std::make_unique<charts::PlotFrame>(m_scene.get()))
{
    setScene(m_scene.get());
    setFrameShape(QFrame::NoFrame);
    // A scroll bar would take room from the viewport, whose size is the layout size; the scene
    // rectangle is kept equal to the viewport, so there is nothing to scroll to.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setInteractive(false);
    setFocusPolicy(Qt::StrongFocus);
    m_frame->show(m_state, charts::Look::fromPalette(palette(), font()), viewport()->size());
}

// The strip is a child of the chart's parent, not of the chart, so it has to be deleted here. If
// the parent deleted it first, the QPointer is null and the delete does nothing.
CPlotvia::~CPlotvia()
{
    delete m_strip.data();
}

// May be called again: the chart moves to the new parent, but the strip is made only once, at the
// first call with a parent, and stays where it was made.
bool CPlotvia::Create(QWidget* parent, const QRect& rect, int id)
{
    setParent(parent);
    setObjectName(QString::number(id));
    setGeometry(rect);
    if (!m_strip && parent) {
        auto* strip = new QWidget(parent);
        strip->setObjectName(QStringLiteral("%1.strip").arg(id));
        auto* row = new QHBoxLayout(strip);
        row->setContentsMargins(4, 2, 4, 2);
        row->setSpacing(2);
        auto addButton = [&](const QString& text, const QString& tip, const QIcon& icon, auto slot) {
            auto* button = new QToolButton(strip);
            button->setText(text);
            button->setToolTip(tip);
            button->setIcon(icon);
            button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
            button->setAutoRaise(true);
            connect(button, &QToolButton::clicked, this, slot);
            row->addWidget(button);
        };
        addButton(QStringLiteral("Copiar"), QStringLiteral("Copia o gráfico para a área de transferência"),
                  QIcon::fromTheme(QStringLiteral("edit-copy"), style()->standardIcon(QStyle::SP_FileIcon)),
                  [this] { Export_CopyToClipboardMetafile(true); });
        addButton(QStringLiteral("Salvar imagem…"), QStringLiteral("Salva o gráfico como imagem PNG"),
                  QIcon::fromTheme(QStringLiteral("document-save-as"), style()->standardIcon(QStyle::SP_DialogSaveButton)),
                  [this] { saveAs(); });
        row->addStretch();
        strip->setGeometry(QRect());
        strip->show();
        m_strip = strip;
    }
    // setParent() hides a widget, so it has to be shown again.
    show();
    return true;
}

// The pointer leads into the list of series: it holds only until a series is added or the list is
// cleared, so look it up again after anything that may do so.
Series* CPlotvia::at(int series)
{
    return series >= 0 && series < m_state.series.size() ? &m_state.series[series] : nullptr;
}

const Series* CPlotvia::series(int index) const
{
    return index >= 0 && index < m_state.series.size() ? &m_state.series[index] : nullptr;
}

// ---- Series ----

int CPlotvia::AddSeries(int kind)
{
    if (!charts::isSeriesKind(kind))
        return -1;
    Series s;
    s.kind = charts::SeriesKind(kind);
    // Taken before the append, so the size is the new series' own index: the first one gets
    // automatic colour 0.
    s.color = charts::automaticColor(int(m_state.series.size()));
    if (s.isThreeD()) {
        s.pointer.halfWidth = 4;
        s.pointer.halfHeight = 4;
    }
    m_state.series.append(s);
    changed();
    return int(m_state.series.size()) - 1;
}

void CPlotvia::RemoveAllSeries()
{
    m_state.series.clear();
    changed();
}

void CPlotvia::Series_Clear(int series)
{
    if (Series* s = at(series)) {
        s->clear();
        changed();
    }
}

void CPlotvia::Series_AddXY(int series, double x, double y, const QString& label, fw::ColorRef color)
{
    Series_AddXYZ(series, x, y, 0, label, color);
}

void CPlotvia::FL_AddRealTime(int series, double x, double y, const QString& label, fw::ColorRef color)
{
    Series_AddXYZ(series, x, y, 0, label, color);
}

void CPlotvia::Series_AddXYZ(int series, double x, double y, double z, const QString& label, fw::ColorRef color)
{
    if (Series* s = at(series)) {
        s->append(x, y, z, label, color);
        changed();
    }
}

// The 0 for a missing point is also the number of black, so the result alone does not tell the two
// apart.
fw::ColorRef CPlotvia::Series_GetPointColor(int series, int point) const
{
    const Series* s = this->series(series);
    if (!s || point < 0 || point >= s->count())
        return 0;
    return fw::toColorRef(s->pointColor(point));
}

void CPlotvia::Series_SetColor(int series, fw::ColorRef color)
{
    if (Series* s = at(series)) {
        // AutoColor gives back the colour AddSeries chose for this index.
        s->color = color == AutoColor ? charts::automaticColor(series) : fw::fromColorRef(color);
        changed();
    }
}

void CPlotvia::Series_SetColorEachPoint(int series, bool each)
{
    if (Series* s = at(series)) {
        s->colorEachPoint = each;
        changed();
    }
}

void CPlotvia::FL_LinePen_SetWidth(int series, int width)
{
    if (Series* s = at(series)) {
        s->lineWidth = std::max(1, width);
        changed();
    }
}

void CPlotvia::Series_Marks(int series, bool visible, int style, bool transparent, int offset, int pointSize, int angle)
{
    if (Series* s = at(series)) {
        // The values fill the struct in the order of its fields; reordering the fields there would
        // mix up the numbers here without an error.
        s->marks = {visible, style, transparent, offset, pointSize, angle};
        changed();
    }
}

void CPlotvia::Series_Point_Pointer(int series, int style, int halfWidth, int halfHeight, bool visible, bool shadeOutline,
                                    fw::ColorRef outline, int outlineWidth)
{
    if (Series* s = at(series)) {
        s->pointer = {style, halfWidth, halfHeight, visible, shadeOutline, outline, outlineWidth};
        changed();
    }
}

// Sets five fields one by one and so keeps the outline colour and width, where
// Series_Point_Pointer replaces the whole pointer.
void CPlotvia::Series_Point3D_Pointer(int series, int style, int halfWidth, int halfHeight, bool visible, bool shadeOutline)
{
    if (Series* s = at(series)) {
        s->pointer.style = style;
        s->pointer.halfWidth = halfWidth;
        s->pointer.halfHeight = halfHeight;
        s->pointer.visible = visible;
        s->pointer.shadeOutline = shadeOutline;
        changed();
    }
}

// ---- Function series ----

bool CPlotvia::Series_SetFunction(int series, int kind, int period, double start, double step)
{
    // Replaces the points of the series with the computed ones. A trend whose source is not an
    // existing series comes out empty, and is filled once Series_SetDataSource names one. s is not
    // used after computeFunction(), since the owner's function may have changed the list.
    Series* s = at(series);
    if (!s || (kind != FunctionTrend && kind != FunctionCalculated))
        return false;
    s->function = charts::FunctionKind(kind);
    s->period = period;
    s->start = start;
    s->step = step;
    computeFunction(series);
    changed();
    return true;
}

bool CPlotvia::Series_SetDataSource(int series, const QString& source)
{
    Series* s = at(series);
    if (!s)
        return false;
    const int index = charts::seriesIndex(source);
    // Stored even when the name gives no index, which empties a trend. The result tells only
    // whether the name gave an index, not whether that series exists.
    s->source = index;
    computeFunction(series);
    changed();
    return index >= 0;
}

void CPlotvia::Series_CheckDataSource(int series)
{
    if (!at(series))
        return;
    computeFunction(series);
    changed();
}

// The index must exist: the callers check it with at(). The new points are gathered in a local
// list and replace the old ones only at the end, so the source is read and the owner's function is
// run before the series is touched.
void CPlotvia::computeFunction(int series)
{
    const Series& s = m_state.series[series];
    QList<QPointF> points;
    if (s.function == charts::FunctionKind::Trend) {
        // Least squares on deviations from the means (steadier than raw sums of squares).
        const Series* source = s.source != series ? this->series(s.source) : nullptr;
        // Null for a source that does not exist and for a trend set on itself; no points are
        // gathered then and the old line is cleared below.
        if (source) {
            double mx = 0, my = 0, lo = 0, hi = 0;
            int n = 0;
            for (const QPointF& p : source->points) {
                if (!std::isfinite(p.x()) || !std::isfinite(p.y()))
                    continue;
                // The first finite point sets both ends, so the starting 0 never counts as an x of
                // the data.
                lo = n == 0 ? p.x() : std::min(lo, p.x());
                hi = n == 0 ? p.x() : std::max(hi, p.x());
                mx += p.x();
                my += p.y();
                ++n;
            }
            if (n >= 2) {
                mx /= n;
                my /= n;
                double sxx = 0, sxy = 0;
                for (const QPointF& p : source->points) {
                    if (!std::isfinite(p.x()) || !std::isfinite(p.y()))
                        continue;
                    sxx += (p.x() - mx) * (p.x() - mx);
                    sxy += (p.x() - mx) * (p.y() - my);
                }
                // Zero when all x are equal: the line would be vertical and have no slope, so the
                // trend stays empty.
                if (sxx > 0) {
                    const double slope = sxy / sxx;
                    // Two points are enough for a straight line. For (1, 2), (2, 4), (3, 9) the
                    // means are 2 and 5, sxx is 2 and sxy is 7, so the slope is 3.5 and the line
                    // runs from (1, 1.5) to (3, 8.5).
                    points = {QPointF(lo, my + slope * (lo - mx)), QPointF(hi, my + slope * (hi - mx))};
                }
            }
        }
    } else if (s.function == charts::FunctionKind::Sampled) {
        const int period = s.period;
        const double start = s.start;
        const double step = s.step;
        // The owner may touch the chart while it answers, so nothing of it is held meanwhile.
        if (m_calculate) {
            // A copy, so that an owner who sets another function from inside the call does not
            // destroy the one that is running.
            const FunctionCalculate calculate = m_calculate;
            for (int k = 0; k < period; ++k) {
                // Each x is reckoned from the start rather than by adding the step again and
                // again, which would pile up rounding errors. A period of 0 or less gives no
                // points.
                const double x = start + k * step;
                points.append(QPointF(x, calculate(x)));
            }
        }
    } else {
        // A series without a function keeps the points added to it, since the clearing below is
        // not reached.
        return;
    }
    // Looked up again because the owner's function may have added or removed series; if the index
    // is gone, the points are dropped.
    if (Series* target = at(series)) {
        target->clear();
        for (const QPointF& p : points)
            target->append(p.x(), p.y(), 0, QString(), AutoColor);
    }
}

// ---- Axes, title, legend ----

void CPlotvia::Axis_Bottom(const QString& title, bool visible)
{
    m_state.bottom.title = title;
    m_state.bottom.visible = visible;
    changed();
}

void CPlotvia::Axis_Left(const QString& title, bool visible)
{
    m_state.left.title = title;
    m_state.left.visible = visible;
    changed();
}

void CPlotvia::Axis_Depth(const QString& title, bool visible)
{
    m_state.depth.title = title;
    m_state.depth.visible = visible;
    changed();
}

void CPlotvia::Axis_Bottom_SetAutomatic(bool automatic)
{
    // The fitted scale has to be read while the axis is still automatic; once the flag is off, the
    // stored min and max count as the caller's. An axis that is manual already keeps its scale.
    if (!automatic && m_state.bottom.automatic) {
        const charts::Range shown = bottomRange();
        m_state.bottom.min = shown.min;
        m_state.bottom.max = shown.max;
    }
    m_state.bottom.automatic = automatic;
    changed();
}

void CPlotvia::Axis_Left_SetAutomatic(bool automatic)
{
    if (!automatic && m_state.left.automatic) {
        const charts::Range shown = leftRange();
        m_state.left.min = shown.min;
        m_state.left.max = shown.max;
    }
    m_state.left.automatic = automatic;
    changed();
}

void CPlotvia::Axis_Bottom_SetMinMax(double min, double max)
{
    m_state.bottom.min = min;
    m_state.bottom.max = max;
    m_state.bottom.automatic = false;
    changed();
}

void CPlotvia::Axis_Left_SetMinMax(double min, double max)
{
    m_state.left.min = min;
    m_state.left.max = max;
    m_state.left.automatic = false;
    changed();
}

void CPlotvia::Axis_BL_SetStyle(int style)
{
    m_state.axisStyle = style;
    changed();
}

void CPlotvia::Axis_Aspect(int percent, int angle)
{
    m_state.aspectPercent = percent;
    m_state.aspectAngle = angle;
    changed();
}

void CPlotvia::Title_Header(const QString& text, bool bold, int pointSize, bool visible)
{
    m_state.title = text;
    m_state.titleBold = bold;
    m_state.titlePointSize = pointSize > 0 ? pointSize : 10;
    m_state.titleVisible = visible;
    changed();
}

void CPlotvia::Legend_SetVisible(bool visible)
{
    m_state.legendVisible = visible;
    changed();
}

// Worked out from m_state at each call, so with repainting off it can be ahead of the scale on
// screen.
charts::Range CPlotvia::bottomRange() const
{
    return charts::chartRanges(m_state).x;
}

charts::Range CPlotvia::leftRange() const
{
    return charts::chartRanges(m_state).y;
}

// ---- Repainting ----

void CPlotvia::changed()
{
    // One queued refresh is enough, because refresh() reads the state when it runs and not when it
    // was queued.
    if (!m_autoRepaint || m_refreshPending)
        return;
    // Changes made in one go show in one repaint.
    m_refreshPending = true;
    // With the chart as the context object, Qt drops the queued call if the chart is destroyed
    // first.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Both may have changed since the call was queued: a direct refresh() has already
            // shown the edits, or repainting was switched off. In the second case the flag stays
            // set until SetAutoRepaint(true) or Repaint() clears it through refresh().
            if (m_refreshPending && m_autoRepaint)
                refresh();
        },
        Qt::QueuedConnection);
}

void CPlotvia::SetAutoRepaint(bool on)
{
    m_autoRepaint = on;
    if (on)
        refresh();
}

void CPlotvia::Repaint()
{
    refresh();
}

void CPlotvia::refresh()
{
    m_refreshPending = false;
    m_frame->show(m_state, charts::Look::fromPalette(palette(), font()), viewport()->size());
    // Fixes the scene to the viewport, one unit per pixel from the top left corner; otherwise the
    // view would place itself by the bounds of the items.
    setSceneRect(QRectF(QPointF(0, 0), QSizeF(viewport()->size())));
    viewport()->update();
}

// Takes the state last published and not m_state, so a change of palette or font in the middle of
// a fill with repainting off does not bring out half the data.
void CPlotvia::relook()
{
    // Same content, the window's new looks.
    m_frame->show(m_frame->state(), charts::Look::fromPalette(palette(), font()), viewport()->size());
    viewport()->update();
}

void CPlotvia::resizeEvent(QResizeEvent* event)
{
    QGraphicsView::resizeEvent(event);
    m_frame->resize(viewport()->size());
    setSceneRect(QRectF(QPointF(0, 0), QSizeF(viewport()->size())));
}

void CPlotvia::changeEvent(QEvent* event)
{
    QGraphicsView::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        relook();
}

void CPlotvia::paintEvent(QPaintEvent* event)
{
    QGraphicsView::paintEvent(event);
    if (hasFocus()) {
        // The chart is a focus stop (copy acts on the focused chart): show it has the focus.
        QPainter p(viewport());
        QColor ring = palette().color(QPalette::Highlight);
        p.setPen(QPen(ring, 2));
        // The pen is 2 wide and centred on its line, so an inset of 1 keeps the whole stroke
        // inside: at a width of 300 the sides lie at 1 and 299 and cover 0 to 2 and 298 to 300.
        p.drawRect(QRectF(viewport()->rect()).adjusted(1, 1, -1, -1));
    }
}

// The focus ring is painted over the scene and is no item of it, so gaining or losing the focus
// has to ask for a repaint.
void CPlotvia::focusInEvent(QFocusEvent* event)
{
    QGraphicsView::focusInEvent(event);
    viewport()->update();
}

void CPlotvia::focusOutEvent(QFocusEvent* event)
{
    QGraphicsView::focusOutEvent(event);
    viewport()->update();
}

// ---- Output ----

void CPlotvia::Draw(QPainter& painter, const QRect& rect)
{
    if (rect.isEmpty())
        return;
    // Laid out in pixels of 96 dpi at the size the rectangle has on its device, then scaled in.
    const QRectF onDevice = painter.worldTransform().mapRect(QRectF(rect));
    const QPaintDevice* device = painter.device();
    const double dpiX = device && device->logicalDpiX() > 0 ? device->logicalDpiX() : 96;
    const double dpiY = device && device->logicalDpiY() > 0 ? device->logicalDpiY() : 96;
    // A rectangle of 4800 by 2400 device pixels at 600 dpi is 8 by 4 inches and is laid out as 768
    // by 384.
    const QSizeF layout(onDevice.width() * 96.0 / dpiX, onDevice.height() * 96.0 / dpiY);
    // A scene and frame of their own leave the layout on screen untouched; the scene is declared
    // first so that it outlives the frame.
    QGraphicsScene scene;
    charts::PlotFrame frame(&scene);
    frame.show(m_state, charts::Look::paper(font()), layout);
    painter.save();
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    frame.render(painter, QRectF(rect));
    painter.restore();
}

void CPlotvia::Printer_PrintPartialHandle(QPainter& painter, const QRect& deviceRect)
{
    painter.save();
    // Without the painter's transform, the logical rectangle Draw() expects is the device
    // rectangle.
    painter.resetTransform();
    Draw(painter, deviceRect);
    painter.restore();
}

QSize CPlotvia::pictureSize() const
{
    // A chart never laid out (made only to be saved) still gives a picture.
    return size().isEmpty() ? QSize(640, 400) : size();
}

QImage CPlotvia::toImage(const QSize& size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return image;
    // A new QImage has undefined pixels, so the background has to be filled before drawing.
    image.fill(Qt::white);
    QPainter painter(&image);
    Draw(painter, image.rect());
    return image;
}

bool CPlotvia::Export_CopyToClipboardBitmap()
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    const QImage image = toImage(pictureSize());
    if (!clipboard || image.isNull())
        return false;
    auto* data = new QMimeData;
    data->setImageData(image);
    clipboard->setMimeData(data);
    return true;
}

bool CPlotvia::Export_CopyToClipboardMetafile(bool withBitmap)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return false;
    const QSize size = pictureSize();
    QBuffer svg;
    svg.open(QIODevice::WriteOnly);
    {
        // The inner block ends the painter, and with it the SVG document, before svg.data() is
        // read; the painter is declared last so that it goes before the generator.
        QSvgGenerator generator;
        generator.setOutputDevice(&svg);
        generator.setSize(size);
        generator.setViewBox(QRect(QPoint(0, 0), size));
        // At 96 dpi Draw() lays the chart out at exactly the size given, as it scales by 96 over
        // the device's resolution.
        generator.setResolution(96);
        generator.setTitle(m_state.title);
        QPainter painter(&generator);
        Draw(painter, QRect(QPoint(0, 0), size));
    }
    auto* data = new QMimeData;
    data->setData(QStringLiteral("image/svg+xml"), svg.data());
    if (withBitmap)
        data->setImageData(toImage(size));
    // The clipboard takes ownership of the data, so it is not deleted here.
    clipboard->setMimeData(data);
    return true;
}

bool CPlotvia::SaveToBitmapFile(const QString& path, int* error)
{
    // error may be null, and it is written only on failure: a caller that reads it has to set it
    // beforehand.
    const auto fail = [error](int e) {
        if (error)
            *error = e;
        return false;
    };
    if (path.isEmpty())
        return fail(ENOENT);
    const QImage image = toImage(pictureSize());
    if (image.isNull())
        return fail(ENOMEM);
    // The picture is encoded in memory first, so a failed encoding never reaches the target file.
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!QImageWriter(&buffer, "png").write(image))
        return fail(ENOMEM);
    // Written aside, the window answering: "Cancelar" leaves the old file (ECANCELED).
    if (const int e = fw::writeBytesShown(QStringLiteral("Salvar gráfico"), path, png))
        return fail(e);
    return true;
}

void CPlotvia::saveAs()
{
    const QString path = fw::GetSaveFileName(QStringLiteral("Salvar gráfico"), QString(), QStringLiteral("Imagens PNG (*.png)"),
                                             QStringLiteral("png"));
    if (path.isEmpty())
        return;
    int erro = 0;
    // Giving up the write is the user's own choice and brings no message.
    if (!SaveToBitmapFile(path, &erro) && erro != ECANCELED)
        fw::MessageBox(QStringLiteral("Não foi possível salvar a imagem em \"%1\": %2.")
                           .arg(QDir::toNativeSeparators(path), QString::fromStdString(files::reasonOf(erro))),
                       QString(), fw::MB_OK | fw::MB_ICONEXCLAMATION);
}
