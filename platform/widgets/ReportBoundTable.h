#pragma once
// The rows of a query bound to a report control, copied column by column out of its recordset.
//
// The recordset is shared with its owner, who moves its cursor and edits through it, so the
// copy never leaves it moved: each read remembers the position and puts it back, and nothing is
// read while the owner holds a pending edit (moving would store it). The first rows are read
// when the query is bound, so the first screen shows at once; the rest follow in short steps
// from the event loop, and anything that needs every row (sorting, filtering, copying,
// printing) reads the remainder first. Painting reads only what was copied.
//
// A recordset closed or re-run under a binding stops the copy where it is; binding again reads
// the new rows.

#include "platform/database/Recordset.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QVariant>

#include <memory>
#include <vector>

namespace kit {

class ReportBoundTable {
public:
    explicit ReportBoundTable(std::shared_ptr<sql::Recordset> recordset);
    ~ReportBoundTable();

    // Lets go of a binding without the calling thread waiting while its rows are freed: when no
    // one else holds it, its rows (and its recordset's, when it held the last reference) are
    // freed on a worker thread.
    static void discard(std::shared_ptr<ReportBoundTable> table);

    const std::shared_ptr<sql::Recordset>& recordset() const { return m_rs; }

    int fieldCount() const { return int(m_fields.size()); }
    const sql::FieldInfo& field(int f) const { return m_fields[std::size_t(f)]; }
    // Decimals a field is shown with: 2 for currency, else as many as each value needs.
    int decimals(int f) const;
    // Whether a new row may give this field a value (it belongs to the table that writes go to).
    bool isWritable(int f) const;

    // Rows of the query plus the rows appended since.
    int rowCount() const { return m_queryRows + m_appended; }
    int loadedCount() const { return m_loaded; }
    bool isLoaded(int row) const { return row < m_loaded || row >= m_queryRows; }
    bool complete() const { return m_loaded >= m_queryRows; }
    // The recordset was closed or re-run under the binding: no more rows will be read.
    bool stale() const { return m_stale; }

    QVariant value(int row, int f) const;
    QString caption(int row, int f) const;
    // Whether the cell's text holds a text folded as sql::foldKey folds; texts that a number,
    // a date or a yes/no can never show are refused without making the cell's text.
    bool captionContains(int row, int f, const QString& foldedText) const;
    int compare(int a, int b, int f) const;

    // Reads up to maxRows further rows, stopping early once budgetMs have passed (< 0: no limit).
    // Returns how many rows were read: 0 when every row is read, when the owner holds a pending
    // edit (try again later) or when the recordset went stale.
    int load(int maxRows, int budgetMs = -1);
    // Reads every remaining row; false when some cannot be read now.
    bool loadAll();
    // Appends a row (values by field; missing ones are null). Reads the remainder first.
    void appendRow(const QVariantList& values);

private:
    struct Column;
    void store(int f, const QVariant& v);

    std::shared_ptr<sql::Recordset> m_rs;
    std::vector<sql::FieldInfo> m_fields;
    // Texts of numbers and dates already made: painting asks for the same cells again and again.
    mutable QHash<qint64, QString> m_captions;
    std::vector<Column> m_cols;
    QString m_baseTable;
    int m_queryRows = 0;
    int m_loaded = 0;
    int m_appended = 0;
    bool m_stale = false;
};

} // namespace kit
