#pragma once
// The ribbon: a row with the system button, the quick-access bar, the tabs and a few
// commands at its right, over the groups of the current tab. Every control shows one command
// (the application's action of its id), so the idle update pass enables, checks and fills the
// whole ribbon; commands that nothing handles show disabled.

#include "RibbonDefs.h"

#include <QPointer>
#include <QWidget>

#include <vector>

class QHBoxLayout;
class QStackedWidget;
class QTabBar;

namespace kit {

class CommandBarButton;
class CommandBars;
class KeyTipManager;
class QuickAccessBar;
class RibbonGroup;
class RibbonTab;

class RibbonBar : public QWidget {
    Q_OBJECT
public:
    // Created by CommandBars::AddRibbonBar.
    RibbonBar(CommandBars* bars, QWidget* parent = nullptr);
    ~RibbonBar() override;

    CommandBars* commandBars() const { return m_bars; }

    RibbonTab* addTab(int id, const QString& caption = QString());
    RibbonTab* addTab(const RibbonTabDef& def);
    void addTabs(const std::vector<RibbonTabDef>& defs);
    int tabCount() const { return int(m_tabs.size()); }
    RibbonTab* tabAt(int index) const;
    RibbonTab* tab(int id) const;
    RibbonTab* currentTab() const;
    void setCurrentTab(RibbonTab* tab);
    void setCurrentTab(int id);
    QTabBar* tabBar() const { return m_tabBar; }

    // The button at the left of the tab row and its menu (32-pixel icons).
    CommandBarButton* AddSystemButton(int id, const std::vector<MenuDef>& menu);
    CommandBarButton* systemButton() const { return m_systemButton; }

    QuickAccessBar* quickAccess() const { return m_quickAccess; }

    // Controls at the right of the tab row: a popup with the caption of a string, a command.
    CommandBarButton* addTabRowPopup(int captionId, const std::vector<MenuDef>& menu);
    CommandBarButton* addTabRowButton(int id);
    QList<CommandBarButton*> tabRowControls() const { return m_tabRowControls; }

    // Every control of the command on the ribbon (groups, popups of folded groups included).
    QList<QWidget*> controls(int id) const;
    // The commands the ribbon places, in order, each once (tab controls and their popups).
    std::vector<int> commandIds() const;

    // The font's pixel height (0: the program's font); the groups are measured again.
    void SetFontHeight(int pixels);
    int GetFontHeight() const { return m_fontHeight; }

    KeyTipManager* keyTips() const { return m_keyTips; }

    // The frame theme: the window's title in the middle of the tab row (the window keeps its own
    // decorations). Off until enabled.
    void EnableFrameTheme(bool on = true);
    bool IsFrameThemeEnabled() const { return m_frameTheme; }
    // Whether a narrow tab folds its groups into buttons (on by default); off, a narrow tab cuts
    // its rightmost groups instead.
    void SetGroupReduction(bool on);
    bool IsGroupReductionEnabled() const { return m_groupReduction; }
    // The title the tab row shows while the frame theme is on.
    QString frameTitle() const;

    // Called by tabs and groups when their content changed: heights and widths again.
    void groupsChanged();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void currentTabChanged(int id);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void remeasure();
    void applyFontHeight();

    CommandBars* m_bars;
    QWidget* m_tabRow;
    QHBoxLayout* m_tabRowLayout;
    QHBoxLayout* m_rightLayout;
    QTabBar* m_tabBar;
    QStackedWidget* m_pages;
    CommandBarButton* m_systemButton = nullptr;
    QuickAccessBar* m_quickAccess;
    QList<CommandBarButton*> m_tabRowControls;
    std::vector<RibbonTab*> m_tabs;
    KeyTipManager* m_keyTips;
    int m_fontHeight = 0;
    bool m_remeasuring = false;
    QWidget* m_title;
    bool m_frameTheme = false;
    bool m_groupReduction = true;
};

} // namespace kit
