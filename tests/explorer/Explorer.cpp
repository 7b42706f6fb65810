#include "Explorer.h"

#include "ConsultaImovel.h"
#include "QuoralDoc.h"
#include "ReportView.h"
#include "framework/Application.h"
#include "framework/ChildFrame.h"
#include "framework/Ids.h"
#include "framework/View.h"
#include "framework/MainFrame.h"
#include "framework/ProgressDialog.h"
#include "framework/StringTable.h"
#include "model/DadosModelo.h"
#include "platform/database/Connection.h"
#include "model/Modelo.h"
#include "model/analysis/CalcularDEA.h"
#include "model/analysis/CorrelacoesView.h"
#include "model/analysis/Outliers.h"
#include "model/data/DadosEditView.h"
#include "model/data/DadosFrame.h"
#include "model/doc/GridCtrlEx.h"
#include "model/doc/VantroDoc.h"
#include "model/doc/VantroView.h"
#include "model/doc/XTPPropertyGridNew.h"
#include "model/views/ResiduosView.h"
#include "widgets/CellGrid.h"
#include "widgets/DateEdit.h"
#include "widgets/PropertyGrid.h"
#include "widgets/PropertyGridItem.h"
#include "widgets/PropertySheet.h"
#include "widgets/PropertySheetDialog.h"
#include "widgets/ReportControl.h"
#include "support/UserControls.h"

#include <Eigen/QR>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QStandardPaths>
#include <QStyle>
#include <QSet>
#include <QStyleOptionViewItem>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QWheelEvent>
#include <QWindow>

#include <chrono>
#include <csignal>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <set>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace explorer {

namespace {

const QString kSep = QStringLiteral(" » ");
// How often the watchdog samples the event loop's clock and looks at its last beat.
constexpr int kWatchMs = 25;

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

// A menu entry's text as a step keeps it: the run's home (a recent file's path) is named "~", so
// that the step replays in another run, whose home differs.
QString entryLabel(const QAction* a)
{
    return strip(a->text()).replace(QDir::homePath(), QStringLiteral("~"));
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
// Input posted and not yet delivered: the next step waits for it, so that a step is chosen from
// what the last one left, whatever the machine's load.
int g_inFlight = 0;

// Runs `fn` from the event loop, as the window system delivers input. Counted as delivered once
// it starts: what it opens (a dialog's loop) is where the next steps go.
void later(std::function<void()> fn)
{
    ++g_inFlight;
    QMetaObject::invokeMethod(
        qApp,
        [fn = std::move(fn)] {
            --g_inFlight;
            fn();
        },
        Qt::QueuedConnection);
}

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
            later([window, local, global, press, ts] {
                // The window system gives no input to a window that is no longer shown (a popup
                // that its first click closed).
                if (window && window->isVisible())
                    qt_handleMouseEvent(window, local, global, press ? Qt::LeftButton : Qt::NoButton, Qt::LeftButton,
                                        press ? QEvent::MouseButtonPress : QEvent::MouseButtonRelease,
                                        Qt::NoModifier, ts);
            });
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
        later([key, mods, text, press] {
            if (QWindow* w = keyWindow())
                qt_handleKeyEvent(w, press ? QEvent::KeyPress : QEvent::KeyRelease, key, mods, text, false, 1);
        });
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
    // The program's own string table holds a few texts in English (the save commands' prompts):
    // they are its texts, not the toolkit's leftovers.
    static const QSet<QString> own = [] {
        QSet<QString> texts;
        for (int id = 1; id <= 0xFFFF; ++id)
            if (fw::HasString(id))
                for (const QString& part : fw::LoadString(id).split(u'\n'))
                    texts.insert(strip(part));
        return texts;
    }();
    const QString t = strip(text);
    if (own.contains(t))
        return false;
    return whole.count(t) > 0 || words.match(t).hasMatch();
}

// A few windows give a button an English caption of their own (the colour buttons of the
// variance analysis, "Cancel" in the company and professional dialogs and the photo effects):
// those are the program's texts, met on that window only.
bool ownEnglishCaption(QWidget* w, const QString& text)
{
    static const std::set<std::pair<QString, QString>> captions = {
        {QStringLiteral("CAnaliseVarianciaDlg"), QStringLiteral("Text")},
        {QStringLiteral("CAnaliseVarianciaDlg"), QStringLiteral("Back")},
        {QStringLiteral("CDialEditEmpresa"), QStringLiteral("Cancel")},
        {QStringLiteral("CDialEditProf"), QStringLiteral("Cancel")},
        {QStringLiteral("CGammaDlg"), QStringLiteral("Cancel")},
        {QStringLiteral("CThresholdDlg"), QStringLiteral("Cancel")}};
    if (!qobject_cast<QAbstractButton*>(w))
        return false;
    const QWidget* window = w->window();
    return captions.count({className(window), strip(text)}) > 0;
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

// Why some page of a control of pages cannot be reached by what the user sees, or empty: its
// tab strip or list hidden, or a page's tab outside the strip that shows.
QString hiddenPage(QWidget* w)
{
    const auto throughTabs = [](QTabBar* bar, int pages) -> QString {
        if (!bar || !bar->isVisible() || bar->visibleRegion().isEmpty())
            return QStringLiteral("%1 pages and no tab strip shows").arg(pages);
        if (bar->count() < pages)
            return QStringLiteral("%1 pages and %2 tabs").arg(pages).arg(bar->count());
        // A strip too narrow for its tabs scrolls them with its arrows.
        for (const QToolButton* arrow : bar->findChildren<QToolButton*>())
            if (arrow->isVisible())
                return QString();
        const QRect seen = bar->visibleRegion().boundingRect();
        for (int i = 0; i < bar->count(); ++i)
            if (bar->isTabVisible(i) && !seen.intersects(bar->tabRect(i)))
                return QStringLiteral("the tab \"%1\" lies outside the strip shown").arg(strip(bar->tabText(i)));
        return QString();
    };
    if (auto* sheet = qobject_cast<kit::PropertySheet*>(w)) {
        const int pages = sheet->GetPageCount();
        if (pages < 2)
            return QString();
        switch (sheet->GetLook()) {
        case kit::PropertySheet::Tabs:
            return throughTabs(sheet->GetTabBar(), pages);
        case kit::PropertySheet::List: {
            QWidget* list = sheet->GetNavigationList();
            return list && list->isVisible() && !list->visibleRegion().isEmpty()
                       ? QString()
                       : QStringLiteral("%1 pages and no list of them shows").arg(pages);
        }
        case kit::PropertySheet::Wizard:
            return QString(); // its own buttons step through it
        }
    }
    if (auto* tabs = qobject_cast<QTabWidget*>(w); tabs && tabs->count() > 1)
        return throughTabs(tabs->tabBar(), tabs->count());
    return QString();
}

// Pearson's correlation of two columns, NaN where one is constant.
double correlation(const std::vector<double>& a, const std::vector<double>& b)
{
    const size_t n = std::min(a.size(), b.size());
    if (n < 2)
        return std::nan("");
    double ma = 0, mb = 0;
    for (size_t i = 0; i < n; ++i) {
        ma += a[i];
        mb += b[i];
    }
    ma /= double(n);
    mb /= double(n);
    double sab = 0, saa = 0, sbb = 0;
    for (size_t i = 0; i < n; ++i) {
        sab += (a[i] - ma) * (b[i] - mb);
        saa += (a[i] - ma) * (a[i] - ma);
        sbb += (b[i] - mb) * (b[i] - mb);
    }
    return saa > 0 && sbb > 0 ? sab / std::sqrt(saa * sbb) : std::nan("");
}

// The variable of that name in the model, or -1 (none, or more than one).
int variableNamed(const CModelo& model, const QString& name)
{
    int found = -1;
    for (size_t v = 0; v < model.Variaveis.Nome.size(); ++v)
        if (QString::fromStdWString(model.Variaveis.Nome[v]) == name.trimmed()) {
            if (found >= 0)
                return -1;
            found = int(v);
        }
    return found;
}

// A numeric variable's values in the rows a calculation considers, as stored or as the selected
// model transforms them.
std::vector<double> columnOf(const CModelo& model, const CDadosModelo& data, int variable, bool transformed)
{
    std::vector<double> values;
    const int k = model.VarToNumericIndex(variable);
    for (size_t r = 0; r < data.Linhas.size(); ++r) {
        const CLinhaDados* l = data.Linhas[r].get();
        if (!l || l->Excluida || k < 0 || k >= l->Valores.size())
            continue;
        values.push_back(transformed ? ValorTransformado(&model, &data, variable, int(r)) : l->Valores(k));
    }
    return values;
}

// The selected linear model fitted again here by least squares, on the transformed values of
// the rows and variables the model considers: the figures its windows are judged against come
// from this fit, not from the program's own search.
struct Refit {
    bool ok = false;
    std::vector<int> variables; // the independents, in model order
    Eigen::VectorXd b;          // their coefficients
    double b0 = 0;              // the intercept
    double dp = 0;              // the residual standard deviation
    std::vector<int> rows;      // the data rows considered
    Eigen::VectorXd y;          // the dependent, transformed
    Eigen::VectorXd residuals;  // on the regression's scale
    int rowOf(int line) const
    {
        const auto at = std::find(rows.begin(), rows.end(), line);
        return at == rows.end() ? -1 : int(at - rows.begin());
    }
};

Refit refit(const CModelo& model, const CDadosModelo& data)
{
    Refit f;
    const CModeloResultados& r = model.Resultados;
    const int dependent = r.VarDep;
    if (r.Calculado <= 0 || r.NeSelec < 0 || dependent < 0 || dependent >= r.Nv || !model.IsNumeric(dependent))
        return f;
    for (int v = 0; v < r.Nv; ++v)
        if (v != dependent && model.IsNumeric(v) && v < model.Variaveis.Habilitada.size() && model.Variaveis.Habilitada[v])
            f.variables.push_back(v);
    for (size_t i = 0; i < data.Linhas.size() && int(f.rows.size()) < r.NdConsid; ++i)
        if (data.Linhas[i] && !data.Linhas[i]->Excluida)
            f.rows.push_back(int(i));
    const int n = int(f.rows.size()), k = int(f.variables.size());
    // A model whose considered variables or rows are not those read here is not judged.
    if (k != r.NvConsid - 1 || n != r.NdConsid || n <= k + 1)
        return f;
    Eigen::MatrixXd X(n, k + 1);
    f.y.resize(n);
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < k; ++j)
            X(i, j) = ValorTransformado(&model, &data, f.variables[size_t(j)], f.rows[size_t(i)]);
        X(i, k) = 1.0;
        f.y[i] = ValorTransformado(&model, &data, dependent, f.rows[size_t(i)]);
    }
    if (!X.allFinite() || !f.y.allFinite())
        return f;
    const Eigen::ColPivHouseholderQR<Eigen::MatrixXd> qr(X);
    if (qr.rank() < k + 1)
        return f;
    const Eigen::VectorXd beta = qr.solve(f.y);
    f.b = beta.head(k);
    f.b0 = beta[k];
    f.residuals = f.y - X * beta;
    f.dp = std::sqrt(f.residuals.squaredNorm() / double(n - k - 1));
    f.ok = std::isfinite(f.dp) && f.dp > 0;
    return f;
}

// Half the last digit a figure shows: how far the shown figure may lie from the known one.
double halfLastDigit(const QString& text)
{
    QString t = text.trimmed();
    const qsizetype e = t.indexOf(QRegularExpression(QStringLiteral("[eE]")));
    int exponent = 0;
    if (e >= 0) {
        exponent = t.mid(e + 1).toInt();
        t = t.left(e);
    }
    t.remove(u'%');
    const qsizetype comma = t.lastIndexOf(u',');
    return 0.5 * std::pow(10.0, exponent - (comma < 0 ? 0 : int(t.size() - comma - 1)));
}

// Whether a shown figure is the known value, to the digits it shows; `scale` gives the
// difference two sound computations may have in the last bits.
bool showsValue(const QString& shown, double known, double scale = 0)
{
    const auto v = number(QString(shown).remove(u'%'));
    if (!v)
        return true; // blank or a word: judged elsewhere
    return std::abs(*v - known) <= halfLastDigit(shown) + 1e-7 * std::max(std::abs(known), std::abs(scale)) + 1e-12;
}

// The columns of a grid by their captions (the whole caption where the header shortens it).
QHash<QString, int> columnsOf(const QAbstractItemModel* m)
{
    QHash<QString, int> columns;
    for (int c = 0; m && c < m->columnCount(); ++c) {
        QString caption = m->headerData(c, Qt::Horizontal, Qt::ToolTipRole).toString();
        if (caption.isEmpty())
            caption = m->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        columns.insert(caption, c);
    }
    return columns;
}

// Where a step acts: a model's windows and commands (where most of the work, and most of the
// faults, are), the property database's, or the rest.
enum class Area { Model = 0, Database = 1, Other = 2 };

struct Candidate {
    double weight;
    QString group;
    Area area;
    Step step;
};

Area areaOf(QWidget* w)
{
    for (QWidget* p = w; p; p = p->parentWidget()) {
        fw::Document* doc = nullptr;
        if (auto* v = qobject_cast<fw::View*>(p))
            doc = v->GetDocument();
        else if (auto* f = qobject_cast<fw::ChildFrame*>(p))
            doc = f->GetActiveDocument();
        else
            continue;
        if (qobject_cast<CVantroDoc*>(doc))
            return Area::Model;
        if (doc && doc->inherits("CQuoralDoc"))
            return Area::Database;
        if (doc)
            return Area::Other;
    }
    return Area::Other;
}

bool insideRibbon(const QWidget* w)
{
    for (const QWidget* p = w; p && !p->isWindow(); p = p->parentWidget())
        if (p->inherits("kit::RibbonBar"))
            return true;
    return false;
}

// Where a control of a window is cut off, in the window's coordinates: what its parents do not
// show of it, unless one of them scrolls (a scroll area's viewport, a frame inside the program's
// desktop) or gives its room away by design (a tool bar's overflow, a splitter the user drags).
// Empty when it shows whole.
QString cutOff(QWidget* w)
{
    QRect seen = w->rect();
    QPoint offset;
    for (QWidget* c = w; c && !c->isWindow(); c = c->parentWidget()) {
        QWidget* p = c->parentWidget();
        if (qobject_cast<QToolBar*>(p) || qobject_cast<QSplitter*>(p) || insideRibbon(p))
            return QString();
        if (auto* area = qobject_cast<QAbstractScrollArea*>(p ? p->parentWidget() : nullptr); area && area->viewport() == p)
            return QString();
        offset += c->pos();
        seen &= p->rect().translated(-offset);
    }
    const QRect whole = w->rect();
    // A pixel or two under a frame's border is the style's, not the user's loss.
    if (seen.width() >= whole.width() - 2 && seen.height() >= whole.height() - 2)
        return QString();
    return QStringLiteral("%1×%2 of its %3×%4 show").arg(std::max(0, seen.width())).arg(std::max(0, seen.height()))
        .arg(whole.width()).arg(whole.height());
}

QList<CVantroDoc*> models()
{
    QList<CVantroDoc*> docs;
    if (fw::Application* app = fw::Application::instance())
        for (fw::Document* d : app->documents())
            if (auto* m = qobject_cast<CVantroDoc*>(d))
                docs << m;
    return docs;
}

bool anyDataWindow()
{
    for (CVantroDoc* d : models())
        if (d->m_pFrameDados)
            return true;
    return false;
}

// The model's commands. Among the 34000s the database's workbook import is not one.
bool isModelCommand(int id)
{
    return (id >= 34000 && id < 34300 && id != 34109) || id == fw::ID_FILE_OPEN || id == fw::ID_FILE_SAVE
        || id == fw::ID_FILE_SAVE_AS;
}

// How often a user at work on a model gives the command: the sample edited and grown, the
// fits and the training started, the model saved.
double modelCommandWeight(int id, bool dataOpen)
{
    switch (id) {
    case 34092: // Editar dados
        return dataOpen ? 0.5 : 5;
    case 34098: // Adicionar dados
        return dataOpen ? 4 : 0.3;
    case 34097: // Incluir dados
        return dataOpen ? 2 : 0.3;
    case 34209: // Calcular, regression
        return 4;
    case 34200: // Treinamento RNA
        return 2.5;
    case fw::ID_FILE_SAVE:
        return 3;
    case 34046: // Exibir variáveis
    case 34206:
    case 34205:
    case 34208:
    case 34207:
    case 34042:
    case 34093:
    case 34095:
        return 1;
    default:
        return 0.4;
    }
}

double actionWeight(const QAction* a)
{
    const int id = a->data().isValid() ? a->data().toInt() : 0;
    if (id == fw::ID_APP_EXIT)
        return 0.02; // the end comes at the end
    return id > 0 && isModelCommand(id) ? 3 * modelCommandWeight(id, anyDataWindow()) : 1;
}

// The buttons that start a job or grow the sample: double clicks on them matter most.
bool hotButton(const QString& label)
{
    return label == QLatin1String("Calcular") || label == QLatin1String("Iniciar")
        || label == QLatin1String("Adicionar");
}

// The print dialog's "Opções >>" and "Propriedades": what they open is Qt's, and the largest
// windows of printing.
bool printDialogOpener(const QWidget* w)
{
    if (!w->window()->inherits("QPrintDialog"))
        return false;
    if (w->objectName() == QLatin1String("properties"))
        return true;
    const auto* box = qobject_cast<const QDialogButtonBox*>(w->parentWidget());
    const auto* b = qobject_cast<const QAbstractButton*>(w);
    return box && b && box->buttonRole(const_cast<QAbstractButton*>(b)) == QDialogButtonBox::ResetRole;
}

// Commands that open the largest windows, given now and then whatever the run is busy with:
// "Editar" on a listed property table (a record form), and printing.
double largeWindowWeight(int id)
{
    if (id == 233) // Editar: the record form of the listed table's selected record
        return 3;
    if (id == fw::ID_FILE_PRINT)
        return 1;
    return 0;
}

} // namespace

Explorer::Explorer(Options options)
    : m_rng(options.seed), m_options(std::move(options)), m_clock(RunClock::ofThisThread(), kWatchMs)
{
    qApp->installEventFilter(this);
    m_wall.start();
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
    const double kind = std::uniform_real_distribution<double>(0.0, 1.0)(m_rng);
    if (kind < 0.2)
        rows = std::max(1, rowsHint); // down to the last row
    else if (kind < 0.45)
        rows = std::max(1, rowsHint + 1 + pick(3)); // more than the grid holds from there
    else if (kind < 0.55)
        rows = 50 + pick(550); // a whole sample copied from a workbook
    const int columns = chance(0.15) ? 4 + pick(4) : 1 + pick(3);
    QStringList lines;
    for (int r = 0; r < rows; ++r) {
        QStringList fields;
        for (int c = 0; c < columns; ++c) {
            if (chance(0.03))
                fields << QStringLiteral("casa");
            else if (chance(0.4))
                fields << QString::number(1 + pick(900));
            else
                fields << QStringLiteral("%1,%2").arg(1 + pick(9000)).arg(pick(100), 2, 10, QLatin1Char('0'));
        }
        lines << fields.join(u'\t');
    }
    return lines.join(u'\n') + u'\n';
}

QString Explorer::someCount()
{
    static const QStringList counts = {QStringLiteral("1"),    QStringLiteral("3"),     QStringLiteral("12"),
                                       QStringLiteral("40"),   QStringLiteral("504"),   QStringLiteral("1.000"),
                                       QStringLiteral("0"),    QStringLiteral("-2"),    QStringLiteral("2,5"),
                                       QStringLiteral("abc"),  QStringLiteral("99999")};
    return counts[pick(int(counts.size()))];
}

// A whole date as a user types it, with "/", "-" or ".": mostly one of the years a valuer
// meets, now and then one that names no date.
QString Explorer::someDate()
{
    static const QString separators[] = {QStringLiteral("/"), QStringLiteral("-"), QStringLiteral(".")};
    const QString sep = separators[pick(3)];
    int day = 1 + pick(28), month = 1 + pick(12);
    const int year = 1990 + pick(40);
    if (chance(0.15)) {
        day = 31; // names no date in February, April, June, September and November
        month = 2 + 2 * pick(5) + (month > 6 ? 1 : 0);
    }
    const bool zeros = chance(0.7);
    const auto part = [zeros](int v) { return zeros ? QString::number(v).rightJustified(2, u'0') : QString::number(v); };
    return part(day) + sep + part(month) + sep + QString::number(year);
}

// A file of the run, named so that the step replays in another run (whose folders differ).
QString Explorer::sample(const QString& name)
{
    return QStringLiteral("$AMOSTRAS/") + name;
}

QString Explorer::written(const QString& name)
{
    return QStringLiteral("$TRABALHO/") + name;
}

QString Explorer::expand(QString text) const
{
    text.replace(QStringLiteral("$AMOSTRAS"), QDir::cleanPath(m_options.samples));
    text.replace(QStringLiteral("$TRABALHO"), QDir::cleanPath(m_options.work));
    return text;
}

QString Explorer::fileName(QFileDialog* files)
{
    const QDir samples(m_options.samples);
    const QDir work(m_options.work);
    const QStringList all = samples.entryList(QDir::Files, QDir::Name);
    if (files->acceptMode() == QFileDialog::AcceptSave || files->fileMode() == QFileDialog::Directory)
        return chance(0.2) && !all.isEmpty() ? sample(all[pick(int(all.size()))])
                                             : written(QStringLiteral("novo-%1").arg(pick(20)));
    // Opened: mostly a model, now and then a workbook or what the run wrote.
    const QStringList models = samples.entryList({QStringLiteral("*.vtq")}, QDir::Files, QDir::Name);
    const QStringList made = work.entryList(QDir::Files, QDir::Name);
    if (!made.isEmpty() && chance(0.2))
        return written(made[pick(int(made.size()))]);
    if (!models.isEmpty() && chance(0.7))
        return sample(models[pick(int(models.size()))]);
    return all.isEmpty() ? QString() : sample(all[pick(int(all.size()))]);
}

void Explorer::plan()
{
    // The samples a user starts from: a model, often a calculated one, and a workbook.
    const QDir samples(m_options.samples);
    const QStringList models = samples.entryList({QStringLiteral("*.vtq")}, QDir::Files, QDir::Name);
    const QStringList books =
        samples.entryList({QStringLiteral("*.xlsx"), QStringLiteral("*.ods"), QStringLiteral("*.xls")}, QDir::Files, QDir::Name);
    const auto open = [&](const QString& file) {
        m_planned << Step{QStringLiteral("cmd"), {}, {}, fw::ID_FILE_OPEN, 0, {}}.toLine()
                  << Step{QStringLiteral("file"), {}, {}, 0, 0, sample(file)}.toLine();
    };
    if (!models.isEmpty() && chance(0.75)) {
        const QStringList calculated = models.filter(QStringLiteral("calculado"));
        open(!calculated.isEmpty() && chance(0.5) ? calculated[pick(int(calculated.size()))]
                                                  : models[pick(int(models.size()))]);
    }
    if (!books.isEmpty() && chance(0.35))
        open(books[pick(int(books.size()))]);
    if (chance(0.15))
        m_planned << Step{QStringLiteral("cmd"), {}, {}, 34222, 0, {}}.toLine(); // a new model
}

void Explorer::start()
{
    if (m_options.replay.isEmpty())
        plan();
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
    m_clock.sample();
    beat();
    m_watching = true;
    const int limit = m_options.answerMs;
    m_watchdog = std::thread([this, limit] {
        while (m_lastBeat.load() >= 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(kWatchMs));
            m_clock.sample();
            if (!m_watching.load())
                continue;
            const qint64 beaten = m_lastBeat.load();
            const qint64 late = m_clock.now() - beaten;
            if (beaten >= 0 && late > limit) {
                say(QStringLiteral("fail hang: the event loop has not answered for %1 ms of its own time (%2 ms on the wall clock)")
                        .arg(late)
                        .arg(m_wall.elapsed() - m_lastBeatWall.load()));
                // The loop held as it is, for the caller to take the threads' stacks; then the end.
                std::this_thread::sleep_for(std::chrono::seconds(20));
                ::_exit(kFailed);
            }
        }
    });
}

void Explorer::beat()
{
    for (auto it = m_pauseChildren.begin(); it != m_pauseChildren.end();)
        it = ::waitpid(*it, nullptr, WNOHANG) != 0 ? m_pauseChildren.erase(it) : it + 1;
    const qint64 now = m_clock.now();
    m_lastBeat = now;
    m_lastBeatWall = m_wall.elapsed();
    for (auto it = m_progress.begin(); it != m_progress.end(); ++it) {
        auto* dialog = qobject_cast<QWidget*>(it.key());
        if (dialog && dialog->isVisible() && !it->painted && now - it->shown > m_options.paintMs)
            fail(QStringLiteral("unpainted"),
                 QStringLiteral("the progress window \"%1\" shown %2 ms ago (of the program's own time) is not painted")
                     .arg(dialog->windowTitle())
                     .arg(now - it->shown));
    }
}

bool Explorer::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Show:
        if (qobject_cast<fw::ProgressDialog*>(watched)) {
            m_progress.insert(watched, Progress{m_clock.now(), false});
        } else if (auto* box = qobject_cast<QMessageBox*>(watched)) {
            ++m_boxesShown;
            m_boxTexts << box->text();
            say(QStringLiteral("box ") + shortText(box->text()));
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
    // Nor two of one dialog: the second would be the same command run again inside the first.
    QStringList questions, dialogs;
    for (QWidget* w : windows)
        if (auto* box = qobject_cast<QMessageBox*>(w)) {
            if (questions.contains(box->text()))
                fail(QStringLiteral("two-questions"), shortText(box->text()));
            questions << box->text();
        } else if (qobject_cast<QDialog*>(w)) {
            const QString key = windowKey(w);
            if (dialogs.contains(key))
                fail(QStringLiteral("two-dialogs"), key);
            dialogs << key;
        }
    for (QWidget* top : windows) {
        QList<QWidget*> all = top->findChildren<QWidget*>();
        all.prepend(top);
        for (QWidget* w : all) {
            if (!w->isVisible())
                continue;
            for (const QString& t : ownTexts(w))
                if (english(t) && !ownEnglishCaption(w, t))
                    fail(QStringLiteral("english"),
                         QStringLiteral("\"%1\" in %2").arg(shortText(t), pathOf(w)));
            // A frozen part of a grid shows the rows of the part beside it.
            auto* view = qobject_cast<QTableView*>(w);
            auto* outer = view ? qobject_cast<QTableView*>(view->parentWidget()) : nullptr;
            if (outer && outer->model() == view->model() && outer->isVisible() && view->model()->rowCount() > 0) {
                const QWidget* vp = outer->viewport();
                for (const int y : {4, vp->height() / 2, vp->height() - 4}) {
                    // Mapped through the grid, their common parent: on a window system the place
                    // of a widget with a window of its own on the screen may lag behind it.
                    const QPoint inGrid = vp->mapTo(outer, QPoint(2, y));
                    const int mine = view->rowAt(view->viewport()->mapFrom(outer, inGrid).y());
                    const int theirs = outer->rowAt(y);
                    if (mine >= 0 && theirs >= 0 && mine != theirs)
                        fail(QStringLiteral("frozen-rows"),
                             QStringLiteral("beside row %1 the frozen columns show row %2 (%3; %4 px down, "
                                            "scrolled %5 of %6 and %7 of %8, rows %9 and %10 px high, from %11 and %12 px down)")
                                 .arg(theirs + 1)
                                 .arg(mine + 1)
                                 .arg(pathOf(outer))
                                 .arg(y)
                                 .arg(outer->verticalScrollBar()->value())
                                 .arg(outer->verticalScrollBar()->maximum())
                                 .arg(view->verticalScrollBar()->value())
                                 .arg(view->verticalScrollBar()->maximum())
                                 .arg(outer->rowHeight(theirs))
                                 .arg(view->rowHeight(mine))
                                 .arg(vp->mapTo(outer, QPoint()).y())
                                 .arg(view->viewport()->mapTo(outer, QPoint()).y()));
                }
            }
        }
    }
    checkPages(windows);
    checkLabels(windows);
    checkScreen(windows);
}

void Explorer::checkPages(const QList<QWidget*>& windows)
{
    // Every page of a control of pages is reached by a control the user sees: its tabs or its
    // list. Judged once the window has settled (the same fault in checks in a row).
    QSet<const QObject*> seen;
    for (QWidget* top : windows) {
        QList<QWidget*> all = top->findChildren<QWidget*>();
        all.prepend(top);
        for (QWidget* w : all) {
            if (!w->isVisible() || (!qobject_cast<kit::PropertySheet*>(w) && !qobject_cast<QTabWidget*>(w)))
                continue;
            const QString why = hiddenPage(w);
            if (why.isEmpty())
                continue;
            seen.insert(w);
            if (++m_hiddenPages[w] >= 3)
                fail(QStringLiteral("unreachable-page"), QStringLiteral("%1: %2").arg(pathOf(w), why));
        }
    }
    for (auto it = m_hiddenPages.begin(); it != m_hiddenPages.end();)
        it = seen.contains(it.key()) ? std::next(it) : m_hiddenPages.erase(it);
}

void Explorer::checkScreen(const QList<QWidget*>& windows)
{
    // Every window the program shows lies on the screen whole, and each of its controls shows
    // whole inside it or scrolls into view: at 1024×768, and at 125 % on the same screen, a
    // control past an edge cannot be reached. Judged once the window has settled (the window
    // system may place a new window a moment after it shows).
    QSet<const QObject*> seen;
    for (QWidget* top : windows) {
        if (top->windowType() == Qt::Popup || !top->screen())
            continue;
        const QRect screen = top->screen()->availableGeometry();
        const QRect frame = top->frameGeometry();
        QString why;
        // A pixel over at a scale that does not divide the screen is the rounding's. Without a
        // window manager (offscreen) a window stands where Qt first put it, over its owner, and
        // nothing keeps it within the screen: there only its size is judged.
        const bool placed = QGuiApplication::platformName() != QStringLiteral("offscreen");
        const bool fits = placed ? screen.adjusted(-1, -1, 1, 1).contains(frame)
                                 : frame.width() <= screen.width() + 1 && frame.height() <= screen.height() + 1;
        if (!fits)
            why = QStringLiteral("%1 is %2×%3 at (%4, %5) on a screen of %6×%7 at (%8, %9)%10")
                      .arg(windowKey(top))
                      .arg(frame.width())
                      .arg(frame.height())
                      .arg(frame.x())
                      .arg(frame.y())
                      .arg(screen.width())
                      .arg(screen.height())
                      .arg(screen.x())
                      .arg(screen.y())
                      .arg(top->minimumSizeHint().isValid()
                               ? QStringLiteral(" (it needs at least %1×%2)")
                                     .arg(top->minimumSizeHint().width())
                                     .arg(top->minimumSizeHint().height())
                               : QString());
        for (QWidget* w : top->findChildren<QWidget*>()) {
            if (!why.isEmpty())
                break;
            if (!w->isVisible() || w->width() <= 0 || w->height() <= 0 || !quoraltest::isUserControl(w))
                continue;
            if (const QString cut = cutOff(w); !cut.isEmpty())
                why = QStringLiteral("%1 is cut off: %2 (the window is %3×%4)")
                          .arg(pathOf(w), cut)
                          .arg(top->width())
                          .arg(top->height());
        }
        if (why.isEmpty())
            continue;
        seen.insert(top);
        if (++m_offScreen[top] >= 3)
            fail(QStringLiteral("off-screen"), why);
    }
    for (auto it = m_offScreen.begin(); it != m_offScreen.end();)
        it = seen.contains(it.key()) ? std::next(it) : m_offScreen.erase(it);
}

void Explorer::checkLabels(const QList<QWidget*>& windows)
{
    // A grid of named rows and columns shows each value under its own names: one cell of each
    // such grid per check, in turn, against what the model's own data give for the names: the
    // correlation of the two variables named, the value of the data row named.
    const auto judge = [this](const QString& where, const CModelo& model, const CDadosModelo& data,
                              bool transformed, const QString& rowName, const QString& columnName, const QString& shown) {
        const auto value = number(shown);
        const int a = variableNamed(model, rowName), b = variableNamed(model, columnName);
        if (!value || a < 0 || b < 0 || a == b)
            return;
        const double r = correlation(columnOf(model, data, a, transformed), columnOf(model, data, b, transformed));
        if (!std::isfinite(r))
            return;
        const qsizetype comma = shown.trimmed().lastIndexOf(u',');
        const int decimals = comma < 0 ? 0 : int(shown.trimmed().size() - comma - 1);
        if (std::abs(*value - r) > 0.5 * std::pow(10.0, -decimals) + 1e-9)
            fail(QStringLiteral("label"), QStringLiteral("%1 shows %2 under \"%3\" and \"%4\"; their correlation in the "
                                                         "model's data is %5")
                                              .arg(where, shown.trimmed(), rowName, columnName)
                                              .arg(r, 0, 'f', decimals + 8));
    };
    static const QRegularExpression aliasName(QStringLiteral("^(x\\d+|y)$"));
    for (QWidget* top : windows) {
        // The DEA's correlations of the stored values: names in the first row and the second column,
        // judged against the model the dialog was opened for (another model's window may be the
        // active one).
        if (auto* dea = qobject_cast<CCalcularDEA*>(top); dea && dea->Grade()) {
            const kit::CellGrid& g = *dea->Grade();
            const int n = g.GetRowCount() - 1;
            if (n >= 2 && g.GetColumnCount() == n + 2) {
                const int k = m_labelCell[dea]++ % (n * n);
                const int row = 1 + k / n, column = 2 + k % n;
                judge(windowKey(dea), dea->Modelo(), dea->Dados(), false, g.GetItemText(row, 1),
                      g.GetItemText(0, column), g.GetItemText(row, column));
            }
        }
        // "Correlações": the selected model's transformed values; the columns carry each
        // variable's alias, which its row names.
        for (CCorrelacoesView* view : top->findChildren<CCorrelacoesView*>()) {
            auto* doc = qobject_cast<CVantroDoc*>(view->GetDocument());
            if (!doc || !view->isVisible() || !view->GetAbas() || view->GetAbas()->currentIndex() != 0)
                continue;
            const QAbstractItemModel* m = view->GetReportCtrl().model();
            int nameColumn = -1, aliasColumn = -1;
            QHash<QString, int> aliasColumns;
            for (int c = 0; m && c < m->columnCount(); ++c) {
                const QString caption = m->headerData(c, Qt::Horizontal, Qt::ToolTipRole).toString();
                if (caption == QLatin1String("Variável"))
                    nameColumn = c;
                else if (caption == QLatin1String("Alias"))
                    aliasColumn = c;
                else if (aliasName.match(caption).hasMatch())
                    aliasColumns.insert(caption, c);
            }
            const int p = m ? m->rowCount() : 0;
            if (nameColumn < 0 || aliasColumn < 0 || p < 2 || aliasColumns.size() != p)
                continue;
            QHash<QString, QString> names; // alias -> variable
            for (int r = 0; r < p; ++r)
                names.insert(m->index(r, aliasColumn).data().toString(), m->index(r, nameColumn).data().toString());
            const int k = m_labelCell[view]++ % (p * p);
            const int row = k / p;
            const QString alias = aliasColumns.keys().at(k % p);
            if (!names.contains(alias))
                fail(QStringLiteral("label"), QStringLiteral("no row of %1 is the variable of column \"%2\"").arg(pathOf(view), alias));
            judge(pathOf(view), doc->m_Modelo, doc->m_Dados, true, m->index(row, nameColumn).data().toString(),
                  names.value(alias), m->index(row, aliasColumns.value(alias)).data().toString());
        }
        // The residual views, one row per check in turn: under "Observado" the dependent's value
        // of the data row that "Dados" names (in the regression scale, as the model transforms
        // it), and under "Resíduo" the observed less the estimate: a column that shows another's
        // values, or a row that shows another row's, fails.
        for (CResiduosView* view : top->findChildren<CResiduosView*>()) {
            auto* doc = qobject_cast<CVantroDoc*>(view->GetDocument());
            const QAbstractItemModel* m = view->GetReportCtrl().model();
            if (!doc || !view->isVisible() || !m || m->rowCount() == 0)
                continue;
            const QHash<QString, int> columns = columnsOf(m);
            const int dados = columns.value(QStringLiteral("Dados"), -1), observed = columns.value(QStringLiteral("Observado"), -1);
            const int estimated = columns.value(QStringLiteral("Estimado"), -1), residual = columns.value(QStringLiteral("Resíduo"), -1);
            if (dados < 0 || observed < 0 || estimated < 0 || residual < 0)
                continue;
            const int row = m_labelCell[view]++ % m->rowCount();
            const CModelo& model = doc->m_Modelo;
            const CDadosModelo& data = doc->m_Dados;
            const auto line = number(m->index(row, dados).data().toString());
            const int dependent = model.Resultados.VarDep;
            const int k = model.VarToNumericIndex(dependent);
            if (!line || *line < 1 || *line > double(data.Linhas.size()) || k < 0)
                continue;
            const int r = int(*line) - 1;
            const CLinhaDados* l = data.Linhas[size_t(r)].get();
            if (!l || k >= l->Valores.size())
                continue;
            const double known = view->IsRegressao() ? ValorTransformado(&model, &data, dependent, r) : l->Valores(k);
            // Half the last digit shown: the figure as rounded for the eye.
            const auto shownAs = [](const QString& text) {
                const QString t = text.trimmed();
                const qsizetype comma = t.lastIndexOf(u',');
                return 0.5 * std::pow(10.0, -(comma < 0 ? 0 : int(t.size() - comma - 1)));
            };
            const QString obsText = m->index(row, observed).data().toString();
            const auto obs = number(obsText);
            if (!obs || !std::isfinite(known))
                continue;
            if (std::abs(*obs - known) > shownAs(obsText) + 1e-9 * std::abs(known))
                fail(QStringLiteral("label"), QStringLiteral("%1 shows %2 under \"Observado\" in the row of data %3; that row's \"%4\" is %5")
                                                  .arg(pathOf(view), obsText.trimmed())
                                                  .arg(r + 1)
                                                  .arg(QString::fromStdWString(model.Variaveis.Nome[size_t(dependent)]))
                                                  .arg(known, 0, 'g', 12));
            const QString estText = m->index(row, estimated).data().toString(), resText = m->index(row, residual).data().toString();
            const auto est = number(estText), res = number(resText);
            if (!est || !res)
                continue;
            const double margin = shownAs(obsText) + shownAs(estText) + shownAs(resText) + 1e-9 * std::abs(*obs);
            if (std::abs(*obs - *est - *res) > margin && std::abs(std::abs(*obs - *est) - std::abs(*res)) > margin)
                fail(QStringLiteral("label"), QStringLiteral("%1, data %2: \"Resíduo\" %3 is not \"Observado\" %4 less \"Estimado\" %5")
                                                  .arg(pathOf(view))
                                                  .arg(r + 1)
                                                  .arg(resText.trimmed(), obsText.trimmed(), estText.trimmed()));
        }
        checkFitted(top);
    }
}

void Explorer::checkFitted(QWidget* top)
{
    // The figures of the selected linear model, against the model fitted again here: one row of
    // each window per check, in turn.
    const auto mismatch = [this](const QString& where, const QString& what, const QString& shown, double known) {
        fail(QStringLiteral("label"), QStringLiteral("%1 shows %2 as %3; fitted again from the model's data it is %4")
                                          .arg(where, shown.trimmed(), what)
                                          .arg(known, 0, 'g', 12));
    };
    // The model's grid: a variable's mean, least and greatest stored value, and its coefficient
    // (the dependent's row shows the intercept).
    for (CVantroView* view : top->findChildren<CVantroView*>()) {
        auto* doc = qobject_cast<CVantroDoc*>(view->GetDocument());
        const QAbstractItemModel* m = view->GetReportCtrl().model();
        if (!doc || !view->isVisible() || !m || m->rowCount() == 0)
            continue;
        const QHash<QString, int> columns = columnsOf(m);
        const int name = columns.value(QStringLiteral("Variáveis"), -1), coef = columns.value(QStringLiteral("Coef"), -1);
        if (name < 0)
            continue;
        const CModelo& model = doc->m_Modelo;
        const CDadosModelo& data = doc->m_Dados;
        const int row = m_labelCell[view]++ % m->rowCount();
        const QString variableName = m->index(row, name).data().toString();
        const int v = variableNamed(model, variableName);
        const Refit f = refit(model, data);
        if (v < 0 || !f.ok)
            continue;
        std::vector<double> stored;
        const int numeric = model.VarToNumericIndex(v);
        for (const int r : f.rows)
            if (const CLinhaDados* l = data.Linhas[size_t(r)].get(); numeric >= 0 && numeric < l->Valores.size())
                stored.push_back(l->Valores(numeric));
        const QString where = QStringLiteral("%1, row \"%2\"").arg(pathOf(view), variableName);
        if (int(stored.size()) == int(f.rows.size()) && !stored.empty()) {
            double sum = 0;
            for (const double x : stored)
                sum += x;
            const struct {
                const char* caption;
                double known;
            } figures[] = {{"Média", sum / double(stored.size())},
                           {"Mínimo", *std::min_element(stored.begin(), stored.end())},
                           {"Máximo", *std::max_element(stored.begin(), stored.end())}};
            for (const auto& figure : figures) {
                const int c = columns.value(QString::fromUtf8(figure.caption), -1);
                const QString shown = c < 0 ? QString() : m->index(row, c).data().toString();
                if (c >= 0 && !showsValue(shown, figure.known))
                    mismatch(where, QStringLiteral("\"%1\"").arg(QString::fromUtf8(figure.caption)), shown, figure.known);
            }
        }
        if (coef >= 0) {
            double known = f.b0;
            if (v != model.Resultados.VarDep) {
                const auto at = std::find(f.variables.begin(), f.variables.end(), v);
                if (at == f.variables.end())
                    continue;
                known = f.b[at - f.variables.begin()];
            }
            const QString shown = m->index(row, coef).data().toString();
            if (!showsValue(shown, known, f.b.cwiseAbs().maxCoeff() + std::abs(f.b0)))
                mismatch(where, QStringLiteral("\"Coef\""), shown, known);
        }
    }
    // "Outliers do Modelo": a listed row's residual and residual in standard deviations; a row
    // listed lies beyond two deviations.
    if (auto* outliers = qobject_cast<COutliers*>(top); outliers && outliers->Lista()) {
        const Refit f = refit(outliers->Modelo(), outliers->Dados());
        const QTreeWidget* list = outliers->Lista();
        if (f.ok && outliers->Modelo().OpcoesRL.MQ_MV && list->topLevelItemCount() > 0) {
            const int row = m_labelCell[outliers]++ % list->topLevelItemCount();
            const QTreeWidgetItem* item = list->topLevelItem(row);
            const auto line = number(item->text(0));
            const int at = line ? f.rowOf(int(*line) - 1) : -1;
            const QString where = QStringLiteral("%1, data %2").arg(windowKey(outliers), item->text(0));
            if (at < 0)
                fail(QStringLiteral("label"), QStringLiteral("%1 lists a row the model does not consider").arg(where));
            const double e = f.residuals[at], z = e / f.dp;
            const double scale = f.y.cwiseAbs().maxCoeff();
            if (!showsValue(item->text(2), e, scale))
                mismatch(where, QStringLiteral("\"Resíduo\""), item->text(2), e);
            if (!showsValue(item->text(3), z))
                mismatch(where, QStringLiteral("\"Resíduo/DP\""), item->text(3), z);
            if (std::abs(z) < 2.0 - 1e-6)
                fail(QStringLiteral("label"), QStringLiteral("%1 is listed, but its residual is %2 deviations").arg(where).arg(z, 0, 'f', 4));
        }
    }
    // The record list: what the database file holds, read here by the record's Id, under the
    // column of its name: the figures of the record's own row, and the address's number, the
    // event's date and price, the survey's date, the condominium's place and the report's value
    // of the rows it links. A figure the list shows as a word (a choice of a list) is not judged.
    for (CReportView* view : top->findChildren<CReportView*>()) {
        CQuoralDoc* doc = view->GetDocument();
        auto* records = view->findChild<CRecordsReportControl*>();
        const QAbstractItemModel* m = records ? records->model() : nullptr;
        const QString table = doc ? CConsultaImovel::Tabela(view->GetTpImovel()) : QString();
        if (!view->isVisible() || !m || m->rowCount() == 0 || table.isEmpty() || doc->m_strConnection.isEmpty())
            continue;
        // A record form open over the list saves its rows as it goes; the list reads them again
        // when the form closes, so while a modal window keeps it from the user it is not judged.
        if (blocked(view->window()))
            continue;
        const QHash<QString, int> columns = columnsOf(m);
        const int idColumn = columns.value(QStringLiteral("Id"), -1);
        const int row = m_labelCell[view]++ % m->rowCount();
        const auto id = idColumn < 0 ? std::nullopt : number(m->index(row, idColumn).data().toString());
        if (!id)
            continue;
        static const struct {
            const char* link;
            const char* table;
            const char* fields[2];
        } linked[] = {{"Id_Endereco", "TabAux_Endereco", {"Numero", nullptr}},
                      {"Id_Evento", "TabAux_Evento", {"Data_Evento", "Preco_total"}},
                      {"Id_Condominio", "TabAux_Condominio", {"Localizacao_Cond", nullptr}},
                      {"Id_Vistoria", "TabAux_Vistoria", {"Data_Inclusao", nullptr}},
                      {"Id_Laudo", "TabAux_Laudo_Avaliacao", {"Valor_Avaliacao", nullptr}}};
        QHash<QString, QVariant> stored;
        try {
            sql::Connection conn;
            conn.Open(doc->m_strConnection);
            sql::Statement own = conn.prepare(QStringLiteral("SELECT * FROM \"%1\" WHERE Id = ?").arg(table), false);
            own.bindInt(1, qint64(*id));
            if (!own.step())
                continue; // gone since the list was read: the list says so when it is read again
            QHash<QString, qint64> links;
            for (int c = 0; c < own.columnCount(); ++c) {
                const QString field = own.columnName(c);
                if (field.startsWith(QStringLiteral("Id")))
                    links.insert(field, own.isNull(c) ? 0 : own.columnInt(c));
                else if (!own.isNull(c) && own.columnClass(c) != sql::StoredValue::Class::Text)
                    stored.insert(field, own.value(c)); // the row's own figures
            }
            for (const auto& l : linked) {
                const qint64 key = links.value(QLatin1String(l.link));
                if (key <= 0)
                    continue;
                sql::Statement st = conn.prepare(QStringLiteral("SELECT * FROM \"%1\" WHERE Id = ?").arg(QLatin1String(l.table)), false);
                st.bindInt(1, key);
                if (!st.step())
                    continue;
                for (int c = 0; c < st.columnCount(); ++c)
                    for (const char* f : l.fields)
                        if (f && st.columnName(c) == QLatin1String(f) && !st.isNull(c))
                            stored.insert(QLatin1String(f), st.value(c));
            }
        } catch (const std::exception&) {
            continue; // the file is busy with a write: judged at another check
        }
        for (auto c = columns.cbegin(); c != columns.cend(); ++c) {
            const QVariant value = stored.value(c.key());
            const QString shown = m->index(row, c.value()).data().toString().trimmed();
            if (!value.isValid() || shown.isEmpty() || value.typeId() == QMetaType::QByteArray)
                continue;
            const QString where = QStringLiteral("%1, record %2").arg(pathOf(view)).arg(qint64(*id));
            const QString what = QStringLiteral("\"%1\"").arg(c.key());
            const QString text = value.toString().trimmed();
            const QDate date = QDate::fromString(text.left(10), Qt::ISODate);
            if (value.typeId() == QMetaType::QString && date.isValid()) {
                if (!shown.startsWith(date.toString(QStringLiteral("dd/MM/yyyy"))) && !shown.startsWith(text.left(10)))
                    fail(QStringLiteral("label"), QStringLiteral("%1 shows \"%2\" under %3; the database holds %4")
                                                      .arg(where, shortText(shown), what, text));
                continue;
            }
            bool numeric = false;
            const double known = value.toDouble(&numeric);
            const QString figure = QString(shown).remove(QStringLiteral("R$")).trimmed();
            if (!numeric || value.typeId() == QMetaType::QString) {
                if (shown != text)
                    fail(QStringLiteral("label"), QStringLiteral("%1 shows \"%2\" under %3; the database holds \"%4\"")
                                                      .arg(where, shortText(shown), what, shortText(text)));
            } else if (number(figure) && !showsValue(figure, known)) {
                fail(QStringLiteral("label"), QStringLiteral("%1 shows %2 under %3; the database holds %4")
                                                  .arg(where, shown, what).arg(known, 0, 'g', 12));
            }
        }
    }
    // The residual view's "Estatísticas": the means of the dependent on both scales, and the
    // deviation and sum of squares of the residuals on the regression's scale.
    for (CResiduosView* view : top->findChildren<CResiduosView*>()) {
        auto* doc = qobject_cast<CVantroDoc*>(view->GetDocument());
        kit::PropertyGrid* grid = view->GetGrid();
        if (!doc || !view->isVisible() || !grid || qobject_cast<CResiduosViewRNA*>(view))
            continue;
        const CModelo& model = doc->m_Modelo;
        const CDadosModelo& data = doc->m_Dados;
        const Refit f = refit(model, data);
        if (!f.ok)
            continue;
        const int k = model.VarToNumericIndex(model.Resultados.VarDep);
        double stored = 0;
        for (const int r : f.rows)
            stored += data.Linhas[size_t(r)]->Valores(k);
        const struct {
            const char* caption;
            double known;
            bool leastSquares;
        } figures[] = {{"Média regressão", f.y.mean(), false},
                       {"Média estimativa", stored / double(f.rows.size()), false},
                       {"DP Regressão", f.dp, true},
                       {"Var. total regressão", f.residuals.squaredNorm(), true}};
        const auto& figure = figures[m_labelCell[grid]++ % std::size(figures)];
        if (figure.leastSquares && !model.OpcoesRL.MQ_MV)
            continue;
        const kit::PropertyGridItem* item = grid->FindItem(QString::fromUtf8(figure.caption));
        if (item && !showsValue(item->GetValue(), figure.known, f.y.cwiseAbs().maxCoeff()))
            mismatch(QStringLiteral("%1 \"Estatísticas\"").arg(pathOf(view)), QStringLiteral("\"%1\"").arg(QString::fromUtf8(figure.caption)),
                     item->GetValue(), figure.known);
    }
}

void Explorer::armDate()
{
    // The keys go to the box only if the click gave it the keyboard (a window above it, a
    // question, keeps them); otherwise nothing is typed.
    auto* edit = qobject_cast<kit::DateEdit*>(m_date.edit.data());
    if (!edit || !edit->isVisible() || !edit->hasFocus() || QApplication::activePopupWidget()) {
        m_date = {};
        return;
    }
    m_date.held = edit->GetValue();
    m_date.boxesBefore = int(m_boxTexts.size());
    m_date.armed = true;
    if (m_date.how == 1)
        postKey(Qt::Key_A, Qt::ControlModifier, QString());
    if (m_date.how == 2) {
        QApplication::clipboard()->setText(m_date.text);
        postKey(Qt::Key_V, Qt::ControlModifier, QString());
    } else {
        postText(m_date.text);
    }
    postKeyName(QStringLiteral("Tab"));
}

void Explorer::checkDate()
{
    // A whole date typed from any part, with any of the separators a user types, becomes that
    // date; one that names no date, or lies outside the box's range, is refused with its
    // message and the date before stays. The refusal's message comes a moment after the typing
    // ends: the check waits for the posted work of the Tab to run.
    if (++m_date.ticks < 3)
        return;
    const DateCheck c = m_date;
    m_date = {};
    auto* edit = qobject_cast<kit::DateEdit*>(c.edit.data());
    if (!edit)
        return;
    const QStringList parts = c.text.split(QRegularExpression(QStringLiteral("[/.-]")));
    const QDate typed = parts.size() == 3 ? QDate(parts[2].toInt(), parts[1].toInt(), parts[0].toInt()) : QDate();
    const bool kept = typed.isValid() && typed >= edit->MinimumDate() && typed <= edit->MaximumDate();
    QString told;
    for (int i = c.boxesBefore; i < m_boxTexts.size(); ++i)
        if (m_boxTexts[i].startsWith(QStringLiteral("A data ")))
            told = m_boxTexts[i];
    static const char* const names[] = {"the day", "the month", "the year"};
    static const char* const ways[] = {"typed", "typed over all selected (Ctrl+A)", "pasted"};
    const QString where = QStringLiteral("\"%1\" %2 from %3 of %4").arg(c.text, QLatin1String(ways[c.how]), QLatin1String(names[c.part]), pathOf(edit));
    const QDate now = edit->GetValue().date();
    if (kept && (now != typed || !told.isEmpty()))
        fail(QStringLiteral("date-typed"), QStringLiteral("%1 gave %2%3").arg(where, now.isValid() ? now.toString(QStringLiteral("dd/MM/yyyy")) : QStringLiteral("no date"),
                                                                             told.isEmpty() ? QString() : QStringLiteral(", told \"%1\"").arg(shortText(told))));
    if (!kept && (told.isEmpty() || now != c.held.date()))
        fail(QStringLiteral("date-typed"), QStringLiteral("%1 names no date the box takes; it holds %2 (before: %3)%4")
                                               .arg(where, now.toString(QStringLiteral("dd/MM/yyyy")),
                                                    c.held.date().toString(QStringLiteral("dd/MM/yyyy")),
                                                    told.isEmpty() ? QStringLiteral(", without a word") : QString()));
}

void Explorer::checkStacking()
{
    // After a click on the window that owns a job's progress window, the job window stays above
    // it, as the window system stacks it: judged where the window system tells which window is
    // at a point (a display of its own; the offscreen platform keeps no stacking order). Seen
    // below in three checks in a row, it fails.
    QWidget* job = m_stacking.job;
    QWidget* owner = m_stacking.owner;
    if (!job || !owner || !job->isVisible() || !owner->isVisible()) {
        m_stacking = {};
        return;
    }
    if (QGuiApplication::platformName() != QLatin1String("xcb") || QApplication::activePopupWidget())
        return;
    const QPoint centre = job->frameGeometry().center();
    QWindow* at = QGuiApplication::topLevelAt(centre);
    if (at && owner->windowHandle() == at) {
        if (++m_stacking.below >= 3)
            fail(QStringLiteral("stacking"), QStringLiteral("after a click on %1 its job window %2 is below it")
                                                 .arg(windowKey(owner), windowKey(job)));
    } else {
        m_stacking.below = 0;
    }
}

void Explorer::checkWizardStep()
{
    // A double click on a wizard's button moves one step at most: no page passes unseen.
    auto* wizard = qobject_cast<kit::PropertySheetDialog*>(m_wizardStep.wizard.data());
    if (wizard && wizard->isVisible()) {
        const int now = wizard->GetActiveIndex();
        if (std::abs(now - m_wizardStep.from) > 1)
            fail(QStringLiteral("wizard-skip"), QStringLiteral("a double click on \"%1\" of %2 went from step %3 to step %4")
                                                    .arg(m_wizardStep.button, windowKey(wizard))
                                                    .arg(m_wizardStep.from + 1)
                                                    .arg(now + 1));
    }
    m_wizardStep = {};
}

void Explorer::waitUnanswered()
{
    // Nobody answers: a question that stands a second and a half after the request has the
    // session send its signal again, which ends the program at once.
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || m_signalledAgain) {
        m_unanswered = 0;
        return;
    }
    if (++m_unanswered * m_options.paceMs < 1500)
        return;
    m_signalledAgain = true;
    const bool interrupt = chance(0.5);
    say(QStringLiteral("signal-again %1 over \"%2\"")
            .arg(interrupt ? QStringLiteral("SIGINT") : QStringLiteral("SIGTERM"),
                 shortText(qobject_cast<QMessageBox*>(modal) ? static_cast<QMessageBox*>(modal)->text() : windowKey(modal))));
    ::raise(interrupt ? SIGINT : SIGTERM);
}

void Explorer::armPaste()
{
    QTableView* g = m_paste.grid;
    const QModelIndex current = g ? g->currentIndex() : QModelIndex();
    if (!g || !g->isVisible() || current.row() != m_paste.row || current.column() != m_paste.column) {
        m_pastePending = false; // the click picked no cell there: nothing is pasted
        return;
    }
    m_paste.before = snapshot(g);
    m_paste.boxesBefore = int(m_boxTexts.size());
    m_paste.armed = true;
    m_paste.ticks = 0;
    if (!m_paste.typed) {
        QGuiApplication::clipboard()->setText(m_paste.text);
        postKey(Qt::Key_V, Qt::ControlModifier, QString());
    } else {
        postText(m_paste.text);
        postKeyName(QStringLiteral("Return"));
    }
}

void Explorer::checkPaste()
{
    QTableView* g = m_paste.grid;
    // A question about it still stands (the grid's own dialog is no question).
    QWidget* modal = QApplication::activeModalWidget();
    if (g && modal && modal != g->window() && ++m_paste.ticks < 2000)
        return;
    if (++m_paste.ticks < 4)
        return;
    m_pastePending = false;
    if (!g || !g->isVisible())
        return;
    const QVector<QStringList> after = snapshot(g);
    const QVector<QStringList>& before = m_paste.before;
    // Rows the paste added are judged as rows that were empty.
    if (before.isEmpty() || after.size() < before.size() || after.front().size() != before.front().size())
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
    bool changed = after.size() > before.size();
    int missing = 0;
    QString firstMissing;
    for (int row = 0; row < after.size(); ++row)
        for (int c = 0; c < after[row].size(); ++c) {
            const bool differs = row < before.size() && after[row][c] != before[row][c];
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
                // Outside a model's sample, a typed cell may be a choice: the keys pick an item.
                const bool choice = m_paste.typed && !(g && g->parentWidget() && qobject_cast<CDadosEditView*>(g->parentWidget()));
                if (!after[row][c].endsWith(u']') && !sameValue(after[row][c], *it) && !choice)
                    fail(QStringLiteral("paste-value"), QStringLiteral("row %1, column %2 holds \"%3\" where \"%4\" was pasted")
                                                            .arg(row + 1)
                                                            .arg(c + 1)
                                                            .arg(after[row][c], *it));
            } else if (it != expected.cend() && !it->isEmpty() && !sameValue(after[row][c], *it)) {
                if (missing++ == 0)
                    firstMissing = QStringLiteral("row %1, column %2 holds \"%3\" where \"%4\" was pasted")
                                       .arg(row + 1)
                                       .arg(c + 1)
                                       .arg(after[row][c], *it);
            }
        }
    if (!changed || (outside == 0 && missing == 0))
        return;
    // What was left out is told: a box beside the question whether to replace the cells.
    int told = 0;
    QStringList asked;
    for (int i = m_paste.boxesBefore; i < m_boxTexts.size(); ++i) {
        asked << shortText(m_boxTexts[i]);
        if (!m_boxTexts[i].startsWith(QStringLiteral("Deseja substituir")))
            ++told;
    }
    if (told == 0)
        fail(QStringLiteral("paste-silent"),
             QStringLiteral("pasting %1 row(s) at row %2, column %3: %4 field(s) fell outside the grid and %5 were not "
                            "written (%6), without a word%7")
                 .arg(lines.size())
                 .arg(m_paste.row + 1)
                 .arg(m_paste.column + 1)
                 .arg(outside)
                 .arg(missing)
                 .arg(firstMissing.isEmpty() ? QStringLiteral("none") : firstMissing,
                      asked.isEmpty() ? QString() : QStringLiteral("; asked only: ") + asked.join(QStringLiteral(" | "))));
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
                 written(QStringLiteral("fim-%1").arg(pick(1000)))};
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
    // Each candidate belongs to a group; a group's weights are scaled to the group's share, so
    // that a window full of controls (the ribbon, the database's panes) does not take the run
    // from the few controls where the work is (a model's variables, its grids, its dialogs).
    std::vector<Candidate> c;
    QHash<QString, double> budget;
    // One candidate drawn: each group's weights scaled to its share (1 where none is given).
    const auto draw = [this, &c, &budget, &s] {
        QHash<QString, double> sums;
        for (const Candidate& k : c)
            sums[k.group] += k.weight;
        double total = 0;
        std::vector<double> weights;
        for (const Candidate& k : c) {
            weights.push_back(k.weight / sums[k.group] * budget.value(k.group, 1.0));
            total += weights.back();
        }
        if (c.empty() || total <= 0)
            return false;
        double x = std::uniform_real_distribution<double>(0.0, total)(m_rng);
        size_t i = 0;
        while (i + 1 < c.size() && (x -= weights[i]) > 0)
            ++i;
        s = c[i].step;
        ++m_areaSteps[int(c[i].area)];
        return true;
    };
    auto add = [&c](const QString& group, Area area, double weight, Step step) {
        if (weight > 0)
            c.push_back({weight, group, area, std::move(step)});
    };

    fw::Application* app = fw::Application::instance();
    QWidget* popup = QApplication::activePopupWidget();
    QWidget* modal = QApplication::activeModalWidget();
    const bool working = app && app->isBusy();
    const bool modelOpen = !models().isEmpty();
    if (auto* files = qobject_cast<QFileDialog*>(modal); files && !popup) {
        // Only names typed here: the dialog's own buttons could reach files outside the run.
        add(QStringLiteral("file"), Area::Other, 8, {QStringLiteral("file"), {}, {}, 0, 0, fileName(files)});
        add(QStringLiteral("file"), Area::Other, 1, {QStringLiteral("keys"), {}, {}, 0, 0, QStringLiteral("Escape")});
        return draw();
    }

    QList<QWidget*> tops;
    if (popup)
        tops << popup;
    else
        for (QWidget* w : visibleWindows())
            if (!blocked(w))
                tops << w;

    const bool dataOpen = anyDataWindow();
    // A dialog belongs to the document the user works on.
    const fw::ChildFrame* active = app && app->mainFrame() ? app->mainFrame()->MDIGetActive() : nullptr;
    const Area dialogArea = active ? areaOf(const_cast<fw::ChildFrame*>(active)) : Area::Other;
    for (QWidget* top : tops) {
        QList<QWidget*> all = top->findChildren<QWidget*>();
        all.prepend(top);
        const bool dialog = top != (app ? static_cast<QWidget*>(app->mainFrame()) : nullptr);
        for (QWidget* w : all) {
            if (!shown(w))
                continue;
            const Area area = dialog ? dialogArea : areaOf(w);
            const QString group = popup ? QStringLiteral("popup")
                                  : dialog ? QStringLiteral("dialog")
                                  : insideRibbon(w) ? QStringLiteral("ribbon")
                                  : area == Area::Model ? QStringLiteral("model")
                                  : area == Area::Database ? QStringLiteral("database")
                                                           : QStringLiteral("frame");
            if (auto* menu = qobject_cast<QMenu*>(w)) {
                for (QAction* a : menu->actions())
                    if (a->isEnabled() && a->isVisible() && !a->isSeparator() && !a->text().isEmpty())
                        add(group, area, actionWeight(a), {QStringLiteral("menu"), pathOf(menu), entryLabel(a), 0, 0, {}});
                continue;
            }
            if (qobject_cast<QAbstractButton*>(w)) {
                const QString path = pathOf(w), label = labelOf(w);
                double weight = 1;
                Area buttonArea = area;
                if (label.startsWith(QLatin1String("cmd:"))) {
                    const int id = label.mid(4).toInt();
                    weight = isModelCommand(id) ? 3 * modelCommandWeight(id, dataOpen) : 0.3;
                    buttonArea = isModelCommand(id) ? Area::Model : area;
                } else if (hotButton(label)) {
                    weight = 6;
                    buttonArea = Area::Model;
                } else if (printDialogOpener(w)) {
                    weight = 6;
                }
                // The job's buttons answer a double click too: a second click lands in the
                // first click's loop. So do a wizard's: its second half lands on the next page.
                auto* wizard = qobject_cast<kit::PropertySheetDialog*>(w->window());
                const bool doubled = hotButton(label) || (wizard && wizard->IsWizard());
                add(group, buttonArea, weight, {QStringLiteral("click"), path, label, 500, 500, {}});
                add(group, buttonArea, doubled ? weight : 0.25 * weight, {QStringLiteral("dclick"), path, label, 500, 500, {}});
            } else if (auto* bar = qobject_cast<QTabBar*>(w)) {
                for (int i = 0; i < bar->count(); ++i)
                    if (bar->isTabEnabled(i) && bar->isTabVisible(i))
                        add(group, area, 1.5 / bar->count(), {QStringLiteral("tab"), pathOf(bar), {}, i, 0, {}});
            } else if (qobject_cast<QComboBox*>(w)) {
                add(group, area, 1, {QStringLiteral("click"), pathOf(w), {}, 500, 500, {}});
            } else if (auto* date = qobject_cast<kit::DateEdit*>(w)) {
                // A whole date typed from the day, the month or the year.
                if (!date->isReadOnly())
                    add(group, area, 2, {QStringLiteral("date"), pathOf(w), {}, pick(3), pick(3), someDate()});
            } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
                if (!edit->isReadOnly() && !qobject_cast<QAbstractSpinBox*>(w->parentWidget())
                    && !qobject_cast<QComboBox*>(w->parentWidget()))
                    add(group, area, 1.5, {QStringLiteral("type"), pathOf(w), {}, 0, 0, someText()});
            } else if (qobject_cast<QAbstractSpinBox*>(w)) {
                add(group, area, 2, {QStringLiteral("type"), pathOf(w), {}, 0, 0, someCount()});
            } else if (auto* plain = qobject_cast<QPlainTextEdit*>(w)) {
                if (!plain->isReadOnly())
                    add(group, area, 0.5, {QStringLiteral("type"), pathOf(w), {}, 0, 0, someText()});
            } else if (auto* rich = qobject_cast<QTextEdit*>(w)) {
                if (!rich->isReadOnly())
                    add(group, area, 0.5, {QStringLiteral("type"), pathOf(w), {}, 0, 0, someText()});
            } else if (auto* view = qobject_cast<QAbstractItemView*>(w); view && !qobject_cast<QHeaderView*>(w)) {
                // A grid's frozen part is driven through the grid it belongs to.
                if (qobject_cast<QAbstractItemView*>(w->parentWidget()))
                    continue;
                QAbstractItemModel* m = view->model();
                if (!m || m->rowCount() == 0 || m->columnCount() == 0)
                    continue;
                const QRect inView = view->viewport()->rect();
                const QModelIndex first = view->indexAt(inView.topLeft() + QPoint(2, 2));
                const QModelIndex last = view->indexAt(inView.bottomRight() - QPoint(2, 2));
                const int r0 = first.isValid() ? first.row() : 0;
                const int r1 = last.isValid() ? last.row() : std::min(m->rowCount() - 1, r0 + 10);
                const int c0 = first.isValid() ? first.column() : 0;
                const int c1 = last.isValid() ? last.column() : std::min(m->columnCount() - 1, c0 + 5);
                const int row = r0 + pick(std::max(1, r1 - r0 + 1));
                int col = c0 + pick(std::max(1, c1 - c0 + 1));
                const QString path = pathOf(w);
                add(group, area, 1.5, {QStringLiteral("cell"), path, {}, row, col, {}});
                add(group, area, 0.6, {QStringLiteral("dcell"), path, {}, row, col, {}});
                add(group, area, 0.6, {QStringLiteral("scroll"), path, {}, chance(0.5) ? -3 : 3, 0, {}});
                // A tick box of the rows in view: a model's variables are enabled there.
                for (int col2 = c0; col2 <= c1; ++col2)
                    if (m->index(row, col2).data(Qt::CheckStateRole).isValid()
                        && (m->flags(m->index(row, col2)) & Qt::ItemIsUserCheckable)) {
                        add(group, area, area == Area::Model ? 5 : 1, {QStringLiteral("check"), path, {}, row, col2, {}});
                        break;
                    }
                // Pastes and typing go to the cells of values, right of the tick boxes.
                while (col < c1 && (m->flags(m->index(row, col)) & Qt::ItemIsUserCheckable))
                    ++col;
                if (qobject_cast<kit::CellGrid*>(w) && !(m->flags(m->index(row, col)) & Qt::ItemIsUserCheckable)) {
                    add(group, area, 5, {QStringLiteral("paste"), path, {}, row, col, someBlock(m->rowCount() - row)});
                    add(group, area, 2.5, {QStringLiteral("edit"), path, {}, row, col, someText()});
                }
            } else if (auto* sub = qobject_cast<QMdiSubWindow*>(w)) {
                add(QStringLiteral("close"), area, area == Area::Model ? 1 : 0.3, {QStringLiteral("close"), pathOf(sub), {}, 0, 0, {}});
            }
        }
    }
    // Keys to whatever has the focus: Enter twice, Escape, the space that ticks, a save.
    for (const char* keys : {"Return", "Return Return", "Escape", "Tab", "Delete", "Down", "PgDown", "F2", "Ctrl+V",
                             "Ctrl+S", "Ctrl+Z", "Space"})
        add(QStringLiteral("keys"), Area::Other, 1, {QStringLiteral("keys"), {}, {}, 0, 0, QString::fromLatin1(keys)});
    // The window in front closed from its title bar; the main window only now and then.
    if (!popup) {
        QWidget* front = modal ? modal : QApplication::activeWindow();
        if (front)
            add(QStringLiteral("close"), Area::Other, front == (app ? static_cast<QWidget*>(app->mainFrame()) : nullptr) ? 0.05 : 1,
                {QStringLiteral("close"), windowKey(front), {}, 0, 0, {}});
    }
    // The program's commands as a menu or an accelerator gives them.
    bool recordForms = false;
    if (app && !popup && !modal) {
        // The property tables' commands have no control of their own: their actions are made
        // here, so that the update pass tells whether a table can be listed now.
        for (int id = 241; id <= 250; ++id)
            app->action(id);
        app->updateCommandUI();
        for (QAction* a : app->findChildren<QAction*>()) {
            if (!a->isEnabled() || !a->data().isValid() || a->data().toInt() <= 0)
                continue;
            const int id = a->data().toInt();
            const bool model = isModelCommand(id);
            add(model ? QStringLiteral("cmd-model") : QStringLiteral("cmd"), model ? Area::Model : Area::Other,
                model ? modelCommandWeight(id, dataOpen) : id == fw::ID_APP_EXIT ? 0.02 : 1,
                {QStringLiteral("cmd"), {}, strip(a->text()), id, 0, {}});
            add(QStringLiteral("large"), id == fw::ID_FILE_PRINT ? Area::Other : Area::Database, largeWindowWeight(id),
                {QStringLiteral("cmd"), {}, strip(a->text()), id, 0, {}});
        }
        // A property table listed, as the table tree and the task panel list one: "Editar" then
        // opens its record form. While the database window is in front, a record form is the
        // user's first errand.
        for (int id = 241; id <= 250; ++id)
            if (app->action(id)->isEnabled()) {
                add(QStringLiteral("large"), Area::Database, 0.2, {QStringLiteral("cmd"), {}, {}, id, 0, {}});
                recordForms = true;
            }
    }
    // While a job's progress window shows, the user clicks the window it belongs to.
    if (!popup)
        for (QWidget* w : visibleWindows())
            if (auto* progress = qobject_cast<fw::ProgressDialog*>(w))
                if (QWidget* owner = progress->parentWidget() ? progress->parentWidget()->window() : nullptr; owner && owner->isVisible())
                    add(QStringLiteral("stacking"), Area::Other, 1, {QStringLiteral("stacking"), windowKey(owner), {}, 0, 0, {}});
    // While a job runs the user mostly waits for it.
    if (working)
        add(QStringLiteral("wait"), Area::Other, 1, {QStringLiteral("wait"), {}, {}, 0, 0, {}});
    // The session's end, seldom in the middle of the run, a little more often during a job; and
    // while a question stands, with nobody there to answer it.
    add(QStringLiteral("end"), Area::Other, 1, {QStringLiteral("end"), {}, {}, 0, 0, QStringLiteral("sigterm")});
    if (qobject_cast<QMessageBox*>(modal))
        add(QStringLiteral("end-question"), Area::Other, 1,
            {QStringLiteral("end"), {}, {}, 0, 0, QStringLiteral("sigterm-unanswered")});

    // The groups' shares: where the faults of a model's work are, most of the steps go.
    budget = {{QStringLiteral("file"), 1},       {QStringLiteral("popup"), 10},
              {QStringLiteral("dialog"), 12},    {QStringLiteral("ribbon"), modelOpen ? 3 : 4},
              {QStringLiteral("model"), 14},     {QStringLiteral("database"), modelOpen ? 0.6 : 3},
              {QStringLiteral("frame"), 1},      {QStringLiteral("keys"), modal ? 2 : 1.5},
              {QStringLiteral("close"), modal ? 1.5 : 1},
              {QStringLiteral("cmd-model"), modelOpen ? 10 : 0}, {QStringLiteral("cmd"), modelOpen ? 1 : 3},
              {QStringLiteral("wait"), working ? 12 : 0},     {QStringLiteral("end"), working ? 0.1 : 0.01},
              {QStringLiteral("end-question"), 0.03},  {QStringLiteral("stacking"), 1},
              {QStringLiteral("large"), recordForms && !m_recordFormAsked ? 16 : 2}};
    // No model yet: one is opened (or made) first.
    if (app && !popup && !modal && !modelOpen) {
        add(QStringLiteral("open"), Area::Model, 1, {QStringLiteral("cmd"), {}, {}, fw::ID_FILE_OPEN, 0, {}});
        budget.insert(QStringLiteral("open"), 8);
    }
    return draw();
}

void Explorer::perform(const Step& s)
{
    say(QStringLiteral("step ") + s.toLine());
    if (s.kind == QLatin1String("wait")) {
        m_waitingForJob = true;
        m_waitingSince.start();
        return;
    }
    if (s.kind == QLatin1String("stall")) {
        std::this_thread::sleep_for(std::chrono::milliseconds(s.a));
        return;
    }
    if (s.kind == QLatin1String("pause")) {
        // Stopped from outside, as a machine that runs other work may leave the process unrun. The
        // pause counts from the moment the child sees the process stopped, and the process waits
        // on nothing of the child's (it is reaped by the beats): a child the machine is slow to run
        // only makes the pause longer. Only async-signal-safe calls in the child of a threaded
        // process, so its file name is made before.
        const pid_t self = ::getpid();
        char stat[64];
        std::snprintf(stat, sizeof stat, "/proc/%ld/stat", long(self));
        const pid_t child = ::fork();
        if (child == 0) {
            for (;;) {
                char text[512];
                const int fd = ::open(stat, O_RDONLY | O_CLOEXEC);
                const ssize_t n = fd >= 0 ? ::read(fd, text, sizeof text - 1) : -1;
                if (fd >= 0)
                    ::close(fd);
                if (n <= 0)
                    ::_exit(1);
                text[n] = 0;
                const char* close = std::strrchr(text, ')');
                if (close && close[1] == ' ' && close[2] == 'T')
                    break;
                const timespec poll{0, 1000000L};
                ::nanosleep(&poll, nullptr);
            }
            const timespec pause{s.a / 1000, (s.a % 1000) * 1000000L};
            ::nanosleep(&pause, nullptr);
            ::kill(self, SIGCONT);
            ::_exit(0);
        }
        if (child > 0) {
            m_pauseChildren << child;
            ::kill(self, SIGSTOP);
        }
        return;
    }
    if (s.kind == QLatin1String("end")) {
        say(QStringLiteral("areas %1 %2 %3").arg(m_areaSteps[0]).arg(m_areaSteps[1]).arg(m_areaSteps[2]));
        say(QStringLiteral("end"));
        if (s.text == QLatin1String("sigterm") || s.text == QLatin1String("sigterm-unanswered")) {
            m_ended = s.text == QLatin1String("sigterm") ? 2 : 3;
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
        const QString name = expand(s.text);
        later([guard, name] {
            if (!guard)
                return;
            if (auto* edit = guard->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
                edit->setFocus(Qt::OtherFocusReason);
                edit->setText(name);
            }
        });
        postKeyName(QStringLiteral("Return"));
        return;
    }
    if (s.kind == QLatin1String("cmd")) {
        fw::Application* app = fw::Application::instance();
        if (!app)
            return;
        m_recordFormAsked = m_recordFormAsked || s.a == 233;
        QPointer<QAction> a = app->action(s.a);
        later([a] {
            // As the menus and the ribbon show it now (a replay comes faster than the idle update).
            if (auto* app = fw::Application::instance(); app && a)
                app->updateCommandUI();
            if (a && a->isEnabled() && !QApplication::activeModalWidget() && !QApplication::activePopupWidget())
                a->trigger();
        });
        return;
    }
    if (s.kind == QLatin1String("stacking")) {
        // The job window shown and the window it belongs to, named by the step.
        QWidget *job = nullptr, *owner = nullptr;
        for (QWidget* top : visibleWindows()) {
            if (qobject_cast<fw::ProgressDialog*>(top))
                job = top;
            else if (windowKey(top) == s.target)
                owner = top;
        }
        // No window named: the one the job window belongs to.
        if (job && s.target.isEmpty() && job->parentWidget())
            owner = job->parentWidget()->window();
        if (!job || !owner || !owner->isVisible() || !owner->windowHandle())
            return;
        // Where the user clicks: the owner's title bar (the window manager's, which raises the
        // window; with none, the window's own top edge), where the job window leaves it bare.
        const QRect frame = owner->frameGeometry(), inside = owner->geometry(), cover = job->frameGeometry();
        const int y = inside.top() > frame.top() ? (frame.top() + inside.top()) / 2 : inside.top() + 2;
        std::optional<QPoint> at;
        for (int i = 3; i <= 7 && !at; ++i)
            for (const int x : {frame.left() + frame.width() * i / 10, frame.left() + frame.width() * (10 - i) / 10})
                if (!cover.contains(QPoint(x, y)))
                    at = QPoint(x, y);
        if (!at)
            return;
        m_stacking = {job, owner, 0};
        const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
        if (QGuiApplication::platformName() == QLatin1String("xcb") && !xdotool.isEmpty()) {
            // Through the display: the window manager sees the click, as it sees the user's.
            const qreal ratio = owner->windowHandle()->devicePixelRatio();
            QProcess::execute(xdotool, {QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(qRound(at->x() * ratio)),
                                        QString::number(qRound(at->y() * ratio)), QStringLiteral("click"), QStringLiteral("1")});
        } else {
            postMouse(owner, owner->mapFromGlobal(*at), false);
        }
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
        // A modal dialog keeps the user's hands off every other window and the frames inside them.
        if (!w || blocked(w))
            return;
        QPointer<QWidget> guard(w);
        later([guard] {
            if (guard && !blocked(guard))
                guard->close();
        });
        return;
    }
    QWidget* w = resolve(s.target, s.label);
    if (!w || !w->isVisible())
        return;
    if (s.kind == QLatin1String("click") || s.kind == QLatin1String("dclick")) {
        if (auto* wizard = qobject_cast<kit::PropertySheetDialog*>(w->window());
            wizard && wizard->IsWizard() && s.kind == QLatin1String("dclick") && qobject_cast<QAbstractButton*>(w))
            m_wizardStep = {wizard, wizard->GetActiveIndex(), s.label};
        const QPoint at(w->width() * s.a / 1000, w->height() * s.b / 1000);
        postMouse(w, at, s.kind == QLatin1String("dclick"));
    } else if (s.kind == QLatin1String("menu")) {
        if (auto* menu = qobject_cast<QMenu*>(w))
            for (QAction* a : menu->actions())
                if (entryLabel(a) == s.label) {
                    postMouse(menu, menu->actionGeometry(a).center(), false);
                    break;
                }
    } else if (s.kind == QLatin1String("tab")) {
        if (auto* bar = qobject_cast<QTabBar*>(w); bar && s.a < bar->count())
            postMouse(bar, bar->tabRect(s.a).center(), false);
    } else if (s.kind == QLatin1String("date")) {
        auto* edit = qobject_cast<kit::DateEdit*>(w);
        if (!edit || s.a < 0 || s.a > 2)
            return;
        // A click between two digits of the part: it selects the part.
        static constexpr int inside[] = {1, 4, 8};
        QPoint at(edit->width() / 2, edit->height() / 2);
        for (int x = 0; x < edit->width(); ++x)
            if (edit->cursorPositionAt(QPoint(x, at.y())) == inside[s.a]) {
                at.setX(x);
                break;
            }
        m_date = DateCheck{edit, s.text, s.a, std::clamp(s.b, 0, 2), edit->GetValue(), 0, 0, false};
        postMouse(edit, at, false);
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
        later([vp, notches] {
            if (!vp)
                return;
            const QPointF at = vp->rect().center();
            QWheelEvent e(at, vp->mapToGlobal(at), QPoint(), QPoint(0, -120 * notches), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(vp, &e);
        });
    } else if (s.kind == QLatin1String("cell") || s.kind == QLatin1String("dcell") || s.kind == QLatin1String("paste")
               || s.kind == QLatin1String("edit") || s.kind == QLatin1String("check")) {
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
        // The cell under the pointer, as the user sees it: a frozen part may cover it. A tick
        // box is clicked where the style draws it.
        QPoint at = rect.center();
        if (s.kind == QLatin1String("check")) {
            QStyleOptionViewItem opt;
            opt.initFrom(view);
            opt.rect = rect;
            opt.features = QStyleOptionViewItem::HasCheckIndicator;
            opt.checkState = Qt::CheckState(index.data(Qt::CheckStateRole).toInt());
            const QRect box = view->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, view);
            if (box.isValid() && rect.contains(box.center()))
                at = box.center();
        }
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
            // The click that picks a tick box's cell ticks it: no place to paste.
            if (!grid || !target.isValid() || (target.flags() & Qt::ItemIsUserCheckable))
                return;
            // The cell is clicked first; what the click ends elsewhere (a field left, its text
            // written) is done before the paste is judged from.
            m_paste = PasteCheck{grid, {}, target.row(), target.column(), s.text, 0, 0, s.kind == QLatin1String("edit"), false};
            m_pastePending = true;
            postMouse(viewport, at, false);
        } else {
            postMouse(viewport, at, s.kind == QLatin1String("dcell"));
        }
    }
}

void Explorer::tick()
{
    beat();
    checkInvariants();
    checkSaves();
    // The last step's input first; a wait for a job lasts until the job ends, or five seconds.
    if (g_inFlight > 0)
        return;
    if (m_date.edit && !m_date.armed) {
        armDate();
        return;
    }
    if (m_date.armed) {
        checkDate();
        if (m_date.armed)
            return;
    }
    checkStacking();
    if (m_waitingForJob) {
        fw::Application* app = fw::Application::instance();
        if (app && app->isBusy() && m_waitingSince.elapsed() < 5000)
            return;
        m_waitingForJob = false;
    }
    if (m_wizardStep.from >= 0)
        checkWizardStep();
    if (m_ended == 3) {
        waitUnanswered();
        return;
    }
    const bool replaying = !m_options.replay.isEmpty();
    Step s;
    if (m_pastePending && !m_paste.armed && ++m_paste.ticks > 300)
        m_pastePending = false; // the cell was never picked
    if (m_pastePending) {
        QWidget* modal = QApplication::activeModalWidget();
        const bool question = modal && (!m_paste.grid || modal != m_paste.grid->window());
        if (!m_paste.armed && !question)
            armPaste();
        else if (m_paste.armed)
            checkPaste();
        // Until the paste is judged, only its question is answered (in a replay, as recorded).
        if (m_pastePending) {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                const QList<QAbstractButton*> buttons = box->buttons();
                if (replaying && m_done < m_options.replay.size()) {
                    if (Step::fromLine(m_options.replay[m_done++], s))
                        perform(s);
                } else if (!buttons.isEmpty() && !replaying) {
                    QAbstractButton* b = buttons[pick(int(buttons.size()))];
                    perform({QStringLiteral("click"), pathOf(b), labelOf(b), 500, 500, {}});
                }
            }
            return;
        }
    }
    if (m_ended) {
        if (chooseEnding(s)) {
            perform(s);
            return;
        }
        // Left to the program: what it still shows, for the report if it does not end.
        QStringList open;
        for (QWidget* w : visibleWindows())
            open << windowKey(w);
        const QString shown = open.join(QStringLiteral(", "));
        if (shown != m_stillOpen) {
            m_stillOpen = shown;
            say(QStringLiteral("open ") + shown);
        }
        return;
    }
    // A step for the file dialog waits a while for it: the command that shows it may still be
    // on its way. Given up, it does nothing.
    const auto ready = [this](const QString& line) {
        Step next;
        bool present = true;
        if (!Step::fromLine(line, next)) {
        } else if (next.kind == QLatin1String("file")) {
            present = qobject_cast<QFileDialog*>(QApplication::activeModalWidget()) != nullptr;
        } else if (next.kind == QLatin1String("stacking")) {
            present = false;
            for (QWidget* top : visibleWindows())
                present = present || qobject_cast<fw::ProgressDialog*>(top);
        } else if (next.kind == QLatin1String("close") && !next.target.contains(kSep)) {
            present = false;
            for (QWidget* top : visibleWindows())
                present = present || windowKey(top) == next.target;
        } else if (!next.target.isEmpty()) {
            QWidget* w = resolve(next.target, next.label);
            present = w && w->isVisible();
        }
        if (present || ++m_waited * m_options.paceMs > (next.kind == QLatin1String("file") ? 5000 : 1500)) {
            m_waited = 0;
            return true;
        }
        return false;
    };
    if (replaying) {
        if (m_done < m_options.replay.size()) {
            if (!ready(m_options.replay[m_done]))
                return;
            if (Step::fromLine(m_options.replay[m_done++], s))
                perform(s);
            return;
        }
        perform({QStringLiteral("end"), {}, {}, 0, 0, QStringLiteral("close")});
        return;
    }
    if (m_done >= m_options.steps) {
        // A question left standing at the end: now and then the session ends with nobody there.
        const bool question = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()) != nullptr;
        perform({QStringLiteral("end"), {}, {}, 0, 0,
                 question && chance(0.5) ? QStringLiteral("sigterm-unanswered")
                 : chance(0.5)           ? QStringLiteral("sigterm")
                                         : QStringLiteral("close")});
        return;
    }
    if (!m_planned.isEmpty()) {
        if (!ready(m_planned.front()))
            return;
        ++m_done;
        Step::fromLine(m_planned.front(), s);
        if (s.kind != QLatin1String("file") && (QApplication::activeModalWidget() || QApplication::activePopupWidget())) {
            // What start-up left open (the tip of the day, a question) is closed first.
            perform({QStringLiteral("keys"), {}, {}, 0, 0, QStringLiteral("Escape")});
            return;
        }
        m_planned.removeFirst();
        perform(s);
        return;
    }
    ++m_done;
    if (choose(s))
        perform(s);
}

void Explorer::checkSaves()
{
    // A model's file is judged once its save has ended: the command has returned (nothing
    // busy, no job window) and the document holds no later change.
    fw::Application* app = fw::Application::instance();
    if (!app || app->isBusy())
        return;
    for (QWidget* w : visibleWindows())
        if (qobject_cast<fw::ProgressDialog*>(w))
            return;
    const QList<CVantroDoc*> docs = models();
    // A closed model's key points at freed memory: it is compared, never cast.
    QSet<const QObject*> open;
    for (CVantroDoc* doc : docs)
        open.insert(doc);
    for (auto it = m_files.begin(); it != m_files.end();)
        it = open.contains(it.key()) ? std::next(it) : m_files.erase(it);
    for (CVantroDoc* doc : docs) {
        const QString path = doc->GetPathName();
        const QFileInfo info(path);
        SavedFile now{path, path.isEmpty() ? QDateTime() : info.lastModified(), path.isEmpty() ? -1 : info.size()};
        auto it = m_files.find(doc);
        if (it == m_files.end()) {
            m_files.insert(doc, now); // as it was opened
            continue;
        }
        if (path.isEmpty() || !info.exists() || doc->IsModified()
            || (it->path == now.path && it->modified == now.modified && it->size == now.size))
            continue;
        *it = now;
        checkSaved(doc);
    }
}

void Explorer::checkSaved(CVantroDoc* doc)
{
    const QString path = doc->GetPathName();
    const QString name = QFileInfo(path).fileName();
    const CModelo& model = doc->m_Modelo;
    const CDadosModelo& data = doc->m_Dados;
    // The file holds what the document holds, row by row.
    CModelo readModel;
    CDadosModelo read(data.Engine);
    read.Modelo = &readModel;
    if (read.LerModelo(path.toStdString()) == 0)
        fail(QStringLiteral("saved-file"), QStringLiteral("the saved model \"%1\" cannot be read back: %2")
                                               .arg(name, QString::fromStdWString(read.Erro.Texto)));
    const auto close = [](double a, double b) { return a == b || std::abs(a - b) <= 1e-12 * std::max(std::abs(a), std::abs(b)); };
    if (read.Linhas.size() != data.Linhas.size() || read.LinhasProjecao.size() != data.LinhasProjecao.size())
        fail(QStringLiteral("saved-file"), QStringLiteral("\"%1\" holds %2 rows and %3 items to value; the model %4 and %5")
                                               .arg(name)
                                               .arg(read.Linhas.size())
                                               .arg(read.LinhasProjecao.size())
                                               .arg(data.Linhas.size())
                                               .arg(data.LinhasProjecao.size()));
    for (size_t r = 0; r < data.Linhas.size(); ++r) {
        const CLinhaDados& a = *data.Linhas[r];
        const CLinhaDados& b = *read.Linhas[r];
        bool same = a.Valores.size() == b.Valores.size() && a.Textos == b.Textos && a.Excluida == b.Excluida
            && a.Tipo == b.Tipo;
        for (Eigen::Index k = 0; same && k < a.Valores.size(); ++k)
            same = close(a.Valores(k), b.Valores(k));
        if (!same)
            fail(QStringLiteral("saved-file"), QStringLiteral("row %1 of \"%2\" is not the model's row %1").arg(r + 1).arg(name));
    }
    // The document holds what its data window shows: each variable's column, as a whole (the
    // window may show the rows in another order).
    auto* tab = qobject_cast<CDadosViewTab*>(doc->m_pViewDados.data());
    CDadosEditView* sample = tab ? tab->GetAmostra() : nullptr;
    // Edits typed after the save are the model's at the next one.
    if (!sample || !sample->GetGrid() || sample->m_bEditado)
        return;
    const kit::CellGrid& grid = *sample->GetGrid();
    const CModeloVariaveis& shown = tab->GetVariaveis();
    const int first = grid.GetFixedRowCount();
    const int rows = grid.GetRowCount() - first;
    if (rows != int(data.Linhas.size()) && !(rows == 1 && data.Linhas.empty()))
        fail(QStringLiteral("sample-saved"), QStringLiteral("the data window of \"%1\" shows %2 rows; saved, the model holds %3")
                                                 .arg(name)
                                                 .arg(rows)
                                                 .arg(data.Linhas.size()));
    for (int i = 0; i < int(shown.Nome.size()); ++i) {
        const int column = sample->Layout().primeiraVariavel + i;
        int v = -1;
        for (int k = 0; k < int(model.Variaveis.Nome.size()) && v < 0; ++k)
            if (model.Variaveis.Nome[size_t(k)] == shown.Nome[size_t(i)])
                v = k;
        if (v < 0 || column >= grid.GetColumnCount())
            continue;
        const QString variable = QString::fromStdWString(shown.Nome[size_t(i)]);
        if (!model.IsNumeric(v)) {
            const int t = model.VarToTextIndex(v);
            QStringList inGrid, inModel;
            for (int r = 0; r < rows; ++r)
                inGrid << grid.GetItemText(first + r, column);
            for (const auto& l : data.Linhas)
                inModel << (t >= 0 && t < int(l->Textos.size()) ? QString::fromStdWString(l->Textos[size_t(t)]) : QString());
            inGrid.sort();
            inModel.sort();
            if (inGrid != inModel)
                fail(QStringLiteral("sample-saved"), QStringLiteral("saved, \"%1\" holds other texts of \"%2\" than its data window shows")
                                                         .arg(name, variable));
            continue;
        }
        const int k = model.VarToNumericIndex(v);
        std::vector<std::pair<double, double>> inGrid; // value, half its last shown digit
        std::vector<double> inModel;
        bool readable = true;
        for (int r = 0; r < rows && readable; ++r) {
            const QString text = grid.GetItemText(first + r, column).trimmed();
            const auto value = text.isEmpty() ? std::optional<double>(0.0) : number(text);
            readable = value.has_value();
            const qsizetype comma = text.lastIndexOf(u',');
            const int decimals = comma < 0 ? 0 : int(text.size() - comma - 1);
            if (value)
                inGrid.push_back({*value, 0.5 * std::pow(10.0, -decimals)});
        }
        for (const auto& l : data.Linhas)
            if (k >= 0 && k < l->Valores.size())
                inModel.push_back(l->Valores(k));
        if (!readable || inModel.size() != inGrid.size())
            continue;
        std::sort(inGrid.begin(), inGrid.end());
        std::sort(inModel.begin(), inModel.end());
        for (size_t r = 0; r < inGrid.size(); ++r)
            if (std::abs(inGrid[r].first - inModel[r]) > inGrid[r].second + 1e-9 * std::abs(inModel[r]))
                fail(QStringLiteral("sample-saved"),
                     QStringLiteral("saved, \"%1\" holds %2 in \"%3\" where its data window shows %4 (the %5th smallest)")
                         .arg(name)
                         .arg(inModel[r], 0, 'g', 10)
                         .arg(variable)
                         .arg(inGrid[r].first, 0, 'g', 10)
                         .arg(r + 1));
    }
}

} // namespace explorer
