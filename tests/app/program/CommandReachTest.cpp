// Every command a window answers is one the user can reach, and every command a control shows
// enabled is answered where it is clicked. The whole program runs on the offscreen platform with
// one window of each kind open: the database window, a calculated model with its windows, a
// rich-text report and a worksheet. The handled ids come from each command target's own map;
// the issued ids from the controls: the ribbon with its popups, the system and options menus,
// tool bars, context menus as their builders make them, keys, task panels and the customise
// dialog's list.

#include "ProgramFixture.h"


#include "framework/ChildFrame.h"
#include "framework/Dialog.h"
#include "framework/DocTemplate.h"
#include "framework/View.h"
#include "model/MotorPlanilha.h"
#include "model/doc/VantroDoc.h"
#include "model/reports/TerDoc.h"
#include "reports/photos/ImageToolView.h"
#include "support/Screenshot.h"
#include "widgets/CommandBars.h"
#include "widgets/ContextMenu.h"
#include "widgets/PopupMenu.h"
#include "widgets/RibbonBar.h"
#include "widgets/TaskPanel.h"
#include "support/Prazo.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QProcess>

#include <algorithm>
#include <map>
#include <set>

namespace {

// Commands a handler answers that no control issues (first and last id), each for its reason.
struct Exempt {
    int first;
    int last;
    const char* reason;
};
const Exempt kWithoutControl[] = {
    {57667, 57667, "help finder: no help files ship, so no control offers help"},
    {57670, 57670, "help: no help files ship"},
    {57671, 57671, "default help: no help files ship"},
    {57669, 57669, "context help: the main frame's what's-this mode; no bar places it"},
    {287, 287, "tip of the day: shown at start-up when its setting asks for it"},
    {445, 446, "the theme galleries' item collections: their ids name collections, no control issues them"},
    {35001, 35001, "customise: the quick-access menu's \"Mais Comandos...\" opens the sheet through the bars"},
    {238, 238, "address tables: posted by the task panel's \"Tabela de Endereços\" item"},
    {241, 250, "property types: posted by the table tree and the task panel's items"},
    {345, 346, "database window panes (bar, table tree): kept in the settings; no bar places them"},
    {32521, 32522, "database export and import: the database window forwards its ribbon commands to them"},
    {34103, 34103, "model pane: the database document answers it as the model export"},
    {57602, 57602, "the database document's close: its window closes from the title bar"},
    {57608, 57608, "direct print of the record list and the photos: no bar places it"},
    {6063, 6063, "a no-op of the data editor, kept so that it shows enabled and does nothing"},
    {6205, 6205, "a no-op of the data editor, kept so that it shows enabled and does nothing"},
    {6220, 6220, "the correlations view's switch: its own button calls it directly"},
    {34044, 34044, "a no-op the model document keeps enabled"},
    {34045, 34045, "the projection form forwards it with the model commands; nothing else answers it"},
    {57632, 57632, "clear in the worksheet: answered, always disabled"},
    {57642, 57642, "select all in the worksheet: the grid's own key"},
    {646, 646, "the editor's jump command: no bar places it"},
    {677, 677, "an editor command without a caption: no bar places it"},
    {6025, 6025, "the highlight colours' gallery: registered with the bars, no ribbon control shows it"},
    {53610, 53744, "editor commands forwarded as 53000 + N: the ribbon places those it shows, the editor's keys run the rest"},
};

const Exempt* exemptionOf(int id)
{
    for (const Exempt& e : kWithoutControl)
        if (id >= e.first && id <= e.last)
            return &e;
    return nullptr;
}

// A target's own map, asked id by id without the route behind it.
struct OwnMap : fw::CommandTarget {
    static bool answers(fw::CommandTarget* t, fw::CommandId id)
    {
        return (t->*&OwnMap::handleOwn)(id, fw::CmdPhase::Probe, nullptr);
    }
};

class CommandReachTest : public programtest::ProgramFixture {
protected:
    // A workbook of three sheets made by the fixture script, opened in the worksheet window.
    fw::Document* openWorkbook()
    {
        const QString book = path(QStringLiteral("amostra.xlsx"));
        QProcess p;
        p.start(QStringLiteral("/usr/bin/python3"),
                {QStringLiteral(QUORAL_FIXTURES_DIR "/spreadsheet/make_fixtures.py"), QStringLiteral("amostra"), book});
        p.waitForFinished(quoraltest::limiteMs(15000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        fw::Document* doc = g_pXLSDocTemplate->OpenDocumentFile(book, false, true);
        settle();
        return doc;
    }

    fw::Document* openRichText()
    {
        fw::Document* doc = g_pTerDocTemplate->OpenDocumentFile(QString(), false, true);
        settle();
        return doc;
    }

    // The ids each live command target's own map answers, with the target's class for messages.
    std::map<int, QString> handledNow() const
    {
        std::map<int, QString> ids;
        auto add = [&ids](fw::CommandTarget* t, const char* kind) {
            for (int id = 1; id <= 0xFFFF; ++id)
                if (OwnMap::answers(t, id))
                    ids.emplace(id, QString::fromLatin1(kind));
        };
        add(app.get(), app->metaObject()->className());
        // A dialog's ids are its own buttons'.
        for (QWidget* w : QApplication::allWidgets())
            if (auto* t = dynamic_cast<fw::CommandTarget*>(w); t && !qobject_cast<fw::Dialog*>(w))
                add(t, w->metaObject()->className());
        for (fw::Document* d : app->documents())
            add(d, d->metaObject()->className());
        return ids;
    }

    // Every id a control issues now.
    std::set<int> issuedNow() const
    {
        std::set<int> ids;
        // A command's action carries its id as data or, in the property grid's tool bar, as its name.
        auto idOf = [](const QAction* a) {
            bool ok = false;
            const int id = a->data().toInt(&ok);
            if (ok)
                return id;
            const int named = a->objectName().toInt(&ok);
            return ok ? named : 0;
        };
        // Actions shown by a kit control, a menu, a tool bar, or held by a window for its keys.
        QList<QAction*> actions = app->findChildren<QAction*>();
        for (QWidget* w : QApplication::allWidgets())
            actions += w->actions() + w->findChildren<QAction*>(Qt::FindDirectChildrenOnly);
        for (QAction* a : actions)
            if (const int id = idOf(a); id > 0 && (!kit::controlWidgets(a).isEmpty() || !a->associatedObjects().isEmpty()))
                ids.insert(id);
        for (QWidget* w : QApplication::allWidgets()) {
            // The bars' own lists, the customise dialog's categories and the context menus as
            // their builder makes them.
            for (auto* bars : w->findChildren<kit::CommandBars*>(Qt::FindDirectChildrenOnly)) {
                for (int id : bars->commandIds())
                    ids.insert(id);
                for (const auto& category : bars->customizeCategories())
                    ids.insert(category.ids.begin(), category.ids.end());
                for (int menuId : bars->GetContextMenus()->ids()) {
                    std::unique_ptr<kit::PopupMenu> menu(bars->GetContextMenus()->createMenu(menuId));
                    if (menu)
                        for (int id : menu->commandIds())
                            ids.insert(id);
                }
            }
            if (auto* panel = qobject_cast<kit::TaskPanel*>(w))
                for (int g = 0; g < panel->GetGroupCount(); ++g) {
                    kit::TaskPanelGroup* group = panel->GetGroup(g);
                    ids.insert(group->GetID());
                    for (int i = 0; i < group->GetItemCount(); ++i)
                        ids.insert(group->GetItem(i)->GetID());
                }
            if (auto* photos = qobject_cast<CImageToolView*>(w)) {
                std::unique_ptr<QMenu> menu(photos->criarMenuContexto(nullptr));
                for (QAction* a : menu->actions())
                    if (const int id = idOf(a); id > 0)
                        ids.insert(id);
            }
        }
        return ids;
    }

    kit::RibbonBar* ribbon() const { return frame()->GetRibbonBar(); }
};

} // namespace

TEST_F(CommandReachTest, EveryHandledCommandHasAControl)
{
    std::map<int, QString> handled = handledNow();
    std::set<int> issued = issuedNow();
    auto walk = [&] {
        handled.merge(handledNow());
        issued.merge(issuedNow());
    };

    CVantroDoc* doc = openCalculated();
    ASSERT_NE(doc, nullptr);
    for (int window : {34092, 34093, 34046, 34211, 34210, 34213, 34204, 34214, 34063, 34090, 34219}) {
        click(window);
        walk();
    }
    ASSERT_NE(openRichText(), nullptr);
    walk();
    ASSERT_NE(openWorkbook(), nullptr);
    walk();

    QStringList missing;
    for (const auto& [id, who] : handled)
        if (!issued.count(id) && !exemptionOf(id))
            missing << QStringLiteral("%1 %2").arg(id).arg(who);
    EXPECT_TRUE(missing.isEmpty()) << missing.join(QStringLiteral("\n")).toStdString();
    // Each exception still covers a handler without a control; none is a stale entry.
    for (const Exempt& e : kWithoutControl) {
        bool used = false;
        for (int id = e.first; id <= e.last && !used; ++id)
            used = handled.count(id) && !issued.count(id);
        EXPECT_TRUE(used) << e.first << ": " << e.reason;
    }
}

// "Configuração da Página" sits in the print group beside "Imprimir"; in a rich-text report it
// opens the page set-up.
TEST_F(CommandReachTest, PageSetupIsReachedFromThePrintGroup)
{
    const std::vector<int> ids = ribbon()->commandIds();
    EXPECT_NE(std::find(ids.begin(), ids.end(), 57605), ids.end());
    ASSERT_NE(openRichText(), nullptr);
    QString titulo;
    fw::ModalDialogHook hook([&](QDialog* d) {
        titulo = d->windowTitle();
        quoraltest::screenshot(d, QStringLiteral("program_configuracao_pagina"));
        d->reject();
    });
    click(57605);
    EXPECT_EQ(hook.count(), 1);
    EXPECT_FALSE(titulo.isEmpty());
}

// In each kind of window, a command the ribbon shows enabled has a handler on the route from
// that window: an update handler never enables what nothing there would carry out.
TEST_F(CommandReachTest, EnabledRibbonCommandsAreAnsweredWhereTheyAreClicked)
{
    QStringList wrong;
    auto check = [&](const QString& window) {
        for (int id : ribbon()->commandIds())
            app->action(id); // a popup's id has no action until asked; the pass below sets it
        app->updateCommandUI();
        for (int id : ribbon()->commandIds())
            if (app->action(id)->isEnabled() && !app->commandRoot()->OnCmdMsg(id, fw::CmdPhase::Probe, nullptr))
                wrong << QStringLiteral("%1 in %2").arg(id).arg(window);
    };
    check(QStringLiteral("the database window"));
    CVantroDoc* doc = openCalculated();
    ASSERT_NE(doc, nullptr);
    doc->m_Modelo.RNA.RNACalculada = 1; // the network's commands enabled where they belong
    check(QStringLiteral("the model's list"));
    for (int window : {34092, 34093, 34046, 34211, 34210, 34213, 34204, 34214, 34063, 34090, 34219}) {
        click(window);
        check(QString::number(window));
    }
    ASSERT_NE(openRichText(), nullptr);
    check(QStringLiteral("a rich-text report"));
    ASSERT_NE(openWorkbook(), nullptr);
    check(QStringLiteral("a worksheet"));
    EXPECT_TRUE(wrong.isEmpty()) << wrong.join(QStringLiteral("\n")).toStdString();
}
