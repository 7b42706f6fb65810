#include "ProgressDialog.h"

#include "Application.h"
#include "Dialog.h"
#include "Worker.h"

#include "platform/files/Replace.h"
#include "platform/threads/Stop.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSpacerItem>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <exception>

namespace fw {

void ProgressReporter::setRange(int minimum, int maximum)
{
    m_min = minimum;
    m_max = maximum;
    keepAlive();
}

namespace {
std::atomic<ProgressHook*> g_progressHook{nullptr};
}

ProgressHook::ProgressHook(Handler handler, StartHandler started)
    : m_handler(std::move(handler)), m_started(std::move(started)), m_previous(g_progressHook.load())
{
    g_progressHook = this;
}

ProgressHook::~ProgressHook()
{
    g_progressHook = m_previous;
}

void ProgressHook::report(int step)
{
    if (ProgressHook* hook = g_progressHook.load(); hook && hook->m_handler)
        hook->m_handler(step);
}

void ProgressHook::started(int showDelayMs)
{
    if (ProgressHook* hook = g_progressHook.load(); hook && hook->m_started)
        hook->m_started(showDelayMs);
}

void ProgressReporter::setValue(int value)
{
    m_value = value;
    ProgressHook::report(value);
    keepAlive();
}

void ProgressReporter::setText(const QString& text)
{
    {
        QMutexLocker lock(&m_textMutex);
        m_text = text;
        m_textChanged = true;
    }
    keepAlive();
}

void ProgressReporter::beginStage()
{
    m_value = m_min.load();
    m_stop = false;
    m_newStage = true;
    keepAlive();
}

bool ProgressReporter::stopRequested() const
{
    keepAlive();
    return m_stop.load(std::memory_order_relaxed);
}

void ProgressReporter::keepAlive() const
{
    if (m_workHere.load(std::memory_order_relaxed))
        keepInterfaceAlive();
}

ProgressDialog::ProgressDialog(const QString& title, QWidget* parent)
    : QDialog(parent), m_label(new QLabel(this)), m_bar(new QProgressBar(this)),
      m_stopButton(new QPushButton(QStringLiteral("Cancelar"), this)), m_refreshTimer(new QTimer(this)), m_showTimer(new QTimer(this))
{
    setWindowTitle(title);
    setModal(false);
    // What the work writes (a file's name among it) is shown as it is, never as markup.
    m_label->setTextFormat(Qt::PlainText);
    auto* layout = new QVBoxLayout(this);
    // The window is never narrower than its texts: a longer text widens it.
    layout->setSizeConstraint(QLayout::SetMinimumSize);
    layout->addWidget(m_label);
    layout->addWidget(m_bar);
    layout->addWidget(m_stopButton, 0, Qt::AlignRight);
    // The room the title asks for (fitTitle).
    m_titleRoom = new QSpacerItem(0, 0, QSizePolicy::Fixed, QSizePolicy::Fixed);
    layout->addItem(m_titleRoom);
    m_bar->setRange(0, 100);
    connect(m_stopButton, &QPushButton::clicked, this, &ProgressDialog::requestStop);
    // The click or key that started the job may go on into the window that has just appeared:
    // neither the second half of a double-click nor a held key's repeats is a press of
    // "Cancelar". The first click of a double-click on the button itself still stops.
    takeSinglePresses(m_stopButton);
    m_refreshTimer->setInterval(50);
    connect(m_refreshTimer, &QTimer::timeout, this, &ProgressDialog::refresh);
    m_showTimer->setSingleShot(true);
    connect(m_showTimer, &QTimer::timeout, this, [this] {
        if (m_running) {
            fitText();
            show();
        }
    });
}

ProgressDialog::~ProgressDialog() = default;

void ProgressDialog::requestStop()
{
    if (m_reporter.m_stop.exchange(true))
        return;
    m_stopButton->setEnabled(false);
    emit stopRequestedSignal();
}

void ProgressDialog::refresh()
{
    const int lo = m_reporter.m_min;
    const int hi = m_reporter.m_max;
    if (m_bar->minimum() != lo || m_bar->maximum() != hi)
        m_bar->setRange(lo, hi);
    m_bar->setValue(qBound(lo, m_reporter.m_value.load(), hi));
    // A stop asked for since the stage began keeps the button off.
    if (m_reporter.m_newStage.exchange(false) && m_running && !m_reporter.m_stop.load())
        m_stopButton->setEnabled(true);
    if (m_reporter.m_textChanged.exchange(false)) {
        QMutexLocker lock(&m_reporter.m_textMutex);
        m_label->setText(m_reporter.m_text);
        fitText();
    }
    showProgress();
}

void ProgressDialog::fitTitle()
{
    // Wide enough for its title in a window manager's title bar (bold, beside an icon and three
    // buttons), within two thirds of the screen: a job's window is read by its title.
    QFont bold = font();
    bold.setBold(true);
    const int buttons = 4 * std::max(16, style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this));
    const QScreen* screen = this->screen();
    const int most = (screen ? screen->availableGeometry().width() : 900) * 2 / 3;
    const int need = std::min(most, QFontMetrics(bold).horizontalAdvance(windowTitle()) + buttons);
    QLayout* l = layout();
    if (!l)
        return;
    const QMargins m = l->contentsMargins();
    m_titleRoom->changeSize(std::max(0, need - m.left() - m.right()), 0, QSizePolicy::Fixed, QSizePolicy::Fixed);
    l->invalidate();
}

void ProgressDialog::fitText()
{
    // The window stays within the screen whatever its text: a line wider than two thirds of it is
    // shortened in its middle, and lines past two thirds of its height are left out.
    const QScreen* screen = this->screen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 900, 600);
    const int widest = area.width() * 2 / 3;
    const QFontMetrics metrics(m_label->font());
    QStringList lines = m_label->text().split(u'\n');
    bool shortened = false;
    const int most = std::max(1, area.height() * 2 / 3 / std::max(1, metrics.lineSpacing()));
    if (lines.size() > most) {
        lines = lines.mid(0, most - 1);
        lines << QStringLiteral("...");
        shortened = true;
    }
    for (QString& line : lines) {
        if (metrics.horizontalAdvance(line) > widest) {
            line = metrics.elidedText(line, Qt::ElideMiddle, widest);
            shortened = true;
        }
    }
    if (shortened)
        m_label->setText(lines.join(u'\n'));
    // A longer text widens the window; a text of fewer lines gives its height back. The width is
    // kept, so that a count that grows and shrinks does not make the window jump.
    // Before the window is first shown it takes its size from its text anyway.
    if (QLayout* l = layout(); l && isVisible()) {
        l->activate();
        const int height = sizeHint().height();
        if (this->height() != height)
            resize(std::max(width(), sizeHint().width()), std::max(height, minimumHeight()));
        // Grown where it stood, it may have passed the screen's edge: it is brought back inside.
        const QRect frame = frameGeometry();
        QPoint shift(std::max(area.left() - frame.left(), std::min(0, area.right() - frame.right())),
                     std::max(area.top() - frame.top(), std::min(0, area.bottom() - frame.bottom())));
        if (!shift.isNull())
            move(pos() + shift);
    }
}

void ProgressDialog::run(const std::function<void(ProgressReporter&)>& work)
{
    runJob(work, false);
}

void ProgressDialog::runHere(const std::function<void(ProgressReporter&)>& work)
{
    runJob(work, true);
}

void ProgressDialog::runJob(const std::function<void(ProgressReporter&)>& work, bool here)
{
    Q_ASSERT(!m_running);
    ProgressHook::started(m_showDelay);
    m_running = true;
    m_reporter.m_stop = false;
    m_reporter.m_newStage = false;
    m_stopButton->setEnabled(true);
    Application* app = Application::instance();
    if (app)
        app->beginBusy();
    // The dialog the work belongs to starts no second job and does not end under this one.
    QPointer<Dialog> owner = parentWidget() ? qobject_cast<Dialog*>(parentWidget()->window()) : nullptr;
    if (owner)
        owner->beginJob();

    // A window of its own stays above the window the user works in: the second click of the
    // double-click that started the job, landing there, would raise it over this one for good.
    QWidget* over = parentWidget() ? parentWidget()->window() : modalParent();
    if (over)
        over = over->window();
    if (!parentWidget()) {
        create();
        if (over && over != this && windowHandle())
            windowHandle()->setTransientParent(over->windowHandle());
    }
    // Over a modal dialog the job's window is modal to it: a window manager raises a modal dialog
    // that is clicked over the windows that are only transient for it, and the dialog, its
    // controls all off while the job runs, would hide the job and its "Cancelar".
    setWindowModality(over && over != this && over->isModal() ? Qt::WindowModal : Qt::NonModal);
    fitTitle();

    std::exception_ptr error;
    if (m_showDelay > 0) {
        m_showTimer->start(m_showDelay);
    } else {
        fitText();
        show();
    }
    m_refreshTimer->start();
    // Waits deep in the work (a reader process, a transfer) end with its "Cancelar" too, and let
    // the window live while they wait when the work runs here.
    const std::function<void()> job = [this, &work] {
        const thr::StopScope scope([this] { return m_reporter.stopRequested(); });
        work(m_reporter);
    };
    try {
        if (here || !runOnWorker(job)) {
            // No thread to be had (or work that stays here): the work runs here, the window
            // living between its steps. It is drawn before the work takes the thread.
            m_reporter.m_workHere = true;
            if (isVisible())
                QCoreApplication::processEvents();
            job();
        }
    } catch (...) {
        error = std::current_exception();
    }
    m_reporter.m_workHere = false;

    m_refreshTimer->stop();
    m_showTimer->stop();
    refresh();
    hide();
    m_running = false;
    if (owner)
        owner->endJob();
    if (app)
        app->endBusy();
    if (error)
        std::rethrow_exception(error);
}

namespace {

// The window of a wait for the file system: no share of the work to show, and shown only once the
// wait is long enough to be seen.
void prepareWait(ProgressDialog& progress, const QString& text)
{
    progress.label()->setText(text);
    progress.reporter().setRange(0, 0);
    progress.setShowDelay(300);
}

} // namespace

bool waitAsideShown(const QString& title, const QString& text, thr::AsideCall call,
                    const std::function<void(ProgressReporter&)>& watch)
{
    ProgressDialog progress(title, modalParent());
    prepareWait(progress, text);
    bool ended = false;
    // The wait's slices check the window's stop, which lets the window live meanwhile.
    progress.runHere([&](ProgressReporter& reporter) {
        ended = thr::waitAside(std::move(call), std::chrono::milliseconds::max(), [&] {
            if (watch)
                watch(reporter);
            return false;
        });
    });
    return ended;
}

int writeFileShown(const QString& title, const QString& path, std::function<int(int fd, const std::string& tmp)> write,
                   std::shared_ptr<files::SaveTurn> turn)
{
    ProgressDialog progress(title, modalParent());
    prepareWait(progress, QStringLiteral("Gravando o arquivo \"%1\" ... Aguarde!").arg(QFileInfo(path).fileName()));
    int e = 0;
    progress.runHere([&](ProgressReporter&) {
        e = files::writeFileAside(QFile::encodeName(path).toStdString(), std::move(write), std::move(turn));
    });
    return e;
}

int writeBytesShown(const QString& title, const QString& path, const QByteArray& bytes,
                    std::shared_ptr<files::SaveTurn> turn)
{
    return writeFileShown(
        title, path, [bytes](int fd, const std::string&) { return files::writeAll(fd, bytes.constData(), std::size_t(bytes.size())); },
        std::move(turn));
}

QString jobRunningMessage(const QString& closing)
{
    // The job's window in front of the others, if it shows yet.
    ProgressDialog* job = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* p = qobject_cast<ProgressDialog*>(w); p && p->isRunning() && p->isVisible())
            job = p;
    QPushButton* stop = job ? job->stopButton() : nullptr;
    if (!stop || !stop->isVisible() || !stop->isEnabled())
        return QStringLiteral("Uma operação está em andamento. Aguarde o seu término antes de fechar %1.").arg(closing);
    const QString window = job->windowTitle().isEmpty() ? QStringLiteral("na janela de progresso")
                                                        : QStringLiteral("na janela \"%1\"").arg(job->windowTitle());
    return QStringLiteral("Uma operação está em andamento. Aguarde o seu término ou clique em \"%1\" %2 antes de fechar %3.")
        .arg(stop->text().remove(u'&'), window, closing);
}

void ProgressDialog::closeEvent(QCloseEvent* event)
{
    // Closing while work runs only asks it to stop.
    if (m_running) {
        requestStop();
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void ProgressDialog::reject()
{
    if (m_running)
        requestStop();
    else
        QDialog::reject();
}

} // namespace fw
