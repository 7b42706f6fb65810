/*
 * Presents an SQLite table as an OLE DB style rowset: a cursor steps through rows in rowid order
 * and moves column values between the database and raw buffers that the caller binds by ordinal.
 * Columns are bound first, then the connection and the rowset are opened, because opening checks
 * the bindings. A fetch remembers the row in storage form and converts it into the buffers.
 * SetData, Insert, InsertCopy and Delete queue writes, which Update (current row) or UpdateAll
 * (whole queue) sends in a transaction. Changes and deletions are checked against the remembered
 * values, so the code that reads and the code that writes share that state.
 */
#include "RowAccessor.h"

#include "CheckedWrite.h"
#include "Types.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <optional>

namespace sql {

namespace {

// Both sentinels also work as bound parameters. "rowid > kStart" finds the first row and "rowid <=
// kEnd" the last one, so moving forward from the start or backward from the end needs no query of
// its own.
constexpr qint64 kStart = std::numeric_limits<qint64>::min();
constexpr qint64 kEnd = std::numeric_limits<qint64>::max();

// Gives 0 for types without a fixed size, such as text and bytes. bindColumn stores that 0 when
// the caller passes no length either, and OpenRowset then refuses the binding.
DBLENGTH fixedSize(DBTYPE type)
{
    switch (type) {
    case DBTYPE_I2:
    case DBTYPE_BOOL: return 2;
    case DBTYPE_I4:
    case DBTYPE_R4: return 4;
    case DBTYPE_R8: return 8;
    case DBTYPE_UI1: return 1;
    case DBTYPE_DBTIMESTAMP: return sizeof(DBTIMESTAMP);
    default: return 0;
    }
}

// One entry for each table column, at index ordinal - 1. The declared type is kept beside the kind
// because GetColumnInfo takes the size of a text column from it.
struct ColumnMeta {
    QString name;
    QString declaredType;
    ColumnKind kind = ColumnKind::Other;
};

// A write waiting in the queue. It carries its own expected values, so it can still be checked
// after the cursor has moved on and the remembered row has been replaced.
struct Pending {
    enum Kind { Insert, Change, Delete };
    Kind kind = Change;
    // The rowid, compared with Impl::currentId, and not the value of the table's first column.
    qint64 id = 0; // 0 for a row not yet inserted
    int token = 0; // identifies a pending insert while it has no Id
    // What to write, by ordinal. A change with no values is dropped unsent; an insert with no
    // values becomes a row of defaults.
    std::map<DBORDINAL, StoredValue> values;
    // A change: what each column it writes held when it was read; a deletion: every column it
    // read. The write goes through only while the row still holds that (CheckedWrite.h).
    std::map<DBORDINAL, StoredValue> expected;
};

// The current row as the database held it when this accessor read it (or last wrote it): every
// column in storage form, by ordinal - 1. Shared with the undo of a write inside a transaction,
// which puts back what the write changed here when the transaction rolls back.
struct StoredRow {
    qint64 rowid = -1; // -1: nothing known
    std::vector<StoredValue> values;
    // Runs parallel to values. A column can be unknown although its neighbours are known, because
    // GetData and ResyncColumns may read just some columns of a row.
    std::vector<bool> known;
    QVariant newest; // the table's largest key when the row was read (see RowKey)

    // Must be true before at() is called, which indexes without a check.
    bool has(DBORDINAL ordinal) const { return rowid >= 0 && ordinal >= 1 && ordinal <= known.size() && known[ordinal - 1]; }
    const StoredValue& at(DBORDINAL ordinal) const { return values[ordinal - 1]; }
    // Grows both vectors to reach the ordinal and marks the gap as unknown: set(3) on an empty row
    // leaves known as false, false, true. Ordinal 0 has no slot, since the slot is ordinal - 1.
    void set(DBORDINAL ordinal, const StoredValue& v)
    {
        if (ordinal < 1)
            return;
        if (values.size() < ordinal) {
            values.resize(ordinal);
            known.resize(ordinal, false);
        }
        values[ordinal - 1] = v;
        known[ordinal - 1] = true;
    }
    // Empties the object in place instead of replacing it. A rollback undo holds a weak pointer to
    // this same object and sees from the changed rowid that its row is gone.
    void clear()
    {
        rowid = -1;
        values.clear();
        known.clear();
        newest = QVariant();
    }
};

} // namespace

// Stops at the first zero or at the capacity, whichever comes first, so a buffer filled to its
// last character without a terminator is not read past its end.
QString fromWStr(const char16_t* buffer, std::size_t capacityChars)
{
    std::size_t n = 0;
    while (n < capacityChars && buffer[n] != 0)
        ++n;
    return QString(reinterpret_cast<const QChar*>(buffer), qsizetype(n));
}

// Returns the bytes stored without the terminator. With a capacity of 4, "abcde" is stored as
// "abc" plus a zero and the result is 6. A caller learns of a cut by comparing this with the full
// length, as readValue does.
DBLENGTH toWStr(const QString& text, char16_t* buffer, std::size_t capacityChars)
{
    // Without room for even the terminator nothing may be written.
    if (capacityChars == 0)
        return 0;
    std::size_t n = std::min<std::size_t>(std::size_t(text.size()), capacityChars - 1);
    // Never leave half of a surrogate pair.
    if (n > 0 && n < std::size_t(text.size()) && QChar::isHighSurrogate(text.at(qsizetype(n - 1)).unicode()))
        --n;
    std::memcpy(buffer, text.utf16(), n * sizeof(char16_t));
    buffer[n] = 0;
    return DBLENGTH(n * sizeof(char16_t));
}

// A zeroed buffer has month 0 and day 0, which is no valid date, so a cleared timestamp comes back
// as an invalid QDateTime. valueOf relies on this to write NULL for it.
QDateTime fromTimestamp(const DBTIMESTAMP& ts)
{
    const QDate d(ts.year, ts.month, ts.day);
    // The fraction counts nanoseconds and QTime holds milliseconds: 123456789 becomes 123, and the
    // rest is lost.
    const QTime t(ts.hour, ts.minute, ts.second, int(ts.fraction / 1000000u));
    if (!d.isValid() || !t.isValid())
        return QDateTime();
    return QDateTime(d, t);
}

DBTIMESTAMP toTimestamp(const QDateTime& dt)
{
    DBTIMESTAMP ts;
    if (!dt.isValid())
        return ts;
    ts.year = std::int16_t(dt.date().year());
    ts.month = std::uint16_t(dt.date().month());
    ts.day = std::uint16_t(dt.date().day());
    ts.hour = std::uint16_t(dt.time().hour());
    ts.minute = std::uint16_t(dt.time().minute());
    ts.second = std::uint16_t(dt.time().second());
    // Milliseconds back to nanoseconds: 250 becomes 250000000.
    ts.fraction = std::uint32_t(dt.time().msec()) * 1000000u;
    return ts;
}

// Ties one column to the caller's memory. The pointers are borrowed: the buffers must outlive the
// open rowset, since fetches write into them and Close clears them.
struct RowAccessor::Binding {
    int accessor = 0;
    DBORDINAL ordinal = 0;
    DBTYPE type = DBTYPE_EMPTY;
    void* value = nullptr;
    // Length and status may be null, so each use tests them first.
    DBLENGTH* length = nullptr;
    DBSTATUS* status = nullptr;
    // Capacity in bytes, terminator included: a text of 50 characters needs 102.
    DBLENGTH byteLength = 0;
    std::uint8_t precision = 0;
    std::uint8_t scale = 0;
};

struct RowAccessor::Impl {
    std::vector<Binding> bindings;
    // An auto accessor is filled each time the cursor lands on a row; one that is not auto is
    // filled when GetData asks for it.
    std::map<int, bool> accessors; // number -> auto
    bool rowsetOpen = false;
    std::vector<ColumnMeta> columns;
    // SQL texts, built once per open.
    QString sqlNext, sqlPrevFrom, sqlLast, sqlById, sqlByRowid, sqlCount, sqlExists, sqlNewest;
    // Position: the next fetch position lies after the row with Id == gap (kStart: before the
    // first row, kEnd: after the last).
    qint64 gap = kStart;
    // Also true while the current row is an insert not yet sent. In that case currentToken is not
    // 0 and currentId is 0.
    bool hasRow = false;
    qint64 currentId = -1;  // rowid of the current row: the cursor's own key
    qint64 currentKey = -1; // its Id
    int currentToken = 0; // pending insert that is the current row, 0 for none
    // Starts at 1 because 0 in currentToken means that no pending insert is current.
    int nextToken = 1;
    std::vector<Pending> pending;
    // Stays the same object for the accessor's whole life; its contents are cleared and refilled.
    // The pointer is shared so that an undo can tell whether the accessor still exists.
    std::shared_ptr<StoredRow> stored = std::make_shared<StoredRow>();
    std::vector<DBORDINAL> conflicts; // of the last write refused by optimistic locking
    std::optional<Error> lastError;   // behind the last failing code

    // A rowid has at most one change or deletion in the queue, because SetData and Delete look
    // here before they add one. The pointer is good until the queue next grows or shrinks.
    Pending* findPending(qint64 id)
    {
        for (Pending& p : pending)
            if (p.kind != Pending::Insert && p.id == id)
                return &p;
        return nullptr;
    }
    // Forgets the insert not yet sent that is the current row.
    void dropCurrentInsert()
    {
        std::erase_if(pending, [this](const Pending& p) { return p.kind == Pending::Insert && p.token == currentToken; });
    }
    Pending* findInsert(int token)
    {
        for (Pending& p : pending)
            if (p.kind == Pending::Insert && p.token == token)
                return &p;
        return nullptr;
    }
};

RowAccessor::RowAccessor(QString tableName) : m_table(std::move(tableName)), d(std::make_unique<Impl>()) {}

RowAccessor::~RowAccessor() = default;

// Sets or replaces the auto flag. bindColumn registers an unknown accessor as auto, so one that
// must not be read on every landing has to be declared here, before or after its columns are
// bound.
void RowAccessor::addAccessor(int number, bool autoAccessor)
{
    d->accessors[number] = autoAccessor;
}

// Adds to the list without checking anything. The ordinal, pointer and size are checked in
// OpenRowset, so binding belongs before opening.
void RowAccessor::bindColumn(int accessor, DBORDINAL ordinal, DBTYPE type, void* value, DBLENGTH* length,
                             DBSTATUS* status, DBLENGTH byteLength, std::uint8_t precision, std::uint8_t scale)
{
    if (!d->accessors.count(accessor))
        d->accessors[accessor] = true;
    Binding b;
    b.accessor = accessor;
    b.ordinal = ordinal;
    b.type = type;
    b.value = value;
    b.length = length;
    b.status = status;
    // A length of 0 means the natural size of the type. Text and bytes have none, so they must
    // bring their own length.
    b.byteLength = byteLength ? byteLength : fixedSize(type);
    b.precision = precision;
    b.scale = scale;
    d->bindings.push_back(b);
}

// A rowset that cannot be opened takes the connection down with it, so a failed call leaves
// nothing half open.
HRESULT RowAccessor::OpenAll(const QString& initString)
{
    HRESULT hr = OpenDataSource(initString);
    if (FAILED(hr))
        return hr;
    hr = OpenRowset();
    if (FAILED(hr))
        CloseAll();
    return hr;
}

// Turns exceptions into result codes, since callers of this interface test an HRESULT. The error
// is not recorded for LastError.
HRESULT RowAccessor::OpenDataSource(const QString& initString)
{
    try {
        m_conn.Open(initString);
        return S_OK;
    } catch (const Error& e) {
        m_conn.Close();
        // An Error may carry a code that does not count as a failure; E_FAIL replaces it, so the
        // caller cannot mistake the failure for success.
        return FAILED(e.code()) ? e.code() : E_FAIL;
    } catch (...) {
        m_conn.Close();
        return E_FAIL;
    }
}

// Reads the table's columns, checks the bindings against them, builds the statements and puts the
// cursor before the first row. No row is fetched: the first move does that.
HRESULT RowAccessor::OpenRowset()
{
    if (!m_conn.isOpen())
        return E_FAIL;
    // Reopening starts clean: changes still queued for the earlier rowset are dropped unsent.
    Close();
    try {
        std::vector<ColumnMeta> cols;
        {
            Statement st = m_conn.prepare(QStringLiteral("SELECT name, type FROM pragma_table_info(?)"), false);
            st.bindText(1, m_table);
            while (st.step())
                cols.push_back({st.columnText(0), st.columnText(1), kindOfDeclaredType(st.columnText(1))});
        }
        if (cols.empty())
            return DB_E_NOTABLE;
        // The rest of the class indexes columns[ordinal - 1] and writes through value without
        // testing again, so this check carries those accesses. A text buffer needs at least 2
        // bytes, the size of its terminator.
        for (const Binding& b : d->bindings)
            if (b.ordinal < 1 || b.ordinal > cols.size() || !b.value || b.byteLength == 0
                || (b.type == DBTYPE_WSTR && b.byteLength < 2))
                return DB_E_ERRORSOCCURRED;
        d->columns = std::move(cols);
        const QString t = quoteIdentifier(m_table);
        // The first column is taken as the Id throughout: FindById searches it, and writes leave
        // it out.
        const QString key = quoteIdentifier(d->columns.front().name);
        // The cursor runs on the rowid, which is the Id itself where Id is the integer primary
        // key, and stays unique in lookup tables keyed on (TpImovel, Id).
        d->sqlNext = QStringLiteral("SELECT rowid, * FROM %1 WHERE rowid > ? ORDER BY rowid LIMIT 1 OFFSET ?").arg(t);
        // With rowid in front of *, result column 0 is the rowid and result column n is the table
        // column with ordinal n. The condition includes the gap row itself, so OFFSET 0 is the row
        // last landed on and OFFSET 1 the one before it.
        d->sqlPrevFrom = QStringLiteral("SELECT rowid, * FROM %1 WHERE rowid <= ? ORDER BY rowid DESC LIMIT 1 OFFSET ?").arg(t);
        d->sqlLast = QStringLiteral("SELECT rowid, * FROM %1 ORDER BY rowid DESC LIMIT 1").arg(t);
        // The Id alone may repeat where the table's key has more columns; the order makes the
        // lowest rowid win.
        d->sqlById = QStringLiteral("SELECT rowid, * FROM %1 WHERE %2 = ? ORDER BY rowid LIMIT 1").arg(t, key);
        d->sqlByRowid = QStringLiteral("SELECT rowid, * FROM %1 WHERE rowid = ?").arg(t);
        d->sqlCount = QStringLiteral("SELECT count(*) FROM %1").arg(t);
        d->sqlExists = QStringLiteral("SELECT 1 FROM %1 WHERE rowid = ?").arg(t);
        d->sqlNewest = QStringLiteral("SELECT max(%2) FROM %1").arg(t, key);
        // Prepare once now so that a broken table fails here and not at the first move.
        m_conn.prepare(d->sqlNext, false);
    } catch (const Error& e) {
        d->columns.clear();
        return FAILED(e.code()) ? e.code() : E_FAIL;
    }
    // Set last, so that no failure above leaves the object looking open.
    d->rowsetOpen = true;
    d->gap = kStart;
    ClearBoundValues();
    return S_OK;
}

// Can be called repeatedly and before any open. Queued writes are discarded, so Update or
// UpdateAll must come first if they are wanted.
void RowAccessor::Close()
{
    // Buffers are touched just while a rowset is open, so a second Close does not write into
    // memory the caller may have released since.
    if (d->rowsetOpen)
        ClearBoundValues();
    d->rowsetOpen = false;
    d->pending.clear();
    d->hasRow = false;
    d->currentId = -1;
    d->currentToken = 0;
    d->gap = kStart;
    d->stored->clear();
    d->conflicts.clear();
}

void RowAccessor::CloseAll()
{
    Close();
    m_conn.Close();
}

bool RowAccessor::IsOpen() const
{
    return d->rowsetOpen;
}

// Zeroes the values and leaves status and length as they were; ResetRecord resets those too.
void RowAccessor::ClearBoundValues()
{
    for (const Binding& b : d->bindings)
        std::memset(b.value, 0, b.byteLength);
}

// Prepares the buffers for a new record. The status S_OK makes every bound column count as
// written, so a number left untouched is inserted as 0 and not as NULL, while a timestamp left
// untouched is inserted as NULL.
void RowAccessor::ResetRecord()
{
    for (const Binding& b : d->bindings) {
        std::memset(b.value, 0, b.byteLength);
        if (b.status)
            *b.status = DBSTATUS_S_OK;
        if (b.length)
            *b.length = 0;
    }
}

// Forgets the current row but keeps the gap and the queue. Changes queued for the row survive a
// move away from it and are then sent by UpdateAll.
void RowAccessor::ReleaseRows()
{
    d->hasRow = false;
    d->currentId = -1;
    d->currentKey = -1;
    d->currentToken = 0;
    d->stored->clear();
}

namespace {

// When several accessors bind the same column, the lowest accessor number decides, and among
// equals the first one bound. The getters and setters by ordinal all go through here, so they
// agree on one buffer.
const RowAccessor::Binding* bindingOf(const std::vector<RowAccessor::Binding>& bindings, DBORDINAL ordinal)
{
    const RowAccessor::Binding* best = nullptr;
    for (const RowAccessor::Binding& b : bindings)
        if (b.ordinal == ordinal && (!best || b.accessor < best->accessor))
            best = &b;
    return best;
}

} // namespace

bool RowAccessor::IsBound(DBORDINAL ordinal) const
{
    return bindingOf(d->bindings, ordinal) != nullptr;
}

DBTYPE RowAccessor::BoundType(DBORDINAL ordinal) const
{
    const Binding* b = bindingOf(d->bindings, ordinal);
    return b ? b->type : DBTYPE_EMPTY;
}

DBLENGTH RowAccessor::BoundCapacity(DBORDINAL ordinal) const
{
    const Binding* b = bindingOf(d->bindings, ordinal);
    return b ? b->byteLength : 0;
}

std::uint8_t RowAccessor::BoundScale(DBORDINAL ordinal) const
{
    const Binding* b = bindingOf(d->bindings, ordinal);
    return b ? b->scale : 0;
}

// Reads the buffer as it is, without looking at the status: a NULL number reads as 0, so
// GetColumnStatus must tell the two apart. A type without a case here, such as bytes, gives an
// invalid QVariant.
QVariant RowAccessor::GetColumnValue(DBORDINAL ordinal) const
{
    const Binding* b = bindingOf(d->bindings, ordinal);
    if (!b)
        return QVariant();
    switch (b->type) {
    case DBTYPE_I2:
    case DBTYPE_BOOL: return int(*static_cast<const std::int16_t*>(b->value));
    case DBTYPE_I4: return int(*static_cast<const std::int32_t*>(b->value));
    case DBTYPE_UI1: return int(*static_cast<const std::uint8_t*>(b->value));
    case DBTYPE_R4: return double(*static_cast<const float*>(b->value));
    case DBTYPE_R8: return *static_cast<const double*>(b->value);
    case DBTYPE_WSTR: return fromWStr(static_cast<const char16_t*>(b->value), b->byteLength / sizeof(char16_t));
    case DBTYPE_DBTIMESTAMP: return fromTimestamp(*static_cast<const DBTIMESTAMP*>(b->value));
    default: return QVariant();
    }
}

// S_OK also stands for a column that is not bound or has no status buffer.
DBSTATUS RowAccessor::GetColumnStatus(DBORDINAL ordinal) const
{
    const Binding* b = bindingOf(d->bindings, ordinal);
    return b && b->status ? *b->status : DBSTATUS_S_OK;
}

DBLENGTH RowAccessor::GetColumnLength(DBORDINAL ordinal) const
{
    const Binding* b = bindingOf(d->bindings, ordinal);
    return b && b->length ? *b->length : 0;
}

void RowAccessor::SetColumnStatus(DBORDINAL ordinal, DBSTATUS status)
{
    const Binding* b = bindingOf(d->bindings, ordinal);
    if (b && b->status)
        *b->status = status;
}

// Changes the buffer and not the database: SetData must follow to queue the value. False means
// that the column is not bound or the value does not fit, as with 40000 for a two-byte integer;
// the buffer, status and length then stay untouched.
bool RowAccessor::SetColumnValue(DBORDINAL ordinal, const QVariant& value)
{
    const Binding* b = bindingOf(d->bindings, ordinal);
    if (!b)
        return false;
    // Resetting the status matters for a column whose read was cut or failed: writes() skips it
    // until a new value brings the status back to S_OK.
    auto done = [b](DBLENGTH length) {
        if (b->status)
            *b->status = DBSTATUS_S_OK;
        if (b->length)
            *b->length = length;
        return true;
    };
    // A null counts as a value that is set, so it succeeds and will be written as NULL.
    if (!value.isValid() || value.isNull()) {
        std::memset(b->value, 0, b->byteLength);
        if (b->status)
            *b->status = DBSTATUS_S_ISNULL;
        if (b->length)
            *b->length = 0;
        return true;
    }
    switch (b->type) {
    case DBTYPE_I2: {
        const qint64 v = value.toLongLong();
        if (v < INT16_MIN || v > INT16_MAX)
            return false;
        *static_cast<std::int16_t*>(b->value) = std::int16_t(v);
        return done(b->byteLength);
    }
    case DBTYPE_I4: {
        const qint64 v = value.toLongLong();
        if (v < INT32_MIN || v > INT32_MAX)
            return false;
        *static_cast<std::int32_t*>(b->value) = std::int32_t(v);
        return done(b->byteLength);
    }
    case DBTYPE_UI1: {
        const qint64 v = value.toLongLong();
        if (v < 0 || v > 255)
            return false;
        *static_cast<std::uint8_t*>(b->value) = std::uint8_t(v);
        return done(b->byteLength);
    }
    // Any number other than 0 becomes VARIANT_TRUE, which is -1 and not 1.
    case DBTYPE_BOOL:
        *static_cast<std::int16_t*>(b->value) = value.toLongLong() != 0 ? VARIANT_TRUE : VARIANT_FALSE;
        return done(b->byteLength);
    case DBTYPE_R4: *static_cast<float*>(b->value) = float(value.toDouble()); return done(b->byteLength);
    case DBTYPE_R8: *static_cast<double*>(b->value) = value.toDouble(); return done(b->byteLength);
    case DBTYPE_WSTR:
        return done(toWStr(value.toString(), static_cast<char16_t*>(b->value), b->byteLength / sizeof(char16_t)));
    case DBTYPE_DBTIMESTAMP: {
        const QDateTime dt = value.toDateTime();
        if (!dt.isValid())
            return false;
        *static_cast<DBTIMESTAMP*>(b->value) = toTimestamp(dt);
        return done(b->byteLength);
    }
    default: return false;
    }
}

bool RowAccessor::HasCurrentRow() const
{
    return d->hasRow;
}

// Gives the Id from the first column, not the rowid: 0 for an insert not yet sent, -1 when there
// is no current row.
qint64 RowAccessor::CurrentRowId() const
{
    if (!d->hasRow)
        return -1;
    return d->currentToken ? 0 : d->currentKey;
}

namespace {

// The conversions of a stored value, so that a value read through a buffer is the same whether it
// comes from a statement or from what the accessor remembers of the row.
double realOf(const QVariant& raw)
{
    switch (raw.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong: return double(raw.toLongLong());
    case QMetaType::Double: return raw.toDouble();
    default: {
        // A text that is a number as its writer wrote it ("12,5") is that number; any other gives
        // its leading number (0 when it has none), as SQLite reads it.
        const QString text = raw.typeId() == QMetaType::QByteArray ? QString::fromUtf8(raw.toByteArray()) : raw.toString();
        if (const std::optional<double> n = numberFromText(text))
            return *n;
        const QStringView t = QStringView(text).trimmed();
        qsizetype i = 0;
        auto digits = [&t, &i] {
            const qsizetype from = i;
            // isDigit alone also accepts digits of other scripts; the bound of 128 keeps the scan
            // to 0 to 9.
            while (i < t.size() && t.at(i).isDigit() && t.at(i).unicode() < 128)
                ++i;
            return i > from;
        };
        if (i < t.size() && (t.at(i) == u'+' || t.at(i) == u'-'))
            ++i;
        bool any = digits();
        if (i < t.size() && t.at(i) == u'.') {
            ++i;
            // digits() has to stand first. The other way round, "12.75 m" would have any already
            // true, the fraction would not be scanned, and 12 would come out instead of 12.75.
            any = digits() || any;
        }
        if (!any)
            return 0.0;
        // The exponent counts just when digits follow it. In "7e+" the end stays behind the 7 and
        // the result is 7; in "3.5e2kg" it moves behind the 2 and the result is 350.
        qsizetype end = i;
        if (i < t.size() && (t.at(i) == u'e' || t.at(i) == u'E')) {
            ++i;
            if (i < t.size() && (t.at(i) == u'+' || t.at(i) == u'-'))
                ++i;
            if (digits())
                end = i;
        }
        QString number = t.left(end).toString();
        if (number.endsWith(u'.'))
            number.chop(1);
        return number.toDouble();
    }
    }
}

// Integers are returned directly and not by way of double, which cannot hold every value above
// 2^53 exactly.
qint64 integerOf(const QVariant& raw)
{
    if (raw.typeId() == QMetaType::Int || raw.typeId() == QMetaType::LongLong)
        return raw.toLongLong();
    const double v = realOf(raw);
    // NaN is the one value that differs from itself; it becomes 0.
    if (!(v == v))
        return 0;
    // As a double this constant is 2^63, the first value outside the range. Converting it, or
    // anything larger, to qint64 would be undefined, so such values stop at the limit.
    if (v >= 9223372036854775807.0)
        return std::numeric_limits<qint64>::max();
    if (v <= -9223372036854775808.0)
        return std::numeric_limits<qint64>::min();
    return qint64(v); // toward zero, as SQLite
}

QString textOf(const QVariant& raw)
{
    switch (raw.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong: return QString::number(raw.toLongLong());
    case QMetaType::Double: {
        // SQLite writes a real with 15 significant digits and always with a point.
        QString t = QString::number(raw.toDouble(), 'g', 15);
        // 3.0 is formatted as "3" and becomes "3.0". A number with an exponent such as "1e+20" is
        // left alone, and so are "inf" and "nan", which the tests for n and i catch.
        if (!t.contains(u'.') && !t.contains(u'e') && !t.contains(u'n') && !t.contains(u'i'))
            t += QStringLiteral(".0");
        return t;
    }
    case QMetaType::QByteArray: return QString::fromUtf8(raw.toByteArray());
    default: return raw.toString();
    }
}

// Reads one stored value (storage form: int, qint64, double, QString, QByteArray or null) into
// a binding's buffer, status and length.
void readValue(const RowAccessor::Binding& b, const QVariant& raw)
{
    auto setStatus = [&b](DBSTATUS s) {
        if (b.status)
            *b.status = s;
    };
    auto setLength = [&b](DBLENGTH n) {
        if (b.length)
            *b.length = n;
    };
    // Clearing first keeps the previous row's value from showing through when the new one is NULL,
    // shorter or not convertible.
    std::memset(b.value, 0, b.byteLength);
    if (raw.isNull() || !raw.isValid()) {
        setStatus(DBSTATUS_S_ISNULL);
        setLength(0);
        return;
    }
    // Success is assumed here; the cases below replace status and length where it does not hold.
    setStatus(DBSTATUS_S_OK);
    setLength(b.byteLength);
    switch (b.type) {
    case DBTYPE_I2: {
        // The range is tested on the real value, before the fraction is cut: 12.9 is stored as 12,
        // but 32767.5 is an overflow.
        const double v = realOf(raw);
        const qint64 i = integerOf(raw);
        if (v < INT16_MIN || v > INT16_MAX)
            setStatus(DBSTATUS_E_DATAOVERFLOW);
        else
            *static_cast<std::int16_t*>(b.value) = std::int16_t(i);
        break;
    }
    case DBTYPE_I4: {
        const double v = realOf(raw);
        const qint64 i = integerOf(raw);
        if (v < INT32_MIN || v > INT32_MAX)
            setStatus(DBSTATUS_E_DATAOVERFLOW);
        else
            *static_cast<std::int32_t*>(b.value) = std::int32_t(i);
        break;
    }
    case DBTYPE_UI1: {
        // Here the range is tested after the fraction is cut, so 255.9 is accepted as 255 and -0.5
        // as 0.
        const qint64 i = integerOf(raw);
        if (i < 0 || i > 255)
            setStatus(DBSTATUS_E_DATAOVERFLOW);
        else
            *static_cast<std::uint8_t*>(b.value) = std::uint8_t(i);
        break;
    }
    case DBTYPE_BOOL: {
        const bool text = raw.typeId() == QMetaType::QString;
        *static_cast<std::int16_t*>(b.value) =
            (text ? truthFromText(raw.toString()) : realOf(raw) != 0.0) ? VARIANT_TRUE : VARIANT_FALSE;
        break;
    }
    case DBTYPE_R4: *static_cast<float*>(b.value) = float(realOf(raw)); break;
    case DBTYPE_R8: *static_cast<double*>(b.value) = realOf(raw); break;
    case DBTYPE_WSTR: {
        const QString s = textOf(raw);
        const std::size_t cap = b.byteLength / sizeof(char16_t);
        const DBLENGTH stored = toWStr(s, static_cast<char16_t*>(b.value), cap);
        // The length reports the whole text even when it was cut, so the caller can see how much
        // room it needs. Ten characters in a buffer of 8 bytes store three characters, give a
        // length of 20 and the status S_TRUNCATED.
        const DBLENGTH full = DBLENGTH(s.size() * sizeof(char16_t));
        setLength(full);
        if (stored < full)
            setStatus(DBSTATUS_S_TRUNCATED);
        break;
    }
    case DBTYPE_DBTIMESTAMP: {
        const QDateTime dt = raw.typeId() == QMetaType::QString ? dateFromText(raw.toString()) : fromDbDateTime(textOf(raw));
        if (!dt.isValid()) {
            setStatus(DBSTATUS_E_CANTCONVERTVALUE);
            setLength(0);
        } else {
            *static_cast<DBTIMESTAMP*>(b.value) = toTimestamp(dt);
        }
        break;
    }
    case DBTYPE_BYTES: {
        const QByteArray data = raw.typeId() == QMetaType::QByteArray ? raw.toByteArray() : textOf(raw).toUtf8();
        // Bytes have no terminator, so the whole buffer is usable. As with text, the length
        // reports the full size.
        const std::size_t n = std::min<std::size_t>(std::size_t(data.size()), b.byteLength);
        std::memcpy(b.value, data.constData(), n);
        setLength(DBLENGTH(data.size()));
        if (n < std::size_t(data.size()))
            setStatus(DBSTATUS_S_TRUNCATED);
        break;
    }
    // The buffer stays zeroed, and the status keeps those zeros from being written back.
    default: setStatus(DBSTATUS_E_BADACCESSOR); break;
    }
}

// Whether a binding's value is written: a truncated or failed read, S_IGNORE and S_DEFAULT
// leave the stored value alone.
bool writes(const RowAccessor::Binding& b)
{
    // A binding without a status buffer has no way to hold its value back, so it is written as it
    // stands.
    return !b.status || *b.status == DBSTATUS_S_OK || *b.status == DBSTATUS_S_ISNULL;
}

// The value that a binding holds, as it is written to a column of the given kind.
QVariant valueOf(const RowAccessor::Binding& b, ColumnKind kind)
{
    if (b.status && *b.status == DBSTATUS_S_ISNULL)
        return QVariant();
    QVariant v;
    switch (b.type) {
    case DBTYPE_I2: v = int(*static_cast<const std::int16_t*>(b.value)); break;
    case DBTYPE_I4: v = int(*static_cast<const std::int32_t*>(b.value)); break;
    case DBTYPE_UI1: v = int(*static_cast<const std::uint8_t*>(b.value)); break;
    // Truth is stored as -1, whatever nonzero value the buffer holds.
    case DBTYPE_BOOL: v = *static_cast<const std::int16_t*>(b.value) != 0 ? -1 : 0; break;
    case DBTYPE_R4: v = double(*static_cast<const float*>(b.value)); break;
    case DBTYPE_R8: {
        double x = *static_cast<const double*>(b.value);
        // A scale of 4 marks an amount kept to four decimals. Rounding removes what binary
        // arithmetic adds: 12.34567 is scaled to 123456.7, rounded to 123457 and stored as
        // 12.3457.
        if (b.scale == 4)
            x = std::round(x * 10000.0) / 10000.0;
        v = x;
        break;
    }
    case DBTYPE_WSTR: v = fromWStr(static_cast<const char16_t*>(b.value), b.byteLength / sizeof(char16_t)); break;
    case DBTYPE_DBTIMESTAMP: {
        const QDateTime dt = fromTimestamp(*static_cast<const DBTIMESTAMP*>(b.value));
        // A cleared timestamp buffer means that there is no date, and is written as NULL.
        if (!dt.isValid())
            return QVariant();
        v = toDbDateTime(dt);
        break;
    }
    case DBTYPE_BYTES: {
        // After a cut read the length is larger than the buffer, so the smaller of the two bounds
        // the copy.
        const DBLENGTH n = b.length ? std::min(*b.length, b.byteLength) : b.byteLength;
        v = QByteArray(static_cast<const char*>(b.value), qsizetype(n));
        break;
    }
    default: return QVariant();
    }
    // A boolean column can be bound as another type, such as an integer; toStorage brings each of
    // them to the column's own form.
    if (kind == ColumnKind::Bool)
        return toStorage(v, kind);
    return v;
}

// Puts what an accessor writes (every bound column but the Id) into a pending insert.
void takeWrites(const std::vector<RowAccessor::Binding>& bindings, const std::vector<ColumnMeta>& columns, int accessor,
                std::map<DBORDINAL, StoredValue>& values)
{
    // The Id is left out because the database assigns it. A value taken before is replaced, so
    // SetData on a pending insert can call this again.
    for (const RowAccessor::Binding& b : bindings)
        if (b.accessor == accessor && b.ordinal != 1 && writes(b))
            values[b.ordinal] = StoredValue::of(valueOf(b, columns[b.ordinal - 1].kind));
}

// What the binding would hold, as it writes it, had it read the stored value; nothing when the
// buffer cannot hold that value (a text cut, a number too large, no date), so that a value put
// there since is a change.
std::optional<QVariant> imageOf(const RowAccessor::Binding& b, const StoredValue& raw, ColumnKind kind)
{
    // Runs the real read and the real write on a scratch buffer, so a loss on the way is not
    // mistaken for an edit. A stored 12.9 in an integer binding has the image 12, and a buffer
    // that still holds 12 counts as unchanged.
    std::vector<unsigned char> buffer(std::max<std::size_t>(b.byteLength, 1));
    DBSTATUS status = DBSTATUS_S_OK;
    DBLENGTH length = 0;
    // A copy of the binding, pointed at local storage: the caller's buffer, status and length stay
    // as they are.
    RowAccessor::Binding image = b;
    image.value = buffer.data();
    image.status = &status;
    image.length = &length;
    readValue(image, raw.toVariant());
    if (!writes(image))
        return std::nullopt;
    return valueOf(image, kind);
}

// Whether the value a binding now writes is, for the user, the one it read: the rule of the
// checks themselves (sameForUser), so a NULL text given back as "" changes nothing.
bool unchanged(const RowAccessor::Binding& b, const QVariant& value, const StoredValue& raw, ColumnKind kind)
{
    const std::optional<QVariant> image = imageOf(b, raw, kind);
    return image && sameForUser(StoredValue::of(value), StoredValue::of(*image), kind);
}


} // namespace

// The one place that moves the cursor by count. A skip of 0 or more takes the row that many places
// past the next one; a negative skip counts back from the gap, with -1 being the row last landed
// on and -2 the one before it.
HRESULT RowAccessor::fetchAfterGap(long skip)
{
    if (!d->rowsetOpen)
        return E_FAIL;
    // The old row is released before the search, so a move that fails leaves no current row and
    // zeroed buffers.
    ClearBoundValues();
    ReleaseRows();
    try {
        if (skip >= 0) {
            if (d->gap == kEnd)
                return DB_S_ENDOFROWSET;
            Statement st = m_conn.prepare(d->sqlNext, false);
            st.bindInt(1, d->gap);
            st.bindInt(2, skip);
            if (!st.step()) {
                // The cursor now stays behind the last row: further forward moves report the end
                // without a query until something repositions it.
                d->gap = kEnd;
                return DB_S_ENDOFROWSET;
            }
            landOn(st);
        } else {
            qint64 back = -qint64(skip);
            if (d->gap == kStart)
                return DB_E_BADSTARTPOSITION;
            // Without this, going back from a deleted row would skip one too many. With rows 3 and
            // 5, the gap on 5 and row 5 deleted, a skip of -2 must fetch 3: back drops to 1, and
            // OFFSET 0 finds row 3.
            if (d->gap != kEnd) {
                // A deleted row still holds its place in the rowset.
                Statement ex = m_conn.prepare(d->sqlExists, false);
                ex.bindInt(1, d->gap);
                if (!ex.step())
                    --back;
            }
            // A skip of -1 asks for the very row that is gone.
            if (back == 0)
                return DB_E_DELETEDROW;
            Statement st = m_conn.prepare(d->sqlPrevFrom, false);
            st.bindInt(1, d->gap);
            st.bindInt(2, back - 1);
            // Moving back past the first row leaves the gap where it was.
            if (!st.step())
                return DB_E_BADSTARTPOSITION;
            landOn(st);
        }
        return S_OK;
    } catch (const Error& e) {
        return failWith(e);
    }
}

// Called once an insert has been sent, with currentId already set to the new rowid. The buffers
// are left alone; the key and the remembered row are what gets refreshed.
void RowAccessor::readKey()
{
    // The Id of a new row may come from the database (an autonumber or a trigger); the row as
    // stored is what a later write of it is checked against.
    try {
        Statement st = m_conn.prepare(d->sqlByRowid, false);
        st.bindInt(1, d->currentId);
        if (st.step()) {
            d->currentKey = st.columnInt(1);
            rememberRow(st, nullptr);
        } else {
            d->currentKey = -1;
            d->stored->clear();
        }
    } catch (const Error&) {
        // The error is swallowed because the insert is already committed, and failing here would
        // report a write that succeeded as failed. The key is then -1 and nothing is remembered.
        d->currentKey = -1;
        d->stored->clear();
    }
}

// A null list replaces all that is remembered. A list refreshes just the columns named, provided
// the remembered row is the current one; otherwise the memory starts afresh with those columns
// alone. currentId must be set before the call.
void RowAccessor::rememberRow(const Statement& st, const std::vector<DBORDINAL>* only)
{
    StoredRow& row = *d->stored;
    if (row.rowid != d->currentId || !only) {
        row.clear();
        row.rowid = d->currentId;
        // After the row: a row another program adds meanwhile counts as one that was there.
        try {
            Statement newest = m_conn.prepare(d->sqlNewest, false);
            if (newest.step())
                row.newest = newest.value(0);
        } catch (const Error&) {
        }
    }
    const int columns = st.columnCount() - 1; // column 0 is the rowid
    if (!only) {
        for (int c = 1; c <= columns; ++c)
            row.set(DBORDINAL(c), st.stored(c));
        return;
    }
    for (DBORDINAL ordinal : *only)
        if (ordinal >= 1 && int(ordinal) <= columns)
            row.set(ordinal, st.stored(int(ordinal)));
}

void RowAccessor::landOn(const Statement& st)
{
    // Comes before rememberRow, which files the values under this rowid.
    d->currentId = st.columnInt(0);
    d->currentKey = st.columnInt(1);
    // As stored first: reading a cell in another form may convert it.
    rememberRow(st, nullptr);
    readInto(st, -1);
    // The next forward fetch starts behind this row, and a backward one counts from it.
    d->gap = d->currentId;
    // Set last: an Error thrown by the reads above leaves the accessor without a current row.
    d->hasRow = true;
}

// Keeps the exception for LastError and reduces it to a result code. For a concurrency violation
// it also turns the column names into ordinals for ConflictingColumns.
HRESULT RowAccessor::failWith(const Error& e)
{
    d->lastError = e;
    if (e.code() == DB_E_CONCURRENCYVIOLATION) {
        // The columns named, by ordinal.
        d->conflicts.clear();
        for (const QString& name : e.columns())
            for (std::size_t c = 0; c < d->columns.size(); ++c)
                if (d->columns[c].name.compare(name, Qt::CaseInsensitive) == 0)
                    d->conflicts.push_back(DBORDINAL(c + 1));
    }
    return FAILED(e.code()) ? e.code() : E_FAIL;
}

// A negative accessor number means all auto accessors. Every binding has an entry in accessors,
// since bindColumn creates one where it is missing.
void RowAccessor::readInto(const Statement& st, int accessor)
{
    for (const Binding& b : d->bindings) {
        if (accessor < 0 ? !d->accessors[b.accessor] : b.accessor != accessor)
            continue;
        readValue(b, st.value(int(b.ordinal))); // column 0 is the rowid
    }
}

HRESULT RowAccessor::MoveFirst()
{
    if (!d->rowsetOpen)
        return E_FAIL;
    d->gap = kStart;
    return fetchAfterGap(0);
}

HRESULT RowAccessor::MoveNext()
{
    return MoveNext(0, true);
}

HRESULT RowAccessor::MoveNext(long skip, bool forward)
{
    if (!d->rowsetOpen)
        return E_FAIL;
    // Skip 0 becomes -1 and fetches the row last landed on again; skip 1 becomes -2, the row
    // before it.
    if (!forward) {
        // Fetching backwards: the row before the next fetch position, after skipping.
        return fetchAfterGap(-(skip + 1));
    }
    return fetchAfterGap(skip);
}

// The gap lies behind the current row, so one step back is not enough. With rows 3, 5 and 9 and
// the cursor on 5, -1 would fetch 5 again and -2 fetches 3.
HRESULT RowAccessor::MovePrev()
{
    return MoveNext(-2, true);
}

// Leaves the gap on the last row, so a following MoveNext reports the end. An empty table puts it
// at kEnd at once.
HRESULT RowAccessor::MoveLast()
{
    if (!d->rowsetOpen)
        return E_FAIL;
    ClearBoundValues();
    ReleaseRows();
    try {
        Statement st = m_conn.prepare(d->sqlLast, false);
        if (!st.step()) {
            d->gap = kEnd;
            return DB_S_ENDOFROWSET;
        }
        landOn(st);
        return S_OK;
    } catch (const Error& e) {
        // landOn may have filled in currentId and the remembered row before it threw.
        ReleaseRows();
        return failWith(e);
    }
}

// The form with a raw value compares the first column, the Id. The size, precision and scale
// arguments are ignored, and a type without a case is refused before the cursor moves.
HRESULT RowAccessor::FindNextRow(DBCOMPAREOP op, const void* value, DBTYPE type, DBLENGTH, std::uint8_t,
                                 std::uint8_t, bool skipCurrent)
{
    if (!value)
        return E_POINTER;
    QVariant v;
    switch (type) {
    case DBTYPE_I2: v = int(*static_cast<const std::int16_t*>(value)); break;
    case DBTYPE_I4: v = int(*static_cast<const std::int32_t*>(value)); break;
    case DBTYPE_UI1: v = int(*static_cast<const std::uint8_t*>(value)); break;
    case DBTYPE_R8: v = *static_cast<const double*>(value); break;
    case DBTYPE_WSTR:
        // The column size that callers pass counts characters of the column, not of this
        // buffer; the buffer's terminator ends the text.
        v = fromWStr(static_cast<const char16_t*>(value), std::size_t(1) << 20);
        break;
    default: return DB_E_CANTCONVERTVALUE;
    }
    return FindNextRow(1, op, v, skipCurrent);
}

// Searches forward from the gap and lands on the first row that matches. Rows before the gap are
// not looked at, so a search of the whole table has to begin with the cursor at the start.
HRESULT RowAccessor::FindNextRow(DBORDINAL ordinal, DBCOMPAREOP op, const QVariant& value, bool skipCurrent)
{
    if (!d->rowsetOpen)
        return E_FAIL;
    if (ordinal < 1 || ordinal > d->columns.size())
        return E_INVALIDARG;
    // Case folding is a flag combined with the operator, so it is tested by itself here and masked
    // off below.
    const bool fold = (op & DBCOMPAREOPS_CASEINSENSITIVE) != 0;
    const char* sqlOp = nullptr;
    switch (op & 0xFFF) {
    case DBCOMPAREOPS_LT: sqlOp = "<"; break;
    case DBCOMPAREOPS_LE: sqlOp = "<="; break;
    case DBCOMPAREOPS_EQ: sqlOp = "="; break;
    case DBCOMPAREOPS_GE: sqlOp = ">="; break;
    case DBCOMPAREOPS_GT: sqlOp = ">"; break;
    case DBCOMPAREOPS_NE: sqlOp = "<>"; break;
    default: return DB_E_NOTSUPPORTED;
    }
    // Done after the arguments are accepted, so a refused call keeps its current row and buffers.
    ClearBoundValues();
    ReleaseRows();
    if (d->gap == kEnd)
        return DB_S_ENDOFROWSET;
    const QString t = quoteIdentifier(m_table);
    const QString col = quoteIdentifier(d->columns[ordinal - 1].name);
    const QString sqlText = QStringLiteral("SELECT rowid, * FROM %1 WHERE rowid > ? AND %2 %3 ?%4 ORDER BY rowid LIMIT 1 OFFSET ?")
                                .arg(t, col, QLatin1String(sqlOp),
                                     fold ? QStringLiteral(" COLLATE ") + QLatin1String(kFoldCollation) : QString());
    try {
        qint64 from = d->gap;
        // After landing on a row the gap is already behind it, so that row is not compared again
        // even without this flag. With it, the row after that one is passed over as well.
        if (skipCurrent) {
            // Skip the row at the next fetch position before comparing.
            Statement first = m_conn.prepare(d->sqlNext, false);
            first.bindInt(1, d->gap);
            first.bindInt(2, 0);
            if (!first.step()) {
                d->gap = kEnd;
                return DB_S_ENDOFROWSET;
            }
            from = first.columnInt(0);
        }
        Statement st = m_conn.prepare(sqlText, false);
        st.bindInt(1, from);
        // The value takes the storage form of the column, so that both sides of the comparison are
        // of the same kind.
        st.bind(2, toStorage(value, d->columns[ordinal - 1].kind));
        st.bindInt(3, 0);
        if (!st.step()) {
            // A search without a match leaves the cursor at the end, so the next one needs it
            // repositioned first.
            d->gap = kEnd;
            return DB_S_ENDOFROWSET;
        }
        landOn(st);
        return S_OK;
    } catch (const Error& e) {
        ReleaseRows();
        return failWith(e);
    }
}

// Searches the whole table by the first column, wherever the cursor stands. A miss puts the cursor
// before the first row, unlike FindNextRow, which leaves it at the end.
HRESULT RowAccessor::FindById(qint64 id)
{
    if (!d->rowsetOpen)
        return E_FAIL;
    ClearBoundValues();
    ReleaseRows();
    try {
        Statement st = m_conn.prepare(d->sqlById, false);
        st.bindInt(1, id);
        if (!st.step()) {
            d->gap = kStart;
            return DB_S_ENDOFROWSET;
        }
        landOn(st);
        return S_OK;
    } catch (const Error& e) {
        return failWith(e);
    }
}

// Reads the current row from the database again into one accessor, auto or not, without moving the
// cursor. A change queued but not yet sent is not shown: the buffers take the database's values
// while the change stays queued.
HRESULT RowAccessor::GetData(int accessor)
{
    if (!d->rowsetOpen)
        return E_FAIL;
    if (!d->accessors.count(accessor))
        return DB_E_ERRORSOCCURRED;
    if (!d->hasRow)
        return DB_E_BADROWHANDLE;
    if (d->currentToken) {
        // A new row not yet sent: its Id is not known, the other values are the ones inserted.
        for (const Binding& b : d->bindings) {
            if (b.accessor != accessor)
                continue;
            if (b.ordinal == 1) {
                std::memset(b.value, 0, b.byteLength);
                if (b.status)
                    *b.status = DBSTATUS_S_ISNULL;
                if (b.length)
                    *b.length = 0;
            }
        }
        return S_OK;
    }
    try {
        Statement st = m_conn.prepare(d->sqlByRowid, false);
        st.bindInt(1, d->currentId);
        if (!st.step())
            return DB_E_DELETEDROW;
        // Only the columns read now: the others keep what the buffer was read with.
        std::vector<DBORDINAL> read;
        for (const Binding& b : d->bindings)
            if (b.accessor == accessor)
                read.push_back(b.ordinal);
        rememberRow(st, &read);
        // The Id may have been changed in the database since the landing, while the rowid found
        // the row all the same.
        d->currentKey = st.columnInt(1);
        readInto(st, accessor);
        return S_OK;
    } catch (const Error& e) {
        return failWith(e);
    }
}

// Queues what the buffers hold and sends nothing. It can be called for several accessors in turn:
// their columns gather in one entry for the row, which Update then sends.
HRESULT RowAccessor::SetData(int accessor)
{
    if (!d->rowsetOpen)
        return E_FAIL;
    if (!d->accessors.count(accessor))
        return DB_E_ERRORSOCCURRED;
    if (!d->hasRow)
        return DB_E_BADROWHANDLE;
    Pending* p = nullptr;
    if (d->currentToken) {
        p = d->findInsert(d->currentToken);
    } else {
        p = d->findPending(d->currentId);
        if (p && p->kind == Pending::Delete)
            return DB_E_DELETEDROW;
        if (!p) {
            // The entry may stay empty when no column differs; Update and UpdateAll drop such
            // entries.
            d->pending.push_back({Pending::Change, d->currentId, 0, {}, {}});
            p = &d->pending.back();
        }
    }
    if (!p)
        return DB_E_BADROWHANDLE;
    // A new row has no stored values to compare with, so every writable column is taken.
    if (p->kind == Pending::Insert) {
        takeWrites(d->bindings, d->columns, accessor, p->values);
        return S_OK;
    }
    // A stored row is written only where the buffer differs from what it was read with, and only
    // while the database still holds what was read there.
    const StoredRow& row = *d->stored;
    for (const Binding& b : d->bindings) {
        if (b.accessor != accessor || b.ordinal == 1 || !writes(b))
            continue;
        const ColumnKind kind = d->columns[b.ordinal - 1].kind;
        const QVariant v = valueOf(b, kind);
        if (row.rowid == d->currentId && row.has(b.ordinal)) {
            const StoredValue& was = row.at(b.ordinal);
            if (unchanged(b, v, was, kind)) {
                // A value put back to what was read cancels the change queued earlier. If "A" was
                // read, "B" queued and then "A" set again, the column leaves the queue.
                p->values.erase(b.ordinal);
                p->expected.erase(b.ordinal);
                continue;
            }
            p->expected[b.ordinal] = was;
        } else {
            // What the column held is not known, so no expectation may remain from an earlier
            // call; sendPending marks such a column as not known.
            p->expected.erase(b.ordinal);
        }
        p->values[b.ordinal] = StoredValue::of(v);
    }
    return S_OK;
}

// Queues a new row that copies the current one, with the edits in the accessor's buffers on top,
// and makes it current. Like Insert, it sends nothing itself.
HRESULT RowAccessor::InsertCopy(int accessor)
{
    if (!d->rowsetOpen)
        return E_FAIL;
    if (!d->accessors.count(accessor))
        return DB_E_ERRORSOCCURRED;
    // The copy starts from the remembered values, so the current row must be a stored one and must
    // be the row remembered.
    if (!d->hasRow || d->currentToken || d->stored->rowid != d->currentId)
        return DB_E_BADROWHANDLE;
    Pending p;
    p.kind = Pending::Insert;
    p.token = d->nextToken++;
    // Every column as stored, whatever the buffers hold of it (a text longer than its buffer, a
    // column no accessor binds), then what the buffers changed since.
    const StoredRow& row = *d->stored;
    // Starts at 2, so the copy does not take over the Id of its source.
    for (DBORDINAL ordinal = 2; ordinal <= d->columns.size(); ++ordinal)
        if (row.has(ordinal))
            p.values[ordinal] = row.at(ordinal);
    for (const Binding& b : d->bindings) {
        if (b.accessor != accessor || b.ordinal == 1 || !writes(b))
            continue;
        const ColumnKind kind = d->columns[b.ordinal - 1].kind;
        const QVariant v = valueOf(b, kind);
        if (!row.has(b.ordinal) || !unchanged(b, v, row.at(b.ordinal), kind))
            p.values[b.ordinal] = StoredValue::of(v);
    }
    // Must follow the loops above: it clears the remembered row that they read through a
    // reference.
    ReleaseRows();
    d->pending.push_back(std::move(p));
    d->hasRow = true;
    d->currentId = 0;
    // p has been moved from, so the token is read from the entry in the queue.
    d->currentToken = d->pending.back().token;
    return S_OK;
}

// Queues a new row from the buffers. Without getRow there is no current row afterwards, so Update
// finds nothing to do and UpdateAll has to send the insert.
HRESULT RowAccessor::Insert(int accessor, bool getRow)
{
    if (!d->rowsetOpen)
        return E_FAIL;
    if (!d->accessors.count(accessor))
        return DB_E_ERRORSOCCURRED;
    ReleaseRows();
    Pending p;
    p.kind = Pending::Insert;
    p.token = d->nextToken++;
    takeWrites(d->bindings, d->columns, accessor, p.values);
    d->pending.push_back(std::move(p));
    if (getRow) {
        d->hasRow = true;
        d->currentId = 0;
        d->currentToken = d->pending.back().token;
    }
    return S_OK;
}

// An insert not yet sent is simply forgotten. For a stored row the deletion is queued and the row
// stays current until Update; SetData refuses it in the meantime.
HRESULT RowAccessor::Delete()
{
    if (!d->rowsetOpen)
        return E_FAIL;
    if (!d->hasRow)
        return DB_E_BADROWHANDLE;
    if (d->currentToken) {
        d->dropCurrentInsert();
        ReleaseRows();
        return S_OK;
    }
    // A change already queued for the row is turned into the deletion, which keeps the queue at
    // one entry for each stored row.
    Pending* p = d->findPending(d->currentId);
    if (!p) {
        d->pending.push_back({Pending::Delete, d->currentId, 0, {}, {}});
        p = &d->pending.back();
    }
    p->kind = Pending::Delete;
    p->values.clear();
    // Deleted only while the row holds what was read: a change another connection made since
    // is never thrown away unseen.
    p->expected.clear();
    const StoredRow& row = *d->stored;
    // Nothing can be expected of the row if the memory belongs to another one.
    if (row.rowid == d->currentId)
        for (DBORDINAL ordinal = 2; ordinal <= d->columns.size(); ++ordinal)
            if (row.has(ordinal))
                p->expected[ordinal] = row.at(ordinal);
    return S_OK;
}

namespace {

// What one pending change became: the row's Id, and for a change the stored values of the
// columns it wrote or found already written.
struct Sent {
    qint64 id = 0;
    std::map<DBORDINAL, StoredValue> now;
};

detail::RowKey keyOf(qint64 rowid, const std::vector<ColumnMeta>& columns, const StoredValue* shownId,
                     const QVariant& newest)
{
    detail::RowKey key;
    // One placeholder, matched by the single value pushed below.
    key.condition = QStringLiteral("rowid = ?");
    StoredValue v;
    v.cls = StoredValue::Integer;
    v.integer = rowid;
    key.values.push_back(v);
    // Without a remembered Id, the rowid stands in for it.
    key.shown = shownId ? shownId->toVariant() : QVariant(rowid);
    key.idColumn = columns.empty() ? QString() : columns.front().name;
    key.newestAtRead = newest;
    return key;
}

// The columns of a row as read, for the checks (ordinal 1, the key, is named apart).
std::vector<detail::CheckedColumn> asRead(const std::map<DBORDINAL, StoredValue>& read,
                                          const std::vector<ColumnMeta>& columns)
{
    // Read and new value are the same here, because these columns are there to be compared and not
    // to be changed.
    std::vector<detail::CheckedColumn> out;
    for (const auto& [ordinal, value] : read) {
        detail::CheckedColumn c;
        c.name = columns[ordinal - 1].name;
        c.kind = columns[ordinal - 1].kind;
        c.known = true;
        c.read = value;
        c.value = value;
        out.push_back(std::move(c));
    }
    return out;
}

// Sends one pending change.
Sent sendPending(const Connection& conn, const QString& table, const std::vector<ColumnMeta>& columns, const Pending& p,
                 const StoredRow& stored)
{
    // Both callers open a transaction around this. Errors pass through as exceptions and reach the
    // caller's failWith.
    const QString t = quoteIdentifier(table);
    // The Id the user knows the row by, and every other column as read: they name the row in a
    // refusal and find it again should its key have changed.
    const StoredValue* shownId = stored.rowid == p.id && stored.has(1) ? &stored.at(1) : nullptr;
    // UpdateAll also sends changes of rows the cursor has left. For those the remembered row is
    // another one, so the Id and the known columns stay empty and the check rests on what the
    // pending entry expects.
    const QVariant newest = stored.rowid == p.id ? stored.newest : QVariant();
    std::map<DBORDINAL, StoredValue> known;
    if (stored.rowid == p.id)
        for (DBORDINAL ordinal = 2; ordinal <= columns.size(); ++ordinal)
            if (stored.has(ordinal))
                known[ordinal] = stored.at(ordinal);
    Sent sent;
    switch (p.kind) {
    case Pending::Insert: {
        // An INSERT cannot have an empty column list, so a row without values needs a statement of
        // its own.
        if (p.values.empty()) {
            conn.prepare(QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(t), false).execute();
            sent.id = conn.lastInsertId();
            return sent;
        }
        // Names, placeholders and the binding loop below all walk the same ordered map, which
        // keeps them aligned. Values for ordinals 2 and 5 give two names, two marks and bindings 1
        // and 2.
        QStringList names, marks;
        for (const auto& [ordinal, value] : p.values) {
            names << quoteIdentifier(columns[ordinal - 1].name);
            marks << QStringLiteral("?");
        }
        Statement st = conn.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                        .arg(t, names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                                    false);
        int i = 1;
        for (const auto& entry : p.values)
            st.bind(i++, entry.second);
        st.execute();
        sent.id = conn.lastInsertId();
        return sent;
    }
    case Pending::Change: {
        sent.id = p.id;
        if (p.values.empty())
            return sent;
        std::vector<detail::CheckedColumn> write;
        // Runs parallel to write, so the value that comes back at index i can be filed under
        // ordinals[i].
        std::vector<DBORDINAL> ordinals;
        for (const auto& [ordinal, value] : p.values) {
            detail::CheckedColumn c;
            c.name = columns[ordinal - 1].name;
            c.kind = columns[ordinal - 1].kind;
            const auto was = p.expected.find(ordinal);
            // A column without an expected value is passed on as not known, and its read field
            // stays at its default.
            c.known = was != p.expected.end();
            if (c.known)
                c.read = was->second;
            c.value = value;
            write.push_back(std::move(c));
            ordinals.push_back(ordinal);
        }
        const std::vector<StoredValue> now =
            detail::writeChecked(conn, table, keyOf(p.id, columns, shownId, newest), write, asRead(known, columns));
        for (std::size_t i = 0; i < ordinals.size(); ++i)
            sent.now[ordinals[i]] = now[i];
        return sent;
    }
    case Pending::Delete:
        // The values for the check come from the entry itself, taken when Delete was called, and
        // not from the present memory.
        sent.id = p.id;
        detail::deleteChecked(conn, table, keyOf(p.id, columns, shownId, newest), asRead(p.expected, columns));
        return sent;
    }
    return sent;
}

} // namespace

// Sends the queued write of the current row and nothing else. With no current row or nothing
// queued it succeeds without doing anything. After a failure the entry stays in the queue, so the
// call can be repeated once the cause is dealt with.
HRESULT RowAccessor::Update()
{
    if (!d->rowsetOpen)
        return E_FAIL;
    if (!d->hasRow)
        return S_OK;
    // An insert is found by its token, since it has no rowid yet; a change or deletion is found by
    // rowid.
    auto it = std::find_if(d->pending.begin(), d->pending.end(), [this](const Pending& p) {
        return d->currentToken ? (p.kind == Pending::Insert && p.token == d->currentToken)
                               : (p.kind != Pending::Insert && p.id == d->currentId);
    });
    d->conflicts.clear();
    if (it == d->pending.end())
        return S_OK;
    if (it->kind == Pending::Change && it->values.empty()) {
        // Nothing changed: nothing to write, and no need to wait for another user's write.
        d->pending.erase(it);
        return S_OK;
    }
    try {
        Transaction tx(m_conn);
        const Sent sent = sendPending(m_conn, m_table, d->columns, *it, *d->stored);
        tx.commit();
        // Taken out of the queue after the commit, so an Error before this point loses nothing.
        const Pending done = std::move(*it);
        d->pending.erase(it);
        if (done.kind == Pending::Insert) {
            // The pending insert becomes an ordinary stored row. The rowid must be in place before
            // readKey, which looks the row up by it, and the gap makes the next move continue from
            // the new row.
            d->currentToken = 0;
            d->currentId = sent.id;
            d->gap = sent.id;
            readKey();
        } else if (done.kind == Pending::Change) {
            rememberWritten(sent.id, sent.now);
        }
        return S_OK;
    } catch (const Error& e) {
        return failWith(e);
    }
}

void RowAccessor::rememberWritten(qint64 id, const std::map<DBORDINAL, StoredValue>& now)
{
    // UpdateAll passes every change it sent; those of rows other than the remembered one are
    // ignored here.
    if (now.empty() || id != d->currentId || d->stored->rowid != d->currentId)
        return;
    // The written columns as they are stored now are what the next write is checked against;
    // should the transaction around this write roll back, what was read before comes back.
    std::map<DBORDINAL, std::pair<bool, StoredValue>> before;
    for (const auto& entry : now)
        before[entry.first] = {d->stored->has(entry.first),
                               d->stored->has(entry.first) ? d->stored->at(entry.first) : StoredValue()};
    for (const auto& [ordinal, value] : now)
        d->stored->set(ordinal, value);
    // The undo may run after the accessor is gone. A weak pointer neither keeps the row alive nor
    // dangles.
    std::weak_ptr<StoredRow> row = d->stored;
    const qint64 rowid = d->currentId;
    m_conn.onRollback([row, rowid, before] {
        auto r = row.lock();
        // The cursor has moved on since, and the memory now describes a row this write did not
        // touch.
        if (!r || r->rowid != rowid)
            return;
        for (const auto& [ordinal, was] : before) {
            // A column known before gets its old value back; one that was unknown becomes unknown
            // again, so it is not used as an expectation.
            if (was.first) {
                r->set(ordinal, was.second);
            } else if (ordinal >= 1 && ordinal <= r->known.size()) {
                r->known[ordinal - 1] = false;
            }
        }
    });
}

// Sends the whole queue in the order it was built, in one transaction: if one entry fails, all of
// them stay pending. The result codes do not tell which entry failed, but ConflictingColumns names
// the columns of a refused one.
HRESULT RowAccessor::UpdateAll()
{
    if (!d->rowsetOpen)
        return E_FAIL;
    // Entries in which SetData found no difference would otherwise open a transaction for nothing.
    std::erase_if(d->pending, [](const Pending& p) { return p.kind == Pending::Change && p.values.empty(); });
    if (d->pending.empty())
        return S_OK;
    std::vector<Sent> sent;
    sent.reserve(d->pending.size());
    d->conflicts.clear();
    try {
        Transaction tx(m_conn);
        for (const Pending& p : d->pending)
            sent.push_back(sendPending(m_conn, m_table, d->columns, p, *d->stored));
        tx.commit();
    } catch (const Error& e) {
        // Nothing was written; the changes stay pending.
        return failWith(e);
    }
    bool insertedCurrent = false;
    // The moved-from vector is cleared explicitly, because a move leaves its contents unspecified.
    std::vector<Pending> done = std::move(d->pending);
    d->pending.clear();
    // done[i] and sent[i] describe the same entry, since sent was filled in queue order. Just the
    // insert that is the current row changes the cursor.
    for (std::size_t i = 0; i < done.size(); ++i) {
        const Pending& p = done[i];
        if (p.kind == Pending::Insert && d->hasRow && p.token == d->currentToken) {
            d->currentToken = 0;
            d->currentId = sent[i].id;
            d->gap = sent[i].id;
            insertedCurrent = true;
        }
    }
    if (insertedCurrent) {
        readKey();
    } else if (d->hasRow && !d->currentToken) {
        readKeyOnly();
        for (std::size_t i = 0; i < done.size(); ++i)
            if (done[i].kind == Pending::Change)
                rememberWritten(sent[i].id, sent[i].now);
    }
    return S_OK;
}

// Refreshes the Id and leaves the remembered values alone. Reading the whole row again would take
// in what another connection wrote meanwhile, and a later write from the old buffers would pass
// the check and overwrite it. A row that is gone gives -1.
void RowAccessor::readKeyOnly()
{
    try {
        Statement st = m_conn.prepare(d->sqlByRowid, false);
        st.bindInt(1, d->currentId);
        d->currentKey = st.step() ? st.columnInt(1) : -1;
    } catch (const Error&) {
        d->currentKey = -1;
    }
}

// Holds the last exception that went through failWith. A later success does not reset it, and
// opening the connection or the rowset does not record its errors here. Before the first one it is
// E_FAIL with an empty text.
Error RowAccessor::LastError() const
{
    return d->lastError ? *d->lastError : Error(E_FAIL, QString());
}

// Refers to the accessor's own list, which the next Update may empty or refill; copy it to keep
// it.
const std::vector<DBORDINAL>& RowAccessor::ConflictingColumns() const
{
    return d->conflicts;
}

// Takes the database's present values as the ones read, without touching the buffers. Say "A" was
// read, "B" is in the buffer and another connection stored "C": Update is refused. After this call
// and a new SetData, "C" is what is expected and "B" can be written. SetData must be repeated,
// because the queued entry keeps its old expectation.
HRESULT RowAccessor::ResyncColumns(const std::vector<DBORDINAL>& ordinals)
{
    if (!d->rowsetOpen)
        return E_FAIL;
    if (!d->hasRow || d->currentToken)
        return DB_E_BADROWHANDLE;
    try {
        Statement st = m_conn.prepare(d->sqlByRowid, false);
        st.bindInt(1, d->currentId);
        if (!st.step())
            return DB_E_DELETEDROW;
        rememberRow(st, &ordinals);
        return S_OK;
    } catch (const Error& e) {
        return failWith(e);
    }
}

// Drops the queued write of the current row. The buffers keep what the user entered, so GetData is
// needed to show the stored values again. A pending insert disappears altogether and leaves no
// current row.
HRESULT RowAccessor::Undo()
{
    if (!d->rowsetOpen)
        return E_FAIL;
    if (!d->hasRow)
        return S_OK;
    if (d->currentToken) {
        d->dropCurrentInsert();
        ReleaseRows();
        return S_OK;
    }
    std::erase_if(d->pending, [this](const Pending& p) { return p.kind != Pending::Insert && p.id == d->currentId; });
    return S_OK;
}

// Either output may be null; rows are counted just when asked for, since the count runs over the
// whole table.
HRESULT RowAccessor::GetApproximatePosition(const void*, DBCOUNTITEM* position, DBCOUNTITEM* rows) const
{
    if (!d->rowsetOpen)
        return E_FAIL;
    try {
        if (rows) {
            Statement st = m_conn.prepare(d->sqlCount, false);
            *rows = st.step() ? DBCOUNTITEM(st.columnInt(0)) : 0;
        }
        if (position)
            *position = 0;
        return S_OK;
    } catch (const Error& e) {
        return FAILED(e.code()) ? e.code() : E_FAIL;
    }
}

HRESULT RowAccessor::GetColumnInfo(std::vector<DBCOLUMNINFO>& info) const
{
    if (!d->rowsetOpen)
        return E_FAIL;
    info.clear();
    // The bookmark takes index 0, so that info[n] describes the column with ordinal n.
    info.push_back({QStringLiteral("Bookmark"), 0, DBTYPE_I4, 4, 10, 0});
    DBORDINAL ordinal = 1;
    for (const ColumnMeta& c : d->columns) {
        DBCOLUMNINFO ci;
        ci.name = c.name;
        ci.ordinal = ordinal++;
        switch (c.kind) {
        case ColumnKind::Integer: ci.type = DBTYPE_I4; ci.columnSize = 4; ci.precision = 10; break;
        case ColumnKind::SmallInt: ci.type = DBTYPE_I2; ci.columnSize = 2; ci.precision = 5; break;
        case ColumnKind::Real: ci.type = DBTYPE_R8; ci.columnSize = 8; ci.precision = 15; break;
        // Carries the scale of 4 that makes valueOf round, once a caller passes it on to
        // bindColumn.
        case ColumnKind::Currency: ci.type = DBTYPE_R8; ci.columnSize = 8; ci.precision = 19; ci.scale = 4; break;
        case ColumnKind::Bool: ci.type = DBTYPE_BOOL; ci.columnSize = 2; break;
        case ColumnKind::DateTime: ci.type = DBTYPE_DBTIMESTAMP; ci.columnSize = sizeof(DBTIMESTAMP); ci.precision = 19; break;
        case ColumnKind::Blob: ci.type = DBTYPE_BYTES; ci.columnSize = 0x7fffffff; break;
        default: {
            // A text column without a usable declared size is reported as practically unlimited,
            // so callers must choose a buffer size themselves.
            const int n = declaredTextSize(c.declaredType);
            ci.type = DBTYPE_WSTR;
            ci.columnSize = n > 0 ? DBLENGTH(n) : 0x7fffffff;
            break;
        }
        }
        info.push_back(ci);
    }
    return S_OK;
}

} // namespace sql
