// Every date field of the program's windows takes a whole typed date. The windows are opened as
// the user opens them: the record forms of the ten property types, the valuation-report form
// from the event page's button, the survey dialog, the new-model wizard, and the panes of the
// database and worksheet windows. Their date fields are found by type, every page shown first,
// and a date edit of any other kind fails the test, so a field added later is not missed.

#include "ProgramFixture.h"

#include "QuoralApp.h"
#include "RibbonLayout.h"
#include "ShellWindows.h"

#include "framework/ChildFrame.h"
#include "framework/DocTemplate.h"
#include "support/DateTyping.h"
#include "support/Screenshot.h"
#include "widgets/DateEdit.h"
#include "widgets/DockingPane.h"
#include "widgets/PropertyGrid.h"
#include "widgets/PropertyGridItem.h"
#include "widgets/PropertyPage.h"
#include "widgets/PropertySheet.h"
#include "support/Prazo.h"

#include <QDateTimeEdit>
#include <QMdiSubWindow>
#include <QProcess>
#include <QPushButton>
#include <QTreeView>

#include <cstdio>
#include <map>

namespace {

class DateFields : public programtest::ProgramFixture {
protected:
    // The date edits of a window that are not the program's date field.
    static QStringList foreignDateEdits(const QWidget* window)
    {
        QStringList out;
        for (const QDateTimeEdit* e : window->findChildren<QDateTimeEdit*>())
            out << QStringLiteral("%1 (%2)").arg(e->objectName(), QString::fromLatin1(e->metaObject()->className()));
        return out;
    }

    // Shows the page of a sheet that holds the widget.
    static void showPageOf(QWidget* w)
    {
        for (QWidget* p = w; p; p = p->parentWidget())
            if (auto* page = qobject_cast<kit::PropertyPage*>(p))
                for (kit::PropertySheet* sheet : p->window()->findChildren<kit::PropertySheet*>())
                    if (sheet->GetPageIndex(page) >= 0)
                        sheet->SetActivePage(page);
    }

    // Builds every page of the window's sheets (a wizard shows its steps in order, so only the
    // one open), then types into each date field on its page.
    void coverWindow(QWidget* window, const QString& name)
    {
        for (kit::PropertySheet* sheet : window->findChildren<kit::PropertySheet*>())
            if (sheet->GetLook() != kit::PropertySheet::Wizard)
                for (int i = 0; i < sheet->GetPageCount(); ++i)
                    sheet->SetActivePage(i);
        EXPECT_EQ(foreignDateEdits(window), QStringList()) << name.toStdString();
        const QList<kit::DateEdit*> fields = window->findChildren<kit::DateEdit*>();
        fieldsOf[name] += int(fields.size());
        for (kit::DateEdit* edit : fields) {
            showPageOf(edit);
            EXPECT_TRUE(edit->isVisible() && edit->isEnabled()) << name.toStdString() << " " << edit->objectName().toStdString();
            datetyping::typeEveryDate(
                datetyping::fieldTarget(name.toStdString() + " / " + edit->objectName().toStdString(), edit), boxes,
                counts);
        }
    }

    // Opens each item's editor: a date item is typed into like a field; no item edits a date
    // with another kind of edit.
    void coverGrid(kit::PropertyGrid* grid, const QString& name)
    {
        grid->ExpandAll();
        std::vector<PropertyGridItemPtr> items;
        for (int c = 0; c < grid->GetCategoryCount(); ++c)
            collect(grid->GetCategory(c), items);
        for (kit::PropertyGridItem* item : items) {
            if (!item->IsEditable())
                continue;
            QApplication::setActiveWindow(grid->window());
            item->StartEdit();
            settle();
            QWidget* editor = QApplication::focusWidget();
            EXPECT_FALSE(qobject_cast<QDateTimeEdit*>(editor)) << name.toStdString() << " " << item->GetCaption().toStdString();
            const bool date = qobject_cast<kit::DateEdit*>(editor) != nullptr;
            if (editor && grid->isAncestorOf(editor))
                QTest::keyClick(editor, Qt::Key_Escape);
            settle();
            if (!date)
                continue;
            ++fieldsOf[name];
            auto* dateItem = dynamic_cast<kit::PropertyGridItemDate*>(item);
            ASSERT_NE(dateItem, nullptr) << item->GetCaption().toStdString();
            const datetyping::Target target{
                name.toStdString() + " / " + item->GetCaption().toStdString(),
                [grid, dateItem](const QDateTime& held) {
                    dateItem->SetDateTime(held);
                    QApplication::setActiveWindow(grid->window());
                    dateItem->StartEdit();
                    return qobject_cast<kit::DateEdit*>(QApplication::focusWidget());
                },
                [](kit::DateEdit* e) { QTest::keyClick(e, Qt::Key_Return); },
                [dateItem] { return dateItem->GetDateTime(); }};
            datetyping::typeEveryDate(target, boxes, counts);
        }
    }

    using PropertyGridItemPtr = kit::PropertyGridItem*;
    static void collect(kit::PropertyGridItem* item, std::vector<PropertyGridItemPtr>& out)
    {
        for (int i = 0; i < item->GetChildCount(); ++i) {
            out.push_back(item->GetChild(i));
            collect(item->GetChild(i), out);
        }
    }

    // The grids of a window's panes, each pane brought to the front first.
    void coverPanes(QWidget* window, const QString& name)
    {
        EXPECT_EQ(foreignDateEdits(window), QStringList()) << name.toStdString();
        for (kit::DockingPane* pane : window->findChildren<kit::DockingPane*>()) {
            auto* grid = qobject_cast<kit::PropertyGrid*>(pane->GetChild());
            if (!grid)
                continue;
            pane->Select();
            settle();
            coverGrid(grid, name + QStringLiteral(" / ") + pane->windowTitle());
        }
    }

    // Every dialog that opens is covered; the event page's button opens the valuation-report
    // form (once is enough).
    void coverEveryDialog()
    {
        onDialog = [this](QDialog* dialog) {
            // A window without a title of its own (the wizard) by its class.
            const QString title = dialog->windowTitle();
            const QString name = title.isEmpty() || title == QCoreApplication::applicationName()
                                     ? QString::fromLatin1(dialog->metaObject()->className())
                                     : title;
            coverWindow(dialog, name);
            auto* editarLaudo = dialog->findChild<QPushButton*>(QStringLiteral("3204"));
            if (editarLaudo && !laudo) {
                laudo = true;
                showPageOf(editarLaudo);
                quoraltest::screenshot(dialog, QStringLiteral("program_record_form_event_dates"));
                EXPECT_TRUE(editarLaudo->isEnabled());
                editarLaudo->click();
            }
        };
    }

    // The record forms, as the list's "Editar" opens them, on a new record of each type.
    void openForms(int from, int to)
    {
        const auto abrir = shell::windows().Find(shell::AbrirFormularioImovel);
        ASSERT_TRUE(abrir);
        ASSERT_FALSE(app->m_strDBPath.isEmpty());
        for (int tipo = from; tipo <= to; ++tipo) {
            int id = 0;
            abrir(tipo, app->m_strDBPath, app->m_strFotosPath, &id, 0);
            settle();
        }
    }

    // Each window known to hold dates was reached and its dates found.
    void expectCovered(const QStringList& windows)
    {
        for (const QString& window : windows)
            EXPECT_GT(fieldsOf[window], 0) << window.toStdString();
        std::printf("[ dates ] %d date fields in %zu windows and panes, %d inputs\n", counts.controls, fieldsOf.size(),
                    counts.inputs);
        for (const auto& [name, fields] : fieldsOf)
            std::printf("[ dates ]   %s: %d\n", name.toLocal8Bit().constData(), fields);
    }

    datetyping::Counts counts;
    std::map<QString, int> fieldsOf;
    bool laudo = false; // the valuation-report form was opened
};

} // namespace

// The record forms of the first five types, and the valuation-report form from the event page.
TEST_F(DateFields, RecordFormsOfTheFirstFiveTypesAndTheValuationReport)
{
    coverEveryDialog();
    openForms(1, 5);
    EXPECT_TRUE(laudo);
    expectCovered({QStringLiteral("Apartamentos"), QStringLiteral("Casas"), QStringLiteral("Lotes"),
                   QStringLiteral("Lojas"), QStringLiteral("Salas / Andar Corrido"), QStringLiteral("Laudo de Avaliação")});
}

TEST_F(DateFields, RecordFormsOfTheOtherFiveTypes)
{
    laudo = true; // by the test of the first five
    coverEveryDialog();
    openForms(6, 10);
    expectCovered({QStringLiteral("Glebas"), QStringLiteral("Imóveis / Propriedades Rurais"), QStringLiteral("Garagens"),
                   QStringLiteral("Armazéns / Galpões"), QStringLiteral("Casas antigas / Sítios Históricos")});
}

// The survey dialog, the new-model wizard, and the panes of the database and worksheet windows.
TEST_F(DateFields, DialogsAndPanes)
{
    coverEveryDialog();
    // The survey dialog as its command opens it, the wizard from its button.
    const auto pesquisa = shell::windows().Find(shell::ConectWeb);
    ASSERT_TRUE(pesquisa);
    pesquisa();
    settle();
    click(ribbon::ID_NOVO_MODELO);
    onDialog = nullptr;

    // The database window's panes: the filter's dates and the model export's.
    fw::ChildFrame* banco = frame()->MDIGetActive();
    ASSERT_NE(banco, nullptr);
    coverPanes(banco, QStringLiteral("Banco de dados"));
    for (kit::DockingPane* pane : banco->findChildren<kit::DockingPane*>())
        if (auto* filtro = qobject_cast<kit::PropertyGrid*>(pane->GetChild());
            filtro && filtro->FindItem(QStringLiteral("Data de:"))) {
            pane->Select();
            filtro->FindItem(QStringLiteral("Data de:"))->StartEdit();
            settle();
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("15/03/20"));
            quoraltest::screenshot(frame(), QStringLiteral("program_filter_pane_dates"), QSize(1366, 768));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        }

    // The worksheet window's pane.
    const QString livro = path(QStringLiteral("amostra.xlsx"));
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral(QUORAL_FIXTURES_DIR "/spreadsheet/make_fixtures.py"), QStringLiteral("amostra"), livro});
    ASSERT_TRUE(python.waitForFinished(quoraltest::limiteMs(15000)));
    ASSERT_TRUE(app->OpenDocumentFile(livro));
    settle();
    coverPanes(frame()->MDIGetActive(), QStringLiteral("Planilha"));

    expectCovered({QStringLiteral("Quoral Web"), QStringLiteral("CPropModelSheet"),
                   QStringLiteral("Banco de dados / Consulta Tabela de dados"),
                   QStringLiteral("Banco de dados / Exportar Dados"), QStringLiteral("Planilha / Planilha do Excel")});
}
