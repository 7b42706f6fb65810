// Every window the program opens fits a 1024×768 screen at 125 % (819×614 logical pixels), and
// the mouse reaches each of its controls: each lies inside its window, or inside a scroll area
// that holds it whole and scrolls to it. The windows are opened as the user opens them: the
// record forms of the ten property types with every page shown, the valuation-report form from
// the event page's button, the program's dialogs (the survey, the new-model wizard, "Sobre"), and
// the dialogs Qt opens for the program (print with its options and the printer's properties, the
// page set-up, the file dialog). Each record form is also drawn into
// QUORAL_SCREENSHOTS at that size.
//
// The whole program runs on an offscreen screen of 1024×768 at 125 %, set before the
// application starts.

#include "ProgramFixture.h"

#include "RibbonLayout.h"
#include "ShellWindows.h"

#include "framework/Dialog.h"
#include "support/UserControls.h"
#include "support/Screenshot.h"
#include "widgets/PropertyPage.h"
#include "widgets/PropertySheet.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPageSetupDialog>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>

#include <set>

namespace {

// Before the application starts: the offscreen platform with a 1024×768 screen, at 125 %. A run
// on a real display keeps that display's screen.
const bool kSmallScreen = [] {
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (platform.isEmpty() || platform == "offscreen") {
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" QUORAL_FIXTURES_DIR "/screen/1024x768.json");
        qputenv("QT_SCALE_FACTOR", "1.25");
    }
    return true;
}();

QString nameOf(const QWidget* w)
{
    const QString title = w->isWindow() ? w->windowTitle() : QString();
    return QString::fromLatin1(w->metaObject()->className()) + (title.isEmpty() ? QString() : u' ' + title);
}

// Why the mouse cannot reach the control in its window, or nothing: a part of it lies outside
// what holds it, unless a scroll area holds it whole and its bars reach all it holds. What an
// item view or a tool bar holds is theirs to show (cells scroll, buttons overflow into a menu).
QString outOfReach(QWidget* w)
{
    QRect r = w->rect();
    for (QWidget* c = w; !c->isWindow(); c = c->parentWidget()) {
        QWidget* p = c->parentWidget();
        if (qobject_cast<QToolBar*>(p))
            return {};
        r.translate(c->pos());
        auto* area = qobject_cast<QAbstractScrollArea*>(p->parentWidget());
        if (area && area->viewport() == p) {
            auto* scroll = qobject_cast<QScrollArea*>(area);
            if (!scroll || scroll->widget() != c)
                return {};
            if (!QRect(c->pos(), c->size()).contains(r))
                return QStringLiteral("lies outside what its scroll area scrolls");
            const int wider = c->width() - p->width(), taller = c->height() - p->height();
            if (wider > 0 && (!area->horizontalScrollBar()->isVisible() || area->horizontalScrollBar()->maximum() < wider))
                return QStringLiteral("its scroll area does not scroll %1 px across to it").arg(wider);
            if (taller > 0 && (!area->verticalScrollBar()->isVisible() || area->verticalScrollBar()->maximum() < taller))
                return QStringLiteral("its scroll area does not scroll %1 px down to it").arg(taller);
            // Scrolled to, it shows in the viewport: from here on the viewport is judged.
            r = QRect(QPoint(0, 0), r.size()).intersected(p->rect());
            continue;
        }
        const QRect seen = r.intersected(p->rect());
        // A pixel or two under a frame's border is the style's.
        if (seen.width() < r.width() - 2 || seen.height() < r.height() - 2)
            return QStringLiteral("%1×%2 of its %3×%4 show in %5")
                .arg(std::max(0, seen.width()))
                .arg(std::max(0, seen.height()))
                .arg(r.width())
                .arg(r.height())
                .arg(nameOf(p));
    }
    return {};
}

// The part of the rectangle of w (in w's coordinates) that its window shows now, where every
// parent cuts it; in the window's coordinates.
QRect shownPart(const QWidget* w, QRect r)
{
    r &= w->rect();
    for (const QWidget* c = w; !c->isWindow(); c = c->parentWidget())
        r = r.translated(c->pos()) & c->parentWidget()->rect();
    return r;
}

// Whether the window shows the rectangle whole now, but for a pixel or two under a frame.
bool showsWhole(const QWidget* w, const QRect& r)
{
    const QRect seen = shownPart(w, r);
    return seen.width() >= r.width() - 2 && seen.height() >= r.height() - 2;
}

class SmallScreen : public programtest::ProgramFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(kSmallScreen);
        ProgramFixture::SetUp();
        // The main window as large as the screen.
        frame()->setGeometry(screen());
        settle();
    }

    static QRect screen() { return QGuiApplication::primaryScreen()->availableGeometry(); }

    // The window fits the screen with its frame, and the mouse reaches each control it shows.
    // Without a window manager a window stands where Qt first put it: only its size is judged.
    void judge(QWidget* window, const QString& where)
    {
        settleLayouts();
        ++judged[nameOf(window)];
        const QRect s = screen();
        const QSize frame = window->frameGeometry().size();
        if (frame.width() > s.width() || frame.height() > s.height())
            faults << QStringLiteral("%1: %2 is %3×%4 with its frame on a screen of %5×%6")
                          .arg(where, nameOf(window))
                          .arg(frame.width())
                          .arg(frame.height())
                          .arg(s.width())
                          .arg(s.height());
        for (QWidget* w : window->findChildren<QWidget*>()) {
            if (!w->isVisible() || w->window() != window || !quoraltest::isUserControl(w))
                continue;
            if (const QString why = outOfReach(w); !why.isEmpty())
                faults << QStringLiteral("%1: %2 %3 \"%4\" %5")
                              .arg(where, nameOf(window), nameOf(w), w->objectName(), why);
            // A button narrower than its text shows it cut.
            if (auto* b = qobject_cast<QPushButton*>(w); b && b->width() < b->sizeHint().width() - 2)
                faults << QStringLiteral("%1: %2 \"%3\" is %4 px wide for its %5 px text")
                              .arg(where, nameOf(window), b->text())
                              .arg(b->width())
                              .arg(b->sizeHint().width());
        }
    }

    // A page built or a list measured asks its way up one parent at a time: the layouts settle.
    static void settleLayouts()
    {
        for (int i = 0; i < 20; ++i) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            QCoreApplication::processEvents();
        }
    }

    // On each page of the window's tabbed sheets, the field farthest right (then highest) takes
    // the focus as Tab gives it and is scrolled into view: it shows whole with its label, and
    // every tab of the window's sheets and the buttons that close the window stay in view, so the
    // user changes page or closes without scrolling back first. The first page is drawn as
    // `shot` with its field focused.
    void judgeFocusFarOut(QWidget* window, const QString& shot)
    {
        QApplication::setActiveWindow(window);
        const QList<kit::PropertySheet*> sheets = window->findChildren<kit::PropertySheet*>();
        QList<QAbstractButton*> closing;
        for (QAbstractButton* b : window->findChildren<QAbstractButton*>())
            if (b->isVisible() && b->text().remove(u'&').startsWith(QLatin1String("Fechar")))
                closing << b;
        if (closing.isEmpty())
            faults << nameOf(window) + QStringLiteral(": no button closes it");
        for (kit::PropertySheet* sheet : sheets) {
            if (sheet->GetLook() != kit::PropertySheet::Tabs)
                continue;
            for (int i = 0; i < sheet->GetPageCount(); ++i) {
                sheet->SetActivePage(i);
                settleLayouts();
                QWidget* page = sheet->GetPage(i);
                QWidget* far = nullptr;
                QRect farRect;
                for (QWidget* w : page->findChildren<QWidget*>()) {
                    if (!w->isVisible() || !w->isEnabled() || !(w->focusPolicy() & Qt::TabFocus) || !quoraltest::isUserControl(w))
                        continue;
                    const QRect r(w->mapTo(page, QPoint(0, 0)), w->size());
                    if (!far || r.right() > farRect.right() || (r.right() == farRect.right() && r.top() < farRect.top())) {
                        far = w;
                        farRect = r;
                    }
                }
                if (!far)
                    continue;
                far->setFocus(Qt::TabFocusReason);
                settleLayouts();
                const QString where = QStringLiteral("%1, page %2, focus on %3 \"%4\"")
                                          .arg(nameOf(window))
                                          .arg(i + 1)
                                          .arg(nameOf(far), far->objectName());
                if (!far->hasFocus())
                    faults << where + QStringLiteral(": the field does not take the focus");
                // The field with its label where both fit the view that scrolls them; else the
                // label and the start of the field.
                QLabel* label = nullptr;
                for (QLabel* l : window->findChildren<QLabel*>())
                    if (l->isVisible() && l->buddy() && (l->buddy() == far || l->buddy()->isAncestorOf(far)))
                        label = l;
                QSize view = window->size();
                for (QWidget* p = far->parentWidget(); p != window; p = p->parentWidget())
                    if (auto* area = qobject_cast<QAbstractScrollArea*>(p)) {
                        view = area->viewport()->size();
                        break;
                    }
                QRect named(far->mapTo(window, QPoint(0, 0)), far->size());
                if (label)
                    named |= QRect(label->mapTo(window, QPoint(0, 0)), label->size());
                const bool together = named.width() <= view.width() && named.height() <= view.height();
                if (!showsWhole(far, together ? far->rect() : QRect(0, 0, std::min(far->width(), 40), std::min(far->height(), view.height()))))
                    faults << where + QStringLiteral(": the field is not in view");
                if (label && !showsWhole(label, label->rect()))
                    faults << where + QStringLiteral(": its label \"%1\" is cut").arg(label->text().remove(u'&'));
                for (kit::PropertySheet* s : sheets) {
                    QTabBar* bar = s->GetTabBar();
                    if (s->GetLook() != kit::PropertySheet::Tabs || !bar->isVisible())
                        continue;
                    for (int t = 0; t < bar->count(); ++t)
                        if (!showsWhole(bar, bar->tabRect(t)))
                            faults << where + QStringLiteral(": the tab \"%1\" is out of view").arg(bar->tabText(t).remove(u'&'));
                }
                for (QAbstractButton* b : closing)
                    if (!showsWhole(b, b->rect()))
                        faults << where + QStringLiteral(": \"%1\" is out of view").arg(b->text().remove(u'&'));
                if (i == 0 && !shot.isEmpty())
                    quoraltest::screenshot(window, shot);
            }
        }
    }

    // Every page of each sheet the window holds, shown in turn and judged.
    void judgePages(QWidget* window, const QString& shot = {})
    {
        judge(window, nameOf(window));
        for (kit::PropertySheet* sheet : window->findChildren<kit::PropertySheet*>()) {
            if (sheet->GetLook() == kit::PropertySheet::Wizard)
                continue;
            for (int i = 0; i < sheet->GetPageCount(); ++i) {
                sheet->SetActivePage(i);
                judge(window, QStringLiteral("%1, page %2").arg(nameOf(window)).arg(i + 1));
                if (!shot.isEmpty())
                    quoraltest::screenshot(window, QStringLiteral("%1_tab%2").arg(shot).arg(i + 1));
            }
        }
        for (QTabWidget* tabs : window->findChildren<QTabWidget*>())
            for (int i = 0; i < tabs->count(); ++i)
                if (tabs->isTabEnabled(i)) {
                    tabs->setCurrentIndex(i);
                    judge(window, QStringLiteral("%1, tab %2").arg(nameOf(window), tabs->tabText(i)));
                }
    }

    // The modal window Qt runs inside `open` (a dialog it opens by itself), judged page by page
    // and closed.
    void judgeModalOpenedBy(const std::function<void()>& open, const QString& what)
    {
        bool seen = false;
        QTimer::singleShot(0, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            auto* dialog = qobject_cast<QDialog*>(modal);
            if (!dialog || !dialog->isVisible())
                return;
            seen = true;
            judgePages(dialog);
            quoraltest::screenshot(dialog, QStringLiteral("tela_pequena_") + QString::fromLatin1(dialog->metaObject()->className()));
            dialog->reject();
        });
        open();
        settle();
        EXPECT_TRUE(seen) << what.toStdString() << " did not open its dialog";
    }

    QStringList faults;
    std::map<QString, int> judged;
};

} // namespace

// The record forms of the ten types, as the list's "Editar" opens them on a new record, every
// page shown; the valuation-report form from the first form's event page. On each, a field far
// out on every page, focused, leaves the page tabs and the closing buttons in view.
TEST_F(SmallScreen, EveryRecordFormAndTheValuationReportFormFit)
{
    ASSERT_EQ(screen().size(), QSize(819, 614)) << "QT_QPA_PLATFORM=" << qgetenv("QT_QPA_PLATFORM").constData();
    bool laudo = false;
    onDialog = [&](QDialog* d) {
        if (d->inherits("forms::CRecordForm")) {
            const QString shot = QStringLiteral("tela_pequena_") + QString::fromLatin1(d->metaObject()->className());
            judgePages(d, shot);
            judgeFocusFarOut(d, shot + QStringLiteral("_campo"));
            auto* editarLaudo = d->findChild<QPushButton*>(QStringLiteral("3204"));
            EXPECT_NE(editarLaudo, nullptr);
            if (editarLaudo && !laudo) {
                laudo = true;
                for (kit::PropertySheet* sheet : d->findChildren<kit::PropertySheet*>())
                    for (int i = 0; i < sheet->GetPageCount(); ++i)
                        if (sheet->GetPage(i)->isAncestorOf(editarLaudo))
                            sheet->SetActivePage(i);
                settle();
                EXPECT_EQ(outOfReach(editarLaudo), QString());
                editarLaudo->click();
            }
        } else {
            judgePages(d, QStringLiteral("tela_pequena_laudo"));
            judgeFocusFarOut(d, QStringLiteral("tela_pequena_laudo_campo"));
        }
    };
    const auto abrir = shell::windows().Find(shell::AbrirFormularioImovel);
    ASSERT_TRUE(abrir);
    for (int tipo = 1; tipo <= 10; ++tipo) {
        int id = 0;
        abrir(tipo, app->m_strDBPath, app->m_strFotosPath, &id, 0);
        settle();
    }
    EXPECT_TRUE(laudo);
    EXPECT_EQ(judged.size(), 11u) << "ten record forms and the valuation-report form";
    EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
}

// The print dialog, with its options open, and the printer's properties from it; the list's page
// set-up; the file dialog.
TEST_F(SmallScreen, TheDialogsQtOpensFit)
{
    ASSERT_EQ(screen().size(), QSize(819, 614)) << "QT_QPA_PLATFORM=" << qgetenv("QT_QPA_PLATFORM").constData();
    bool printed = false;
    onDialog = [&](QDialog* d) {
        auto* print = qobject_cast<QPrintDialog*>(d);
        if (!print) {
            judgePages(d);
            return;
        }
        printed = true;
        judge(d, QStringLiteral("Imprimir"));
        // "Opções >>" opens the lower half.
        QPushButton* options = nullptr;
        for (QDialogButtonBox* box : d->findChildren<QDialogButtonBox*>())
            for (QAbstractButton* b : box->buttons())
                if (box->buttonRole(b) == QDialogButtonBox::ResetRole)
                    options = qobject_cast<QPushButton*>(b);
        ASSERT_NE(options, nullptr);
        QTest::mouseClick(options, Qt::LeftButton);
        settle();
        judgePages(d);
        quoraltest::screenshot(d, QStringLiteral("tela_pequena_imprimir_opcoes"));
        auto* properties = d->findChild<QPushButton*>(QStringLiteral("properties"));
        ASSERT_NE(properties, nullptr);
        ASSERT_TRUE(properties->isEnabled());
        judgeModalOpenedBy([&] { QTest::mouseClick(properties, Qt::LeftButton); }, QStringLiteral("\"Propriedades\""));
    };
    // The houses listed, their list printed.
    click(dbid::ID_TABELA_BASE + 2);
    CQuoralDoc* doc = database();
    ASSERT_NE(doc, nullptr);
    doc->GetChildFrame()->SetActiveView(doc->GetReportView());
    click(fw::ID_FILE_PRINT);
    EXPECT_TRUE(printed);
    click(fw::ID_FILE_PAGE_SETUP);
    click(fw::ID_FILE_OPEN);
    for (const char* kind : {"QPrintDialog", "QPrintPropertiesDialog", "PageSetupDialog", "QFileDialog"}) {
        bool found = false;
        for (const auto& [name, count] : judged)
            found = found || name.contains(QLatin1String(kind));
        EXPECT_TRUE(found) << kind;
    }
    EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
}

// The program's own dialogs as their commands open them: the survey, the new-model wizard (its
// first page), "Sobre".
TEST_F(SmallScreen, TheProgramsDialogsFit)
{
    ASSERT_EQ(screen().size(), QSize(819, 614)) << "QT_QPA_PLATFORM=" << qgetenv("QT_QPA_PLATFORM").constData();
    onDialog = [&](QDialog* d) {
        judgePages(d);
        quoraltest::screenshot(d, QStringLiteral("tela_pequena_") + QString::fromLatin1(d->metaObject()->className()));
        d->reject();
    };
    const auto pesquisa = shell::windows().Find(shell::ConectWeb);
    ASSERT_TRUE(pesquisa);
    pesquisa();
    settle();
    click(ribbon::ID_NOVO_MODELO);
    click(fw::ID_APP_ABOUT);
    onDialog = nullptr;
    EXPECT_GE(judged.size(), 3u);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
}
