// What the valuation-report form changes in the record form's report row is an edit of the
// record: every move away from it asks before dropping it, and its texts stop at their columns.

#include "forms/FormsFixture.h"

#include "reports/form/FrmUP.h"

#include "app/ShellWindows.h"
#include "framework/Dialog.h"

#include <QPushButton>

using namespace formstest;

namespace {

class FrmUPUnsaved : public FormsTest {
protected:
    void SetUp() override
    {
        FormsTest::SetUp();
        RegisterLaudoForm();
    }
    void TearDown() override
    {
        shell::windows().Unregister(shell::EditarLaudo);
        FormsTest::TearDown();
    }
    // Runs the report form from the event page's button; `edit` acts on it, then it closes.
    void editarLaudo(const std::function<void(CFrmUP&)>& edit)
    {
        tab(1);
        auto* botao = form->findChild<QPushButton*>(QStringLiteral("3204"));
        ASSERT_TRUE(botao);
        fw::ModalDialogHook hook([&](QDialog* d) {
            auto* f = qobject_cast<CFrmUP*>(d);
            ASSERT_TRUE(f);
            edit(*f);
            if (f->isVisible())
                f->reject();
        });
        botao->click();
        ASSERT_EQ(hook.count(), 1);
    }
    static void retype(QWidget* w, const QString& text)
    {
        auto* e = qobject_cast<QLineEdit*>(w);
        ASSERT_TRUE(e);
        e->setFocus();
        e->selectAll();
        typeText(e, text);
    }
    QString solicitante(qint32 id)
    {
        return value(QStringLiteral("SELECT Solicitante FROM TabAux_Laudo_Avaliacao WHERE Id = (SELECT Id_Laudo FROM "
                                    "TAB_Apartamentos WHERE Id = ?)"),
                     {id})
            .toString();
    }
};

TEST_F(FrmUPUnsaved, ReportEditsAreNeverDroppedWithoutAsking)
{
    addThree();
    const UnsavedCase cases[] = {
        {"first", fw::IDYES, true, false, false},    {"first", fw::IDNO, false, false, true},
        {"last", fw::IDCANCEL, false, true, false},  {"new", fw::IDNO, false, false, false},
        {"duplicate", fw::IDCANCEL, false, true, true}, {"duplicate", fw::IDYES, true, false, false},
        {"close", fw::IDYES, true, false, true},     {"close", fw::IDNO, false, false, false},
        {"closebox", fw::IDNO, false, false, false}, {"closebox", fw::IDCANCEL, false, true, false},
    };
    for (const UnsavedCase& c : cases) {
        const std::string name = std::string(c.command) + " " + std::to_string(c.answer) + (c.esc ? " esc" : "");
        conn.execute(QStringLiteral("UPDATE TabAux_Laudo_Avaliacao SET Solicitante = 'Banco' WHERE Id = (SELECT Id_Laudo "
                                    "FROM TAB_Apartamentos WHERE Id = ?)"),
                     {m_ids[1]});
        open(m_ids[1]);
        boxes->clear();
        editarLaudo([&](CFrmUP& f) {
            retype(f.page(0)->control(4557), QStringLiteral("Banco Novo"));
            if (c.esc) {
                f.sheet()->SetActivePage(1);
                f.reject();
            } else {
                qobject_cast<QPushButton*>(f.GetDlgItem(1))->click();
            }
        });
        EXPECT_TRUE(boxes->calls().empty()) << name;
        EXPECT_TRUE(form->IsRecordChanged()) << name;
        boxes->answer(c.answer);
        const QString cmd = QLatin1String(c.command);
        if (cmd == QStringLiteral("duplicate") && c.answer != fw::IDCANCEL)
            boxes->answer(fw::IDNO); // no copy: the question about the edits is the one that matters
        command(cmd);
        ASSERT_FALSE(boxes->calls().empty()) << name;
        EXPECT_EQ(boxes->calls()[0].text, QStringLiteral("Deseja salvar as alterações do registro atual?")) << name;
        EXPECT_EQ(solicitante(m_ids[1]), c.saved ? QStringLiteral("Banco Novo") : QStringLiteral("Banco")) << name;
        if (c.stays) {
            EXPECT_FALSE(form->isHidden()) << name;
            EXPECT_EQ(shown(), QString::number(m_ids[1])) << name;
            EXPECT_TRUE(form->IsRecordChanged()) << name;
        }
    }
}

// Opening the form and closing it without a change is no edit; after a save the row is clean.
TEST_F(FrmUPUnsaved, AnUnchangedReportOrASavedOneAsksNothing)
{
    addThree();
    open(m_ids[0]);
    editarLaudo([](CFrmUP& f) { qobject_cast<QPushButton*>(f.GetDlgItem(1))->click(); });
    EXPECT_FALSE(form->IsRecordChanged());
    editarLaudo([](CFrmUP& f) { retype(f.page(0)->control(4557), QStringLiteral("Outro")); });
    EXPECT_FALSE(form->IsRecordChanged()); // Esc on the page edited: nothing written
    editarLaudo([](CFrmUP& f) {
        retype(f.page(0)->control(4557), QStringLiteral("Outro"));
        qobject_cast<QPushButton*>(f.GetDlgItem(1))->click();
    });
    EXPECT_TRUE(form->IsRecordChanged());
    form->OnProximoRegistro(); // saves first
    EXPECT_EQ(solicitante(m_ids[0]), QStringLiteral("Outro"));
    EXPECT_FALSE(form->IsRecordChanged());
    boxes->clear();
    form->OnFechar();
    EXPECT_TRUE(boxes->calls().empty());
}

// Every text of every page of the report form stops at its column; the record's save stores it.
TEST_F(FrmUPUnsaved, EveryReportTextStopsAtItsColumn)
{
    const qint32 id = addApartment(1);
    open(id);
    std::vector<Overfilled> shown;
    editarLaudo([&](CFrmUP& f) {
        for (int p = 0; p < f.pageCount(); ++p) {
            f.sheet()->SetActivePage(p);
            const std::vector<Overfilled> page = overfillTexts(*f.page(p));
            shown.insert(shown.end(), page.begin(), page.end());
        }
        qobject_cast<QPushButton*>(f.GetDlgItem(1))->click();
    });
    ASSERT_GT(shown.size(), 10u);
    ASSERT_TRUE(form->OnSalvarRegistro());
    const QVariantList row = rowOf(conn, QStringLiteral("TabAux_Laudo_Avaliacao"),
                                   value(QStringLiteral("SELECT Id_Laudo FROM TAB_Apartamentos WHERE Id = ?"), {id}).toLongLong());
    for (const Overfilled& t : shown)
        EXPECT_EQ(row.value(t.field->ordinal - 1).toString(), t.shown) << t.field->id;
}

} // namespace
