#pragma once
// The customise dialog of the command bars: the quick-access commands (chosen from the
// categories of commands, ordered, reset to the default set) and the tooltip options. Nothing
// changes until OK; apply() then writes the choices to the bars.

#include <QDialog>

#include <vector>

class QCheckBox;
class QComboBox;
class QListWidget;
class QPushButton;

namespace kit {

class CommandBars;

class CustomizeDialog : public QDialog {
    Q_OBJECT
public:
    explicit CustomizeDialog(CommandBars* bars, QWidget* parent = nullptr);

    // The quick-access commands as edited.
    std::vector<int> quickAccessCommands() const;
    // Writes the edited commands and options to the bars.
    void apply();

    // The commands of the chosen category in the left list.
    void showCategory(int index);
    // Adds the command selected on the left; removes, moves or resets on the right.
    void addSelected();
    void removeSelected();
    void moveSelected(int direction);
    void resetToDefault();

private:
    void addQuickAccessItem(int id, int row = -1);
    void updateButtons();

    CommandBars* m_bars;
    QComboBox* m_categories;
    QListWidget* m_commands;
    QListWidget* m_quickAccess;
    QPushButton* m_add;
    QPushButton* m_remove;
    QPushButton* m_up;
    QPushButton* m_down;
    QPushButton* m_reset;
    QCheckBox* m_showTips;
    QCheckBox* m_showShortcuts;
};

} // namespace kit
