// The report window inside the program: the shell starts with the rich-text template registered,
// a report opens maximised, and its picture is written at 1366 x 768.

#include "../../app/frame/ShellFixture.h"

#include "model/reports/RichTextReports.h"
#include "model/reports/TerDoc.h"
#include "model/reports/TerView.h"
#include "support/Prazo.h"

#include "ShellWindows.h"
#include "framework/ChildFrame.h"
#include "framework/DocTemplate.h"
#include "richtext/Composer.h"
#include "richtext/Editor.h"
#include "richtext/RtfWriter.h"
#include "support/Screenshot.h"
#include "widgets/ControlCombo.h"
#include "widgets/RibbonBar.h"
#include "widgets/RibbonTab.h"

#include <QFile>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPrinter>
#include <QRegularExpression>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>

using shelltest::ShellTest;

// Drives the report window through a running shell: every test registers the reports, makes the
// program folder and starts the shell, in that order, then opens an empty report document and
// works on its editor. Text gets in as RTF built by the Composer or written by hand, or as plain
// text, and is then looked at through the ribbon, the selection or the printed PDF. The ribbon
// follows the caret only once the command state is refreshed, so updateCommandUI() and settle()
// stand between an action and the checks on it.
class RichTextReportWindow : public ShellTest {};

TEST_F(RichTextReportWindow, OpensMaximisedInTheMainWindow)
{
    RegisterRichTextReports();
    makeProgramFolder(true, true);
    ASSERT_TRUE(start());
    ASSERT_NE(g_pTerDocTemplate, nullptr);
    auto* doc = dynamic_cast<CTerDoc*>(g_pTerDocTemplate->OpenDocumentFile(QString(), false, true));
    ASSERT_NE(doc, nullptr);
    CTerView* view = doc->GetTerView();
    ASSERT_NE(view, nullptr);

    // The report is composed in a document of its own and reaches the view as RTF, so the writer
    // and the editor's reader are both crossed before the picture is taken.
    QTextDocument report;
    rtf::PageSetup page;
    page.header = QStringLiteral("Vantro Home - Modelagem de Dados");
    rtf::setPageSetup(report, page);
    rtf::Composer c(report);
    c.write(QStringLiteral("\n"));
    c.setAlignment(Qt::AlignHCenter);
    c.setFont(QStringLiteral("Calibri"), 14, true, true);
    c.write(QStringLiteral("Relatório Estatístico - Regressão Linear\n\n"));
    c.setAlignment(Qt::AlignLeft);
    c.setFont(QStringLiteral("Calibri"), 12, true);
    c.setIndents(720, 720, -720);
    c.heading(QStringLiteral("Modelo:"));
    c.setFont(QStringLiteral("Calibri"), 10);
    c.write(QStringLiteral("Apartamentos - Centro - São Paulo\n\n"));
    c.setFont(QStringLiteral("Calibri"), 12, true);
    c.heading(QStringLiteral("Estatísticas:"));
    c.setIndents(0, 0, 0);
    QTextCharFormat cell;
    cell.setFontFamilies(QStringList {QStringLiteral("Calibri")});
    cell.setFontPointSize(10);
    // Each cell carries its own width, so the heading row and the three data rows repeat 4320 and
    // 2880 for the columns to line up.
    rtf::TableCell h1 {QStringLiteral("Estatísticas do modelo"), 4320};
    rtf::TableCell h2 {QStringLiteral("Valor"), 2880};
    h1.background = h2.background = QColor(179, 179, 179);
    c.table({{h1, h2},
             {{QStringLiteral("Coeficiente de correlação:"), 4320}, {QStringLiteral("0,9367521 / 0,9312240"), 2880, Qt::AlignRight}},
             {{QStringLiteral("Coeficiente de determinação:"), 4320}, {QStringLiteral("0,8775045"), 2880, Qt::AlignRight}},
             {{QStringLiteral("Fisher - Snedecor:"), 4320}, {QStringLiteral("85,21"), 2880, Qt::AlignRight}}},
            cell, 1);
    ASSERT_EQ(view->editor()->loadRtf(rtf::write(report)), rtf::ReadStatus::Ok);
    settle();

    fw::ChildFrame* child = view->GetParentFrame();
    ASSERT_NE(child, nullptr);
    ASSERT_NE(child->subWindow(), nullptr);
    // The maximised state belongs to the report's child window and is checked before the main
    // window is touched; showNormal() below acts on the main window alone, so that it can take the
    // size of the picture.
    EXPECT_TRUE(child->subWindow()->isMaximized());
    CMainFrame* main = frame();
    main->showNormal();
    main->resize(1366, 768);
    app->updateCommandUI();
    settle();
    quoraltest::screenshot(main, QStringLiteral("richtext_report_window"), QSize(1366, 768));
    // the editing tab: font and paragraph groups driven by the report's caret
    kit::RibbonBar* ribbon = main->GetRibbonBar();
    ASSERT_NE(ribbon, nullptr);
    // The editing tab is fetched as tabAt(1), the second one, so a ribbon with a single tab has to
    // stop the test here.
    ASSERT_GT(ribbon->tabCount(), 1);
    ribbon->setCurrentTab(ribbon->tabAt(1));
    view->editor()->setFocus();
    app->updateCommandUI();
    settle();
    quoraltest::screenshot(main, QStringLiteral("richtext_report_window_editing"), QSize(1366, 768));
    // The checks in the loop run only for a visible combo with the size command. Without this flag
    // a ribbon that shows none would pass with nothing checked.
    bool sizeShown = false;
    for (auto* combo : main->findChildren<kit::ControlComboBox*>())
        if (combo->commandId() == 6369 && combo->isVisible()) {
            sizeShown = true;
            // The expected text is worked out from the size at the editor's caret, so it follows
            // the report loaded above instead of a fixed number.
            EXPECT_EQ(combo->editText(), kit::ControlSizeComboBox::TwipsToPointString(view->editor()->currentFontSizeTwips()));
            // the 45-pixel size combo leaves its edit room for a two-digit size
            EXPECT_EQ(combo->width(), 45);
            EXPECT_GE(combo->lineEdit()->width(), combo->lineEdit()->fontMetrics().horizontalAdvance(QStringLiteral("72")));
        }
    EXPECT_TRUE(sizeShown);
}

// A face or size typed in the ribbon's combo and confirmed with Enter reaches the selected text;
// Esc gives the typing up. The keys go where the platform sends them: to the focused widget.
TEST_F(RichTextReportWindow, AFaceOrSizeTypedInTheRibbonAppliesOnEnter)
{
    RegisterRichTextReports();
    makeProgramFolder(true, true);
    ASSERT_TRUE(start());
    auto* doc = dynamic_cast<CTerDoc*>(g_pTerDocTemplate->OpenDocumentFile(QString(), false, true));
    ASSERT_NE(doc, nullptr);
    rtf::Editor* editor = doc->GetTerView()->editor();
    editor->setPlainText(QStringLiteral("Vendas no Centro"));
    CMainFrame* main = frame();
    main->showNormal();
    main->resize(1366, 768);
    main->activateWindow();
    // QApplication::focusWidget() is null while no window of the program is active, and the typing
    // below sends its keys to that widget, so the test ends here if the window does not become
    // active in time.
    ASSERT_TRUE(QTest::qWaitForWindowActive(main, quoraltest::limiteMs(5000)));
    kit::RibbonBar* ribbon = main->GetRibbonBar();
    ribbon->setCurrentTab(ribbon->tabAt(1));
    // Positions 0 to 6 cover "Vendas". The checks below look at position 3, inside the selection,
    // and at position 12, inside "Centro", which must keep its face.
    QTextCursor selected = editor->textCursor();
    selected.setPosition(0);
    selected.setPosition(6, QTextCursor::KeepAnchor);
    editor->setTextCursor(selected);
    editor->setFocus(Qt::MouseFocusReason);
    app->updateCommandUI();
    settle();
    // Finds the first visible combo of a command. Hidden ones with the same id are passed over,
    // and null comes back when none is shown, which the assertion after the two lookups catches.
    const auto combo = [&](int id) -> kit::ControlComboBox* {
        for (auto* c : main->findChildren<kit::ControlComboBox*>())
            if (c->commandId() == id && c->isVisible())
                return c;
        return nullptr;
    };
    kit::ControlComboBox* face = combo(6368);
    kit::ControlComboBox* size = combo(6369);
    ASSERT_TRUE(face && size);
    // Types as a user would: the click brings the focus, Ctrl+A selects the old text so that the
    // new one replaces it, and the closing key goes to whatever widget has the focus by then. A
    // failed assertion in here leaves only the lambda, not the test.
    const auto type = [&](kit::ControlComboBox* c, const QString& text, Qt::Key end) {
        QTest::mouseClick(c->lineEdit(), Qt::LeftButton);
        QWidget* focus = QApplication::focusWidget();
        ASSERT_TRUE(focus == c || focus == c->lineEdit());
        QTest::keyClick(focus, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(focus, text);
        QTest::keyClick(QApplication::focusWidget(), end);
        app->updateCommandUI();
        settle();
    };
    // charFormat() describes the character before the position, so charAt(3) reads the "n" of
    // "Vendas" and charAt(12) the "e" of "Centro".
    const auto charAt = [&](int position) {
        QTextCursor c(editor->document());
        c.setPosition(position);
        return c.charFormat();
    };

    // The selection was set once, before the first typing, and nothing sets it again: the size
    // typed next reaches the same word only if the selection outlives the trip to the ribbon and
    // back.
    type(face, QStringLiteral("DejaVu Serif"), Qt::Key_Return);
    EXPECT_EQ(charAt(3).fontFamilies().toStringList(), QStringList {QStringLiteral("DejaVu Serif")});
    EXPECT_NE(charAt(12).fontFamilies().toStringList(), QStringList {QStringLiteral("DejaVu Serif")});
    EXPECT_EQ(QApplication::focusWidget(), editor) << "Enter returns to the text";
    type(size, QStringLiteral("18"), Qt::Key_Enter);
    EXPECT_EQ(charAt(3).fontPointSize(), 18.0);
    EXPECT_EQ(size->editText(), QStringLiteral("18"));
    EXPECT_EQ(QApplication::focusWidget(), editor);
    // Escape has three effects to check: the text keeps 18 points, the combo shows 18 again
    // instead of the 9 typed, and the focus is back in the editor.
    type(size, QStringLiteral("9"), Qt::Key_Escape);
    EXPECT_EQ(charAt(3).fontPointSize(), 18.0);
    EXPECT_EQ(size->editText(), QStringLiteral("18"));
    EXPECT_EQ(QApplication::focusWidget(), editor);
    type(face, QStringLiteral("Noto Sans"), Qt::Key_Escape);
    EXPECT_EQ(charAt(3).fontFamilies().toStringList(), QStringList {QStringLiteral("DejaVu Serif")});
    EXPECT_EQ(face->editText(), QStringLiteral("DejaVu Serif"));
    // The typing changed the document, so its modified flag is cleared before the close, which
    // then has no unsaved work to deal with.
    doc->SetModifiedFlag(false);
    doc->OnCloseDocument();
    settle();
}

// A report prints each page in its own orientation, whichever way the printer was turned, and the
// printer is turned back after the run: the paper's, or that of the page's section in a file whose
// sections turn, also once the file was saved and read again.
TEST_F(RichTextReportWindow, EachPagePrintsInItsOwnOrientation)
{
    RegisterRichTextReports();
    makeProgramFolder(true, true);
    ASSERT_TRUE(start());
    QPrinter* printer = app->printer();
    printer->setOutputFormat(QPrinter::PdfFormat);
    // The two paper sizes alone decide the orientation: 16838 wide by 11906 high is landscape, the
    // same numbers swapped are portrait. The 120 lines make the report run over one page, which
    // the page count below requires.
    const auto report = [](int paperWidth, int paperHeight) {
        QTextDocument report;
        rtf::PageSetup page;
        page.paperWidth = paperWidth;
        page.paperHeight = paperHeight;
        rtf::setPageSetup(report, page);
        rtf::Composer c(report);
        for (int i = 0; i < 120; ++i)
            c.write(QStringLiteral("Linha %1 do relatório.\n").arg(i));
        return rtf::write(report);
    };
    // Portrait, a landscape section, portrait again (Word's way: a paragraph ends its section).
    const QByteArray sections = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Calibri;}}\\paperw11906\\paperh16838\n"
                                "\\sectd\\pard Retrato\\sect\n"
                                "\\sectd\\lndscpsxn\\pgwsxn16838\\pghsxn11906\\pard Paisagem\\par Ainda paisagem\\sect\n"
                                "\\sectd\\pard Retrato de novo\\par}";
    const QPageLayout::Orientation P = QPageLayout::Portrait, L = QPageLayout::Landscape;
    // In the first three cases the printer starts turned against the first page, so an orientation
    // merely left as it was would show. The last case starts with the first page's own and has the
    // landscape section in the middle to turn for.
    const struct {
        const char* name;
        QByteArray rtf;
        QPageLayout::Orientation printerBefore;
        std::vector<QPageLayout::Orientation> pages; // one: every page
        bool again;                                  // saved and read again first
    } cases[] = {{"paisagem", report(16838, 11906), P, {L}, false},
                 {"retrato", report(11906, 16838), L, {P}, false},
                 {"secoes", sections, L, {P, L, P}, false},
                 {"secoes_salvas", sections, P, {P, L, P}, true}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        auto* doc = dynamic_cast<CTerDoc*>(g_pTerDocTemplate->OpenDocumentFile(QString(), false, true));
        ASSERT_NE(doc, nullptr);
        CTerView* view = doc->GetTerView();
        ASSERT_EQ(view->editor()->loadRtf(k.rtf), rtf::ReadStatus::Ok);
        if (k.again) {
            const int paragraphs = view->editor()->document()->blockCount();
            ASSERT_EQ(view->editor()->loadRtf(view->editor()->saveRtf()), rtf::ReadStatus::Ok);
            EXPECT_EQ(view->editor()->document()->blockCount(), paragraphs) << "a section's break is no paragraph";
        }
        const int pages = view->editor()->pageCount();
        ASSERT_GT(pages, 1);
        // A list of one orientation holds for every page. A longer list is indexed by page further
        // down, so it must have exactly one entry for each page the editor counts.
        if (k.pages.size() > 1) {
            ASSERT_EQ(pages, int(k.pages.size()));
        }

        const QString pdf = path(QStringLiteral("relatorio_%1.pdf").arg(QLatin1String(k.name)));
        printer->setOutputFileName(pdf);
        printer->setPageOrientation(k.printerBefore);
        view->OnFilePrintDirect();
        QFile file(pdf);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // Latin-1 turns each byte into one character, so the PDF's binary streams pass through
        // unchanged and the page boxes can be searched as text.
        const QString bytes = QString::fromLatin1(file.readAll());
        QRegularExpressionMatchIterator boxes =
            QRegularExpression(QStringLiteral("/MediaBox \\[0 0 ([0-9.]+) ([0-9.]+)\\]")).globalMatch(bytes);
        int seen = 0;
        while (boxes.hasNext()) {
            const QRegularExpressionMatch m = boxes.next();
            // The box gives width, then height, in points: an A4 page on its side is about 842 by
            // 595, so the first number is the larger one.
            const bool landscape = m.captured(1).toDouble() > m.captured(2).toDouble();
            const QPageLayout::Orientation expected = k.pages[k.pages.size() > 1 ? size_t(seen) : 0];
            EXPECT_EQ(landscape, expected == L) << seen;
            ++seen;
        }
        // The loop checks only the boxes it finds; comparing their number with the editor's page
        // count catches a page that was never printed.
        EXPECT_EQ(seen, pages);
        EXPECT_EQ(printer->pageLayout().orientation(), k.printerBefore);
        doc->OnCloseDocument();
        settle();
    }
}
