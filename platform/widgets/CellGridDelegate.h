#pragma once
// Draws and edits the cells of a cell grid: fixed cells like headings, ticks as boxes placed by
// the column's alignment, choices in a drop-down, texts and numbers in a line edit that knows
// the grid's keyboard rules (which keys end an edit and where the caret must stand for that).

#include <QPointer>
#include <QStyledItemDelegate>

#include <map>

namespace kit {

class CellGrid;

class CellGridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit CellGridDelegate(CellGrid* grid);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

    // The cell an editor was editing and why it closed; forgotten once taken.
    struct Ended {
        QPersistentModelIndex index;
        int reason = 0;
    };
    Ended take(QWidget* editor);
    bool hasEditor() const { return !m_open.empty(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    QRect checkRect(const QStyleOptionViewItem& option, const QModelIndex& index) const;
    void end(QWidget* editor, int reason, bool commit);

    CellGrid* m_grid;
    mutable std::map<QWidget*, Ended> m_open;
};

} // namespace kit
