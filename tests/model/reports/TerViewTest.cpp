/*
 * Drives a rich text report view through numeric command identifiers and compares the state it
 * reports with that of its editor. Each test that needs a view builds its own document and
 * attaches a view to it; edits then go through SendCommand or straight to the editor, and
 * UpdateCommand is asked afterwards what the buttons should show. The later tests follow the text
 * outwards: to an RTF file and back while the modified flag is watched, to a PDF page by page, and
 * finally to the registration of the window's template.
 */
#include "model/reports/DocChildFrame.h"
#include "model/reports/RichTextReports.h"
#include "model/reports/TerDoc.h"
#include "model/reports/TerView.h"

#include "ShellWindows.h"
#include "framework/DocTemplate.h"
#include "framework/MessageBox.h"
#include "framework/PrintInfo.h"
#include "framework/StringTable.h"
#include "richtext/Editor.h"
#include "support/Screenshot.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QTextTable>

namespace {

// What a command reports of itself. A check of 0 or 1 is a button's state; -1 is read from
// commands without one, such as print setup.
struct Update {
    bool enabled;
    int check;
};

// Starts from a fresh CmdUI at each call, so nothing carries over from an earlier query and the
// result reflects the editor at that moment.
Update update(CTerView& view, int id)
{
    fw::CmdUI ui(id);
    view.UpdateCommand(ui);
    return {ui.enabled(), ui.check()};
}

} // namespace

TEST(RichTextReportView, EditorStateDrivesTheCommandsOfTheView)
{
    CTerDoc doc;
    auto* view = new CTerView(&doc);
    // Constructing the view is enough to attach it: the document must hand back this same pointer.
    ASSERT_EQ(doc.GetTerView(), view);
    view->editor()->setPlainText(QStringLiteral("laudo de avaliação"));
    view->editor()->moveCursor(QTextCursor::Start);

    // {identifier, enabled, check} as the idle pass sets them, before and after selecting all
    const struct {
        int id;
        bool enabled;
        int check;
    } before[] = {
        {57635, false, 0}, // cut: no selection
        {57634, false, 0}, // copy
        {34000, true, 0},  // bold
        {34015, true, 1},  // left aligned
        {53674, true, 1},  // page mode
        {53693, false, 0}, // OLE object: never
        {53744, false, 0}, // page border: never
        {6374, true, 0},   // table button from editor command 694
        {57607, true, 0},  // print
        {57606, true, -1}, // print setup: handled, does nothing
        {6017, true, -1},  // go to
        {53694, true, -1}, // insert table: command only
    };
    for (const auto& c : before) {
        const Update u = update(*view, c.id);
        EXPECT_EQ(u.enabled, c.enabled) << c.id;
        EXPECT_EQ(u.check, c.check) << c.id;
    }
    EXPECT_TRUE(view->SendCommand(53625)); // select all
    EXPECT_TRUE(update(*view, 57635).enabled);
    EXPECT_TRUE(view->SendCommand(34000));
    EXPECT_EQ(update(*view, 34000).check, 1);
    EXPECT_TRUE(view->SendCommand(34023)); // centre
    EXPECT_EQ(update(*view, 34023).check, 1);
    EXPECT_EQ(update(*view, 53657).check, 1); // the same pair of handlers
    // Alignments exclude each other: centring the selection also clears the left button that was
    // checked at the start.
    EXPECT_EQ(update(*view, 34015).check, 0);

    // bullets toggle; the table button follows the caret into a table
    view->SendCommand(34006);
    EXPECT_EQ(update(*view, 34006).check, 1);
    view->SendCommand(34006);
    EXPECT_EQ(update(*view, 34006).check, 0);
    // Inserting leaves the caret inside the new table, so 6374 turns checked and disabled, the
    // reverse of its state in the list above.
    view->SendCommand(53694);
    EXPECT_EQ(update(*view, 6374).check, 1);
    EXPECT_FALSE(update(*view, 6374).enabled);
    // Stops the test here if the caret is outside a table, since the next line dereferences the
    // pointer.
    ASSERT_TRUE(view->editor()->textCursor().currentTable());
    EXPECT_EQ(view->editor()->textCursor().currentTable()->rows(), 3);

    // read-only text greys the editing commands, not the moves
    view->editor()->setReadOnly(true);
    EXPECT_FALSE(update(*view, 34000).enabled);
    EXPECT_TRUE(update(*view, 53613).enabled);

    // the clipboard option button only tells
    fw::MessageBoxResponder boxes;
    // The answer is queued before the command that raises the box.
    boxes.answer(fw::IDOK);
    view->SendCommand(6376);
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].text, QStringLiteral("Clipboard dialog"));
}

TEST(RichTextReportView, ColoursRememberedAndHighlightCleared)
{
    CTerDoc doc;
    auto* view = new CTerView(&doc);
    view->editor()->setPlainText(QStringLiteral("valor"));
    view->editor()->selectAll();
    // The red component sits in the lowest byte: 0x0000FF gives QColor(255, 0, 0), and 0xFF0000
    // further down is blue.
    view->m_clrText = 0x0000FF; // red
    view->SendCommand(6370);
    EXPECT_EQ(view->editor()->currentTextColor(), QColor(255, 0, 0));
    EXPECT_EQ(update(*view, 9948).check, 1);
    // Changes only the remembered colour, not the text. The selection is still red, so 9948 loses
    // its check.
    view->m_clrText = 0xFF0000;
    EXPECT_EQ(update(*view, 9948).check, 0);

    EXPECT_EQ(update(*view, 32844).check, 1); // no highlight chosen yet
    // Low byte FF is red, the middle FF green and the high 00 blue, hence QColor(255, 255, 0).
    // Clearing the highlight puts the member back to -1.
    view->m_clrBack = 0x00FFFF;                // yellow
    view->SendCommand(6381);
    EXPECT_EQ(view->editor()->currentHighlightColor(), QColor(255, 255, 0));
    EXPECT_EQ(update(*view, 32844).check, 0);
    view->SendCommand(32844);
    EXPECT_EQ(view->m_clrBack, -1);
    EXPECT_FALSE(view->editor()->currentHighlightColor().isValid());
    EXPECT_TRUE(update(*view, 6368).enabled);
    EXPECT_TRUE(update(*view, 6025).enabled);
}

TEST(RichTextReportView, ChangesMarkTheDocumentAndFilesRoundTrip)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("laudo.rtf"));
    {
        CTerDoc doc;
        auto* view = new CTerView(&doc);
        view->editor()->setPlainText(QStringLiteral("Cidade: {QRL_CIDADE}"));
        // The document and the editor's text each keep a modified flag. Both are cleared so that
        // the flag seen after the replacement can only come from it; saving must later clear both.
        doc.SetModifiedFlag(false);
        view->editor()->document()->setModified(false);
        view->ReplacePlaceholders({QStringLiteral("{QRL_CIDADE}"), QStringLiteral("Curitiba")});
        EXPECT_TRUE(doc.IsModified());
        ASSERT_TRUE(doc.OnSaveDocument(path));
        EXPECT_FALSE(doc.IsModified());
        EXPECT_FALSE(view->editor()->document()->isModified());
        view->show();
        view->editor()->setFocus();
        // Typed after the save, so it marks the document again but never reaches the file: the
        // text read back below has no "!".
        QTest::keyClicks(view->editor(), QStringLiteral("!"));
        EXPECT_TRUE(doc.IsModified());
    }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray saved = f.readAll();
    EXPECT_TRUE(saved.startsWith("{\\rtf1")); // exactly the RTF text, nothing before it
    f.close();

    CTerDoc doc;
    auto* view = new CTerView(&doc);
    ASSERT_TRUE(doc.OnOpenDocument(path));
    EXPECT_EQ(view->editor()->toPlainText(), QStringLiteral("Cidade: Curitiba"));
    EXPECT_FALSE(doc.IsModified());

    // A report opened and laid out again without a change stays unchanged: a landscape section
    // with a table wider than the portrait page, zoomed, in flow and page mode, resized, and laid
    // out again as the text box does when a scroll bar comes.
    {
        QFile wide(dir.filePath(QStringLiteral("secoes.rtf")));
        ASSERT_TRUE(wide.open(QIODevice::WriteOnly));
        // Measures are in twips, 1440 to the inch. The second cell ends at 14000, past the
        // portrait width of 11906 but within the landscape 16838. The two section breaks make
        // three sections, one page each, hence the count of 3 below.
        wide.write("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\paperw11906\\paperh16838\\sectd\\pard Retrato\\sect\n"
                   "\\sectd\\lndscpsxn\\pgwsxn16838\\pghsxn11906\\trowd\\cellx7000\\cellx14000\\pard\\intbl a\\cell b\\cell\\row"
                   "\\sect\\sectd\\pard Retrato de novo\\par}");
        // Closing flushes the buffered bytes before the document opens the file by name.
        wide.close();
        CTerDoc secoes;
        auto* sheets = new CTerView(&secoes);
        ASSERT_TRUE(secoes.OnOpenDocument(wide.fileName()));
        sheets->resize(700, 500);
        sheets->show();
        rtf::Editor* e = sheets->editor();
        e->setZoom(150);
        e->setPageMode(false);
        e->setPageMode(true);
        sheets->resize(1300, 900);
        e->document()->setPageSize(QSizeF(e->document()->pageSize().width(), -1));
        QCoreApplication::processEvents();
        EXPECT_EQ(e->pageCount(), 3);
        EXPECT_FALSE(secoes.IsModified());
        // Shows that the flag still reacts, so the unmodified state just checked means something.
        QTest::keyClicks(e, QStringLiteral("x"));
        EXPECT_TRUE(secoes.IsModified());
    }

    // a file cut short is refused with a message; the text stays
    QFile cut(dir.filePath(QStringLiteral("cortado.rtf")));
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    // Half the bytes leave the outer group opened by "{\rtf1" without its closing brace.
    cut.write(saved.left(saved.size() / 2));
    cut.close();
    fw::MessageBoxResponder boxes;
    boxes.answer(fw::IDOK);
    EXPECT_FALSE(doc.OnOpenDocument(cut.fileName()));
    EXPECT_EQ(boxes.calls().size(), 1u);
}

TEST(RichTextReportView, PrintsEveryPageToPdf)
{
    CTerDoc doc;
    auto* view = new CTerView(&doc);
    QTextCursor c(view->editor()->document());
    for (int i = 0; i < 150; ++i)
        c.insertText(QStringLiteral("Linha %1 do relatório estatístico.\n").arg(i));
    const int pages = view->editor()->pageCount();
    // With a single page the newPage branch below would never run.
    ASSERT_GT(pages, 1);
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("r.pdf")));
    printer.setFullPage(true);
    fw::PrintInfo info;
    info.m_pPrinter = &printer;
    info.m_bDirect = true;
    // Sets the page range that the loop relies on, so it has to come first. The range must equal
    // the editor's own page count.
    ASSERT_TRUE(view->OnPreparePrinting(info));
    EXPECT_EQ(info.GetMaxPage(), pages);
    QPainter painter(&printer);
    int printed = 0;
    for (info.m_nCurPage = 1; info.m_nCurPage <= info.GetMaxPage(); ++info.m_nCurPage) {
        // The painter already starts on a first page, so newPage comes only before the later ones:
        // five pages would need four calls.
        if (printed)
            printer.newPage();
        view->OnPrepareDC(painter, &info);
        view->OnPrint(painter, info);
        ++printed;
    }
    // Ending the painter completes the PDF; it must happen before the file is read.
    painter.end();
    EXPECT_EQ(printed, pages);
    QFile pdf(printer.outputFileName());
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    // The newline in the pattern keeps the "/Type /Pages" node of the page tree out of the count.
    EXPECT_EQ(pdf.readAll().count("/Type /Page\n") + 0, pages);
}

TEST(RichTextReportView, TemplateRegisteredWithItsFrame)
{
    RegisterRichTextReports();
    // Find yields a factory, not a template; it is checked before being called, and the caller
    // owns what it makes.
    auto make = shell::windows().Find(shell::TemplateTexto);
    ASSERT_TRUE(make);
    std::unique_ptr<fw::DocTemplate> tmpl = make();
    EXPECT_EQ(tmpl->resourceId(), 6071);
    EXPECT_EQ(tmpl->GetDocString(fw::DocTemplate::filterExt), QStringLiteral(".rtf"));
    CDocChildFrame frame;
    EXPECT_TRUE(frame.alwaysMaximized());
    EXPECT_EQ(fw::LoadString(6348), QStringLiteral("Não foi possível criar o relatório !"));
    EXPECT_TRUE(fw::LoadString(6040).contains(QStringLiteral("variáveis  independentes")));
}
