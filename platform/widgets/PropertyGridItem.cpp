/*
 * Implements the items of a property grid as a tree: each item owns its children, and the hidden
 * root at the top links them to a store and, through it, to the grid on screen. Values change
 * along two paths. Setters called by code replace the value, take it as the stored state and clear
 * the modified mark. A user's edit runs through createEditor, setEditorData and applyEditor, or
 * through toggle, and userChanged then compares value states to set the mark and queue the notice.
 * The number, date, yes/no and check list items join both paths by overriding the text and state
 * methods, so the base class can store, compare and reset values without knowing their type.
 */
#include "PropertyGridItem.h"

#include "DateEdit.h"
#include "PropertyGrid.h"
#include "PropertyGridEditors.h"
#include "SpinEdit.h"

#include "framework/Numbers.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>

#include <algorithm>
#include <cmath>

namespace kit {

namespace {

// Both constructors take the next number. Counting from 1 leaves 0 free, and a new item gets its
// own serial even if it lands at the address of a deleted one.
quint64 g_nextSerial = 1;

// Name of the dynamic property in which setEditorData leaves the editor's starting content. It is
// recorded after the editor was filled, so it holds what the widget really shows, which can differ
// from the item's value.
const char* const kInitial = "kitInitial";

// The program gives date formats in strftime codes; Qt wants its own.
QString qtDateFormat(const QString& strftime)
{
    // Fields go straight to the output, while letters meant as plain text gather in a literal that
    // is quoted when it ends. "%d/%m/%Y" becomes "dd/MM/yyyy", and "%d de %m" becomes "dd 'de'
    // MM".
    QString out;
    QString literal;
    auto flushLiteral = [&] {
        if (!literal.isEmpty()) {
            // Inside a quoted part Qt reads two quotes as one, so a quote in the text is doubled.
            out += u'\'' + QString(literal).replace(u'\'', QStringLiteral("''")) + u'\'';
            literal.clear();
        }
    };
    for (int i = 0; i < strftime.size(); ++i) {
        const QChar c = strftime.at(i);
        // A percent sign at the very end has no code after it and is copied as it stands.
        if (c == u'%' && i + 1 < strftime.size()) {
            const QChar code = strftime.at(++i);
            QString part;
            switch (code.unicode()) {
            case 'd': part = QStringLiteral("dd"); break;
            case 'm': part = QStringLiteral("MM"); break;
            case 'Y': part = QStringLiteral("yyyy"); break;
            case 'y': part = QStringLiteral("yy"); break;
            case 'H': part = QStringLiteral("HH"); break;
            case 'M': part = QStringLiteral("mm"); break;
            case 'S': part = QStringLiteral("ss"); break;
            // An unknown code loses its percent sign and joins the literal, so "%%" yields a
            // quoted percent sign. The continue moves the outer loop on, past the flush below,
            // which keeps the literal open for the text that follows.
            default: literal += code; continue;
            }
            flushLiteral();
            out += part;
        } else if (c.isLetter() || c == u'\'') {
            // Letters have to be quoted, because Qt would read a bare d, M, y or H as a date
            // field.
            literal += c;
        } else {
            flushLiteral();
            out += c;
        }
    }
    // Text at the end of the format has no later field to flush it.
    flushLiteral();
    return out;
}


} // namespace

// ---------------------------------------------------------------------------------------------
// PropertyGridItem

PropertyGridItem::PropertyGridItem(const QString& caption, const QString& value)
    : m_caption(caption), m_value(value), m_serial(g_nextSerial++)
{
    // During this constructor a derived part does not exist yet, so only the base state can be
    // taken. The number, date and yes/no constructors call ClearModified at their end to store
    // their own state instead.
    m_stored = PropertyGridItem::valueState();
}

// With no flags a category offers neither typing nor buttons, and IsEditable rejects it by
// m_category as well.
PropertyGridItem::PropertyGridItem(CategoryTag, const QString& caption)
    : m_caption(caption), m_flags(0), m_category(true), m_serial(g_nextSerial++)
{
    m_stored = PropertyGridItem::valueState();
}

PropertyGridItem::~PropertyGridItem() = default;

PropertyGridItem* PropertyGridItem::AddChildItem(PropertyGridItem* item)
{
    return InsertChildItem(GetChildCount(), item);
}

PropertyGridItem* PropertyGridItem::InsertChildItem(int index, PropertyGridItem* item)
{
    // A null item or the item itself is handed back with nothing changed. Otherwise this item
    // takes ownership, so the pointer must come from new or already belong to a parent.
    if (!item || item == this)
        return item;
    std::unique_ptr<PropertyGridItem> owned;
    if (PropertyGridItem* old = item->m_parent) {
        // Moving an item: it leaves its old place first.
        owned = old->takeChild(item);
    } else {
        owned.reset(item);
    }
    // Clamped only after the item left its old place, because that may have shortened this very
    // list. Adding the first of three children again passes index 3, but two remain by now, so it
    // goes to 2, the end.
    index = std::clamp(index, 0, GetChildCount());
    // The insertion is bracketed by beginAdd and endAdd. The grid hears of the row while the list
    // is still unchanged, and endAdd runs once m_parent is set, when the item can find its grid by
    // itself.
    PropertyGrid* grid = GetGrid();
    if (grid)
        grid->beginAdd(this, index, item);
    m_children.insert(m_children.begin() + index, std::move(owned));
    item->m_parent = this;
    if (grid)
        grid->endAdd(item);
    return item;
}

// Unlinks a child and passes its ownership to the caller; null when the item is no child of this
// one. Both moving and deleting go through here, so the grid is told of the removal in either
// case.
std::unique_ptr<PropertyGridItem> PropertyGridItem::takeChild(PropertyGridItem* item)
{
    auto it = std::find_if(m_children.begin(), m_children.end(), [item](const auto& c) { return c.get() == item; });
    if (it == m_children.end())
        return nullptr;
    PropertyGrid* grid = GetGrid();
    if (grid)
        grid->beginRemove(item);
    // The item is kept alive here until endRemove has run, so the grid never finishes the removal
    // with a deleted item.
    std::unique_ptr<PropertyGridItem> taken = std::move(*it);
    m_children.erase(it);
    taken->m_parent = nullptr;
    if (grid)
        grid->endRemove();
    return taken;
}

void PropertyGridItem::RemoveChildItem(PropertyGridItem* item)
{
    takeChild(item); // deleted here, after the grid let go of its row
}

void PropertyGridItem::RemoveAllChildItems()
{
    // Taking the last child each time leaves the positions of the others unchanged, and the grid
    // is told of each removal separately.
    while (!m_children.empty())
        RemoveChildItem(m_children.back().get());
}

void PropertyGridItem::Remove()
{
    // Either branch destroys this object, so nothing may touch it afterwards. An item without a
    // parent must have been made with new.
    if (m_parent)
        m_parent->RemoveChildItem(this);
    else
        delete this;
}

PropertyGridItem* PropertyGridItem::GetChild(int index) const
{
    return index >= 0 && index < GetChildCount() ? m_children[size_t(index)].get() : nullptr;
}

int PropertyGridItem::GetIndex() const
{
    if (!m_parent)
        return -1;
    const auto& siblings = m_parent->m_children;
    for (size_t i = 0; i < siblings.size(); ++i) {
        if (siblings[i].get() == this)
            return int(i);
    }
    return -1;
}

PropertyGridItem* PropertyGridItem::GetParentItem() const
{
    // The hidden root is recognised by its m_rootOf and is not given out, so a top-level item
    // reports no parent.
    return m_parent && !m_parent->m_rootOf ? m_parent : nullptr;
}

PropertyStore* PropertyGridItem::GetStore() const
{
    // Only the topmost item is asked for its store, so an item in a detached subtree gets null,
    // and with it no grid. Setters can thus be used before the item is placed in a store.
    const PropertyGridItem* top = this;
    while (top->m_parent)
        top = top->m_parent;
    return top->m_rootOf;
}

PropertyGrid* PropertyGridItem::GetGrid() const
{
    PropertyStore* store = GetStore();
    return store ? store->GetGrid() : nullptr;
}

PropertyGridItem* PropertyGridItem::FindItem(const QString& caption) const
{
    // Each child is tested before its own descendants, and those before the next sibling. The item
    // the search starts from is not tested.
    for (const auto& child : m_children) {
        if (child->m_caption == caption)
            return child.get();
        if (PropertyGridItem* found = child->FindItem(caption))
            return found;
    }
    return nullptr;
}

PropertyGridItem* PropertyGridItem::FindItemByID(int id) const
{
    // Ids start at 0, so a search for 0 finds the first item whose id was never set.
    for (const auto& child : m_children) {
        if (child->m_id == id)
            return child.get();
        if (PropertyGridItem* found = child->FindItemByID(id))
            return found;
    }
    return nullptr;
}

void PropertyGridItem::SetCaption(const QString& caption)
{
    if (caption == m_caption)
        return;
    m_caption = caption;
    if (PropertyGrid* grid = GetGrid())
        grid->itemRenamed(this);
}

void PropertyGridItem::SetDescription(const QString& description)
{
    m_description = description;
    refresh();
}

void PropertyGridItem::SetTooltip(const QString& tooltip)
{
    m_tooltip = tooltip;
    refresh();
}

void PropertyGridItem::SetValue(const QString& value)
{
    // setValueText is virtual, so a typed item parses the text here. Text that a number or date
    // item cannot read leaves its value alone, yet the modified mark is cleared all the same.
    setValueText(value);
    m_stored = valueState();
    m_modified = false;
    refresh();
}

QString PropertyGridItem::GetViewValue() const
{
    return valueText();
}

void PropertyGridItem::SetFlags(unsigned flags)
{
    m_flags = flags;
    refresh();
}

void PropertyGridItem::SetReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    refresh();
}

bool PropertyGridItem::IsEditable() const
{
    // HasExpandButton does not count: flags of 2 alone give 2 & 5 = 0, so such an item has its
    // button but opens no editor.
    return !m_category && !m_readOnly && (m_flags & (HasEdit | HasComboButton));
}

int PropertyGridItem::AddConstraint(const QString& text, qint64 data, const QIcon& icon)
{
    // The choice must be in the list before the match below, which looks at the last entry.
    m_constraints.push_back({text, data, icon, false});
    matchPendingData();
    refresh();
    return GetConstraintCount() - 1;
}

void PropertyGridItem::matchPendingData()
{
    // A choice that is already current stays so, even if a later one has the same text or data.
    if (m_current >= 0)
        return;
    const int last = GetConstraintCount() - 1;
    const PropertyGridConstraint& added = m_constraints.back();
    // Pending data decides alone when there is some; otherwise a value that is not empty is
    // compared by text. After SetCurrentData(7) on an empty list, adding a choice with data 7
    // makes it current and gives the item its text.
    const bool match = m_pendingData ? added.data == *m_pendingData : (!m_value.isEmpty() && added.text == m_value);
    if (!match)
        return;
    // A value set before its choice was listed now shows that choice.
    m_current = last;
    m_value = added.text;
    m_pendingData.reset();
    // Finding the choice is no change by the user, so an unmodified item takes it into the stored
    // state. A modified one keeps the older state for ResetValue.
    if (!m_modified)
        m_stored = valueState();
}

void PropertyGridItem::RemoveAllConstraints()
{
    // m_value stays, so when the list is filled again the choice with the same text becomes
    // current again.
    m_constraints.clear();
    m_current = -1;
    if (!m_modified)
        m_stored = valueState();
    refresh();
}

const PropertyGridConstraint& PropertyGridItem::GetConstraint(int index) const
{
    // A bad index gets this shared empty choice, with data 0 and unchecked. A reference to a real
    // choice holds only until the list changes.
    static const PropertyGridConstraint none;
    return index >= 0 && index < GetConstraintCount() ? m_constraints[size_t(index)] : none;
}

int PropertyGridItem::FindConstraint(const QString& text) const
{
    // With duplicate texts the first choice wins.
    for (int i = 0; i < GetConstraintCount(); ++i) {
        if (m_constraints[size_t(i)].text == text)
            return i;
    }
    return -1;
}

int PropertyGridItem::FindConstraintByData(qint64 data) const
{
    for (int i = 0; i < GetConstraintCount(); ++i) {
        if (m_constraints[size_t(i)].data == data)
            return i;
    }
    return -1;
}

void PropertyGridItem::SetCurrentIndex(int index)
{
    if (index >= 0 && index < GetConstraintCount()) {
        m_current = index;
        // The text is copied from the choice, which keeps m_value and m_current in step.
        m_value = m_constraints[size_t(index)].text;
    } else {
        m_current = -1;
        m_value.clear();
    }
    m_pendingData.reset();
    m_stored = valueState();
    m_modified = false;
    refresh();
}

std::optional<qint64> PropertyGridItem::GetCurrentData() const
{
    // With no current choice this is the pending data, or nothing at all, which callers can tell
    // apart from a choice whose data is 0.
    if (m_current >= 0)
        return m_constraints[size_t(m_current)].data;
    return m_pendingData;
}

void PropertyGridItem::SetCurrentData(qint64 data)
{
    const int index = FindConstraintByData(data);
    if (index >= 0) {
        SetCurrentIndex(index);
        return;
    }
    // No choice carries this data yet. It is held as pending, with the text empty, until
    // AddConstraint brings a match or another value replaces it.
    m_current = -1;
    m_value.clear();
    m_pendingData = data;
    m_stored = valueState();
    m_modified = false;
    refresh();
}

void PropertyGridItem::Expand()
{
    // The flag is kept even when no grid shows the item.
    m_expanded = true;
    if (PropertyGrid* grid = GetGrid())
        grid->applyExpanded(this);
}

void PropertyGridItem::Collapse()
{
    m_expanded = false;
    if (PropertyGrid* grid = GetGrid())
        grid->applyExpanded(this);
}

void PropertyGridItem::Select()
{
    if (PropertyGrid* grid = GetGrid())
        grid->selectItem(this);
}

bool PropertyGridItem::IsSelected() const
{
    PropertyGrid* grid = GetGrid();
    return grid && grid->GetSelectedItem() == this;
}

void PropertyGridItem::StartEdit()
{
    Select();
    if (PropertyGrid* grid = GetGrid())
        grid->startEdit(this, false);
}

void PropertyGridItem::ResetValue()
{
    // The row is repainted, but no notice is queued: going back to the stored value is not
    // reported as an edit.
    setValueState(m_stored);
    m_modified = false;
    refresh();
}

void PropertyGridItem::ClearModified()
{
    m_stored = valueState();
    m_modified = false;
    refresh();
}

void PropertyGridItem::OnInplaceButton(int buttonId)
{
    if (PropertyGrid* grid = GetGrid())
        emit grid->inplaceButtonClicked(this, buttonId);
}

void PropertyGridItem::setValueText(const QString& text)
{
    // Text that names a choice makes it current, and other text gives -1. Pending data belonged to
    // the value being replaced, so it goes.
    m_value = text;
    m_current = FindConstraint(text);
    m_pendingData.reset();
}

QVariant PropertyGridItem::valueState() const
{
    // Always three entries: text, choice index and pending data. A null last entry means no
    // pending data, which differs from pending data of 0.
    return QVariantList{m_value, m_current, m_pendingData ? QVariant(*m_pendingData) : QVariant()};
}

void PropertyGridItem::setValueState(const QVariant& state)
{
    const QVariantList list = state.toList();
    if (list.size() != 3)
        return;
    m_value = list[0].toString();
    m_current = list[1].toInt();
    // The choices may have been removed or rebuilt since the state was taken. An index past the
    // end is replaced by a search for the saved text, which gives -1 if it is gone.
    if (m_current >= GetConstraintCount())
        m_current = FindConstraint(m_value);
    m_pendingData = list[2].isNull() ? std::nullopt : std::optional<qint64>(list[2].toLongLong());
}

QWidget* PropertyGridItem::createEditor(QWidget* parent)
{
    if (m_flags & HasComboButton) {
        auto* combo = new detail::ChoiceCombo(parent);
        combo->setEditable(m_flags & HasEdit);
        // Rows follow the order of m_constraints, so a row index is also a choice index.
        // applyEditor relies on that.
        for (const auto& c : m_constraints)
            combo->addItem(c.icon, c.text, QVariant(c.data));
        return combo;
    }
    return new QLineEdit(parent);
}

void PropertyGridItem::setEditorData(QWidget* editor) const
{
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        combo->setCurrentIndex(m_current);
        // A typed value that matches no choice has no row to select, so its text is put in
        // separately.
        if (combo->isEditable())
            combo->setEditText(m_value);
        // An editable combo is judged by its text and a fixed one by its row, the same way
        // applyEditor compares them.
        editor->setProperty(kInitial, combo->isEditable() ? QVariant(combo->currentText()) : QVariant(m_current));
    } else if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        line->setText(valueText());
        line->selectAll();
        editor->setProperty(kInitial, line->text());
    }
}

bool PropertyGridItem::applyEditor(QWidget* editor)
{
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        if (combo->isEditable()) {
            // setValueText would drop pending data, so it runs only for text that differs. Opening
            // and leaving the editor keeps data that no choice carries yet.
            if (combo->currentText() != editor->property(kInitial).toString())
                setValueText(combo->currentText());
        } else if (combo->currentIndex() != editor->property(kInitial).toInt()) {
            // The row is used directly, not looked up by text, so two choices with equal text stay
            // distinct. SetCurrentIndex would not do here: it would also overwrite the stored
            // state that userChanged compares with.
            const int index = combo->currentIndex();
            m_current = index;
            m_value = index >= 0 ? m_constraints[size_t(index)].text : QString();
            m_pendingData.reset();
        }
        return true;
    }
    if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        if (line->text() != editor->property(kInitial).toString())
            setValueText(line->text());
        return true;
    }
    // An editor of some other kind stores nothing and does not hold up the end of the edit.
    return true;
}

void PropertyGridItem::refresh()
{
    if (PropertyGrid* grid = GetGrid())
        grid->itemChanged(this);
}

void PropertyGridItem::userChanged(const QVariant& before)
{
    // The caller must take the earlier state before it changes the value. The mark is set against
    // the stored state, not the earlier one: with 5 stored, an edit to 8 marks the item, and a
    // second edit back to 5 clears the mark.
    const QVariant after = valueState();
    const bool changed = after != before;
    if (changed)
        m_modified = after != m_stored;
    refresh();
    // An edit that changed nothing is queued too, with false, since ending an edit is an event of
    // its own.
    if (PropertyGrid* grid = GetGrid())
        grid->queueNotify(this, changed);
}

// ---------------------------------------------------------------------------------------------
// PropertyGridItemNumber

PropertyGridItemNumber::PropertyGridItemNumber(const QString& caption, double value, int decimals)
    : PropertyGridItem(caption), m_number(value), m_decimals(std::max(0, decimals))
{
    // The object is a number item by now, so valueState reaches its override and the double
    // becomes the stored state.
    ClearModified();
}

void PropertyGridItemNumber::SetDouble(double value)
{
    m_number = value;
    ClearModified();
}

qint64 PropertyGridItemNumber::GetNumber() const
{
    // Halves round away from zero: 2.5 gives 3 and -2.5 gives -3. A null number reads as 0, so
    // IsNull is needed to tell them apart.
    return m_number ? qint64(std::llround(*m_number)) : 0;
}

void PropertyGridItemNumber::SetNull()
{
    m_number.reset();
    ClearModified();
}

void PropertyGridItemNumber::SetDecimals(int decimals)
{
    // Only the display changes; the stored double keeps all its digits. A negative count is taken
    // as 0.
    m_decimals = std::max(0, decimals);
    refresh();
}

void PropertyGridItemNumber::AddSpinButton(int minimum, int maximum)
{
    m_spin = true;
    SetSpinRange(minimum, maximum);
}

void PropertyGridItemNumber::SetSpinRange(int minimum, int maximum)
{
    // The bounds may come in either order: 10 and 1 give the range 1 to 10. createEditor reads
    // them, so they apply to the next editor made.
    m_min = std::min(minimum, maximum);
    m_max = std::max(minimum, maximum);
}

void PropertyGridItemNumber::SetTypedRange(int minimum, int maximum)
{
    m_typed = std::pair(std::min(minimum, maximum), std::max(minimum, maximum));
}

void PropertyGridItemNumber::SetDigits(fw::Digits digits)
{
    m_digits = digits;
    refresh();
}

QString PropertyGridItemNumber::valueText() const
{
    if (!m_number)
        return QString();
    QString text;
    FormatDouble(text, *m_number, m_decimals, m_digits);
    return text;
}

void PropertyGridItemNumber::setValueText(const QString& text)
{
    if (text.trimmed().isEmpty()) {
        m_number.reset();
        return;
    }
    // Text that is no number leaves the value as it was.
    if (const auto number = fw::parseNumber(text))
        m_number = *number;
}

QVariant PropertyGridItemNumber::valueState() const
{
    // A null variant marks the missing value, so null and 0 count as different states.
    return m_number ? QVariant(*m_number) : QVariant();
}

void PropertyGridItemNumber::setValueState(const QVariant& state)
{
    m_number = state.isNull() ? std::nullopt : std::optional<double>(state.toDouble());
}

QWidget* PropertyGridItemNumber::createEditor(QWidget* parent)
{
    if (m_spin) {
        auto* spin = new SpinEdit(parent);
        spin->setGroupSeparatorShown(true);
        if (m_typed) {
            // The widget must accept both ranges, so it gets the span that covers them, while
            // stepping gets the spin range. With a spin range of 0 to 100 and a typed range of 0
            // to 5000, 3000 can be typed but the steps are given 0 to 100.
            spin->setRange(std::min(m_min, m_typed->first), std::max(m_max, m_typed->second));
            spin->SetStepRange(m_min, m_max);
        } else {
            spin->setRange(m_min, m_max);
        }
        spin->SetFieldName(GetCaption());
        return spin;
    }
    auto* line = new QLineEdit(parent);
    // The line edit is the validator's parent, so both are deleted together.
    line->setValidator(new detail::NumberValidator(line));
    line->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return line;
}

void PropertyGridItemNumber::setEditorData(QWidget* editor) const
{
    if (auto* spin = qobject_cast<QSpinBox*>(editor)) {
        spin->setValue(int(GetNumber()));
        spin->selectAll();
        // The spin box holds whole numbers within its range, so it may show something other than
        // the item's value: 150 in a range of 0 to 100 appears as 100, and null starts from 0.
        // Recording the shown value lets an untouched editor leave 150 or null as it was.
        editor->setProperty(kInitial, spin->value());
        return;
    }
    PropertyGridItem::setEditorData(editor);
}

bool PropertyGridItemNumber::applyEditor(QWidget* editor)
{
    if (auto* spin = qobject_cast<SpinEdit*>(editor)) {
        // A number past the range is refused by name, never cut to the digits that fit.
        if (!spin->Commit())
            return false;
        // value() is read only after Commit has taken in the typed text.
        if (spin->value() != editor->property(kInitial).toInt())
            m_number = spin->value();
        return true;
    }
    auto* line = qobject_cast<QLineEdit*>(editor);
    if (!line || line->text() == editor->property(kInitial).toString())
        return true; // untouched: the stored value stays exactly as it was
    const QString text = line->text().trimmed();
    if (text.isEmpty()) {
        m_number.reset();
        return true;
    }
    // Unreadable text is refused and the number stays. Otherwise it is formatted and parsed back:
    // with two decimals, 1,237 is stored as 1.24. If the formatted text cannot be parsed, the
    // number is stored unrounded.
    const auto number = fw::parseNumber(text);
    if (!number)
        return false;
    // What the user typed is kept as the cell shows it (rounded by the one display rule).
    m_number = fw::parseNumber(fw::formatNumber(*number, m_decimals)).value_or(*number);
    return true;
}

// ---------------------------------------------------------------------------------------------
// PropertyGridItemDate

PropertyGridItemDate::PropertyGridItemDate(const QString& caption, const QDateTime& value)
    : PropertyGridItem(caption), m_date(value)
{
    ClearModified();
}

// A plain date is held as midnight of that day, and an invalid one as no date.
PropertyGridItemDate::PropertyGridItemDate(const QString& caption, const QDate& value)
    : PropertyGridItemDate(caption, value.isValid() ? QDateTime(value, QTime(0, 0)) : QDateTime())
{
}

void PropertyGridItemDate::SetDate(const QDate& date)
{
    SetDateTime(date.isValid() ? QDateTime(date, QTime(0, 0)) : QDateTime());
}

void PropertyGridItemDate::SetDateTime(const QDateTime& value)
{
    m_date = value;
    ClearModified();
}

void PropertyGridItemDate::SetDateFormat(const QString& strftimeFormat)
{
    // The same format is used to show the date and to parse text in setValueText.
    m_format = qtDateFormat(strftimeFormat);
    refresh();
}

QString PropertyGridItemDate::valueText() const
{
    return m_date.isValid() ? m_date.toString(m_format) : QString();
}

void PropertyGridItemDate::setValueText(const QString& text)
{
    if (text.trimmed().isEmpty()) {
        m_date = QDateTime();
        return;
    }
    // The text is tried as a date with time first, then as a date alone, which gets midnight. If
    // neither fits, the date stays as it was.
    QDateTime parsed = QDateTime::fromString(text.trimmed(), m_format);
    if (!parsed.isValid()) {
        const QDate date = QDate::fromString(text.trimmed(), m_format);
        if (date.isValid())
            parsed = QDateTime(date, QTime(0, 0));
    }
    if (parsed.isValid())
        m_date = parsed;
}

QVariant PropertyGridItemDate::valueState() const
{
    // An invalid date is saved as a null variant, so one missing date compares equal to another.
    return m_date.isValid() ? QVariant(m_date) : QVariant();
}

void PropertyGridItemDate::setValueState(const QVariant& state)
{
    m_date = state.isNull() ? QDateTime() : state.toDateTime();
}

QWidget* PropertyGridItemDate::createEditor(QWidget* parent)
{
    // The program's date field; an empty date shows what it means.
    auto* editor = new DateEdit(parent);
    editor->SetNullable(m_allowNull);
    if (m_allowNull)
        editor->setPlaceholderText(QStringLiteral("Sem data"));
    return editor;
}

void PropertyGridItemDate::setEditorData(QWidget* editor) const
{
    // The cast is unchecked, here and in applyEditor and cancelEditor. A subclass that makes
    // another kind of editor has to override all three as well.
    auto* date = static_cast<DateEdit*>(editor);
    if (m_date.isValid())
        date->SetValue(m_date);
    else if (m_allowNull)
        date->SetNull();
    else
        date->SetValue(QDateTime(QDate::currentDate(), QTime(0, 0)));
    // Where no date is not allowed, an empty item opens on today. That day is recorded as the
    // starting content, so leaving the editor untouched does not store it.
    editor->setProperty(kInitial, date->GetValue());
}

bool PropertyGridItemDate::applyEditor(QWidget* editor)
{
    auto* date = static_cast<DateEdit*>(editor);
    // The edit ends here (Enter, Tab, a click elsewhere): a text that names no date is refused
    // with its message and the date before stays.
    date->Commit();
    if (date->GetValue() != editor->property(kInitial).toDateTime())
        m_date = date->GetValue(); // with the time of day the item held
    return true;
}

void PropertyGridItemDate::cancelEditor(QWidget* editor)
{
    static_cast<DateEdit*>(editor)->Revert(); // what was typed is not refused: it is dropped
}

// ---------------------------------------------------------------------------------------------
// PropertyGridItemBool

PropertyGridItemBool::PropertyGridItemBool(const QString& caption, bool value) : PropertyGridItem(caption), m_bool(value)
{
    // Replaces the default HasEdit: the value is picked from the list, not typed.
    SetFlags(HasComboButton);
    ClearModified();
}

void PropertyGridItemBool::SetBool(bool value)
{
    m_bool = value;
    ClearModified();
}

void PropertyGridItemBool::SetTrueFalseText(const QString& trueText, const QString& falseText)
{
    m_trueText = trueText;
    m_falseText = falseText;
    refresh();
}

QString PropertyGridItemBool::valueText() const
{
    return m_bool ? m_trueText : m_falseText;
}

void PropertyGridItemBool::setValueText(const QString& text)
{
    const QString t = text.trimmed();
    // With the default texts, "sim", "1" and "TRUE" give true. Anything else, an empty text
    // included, gives false.
    m_bool = t.compare(m_trueText, Qt::CaseInsensitive) == 0 || t == u'1'
             || t.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0;
}

QVariant PropertyGridItemBool::valueState() const
{
    return m_bool;
}

void PropertyGridItemBool::setValueState(const QVariant& state)
{
    m_bool = state.toBool();
}

QWidget* PropertyGridItemBool::createEditor(QWidget* parent)
{
    auto* combo = new detail::ChoiceCombo(parent);
    // Row 0 stands for true and row 1 for false. setEditorData and applyEditor depend on this
    // order.
    combo->addItems({m_trueText, m_falseText});
    return combo;
}

void PropertyGridItemBool::setEditorData(QWidget* editor) const
{
    auto* combo = static_cast<QComboBox*>(editor);
    combo->setCurrentIndex(m_bool ? 0 : 1);
    editor->setProperty(kInitial, combo->currentIndex());
}

bool PropertyGridItemBool::applyEditor(QWidget* editor)
{
    auto* combo = static_cast<QComboBox*>(editor);
    if (combo->currentIndex() != editor->property(kInitial).toInt())
        m_bool = combo->currentIndex() == 0;
    return true;
}

bool PropertyGridItemBool::toggle()
{
    // A read-only item refuses the toggle just as it refuses an editor.
    if (!IsEditable())
        return false;
    // Taken before the flip, since userChanged needs it to see a change.
    const QVariant before = valueState();
    m_bool = !m_bool;
    userChanged(before);
    return true;
}

// ---------------------------------------------------------------------------------------------
// PropertyGridItemPassword

PropertyGridItemPassword::PropertyGridItemPassword(const QString& caption, const QString& value)
    : PropertyGridItem(caption, value)
{
}

QString PropertyGridItemPassword::GetViewValue() const
{
    // A fixed mask: neither the text nor its length shows.
    return GetValue().isEmpty() ? QString() : QString(8, QChar(0x2022));
}

QWidget* PropertyGridItemPassword::createEditor(QWidget* parent)
{
    auto* line = new QLineEdit(parent);
    line->setEchoMode(QLineEdit::Password);
    return line;
}

void PropertyGridItemPassword::setEditorData(QWidget* editor) const
{
    // The edit starts empty; left empty, the stored value stays.
    static_cast<QLineEdit*>(editor)->clear();
    // The inherited applyEditor compares with this, so a field that is empty at the end changes
    // nothing, even if something was typed and erased. Emptying the value takes SetValue from
    // code.
    editor->setProperty(kInitial, QString());
}

// ---------------------------------------------------------------------------------------------
// PropertyGridItemCheckList

PropertyGridItemCheckList::PropertyGridItemCheckList(const QString& caption) : PropertyGridItem(caption)
{
    SetFlags(HasComboButton);
}

bool PropertyGridItemCheckList::GetCheck(int index) const
{
    // A bad index reads the shared empty choice and so gives false.
    return GetConstraint(index).checked;
}

void PropertyGridItemCheckList::SetCheck(int index, bool checked)
{
    // The choice has to be added before it can be checked; a bad index is ignored.
    if (index < 0 || index >= GetConstraintCount())
        return;
    m_constraints[size_t(index)].checked = checked;
    ClearModified();
}

std::vector<qint64> PropertyGridItemCheckList::GetCheckedData() const
{
    std::vector<qint64> data;
    for (const auto& c : m_constraints) {
        if (c.checked)
            data.push_back(c.data);
    }
    return data;
}

QString PropertyGridItemCheckList::valueText() const
{
    QStringList texts;
    for (const auto& c : m_constraints) {
        if (c.checked)
            texts << c.text;
    }
    return texts.join(QStringLiteral(", "));
}

void PropertyGridItemCheckList::setValueText(const QString& text)
{
    // The text is taken as the full list of checked choices, and the ones it does not name are
    // unchecked. With choices A, B and C, "A, C" gives true, false, true. Case must match, and
    // unknown names are ignored.
    QStringList names;
    for (const QString& part : text.split(u','))
        names << part.trimmed();
    for (auto& c : m_constraints)
        c.checked = names.contains(c.text);
}

QVariant PropertyGridItemCheckList::valueState() const
{
    // One entry per choice in list order, so a state fits only while that order stays the same.
    QVariantList checks;
    for (const auto& c : m_constraints)
        checks << c.checked;
    return checks;
}

void PropertyGridItemCheckList::setValueState(const QVariant& state)
{
    const QVariantList checks = state.toList();
    // Choices beyond the end of the saved list are unchecked.
    for (size_t i = 0; i < m_constraints.size(); ++i)
        m_constraints[i].checked = int(i) < checks.size() && checks[int(i)].toBool();
}

QWidget* PropertyGridItemCheckList::createEditor(QWidget* parent)
{
    return new detail::CheckListCombo(parent);
}

void PropertyGridItemCheckList::setEditorData(QWidget* editor) const
{
    auto* combo = static_cast<detail::CheckListCombo*>(editor);
    combo->clear();
    // Rows are added in choice order, because applyEditor matches them by position.
    for (const auto& c : m_constraints)
        combo->addCheckItem(c.text, c.checked);
    editor->setProperty(kInitial, valueState());
}

bool PropertyGridItemCheckList::applyEditor(QWidget* editor)
{
    auto* combo = static_cast<detail::CheckListCombo*>(editor);
    // Bounded by both counts, in case the choices and the rows differ in number. Marks are written
    // without looking for a change, since writing the same ones leaves valueState equal.
    for (int i = 0; i < GetConstraintCount() && i < combo->count(); ++i)
        m_constraints[size_t(i)].checked = combo->isChecked(i);
    return true;
}

} // namespace kit
