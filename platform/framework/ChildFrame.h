#pragma once
// An MDI child frame: a widget hosted in a QMdiSubWindow of the main frame that lays out the
// views of one document.

#include "CommandTarget.h"
#include "View.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QMdiSubWindow;

namespace fw {

class Document;
class View;
class DocTemplate;

// What a template hands to a new frame so that it can build its views.
struct CreateContext {
    Document* document = nullptr;
    DocTemplate* docTemplate = nullptr;
    std::function<View*(Document*)> newView;
};

class ChildFrame : public QWidget, public CommandTarget {
    Q_OBJECT
public:
    explicit ChildFrame(QWidget* parent = nullptr);
    ~ChildFrame() override;

    // Builds the client area; by default one view of the template filling the frame.
    // Returning false stops the frame from opening.
    virtual bool OnCreateClient(CreateContext& ctx);
    // Creates a view of the context's kind for its document.
    View* CreateView(CreateContext& ctx, QWidget* parent = nullptr);

    View* GetActiveView() const { return m_pActiveView; }
    void SetActiveView(View* view);
    Document* GetActiveDocument() const;
    // Views inside this frame, in creation order.
    std::vector<View*> views() const;

    QMdiSubWindow* subWindow() const;
    // A frame that is always shown maximised, whatever state is asked for.
    void setAlwaysMaximized(bool on) { m_bAlwaysMaximized = on; }
    bool alwaysMaximized() const { return m_bAlwaysMaximized; }

    // Shows and activates the frame in the MDI area.
    virtual void ActivateFrame();
    // Closes the frame as the user would: the document may ask to save (false when the user
    // keeps it); the last frame of a document closes the document.
    bool Close();
    // Takes the frame out of the MDI area and deletes it later; tells closed() first, once.
    void DestroyFrame();
    // Whether DestroyFrame has run (the frame is going, though not deleted yet).
    bool isClosing() const { return m_bClosing; }
    // The window that was active when this one opened: it takes over when this one closes
    // and no other window of the same document does.
    void setOpener(ChildFrame* opener) { m_pOpener = opener; }
    ChildFrame* opener() const { return m_pOpener; }
    // Caption: the document's title.
    virtual void OnUpdateFrameTitle();

    // Routing inside the frame: active view (and its document), then the frame itself.
    bool routeLocal(CommandId id, CmdPhase phase, CmdUI* ui);
    // Entry point for commands sent to this frame: the local chain, then the application.
    bool OnCmdMsg(CommandId id, CmdPhase phase, CmdUI* ui) override;

signals:
    // The frame is closing: owners that keep it drop it now, not at its later deletion.
    void closed(fw::ChildFrame* frame);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // The window that takes over when this active one closes: the window of the same document
    // used last, else the window this one was opened from, else the window used last; null when
    // this one is not active.
    ChildFrame* successor() const;

    QPointer<View> m_pActiveView;
    // The document of the first view made in this frame: what the frame serves while no view is
    // active.
    QPointer<Document> m_pDocument;
    QPointer<ChildFrame> m_pOpener;
    bool m_bAlwaysMaximized = false;
    bool m_bClosing = false;
};

// Asks the window to close once the current handler has returned (a child frame as by Close);
// while long work runs it waits for the work to end.
void postClose(QWidget* window);

} // namespace fw
