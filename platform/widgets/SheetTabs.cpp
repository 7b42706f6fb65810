#include "widgets/SheetTabs.h"

#include <QAbstractButton>
#include <QAction>
#include <QEvent>
#include <QHash>
#include <QStackedWidget>
#include <QTimer>
#include <QStyleOptionTab>
#include <QStylePainter>
#include <QToolButton>
#include <QTabBar>
#include <QVBoxLayout>

namespace kit {

namespace {

// The tab bar lays every tab out again at each insertion, measuring each: a workbook of thousands
// of sheets would cost seconds. A tab's size depends on its text and, through a look's rules, on
// its place among the others, on whether it or a neighbour is selected, whether it is enabled and
// whether it has a picture: each text is measured once for each of these, for the font and style
// in use.
class SheetTabBar : public QTabBar {
public:
    using QTabBar::QTabBar;

protected:
    QSize tabSizeHint(int index) const override
    {
        const int n = count(), current = currentIndex();
        const char16_t place = n == 1 ? u'o' : index == 0 ? u'f' : index == n - 1 ? u'l' : u'm';
        const char16_t selection = index == current ? u's' : index + 1 == current ? u'n' : index - 1 == current ? u'p' : u'-';
        QString key = tabText(index);
        key += QChar(0x1f);
        key += QChar(place);
        key += QChar(selection);
        key += QChar(isTabEnabled(index) ? u'e' : u'd');
        key += QChar(tabIcon(index).isNull() ? u'-' : u'i');
        auto it = m_sizes.constFind(key);
        if (it == m_sizes.constEnd())
            it = m_sizes.insert(key, QTabBar::tabSizeHint(index));
        return *it;
    }
    void changeEvent(QEvent* event) override
    {
        if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
            m_sizes.clear();
        QTabBar::changeEvent(event);
    }
    // As the toolkit's bar paints, describing to the style only the tabs in view: the toolkit's
    // describes every tab at each painting, a workbook's thousand sheets too.
    void paintEvent(QPaintEvent* event) override
    {
        const int n = count();
        const QTabBar::Shape form = shape();
        const bool horizontal = form == RoundedNorth || form == RoundedSouth || form == TriangularNorth ||
                                form == TriangularSouth;
        if (n == 0 || !horizontal || isMovable()) {
            QTabBar::paintEvent(event);
            return;
        }
        QStyleOptionTabBarBase base;
        base.initFrom(this);
        base.shape = form;
        base.documentMode = documentMode();
        QStyleOptionTab overlapOption;
        overlapOption.shape = form;
        const int overlap = style()->pixelMetric(QStyle::PM_TabBarBaseOverlap, &overlapOption, this);
        if (parentWidget() && overlap > 0) {
            if (form == RoundedNorth || form == TriangularNorth)
                base.rect.setRect(0, height() - overlap, width(), overlap);
            else
                base.rect.setRect(0, 0, width(), overlap);
        }
        QStylePainter p(this);
        const int selected = currentIndex();
        // The tabs lie side by side: together they span from the first one to the last.
        base.tabBarRect = tabRect(0) | tabRect(n - 1);
        base.selectedTabRect = tabRect(selected);
        if (drawBase())
            p.drawPrimitive(QStyle::PE_FrameTabBarBase, base);

        // A tab as the bar describes it to the style, greyed when disabled.
        const auto describe = [this](int index) {
            QStyleOptionTab option;
            initStyleOption(&option, index);
            if (!(option.state & QStyle::State_Enabled))
                option.palette.setCurrentColorGroup(QPalette::Disabled);
            return option;
        };
        // Left to right, scrolled, as the bar compares its tabs with the room between its arrows.
        const auto logical = [this](const QRect& r) { return QStyle::visualRect(layoutDirection(), rect(), r); };
        const QToolButton* leftButton = findChild<QToolButton*>(QStringLiteral("ScrollLeftButton"), Qt::FindDirectChildrenOnly);
        const bool scrolling = leftButton && leftButton->isVisible();
        const QRect room = scrolling ? roomBetweenArrows() : rect();
        if (scrolling) {
            // The arrows may not fill their place: the tabs must not show through them.
            QStyleOption option;
            option.initFrom(this);
            QRegion arrows(style()->subElementRect(QStyle::SE_TabBarScrollLeftButton, &option, this));
            arrows |= style()->subElementRect(QStyle::SE_TabBarScrollRightButton, &option, this);
            p.setClipRegion(QRegion(rect()) - arrows);
        }
        int cutLeft = -1, cutRight = -1;
        for (int i = 0; i < n; ++i) {
            if (!isTabVisible(i))
                continue;
            const QRect shown = tabRect(i);
            const QRect r = logical(shown);
            if (r.left() < room.left())
                cutLeft = i;
            else if (r.right() > room.right())
                cutRight = i;
            if (i != selected && shown.right() >= 0 && shown.left() <= width())
                p.drawControl(QStyle::CE_TabBarTab, describe(i));
        }
        // The selected tab last, over its neighbours.
        if (selected >= 0)
            p.drawControl(QStyle::CE_TabBarTab, describe(selected));
        const auto tear = [&](int index, QStyle::SubElement where, QStyle::PrimitiveElement what) {
            QStyleOptionTab option = describe(index);
            option.rect = rect();
            option.rect = style()->subElementRect(where, &option, this);
            p.drawPrimitive(what, option);
        };
        if (scrolling && cutLeft >= 0)
            tear(cutLeft, QStyle::SE_TabBarTearIndicatorLeft, QStyle::PE_IndicatorTabTearLeft);
        if (scrolling && cutRight >= 0)
            tear(cutRight, QStyle::SE_TabBarTearIndicatorRight, QStyle::PE_IndicatorTabTearRight);
    }

private:
    // The room the bar leaves its tabs between its scroll arrows and tear marks, left to right,
    // as it works it out when it paints.
    QRect roomBetweenArrows() const
    {
        QStyleOptionTab option;
        initStyleOption(&option, currentIndex());
        option.rect = rect();
        QRect left = style()->subElementRect(QStyle::SE_TabBarScrollLeftButton, &option, this);
        QRect right = style()->subElementRect(QStyle::SE_TabBarScrollRightButton, &option, this);
        QRect tearLeft = style()->subElementRect(QStyle::SE_TabBarTearIndicatorLeft, &option, this);
        QRect tearRight = style()->subElementRect(QStyle::SE_TabBarTearIndicatorRight, &option, this);
        if (layoutDirection() == Qt::RightToLeft) {
            left = QStyle::visualRect(Qt::RightToLeft, rect(), left);
            right = QStyle::visualRect(Qt::RightToLeft, rect(), right);
            tearLeft = QStyle::visualRect(Qt::RightToLeft, rect(), tearLeft);
            tearRight = QStyle::visualRect(Qt::RightToLeft, rect(), tearRight);
        }
        int leftEdge, rightEdge;
        const bool leftOnLeft = left.x() < width() / 2, rightOnLeft = right.x() < width() / 2;
        if (leftOnLeft && rightOnLeft) {
            leftEdge = right.right() + 1;
            rightEdge = width();
        } else if (!leftOnLeft && !rightOnLeft) {
            leftEdge = 0;
            rightEdge = left.left();
        } else {
            leftEdge = left.right() + 1;
            rightEdge = right.left();
        }
        // Room is left for a tear mark on a side where the tabs go on past the edge.
        const QRect first = QStyle::visualRect(layoutDirection(), rect(), tabRect(0));
        const QRect last = QStyle::visualRect(layoutDirection(), rect(), tabRect(count() - 1));
        if (leftEdge != first.left() && !tearLeft.isNull())
            leftEdge = tearLeft.right() + 1;
        if (rightEdge != last.right() + 1 && !tearRight.isNull())
            rightEdge = tearRight.left();
        return QRect(leftEdge, 0, rightEdge - leftEdge, height());
    }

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
    // The user reaching the bar (keys, wheel, mouse, its scroll arrows) finds every tab on it.
    m_bar->installEventFilter(this);
    for (QObject* child : m_bar->children()) {
        if (child->isWidgetType())
            child->installEventFilter(this);
        if (auto* arrow = qobject_cast<QAbstractButton*>(child))
            connect(arrow, &QAbstractButton::pressed, this, [this] { fill(); });
    }
    m_filler = new QTimer(this);
    connect(m_filler, &QTimer::timeout, this, [this] {
        fill(kTabsAtOnce * 2);
        m_filler->setInterval(0);
    });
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

bool SheetTabs::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::ShortcutOverride:
    case QEvent::Wheel:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        fill();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

int SheetTabs::InsertItem(int index, const QString& text, QWidget* window)
{
    if (!window)
        return -1;
    fill();
    return insert(index, text, window);
}

int SheetTabs::insert(int index, const QString& text, QWidget* window)
{
    const int at = index < 0 || index > GetItemCount() ? GetItemCount() : index;
    if (window)
        m_stack->addWidget(window);
    m_windows.insert(m_windows.begin() + at, window);
    putOnBar(at, text);
    return at;
}

void SheetTabs::putOnBar(int at, const QString& text)
{
    // The first tab selects itself (and says so); a tab put before the selected one moves it.
    m_bar->insertTab(at, text);
    // A hidden tab bar does not tell the layout that its height changed: a control laid out
    // before its first tab would keep a bar 0 px high when shown.
    m_bar->updateGeometry();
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
    fill();
    const int first = index < 0 || index > GetItemCount() ? GetItemCount() : index;
    auto next = items.begin();
    // The first tab of an empty control selects itself and says so: who hears it finds that tab
    // alone, as when the tabs go in one by one.
    if (GetItemCount() == 0 && next != items.end()) {
        insert(0, next->first, next->second);
        ++next;
    }
    const int from = std::min(first + int(next - items.begin()), GetItemCount());
    // Still the bar lays all its tabs out at each one put in: a workbook's thousand sheets put at
    // the end go on the bar in parts once the first ones show, the window never waiting for them.
    const auto rest = size_t(items.end() - next);
    const size_t now = from == GetItemCount() ? std::min(rest, kTabsAtOnce) : rest;
    std::vector<std::pair<QString, QWidget*>> atOnce(next, next + std::ptrdiff_t(now));
    int at = from;
    for (const auto& [text, window] : atOnce) {
        if (window)
            m_stack->addWidget(window);
        m_windows.insert(m_windows.begin() + at, window);
        ++at;
    }
    putAllOnBar(from, atOnce);
    // The tabs on the bar come first, those still waiting for it after them.
    for (auto it = next + std::ptrdiff_t(now); it != items.end(); ++it) {
        if (it->second)
            m_stack->addWidget(it->second);
        m_windows.push_back(it->second);
        m_later << it->first;
    }
    if (!m_later.isEmpty() && !m_filler->isActive())
        m_filler->start(kFirstFill);
    return first;
}

void SheetTabs::putAllOnBar(int first, const std::vector<std::pair<QString, QWidget*>>& items)
{
    // The bar lays every shown tab out again at each insertion (it looks for the tab under the
    // mouse), so n tabs put in one by one cost n² measurements. The new tabs stay hidden while
    // the others go in, each insertion laying out the tabs already shown alone, and are shown
    // together at the end. The first tab of an empty bar is shown at once: it is the current one.
    int at = first;
    for (const auto& item : items) {
        putOnBar(at, item.first);
        if (m_bar->currentIndex() != at)
            m_bar->setTabVisible(at, false);
        ++at;
    }
    for (int i = first; i < at; ++i)
        m_bar->setTabVisible(i, true);
}

void SheetTabs::fill(qsizetype most)
{
    const qsizetype n = std::min(most, m_later.size());
    if (n <= 0)
        return;
    std::vector<std::pair<QString, QWidget*>> part;
    part.reserve(size_t(n));
    for (qsizetype i = 0; i < n; ++i)
        part.emplace_back(m_later[i], nullptr);
    m_later.remove(0, n);
    putAllOnBar(m_bar->count(), part);
    if (m_later.isEmpty())
        m_filler->stop();
}

QWidget* SheetTabs::RemoveItem(int index)
{
    if (index < 0 || index >= GetItemCount())
        return nullptr;
    fill();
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
    m_later.clear();
    m_filler->stop();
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
    return int(m_windows.size());
}

int SheetTabs::GetCurSel() const
{
    return m_bar->currentIndex();
}

void SheetTabs::SetCurSel(int index)
{
    if (index < -1 || index >= GetItemCount())
        return;
    if (index >= m_bar->count())
        fill();
    m_bar->setCurrentIndex(index);
}

QWidget* SheetTabs::GetItemWindow(int index) const
{
    return index >= 0 && index < int(m_windows.size()) ? m_windows[size_t(index)] : nullptr;
}

QString SheetTabs::GetItemText(int index) const
{
    const qsizetype later = qsizetype(index) - m_bar->count();
    return later >= 0 && later < m_later.size() ? m_later[later] : m_bar->tabText(index);
}

void SheetTabs::SetItemText(int index, const QString& text)
{
    const qsizetype later = qsizetype(index) - m_bar->count();
    if (later >= 0 && later < m_later.size())
        m_later[later] = text;
    else
        m_bar->setTabText(index, text);
}

int SheetTabs::FindItem(QWidget* window) const
{
    const auto it = std::find(m_windows.begin(), m_windows.end(), window);
    return it == m_windows.end() ? -1 : int(it - m_windows.begin());
}

} // namespace kit
