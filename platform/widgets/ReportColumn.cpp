/*
 * Holds the columns of a report and passes their changes to a single handler. A column that
 * belongs to a collection reports through changed(), which says whether only its look or also the
 * layout is affected; a column in no collection changes silently. The collection owns its columns
 * and keeps the sort column as a plain pointer to one of them.
 */
#include "ReportColumn.h"

namespace kit {

ReportColumn::ReportColumn(int itemIndex, const QString& caption, int width, bool autoSize, int iconIndex,
                           bool sortable, bool visible)
    : m_nItemIndex(itemIndex), m_strCaption(caption), m_nWidth(std::max(width, 0)), m_nIconIndex(iconIndex),
      m_bAutoSize(autoSize), m_bSortable(sortable), m_bVisible(visible)
{
}

ReportColumn::~ReportColumn() = default;

void ReportColumn::SetCaption(const QString& caption)
{
    m_strCaption = caption;
    changed(false);
}

void ReportColumn::SetIconIndex(int index)
{
    m_nIconIndex = index;
    changed(false);
}

void ReportColumn::SetWidth(int width)
{
    // A negative width is stored as 0; the minimum width on screen is the control's affair, not
    // the column's.
    m_nWidth = std::max(width, 0);
    changed(true);
}

void ReportColumn::SetAutoSize(bool autoSize)
{
    m_bAutoSize = autoSize;
    changed(true);
}

void ReportColumn::SetVisible(bool visible)
{
    if (m_bVisible == visible)
        return;
    m_bVisible = visible;
    changed(true);
}

void ReportColumn::SetResizable(bool resizable)
{
    m_bResizable = resizable;
    changed(true);
}

void ReportColumn::SetAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment;
    changed(false);
}

void ReportColumn::SetHeaderAlignment(Qt::Alignment alignment)
{
    m_headerAlignment = alignment;
    // From here on the caption no longer follows the alignment of the cells, even if both happen
    // to be equal.
    m_bOwnHeaderAlignment = true;
    changed(false);
}

bool ReportColumn::IsSorted() const
{
    return m_pColumns && m_pColumns->GetSortColumn() == this;
}

bool ReportColumn::IsSortedIncreasing() const
{
    return IsSorted() && m_pColumns->IsSortIncreasing();
}

ReportControl* ReportColumn::GetControl() const
{
    return m_pColumns ? m_pColumns->GetControl() : nullptr;
}

void ReportColumn::changed(bool layout)
{
    if (m_pColumns)
        m_pColumns->notify(this, layout ? ReportColumns::Change::Layout : ReportColumns::Change::Look);
}

ReportColumns::ReportColumns(ReportControl* control) : m_pControl(control) {}

ReportColumns::~ReportColumns() = default;

ReportColumn* ReportColumns::GetAt(int index) const
{
    if (index < 0 || index >= GetCount())
        return nullptr;
    return m_columns[std::size_t(index)].get();
}

ReportColumn* ReportColumns::Find(int itemIndex) const
{
    for (const auto& c : m_columns)
        if (c->GetItemIndex() == itemIndex)
            return c.get();
    return nullptr;
}

ReportColumn* ReportColumns::FindByCaption(const QString& caption) const
{
    for (const auto& c : m_columns)
        if (c->GetCaption() == caption)
            return c.get();
    return nullptr;
}

int ReportColumns::GetVisibleColumnsCount() const
{
    int n = 0;
    for (const auto& c : m_columns)
        n += c->IsVisible() ? 1 : 0;
    return n;
}

ReportColumn* ReportColumns::Add(ReportColumn* column)
{
    if (!column)
        return nullptr;
    column->m_pColumns = this;
    // Taken before the column is stored, so the count is its own position. Columns are appended or
    // cleared all together, which keeps these indexes right.
    column->m_nIndex = GetCount();
    m_columns.emplace_back(column);
    notify(column, Change::Columns);
    return column;
}

void ReportColumns::Clear()
{
    // The sort column points into m_columns, so it is dropped before the columns are destroyed.
    // The null column in the notice tells the handler that all of them went.
    m_pSortColumn = nullptr;
    m_bSortIncreasing = true;
    m_columns.clear();
    notify(nullptr, Change::Columns);
}

void ReportColumns::SetSortColumn(ReportColumn* column, bool increasing)
{
    // A column of another collection is ignored, while null is accepted and means record order.
    if (column && column->m_pColumns != this)
        return;
    m_pSortColumn = column;
    m_bSortIncreasing = increasing;
    notify(column, Change::Sort);
}

void ReportColumns::notify(ReportColumn* column, Change change)
{
    if (m_onChange)
        m_onChange(column, change);
}

} // namespace kit
