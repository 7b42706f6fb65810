// Every date field of the program's windows takes a whole typed date. The windows are opened as
// the user opens them: the record forms of the ten property types, the valuation-report form
// from the event page's button, the survey dialog, the new-model wizard, and the panes of the
// database and worksheet windows. Their date fields are found by type, every page shown first,
// and a date edit of any other kind fails the test, so a field added later is not missed. Each
// window is a test of its own: every date typed in every style over a form's fields is a long walk.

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
    // one open).
    static void buildEveryPage(QWidget* window)
    {
        for (kit::PropertySheet* sheet : window->findChildren<kit::PropertySheet*>())
            if (sheet->GetLook() != kit::PropertySheet::Wizard)
                for (int i = 0; i < sheet->GetPageCount(); ++i)
                    sheet->SetActivePage(i);
    }

    // Builds every page of the window, then types into each date field on its page.
    void coverWindow(QWidget* window, const QString& name)
    {
        buildEveryPage(window);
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

    // The grids of a window's panes, each pane brought to the front first; the pane titled
    // `only` alone when one is given.
    void coverPanes(QWidget* window, const QString& name, const QString& only = QString())
    {
        EXPECT_EQ(foreignDateEdits(window), QStringList()) << name.toStdString();
        for (kit::DockingPane* pane : window->findChildren<kit::DockingPane*>()) {
            auto* grid = qobject_cast<kit::PropertyGrid*>(pane->GetChild());
            if (!grid || (!only.isEmpty() && pane->windowTitle() != only))
                continue;
            pane->Select();
            settle();
            coverGrid(grid, name + QStringLiteral(" / ") + pane->windowTitle());
        }
    }

    // Every dialog that opens is covered; the valuation-report form is left to its own test.
    void coverEveryDialog()
    {
        onDialog = [this](QDialog* dialog) { coverWindow(dialog, nameOf(dialog)); };
    }

    // A window without a title of its own (the wizard) by its class.
    static QString nameOf(const QDialog* dialog)
    {
        const QString title = dialog->windowTitle();
        return title.isEmpty() || title == QCoreApplication::applicationName()
                   ? QString::fromLatin1(dialog->metaObject()->className())
                   : title;
    }

    // The record form of a type, as the list's "Editar" opens it, on a new record.
    void openForm(int tipo)
    {
        const auto abrir = shell::windows().Find(shell::AbrirFormularioImovel);
        ASSERT_TRUE(abrir);
        ASSERT_FALSE(app->m_strDBPath.isEmpty());
        int id = 0;
        abrir(tipo, app->m_strDBPath, app->m_strFotosPath, &id, 0);
        settle();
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
};

// A record form: its type, and its title, which names its dates.
struct Formulario {
    int tipo;
    const char* titulo;
    const char* nome; // the test's name
};

const Formulario kFormularios[] = {
    {1, "Apartamentos", "Apartamentos"},
    {2, "Casas", "Casas"},
    {3, "Lotes", "Lotes"},
    {4, "Lojas", "Lojas"},
    {5, "Salas / Andar Corrido", "SalasAndarCorrido"},
    {6, "Glebas", "Glebas"},
    {7, "Imóveis / Propriedades Rurais", "ImoveisPropriedadesRurais"},
    {8, "Garagens", "Garagens"},
    {9, "Armazéns / Galpões", "ArmazensGalpoes"},
    {10, "Casas antigas / Sítios Históricos", "CasasAntigasSitiosHistoricos"},
};

void PrintTo(const Formulario& f, std::ostream* os)
{
    *os << f.nome;
}

class RecordFormDates : public DateFields, public ::testing::WithParamInterface<Formulario> {};

} // namespace

// The record form of each property type, each in a test of its own.
TEST_P(RecordFormDates, EveryDateFieldTakesAWholeTypedDate)
{
    coverEveryDialog();
    openForm(GetParam().tipo);
    expectCovered({QString::fromUtf8(GetParam().titulo)});
}

INSTANTIATE_TEST_SUITE_P(DateFields, RecordFormDates, ::testing::ValuesIn(kFormularios),
                         [](const ::testing::TestParamInfo<Formulario>& info) { return std::string(info.param.nome); });

// The valuation-report form, from the event page's button of a record form.
TEST_F(DateFields, ValuationReport)
{
    bool laudo = false;
    onDialog = [&](QDialog* dialog) {
        buildEveryPage(dialog);
        auto* editarLaudo = dialog->findChild<QPushButton*>(QStringLiteral("3204"));
        if (!editarLaudo) {
            coverWindow(dialog, nameOf(dialog));
            return;
        }
        if (laudo)
            return;
        laudo = true;
        showPageOf(editarLaudo);
        quoraltest::screenshot(dialog, QStringLiteral("program_record_form_event_dates"));
        EXPECT_TRUE(editarLaudo->isEnabled());
        editarLaudo->click();
    };
    openForm(1);
    EXPECT_TRUE(laudo);
    expectCovered({QStringLiteral("Laudo de Avaliação")});
}

// The survey dialog, as its command opens it.
TEST_F(DateFields, SurveyDialog)
{
    coverEveryDialog();
    const auto pesquisa = shell::windows().Find(shell::ConectWeb);
    ASSERT_TRUE(pesquisa);
    pesquisa();
    settle();
    expectCovered({QStringLiteral("Quoral Web")});
}

// The new-model wizard, from its button.
TEST_F(DateFields, NewModelWizard)
{
    coverEveryDialog();
    click(ribbon::ID_NOVO_MODELO);
    expectCovered({QStringLiteral("CPropModelSheet")});
}

// The database window's panes, each in a test of its own: the filter's dates, the model export's,
// and the record's information, which holds none. A pane of the window that these do not name
// fails the test, so it is not missed.
struct Painel {
    const char* titulo;
    const char* nome; // the test's name
    bool datas;       // the pane holds dates
};

void PrintTo(const Painel& p, std::ostream* os)
{
    *os << p.nome;
}

const Painel kPaineis[] = {
    {"Consulta Tabela de dados", "ConsultaTabelaDeDados", true},
    {"Exportar Dados", "ExportarDados", true},
    {"Informações sobre o Imóvel", "InformacoesSobreOImovel", false},
};

class DatabasePaneDates : public DateFields, public ::testing::WithParamInterface<Painel> {};

TEST_P(DatabasePaneDates, EveryDateFieldTakesAWholeTypedDate)
{
    fw::ChildFrame* banco = frame()->MDIGetActive();
    ASSERT_NE(banco, nullptr);
    QStringList grades, nomeadas;
    for (kit::DockingPane* pane : banco->findChildren<kit::DockingPane*>())
        if (qobject_cast<kit::PropertyGrid*>(pane->GetChild()))
            grades << pane->windowTitle();
    for (const Painel& p : kPaineis)
        nomeadas << QString::fromUtf8(p.titulo);
    grades.sort();
    nomeadas.sort();
    EXPECT_EQ(grades, nomeadas);
    const QString painel = QString::fromUtf8(GetParam().titulo);
    coverPanes(banco, QStringLiteral("Banco de dados"), painel);
    for (kit::DockingPane* pane : banco->findChildren<kit::DockingPane*>())
        if (auto* filtro = qobject_cast<kit::PropertyGrid*>(pane->GetChild());
            filtro && pane->windowTitle() == painel && filtro->FindItem(QStringLiteral("Data de:"))) {
            pane->Select();
            filtro->FindItem(QStringLiteral("Data de:"))->StartEdit();
            settle();
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("15/03/20"));
            quoraltest::screenshot(frame(), QStringLiteral("program_filter_pane_dates"), QSize(1366, 768));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        }
    expectCovered(GetParam().datas ? QStringList{QStringLiteral("Banco de dados / ") + painel} : QStringList());
}

INSTANTIATE_TEST_SUITE_P(DateFields, DatabasePaneDates, ::testing::ValuesIn(kPaineis),
                         [](const ::testing::TestParamInfo<Painel>& info) { return std::string(info.param.nome); });

// The worksheet window's pane.
TEST_F(DateFields, WorksheetPane)
{
    const QString livro = path(QStringLiteral("amostra.xlsx"));
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral(QUORAL_FIXTURES_DIR "/spreadsheet/make_fixtures.py"), QStringLiteral("amostra"), livro});
    ASSERT_TRUE(python.waitForFinished(quoraltest::limiteMs(15000)));
    ASSERT_TRUE(app->OpenDocumentFile(livro));
    settle();
    coverPanes(frame()->MDIGetActive(), QStringLiteral("Planilha"));
    expectCovered({QStringLiteral("Planilha / Planilha do Excel")});
}
