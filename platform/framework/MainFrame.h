#pragma once
// The MDI main frame: a QMainWindow whose central widget is the MDI area.

#include "CommandTarget.h"

#include <QMainWindow>

class QMdiArea;
class QMdiSubWindow;

namespace fw {

class ChildFrame;

class MainFrame : public QMainWindow, public CommandTarget {
    Q_OBJECT
public:
    explicit MainFrame(QWidget* parent = nullptr);
    ~MainFrame() override;

    QMdiArea* mdiArea() const { return m_mdiArea; }
    ChildFrame* MDIGetActive() const;
    std::vector<ChildFrame*> childFrames() const;
    // Hosts the frame in a new sub-window (hidden until the frame is activated).
    QMdiSubWindow* addChildFrame(ChildFrame* frame);

    // Caption: the application title, then the active document's title.
    virtual void OnUpdateFrameTitle();

    // The frame's own commands: another window on the active document (ID_WINDOW_NEW), the
    // minimised windows lined up along the bottom of the MDI area (ID_WINDOW_ARRANGE), the
    // status bar shown or hidden (ID_VIEW_STATUS_BAR), and help: the help index
    // (ID_HELP_FINDER, ID_HELP, ID_DEFAULT_HELP) and the "What's this?" pointer
    // (ID_CONTEXT_HELP).
    void OnWindowNew();
    void MDIIconArrange();
    void OnViewStatusBar();

    // Active child frame's chain, then the main frame, then the application.
    bool OnCmdMsg(CommandId id, CmdPhase phase, CmdUI* ui) override;

protected:
    // Asks to save modified documents, closes them all and ends the event loop.
    void closeEvent(QCloseEvent* event) override;

private:
    QMdiArea* m_mdiArea;
};

} // namespace fw
