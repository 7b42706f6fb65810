/*
 * Draws a link and opens its address, with the text alone as the active area. textRect is the
 * shared measure: paintEvent draws in it, and mouseReleaseEvent and the hover handling test
 * against it. A click on the text and the Return, Enter and Space keys meet in activate, which
 * reports the click, opens the address and marks the link visited if that succeeded.
 */
#include "widgets/HyperLink.h"

#include "framework/Launcher.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QUrl>

#include <cmath>

namespace kit {

namespace {
constexpr int kMargin = 2; // room for the focus frame
}

HyperLink::HyperLink(QWidget* parent) : HyperLink(QString(), parent) {}

HyperLink::HyperLink(const QString& text, QWidget* parent) : QWidget(parent), m_text(text)
{
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    // Qt sends the hover events that event() needs to switch the cursor because of this attribute.
    setAttribute(Qt::WA_Hover);
    // Maximum keeps a layout from stretching the link wider than its size hint.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

void HyperLink::SetURL(const QString& url)
{
    m_url = url;
    setToolTip(url);
    // The address is shown when there is no caption, so the size hint can change with it.
    updateGeometry();
    update();
}

void HyperLink::setText(const QString& text)
{
    m_text = text;
    updateGeometry();
    update();
}

QString HyperLink::text() const
{
    return m_text.isEmpty() ? m_url : m_text;
}

void HyperLink::SetVisited(bool visited)
{
    m_visited = visited;
    update();
}

namespace {
// The text's width, rounded up so that the whole text always fits it.
int textWidth(const QFont& font, const QString& text)
{
    // An advance of 40.2 gives 42: rounded up to 41, plus a spare pixel.
    return int(std::ceil(QFontMetricsF(font).horizontalAdvance(text))) + 1;
}
} // namespace

QSize HyperLink::sizeHint() const
{
    return QSize(textWidth(font(), text()) + 2 * kMargin, fontMetrics().height() + 2 * kMargin);
}

QRect HyperLink::textRect() const
{
    const QRect area = rect().adjusted(kMargin, kMargin, -kMargin, -kMargin);
    // In a widget narrower than its text the rectangle stops at the margins, and paintEvent
    // shortens the text to fit.
    const int width = std::min(area.width(), textWidth(font(), text()));
    return QStyle::alignedRect(layoutDirection(), Qt::AlignLeft | Qt::AlignVCenter,
                               QSize(width, fontMetrics().height()), area);
}

void HyperLink::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    QFont f = font();
    f.setUnderline(true);
    p.setFont(f);
    // The Active group serves inactive windows too, so the link's colour does not change as the
    // window loses the focus.
    const QPalette::ColorGroup group = isEnabled() ? QPalette::Active : QPalette::Disabled;
    p.setPen(palette().color(group, !isEnabled() ? QPalette::WindowText : (m_visited ? QPalette::LinkVisited : QPalette::Link)));
    const QRect r = textRect();
    p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               QFontMetrics(f).elidedText(text(), Qt::ElideRight, r.width()));
    if (hasFocus()) {
        QStyleOptionFocusRect opt;
        opt.initFrom(this);
        // With a margin of 2 the frame lies one pixel outside the text's rectangle.
        opt.rect = r.adjusted(-kMargin + 1, -kMargin + 1, kMargin - 1, kMargin - 1);
        opt.backgroundColor = palette().color(QPalette::Window);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &opt, &p, this);
    }
}

void HyperLink::activate()
{
    emit clicked();
    // The signal goes first, so an address set by a directly connected slot is the one opened. A
    // failed opening leaves the visited state as it was.
    if (!m_url.isEmpty() && fw::OpenUrl(QUrl::fromUserInput(m_url)))
        SetVisited(true);
}

void HyperLink::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && textRect().contains(event->position().toPoint()))
        activate();
    else
        QWidget::mouseReleaseEvent(event);
}

void HyperLink::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        activate();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void HyperLink::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        updateGeometry();
}

bool HyperLink::event(QEvent* event)
{
    // Only the text is the link: the hand shows over it alone.
    if (event->type() == QEvent::HoverMove) {
        const auto* hover = static_cast<QHoverEvent*>(event);
        setCursor(textRect().contains(hover->position().toPoint()) ? Qt::PointingHandCursor : Qt::ArrowCursor);
    }
    return QWidget::event(event);
}

} // namespace kit
