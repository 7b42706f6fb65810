#pragma once
// A tick cell of a cell grid that tells its owner window when the user toggles it: notice 1124
// (the second notify value, the first), queued after the toggle, so the owner reads the new
// state. Without an owner, or once the owner is gone, the cell still toggles and tells nobody.

#include <QObject>
#include <QPointer>

namespace kit {
class CellGrid;
}

class CExtGridCellCheckBoxEx : public QObject {
    Q_OBJECT
public:
    static constexpr int kMensagem = 1124;

    // The tick cell at (row, column) of the grid; it follows the cell's changes by the user.
    CExtGridCellCheckBoxEx(kit::CellGrid* grid, int row, int column);

    void SetOwnerWnd(QObject* owner) { m_owner = owner; }
    QObject* GetOwnerWnd() const { return m_owner; }
    void SetNotifyIds(int first, int second)
    {
        m_nPrimeiro = first;
        m_nSegundo = second;
    }
    int GetRow() const { return m_nRow; }
    int GetColumn() const { return m_nColumn; }
    // The same cell's kind on another cell, with no owner.
    CExtGridCellCheckBoxEx* Clone(int row, int column) const;

private:
    void onItemChanged(int row, int column);

    QPointer<kit::CellGrid> m_grid;
    int m_nRow;
    int m_nColumn;
    QPointer<QObject> m_owner;
    int m_nPrimeiro = 0;
    int m_nSegundo = 0;
};
