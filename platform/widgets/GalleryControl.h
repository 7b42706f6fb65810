#pragma once
// A gallery control: the items of one collection laid out in rows (labels span a row), each
// drawn by its own class in its state, with a hot (selected) item that follows the pointer and
// the arrow keys, a checked item set by the update handler, and vertical scrolling. Choosing an
// item (click, Enter) runs the gallery's command with that item hot; the command handler reads
// the item through firingControl<ControlGallery>()->selectedGalleryItem().

#include "ToolTip.h"

#include <QAbstractScrollArea>
#include <QPointer>

#include <vector>

class QAction;

namespace kit {

class GalleryItem;
class GalleryItems;
struct GalleryItemState;

class ControlGallery : public QAbstractScrollArea, public ToolTipSource {
    Q_OBJECT
public:
    explicit ControlGallery(QWidget* parent = nullptr);
    ~ControlGallery() override;

    // The command the gallery runs and shows (enabled state); registered for the lookup.
    void setCommand(int id, QAction* action);
    int commandId() const { return m_id; }
    QAction* commandAction() const { return m_action; }
    // Whether choosing an item runs the command (a combo's drop-down runs the combo's instead).
    void setRunsCommand(bool on) { m_runsCommand = on; }

    void setItems(GalleryItems* items);
    GalleryItems* items() const;
    void setShowLabels(bool on);
    bool showLabels() const { return m_showLabels; }
    void setShowScrollBar(bool on);
    // The size the gallery asks for (a gallery without a scroll bar grows to show every row).
    void setPreferredSize(QSize size);

    // The hot item: under the pointer, or moved there by the keys; -1 for none.
    int selectedItem() const { return m_selected; }
    GalleryItem* selectedGalleryItem() const;
    void setSelectedItem(int index);

    // The item whose id the update handler names shows checked; clear for none.
    void setCheckedItem(int id);
    void clearCheckedItem();
    bool hasCheckedItem() const { return m_hasChecked; }
    int checkedItem() const { return m_checkedId; }
    // Sets the checked item of every gallery showing the action's command.
    static void setCheckedItemOf(const QObject* action, int id);

    // The area the items are laid out in (the viewport), and an item's place in it (scrolled).
    QRect itemsRect() const;
    QRect itemRect(int index) const;
    int itemAt(const QPoint& viewportPos) const;
    // Number of items of the collection's size in one row.
    int columnCount() const;
    void ensureVisible(int index);
    // The keyboard comes in from above (1: the first item hot) or below (-1: the last).
    void enterFrom(int direction);
    int contentHeight() const;

    // Chooses the item: it becomes hot, the gallery tells its owner and runs its command, then
    // closes the popup it sits in.
    void execute(int index);

    // For item classes: the item panel in the state, returning the colour for its text; and a
    // label heading.
    QColor drawItemPanel(QPainter* painter, const QRect& rect, const GalleryItemState& state) const;
    void drawLabel(QPainter* painter, const QRect& rect, const QString& caption) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    ToolTipInfo toolTipInfo(const QPoint& pos) const override;

signals:
    void selectedItemChanged(int index);
    void itemExecuted(int index);

protected:
    // Called whenever the hot item changes (a gallery may update a companion label).
    virtual void onSelectedItemChanged() {}

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool viewportEvent(QEvent* event) override;

private:
    void relayout();
    void syncEnabled();
    bool selectable(int index) const;
    int step(int from, int direction) const;
    int rowNeighbour(int from, int direction) const;

    int m_id = 0;
    QPointer<QAction> m_action;
    bool m_runsCommand = true;
    QPointer<GalleryItems> m_items;
    bool m_showLabels = true;
    bool m_showScrollBar = true;
    QSize m_preferred;
    int m_selected = -1;
    int m_pressed = -1;
    bool m_hasChecked = false;
    int m_checkedId = 0;
    std::vector<QRect> m_rects; // content coordinates; empty rect: not shown
    int m_contentHeight = 0;
    int m_layoutWidth = -1;
};

} // namespace kit
