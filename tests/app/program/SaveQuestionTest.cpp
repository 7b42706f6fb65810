// A model's save question stands in a loop of its own: what the session asks meanwhile (its end)
// must not be lost nor act on windows that are gone.

#include "ProgramFixture.h"

#include "framework/Dialog.h"
#include "framework/MessageBox.h"
#include "model/doc/VantroView.h"
#include "widgets/ReportControl.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <algorithm>

namespace programtest {
namespace {

class SaveQuestionTest : public ProgramFixture {
protected:
    // Clicks the button of the box with this text.
    static void press(QDialog* box, const QString& text)
    {
        for (QPushButton* b : box->findChildren<QPushButton*>())
            if (b->text().remove(u'&') == text) {
                b->click();
                return;
            }
        ADD_FAILURE() << "no button " << text.toStdString();
        box->reject();
    }

    // A calculated model with its projection window, one of its variables unticked by the keyboard.
    CVantroDoc* untickWithProjectionOpen()
    {
        CVantroDoc* doc = openCalculated();
        if (!doc)
            return nullptr;
        doc->SendCommand(34211);
        settle();
        EXPECT_TRUE(doc->m_pFrameProjecao);
        kit::ReportControl& control = doc->findView<CVantroView>()->GetReportCtrl();
        control.setFocus();
        control.SetFocusedRow(control.GetRows()->GetAt(1));
        QTest::keyClick(&control, Qt::Key_Space);
        return doc;
    }
};

// The session asks the program to end while the projection window's question stands: answered
// "Não", the program still ends, and no second question about the model stood over the first.
TEST_F(SaveQuestionTest, TheSessionsEndAskedDuringTheQuestionIsNotLost)
{
    boxes.showBoxes();
    std::vector<QString> asked;
    int stacked = 0;
    fw::ModalDialogHook hook([&](QDialog* box) {
        auto* m = qobject_cast<QMessageBox*>(box);
        asked.push_back(m ? m->text() : box->windowTitle());
        const auto windows = QApplication::topLevelWidgets();
        stacked = std::max<int>(stacked, 1 + std::count_if(windows.begin(), windows.end(), [box](QWidget* w) {
                                             return w != box && qobject_cast<QMessageBox*>(w) && w->isVisible();
                                         }));
        if (asked.size() == 1) {
            // SIGTERM's notifier asks this, from the box's own loop.
            app->RequestExit();
            QPointer<QDialog> guard(box);
            fw::postCall([guard] {
                if (guard)
                    press(guard, QStringLiteral("Não"));
            });
            return;
        }
        press(box, QStringLiteral("Não"));
    });
    QPointer<QWidget> main(frame());
    CVantroDoc* doc = untickWithProjectionOpen();
    ASSERT_NE(doc, nullptr);
    settle();
    settle();
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.front(), QStringLiteral("Salvar alterações em vendas.vtq?"));
    EXPECT_LE(stacked, 1);
    EXPECT_TRUE(!main || !main->isVisible()) << "the program went on after the session asked it to end";
}

} // namespace
} // namespace programtest
