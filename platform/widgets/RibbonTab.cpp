/*
 * Lays a tab's groups side by side and decides which of them fold when the tab is too narrow. New
 * groups go at the right end, and the bar is told of each. A resize runs relayout, which settles
 * the folding for the current width, folds or unfolds each group and places it; painting then
 * draws the separators from those places. Folding, placing and the size hints count the same
 * margins and separators, so a change to one must be made in the others.
 */
#include "RibbonTab.h"

#include "CommandBarControls.h"
#include "CommandBars.h"
#include "RibbonBar.h"
#include "RibbonGroup.h"

#include <QPainter>

namespace kit {

namespace {
constexpr int kSeparator = 1; // the line between two groups
constexpr int kMargin = 2;
} // namespace

RibbonTab::RibbonTab(RibbonBar* bar, int id, const QString& caption)
    : QWidget(bar), m_bar(bar), m_id(id), m_caption(caption)
{
    setObjectName(QStringLiteral("tab%1").arg(id));
}

RibbonGroup* RibbonTab::addGroup(int id, const QString& caption)
{
    QString text = caption;
    if (text.isEmpty())
        text = stripMnemonic(commandText(id).caption);
    auto* group = new RibbonGroup(this, id, text);
    m_groups.push_back(group);
    // A child added to a parent already on screen stays hidden until shown.
    group->show();
    m_bar->groupsChanged();
    return group;
}

RibbonGroup* RibbonTab::addGroup(const RibbonGroupDef& def)
{
    RibbonGroup* group = addGroup(def.id, def.caption);
    group->setOptions(def.options);
    for (const ControlDef& c : def.controls)
        group->addControl(c);
    if (def.optionButton)
        group->setOptionButton(def.optionButton);
    // The notice sent by the other overload went out while the group was still empty.
    m_bar->groupsChanged();
    return group;
}

RibbonGroup* RibbonTab::group(int id) const
{
    for (RibbonGroup* g : m_groups)
        if (g->id() == id)
            return g;
    return nullptr;
}

std::vector<bool> RibbonTab::foldingFor(int width) const
{
    std::vector<bool> folded(m_groups.size(), false);
    if (!m_bar->IsGroupReductionEnabled())
        return folded;
    // Three groups 100 wide, 40 when folded, make 4 + 300 + 2 = 306; at width 260 the last one
    // folds, leaving 246, and the loop stops.
    int total = 2 * kMargin;
    for (size_t i = 0; i < m_groups.size(); ++i)
        total += m_groups[i]->expandedWidth() + (i ? kSeparator : 0);
    // Right to left until the rest fits.
    for (size_t i = m_groups.size(); i-- > 0 && total > width;) {
        total -= m_groups[i]->expandedWidth() - m_groups[i]->collapsedWidth();
        folded[i] = true;
    }
    return folded;
}

std::vector<int> RibbonTab::visibleCommandIds() const
{
    std::vector<int> ids;
    for (RibbonGroup* g : m_groups) {
        if (g->isCollapsed())
            continue;
        // Controls whose command id is 0 are left out.
        for (QWidget* w : g->controls())
            if (const int id = controlCommandId(w))
                ids.push_back(id);
    }
    return ids;
}

std::vector<int> RibbonTab::commandIds() const
{
    std::vector<int> ids;
    for (RibbonGroup* g : m_groups) {
        const std::vector<int> own = g->commandIds();
        ids.insert(ids.end(), own.begin(), own.end());
    }
    return ids;
}

void RibbonTab::relayout()
{
    const std::vector<bool> folded = foldingFor(width());
    int x = kMargin;
    for (size_t i = 0; i < m_groups.size(); ++i) {
        RibbonGroup* g = m_groups[i];
        g->setCollapsed(folded[i]);
        const int w = folded[i] ? g->collapsedWidth() : g->expandedWidth();
        g->setGeometry(x, 0, w, height());
        x += w + kSeparator;
    }
    update();
}

QSize RibbonTab::sizeHint() const
{
    int width = 2 * kMargin;
    int height = 0;
    for (size_t i = 0; i < m_groups.size(); ++i) {
        width += m_groups[i]->expandedWidth() + (i ? kSeparator : 0);
        height = qMax(height, m_groups[i]->sizeHint().height());
    }
    return {width, height};
}

QSize RibbonTab::minimumSizeHint() const
{
    // The narrowest layout has every group folded; the height stays that of sizeHint.
    int width = 2 * kMargin;
    for (size_t i = 0; i < m_groups.size(); ++i)
        width += m_groups[i]->collapsedWidth() + (i ? kSeparator : 0);
    return {width, sizeHint().height()};
}

void RibbonTab::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void RibbonTab::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setPen(palette().color(QPalette::Mid));
    for (RibbonGroup* g : m_groups) {
        // The column relayout leaves free: a group at 2, 100 wide, ends at 101, its line is at 102
        // and the next group starts at 103.
        const int x = g->geometry().right() + 1;
        p.drawLine(x, 4, x, height() - 4);
    }
}

} // namespace kit
