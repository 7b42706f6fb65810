/*
 * Joins two sources of rows under one row number: the rows taken from the recordset come first and
 * the rows appended later follow, each kept in column storage. cell() finds the column and the row
 * within it, and value, caption, captionContains and compare read through it. Captions of values
 * other than text and the dates used for sorting are made on demand and cached in mutable members,
 * so even const calls change state.
 */
#include "ReportBoundTable.h"

#include "ReportRecord.h"

#include "platform/database/Types.h"
#include "platform/threads/Threads.h"

#include <algorithm>
#include <cmath>

namespace kit {

namespace {

// Texts kept for cells of numbers and dates (a few screens of a wide list).
constexpr int kCaptionCache = 16384;

} // namespace

ReportBoundTable::ReportBoundTable(std::shared_ptr<sql::Recordset> recordset) : m_rs(std::move(recordset))
{
    // Returning here leaves m_fields empty, which is what bound() reports as no binding.
    if (!m_rs || m_rs->State() != sql::adStateOpen)
        return;
    m_rows = m_rs->rows();
    const int n = m_rs->fieldCount();
    m_fields.reserve(std::size_t(n));
    m_added.resize(std::size_t(n));
    m_dates.resize(std::size_t(n));
    for (int f = 0; f < n; ++f) {
        m_fields.push_back(m_rs->field(f));
        m_added[std::size_t(f)].kind = m_fields.back().kind;
        m_added[std::size_t(f)].store = sql::ColumnData::storeOf(m_fields.back().kind);
    }
    m_baseTable = m_rs->baseTable();
}

ReportBoundTable::~ReportBoundTable() = default;

void ReportBoundTable::discard(std::shared_ptr<ReportBoundTable> table)
{
    // The count is 1 only when this argument holds the last reference; otherwise returning just
    // drops one share and the rows live on with the other holders.
    if (!table || table.use_count() != 1)
        return;
    sql::Recordset::discard(std::move(table->m_rs));
    thr::runDetached([t = std::move(table)]() mutable { t.reset(); });
}

int ReportBoundTable::decimals(int f) const
{
    return m_fields[std::size_t(f)].kind == sql::ColumnKind::Currency ? 2 : -1;
}

bool ReportBoundTable::isWritable(int f) const
{
    return !m_baseTable.isEmpty() && m_fields[std::size_t(f)].table.compare(m_baseTable, Qt::CaseInsensitive) == 0;
}

ReportBoundTable::Cell ReportBoundTable::cell(int row, int f) const
{
    // With 100 query rows, row 99 is looked up through storageRow, and row 102 is entry 2 of the
    // appended columns.
    if (row < m_rows.rowCount())
        return {&m_rows.column(f), m_rows.storageRow(row)};
    return {&m_added[std::size_t(f)], std::size_t(row - m_rows.rowCount())};
}

QVariant ReportBoundTable::value(int row, int f) const
{
    if (row < 0 || row >= rowCount() || f < 0 || f >= fieldCount())
        return QVariant();
    const Cell c = cell(row, f);
    return c.column->get(c.row);
}

QString ReportBoundTable::caption(int row, int f) const
{
    if (row < 0 || row >= rowCount() || f < 0 || f >= fieldCount())
        return QString();
    const Cell c = cell(row, f);
    if (c.column->kind == sql::ColumnKind::Text)
        return c.column->texts[c.row];
    // The cell's number counted along the rows: with 10 fields, row 3 and field 4 give 34.
    // Widening the row first keeps the product from overflowing an int in a long list.
    const qint64 key = qint64(row) * fieldCount() + f;
    if (const auto it = m_captions.constFind(key); it != m_captions.constEnd())
        return *it;
    // The cache is emptied as a whole when full; the cells on screen fill it again as they are
    // painted.
    if (m_captions.size() >= kCaptionCache)
        m_captions.clear();
    return *m_captions.insert(key, formatValueCaption(c.column->get(c.row), decimals(f)));
}

bool ReportBoundTable::captionContains(int row, int f, const QString& foldedText) const
{
    if (row < 0 || row >= rowCount() || f < 0 || f >= fieldCount())
        return false;
    const Cell c = cell(row, f);
    const sql::ColumnData& col = *c.column;
    // A null cell matches nothing, not even an empty search text, which does match cells that hold
    // a value.
    if (col.nulls[c.row])
        return false;
    static const QString numberChars = QStringLiteral("0123456789.,-%");
    static const QString dateChars = QStringLiteral("0123456789/: ");
    auto onlyOf = [&foldedText](const QString& allowed) {
        return std::all_of(foldedText.begin(), foldedText.end(), [&allowed](QChar ch) { return allowed.contains(ch); });
    };
    switch (col.kind) {
    case sql::ColumnKind::Text: return sql::foldKey(col.texts[c.row]).contains(foldedText);
    case sql::ColumnKind::Bool:
        return (col.ints[c.row] ? QStringLiteral("sim") : QStringLiteral("nao")).contains(foldedText);
    case sql::ColumnKind::Integer:
    case sql::ColumnKind::SmallInt:
        if (!onlyOf(numberChars))
            return false;
        break;
    case sql::ColumnKind::Real:
    case sql::ColumnKind::Currency:
        // A search text with letters can match a real number only when that number is infinite or
        // NaN, and then it is compared with the word "erro".
        if (!onlyOf(numberChars))
            return !std::isfinite(col.reals[c.row]) && QStringLiteral("erro").contains(foldedText);
        break;
    case sql::ColumnKind::DateTime:
        if (!onlyOf(dateChars))
            return false;
        break;
    default: break;
    }
    return sql::foldKey(caption(row, f)).contains(foldedText);
}

const std::vector<QVariant>& ReportBoundTable::datesOf(int f) const
{
    std::vector<QVariant>& dates = m_dates[std::size_t(f)];
    const sql::ColumnData& col = m_rows.column(f);
    // Reading resumes at the first date not yet converted. The list is indexed by storage row, not
    // by the row number in the list, which is why compare passes it the row that cell() returned.
    if (dates.size() < col.size()) {
        dates.reserve(col.size());
        for (std::size_t r = dates.size(); r < col.size(); ++r)
            dates.push_back(col.get(r));
    }
    return dates;
}

int ReportBoundTable::compare(int a, int b, int f) const
{
    if (f < 0 || f >= fieldCount() || a < 0 || b < 0 || a >= rowCount() || b >= rowCount())
        return 0;
    const Cell x = cell(a, f);
    const Cell y = cell(b, f);
    const bool nullX = x.column->nulls[x.row];
    const bool nullY = y.column->nulls[y.row];
    // Nulls come before values in increasing order, and two nulls are equal.
    if (nullX || nullY)
        return nullX == nullY ? 0 : (nullX ? -1 : 1);
    switch (x.column->kind) {
    case sql::ColumnKind::Integer:
    case sql::ColumnKind::SmallInt: {
        const qint64 i = x.column->ints[x.row], j = y.column->ints[y.row];
        return i < j ? -1 : (i > j ? 1 : 0);
    }
    case sql::ColumnKind::Bool: {
        // No before yes, whatever number the database keeps for yes.
        const bool i = x.column->ints[x.row] != 0, j = y.column->ints[y.row] != 0;
        return i == j ? 0 : (i ? 1 : -1);
    }
    case sql::ColumnKind::Real:
    case sql::ColumnKind::Currency: {
        const double i = x.column->reals[x.row], j = y.column->reals[y.row];
        // NaN is neither less nor greater than a number, so without this it would tie with all of
        // them and the sort would have no consistent order. It goes after nulls and before
        // numbers.
        if (std::isnan(i) || std::isnan(j))
            return std::isnan(i) == std::isnan(j) ? 0 : (std::isnan(i) ? -1 : 1);
        return i < j ? -1 : (i > j ? 1 : 0);
    }
    case sql::ColumnKind::Text: return sql::collateCompare(x.column->texts[x.row], y.column->texts[y.row]);
    case sql::ColumnKind::DateTime: {
        // A sort compares each row many times: the stored texts are read as dates once.
        const int q = m_rows.rowCount();
        const QVariant i = a < q ? datesOf(f)[x.row] : x.column->get(x.row);
        const QVariant j = b < q ? datesOf(f)[y.row] : y.column->get(y.row);
        return compareValues(i, j);
    }
    default: return compareValues(x.column->get(x.row), y.column->get(y.row));
    }
}

void ReportBoundTable::appendRow(const QVariantList& values)
{
    // Each field's column gets exactly one entry, null when the list is short, because rowCount
    // measures only the first column. Values beyond the last field are ignored.
    for (int f = 0; f < fieldCount(); ++f)
        m_added[std::size_t(f)].append(sql::toStorage(f < values.size() ? values[f] : QVariant(), m_fields[std::size_t(f)].kind));
}

} // namespace kit
