#include "ListHeader.h"

#include <QStyle>
#include <QStyleOptionHeader>
#include <QTreeView>

#include <algorithm>

namespace kit {

ListHeader::ListHeader(Qt::Orientation orientation, QWidget* parent) : QHeaderView(orientation, parent)
{
    setTextElideMode(Qt::ElideRight);
}

void ListHeader::initStyleOptionForIndex(QStyleOptionHeader* option, int logicalIndex) const
{
    QHeaderView::initStyleOptionForIndex(option, logicalIndex);
    if (option->text.isEmpty())
        return;
    // The room the style leaves the caption: the section less its margins, icon and sort mark.
    const int margin = style()->pixelMetric(QStyle::PM_HeaderMargin, option, this);
    int room = sectionSize(logicalIndex) - 2 * margin;
    if (!option->icon.isNull())
        room -= style()->pixelMetric(QStyle::PM_SmallIconSize, option, this) + margin;
    if (option->sortIndicator != QStyleOptionHeader::None)
        room -= style()->pixelMetric(QStyle::PM_HeaderMarkSize, option, this) + margin;
    if (option->fontMetrics.horizontalAdvance(option->text) > room)
        option->text = option->fontMetrics.elidedText(option->text, Qt::ElideRight, std::max(room, 0));
}

void UseListHeader(QTreeView* list)
{
    const QHeaderView* old = list->header();
    auto* header = new ListHeader(Qt::Horizontal, list);
    header->setStretchLastSection(old->stretchLastSection());
    header->setSectionsMovable(old->sectionsMovable());
    header->setSectionsClickable(old->sectionsClickable());
    header->setDefaultAlignment(old->defaultAlignment());
    list->setHeader(header);
}

} // namespace kit
