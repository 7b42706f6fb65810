#pragma once
// When the typing in a number or date field ends, and how a refusal of it is told: alike for
// every field that judges its text whole.
//
//   void focusOutEvent(QFocusEvent* e) override { if (kit::FocusOutEndsTyping(this, e)) Commit(); ... }
//   kit::TellRefusal(QStringLiteral("A data 31/02/2025 não existe. ..."));

#include "framework/MessageBox.h"

#include <QApplication>
#include <QFocusEvent>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace kit {

// A field's own popup or menu taking the focus does not end its typing, nor does another window
// taking the keyboard (the typing goes on when it comes back: Alt+Tab, a message), nor its window
// going away (closed, cancelled). Any other move of the focus ends it, also a tab switched away
// from, which hides the field as the focus leaves it.
inline bool FocusOutEndsTyping(const QWidget* field, const QFocusEvent* event)
{
    return event->reason() != Qt::PopupFocusReason && event->reason() != Qt::ActiveWindowFocusReason
           && field->window()->isVisible();
}

// The name a refusal gives a field: its own when one is set, else the text of the label whose
// buddy the field is, without its mnemonic and its closing colon.
inline QString FieldName(const QWidget* field, const QString& own)
{
    QString name = own;
    if (name.isEmpty())
        for (const QLabel* l : field->window()->findChildren<QLabel*>())
            if (l->buddy() == field) {
                name = l->text();
                break;
            }
    name.remove(u'&');
    name = name.trimmed();
    while (name.endsWith(u':'))
        name.chop(1);
    return name.trimmed();
}

// Told once the focus has settled (a box shown while the focus moves would pull it back), and
// also when the field or its window is gone by then (an item editor closing as it is refused).
inline void TellRefusal(const QString& message)
{
    QTimer::singleShot(0, qApp, [message] { fw::AfxMessageBox(message, fw::MB_OK | fw::MB_ICONEXCLAMATION); });
}

// The same for a field's own refusal: until the user has read it, the field counts as refused
// (RefusalPending), so that the button whose click took the focus from it, and so refused it,
// starts nothing with the value that came back.
inline void TellRefusal(const QString& message, QWidget* field)
{
    static const char* const pending = "kitRefusalPending";
    field->setProperty(pending, true);
    QTimer::singleShot(0, qApp, [message, f = QPointer<QWidget>(field)] {
        fw::AfxMessageBox(message, fw::MB_OK | fw::MB_ICONEXCLAMATION);
        if (f)
            f->setProperty(pending, false);
    });
}

inline bool RefusalPending(const QWidget* field)
{
    return field->property("kitRefusalPending").toBool();
}

} // namespace kit
