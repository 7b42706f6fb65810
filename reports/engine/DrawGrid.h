// The report grid: rows of text handed over at print time, drawn in fixed columns, a page's
// slice at a time, with an outline, rules between columns and under rows, and separator rows.
#pragma once

#include "DrawObject.h"

#include <QStringList>

#include <memory>
#include <vector>

class CColumn {
public:
    double GetWidth() const { return m_dWidth; }
    void SetWidth(double inches) { m_dWidth = inches; }
    QString GetFaceName() const { return m_strFaceName; }
    void SetFaceName(const QString& face) { m_strFaceName = face; }
    int GetFontSize() const { return m_nFontSize; }
    void SetFontSize(int tenthsOfPoint) { m_nFontSize = tenthsOfPoint; }
    int GetItalic() const { return m_nItalic; }
    void SetItalic(int on) { m_nItalic = on; }
    int GetUnderline() const { return m_nUnderline; }
    void SetUnderline(int on) { m_nUnderline = on; }
    int GetBold() const { return m_nBold; }
    void SetBold(int on) { m_nBold = on; }
    int GetStrikeOut() const { return m_nStrikeOut; }
    void SetStrikeOut(int on) { m_nStrikeOut = on; }
    int GetReserved() const { return m_nReserved; }
    void SetReserved(int value) { m_nReserved = value; }
    unsigned GetTextFormat() const { return m_nTextFormat; }
    void SetTextFormat(unsigned format) { m_nTextFormat = format; }
    QString GetName() const { return m_strName; }
    void SetName(const QString& name) { m_strName = name; }

    // The cells' font on the painter's device, optionally made bold or italic by cell markers.
    QFont CreateFont(int dpi, QPainter& painter, bool bold = false, bool italic = false) const;

private:
    double m_dWidth = 0.0;
    QString m_strFaceName;
    int m_nFontSize = 0;
    int m_nItalic = 0;
    int m_nUnderline = 0;
    int m_nBold = 0;
    int m_nStrikeOut = 0;
    int m_nReserved = 0;
    unsigned m_nTextFormat = 0;
    QString m_strName;
};

class CDrawGrid : public CDrawObject {
public:
    CDrawGrid() : CDrawObject(kGrid) {}

    void Draw(int page, const DrawContext& dc) override;
    void ClearData() override { m_Rows.clear(); }

    static int RemoveBoldMarker(QString& text);
    static int RemoveItalicMarker(QString& text);
    static int RemoveBoldSeparatorMarker(QString& text);
    static int RemoveSeparatorMarker(QString& text);
    static int RemoveDoubleSeparatorMarker(QString& text);

    void AddRow(const QString& row) { m_Rows.append(row); }
    const QStringList& GetRows() const { return m_Rows; }
    void AddColumn(std::unique_ptr<CColumn> column) { m_Columns.push_back(std::move(column)); }
    int GetColumnCount() const { return static_cast<int>(m_Columns.size()); }
    const CColumn* GetColumn(int index) const { return m_Columns.at(index).get(); }
    void SetRowsPerInch(int rows) { m_nRowsPerInch = rows; }
    int GetRowsPerInch() const { return m_nRowsPerInch; }
    void SetPageBase(int page) { m_nPageBase = page; }
    int GetPageBase() const { return m_nPageBase; }
    // Rows per inch times the grid's height, truncated; 0 for a grid that takes no rows.
    int GetRowsPerPage() const;

private:
    QStringList m_Rows;
    int m_nRowsPerInch = 0;
    int m_nPageBase = 0;
    std::vector<std::unique_ptr<CColumn>> m_Columns;
};
