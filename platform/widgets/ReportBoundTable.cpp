#include "ReportBoundTable.h"

#include "ReportRecord.h"

#include "framework/WaitCursor.h"
#include "platform/database/Error.h"
#include "platform/database/Types.h"

#include <QElapsedTimer>
#include <QThreadPool>

#include <algorithm>
#include <cmath>
#include <optional>

namespace kit {

struct ReportBoundTable::Column {
    enum Store { Ints, Bools, Reals, Texts, Vars };
    Store store = Vars;
    sql::ColumnKind kind = sql::ColumnKind::Other;
    std::vector<qint64> ints;
    std::vector<double> reals;
    std::vector<QString> texts;
    std::vector<QVariant> vars;
    std::vector<bool> nulls;

    static Store storeOf(sql::ColumnKind k)
    {
        switch (k) {
        case sql::ColumnKind::Integer:
        case sql::ColumnKind::SmallInt: return Ints;
        case sql::ColumnKind::Bool: return Bools;
        case sql::ColumnKind::Real:
        case sql::ColumnKind::Currency: return Reals;
        case sql::ColumnKind::Text: return Texts;
        default: return Vars;
        }
    }

    void reserve(std::size_t n)
    {
        nulls.reserve(n);
        switch (store) {
        case Ints:
        case Bools: ints.reserve(n); break;
        case Reals: reals.reserve(n); break;
        case Texts: texts.reserve(n); break;
        case Vars: vars.reserve(n); break;
        }
    }

    void append(const QVariant& v)
    {
        const bool null = v.isNull() || !v.isValid();
        nulls.push_back(null);
        switch (store) {
        case Ints: ints.push_back(null ? 0 : v.toLongLong()); break;
        case Bools: ints.push_back(null ? 0 : (v.toBool() ? 1 : 0)); break;
        case Reals: reals.push_back(null ? 0.0 : v.toDouble()); break;
        case Texts: texts.push_back(null ? QString() : v.toString()); break;
        case Vars: vars.push_back(v); break;
        }
    }

    QVariant get(std::size_t row) const
    {
        if (nulls[row]) {
            const QMetaType t = sql::metaTypeOfKind(kind);
            return t.isValid() ? QVariant(t) : QVariant();
        }
        switch (store) {
        case Ints: {
            const qint64 v = ints[row];
            if (v >= INT32_MIN && v <= INT32_MAX)
                return QVariant(int(v));
            return QVariant(v);
        }
        case Bools: return QVariant(ints[row] != 0);
        case Reals: return QVariant(reals[row]);
        case Texts: return QVariant(texts[row]);
        case Vars: return vars[row];
        }
        return QVariant();
    }
};

namespace {

// Texts kept for cells of numbers and dates (a few screens of a wide list).
constexpr int kCaptionCache = 16384;

} // namespace

ReportBoundTable::ReportBoundTable(std::shared_ptr<sql::Recordset> recordset) : m_rs(std::move(recordset))
{
    if (!m_rs || m_rs->State() != sql::adStateOpen) {
        m_stale = true;
        return;
    }
    const int n = m_rs->fieldCount();
    m_fields.reserve(std::size_t(n));
    m_cols.resize(std::size_t(n));
    m_queryRows = int(m_rs->RecordCount());
    for (int f = 0; f < n; ++f) {
        m_fields.push_back(m_rs->field(f));
        Column& c = m_cols[std::size_t(f)];
        c.kind = m_fields.back().kind;
        c.store = Column::storeOf(c.kind);
        // Room grows as rows are read; reserving every row up front costs the first screen.
        c.reserve(std::size_t(std::min(m_queryRows, 1024)));
    }
    m_baseTable = m_rs->baseTable();
}

ReportBoundTable::~ReportBoundTable() = default;

void ReportBoundTable::discard(std::shared_ptr<ReportBoundTable> table)
{
    if (!table || table.use_count() != 1)
        return;
    sql::Recordset::discard(std::move(table->m_rs));
    QThreadPool::globalInstance()->start([t = std::move(table)]() mutable { t.reset(); });
}

int ReportBoundTable::decimals(int f) const
{
    return m_fields[std::size_t(f)].kind == sql::ColumnKind::Currency ? 2 : -1;
}

bool ReportBoundTable::isWritable(int f) const
{
    return !m_baseTable.isEmpty() && m_fields[std::size_t(f)].table.compare(m_baseTable, Qt::CaseInsensitive) == 0;
}

QVariant ReportBoundTable::value(int row, int f) const
{
    if (row < 0 || row >= rowCount() || f < 0 || f >= fieldCount() || !isLoaded(row))
        return QVariant();
    const int storeRow = row < m_queryRows ? row : m_loaded + (row - m_queryRows);
    return m_cols[std::size_t(f)].get(std::size_t(storeRow));
}

QString ReportBoundTable::caption(int row, int f) const
{
    if (row < 0 || row >= rowCount() || f < 0 || f >= fieldCount() || !isLoaded(row))
        return QString();
    const Column& c = m_cols[std::size_t(f)];
    const std::size_t r = std::size_t(row < m_queryRows ? row : m_loaded + (row - m_queryRows));
    if (c.store == Column::Texts)
        return c.texts[r];
    const qint64 key = qint64(r) * fieldCount() + f;
    if (const auto it = m_captions.constFind(key); it != m_captions.constEnd())
        return *it;
    if (m_captions.size() >= kCaptionCache)
        m_captions.clear();
    return *m_captions.insert(key, formatValueCaption(c.get(r), decimals(f)));
}

bool ReportBoundTable::captionContains(int row, int f, const QString& foldedText) const
{
    if (row < 0 || row >= rowCount() || f < 0 || f >= fieldCount() || !isLoaded(row))
        return false;
    const Column& c = m_cols[std::size_t(f)];
    const std::size_t r = std::size_t(row < m_queryRows ? row : m_loaded + (row - m_queryRows));
    if (c.nulls[r])
        return false;
    static const QString numberChars = QStringLiteral("0123456789.,-%");
    static const QString dateChars = QStringLiteral("0123456789/: ");
    auto onlyOf = [&foldedText](const QString& allowed) {
        return std::all_of(foldedText.begin(), foldedText.end(), [&allowed](QChar ch) { return allowed.contains(ch); });
    };
    switch (c.store) {
    case Column::Texts: return sql::foldKey(c.texts[r]).contains(foldedText);
    case Column::Bools: return (c.ints[r] ? QStringLiteral("sim") : QStringLiteral("nao")).contains(foldedText);
    case Column::Ints:
        if (!onlyOf(numberChars))
            return false;
        break;
    case Column::Reals:
        if (!onlyOf(numberChars))
            return !std::isfinite(c.reals[r]) && QStringLiteral("erro").contains(foldedText);
        break;
    case Column::Vars:
        if (c.kind == sql::ColumnKind::DateTime && !onlyOf(dateChars))
            return false;
        break;
    }
    return sql::foldKey(caption(row, f)).contains(foldedText);
}

int ReportBoundTable::compare(int a, int b, int f) const
{
    if (f < 0 || f >= fieldCount())
        return 0;
    if (!isLoaded(a) || !isLoaded(b))
        return isLoaded(a) == isLoaded(b) ? 0 : (isLoaded(a) ? 1 : -1);
    const Column& c = m_cols[std::size_t(f)];
    const std::size_t ra = std::size_t(a < m_queryRows ? a : m_loaded + (a - m_queryRows));
    const std::size_t rb = std::size_t(b < m_queryRows ? b : m_loaded + (b - m_queryRows));
    if (c.nulls[ra] || c.nulls[rb])
        return c.nulls[ra] == c.nulls[rb] ? 0 : (c.nulls[ra] ? -1 : 1);
    switch (c.store) {
    case Column::Ints:
    case Column::Bools: return c.ints[ra] < c.ints[rb] ? -1 : (c.ints[ra] > c.ints[rb] ? 1 : 0);
    case Column::Reals: {
        const double x = c.reals[ra], y = c.reals[rb];
        if (std::isnan(x) || std::isnan(y))
            return std::isnan(x) == std::isnan(y) ? 0 : (std::isnan(x) ? -1 : 1);
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    case Column::Texts: return sql::collateCompare(c.texts[ra], c.texts[rb]);
    case Column::Vars: return compareValues(c.vars[ra], c.vars[rb]);
    }
    return 0;
}

int ReportBoundTable::load(int maxRows, int budgetMs)
{
    if (m_stale || complete() || maxRows <= 0)
        return 0;
    sql::Recordset& rs = *m_rs;
    try {
        // A closed or re-run recordset no longer holds the rows this copy began with.
        if (rs.State() != sql::adStateOpen || rs.RecordCount() != m_queryRows || rs.fieldCount() != fieldCount()) {
            m_stale = true;
            return 0;
        }
        // Moving now would store the owner's pending edit.
        if (rs.EditMode() != sql::adEditNone)
            return 0;
    } catch (const sql::Error&) {
        m_stale = true;
        return 0;
    }
    QElapsedTimer clock;
    clock.start();
    const int n = fieldCount();
    const int first = m_loaded;
    const int last = std::min(m_queryRows, m_loaded + maxRows);
    try {
        for (int row = first; row < last; ++row) {
            for (int f = 0; f < n; ++f)
                m_cols[std::size_t(f)].append(rs.valueAt(row + 1, f));
            ++m_loaded;
            if (budgetMs >= 0 && (row - first) % 64 == 63 && clock.elapsed() >= budgetMs)
                break;
        }
    } catch (const sql::Error&) {
        // A row only partly copied is dropped, so every column keeps the same length.
        for (auto& c : m_cols) {
            while (c.nulls.size() > std::size_t(m_loaded)) {
                c.nulls.pop_back();
                switch (c.store) {
                case Column::Ints:
                case Column::Bools: c.ints.pop_back(); break;
                case Column::Reals: c.reals.pop_back(); break;
                case Column::Texts: c.texts.pop_back(); break;
                case Column::Vars: c.vars.pop_back(); break;
                }
            }
        }
        m_stale = true;
    }
    return m_loaded - first;
}

bool ReportBoundTable::loadAll()
{
    // The user asked for something that needs every row (a sort, say) before the rest came in.
    std::optional<fw::WaitCursor> wait;
    if (m_queryRows - m_loaded > 2000 && !m_stale)
        wait.emplace();
    while (!complete()) {
        if (load(m_queryRows - m_loaded) == 0)
            return complete();
    }
    return true;
}

void ReportBoundTable::appendRow(const QVariantList& values)
{
    loadAll();
    // Rows that could not be read stay empty, so the appended row keeps its place after them.
    if (!complete()) {
        const int missing = m_queryRows - m_loaded;
        for (int i = 0; i < missing; ++i)
            for (auto& c : m_cols)
                c.append(QVariant());
        m_loaded = m_queryRows;
    }
    for (int f = 0; f < fieldCount(); ++f)
        m_cols[std::size_t(f)].append(f < values.size() ? values[f] : QVariant());
    ++m_appended;
}

} // namespace kit
