#include "widgets/SheetTabs.h"

#include <QAction>
#include <QEvent>
#include <QHash>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

namespace kit {

namespace {

// The tab bar lays every tab out again at each insertion, measuring each: a workbook of thousands
// of sheets would cost seconds. A tab's size depends on its text alone here (no icons, no close
// buttons), so each text is measured once for the font and style in use.
class SheetTabBar : public QTabBar {
public:
    using QTabBar::QTabBar;

protected:
    QSize tabSizeHint(int index) const override
    {
        const QString text = tabText(index);
        auto it = m_sizes.constFind(text);
        if (it == m_sizes.constEnd())
            it = m_sizes.insert(text, QTabBar::tabSizeHint(index));
        return *it;
    }
    void changeEvent(QEvent* event) override
    {
        if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
            m_sizes.clear();
        QTabBar::changeEvent(event);
    }

private:
    mutable QHash<QString, QSize> m_sizes;
};

} // namespace

SheetTabs::SheetTabs(QWidget* parent) : QWidget(parent), m_stack(new QStackedWidget(this)), m_bar(new SheetTabBar(this))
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
    return window ? insert(index, text, window) : -1;
}

int SheetTabs::insert(int index, const QString& text, QWidget* window)
{
    const int at = index < 0 || index > GetItemCount() ? GetItemCount() : index;
    if (window)
        m_stack->addWidget(window);
    m_windows.insert(m_windows.begin() + at, window);
    // The first tab selects itself (and says so); a tab put before the selected one moves it.
    m_bar->insertTab(at, text);
    // A hidden tab bar does not tell the layout that its height changed: a control laid out
    // before its first tab would keep a bar 0 px high when shown.
    m_bar->updateGeometry();
    return at;
}

int SheetTabs::InsertItems(int index, const std::vector<std::pair<QString, QWidget*>>& items)
{
    std::vector<std::pair<QString, QWidget*>> taken;
    for (const auto& item : items)
        if (item.second)
            taken.push_back(item);
    return insertAll(index, taken);
}

int SheetTabs::InsertPendingItems(int index, const QStringList& texts)
{
    std::vector<std::pair<QString, QWidget*>> pending;
    pending.reserve(size_t(texts.size()));
    for (const QString& text : texts)
        pending.emplace_back(text, nullptr);
    return insertAll(index, pending);
}

int SheetTabs::insertAll(int index, const std::vector<std::pair<QString, QWidget*>>& items)
{
    // The bar lays every shown tab out again at each insertion (it looks for the tab under the
    // mouse), so n tabs put in one by one cost n² measurements. The new tabs stay hidden while
    // the others go in, each insertion laying out the tabs already shown alone, and are shown
    // together at the end. The first tab of an empty bar is shown at once: it is the current one.
    const int first = index < 0 || index > GetItemCount() ? GetItemCount() : index;
    int at = first;
    for (const auto& [text, window] : items) {
        insert(at, text, window);
        if (m_bar->currentIndex() != at)
            m_bar->setTabVisible(at, false);
        ++at;
    }
    for (int i = first; i < at; ++i)
        m_bar->setTabVisible(i, true);
    return first;
}

QWidget* SheetTabs::RemoveItem(int index)
{
    if (index < 0 || index >= GetItemCount())
        return nullptr;
    QWidget* w = m_windows[size_t(index)];
    m_windows.erase(m_windows.begin() + index);
    if (w)
        m_stack->removeWidget(w);
    m_bar->removeTab(index); // selects a neighbour and says so
    if (w) {
        w->hide();
        w->setParent(nullptr);
    }
    return w;
}

QWidget* SheetTabs::SetItemWindow(int index, QWidget* window)
{
    if (!window || index < 0 || index >= GetItemCount())
        return nullptr;
    QWidget* old = m_windows[size_t(index)];
    if (old == window)
        return nullptr;
    const bool shown = index == GetCurSel() || (old && m_stack->currentWidget() == old);
    m_stack->addWidget(window);
    m_windows[size_t(index)] = window;
    if (shown)
        m_stack->setCurrentWidget(window);
    if (!old)
        return nullptr;
    m_stack->removeWidget(old);
    old->hide();
    old->setParent(nullptr);
    return old;
}

void SheetTabs::DeleteAllItems()
{
    const QSignalBlocker block(m_bar);
    for (QWidget* w : m_windows) {
        if (!w)
            continue;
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
