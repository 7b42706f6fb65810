#pragma once
// The rows of a query bound to a report control.
//
// The table takes the recordset's visible rows as they are stored when it is bound, sharing the
// recordset's storage instead of copying it, so every row shows at once however long the list.
// The recordset stays its owner's: the owner moves its cursor and edits through it, and none of
// that (an edit, a Requery, a Close) changes the rows bound until the owner binds again. Rows
// the list adds through its new-record row are appended after the query's.

#include "platform/database/Recordset.h"

#include <QHash>
#include <QString>
#include <QVariant>

#include <memory>
#include <vector>

namespace kit {

class ReportBoundTable {
public:
    // An open recordset's rows; a closed one (or none) binds nothing.
    explicit ReportBoundTable(std::shared_ptr<sql::Recordset> recordset);
    ~ReportBoundTable();

    // Lets go of a binding without the calling thread waiting while its rows are freed: when no
    // one else holds it, its rows (and its recordset's, when it held the last reference) are
    // freed on a worker thread (here, when the system refuses one).
    static void discard(std::shared_ptr<ReportBoundTable> table);

    const std::shared_ptr<sql::Recordset>& recordset() const { return m_rs; }
    // An open recordset stood behind the binding.
    bool bound() const { return !m_fields.empty(); }

    int fieldCount() const { return int(m_fields.size()); }
    const sql::FieldInfo& field(int f) const { return m_fields[std::size_t(f)]; }
    // Decimals a field is shown with: 2 for currency, else as many as each value needs.
    int decimals(int f) const;
    // Whether a new row may give this field a value (it belongs to the table that writes go to).
    bool isWritable(int f) const;

    // Rows of the query plus the rows appended since.
    int rowCount() const { return m_rows.rowCount() + (m_added.empty() ? 0 : int(m_added.front().size())); }

    QVariant value(int row, int f) const;
    QString caption(int row, int f) const;
    // Whether the cell's text holds a text folded as sql::foldKey folds; texts that a number,
    // a date or a yes/no can never show are refused without making the cell's text.
    bool captionContains(int row, int f, const QString& foldedText) const;
    int compare(int a, int b, int f) const;

    // Appends a row (values by field; missing ones are null), stored as the query's rows are.
    void appendRow(const QVariantList& values);

private:
    // Where a row's cells lie: a column of the query's rows or of the appended ones, and the row
    // in it.
    struct Cell {
        const sql::ColumnData* column;
        std::size_t row;
    };
    Cell cell(int row, int f) const;
    const std::vector<QVariant>& datesOf(int f) const;

    std::shared_ptr<sql::Recordset> m_rs;
    sql::RecordsetRows m_rows;
    std::vector<sql::FieldInfo> m_fields;
    // Appended rows, one column per field.
    std::vector<sql::ColumnData> m_added;
    // Texts of numbers and dates already made: painting asks for the same cells again and again.
    mutable QHash<qint64, QString> m_captions;
    // Date columns read once as dates, for sorting (made on the first compare of the column).
    mutable std::vector<std::vector<QVariant>> m_dates;
    QString m_baseTable;
};

} // namespace kit
