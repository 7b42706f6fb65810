#pragma once
// A view that shows one report control and prints it: the rows in the order shown, the shown
// columns each whole as the table print lays them out (TablePrint: the first column, when
// narrow, starts every page across again), the column captions at the top of every page, and
// the page header and footer of its print options.
//
// The view maps the print commands (print, direct print, preview, page set-up) and copy to
// itself. A view that prints more pages after the report (charts, say) adds them in
// OnBeginPrinting, after the base has counted the report's pages:
//
//   void OnBeginPrinting(QPainter& p, fw::PrintInfo& info) override
//   {
//       kit::ReportView::OnBeginPrinting(p, info);
//       info.SetMaxPage(GetReportPageCount() + m_nChartPages);
//   }
//   void OnPrint(QPainter& p, fw::PrintInfo& info) override
//   {
//       if (info.m_nCurPage <= GetReportPageCount()) { kit::ReportView::OnPrint(p, info); return; }
//       const QRectF content = PrintPageHeaderFooter(p, info, GetPrintArea(p, info));
//       ... draw the chart into content ...
//   }

#include "framework/View.h"

#include <QRectF>

#include <memory>

namespace kit {

class ReportControl;
class ReportPrintOptions;

class ReportView : public fw::View {
    Q_OBJECT
public:
    explicit ReportView(fw::Document* doc, QWidget* parent = nullptr);
    ~ReportView() override;

    ReportControl& GetReportCtrl() const { return *m_pControl; }
    // Makes the control the view's list: the view owns it, lays it out and prints it. The control
    // the view made for itself goes.
    void SetReportCtrl(ReportControl* control);
    ReportPrintOptions* GetPrintOptions() const { return m_options.get(); }

    // The page set-up of the report (header, footer, margins, paper).
    void OnFilePageSetup();

    bool OnPreparePrinting(fw::PrintInfo& info) override;
    // Counts the report's pages and makes that the last page of the run.
    void OnBeginPrinting(QPainter& painter, fw::PrintInfo& info) override;
    // Prints the report page info.m_nCurPage (pages after the report's are left to derived views).
    void OnPrint(QPainter& painter, fw::PrintInfo& info) override;
    void OnEndPrinting(QPainter& painter, fw::PrintInfo& info) override;

    // Pages the report takes in the current run.
    int GetReportPageCount() const;
    // The part of the page the print options leave for the contents, in the painter's pixels.
    QRectF GetPrintArea(const QPainter& painter, const fw::PrintInfo& info) const;
    // Prints the page header and footer of the current page into the area and returns what is
    // left between them.
    QRectF PrintPageHeaderFooter(QPainter& painter, const fw::PrintInfo& info, const QRectF& area) const;
    // The text of the &w code: the title of the view's frame.
    virtual QString GetPrintTitle() const;
    // Pages a derived view prints after the report's, offered with them in the print dialog.
    virtual int GetPagesAfterReport() const { return 0; }

private:
    struct PrintLayout;
    void computeLayout(QPaintDevice* device, const QRectF& area);
    // The rows a print of the report holds, its footer rows among them.
    int printedRows() const;
    void printReportPage(QPainter& painter, const fw::PrintInfo& info);
    QFont printFont() const;

    std::unique_ptr<ReportPrintOptions> m_options;
    ReportControl* m_pControl = nullptr;
    std::unique_ptr<PrintLayout> m_layout;
};

} // namespace kit
