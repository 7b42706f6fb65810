#include "ListHeader.h"

#include <QAbstractItemModel>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QTableView>
#include <QTreeView>

#include <algorithm>

namespace kit {

ListHeader::ListHeader(Qt::Orientation orientation, QWidget* parent) : QHeaderView(orientation, parent)
{
    setTextElideMode(Qt::ElideRight);
}

bool ListHeader::sectionOption(QStyleOptionHeaderV2& option, int logicalIndex, const QRect& rect) const
{
    initStyleOption(&option);
    const QBrush button = option.palette.brush(QPalette::Button);
    const QBrush window = option.palette.brush(QPalette::Window);
    initStyleOptionForIndex(&option, logicalIndex);
    option.rect = rect;
    return button != option.palette.brush(QPalette::Button) || window != option.palette.brush(QPalette::Window);
}

QString ListHeader::shownCaption(int logicalIndex, const QRect& rect, const QFont& painterFont) const
{
    QStyleOptionHeaderV2 option;
    sectionOption(option, logicalIndex, rect);
    if (option.text.isEmpty())
        return option.text;
    // The font the style paints the caption in: the painter's, the section's own, and bold
    // for a highlighted section.
    QFont font = painterFont;
    if (model()) {
        const QVariant own = model()->headerData(logicalIndex, orientation(), Qt::FontRole);
        if (own.canConvert<QFont>())
            font = qvariant_cast<QFont>(own).resolve(font);
    }
    if (option.state & QStyle::State_On)
        font.setBold(true);
    option.fontMetrics = QFontMetrics(font);
    int room = style()->subElementRect(QStyle::SE_HeaderLabel, &option, this).width();
    if (!option.icon.isNull())
        room -= style()->pixelMetric(QStyle::PM_SmallIconSize, &option, this)
                + style()->pixelMetric(QStyle::PM_HeaderMargin, &option, this);
    room = std::max(room, 0);
    const QFontMetrics metrics(font);
    if (metrics.horizontalAdvance(option.text) <= room)
        return option.text;
    return metrics.elidedText(option.text, Qt::ElideRight, room);
}

void ListHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    if (!rect.isValid())
        return;
    QStyleOptionHeaderV2 option;
    const bool ownBrushes = sectionOption(option, logicalIndex, rect);
    // The header's own font: the viewport a style sheet gave a font of its own keeps it, and
    // would paint a caption set bold on the header in the normal weight.
    painter->setFont(font());
    option.text = shownCaption(logicalIndex, rect, font());
    option.textElideMode = Qt::ElideRight;
    const QPointF origin = painter->brushOrigin();
    if (ownBrushes)
        painter->setBrushOrigin(option.rect.topLeft());
    style()->drawControl(QStyle::CE_Header, &option, painter, this);
    painter->setBrushOrigin(origin);
}

namespace {

void copySettings(const QHeaderView* old, QHeaderView* header)
{
    header->setStretchLastSection(old->stretchLastSection());
    header->setSectionsMovable(old->sectionsMovable());
    header->setSectionsClickable(old->sectionsClickable());
    header->setHighlightSections(old->highlightSections());
    header->setDefaultAlignment(old->defaultAlignment());
    if (old->testAttribute(Qt::WA_WState_ExplicitShowHide) && old->isHidden())
        header->hide();
}

} // namespace

void UseListHeader(QTreeView* list)
{
    auto* header = new ListHeader(Qt::Horizontal, list);
    copySettings(list->header(), header);
    list->setHeader(header);
}

void UseListHeader(QTableView* table)
{
    auto* header = new ListHeader(Qt::Horizontal, table);
    copySettings(table->horizontalHeader(), header);
    table->setHorizontalHeader(header);
}

} // namespace kit
