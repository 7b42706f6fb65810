#pragma once
// The status bar of a main window or dialog: panes by id, the first the message pane that shows
// the prompt of the command under the pointer (or of the menu entry at hand) and the idle
// message ("Pronto") otherwise, then key-state indicators ("CAP", "NUM", "SCRL") that show
// their text while the key's lock is on.

#include <QStatusBar>

#include <functional>
#include <vector>

class QLabel;

namespace fw {
class CommandTarget;
}

namespace kit {

class StatusBar : public QStatusBar {
    Q_OBJECT
public:
    explicit StatusBar(QWidget* parent = nullptr);
    ~StatusBar() override;

    // The panes, by id in order: 0 the message pane (it stretches), a key indicator id
    // (59136 to 59141) shows its key's state, any other id a pane the program writes into.
    bool SetIndicators(const std::vector<int>& ids);
    int GetPaneCount() const { return int(m_panes.size()); }
    int CommandToIndex(int id) const;
    int GetItemID(int index) const;
    // Id, stretching and width in pixels of a pane.
    void SetPaneInfo(int index, int id, bool stretch, int width);
    void SetPaneText(int index, const QString& text);
    QString GetPaneText(int index) const;

    // The message pane: a text shown until the next prompt, or the idle message.
    void SetMessageText(const QString& text);
    QString messageText() const;
    void setIdleMessage(const QString& text);
    QString idleMessage() const { return m_idle; }

    // Whether a key's lock is on, by indicator id (the system's keyboard lights by default).
    using KeyState = std::function<bool(int indicatorId)>;
    void setKeyStateProvider(KeyState provider);
    void updateIndicators();

    // The frame's command that shows or hides the bar (with its check mark).
    void bindToggleCommand(fw::CommandTarget* frame, int id = 59393);

    // The lights of the keyboard: Caps, Num or Scroll lock on.
    static bool systemKeyState(int indicatorId);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;

private:
    struct Pane {
        int id;
        QLabel* label;
        bool indicator;
        QString text; // an indicator's own text, shown while on
    };
    void watchWindow();
    void showPrompt(const QString& tip);

    std::vector<Pane> m_panes;
    QString m_idle;
    KeyState m_keyState;
    QWidget* m_watched = nullptr;
};

} // namespace kit
