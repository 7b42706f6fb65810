/*
 * Shows a PropertyStore's items as a two-column tree with in-place editors, plus an optional tool
 * bar, store chooser and help pane. PropertyGridModel maps items to rows, PropertyGridTree turns
 * keys and clicks into grid calls, and PropertyGridDelegate paints cells and moves values between
 * editors and items. An edit is stored in the item first; the news is queued and flushed once the
 * editor has closed, because listeners may delete items. Item changes come in begin and end pairs
 * that the model has to see around the change. m_rebuilding marks the view changes the grid makes
 * itself.
 */
#include "PropertyGrid.h"

#include "Icons.h"
#include "ListHeader.h"
#include "PropertyGridEditors.h"
#include "PropertyGridItem.h"

#include "framework/Application.h"
#include "framework/StringTable.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QCollator>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>

#include <functional>

namespace kit {

namespace {

PropertyGridItem* rowItem(const QModelIndex& index)
{
    return PropertyGrid::itemOf(index);
}

// Mixes channel by channel: t = 0 gives a, t = 1 gives b.
QColor blend(const QColor& a, const QColor& b, double t)
{
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t), float(a.greenF() + (b.greenF() - a.greenF()) * t),
                            float(a.blueF() + (b.blueF() - a.blueF()) * t));
}

QColor lineColor(const QPalette& palette)
{
    return blend(palette.color(QPalette::Base), palette.color(QPalette::Text), 0.15);
}

// Depth first, each item before its own children. The item passed in is the starting point and is
// not handed to fn itself.
void forEachItem(PropertyGridItem* item, const std::function<void(PropertyGridItem*)>& fn)
{
    for (int i = 0; i < item->GetChildCount(); ++i) {
        PropertyGridItem* child = item->GetChild(i);
        fn(child);
        forEachItem(child, fn);
    }
}

// Numeric mode puts "Item 2" before "Item 10", and upper and lower case sort together. The
// collator is built once, on first use.
const QCollator& captionCollator()
{
    static const QCollator collator = [] {
        QCollator c(QLocale(QLocale::Portuguese, QLocale::Brazil));
        c.setCaseSensitivity(Qt::CaseInsensitive);
        c.setNumericMode(true);
        return c;
    }();
    return collator;
}

// The one ordering used to sort, insert and move top rows. The binary searches on m_top depend on
// all of them using it.
bool captionLess(const PropertyGridItem* a, const PropertyGridItem* b)
{
    return captionCollator().compare(a->GetCaption(), b->GetCaption()) < 0;
}

bool hasButton(const PropertyGridItem* item)
{
    return item->GetFlags() & (PropertyGridItem::HasComboButton | PropertyGridItem::HasExpandButton);
}

// Where the check box of a yes/no value sits in its cell.
QRect checkRect(const QRect& cell, const QStyle* style, const QWidget* widget)
{
    const int w = style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, widget);
    const int h = style->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, widget);
    return QRect(cell.left() + 4, cell.center().y() - h / 2, w, h);
}

// A square as wide as the cell is high, flush with the right edge. QRect::right() is the last
// pixel inside, hence the + 1: a cell with left 100, width 80 and height 22 ends at 179 and the
// button covers 158 to 179. Painting, clicks and editor geometry share this rectangle.
QRect buttonRect(const QRect& cell)
{
    return QRect(cell.right() - cell.height() + 1, cell.top(), cell.height(), cell.height());
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The model: rows of the store shown. In categorised order the rows are the items as they
// nest; in alphabetical order the categories give way and what they held becomes one sorted
// list of top rows, each with its own children under it.

class PropertyGridModel : public QAbstractItemModel {
public:
    explicit PropertyGridModel(QObject* parent) : QAbstractItemModel(parent) {}

    PropertyStore* store() const { return m_store; }
    PropertyGrid::Sort sort() const { return m_sort; }

    // Store or order changes start over.
    void reset(PropertyStore* store, PropertyGrid::Sort sort)
    {
        beginResetModel();
        m_store = store;
        m_sort = sort;
        m_top.clear();
        // m_top is filled in alphabetical order only and stays empty otherwise. The stable sort
        // keeps items with equal captions in store order.
        if (m_store && m_sort == PropertyGrid::Alphabetical) {
            collectTopRows(root(), m_top);
            std::stable_sort(m_top.begin(), m_top.end(), captionLess);
        }
        endResetModel();
    }

    void setHeaders(const QString& name, const QString& value)
    {
        m_headers = {name, value};
        emit headerDataChanged(Qt::Horizontal, 0, 1);
    }

    bool isRoot(const PropertyGridItem* item) const { return m_store && item == root(); }

    // A category that gives way in alphabetical order (one at the top, or in such a one).
    bool dissolved(const PropertyGridItem* item) const
    {
        // The root has no parent and so is not dissolved. If category A at the top holds category
        // B, both give way and B's items become top rows; a category inside an ordinary item keeps
        // its row.
        if (m_sort != PropertyGrid::Alphabetical || !item->IsCategory() || !item->m_parent)
            return false;
        return isRoot(item->m_parent) || dissolved(item->m_parent);
    }

    // The item whose row holds the item's row; null for the top.
    PropertyGridItem* rowParentOf(PropertyGridItem* parent) const
    {
        // Climbs past dissolved categories, since they have no row that could be a parent. In
        // categorised order nothing is dissolved, so the item's own parent comes back unless it is
        // the root.
        while (parent && !isRoot(parent) && dissolved(parent))
            parent = parent->m_parent;
        return parent && !isRoot(parent) ? parent : nullptr;
    }

    bool sortedAtTop(PropertyGridItem* parent) const
    {
        // True when the children of this parent appear in m_top, where a row's number comes from
        // the sort and not from the item's index.
        return m_sort == PropertyGrid::Alphabetical && !rowParentOf(parent);
    }

    // Gives an invalid index for anything without a row: the root, a dissolved category, or an
    // item of another store. Callers use that as the test for whether the item is shown.
    QModelIndex indexOf(const PropertyGridItem* item, int column = 0) const
    {
        if (!item || !m_store || isRoot(item) || dissolved(item) || item->GetStore() != m_store)
            return QModelIndex();
        auto* it = const_cast<PropertyGridItem*>(item);
        int row = item->GetIndex();
        if (sortedAtTop(it->m_parent)) {
            const auto pos = std::find(m_top.begin(), m_top.end(), item);
            if (pos == m_top.end())
                return QModelIndex();
            row = int(pos - m_top.begin());
        }
        return createIndex(row, column, it);
    }

    // Rows come and go in pairs of calls around the change of the items.
    void beginAdd(PropertyGridItem* parent, int index, PropertyGridItem* item)
    {
        // Remembered for endAdd. Where rows follow the store order the insertion is announced now,
        // before the item goes in; a place in the sorted list can wait, because m_top changes only
        // in endAdd.
        m_pendingDirect = !sortedAtTop(parent);
        if (m_pendingDirect) {
            beginInsertRows(indexOf(rowParentOf(parent)), index, index);
            return;
        }
        (void)item;
    }

    // Completes what beginAdd started. In the sorted list each new row gets its own insert pair
    // around the change to m_top; an item's children need none, as they are read through the item.
    void endAdd(PropertyGridItem* item)
    {
        if (m_pendingDirect) {
            endInsertRows();
            return;
        }
        // New rows of the sorted top list: the item, or what a category brings.
        std::vector<PropertyGridItem*> rows;
        if (dissolved(item))
            collectTopRows(item, rows);
        else
            rows.push_back(item);
        for (PropertyGridItem* row : rows) {
            // upper_bound puts a new row after those with an equal caption: with "Altura", "Cor"
            // and "Nome" in the list, a second "Cor" goes to row 2.
            const int pos = int(std::upper_bound(m_top.begin(), m_top.end(), row, captionLess) - m_top.begin());
            beginInsertRows(QModelIndex(), pos, pos);
            m_top.insert(m_top.begin() + pos, row);
            endInsertRows();
        }
    }

    // Has to run while the item is still in its parent, because dissolved, sortedAtTop and indexOf
    // read that link. Sorted top rows are removed completely here, leaving endRemove nothing to
    // do; rows in store order are only announced, and endRemove closes the pair after the item has
    // left.
    void beginRemove(PropertyGridItem* item)
    {
        m_pendingDirect = false;
        if (dissolved(item)) {
            std::vector<PropertyGridItem*> rows;
            collectTopRows(item, rows);
            for (PropertyGridItem* row : rows)
                removeTopRow(row);
        } else if (sortedAtTop(item->m_parent)) {
            removeTopRow(item);
        } else if (const QModelIndex index = indexOf(item); index.isValid()) {
            m_pendingDirect = true;
            beginRemoveRows(index.parent(), index.row(), index.row());
        }
    }

    void endRemove()
    {
        if (m_pendingDirect)
            endRemoveRows();
        m_pendingDirect = false;
    }

    // Reports both columns. An item without a row has an invalid index and is passed over.
    void changed(PropertyGridItem* item)
    {
        const QModelIndex first = indexOf(item, 0);
        if (first.isValid())
            emit dataChanged(first, first.siblingAtColumn(1));
    }

    // A new caption moves a row of the sorted top list to its new place.
    void renamed(PropertyGridItem* item)
    {
        // The caption has already changed, so the list may be out of order at this one row; it is
        // found by pointer and not by binary search.
        const auto pos = std::find(m_top.begin(), m_top.end(), item);
        if (m_sort == PropertyGrid::Alphabetical && pos != m_top.end()) {
            const int from = int(pos - m_top.begin());
            std::vector<PropertyGridItem*> others = m_top;
            others.erase(others.begin() + from);
            // Searched in a copy without the row, which is still sorted.
            const int to = int(std::upper_bound(others.begin(), others.end(), item, captionLess) - others.begin());
            if (to != from) {
                // Qt counts the destination before the row is taken out, hence the + 1 when moving
                // down. If "Altura", first of "Altura", "Cor", "Nome", "Tipo", becomes "Ordem",
                // from is 0, to is 2 and the destination passed is 3.
                beginMoveRows(QModelIndex(), from, from, QModelIndex(), to > from ? to + 1 : to);
                m_top = std::move(others);
                m_top.insert(m_top.begin() + to, item);
                endMoveRows();
            }
        }
        changed(item);
    }

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override
    {
        // Only column 0 has children, as usual in Qt tree models. rowCount follows the same rule.
        if (row < 0 || column < 0 || column > 1 || (parent.isValid() && parent.column() != 0) || !m_store)
            return QModelIndex();
        PropertyGridItem* item = nullptr;
        if (parent.isValid())
            item = itemAt(parent)->GetChild(row);
        else if (m_sort == PropertyGrid::Alphabetical)
            item = row < int(m_top.size()) ? m_top[size_t(row)] : nullptr;
        else
            item = root()->GetChild(row);
        return item ? createIndex(row, column, item) : QModelIndex();
    }

    QModelIndex parent(const QModelIndex& child) const override
    {
        if (!child.isValid())
            return QModelIndex();
        // Goes through rowParentOf, so the parent reported is the one whose row is on screen,
        // which may differ from the parent in the store.
        return indexOf(rowParentOf(itemAt(child)->m_parent));
    }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        if (!m_store || (parent.isValid() && parent.column() != 0))
            return 0;
        if (parent.isValid())
            return itemAt(parent)->GetChildCount();
        return m_sort == PropertyGrid::Alphabetical ? int(m_top.size()) : root()->GetChildCount();
    }

    int columnCount(const QModelIndex& = QModelIndex()) const override { return 2; }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid())
            return QVariant();
        const PropertyGridItem* item = itemAt(index);
        switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            if (index.column() == 0)
                return item->GetCaption();
            return item->IsCategory() ? QString() : item->GetViewValue();
        case Qt::ToolTipRole: {
            // The item's own tooltip wins in both columns. Otherwise the name column offers the
            // description or, failing that, the caption, and the value column offers the value,
            // which may be cut short in the cell.
            if (!item->GetTooltip().isEmpty())
                return item->GetTooltip();
            if (index.column() == 0)
                return item->GetDescription().isEmpty() ? item->GetCaption() : item->GetDescription();
            return item->IsCategory() ? QVariant() : QVariant(item->GetViewValue());
        }
        default:
            return QVariant();
        }
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        if (!index.isValid())
            return Qt::NoItemFlags;
        Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        // The view refuses to open an editor on a cell without this flag, so startEdit depends on
        // it.
        if (index.column() == 1 && itemAt(index)->IsEditable())
            flags |= Qt::ItemIsEditable;
        return flags;
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_headers.size())
            return m_headers.at(section);
        return QVariant();
    }

private:
    PropertyGridItem* root() const { return m_store->m_root.get(); }
    // Each index carries its item as a bare pointer, valid only while the item lives. That is why
    // removals have to be announced before an item is deleted.
    static PropertyGridItem* itemAt(const QModelIndex& index) { return static_cast<PropertyGridItem*>(index.internalPointer()); }

    // The rows a dissolved category (or the root) puts at the top, in item order.
    void collectTopRows(PropertyGridItem* item, std::vector<PropertyGridItem*>& rows) const
    {
        for (int i = 0; i < item->GetChildCount(); ++i) {
            PropertyGridItem* child = item->GetChild(i);
            if (dissolved(child))
                collectTopRows(child, rows);
            else
                rows.push_back(child);
        }
    }

    void removeTopRow(PropertyGridItem* item)
    {
        const auto pos = std::find(m_top.begin(), m_top.end(), item);
        // A row that is not in the list is ignored, so no remove pair is opened for it.
        if (pos == m_top.end())
            return;
        const int row = int(pos - m_top.begin());
        beginRemoveRows(QModelIndex(), row, row);
        m_top.erase(m_top.begin() + row);
        endRemoveRows();
    }

    PropertyStore* m_store = nullptr;
    PropertyGrid::Sort m_sort = PropertyGrid::Categorized;
    std::vector<PropertyGridItem*> m_top;
    QStringList m_headers{QString(), QString()};
    bool m_pendingDirect = false;
};

// ---------------------------------------------------------------------------------------------
// The tree: keyboard and mouse rules of a property grid.

class PropertyGridTree : public QTreeView {
public:
    explicit PropertyGridTree(PropertyGrid* grid) : QTreeView(grid), m_grid(grid) {}

    // The editor of the current row, or null when none is open. Editors exist only in column 1,
    // whichever column is current.
    QWidget* openEditor() const
    {
        const QModelIndex current = currentIndex();
        return current.isValid() && state() == EditingState ? indexWidget(current.siblingAtColumn(1)) : nullptr;
    }
    // Stores the typed value and closes the editor. closeEditor also sends the queued
    // notifications, so listeners have run by the time this returns.
    void commitOpenEditor()
    {
        if (QWidget* editor = openEditor()) {
            commitData(editor);
            closeEditor(editor, QAbstractItemDelegate::NoHint);
        }
    }
    // Closes the editor without storing what it holds. Notifications queued earlier are still
    // sent, through closeEditor.
    void discardOpenEditor()
    {
        if (QWidget* editor = openEditor())
            closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
    }
    // Opens the protected focusNextPrevChild to the grid, which needs it when Tab runs past the
    // last editable row.
    void leave(bool forward) { focusNextPrevChild(forward); }
    int dividerX() const { return columnWidth(0); }

protected:
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override
    {
        QTreeView::closeEditor(editor, hint);
        // The value is stored and the editor gone: listeners may now act (even open a box).
        m_grid->flushNotifications();
    }

    // Tells the grid only when another row becomes current; moving between the name and value
    // cells of one row changes no selection. The internal pointer is compared too, since a
    // different item can stand at the same row number.
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override
    {
        QTreeView::currentChanged(current, previous);
        if (current.row() != previous.row() || current.parent() != previous.parent()
            || current.internalPointer() != previous.internalPointer())
            m_grid->currentRowChanged(current);
    }

    // Paints a category's band across the full row, the branch area at the left included, which
    // the delegate cannot reach. The delegate then draws just the caption on top.
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (PropertyGridItem* item = rowItem(index); item && item->IsCategory()) {
            const bool current = currentIndex().internalPointer() == index.internalPointer();
            const QPalette::ColorGroup group = option.state & QStyle::State_Active ? QPalette::Active : QPalette::Inactive;
            painter->fillRect(option.rect, option.palette.color(group, current ? QPalette::Highlight : QPalette::Button));
        }
        QTreeView::drawRow(painter, option, index);
    }

    void keyPressEvent(QKeyEvent* event) override
    {
        PropertyGridItem* item = m_grid->GetSelectedItem();
        // While an editor is open the base class keeps the keys; the editor's own keys go through
        // the delegate's event filter.
        if (!item || state() == EditingState) {
            QTreeView::keyPressEvent(event);
            return;
        }
        const int key = event->key();
        const bool altDown = key == Qt::Key_Down && (event->modifiers() & Qt::AltModifier);
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_F2) {
            // An item that cannot be edited but has children opens or closes, so Enter does
            // something useful there as well.
            if (item->IsCategory() || (!item->IsEditable() && item->GetChildCount() > 0))
                item->IsExpanded() ? item->Collapse() : item->Expand();
            else
                m_grid->startEdit(item, false);
            return;
        }
        if (key == Qt::Key_Space && event->modifiers() == Qt::NoModifier) {
            if (item->IsCategory()) {
                item->IsExpanded() ? item->Collapse() : item->Expand();
                return;
            }
            // If the item has nothing to toggle, the space falls through and may start a text edit
            // as a typed character.
            if (m_grid->toggleItem(item))
                return;
        }
        // The same keys open a list or press the "..." button, depending on what the item has;
        // when it has both, the list wins.
        if ((key == Qt::Key_F4 || altDown) && item->IsEditable()) {
            if (item->GetFlags() & PropertyGridItem::HasComboButton)
                m_grid->startEdit(item, true);
            else if (item->GetFlags() & PropertyGridItem::HasExpandButton)
                m_grid->pressButton(item);
            return;
        }
        // Typing over an editable text starts the edit with what was typed.
        const QString text = event->text();
        if (!text.isEmpty() && text.at(0).isPrint() && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
            && item->IsEditable() && (item->GetFlags() & PropertyGridItem::HasEdit)
            && !(item->GetFlags() & PropertyGridItem::HasComboButton) && m_grid->startEdit(item, false)) {
            if (QWidget* editor = openEditor()) {
                // Starting the edit does not deliver the key, so a copy goes to the new editor;
                // otherwise the first character typed would be lost.
                QKeyEvent copy(event->type(), event->key(), event->modifiers(), event->text());
                QApplication::sendEvent(editor, &copy);
            }
            return;
        }
        QTreeView::keyPressEvent(event);
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        const QPoint pos = event->position().toPoint();
        // With the header hidden its resize handle is gone, so the column line can be dragged in
        // the cells, within 3 pixels to either side.
        if (event->button() == Qt::LeftButton && isHeaderHidden() && std::abs(pos.x() - dividerX()) <= 3) {
            m_dragging = true;
            return;
        }
        QTreeView::mousePressEvent(event);
        // Looked up after the base class has run: its press can change the current row and so call
        // listeners that alter the rows.
        const QModelIndex index = indexAt(pos);
        PropertyGridItem* item = rowItem(index);
        if (!item || event->button() != Qt::LeftButton || index.column() != 1 || !item->IsEditable())
            return;
        const QRect cell = visualRect(index);
        // The button is tested first, then the check box; a click elsewhere in the value cell
        // starts a plain edit.
        if (hasButton(item) && buttonRect(cell).contains(pos)) {
            if (item->GetFlags() & PropertyGridItem::HasComboButton)
                m_grid->startEdit(item, true);
            else
                m_grid->pressButton(item);
            return;
        }
        // Two extra pixels on each side make the small box easier to hit.
        if (dynamic_cast<PropertyGridItemBool*>(item) && checkRect(cell, style(), this).adjusted(-2, -2, 2, 2).contains(pos)) {
            m_grid->toggleItem(item);
            return;
        }
        m_grid->startEdit(item, false);
    }

    void mouseMoveEvent(QMouseEvent* event) override
    {
        const int x = int(event->position().x());
        if (m_dragging) {
            const int width = viewport()->width();
            // The position is stored as a share of the width: x = 150 in a view 600 wide gives
            // 0.25.
            if (width > 0)
                m_grid->SetViewDivider(double(x) / width);
            return;
        }
        // Works without a pressed button because the grid turned mouse tracking on.
        if (isHeaderHidden() && std::abs(x - dividerX()) <= 3)
            viewport()->setCursor(Qt::SplitHCursor);
        else
            viewport()->unsetCursor();
        QTreeView::mouseMoveEvent(event);
    }

    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // The base class did not see the press that began the drag, so it does not get the release
        // either.
        if (m_dragging) {
            m_dragging = false;
            return;
        }
        QTreeView::mouseReleaseEvent(event);
    }

private:
    PropertyGrid* m_grid;
    bool m_dragging = false;
};

// ---------------------------------------------------------------------------------------------
// The delegate: paints the cells with the palette and runs the items' own editors.

class PropertyGridDelegate : public QStyledItemDelegate {
public:
    PropertyGridDelegate(PropertyGrid* grid, PropertyGridTree* tree) : QStyledItemDelegate(tree), m_grid(grid), m_tree(tree) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        // At least 22 pixels high: a font height of 12 would give 20 and is raised to 22, one of
        // 16 gives 24. The view uses uniform row heights, so this must not vary from item to item.
        size.setHeight(std::max(option.fontMetrics.height() + 8, 22));
        return size;
    }

    // Draws a category as bold text alone, since drawRow has filled its band. Other rows are
    // painted from the background up: name or value, then the grid line along the bottom.
    void paint(QPainter* painter, const QStyleOptionViewItem& opt, const QModelIndex& index) const override
    {
        PropertyGridItem* item = rowItem(index);
        if (!item) {
            QStyledItemDelegate::paint(painter, opt, index);
            return;
        }
        QStyleOptionViewItem option = opt;
        initStyleOption(&option, index);
        const QPalette& pal = option.palette;
        const QWidget* widget = option.widget;
        const QStyle* style = widget ? widget->style() : QApplication::style();
        const QRect r = option.rect;
        painter->save();
        const bool selected = option.state & QStyle::State_Selected;
        // The same colours the view gives the row's branch area.
        const QPalette::ColorGroup group = option.state & QStyle::State_Active ? QPalette::Active : QPalette::Inactive;

        if (item->IsCategory()) {
            QFont bold = option.font;
            bold.setBold(true);
            painter->setFont(bold);
            painter->setPen(pal.color(group, selected ? QPalette::HighlightedText : QPalette::ButtonText));
            const QRect text = r.adjusted(4, 0, -4, 0);
            painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                              QFontMetrics(bold).elidedText(item->GetCaption(), Qt::ElideRight, text.width()));
            painter->restore();
            return;
        }

        const QColor lines = lineColor(pal);
        if (index.column() == 0) {
            const bool highlight = selected;
            painter->fillRect(r, pal.color(group, highlight ? QPalette::Highlight : QPalette::Base));
            painter->setPen(pal.color(group, highlight ? QPalette::HighlightedText : QPalette::Text));
            const QRect text = r.adjusted(4, 0, -4, 0);
            painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                              option.fontMetrics.elidedText(item->GetCaption(), Qt::ElideRight, text.width()));
            painter->setPen(lines);
            painter->drawLine(r.topRight(), r.bottomRight());
        } else {
            painter->fillRect(r, pal.color(QPalette::Base));
            QFont font = option.font;
            // Bold marks a changed value, but only while the grid was told to mark them.
            if (m_grid->GetMarkModified() && item->IsModified())
                font.setBold(true);
            painter->setFont(font);
            const bool enabled = !item->GetReadOnly() && (option.state & QStyle::State_Enabled);
            painter->setPen(pal.color(enabled ? QPalette::Active : QPalette::Disabled, QPalette::Text));
            QRect text = r.adjusted(4, 0, -4, 0);
            // The button shows on the selected, editable row. While an item with a list has its
            // editor open, the button is left out, because the combo box covers the cell.
            const bool showButton = selected && enabled && hasButton(item) && !(m_tree->openEditor() && item->IsSelected()
                                                                                 && (item->GetFlags() & PropertyGridItem::HasComboButton));
            // Shortened before any text is drawn, so the elided value ends short of the button.
            if (showButton)
                text.setRight(buttonRect(r).left() - 2);
            if (auto* yesNo = dynamic_cast<PropertyGridItemBool*>(item)) {
                QStyleOptionButton box;
                box.rect = checkRect(r, style, widget);
                box.state = (yesNo->GetBool() ? QStyle::State_On : QStyle::State_Off)
                            | (enabled ? QStyle::State_Enabled : QStyle::State_None);
                box.palette = pal;
                // The box is painted and is no real widget; checkRect gives the same place to the
                // mouse handler, so picture and click area agree.
                style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, widget);
                text.setLeft(box.rect.right() + 6);
            } else if (const int current = item->GetCurrentIndex(); current >= 0 && !item->GetConstraint(current).icon.isNull()) {
                // At most 16 pixels, less in a low row, so that it keeps clear of the row's edges.
                const int size = std::min(16, r.height() - 4);
                const QRect icon(text.left(), r.center().y() - size / 2, size, size);
                item->GetConstraint(current).icon.paint(painter, icon, Qt::AlignCenter,
                                                        enabled ? QIcon::Normal : QIcon::Disabled);
                text.setLeft(icon.right() + 6);
            }
            painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                              QFontMetrics(font).elidedText(item->GetViewValue(), Qt::ElideRight, text.width()));
            if (showButton)
                drawButton(painter, buttonRect(r), item, pal, style, widget);
        }
        painter->setPen(lines);
        painter->drawLine(r.bottomLeft(), r.bottomRight());
        painter->restore();
    }

    // Asks the item for its editor and adapts it to the cell. Null, for an item that is not
    // editable or makes no editor, means no edit starts.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        PropertyGridItem* item = rowItem(index);
        if (!item || !item->IsEditable())
            return nullptr;
        QWidget* editor = item->createEditor(parent);
        if (!editor)
            return nullptr;
        // Without its own background the painted value would show through the editor.
        editor->setAutoFillBackground(true);
        if (auto* line = qobject_cast<QLineEdit*>(editor))
            line->setFrame(false);
        if (auto* combo = qobject_cast<detail::ChoiceCombo*>(editor)) {
            // Picking from the open list ends the edit at once.
            QPointer<detail::ChoiceCombo> guard(combo);
            // The combo box can also emit activated when its closed list is stepped with the keys;
            // takePickedFromList separates the two, so such stepping does not end the edit. The
            // signals are not const while createEditor is, hence the casts.
            connect(combo, &QComboBox::activated, this, [this, guard] {
                if (guard && guard->takePickedFromList()) {
                    emit const_cast<PropertyGridDelegate*>(this)->commitData(guard);
                    emit const_cast<PropertyGridDelegate*>(this)->closeEditor(guard, NoHint);
                }
            });
        }
        return editor;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        // Loaded once: a later repaint of the row must not undo what the user typed.
        if (editor->property("kitLoaded").toBool())
            return;
        editor->setProperty("kitLoaded", true);
        if (PropertyGridItem* item = rowItem(index))
            item->setEditorData(editor);
    }

    // Writes straight to the item and leaves the model argument unused. The value before the edit
    // is taken first, because userChanged receives it after applyEditor has replaced it.
    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override
    {
        PropertyGridItem* item = rowItem(index);
        if (!item)
            return;
        const QVariant before = item->valueState();
        if (item->applyEditor(editor))
            item->userChanged(before);
    }

    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QRect r = option.rect;
        PropertyGridItem* item = rowItem(index);
        if (item && (item->GetFlags() & PropertyGridItem::HasExpandButton) && !(item->GetFlags() & PropertyGridItem::HasComboButton))
            r.setRight(buttonRect(r).left() - 1); // the "..." button stays visible and clickable
        // One pixel is left free at the bottom for the grid line.
        editor->setGeometry(r.adjusted(0, 0, 0, -1));
    }

protected:
    // Handles the keys that end an edit, before the base class applies its own rules to them.
    // Returning true keeps the key from the editor and from the view.
    bool eventFilter(QObject* object, QEvent* event) override
    {
        auto* editor = qobject_cast<QWidget*>(object);
        if (!editor || event->type() != QEvent::KeyPress)
            return QStyledItemDelegate::eventFilter(object, event);
        auto* key = static_cast<QKeyEvent*>(event);
        PropertyGridItem* item = m_grid->GetSelectedItem();
        auto* line = qobject_cast<QLineEdit*>(editor);
        if (!line) {
            if (auto* combo = qobject_cast<QComboBox*>(editor))
                line = combo->lineEdit();
        }
        // An editor without a text line, or a combo box that is not editable, has nothing to
        // validate.
        const bool valid = !line || line->hasAcceptableInput();
        switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // With unacceptable text the editor stays open and the beep tells why nothing
            // happened.
            if (!valid) {
                QApplication::beep();
                return true;
            }
            // Set only while the commit runs: queueNotify copies it into the notification, which
            // is how returnedUnchanged is later told apart from other commits.
            m_grid->m_returning = true;
            emit commitData(editor);
            m_grid->m_returning = false;
            emit closeEditor(editor, NoHint);
            return true;
        case Qt::Key_Escape:
            // The item hears of the cancel while the editor still exists.
            if (item)
                item->cancelEditor(editor);
            emit closeEditor(editor, RevertModelCache);
            return true;
        case Qt::Key_Tab:
        case Qt::Key_Backtab: {
            if (!valid) {
                QApplication::beep();
                return true;
            }
            // Committing and closing run listeners that may delete the item, so its serial is kept
            // and editNext looks it up again.
            const quint64 serial = item ? item->m_serial : 0;
            emit commitData(editor);
            emit closeEditor(editor, NoHint);
            m_grid->editNext(serial, key->key() == Qt::Key_Tab);
            return true;
        }
        case Qt::Key_F4:
            if (item && (item->GetFlags() & PropertyGridItem::HasExpandButton)
                && !(item->GetFlags() & PropertyGridItem::HasComboButton)) {
                if (!valid)
                    return true;
                emit commitData(editor);
                emit closeEditor(editor, NoHint);
                m_grid->pressButton(item);
                return true;
            }
            break;
        default:
            break;
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    void drawButton(QPainter* painter, const QRect& rect, const PropertyGridItem* item, const QPalette& pal,
                    const QStyle* style, const QWidget* widget) const
    {
        // Drawn as a raised tool button with a down arrow for a list, or "..." otherwise. An item
        // with both flags shows the arrow, in line with what a click on it does.
        QStyleOption button;
        button.rect = rect.adjusted(1, 1, -1, -1);
        button.palette = pal;
        button.state = QStyle::State_Enabled | QStyle::State_Raised;
        style->drawPrimitive(QStyle::PE_PanelButtonTool, &button, painter, widget);
        if (item->GetFlags() & PropertyGridItem::HasComboButton) {
            QStyleOption arrow = button;
            arrow.rect = button.rect.adjusted(4, 4, -4, -4);
            style->drawPrimitive(QStyle::PE_IndicatorArrowDown, &arrow, painter, widget);
        } else {
            painter->setPen(pal.color(QPalette::ButtonText));
            painter->drawText(button.rect, Qt::AlignCenter, QStringLiteral("..."));
        }
    }

    PropertyGrid* m_grid;
    PropertyGridTree* m_tree;
};

// ---------------------------------------------------------------------------------------------
// PropertyStore

PropertyStore::PropertyStore(const QString& name) : m_name(name), m_root(std::make_unique<PropertyGridItem>(QString()))
{
    // The root is an unnamed item that holds the top items and gets no row. The link back to the
    // store also marks it as the end when climbing through parents.
    m_root->m_rootOf = this;
}

// Runs before m_root is destroyed, so the grid can leave the store while its items still exist.
// The grid that shows the store and the one that lists it may be different, so both are told.
PropertyStore::~PropertyStore()
{
    if (m_grid)
        m_grid->storeDeleted(this);
    if (m_listedIn)
        m_listedIn->storeDeleted(this);
}

void PropertyStore::SetName(const QString& name)
{
    m_name = name;
    if (m_listedIn)
        m_listedIn->storeRenamed(this);
}

PropertyGridItem* PropertyStore::AddCategory(const QString& caption)
{
    return AddItem(new PropertyGridItemCategory(caption));
}

PropertyGridItem* PropertyStore::InsertCategory(int index, const QString& caption)
{
    return InsertItem(index, new PropertyGridItemCategory(caption));
}

PropertyGridItem* PropertyStore::AddItem(PropertyGridItem* item)
{
    return m_root->AddChildItem(item);
}

PropertyGridItem* PropertyStore::InsertItem(int index, PropertyGridItem* item)
{
    return m_root->InsertChildItem(index, item);
}

void PropertyStore::RemoveItem(PropertyGridItem* item)
{
    m_root->RemoveChildItem(item);
}

void PropertyStore::RemoveAll()
{
    m_root->RemoveAllChildItems();
}

int PropertyStore::GetCount() const
{
    return m_root->GetChildCount();
}

PropertyGridItem* PropertyStore::GetAt(int index) const
{
    return m_root->GetChild(index);
}

PropertyGridItem* PropertyStore::FindItem(const QString& caption) const
{
    return m_root->FindItem(caption);
}

PropertyGridItem* PropertyStore::FindItemByID(int id) const
{
    return m_root->FindItemByID(id);
}

// ---------------------------------------------------------------------------------------------
// PropertyGrid

PropertyGrid::PropertyGrid(QWidget* parent)
    : QWidget(parent), m_ownStore(std::make_unique<PropertyStore>()), m_store(m_ownStore.get())
{
    // The grid owns this store and falls back to it when no other is shown, so m_store is set from
    // the start.
    m_store->m_grid = this;
    // Registered so that these pointers can travel in queued signals.
    qRegisterMetaType<kit::PropertyGridItem*>();
    qRegisterMetaType<kit::PropertyStore*>();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // Parts a look's style sheet can reach: kit--PropertyGrid #toolBar, #storeChooser, #grid, #help.
    m_toolBar = new QToolBar(this);
    m_toolBar->setObjectName(QStringLiteral("toolBar"));
    m_toolBar->setIconSize(QSize(16, 16));
    m_toolBar->setFocusPolicy(Qt::NoFocus);
    m_toolBar->hide();
    layout->addWidget(m_toolBar);

    m_chooser = new QComboBox(this);
    m_chooser->setObjectName(QStringLiteral("storeChooser"));
    m_chooser->hide();
    layout->addWidget(m_chooser);
    // activated comes from the user's choice alone; when SetStore sets the chooser's index, it
    // does not come back here.
    connect(m_chooser, &QComboBox::activated, this, [this](int index) {
        if (PropertyStore* store = GetStoreAt(index))
            SetStore(store);
    });

    m_splitter = new QSplitter(Qt::Vertical, this);
    m_splitter->setChildrenCollapsible(false);
    layout->addWidget(m_splitter, 1);

    m_model = new PropertyGridModel(this);
    m_model->reset(m_store, m_sort);
    m_tree = new PropertyGridTree(this);
    UseListHeader(m_tree);
    m_tree->setObjectName(QStringLiteral("grid"));
    m_tree->setModel(m_model);
    m_tree->setHeaderHidden(true);
    m_tree->setRootIsDecorated(true);
    m_tree->setUniformRowHeights(true);
    m_tree->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tree->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The view starts no edit by itself; tree and grid open editors through startEdit, which
    // checks the item first.
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab should leave the grid, and not walk through its cells.
    m_tree->setTabKeyNavigation(false);
    m_tree->setAllColumnsShowFocus(true);
    m_tree->setIndentation(14);
    m_tree->setAnimated(false);
    m_tree->setMouseTracking(true);
    m_tree->header()->setStretchLastSection(true);
    m_tree->header()->setSectionResizeMode(0, QHeaderView::Interactive);
    m_tree->setItemDelegate(new PropertyGridDelegate(this, m_tree));
    m_splitter->addWidget(m_tree);
    setFocusProxy(m_tree);
    // The user's opening and closing is recorded in the item, where it outlives a model reset.
    // Changes made by the grid itself are skipped, since they came from the item to begin with.
    connect(m_tree, &QTreeView::expanded, this, [this](const QModelIndex& index) {
        if (PropertyGridItem* item = itemOf(index); item && !m_rebuilding)
            item->m_expanded = true;
    });
    connect(m_tree, &QTreeView::collapsed, this, [this](const QModelIndex& index) {
        if (PropertyGridItem* item = itemOf(index); item && !m_rebuilding)
            item->m_expanded = false;
    });
    // A drag in the visible header becomes the new share of the width. updateDivider sets
    // m_rebuilding, so its own resizing is not taken for a drag.
    connect(m_tree->header(), &QHeaderView::sectionResized, this, [this](int section, int, int size) {
        if (section == 0 && !m_tree->isHeaderHidden() && m_tree->viewport()->width() > 0 && !m_rebuilding)
            m_divider = std::clamp(double(size) / m_tree->viewport()->width(), 0.1, 0.9);
    });
    m_tree->viewport()->installEventFilter(this);

    m_help = new QWidget(m_splitter);
    m_help->setObjectName(QStringLiteral("help"));
    m_help->setBackgroundRole(QPalette::Window);
    auto* helpLayout = new QVBoxLayout(m_help);
    helpLayout->setContentsMargins(6, 4, 6, 4);
    helpLayout->setSpacing(2);
    m_helpTitle = new QLabel(m_help);
    m_helpText = new QLabel(m_help);
    m_helpText->setWordWrap(true);
    m_helpText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_helpTitle->setTextFormat(Qt::PlainText);
    m_helpText->setTextFormat(Qt::PlainText);
    helpLayout->addWidget(m_helpTitle);
    helpLayout->addWidget(m_helpText, 1);
    m_splitter->addWidget(m_help);
    // Extra height goes to the tree, and the help pane keeps its size.
    m_splitter->setStretchFactor(0, 1);
    m_splitter->setStretchFactor(1, 0);
    m_help->setMinimumHeight(40);
    SetHelpHeight(64);
    updateRowHeight();

    // The sort commands are handled by the grid itself; the update handlers show the order in
    // force as a radio mark.
    onCommand(ID_PROPERTYGRID_CATEGORIZED, [this] { SetPropertySort(Categorized); });
    onCommand(ID_PROPERTYGRID_ALPHABETICAL, [this] { SetPropertySort(Alphabetical); });
    onUpdate(ID_PROPERTYGRID_CATEGORIZED, [this](fw::CmdUI& ui) { ui.SetRadio(m_sort == Categorized); });
    onUpdate(ID_PROPERTYGRID_ALPHABETICAL, [this](fw::CmdUI& ui) { ui.SetRadio(m_sort == Alphabetical); });
    LoadToolBar({ID_PROPERTYGRID_CATEGORIZED, ID_PROPERTYGRID_ALPHABETICAL});
}

// Takes the grid apart in an order that lets nothing call back into it. m_dying stops the flush
// that closing an editor would trigger, the view drops the model before items go, and stores of
// the caller forget the grid so that deleting them later does not reach it.
PropertyGrid::~PropertyGrid()
{
    retire();
    // Nothing is told any more: listeners must not meet a grid half gone.
    m_pending.clear();
    m_dying = true;
    // Stores of the caller outlive the grid.
    m_tree->setModel(nullptr);
    // Unlinked first, so that the destructor of the grid's own store finds no grid to tell.
    if (m_store)
        m_store->m_grid = nullptr;
    for (const StoreEntry& entry : m_stores) {
        if (entry.store->m_listedIn == this)
            entry.store->m_listedIn = nullptr;
    }
    m_ownStore.reset();
}

PropertyGridItem* PropertyGrid::AddCategory(const QString& caption)
{
    return m_store->AddCategory(caption);
}

PropertyGridItem* PropertyGrid::InsertCategory(int index, const QString& caption)
{
    return m_store->InsertCategory(index, caption);
}

PropertyGridItem* PropertyGrid::AddItem(PropertyGridItem* item)
{
    return m_store->AddItem(item);
}

int PropertyGrid::GetCategoryCount() const
{
    return m_store->GetCount();
}

PropertyGridItem* PropertyGrid::GetCategory(int index) const
{
    return m_store->GetAt(index);
}

PropertyGridItem* PropertyGrid::FindItem(const QString& caption) const
{
    return m_store->FindItem(caption);
}

PropertyGridItem* PropertyGrid::FindItemByID(int id) const
{
    return m_store->FindItemByID(id);
}

// Empties the store now shown; other listed stores keep their items.
void PropertyGrid::ResetContent()
{
    m_store->RemoveAll();
}

// Null means the grid's own store. A store is shown by one grid at a time, so another grid showing
// it goes back to its own store first. The signal comes last, when rows and chooser already match
// the new store.
void PropertyGrid::SetStore(PropertyStore* store)
{
    if (!store)
        store = m_ownStore.get();
    if (store == m_store)
        return;
    if (store->m_grid && store->m_grid != this)
        store->m_grid->SetStore(nullptr);
    showStore(store);
    for (int i = 0; i < GetStoreCount(); ++i) {
        if (m_stores[size_t(i)].store == store)
            m_chooser->setCurrentIndex(i);
    }
    emit storeChanged(store);
}

// Moves the grid link from the old store to the new one and rebuilds the rows. It emits no
// storeChanged, which leaves the announcement to SetStore.
void PropertyGrid::showStore(PropertyStore* store)
{
    if (m_store)
        m_store->m_grid = nullptr;
    m_store = store;
    m_store->m_grid = this;
    reset();
}

// Lists a store for the chooser without showing it; the grid keeps just the pointer. A store is
// listed in one grid at a time: taking it from another removes it there, and if that grid was
// showing it, it falls back to its own store.
void PropertyGrid::AddStore(PropertyStore* store, qint64 data)
{
    if (!store || store->m_listedIn == this)
        return;
    if (store->m_listedIn)
        store->m_listedIn->storeDeleted(store);
    store->m_listedIn = this;
    m_stores.push_back({store, data});
    m_chooser->addItem(store->GetName());
    if (m_store == store)
        m_chooser->setCurrentIndex(GetStoreCount() - 1);
}

void PropertyGrid::RemoveAllStores()
{
    // First back to the own store, so that a listed store is not left on show after the list is
    // empty.
    SetStore(nullptr);
    for (const StoreEntry& entry : m_stores)
        entry.store->m_listedIn = nullptr;
    m_stores.clear();
    m_chooser->clear();
}

PropertyStore* PropertyGrid::GetStoreAt(int index) const
{
    return index >= 0 && index < GetStoreCount() ? m_stores[size_t(index)].store : nullptr;
}

qint64 PropertyGrid::GetStoreData(int index) const
{
    return index >= 0 && index < GetStoreCount() ? m_stores[size_t(index)].data : 0;
}

void PropertyGrid::ShowStoreChooser(bool show)
{
    m_chooser->setVisible(show);
}

// Drops a store from view and list, whether it is being destroyed or moves to another grid's list.
// Its items still exist at this point, which showStore needs because it commits an open editor.
void PropertyGrid::storeDeleted(PropertyStore* store)
{
    if (m_store == store)
        showStore(m_ownStore.get());
    for (size_t i = 0; i < m_stores.size(); ++i) {
        if (m_stores[i].store == store) {
            m_stores.erase(m_stores.begin() + long(i));
            m_chooser->removeItem(int(i));
            break;
        }
    }
    if (store->m_listedIn == this)
        store->m_listedIn = nullptr;
}

void PropertyGrid::storeRenamed(PropertyStore* store)
{
    for (int i = 0; i < GetStoreCount(); ++i) {
        if (m_stores[size_t(i)].store == store)
            m_chooser->setItemText(i, store->GetName());
    }
}

PropertyGridItem* PropertyGrid::GetSelectedItem() const
{
    return itemOf(m_tree->currentIndex());
}

void PropertyGrid::SetPropertySort(Sort sort)
{
    if (sort == m_sort)
        return;
    m_sort = sort;
    reset();
    // The sort buttons take their radio marks from the update handlers, so a pass is asked for.
    fw::requestIdleUpdate();
}

void PropertyGrid::ExpandAll()
{
    forEachItem(m_store->m_root.get(), [this](PropertyGridItem* item) {
        if (item->GetChildCount() > 0) {
            // Stored even for an item without a row, such as a dissolved category, so it appears
            // open once categorised order returns.
            item->m_expanded = true;
            applyExpanded(item);
        }
    });
}

void PropertyGrid::CollapseAll()
{
    forEachItem(m_store->m_root.get(), [this](PropertyGridItem* item) {
        if (item->GetChildCount() > 0) {
            item->m_expanded = false;
            applyExpanded(item);
        }
    });
}

QTreeView* PropertyGrid::treeView() const
{
    return m_tree;
}

PropertyGridItem* PropertyGrid::itemOf(const QModelIndex& index)
{
    return index.isValid() ? static_cast<PropertyGridItem*>(index.internalPointer()) : nullptr;
}

QModelIndex PropertyGrid::indexOf(const PropertyGridItem* item, int column) const
{
    // Invalid when the item has no row in the present order.
    return m_model->indexOf(item, column);
}

// ----- rows -----------------------------------------------------------------------------------

void PropertyGrid::reset()
{
    PropertyGridItem* current = GetSelectedItem();
    // Done before the model is reset, while the editor's index still points at its row.
    m_tree->commitOpenEditor();
    // The reset makes the view forget which rows are open. While the flag is up, view signals
    // neither overwrite m_expanded nor announce a selection.
    m_rebuilding = true;
    m_model->reset(m_store, m_sort);
    for (int i = 0; i < m_store->GetCount(); ++i)
        setUpRows(m_store->GetAt(i));
    m_rebuilding = false;
    // The flag is down again by now, so listeners get a selectionChanged for the restored row.
    if (current && current->GetStore() == m_store)
        m_tree->setCurrentIndex(indexOf(current));
    updateHelp();
}

// What the view keeps per row: a category spans both columns, open rows are open.
void PropertyGrid::setUpRows(PropertyGridItem* item)
{
    // A dissolved category has no index, but its children are still visited, as they do have rows.
    const QModelIndex index = indexOf(item);
    if (index.isValid() && item->IsCategory())
        m_tree->setFirstColumnSpanned(index.row(), index.parent(), true);
    for (int i = 0; i < item->GetChildCount(); ++i)
        setUpRows(item->GetChild(i));
    applyExpanded(item);
}

void PropertyGrid::applyExpanded(PropertyGridItem* item)
{
    const QModelIndex index = indexOf(item);
    if (!index.isValid())
        return;
    // The earlier value is put back, and not simply false, because reset reaches this with the
    // flag already up.
    const bool guard = m_rebuilding;
    m_rebuilding = true;
    m_tree->setExpanded(index, item->m_expanded);
    m_rebuilding = guard;
}

void PropertyGrid::beginAdd(PropertyGridItem* parent, int index, PropertyGridItem* item)
{
    m_model->beginAdd(parent, index, item);
}

// The row exists only after the model's endAdd, so the span and the open state are set afterwards.
// The parent's open state is applied again now that it has a child to show.
void PropertyGrid::endAdd(PropertyGridItem* item)
{
    m_model->endAdd(item);
    setUpRows(item);
    if (PropertyGridItem* parent = item->GetParentItem())
        applyExpanded(parent);
}

void PropertyGrid::beginRemove(PropertyGridItem* item)
{
    // An editor on the item (or inside it) goes without storing into what is going away.
    for (PropertyGridItem* p = GetSelectedItem(); p && m_tree->openEditor(); p = p->m_parent) {
        if (p == item) {
            m_tree->discardOpenEditor();
            break;
        }
    }
    m_model->beginRemove(item);
}

// The view may have moved the current row when the old one vanished, so the help text is read
// afresh.
void PropertyGrid::endRemove()
{
    m_model->endRemove();
    updateHelp();
}

void PropertyGrid::itemChanged(PropertyGridItem* item)
{
    m_model->changed(item);
    if (item == GetSelectedItem())
        updateHelp();
}

// The item may change its place in the sorted list, which the model handles; the help title
// repeats the caption and has to follow.
void PropertyGrid::itemRenamed(PropertyGridItem* item)
{
    m_model->renamed(item);
    if (item == GetSelectedItem())
        updateHelp();
}

// ----- editing --------------------------------------------------------------------------------

void PropertyGrid::selectItem(PropertyGridItem* item)
{
    // A selected item is visible: its parents open.
    for (PropertyGridItem* p = item->m_parent; p && !p->m_rootOf; p = p->m_parent) {
        if (!p->m_expanded) {
            p->m_expanded = true;
            applyExpanded(p);
        }
    }
    // Taken after the parents were opened. An item without a row, such as a dissolved category, is
    // left unselected.
    const QModelIndex index = indexOf(item);
    if (index.isValid()) {
        m_tree->setCurrentIndex(index);
        m_tree->scrollTo(index);
    }
}

// Makes the item current and opens its editor, or reuses the one already open. True means that an
// editor exists and has the focus; the tree relies on this before passing on a typed key. A null
// item, one that is not editable or one of another grid gives false.
bool PropertyGrid::startEdit(PropertyGridItem* item, bool openPopup)
{
    if (!item || !item->IsEditable() || item->GetGrid() != this)
        return false;
    // Making another row current first lets the view deal with an editor still open on the old
    // one.
    if (GetSelectedItem() != item)
        selectItem(item);
    const QModelIndex index = indexOf(item, 1);
    if (!index.isValid())
        return false;
    if (!m_tree->openEditor())
        m_tree->edit(index);
    QWidget* editor = m_tree->openEditor();
    if (!editor)
        return false;
    editor->setFocus(Qt::OtherFocusReason);
    if (auto* combo = qobject_cast<QComboBox*>(editor); combo && openPopup)
        combo->showPopup();
    return true;
}

// The call is queued with the item's serial and not its pointer: the item may be deleted before
// the event loop gets to it, and then nothing happens.
void PropertyGrid::pressButton(PropertyGridItem* item)
{
    if (!item || !item->IsEditable())
        return;
    // Run after the key or click that pressed it: the button may open a dialog.
    const quint64 serial = item->m_serial;
    QMetaObject::invokeMethod(
        this,
        [this, serial] {
            if (PropertyGridItem* target = itemBySerial(serial))
                target->OnInplaceButton(PropertyGridItem::ExpandButtonId);
        },
        Qt::QueuedConnection);
}

// No editor is involved, so no closing would send the news; it is flushed here at once. False
// means the item does not toggle and the caller can treat the key differently.
bool PropertyGrid::toggleItem(PropertyGridItem* item)
{
    if (!item->toggle())
        return false;
    flushNotifications();
    return true;
}

// Notes what happened to the item for a later flush, including whether Enter caused it. Usually
// closing the editor flushes first; the queued call covers changes made without one, and a single
// call serves several entries.
void PropertyGrid::queueNotify(PropertyGridItem* item, bool changed)
{
    m_pending.push_back({item->m_serial, changed, m_returning});
    if (!m_flushQueued) {
        m_flushQueued = true;
        QMetaObject::invokeMethod(this, [this] { flushNotifications(); }, Qt::QueuedConnection);
    }
}

// Sends the queued news in a fixed order: OnValueChanged and valueChanged if the value changed,
// then OnCommit and editCommitted, and lastly returnedUnchanged for an Enter that changed nothing.
void PropertyGrid::flushNotifications()
{
    m_flushQueued = false;
    if (m_dying)
        return;
    // Moved out before the first listener runs. A listener that causes another change, or a nested
    // flush, then works on a fresh list, and this loop's list stays intact even if the grid is
    // deleted.
    const std::vector<Pending> pending = std::move(m_pending);
    m_pending.clear();
    QPointer<PropertyGrid> alive(this);
    for (const Pending& p : pending) {
        // Each listener may remove items or close the window: look the item up every time.
        if (p.changed) {
            if (PropertyGridItem* item = itemBySerial(p.serial)) {
                item->OnValueChanged();
                if (!alive)
                    return;
            }
            if (PropertyGridItem* item = itemBySerial(p.serial))
                emit valueChanged(item);
            if (!alive)
                return;
        }
        if (PropertyGridItem* item = itemBySerial(p.serial)) {
            item->OnCommit();
            if (!alive)
                return;
        }
        if (PropertyGridItem* item = itemBySerial(p.serial))
            emit editCommitted(item);
        if (!alive)
            return;
        if (p.byReturn && !p.changed)
            if (PropertyGridItem* item = itemBySerial(p.serial))
                emit returnedUnchanged(item);
        if (!alive)
            return;
    }
}

// Looks for the next editable item on screen in the given direction and passes over the others.
// When there is none, or the starting item has gone, the focus leaves the grid as with an ordinary
// Tab.
void PropertyGrid::editNext(quint64 fromSerial, bool forward)
{
    const std::vector<PropertyGridItem*> items = visibleItems();
    PropertyGridItem* from = itemBySerial(fromSerial);
    auto it = std::find(items.begin(), items.end(), from);
    if (it != items.end()) {
        const long start = it - items.begin();
        for (long i = start + (forward ? 1 : -1); i >= 0 && i < long(items.size()); i += forward ? 1 : -1) {
            if (items[size_t(i)]->IsEditable()) {
                startEdit(items[size_t(i)], false);
                return;
            }
        }
    }
    m_tree->leave(forward);
}

// Searches the store now shown, so an item that was deleted or belongs to another store gives
// null. A serial is used because a deleted item's address can be given to a new one.
PropertyGridItem* PropertyGrid::itemBySerial(quint64 serial) const
{
    PropertyGridItem* found = nullptr;
    forEachItem(m_store->m_root.get(), [&](PropertyGridItem* item) {
        if (item->m_serial == serial)
            found = item;
    });
    return found;
}

// Follows the rows as displayed, so items inside closed parents are left out and the order is that
// of the current sort.
std::vector<PropertyGridItem*> PropertyGrid::visibleItems() const
{
    std::vector<PropertyGridItem*> items;
    for (QModelIndex index = m_model->index(0, 0); index.isValid(); index = m_tree->indexBelow(index))
        items.push_back(itemOf(index));
    return items;
}

void PropertyGrid::currentRowChanged(const QModelIndex& index)
{
    updateHelp();
    // The whole view is repainted, since the value button and the category band depend on which
    // row is current.
    m_tree->viewport()->update();
    if (!m_rebuilding)
        emit selectionChanged(itemOf(index));
}

// ----- tool bar, help, header -----------------------------------------------------------------

QAction* PropertyGrid::makeAction(int id)
{
    auto* action = new QAction(m_toolBar);
    action->setObjectName(QString::number(id));
    // "prompt\ncaption" from the string table; the grid's own two have texts of their own.
    const QString entry = fw::LoadString(id);
    // An entry "Sort by name\nSort" gives the prompt "Sort by name" and the caption "Sort".
    // Without a line break the one text serves as both.
    QString caption = entry.section(u'\n', 1);
    QString prompt = entry.section(u'\n', 0, 0);
    if (caption.isEmpty())
        caption = prompt;
    if (caption.isEmpty() && id == ID_PROPERTYGRID_CATEGORIZED)
        caption = prompt = QStringLiteral("Por categoria");
    if (caption.isEmpty() && id == ID_PROPERTYGRID_ALPHABETICAL)
        caption = prompt = QStringLiteral("Ordem alfabética");
    action->setText(caption);
    action->setToolTip(caption);
    action->setStatusTip(prompt);
    action->setIcon(commandIcon(id));
    if (fw::Application* app = fw::Application::instance()) {
        // With an application the action is bound there with this grid as target; without one a
        // click sends the command directly, so the tool bar works either way.
        app->bindAction(action, id, this);
    } else {
        connect(action, &QAction::triggered, this, [this, id] { SendCommand(id); });
    }
    return action;
}

void PropertyGrid::ShowToolBar(bool show)
{
    m_toolBar->setVisible(show);
}

// Asks for the explicit hidden state, so the answer is right even while the window itself is not
// shown yet.
bool PropertyGrid::IsToolBarVisible() const
{
    return !m_toolBar->isHidden();
}

// Replaces the present buttons, the two sort buttons of the constructor included. An id of 0
// stands for a separator.
void PropertyGrid::LoadToolBar(const std::vector<int>& ids)
{
    for (QAction* action : m_toolBar->actions()) {
        m_toolBar->removeAction(action);
        delete action;
    }
    for (int id : ids) {
        if (id == 0)
            AddToolBarSeparator();
        else
            AddToolBarButton(id);
    }
}

void PropertyGrid::AddToolBarButton(int id)
{
    m_toolBar->addAction(makeAction(id));
}

void PropertyGrid::AddToolBarSeparator()
{
    m_toolBar->addSeparator();
}

QAction* PropertyGrid::GetToolBarAction(int id) const
{
    for (QAction* action : m_toolBar->actions()) {
        // makeAction stored the command id as the object name; separators have none and do not
        // match.
        if (action->objectName() == QString::number(id))
            return action;
    }
    return nullptr;
}

// Keeps a weak token and not the owner itself, so an owner destroyed before the grid is noticed.
// Null removes the owner.
void PropertyGrid::SetOwner(fw::CommandTarget* owner)
{
    m_owner = owner ? owner->lifeToken() : std::weak_ptr<fw::CommandTarget*>();
    fw::requestIdleUpdate();
}

// The grid's own handlers come first, so the owner sees only what they leave. Both the token and
// the pointer in it are tested, as the owner may be gone.
bool PropertyGrid::OnCmdMsg(fw::CommandId id, fw::CmdPhase phase, fw::CmdUI* ui)
{
    if (handleOwn(id, phase, ui))
        return true;
    if (auto owner = m_owner.lock(); owner && *owner)
        return (*owner)->OnCmdMsg(id, phase, ui);
    return false;
}

void PropertyGrid::ShowHelp(bool show)
{
    m_help->setVisible(show);
}

bool PropertyGrid::IsHelpVisible() const
{
    return !m_help->isHidden();
}

void PropertyGrid::SetHelpHeight(int height)
{
    // Before the first layout the splitter may have almost no height, so at least four times the
    // help height is assumed: for 64 the sizes are 192 and 64, which the splitter later scales to
    // its real height.
    const int total = std::max(m_splitter->height(), height * 4);
    m_splitter->setSizes({total - height, height});
}

QString PropertyGrid::GetHelpText() const
{
    return m_helpText->text();
}

void PropertyGrid::updateHelp()
{
    PropertyGridItem* item = GetSelectedItem();
    m_helpTitle->setText(item ? item->GetCaption() : QString());
    m_helpText->setText(item ? item->GetDescription() : QString());
}

// The width share applies with or without a header, so the columns keep their proportion when it
// appears.
void PropertyGrid::ShowHeader(const QString& nameCaption, const QString& valueCaption)
{
    m_model->setHeaders(nameCaption, valueCaption);
    m_tree->setHeaderHidden(false);
    updateDivider();
}

void PropertyGrid::HideHeader()
{
    m_tree->setHeaderHidden(true);
}

// Kept between 0.1 and 0.9, so neither column can vanish: a share of 0.02 becomes 0.1.
void PropertyGrid::SetViewDivider(double share)
{
    m_divider = std::clamp(share, 0.1, 0.9);
    updateDivider();
}

// Turns the share into pixels for the present width. The flag keeps the header's resize signal
// from writing the rounded value back: half of 301 is set as 150, which would return as 0.498 and
// drift a little with each resize.
void PropertyGrid::updateDivider()
{
    const bool guard = m_rebuilding;
    m_rebuilding = true;
    m_tree->setColumnWidth(0, std::max(1, int(m_tree->viewport()->width() * m_divider)));
    m_rebuilding = guard;
}

void PropertyGrid::SetMarkModified(bool mark)
{
    m_markModified = mark;
    m_tree->viewport()->update();
}

// The help title holds a bold copy of the font and does not follow a change by itself; the tree
// lays out its rows again to measure them with the new font.
void PropertyGrid::updateRowHeight()
{
    QFont bold = font();
    bold.setBold(true);
    m_helpTitle->setFont(bold);
    m_tree->doItemsLayout();
}

void PropertyGrid::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    switch (event->type()) {
    case QEvent::FontChange:
        updateRowHeight();
        break;
    case QEvent::PaletteChange:
    case QEvent::StyleChange:
        m_tree->viewport()->update();
        break;
    default:
        break;
    }
}

void PropertyGrid::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    updateDivider();
}

bool PropertyGrid::eventFilter(QObject* watched, QEvent* event)
{
    // The viewport can change width while the grid does not, for instance when the vertical scroll
    // bar appears, so resizeEvent alone would miss it.
    if (watched == m_tree->viewport() && event->type() == QEvent::Resize)
        updateDivider();
    return QWidget::eventFilter(watched, event);
}

} // namespace kit
