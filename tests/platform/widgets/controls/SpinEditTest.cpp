// The kit's spin box: whole numbers typed in every way are taken within the range or refused
// with a message naming the field and its limits, never cut to the digits that fit.

#include "ControlsFixture.h"

#include "support/SpinTyping.h"

#include "framework/MessageBox.h"
#include "widgets/SpinEdit.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>

namespace {

class KitControlsSpinEdit : public controlstest::ControlsTest {};

// A dialog with the box beside its label and a default OK button, as the modelling dialogs lay one out.
struct Dialogo {
    QDialog dialog;
    kit::SpinEdit* box;
    QPushButton* ok;
    QDialogButtonBox* buttons;

    Dialogo(int lo, int hi)
    {
        auto* form = new QFormLayout(&dialog);
        box = new kit::SpinEdit(&dialog);
        box->setRange(lo, hi);
        auto* label = new QLabel(QStringLiteral("&Linha final:"), &dialog);
        label->setBuddy(box);
        form->addRow(label, box);
        buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &dialog);
        ok = buttons->button(QDialogButtonBox::Ok);
        ok->setDefault(true);
        form->addRow(buttons);
    }
};

TEST_F(KitControlsSpinEdit, TypedValuesAreTakenWithinTheRangeOrRefusedByName)
{
    fw::MessageBoxResponder boxes;
    for (const auto& [lo, hi] : {std::pair{1, 31}, std::pair{0, 100000}, std::pair{-9999, 99999}}) {
        Dialogo d(lo, hi);
        d.dialog.show();
        d.dialog.activateWindow();
        for (const bool byEnter : {true, false}) {
            spintyping::Target t;
            t.name = "[" + std::to_string(lo) + ", " + std::to_string(hi) + "]" + (byEnter ? " Enter" : " Tab");
            t.field = QStringLiteral("Linha final"); // from its label
            t.begin = [&d](int held) {
                d.box->setValue(held);
                d.box->setFocus();
                QCoreApplication::processEvents();
                return d.box;
            };
            t.leave = [&d, byEnter](QSpinBox* box) {
                if (byEnter)
                    QTest::keyClick(box, Qt::Key_Return);
                else
                    d.ok->setFocus(Qt::TabFocusReason);
            };
            t.value = [&d] { return d.box->value(); };
            spintyping::typeEveryValue(t, boxes);
        }
    }
}

// The case: "500" typed into a box of 1 to 31 neither leaves 5 nor 31, and Enter on it
// does not close the dialog; a number of the range typed next closes it through Enter.
TEST_F(KitControlsSpinEdit, ARefusedNumberStaysOutOfTheDialogsDefaultButton)
{
    fw::MessageBoxResponder boxes;
    Dialogo d(1, 31);
    QObject::connect(d.buttons, &QDialogButtonBox::accepted, &d.dialog, &QDialog::accept);
    QSignalSpy changes(d.box, &QSpinBox::valueChanged);
    d.box->setValue(31);
    changes.clear();
    d.dialog.show();
    d.dialog.activateWindow();
    d.box->setFocus();
    QTest::keyClick(d.box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(d.box, QStringLiteral("500"));
    EXPECT_EQ(d.box->value(), 31) << "the value does not follow the typing";
    EXPECT_EQ(d.box->text(), QStringLiteral("500")) << "every digit stays as typed";
    QTest::keyClick(d.box, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_TRUE(d.dialog.isVisible()) << "Enter on a refused number never reached OK";
    EXPECT_EQ(d.box->value(), 31);
    EXPECT_EQ(d.box->text(), QStringLiteral("31"));
    EXPECT_TRUE(changes.isEmpty());
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].text,
              QStringLiteral("\"500\" está fora dos limites de \"Linha final\" (de 1 a 31). O valor anterior foi mantido."));

    QTest::keyClick(d.box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(d.box, QStringLiteral("25"));
    QTest::keyClick(d.box, Qt::Key_Return);
    EXPECT_EQ(d.box->value(), 25);
    EXPECT_EQ(changes.size(), 1);
    EXPECT_EQ(d.dialog.result(), QDialog::Accepted);
    // Commit of a form reading the box: nothing pending, nothing told.
    EXPECT_TRUE(d.box->Commit());
    EXPECT_EQ(boxes.calls().size(), 1u);
}

} // namespace
