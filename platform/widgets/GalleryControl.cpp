/*
 * Shows a collection of gallery items in a scroll area and lets the mouse or keyboard choose one.
 * relayout stores the rectangles from layoutItems in m_rects, in content coordinates and by item
 * index; painting and hit testing apply the scroll position to them. The hot item and the pressed
 * item are kept as indexes, the checked one as an id. A click, Enter or Space ends in execute,
 * which closes popups, emits itemExecuted and then may fire the command. The collection's changed
 * signal brings a new layout.
 */
#include "GalleryControl.h"

#include "CommandBars.h"
#include "Gallery.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>

namespace kit {

namespace {
QColor mix(const QColor& a, const QColor& b, qreal t)
{
    return QColor::fromRgbF(a.redF() * (1 - t) + b.redF() * t, a.greenF() * (1 - t) + b.greenF() * t,
                            a.blueF() * (1 - t) + b.blueF() * t);
}

// Rows of items within the width; labels (when shown) and full-width items take a row.
int layoutItems(const GalleryItems* items, bool showLabels, int width, int labelHeight, std::vector<QRect>* rects)
{
    // The list gets one entry per item from the start, so indexes match the collection. A label
    // that is not shown keeps its empty rectangle, which painting and selection pass over.
    rects->assign(items ? size_t(items->count()) : 0, QRect());
    if (!items || width <= 0)
        return 0;
    int x = 0;
    int y = 0;
    int rowHeight = 0;
    auto newRow = [&] {
        y += rowHeight;
        x = 0;
        rowHeight = 0;
    };
    for (int i = 0; i < items->count(); ++i) {
        const GalleryItem* item = items->item(i);
        if (item->isLabel() && !showLabels)
            continue;
        QSize size = items->sizeOf(item);
        // A label without a size of its own takes the heading height, not the collection's item
        // size.
        if (item->isLabel() && !item->size().isValid())
            size = QSize(0, labelHeight);
        const bool fullRow = item->isLabel() || size.width() <= 0 || size.width() >= width;
        if (fullRow) {
            // An unfinished row is closed first, or the full-width item would lie on top of it.
            if (x > 0)
                newRow();
            (*rects)[size_t(i)] = QRect(0, y, width, size.height());
            rowHeight = size.height();
            newRow();
            continue;
        }
        // In a width of 100, items of 40 by 20 land at x 0 and 40; the third would end at 120, so
        // it starts a new row at y 20.
        if (x > 0 && x + size.width() > width)
            newRow();
        (*rects)[size_t(i)] = QRect(x, y, size.width(), size.height());
        x += size.width();
        rowHeight = qMax(rowHeight, size.height());
    }
    // A row's height enters y when the row closes, so a partly filled last row is added here.
    // After a full-width item x is already 0 and nothing is counted twice.
    if (x > 0)
        newRow();
    return y;
}
} // namespace

ControlGallery::ControlGallery(QWidget* parent) : QAbstractScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, moves arrive only while a button is held, and no item would turn hot under
    // the pointer.
    viewport()->setMouseTracking(true);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
}

ControlGallery::~ControlGallery() = default;

// The former action is disconnected first so it can no longer enable or disable this control. The
// state is copied once at the end because the signal reports later changes only. A null action
// leaves the enabled state as it was.
void ControlGallery::setCommand(int id, QAction* action)
{
    m_id = id;
    setObjectName(QString::number(id));
    if (m_action)
        disconnect(m_action, nullptr, this, nullptr);
    m_action = action;
    if (action) {
        registerControl(action, this);
        connect(action, &QAction::changed, this, &ControlGallery::syncEnabled);
        syncEnabled();
    }
}

void ControlGallery::syncEnabled()
{
    if (m_action)
        setEnabled(m_action->isEnabled());
}

// The hot and pressed items are positions in the old collection and are dropped. The checked item
// is an id, so it stays and may match an item of the new one.
void ControlGallery::setItems(GalleryItems* items)
{
    if (m_items)
        disconnect(m_items, nullptr, this, nullptr);
    m_items = items;
    m_selected = -1;
    m_pressed = -1;
    if (items)
        connect(items, &GalleryItems::changed, this, [this] {
            // An index still within the range is kept and then means whichever item now stands
            // there. relayout brings m_rects back to the length of the collection, which
            // paintEvent needs to index it.
            if (m_selected >= (m_items ? m_items->count() : 0))
                m_selected = -1;
            relayout();
            updateGeometry();
        });
    relayout();
    updateGeometry();
}

GalleryItems* ControlGallery::items() const
{
    return m_items;
}

void ControlGallery::setShowLabels(bool on)
{
    m_showLabels = on;
    relayout();
    updateGeometry();
}

void ControlGallery::setShowScrollBar(bool on)
{
    m_showScrollBar = on;
    setVerticalScrollBarPolicy(on ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    relayout();
    updateGeometry();
}

void ControlGallery::setPreferredSize(QSize size)
{
    m_preferred = size;
    updateGeometry();
}

QSize ControlGallery::sizeHint() const
{
    if (!m_preferred.isValid())
        return QAbstractScrollArea::sizeHint();
    QSize size = m_preferred;
    if (!m_showScrollBar) {
        // Without a scroll bar nothing may be cut off.
        std::vector<QRect> rects;
        const int frame = 2 * frameWidth();
        // This measures into a scratch list and leaves m_rects alone. With no frame, a preferred
        // height of 60 and rows adding up to 85 give a hint of 85.
        const int height = layoutItems(m_items, m_showLabels, size.width() - frame,
                                       fontMetrics().height() + 4, &rects);
        size.setHeight(qMax(size.height(), height + frame));
    }
    return size;
}

QSize ControlGallery::minimumSizeHint() const
{
    return QSize(40, 30);
}

GalleryItem* ControlGallery::selectedGalleryItem() const
{
    return m_items ? m_items->item(m_selected) : nullptr;
}

// An index outside the collection becomes -1, meaning no hot item. The early return matters
// because mouse moves call this constantly: the hook and the signal run on real changes only.
void ControlGallery::setSelectedItem(int index)
{
    if (index < 0 || !m_items || index >= m_items->count())
        index = -1;
    if (index == m_selected)
        return;
    m_selected = index;
    viewport()->update();
    onSelectedItemChanged();
    emit selectedItemChanged(index);
}

// A separate flag tells whether something is checked, so no id, not even 0 or a negative one, has
// to stand for nothing.
void ControlGallery::setCheckedItem(int id)
{
    if (m_hasChecked && m_checkedId == id)
        return;
    m_hasChecked = true;
    m_checkedId = id;
    viewport()->update();
}

void ControlGallery::clearCheckedItem()
{
    if (!m_hasChecked)
        return;
    m_hasChecked = false;
    viewport()->update();
}

void ControlGallery::setCheckedItemOf(const QObject* action, int id)
{
    for (ControlGallery* g : controlsOf<ControlGallery>(action))
        g->setCheckedItem(id);
}

QRect ControlGallery::itemsRect() const
{
    return viewport()->rect();
}

// Turns content into viewport coordinates: a top of 120 with the bar at 50 shows at 70. itemAt
// adds the bar's value back for the opposite way.
QRect ControlGallery::itemRect(int index) const
{
    if (index < 0 || size_t(index) >= m_rects.size())
        return {};
    return m_rects[size_t(index)].translated(0, -verticalScrollBar()->value());
}

int ControlGallery::itemAt(const QPoint& pos) const
{
    const QPoint content = pos + QPoint(0, verticalScrollBar()->value());
    for (size_t i = 0; i < m_rects.size(); ++i)
        if (m_rects[i].contains(content))
            return int(i);
    return -1;
}

// Counts by the collection's common item size, ignoring items with their own: a width of 100 with
// items of 24 gives 4.
int ControlGallery::columnCount() const
{
    if (!m_items || m_items->itemSize().width() <= 0)
        return 1;
    return qMax(1, itemsRect().width() / m_items->itemSize().width());
}

int ControlGallery::contentHeight() const
{
    return m_contentHeight;
}

// The width used is remembered so that paintEvent can tell an outdated layout. Content 300 high in
// a viewport of 200 gives a range of 0 to 100; a range that brings in the scroll bar narrows the
// viewport, and the resize lays out again.
void ControlGallery::relayout()
{
    const int width = viewport()->width();
    m_layoutWidth = width;
    m_contentHeight = layoutItems(m_items, m_showLabels, width, fontMetrics().height() + 4, &m_rects);
    QScrollBar* bar = verticalScrollBar();
    bar->setRange(0, qMax(0, m_contentHeight - viewport()->height()));
    bar->setPageStep(viewport()->height());
    int step = 20;
    if (m_items)
        step = qMax(8, m_items->itemSize().height());
    bar->setSingleStep(step);
    viewport()->update();
}

// Scrolls no further than needed. bottom() is the item's last row, hence the 1: an item from 180
// to 219 in a viewport 100 high sets the bar to 120, so rows 120 to 219 show.
void ControlGallery::ensureVisible(int index)
{
    if (index < 0 || size_t(index) >= m_rects.size())
        return;
    const QRect r = m_rects[size_t(index)];
    QScrollBar* bar = verticalScrollBar();
    if (r.top() < bar->value())
        bar->setValue(r.top());
    else if (r.bottom() > bar->value() + viewport()->height())
        bar->setValue(r.bottom() - viewport()->height() + 1);
}

// Enters at the first selectable item going forward or the last going back; step starts just
// outside the list, at -1 or count, so both end items are tried. With nothing selectable the hot
// item is cleared.
void ControlGallery::enterFrom(int direction)
{
    const int index = direction >= 0 ? step(-1, +1) : step(m_items ? m_items->count() : 0, -1);
    setSelectedItem(index);
    ensureVisible(index);
}

// The common test for mouse, keyboard and execute. The length check comes before m_rects is read,
// because the collection may be longer than the last layout.
bool ControlGallery::selectable(int index) const
{
    const GalleryItem* item = m_items ? m_items->item(index) : nullptr;
    return item && !item->isLabel() && item->isEnabled() && size_t(index) < m_rects.size()
           && !m_rects[size_t(index)].isEmpty();
}

void ControlGallery::execute(int index)
{
    if (!isEnabled() || !selectable(index))
        return;
    setSelectedItem(index);
    // Items that follow the hot item when drawn (a table label) are current before the command.
    viewport()->repaint();
    // Closing popups, or a slot of itemExecuted, may delete this gallery, so self is tested after
    // each before members are used again.
    QPointer<ControlGallery> self(this);
    // A chosen item closes the popups it was chosen in before what it starts.
    closePopupsOf(this);
    if (!self)
        return;
    emit itemExecuted(index);
    // The action is asked again here because a slot of itemExecuted may have disabled it.
    if (self && m_runsCommand && m_action && m_action->isEnabled())
        fireCommand(this, m_action);
}

QColor ControlGallery::drawItemPanel(QPainter* painter, const QRect& rect, const GalleryItemState& state) const
{
    const QPalette& pal = palette();
    const QColor base = pal.color(QPalette::Base);
    const QColor highlight = pal.color(QPalette::Highlight);
    if (state.enabled && (state.selected || state.checked || state.pressed)) {
        // Pressed is strongest at 0.55, then checked and hot at 0.5, checked alone at 0.38 and hot
        // alone at 0.22. A disabled item gets no panel, just its text colour.
        const qreal strength = state.pressed ? 0.55 : state.checked ? (state.selected ? 0.5 : 0.38) : 0.22;
        painter->save();
        painter->setPen(state.checked || state.pressed ? highlight.darker(115) : highlight);
        painter->setBrush(mix(base, highlight, strength));
        // A one-pixel outline from drawRect reaches one pixel past the given size, so a cell of 20
        // is drawn as 19 to stay inside.
        painter->drawRect(rect.adjusted(0, 0, -1, -1));
        painter->restore();
    }
    return pal.color(state.enabled ? QPalette::Active : QPalette::Disabled, QPalette::Text);
}

void ControlGallery::drawLabel(QPainter* painter, const QRect& rect, const QString& caption) const
{
    const QPalette& pal = palette();
    painter->save();
    painter->fillRect(rect, pal.color(QPalette::Button));
    painter->setPen(pal.color(QPalette::Mid));
    painter->drawLine(rect.bottomLeft(), rect.bottomRight());
    QFont bold = font();
    bold.setBold(true);
    painter->setFont(bold);
    painter->setPen(pal.color(QPalette::ButtonText));
    const QRect text = rect.adjusted(6, 0, -4, 0);
    // Measured in the bold font it is painted with; the normal font's narrower widths could let
    // the text run past the edge.
    painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetrics(bold).elidedText(caption, Qt::ElideRight, text.width()));
    painter->restore();
}

void ControlGallery::paintEvent(QPaintEvent* event)
{
    if (!m_items)
        return;
    // Catches a viewport whose width changed without a layout, so the rectangles used below fit
    // it.
    if (m_layoutWidth != viewport()->width())
        relayout();
    QPainter p(viewport());
    const int scroll = verticalScrollBar()->value();
    const QRect visible = event->rect();
    const bool enabled = isEnabled();
    for (int i = 0; i < m_items->count(); ++i) {
        const QRect r = m_rects[size_t(i)].translated(0, -scroll);
        if (r.isEmpty() || !r.intersects(visible))
            continue;
        GalleryItem* item = m_items->item(i);
        GalleryItemState state;
        state.enabled = enabled && item->isEnabled();
        state.selected = i == m_selected;
        // The pressed look needs the pointer still on the item: sliding off clears m_selected and
        // the look, and coming back with the button held restores both.
        state.pressed = i == m_pressed && m_pressed == m_selected;
        state.checked = m_hasChecked && !item->isLabel() && item->id() == m_checkedId;
        // The state is saved around each item so that a pen, font or clip set by one draw does not
        // reach the next.
        p.save();
        if (m_items->clipItems())
            p.setClipRect(r);
        item->draw(&p, this, r, state);
        p.restore();
    }
}

void ControlGallery::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    relayout();
}

// Item positions are worked out from the bar's value at paint time, so a repaint is enough and no
// pixels are shifted.
void ControlGallery::scrollContentsBy(int, int)
{
    viewport()->update();
}

void ControlGallery::mouseMoveEvent(QMouseEvent* event)
{
    const int index = itemAt(event->position().toPoint());
    // Over a label, a disabled item or a gap the hot item goes out.
    setSelectedItem(selectable(index) ? index : -1);
    QAbstractScrollArea::mouseMoveEvent(event);
}

void ControlGallery::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QAbstractScrollArea::mousePressEvent(event);
    const int index = itemAt(event->position().toPoint());
    m_pressed = selectable(index) ? index : -1;
    setSelectedItem(m_pressed);
    viewport()->update();
}

void ControlGallery::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QAbstractScrollArea::mouseReleaseEvent(event);
    const int index = itemAt(event->position().toPoint());
    // The index is copied and the member cleared before execute, which repaints at once and may
    // lead to this object's deletion. Releasing on another item, or on none, runs nothing.
    const int pressed = m_pressed;
    m_pressed = -1;
    viewport()->update();
    if (pressed >= 0 && index == pressed)
        execute(index);
}

void ControlGallery::leaveEvent(QEvent* event)
{
    QAbstractScrollArea::leaveEvent(event);
    if (!hasFocus())
        setSelectedItem(-1);
}

bool ControlGallery::viewportEvent(QEvent* event)
{
    // The pointer can pass from the viewport to the scroll bar without leaving the gallery, so the
    // viewport's own Leave is handled too. With the focus here the hot item stays, as it marks the
    // keyboard's position.
    if (event->type() == QEvent::Leave && !hasFocus())
        setSelectedItem(-1);
    return QAbstractScrollArea::viewportEvent(event);
}

void ControlGallery::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    if (m_selected < 0 && m_items) {
        // The keyboard starts at the checked item. If there is none, or it cannot be selected, the
        // first selectable item is taken.
        int start = -1;
        if (m_hasChecked)
            if (GalleryItem* checked = m_items->findItem(m_checkedId))
                start = checked->index();
        if (!selectable(start))
            start = step(-1, +1);
        setSelectedItem(start);
        ensureVisible(start);
    }
}

// Searches from the neighbour of from, which is itself not tried, and does not wrap: past either
// end the answer is -1.
int ControlGallery::step(int from, int direction) const
{
    if (!m_items)
        return -1;
    for (int i = from + direction; i >= 0 && i < m_items->count(); i += direction)
        if (selectable(i))
            return i;
    return -1;
}

// Without a selectable origin either direction gives the first selectable item. A result of -1
// means there is no row that way.
int ControlGallery::rowNeighbour(int from, int direction) const
{
    if (!selectable(from))
        return step(-1, +1);
    const QRect origin = m_rects[size_t(from)];
    const int cx = origin.center().x();
    // The nearest selectable item of the next row up or down, by horizontal distance.
    int bestRowY = -1;
    int best = -1;
    int bestDistance = 0;
    for (int i = 0; i < m_items->count(); ++i) {
        if (!selectable(i))
            continue;
        const QRect r = m_rects[size_t(i)];
        const bool beyond = direction > 0 ? r.top() >= origin.bottom() + 1 : r.bottom() <= origin.top() - 1;
        if (!beyond)
            continue;
        // A nearer row replaces the best so far whatever its distance; within a row the smaller
        // distance wins. From a centre at 50, items centred at 20 and 60 in the next row give the
        // one at 60, and a tie keeps the earlier item.
        const bool closerRow = bestRowY < 0 || (direction > 0 ? r.top() < bestRowY : r.top() > bestRowY);
        const int distance = qAbs(r.center().x() - cx);
        if (closerRow) {
            bestRowY = r.top();
            best = i;
            bestDistance = distance;
        } else if (r.top() == bestRowY && distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

void ControlGallery::keyPressEvent(QKeyEvent* event)
{
    // Any negative value means no move, so the key is passed on at the end.
    int next = -2;
    switch (event->key()) {
    case Qt::Key_Left:
        next = step(m_selected, -1);
        break;
    case Qt::Key_Right:
        next = step(m_selected, +1);
        break;
    case Qt::Key_Up:
        next = rowNeighbour(m_selected, -1);
        break;
    case Qt::Key_Down:
        next = rowNeighbour(m_selected, +1);
        break;
    case Qt::Key_Home:
        next = step(-1, +1);
        break;
    case Qt::Key_End:
        next = m_items ? step(m_items->count(), -1) : -1;
        break;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: {
        if (!selectable(m_selected))
            break;
        // Aims one viewport height away and walks row by row until the next centre would pass it.
        // From a centre at 10 with a viewport of 100 and rows of 20, the target is 110 and the
        // walk stops at the row centred there.
        const int target = m_rects[size_t(m_selected)].center().y()
                           + (event->key() == Qt::Key_PageDown ? 1 : -1) * viewport()->height();
        const int clamped = qBound(0, target, qMax(0, m_contentHeight - 1));
        // Starting from the current item means a page key at the edge is still used up here,
        // unlike an arrow key.
        next = m_selected;
        for (int guard = 0; guard < 10000; ++guard) {
            const int n = rowNeighbour(next, event->key() == Qt::Key_PageDown ? 1 : -1);
            if (n < 0)
                break;
            const int y = m_rects[size_t(n)].center().y();
            if (event->key() == Qt::Key_PageDown ? y > clamped : y < clamped)
                break;
            next = n;
        }
        break;
    }
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (selectable(m_selected)) {
            execute(m_selected);
            // Returns without touching a member, since execute may have ended in the gallery's
            // deletion.
            return;
        }
        break;
    default:
        break;
    }
    if (next >= 0) {
        setSelectedItem(next);
        ensureVisible(next);
        return;
    }
    // At an edge the key goes to the container (a menu moves to its next entry).
    event->ignore();
}

void ControlGallery::changeEvent(QEvent* event)
{
    QAbstractScrollArea::changeEvent(event);
    switch (event->type()) {
    case QEvent::FontChange:
    case QEvent::StyleChange:
        // Label height comes from the font, so a new font or style needs a new layout; palette and
        // enabled changes below affect colours and need a repaint only.
        relayout();
        updateGeometry();
        break;
    case QEvent::PaletteChange:
    case QEvent::EnabledChange:
        viewport()->update();
        break;
    default:
        break;
    }
}

ToolTipInfo ControlGallery::toolTipInfo(const QPoint& pos) const
{
    ToolTipInfo info;
    // The tip event comes to the scroll area; items are in viewport coordinates.
    const QPoint vp = viewport()->mapFrom(this, pos);
    // Away from the items itemAt gives -1, for which item returns null, so the empty info goes
    // back just as for a label.
    const GalleryItem* item = m_items ? m_items->item(itemAt(vp)) : nullptr;
    if (!item || item->isLabel())
        return info;
    info.title = item->toolTip().isEmpty() ? item->caption() : item->toolTip();
    return info;
}

} // namespace kit
