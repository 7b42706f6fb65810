// A 300-page report (numbered headings, paragraphs, tables, one picture every ten pages):
//  - RTF write + read against QTextDocument's HTML write + read of the same document;
//  - paginating and painting every page into a PDF through the editor, against
//    QTextDocument::print of the same document into a PDF.
//   QT_QPA_PLATFORM=offscreen bench_rtf [pages=300]
// Prints the median of three runs of each and their ratio (ours / Qt's).

#include "richtext/Composer.h"
#include "richtext/Editor.h"
#include "richtext/RtfReader.h"
#include "richtext/RtfWriter.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTextDocument>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Fills the one document that both sides of each comparison start from. Each turn of the loop
// writes a heading, six paragraphs, a table of eight rows and a page break, so the size grows in
// step with the pages asked for.
void compose(QTextDocument& doc, int pages)
{
    rtf::PageSetup page;
    page.header = QStringLiteral("Vantro Home - Modelagem de Dados");
    rtf::setPageSetup(doc, page);
    rtf::Composer c(doc);
    QImage chart(500, 300, QImage::Format_RGB32);
    chart.fill(Qt::white);
    // The painter is a temporary that ends with this statement, so the picture is no longer being
    // painted on when it is inserted later.
    QPainter(&chart).drawLine(0, 300, 500, 0);
    QTextCharFormat cellFont;
    cellFont.setFontFamilies(QStringList {QStringLiteral("Calibri")});
    cellFont.setFontPointSize(10);
    for (int p = 0; p < pages; ++p) {
        c.setFont(QStringLiteral("Calibri"), 12, true);
        c.setIndents(720, 720, -720);
        c.heading(QStringLiteral("Seção %1 do relatório:").arg(p + 1));
        c.setFont(QStringLiteral("Calibri"), 10);
        // Clears the hanging indent set for the heading, so the paragraphs start at the margin.
        c.setIndents(0, 0, 0);
        for (int i = 0; i < 6; ++i)
            c.write(QStringLiteral("Parágrafo %1 com texto corrido de avaliação: o imóvel avaliando situa-se em região de "
                                   "ocupação consolidada, com infraestrutura completa e padrão construtivo normal.\n")
                        .arg(i));
        QList<rtf::TableRow> rows;
        // The figures vary by row: r = 3 gives "Variável 3" and "39,21". The three widths are the
        // same in every row, which keeps the columns aligned.
        for (int r = 0; r < 8; ++r)
            rows.append({rtf::TableCell {QStringLiteral("Variável %1").arg(r), 2880},
                         rtf::TableCell {QStringLiteral("%1,%2").arg(r * 13).arg(r * 7 % 100), 1440, Qt::AlignRight},
                         rtf::TableCell {QStringLiteral("ln(x)"), 1440, Qt::AlignHCenter}});
        c.table(rows, cellFont, 1);
        // True on the 10th, 20th and later tenth turns, so 300 pages hold 30 pictures and a run of
        // fewer than ten has none.
        if (p % 10 == 9)
            c.picture(chart, 7500, 4500);
        c.pageBreak();
    }
}

// Runs the work three times and returns the middle time in milliseconds: 12, 10 and 30 give 12, so
// a single slow run does not count. The work must be repeatable, since nothing is reset between
// runs.
double medianMs(const std::function<void()>& work)
{
    std::vector<double> t;
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        t.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(t.begin(), t.end());
    return t[1];
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // atoi gives 0 for text that is not a number, and the floor of 1 turns that, or a negative
    // count, into a one-page document.
    const int pages = argc > 1 ? std::max(1, atoi(argv[1])) : 300;
    QTextDocument doc;
    compose(doc, pages);

    // Declared outside the timed work because the last run's bytes are used again, for the printed
    // size and to load the editor.
    QByteArray rtfBytes;
    const double ours = medianMs([&] {
        rtfBytes = rtf::write(doc);
        QTextDocument back;
        rtf::read(rtfBytes, back);
    });
    QString html;
    const double qt = medianMs([&] {
        html = doc.toHtml();
        QTextDocument back;
        back.setHtml(html);
    });
    std::printf("RTF write+read: %.1f ms (%lld bytes); HTML write+read: %.1f ms (%lld bytes); ratio %.2f\n", ours,
                static_cast<long long>(rtfBytes.size()), qt, static_cast<long long>(html.toUtf8().size()), ours / qt);

    QTemporaryDir dir;
    rtf::Editor editor;
    // The editor shows the document as it came back from RTF, while the print below uses the
    // original doc.
    editor.loadRtf(rtfBytes);
    const int count = editor.pageCount();
    const double paint = medianMs([&] {
        // Marking the whole text as changed makes the layout be worked out again in each run;
        // without it, later runs could reuse the first one's pages and time the painting alone.
        editor.document()->markContentsDirty(0, editor.document()->characterCount());
        QPdfWriter pdf(dir.filePath(QStringLiteral("ours.pdf")));
        pdf.setPageSize(QPageSize(QPageSize::A4));
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter p(&pdf);
        // The target is the full sheet in the writer's own pixels, moved to the origin. It is
        // computed after the page size and margins are set, since it depends on them.
        const QRectF sheet(QPointF(0, 0), pdf.pageLayout().fullRectPixels(pdf.resolution()).size());
        // Pages count from 0 here, and the writer already has its first page open, so a new one is
        // asked for from index 1 on.
        for (int i = 0; i < editor.pageCount(); ++i) {
            if (i)
                pdf.newPage();
            editor.drawPage(p, i, sheet);
        }
    });
    const double print = medianMs([&] {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath(QStringLiteral("qt.pdf")));
        printer.setPageSize(QPageSize(QPageSize::A4));
        doc.print(&printer);
    });
    // The page count printed is the one the editor laid out, not the number asked for on the
    // command line; a ratio above 1 means the editor took longer than Qt.
    std::printf("Paginate+paint %d pages to PDF: %.1f ms; QTextDocument::print: %.1f ms; ratio %.2f\n", count, paint, print,
                paint / print);
    return 0;
}
