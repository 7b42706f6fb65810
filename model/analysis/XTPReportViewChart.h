#pragma once
// The base of the modelling views that show a report list together with charts (residuals,
// Cook's distance, equations, adherence, correlations, the projection chart). Printed or
// previewed, the report's pages come first, then one page per chart: the model's page header
// and footer, a bold centred title and the chart in the middle two thirds of the width.
//
// A derived view sets m_nChartPages in its initial update (before calling this base's) and
// answers GetChartPage with the chart of each chart page; a view with one chart for several
// pages switches the chart's content there.

#include "widgets/ReportView.h"

#include <QString>

#include <cstdint>

class CPlotvia;

class CXTPReportViewChart : public kit::ReportView {
    Q_OBJECT
public:
    explicit CXTPReportViewChart(fw::Document* doc, QWidget* parent = nullptr);
    ~CXTPReportViewChart() override;

    // The plain update, then the model's page header, footer and margins (millimetres) into
    // the print options.
    void OnInitialUpdate() override;

    void OnBeginPrinting(QPainter& painter, fw::PrintInfo& info) override;
    // Chart pages and screen painting get the plain preparation; report pages the report's.
    void OnPrepareDC(QPainter& painter, fw::PrintInfo* info) override;
    // Report pages print the report; pages after them print GetChartPage's chart.
    void OnPrint(QPainter& painter, fw::PrintInfo& info) override;

    // Prints one chart page; nothing without print information or a chart.
    virtual void PrintChartPage(QPainter& painter, fw::PrintInfo* info, CPlotvia* chart, QString title);
    // The chart of chart page `page` (1 = the first after the report) and its two texts; the
    // second is not printed. The base leaves them as they are.
    virtual void GetChartPage(int page, CPlotvia*& chart, QString& title, QString& subTitle);

    // The chart pages, offered in the print dialog after the report's.
    int GetPagesAfterReport() const override { return m_nChartPages; }

    std::uint32_t GetReportPages() const { return m_nReportPages; }
    std::uint16_t GetChartPages() const { return m_nChartPages; }
    // Where the last chart page put its chart and its title, in the painter's coordinates.
    QRect GetLastChartRect() const { return m_rcLastChart; }
    QRect GetLastTitleRect() const { return m_rcLastTitle; }

protected:
    std::uint32_t m_nReportPages = 0; // pages above this are chart pages
    std::uint16_t m_nChartPages = 0;
    CPlotvia* m_pChart = nullptr;     // not owned
    QString m_strTitle;
    QString m_strSubTitle;
    bool m_bPreviewPage = false;

private:
    QRect m_rcLastChart;
    QRect m_rcLastTitle;
};
