// The valuation-report form opened from a record form's event page: what it stores reaches the
// database through the record form's save.

#include "forms/FormsFixture.h"

#include "reports/form/FrmUP.h"

#include "app/ShellWindows.h"
#include "framework/Dialog.h"

#include <QPushButton>
#include <QTabBar>
#include <QTest>

using namespace formstest;

class FrmUPRecordSave : public FormsTest {
protected:
    void TearDown() override
    {
        shell::windows().Unregister(shell::EditarLaudo);
        FormsTest::TearDown();
    }
};

// NULL numbers of the report row: the ones edited in the form are written, the ones left alone
// stay NULL.
TEST_F(FrmUPRecordSave, ANullNumberEditedReachesTheDatabase)
{
    RegisterLaudoForm();
    const qint32 id = addApartment(1);
    const QVariant laudoId = value(QStringLiteral("SELECT Id_Laudo FROM TAB_Apartamentos WHERE Id = ?"), {id});
    conn.execute(QStringLiteral("UPDATE TabAux_Laudo_Avaliacao SET Sequencial = NULL, Area_Terreno = NULL, "
                                "Fracao_Ideal = NULL, Produto = NULL WHERE Id = ?"),
                 {laudoId});
    open(id);
    QPushButton* editar = nullptr;
    for (int i = 0; i < form->sheet()->GetPageCount() && !editar; ++i) {
        tab(i);
        editar = form->findChild<QPushButton*>(QStringLiteral("3204"));
    }
    ASSERT_TRUE(editar);
    EXPECT_TRUE(editar->isEnabled());

    fw::ModalDialogHook hook([&](QDialog* d) {
        auto* f = qobject_cast<CFrmUP*>(d);
        ASSERT_TRUE(f);
        auto retype = [](QWidget* w, const QString& text) {
            auto* e = qobject_cast<QLineEdit*>(w);
            ASSERT_TRUE(e);
            e->setFocus();
            e->selectAll();
            typeText(e, text);
        };
        retype(f->page(0)->control(4476), QStringLiteral("12"));
        // The second page, reached as the user reaches it: by its tab, shown in the window.
        QTabBar* bar = f->sheet()->GetTabBar();
        ASSERT_TRUE(bar->isVisible() && bar->height() > 0) << "no tab strip";
        ASSERT_TRUE(bar->rect().contains(bar->tabRect(1)));
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
        ASSERT_EQ(f->sheet()->GetActiveIndex(), 1);
        retype(f->page(1)->control(4352), QStringLiteral("7,5"));
        // Every page has its tab in view, and a click on it shows the page.
        ASSERT_EQ(bar->count(), 7);
        for (int i = bar->count() - 1; i >= 0; --i) {
            ASSERT_TRUE(bar->rect().contains(bar->tabRect(i))) << i;
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(i).center());
            EXPECT_EQ(f->sheet()->GetActiveIndex(), i);
            EXPECT_TRUE(f->sheet()->GetPage(i)->isVisible()) << i;
        }
        quoraltest::screenshot(f, QStringLiteral("laudo_form_abas"));
        qobject_cast<QPushButton*>(f->GetDlgItem(1))->click();
    });
    editar->click();
    ASSERT_EQ(hook.count(), 1);
    ASSERT_TRUE(form->OnSalvarRegistro());
    EXPECT_TRUE(boxes->calls().empty());

    const QString row = QStringLiteral("SELECT %1 FROM TabAux_Laudo_Avaliacao WHERE Id = ?");
    EXPECT_EQ(value(row.arg(QStringLiteral("Sequencial")), {laudoId}).toInt(), 12);
    EXPECT_DOUBLE_EQ(value(row.arg(QStringLiteral("Area_Terreno")), {laudoId}).toDouble(), 7.5);
    EXPECT_TRUE(value(row.arg(QStringLiteral("Fracao_Ideal")), {laudoId}).isNull());
    EXPECT_TRUE(value(row.arg(QStringLiteral("Produto")), {laudoId}).isNull());
}
