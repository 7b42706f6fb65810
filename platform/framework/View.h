#pragma once
// A view shows its document inside a child frame; commands offered to it go on to the document.

#include "CommandTarget.h"
#include "Document.h"

#include <QPointer>
#include <QWidget>

class QPainter;

namespace fw {

class Document;
class ProgressReporter;
class ChildFrame;
struct PrintInfo;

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

    // Printing. The print commands (map them to these) run: OnPreparePrinting, then with a
    // painter on the printer OnBeginPrinting, for each page OnPrepareDC and OnPrint (until the
    // last page, or OnPrepareDC clears m_bContinuePrinting), then OnEndPrinting. A preview
    // begins once, runs the page pass each time it repaints, and ends when it closes; other
    // paper or orientation chosen in it ends the run and begins one on that paper.
    void OnFilePrint();        // with the print dialog
    void OnFilePrintDirect();  // on the current printer
    void OnFilePrintPreview(); // in the preview window
    // Default: DoPreparePrinting.
    virtual bool OnPreparePrinting(PrintInfo& info);
    // Shows the print dialog unless the run is direct or a preview; false when cancelled.
    bool DoPreparePrinting(PrintInfo& info);
    virtual void OnBeginPrinting(QPainter& painter, PrintInfo& info);
    // Default: a run of unknown length stops after page 1.
    virtual void OnPrepareDC(QPainter& painter, PrintInfo* info);
    // Default: OnDraw.
    virtual void OnPrint(QPainter& painter, PrintInfo& info);
    virtual void OnDraw(QPainter& painter);
    virtual void OnEndPrinting(QPainter& painter, PrintInfo& info);

private:
    void runPrint(PrintInfo& info);
    // The whole run as a job; false when the user stopped it.
    bool printPages(QPainter& painter, PrintInfo& info);
    void beginRun(QPainter& painter, PrintInfo& info);
    // Every page of the run; with a job, each page is told to it and its "Cancelar" ends the
    // pass after the page under way (false).
    bool printPagePass(QPainter& painter, PrintInfo& info, ProgressReporter* job = nullptr);

    friend class Document;
    QPointer<Document> m_pDocument;
};

} // namespace fw
