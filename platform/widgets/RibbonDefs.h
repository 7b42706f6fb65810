#pragma once
// A ribbon written as data: tabs of groups of control rows.
//
//   const kit::RibbonTabDef database{3511, {
//       {439, {kit::button(57600), kit::button(32641), kit::button(32642), kit::button(32547)}},
//       {57607, {kit::button(57606), kit::button(57607), kit::button(57609), kit::button(32643)}},
//   }};
//   ribbon->addTab(database);
//
// Captions come from the string table (a tab's or group's entry with its id; a control's text
// after the line break), unless a row gives its own.

#include "CommandBarDefs.h"

#include <QString>

#include <utility>
#include <vector>

namespace kit {

enum RibbonGroupOption : unsigned {
    GroupCentered = 0x1, // short columns of small controls are centred in the group's height
    GroupGrouped = 0x2,  // controls in clusters (begun by begin-group) on two rows, icons only
};

struct RibbonGroupDef {
    RibbonGroupDef(int groupId = 0, std::vector<ControlDef> rows = {}, unsigned groupOptions = 0, int option = 0,
                    const QString& ownCaption = QString())
        : id(groupId), controls(std::move(rows)), options(groupOptions), optionButton(option), caption(ownCaption)
    {
    }
    int id = 0;
    std::vector<ControlDef> controls;
    unsigned options = 0;   // RibbonGroupOption bits
    int optionButton = 0;   // command of the small button beside the caption (0: none)
    QString caption;        // own caption; empty: the string table's entry of the id
};

struct RibbonTabDef {
    RibbonTabDef(int tabId = 0, std::vector<RibbonGroupDef> tabGroups = {}, const QString& ownCaption = QString())
        : id(tabId), groups(std::move(tabGroups)), caption(ownCaption)
    {
    }
    int id = 0;
    std::vector<RibbonGroupDef> groups;
    QString caption;        // own caption; empty: the string table's entry of the id
};

} // namespace kit
