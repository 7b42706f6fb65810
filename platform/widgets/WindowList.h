#pragma once
// The window list of a menu: one entry per open window of an MDI area ("&1 Title"), the
// active one checked; choosing an entry activates its window. The entries are rebuilt each time
// the menu opens, in place of a marker entry.

#include <QObject>
#include <QPointer>

#include <functional>

class QAction;
class QMdiArea;
class QMenu;

namespace kit {

class WindowList : public QObject {
    Q_OBJECT
public:
    // Adds the list at the end of the menu; the area is asked for each time the menu opens.
    WindowList(QMenu* menu, std::function<QMdiArea*()> area);

    // Rebuilds the entries now (the menu does it when it opens).
    void refresh();
    QList<QAction*> windowActions() const { return m_actions; }

private:
    QMenu* m_menu;
    std::function<QMdiArea*()> m_area;
    QAction* m_marker;
    QList<QAction*> m_actions;
};

} // namespace kit
