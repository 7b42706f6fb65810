/*
 * Lays out one group of ribbon controls and switches it between an expanded panel and a single
 * button that opens the same panel in a popup. Controls and options feed a lazily computed plan of
 * rectangles; any change to content, font or height drops that plan, and the next size query or
 * layout pass rebuilds it. The panel and its controls exist once and move between the group and
 * the popup, so both views show the same widgets. Options must be set before controls are added,
 * since they decide how each control is created.
 */
#include "RibbonGroup.h"

#include "CommandBarButton.h"
#include "CommandBarControls.h"
#include "CommandBars.h"
#include "RibbonBar.h"
#include "RibbonTab.h"

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QStyleOption>
#include <QToolButton>

#include <algorithm>
#include <functional>

namespace kit {

namespace {

// The width a control takes in its row: its hint within the width it was fixed to (a combo of a
// given width), so the next control starts after it, not over it.
int placedWidth(const QWidget* w)
{
    // With a fixed width of 80 both bounds are 80, so a hint of 120 still gives 80; without one,
    // the default bounds let the hint through.
    return qBound(w->minimumWidth(), w->sizeHint().width(), w->maximumWidth());
}
constexpr int kMarginX = 4;
constexpr int kTop = 3;
constexpr int kColumnGap = 2;
constexpr int kClusterGap = 6;
constexpr int kSeparatorGap = 9;
constexpr int kCaptionGap = 2;

// Blends linearly from a (t = 0) to b (t = 1). Alpha is not carried over, so the result is opaque.
QColor mix(const QColor& a, const QColor& b, qreal t)
{
    return QColor::fromRgbF(a.redF() * (1 - t) + b.redF() * t, a.greenF() * (1 - t) + b.greenF() * t,
                            a.blueF() * (1 - t) + b.blueF() * t);
}

// Galleries are not covered here, although they also fill the full height; callers test for them
// separately.
bool isLarge(const QWidget* w)
{
    if (auto* b = qobject_cast<const CommandBarButton*>(w))
        return b->look() == CommandBarButton::Look::Large;
    return false;
}

// The option button beside a group's caption: a small corner arrow.
class LauncherButton : public QToolButton {
public:
    explicit LauncherButton(QWidget* parent) : QToolButton(parent)
    {
        setAutoRaise(true);
        setFocusPolicy(Qt::NoFocus);
        setFixedSize(15, 15);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        if (isEnabled() && (underMouse() || isDown())) {
            QStyleOptionToolButton opt;
            initStyleOption(&opt);
            // The conditional covers the whole right side: pressed gives sunken alone, otherwise
            // raised together with hover.
            opt.state |= isDown() ? QStyle::State_Sunken : QStyle::State_Raised | QStyle::State_MouseOver;
            style()->drawPrimitive(QStyle::PE_PanelButtonTool, &opt, &p, this);
        }
        const QColor c = palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText);
        p.setPen(c);
        // In the 15-pixel button this spans 3 to 10 both ways. The arrow starts at (5, 5), leaving
        // a gap to the corner at (3, 3).
        const QRect r = rect().adjusted(3, 3, -4, -4);
        // A corner with an arrow into it, the usual sign of "more options".
        p.drawLine(r.topLeft(), QPoint(r.left() + 3, r.top()));
        p.drawLine(r.topLeft(), QPoint(r.left(), r.top() + 3));
        p.drawLine(r.topLeft() + QPoint(2, 2), r.bottomRight());
        p.drawLine(r.bottomRight(), r.bottomRight() - QPoint(4, 0));
        p.drawLine(r.bottomRight(), r.bottomRight() - QPoint(0, 4));
    }
};

// The popup of a folded group; Esc closes it, Tab and the arrows move among its controls.
class GroupPopup : public QFrame {
public:
    std::function<void()> onHide;
    explicit GroupPopup(QWidget* parent) : QFrame(parent, Qt::Popup)
    {
        // The frame line is one pixel wide, which is why showPopup puts the panel at (1, 1) and
        // makes the popup two pixels larger than it.
        setFrameStyle(QFrame::Box | QFrame::Plain);
        setForegroundRole(QPalette::Mid);
        setBackgroundRole(QPalette::Window);
        setAutoFillBackground(true);
    }

protected:
    // Runs however the popup goes away, by Esc, a click outside or the group unfolding, so the
    // fold button is released in each case.
    void hideEvent(QHideEvent* event) override
    {
        QFrame::hideEvent(event);
        if (onHide)
            onHide();
    }
    void keyPressEvent(QKeyEvent* event) override
    {
        switch (event->key()) {
        case Qt::Key_Escape:
            close();
            return;
        case Qt::Key_Right:
        case Qt::Key_Down:
        case Qt::Key_Tab:
            focusNextPrevChild(true);
            return;
        case Qt::Key_Left:
        case Qt::Key_Up:
        case Qt::Key_Backtab:
            focusNextPrevChild(false);
            return;
        default:
            QFrame::keyPressEvent(event);
        }
    }
};

} // namespace

// The controls' surface: it draws the caption and the separators of the plan.
class RibbonGroup::Panel : public QWidget {
public:
    explicit Panel(RibbonGroup* group) : QWidget(group), m_group(group) {}
    // Copies handed over by applyPlan. Painting must not read the plan itself, because
    // invalidateMeasure may have dropped it by then.
    std::vector<int> separators;
    QRect captionRect;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const QPalette& pal = palette();
        p.setPen(pal.color(QPalette::Mid));
        for (int x : separators)
            p.drawLine(x, kTop + 2, x, captionRect.top() - 3);
        // The caption a little softer than the controls' texts.
        p.setPen(mix(pal.color(QPalette::WindowText), pal.color(QPalette::Window), 0.35));
        p.drawText(captionRect, Qt::AlignCenter,
                   fontMetrics().elidedText(m_group->caption(), Qt::ElideRight, captionRect.width()));
    }

private:
    RibbonGroup* m_group;
};

// The result of measure(). The rectangles run parallel to m_entries by index, so adding an entry
// has to discard the plan.
struct RibbonGroup::Plan {
    std::vector<QRect> rects; // per entry, in the panel
    std::vector<int> separators;
    int contentWidth = 0;     // controls' area with margins
    int width = 0;            // the group expanded
    int rowHeight = 0;
};

// The tab must already know its ribbon, since the command bars are fetched through it here. The
// fold button borrows the group's own id and caption for its icon and text.
RibbonGroup::RibbonGroup(RibbonTab* tab, int id, const QString& caption)
    : QWidget(tab), m_tab(tab), m_id(id), m_caption(caption), m_panel(new Panel(this)),
      m_foldButton(new CommandBarButton(this))
{
    setObjectName(QStringLiteral("group%1").arg(id));
    const CommandBars* bars = tab->ribbonBar()->commandBars();
    m_foldButton->setCommand(id, nullptr, caption, caption, commandBarIcon(id, bars));
    m_foldButton->setObjectName(QStringLiteral("fold%1").arg(id));
    m_foldButton->setLook(CommandBarButton::Look::Large);
    m_foldButton->setArrow(true);
    m_foldButton->hide();
    connect(m_foldButton, &CommandBarButton::popupRequested, this, &RibbonGroup::showPopup);
}

// Defaulted here, where Plan and Panel are complete types, so the held plan can be destroyed.
RibbonGroup::~RibbonGroup() = default;

void RibbonGroup::setOptions(unsigned options)
{
    // Controls already created keep the place they were created for; only their arrangement
    // follows the new options.
    m_options = options;
    invalidateMeasure();
}

void RibbonGroup::setOptionButton(int id)
{
    // The old button goes first, so a second call replaces it rather than stacking another one on
    // the panel.
    delete m_optionButton;
    m_optionButton = nullptr;
    if (!id)
        return;
    const CommandBars* bars = m_tab->ribbonBar()->commandBars();
    auto* button = new LauncherButton(m_panel);
    QAction* action = commandAction(id, bars, nullptr, button);
    button->setDefaultAction(action);
    button->setObjectName(QString::number(id));
    registerControl(action, button);
    if (bars)
        bars->GetToolTipContext()->install(button);
    m_optionButton = button;
    invalidateMeasure();
}

QWidget* RibbonGroup::addControl(const ControlDef& def)
{
    const CommandBars* bars = m_tab->ribbonBar()->commandBars();
    const ControlPlace place = m_options & GroupGrouped ? ControlPlace::RibbonGrouped : ControlPlace::RibbonGroup;
    QWidget* w = createControl(def, bars, nullptr, place, m_panel);
    if (!w)
        return nullptr;
    // The definition stays with the widget because measuring later needs its type, width and
    // begin-group flag. A control that could not be created leaves no entry.
    m_entries.push_back({w, def});
    setRibbonGroupOf(w, m_id);
    invalidateMeasure();
    return w;
}

QList<QWidget*> RibbonGroup::controls() const
{
    QList<QWidget*> list;
    for (const Entry& e : m_entries)
        list << e.widget;
    return list;
}

QWidget* RibbonGroup::control(int id) const
{
    for (const Entry& e : m_entries)
        if (controlCommandId(e.widget) == id)
            return e.widget;
    return nullptr;
}

// Gives each control's id followed by the commands directly in its popup. Zero ids are skipped,
// repeats are kept and nested menus are not entered.
std::vector<int> RibbonGroup::commandIds() const
{
    std::vector<int> ids;
    for (const Entry& e : m_entries) {
        if (e.def.id)
            ids.push_back(e.def.id);
        for (const MenuDef& m : e.def.popup)
            if (m.kind == MenuDef::Command && m.id)
                ids.push_back(m.id);
    }
    return ids;
}

// For changes that alter the controls' own sizes: both the plan and the cached natural height go,
// and the parent layout is told to ask again.
void RibbonGroup::invalidateMeasure()
{
    m_plan.reset();
    m_naturalHeight = -1;
    updateGeometry();
}

// The height this group would like, independent of the one imposed by setContentHeight. It is
// cached until invalidateMeasure sets it back to -1.
int RibbonGroup::naturalContentHeight() const
{
    if (m_naturalHeight >= 0)
        return m_naturalHeight;
    const QFontMetrics fm = fontMetrics();
    int row = qMax(22, fm.height() + 6);
    int large = 0;
    for (const Entry& e : m_entries) {
        const QSize hint = e.widget->sizeHint();
        if (isLarge(e.widget) || e.def.type == ControlType::Gallery)
            large = qMax(large, hint.height());
        else
            row = qMax(row, hint.height());
    }
    // Room for three rows of small controls, and for a large button with two caption lines.
    const int largeButton = 3 + 32 + 4 + 2 * fm.lineSpacing() + 3;
    // With a font height and line spacing of 16 and no taller hints, a row is 22, so three rows
    // need 68 and a large button 74; the result is 74.
    m_naturalHeight = std::max({3 * row + 2, large, largeButton});
    return m_naturalHeight;
}

void RibbonGroup::setContentHeight(int height)
{
    // Leaving early on an equal height avoids a needless layout request. The natural height stays
    // cached, as it does not depend on the imposed one.
    if (height == m_contentHeight)
        return;
    m_contentHeight = height;
    m_plan.reset();
    updateGeometry();
}

int RibbonGroup::heightFor(int contentHeight) const
{
    // For a content height of 74 and a font height of 16 this is 3 + 74 + 2 + 16 + 4 = 99.
    // applyPlan derives the caption's position from the same parts.
    return kTop + contentHeight + kCaptionGap + fontMetrics().height() + 4;
}

// Builds the plan only when none is cached, without moving any widget; applyPlan does that.
void RibbonGroup::measure() const
{
    if (m_plan)
        return;
    auto plan = std::make_unique<Plan>();
    const QFontMetrics fm = fontMetrics();
    const int content = m_contentHeight > 0 ? m_contentHeight : naturalContentHeight();
    // The same row rule as in naturalContentHeight. While the content is at least the natural
    // height, a third of it holds a row and small controls do not overlap.
    int row = qMax(22, fm.height() + 6);
    for (const Entry& e : m_entries)
        if (!isLarge(e.widget) && e.def.type != ControlType::Gallery)
            row = qMax(row, e.widget->sizeHint().height());
    plan->rowHeight = row;
    plan->rects.assign(m_entries.size(), QRect());
    int x = kMarginX;

    if (m_options & GroupGrouped) {
        // Clusters (each begun by a begin-group) on two rows, the rows balanced by width.
        std::vector<std::vector<size_t>> clusters;
        for (size_t i = 0; i < m_entries.size(); ++i) {
            // The first control opens a cluster even without begin-group, so back() is valid
            // below.
            if (clusters.empty() || m_entries[i].def.beginGroup)
                clusters.emplace_back();
            clusters.back().push_back(i);
        }
        std::vector<int> widths;
        int total = 0;
        for (const auto& c : clusters) {
            int w = 0;
            for (size_t i : c)
                w += placedWidth(m_entries[i].widget) + 1;
            // Each control adds a one-pixel gap after itself; the last one's is taken off again.
            widths.push_back(w - 1);
            total += w - 1;
        }
        // Raising the count to at least 1 keeps the unsigned subtraction from wrapping when the
        // group is empty.
        total += kClusterGap * int(qMax<size_t>(1, clusters.size()) - 1);
        const int rows = clusters.size() > 1 ? 2 : 1;
        const int target = total / rows;
        const int slot = content / rows;
        int rowIndex = 0;
        int rowX = 0;
        int widest = 0;
        for (size_t c = 0; c < clusters.size(); ++c) {
            if (rowX > 0)
                rowX += kClusterGap;
            const int y = kTop + rowIndex * slot + (slot - row) / 2;
            for (size_t i : clusters[c]) {
                const int w = placedWidth(m_entries[i].widget);
                plan->rects[i] = QRect(kMarginX + rowX, y, w, row);
                rowX += w + 1;
            }
            rowX -= 1;
            widest = qMax(widest, rowX);
            // A cluster is never split; the row changes after the one that reaches half the total.
            // Widths 50, 40 and 60 total 162 with gaps, so the target is 81: the first two fill 96
            // and the third goes below.
            if (rowX >= target && rowIndex < rows - 1) {
                ++rowIndex;
                rowX = 0;
            }
        }
        x = kMarginX + widest + kColumnGap;
    } else {
        // Columns: a large control alone, small ones three to a column.
        const int slot = content / 3;
        std::vector<size_t> column;
        bool placed = false;
        auto flush = [&] {
            if (column.empty())
                return;
            int width = 0;
            for (size_t i : column)
                width = qMax(width, placedWidth(m_entries[i].widget));
            const int n = int(column.size());
            // Two controls in a content height of 74 have slots of 24, so centring starts them (74
            // - 48) / 2 = 13 pixels lower.
            const int start = (m_options & GroupCentered) ? (content - n * slot) / 2 : 0;
            for (int k = 0; k < n; ++k) {
                const size_t i = column[size_t(k)];
                const int w = placedWidth(m_entries[i].widget);
                plan->rects[i] = QRect(x, kTop + start + k * slot + (slot - row) / 2, w, row);
            }
            x += width + kColumnGap;
            column.clear();
        };
        for (size_t i = 0; i < m_entries.size(); ++i) {
            const Entry& e = m_entries[i];
            // A begin-group on the very first control draws no separator. The pending column is
            // flushed first so that x lies beyond it.
            if (e.def.beginGroup && placed) {
                flush();
                // x already includes the column gap. If x is 60, the last column ended at 58, the
                // line falls at 63 and the next control starts at 69, so the line is about midway.
                plan->separators.push_back(x + kSeparatorGap / 2 - kColumnGap / 2);
                x += kSeparatorGap;
            }
            placed = true;
            if (isLarge(e.widget) || e.def.type == ControlType::Gallery) {
                // Small controls still waiting must be placed first, or the large one would take
                // their position and break the order.
                flush();
                const QSize hint = e.widget->sizeHint();
                const int w = e.def.type == ControlType::Gallery && e.def.width > 0 ? e.def.width : hint.width();
                plan->rects[i] = QRect(x, kTop, w, content);
                x += w + kColumnGap;
                continue;
            }
            column.push_back(i);
            if (column.size() == 3)
                flush();
        }
        // Places a last column of fewer than three controls.
        flush();
    }
    // Swaps the trailing column gap for the right margin. An empty group has x = 4, which would
    // give 6, so the two margins set the minimum of 8.
    plan->contentWidth = qMax(2 * kMarginX, x - kColumnGap + kMarginX);
    // The option button's 17 pixels count on both sides to match the caption rectangle in
    // applyPlan: a 40-pixel text needs 54, or 88 with the button.
    const int captionWidth = fm.horizontalAdvance(m_caption) + 14 + (m_optionButton ? 2 * 17 : 0);
    plan->width = qMax(plan->contentWidth, captionWidth);
    // A caption wider than the controls centres them.
    const int shift = (plan->width - plan->contentWidth) / 2;
    if (shift > 0) {
        for (QRect& r : plan->rects)
            if (!r.isNull())
                r.translate(shift, 0);
        for (int& s : plan->separators)
            s += shift;
    }
    m_plan = std::move(plan);
}

int RibbonGroup::expandedWidth() const
{
    measure();
    return m_plan->width;
}

int RibbonGroup::collapsedWidth() const
{
    // The two extra pixels are the one-pixel border that resizeEvent leaves on each side of the
    // button.
    return m_foldButton->sizeHint().width() + 2;
}

QSize RibbonGroup::sizeHint() const
{
    const int content = m_contentHeight > 0 ? m_contentHeight : naturalContentHeight();
    // Only the width depends on folding; the height is the same in both states.
    return {m_collapsed ? collapsedWidth() : expandedWidth(), heightFor(content)};
}

// Works wherever the panel currently lives, since it sizes the panel from the plan and not from
// the group's own width.
void RibbonGroup::applyPlan()
{
    measure();
    const int content = m_contentHeight > 0 ? m_contentHeight : naturalContentHeight();
    const int height = heightFor(content);
    m_panel->resize(m_plan->width, height);
    for (size_t i = 0; i < m_entries.size(); ++i)
        m_entries[i].widget->setGeometry(m_plan->rects[i]);
    m_panel->separators = m_plan->separators;
    const int captionTop = kTop + content + kCaptionGap;
    // With an option button the caption keeps its room on both sides, so it stays centred.
    const int reserve = m_optionButton ? 17 : 0;
    // With a width of 120 and an option button the caption runs 82 pixels from x = 19, leaving 19
    // free on either side.
    m_panel->captionRect = QRect(2 + reserve, captionTop, m_plan->width - 4 - 2 * reserve, height - captionTop - 1);
    moveOptionButton();
    m_panel->update();
}

// Relies on the panel's size and caption rectangle, so applyPlan calls it after setting both.
void RibbonGroup::moveOptionButton()
{
    if (!m_optionButton)
        return;
    const QRect caption = m_panel->captionRect;
    m_optionButton->move(m_panel->width() - m_optionButton->width() - 2,
                         caption.top() + (caption.height() - m_optionButton->height()) / 2);
}

void RibbonGroup::setCollapsed(bool collapsed)
{
    if (collapsed == m_collapsed)
        return;
    m_collapsed = collapsed;
    if (collapsed) {
        m_panel->hide();
        m_foldButton->show();
    } else {
        // The popup has to close before its panel is taken away. Changing the parent hides the
        // panel, hence the show() below.
        if (m_popup)
            m_popup->hide();
        if (m_panel->parentWidget() != this) {
            m_panel->setParent(this);
            m_panel->move(0, 0);
        }
        // Undoes the focus policy set by showPopup, so buttons on the ribbon do not take the focus
        // when clicked. Other kinds of controls keep their own policy.
        for (const Entry& e : m_entries)
            if (auto* b = qobject_cast<QAbstractButton*>(e.widget))
                b->setFocusPolicy(Qt::NoFocus);
        m_foldButton->hide();
        m_panel->show();
    }
    updateGeometry();
}

void RibbonGroup::showPopup()
{
    if (!m_collapsed)
        return;
    if (!m_popup) {
        auto* popup = new GroupPopup(this);
        // Guards the callback: the pointer turns null if the button is deleted before the popup
        // hides.
        QPointer<CommandBarButton> button(m_foldButton);
        popup->onHide = [button] {
            if (button)
                button->setDown(false);
        };
        m_popup = popup;
    }
    // The panel stays in the popup after it closes and returns only when the group unfolds, so
    // reopening skips this step.
    if (m_panel->parentWidget() != m_popup) {
        m_panel->setParent(m_popup);
        m_panel->move(1, 1);
    }
    // Needed here because resizeEvent arranges only the fold button while the group is folded.
    applyPlan();
    // In the popup the controls take the focus by keyboard (buttons and check boxes alike).
    for (const Entry& e : m_entries)
        if (auto* b = qobject_cast<QAbstractButton*>(e.widget))
            b->setFocusPolicy(Qt::TabFocus);
    m_panel->show();
    m_popup->resize(m_panel->width() + 2, m_panel->height() + 2);
    QPoint at = m_foldButton->mapToGlobal(QPoint(0, height()));
    if (QScreen* screen = m_foldButton->screen()) {
        const QRect area = screen->availableGeometry();
        // Keeps the popup within the screen sideways: with an area of 0 to 1919 and a width of
        // 300, x is at most 1619. The inner maximum keeps the range valid when the popup is wider
        // than the screen.
        at.setX(qBound(area.left(), at.x(), qMax(area.left(), area.right() - m_popup->width())));
    }
    m_popup->move(at);
    m_foldButton->setDown(true);
    m_popup->show();
    // The first enabled control that accepts focus gets it, so the keyboard works as soon as the
    // popup opens.
    for (const Entry& e : m_entries) {
        if (e.widget->isEnabled() && e.widget->focusPolicy() != Qt::NoFocus) {
            e.widget->setFocus(Qt::PopupFocusReason);
            break;
        }
    }
}

void RibbonGroup::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_collapsed) {
        m_foldButton->setGeometry(1, 0, width() - 2, height());
    } else {
        applyPlan();
    }
}

void RibbonGroup::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Both events can change every control's hint and the caption's width, so nothing measured
    // before still holds.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        invalidateMeasure();
}

} // namespace kit
