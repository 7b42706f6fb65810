#pragma once
// The grid of the model's sample and items to value: the kit's cell grid with the row height of
// the font, Enter that asks the owner for a new row on the last cell, and a paste that tells the
// user, in one box, what it left out: lines and columns past the grid's edges, and the fields that
// were no numbers and kept their cells' values.

#include "widgets/CellGrid.h"

class CBasicGridCtrl : public kit::CellGrid {
    Q_OBJECT
public:
    explicit CBasicGridCtrl(QWidget* parent = nullptr);

    // Appends an empty row; returns its row.
    int AppendRow() { return kit::CellGrid::AppendRow(); }
};
