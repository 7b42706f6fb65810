#include "widgets/FieldNote.h"

#include <QEvent>
#include <QFocusEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QStyle>

#include <algorithm>

namespace kit {

namespace {

class FieldNote : public QFrame {
public:
    explicit FieldNote(QWidget* field)
        : QFrame(field, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus), m_field(field),
          m_window(field->window())
    {
        setObjectName(QStringLiteral("kit_field_note"));
        setAttribute(Qt::WA_ShowWithoutActivating);
        setFocusPolicy(Qt::NoFocus);
        setFrameShape(QFrame::Box);
        setBackgroundRole(QPalette::ToolTipBase);
        setForegroundRole(QPalette::ToolTipText);
        setAutoFillBackground(true);
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(8, 6, 10, 6);
        layout->setSpacing(8);
        auto* sign = new QLabel(this);
        const int side = style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, this);
        sign->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning, nullptr, this).pixmap(side, side));
        sign->setAlignment(Qt::AlignTop);
        m_text = new QLabel(this);
        m_text->setWordWrap(true);
        m_text->setForegroundRole(QPalette::ToolTipText);
        m_text->setTextFormat(Qt::PlainText);
        layout->addWidget(sign);
        layout->addWidget(m_text, 1);
        field->installEventFilter(this);
        if (m_window != field)
            m_window->installEventFilter(this);
    }

    void say(const QString& text)
    {
        m_text->setText(text);
        // As wide as the text, up to about fifty letters; longer texts wrap.
        const QFontMetrics fm(m_text->font());
        m_text->setFixedWidth(std::min(fm.horizontalAdvance(text) + 2, fm.averageCharWidth() * 50));
        adjustSize();
        place();
        show();
        raise();
    }

    QString text() const { return isVisible() ? m_text->text() : QString(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::FocusOut:
            // The field's own menu taking the keys leaves the note: the typing goes on after it.
            if (watched == m_field && static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
                hide();
            break;
        case QEvent::Hide:
        case QEvent::Move:
        case QEvent::WindowDeactivate:
            if (watched == m_window || watched == m_field)
                hide();
            break;
        default: break;
        }
        return false;
    }

    void mousePressEvent(QMouseEvent*) override { hide(); }

private:
    // Under the field, or over it where the screen ends below.
    void place()
    {
        QPoint at = m_field->mapToGlobal(QPoint(0, m_field->height() + 1));
        if (const QScreen* screen = m_field->screen()) {
            const QRect room = screen->availableGeometry();
            if (at.y() + height() > room.bottom())
                at.setY(m_field->mapToGlobal(QPoint(0, 0)).y() - height() - 1);
            at.setX(std::clamp(at.x(), room.left(), std::max(room.left(), room.right() - width())));
        }
        move(at);
    }

    QWidget* m_field;
    QPointer<QWidget> m_window;
    QLabel* m_text;
};

FieldNote* noteOf(const QWidget* field, bool make)
{
    if (!field)
        return nullptr;
    // Only a note has that name among the field's children.
    auto* note = static_cast<FieldNote*>(field->findChild<QFrame*>(QStringLiteral("kit_field_note"), Qt::FindDirectChildrenOnly));
    return note || !make ? note : new FieldNote(const_cast<QWidget*>(field));
}

} // namespace

void ShowFieldNote(QWidget* field, const QString& text)
{
    if (FieldNote* note = noteOf(field, true))
        note->say(text);
}

void HideFieldNote(QWidget* field)
{
    if (FieldNote* note = noteOf(field, false))
        note->hide();
}

QString FieldNoteText(const QWidget* field)
{
    const FieldNote* note = noteOf(field, false);
    return note ? note->text() : QString();
}

QWidget* FieldNoteWindow(const QWidget* field)
{
    FieldNote* note = noteOf(field, false);
    return note && note->isVisible() ? note : nullptr;
}

} // namespace kit
