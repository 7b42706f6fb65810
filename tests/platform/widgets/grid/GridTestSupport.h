#pragma once
// Small helpers the grid tests share: keys and clicks on a view's cells, and a wait for the
// queued work (end of an edit, a deferred message) to run.

#include <QAbstractItemView>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QTest>

#include <ostream>

// Readable texts in the failure messages.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

#include "widgets/GridColumn.h"
#include "support/Prazo.h"

namespace kit {
inline void PrintTo(const CellId& cell, std::ostream* os)
{
    *os << "(" << cell.row << ", " << cell.column << ")";
}
inline void PrintTo(const CellRange& r, std::ostream* os)
{
    *os << "(" << r.top << ", " << r.left << ")-(" << r.bottom << ", " << r.right << ")";
}
} // namespace kit

namespace gridtest {

inline void settle()
{
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

// Runs the event loop until the condition holds or the bound of a hang passes; answers the
// condition.
template <class Condition>
bool waitUntil(Condition condition)
{
    return QTest::qWaitFor(condition, quoraltest::limiteMs(2000)) || condition();
}

inline void key(QWidget* target, Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QTest::keyClick(target, k, mods);
    settle();
}

// Types the text key by key (accented letters too, which QTest cannot map to keys).
inline void type(QWidget* target, const QString& text)
{
    for (const QChar ch : text) {
        const int k = ch.unicode() < 128 && ch.isLetterOrNumber() ? int(ch.toUpper().unicode()) : int(Qt::Key_unknown);
        QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier, QString(ch));
        QKeyEvent release(QEvent::KeyRelease, k, Qt::NoModifier, QString(ch));
        QWidget* receiver = QApplication::focusWidget() ? QApplication::focusWidget() : target;
        QApplication::sendEvent(receiver, &press);
        QApplication::sendEvent(receiver, &release);
    }
    settle();
}

// The widget that has the keyboard now (an open editor, or the view).
inline QWidget* focused(QWidget* fallback)
{
    QWidget* w = QApplication::focusWidget();
    return w ? w : fallback;
}

inline void clickHeader(QHeaderView* header, int section)
{
    const int x = header->sectionViewportPosition(section) + header->sectionSize(section) / 2;
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(x, 6));
    settle();
}

inline void clickCell(QAbstractItemView* view, const QModelIndex& index, QPoint offset = QPoint(-1, -1))
{
    const QRect r = view->visualRect(index);
    const QPoint at = offset.x() < 0 ? r.center() : r.topLeft() + offset;
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    settle();
}

} // namespace gridtest
