#pragma once
// The font of one control of a form, set once and changed later only in what each call asks:
// face, size in points, bold, italic, strike-out and underline. It also keeps a text and a
// background colour for the control; those stay with the style and are not applied, so the
// control keeps following the look.
//
//   kit::LabelStyle style;
//   style.Setup(label, textColor, backColor, QStringLiteral("Verdana"), 8.25f, true, true);
//
// A second Setup starts from the font the first left: bold false keeps a bold weight, the
// other flags follow the latest call. No font attribute at all leaves the control's font alone.

#include <QColor>
#include <QFont>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

namespace kit {

class LabelStyle {
public:
    LabelStyle() = default;

    // face empty: keep the face; size 0: keep the size.
    void Setup(QWidget* control, const QColor& text = QColor(), const QColor& background = QColor(Qt::white),
               const QString& face = QString(), float pointSize = 0, bool bold = false, bool italic = false,
               bool strikeOut = false, bool underline = false);

    QWidget* control() const { return m_control; }
    const QColor& textColor() const { return m_text; }
    const QColor& backgroundColor() const { return m_background; }
    // The font the style gives its control; empty until a Setup asked for one.
    const std::optional<QFont>& font() const { return m_font; }

private:
    QPointer<QWidget> m_control;
    std::optional<QFont> m_font;
    QColor m_text = QColor(Qt::black);
    QColor m_background = QColor(Qt::white);
};

} // namespace kit
