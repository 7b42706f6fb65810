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

    // Active child frame's chain, then the main frame, then the application.
    bool OnCmdMsg(CommandId id, CmdPhase phase, CmdUI* ui) override;

protected:
    // Asks to save modified documents, closes them all and ends the event loop.
    void closeEvent(QCloseEvent* event) override;

private:
    QMdiArea* m_mdiArea;
};

} // namespace fw
