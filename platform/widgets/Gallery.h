#pragma once
// Gallery items and their collections. A collection (by id) holds items, each with an id, a
// caption, a tooltip, data and a size (or the collection's), some of them labels that head a
// run of items. Several gallery controls may show one collection. An item class draws itself:
// override draw() for colour swatches, font samples or table cells.

#include <QObject>
#include <QRect>
#include <QSize>
#include <QString>
#include <QVariant>

#include <memory>
#include <vector>

class QPainter;

namespace kit {

class CommandBars;
class ControlGallery;
class GalleryItems;

// The state an item is drawn in.
struct GalleryItemState {
    bool enabled = true;
    bool selected = false; // hot: under the pointer or the keyboard's item
    bool pressed = false;
    bool checked = false;
};

class GalleryItem {
public:
    GalleryItem() = default;
    explicit GalleryItem(int id, const QString& caption = QString(), const QString& toolTip = QString());
    virtual ~GalleryItem();
    GalleryItem(const GalleryItem&) = delete;
    GalleryItem& operator=(const GalleryItem&) = delete;

    int id() const { return m_id; }
    void setId(int id) { m_id = id; }
    QString caption() const { return m_caption; }
    void setCaption(const QString& caption);
    // The tip shown over the item; the caption when it has none.
    QString toolTip() const { return m_toolTip; }
    void setToolTip(const QString& tip) { m_toolTip = tip; }
    QVariant data() const { return m_data; }
    void setData(const QVariant& data) { m_data = data; }
    // The item's own size; invalid: the collection's. A width of 0 or less spans the row.
    QSize size() const { return m_size; }
    void setSize(QSize size);
    bool isLabel() const { return m_label; }
    void setLabel(bool label) { m_label = label; }
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled) { m_enabled = enabled; }

    // Position in the collection; -1 outside one.
    int index() const { return m_index; }
    GalleryItems* items() const { return m_items; }

    // Draws the item into its rectangle of the gallery. The default draws a label as a heading
    // and any other item as its caption on the gallery's item panel.
    virtual void draw(QPainter* painter, ControlGallery* gallery, const QRect& rect, const GalleryItemState& state);

private:
    friend class GalleryItems;
    int m_id = 0;
    QString m_caption;
    QString m_toolTip;
    QVariant m_data;
    QSize m_size;
    bool m_label = false;
    bool m_enabled = true;
    int m_index = -1;
    GalleryItems* m_items = nullptr;
};

class GalleryItems : public QObject {
    Q_OBJECT
public:
    explicit GalleryItems(int id = 0, QObject* parent = nullptr);
    ~GalleryItems() override;

    // A collection registered with the command bars under its id (which own it).
    static GalleryItems* CreateItems(CommandBars* bars, int id);

    int id() const { return m_id; }
    // The size of items without their own; a width of 0 or less spans the row.
    void setItemSize(QSize size);
    QSize itemSize() const { return m_itemSize; }
    // Whether drawing is kept inside each item's rectangle.
    void setClipItems(bool clip) { m_clipItems = clip; }
    bool clipItems() const { return m_clipItems; }

    // The collection owns what is added.
    GalleryItem* addItem(GalleryItem* item);
    GalleryItem* addItem(int id, const QString& caption, const QString& toolTip = QString());
    GalleryItem* addLabel(const QString& caption);
    GalleryItem* insertItem(int index, GalleryItem* item);
    void removeAt(int index);
    void removeAll();

    int count() const { return int(m_items.size()); }
    GalleryItem* item(int index) const;
    GalleryItem* findItem(int id) const;
    // The size the item takes (its own or the collection's).
    QSize sizeOf(const GalleryItem* item) const;

    // Several changes as one: galleries relayout once at the end.
    void beginUpdate() { ++m_updating; }
    void endUpdate();

signals:
    void changed();

private:
    friend class GalleryItem;
    void renumber();
    void notify();

    int m_id;
    QSize m_itemSize{20, 20};
    bool m_clipItems = true;
    int m_updating = 0;
    bool m_pending = false;
    std::vector<std::unique_ptr<GalleryItem>> m_items;
};

} // namespace kit
