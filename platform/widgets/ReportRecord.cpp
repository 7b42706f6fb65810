/*
 * Turns typed values into the report's texts and sort order, and holds records of cells that come
 * either from added objects or from a bound table. For a bound collection, captions, values and
 * comparisons are read straight from the table row; a record object and its items are built only
 * when GetAt and GetItem ask for them. An index list maps records to table rows once the two stop
 * running in step, with -1 marking an added record. A change to an item climbs through its record
 * to the collection, which runs the handler set by the control.
 */
#include "ReportRecord.h"

#include "ReportBoundTable.h"
#include "ReportColumn.h"

#include "framework/Figures.h"
#include "framework/Numbers.h"
#include "platform/database/Types.h"

#include <QDateTime>

#include <cmath>
#include <numeric>
#include <utility>

namespace kit {

namespace {

// Bool counts as a number, so compareValues sets true against 1 by value and finds them equal.
bool isNumberType(int type)
{
    switch (type) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Double:
    case QMetaType::Float: return true;
    default: return false;
    }
}

bool isWholeType(int type)
{
    return isNumberType(type) && type != QMetaType::Double && type != QMetaType::Float;
}

// A variant without a type and a null of a known type count alike here; only the second still
// tells an edit which type to read.
bool isNull(const QVariant& v)
{
    return !v.isValid() || v.isNull();
}

// As many decimals as the value needs (up to ten), grouped.
QString shortestNumber(double v)
{
    QString plain = QString::number(v, 'f', 10);
    // Zeros are cut only after a decimal point, so 100 keeps its own: 2.5 goes "2.5000000000" to
    // "2.5", and 3 goes "3.0000000000" to "3." to "3".
    if (plain.contains(u'.')) {
        while (plain.endsWith(u'0'))
            plain.chop(1);
        if (plain.endsWith(u'.'))
            plain.chop(1);
    }
    return fw::formatNumberText(plain, -1);
}

QString dateTimeText(const QDateTime& dt)
{
    if (!dt.isValid())
        return QString();
    const QTime t = dt.time();
    // Midnight stands for a date without a time, so a value at exactly 00:00:00 shows the date
    // alone; seconds appear only when they are not zero.
    if (t == QTime(0, 0))
        return dt.toString(QStringLiteral("dd/MM/yyyy"));
    return dt.toString(t.second() != 0 ? QStringLiteral("dd/MM/yyyy hh:mm:ss") : QStringLiteral("dd/MM/yyyy hh:mm"));
}

} // namespace

// The order of the tests matters: bool is also a whole type, so it must be answered before
// isWholeType or true would print as "1". Without positive decimals a whole number gives plain
// digits; for a real number, 0 decimals is a real request and only a negative count means as many
// as needed.
QString formatValueCaption(const QVariant& value, int decimals)
{
    if (isNull(value))
        return QString();
    const int type = value.typeId();
    if (type == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("Sim") : QStringLiteral("Não");
    if (isWholeType(type))
        return decimals > 0 ? fw::formatNumber(value.toDouble(), decimals) : QString::number(value.toLongLong());
    if (type == QMetaType::Double || type == QMetaType::Float) {
        const double v = value.toDouble();
        if (!std::isfinite(v))
            return QStringLiteral("Erro");
        return decimals >= 0 ? fw::formatNumber(v, decimals) : shortestNumber(v);
    }
    switch (type) {
    case QMetaType::QDateTime: return dateTimeText(value.toDateTime());
    case QMetaType::QDate: return value.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case QMetaType::QTime: return value.toTime().toString(QStringLiteral("hh:mm:ss"));
    // Binary fields show nothing instead of having their bytes read as text.
    case QMetaType::QByteArray: return QString();
    default: return value.toString();
    }
}

QString formatNumberPattern(const QString& pattern, double value)
{
    return fw::formatPattern(pattern, value);
}

// The sort order of valueAt and of items with values. Nulls come first and equal each other; then
// numbers, then dates are matched by kind, and a mixed pair such as a date against a text is
// compared by its texts.
int compareValues(const QVariant& a, const QVariant& b)
{
    const bool an = isNull(a), bn = isNull(b);
    if (an || bn)
        return an == bn ? 0 : (an ? -1 : 1);
    const int ta = a.typeId(), tb = b.typeId();
    if (isNumberType(ta) && isNumberType(tb)) {
        // Two whole numbers are compared as 64-bit integers because a double cannot tell
        // 9007199254740993 from 9007199254740992.
        if (isWholeType(ta) && isWholeType(tb)) {
            const qint64 x = a.toLongLong(), y = b.toLongLong();
            return x < y ? -1 : (x > y ? 1 : 0);
        }
        const double x = a.toDouble(), y = b.toDouble();
        // NaN answers false to both < and >, which would make it equal to every number and break
        // the sort; here it is below all numbers and equal to itself.
        if (std::isnan(x) || std::isnan(y))
            return std::isnan(x) == std::isnan(y) ? 0 : (std::isnan(x) ? -1 : 1);
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    const bool da = ta == QMetaType::QDateTime || ta == QMetaType::QDate;
    const bool db = tb == QMetaType::QDateTime || tb == QMetaType::QDate;
    if (da && db) {
        // A plain date becomes the start of its day, so it sorts before any later time of the same
        // date.
        const QDateTime x = a.toDateTime(), y = b.toDateTime();
        return x < y ? -1 : (y < x ? 1 : 0);
    }
    return sql::foldCompare(a.toString(), b.toString());
}

// ---- ReportRecordItem -------------------------------------------------------------------------

struct ReportRecordItem::Look {
    QString caption;
    QString tooltip;
    QColor text;
    QColor background;
};

// Constructor and destructor are defined here, not in the header, because m_look can only be
// destroyed where Look is a complete type.
ReportRecordItem::ReportRecordItem() = default;
ReportRecordItem::~ReportRecordItem() = default;

// Creates the block on first use, so only code about to write should call it; the getters test
// m_look themselves and leave plain cells without one.
ReportRecordItem::Look& ReportRecordItem::look()
{
    if (!m_look)
        m_look = std::make_unique<Look>();
    return *m_look;
}

namespace {
// The getters return references, so a cell without a Look needs an empty text that outlives the
// call.
const QString& noText()
{
    static const QString none;
    return none;
}
} // namespace

QString ReportRecordItem::GetCaption(const ReportColumn*) const
{
    return GetCaptionText();
}

const QString& ReportRecordItem::GetCaptionText() const
{
    return m_look ? m_look->caption : noText();
}

void ReportRecordItem::SetCaption(const QString& caption)
{
    // Clearing a caption that was never set allocates nothing, but an existing block must still be
    // written so that an old caption goes away. The tooltip and colour setters follow the same
    // rule.
    if (m_look || !caption.isEmpty())
        look().caption = caption;
    changed();
}

const QString& ReportRecordItem::GetTooltip() const
{
    return m_look ? m_look->tooltip : noText();
}

void ReportRecordItem::SetTooltip(const QString& tooltip)
{
    if (m_look || !tooltip.isEmpty())
        look().tooltip = tooltip;
    changed();
}

void ReportRecordItem::SetFormatString(const QString& format)
{
    m_strFormatString = format;
    changed();
}

QVariant ReportRecordItem::GetValue() const
{
    return QVariant();
}

// Values decide when both items have one, so a text item with a caption set over it still sorts by
// its value. If either has none, differing check states decide (unchecked before checked), then
// the captions. A missing item sorts first.
int ReportRecordItem::Compare(const ReportColumn* column, const ReportRecordItem* other) const
{
    if (!other)
        return 1;
    const QVariant a = GetValue(), b = other->GetValue();
    if (a.isValid() && b.isValid())
        return compareValues(a, b);
    if (m_bHasCheckbox && other->m_bHasCheckbox && m_bChecked != other->m_bChecked)
        return m_bChecked ? 1 : -1;
    return sql::foldCompare(GetCaption(column), other->GetCaption(column));
}

bool ReportRecordItem::OnEditChanged(const QString& text)
{
    SetCaption(text);
    return true;
}

void ReportRecordItem::SetBold(bool bold)
{
    m_bBold = bold;
    changed();
}

QColor ReportRecordItem::GetTextColor() const
{
    return m_look ? m_look->text : QColor();
}

void ReportRecordItem::SetTextColor(const QColor& color)
{
    if (m_look || color.isValid())
        look().text = color;
    changed();
}

QColor ReportRecordItem::GetBackgroundColor() const
{
    return m_look ? m_look->background : QColor();
}

void ReportRecordItem::SetBackgroundColor(const QColor& color)
{
    if (m_look || color.isValid())
        look().background = color;
    changed();
}

int ReportRecordItem::SetIconIndex(int index)
{
    const int previous = m_nIconIndex;
    m_nIconIndex = index;
    changed();
    return previous;
}

void ReportRecordItem::HasCheckbox(bool has)
{
    m_bHasCheckbox = has;
    changed();
}

void ReportRecordItem::SetChecked(bool checked)
{
    m_bChecked = checked;
    changed();
}

// An item not yet in a record notifies nobody, so it can be set up freely before AddItem.
void ReportRecordItem::changed()
{
    if (m_pRecord)
        m_pRecord->changed();
}

// ---- typed items ------------------------------------------------------------------------------

ReportRecordItemText::ReportRecordItemText(const QString& text) : m_strText(text) {}

// A caption set with SetCaption hides the value; clearing it brings the value's text back. The
// other typed items give the caption the same precedence.
QString ReportRecordItemText::GetCaption(const ReportColumn* column) const
{
    return GetCaptionText().isEmpty() ? m_strText : ReportRecordItem::GetCaption(column);
}

QVariant ReportRecordItemText::GetValue() const
{
    return m_strText;
}

bool ReportRecordItemText::OnEditChanged(const QString& text)
{
    SetValue(text);
    return true;
}

void ReportRecordItemText::SetValue(const QString& text)
{
    m_strText = text;
    changed();
}

ReportRecordItemInt::ReportRecordItemInt(int value) : m_nValue(value)
{
    SetFormatString(QStringLiteral("%i"));
}

QString ReportRecordItemInt::GetCaption(const ReportColumn* column) const
{
    if (!GetCaptionText().isEmpty())
        return ReportRecordItem::GetCaption(column);
    return formatNumberPattern(GetFormatString().isEmpty() ? QStringLiteral("%i") : GetFormatString(), m_nValue);
}

QVariant ReportRecordItemInt::GetValue() const
{
    return m_nValue;
}

bool ReportRecordItemInt::OnEditChanged(const QString& text)
{
    const auto v = fw::parseNumber(text);
    // The range is tested before the cast, since converting a double outside int's range is
    // undefined. 3.5 fails the trunc test, 3000000000 fails the range test, and NaN fails because
    // it differs from itself.
    if (!v || *v != std::trunc(*v) || *v < INT32_MIN || *v > INT32_MAX)
        return false;
    SetValue(int(*v));
    return true;
}

void ReportRecordItemInt::SetValue(int value)
{
    m_nValue = value;
    changed();
}

ReportRecordItemDouble::ReportRecordItemDouble(double value, int decimals, int percent)
    : m_dValue(value), m_nDecimals(decimals), m_nPercent(percent)
{
}

// The first of these that is set gives the text: the caption, the format pattern, then the
// decimals and percent settings, which a pattern therefore overrides.
QString ReportRecordItemDouble::GetCaption(const ReportColumn* column) const
{
    if (!GetCaptionText().isEmpty())
        return ReportRecordItem::GetCaption(column);
    if (!GetFormatString().isEmpty())
        return formatNumberPattern(GetFormatString(), m_dValue);
    QString text;
    FormatDoublePercent(text, m_dValue, m_nDecimals, m_nPercent);
    return text;
}

QVariant ReportRecordItemDouble::GetValue() const
{
    return m_dValue;
}

bool ReportRecordItemDouble::OnEditChanged(const QString& text)
{
    const auto v = fw::parseNumber(text);
    if (!v)
        return false;
    SetValue(*v);
    return true;
}

void ReportRecordItemDouble::SetValue(double value)
{
    m_dValue = value;
    changed();
}

void ReportRecordItemDouble::SetDecimals(int decimals)
{
    m_nDecimals = decimals;
    changed();
}

void ReportRecordItemDouble::SetPercent(int percent)
{
    m_nPercent = percent;
    changed();
}

ReportRecordItemVariant::ReportRecordItemVariant(const QVariant& value, int decimals)
    : m_value(value), m_nDecimals(decimals)
{
}

QString ReportRecordItemVariant::GetCaption(const ReportColumn* column) const
{
    if (!GetCaptionText().isEmpty())
        return ReportRecordItem::GetCaption(column);
    return formatValueCaption(m_value, m_nDecimals);
}

QVariant ReportRecordItemVariant::GetValue() const
{
    return m_value;
}

// The type of the current value, null or not, decides how the text is read. A text that does not
// fit returns false before SetValue, leaving the value as it was.
bool ReportRecordItemVariant::OnEditChanged(const QString& text)
{
    const QString t = text.trimmed();
    const int type = m_value.typeId();
    const QMetaType meta = m_value.metaType();
    if (t.isEmpty()) {
        // A null built from the old type keeps that type, so a cleared date cell still reads its
        // next text as a date.
        SetValue(meta.isValid() ? QVariant(meta) : QVariant());
        return true;
    }
    if (type == QMetaType::Bool) {
        if (t.compare(QStringLiteral("Sim"), Qt::CaseInsensitive) == 0 || t == QStringLiteral("1"))
            SetValue(true);
        else if (t.compare(QStringLiteral("Não"), Qt::CaseInsensitive) == 0
                 || t.compare(QStringLiteral("Nao"), Qt::CaseInsensitive) == 0 || t == QStringLiteral("0"))
            SetValue(false);
        else
            return false;
        return true;
    }
    if (isWholeType(type)) {
        const auto v = fw::parseNumber(t);
        if (!v || *v != std::trunc(*v))
            return false;
        QVariant nv = QVariant::fromValue(static_cast<qint64>(*v));
        // The parsed number is carried as 64 bits and then converted back, so an Int field stays
        // an Int after the edit.
        nv.convert(meta);
        SetValue(nv);
        return true;
    }
    if (type == QMetaType::Double || type == QMetaType::Float) {
        const auto v = fw::parseNumber(t);
        if (!v)
            return false;
        SetValue(*v);
        return true;
    }
    if (type == QMetaType::QDateTime || type == QMetaType::QDate) {
        // Each format must match the whole text, so they are tried in turn: "05/03/2024 14:30"
        // fails the first and fits the second, while "5/3/2024" fits only the last. A date field
        // drops any time typed.
        static const char* const formats[] = {"dd/MM/yyyy hh:mm:ss", "dd/MM/yyyy hh:mm", "dd/MM/yyyy", "d/M/yyyy"};
        for (const char* f : formats) {
            const QDateTime dt = QDateTime::fromString(t, QString::fromLatin1(f));
            if (dt.isValid()) {
                SetValue(type == QMetaType::QDate ? QVariant(dt.date()) : QVariant(dt));
                return true;
            }
        }
        return false;
    }
    // Text and values without a type end here; the latter become text from this edit on.
    SetValue(t);
    return true;
}

void ReportRecordItemVariant::SetValue(const QVariant& value)
{
    m_value = value;
    changed();
}

// ---- ReportRecord -----------------------------------------------------------------------------

ReportRecord::ReportRecord() = default;
ReportRecord::~ReportRecord() = default;

// Takes ownership, so the item must not belong to another record. A null item is ignored and
// leaves no gap in the indices.
void ReportRecord::addItem(ReportRecordItem* item)
{
    if (!item)
        return;
    item->m_pRecord = this;
    item->m_nIndex = int(m_items.size());
    m_items.emplace_back(item);
    changed();
}

int ReportRecord::GetItemCount() const
{
    return int(m_items.size());
}

ReportRecordItem* ReportRecord::GetItem(int index) const
{
    if (index < 0 || index >= int(m_items.size()))
        return nullptr;
    auto& slot = m_items[std::size_t(index)];
    // An empty slot of a bound record means its field has not been asked for yet. The item is made
    // once and kept, so later calls return the same pointer.
    if (!slot && m_bBound && m_pRecords)
        slot.reset(m_pRecords->makeBoundItem(this, index));
    return slot.get();
}

ReportRecordItem* ReportRecord::GetItem(const ReportColumn* column) const
{
    return column ? GetItem(column->GetItemIndex()) : nullptr;
}

void ReportRecord::changed()
{
    if (m_pRecords)
        m_pRecords->recordChanged();
}

// ---- ReportRecords ----------------------------------------------------------------------------

ReportRecords::ReportRecords(ReportControl* control) : m_pControl(control) {}

ReportRecords::~ReportRecords() = default;

// A bound collection counts in one of two ways: m_nBound while records match table rows one to
// one, or the length of m_tableRows once that list exists.
int ReportRecords::GetCount() const
{
    if (m_table)
        return m_tableRows.empty() ? m_nBound : int(m_tableRows.size());
    return int(m_records.size());
}

// Writes out the implied mapping, for example {0, 1, 2} for three bound rows, so that single
// entries can then be removed or added. Does nothing for an unbound collection or when the list
// already exists.
void ReportRecords::makeExplicit()
{
    if (!m_table || !m_tableRows.empty())
        return;
    m_tableRows.resize(std::size_t(m_nBound));
    std::iota(m_tableRows.begin(), m_tableRows.end(), 0);
}

// Const to its callers, yet it builds and caches the record of a bound row on first request, which
// is why m_records is mutable. The collection keeps ownership of what it returns.
ReportRecord* ReportRecords::GetAt(int index) const
{
    if (index < 0 || index >= GetCount())
        return nullptr;
    // Grows only as far as needed: asking a fresh binding of 100 rows for record 5 makes six slots
    // and fills just the last.
    if (m_table && std::size_t(index) >= m_records.size())
        m_records.resize(std::size_t(index) + 1);
    auto& slot = m_records[std::size_t(index)];
    if (!slot && m_table) {
        auto* record = new ReportRecord;
        record->m_bBound = true;
        // Sizes the record with empty slots, so GetItemCount is right at once while the items wait
        // for GetItem.
        record->m_items.resize(std::size_t(m_table->fieldCount()));
        record->m_pRecords = const_cast<ReportRecords*>(this);
        record->m_nIndex = index;
        slot.reset(record);
    }
    return slot.get();
}

// The new index is taken before anything grows. With three bound rows the record gets index 3,
// m_tableRows becomes {0, 1, 2, -1}, and m_records is padded to three slots so that the record
// lands in slot 3, where object(3) finds it.
ReportRecord* ReportRecords::Add(ReportRecord* record)
{
    if (!record)
        return nullptr;
    record->m_pRecords = this;
    record->m_nIndex = GetCount();
    if (m_table) {
        makeExplicit();
        m_records.resize(m_tableRows.size());
        m_tableRows.push_back(-1);
    }
    m_records.emplace_back(record);
    return record;
}

// Destroys the record, so pointers to it or its items are dead afterwards. The table itself is
// untouched: removing index 1 of three bound rows leaves the mapping {0, 2}.
void ReportRecords::RemoveAt(int index)
{
    if (index < 0 || index >= GetCount())
        return;
    // Records of a bound table are built on demand, so this one may lie beyond the slots made so
    // far.
    if (std::size_t(index) < m_records.size())
        m_records.erase(m_records.begin() + index);
    if (m_table) {
        makeExplicit();
        m_tableRows.erase(m_tableRows.begin() + index);
    }
    renumberFrom(index);
}

// Checks that the slot at the record's index really holds this object before removing by index.
// The record is read to do so, so the pointer must still be alive.
bool ReportRecords::RemoveRecord(ReportRecord* record)
{
    if (!record || record->m_pRecords != this || object(record->m_nIndex) != record)
        return false;
    RemoveAt(record->m_nIndex);
    return true;
}

void ReportRecords::RemoveAll()
{
    m_records.clear();
    m_tableRows.clear();
    // A list of many rows is let go at once; its rows are freed off this thread.
    ReportBoundTable::discard(std::exchange(m_table, nullptr));
    m_nBound = 0;
}

// Keeps m_nIndex equal to the slot position, which RemoveRecord and makeBoundItem rely on; slots
// not built yet are skipped and get their index in GetAt.
void ReportRecords::renumberFrom(int index)
{
    for (std::size_t i = std::size_t(index); i < m_records.size(); ++i)
        if (auto& r = m_records[i])
            r->m_nIndex = int(i);
}

// Reached from changed items and from items added to a record; Add, RemoveAt and bind do not run
// the handler.
void ReportRecords::recordChanged()
{
    if (m_onChange)
        m_onChange();
}

// Rows of the table are answered by the table, without building a record; only added records,
// whose row is -1, and those of an unbound collection go through their items.
QString ReportRecords::captionAt(int index, const ReportColumn& column) const
{
    if (index < 0 || index >= GetCount())
        return QString();
    if (m_table && tableRow(index) >= 0)
        return m_table->caption(tableRow(index), column.GetItemIndex());
    const ReportRecordItem* item = object(index) ? object(index)->GetItem(column.GetItemIndex()) : nullptr;
    return item ? item->GetCaption(&column) : QString();
}

QVariant ReportRecords::valueAt(int index, int itemIndex) const
{
    if (index < 0 || index >= GetCount())
        return QVariant();
    if (m_table && tableRow(index) >= 0)
        return m_table->value(tableRow(index), itemIndex);
    const ReportRecordItem* item = object(index) ? object(index)->GetItem(itemIndex) : nullptr;
    return item ? item->GetValue() : QVariant();
}

// Two table rows are compared by the table and two objects by their items, so an overridden
// Compare is respected. Both indices must be in range, as tableRow does not check them.
int ReportRecords::compareAt(int a, int b, const ReportColumn& column) const
{
    const int f = column.GetItemIndex();
    const bool ta = m_table && tableRow(a) >= 0, tb = m_table && tableRow(b) >= 0;
    if (ta && tb)
        return m_table->compare(tableRow(a), tableRow(b), f);
    if (!ta && !tb) {
        const ReportRecordItem* ia = object(a) ? object(a)->GetItem(f) : nullptr;
        const ReportRecordItem* ib = object(b) ? object(b)->GetItem(f) : nullptr;
        if (ia && ib)
            return ia->Compare(&column, ib);
        // Reached when an item is missing: the record without one sorts first, and two without are
        // equal.
        return (ia != nullptr) - (ib != nullptr);
    }
    // A table row against an added record has no common item to ask, so their plain values are
    // compared.
    return compareValues(valueAt(a, f), valueAt(b, f));
}

ReportRecordItem* ReportRecords::itemAt(int index, int itemIndex) const
{
    if (index < 0 || index >= GetCount() || (m_table && tableRow(index) >= 0))
        return nullptr;
    return object(index) ? object(index)->GetItem(itemIndex) : nullptr;
}

// Drops all earlier records first; a null table just leaves an empty, unbound collection. The row
// count is taken once, so rows added to the table later appear only through appendBoundRow.
void ReportRecords::bind(std::shared_ptr<ReportBoundTable> table)
{
    RemoveAll();
    m_table = std::move(table);
    if (m_table)
        m_nBound = m_table->rowCount();
}

// Call once for each new row, after the table already holds it: its row number is taken as
// rowCount() - 1. With ten bound rows in order and eleven in the table, raising m_nBound to 11 is
// enough.
void ReportRecords::appendBoundRow()
{
    if (!m_table)
        return;
    if (m_tableRows.empty() && m_nBound == m_table->rowCount() - 1)
        ++m_nBound;
    else {
        // Otherwise the row number must be stored: {0, 1, 2, -1} followed by table row 3 becomes
        // {0, 1, 2, -1, 3}.
        makeExplicit();
        m_tableRows.push_back(m_table->rowCount() - 1);
    }
}

// The caller owns the result; GetItem puts it in the record's slot. Links are set directly instead
// of through addItem, which would append a second slot and report a change for a mere read.
ReportRecordItem* ReportRecords::makeBoundItem(const ReportRecord* record, int field) const
{
    if (!m_table || record->m_nIndex < 0 || record->m_nIndex >= GetCount())
        return nullptr;
    const int row = tableRow(record->m_nIndex);
    if (row < 0 || field < 0 || field >= m_table->fieldCount())
        return nullptr;
    auto* item = new ReportRecordItemVariant(m_table->value(row, field), m_table->decimals(field));
    // Captions and sorting of table rows read the table, so a text typed into this copy would not
    // reach them.
    item->SetEditable(false);
    item->m_pRecord = const_cast<ReportRecord*>(record);
    item->m_nIndex = field;
    return item;
}

// The text must already be folded with sql::foldKey, because only the caption is folded here. An
// empty text matches every record.
bool ReportRecords::captionContains(int index, const ReportColumn& column, const QString& foldedText) const
{
    if (foldedText.isEmpty())
        return true;
    if (m_table && index >= 0 && index < GetCount() && tableRow(index) >= 0)
        return m_table->captionContains(tableRow(index), column.GetItemIndex(), foldedText);
    return sql::foldKey(captionAt(index, column)).contains(foldedText);
}

} // namespace kit
