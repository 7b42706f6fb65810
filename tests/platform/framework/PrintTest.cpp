#include "Fixture.h"
#include "support/CancelarJanela.h"
#include "support/ProgressProperty.h"
#include "support/ShareCalada.h"
#include "support/Screenshot.h"
#include "support/TextFit.h"

#include "framework/Dialog.h"
#include "framework/FileDialog.h"
#include "framework/MessageBox.h"
#include "framework/PrintInfo.h"
#include "framework/ProgressDialog.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFile>
#include <QGraphicsItem>
#include <QGraphicsView>
#include <QLabel>
#include <QLineEdit>
#include <QPageSetupDialog>
#include <QPointer>
#include <QPainter>
#include <QPrintDialog>
#include <QPushButton>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <sstream>

using namespace fwtest;

namespace {

// A view that prints "pages" pages (or an unknown number, ending on its own after
// "stopAfter" pages when that is set) and notes each step.
class PagedView : public fw::View {
public:
    explicit PagedView(fw::Document* doc) : fw::View(doc)
    {
        onCommand(fw::ID_FILE_PRINT, [this] { OnFilePrint(); });
        onCommand(fw::ID_FILE_PRINT_DIRECT, [this] { OnFilePrintDirect(); });
        onCommand(fw::ID_FILE_PRINT_PREVIEW, [this] { OnFilePrintPreview(); });
    }
    int pages = 3;
    int stopAfter = 0;
    QRectF begunOn; // the area the last run began with
    std::function<void()> eachPage; // what happens meanwhile, as a page is printed
    bool inPage = false;
    int landscapePages = 0;

    bool OnPreparePrinting(fw::PrintInfo& info) override
    {
        if (pages > 0)
            info.SetMaxPage(pages);
        return DoPreparePrinting(info);
    }
    void OnBeginPrinting(QPainter&, fw::PrintInfo& info) override
    {
        note(info.m_bPreview ? "begin preview" : "begin");
        EXPECT_FALSE(info.m_rectDraw.isEmpty());
        begunOn = info.m_rectDraw;
        if (landscapePages > 0) // pages of another count on landscape paper, as a list has
            info.SetMaxPage(info.m_pPrinter->pageLayout().orientation() == QPageLayout::Landscape ? landscapePages
                                                                                                  : pages);
    }
    void OnPrepareDC(QPainter& p, fw::PrintInfo* info) override
    {
        fw::View::OnPrepareDC(p, info);
        if (stopAfter > 0)
            info->m_bContinuePrinting = info->m_nCurPage <= stopAfter;
    }
    void OnPrint(QPainter& p, fw::PrintInfo& info) override
    {
        note("page " + std::to_string(info.m_nCurPage));
        inPage = true;
        if (eachPage)
            eachPage();
        inPage = false;
        p.drawText(info.m_rectDraw, QStringLiteral("Página %1").arg(info.m_nCurPage));
    }
    void OnEndPrinting(QPainter&, fw::PrintInfo&) override { note("end"); }

protected:
    void keyPressEvent(QKeyEvent*) override { note("key"); }
    void mousePressEvent(QMouseEvent*) override { note("click"); }
};

// Calls `seen` for each event of a type that an object gets.
class EventSeen : public QObject {
public:
    EventSeen(QObject* watched, QEvent::Type type, std::function<void()> seen)
        : m_watched(watched), m_type(type), m_seen(std::move(seen))
    {
        watched->installEventFilter(this);
    }
    ~EventSeen() override
    {
        if (m_watched)
            m_watched->removeEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == m_type)
            m_seen();
        return false;
    }

private:
    QPointer<QObject> m_watched;
    QEvent::Type m_type;
    std::function<void()> m_seen;
};

// Types a page number into a preview's page box, as the user does; the box, or null.
QLineEdit* typePage(QDialog* preview, const QString& number)
{
    QLineEdit* page = nullptr;
    for (auto* e : preview->findChildren<QLineEdit*>())
        if (e->isVisible())
            page = e;
    if (!page)
        return nullptr;
    page->setFocus();
    page->selectAll();
    QTest::keyClicks(page, number);
    QTest::keyClick(page, Qt::Key_Return);
    QCoreApplication::processEvents();
    return page;
}

// The page a preview's page view shows most of (its pages one under another).
int pageShown(QGraphicsView* pages)
{
    std::vector<QGraphicsItem*> items;
    for (QGraphicsItem* item : pages->scene()->items())
        if (!item->parentItem())
            items.push_back(item);
    std::sort(items.begin(), items.end(), [](auto* a, auto* b) { return a->pos().y() < b->pos().y(); });
    const QRect seen = pages->viewport()->rect();
    int shown = 0;
    int most = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const QRect part = pages->mapFromScene(items[i]->sceneBoundingRect()).boundingRect() & seen;
        if (part.width() * part.height() > most) {
            most = part.width() * part.height();
            shown = static_cast<int>(i) + 1;
        }
    }
    return shown;
}

class PrintTest : public FrameworkTest {
protected:
    void SetUp() override
    {
        FrameworkTest::SetUp();
        app->AddDocTemplate(std::make_unique<fw::DocTemplate>(
            100, QStringLiteral("\nLaudo\nLaudo\n\n\n"), [] { return new TestDoc; }, [] { return new TestFrame; },
            [](fw::Document* d) { return new PagedView(d); }));
        fw::Document* doc = app->OnFileNew();
        ASSERT_NE(doc, nullptr);
        view = static_cast<PagedView*>(doc->views().front());
        pdf = dir.filePath(QStringLiteral("laudo.pdf"));
        app->printer()->setOutputFormat(QPrinter::PdfFormat);
        app->printer()->setOutputFileName(pdf);
    }
    int pdfPages() const
    {
        QFile f(pdf);
        if (!f.open(QIODevice::ReadOnly))
            return -1;
        static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?!s)"));
        return static_cast<int>(QString::fromLatin1(f.readAll()).count(page));
    }
    PagedView* view = nullptr;
    QString pdf;
};

} // namespace

// Direct printing runs every page between the begin and end steps onto the printer.
TEST_F(PrintTest, DirectPrintRunsEveryPage)
{
    app->commandRoot()->SendCommand(fw::ID_FILE_PRINT_DIRECT);
    EXPECT_EQ(log, (std::vector<std::string>{"begin", "page 1", "page 2", "page 3", "end"}));
    EXPECT_EQ(pdfPages(), 3);
}

// A long print is a job whose window tells the page under way; its "Cancelar" ends the print after
// that page, runs the end step, keeps the file printed before and says nothing more.
TEST_F(PrintTest, CancelStopsAPrintAndKeepsTheFile)
{
    {
        QFile before(pdf);
        ASSERT_TRUE(before.open(QIODevice::WriteOnly));
        before.write("%PDF anterior");
    }
    view->pages = 40;
    QString told;
    fw::MessageBoxResponder boxes;
    // A box of the view's window, beside the view.
    auto* box = new QLineEdit(view->GetParentFrame());
    box->show();
    const quoraltest::Cancelamento c = quoraltest::cancelarNoMeio(
        [&] { app->commandRoot()->SendCommand(fw::ID_FILE_PRINT_DIRECT); }, QStringLiteral("Cancelar"), [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* job = qobject_cast<fw::ProgressDialog*>(w); job && job->isVisible()) {
                    told = job->label()->text();
                    quoraltest::screenshot(job, QStringLiteral("impressao_em_andamento"));
                }
            // What is typed or clicked into the view meanwhile does not reach it.
            QTest::keyClick(view, Qt::Key_A);
            QTest::mouseClick(view, Qt::LeftButton);
            QTest::keyClicks(box, QStringLiteral("4444"));
        });
    EXPECT_TRUE(c.ok()) << c.porque();
    EXPECT_EQ(c.janela, QStringLiteral("Imprimir"));
    EXPECT_TRUE(told.startsWith(QStringLiteral("Imprimindo a página "))) << told.toStdString();
    EXPECT_EQ(std::count(log.begin(), log.end(), "key") + std::count(log.begin(), log.end(), "click"), 0);
    EXPECT_TRUE(box->text().isEmpty()) << box->text().toStdString();
    // The pages up to the one under way, then the end step.
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(log.front(), "begin");
    EXPECT_EQ(log.back(), "end");
    EXPECT_LT(log.size(), 10u);
    EXPECT_TRUE(boxes.calls().empty());
    QFile after(pdf);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), QByteArray("%PDF anterior"));
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("*.pdf*")}, QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("laudo.pdf")});
    // Once the print has ended the view takes keys again.
    log.clear();
    QTest::keyClick(view, Qt::Key_A);
    EXPECT_EQ(log, std::vector<std::string>{"key"});

    // Printed again to its end, the file is the new one.
    log.clear();
    view->pages = 4;
    app->commandRoot()->SendCommand(fw::ID_FILE_PRINT_DIRECT);
    EXPECT_EQ(pdfPages(), 4);
}

// "Imprimir" in the preview prints as the print command does, once the preview has closed: as a
// job, into a file put in place whole.
TEST_F(PrintTest, PrintingFromThePreviewIsAPrintRun)
{
    fw::ModalDialogHook hook([&](QDialog* d) {
        auto* widget = d->findChild<QPrintPreviewWidget*>();
        ASSERT_NE(widget, nullptr);
        log.clear();
        // What the preview's print button does once its print dialog is accepted.
        widget->print();
        EXPECT_TRUE(log.empty()) << "nothing printed while the preview shows";
        d->accept();
    });
    int jobs = 0;
    fw::ProgressHook started({}, [&](int) { ++jobs; });
    app->commandRoot()->SendCommand(fw::ID_FILE_PRINT_PREVIEW);
    EXPECT_EQ(hook.count(), 1);
    EXPECT_EQ(log, (std::vector<std::string>{"end", "begin", "page 1", "page 2", "page 3", "end"}));
    // The preview's pages, the print, then the writing of its file.
    EXPECT_EQ(jobs, 3);
    EXPECT_EQ(pdfPages(), 3);

    // The pages chosen in the preview's print dialog, a last page past the document's ending
    // with it.
    fw::ModalDialogHook ranged([&](QDialog* d) {
        auto* widget = d->findChild<QPrintPreviewWidget*>();
        ASSERT_NE(widget, nullptr);
        app->printer()->setPrintRange(QPrinter::PageRange);
        app->printer()->setFromTo(2, 99);
        log.clear();
        widget->print();
        d->accept();
    });
    app->commandRoot()->SendCommand(fw::ID_FILE_PRINT_PREVIEW);
    EXPECT_EQ(log, (std::vector<std::string>{"end", "begin", "page 2", "page 3", "end"}));
    EXPECT_EQ(pdfPages(), 2);
    app->printer()->setPrintRange(QPrinter::AllPages);
}

// With no page count a run ends after page 1, unless the view keeps it going itself.
TEST_F(PrintTest, UnknownLengthEndsWhereThePrepareStepSays)
{
    view->pages = 0;
    app->commandRoot()->SendCommand(fw::ID_FILE_PRINT_DIRECT);
    EXPECT_EQ(log, (std::vector<std::string>{"begin", "page 1", "end"}));
    log.clear();
    view->stopAfter = 2;
    app->commandRoot()->SendCommand(fw::ID_FILE_PRINT_DIRECT);
    EXPECT_EQ(log, (std::vector<std::string>{"begin", "page 1", "page 2", "end"}));
    EXPECT_EQ(pdfPages(), 2);
}

// The print dialog, the preview and the page set-up are modal dialogs the test hook sees;
// a cancelled print dialog prints nothing.
TEST_F(PrintTest, PrintDialogPreviewAndPageSetupAreModal)
{
    std::vector<std::string> seen;
    fw::ModalDialogHook hook([&](QDialog* d) {
        if (qobject_cast<QPrintDialog*>(d))
            seen.push_back("print");
        else if (qobject_cast<QPrintPreviewDialog*>(d))
            seen.push_back("preview: " + std::to_string(log.size()));
        else if (qobject_cast<QPageSetupDialog*>(d))
            seen.push_back("setup");
        d->reject();
    });
    app->commandRoot()->SendCommand(fw::ID_FILE_PRINT);
    EXPECT_TRUE(log.empty());
    app->commandRoot()->SendCommand(fw::ID_FILE_PRINT_PREVIEW);
    app->OnFilePrintSetup();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0], "print");
    EXPECT_EQ(seen[2], "setup");
    // The preview drew the pages before the hook saw it; the run ends only when it closes.
    EXPECT_EQ(seen[1], "preview: 4");
    EXPECT_EQ(log.front(), "begin preview");
}

// The "..." beside the print dialog's output file opens the program's file dialog (Qt's would read
// the files it lists), and the file chosen there is the one printed to, as PDF.
TEST_F(PrintTest, ThePrintDialogsOutputFileIsChosenInTheProgramsFileDialog)
{
    fw::FileDialogResponder files;
    const QString chosen = dir.filePath(QStringLiteral("saida.pdf"));
    files.answer(chosen);
    QString shown, printer;
    fw::ModalDialogHook hook([&](QDialog* d) {
        if (!qobject_cast<QPrintDialog*>(d))
            return d->reject();
        auto* printers = d->findChild<QComboBox*>(QStringLiteral("printers"));
        auto* browse = d->findChild<QToolButton*>(QStringLiteral("fileBrowser"));
        auto* file = d->findChild<QLineEdit*>(QStringLiteral("filename"));
        ASSERT_TRUE(printers && browse && file);
        file->clear();
        printers->setCurrentIndex(printers->count() - 1);
        // A file dialog of Qt's own waits for a user: it is closed, so that the test goes on.
        QTimer::singleShot(2000, qApp, [] {
            if (auto* other = qobject_cast<QFileDialog*>(QApplication::activeModalWidget()))
                other->reject();
        });
        QTest::mouseClick(browse, Qt::LeftButton);
        shown = file->text();
        printer = printers->currentText();
        d->reject();
    });
    app->commandRoot()->SendCommand(fw::ID_FILE_PRINT);
    ASSERT_EQ(files.calls().size(), 1u);
    EXPECT_EQ(files.calls()[0].kind, fw::FileDialogCall::Save);
    EXPECT_EQ(shown, chosen);
    EXPECT_TRUE(printer.contains(QStringLiteral("PDF"))) << printer.toStdString();
}

// A print to a file on a share that stops answering as the file is written: the window "Imprimir no
// arquivo" shows while the share is silent and its "Cancelar" ends the print at once, without a
// word; once the share answers, the old file is whole and nothing is left beside it, and a print
// then goes through.
TEST_F(PrintTest, APrintToAFileOnAShareThatStopsAnsweringIsGivenUpKeepingTheOldFile)
{
    const QString fundo = dir.filePath(QStringLiteral("fundo"));
    ShareCalada share(dir.filePath(QStringLiteral("share")), fundo);
    if (!share.montado())
        GTEST_SKIP() << "no FUSE mount here";
    const QString antigo = QDir(fundo).filePath(QStringLiteral("laudo.pdf"));
    {
        QFile f(antigo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write("antigo") == 6);
    }
    app->printer()->setOutputFileName(dir.filePath(QStringLiteral("share/laudo.pdf")));
    fw::MessageBoxResponder boxes;
    share.calar([](const ShareCalada::Pedido& p) { return p.opcode == FUSE_FSYNC; });
    const quoraltest::Cancelado r = quoraltest::cancelarJanela(
        QStringLiteral("Imprimir no arquivo"), [&] { view->OnFilePrintDirect(); }, [&] { share.voltar(); });
    EXPECT_TRUE(r.cancelado) << "no window answered while the share held the writing";
    EXPECT_FALSE(r.peloPrazo) << "the print waited for the share after Cancelar";
    EXPECT_GT(share.retidos(), 0);
    EXPECT_TRUE(boxes.calls().empty()) << boxes.calls().front().text.toStdString();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return QDir(fundo).entryList(QDir::Files | QDir::Hidden) == QStringList{QStringLiteral("laudo.pdf")}; },
        quoraltest::limiteMs(5000)))
        << QDir(fundo).entryList(QDir::Files | QDir::Hidden).join(u' ').toStdString();
    QFile velho(antigo);
    ASSERT_TRUE(velho.open(QIODevice::ReadOnly));
    EXPECT_EQ(velho.readAll(), "antigo");
    velho.close();

    view->OnFilePrintDirect();
    QFile novo(antigo);
    ASSERT_TRUE(novo.open(QIODevice::ReadOnly));
    EXPECT_TRUE(novo.readAll().startsWith("%PDF"));
}

// The print dialog shows every label and button whole, in Portuguese ("Propriedades"), under a
// look that pads its buttons.
TEST_F(PrintTest, PrintDialogShowsItsTextsWhole)
{
    QStringList cut;
    QStringList buttons;
    fw::ModalDialogHook hook([&](QDialog* d) {
        if (!qobject_cast<QPrintDialog*>(d))
            return d->reject();
        cut = quoraltest::cutTexts(d);
        for (auto* b : d->findChildren<QPushButton*>())
            if (b->isVisibleTo(d))
                buttons << b->text();
        quoraltest::screenshot(d, QStringLiteral("framework_print_dialog"));
        d->reject();
    });
    // The program's looks pad push buttons like this; Qt's print dialog gives its "Propriedades"
    // button a fixed least width that leaves the padded text no room.
    qApp->setStyleSheet(QStringLiteral("QPushButton { padding: 4px 14px; min-width: 56px; border: 1px solid gray; }"));
    app->commandRoot()->SendCommand(fw::ID_FILE_PRINT);
    qApp->setStyleSheet(QString());
    EXPECT_TRUE(buttons.contains(QStringLiteral("P&ropriedades"))) << buttons.join(u'|').toStdString();
    EXPECT_EQ(cut, QStringList{}) << cut.join(u'\n').toStdString();
}

// A preview that repaints on the same paper runs the pages again inside one begin/end pair, so a
// view that frees its print data at the end still has it for every pass. Turned to the other
// orientation, the run ends and begins again on the turned paper, which the pages are laid out for.
TEST_F(PrintTest, PreviewBeginsOnceAndEndsWhenClosed)
{
    QRectF upright;
    fw::ModalDialogHook hook([&](QDialog* d) {
        auto* widget = d->findChild<QPrintPreviewWidget*>();
        ASSERT_NE(widget, nullptr);
        widget->updatePreview();
        QCoreApplication::processEvents();
        EXPECT_EQ(std::count(log.begin(), log.end(), "end"), 0);
        upright = view->begunOn;
        widget->setLandscapeOrientation();
        d->reject();
    });
    app->commandRoot()->SendCommand(fw::ID_FILE_PRINT_PREVIEW);
    app->printer()->setPageOrientation(QPageLayout::Portrait);
    EXPECT_EQ(log, (std::vector<std::string>{"begin preview", "page 1", "page 2", "page 3", "page 1", "page 2",
                                             "page 3", "end", "begin preview", "page 1", "page 2", "page 3", "end"}));
    EXPECT_GT(upright.height(), upright.width());
    EXPECT_GT(view->begunOn.width(), view->begunOn.height());
}

// A preview of many pages makes them as a job: its "Cancelar" stops them before the preview shows;
// closing the preview while it makes its pages again (another orientation) stops them and the
// preview closes. The run ends either way.
TEST_F(PrintTest, APreviewsPagesAreAJobThatStops)
{
    view->pages = 40;
    int previews = 0;
    {
        fw::ModalDialogHook hook([&](QDialog* d) {
            ++previews;
            d->reject();
        });
        QString told;
        const quoraltest::Cancelamento c = quoraltest::cancelarNoMeio(
            [&] { app->commandRoot()->SendCommand(fw::ID_FILE_PRINT_PREVIEW); }, QStringLiteral("Cancelar"), [&] {
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (auto* job = qobject_cast<fw::ProgressDialog*>(w); job && job->isVisible()) {
                        told = job->label()->text();
                        quoraltest::screenshot(job, QStringLiteral("visualizar_impressao_em_andamento"));
                    }
            });
        EXPECT_TRUE(c.ok()) << c.porque();
        EXPECT_EQ(c.janela, QStringLiteral("Visualizar Impressão"));
        EXPECT_TRUE(told.startsWith(QStringLiteral("Preparando a página "))) << told.toStdString();
    }
    EXPECT_EQ(previews, 0);
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(log.front(), "begin preview");
    EXPECT_EQ(log.back(), "end");
    EXPECT_LT(log.size(), 10u);

    log.clear();
    QPointer<QDialog> shown;
    std::size_t again = 0; // where the second pass began in the log
    bool closed = false;
    fw::ModalDialogHook hook([&](QDialog* d) {
        shown = d;
        again = log.size();
        auto* widget = d->findChild<QPrintPreviewWidget*>();
        ASSERT_NE(widget, nullptr);
        widget->setLandscapeOrientation();
    });
    fw::ProgressHook closing([&](int) {
        if (shown && !closed && again > 0 && log.size() >= again + 5) {
            closed = true;
            shown->close();
            EXPECT_TRUE(shown->isVisible()) << "it closes once its pages have stopped";
        }
    });
    app->commandRoot()->SendCommand(fw::ID_FILE_PRINT_PREVIEW);
    EXPECT_TRUE(closed);
    EXPECT_EQ(std::count(log.begin(), log.end(), "page 40"), 1) << "the first pass whole, the second stopped";
    EXPECT_EQ(log.back(), "end");
    EXPECT_LT(log.size(), again + 10);
    EXPECT_FALSE(shown && shown->isVisible());
}

// The preview frees the pages it shows as a new pass begins: while the pass makes the new ones,
// its page view draws nothing, also where it was due to be drawn as the pass began (a page typed
// into the page box, the view scrolled to it), and the windows living between the pages.
TEST_F(PrintTest, ThePreviewDrawsNoPageWhileItsPagesAreMadeAgain)
{
    view->pages = 40;
    int drawnMeanwhile = 0;
    int count = 0;
    fw::ModalDialogHook hook([&](QDialog* d) {
        auto* widget = d->findChild<QPrintPreviewWidget*>();
        auto* pages = d->findChild<QGraphicsView*>();
        ASSERT_TRUE(widget && pages);
        ASSERT_NE(typePage(d, QStringLiteral("7")), nullptr);
        EventSeen drawn(pages->viewport(), QEvent::Paint, [&] {
            if (view->inPage)
                ++drawnMeanwhile;
        });
        view->eachPage = [] { QCoreApplication::processEvents(); };
        pages->viewport()->update();
        widget->setLandscapeOrientation();
        widget->setPortraitOrientation();
        view->eachPage = nullptr;
        count = widget->pageCount();
        d->reject();
    });
    app->commandRoot()->SendCommand(fw::ID_FILE_PRINT_PREVIEW);
    app->printer()->setPageOrientation(QPageLayout::Portrait);
    EXPECT_EQ(drawnMeanwhile, 0);
    EXPECT_EQ(count, 40);
}

// A pass on other paper leaves the preview as the user had it: the focus where it was (the page box
// a page was typed into, the zoom box a zoom was typed into), the zoom fitting the page, its width
// or the user's own, and the page view on the page it showed, the page box naming it.
TEST_F(PrintTest, APassKeepsThePreviewsFocusZoomAndPage)
{
    view->pages = 120;
    view->landscapePages = 216;
    std::vector<std::string> seen;
    fw::ModalDialogHook hook([&](QDialog* d) {
        auto* widget = d->findChild<QPrintPreviewWidget*>();
        auto* pages = d->findChild<QGraphicsView*>();
        auto* zoom = d->findChild<QComboBox*>();
        auto* fitPage = d->findChild<QAction*>(QStringLiteral("fitPageAction"));
        auto* fitWidth = d->findChild<QAction*>(QStringLiteral("fitWidthAction"));
        auto* singlePage = d->findChild<QAction*>(QStringLiteral("singleModeAction"));
        ASSERT_TRUE(widget && pages && zoom && zoom->lineEdit() && fitPage && fitWidth && singlePage);
        d->resize(1000, 700);
        d->activateWindow();
        QCoreApplication::processEvents();
        QLineEdit* page = typePage(d, QStringLiteral("100"));
        ASSERT_NE(page, nullptr);
        const auto pass = [&](auto orientation, const char* step) {
            QWidget* focused = d->focusWidget();
            (widget->*orientation)();
            QCoreApplication::processEvents();
            // As the window manager does once the job's window has gone.
            d->activateWindow();
            QCoreApplication::processEvents();
            std::ostringstream s;
            s << step << ": page " << widget->currentPage() << " box " << page->text().toStdString() << " shown "
              << pageShown(pages) << (fitPage->isChecked() ? " fit page" : fitWidth->isChecked() ? " fit width" : "")
              << (d->focusWidget() == focused ? "" : " focus moved");
            seen.push_back(s.str());
        };
        pass(&QPrintPreviewWidget::setLandscapeOrientation, "landscape");
        pass(&QPrintPreviewWidget::setPortraitOrientation, "portrait");
        zoom->lineEdit()->setFocus();
        zoom->lineEdit()->selectAll();
        QTest::keyClicks(zoom->lineEdit(), QStringLiteral("125"));
        QTest::keyClick(zoom->lineEdit(), Qt::Key_Return);
        pass(&QPrintPreviewWidget::setLandscapeOrientation, "own zoom");
        // One page at a time fits the page again, the focus left in the zoom box.
        singlePage->trigger();
        pass(&QPrintPreviewWidget::setPortraitOrientation, "one page");
        fitWidth->trigger();
        pass(&QPrintPreviewWidget::setLandscapeOrientation, "fit width landscape");
        pass(&QPrintPreviewWidget::setPortraitOrientation, "fit width portrait");
        d->reject();
    });
    app->commandRoot()->SendCommand(fw::ID_FILE_PRINT_PREVIEW);
    app->printer()->setPageOrientation(QPageLayout::Portrait);
    EXPECT_EQ(seen, (std::vector<std::string>{"landscape: page 100 box 100 shown 100 fit page",
                                               "portrait: page 100 box 100 shown 100 fit page",
                                               "own zoom: page 100 box 100 shown 100",
                                               "one page: page 100 box 100 shown 100 fit page",
                                               "fit width landscape: page 100 box 100 shown 100 fit width",
                                               "fit width portrait: page 100 box 100 shown 100 fit width"}));
}
