/*
 * Listens to a whole grid's changes and passes on those of one cell as a posted notice.
 */
#include "ExtGridCellCheckBoxEx.h"

#include "Property.h"

#include "widgets/CellGrid.h"

// The grid is the parent and deletes this object with itself; clones get the same parent.
CExtGridCellCheckBoxEx::CExtGridCellCheckBoxEx(kit::CellGrid* grid, int row, int column)
    : QObject(grid), m_grid(grid), m_nRow(row), m_nColumn(column)
{
    if (grid)
        connect(grid, &kit::CellGrid::itemChanged, this, &CExtGridCellCheckBoxEx::onItemChanged);
}

CExtGridCellCheckBoxEx* CExtGridCellCheckBoxEx::Clone(int row, int column) const
{
    auto* clone = new CExtGridCellCheckBoxEx(m_grid, row, column);
    clone->SetNotifyIds(m_nPrimeiro, m_nSegundo);
    return clone;
}

void CExtGridCellCheckBoxEx::onItemChanged(int row, int column)
{
    if (row != m_nRow || column != m_nColumn || !m_owner)
        return;
    PostarNotificacao(m_owner, kMensagem, m_nSegundo, m_nPrimeiro);
}
