#include "Recordset.h"

#include "CheckedWrite.h"
#include "Criterion.h"
#include "Database.h"

#include "platform/memory/LargeBlocks.h"
#include "platform/threads/Threads.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <numeric>
#include <optional>
#include <string>

namespace sql {

namespace {

const QString kSource = QStringLiteral("Quoral.Recordset");

// Texts that a column repeats (a city, a district, a date) share one string: each text read is
// kept by its bytes, and a cell with the same bytes takes the kept string instead of a new one.
// A column whose first cells seldom repeat stops looking, and a column of very many different
// texts stops keeping new ones.
class RepeatedTexts {
public:
    QString read(const Statement& st, int col)
    {
        if (!m_looking)
            return st.columnText(col);
        const QByteArrayView u = st.columnUtf8(col);
        if (!u.data())
            return st.columnText(col);
        if (m_slots.empty())
            m_slots.resize(kFirstSlots);
        ++m_reads;
        const std::size_t h = qHash(u);
        std::size_t i = h & (m_slots.size() - 1);
        for (; m_slots[i].used; i = (i + 1) & (m_slots.size() - 1)) {
            const Slot& k = m_slots[i];
            if (k.hash == h && k.size == std::size_t(u.size())
                && std::memcmp(m_bytes.data() + k.offset, u.data(), std::size_t(u.size())) == 0) {
                ++m_repeats;
                return k.text;
            }
        }
        if (m_reads >= kTrial && m_repeats * 4 < m_reads) {
            m_looking = false;
            m_slots = {};
            m_bytes = {};
            return st.columnText(col);
        }
        if (m_kept >= kMaxKept)
            return st.columnText(col);
        // The bytes are kept before the text is made: making it may convert the cell inside
        // SQLite, which frees the bytes just read.
        Slot& k = m_slots[i];
        k.used = true;
        k.hash = h;
        k.offset = m_bytes.size();
        k.size = std::size_t(u.size());
        m_bytes.append(u.data(), u.size());
        k.text = st.columnText(col);
        QString text = k.text;
        if (++m_kept * 2 > m_slots.size())
            grow();
        return text;
    }

private:
    static constexpr std::size_t kFirstSlots = 256;
    static constexpr std::size_t kMaxKept = 1 << 16;
    static constexpr int kTrial = 16384;
    struct Slot {
        bool used = false;
        std::size_t hash = 0;
        std::size_t offset = 0;
        std::size_t size = 0;
        QString text;
    };

    void grow()
    {
        std::vector<Slot> old(m_slots.size() * 2);
        old.swap(m_slots);
        for (Slot& k : old) {
            if (!k.used)
                continue;
            std::size_t i = k.hash & (m_slots.size() - 1);
            while (m_slots[i].used)
                i = (i + 1) & (m_slots.size() - 1);
            m_slots[i] = std::move(k);
        }
    }

    std::vector<Slot> m_slots;
    std::string m_bytes; // the kept texts' bytes, one after another
    std::size_t m_kept = 0;
    int m_reads = 0;
    int m_repeats = 0;
    bool m_looking = true;
};

// Whether a cell of this class is given back exactly by a column of this store (a number by
// its value, a text by UTF-8 bytes).
bool exactIn(ColumnData::Store store, StoredValue::Class cls)
{
    switch (cls) {
    case StoredValue::Null: return true;
    case StoredValue::Integer: return store == ColumnData::Ints || store == ColumnData::Reals || store == ColumnData::Vars;
    case StoredValue::Real: return store == ColumnData::Reals || store == ColumnData::Vars;
    case StoredValue::Text: return store == ColumnData::Texts || store == ColumnData::Vars;
    case StoredValue::Blob: return store == ColumnData::Vars;
    }
    return false;
}

// Whether a text's bytes come back the same from the QString made of them: not for bytes that
// are not UTF-8, nor for a leading byte-order mark, which the decoding drops.
bool textRoundTrips(QByteArrayView bytes)
{
    return bytes.isValidUtf8() && !bytes.startsWith(QByteArrayView("\xEF\xBB\xBF"));
}

// Whether a whole number is given back exactly by a double.
bool integerFitsReal(qint64 v)
{
    constexpr qint64 limit = qint64(1) << 53;
    return v >= -limit && v <= limit;
}

// A text in a column of numbers or yes/no reads as its writer meant it ("12,5", "Sim"), as the row
// accessors read it; one that is no number keeps `sqlite`, SQLite's own reading of it.
qint64 intOfText(const QString& text, ColumnKind kind, qint64 sqlite)
{
    if (kind == ColumnKind::Bool)
        return truthFromText(text) ? 1 : 0;
    const std::optional<double> n = numberFromText(text);
    return n && std::fabs(*n) < 9.2e18 ? qint64(*n) : sqlite;
}

double realOfText(const QString& text, double sqlite)
{
    return numberFromText(text).value_or(sqlite);
}

void appendCell(ColumnData& c, const Statement& st, int col, RepeatedTexts& repeated)
{
    // The cell as stored is kept where the column's form would lose it, before any reading of
    // it in that form.
    const StoredValue::Class cls = st.columnClass(col);
    if (!exactIn(c.store, cls) || (cls == StoredValue::Text && !textRoundTrips(st.columnUtf8(col))) ||
        (cls == StoredValue::Integer && c.store == ColumnData::Reals && !integerFitsReal(st.columnInt(col))))
        c.exact[c.nulls.size()] = st.stored(col);
    const bool isNull = cls == StoredValue::Null;
    c.nulls.push_back(isNull);
    const bool text = cls == StoredValue::Text;
    switch (c.store) {
    case ColumnData::Ints:
        c.ints.push_back(isNull ? 0 : text ? intOfText(st.columnText(col), c.kind, st.columnInt(col)) : st.columnInt(col));
        break;
    case ColumnData::Reals:
        c.reals.push_back(isNull ? 0.0 : text ? realOfText(st.columnText(col), st.columnDouble(col)) : st.columnDouble(col));
        break;
    case ColumnData::Texts: c.texts.push_back(isNull ? QString() : repeated.read(st, col)); break;
    case ColumnData::Vars: c.vars.push_back(st.value(col)); break;
    }
}

// Sorting order of two rows: nulls first, then numbers, texts folded, dates as stored text.
int compareRows(const ColumnData& c, std::size_t a, std::size_t b)
{
    if (c.nulls[a] || c.nulls[b])
        return c.nulls[a] == c.nulls[b] ? 0 : (c.nulls[a] ? -1 : 1);
    switch (c.store) {
    case ColumnData::Ints: return c.ints[a] < c.ints[b] ? -1 : (c.ints[a] > c.ints[b] ? 1 : 0);
    case ColumnData::Reals: return c.reals[a] < c.reals[b] ? -1 : (c.reals[a] > c.reals[b] ? 1 : 0);
    case ColumnData::Texts: return collateCompare(c.texts[a], c.texts[b]);
    case ColumnData::Vars: return criterion::compareValues(c.vars[a], c.vars[b]);
    }
    return 0;
}

bool isPlainName(const QString& source)
{
    static const QRegularExpression name(QStringLiteral("^\\s*(\\[[^\\]]+\\]|[\\w]+)\\s*$"),
                                         QRegularExpression::UseUnicodePropertiesOption);
    return name.match(source).hasMatch();
}

QString unbracket(QString name)
{
    name = name.trimmed();
    if (name.startsWith(u'[') && name.endsWith(u']'))
        name = name.mid(1, name.size() - 2);
    return name;
}

int fieldIndexIn(const std::vector<FieldInfo>& fields, QStringView name)
{
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (QStringView(fields[i].name).compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

std::unique_ptr<criterion::Node> parseCriterionIn(const std::vector<FieldInfo>& fields, const QString& text)
{
    return criterion::parse(text, [&fields](const QString& name) { return fieldIndexIn(fields, name); });
}

using SortKeys = std::vector<std::pair<int, bool>>; // field, descending

// "field [ASC|DESC], ..." over the fields of a result.
SortKeys sortKeysIn(const std::vector<FieldInfo>& fields, const QString& order)
{
    SortKeys keys;
    const QStringList parts = order.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (QString part : parts) {
        part = part.trimmed();
        bool desc = false;
        static const QRegularExpression dir(QStringLiteral("\\s+(ASC|DESC)$"), QRegularExpression::CaseInsensitiveOption);
        const auto m = dir.match(part);
        if (m.hasMatch()) {
            desc = m.captured(1).compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0;
            part = part.left(m.capturedStart()).trimmed();
        }
        part = unbracket(part);
        int f = fieldIndexIn(fields, part);
        if (f < 0 && part.contains(u'.'))
            f = fieldIndexIn(fields, unbracket(part.mid(part.lastIndexOf(u'.') + 1)));
        if (f < 0)
            throw Error(ADO_E_ARGUMENT, QStringLiteral("No field %1 to sort on.").arg(part), kSource);
        keys.emplace_back(f, desc);
    }
    return keys;
}

} // namespace

namespace {

// Blocks from this size up come from the kept large blocks, rounded up to whole large pages.
constexpr std::size_t kColumnBlock = std::size_t(1) << 20;

std::size_t blockSize(std::size_t bytes)
{
    return (bytes + mem::kLargePage - 1) & ~(mem::kLargePage - 1);
}

} // namespace

void* allocateColumn(std::size_t bytes)
{
    if (bytes < kColumnBlock)
        return ::operator new(bytes);
    std::size_t got = 0;
    char* p = mem::takeLarge(blockSize(bytes), true, got);
    if (!p)
        throw std::bad_alloc();
    return p;
}

void releaseColumn(void* p, std::size_t bytes) noexcept
{
    if (bytes < kColumnBlock)
        ::operator delete(p);
    else
        mem::giveLarge(static_cast<char*>(p), blockSize(bytes));
}

ColumnData::Store ColumnData::storeOf(ColumnKind k)
{
    switch (k) {
    case ColumnKind::Integer:
    case ColumnKind::SmallInt:
    case ColumnKind::Bool: return Ints;
    case ColumnKind::Real:
    case ColumnKind::Currency: return Reals;
    case ColumnKind::Text:
    case ColumnKind::DateTime: return Texts;
    default: return Vars;
    }
}

void ColumnData::append(const QVariant& stored)
{
    const bool isNull = stored.isNull() || !stored.isValid();
    nulls.push_back(isNull);
    const bool text = stored.typeId() == QMetaType::QString;
    switch (store) {
    case Ints: ints.push_back(isNull ? 0 : text ? intOfText(stored.toString(), kind, 0) : stored.toLongLong()); break;
    case Reals: reals.push_back(isNull ? 0.0 : text ? realOfText(stored.toString(), 0.0) : stored.toDouble()); break;
    case Texts: texts.push_back(isNull ? QString() : stored.toString()); break;
    case Vars: vars.push_back(stored); break;
    }
}

void ColumnData::append(const StoredValue& stored)
{
    nulls.push_back(false);
    switch (store) {
    case Ints: ints.push_back(0); break;
    case Reals: reals.push_back(0.0); break;
    case Texts: texts.push_back(QString()); break;
    case Vars: vars.push_back(QVariant()); break;
    }
    set(nulls.size() - 1, stored);
}

void ColumnData::set(std::size_t row, const StoredValue& v)
{
    const bool isNull = v.isNull();
    nulls[row] = isNull;
    const QVariant value = v.toVariant();
    const bool text = v.cls == StoredValue::Text;
    switch (store) {
    case Ints: ints[row] = isNull ? 0 : text ? intOfText(value.toString(), kind, value.toLongLong()) : value.toLongLong(); break;
    case Reals: reals[row] = isNull ? 0.0 : text ? realOfText(value.toString(), value.toDouble()) : value.toDouble(); break;
    case Texts: texts[row] = isNull ? QString() : value.toString(); break;
    case Vars: vars[row] = value; break;
    }
    if (!exactIn(store, v.cls) || (v.cls == StoredValue::Text && !textRoundTrips(v.bytes)) ||
        (v.cls == StoredValue::Integer && store == Reals && !integerFitsReal(v.integer)))
        exact[row] = v;
    else
        exact.erase(row);
}

StoredValue ColumnData::stored(std::size_t row) const
{
    if (!exact.empty())
        if (const auto it = exact.find(row); it != exact.end())
            return it->second;
    StoredValue v;
    if (nulls[row])
        return v;
    switch (store) {
    case Ints:
        v.cls = StoredValue::Integer;
        v.integer = ints[row];
        return v;
    case Reals:
        v.cls = StoredValue::Real;
        v.real = reals[row];
        return v;
    case Texts: return StoredValue::text(texts[row]);
    case Vars: return StoredValue::of(vars[row]);
    }
    return v;
}

QVariant ColumnData::get(std::size_t row) const
{
    if (nulls[row]) {
        const QMetaType t = metaTypeOfKind(kind);
        return t.isValid() ? QVariant(t) : QVariant();
    }
    switch (store) {
    case Ints: {
        const qint64 v = ints[row];
        if (kind == ColumnKind::Bool)
            return QVariant(v != 0);
        if (v >= INT32_MIN && v <= INT32_MAX)
            return QVariant(int(v));
        return QVariant(v);
    }
    case Reals: return QVariant(reals[row]);
    case Texts:
        if (kind == ColumnKind::DateTime) {
            const QDateTime dt = dateFromText(texts[row]);
            return dt.isValid() ? QVariant(dt) : QVariant(texts[row]);
        }
        return QVariant(texts[row]);
    case Vars: return vars[row];
    }
    return QVariant();
}

struct Recordset::Impl {
    Connection conn;
    QString source;
    QString sqlText;
    int lockType = adLockUnspecified;
    QVariantList params;
    bool open = false;

    std::vector<FieldInfo> fields;
    // Shared with the views a list keeps (rows()). A stored row is changed in a copy of its
    // column while a view holds it; rows appended after the view was taken lie beyond every row
    // it names, so they go into the shared column.
    std::vector<std::shared_ptr<ColumnData>> cols;
    std::size_t rows = 0;
    std::vector<bool> deleted;
    std::vector<std::size_t> order; // visible storage rows
    long pos = 0;                   // index into order; -1 BOF, order.size() EOF
    bool onDeleted = false;

    QString filter;
    std::unique_ptr<criterion::Node> filterNode;
    QString sort;
    SortKeys sortKeys;

    QString baseTable;
    int idField = -1;
    std::vector<int> keyFields; // the fields that name a row of baseTable in writes
    QVariant newest;            // the table's largest Id when the rows were read (see RowKey)
    int editMode = adEditNone;
    std::map<int, QVariant> edits;

    void requireOpen() const
    {
        if (!open)
            throw Error(ADO_E_CLOSED, QStringLiteral("The recordset is closed."), kSource);
    }
    bool bof() const { return order.empty() || pos < 0; }
    bool eof() const { return order.empty() || pos >= long(order.size()); }
    void requireRow() const
    {
        requireOpen();
        if (editMode == adEditAdd)
            return;
        if (bof() || eof())
            throw Error(ADO_E_BOFEOF, QStringLiteral("There is no current record."), kSource);
        if (onDeleted)
            throw Error(DB_E_DELETEDROW, QStringLiteral("The current record has been deleted."), kSource);
    }
    std::size_t currentRow() const { return order[std::size_t(pos)]; }

    int fieldIndex(QStringView name) const { return fieldIndexIn(fields, name); }

    QVariant cell(std::size_t row, int field) const { return cols[std::size_t(field)]->get(row); }

    // A column to change a stored row in: its own copy while a view shares it.
    ColumnData& changing(int field)
    {
        std::shared_ptr<ColumnData>& c = cols[std::size_t(field)];
        if (c.use_count() > 1)
            c = std::make_shared<ColumnData>(*c);
        return *c;
    }

    // A result read whole, apart from the recordset until it is taken: a read that fails on
    // any row leaves the recordset as it was.
    struct Result {
        std::vector<FieldInfo> fields;
        std::vector<std::shared_ptr<ColumnData>> cols;
        std::size_t rows = 0;
        QString baseTable;
        int idField = -1;
        std::vector<int> keyFields;
        QVariant newest; // the table's largest Id once the rows were read (see RowKey)
    };

    static Result read(const Connection& conn, const QString& sqlText, const QVariantList& params)
    {
        Result r;
        Statement st = conn.prepare(sqlText, true);
        st.bindAll(params);
        const int n = st.columnCount();
        r.fields.reserve(std::size_t(n));
        r.cols.reserve(std::size_t(n));
        const QStringList names = resultColumnNames(st);
        for (int c = 0; c < n; ++c) {
            FieldInfo f;
            f.name = names[c];
            f.declaredType = st.columnDeclaredType(c);
            f.kind = kindOfDeclaredType(f.declaredType);
            f.table = st.columnTable(c);
            f.origin = st.columnOrigin(c);
            auto column = std::make_shared<ColumnData>();
            column->kind = f.kind;
            column->store = ColumnData::storeOf(f.kind);
            r.cols.push_back(std::move(column));
            r.fields.push_back(std::move(f));
        }
        std::vector<RepeatedTexts> repeated(static_cast<std::size_t>(n));
        for (;;) {
            const RowLock lock(st);
            if (!st.step())
                break;
            for (int c = 0; c < n; ++c)
                appendCell(*r.cols[std::size_t(c)], st, c, repeated[std::size_t(c)]);
            ++r.rows;
        }
        // Writes go to the table that the result's Id column comes from.
        for (int c = 0; c < n; ++c) {
            if (!r.fields[std::size_t(c)].table.isEmpty()
                && r.fields[std::size_t(c)].origin.compare(QLatin1String("Id"), Qt::CaseInsensitive) == 0) {
                r.baseTable = r.fields[std::size_t(c)].table;
                r.idField = c;
                break;
            }
        }
        // A table keyed on more than Id (lookup lists numbered per type) is written through its
        // whole key when the result holds it.
        if (r.idField >= 0) {
            // After the rows: a row another program adds meanwhile counts as one that was there.
            Statement newest = conn.prepare(QStringLiteral("SELECT max(%1) FROM %2")
                                                .arg(quoteIdentifier(r.fields[std::size_t(r.idField)].origin),
                                                     quoteIdentifier(r.baseTable)),
                                            false);
            if (newest.step())
                r.newest = newest.value(0);
            Statement pk = conn.prepare(QStringLiteral("SELECT name FROM pragma_table_info(?) WHERE pk > 0 ORDER BY pk"), false);
            pk.bindText(1, r.baseTable);
            while (pk.step()) {
                const QString col = pk.columnText(0);
                int found = -1;
                for (int c = 0; c < n && found < 0; ++c)
                    if (r.fields[std::size_t(c)].table.compare(r.baseTable, Qt::CaseInsensitive) == 0
                        && r.fields[std::size_t(c)].origin.compare(col, Qt::CaseInsensitive) == 0)
                        found = c;
                if (found < 0) {
                    r.keyFields.clear();
                    break;
                }
                r.keyFields.push_back(found);
            }
            if (r.keyFields.empty())
                r.keyFields.push_back(r.idField);
        }
        return r;
    }

    // Takes a result read whole with the criteria mapped on its fields; nothing here throws, so
    // the recordset never holds a result in part.
    void take(Result&& r, std::unique_ptr<criterion::Node> newFilter, SortKeys newSort) noexcept
    {
        fields = std::move(r.fields);
        cols = std::move(r.cols);
        rows = r.rows;
        baseTable = std::move(r.baseTable);
        idField = r.idField;
        keyFields = std::move(r.keyFields);
        newest = std::move(r.newest);
        filterNode = std::move(newFilter);
        sortKeys = std::move(newSort);
        edits.clear();
        editMode = adEditNone;
    }

    // What names a row in writes: its key fields as they were read.
    detail::RowKey rowKey(std::size_t row) const
    {
        detail::RowKey key;
        QStringList parts;
        for (int f : keyFields) {
            const StoredValue v = cols[std::size_t(f)]->stored(row);
            if (v.isNull())
                throw Error(ADO_E_NOTUPDATABLE, QStringLiteral("The record has no key."), kSource);
            parts << quoteIdentifier(fields[std::size_t(f)].origin) + QStringLiteral(" = ?");
            key.values.push_back(v);
        }
        key.condition = parts.join(QStringLiteral(" AND "));
        if (idField >= 0) {
            key.shown = cell(row, idField);
            key.idColumn = fields[std::size_t(idField)].origin;
            key.newestAtRead = newest;
        }
        return key;
    }

    bool ownField(int f) const { return fields[std::size_t(f)].table.compare(baseTable, Qt::CaseInsensitive) == 0; }

    // A field of the base table as it was read, for the checks of a write.
    detail::CheckedColumn asRead(std::size_t row, int f) const
    {
        detail::CheckedColumn c;
        c.name = fields[std::size_t(f)].origin;
        c.kind = fields[std::size_t(f)].kind;
        c.known = true;
        c.read = cols[std::size_t(f)]->stored(row);
        c.value = c.read;
        return c;
    }

    // Every field of the base table as read, but its key: where a row no longer found by its key
    // is looked for.
    std::vector<detail::CheckedColumn> othersAsRead(std::size_t row) const
    {
        std::vector<detail::CheckedColumn> out;
        for (int f = 0; f < int(fields.size()); ++f)
            if (ownField(f) && std::find(keyFields.begin(), keyFields.end(), f) == keyFields.end())
                out.push_back(asRead(row, f));
        return out;
    }

    // A refusal names the result's fields, not the table's columns.
    [[noreturn]] void rethrowWithFields(const Error& e, const std::vector<int>& candidates) const
    {
        Error out = e;
        if (e.code() == DB_E_CONCURRENCYVIOLATION) {
            QStringList names;
            for (const QString& column : e.columns())
                for (int f : candidates)
                    if (fields[std::size_t(f)].origin.compare(column, Qt::CaseInsensitive) == 0) {
                        names << fields[std::size_t(f)].name;
                        break;
                    }
            out.setColumns(names);
        }
        throw out;
    }

    // Takes the stored values of a row's fields (after a write or a resync) into the snapshot.
    void takeStored(std::size_t row, const std::vector<int>& fieldsRead, const std::vector<StoredValue>& now)
    {
        for (std::size_t i = 0; i < fieldsRead.size(); ++i)
            changing(fieldsRead[i]).set(row, now[i]);
    }

    // The visible rows under a sort and a filter, worked out apart so that a failure leaves
    // the order as it was.
    static std::vector<std::size_t> visibleRows(const std::vector<std::shared_ptr<ColumnData>>& cols, std::size_t rows,
                                                const std::vector<bool>& deleted, const SortKeys& keys,
                                                const criterion::Node* filterBy)
    {
        std::vector<std::size_t> visible;
        visible.reserve(rows);
        for (std::size_t r = 0; r < rows; ++r)
            if (!deleted[r])
                visible.push_back(r);
        if (!keys.empty()) {
            std::stable_sort(visible.begin(), visible.end(), [&cols, &keys](std::size_t a, std::size_t b) {
                for (const auto& [f, desc] : keys) {
                    const int c = compareRows(*cols[std::size_t(f)], a, b);
                    if (c != 0)
                        return desc ? c > 0 : c < 0;
                }
                return false;
            });
        }
        if (filterBy) {
            std::erase_if(visible, [&cols, filterBy](std::size_t r) {
                return !criterion::evaluate(*filterBy, [&cols, r](int f) { return cols[std::size_t(f)]->get(r); });
            });
        }
        return visible;
    }
    std::vector<std::size_t> visibleRows(const SortKeys& keys, const criterion::Node* filterBy) const
    {
        return visibleRows(cols, rows, deleted, keys, filterBy);
    }

    void showRows(std::vector<std::size_t> visible) noexcept
    {
        order = std::move(visible);
        pos = 0;
        onDeleted = false;
    }

    std::unique_ptr<criterion::Node> parseCriterion(const QString& text) const
    {
        return parseCriterionIn(fields, text);
    }

    long indexOfBookmark(Bookmark mark) const
    {
        if (mark < 0 || std::size_t(mark) >= rows || deleted[std::size_t(mark)])
            return -1;
        const auto it = std::find(order.begin(), order.end(), std::size_t(mark));
        return it == order.end() ? -1 : long(it - order.begin());
    }

    void requireWritable(int field) const
    {
        if (lockType == adLockReadOnly || baseTable.isEmpty())
            throw Error(ADO_E_NOTUPDATABLE, QStringLiteral("The recordset cannot be updated."), kSource);
        if (field >= 0 && fields[std::size_t(field)].table.compare(baseTable, Qt::CaseInsensitive) != 0)
            throw Error(ADO_E_NOTUPDATABLE,
                        QStringLiteral("The field %1 does not belong to %2.").arg(fields[std::size_t(field)].name, baseTable),
                        kSource);
    }
};

Recordset::Recordset() : d(std::make_unique<Impl>()) {}
Recordset::~Recordset() = default;

void Recordset::discard(std::shared_ptr<Recordset> recordset)
{
    if (!recordset || !recordset->d || recordset.use_count() != 1)
        return;
    // The connection belongs to this thread; what is left is memory, which any thread may free.
    recordset->d->conn.Close();
    thr::runDetached([rs = std::move(recordset)]() mutable { rs.reset(); });
}
Recordset::Recordset(Recordset&&) noexcept = default;
Recordset& Recordset::operator=(Recordset&&) noexcept = default;

void Recordset::Open(const QString& source, const Connection& conn, int, int lockType, int options,
                     const QVariantList& params)
{
    if (d->open)
        throw Error(ADO_E_OPEN, QStringLiteral("The recordset is already open."), kSource);
    if (!conn.isOpen())
        throw Error(ADO_E_CLOSED, QStringLiteral("The connection is closed."), kSource);
    // A lone name is a table or stored query whatever the options say, as the Access driver
    // takes it.
    const bool table = options == adCmdTable || options == adCmdTableDirect || isPlainName(source);
    const QString sqlText = table ? QStringLiteral("SELECT * FROM ") + quoteIdentifier(unbracket(source)) : source;
    // A read that fails leaves the recordset closed, as it was.
    Impl::Result fresh = Impl::read(conn, sqlText, params);
    std::vector<bool> deleted(fresh.rows, false);
    std::vector<std::size_t> visible = Impl::visibleRows(fresh.cols, fresh.rows, deleted, {}, nullptr);
    d->conn = conn;
    d->source = source;
    d->sqlText = sqlText;
    d->lockType = lockType;
    d->params = params;
    d->filter.clear();
    d->sort.clear();
    d->take(std::move(fresh), nullptr, {});
    d->deleted = std::move(deleted);
    d->showRows(std::move(visible));
    d->open = true;
}

RecordsetRows Recordset::rows() const
{
    d->requireOpen();
    std::vector<std::shared_ptr<const ColumnData>> columns(d->cols.begin(), d->cols.end());
    // Rows in their stored order need no list of them (the usual list, which may be long).
    const bool stored = d->sortKeys.empty() && !d->filterNode && d->order.size() == d->rows;
    return RecordsetRows(std::move(columns), stored ? std::vector<std::size_t>() : d->order, d->order.size());
}

void Recordset::Close()
{
    d->requireOpen();
    d->open = false;
    d->cols.clear();
    d->fields.clear();
    d->order.clear();
    d->deleted.clear();
    d->rows = 0;
    d->filterNode.reset();
    d->sortKeys.clear();
    d->edits.clear();
    d->editMode = adEditNone;
    d->conn = Connection();
}

int Recordset::State() const
{
    return d->open ? adStateOpen : adStateClosed;
}

void Recordset::Requery(int)
{
    d->requireOpen();
    // The result is read, and the kept Filter and Sort mapped on its fields (they may have moved
    // if the table changed), before anything of the recordset changes: a read that fails on any
    // row leaves it as it was, held changes and all.
    Impl::Result fresh = Impl::read(d->conn, d->sqlText, d->params);
    std::unique_ptr<criterion::Node> filterNode = d->filter.isEmpty() ? nullptr : parseCriterionIn(fresh.fields, d->filter);
    SortKeys sortKeys = sortKeysIn(fresh.fields, d->sort);
    std::vector<bool> deleted(fresh.rows, false);
    std::vector<std::size_t> visible = Impl::visibleRows(fresh.cols, fresh.rows, deleted, sortKeys, filterNode.get());
    d->take(std::move(fresh), std::move(filterNode), std::move(sortKeys));
    d->deleted = std::move(deleted);
    d->showRows(std::move(visible));
}

const QString& Recordset::Source() const
{
    return d->source;
}

bool Recordset::BOF() const
{
    d->requireOpen();
    return d->bof();
}

bool Recordset::EndOfFile() const
{
    d->requireOpen();
    return d->eof();
}

long Recordset::RecordCount() const
{
    d->requireOpen();
    return long(d->order.size());
}

long Recordset::AbsolutePosition() const
{
    d->requireOpen();
    if (d->order.empty())
        return adPosUnknown;
    if (d->pos < 0)
        return adPosBOF;
    if (d->pos >= long(d->order.size()))
        return adPosEOF;
    return d->pos + 1;
}

void Recordset::setAbsolutePosition(long position)
{
    d->requireOpen();
    if (position < 1 || position > long(d->order.size()))
        throw Error(ADO_E_ARGUMENT, QStringLiteral("Position %1 is out of range.").arg(position), kSource);
    d->pos = position - 1;
    d->onDeleted = false;
}

void Recordset::MoveFirst()
{
    d->requireOpen();
    if (d->editMode != adEditNone)
        Update();
    d->pos = 0;
    d->onDeleted = false;
}

void Recordset::MoveLast()
{
    d->requireOpen();
    if (d->editMode != adEditNone)
        Update();
    d->pos = long(d->order.size()) - 1;
    if (d->order.empty())
        d->pos = 0;
    d->onDeleted = false;
}

void Recordset::MoveNext()
{
    d->requireOpen();
    if (d->editMode != adEditNone)
        Update();
    if (d->eof())
        throw Error(ADO_E_BOFEOF, QStringLiteral("MoveNext at the end of the recordset."), kSource);
    if (d->onDeleted)
        d->onDeleted = false; // the next row already sits at the deleted row's place
    else
        ++d->pos;
}

void Recordset::MovePrevious()
{
    d->requireOpen();
    if (d->editMode != adEditNone)
        Update();
    if (d->bof())
        throw Error(ADO_E_BOFEOF, QStringLiteral("MovePrevious at the start of the recordset."), kSource);
    d->onDeleted = false;
    --d->pos;
}

void Recordset::Move(long n)
{
    d->requireOpen();
    if (d->editMode != adEditNone)
        Update();
    if (n == 0)
        return;
    if ((n > 0 && d->eof()) || (n < 0 && d->bof()))
        throw Error(ADO_E_BOFEOF, QStringLiteral("Move beyond the end of the recordset."), kSource);
    long base = d->pos;
    if (d->onDeleted && n > 0)
        --base;
    d->onDeleted = false;
    d->pos = std::clamp<long>(base + n, -1, long(d->order.size()));
}

void Recordset::Move(long n, Bookmark start)
{
    d->requireOpen();
    const long i = d->indexOfBookmark(start);
    if (i < 0)
        throw Error(ADO_E_ARGUMENT, QStringLiteral("Bad bookmark."), kSource);
    d->onDeleted = false;
    d->pos = std::clamp<long>(i + n, -1, long(d->order.size()));
}

void Recordset::Move(long n, BookmarkEnum start)
{
    d->requireOpen();
    if (start == adBookmarkCurrent) {
        Move(n);
        return;
    }
    if (d->editMode != adEditNone)
        Update();
    const long base = start == adBookmarkFirst ? 0 : long(d->order.size()) - 1;
    d->onDeleted = false;
    d->pos = std::clamp<long>(base + n, -1, long(d->order.size()));
}

Bookmark Recordset::bookmark() const
{
    d->requireRow();
    if (d->editMode == adEditAdd)
        throw Error(ADO_E_BOFEOF, QStringLiteral("A new record has no bookmark yet."), kSource);
    return Bookmark(d->currentRow());
}

void Recordset::setBookmark(Bookmark mark)
{
    d->requireOpen();
    const long i = d->indexOfBookmark(mark);
    if (i < 0)
        throw Error(ADO_E_ARGUMENT, QStringLiteral("Bad bookmark."), kSource);
    d->pos = i;
    d->onDeleted = false;
}

const QString& Recordset::Filter() const
{
    return d->filter;
}

void Recordset::setFilter(const QString& criterion)
{
    d->requireOpen();
    if (d->editMode != adEditNone)
        Update();
    std::unique_ptr<criterion::Node> node;
    if (!criterion.trimmed().isEmpty())
        node = d->parseCriterion(criterion);
    std::vector<std::size_t> visible = d->visibleRows(d->sortKeys, node.get());
    d->filter = criterion.trimmed().isEmpty() ? QString() : criterion;
    d->filterNode = std::move(node);
    d->showRows(std::move(visible));
}

const QString& Recordset::Sort() const
{
    return d->sort;
}

void Recordset::setSort(const QString& order)
{
    d->requireOpen();
    SortKeys keys = sortKeysIn(d->fields, order);
    std::vector<std::size_t> visible = d->visibleRows(keys, d->filterNode.get());
    d->sort = keys.empty() ? QString() : order;
    d->sortKeys = std::move(keys);
    d->showRows(std::move(visible));
}

void Recordset::Find(const QString& criterion, long skipRecords, int direction, std::optional<Bookmark> start)
{
    d->requireOpen();
    const auto node = d->parseCriterion(criterion);
    const long n = long(d->order.size());
    const long step = direction == adSearchBackward ? -1 : 1;
    long i;
    if (start) {
        i = d->indexOfBookmark(*start);
        if (i < 0)
            throw Error(ADO_E_ARGUMENT, QStringLiteral("Bad bookmark."), kSource);
    } else {
        i = d->pos;
        if (d->onDeleted && step < 0)
            --i;
        // From BOF forward (or EOF backward) the search starts at the first (last) row.
        if (i < 0 && step > 0)
            i = 0;
        else if (i >= n && step < 0)
            i = n - 1;
    }
    d->onDeleted = false;
    i += skipRecords * step;
    for (; i >= 0 && i < n; i += step) {
        const std::size_t r = d->order[std::size_t(i)];
        if (criterion::evaluate(*node, [this, r](int f) { return d->cell(r, f); })) {
            d->pos = i;
            return;
        }
    }
    d->pos = step > 0 ? n : -1;
}

int Recordset::fieldCount() const
{
    return int(d->fields.size());
}

const FieldInfo& Recordset::field(int index) const
{
    if (index < 0 || index >= int(d->fields.size()))
        throw Error(ADO_E_ITEMNOTFOUND, QStringLiteral("No field %1.").arg(index), kSource);
    return d->fields[std::size_t(index)];
}

int Recordset::fieldIndex(QStringView name) const
{
    return d->fieldIndex(name);
}

QVariant Recordset::value(int index) const
{
    d->requireRow();
    if (index < 0 || index >= int(d->fields.size()))
        throw Error(ADO_E_ITEMNOTFOUND, QStringLiteral("No field %1.").arg(index), kSource);
    if (d->editMode != adEditNone) {
        const auto it = d->edits.find(index);
        if (it != d->edits.end())
            return toKind(toStorage(it->second, d->fields[std::size_t(index)].kind), d->fields[std::size_t(index)].kind);
        if (d->editMode == adEditAdd) {
            const QMetaType t = metaTypeOfKind(d->fields[std::size_t(index)].kind);
            return t.isValid() ? QVariant(t) : QVariant();
        }
    }
    return d->cell(d->currentRow(), index);
}

QVariant Recordset::valueAt(long position, int index) const
{
    d->requireOpen();
    if (position < 1 || position > long(d->order.size()))
        throw Error(ADO_E_BOFEOF, QStringLiteral("There is no record at position %1.").arg(position), kSource);
    if (index < 0 || index >= int(d->fields.size()))
        throw Error(ADO_E_ITEMNOTFOUND, QStringLiteral("No field %1.").arg(index), kSource);
    return d->cell(d->order[std::size_t(position - 1)], index);
}

QVariant Recordset::value(QStringView name) const
{
    const int i = d->fieldIndex(name);
    if (i < 0)
        throw Error(ADO_E_ITEMNOTFOUND, QStringLiteral("No field named %1.").arg(name.toString()), kSource);
    return value(i);
}

void Recordset::setValue(int index, const QVariant& value)
{
    d->requireRow();
    if (index < 0 || index >= int(d->fields.size()))
        throw Error(ADO_E_ITEMNOTFOUND, QStringLiteral("No field %1.").arg(index), kSource);
    d->requireWritable(index);
    d->edits[index] = value;
    if (d->editMode == adEditNone)
        d->editMode = adEditInProgress;
}

void Recordset::setValue(QStringView name, const QVariant& value)
{
    const int i = d->fieldIndex(name);
    if (i < 0)
        throw Error(ADO_E_ITEMNOTFOUND, QStringLiteral("No field named %1.").arg(name.toString()), kSource);
    setValue(i, value);
}

void Recordset::checkValue(int index, const QVariant& value) const
{
    d->requireOpen();
    if (index < 0 || index >= int(d->fields.size()))
        throw Error(ADO_E_ITEMNOTFOUND, QStringLiteral("No field %1.").arg(index), kSource);
    if (value.isNull() || !value.isValid())
        return;
    const FieldInfo& f = d->fields[std::size_t(index)];
    const bool isText = value.typeId() == QMetaType::QString;
    const QString text = isText ? value.toString().trimmed() : QString();
    switch (f.kind) {
    case ColumnKind::Text: {
        const int size = declaredTextSize(f.declaredType);
        if (size > 0 && value.toString().size() > size)
            throw Error(DB_E_CANTCONVERTVALUE,
                        QStringLiteral("The text is too long for the field %1 (at most %2 characters).").arg(f.name).arg(size),
                        kSource);
        return;
    }
    case ColumnKind::Integer:
    case ColumnKind::SmallInt: {
        if (!isText)
            return;
        bool ok = false;
        const qint64 n = text.toLongLong(&ok);
        if (!ok || (f.kind == ColumnKind::SmallInt && (n < -32768 || n > 32767)))
            throw Error(DB_E_CANTCONVERTVALUE, QStringLiteral("The field %1 takes a whole number.").arg(f.name), kSource);
        return;
    }
    case ColumnKind::Real:
    case ColumnKind::Currency: {
        bool ok = !isText;
        if (isText)
            text.toDouble(&ok);
        if (!ok)
            throw Error(DB_E_CANTCONVERTVALUE, QStringLiteral("The field %1 takes a number.").arg(f.name), kSource);
        return;
    }
    case ColumnKind::DateTime:
        if (isText && !fromDbDateTime(text).isValid())
            throw Error(DB_E_CANTCONVERTVALUE, QStringLiteral("The field %1 takes a date.").arg(f.name), kSource);
        return;
    default: return;
    }
}

void Recordset::checkValue(QStringView name, const QVariant& value) const
{
    const int i = d->fieldIndex(name);
    if (i < 0)
        throw Error(ADO_E_ITEMNOTFOUND, QStringLiteral("No field named %1.").arg(name.toString()), kSource);
    checkValue(i, value);
}

void Recordset::AddNew()
{
    d->requireOpen();
    d->requireWritable(-1);
    if (d->editMode != adEditNone)
        Update();
    d->edits.clear();
    d->editMode = adEditAdd;
}

void Recordset::Update()
{
    d->requireOpen();
    if (d->editMode == adEditNone)
        return;
    const QString t = quoteIdentifier(d->baseTable);
    if (d->editMode == adEditAdd) {
        QStringList names, marks;
        QVariantList values;
        for (const auto& [f, v] : d->edits) {
            names << quoteIdentifier(d->fields[std::size_t(f)].origin);
            marks << QStringLiteral("?");
            values << toStorage(v, d->fields[std::size_t(f)].kind);
        }
        const QString sqlText = names.isEmpty()
            ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(t)
            : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                  .arg(t, names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
        d->conn.execute(sqlText, values);
        // Read the row back by its rowid: its Id may be given, assigned or numbered by a trigger.
        const qint64 rowid = d->conn.lastInsertId();
        // Read the stored row back, so defaults and the new Id show.
        std::vector<int> own;
        QStringList origins;
        for (int f = 0; f < int(d->fields.size()); ++f)
            if (d->ownField(f)) {
                own.push_back(f);
                origins << quoteIdentifier(d->fields[std::size_t(f)].origin);
            }
        Statement st = d->conn.prepare(
            QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?").arg(origins.join(QStringLiteral(", ")), t), false);
        st.bindInt(1, rowid);
        const bool found = st.step();
        std::size_t k = 0;
        for (int f = 0; f < int(d->fields.size()); ++f) {
            if (k < own.size() && own[k] == f) {
                d->cols[std::size_t(f)]->append(found ? st.stored(int(k)) : StoredValue());
                ++k;
            } else {
                d->cols[std::size_t(f)]->append(StoredValue());
            }
        }
        d->deleted.push_back(false);
        // A row added here was there when the user saw it: a later copy of it is no other code of it.
        if (d->idField >= 0) {
            const QVariant id = d->cell(d->rows, d->idField);
            if (id.isValid() && !id.isNull() && (d->newest.isNull() || id.toLongLong() > d->newest.toLongLong()))
                d->newest = id;
        }
        d->order.push_back(d->rows);
        ++d->rows;
        d->pos = long(d->order.size()) - 1;
        d->onDeleted = false;
    } else {
        const std::size_t row = d->currentRow();
        // Only the fields whose value differs, for the user, from what was read are written, and
        // only where the row still holds, for the user, what was read (CheckedWrite.h).
        std::vector<detail::CheckedColumn> write;
        std::vector<int> written;
        for (const auto& [f, v] : d->edits) {
            const ColumnKind kind = d->fields[std::size_t(f)].kind;
            detail::CheckedColumn c = d->asRead(row, f);
            c.value = StoredValue::of(toStorage(v, kind));
            // Given back as it was shown (a text that is not UTF-8 shows with replacement
            // characters) or as it is stored: no change.
            if (sameForUser(c.value, c.read, kind)
                || sameForUser(c.value, StoredValue::of(toStorage(d->cell(row, f), kind)), kind))
                continue;
            write.push_back(std::move(c));
            written.push_back(f);
        }
        if (!write.empty()) {
            std::vector<StoredValue> now;
            try {
                now = detail::writeChecked(d->conn, d->baseTable, d->rowKey(row), write, d->othersAsRead(row));
            } catch (const Error& e) {
                d->rethrowWithFields(e, written);
            }
            d->takeStored(row, written, now);
        }
    }
    d->edits.clear();
    d->editMode = adEditNone;
}

void Recordset::CancelUpdate()
{
    d->requireOpen();
    d->edits.clear();
    d->editMode = adEditNone;
}

void Recordset::Delete(int)
{
    d->requireOpen();
    if (d->editMode == adEditAdd) {
        CancelUpdate();
        return;
    }
    d->requireRow();
    d->requireWritable(-1);
    d->edits.clear();
    d->editMode = adEditNone;
    const std::size_t row = d->currentRow();
    // Deleted only while the row holds, for the user, every field as it was read.
    std::vector<detail::CheckedColumn> read;
    std::vector<int> own;
    for (int f = 0; f < int(d->fields.size()); ++f)
        if (d->ownField(f)) {
            read.push_back(d->asRead(row, f));
            own.push_back(f);
        }
    try {
        detail::deleteChecked(d->conn, d->baseTable, d->rowKey(row), read);
    } catch (const Error& e) {
        d->rethrowWithFields(e, own);
    }
    d->deleted[row] = true;
    d->order.erase(d->order.begin() + d->pos);
    d->onDeleted = true;
}

void Recordset::Resync(const QStringList& fieldNames)
{
    d->requireRow();
    if (d->editMode == adEditAdd)
        throw Error(ADO_E_BOFEOF, QStringLiteral("A new record has nothing to read again."), kSource);
    if (d->baseTable.isEmpty())
        throw Error(ADO_E_NOTUPDATABLE, QStringLiteral("The recordset cannot be read again by row."), kSource);
    const std::size_t row = d->currentRow();
    std::vector<int> fieldsRead;
    for (int f = 0; f < int(d->fields.size()); ++f) {
        if (!d->ownField(f))
            continue;
        if (!fieldNames.isEmpty()) {
            bool named = false;
            for (const QString& name : fieldNames)
                named = named || d->fields[std::size_t(f)].name.compare(name, Qt::CaseInsensitive) == 0;
            if (!named)
                continue;
        }
        fieldsRead.push_back(f);
    }
    QStringList origins;
    for (int f : fieldsRead)
        origins << quoteIdentifier(d->fields[std::size_t(f)].origin);
    const detail::RowKey key = d->rowKey(row);
    Statement st = d->conn.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE %3")
                                       .arg(origins.isEmpty() ? QStringLiteral("1") : origins.join(QStringLiteral(", ")),
                                            quoteIdentifier(d->baseTable), key.condition),
                                   false);
    int index = 1;
    for (const StoredValue& v : key.values)
        st.bind(index++, v);
    if (!st.step()) {
        Error e(DB_E_DELETEDROW, QStringLiteral("The record is no longer in %1.").arg(d->baseTable), kSource);
        e.setRowKeys(key.shown, QVariant());
        throw e;
    }
    std::vector<StoredValue> now;
    for (int i = 0; i < int(fieldsRead.size()); ++i)
        now.push_back(st.stored(i));
    d->takeStored(row, fieldsRead, now);
}

int Recordset::EditMode() const
{
    return d->editMode;
}

QString Recordset::baseTable() const
{
    return d->baseTable;
}

} // namespace sql
