/*
 * Shows a warning text next to a field in a tool-tip window that takes neither the focus nor the
 * mouse. The note is a direct child of its field and is found again by object name, so later texts
 * reuse it and Qt deletes it with the field. Showing it sets the text, fixes the size, picks a
 * place and starts watching the application for clicks. Filters on the field and its window, set
 * once at construction, hide it on focus loss, moves and deactivation. Hiding ends in hideEvent,
 * which stops the application-wide watch.
 */
#include "widgets/FieldNote.h"

#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMoveEvent>
#include <QPointer>
#include <QScreen>
#include <QStyle>

#include <algorithm>
#include <vector>

namespace kit {

namespace {

class FieldNote : public QFrame {
public:
    explicit FieldNote(QWidget* field)
        : QFrame(field, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus
                            | Qt::WindowTransparentForInput),
          m_field(field),
          m_window(field->window())
    {
        // noteOf searches for this exact name; if the two strings differ, a new note is made for
        // each text and none is found to hide.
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

    // The order matters: the fixed width lets adjustSize find the wrapped height, and place needs
    // that final size. Calling this on a note already showing moves it to suit the new text; Qt
    // does not register the same filter twice.
    void say(const QString& text)
    {
        m_text->setText(text);
        // As wide as the text, up to about fifty letters; longer texts wrap.
        const QFontMetrics fm(m_text->font());
        // With letters averaging 7 pixels the limit is 350: a text 200 wide gets 202, one 900 wide
        // gets 350 and wraps.
        m_text->setFixedWidth(std::min(fm.horizontalAdvance(text) + 2, fm.averageCharWidth() * 50));
        adjustSize();
        place();
        show();
        raise();
        qApp->installEventFilter(this);
    }

    QString text() const { return isVisible() ? m_text->text() : QString(); }

protected:
    // While the note shows, this sees the events of the whole application, so the cases about the
    // field and its window check watched first. It returns false throughout, so each event still
    // reaches its target.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::FocusOut:
            // The field's own menu taking the keys leaves the note: the typing goes on after it.
            if (watched == m_field && static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
                hide();
            break;
        case QEvent::Move:
            // A field laid out again where it stood (only its size changed) keeps its note.
            if (watched == m_field && static_cast<QMoveEvent*>(event)->pos() == static_cast<QMoveEvent*>(event)->oldPos())
                break;
            [[fallthrough]];
        case QEvent::Hide:
        case QEvent::WindowDeactivate:
            if (watched == m_window || watched == m_field)
                hide();
            break;
        case QEvent::MouseButtonPress:
        case QEvent::NonClientAreaMouseButtonPress:
            // Any click goes on to what it meant and takes the note away.
            hide();
            break;
        default: break;
        }
        return false;
    }

    // Qt calls this whichever way the note was hidden, so the costly application filter does not
    // outlive the showing.
    void hideEvent(QHideEvent* event) override
    {
        qApp->removeEventFilter(this);
        QFrame::hideEvent(event);
    }

private:
    // Under the field, above it, or beside it: where it hides the least of the window's
    // controls (the field itself counting double), within the screen.
    void place()
    {
        const QRect field(m_field->mapToGlobal(QPoint(0, 0)), m_field->size());
        const QSize size = this->size();
        // QRect::bottom() is the last row inside the field: with top 100 and height 20 it is 119,
        // so the note starts at 121 and row 120 stays free. A note 30 high placed above starts at
        // 69 and ends at 98, leaving row 99 free.
        const QPoint tries[] = {{field.left(), field.bottom() + 2},
                                {field.left(), field.top() - size.height() - 1},
                                {field.right() + 2, field.top()},
                                {field.left() - size.width() - 1, field.top()}};
        std::vector<QRect> controls{field, field};
        // Widgets that can take the focus count as controls. Containers around the field are left
        // out because they would add overlap at nearly any place, and parts inside the field
        // because its own rectangle covers them.
        for (const QWidget* w : m_window->findChildren<QWidget*>())
            if (w != m_field && w->isVisible() && w->window() == m_window && w->focusPolicy() != Qt::NoFocus
                && !w->isAncestorOf(m_field) && !m_field->isAncestorOf(w))
                controls.emplace_back(w->mapToGlobal(QPoint(0, 0)), w->size());
        const QScreen* screen = m_field->screen();
        QPoint best;
        qint64 least = -1;
        for (QPoint at : tries) {
            if (screen) {
                const QRect room = screen->availableGeometry();
                // The inner max keeps the upper bound from falling below the lower, which
                // std::clamp does not allow; a note wider than the screen starts at its left edge.
                // On a screen from 0 to 1919, a note 300 wide wanted at 1800 moves to 1619.
                at.setX(std::clamp(at.x(), room.left(), std::max(room.left(), room.right() - size.width())));
                at.setY(std::clamp(at.y(), room.top(), std::max(room.top(), room.bottom() - size.height())));
            }
            const QRect note(at, size);
            qint64 hidden = 0;
            for (const QRect& c : controls) {
                const QRect both = note.intersected(c);
                hidden += qint64(both.width()) * both.height();
            }
            // The strict comparison lets the earlier try win a tie, so the order of tries is the
            // order of preference.
            if (least < 0 || hidden < least) {
                least = hidden;
                best = at;
            }
        }
        move(best);
    }

    QWidget* m_field;
    QPointer<QWidget> m_window;
    QLabel* m_text;
};

// FieldNote has no Q_OBJECT, so findChild looks for a QFrame and the name alone justifies the
// cast. With make false a field without a note gives null.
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
