/*
 * Builds a ribbon: a row with tabs, quick-access bar, title and extra controls above a stack of
 * pages that hold groups of commands. The tab list, the tab bar and the page stack are filled in
 * step, and one index serves all three. A new tab and a change of font or style end in remeasure,
 * which gives every group the same content height and fixes the height of the pages. Picking a tab
 * only swaps the page and announces its id.
 */
#include "RibbonBar.h"

#include "CommandBarButton.h"
#include "CommandBarControls.h"
#include "CommandBars.h"
#include "KeyTip.h"
#include "Look.h"
#include "PopupMenu.h"
#include "QuickAccess.h"
#include "RibbonGroup.h"
#include "RibbonTab.h"
#include "ToolTip.h"

#include "framework/StringTable.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionTabWidgetFrame>
#include <QTabBar>
#include <QVBoxLayout>

#include <algorithm>

namespace kit {

namespace {

// The system button: the program's menu, drawn as a tab in the selection colour.
class SystemButton : public CommandBarButton {
public:
    using CommandBarButton::CommandBarButton;
    // Measures with the bold font that paintEvent draws with; the widget's own font could give too
    // little width.
    QSize sizeHint() const override
    {
        QFont bold = font();
        bold.setBold(true);
        const QFontMetrics fm(bold);
        return {fm.horizontalAdvance(caption()) + 28, fm.height() + 10};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const QPalette& pal = palette();
        QColor fill = pal.color(QPalette::Highlight);
        if (isDown() || (menu() && menu()->isVisible()))
            fill = fill.darker(120);
        else if (underMouse())
            fill = fill.lighter(112);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        // The rectangle reaches below the widget, so its lower rounded corners are cut off and the
        // shape stands on the row's edge like a tab.
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 2, -1, 3), 3, 3);
        QFont bold = font();
        bold.setBold(true);
        p.setFont(bold);
        p.setPen(pal.color(QPalette::HighlightedText));
        p.drawText(rect().adjusted(0, 2, 0, 0), Qt::AlignCenter, caption());
        if (hasFocus()) {
            QStyleOptionFocusRect focus;
            focus.initFrom(this);
            focus.rect = rect().adjusted(3, 4, -3, -2);
            style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &p, this);
        }
    }
};

// The window's title in the tab row: centred in the room between the tabs and the controls at
// the right, shortened with an ellipsis when that room is narrow.
class TitleLabel : public QWidget {
public:
    explicit TitleLabel(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("ribbonTitle"));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        // Clicks pass through to the tab row beneath.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    void setText(const QString& text)
    {
        if (text == m_text)
            return;
        m_text = text;
        // A repaint is enough, since the size hint does not depend on the text.
        update();
    }
    QString text() const { return m_text; }
    // A width of 0 keeps a long title from widening the ribbon; the title gets its room from the
    // row's stretch.
    QSize sizeHint() const override { return {0, fontMetrics().height() + 4}; }
    QSize minimumSizeHint() const override { return {0, 0}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(rect(), Qt::AlignCenter, fontMetrics().elidedText(m_text, Qt::ElideRight, width() - 8));
    }

private:
    QString m_text;
};

} // namespace

RibbonBar::RibbonBar(CommandBars* bars, QWidget* parent)
    : QWidget(parent),
      m_bars(bars),
      m_tabRow(new QWidget(this)),
      m_tabRowLayout(new QHBoxLayout(m_tabRow)),
      m_rightLayout(new QHBoxLayout),
      m_tabBar(new QTabBar(m_tabRow)),
      m_pages(new QStackedWidget(this)),
      m_quickAccess(new QuickAccessBar(bars, m_tabRow)),
      m_keyTips(new KeyTipManager(this)),
      m_title(new TitleLabel(m_tabRow))
{
    setObjectName(QStringLiteral("ribbon"));
    setAttribute(Qt::WA_StyledBackground);
    m_tabBar->setObjectName(QStringLiteral("ribbonTabs"));
    // The base line is left out because paintEvent draws the frame around the pages itself.
    m_tabBar->setDrawBase(false);
    m_tabBar->setExpanding(false);
    m_tabBar->setUsesScrollButtons(true);
    m_tabBar->setFocusPolicy(Qt::NoFocus);

    m_tabRowLayout->setContentsMargins(2, 2, 4, 0);
    m_tabRowLayout->setSpacing(2);
    m_tabRowLayout->addWidget(m_quickAccess, 0, Qt::AlignVCenter);
    m_tabRowLayout->addSpacing(8);
    m_tabRowLayout->addWidget(m_tabBar, 0, Qt::AlignBottom);
    // The title takes the free room of the row; hidden, the room stays empty.
    m_tabRowLayout->addWidget(m_title, 1);
    m_title->setVisible(false);
    m_tabRowLayout->addStretch(0);
    m_rightLayout->setSpacing(2);
    m_tabRowLayout->addLayout(m_rightLayout);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_tabRow);
    layout->addWidget(m_pages);
    m_pages->setContentsMargins(2, 2, 2, 3);

    // A new look's style sheet gives every control back the font it had when first polished.
    connect(Looks::instance(), &Looks::lookChanged, this, [this] {
        if (m_fontHeight > 0)
            applyFontHeight();
    });
    connect(m_tabBar, &QTabBar::currentChanged, this, [this](int index) {
        if (index < 0 || index >= int(m_tabs.size()))
            return;
        m_pages->setCurrentIndex(index);
        // resizeEvent fits only the open page, so a page that was hidden during a resize gets its
        // geometry here.
        if (QWidget* page = m_pages->currentWidget())
            page->setGeometry(m_pages->contentsRect());
        update();
        emit currentTabChanged(m_tabs[size_t(index)]->id());
    });
    if (bars)
        connect(m_quickAccess, &QuickAccessBar::customizeRequested, bars, &CommandBars::Customize);
    // Gives the ribbon its height even before it has a tab.
    remeasure();
}

RibbonBar::~RibbonBar() = default;

// The tab goes into m_tabs and the page stack before the tab bar, because QTabBar selects its
// first tab at once and the currentChanged handler then looks up that index. The three must stay
// in the same order. An empty caption is replaced by the command's own.
RibbonTab* RibbonBar::addTab(int id, const QString& caption)
{
    QString text = caption;
    if (text.isEmpty())
        text = commandText(id).caption;
    auto* tab = new RibbonTab(this, id, stripMnemonic(text));
    m_tabs.push_back(tab);
    m_pages->addWidget(tab);
    // The tab bar keeps the "&": Alt with the letter opens the tab.
    const int index = m_tabBar->addTab(text);
    m_tabBar->setTabData(index, id);
    groupsChanged();
    return tab;
}

RibbonTab* RibbonBar::addTab(const RibbonTabDef& def)
{
    RibbonTab* tab = addTab(def.id, def.caption);
    for (const RibbonGroupDef& g : def.groups)
        tab->addGroup(g);
    return tab;
}

void RibbonBar::addTabs(const std::vector<RibbonTabDef>& defs)
{
    for (const RibbonTabDef& s : defs)
        addTab(s);
}

RibbonTab* RibbonBar::tabAt(int index) const
{
    // The tab bar's index of -1 when it has no tabs ends as null here, so callers of currentTab()
    // have to test for it.
    return index >= 0 && index < tabCount() ? m_tabs[size_t(index)] : nullptr;
}

RibbonTab* RibbonBar::tab(int id) const
{
    for (RibbonTab* t : m_tabs)
        if (t->id() == id)
            return t;
    return nullptr;
}

RibbonTab* RibbonBar::currentTab() const
{
    return tabAt(m_tabBar->currentIndex());
}

void RibbonBar::setCurrentTab(RibbonTab* tab)
{
    // A tab that is not in this ribbon, null included, changes nothing, so setCurrentTab(int)
    // ignores an id it does not find.
    const auto it = std::find(m_tabs.begin(), m_tabs.end(), tab);
    if (it != m_tabs.end())
        m_tabBar->setCurrentIndex(int(it - m_tabs.begin()));
}

void RibbonBar::setCurrentTab(int id)
{
    setCurrentTab(tab(id));
}

CommandBarButton* RibbonBar::AddSystemButton(int id, const std::vector<MenuDef>& menu)
{
    // There is at most one system button: a new one replaces the old, and pointers to the old one
    // become invalid.
    delete m_systemButton;
    auto* button = new SystemButton(m_tabRow);
    const CommandText text = commandText(id);
    button->setCommand(id, nullptr, text.caption, text.prompt, commandBarIcon(id, m_bars));
    button->setKind(ControlType::PopupButton);
    auto* popup = new PopupMenu(m_bars, nullptr, button);
    popup->setLargeIcons(true);
    popup->addItems(menu);
    button->setMenu(popup);
    if (m_bars)
        m_bars->GetToolTipContext()->install(button);
    m_tabRowLayout->insertWidget(0, button, 0, Qt::AlignBottom);
    m_systemButton = button;
    return button;
}

CommandBarButton* RibbonBar::addTabRowPopup(int captionId, const std::vector<MenuDef>& menu)
{
    ControlDef def = popup(captionId, menu);
    def.style = ButtonStyle::Small;
    auto* button = qobject_cast<CommandBarButton*>(createControl(def, m_bars, nullptr, ControlPlace::ToolBar, m_tabRow));
    m_rightLayout->addWidget(button, 0, Qt::AlignVCenter);
    m_tabRowControls << button;
    return button;
}

CommandBarButton* RibbonBar::addTabRowButton(int id)
{
    ControlDef def = button(id);
    def.style = ButtonStyle::IconOnly;
    auto* b = qobject_cast<CommandBarButton*>(createControl(def, m_bars, nullptr, ControlPlace::ToolBar, m_tabRow));
    // Without icon and caption the button would be blank, so the style's help icon is used.
    if (b->icon().isNull() && b->caption().isEmpty())
        b->setIcon(style()->standardIcon(QStyle::SP_TitleBarContextHelpButton));
    m_rightLayout->addWidget(b, 0, Qt::AlignVCenter);
    m_tabRowControls << b;
    return b;
}

// Collects the command's controls in the order tabs, quick-access bar, tab row, so one id can give
// several widgets. The system button is not among them.
QList<QWidget*> RibbonBar::controls(int id) const
{
    QList<QWidget*> result;
    for (RibbonTab* t : m_tabs)
        for (RibbonGroup* g : t->groups())
            for (QWidget* w : g->controls())
                if (controlCommandId(w) == id)
                    result << w;
    for (CommandBarButton* b : m_quickAccess->buttons())
        if (b->commandId() == id)
            result << b;
    for (CommandBarButton* b : m_tabRowControls)
        if (b->commandId() == id)
            result << b;
    return result;
}

std::vector<int> RibbonBar::commandIds() const
{
    // Covers the tabs only and keeps the order of first appearance: tabs with 10, 11 and 11, 12
    // give 10, 11, 12.
    std::vector<int> ids;
    for (RibbonTab* t : m_tabs)
        for (int id : t->commandIds())
            if (std::find(ids.begin(), ids.end(), id) == ids.end())
                ids.push_back(id);
    return ids;
}

void RibbonBar::SetFontHeight(int pixels)
{
    // A height of 0, which negative values become too, means the inherited font.
    m_fontHeight = qMax(0, pixels);
    applyFontHeight();
}

void RibbonBar::applyFontHeight()
{
    QFont f;
    if (m_fontHeight > 0)
        f.setPixelSize(m_fontHeight);
    // Under a look's style sheet every control took its font once, when it was polished, and no
    // longer follows the bar's: give each the bar's own (controls made later take it from the bar).
    for (QWidget* w : findChildren<QWidget*>())
        w->setFont(f);
    // A font with nothing set inherits everything again.
    setFont(f);
    // Measured again with the controls' new fonts, whether or not the bar's own font changed.
    for (RibbonTab* t : m_tabs)
        for (RibbonGroup* g : t->groups())
            g->invalidateMeasure();
    remeasure();
}

// Belongs after the bar has been put into its window: the filter goes on the window of that
// moment, and a bar that is still its own window gets neither filter nor title text. A repeated
// call with the same value does nothing.
void RibbonBar::EnableFrameTheme(bool on)
{
    if (on == m_frameTheme)
        return;
    m_frameTheme = on;
    QWidget* site = window();
    if (on && site && site != this) {
        site->installEventFilter(this);
        static_cast<TitleLabel*>(m_title)->setText(site->windowTitle());
    } else if (site) {
        site->removeEventFilter(this);
    }
    m_title->setVisible(on);
}

QString RibbonBar::frameTitle() const
{
    return m_frameTheme ? static_cast<TitleLabel*>(m_title)->text() : QString();
}

void RibbonBar::SetGroupReduction(bool on)
{
    if (on == m_groupReduction)
        return;
    m_groupReduction = on;
    for (RibbonTab* t : m_tabs)
        t->relayout();
}

bool RibbonBar::eventFilter(QObject* watched, QEvent* event)
{
    // Qt sends this event after the title has changed, so windowTitle() already gives the new
    // text.
    if (event->type() == QEvent::WindowTitleChange && watched == window())
        static_cast<TitleLabel*>(m_title)->setText(window()->windowTitle());
    return QWidget::eventFilter(watched, event);
}

void RibbonBar::groupsChanged()
{
    remeasure();
}

// Goes over the groups of all tabs twice: first to find the tallest natural content, then to give
// that height to each group, so the ribbon does not jump when another tab opens. Contents of 60,
// 72 and 66 all become 72.
void RibbonBar::remeasure()
{
    // A call that comes in while the heights are being set returns at once, which keeps the
    // measuring from starting itself again.
    if (m_remeasuring)
        return;
    m_remeasuring = true;
    int content = 0;
    for (RibbonTab* t : m_tabs)
        for (RibbonGroup* g : t->groups())
            content = qMax(content, g->naturalContentHeight());
    // With no content to measure, a height is worked out from the font, so the ribbon is not flat.
    // For a font height and line spacing of 15 it is the larger of 68 and 72.
    if (content == 0) {
        const QFontMetrics fm = fontMetrics();
        content = qMax(3 * qMax(22, fm.height() + 6) + 2, 3 + 32 + 4 + 2 * fm.lineSpacing() + 3);
    }
    int height = 0;
    for (RibbonTab* t : m_tabs)
        for (RibbonGroup* g : t->groups()) {
            g->setContentHeight(content);
            height = qMax(height, g->heightFor(content));
        }
    // Without groups the same example gives 72 + 15 + 9 = 96, and with the margins of 2 and 3 the
    // pages become 101 high.
    if (height == 0)
        height = content + fontMetrics().height() + 9;
    const QMargins m = m_pages->contentsMargins();
    m_pages->setFixedHeight(height + m.top() + m.bottom());
    if (RibbonTab* t = currentTab()) {
        t->setGeometry(m_pages->contentsRect());
        t->relayout();
    }
    updateGeometry();
    m_remeasuring = false;
}

QSize RibbonBar::sizeHint() const
{
    int width = m_tabRow->sizeHint().width();
    // The 4 is the left and right margin of the pages, 2 each.
    if (RibbonTab* t = currentTab())
        width = qMax(width, t->sizeHint().width() + 4);
    // setFixedHeight in remeasure makes maximumHeight() the exact height of the pages.
    return {width, m_tabRow->sizeHint().height() + m_pages->maximumHeight()};
}

QSize RibbonBar::minimumSizeHint() const
{
    // The width does not depend on the tabs, so the ribbon can be made narrower than its groups
    // would like.
    return {200, m_tabRow->sizeHint().height() + m_pages->maximumHeight()};
}

void RibbonBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // The groups sit in the frame of the selected tab, as the style draws a tab widget's pane.
    QStyleOptionTabWidgetFrame frame;
    frame.initFrom(this);
    frame.rect = m_pages->geometry();
    frame.shape = QTabBar::RoundedNorth;
    frame.lineWidth = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
    // The tab bar's geometry is relative to the tab row, and tabRect is relative to the tab bar;
    // both are moved into the ribbon's coordinates for the style. With the row at 0, a tab at 40
    // in a bar that starts at 90 lies at 130.
    const QRect bar = m_tabBar->geometry().translated(m_tabRow->pos());
    frame.tabBarRect = bar;
    if (m_tabBar->currentIndex() >= 0)
        frame.selectedTabRect = m_tabBar->tabRect(m_tabBar->currentIndex()).translated(bar.topLeft());
    frame.tabBarSize = m_tabBar->size();
    style()->drawPrimitive(QStyle::PE_FrameTabWidget, &frame, &p, this);
}

void RibbonBar::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    switch (event->type()) {
    case QEvent::FontChange:
    case QEvent::StyleChange:
        // The groups' measures were taken with the old font or style, so they are dropped before
        // the heights are worked out again.
        for (RibbonTab* t : m_tabs)
            for (RibbonGroup* g : t->groups())
                g->invalidateMeasure();
        remeasure();
        break;
    case QEvent::PaletteChange:
        update();
        break;
    default:
        break;
    }
}

void RibbonBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The height of the pages does not depend on the ribbon's width, so fitting the open page is
    // enough.
    if (RibbonTab* t = currentTab())
        t->setGeometry(m_pages->contentsRect());
}

void RibbonBar::contextMenuEvent(QContextMenuEvent* event)
{
    // A command's control offers to join or leave the quick-access bar.
    int id = 0;
    // Climbs from the innermost widget under the mouse towards the ribbon until one carries a
    // command, since the click may land on a child of the control.
    for (QWidget* w = childAt(event->pos()); w && w != this; w = w->parentWidget()) {
        // Stopping here leaves id at 0, so the command of a widget further out is not offered in
        // its place.
        if (auto* b = qobject_cast<CommandBarButton*>(w); b && !b->commandAction())
            break; // a popup without a command of its own
        if ((id = controlCommandId(w)) != 0)
            break;
    }
    QMenu menu(this);
    if (id) {
        // Queued: the button asked about may be one the change deletes.
        QuickAccessBar* bar = m_quickAccess;
        if (m_quickAccess->contains(id))
            connect(menu.addAction(QStringLiteral("Remover da Barra de Ferramentas de Acesso Rápido")),
                    &QAction::triggered, bar, [bar, id] { bar->removeCommand(id); }, Qt::QueuedConnection);
        else
            connect(menu.addAction(QStringLiteral("Adicionar à Barra de Ferramentas de Acesso Rápido")),
                    &QAction::triggered, bar, [bar, id] { bar->addCommand(id); }, Qt::QueuedConnection);
        menu.addSeparator();
    }
    if (m_bars)
        connect(menu.addAction(QStringLiteral("Personalizar Barra de Ferramentas de Acesso Rápido...")),
                &QAction::triggered, m_bars, &CommandBars::Customize);
    // Happens when no command was hit and the ribbon has no command bars to customize.
    if (menu.actions().isEmpty())
        return;
    menu.exec(event->globalPos());
}

} // namespace kit
