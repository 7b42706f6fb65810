/*
 * Paints a command button's current colour in the icon's place: as a bar over the icon, or as a
 * filled square when there is no icon. A colour set for an action goes to each colour button found
 * for it, and a button repaints only when its value differs.
 */
#include "ColorPopup.h"

#include "CommandBars.h"

#include <QPainter>

namespace kit {

ControlPopupColor::ControlPopupColor(QWidget* parent) : CommandBarButton(parent)
{
    setKind(ControlType::PopupColor);
}

void ControlPopupColor::setColor(fw::ColorRef color)
{
    if (m_color == color)
        return;
    m_color = color;
    update();
}

void ControlPopupColor::setColorOf(const QObject* action, fw::ColorRef color)
{
    for (ControlPopupColor* c : controlsOf<ControlPopupColor>(action))
        c->setColor(color);
}

void ControlPopupColor::paintIcon(QPainter* painter, const QRect& rect, bool enabled)
{
    QColor colour = fw::fromColorRef(m_color);
    if (!enabled)
        colour.setAlpha(90);
    if (icon().isNull()) {
        // Without a picture the whole square shows the colour.
        const QRect swatch = rect.adjusted(1, 1, -2, -2);
        painter->fillRect(swatch, colour);
        painter->setPen(palette().color(QPalette::Mid));
        painter->drawRect(swatch);
        return;
    }
    CommandBarButton::paintIcon(painter, rect, enabled);
    // The colour as a bar along the bottom of the icon.
    const int bar = qMax(3, rect.height() / 5);
    // bottom() is the last row inside the rectangle, hence the + 1: a 16-pixel icon gets a bar of
    // 3 rows, 13 to 15.
    painter->fillRect(QRect(rect.left(), rect.bottom() - bar + 1, rect.width(), bar), colour);
}

} // namespace kit
