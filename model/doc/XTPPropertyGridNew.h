#pragma once
// The property grid of the modelling dialogs: its tool bar has the categorised and alphabetical
// orders and "Regressão / Estimativa" (34080), which goes to the grid's owner, or to the window
// that holds the grid when it has none.

#include "widgets/PropertyGrid.h"

class CXTPPropertyGridNew : public kit::PropertyGrid {
    Q_OBJECT
public:
    static constexpr fw::CommandId ID_REGRESSAO_ESTIMATIVA = 34080;

    explicit CXTPPropertyGridNew(QWidget* parent = nullptr);

    bool OnCmdMsg(fw::CommandId id, fw::CmdPhase phase, fw::CmdUI* ui) override;
};
