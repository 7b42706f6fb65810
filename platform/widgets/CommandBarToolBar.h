#pragma once
// A tool bar of a frame or dialog: buttons (icon only, 20 pixels by default), edits, labels,
// combo boxes and separators, each bound to its command. The commands go to the bar's owner
// (a child frame, a dialog) or the main route; the update pass enables and checks them.
//
//   kit::ToolBar* bar = commandBars->Add("Barra de Edição", this);
//   bar->addControl(kit::edit(6182, 140, kit::SkipFocus));
//   bar->addControl(kit::button(34029));
//   auto* value = bar->addEdit(6358, 280);

#include "CommandBarDefs.h"

#include <QToolBar>

#include <vector>

namespace fw {
class CommandTarget;
}

namespace kit {

class CommandBars;
class ControlEdit;

class ToolBar : public QToolBar {
    Q_OBJECT
public:
    ToolBar(const QString& title, const CommandBars* bars, fw::CommandTarget* owner = nullptr, QWidget* parent = nullptr);

    void setBarId(int id) { m_barId = id; }
    int barId() const { return m_barId; }
    fw::CommandTarget* owner() const { return m_owner; }

    QWidget* addControl(const ControlDef& def);
    // Buttons of the commands in order; 0 stands for a separator.
    void LoadToolBar(const std::vector<int>& ids);
    ControlEdit* addEdit(int id, int width, unsigned flags = 0);
    // The first control of the command.
    QWidget* control(int id) const;
    QList<QWidget*> controls() const;
    std::vector<int> commandIds() const;

    // Whether the user may close the bar (through its menu) or move it to another side.
    void SetCloseable(bool on);
    void EnableDocking(bool on);

private:
    const CommandBars* m_bars;
    fw::CommandTarget* m_owner;
    int m_barId = 0;
    QList<QWidget*> m_controls;
};

} // namespace kit
