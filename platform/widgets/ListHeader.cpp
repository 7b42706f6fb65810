#include "ListHeader.h"

#include <QAbstractItemModel>
#include <QFontMetricsF>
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

QFont ListHeader::captionFont(const QStyleOptionHeaderV2& option, int logicalIndex, const QFont& painterFont) const
{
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
    return font;
}

QRect ListHeader::captionRect(const QStyleOptionHeaderV2& option, const QFont& font) const
{
    QRect label = style()->subElementRect(QStyle::SE_HeaderLabel, &option, this);
    if (option.text.isEmpty())
        return label;
    // A column too narrow for the caption's first letter and "…" within the look's padding gives
    // the caption its whole width but a small margin: a bare "…" says nothing.
    // Measured as the elision measures, to the fraction of a pixel.
    const QFontMetricsF metrics(font);
    const QString first = option.text.left(1) + QChar(0x2026);
    int icon = 0;
    if (!option.icon.isNull())
        icon = style()->pixelMetric(QStyle::PM_SmallIconSize, &option, this)
               + style()->pixelMetric(QStyle::PM_HeaderMargin, &option, this);
    if (metrics.horizontalAdvance(option.text) <= label.width() - icon ||
        metrics.horizontalAdvance(first) <= label.width() - icon)
        return label;
    const int margin = 2;
    const QRect whole = option.rect.adjusted(margin, 0, -margin - 1, 0);
    if (whole.width() > label.width())
        label.setLeft(whole.left()), label.setRight(whole.right());
    return label;
}

QString ListHeader::shownCaption(int logicalIndex, const QRect& rect, const QFont& painterFont) const
{
    QStyleOptionHeaderV2 option;
    sectionOption(option, logicalIndex, rect);
    if (option.text.isEmpty())
        return option.text;
    const QFont font = captionFont(option, logicalIndex, painterFont);
    int room = captionRect(option, font).width();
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
    const QRect label = captionRect(option, captionFont(option, logicalIndex, font()));
    const QPointF origin = painter->brushOrigin();
    if (ownBrushes)
        painter->setBrushOrigin(option.rect.topLeft());
    // The section first, then its caption (already cut to fit, so the style cuts nothing more)
    // in the room worked out above.
    QStyleOptionHeaderV2 caption = option;
    caption.text = shownCaption(logicalIndex, rect, font());
    caption.textElideMode = Qt::ElideNone;
    caption.rect = label;
    option.text.clear();
    option.icon = QIcon();
    style()->drawControl(QStyle::CE_Header, &option, painter, this);
    painter->save();
    painter->setClipRect(option.rect);
    style()->drawControl(QStyle::CE_HeaderLabel, &caption, painter, this);
    painter->restore();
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
