#pragma once
// A view shows its document inside a child frame; commands offered to it go on to the document.

#include "CommandTarget.h"
#include "Document.h"

#include <QPointer>
#include <QWidget>

namespace fw {

class Document;
class ChildFrame;

class View : public QWidget, public CommandTarget {
    Q_OBJECT
public:
    explicit View(Document* doc, QWidget* parent = nullptr);
    ~View() override;

    Document* GetDocument() const { return m_pDocument; }
    ChildFrame* GetParentFrame() const;

    // First update after the frame is built; by default an update with hint 0.
    virtual void OnInitialUpdate();
    virtual void OnUpdate(View* sender, qint64 hint, QObject* hintObject);
    virtual void OnActivateView(bool activate, View* activated, View* deactivated);

    bool OnCmdMsg(CommandId id, CmdPhase phase, CmdUI* ui) override;

private:
    friend class Document;
    QPointer<Document> m_pDocument;
};

} // namespace fw
