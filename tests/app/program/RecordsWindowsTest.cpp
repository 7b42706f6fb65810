// The program's end as the user meets it in the whole program: a changed report when the
// program closes through its own event loop.

#include "ProgramFixture.h"

#include "framework/DocTemplate.h"
#include "model/reports/TerDoc.h"
#include "model/reports/TerView.h"
#include "richtext/Editor.h"

#include <QApplication>
#include <QMdiSubWindow>
#include <QTimer>

namespace {

class RecordsWindows : public programtest::ProgramFixture {};

} // namespace

// Closing the program with a changed report asks once; answered "Não", the report window goes
// without showing itself outside the main window and without asking again when the event loop
// closes the remaining windows.
TEST_F(RecordsWindows, ClosingTheProgramWithAChangedReportAsksOnce)
{
    auto* report = dynamic_cast<CTerDoc*>(g_pTerDocTemplate->OpenDocumentFile(QString(), false, true));
    ASSERT_NE(report, nullptr);
    settle();
    auto* editor = report->GetTerView()->editor();
    editor->setFocus();
    QTest::keyClicks(editor, QStringLiteral("texto"));
    settle();
    ASSERT_TRUE(report->IsModified());

    QStringList shownWhileAsking;
    boxes.whileShown([&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w != frame())
                shownWhileAsking << QString::fromLatin1(w->metaObject()->className());
    });
    boxes.answers({fw::IDNO, fw::IDNO});
    const int calls = int(boxes.calls().size());
    // "Sair" as the user gives it, with the program's own event loop running.
    QTimer::singleShot(0, [this] { app->SendCommand(fw::ID_APP_EXIT); });
    QTimer::singleShot(5000, [] { QCoreApplication::exit(1); });
    EXPECT_EQ(QApplication::exec(), 0);

    QStringList asked;
    for (size_t i = calls; i < boxes.calls().size(); ++i)
        asked << boxes.calls()[i].text;
    EXPECT_EQ(asked.join(u'|').toStdString(), "Salvar alterações em Relatório1?");
    EXPECT_EQ(shownWhileAsking.join(u'|').toStdString(), "");
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(w->isVisible() && qobject_cast<QMdiSubWindow*>(w)) << "detached report window";
}
