#pragma once
// What a printed report puts around its rows: a page header and a page footer made from format
// texts, and the margins of the page.
//
// Codes of the format texts: &d the date, &t the time, &w the window's title, &p the page
// number, &P the number of pages, && an ampersand; &b breaks the text into its left, centre and
// right parts (up to three); a line feed starts a new line. "Relatório&b&b&d\n&w" prints the
// title on the left and the date with the window's title under it on the right.

#include <QDateTime>
#include <QMargins>
#include <QRectF>
#include <QString>

class QFont;
class QPaintDevice;
class QPainter;

namespace kit {

class ReportPageHeaderFooter {
public:
    QString m_strFormatString;

    struct Texts {
        QString left;
        QString centre;
        QString right;
        bool isEmpty() const { return left.trimmed().isEmpty() && centre.trimmed().isEmpty() && right.trimmed().isEmpty(); }
    };
    // The three parts of a format for one page, codes replaced.
    static Texts FormatTexts(const QString& format, int page, int pages, const QString& title,
                             const QDateTime& now = QDateTime::currentDateTime());
    Texts FormatTexts(int page, int pages, const QString& title, const QDateTime& now = QDateTime::currentDateTime()) const
    {
        return FormatTexts(m_strFormatString, page, pages, title, now);
    }
    // Height the texts take in a band of the given width, with the painter's font (or a font on a
    // device).
    static qreal Measure(QPainter& painter, const Texts& texts, qreal width);
    static qreal Measure(const QFont& font, QPaintDevice* device, const Texts& texts, qreal width);
    // Draws the texts at the top (header) or the bottom (footer) of the rectangle and returns the
    // height used (0 for empty texts).
    static qreal Draw(QPainter& painter, const Texts& texts, const QRectF& rect, bool atTop);
};

class ReportPrintOptions {
public:
    ReportPrintOptions();

    ReportPageHeaderFooter* GetPageHeader() { return &m_header; }
    ReportPageHeaderFooter* GetPageFooter() { return &m_footer; }
    const ReportPageHeaderFooter* GetPageHeader() const { return &m_header; }
    const ReportPageHeaderFooter* GetPageFooter() const { return &m_footer; }

    // Margins from the edges of the paper, in hundredths of a millimetre.
    void SetMargins(const QMargins& margins) { m_rcMargins = margins; }
    void SetMargins(int left, int top, int right, int bottom) { m_rcMargins = QMargins(left, top, right, bottom); }
    QMargins GetMargins() const { return m_rcMargins; }

    // The part of the page that a report or a chart page may use, in the painter's device
    // pixels: the paper less the margins, kept inside what the printer can print. pageRect is
    // the printable rectangle the print run hands the view (PrintInfo::m_rectDraw); on a printer
    // the paper's edges come from its page layout.
    QRectF GetUsableRect(const QPainter& painter, const QRectF& pageRect) const;

private:
    ReportPageHeaderFooter m_header;
    ReportPageHeaderFooter m_footer;
    QMargins m_rcMargins;
};

} // namespace kit
