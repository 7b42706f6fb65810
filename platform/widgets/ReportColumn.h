#pragma once
// Columns of the report control. A column shows one item of every record (its item index) under
// a caption; its width is in pixels, or with automatic column sizing a share of the control's
// width in proportion to the other columns' widths.
//
//   control->AddColumn(new kit::ReportColumn(2, "Variáveis", 160));
//   control->AddColumn(new kit::ReportColumn(4, "Elasticidade", 40))->SetAlignment(Qt::AlignRight);

#include <QString>
#include <Qt>

#include <functional>
#include <memory>
#include <vector>

namespace kit {

class ReportColumns;
class ReportControl;
class ReportFilterEditControl;
class ReportSubListControl;

class ReportColumn {
public:
    ReportColumn(int itemIndex, const QString& caption, int width, bool autoSize = true, int iconIndex = -1,
                 bool sortable = true, bool visible = true);
    ~ReportColumn();
    ReportColumn(const ReportColumn&) = delete;
    ReportColumn& operator=(const ReportColumn&) = delete;

    // Index of the item of each record that this column shows.
    int GetItemIndex() const { return m_nItemIndex; }
    // Position among the control's columns (in the order they were added); -1 when in none.
    int GetIndex() const { return m_nIndex; }

    const QString& GetCaption() const { return m_strCaption; }
    void SetCaption(const QString& caption);
    // The header shows this icon of the control's image list (-1: none); a column too narrow for
    // its caption shows only the icon.
    int GetIconIndex() const { return m_nIconIndex; }
    void SetIconIndex(int index);

    int GetWidth() const { return m_nWidth; }
    void SetWidth(int width);
    // A column that does not take part in automatic sizing keeps its width.
    bool IsAutoSize() const { return m_bAutoSize; }
    void SetAutoSize(bool autoSize);

    bool IsVisible() const { return m_bVisible; }
    void SetVisible(bool visible = true);
    bool IsSortable() const { return m_bSortable; }
    void SetSortable(bool sortable = true) { m_bSortable = sortable; }
    // Whether the user may edit the items of this column where the control allows editing.
    bool IsEditable() const { return m_bEditable; }
    void SetEditable(bool editable = true) { m_bEditable = editable; }
    bool IsResizable() const { return m_bResizable; }
    void SetResizable(bool resizable = true);

    // Alignment of the cells; left by default. The caption follows it unless given its own.
    Qt::Alignment GetAlignment() const { return m_alignment; }
    void SetAlignment(Qt::Alignment alignment);
    Qt::Alignment GetHeaderAlignment() const { return m_bOwnHeaderAlignment ? m_headerAlignment : m_alignment; }
    void SetHeaderAlignment(Qt::Alignment alignment);

    bool IsSorted() const;
    bool IsSortedIncreasing() const;

    ReportControl* GetControl() const;

private:
    friend class ReportColumns;
    void changed(bool layout);

    ReportColumns* m_pColumns = nullptr;
    int m_nIndex = -1;
    int m_nItemIndex;
    QString m_strCaption;
    int m_nWidth;
    int m_nIconIndex;
    bool m_bAutoSize;
    bool m_bSortable;
    bool m_bVisible;
    bool m_bEditable = true;
    bool m_bResizable = true;
    Qt::Alignment m_alignment = Qt::AlignLeft;
    Qt::Alignment m_headerAlignment = Qt::AlignLeft;
    bool m_bOwnHeaderAlignment = false;
};

class ReportColumns {
public:
    explicit ReportColumns(ReportControl* control = nullptr);
    ~ReportColumns();
    ReportColumns(const ReportColumns&) = delete;
    ReportColumns& operator=(const ReportColumns&) = delete;

    int GetCount() const { return int(m_columns.size()); }
    // Null when out of range.
    ReportColumn* GetAt(int index) const;
    // The column that shows the given item index; null when none.
    ReportColumn* Find(int itemIndex) const;
    // The first column with exactly this caption (case-sensitive); null when none.
    ReportColumn* FindByCaption(const QString& caption) const;
    int GetVisibleColumnsCount() const;

    // Appends the column (the collection owns it) and returns it.
    ReportColumn* Add(ReportColumn* column);
    void Clear();

    // The column the rows are sorted by (null: record order).
    ReportColumn* GetSortColumn() const { return m_pSortColumn; }
    bool IsSortIncreasing() const { return m_bSortIncreasing; }
    void SetSortColumn(ReportColumn* column, bool increasing = true);

    ReportControl* GetControl() const { return m_pControl; }

    // What changed: the columns themselves (added, removed), a column's look, its layout
    // (width, visibility) or the sort order.
    enum class Change { Columns, Look, Layout, Sort };
    void setChangeHandler(std::function<void(ReportColumn*, Change)> handler) { m_onChange = std::move(handler); }

private:
    friend class ReportColumn;
    void notify(ReportColumn* column, Change change);

    ReportControl* m_pControl;
    std::vector<std::unique_ptr<ReportColumn>> m_columns;
    ReportColumn* m_pSortColumn = nullptr;
    bool m_bSortIncreasing = true;
    std::function<void(ReportColumn*, Change)> m_onChange;
};

// The column header of a control: how columns size, sort and move, and the two outside
// controls that work on it (a column chooser and a filter box).
class ReportHeader {
public:
    explicit ReportHeader(ReportControl* control) : m_pControl(control) {}

    // On: columns share the control's width in proportion to their widths (no horizontal
    // scrolling). Off: columns keep their widths.
    void SetAutoColumnSizing(bool autoSizing);
    bool IsAutoColumnSizing() const;
    // Sorting by a click on a column caption.
    void AllowColumnSort(bool allow);
    bool IsAllowColumnSort() const;
    void AllowColumnResize(bool allow);
    bool IsAllowColumnResize() const;
    // Moving columns by dragging their captions.
    void AllowColumnReorder(bool allow);
    bool IsAllowColumnReorder() const;
    // Hiding columns (from the header's menu or the column chooser).
    void AllowColumnRemove(bool allow);
    bool IsAllowColumnRemove() const;

    // The column chooser and the filter box that work on this header; null detaches.
    void SetSubListCtrl(ReportSubListControl* list);
    void SetFilterEditCtrl(ReportFilterEditControl* edit);

    ReportControl* GetControl() const { return m_pControl; }

private:
    ReportControl* m_pControl;
};

} // namespace kit
