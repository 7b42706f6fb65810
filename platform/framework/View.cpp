#include "View.h"

#include "Application.h"
#include "ChildFrame.h"
#include "Dialog.h"
#include "Document.h"
#include "FileDialog.h"
#include "MessageBox.h"
#include "PrintInfo.h"
#include "ProgressDialog.h"

#include "platform/files/Reason.h"
#include "platform/files/Replace.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QGraphicsView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPageLayout>
#include <QPaintEngine>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QTemporaryFile>
#include <QToolBar>
#include <QToolButton>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <utility>
#include <vector>

namespace fw {

namespace {

// Whether a PDF file ends with the "%%EOF" mark its writer puts last.
bool pdfEndsWhole(const std::string& path)
{
    QFile f(QFile::decodeName(QByteArray::fromStdString(path)));
    if (!f.open(QIODevice::ReadOnly) || f.size() < 5)
        return false;
    f.seek(std::max<qint64>(0, f.size() - 32));
    return f.readAll().trimmed().endsWith("%%EOF");
}

// While a view prints, what is typed or clicked into it or its window would show on some of its
// pages and not on others: they take no key, click or drop until the print ends. The job's window
// does.
class InputHeld : public QObject {
public:
    // onClose, when given, is what closing the window does meanwhile (it stays open).
    explicit InputHeld(QWidget* view, std::function<void()> onClose = {})
        : m_view(view), m_onClose(std::move(onClose))
    {
        qApp->installEventFilter(this);
    }
    ~InputHeld() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Close && m_onClose && watched == m_view) {
            event->ignore();
            m_onClose();
            return true;
        }
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::InputMethod:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Drop:
            break;
        default:
            return false;
        }
        auto* w = qobject_cast<QWidget*>(watched);
        return w && m_view && (w == m_view || m_view->isAncestorOf(w));
    }

private:
    QPointer<QWidget> m_view;
    std::function<void()> m_onClose;
};

// The print dialog's "..." beside its output file opens the program's own file dialog. Qt's would
// read the first bytes of each file it lists to tell its type (which drops the locks SQLite holds
// on a database of this process listed there), write its types in the system's language, and use
// a desktop's dialog where there is one.
void chooseTheOutputFileHere(QPrintDialog& dialog)
{
    auto* browse = dialog.findChild<QToolButton*>(QStringLiteral("fileBrowser"));
    auto* file = dialog.findChild<QLineEdit*>(QStringLiteral("filename"));
    auto* printers = dialog.findChild<QComboBox*>(QStringLiteral("printers"));
    if (!browse || !file || !printers)
        return;
    QObject::disconnect(browse, &QAbstractButton::clicked, nullptr, nullptr);
    QObject::connect(browse, &QAbstractButton::clicked, &dialog, [file, printers] {
        const QString chosen = GetSaveFileName(QCoreApplication::translate("QPrintDialog", "Print To File ..."),
                                               file->text(), QStringLiteral("PDF (*.pdf)"), QStringLiteral("pdf"));
        if (chosen.isEmpty())
            return;
        file->setText(QDir::toNativeSeparators(chosen));
        // The file is printed to by the list's last entry, the PDF one.
        printers->setCurrentIndex(printers->count() - 1);
    });
}

} // namespace

View::View(Document* doc, QWidget* parent) : QWidget(parent)
{
    if (doc)
        doc->AddView(this);
}

View::~View()
{
    if (m_pDocument)
        m_pDocument->RemoveView(this);
}

ChildFrame* View::GetParentFrame() const
{
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* f = qobject_cast<ChildFrame*>(w))
            return f;
    return nullptr;
}

void View::OnInitialUpdate()
{
    OnUpdate(nullptr, 0, nullptr);
}

void View::OnUpdate(View*, qint64, QObject*)
{
    update();
}

void View::OnActivateView(bool, View*, View*) {}

bool View::OnCmdMsg(CommandId id, CmdPhase phase, CmdUI* ui)
{
    if (handleOwn(id, phase, ui))
        return true;
    return m_pDocument && m_pDocument->OnCmdMsg(id, phase, ui);
}

void View::OnFilePrint()
{
    PrintInfo info;
    runPrint(info);
}

void View::OnFilePrintDirect()
{
    PrintInfo info;
    info.m_bDirect = true;
    runPrint(info);
}

void View::OnFilePrintPreview()
{
    Application* app = Application::instance();
    if (!app)
        return;
    PrintInfo info;
    info.m_bPreview = true;
    info.m_pPrinter = app->printer();
    if (!OnPreparePrinting(info))
        return;
    QPrintPreviewDialog preview(info.m_pPrinter, window());
    // Named as the window the view shows in.
    preview.setWindowTitle(GetParentFrame() ? GetParentFrame()->windowTitle() : windowTitle());
    auto* pageView = preview.findChild<QPrintPreviewWidget*>();
    // The preview repaints its pages whenever the user changes the layout or zoom; the run
    // begins once, before the first pass, and ends when the preview closes, so a view that
    // frees its print data at the end still has it for every pass.
    // Another paper or orientation chosen in the preview ends the run and begins one on it, so that
    // the pages are laid out for that paper.
    bool begun = false;
    QPageLayout begunOn;
    bool printAfter = false;
    bool stopped = false;
    bool keepPages = false;
    connect(&preview, &QPrintPreviewDialog::paintRequested, this,
            [this, &info, &begun, &begunOn, &printAfter, &stopped, &keepPages, &preview, pageView](QPrinter* printer) {
        // The preview's own "Imprimir" prints on the printer itself: that print is made once the
        // preview has closed, as any other, as a job written whole or not at all.
        if (printer->paintEngine() && printer->paintEngine()->type() != QPaintEngine::Picture) {
            printAfter = true;
            return;
        }
        // The preview asks for its pages again as it shows: they were made just before.
        if (std::exchange(keepPages, false))
            return;
        info.m_pPrinter = printer;
        // Thousands of pages are made as a job, the windows living between them. The preview frees
        // the pages it shows as a new pass begins: its page view is hidden and the preview takes
        // no input until the new ones are made, and closing it stops the pass.
        ProgressDialog job(QStringLiteral("Visualizar Impressão"), preview.isVisible() ? &preview : window());
        job.setShowDelay(500);
        job.label()->setText(QStringLiteral("Preparando ..."));
        const InputHeld previewHeld(&preview, [&job] { job.requestStop(); });
        const InputHeld viewHeld(GetParentFrame() ? static_cast<QWidget*>(GetParentFrame()) : this);
        // The focus goes back where it was: left to itself it would come back into the zoom box.
        // Meanwhile the preview's boxes lose the focus unasked, and the zoom box takes the zoom
        // shown as one the user typed when it loses the focus: they stay quiet until the pass ends.
        const QPointer<QWidget> focused = preview.focusWidget();
        std::vector<QSignalBlocker> quiet;
        for (QLineEdit* box : preview.findChildren<QLineEdit*>())
            quiet.emplace_back(box);
        const int pageBefore = pageView ? pageView->currentPage() : 0;
        std::vector<QPointer<QWidget>> held;
        for (QWidget* bar : preview.findChildren<QToolBar*>())
            if (bar->isEnabled()) {
                bar->setEnabled(false);
                held.emplace_back(bar);
            }
        // Hidden, the page view is not drawn at all, also where a part of it was due to be drawn
        // before the pass began.
        QGraphicsView* pageArea = pageView ? pageView->findChild<QGraphicsView*>() : nullptr;
        const bool pageAreaShown = pageArea && !pageArea->isHidden();
        if (pageAreaShown)
            pageArea->hide();
        bool whole = true;
        {
            QPainter painter(printer);
            if (painter.isActive())
                job.runHere([&](ProgressReporter& reporter) {
                    if (begun && !printer->pageLayout().isEquivalentTo(begunOn)) {
                        OnEndPrinting(painter, info);
                        begun = false;
                    }
                    if (!begun) {
                        begunOn = printer->pageLayout();
                        beginRun(painter, info);
                        begun = true;
                    }
                    whole = printPagePass(painter, info, &reporter);
                });
        }
        if (pageAreaShown)
            pageArea->show();
        for (const auto& bar : held)
            if (bar)
                bar->setEnabled(true);
        if (focused && focused->isEnabled() && focused->isVisibleTo(&preview))
            focused->setFocus(Qt::OtherFocusReason);
        // Fitting the page, the preview shows the page it showed before. At the page's width or a
        // zoom of the user's own it keeps the place scrolled to, which on pages of another size is
        // another page, part-way down: it is brought back to the top of the page it showed.
        if (pageView && pageView->zoomMode() != QPrintPreviewWidget::FitInView
            && pageView->viewMode() != QPrintPreviewWidget::AllPagesView)
            QMetaObject::invokeMethod(pageView, [pageView, pageBefore] {
                const int page = std::min(pageBefore, pageView->pageCount());
                if (page < 1)
                    return;
                // The preview scrolls only to a page other than the one it names.
                const int other = page > 1 ? page - 1 : page + 1;
                if (other <= pageView->pageCount())
                    pageView->setCurrentPage(other);
                pageView->setCurrentPage(page);
                // Which the preview does not tell its page box.
                Q_EMIT pageView->previewChanged();
            }, Qt::QueuedConnection);
        // A preview stopped halfway would show some of the pages: it closes.
        if (!whole) {
            stopped = true;
            if (preview.isVisible())
                QMetaObject::invokeMethod(&preview, &QDialog::reject, Qt::QueuedConnection);
        }
    });
    // The first pages are made before the preview shows, so that stopping them leaves no window.
    if (pageView) {
        pageView->updatePreview();
        keepPages = !stopped;
    }
    if (!stopped)
        execModal(&preview);
    if (begun) {
        QImage scratch(1, 1, QImage::Format_RGB32);
        QPainter painter(&scratch);
        OnEndPrinting(painter, info);
    }
    if (printAfter) {
        // On the printer and pages chosen in the preview's print dialog.
        PrintInfo run;
        run.m_bDirect = true;
        if (info.m_pPrinter && info.m_pPrinter->printRange() == QPrinter::PageRange)
            run.SetPageRange(info.m_pPrinter->fromPage(), info.m_pPrinter->toPage());
        runPrint(run);
    }
}

void View::runPrint(PrintInfo& info)
{
    Application* app = Application::instance();
    if (!app)
        return;
    info.m_pPrinter = app->printer();
    if (!OnPreparePrinting(info))
        return;
    QPrinter* printer = info.m_pPrinter;
    const QString file = printer->outputFormat() == QPrinter::PdfFormat ? printer->outputFileName() : QString();
    if (file.isEmpty()) {
        QPainter painter;
        if (!painter.begin(printer))
            return;
        // A print the user stopped sends the printer nothing.
        if (!printPages(painter, info))
            printer->abort();
        painter.end();
        return;
    }
    // Printed to a file: drawn into a file of this computer's temporary folder, then put in the
    // file's place only whole, aside under a job window, so that a disk that fails midway, a print
    // the user stopped, or a share that stops answering (its "Cancelar") leaves the old file; the
    // user hears why the disk failed.
    QTemporaryFile local(QDir(QDir::tempPath()).filePath(QStringLiteral("quoral-XXXXXX.pdf")));
    int e = 0;
    if (!local.open()) {
        AfxMessageBox(QStringLiteral("Não foi possível imprimir no arquivo \"%1\": não foi possível criar um arquivo na "
                                     "pasta temporária \"%2\". Nada foi impresso.")
                          .arg(QDir::toNativeSeparators(file), QDir::toNativeSeparators(QDir::tempPath())),
                      MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    local.close();
    const std::string drawn = QFile::encodeName(local.fileName()).toStdString();
    printer->setOutputFileName(local.fileName());
    errno = 0;
    QPainter painter;
    if (!painter.begin(printer)) {
        e = errno ? errno : EACCES;
    } else if (!printPages(painter, info)) {
        painter.end();
        e = ECANCELED;
    } else {
        const bool ended = painter.end();
        const int cause = errno;
        // The writer does not tell a write the disk refused: a file cut short lacks the end
        // mark every PDF file closes with.
        if (!ended || !pdfEndsWhole(drawn))
            e = cause == ENOSPC || cause == EDQUOT || cause == EFBIG ? cause : EIO;
    }
    printer->setOutputFileName(file);
    if (e == 0)
        e = writeFileShown(QStringLiteral("Imprimir no arquivo"), file, [drawn](int fd, const std::string&) {
            // A print given up before this step finds the drawn file gone and writes nothing.
            const int from = ::open(drawn.c_str(), O_RDONLY | O_CLOEXEC);
            if (from < 0)
                return errno;
            std::vector<char> buffer(1 << 20);
            int result = 0;
            for (;;) {
                const ssize_t n = ::read(from, buffer.data(), buffer.size());
                if (n < 0 && errno == EINTR)
                    continue;
                if (n <= 0) {
                    result = n < 0 ? errno : 0;
                    break;
                }
                if ((result = files::writeAll(fd, buffer.data(), std::size_t(n))) != 0)
                    break;
            }
            ::close(from);
            return result;
        });
    if (e != 0 && e != ECANCELED)
        AfxMessageBox(QStringLiteral("Não foi possível imprimir no arquivo \"%1\": %2.")
                          .arg(QDir::toNativeSeparators(file), QString::fromStdString(files::reasonOf(e))),
                      MB_OK | MB_ICONEXCLAMATION);
}

bool View::printPages(QPainter& painter, PrintInfo& info)
{
    // A long list makes thousands of pages: they are printed as a job, the windows living between
    // them, its window showing once the print has lasted long enough to be seen.
    ProgressDialog job(QStringLiteral("Imprimir"), window());
    job.setShowDelay(500);
    job.label()->setText(QStringLiteral("Imprimindo ..."));
    bool whole = true;
    // The whole window it shows in: a frame's boxes write into its view too.
    const InputHeld held(GetParentFrame() ? static_cast<QWidget*>(GetParentFrame()) : this);
    job.runHere([&](ProgressReporter& reporter) {
        beginRun(painter, info);
        whole = printPagePass(painter, info, &reporter);
        OnEndPrinting(painter, info);
    });
    return whole;
}

void View::beginRun(QPainter& painter, PrintInfo& info)
{
    QPrinter* printer = info.m_pPrinter;
    info.m_rectDraw = printer->pageLayout().paintRectPixels(printer->resolution());
    OnBeginPrinting(painter, info);
}

bool View::printPagePass(QPainter& painter, PrintInfo& info, ProgressReporter* job)
{
    QPrinter* printer = info.m_pPrinter;
    info.m_bContinuePrinting = true;
    info.m_rectDraw = printer->pageLayout().paintRectPixels(printer->resolution());
    // A range typed past the last page ends with it (a view may find its last page as it prints).
    const auto last = [&info] {
        return info.GetMaxPage() != PrintInfo::kUnknownMaxPage ? std::min(info.GetToPage(), info.GetMaxPage())
                                                                : info.GetToPage();
    };
    // The pages are known once the run has begun; a run of unknown length shows no share done.
    const bool counted = info.GetMaxPage() != PrintInfo::kUnknownMaxPage;
    // Stopped as the run began (a long table given up while it was laid out): no page.
    if (job && job->stopRequested())
        return false;
    if (job)
        job->setRange(counted ? info.GetFromPage() : 0, counted ? std::max(info.GetFromPage(), last()) : 0);
    bool first = true;
    for (int page = info.GetFromPage(); page <= last(); ++page) {
        if (job) {
            if (job->stopRequested())
                return false;
            job->setText((info.m_bPreview ? QStringLiteral("Preparando a página %1 ...")
                                          : QStringLiteral("Imprimindo a página %1 ..."))
                             .arg(page));
            job->setValue(page);
        }
        info.m_nCurPage = page;
        OnPrepareDC(painter, &info);
        // A view that ends the run before its first page has nothing to print: the run is given
        // up as a stopped one is (the printer prints nothing, a file keeps what it held, a preview
        // closes).
        if (!info.m_bContinuePrinting) {
            if (first)
                return false;
            break;
        }
        if (!first)
            printer->newPage();
        first = false;
        painter.save();
        OnPrint(painter, info);
        painter.restore();
    }
    return true;
}

bool View::OnPreparePrinting(PrintInfo& info)
{
    return DoPreparePrinting(info);
}

bool View::DoPreparePrinting(PrintInfo& info)
{
    QPrinter* printer = info.m_pPrinter;
    if (!printer)
        return false;
    // A direct run without a usable printer lets the user choose one instead.
    const bool usable = printer->outputFormat() == QPrinter::PdfFormat || printer->isValid();
    if (info.m_bPreview || (info.m_bDirect && usable))
        return true;
    QPrintDialog dialog(printer, window());
    chooseTheOutputFileHere(dialog);
    if (info.GetMaxPage() != PrintInfo::kUnknownMaxPage) {
        dialog.setMinMax(info.GetMinPage(), info.GetMaxPage());
        dialog.setOption(QAbstractPrintDialog::PrintPageRange);
    }
    if (execModal(&dialog) != QDialog::Accepted)
        return false;
    if (printer->printRange() == QPrinter::PageRange)
        info.SetPageRange(printer->fromPage(), printer->toPage());
    return true;
}

void View::OnBeginPrinting(QPainter&, PrintInfo&) {}

void View::OnPrepareDC(QPainter&, PrintInfo* info)
{
    if (info && info->GetMaxPage() == PrintInfo::kUnknownMaxPage)
        info->m_bContinuePrinting = info->m_nCurPage == 1;
}

void View::OnPrint(QPainter& painter, PrintInfo&)
{
    OnDraw(painter);
}

void View::OnDraw(QPainter&) {}

void View::OnEndPrinting(QPainter&, PrintInfo&) {}

} // namespace fw
