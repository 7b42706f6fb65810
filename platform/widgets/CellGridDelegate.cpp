/*
 * Draws the grid's cells and runs their in-place edits, with ticks handled apart: painted as a box
 * and toggled by mouse or key without an editor. createEditor records each editor in m_open with
 * its cell; setEditorData fills it and setModelData writes it back. While the edit is open,
 * eventFilter turns keys into a reason, which end stores in the record before it commits and
 * closes. take then hands the record out once, so the caller learns which cell was edited and how
 * the edit ended.
 */
#include "CellGridDelegate.h"

#include "CellGrid.h"
#include "CellGridModel.h"
#include "TextLimit.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>

namespace kit {

namespace {

bool isKind(const QModelIndex& index, GridCellKind kind)
{
    return index.data(CellGridModel::KindRole).toInt() == int(kind);
}

bool isFixed(const QModelIndex& index)
{
    return index.data(CellGridModel::FixedRole).toBool();
}

bool looksLikeHeading(const QModelIndex& index)
{
    return index.data(CellGridModel::HeadingLookRole).toBool();
}

// Null when the index belongs to another model class or to none; createEditor then opens no
// editor.
const CellGridModel* gridModel(const QModelIndex& index)
{
    return qobject_cast<const CellGridModel*>(index.model());
}

} // namespace

CellGridDelegate::CellGridDelegate(CellGrid* grid) : QStyledItemDelegate(grid), m_grid(grid) {}

// The base class fills the option from the model first; the colours are then adjusted on top of
// that, so the order of the two matters.
void CellGridDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    // Must be read before the heading branch puts in the Button brush; afterwards a cell's own
    // background could not be told from the borrowed one.
    const bool own = option->backgroundBrush.style() != Qt::NoBrush;
    if (looksLikeHeading(index)) {
        // Fixed cells look like the headings beside them.
        if (!own)
            option->backgroundBrush = option->palette.brush(QPalette::Button);
        option->palette.setColor(QPalette::Text, own ? gridTextColor(option->palette, option->backgroundBrush.color())
                                                     : option->palette.color(QPalette::ButtonText));
        // Fixed cells never show as selected; a column that merely has the heading look still
        // does.
        if (isFixed(index))
            option->state &= ~QStyle::State_Selected;
    } else if (own) {
        option->palette.setColor(QPalette::Text, gridTextColor(option->palette, option->backgroundBrush.color()));
    }
}

// paint and editorEvent both use this rectangle, so the box the user sees is the one that takes
// the click. With a 16 pixel indicator and a margin of 3 in a cell 80 wide, a left-aligned box
// starts at 3 and a centred one at 32.
QRect CellGridDelegate::checkRect(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QWidget* widget = option.widget;
    const QStyle* style = widget ? widget->style() : QApplication::style();
    const QSize size(style->pixelMetric(QStyle::PM_IndicatorWidth, &option, widget),
                     style->pixelMetric(QStyle::PM_IndicatorHeight, &option, widget));
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, &option, widget) + 1;
    const QVariant align = index.data(Qt::TextAlignmentRole);
    const Qt::Alignment horizontal = align.isValid() ? (Qt::Alignment(align.toInt()) & Qt::AlignHorizontal_Mask)
                                                     : Qt::AlignHCenter;
    return QStyle::alignedRect(option.direction, horizontal | Qt::AlignVCenter, size,
                               option.rect.adjusted(margin, 0, -margin, 0));
}

void CellGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    keepTextThatShows(&opt);
    const QWidget* widget = opt.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    // A tick cell without a check state has no box to draw, so it is painted like any other cell.
    if (!isKind(index, GridCellKind::Check) || !index.data(Qt::CheckStateRole).isValid()) {
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
        return;
    }
    const bool checked = opt.checkState == Qt::Checked;
    // The style would otherwise draw an indicator of its own besides the one placed by checkRect.
    // This pass leaves only the cell's background, selection and focus.
    opt.features &= ~QStyleOptionViewItem::HasCheckIndicator;
    opt.text.clear();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
    QStyleOptionViewItem box = opt;
    box.rect = checkRect(option, index);
    // Cleared first so that exactly one of On and Off holds; the focus frame belongs to the cell
    // drawn above, not to the box.
    box.state &= ~(QStyle::State_On | QStyle::State_Off | QStyle::State_NoChange | QStyle::State_HasFocus);
    box.state |= checked ? QStyle::State_On : QStyle::State_Off;
    // A tick the user cannot change is drawn greyed.
    if (!(index.flags() & Qt::ItemIsUserCheckable))
        box.state &= ~QStyle::State_Enabled;
    style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &box, painter, widget);
}

// Returning null means no edit opens: fixed cells are not editable, and ticks change through
// editorEvent.
QWidget* CellGridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const
{
    const CellGridModel* model = gridModel(index);
    if (!model || isFixed(index) || isKind(index, GridCellKind::Check))
        return nullptr;
    const GridColumn& column = model->column(index.column());
    QWidget* editor = nullptr;
    if (column.kind == GridCellKind::Combo) {
        auto* combo = new QComboBox(parent);
        combo->addItems(column.options);
        editor = combo;
    } else {
        auto* line = new QLineEdit(parent);
        line->setFrame(false);
        line->setAlignment(gridAlignment(column.align));
        // Only text cells have a limit; 0 leaves the line edit's own maximum in force.
        const int limit = column.kind == GridCellKind::Text ? model->textLimit(index.column()) : 0;
        if (limit > 0) {
            line->setMaxLength(limit);
            TellTextLimit(line, column.heading);
        }
        editor = line;
    }
    // The index is persistent so that it follows its cell if rows are inserted or moved during the
    // edit. The reason stays EndEditOther until a key sets another. The destroyed handler uses the
    // pointer only as a key, and erasing an entry that take already removed does nothing.
    m_open[editor] = Ended{QPersistentModelIndex(index), CellGrid::EndEditOther};
    // An edit the view drops without closing it (its rows reset) is forgotten too.
    connect(editor, &QObject::destroyed, this, [this, editor] { m_open.erase(editor); });
    return editor;
}

void CellGridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        // The edit value is a position in the choices; -1 shows none.
        combo->setCurrentIndex(index.data(Qt::EditRole).toInt());
        return;
    }
    if (auto* line = qobject_cast<QLineEdit*>(editor))
        line->setText(index.data(Qt::EditRole).toString());
}

void CellGridDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        // Leaving the list on the same choice writes nothing, so the model sees no change.
        if (combo->currentIndex() != index.data(Qt::EditRole).toInt())
            model->setData(index, combo->currentIndex(), Qt::EditRole);
        return;
    }
    if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        // An edit that changed nothing is no change; one the cell cannot take is never dropped
        // without a word.
        if (line->text() != index.data(Qt::EditRole).toString() && !model->setData(index, line->text(), Qt::EditRole))
            emit m_grid->editRefused(index.row(), index.column(), line->text());
    }
}

// Returning true tells the view that the event is used up. Press and double click inside the box
// are consumed without toggling, so the tick changes on release only: a double click, with its two
// releases, toggles twice and ends where it began.
bool CellGridDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                   const QModelIndex& index)
{
    if (!isKind(index, GridCellKind::Check) || !(index.flags() & Qt::ItemIsUserCheckable))
        return false;
    const auto toggle = [&] {
        const bool checked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
        model->setData(index, checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
    };
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton || !checkRect(option, index).contains(mouse->position().toPoint()))
            return false;
        if (event->type() == QEvent::MouseButtonRelease)
            toggle();
        return true;
    }
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Space && key != Qt::Key_Select)
            return false;
        toggle();
        return true;
    }
    default:
        return false;
    }
}

// The reason is stored before either signal, since slots connected to them may run at once and
// take the record. The commit comes before the close because the editor must still hold its text.
// NoHint leaves the move to the next cell to whoever reads the reason.
void CellGridDelegate::end(QWidget* editor, int reason, bool commit)
{
    auto it = m_open.find(editor);
    if (it != m_open.end())
        it->second.reason = reason;
    if (commit)
        emit commitData(editor);
    emit closeEditor(editor, commit ? QAbstractItemDelegate::NoHint : QAbstractItemDelegate::RevertModelCache);
}

// After this, eventFilter no longer treats the editor as its own. An unknown editor yields a
// default record.
CellGridDelegate::Ended CellGridDelegate::take(QWidget* editor)
{
    Ended ended;
    auto it = m_open.find(editor);
    if (it != m_open.end()) {
        ended = it->second;
        m_open.erase(it);
    }
    return ended;
}

bool CellGridDelegate::eventFilter(QObject* watched, QEvent* event)
{
    auto* editor = qobject_cast<QWidget*>(watched);
    if (!editor || !m_open.count(editor))
        return QStyledItemDelegate::eventFilter(watched, event);
    if (event->type() == QEvent::FocusOut) {
        // Set before the base filter runs, because that may commit and close the editor right
        // there.
        m_open[editor].reason = CellGrid::EndEditOther;
        return QStyledItemDelegate::eventFilter(watched, event);
    }
    if (event->type() != QEvent::KeyPress)
        return QStyledItemDelegate::eventFilter(watched, event);

    const auto* key = static_cast<QKeyEvent*>(event);
    const bool shift = key->modifiers() & Qt::ShiftModifier;
    auto* line = qobject_cast<QLineEdit*>(editor);
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        end(editor, CellGrid::EndEditEnter, true);
        return true;
    case Qt::Key_Escape:
        end(editor, CellGrid::EndEditEscape, false);
        return true;
    case Qt::Key_Tab:
        // Tab always leaves the cell; the option only tells owners it is wanted.
        end(editor, shift ? CellGrid::EndEditBacktab : CellGrid::EndEditTab, true);
        return true;
    case Qt::Key_Backtab:
        // Shift+Tab can arrive as this key or as Tab with Shift; both give the same reason.
        end(editor, CellGrid::EndEditBacktab, true);
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (!line)
            return false; // a choice steps through its list
        if (m_grid->GetOption(CellGrid::UpDownEndEdit))
            end(editor, key->key() == Qt::Key_Up ? CellGrid::EndEditUp : CellGrid::EndEditDown, true);
        // With the option off the key is still consumed, and the edit stays open.
        return true;
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
    case Qt::Key_End: {
        const bool homeEnd = key->key() == Qt::Key_Home || key->key() == Qt::Key_End;
        const bool toStart = key->key() == Qt::Key_Left || key->key() == Qt::Key_Home;
        const int reason = key->key() == Qt::Key_Left    ? CellGrid::EndEditLeft
                           : key->key() == Qt::Key_Right ? CellGrid::EndEditRight
                           : key->key() == Qt::Key_Home  ? CellGrid::EndEditHome
                                                         : CellGrid::EndEditEnd;
        const bool allowed = m_grid->GetOption(homeEnd ? CellGrid::HomeEndEndEdit : CellGrid::LeftRightEndEdit);
        // A choice has no caret, so Left and Right leave at once when allowed; Home and End, or
        // arrows with the option off, go to the list itself.
        if (!line) {
            if (allowed && !homeEnd)
                end(editor, reason, true);
            return allowed && !homeEnd;
        }
        if (shift)
            return false; // extends the edit's own selection
        // Comes before the option test, so it applies even with the option off. With "12,50" all
        // selected, the first Right puts the caret at 5 and the second ends the edit.
        if (line->hasSelectedText()) {
            // The first press only drops the selection.
            line->deselect();
            line->setCursorPosition(toStart ? 0 : int(line->text().size()));
            return true;
        }
        if (!allowed)
            return false;
        const int caret = line->cursorPosition();
        // With "abcd", Right at caret 2 only moves to 3, and at 3 it ends the edit. In an empty
        // text each of the four keys leaves.
        const int length = int(line->text().size());
        // Home and Left leave from the start; End and Right from the last character on.
        if ((toStart && caret == 0) || (!toStart && caret >= length - 1)) {
            end(editor, reason, true);
            return true;
        }
        return false;
    }
    default:
        return QStyledItemDelegate::eventFilter(watched, event);
    }
}

} // namespace kit
