#pragma once
// The record grid: the rows of one query over the property database, read from the query's
// recordset when a cell is shown (never copied into the grid, never by moving the recordset).
// Row 0 is the caption row; grid row r shows the record at position r. A caption click runs the
// query again ordered by that column (the grid itself never reorders), Ctrl+F finds, Ctrl+C
// copies the selected rows; the owner's editors write through m_pRecordset.
//
//   m_Grid.m_arrFields = {{QStringLiteral("Código"), QStringLiteral("Id"), 80, 1, 0, true}, ...};
//   m_Grid.OpenTable(conn, QStringLiteral("*"), QStringLiteral("TabAux_Municipios"),
//                    QStringLiteral("Cod_UF = ?"), 0, true, {codUF});
//
// Conditions come from the program and bind their values; column names in ORDER BY are quoted.

#include "widgets/VirtualGrid.h"

#include "platform/database/Recordset.h"

#include <QVariantList>

#include <memory>
#include <vector>

// One column: caption, field name, width in pixels (0 or less keeps the caption's width),
// cell alignment (0 left, 1 centred, 2 right), type (2 numeric, else text) and whether the
// find offers it.
struct CGridField {
    QString m_strCaption;
    QString m_strName;
    int m_nWidth = -1;
    int m_nFormat = 0;
    int m_nType = 0;
    bool m_bFind = false;
};

class CDataGrid : public kit::VirtualGrid {
    Q_OBJECT
public:
    explicit CDataGrid(QWidget* parent = nullptr);
    ~CDataGrid() override;

    // Opens the query ordered by the sort column (-1 for none) and marks that column sorted.
    void OpenTable(const sql::Connection& conn, const QString& fields, const QString& table, const QString& where,
                   int sortColumn, bool ascending, const QVariantList& params = {});
    // Keeps the connection, opens the query and rebuilds the grid with no row selected.
    void OpenQuery(const sql::Connection& conn, const QString& fields, const QString& table, const QString& where,
                   const QString& orderBy, const QVariantList& params = {});
    // Stores the query and (re)opens the recordset on it; a failure shows the error's message and
    // leaves the recordset closed (the grid then shows its caption row alone).
    void OpenRecordset(const QString& fields, const QString& table, const QString& where, const QString& orderBy,
                       const QVariantList& params = {});
    // Runs the stored query again and recounts the rows; columns and selection stay.
    void RefreshQuery();
    // The focused row with the recordset on its record; -1, after a message, when none.
    int GetCurrentRow();
    // The SQL text of the stored query.
    QString QueryText() const;
    // Records of the open query (0 when it is closed).
    long RecordCount() const;

    virtual void MoveToRow(int row);
    // Deletes the focused row's record after a confirmation, unless DeleteRefusal names a
    // reason; true when it was deleted.
    virtual bool DeleteCurrentRow();
    // Orders by the column, ascending first and toggling on the sorted column.
    virtual void SortByColumn(int column);
    // The ORDER BY term of a column: texts in Portuguese order, numbers as numbers.
    QString OrderByColumn(int column, bool ascending) const;
    // Text and alignment of one cell.
    virtual void OnGetDispInfo(kit::GridDispInfo& info);
    // Rebuilds rows, columns and look from the recordset and the descriptors, then selects a row.
    virtual void Reload(int row);
    virtual void SelectRow(int row);
    // Recounts after a record was added through the recordset and selects the last row.
    virtual void RecountAndSelectLast();

    // The find dialog, then the first matching row at or after the focused one.
    void Find();
    // The first row from `focus` (the top when none) to the end, then from the top, whose field
    // in the column holds the text (case and accents folded) or, in a numeric column, equals
    // the number; -1 when none does.
    int FindRow(int column, const QString& text, int focus) const;
    // The navigation commands of the editors' tool bars.
    void SelectFirstRow();
    void SelectPreviousRow();
    void SelectNextRow();
    void SelectLastRow();

    bool m_bLoading = false;
    std::shared_ptr<sql::Recordset> m_pRecordset;
    std::vector<CGridField> m_arrFields;
    sql::Connection m_pConnection;
    QString m_strFields;
    QString m_strTable;
    QString m_strWhere;
    QString m_strOrderBy;
    QVariantList m_params;

protected:
    // Why the focused row must stay (shown as the delete's answer); empty when it may go.
    virtual QString DeleteRefusal() { return QString(); }
    bool IsOpen() const;
    // The stored value of a data cell, read by position without moving the recordset. Throws
    // sql::Error for a field the query does not have.
    QVariant CellValue(int row, int column) const;
    // The text a value shows in a column: numbers and dates in the display notation.
    QString CellText(const QVariant& value, int column) const;
    // The text a data cell shows; grids that show a lookup's name in place of a code override it.
    virtual QString DisplayText(const CGridField& field, const QVariant& value, int column) const
    {
        (void)field;
        return CellText(value, column);
    }
    // Caption row and data cells; a cell that cannot be read is empty and, when `reportErrors`,
    // hands its error to the grid to show once.
    void FillDispInfo(kit::GridDispInfo& info, bool reportErrors);
    // The box text of a failed cell read ("Erro: ... Dado: <row>").
    static QString ReadErrorText(const sql::Error& e, int row);

private:
    void ResolveFields();
    bool Matches(const QVariant& value, bool numeric, const QString& needle, double number) const;

    std::vector<int> m_fieldIndex; // recordset field of each column, -1 when it has none
};
