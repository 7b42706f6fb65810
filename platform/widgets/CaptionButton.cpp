#include "CaptionButton.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionToolButton>
#include <QStylePainter>

namespace kit {

CaptionButton::CaptionButton(Glyph glyph, QWidget* parent) : QToolButton(parent), m_glyph(glyph)
{
    setAutoRaise(true);
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::ArrowCursor);
    updateToolTip();
}

void CaptionButton::setGlyph(Glyph glyph)
{
    if (m_glyph == glyph)
        return;
    m_glyph = glyph;
    updateToolTip();
    update();
}

void CaptionButton::updateToolTip()
{
    switch (m_glyph) {
    case Glyph::Close:
        setToolTip(QStringLiteral("Fechar"));
        break;
    case Glyph::PinDown:
        setToolTip(QStringLiteral("Ocultar automaticamente"));
        break;
    case Glyph::PinUp:
        setToolTip(QStringLiteral("Fixar"));
        break;
    }
    setAccessibleName(toolTip());
}

QSize CaptionButton::sizeHint() const
{
    // Square, a little taller than the caption's text.
    const int side = qMax(16, fontMetrics().height() + 2);
    return {side, side};
}

void CaptionButton::paintEvent(QPaintEvent*)
{
    QStylePainter p(this);
    QStyleOptionToolButton opt;
    initStyleOption(&opt);
    opt.icon = QIcon();
    opt.text.clear();
    // The flat panel only when hovered, pressed or focused, like any auto-raised tool button.
    p.drawComplexControl(QStyle::CC_ToolButton, opt);
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = rect().adjusted(1, 1, -1, -1);
        p.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }

    const QColor ink = palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, foregroundRole());
    p.setRenderHint(QPainter::Antialiasing);
    // The glyph lives in a 10 x 10 box centred in the button.
    const qreal unit = qMax<qreal>(1.0, qMin(width(), height()) / 16.0);
    p.translate(width() / 2.0, height() / 2.0);
    p.scale(unit, unit);
    p.translate(-5, -5);
    QPen pen(ink, 1.4);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    switch (m_glyph) {
    case Glyph::Close:
        p.drawLine(QPointF(1.5, 1.5), QPointF(8.5, 8.5));
        p.drawLine(QPointF(8.5, 1.5), QPointF(1.5, 8.5));
        break;
    case Glyph::PinUp:
        // The same pin lying on its side: its needle points left.
        p.translate(5, 5);
        p.rotate(90);
        p.translate(-5, -5);
        [[fallthrough]];
    case Glyph::PinDown: {
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(3, 0.5, 4, 4.5));   // head
        p.drawLine(QPointF(1.5, 5), QPointF(8.5, 5)); // collar
        p.drawLine(QPointF(5, 5), QPointF(5, 9.5));   // needle
        break;
    }
    }
}

} // namespace kit
