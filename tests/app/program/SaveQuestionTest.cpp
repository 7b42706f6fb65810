// A model's save question stands in a loop of its own: what the session asks meanwhile (its end)
// must not be lost nor act on windows that are gone.

#include "ProgramFixture.h"

#include "framework/Dialog.h"
#include "framework/MessageBox.h"
#include "model/doc/VantroView.h"
#include "widgets/ReportControl.h"
#include "support/Prazo.h"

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
        // SIGTERM's notifier asks this, from the box's own loop.
        if (asked.size() == 1)
            app->RequestExit();
        QPointer<QDialog> guard(box);
        fw::postCall([guard] {
            if (guard && guard->isVisible())
                press(guard, QStringLiteral("Não"));
        });
    });
    QPointer<QWidget> main(frame());
    CVantroDoc* doc = untickWithProjectionOpen();
    ASSERT_NE(doc, nullptr);
    // However the program ends, it ends by its own loop: waited for, not timed.
    QTest::qWaitFor([&] { return !main || !main->isVisible(); }, quoraltest::limiteMs(15000));
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.front(), QStringLiteral("Salvar alterações em vendas.vtq?"));
    EXPECT_LE(stacked, 1);
    EXPECT_TRUE(!main || !main->isVisible()) << "the program went on after the session asked it to end";
}

} // namespace
} // namespace programtest

namespace programtest {
namespace {

// Each answer to the projection window's question, after one tick and after two in a row: one
// question stands at a time, and the window goes or stays as answered.
TEST_F(SaveQuestionTest, EachAnswerToTheProjectionsQuestion)
{
    boxes.showBoxes();
    struct Case {
        const char* answer;
        int ticks;
        bool windowGoes;
    };
    for (const Case c : {Case{"Não", 1, true}, Case{"Não", 2, true}, Case{"Sim", 1, true}, Case{"Sim", 2, true},
                         Case{"Cancelar", 1, false}, Case{"Cancelar", 2, false}}) {
        SCOPED_TRACE(std::string(c.answer) + " after " + std::to_string(c.ticks));
        int open = 0, most = 0, asked = 0;
        QString answer = QString::fromUtf8(c.answer);
        fw::ModalDialogHook hook([&](QDialog* box) {
            ++asked;
            most = std::max(most, ++open);
            QPointer<QDialog> guard(box);
            // Answered from the box's own loop, after what was posted before it ran.
            fw::postCall([&, guard] {
                if (guard)
                    press(guard, answer);
            });
            QObject::connect(box, &QDialog::finished, box, [&open] { --open; });
        });
        CVantroDoc* doc = openCalculated();
        ASSERT_NE(doc, nullptr);
        const QPointer<CVantroDoc> alive(doc);
        doc->SendCommand(34211);
        settle();
        ASSERT_TRUE(doc->m_pFrameProjecao);
        kit::ReportControl& control = doc->findView<CVantroView>()->GetReportCtrl();
        control.setFocus();
        control.SetFocusedRow(control.GetRows()->GetAt(1));
        for (int i = 0; i < c.ticks; ++i)
            QTest::keyClick(&control, Qt::Key_Space);
        settle();
        settle();
        ASSERT_TRUE(alive);
        EXPECT_EQ(most, 1);
        EXPECT_GE(asked, 1);
        EXPECT_EQ(!doc->m_pFrameProjecao, c.windowGoes);
        if (doc->m_pFrameProjecao) {
            // Still usable: it closes again, asking once more.
            asked = 0;
            answer = QStringLiteral("Não");
            doc->m_pFrameProjecao->Close();
            settle();
            EXPECT_EQ(asked, 1);
            EXPECT_FALSE(doc->m_pFrameProjecao);
        }
        doc->SetModifiedFlag(false);
        doc->OnCloseDocument();
        settle();
    }
}

} // namespace
} // namespace programtest
