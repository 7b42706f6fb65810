#pragma once
// The inside of a frame with docking panes: the inner QMainWindow that docks the panes around
// the frame's client, one auto-hide side bar per edge (hidden while empty) and the overlay in
// which an auto-hidden pane slides out. Built by DockingPaneManager::InstallDockingPanes.

#include "DockingPane.h"

#include <QPointer>
#include <QWidget>

#include <array>

class QMainWindow;
class QLabel;

namespace kit {

class AutoHideOverlay;
class AutoHideSideBar;
class CaptionButton;

class DockHost : public QWidget {
    Q_OBJECT
public:
    DockHost(DockingPaneManager* manager, QWidget* parent);
    ~DockHost() override;

    DockingPaneManager* manager() const { return m_manager; }
    QMainWindow* mainWindow() const { return m_main; }
    AutoHideSideBar* sideBar(DockDirection side) const { return m_bars[size_t(side)]; }
    AutoHideOverlay* overlay() const { return m_overlay; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    DockingPaneManager* m_manager;
    QMainWindow* m_main;
    std::array<AutoHideSideBar*, 4> m_bars{};
    AutoHideOverlay* m_overlay;
};

// The caption of a pane: icon, title, the pushpin and the close button. It ignores mouse
// presses elsewhere, so the pane is dragged, floated and docked by its caption as usual. The
// caption of the pane that holds the focus is drawn in the highlight colours.
class DockTitleBar : public QWidget {
    Q_OBJECT
public:
    explicit DockTitleBar(QWidget* parent = nullptr);

    void setPane(DockingPane* pane);
    DockingPane* pane() const { return m_pane; }
    // The pushpin shows a docked pane (pinned) or a sliding one (unpinned).
    void setPinned(bool pinned);
    void setPinVisible(bool visible);
    void setCloseVisible(bool visible);
    void setActive(bool active);
    bool isActive() const { return m_active; }
    CaptionButton* pinButton() const { return m_pin; }
    CaptionButton* closeButton() const { return m_close; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void pinClicked();
    void closeClicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void updateRoles();
    // The title and the buttons are measured again only when one of them may have changed: the
    // layouts of a window ask for the bar's size hundreds of times while it opens.
    void measureAgain();
    mutable QSize m_hint;
    QPointer<DockingPane> m_pane;
    CaptionButton* m_pin;
    CaptionButton* m_close;
    bool m_active = false;
};

} // namespace kit
