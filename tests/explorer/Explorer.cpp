#include "Explorer.h"

#include "framework/Application.h"
#include "framework/MainFrame.h"
#include "framework/ProgressDialog.h"
#include "widgets/CellGrid.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTabBar>
#include <QTableView>
#include <QTest>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>
#include <QWindow>

#include <chrono>
#include <csignal>
#include <cmath>
#include <cstdio>
#include <optional>
#include <set>
#include <unistd.h>

namespace explorer {

namespace {

const QString kSep = QStringLiteral(" » ");

QString className(const QObject* o)
{
    return QString::fromLatin1(o->metaObject()->className());
}

QString windowKey(const QWidget* top)
{
    return className(top) + u'{' + top->windowTitle() + u'}';
}

bool sameKind(const QWidget* a, const QWidget* b)
{
    return a->metaObject() == b->metaObject() && a->objectName() == b->objectName();
}

// The path from the widget's window down to it.
QString pathOf(QWidget* w)
{
    QStringList parts;
    QWidget* cur = w;
    while (cur && !cur->isWindow()) {
        QWidget* parent = cur->parentWidget();
        int index = 0;
        for (QObject* o : parent->children()) {
            if (o == cur)
                break;
            if (auto* s = qobject_cast<QWidget*>(o); s && sameKind(s, cur))
                ++index;
        }
        parts.prepend(QStringLiteral("%1#%2[%3]").arg(className(cur), cur->objectName()).arg(index));
        cur = parent;
    }
    if (cur)
        parts.prepend(windowKey(cur));
    return parts.join(kSep);
}

QString strip(QString text)
{
    text.remove(u'&');
    return text.trimmed();
}

// What the user reads on the widget, or the command it gives.
QString labelOf(QWidget* w)
{
    if (auto* b = qobject_cast<QAbstractButton*>(w)) {
        if (auto* t = qobject_cast<QToolButton*>(w); t && t->defaultAction() && t->defaultAction()->data().isValid())
            return QStringLiteral("cmd:") + t->defaultAction()->data().toString();
        return strip(b->text()).isEmpty() ? b->toolTip() : strip(b->text());
    }
    if (auto* g = qobject_cast<QGroupBox*>(w))
        return strip(g->title());
    return QString();
}

QList<QWidget*> visibleWindows()
{
    QList<QWidget*> windows;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowType() != Qt::ToolTip && w->windowType() != Qt::SplashScreen)
            windows << w;
    return windows;
}

bool isAncestorWindow(const QWidget* ancestor, const QWidget* w)
{
    for (const QWidget* p = w; p; p = p->parentWidget())
        if (p == ancestor)
            return true;
    return false;
}

// The window as the window system sees it: a modal window above it keeps its input away.
bool blocked(const QWidget* top)
{
    const QWidget* modal = QApplication::activeModalWidget();
    return modal && !isAncestorWindow(modal, top);
}

QWidget* resolve(const QString& path, const QString& label)
{
    const QStringList parts = path.split(kSep);
    if (parts.isEmpty())
        return nullptr;
    QList<QWidget*> windows = visibleWindows();
    // The topmost of the windows that carry the key: the modal one first.
    if (QWidget* modal = QApplication::activeModalWidget())
        windows.prepend(modal);
    if (QWidget* popup = QApplication::activePopupWidget())
        windows.prepend(popup);
    for (QWidget* top : windows) {
        if (windowKey(top) != parts.front())
            continue;
        QWidget* cur = top;
        for (int i = 1; cur && i < parts.size(); ++i) {
            static const QRegularExpression re(QStringLiteral("^(.*)#(.*)\\[(\\d+)\\]$"));
            const auto m = re.match(parts[i]);
            if (!m.hasMatch())
                return nullptr;
            const QString cls = m.captured(1), name = m.captured(2);
            int index = m.captured(3).toInt();
            QWidget* next = nullptr;
            for (QObject* o : cur->children()) {
                auto* c = qobject_cast<QWidget*>(o);
                if (c && className(c) == cls && c->objectName() == name && index-- == 0) {
                    next = c;
                    break;
                }
            }
            cur = next;
        }
        if (cur && (label.isEmpty() || labelOf(cur) == label))
            return cur;
        // The same control elsewhere in the window (a list grew, a pane moved).
        if (!label.isEmpty())
            for (QWidget* w : top->findChildren<QWidget*>())
                if (labelOf(w) == label && w->isVisible())
                    return w;
        return cur;
    }
    return nullptr;
}

bool shown(QWidget* w)
{
    return w->isVisible() && w->isEnabled() && !w->visibleRegion().isEmpty();
}

int g_timestamp = 0;

// Input through the window system's path: modal windows block it, popups take it, shortcuts see it.
void postMouse(QWidget* w, QPoint at, bool twice)
{
    QWidget* top = w->window();
    QPointer<QWindow> window = top->windowHandle();
    if (!window)
        return;
    const QPointF local = w->mapTo(top, at);
    const QPointF global = w->mapToGlobal(at);
    g_timestamp += 2000;
    for (int n = 0; n < (twice ? 2 : 1); ++n)
        for (const bool press : {true, false}) {
            const int ts = (g_timestamp += 30);
            QMetaObject::invokeMethod(
                qApp,
                [window, local, global, press, ts] {
                    if (window)
                        qt_handleMouseEvent(window, local, global, press ? Qt::LeftButton : Qt::NoButton, Qt::LeftButton,
                                            press ? QEvent::MouseButtonPress : QEvent::MouseButtonRelease,
                                            Qt::NoModifier, ts);
                },
                Qt::QueuedConnection);
        }
}

QWindow* keyWindow()
{
    QWidget* w = QApplication::activePopupWidget();
    if (!w)
        w = QApplication::activeModalWidget();
    if (!w)
        w = QApplication::activeWindow();
    if (w && w->windowHandle())
        return w->windowHandle();
    return QGuiApplication::focusWindow();
}

void postKey(int key, Qt::KeyboardModifiers mods, const QString& text)
{
    for (const bool press : {true, false})
        QMetaObject::invokeMethod(
            qApp,
            [key, mods, text, press] {
                if (QWindow* w = keyWindow())
                    qt_handleKeyEvent(w, press ? QEvent::KeyPress : QEvent::KeyRelease, key, mods, text, false, 1);
            },
            Qt::QueuedConnection);
}

void postText(const QString& text)
{
    for (QChar c : text) {
        const int key = c.isLetterOrNumber() && c.unicode() < 128 ? int(c.toUpper().unicode()) : int(Qt::Key_unknown);
        postKey(key, Qt::NoModifier, QString(c));
    }
}

// "Return", "Ctrl+S", "Escape": one key with its modifiers.
void postKeyName(const QString& name)
{
    const QKeySequence seq(name);
    if (seq.isEmpty())
        return;
    const QKeyCombination combo = seq[0];
    QString text;
    if (combo.key() == Qt::Key_Return || combo.key() == Qt::Key_Enter)
        text = QStringLiteral("\r");
    else if (combo.key() == Qt::Key_Tab)
        text = QStringLiteral("\t");
    else if (combo.key() == Qt::Key_Escape)
        text = QString(QChar(27));
    postKey(combo.key(), combo.keyboardModifiers(), text);
}

// A number in the user's notation, read in either notation.
std::optional<double> number(const QString& text)
{
    static const QLocale br(QLocale::Portuguese, QLocale::Brazil);
    bool ok = false;
    const QString t = text.trimmed();
    double v = br.toDouble(t, &ok);
    if (!ok)
        v = QLocale::c().toDouble(t, &ok);
    return ok && std::isfinite(v) ? std::optional<double>(v) : std::nullopt;
}

// Whether the cell's shown text is what was pasted into it, to the decimals it shows.
bool sameValue(const QString& shown, const QString& pasted)
{
    if (shown.trimmed() == pasted.trimmed())
        return true;
    const auto a = number(shown), b = number(pasted);
    if (!a || !b)
        return false;
    const qsizetype comma = shown.lastIndexOf(u',');
    const int decimals = comma < 0 ? 0 : int(shown.size() - comma - 1);
    return std::abs(*a - *b) <= 0.5 * std::pow(10.0, -decimals) + 1e-9 * std::abs(*b);
}

QVector<QStringList> snapshot(QAbstractItemView* view)
{
    QVector<QStringList> cells;
    const QAbstractItemModel* m = view->model();
    if (!m || qint64(m->rowCount()) * m->columnCount() > 200000)
        return cells;
    for (int r = 0; r < m->rowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < m->columnCount(); ++c) {
            const QModelIndex i = m->index(r, c);
            QString t = i.data(Qt::DisplayRole).toString();
            if (const QVariant check = i.data(Qt::CheckStateRole); check.isValid())
                t += QStringLiteral("[%1]").arg(check.toInt());
            row << t;
        }
        cells << row;
    }
    return cells;
}

// Words of a user interface that a Portuguese program never shows as a whole text: most are
// the toolkit's own buttons and dialogs left untranslated.
bool english(const QString& text)
{
    static const std::set<QString> whole = {
        QStringLiteral("Cancel"), QStringLiteral("Yes"), QStringLiteral("No"), QStringLiteral("Save"),
        QStringLiteral("Open"), QStringLiteral("Apply"), QStringLiteral("Close"), QStringLiteral("Discard"),
        QStringLiteral("Reset"), QStringLiteral("Help"), QStringLiteral("Abort"), QStringLiteral("Retry"),
        QStringLiteral("Ignore"), QStringLiteral("Yes to All"), QStringLiteral("No to All"),
        QStringLiteral("Save All"), QStringLiteral("Restore Defaults"), QStringLiteral("Don't Save"),
        QStringLiteral("Look in:"), QStringLiteral("File name:"), QStringLiteral("Files of type:"),
        QStringLiteral("Print"), QStringLiteral("Print Preview"), QStringLiteral("Page Setup"),
        QStringLiteral("Options"), QStringLiteral("Finish"), QStringLiteral("Next"), QStringLiteral("Back"),
        QStringLiteral("Copy"), QStringLiteral("Paste"), QStringLiteral("Cut"), QStringLiteral("Undo"),
        QStringLiteral("Redo"), QStringLiteral("Select All"), QStringLiteral("Delete"), QStringLiteral("Error"),
        QStringLiteral("Warning"), QStringLiteral("Information"), QStringLiteral("Show Details..."),
        QStringLiteral("Hide Details..."), QStringLiteral("Choose"), QStringLiteral("New Folder"),
        QStringLiteral("Name"), QStringLiteral("Size"), QStringLiteral("Type"), QStringLiteral("Date Modified"),
        QStringLiteral("Loading..."), QStringLiteral("Properties"), QStringLiteral("Zoom in"),
        QStringLiteral("Zoom out"), QStringLiteral("Settings")};
    static const QRegularExpression words(QStringLiteral("\\b(the|and|failed|cannot|could not|unable|please|"
                                                         "error|warning|file|folder|directory)\\b"),
                                          QRegularExpression::CaseInsensitiveOption);
    const QString t = strip(text);
    return whole.count(t) > 0 || words.match(t).hasMatch();
}

// The texts the widget shows as its own (not the user's data).
QStringList ownTexts(QWidget* w)
{
    QStringList texts;
    if (w->isWindow())
        texts << w->windowTitle();
    if (auto* b = qobject_cast<QAbstractButton*>(w))
        texts << b->text();
    else if (auto* l = qobject_cast<QLabel*>(w)) {
        const bool rich = l->textFormat() == Qt::RichText || (l->textFormat() == Qt::AutoText && Qt::mightBeRichText(l->text()));
        texts << (rich ? QTextDocumentFragment::fromHtml(l->text()).toPlainText() : l->text());
    } else if (auto* g = qobject_cast<QGroupBox*>(w))
        texts << g->title();
    else if (auto* t = qobject_cast<QTabBar*>(w))
        for (int i = 0; i < t->count(); ++i)
            texts << t->tabText(i);
    else if (auto* m = qobject_cast<QMenu*>(w))
        for (QAction* a : m->actions())
            texts << a->text();
    return texts;
}

QString shortText(const QString& t)
{
    QString s = t.simplified();
    return s.size() > 120 ? s.left(117) + QStringLiteral("...") : s;
}

} // namespace

Explorer::Explorer(Options options) : m_rng(options.seed), m_options(std::move(options))
{
    qApp->installEventFilter(this);
    m_clock.start();
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] { m_watching = false; });
}

Explorer::~Explorer()
{
    m_watching = false;
    if (m_watchdog.joinable()) {
        m_lastBeat = -1;
        m_watchdog.join();
    }
    qApp->removeEventFilter(this);
}

void Explorer::say(const QString& line)
{
    std::fputs((line + u'\n').toUtf8().constData(), stdout);
    std::fflush(stdout);
}

void Explorer::fail(const QString& kind, const QString& what)
{
    say(QStringLiteral("fail %1: %2").arg(kind, what));
    std::fflush(nullptr);
    ::_exit(kFailed);
}

int Explorer::pick(int n)
{
    return n <= 1 ? 0 : int(std::uniform_int_distribution<int>(0, n - 1)(m_rng));
}

bool Explorer::chance(double p)
{
    return std::uniform_real_distribution<double>(0.0, 1.0)(m_rng) < p;
}

QString Explorer::someText()
{
    static const QStringList texts = {
        QStringLiteral("12"),        QStringLiteral("1.234,56"),       QStringLiteral("0"),
        QStringLiteral("-5"),        QStringLiteral("abc"),            QStringLiteral("Segredo-1"),
        QStringLiteral("Rua das Flores"), QStringLiteral("3,5"),       QStringLiteral("99999999999"),
        QStringLiteral("01/02/2020"), QStringLiteral("x"),             QStringLiteral("Área"),
        QStringLiteral("7"),         QStringLiteral("150000"),         QStringLiteral("Centro")};
    return texts[pick(int(texts.size()))];
}

QString Explorer::someBlock(int rowsHint)
{
    static const int sizes[] = {1, 2, 3, 5};
    int rows = sizes[pick(4)];
    if (chance(0.35))
        rows = std::max(1, rowsHint + 1 + pick(3)); // more than the grid holds from there
    const int columns = 1 + pick(3);
    QStringList lines;
    for (int r = 0; r < rows; ++r) {
        QStringList fields;
        for (int c = 0; c < columns; ++c) {
            if (chance(0.05))
                fields << QStringLiteral("casa");
            else if (chance(0.5))
                fields << QString::number(1 + pick(900));
            else
                fields << QStringLiteral("%1,%2").arg(1 + pick(9000)).arg(pick(10));
        }
        lines << fields.join(u'\t');
    }
    return lines.join(u'\n') + u'\n';
}

void Explorer::start()
{
    // Every step comes from a timer of its own loop level: a step that opens a dialog leaves the
    // next ones to run inside the dialog's loop, as the user's next clicks would.
    auto* timer = new QTimer(this);
    timer->setInterval(m_options.paceMs);
    connect(timer, &QTimer::timeout, this, &Explorer::tick);
    timer->start();
    auto* beats = new QTimer(this);
    beats->setInterval(50);
    connect(beats, &QTimer::timeout, this, &Explorer::beat);
    beats->start();
    m_lastBeat = m_clock.elapsed();
    m_watching = true;
    const int limit = m_options.answerMs;
    m_watchdog = std::thread([this, limit] {
        while (m_lastBeat.load() >= 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
            if (!m_watching.load())
                continue;
            const qint64 late = m_clock.elapsed() - m_lastBeat.load();
            if (m_lastBeat.load() >= 0 && late > limit) {
                say(QStringLiteral("fail hang: the event loop has not answered for %1 ms").arg(late));
                ::_exit(kFailed);
            }
        }
    });
}

void Explorer::beat()
{
    m_lastBeat = m_clock.elapsed();
    for (auto it = m_progress.begin(); it != m_progress.end(); ++it) {
        auto* dialog = qobject_cast<QWidget*>(it.key());
        if (dialog && dialog->isVisible() && !it->painted && it->shown.elapsed() > m_options.paintMs)
            fail(QStringLiteral("unpainted"),
                 QStringLiteral("the progress window \"%1\" shown %2 ms ago is not painted")
                     .arg(dialog->windowTitle())
                     .arg(it->shown.elapsed()));
    }
}

bool Explorer::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Show:
        if (qobject_cast<fw::ProgressDialog*>(watched)) {
            Progress p;
            p.shown.start();
            m_progress.insert(watched, p);
        } else if (auto* box = qobject_cast<QMessageBox*>(watched)) {
            ++m_boxesShown;
            m_boxTexts << box->text();
        }
        break;
    case QEvent::Hide:
    case QEvent::Destroy:
        m_progress.remove(watched);
        break;
    case QEvent::Paint:
        if (auto* w = qobject_cast<QWidget*>(watched))
            if (auto it = m_progress.find(w->window()); it != m_progress.end())
                it->painted = true;
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void Explorer::checkInvariants()
{
    QList<QWidget*> windows = visibleWindows();
    // Two questions about one thing never stand at once.
    QStringList questions;
    for (QWidget* w : windows)
        if (auto* box = qobject_cast<QMessageBox*>(w)) {
            if (questions.contains(box->text()))
                fail(QStringLiteral("two-questions"), shortText(box->text()));
            questions << box->text();
        }
    for (QWidget* top : windows) {
        QList<QWidget*> all = top->findChildren<QWidget*>();
        all.prepend(top);
        for (QWidget* w : all) {
            if (!w->isVisible())
                continue;
            for (const QString& t : ownTexts(w))
                if (english(t))
                    fail(QStringLiteral("english"),
                         QStringLiteral("\"%1\" in %2").arg(shortText(t), pathOf(w)));
            // A frozen part of a grid shows the rows of the part beside it.
            auto* view = qobject_cast<QTableView*>(w);
            auto* outer = view ? qobject_cast<QTableView*>(view->parentWidget()) : nullptr;
            if (outer && outer->model() == view->model() && outer->isVisible() && view->model()->rowCount() > 0) {
                const QWidget* vp = outer->viewport();
                for (const int y : {4, vp->height() / 2, vp->height() - 4}) {
                    const QPoint global = vp->mapToGlobal(QPoint(2, y));
                    const int mine = view->rowAt(view->viewport()->mapFromGlobal(global).y());
                    const int theirs = outer->rowAt(y);
                    if (mine >= 0 && theirs >= 0 && mine != theirs)
                        fail(QStringLiteral("frozen-rows"),
                             QStringLiteral("beside row %1 the frozen columns show row %2 (%3)")
                                 .arg(theirs + 1)
                                 .arg(mine + 1)
                                 .arg(pathOf(outer)));
                }
            }
        }
    }
}

void Explorer::checkPaste()
{
    if (QApplication::activeModalWidget())
        return; // a question about it still stands
    if (++m_paste.ticks < 4)
        return;
    m_pastePending = false;
    QTableView* g = m_paste.grid;
    if (!g || !g->isVisible())
        return;
    const QVector<QStringList> after = snapshot(g);
    const QVector<QStringList>& before = m_paste.before;
    if (before.isEmpty() || after.size() != before.size() || after.front().size() != before.front().size())
        return;
    const QAbstractItemModel* m = g->model();
    // Where the user expects each field: the rows in view from the cell down, the columns in view
    // from the cell rightwards.
    QStringList lines = m_paste.text.split(u'\n');
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    QList<int> columns;
    const QHeaderView* h = g->horizontalHeader();
    for (int v = h->visualIndex(m_paste.column); v >= 0 && v < h->count(); ++v) {
        const int c = h->logicalIndex(v);
        if (!g->isColumnHidden(c) && g->columnWidth(c) > 0)
            columns << c;
    }
    QHash<QPair<int, int>, QString> expected;
    int outside = 0;
    int r = m_paste.row;
    for (const QString& line : lines) {
        const QStringList fields = line.split(u'\t');
        while (r < m->rowCount() && g->isRowHidden(r))
            ++r;
        if (r >= m->rowCount()) {
            outside += int(fields.size());
            continue;
        }
        for (int j = 0; j < fields.size(); ++j) {
            if (j < columns.size())
                expected.insert({r, columns[j]}, fields[j].trimmed());
            else
                ++outside;
        }
        ++r;
    }
    bool changed = false;
    int missing = 0;
    for (int row = 0; row < after.size(); ++row)
        for (int c = 0; c < after[row].size(); ++c) {
            const bool differs = after[row][c] != before[row][c];
            const auto it = expected.constFind({row, c});
            if (differs) {
                changed = true;
                if (it == expected.cend())
                    fail(QStringLiteral("paste-outside"),
                         QStringLiteral("pasting at row %1, column %2 changed row %3, column %4 (\"%5\" to \"%6\")")
                             .arg(m_paste.row + 1)
                             .arg(m_paste.column + 1)
                             .arg(row + 1)
                             .arg(c + 1)
                             .arg(before[row][c], after[row][c]));
                if (!after[row][c].endsWith(u']') && !sameValue(after[row][c], *it))
                    fail(QStringLiteral("paste-value"), QStringLiteral("row %1, column %2 holds \"%3\" where \"%4\" was pasted")
                                                            .arg(row + 1)
                                                            .arg(c + 1)
                                                            .arg(after[row][c], *it));
            } else if (it != expected.cend() && !it->isEmpty() && !sameValue(after[row][c], *it)) {
                ++missing;
            }
        }
    if (!changed || (outside == 0 && missing == 0))
        return;
    // What was left out is told: a box beside the question whether to replace the cells.
    int told = 0;
    for (int i = m_paste.boxesBefore; i < m_boxTexts.size(); ++i)
        if (!m_boxTexts[i].startsWith(QStringLiteral("Deseja substituir")))
            ++told;
    if (told == 0)
        fail(QStringLiteral("paste-silent"),
             QStringLiteral("%1 field(s) fell outside the grid and %2 were not written, without a word")
                 .arg(outside)
                 .arg(missing));
}

bool Explorer::chooseEnding(Step& s)
{
    if (QWidget* popup = QApplication::activePopupWidget()) {
        Q_UNUSED(popup);
        s = {QStringLiteral("keys"), {}, {}, 0, 0, QStringLiteral("Escape")};
        return true;
    }
    QWidget* modal = QApplication::activeModalWidget();
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        QList<QAbstractButton*> answers;
        for (QAbstractButton* b : box->buttons())
            if (strip(b->text()) != QStringLiteral("Cancelar"))
                answers << b;
        if (answers.isEmpty())
            answers = box->buttons();
        if (answers.isEmpty())
            return false;
        QAbstractButton* b = answers[pick(int(answers.size()))];
        s = {QStringLiteral("click"), pathOf(b), labelOf(b), 500, 500, {}};
        return true;
    }
    if (auto* files = qobject_cast<QFileDialog*>(modal)) {
        if (files->acceptMode() == QFileDialog::AcceptSave) {
            s = {QStringLiteral("file"), {}, {}, 0, 0,
                 QDir(m_options.work).filePath(QStringLiteral("fim-%1").arg(pick(1000)))};
        } else {
            s = {QStringLiteral("file"), {}, {}, 0, 0, {}};
        }
        return true;
    }
    if (m_ended == 2)
        return false; // the program closes the rest itself
    if (modal) {
        s = {QStringLiteral("keys"), {}, {}, 0, 0, QStringLiteral("Escape")};
        return true;
    }
    // Told that work runs, the user stops it.
    for (QWidget* w : visibleWindows())
        if (auto* progress = qobject_cast<fw::ProgressDialog*>(w); progress && progress->stopButton()->isEnabled()) {
            s = {QStringLiteral("click"), pathOf(progress->stopButton()), labelOf(progress->stopButton()), 500, 500, {}};
            return true;
        }
    if (m_closeTries++ % 20 != 0)
        return false;
    fw::Application* app = fw::Application::instance();
    QWidget* main = app ? static_cast<QWidget*>(app->mainFrame()) : nullptr;
    if (!main)
        return false;
    s = {QStringLiteral("close"), windowKey(main), {}, 0, 0, {}};
    return true;
}

bool Explorer::choose(Step& s)
{
    struct Candidate {
        double weight;
        Step step;
    };
    std::vector<Candidate> c;
    auto add = [&c](double weight, Step step) { c.push_back({weight, std::move(step)}); };

    QWidget* popup = QApplication::activePopupWidget();
    QWidget* modal = QApplication::activeModalWidget();
    if (auto* files = qobject_cast<QFileDialog*>(modal); files && !popup) {
        // Only names typed here: the dialog's own buttons could reach files outside the run.
        const QStringList samples = QDir(m_options.samples).entryList(QDir::Files, QDir::Name);
        QString name;
        if (files->acceptMode() == QFileDialog::AcceptSave || files->fileMode() == QFileDialog::Directory)
            name = chance(0.3) && !samples.isEmpty() ? QDir(m_options.samples).filePath(samples[pick(int(samples.size()))])
                                                      : QDir(m_options.work).filePath(QStringLiteral("novo-%1").arg(pick(100)));
        else if (!samples.isEmpty() && chance(0.85))
            name = QDir(m_options.samples).filePath(samples[pick(int(samples.size()))]);
        add(8, {QStringLiteral("file"), {}, {}, 0, 0, name});
        add(1, {QStringLiteral("keys"), {}, {}, 0, 0, QStringLiteral("Escape")});
        return !(s = c[pick(int(c.size()))].step).kind.isEmpty();
    }

    QList<QWidget*> tops;
    if (popup)
        tops << popup;
    else
        for (QWidget* w : visibleWindows())
            if (!blocked(w))
                tops << w;

    for (QWidget* top : tops) {
        QList<QWidget*> all = top->findChildren<QWidget*>();
        all.prepend(top);
        for (QWidget* w : all) {
            if (!shown(w))
                continue;
            if (auto* menu = qobject_cast<QMenu*>(w)) {
                for (QAction* a : menu->actions())
                    if (a->isEnabled() && a->isVisible() && !a->isSeparator() && !a->text().isEmpty())
                        add(3, {QStringLiteral("menu"), pathOf(menu), strip(a->text()), 0, 0, {}});
                continue;
            }
            if (qobject_cast<QAbstractButton*>(w)) {
                const QString path = pathOf(w), label = labelOf(w);
                add(4, {QStringLiteral("click"), path, label, 500, 500, {}});
                add(0.7, {QStringLiteral("dclick"), path, label, 500, 500, {}});
            } else if (auto* bar = qobject_cast<QTabBar*>(w)) {
                for (int i = 0; i < bar->count(); ++i)
                    if (bar->isTabEnabled(i) && bar->isTabVisible(i))
                        add(1.5 / bar->count(), {QStringLiteral("tab"), pathOf(bar), {}, i, 0, {}});
            } else if (qobject_cast<QComboBox*>(w)) {
                add(1.5, {QStringLiteral("click"), pathOf(w), {}, 500, 500, {}});
            } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
                if (!edit->isReadOnly() && !qobject_cast<QAbstractSpinBox*>(w->parentWidget())
                    && !qobject_cast<QComboBox*>(w->parentWidget()))
                    add(2, {QStringLiteral("type"), pathOf(w), {}, 0, 0, someText()});
            } else if (qobject_cast<QAbstractSpinBox*>(w)) {
                add(1, {QStringLiteral("type"), pathOf(w), {}, 0, 0, someText()});
            } else if (auto* plain = qobject_cast<QPlainTextEdit*>(w)) {
                if (!plain->isReadOnly())
                    add(0.5, {QStringLiteral("type"), pathOf(w), {}, 0, 0, someText()});
            } else if (auto* rich = qobject_cast<QTextEdit*>(w)) {
                if (!rich->isReadOnly())
                    add(0.5, {QStringLiteral("type"), pathOf(w), {}, 0, 0, someText()});
            } else if (auto* view = qobject_cast<QAbstractItemView*>(w); view && !qobject_cast<QHeaderView*>(w)) {
                // A grid's frozen part is driven through the grid it belongs to.
                if (qobject_cast<QAbstractItemView*>(w->parentWidget()))
                    continue;
                QAbstractItemModel* m = view->model();
                if (!m || m->rowCount() == 0 || m->columnCount() == 0)
                    continue;
                const QRect area = view->viewport()->rect();
                const QModelIndex first = view->indexAt(area.topLeft() + QPoint(2, 2));
                const QModelIndex last = view->indexAt(area.bottomRight() - QPoint(2, 2));
                const int r0 = first.isValid() ? first.row() : 0;
                const int r1 = last.isValid() ? last.row() : std::min(m->rowCount() - 1, r0 + 10);
                const int c0 = first.isValid() ? first.column() : 0;
                const int c1 = last.isValid() ? last.column() : std::min(m->columnCount() - 1, c0 + 5);
                const int row = r0 + pick(std::max(1, r1 - r0 + 1));
                const int col = c0 + pick(std::max(1, c1 - c0 + 1));
                const QString path = pathOf(w);
                add(2, {QStringLiteral("cell"), path, {}, row, col, {}});
                add(0.8, {QStringLiteral("dcell"), path, {}, row, col, {}});
                add(0.5, {QStringLiteral("scroll"), path, {}, chance(0.5) ? -3 : 3, 0, {}});
                if (qobject_cast<kit::CellGrid*>(w)) {
                    add(2, {QStringLiteral("paste"), path, {}, row, col, someBlock(m->rowCount() - row)});
                    add(1.5, {QStringLiteral("edit"), path, {}, row, col, someText()});
                }
            } else if (auto* sub = qobject_cast<QMdiSubWindow*>(w)) {
                add(0.3, {QStringLiteral("close"), pathOf(sub), {}, 0, 0, {}});
            }
        }
    }
    // Keys to whatever has the focus.
    for (const char* keys : {"Return", "Return Return", "Escape", "Tab", "Delete", "Down", "PgDown", "F2", "Ctrl+V",
                             "Ctrl+S", "Ctrl+Z", "Space"})
        add(0.15, {QStringLiteral("keys"), {}, {}, 0, 0, QString::fromLatin1(keys)});
    // The window in front closed from its title bar.
    if (!popup) {
        QWidget* front = modal ? modal : QApplication::activeWindow();
        if (front)
            add(0.8, {QStringLiteral("close"), windowKey(front), {}, 0, 0, {}});
    }
    // The program's commands as a menu or an accelerator gives them.
    if (fw::Application* app = fw::Application::instance(); app && !popup && !modal) {
        app->updateCommandUI();
        QList<QAction*> commands;
        for (QAction* a : app->findChildren<QAction*>())
            if (a->isEnabled() && a->data().isValid() && a->data().toInt() > 0)
                commands << a;
        if (!commands.isEmpty()) {
            QAction* a = commands[pick(int(commands.size()))];
            add(4, {QStringLiteral("cmd"), {}, strip(a->text()), a->data().toInt(), 0, {}});
        }
        // The samples: a model, a workbook.
        add(app->documents().size() < 3 ? 3 : 0.5, {QStringLiteral("cmd"), {}, {}, fw::ID_FILE_OPEN, 0, {}});
    }
    // The session's end, now and then, and more often while work runs.
    const bool working = fw::Application::instance() && fw::Application::instance()->isBusy();
    add(working ? 1.5 : 0.05, {QStringLiteral("end"), {}, {}, 0, 0, QStringLiteral("sigterm")});

    double total = 0;
    for (const Candidate& k : c)
        total += k.weight;
    double x = std::uniform_real_distribution<double>(0.0, total)(m_rng);
    for (const Candidate& k : c) {
        if ((x -= k.weight) <= 0) {
            s = k.step;
            return true;
        }
    }
    if (c.empty())
        return false;
    s = c.back().step;
    return true;
}

void Explorer::perform(const Step& s)
{
    say(QStringLiteral("step ") + s.toLine());
    if (s.kind == QLatin1String("end")) {
        say(QStringLiteral("end"));
        if (s.text == QLatin1String("sigterm")) {
            m_ended = 2;
            ::raise(SIGTERM);
        } else {
            m_ended = 1;
        }
        return;
    }
    if (s.kind == QLatin1String("keys")) {
        for (const QString& k : s.text.split(u' ', Qt::SkipEmptyParts))
            postKeyName(k);
        return;
    }
    if (s.kind == QLatin1String("file")) {
        auto* files = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!files)
            return;
        if (s.text.isEmpty()) {
            postKeyName(QStringLiteral("Escape"));
            return;
        }
        QPointer<QFileDialog> guard(files);
        const QString name = s.text;
        QMetaObject::invokeMethod(
            qApp,
            [guard, name] {
                if (!guard)
                    return;
                if (auto* edit = guard->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
                    edit->setFocus(Qt::OtherFocusReason);
                    edit->setText(name);
                }
            },
            Qt::QueuedConnection);
        postKeyName(QStringLiteral("Return"));
        return;
    }
    if (s.kind == QLatin1String("cmd")) {
        fw::Application* app = fw::Application::instance();
        if (!app)
            return;
        QPointer<QAction> a = app->action(s.a);
        QMetaObject::invokeMethod(
            qApp,
            [a] {
                if (a && a->isEnabled() && !QApplication::activeModalWidget() && !QApplication::activePopupWidget())
                    a->trigger();
            },
            Qt::QueuedConnection);
        return;
    }
    if (s.kind == QLatin1String("close")) {
        QWidget* w = nullptr;
        if (s.target.contains(kSep)) {
            w = resolve(s.target, QString());
        } else {
            for (QWidget* top : visibleWindows())
                if (windowKey(top) == s.target)
                    w = top;
        }
        if (!w || (w->isWindow() && blocked(w)))
            return;
        QPointer<QWidget> guard(w);
        QMetaObject::invokeMethod(
            qApp,
            [guard] {
                if (guard && !(guard->isWindow() && blocked(guard)))
                    guard->close();
            },
            Qt::QueuedConnection);
        return;
    }
    QWidget* w = resolve(s.target, s.label);
    if (!w || !w->isVisible())
        return;
    if (s.kind == QLatin1String("click") || s.kind == QLatin1String("dclick")) {
        const QPoint at(w->width() * s.a / 1000, w->height() * s.b / 1000);
        postMouse(w, at, s.kind == QLatin1String("dclick"));
    } else if (s.kind == QLatin1String("menu")) {
        if (auto* menu = qobject_cast<QMenu*>(w))
            for (QAction* a : menu->actions())
                if (strip(a->text()) == s.label) {
                    postMouse(menu, menu->actionGeometry(a).center(), false);
                    break;
                }
    } else if (s.kind == QLatin1String("tab")) {
        if (auto* bar = qobject_cast<QTabBar*>(w); bar && s.a < bar->count())
            postMouse(bar, bar->tabRect(s.a).center(), false);
    } else if (s.kind == QLatin1String("type")) {
        postMouse(w, w->rect().center(), false);
        postKey(Qt::Key_A, Qt::ControlModifier, QString());
        postText(s.text);
    } else if (s.kind == QLatin1String("scroll")) {
        auto* view = qobject_cast<QAbstractItemView*>(w);
        if (!view)
            return;
        QPointer<QWidget> vp = view->viewport();
        const int notches = s.a;
        QMetaObject::invokeMethod(
            qApp,
            [vp, notches] {
                if (!vp)
                    return;
                const QPointF at = vp->rect().center();
                QWheelEvent e(at, vp->mapToGlobal(at), QPoint(), QPoint(0, -120 * notches), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
                QApplication::sendEvent(vp, &e);
            },
            Qt::QueuedConnection);
    } else if (s.kind == QLatin1String("cell") || s.kind == QLatin1String("dcell") || s.kind == QLatin1String("paste")
               || s.kind == QLatin1String("edit")) {
        auto* view = qobject_cast<QAbstractItemView*>(w);
        if (!view || !view->model())
            return;
        const QModelIndex index = view->model()->index(s.a, s.b);
        if (!index.isValid())
            return;
        view->scrollTo(index); // as the user scrolls to it
        const QRect rect = view->visualRect(index);
        if (rect.isEmpty())
            return;
        // The cell under the pointer, as the user sees it: a frozen part may cover it.
        const QPoint at = rect.center();
        QWidget* viewport = view->viewport();
        const QPoint inView = viewport->mapTo(view, at);
        QWidget* hit = view->childAt(inView);
        QModelIndex target = index;
        for (auto* frozen = hit; frozen && frozen != view; frozen = frozen->parentWidget())
            if (auto* part = qobject_cast<QAbstractItemView*>(frozen)) {
                target = part->indexAt(part->viewport()->mapFrom(view, inView));
                break;
            }
        if (s.kind == QLatin1String("paste") || s.kind == QLatin1String("edit")) {
            auto* grid = qobject_cast<QTableView*>(view);
            if (!grid || !target.isValid())
                return;
            m_paste = PasteCheck{grid, snapshot(grid), target.row(), target.column(), s.text, int(m_boxTexts.size()),
                                 0, s.kind == QLatin1String("edit")};
            m_pastePending = true;
            postMouse(viewport, at, false);
            if (s.kind == QLatin1String("paste")) {
                QGuiApplication::clipboard()->setText(s.text);
                postKey(Qt::Key_V, Qt::ControlModifier, QString());
            } else {
                postText(s.text);
                postKeyName(QStringLiteral("Return"));
            }
        } else {
            postMouse(viewport, at, s.kind == QLatin1String("dcell"));
        }
    }
}

void Explorer::tick()
{
    beat();
    checkInvariants();
    if (m_pastePending) {
        checkPaste();
        // Until the paste is judged, only its question is answered.
        if (m_pastePending) {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                const QList<QAbstractButton*> buttons = box->buttons();
                if (!buttons.isEmpty()) {
                    QAbstractButton* b = buttons[pick(int(buttons.size()))];
                    perform({QStringLiteral("click"), pathOf(b), labelOf(b), 500, 500, {}});
                }
            }
            return;
        }
    }
    Step s;
    if (m_ended) {
        if (chooseEnding(s))
            perform(s);
        return;
    }
    if (!m_options.replay.isEmpty()) {
        if (m_done < m_options.replay.size()) {
            if (Step::fromLine(m_options.replay[m_done++], s))
                perform(s);
            return;
        }
        perform({QStringLiteral("end"), {}, {}, 0, 0, QStringLiteral("close")});
        return;
    }
    if (m_done >= m_options.steps) {
        perform({QStringLiteral("end"), {}, {}, 0, 0, chance(0.5) ? QStringLiteral("sigterm") : QStringLiteral("close")});
        return;
    }
    ++m_done;
    if (choose(s))
        perform(s);
}

} // namespace explorer
