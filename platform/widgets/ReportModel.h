#pragma once
// The item model behind each part of a report control (its body, its header rows, its footer
// rows): one row per shown record, one column per report column. The rows are the records
// that pass the control's filter, in the order of its sort column; the model sorts and filters
// itself, on typed values, so a bound query never goes through texts.

#include <QAbstractTableModel>

#include <vector>

namespace kit {

class ReportColumn;
class ReportControl;
class ReportRecordItem;
class ReportRecords;

class ReportModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Section { Body, HeaderRows, FooterRows };
    // The typed value of a cell (numbers, dates, texts), for sorting and copying.
    static constexpr int ValueRole = Qt::UserRole + 1;

    ReportModel(ReportControl* control, ReportRecords* records, Section section, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    void multiData(const QModelIndex& index, QModelRoleDataSpan roleDataSpan) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    Section section() const { return m_section; }
    ReportRecords* records() const { return m_records; }
    // Record shown at a row; -1 when out of range.
    int recordIndex(int row) const;
    // Row that shows a record; -1 when it is not shown.
    int rowOfRecord(int record) const;

    // Rows again from the records: filtered, then sorted.
    void populate();
    // Sorts the shown rows again (the selection follows its records).
    void sortRows();
    // The columns changed: the model starts over with the same rows.
    void resetColumns();
    // A new query is bound: the old rows are removed as usual, then the rows and columns set up
    // until endRebind() reach the views as one reset, so they size their rows once.
    void beginRebind();
    void endRebind();
    // Items changed: every cell is read again.
    void refreshAll();
    // A record appended to the records is shown as the last row.
    void appendRecordRow(int record);
    // Removes the record from the records and its row from the rows; later records move up.
    void removeRecord(int record);

signals:
    // The user toggled a check box, or finished editing a cell's text.
    void checkToggled(int row, int column);
    void valueEdited(int row, int column);

private:
    // What a cell's roles are read from; col is null when the cell shows nothing.
    struct Cell {
        const ReportColumn* col = nullptr;
        int record = -1;
        const ReportRecordItem* item = nullptr;
    };
    Cell cell(const QModelIndex& index) const;
    QVariant cellData(const Cell& c, int role) const;
    ReportColumn* column(int section) const;
    bool isCell(const QModelIndex& index) const;
    bool accepts(int record, const QString& foldedFilter) const;
    void sortVector(std::vector<int>& rows) const;

    int count() const { return m_bIdentity ? m_nIdentity : int(m_rows.size()); }
    // Rows that show records in their own order are kept as a count: a bound query of many rows
    // shows without a list of them all.
    void makeExplicit();
    void removeAllRows();

    ReportControl* m_pControl;
    ReportRecords* m_records;
    Section m_section;
    std::vector<int> m_rows;
    bool m_bIdentity = false;
    int m_nIdentity = 0;
    bool m_bRebinding = false;
};

} // namespace kit
