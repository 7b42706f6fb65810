#pragma once
// The quick-access bar: a few commands as small icon buttons beside the ribbon's tabs, a
// default set the user can get back with reset, and a drop-down to add or remove commands.

#include <QWidget>

#include <vector>

class QHBoxLayout;

namespace kit {

class CommandBarButton;
class CommandBars;

class QuickAccessBar : public QWidget {
    Q_OBJECT
public:
    QuickAccessBar(const CommandBars* bars, QWidget* parent = nullptr);

    // The default set; the bar shows it until commands are set otherwise.
    void setDefaultCommands(const std::vector<int>& ids);
    const std::vector<int>& defaultCommands() const { return m_defaults; }

    // The commands shown, in order (each once).
    void setCommands(const std::vector<int>& ids);
    const std::vector<int>& commands() const { return m_ids; }
    bool contains(int id) const;

    // What the user does (through the drop-down, a control's menu or the customise dialog);
    // each tells changedByUser so the state can be kept.
    void addCommand(int id);
    void removeCommand(int id);
    void reset();

    QList<CommandBarButton*> buttons() const { return m_buttons; }
    CommandBarButton* button(int id) const;
    // The drop-down that lists the commands and offers "more commands".
    CommandBarButton* customizeButton() const { return m_customize; }

signals:
    void changed();
    void changedByUser();
    void customizeRequested();

private:
    void rebuild();
    void fillMenu();

    const CommandBars* m_bars;
    QHBoxLayout* m_layout;
    std::vector<int> m_defaults;
    std::vector<int> m_ids;
    QList<CommandBarButton*> m_buttons;
    CommandBarButton* m_customize;
};

} // namespace kit
