#pragma once
// The state of one print or preview run, handed to a view's print steps.

#include <QRectF>

class QPrinter;

namespace fw {

struct PrintInfo {
    static constexpr int kUnknownMaxPage = 0xFFFF;

    QPrinter* m_pPrinter = nullptr;
    bool m_bPreview = false;
    bool m_bDirect = false;          // no print dialog: the current printer as it is
    bool m_bContinuePrinting = true; // cleared by OnPrepareDC to end a run of unknown length
    int m_nCurPage = 1;              // counted from 1
    QRectF m_rectDraw;               // the printable page, in device pixels

    void SetMinPage(int page) { m_nMinPage = page; }
    void SetMaxPage(int page) { m_nMaxPage = page; }
    int GetMinPage() const { return m_nMinPage; }
    int GetMaxPage() const { return m_nMaxPage; }
    // The pages chosen in the print dialog, within the document's pages.
    int GetFromPage() const { return m_nFromPage > 0 ? m_nFromPage : m_nMinPage; }
    int GetToPage() const { return m_nToPage > 0 ? m_nToPage : m_nMaxPage; }
    void SetPageRange(int from, int to)
    {
        m_nFromPage = from;
        m_nToPage = to;
    }

private:
    int m_nMinPage = 1;
    int m_nMaxPage = kUnknownMaxPage;
    int m_nFromPage = 0;
    int m_nToPage = 0;
};

} // namespace fw
