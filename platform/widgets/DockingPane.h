#pragma once
// Docking panes inside a frame. The manager builds an inner QMainWindow in the frame around the
// frame's client (its views and splitters) and hosts the panes there as QDockWidgets: docked on
// an edge, tabbed with other panes, floating, closed, or hidden at an edge (auto-hide: a tab in
// the edge's side bar that slides the pane out over the client on demand). Each frame has its
// own manager and keeps its own pane state; nothing is shared between frames.
//
// A pane's content may come late: when a pane is shown without content, the manager emits
// showWindow and the owner attaches the content then (built on first use, the same widget
// every later time). A frame with panes:
//
//   m_paneManager = new kit::DockingPaneManager(this);
//   m_paneManager->InstallDockingPanes(this); // once the frame's client is in its layout
//   kit::DockingPane* grid = m_paneManager->CreatePane(294, QSize(200, 200), kit::DockDirection::Right);
//   grid->SetTitle(...);
//   grid->SetOptions(kit::PaneNoCloseable);
//   connect(m_paneManager, &kit::DockingPaneManager::showWindow, this, [this](kit::DockingPane* pane) {
//       if (pane->GetID() == 294)
//           pane->Attach(propertyGrid()); // made on the first call
//   });
//   kit::bindPaneCommands(this, this);        // F6 and Shift+F6 (PaneNavigation.h)

#include <QDockWidget>
#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QSize>

#include <vector>

class QMainWindow;

namespace kit {

class DockHost;
class DockTitleBar;
class DockingPaneManager;

// Edges, in the numbering of the pane calls (left 0, right 1, top 2, bottom 3).
enum class DockDirection { Left = 0, Right = 1, Top = 2, Bottom = 3 };

// Pane options (combined with |; 5 is both).
enum PaneOption {
    PaneNoCloseable = 0x01, // no close button; the user cannot close it
    PaneNoFloatable = 0x04  // it cannot be torn off into a floating window
};

class DockingPane : public QDockWidget {
    Q_OBJECT
public:
    ~DockingPane() override;

    int GetID() const { return m_nID; }
    DockingPaneManager* GetDockingPaneManager() const { return m_manager; }

    // The title of the pane's caption and tab.
    void SetTitle(const QString& title);
    QString GetTitle() const { return windowTitle(); }
    void SetIcon(const QIcon& icon);

    void SetOptions(int options);
    int GetOptions() const { return m_options; }

    // The pane's content. The pane owns it from now on and deletes it with itself, so a frame
    // keeps a pointer to its content, not a member by value. Attaching another widget leaves
    // the old one hidden in the pane. GetChild is null until content is attached.
    void Attach(QWidget* content);
    QWidget* GetChild() const { return m_content; }

    // Hidden at an edge: its tab is in the edge's side bar.
    bool isAutoHidden() const { return m_autoHidden; }
    // The edge it hides at, or hid at last.
    DockDirection autoHideSide() const { return m_side; }
    // Width (left, right) or height (top, bottom) of the pane when it slides out.
    int slideSize() const { return m_slideSize; }
    bool IsClosed() const { return m_closed; }
    // Its content can be seen: docked in front of its tab group, or floating. A pane behind
    // another tab, closed, or hidden at an edge is not shown (even while it slides out).
    bool isShown() const { return m_shown; }

    // The pane's tab comes to the front (an auto-hidden pane slides out), without the focus.
    void Select();
    void Close();
    // Hides the pane at its edge (auto-hide).
    void Hide();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    friend class DockingPaneManager;
    friend class AutoHideOverlay;
    DockingPane(int id, DockingPaneManager* manager, QWidget* parent);
    void updateFeatures();

    int m_nID;
    DockingPaneManager* m_manager;
    DockTitleBar* m_titleBar = nullptr;
    QPointer<QWidget> m_content;
    int m_options = 0;
    bool m_autoHidden = false;
    bool m_closed = false;
    bool m_shown = false;
    DockDirection m_side = DockDirection::Left;
    DockDirection m_createdAt = DockDirection::Left;
    int m_slideSize = 0;
    QSize m_initialSize;
};

class DockingPaneManager : public QObject {
    Q_OBJECT
public:
    explicit DockingPaneManager(QObject* parent = nullptr);
    ~DockingPaneManager() override;

    // Builds the pane host inside the site (the frame): what the site's layout holds (its
    // client) moves into the centre of the host, and the host takes its place. False when
    // the manager is already installed or there is no site.
    bool InstallDockingPanes(QWidget* site);
    // The site's client when it was installed without one, or a new client.
    void setClient(QWidget* client);
    QWidget* client() const;
    QWidget* site() const { return m_site; }
    // The inner window that hosts the panes (null before InstallDockingPanes).
    QMainWindow* mainWindow() const;
    QWidget* host() const;

    // A new pane docked at the edge (beside the neighbour when one is given, in the
    // neighbour's area), with the size's width when docked left or right and its height when
    // docked at the top or bottom (a rectangle left, top, right, bottom has the size
    // right - left by bottom - top). Its icon is the program's icon of its id until SetIcon
    // says otherwise. Null when the manager is not installed or the id is taken.
    DockingPane* CreatePane(int id, QSize size, DockDirection direction, DockingPane* neighbour = nullptr);
    // Puts the pane in the neighbour's tabbed container, as its last tab.
    void AttachPane(DockingPane* pane, DockingPane* neighbour);
    DockingPane* FindPane(int id) const;
    // Panes in the order they were created.
    std::vector<DockingPane*> GetPaneList() const;

    // Shows the pane where it was (a closed pane opens again, its tab comes to the front, an
    // auto-hidden pane slides out) and, by default, gives it the focus.
    void ShowPane(int id, bool setFocus = true);
    void ShowPane(DockingPane* pane, bool setFocus = true);
    // Hides the pane at its edge (auto-hide); for a pane already hidden there, slides it back in.
    void HidePane(int id);
    void HidePane(DockingPane* pane);
    void ClosePane(int id);
    void ClosePane(DockingPane* pane);
    // The pushpin: a docked pane hides at its edge, an auto-hidden one docks again.
    void ToggleAutoHide(DockingPane* pane);
    // Docks the pane as a side panel at the edge: hidden there (collapsed), sliding out with
    // the size (as CreatePane reads it). Returns the pane.
    DockingPane* DockSidePane(DockingPane* pane, DockDirection direction, QSize size);

    void SetIcon(int id, const QIcon& icon);

    // The auto-hidden pane that is slid out now, or null.
    DockingPane* slidOutPane() const;
    // Length of the slide animation (0: none); by default the style's animation time.
    void setAnimationDuration(int ms);
    int animationDuration() const;

    // The layout of the panes (places, sizes, tabs, auto-hidden and closed panes) in the
    // settings, value "DockingPaneLayout" of the section. Load leaves the layout as it is and
    // answers false when the section holds none, or one it cannot read.
    bool SaveState(const QString& section) const;
    bool LoadState(const QString& section);
    QByteArray saveState() const;
    bool restoreState(const QByteArray& state);

signals:
    // The pane is shown and has no content yet: attach it now.
    void showWindow(kit::DockingPane* pane);

private:
    friend class DockingPane;
    friend class DockHost;
    friend class AutoHideOverlay;
    friend class AutoHideSideBar;
    void paneVisibilityChanged(DockingPane* pane, bool visible);
    void ensureContent(DockingPane* pane);
    void autoHide(DockingPane* pane);
    void dock(DockingPane* pane);
    void slideOut(DockingPane* pane, bool focus);
    void slideIn(bool animate = true);
    void applyInitialSizes();
    void updateActiveCaption();
    Qt::DockWidgetArea areaOf(DockingPane* pane) const;

    QPointer<QWidget> m_site;
    QPointer<DockHost> m_host;
    std::vector<QPointer<DockingPane>> m_panes;
    int m_animationMs = -1;
    bool m_initialSizesApplied = false;
    // The host is going: panes dying with it touch nothing else.
    bool m_tearingDown = false;
};

} // namespace kit
