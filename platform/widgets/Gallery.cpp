/*
 * Holds items that draw themselves and the collection that owns them. Adding, removing or resizing
 * ends in notify, which emits changed so that galleries can lay out again, or just notes the
 * change while an update is open. Insertion gives an item its back pointer to the collection, and
 * renumber keeps the stored indexes equal to the positions.
 */
#include "Gallery.h"

#include "CommandBars.h"
#include "GalleryControl.h"

#include <QPainter>

namespace kit {

// --- GalleryItem -----------------------------------------------------------------------------

GalleryItem::GalleryItem(int id, const QString& caption, const QString& toolTip)
    : m_id(id), m_caption(caption), m_toolTip(toolTip)
{
}

GalleryItem::~GalleryItem() = default;

void GalleryItem::setCaption(const QString& caption)
{
    m_caption = caption;
}

// The size affects the layout, so the collection is told; an item outside one just stores the
// value.
void GalleryItem::setSize(QSize size)
{
    m_size = size;
    if (m_items)
        m_items->notify();
}

void GalleryItem::draw(QPainter* painter, ControlGallery* gallery, const QRect& rect, const GalleryItemState& state)
{
    if (m_label) {
        gallery->drawLabel(painter, rect, m_caption);
        return;
    }
    // The panel call also returns the text colour that suits the state, so it comes before the
    // caption.
    const QColor text = gallery->drawItemPanel(painter, rect, state);
    if (m_caption.isEmpty())
        return;
    painter->save();
    painter->setPen(text);
    const QRect r = rect.adjusted(4, 0, -4, 0);
    painter->drawText(r, Qt::AlignLeft | Qt::AlignVCenter,
                      painter->fontMetrics().elidedText(m_caption, Qt::ElideRight, r.width()));
    painter->restore();
}

// --- GalleryItems ----------------------------------------------------------------------------

GalleryItems::GalleryItems(int id, QObject* parent) : QObject(parent), m_id(id)
{
    setObjectName(QString::number(id));
}

GalleryItems::~GalleryItems() = default;

// With null bars the collection has no parent and the caller must delete it.
GalleryItems* GalleryItems::CreateItems(CommandBars* bars, int id)
{
    auto* items = new GalleryItems(id, bars);
    if (bars)
        bars->registerGalleryItems(items);
    return items;
}

void GalleryItems::setItemSize(QSize size)
{
    m_itemSize = size;
    notify();
}

GalleryItem* GalleryItems::addItem(GalleryItem* item)
{
    return insertItem(count(), item);
}

GalleryItem* GalleryItems::addItem(int id, const QString& caption, const QString& toolTip)
{
    return addItem(new GalleryItem(id, caption, toolTip));
}

GalleryItem* GalleryItems::addLabel(const QString& caption)
{
    auto* label = new GalleryItem(0, caption);
    label->setLabel(true);
    return addItem(label);
}

// Takes ownership and clamps the index: among three items, -1 inserts at the front and 9 at the
// end. The returned pointer survives later insertions, since the vector moves owning pointers and
// not the items.
GalleryItem* GalleryItems::insertItem(int index, GalleryItem* item)
{
    if (!item)
        return nullptr;
    index = qBound(0, index, count());
    item->m_items = this;
    m_items.insert(m_items.begin() + index, std::unique_ptr<GalleryItem>(item));
    renumber();
    notify();
    return item;
}

void GalleryItems::removeAt(int index)
{
    if (index < 0 || index >= count())
        return;
    m_items.erase(m_items.begin() + index);
    renumber();
    notify();
}

void GalleryItems::removeAll()
{
    if (m_items.empty())
        return;
    m_items.clear();
    notify();
}

GalleryItem* GalleryItems::item(int index) const
{
    return index >= 0 && index < count() ? m_items[size_t(index)].get() : nullptr;
}

// Labels are passed over because addLabel gives them id 0, which an ordinary item may also have.
GalleryItem* GalleryItems::findItem(int id) const
{
    for (const auto& i : m_items)
        if (!i->isLabel() && i->id() == id)
            return i.get();
    return nullptr;
}

// An item size of width 0 is still valid and wins over the collection's; the default QSize of -1
// by -1 is not.
QSize GalleryItems::sizeOf(const GalleryItem* item) const
{
    return item && item->size().isValid() ? item->size() : m_itemSize;
}

// Updates nest: after two begins the first end emits nothing and the second emits once, if
// something changed. The pending mark is cleared before the signal, so a slot may change the
// collection again.
void GalleryItems::endUpdate()
{
    if (m_updating > 0 && --m_updating == 0 && m_pending) {
        m_pending = false;
        emit changed();
    }
}

void GalleryItems::renumber()
{
    for (size_t i = 0; i < m_items.size(); ++i)
        m_items[i]->m_index = int(i);
}

void GalleryItems::notify()
{
    if (m_updating > 0) {
        m_pending = true;
        return;
    }
    emit changed();
}

} // namespace kit
