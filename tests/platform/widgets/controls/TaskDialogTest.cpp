// The task dialog, run modally as the program runs it, answered through the modal hook.
#include "ControlsFixture.h"

#include "framework/Dialog.h"
#include "framework/Ids.h"
#include "widgets/TaskDialog.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

using controlstest::ControlsTest;

namespace {

// Each test fills a dialog with setUp, installs a hook and only then calls DoModal, which does not
// return until the dialog is closed. The hook's function therefore plays the user on the open
// dialog and ends by closing it, and the choices are read from the dialog object afterwards.
class KitControlsTaskDialog : public ControlsTest {
protected:
    // The photo deletion's choice of position.
    static void setUp(kit::TaskDialog& dlg)
    {
        // This is a helper that the tests call themselves; gtest's own SetUp differs by its
        // capital letter and is not overridden here.
        dlg.SetWindowTitle(QStringLiteral("Selecione a opção desejada"));
        dlg.SetMainInstruction(QStringLiteral("Escolha uma das opções abaixo:"));
        dlg.SetMainIcon(kit::TaskDialog::Information);
        dlg.SetFooterIcon(kit::TaskDialog::Information);
        dlg.SetFooter(QStringLiteral("Você pode excluir a foto da pasta do Quoral ou apenas a referência a esta foto no "
                                     "banco de dados.\n\nEvite excluir fotos que podem ter sido compartilhadas."));
        // Ids run from 10000 to 10003 for positions 1 to 4, so 10002 is "Foto na posição 3". The
        // tests also find the radio buttons by these ids, written as object names.
        for (int i = 0; i < 4; ++i)
            dlg.AddRadioButton(QStringLiteral("Foto na posição %1").arg(i + 1), 10000 + i);
        dlg.SetVerificationText(QStringLiteral("Excluir a foto da pasta do Quoral"));
        dlg.SetCommonButtons(kit::TaskDialog::OkButton | kit::TaskDialog::CloseButton);
    }
};

TEST_F(KitControlsTaskDialog, AnswersTheButtonTheChosenRadioAndTheCheck)
{
    kit::TaskDialog dlg;
    setUp(dlg);
    QStringList seen;
    fw::ModalDialogHook hook([&seen](QDialog* d) {
        for (QLabel* l : d->findChildren<QLabel*>())
            if (!l->text().isEmpty())
                seen << l->text();
        // Controls are found by object name: a radio button by its id, the check box as
        // "verification", a push button by the number it answers.
        EXPECT_TRUE(d->findChild<QRadioButton*>(QStringLiteral("10000"))->isChecked()) << "the first starts chosen";
        EXPECT_FALSE(d->findChild<QCheckBox*>(QStringLiteral("verification"))->isChecked());
        d->findChild<QRadioButton*>(QStringLiteral("10002"))->click();
        d->findChild<QCheckBox*>(QStringLiteral("verification"))->click();
        // Pressed last, because it ends the dialog; the radio button and the check box must have
        // been clicked by then.
        d->findChild<QPushButton*>(QString::number(fw::IDOK))->click();
    });
    EXPECT_EQ(dlg.DoModal(), fw::IDOK);
    EXPECT_EQ(dlg.GetSelectedRadioButtonId(), 10002);
    EXPECT_TRUE(dlg.IsVerificationChecked());
    EXPECT_EQ(hook.count(), 1);
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Selecione a opção desejada"));
    EXPECT_TRUE(seen.contains(QStringLiteral("Escolha uma das opções abaixo:")));
    EXPECT_TRUE(std::any_of(seen.begin(), seen.end(),
                            [](const QString& t) { return t.startsWith(QStringLiteral("Você pode excluir")); }));
}

TEST_F(KitControlsTaskDialog, EscapeAndCloseAnswerClose)
{
    struct Case {
        unsigned buttons;
        bool escape;
        int expected;
    };
    // Escape answers IDCLOSE where a Close button is offered, the same as clicking it. With Cancel
    // it answers IDCANCEL, and so it does with only Yes and No, where no button carries that
    // answer.
    const Case cases[] = {
        {kit::TaskDialog::OkButton | kit::TaskDialog::CloseButton, true, kit::TaskDialog::IDCLOSE},
        {kit::TaskDialog::OkButton | kit::TaskDialog::CloseButton, false, kit::TaskDialog::IDCLOSE},
        {kit::TaskDialog::OkButton | kit::TaskDialog::CancelButton, true, fw::IDCANCEL},
        {kit::TaskDialog::YesButton | kit::TaskDialog::NoButton, true, fw::IDCANCEL},
    };
    for (const Case& c : cases) {
        kit::TaskDialog dlg;
        setUp(dlg);
        // Replaces the OK and Close pair given by setUp, so it has to come after it.
        dlg.SetCommonButtons(c.buttons);
        // The check box is unchecked by default, so starting from true shows that closing without
        // OK does not reset it.
        dlg.SetVerifyCheckState(true);
        fw::ModalDialogHook hook([&c](QDialog* d) {
            if (c.escape)
                QTest::keyClick(d, Qt::Key_Escape);
            else
                d->findChild<QPushButton*>(QString::number(kit::TaskDialog::IDCLOSE))->click();
        });
        EXPECT_EQ(dlg.DoModal(), c.expected);
        EXPECT_TRUE(dlg.IsVerificationChecked()) << "the check starts as set";
    }
}

TEST_F(KitControlsTaskDialog, EnterTakesTheDefaultButtonAndArrowsMoveTheChoice)
{
    kit::TaskDialog dlg;
    setUp(dlg);
    dlg.SetDefaultRadioButton(10001);
    fw::ModalDialogHook hook([](QDialog* d) {
        auto* second = d->findChild<QRadioButton*>(QStringLiteral("10001"));
        EXPECT_TRUE(second->isChecked());
        // QApplication::focusWidget, read below, needs an active window, so activation is
        // processed before the focus is set.
        d->activateWindow();
        QCoreApplication::processEvents();
        second->setFocus();
        // Down moves both focus and choice from 10001 to 10002. Return is then pressed on a radio
        // button and must still reach OK.
        QTest::keyClick(second, Qt::Key_Down);
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        EXPECT_EQ(focus->objectName(), QStringLiteral("10002"));
        QTest::keyClick(focus, Qt::Key_Return);
    });
    EXPECT_EQ(dlg.DoModal(), fw::IDOK);
    EXPECT_EQ(dlg.GetSelectedRadioButtonId(), 10002);

    // An id no button has leaves none chosen.
    kit::TaskDialog none;
    setUp(none);
    none.SetDefaultRadioButton(0);
    // The earlier hook still exists here; the checks hold only if this newer one answers the
    // dialog.
    fw::ModalDialogHook ok([](QDialog* d) { d->findChild<QPushButton*>(QString::number(fw::IDOK))->click(); });
    EXPECT_EQ(none.DoModal(), fw::IDOK);
    // 0 means no choice and cannot be mistaken for a button, as the ids start at 10000.
    EXPECT_EQ(none.GetSelectedRadioButtonId(), 0);
}

TEST_F(KitControlsTaskDialog, Screenshot)
{
    kit::TaskDialog dlg;
    setUp(dlg);
    fw::ModalDialogHook hook([](QDialog* d) {
        // The picture has to be taken inside the hook, while the dialog is open; reject then lets
        // DoModal return.
        quoraltest::screenshot(d, QStringLiteral("kit-controls-taskdialog"));
        d->reject();
    });
    dlg.DoModal();
}

} // namespace
