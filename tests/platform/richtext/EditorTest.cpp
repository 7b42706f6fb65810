#include "SampleDocument.h"

#include "richtext/Editor.h"
#include "richtext/EditorCommands.h"
#include "richtext/RtfWriter.h"
#include "framework/Dialog.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include "support/Screenshot.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextList>
#include <QTextTable>

using namespace richtexttest;

namespace {

QByteArray fixture(const char* name)
{
    QFile f(QStringLiteral(QUORAL_FIXTURES_DIR "/richtext/") + QLatin1String(name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

int pdfPages(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    const QByteArray pdf = f.readAll();
    return int(pdf.count("/Type /Page\n") + pdf.count("/Type /Page ") + pdf.count("/Type /Page>") + pdf.count("/Type /Page/"));
}

int printToPdf(rtf::Editor& e, const QString& path)
{
    QPdfWriter pdf(path);
    pdf.setPageSize(QPageSize(QPageSize::A4));
    pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
    pdf.setResolution(300);
    QPainter p(&pdf);
    const int n = e.pageCount();
    for (int i = 0; i < n; ++i) {
        if (i)
            pdf.newPage();
        e.drawPage(p, i, QRectF(QPointF(0, 0), pdf.pageLayout().fullRectPixels(300).size()));
    }
    p.end();
    return n;
}

} // namespace

TEST(RichTextEditor, EditorStateDrivesAvailabilityAndOnState)
{
    rtf::Editor e;
    e.resize(900, 700);
    e.setPlainText(QStringLiteral("primeira linha\nsegunda linha"));
    e.moveCursor(QTextCursor::Start);

    // Nothing selected: clipboard commands that need a selection are off.
    EXPECT_FALSE(e.isCommandAvailable(rtf::CmdCut));
    EXPECT_FALSE(e.isCommandAvailable(rtf::CmdCopy));
    EXPECT_FALSE(e.isCommandAvailable(rtf::CmdSearchForward));
    EXPECT_TRUE(e.isCommandAvailable(rtf::CmdJoinLine));
    EXPECT_FALSE(e.isCommandAvailable(rtf::CmdIndentRight));
    for (int unavailable : std::initializer_list<int> {rtf::CmdOleObject, rtf::CmdDrawingObject, rtf::CmdFrame, rtf::CmdSectionBreak, rtf::CmdColumnBreak,
                            rtf::CmdHiddenText, rtf::CmdProtect, rtf::CmdHelp, rtf::CmdPageBorder, 821, 0}) {
        EXPECT_FALSE(e.isCommandAvailable(unavailable)) << unavailable;
        EXPECT_FALSE(e.executeCommand(unavailable)) << unavailable;
    }

    // Formats toggle and report their state; undo takes them back.
    e.executeCommand(rtf::CmdSelectAll);
    EXPECT_TRUE(e.isCommandAvailable(rtf::CmdCopy));
    for (int cmd : std::initializer_list<int> {rtf::CmdBold, rtf::CmdItalic, rtf::CmdUnderline, rtf::CmdStrike, rtf::CmdSuperscript,
                    rtf::CmdDoubleUnderline, rtf::CmdCenter, rtf::CmdDoubleSpace, rtf::CmdHangingIndent}) {
        EXPECT_FALSE(e.isCommandOn(cmd)) << cmd;
        EXPECT_TRUE(e.executeCommand(cmd)) << cmd;
        EXPECT_TRUE(e.isCommandOn(cmd)) << cmd;
    }
    EXPECT_FALSE(e.isCommandOn(rtf::CmdUnderline)); // the double underline replaced it
    EXPECT_FALSE(e.isCommandOn(rtf::CmdLeftJustify));
    EXPECT_TRUE(e.isCommandAvailable(rtf::CmdIndentRight)); // the hanging indent moved the margin
    EXPECT_TRUE(e.executeCommand(rtf::CmdBold));
    EXPECT_FALSE(e.isCommandOn(rtf::CmdBold));
    EXPECT_TRUE(e.isCommandAvailable(rtf::CmdUndo));
    e.executeCommand(rtf::CmdUndo);
    EXPECT_TRUE(e.isCommandOn(rtf::CmdBold));
    EXPECT_TRUE(e.isCommandAvailable(rtf::CmdRedo));

    // Bullets, tables, cells.
    e.moveCursor(QTextCursor::End);
    EXPECT_FALSE(e.isCommandOn(rtf::CmdBullets));
    e.executeCommand(rtf::CmdBullets);
    EXPECT_TRUE(e.isCommandOn(rtf::CmdBullets));
    e.executeCommand(rtf::CmdBullets);
    EXPECT_FALSE(e.isCommandOn(rtf::CmdBullets));
    EXPECT_FALSE(e.textCursor().currentList());
    EXPECT_FALSE(e.isCommandAvailable(rtf::CmdInsertTableRow));
    EXPECT_FALSE(e.isCommandOn(rtf::CmdInsertTable));
    e.insertTable(3, 4);
    QTextTable* t = e.textCursor().currentTable();
    ASSERT_TRUE(t);
    EXPECT_EQ(t->rows(), 3);
    EXPECT_EQ(t->columns(), 4);
    EXPECT_TRUE(e.isCommandOn(rtf::CmdInsertTable));
    EXPECT_FALSE(e.isCommandAvailable(rtf::CmdInsertTable)); // no table inside a table
    EXPECT_FALSE(e.isCommandAvailable(rtf::CmdPageBreak));
    EXPECT_TRUE(e.isCommandOn(rtf::CmdCellBorder));
    e.executeCommand(rtf::CmdCellBorder);
    EXPECT_FALSE(e.isCommandOn(rtf::CmdCellBorder));
    e.executeCommand(rtf::CmdCellShading);
    EXPECT_TRUE(e.isCommandOn(rtf::CmdCellShading));
    e.executeCommand(rtf::CmdInsertTableRow);
    e.executeCommand(rtf::CmdInsertTableColumn);
    EXPECT_EQ(t->rows(), 4);
    EXPECT_EQ(t->columns(), 5);
    EXPECT_FALSE(e.isCommandAvailable(rtf::CmdMergeCells));
    QTextCursor span = t->cellAt(1, 1).firstCursorPosition();
    span.setPosition(t->cellAt(2, 2).firstCursorPosition().position(), QTextCursor::KeepAnchor);
    e.setTextCursor(span);
    ASSERT_TRUE(e.isCommandAvailable(rtf::CmdMergeCells));
    e.executeCommand(rtf::CmdMergeCells);
    EXPECT_EQ(t->cellAt(1, 1).rowSpan(), 2);
    EXPECT_EQ(t->cellAt(1, 1).columnSpan(), 2);

    // Page mode toggles; paragraph marks too, without counting as an edit.
    EXPECT_TRUE(e.isCommandOn(rtf::CmdPageMode));
    e.executeCommand(rtf::CmdPageMode);
    EXPECT_FALSE(e.isPageMode());
    e.document()->setModified(false);
    e.executeCommand(rtf::CmdParagraphMarker);
    EXPECT_TRUE(e.isCommandOn(rtf::CmdParagraphMarker));
    EXPECT_FALSE(e.document()->isModified());

    // Read-only text: editing commands go grey, moving and copying stay.
    e.setReadOnly(true);
    EXPECT_FALSE(e.isCommandAvailable(rtf::CmdBold));
    EXPECT_FALSE(e.isCommandAvailable(rtf::CmdPaste));
    EXPECT_FALSE(e.isCommandAvailable(rtf::CmdUndo));
    EXPECT_TRUE(e.isCommandAvailable(rtf::CmdEndOfFile));
    EXPECT_TRUE(e.isCommandAvailable(rtf::CmdSelectAll));
}

TEST(RichTextEditor, FormatsAppliedFromTheRibbonAndFindReplace)
{
    rtf::Editor e;
    e.setPlainText(QStringLiteral("valor unitário e valor total"));
    e.moveCursor(QTextCursor::Start);
    e.moveCursor(QTextCursor::NextWord, QTextCursor::KeepAnchor);
    e.setFontFamily(QStringLiteral("Arial"));
    e.setFontSizeTwips(240);
    e.setTextColor(QColor(255, 0, 0));
    e.setHighlightColor(QColor(255, 255, 0));
    EXPECT_EQ(e.currentFontFamily(), QStringLiteral("Arial"));
    EXPECT_EQ(e.currentFontSizeTwips(), 240);
    EXPECT_EQ(e.currentTextColor(), QColor(255, 0, 0));
    EXPECT_EQ(e.currentHighlightColor(), QColor(255, 255, 0));
    e.setHighlightColor(QColor()); // no highlight clears it
    EXPECT_FALSE(e.currentHighlightColor().isValid());
    EXPECT_EQ(e.currentTextColor(), QColor(255, 0, 0));
    e.setFontSizeTwips(0);
    EXPECT_EQ(e.currentFontSizeTwips(), 240);

    e.moveCursor(QTextCursor::Start);
    EXPECT_TRUE(e.findText(QStringLiteral("VALOR")));
    EXPECT_EQ(e.textCursor().selectionStart(), 0);
    EXPECT_TRUE(e.isCommandAvailable(rtf::CmdSearchForward));
    e.executeCommand(rtf::CmdSearchForward);
    EXPECT_EQ(e.textCursor().selectionStart(), 17);
    e.executeCommand(rtf::CmdSearchForward); // wraps
    EXPECT_EQ(e.textCursor().selectionStart(), 0);
    EXPECT_FALSE(e.findText(QStringLiteral("inexistente")));
    EXPECT_EQ(e.replaceAll(QStringLiteral("valor"), QStringLiteral("preço"), QTextDocument::FindCaseSensitively), 2);
    EXPECT_EQ(e.toPlainText(), QStringLiteral("preço unitário e preço total"));
    e.undo();
    EXPECT_EQ(e.toPlainText(), QStringLiteral("valor unitário e valor total")); // one undo step

    // The replace dialog, driven by the keyboard alone.
    fw::ModalDialogHook hook([](QDialog* d) {
        ASSERT_EQ(d->objectName(), QStringLiteral("rtfReplaceDialog"));
        auto* what = d->findChild<QLineEdit*>(QStringLiteral("findWhat"));
        auto* with = d->findChild<QLineEdit*>(QStringLiteral("replaceWith"));
        QWidget* next = what->nextInFocusChain();
        while (next && !(next->focusPolicy() & Qt::TabFocus))
            next = next->nextInFocusChain();
        EXPECT_EQ(next, with); // Tab goes from one field to the next
        what->clear();
        QTest::keyClicks(what, QStringLiteral("total"));
        QTest::keyClicks(with, QStringLiteral("parcial"));
        d->findChild<QPushButton*>(QStringLiteral("replaceAll"))->click();
        QTest::keyClick(d, Qt::Key_Escape);
    });
    e.executeCommand(rtf::CmdReplace);
    EXPECT_EQ(e.toPlainText(), QStringLiteral("valor unitário e valor parcial"));
}

// The paragraph dialog shows the caret's paragraph and applies what the user changed to every
// paragraph the selection touches; what the user left alone keeps each paragraph's own value.
// Cancel changes nothing, and a read-only text offers no dialog.
TEST(RichTextEditor, ParagraphDialogAppliesOnlyWhatChanged)
{
    rtf::Editor e;
    e.resize(900, 700);
    e.setPlainText(QStringLiteral("primeiro\nsegundo\nterceiro"));
    QTextCursor c(e.document());
    QTextBlockFormat f;
    f.setLeftMargin(96 / 2.54); // 1 cm
    f.setAlignment(Qt::AlignRight);
    c.setBlockFormat(f);
    c.movePosition(QTextCursor::NextBlock);
    f.setLeftMargin(2 * 96 / 2.54);
    f.setAlignment(Qt::AlignLeft);
    c.setBlockFormat(f);
    // The first two paragraphs selected from the second backwards: the caret is in the first.
    QTextCursor sel(e.document());
    sel.setPosition(e.document()->firstBlock().next().position() + 3);
    sel.setPosition(0, QTextCursor::KeepAnchor);
    e.setTextCursor(sel);

    auto run = [&e](const std::function<void(QDialog*)>& drive) {
        fw::ModalDialogHook hook([&drive](QDialog* d) {
            ASSERT_EQ(d->objectName(), QStringLiteral("rtfParagraphDialog"));
            drive(d);
        });
        EXPECT_TRUE(e.executeCommand(rtf::CmdParagraphDialog));
        EXPECT_EQ(hook.count(), 1);
    };
    run([](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Parágrafo"));
        EXPECT_NEAR(d->findChild<QDoubleSpinBox*>(QStringLiteral("recuoEsquerdo"))->value(), 1.0, 0.01);
        EXPECT_EQ(d->findChild<QComboBox*>(QStringLiteral("alinhamento"))->currentIndex(), 2);
        EXPECT_EQ(d->findChild<QDoubleSpinBox*>(QStringLiteral("recuoEsquerdo"))->locale().decimalPoint(), u',');
        d->findChild<QComboBox*>(QStringLiteral("alinhamento"))->setCurrentIndex(1);
        d->findChild<QComboBox*>(QStringLiteral("especial"))->setCurrentIndex(2);
        d->findChild<QDoubleSpinBox*>(QStringLiteral("por"))->setValue(0.5);
        d->findChild<QDoubleSpinBox*>(QStringLiteral("depois"))->setValue(6);
        d->findChild<QComboBox*>(QStringLiteral("entreLinhas"))->setCurrentIndex(1);
        quoraltest::screenshot(d, QStringLiteral("richtext_paragraph_dialog"));
        d->accept();
    });
    const QTextBlock first = e.document()->firstBlock();
    for (const QTextBlock& b : {first, first.next()}) {
        const QTextBlockFormat bf = b.blockFormat();
        EXPECT_EQ(bf.alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
        EXPECT_NEAR(bf.textIndent(), -0.5 * 96 / 2.54, 0.01);
        EXPECT_NEAR(bf.bottomMargin(), 6 * 96 / 72.0, 0.01);
        EXPECT_EQ(bf.lineHeightType(), QTextBlockFormat::ProportionalHeight);
        EXPECT_EQ(bf.lineHeight(), 150);
    }
    // The left indents were not touched: each paragraph keeps its own.
    EXPECT_NEAR(first.blockFormat().leftMargin(), 96 / 2.54, 0.01);
    EXPECT_NEAR(first.next().blockFormat().leftMargin(), 2 * 96 / 2.54, 0.01);
    EXPECT_EQ(first.next().next().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);

    const QByteArray before = rtf::write(*e.document());
    run([](QDialog* d) {
        d->findChild<QComboBox*>(QStringLiteral("alinhamento"))->setCurrentIndex(3);
        d->reject();
    });
    EXPECT_EQ(rtf::write(*e.document()), before);

    e.setReadOnly(true);
    EXPECT_FALSE(e.isCommandAvailable(rtf::CmdParagraphDialog));
}

TEST(RichTextEditor, ChangesMarkModifiedLoadingDoesNot)
{
    rtf::Editor e;
    e.show();
    ASSERT_EQ(e.loadRtf(fixture("accents.rtf")), rtf::ReadStatus::Ok);
    EXPECT_FALSE(e.document()->isModified());
    EXPECT_FALSE(e.isCommandAvailable(rtf::CmdUndo)); // loading is not an undo step
    e.setFocus();
    QTest::keyClicks(e.viewport(), QStringLiteral("x"));
    QTest::keyClicks(&e, QStringLiteral("y"));
    EXPECT_TRUE(e.document()->isModified());

    // A file that cannot be read keeps the text and the flag.
    const QString before = e.toPlainText();
    EXPECT_EQ(e.loadRtf(QByteArrayView("{\\rtf1 cortado")), rtf::ReadStatus::Truncated);
    EXPECT_EQ(e.toPlainText(), before);
    EXPECT_TRUE(e.document()->isModified());

    e.newText();
    EXPECT_TRUE(e.toPlainText().isEmpty());
    EXPECT_FALSE(e.document()->isModified());
}

TEST(RichTextEditor, PagesHeaderAndPdfPrinting)
{
    QTemporaryDir dir;
    rtf::Editor e;
    e.resize(1000, 800);
    ASSERT_EQ(e.loadRtf(fixture("header.rtf")), rtf::ReadStatus::Ok);
    EXPECT_EQ(e.pageCount(), 3); // two breaks: three pages
    const QString pdf = dir.filePath(QStringLiteral("paginas.pdf"));
    EXPECT_EQ(printToPdf(e, pdf), 3);
    EXPECT_EQ(pdfPages(pdf), 3);

    // Flow mode prints the same pages from a paged copy.
    e.setPageMode(false);
    EXPECT_EQ(e.pageCount(), 3);
    const QString flow = dir.filePath(QStringLiteral("fluxo.pdf"));
    printToPdf(e, flow);
    EXPECT_EQ(pdfPages(flow), 3);
    e.setPageMode(true);

    // A long text runs over several pages; zoom changes the picture, not the pagination.
    QTextCursor c(e.document());
    c.movePosition(QTextCursor::End);
    for (int i = 0; i < 200; ++i)
        c.insertText(QStringLiteral("Linha %1 de um texto longo que enche as páginas do relatório.\n").arg(i));
    const int pages = e.pageCount();
    EXPECT_GT(pages, 5);
    e.setZoom(200);
    EXPECT_EQ(e.pageCount(), pages);
    EXPECT_EQ(e.zoom(), 200);
    e.setZoom(1000);
    EXPECT_EQ(e.zoom(), 400);
    e.setZoom(100);

    // What is drawn: the header text lands in the top margin of page 2.
    QImage sheet(QSize(595, 842), QImage::Format_RGB32);
    sheet.fill(Qt::white);
    {
        QPainter p(&sheet);
        e.drawPage(p, 1, QRectF(0, 0, 595, 842));
    }
    int dark = 0;
    const int marginTop = int(850 / 15.0 * 595 / (12240 / 15.0));
    for (int y = 0; y < marginTop; ++y)
        for (int x = 0; x < 595; ++x)
            dark += qGray(sheet.pixel(x, y)) < 128;
    EXPECT_GT(dark, 20);
}

// A page printed on a sheet of other proportions (A4 on Carta or Ofício, either way turned)
// is drawn whole: its footer, at the page's foot, lands inside the sheet.
TEST(RichTextEditor, APagePrintsWholeOnAnyPaper)
{
    rtf::Editor e;
    e.resize(1000, 800);
    e.setPlainText(QStringLiteral("Texto"));
    rtf::PageSetup setup = e.pageSetup();
    setup.footer = QStringLiteral("Rodapé &p");
    e.setPageSetup(setup);
    const QSizeF sheets[] = {{612, 792}, {792, 612}, {612, 1008}, {1008, 612}, {420, 595}};
    for (const QSizeF& size : sheets) {
        SCOPED_TRACE(size.width());
        SCOPED_TRACE(size.height());
        // Room below the sheet shows what would fall off it.
        QImage canvas(QSize(int(size.width()) + 200, int(size.height()) + 200), QImage::Format_RGB32);
        canvas.fill(Qt::white);
        {
            QPainter p(&canvas);
            e.drawPage(p, 0, QRectF(QPointF(0, 0), size));
        }
        int inside = 0, outside = 0;
        for (int y = 0; y < canvas.height(); ++y)
            for (int x = 0; x < canvas.width(); ++x)
                if (qGray(canvas.pixel(x, y)) < 128)
                    ++(x < size.width() && y < size.height() ? inside : outside);
        EXPECT_GT(inside, 20);
        EXPECT_EQ(outside, 0);
    }
}

TEST(RichTextEditor, Screenshot)
{
    rtf::Editor e;
    QTextDocument sample;
    fillSample(sample);
    ASSERT_EQ(e.loadRtf(rtf::write(sample)), rtf::ReadStatus::Ok);
    e.resize(1000, 740);
    e.show();
    quoraltest::screenshot(&e, QStringLiteral("richtext_editor"));
    e.setZoom(75);
    quoraltest::screenshot(&e, QStringLiteral("richtext_editor_zoom75"));
}

// A landscape section that starts with a table, between two portrait ones, and a text that starts
// with one: the table starts its section, prints on a landscape page laid out at that page's
// width (its right-hand cell drawn, not cut at the portrait width), and is written back as its
// section's start, so a second reading gives the same pages.
TEST(RichTextEditor, ALandscapeSectionStartingWithAWideTablePrintsItWhole)
{
    const QByteArray table = "\\trowd\\trgaph100\\cellx7000\\clbrdrr\\brdrs\\brdrw30\\cellx14000"
                             "\\pard\\intbl\\ql Inicio\\cell\\pard\\intbl\\qr Fim da tabela larga\\cell\\row\n";
    const QByteArray head = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\paperw11906\\paperh16838"
                            "\\margl1134\\margr1134\\margt1134\\margb1134\n";
    const QPageLayout::Orientation P = QPageLayout::Portrait, L = QPageLayout::Landscape;
    const struct {
        const char* name;
        QByteArray rtf;
        std::vector<QPageLayout::Orientation> pages;
        int landscapePage; // the page holding the table
    } cases[] = {
        {"between portrait sections",
         head + "\\sectd\\pard Retrato\\sect\n\\sectd\\lndscpsxn\\pgwsxn16838\\pghsxn11906\n" + table
             + "\\sect\\sectd\\pard Retrato de novo\\par}",
         {P, L, P}, 1},
        {"the text starts with it",
         head + "\\sectd\\lndscpsxn\\pgwsxn16838\\pghsxn11906\n" + table + "\\pard Depois\\par}", {L}, 0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        rtf::Editor e;
        e.resize(1000, 800);
        ASSERT_EQ(e.loadRtf(k.rtf), rtf::ReadStatus::Ok);
        QByteArray written;
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round);
            ASSERT_EQ(e.pageCount(), int(k.pages.size()));
            for (int p = 0; p < e.pageCount(); ++p)
                EXPECT_EQ(e.pageOrientation(p), k.pages[size_t(p)]) << p;

            // The landscape page, printed on a landscape sheet: ink in its right-hand quarter,
            // past where a portrait page's text ends.
            QImage sheet(QSize(842, 595), QImage::Format_RGB32);
            sheet.fill(Qt::white);
            {
                QPainter p(&sheet);
                e.drawPage(p, k.landscapePage, QRectF(0, 0, 842, 595));
            }
            int right = 0;
            for (int y = 0; y < sheet.height(); ++y)
                for (int x = 842 * 3 / 4; x < 842; ++x)
                    right += qGray(sheet.pixel(x, y)) < 128;
            EXPECT_GT(right, 20);
            if (round == 0 && k.landscapePage == 1) {
                if (const QString folder = qEnvironmentVariable("QUORAL_SCREENSHOTS"); !folder.isEmpty())
                    sheet.save(QDir(folder).filePath(QStringLiteral("richtext_landscape_table_printed.png")));
                e.show();
                QCoreApplication::processEvents();
                e.verticalScrollBar()->setValue(int(e.document()->pageSize().height()) - 40);
                quoraltest::screenshot(&e, QStringLiteral("richtext_landscape_table_view"));
            }

            // Written back: the section starts right before the table's first row.
            const QByteArray again = e.saveRtf();
            EXPECT_TRUE(QString::fromLatin1(again).contains(
                QRegularExpression(QStringLiteral("\\\\sectd\\\\(sbknone\\\\)?lndscpsxn[^\\n]*\\n(\\\\pard[^\\n]*\\\\par\\n)?\\\\trowd"))))
                << again.toStdString();
            if (round == 1)
                EXPECT_EQ(again.toStdString(), written.toStdString()); // a second round changes nothing
            written = again;
            ASSERT_EQ(e.loadRtf(again), rtf::ReadStatus::Ok);
        }
    }
}
