#include "PlotFrame.h"

#include "PlotLayer.h"

#include <QCategoryAxis>
#include <QChart>
#include <QTextLayout>
#include <QTextOption>
#include <QFontMetricsF>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QLegend>
#include <QLineSeries>
#include <QPainter>
#include <QPalette>

#include <algorithm>
#include <cmath>

namespace charts {
namespace {

QColor mix(const QColor& a, const QColor& b, double t)
{
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t), float(a.greenF() + (b.greenF() - a.greenF()) * t),
                            float(a.blueF() + (b.blueF() - a.blueF()) * t));
}

Look makeLook(const QColor& background, const QColor& text, const QFont& font)
{
    Look look;
    look.background = background;
    look.text = text;
    look.grid = mix(background, text, 0.13);
    look.axis = mix(background, text, 0.5);
    look.fontFamily = font.family();
    return look;
}

constexpr double kLabelPoints = 8;

} // namespace

Look Look::fromPalette(const QPalette& palette, const QFont& font)
{
    return makeLook(palette.color(QPalette::Base), palette.color(QPalette::Text), font);
}

Look Look::paper(const QFont& font)
{
    return makeLook(Qt::white, QColor(0x20, 0x20, 0x20), font);
}

QFont layoutFont(const QString& family, double pointSize, bool bold)
{
    QFont font(family);
    font.setPixelSize(std::max(1, int(std::lround(pointSize * 96.0 / 72.0))));
    font.setWeight(bold ? QFont::DemiBold : QFont::Normal);
    return font;
}

PlotFrame::PlotFrame(QGraphicsScene* scene)
    : m_scene(scene)
    , m_chart(new QChart)
    , m_bottom(new QCategoryAxis)
    , m_left(new QCategoryAxis)
{
    m_chart->setAnimationOptions(QChart::NoAnimation);
    m_chart->setBackgroundRoundness(0);
    m_chart->setDropShadowEnabled(false);
    m_chart->setMargins(QMargins(2, 2, 14, 2));
    m_chart->layout()->setContentsMargins(4, 4, 4, 4);
    m_chart->legend()->setAlignment(Qt::AlignBottom);
    m_chart->legend()->setVisible(false);
    for (QCategoryAxis* axis : {m_bottom, m_left}) {
        axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
        axis->setShadesVisible(false);
        axis->setMinorGridLineVisible(false);
    }
    m_chart->addAxis(m_bottom, Qt::AlignBottom);
    m_chart->addAxis(m_left, Qt::AlignLeft);
    m_scene->addItem(m_chart);
    m_layer = new PlotLayer(*this, m_chart);
    m_layer->setZValue(4); // over the grid and the axis lines, under the legend
}

PlotFrame::~PlotFrame()
{
    delete m_chart;
}

void PlotFrame::show(const ChartState& state, const Look& look, const QSizeF& size)
{
    m_state = state;
    m_look = look;
    m_size = size;
    rebuild();
}

void PlotFrame::resize(const QSizeF& size)
{
    if (size == m_size)
        return;
    m_size = size;
    rebuild();
}

QRectF PlotFrame::plotArea() const
{
    return m_chart->plotArea();
}

void PlotFrame::setupAxis(QCategoryAxis* axis, const Axis& state, const Range& range, double length, bool horizontal, bool whole)
{
    const QFont labels = layoutFont(m_look.fontFamily, kLabelPoints);
    axis->setLabelsFont(labels);
    axis->setLabelsColor(m_look.text);
    axis->setTitleFont(layoutFont(m_look.fontFamily, kLabelPoints, true));
    axis->setTitleBrush(m_look.text);
    // A hidden axis (all of them in 3-D, where the layer draws its own) keeps no title: Qt
    // would still place it.
    const QString title = axis->isVisible() ? state.title : QString();
    axis->setTitleText(title);
    axis->setTitleVisible(!title.isEmpty());
    axis->setLinePen(QPen(m_look.axis, 1));
    axis->setGridLinePen(QPen(m_look.grid, 1));
    axis->setGridLineVisible(m_state.axisStyle >= 1);

    // As many ticks as fit without their labels touching.
    const QFontMetricsF fm(labels);
    // Start dense and thin out until the labels fit (short whole numbers fit closer).
    int maxCount = std::max(2, int(length / (horizontal ? (whole ? 30 : 55) : 30)));
    Ticks ticks = niceTicks(range, maxCount, whole);
    while (horizontal && maxCount > 2) {
        double widest = 0;
        for (double v : ticks.values)
            widest = std::max(widest, fm.horizontalAdvance(tickText(v, ticks.decimals)));
        if ((widest + 14) * ticks.values.size() <= length)
            break;
        ticks = niceTicks(range, --maxCount, whole);
    }

    const QStringList old = axis->categoriesLabels();
    for (const QString& label : old)
        axis->remove(label);
    axis->setRange(range.min, range.max);
    // A category ends at each tick and carries its label there; the first starts just below
    // the range so a tick on the minimum is labelled too.
    axis->setStartValue(range.min - range.span() * 1e-6);
    QString previous;
    for (double v : ticks.values) {
        const QString text = tickText(v, ticks.decimals);
        if (text == previous)
            continue;
        axis->append(text, v);
        previous = text;
    }
}

namespace {

// A title in lines no wider than `width`, broken between words (inside a word only where the word
// alone is wider): the reason a chart is empty, given in its title, is read whole.
QStringList titleLines(const QString& text, const QFont& font, qreal width)
{
    if (text.isEmpty())
        return {};
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(std::max<qreal>(width, 1));
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines;
}

} // namespace

void PlotFrame::rebuild()
{
    const bool threeD = m_state.isThreeD();
    m_ranges = chartRanges(m_state);

    m_chart->setBackgroundBrush(m_look.background);
    m_chart->setBackgroundPen(Qt::NoPen);
    const QFont titleFont = layoutFont(m_look.fontFamily, m_state.titlePointSize, m_state.titleBold);
    // The chart's own title cuts what is wider than the chart: a long one goes on several lines.
    const QStringList titled = titleLines(m_state.titleVisible ? m_state.title : QString(), titleFont, m_size.width() - 24);
    if (titled.size() > 1) {
        QStringList escaped;
        for (const QString& line : titled)
            escaped << line.toHtmlEscaped();
        m_chart->setTitle(QStringLiteral("<div align=\"center\">%1</div>").arg(escaped.join(QStringLiteral("<br>"))));
    } else {
        m_chart->setTitle(titled.value(0));
    }
    m_chart->setTitleFont(titleFont);
    m_chart->setTitleBrush(m_look.text);
    m_chart->setPlotAreaBackgroundVisible(!threeD && m_state.axisStyle >= 2);
    m_chart->setPlotAreaBackgroundBrush(Qt::NoBrush);
    m_chart->setPlotAreaBackgroundPen(QPen(m_look.axis, 1));

    // The axes' lengths before the layout, from the texts around the plot.
    const QFontMetricsF labels(layoutFont(m_look.fontFamily, kLabelPoints));
    const QFontMetricsF titles(layoutFont(m_look.fontFamily, kLabelPoints, true));
    const QFontMetricsF header(m_chart->titleFont());
    double height = m_size.height() - 24 - labels.height();
    if (!titled.isEmpty())
        height -= header.height() * titled.size() + 8;
    if (!m_state.bottom.title.isEmpty())
        height -= titles.height() + 4;
    m_bottom->setVisible(!threeD && m_state.bottom.visible);
    m_left->setVisible(!threeD && m_state.left.visible);
    setupAxis(m_left, m_state.left, m_ranges.y, height, false, false);
    double widest = 0;
    for (const QString& label : m_left->categoriesLabels())
        widest = std::max(widest, labels.horizontalAdvance(label));
    double width = m_size.width() - 36 - widest;
    if (!m_state.left.title.isEmpty())
        width -= titles.height() + 4;
    // Bars standing at whole positions (one per variable) are labelled at whole positions only.
    bool whole = !m_state.series.isEmpty();
    for (const Series& s : m_state.series) {
        whole = whole && s.isColumn();
        for (int i = 0; whole && i < s.count(); ++i)
            whole = !std::isfinite(s.points[i].x()) || s.points[i].x() == std::round(s.points[i].x());
    }
    setupAxis(m_bottom, m_state.bottom, m_ranges.x, width, true, whole);
    // The last bottom label stands centred on the right end of the plot: the margin keeps its
    // right half ("100.000" under a chart of 100 000 rows) inside the chart.
    const QStringList bottomLabels = m_bottom->categoriesLabels();
    const double lastHalf = !threeD && !bottomLabels.isEmpty() ? labels.horizontalAdvance(bottomLabels.last()) / 2 : 0;
    m_chart->setMargins(QMargins(2, 2, std::max(14, int(std::ceil(lastHalf)) + 4), 2));

    // The legend lists each series through an empty stand-in carrying its name and colour.
    m_chart->removeAllSeries();
    if (m_state.legendVisible) {
        for (int i = 0; i < m_state.series.size(); ++i) {
            auto* entry = new QLineSeries;
            entry->setName(seriesName(i));
            entry->setPen(QPen(m_state.series[i].color, 2));
            entry->setBrush(m_state.series[i].color);
            m_chart->addSeries(entry);
        }
    }
    m_chart->legend()->setVisible(m_state.legendVisible);
    m_chart->legend()->setFont(layoutFont(m_look.fontFamily, kLabelPoints));
    m_chart->legend()->setLabelColor(m_look.text);

    m_chart->resize(m_size);
    m_chart->layout()->invalidate();
    m_chart->layout()->activate();
    m_layer->setBounds(QRectF(QPointF(0, 0), m_size));
    m_layer->update();
}

void PlotFrame::render(QPainter& painter, const QRectF& target)
{
    m_scene->render(&painter, target, QRectF(QPointF(0, 0), m_size), Qt::IgnoreAspectRatio);
}

} // namespace charts
