#include "widgets/SheetTabs.h"

#include <QAction>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

namespace kit {

SheetTabs::SheetTabs(QWidget* parent) : QWidget(parent), m_stack(new QStackedWidget(this)), m_bar(new QTabBar(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_stack, 1);
    layout->addWidget(m_bar);
    m_bar->setShape(QTabBar::TriangularSouth);
    m_bar->setDrawBase(true);
    m_bar->setExpanding(false);
    m_bar->setUsesScrollButtons(true);
    m_bar->setElideMode(Qt::ElideNone);
    m_bar->setDocumentMode(true);
    connect(m_bar, &QTabBar::currentChanged, this, [this](int index) {
        QWidget* w = GetItemWindow(index);
        if (w)
            m_stack->setCurrentWidget(w);
        emit currentChanged(index);
    });

    auto* previous = new QAction(this);
    previous->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_PageUp));
    previous->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(previous, &QAction::triggered, this, [this] {
        if (GetCurSel() > 0)
            SetCurSel(GetCurSel() - 1);
    });
    auto* next = new QAction(this);
    next->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_PageDown));
    next->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(next, &QAction::triggered, this, [this] {
        if (GetCurSel() + 1 < GetItemCount())
            SetCurSel(GetCurSel() + 1);
    });
    addAction(previous);
    addAction(next);
}

int SheetTabs::InsertItem(int index, const QString& text, QWidget* window)
{
    if (!window)
        return -1;
    const int at = index < 0 || index > GetItemCount() ? GetItemCount() : index;
    m_stack->addWidget(window);
    m_windows.insert(m_windows.begin() + at, window);
    // The first tab selects itself (and says so); a tab put before the selected one moves it.
    m_bar->insertTab(at, text);
    // A hidden tab bar does not tell the layout that its height changed: a control laid out
    // before its first tab would keep a bar 0 px high when shown.
    m_bar->updateGeometry();
    return at;
}

QWidget* SheetTabs::RemoveItem(int index)
{
    if (index < 0 || index >= GetItemCount())
        return nullptr;
    QWidget* w = m_windows[size_t(index)];
    m_windows.erase(m_windows.begin() + index);
    m_stack->removeWidget(w);
    m_bar->removeTab(index); // selects a neighbour and says so
    w->hide();
    w->setParent(nullptr);
    return w;
}

void SheetTabs::DeleteAllItems()
{
    const QSignalBlocker block(m_bar);
    for (QWidget* w : m_windows) {
        m_stack->removeWidget(w);
        w->hide();
        w->setParent(this);
    }
    m_windows.clear();
    while (m_bar->count() > 0)
        m_bar->removeTab(0);
    emit currentChanged(-1);
}

int SheetTabs::GetItemCount() const
{
    return m_bar->count();
}

int SheetTabs::GetCurSel() const
{
    return m_bar->currentIndex();
}

void SheetTabs::SetCurSel(int index)
{
    if (index >= -1 && index < GetItemCount())
        m_bar->setCurrentIndex(index);
}

QWidget* SheetTabs::GetItemWindow(int index) const
{
    return index >= 0 && index < int(m_windows.size()) ? m_windows[size_t(index)] : nullptr;
}

QString SheetTabs::GetItemText(int index) const
{
    return m_bar->tabText(index);
}

void SheetTabs::SetItemText(int index, const QString& text)
{
    m_bar->setTabText(index, text);
}

int SheetTabs::FindItem(QWidget* window) const
{
    const auto it = std::find(m_windows.begin(), m_windows.end(), window);
    return it == m_windows.end() ? -1 : int(it - m_windows.begin());
}

} // namespace kit
