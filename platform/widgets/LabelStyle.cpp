/*
 * Records a control's two colours and builds up one font over repeated calls, handing only that
 * font to the control.
 */
#include "widgets/LabelStyle.h"

namespace kit {

void LabelStyle::Setup(QWidget* control, const QColor& text, const QColor& background, const QString& face,
                       float pointSize, bool bold, bool italic, bool strikeOut, bool underline)
{
    m_control = control;
    m_text = text.isValid() ? text : QColor(Qt::black);
    m_background = background.isValid() ? background : QColor(Qt::white);
    if (!control)
        return;
    // The colours are already stored when this returns. With every font argument at its default,
    // an earlier italic or underline stays as it was.
    if (face.isEmpty() && pointSize == 0 && !bold && !italic && !strikeOut && !underline)
        return;
    // The first change starts from the control's own font; later ones from the style's.
    if (!m_font)
        m_font = control->font();
    if (!face.isEmpty())
        m_font->setFamily(face);
    if (pointSize > 0)
        m_font->setPointSizeF(pointSize);
    if (bold)
        m_font->setBold(true);
    m_font->setItalic(italic);
    m_font->setStrikeOut(strikeOut);
    m_font->setUnderline(underline);
    control->setFont(*m_font);
}

} // namespace kit
