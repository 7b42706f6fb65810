#pragma once
// Key tips: Alt (pressed and released alone) or F10 shows a letter on each tab, the system
// button and the quick-access commands; typing a tab's letter opens that tab and shows the
// letters of its controls; typing a control's letter uses it (runs it, opens its popup, or puts
// the focus in it). Esc goes back one level. Left and Right change tabs; Down or Tab moves into
// the tab's controls, where the arrows, Tab, Enter, Space and Esc work as in a tool bar.

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <vector>

class QLabel;
class QWidget;

namespace kit {

class RibbonBar;
class RibbonGroup;
class RibbonTab;

// Key tips for a list of controls: explicit ones kept, the others taken from the captions'
// letters (first letters of words first), then two-key tips; none starts with another.
struct KeyTipRequest {
    QString explicitTip;
    QString caption;
};
std::vector<QString> assignKeyTips(const std::vector<KeyTipRequest>& requests);

class KeyTipManager : public QObject {
    Q_OBJECT
public:
    explicit KeyTipManager(RibbonBar* ribbon);
    ~KeyTipManager() override;

    void setEnabled(bool on);
    bool isEnabled() const { return m_enabled; }

    // Level 1: the tab row. Called by Alt and F10.
    void showTopLevel();
    // Hides every tip and leaves keyboard mode, giving the focus back.
    void cancel();

    bool isShowingTips() const { return m_level > 0; }
    int level() const { return m_level; }
    // The tips shown now, with the widget each sits on.
    struct Shown {
        QString keys;
        QWidget* widget;
    };
    std::vector<Shown> visibleTips() const;

    bool isNavigating() const { return m_navigating; }
    QWidget* navigationControl() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Tip {
        QString keys;
        QPointer<QWidget> widget;
        std::function<void()> activate;
    };
    void showTips(std::vector<Tip> tips, int level);
    void hideLabels();
    std::vector<Tip> topLevelTips();
    std::vector<Tip> tabTips(RibbonTab* tab);
    std::vector<Tip> popupTips(RibbonGroup* group);
    void typed(const QString& key);
    void back();
    void startNavigation();
    void moveNavigation(int direction);
    void stopNavigation(bool restoreFocus);
    bool handleKey(QKeyEvent* event);
    bool belongsToRibbonWindow() const;

    RibbonBar* m_ribbon;
    bool m_enabled = true;
    bool m_altArmed = false;
    int m_level = 0;
    std::vector<Tip> m_tips;
    std::vector<QPointer<QLabel>> m_labels;
    QString m_typed;
    QPointer<RibbonGroup> m_openGroup;
    QPointer<QWidget> m_previousFocus;
    bool m_navigating = false;
    std::vector<QPointer<QWidget>> m_navigation;
    std::vector<Qt::FocusPolicy> m_savedPolicies;
    int m_navIndex = -1;
};

} // namespace kit
