// The whole program on the offscreen platform: every module registered as the program does,
// the real main frame and ribbon, a model written by the core and the real model windows.
// What is checked here crosses the parts: which control issues each command, the routes to the
// model windows, and which window takes over when one closes.

#include "ProgramFixture.h"

#include "RibbonLayout.h"

#include "framework/ChildFrame.h"
#include "framework/DocTemplate.h"
#include "model/reports/TerDoc.h"
#include "model/reports/TerView.h"
#include "richtext/Editor.h"
#include "support/Screenshot.h"
#include "widgets/CommandBars.h"
#include "widgets/RibbonBar.h"
#include "widgets/RibbonGroup.h"
#include "widgets/RibbonTab.h"
#include "widgets/TaskPanel.h"

#include <QAction>
#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <algorithm>

namespace {

class ProgramTest : public programtest::ProgramFixture {
protected:
    bool enabled(int id)
    {
        app->updateCommandUI();
        return app->action(id)->isEnabled();
    }

    fw::Document* activeDocument() const
    {
        fw::ChildFrame* f = frame()->MDIGetActive();
        return f ? f->GetActiveDocument() : nullptr;
    }

    kit::RibbonBar* ribbon() const { return frame()->GetRibbonBar(); }
};

} // namespace

// The model tab's "Novo" makes a model through the new-model wizard; cancelling the wizard
// leaves no document. "Novo" of the database tab still opens a database window.
TEST_F(ProgramTest, ModelTabNovoRunsTheNewModelWizard)
{
    EXPECT_EQ(ribbon()->tab(413)->group(413)->commandIds().front(), ribbon::ID_NOVO_MODELO);
    bool wizard = false;
    onDialog = [&wizard](QDialog* dialog) {
        for (QWidget* w : dialog->findChildren<QWidget*>())
            wizard = wizard || w->windowTitle() == QStringLiteral("Criar novo Modelo do Vantro");
    };
    const size_t before = app->documents().size();
    click(ribbon::ID_NOVO_MODELO);
    EXPECT_TRUE(wizard);
    EXPECT_EQ(app->documents().size(), before);
    EXPECT_FALSE(app->documents().empty());

    ribbon()->setCurrentTab(ribbon()->tab(413));
    settle();
    quoraltest::screenshot(frame(), QStringLiteral("program_model_tab"), QSize(1366, 768));
}

// The analysis of variance, Durbin-Watson, principal components and outliers sit beside
// "Correlações" and follow the model's state; the column chooser is a check of "Mostrar" that
// the model's list and data windows answer.
TEST_F(ProgramTest, ModelWindowsCommandsHaveTheirButtons)
{
    const std::vector<int> regression = ribbon()->tab(408)->group(418)->commandIds();
    const auto at = std::find(regression.begin(), regression.end(), 34214);
    ASSERT_NE(at, regression.end());
    EXPECT_EQ(std::vector<int>(at + 1, regression.end()), (std::vector<int> {34221, 34220, 34219, 34212}));
    const std::vector<int> show = ribbon()->tab(3522)->group(3552)->commandIds();
    EXPECT_NE(std::find(show.begin(), show.end(), ribbon::ID_LISTA_COLUNAS), show.end());

    CVantroDoc* doc = openSales();
    ASSERT_NE(doc, nullptr);
    // Not calculated: the four wait for results; the column chooser works on the list.
    for (int id : {34221, 34220, 34219, 34212})
        EXPECT_FALSE(enabled(id)) << id;
    click(ribbon::ID_LISTA_COLUNAS);
    EXPECT_TRUE(app->action(ribbon::ID_LISTA_COLUNAS)->isChecked());
    click(ribbon::ID_LISTA_COLUNAS);
    EXPECT_FALSE(app->action(ribbon::ID_LISTA_COLUNAS)->isChecked());
    // In the data window the chooser is the grid's own.
    click(34092);
    ASSERT_NE(doc->m_pFrameDados, nullptr);
    click(ribbon::ID_LISTA_COLUNAS);
    EXPECT_TRUE(app->action(ribbon::ID_LISTA_COLUNAS)->isChecked());

    ribbon()->setCurrentTab(ribbon()->tab(408));
    settle();
    quoraltest::screenshot(frame(), QStringLiteral("program_tools_tab"), QSize(1366, 768));
}

// Closing a model window hands over to the model's other window, not to the database window,
// so the model's commands stay enabled.
TEST_F(ProgramTest, ClosingAModelWindowActivatesTheModelsNextWindow)
{
    CVantroDoc* doc = openSales();
    ASSERT_NE(doc, nullptr);
    click(34092);
    fw::ChildFrame* data = doc->m_pFrameDados;
    ASSERT_NE(data, nullptr);
    ASSERT_EQ(frame()->MDIGetActive(), data);
    data->Close();
    settle();
    EXPECT_EQ(activeDocument(), doc);
    EXPECT_TRUE(enabled(34092));
    EXPECT_TRUE(enabled(34046));
}

// While a rich-text report is the active window the model's fitting commands show disabled, and
// the paragraph options open the paragraph dialog.
TEST_F(ProgramTest, ReportWindowEnablesOnlyWhatItAnswers)
{
    CVantroDoc* doc = openSales();
    ASSERT_NE(doc, nullptr);
    doc->m_Modelo.RNA.RNACalculada = 1;
    EXPECT_TRUE(enabled(34207));
    EXPECT_TRUE(enabled(34208));
    auto* report = dynamic_cast<CTerDoc*>(g_pTerDocTemplate->OpenDocumentFile(QString(), false, true));
    ASSERT_NE(report, nullptr);
    settle();
    ASSERT_EQ(activeDocument(), report);
    for (int id : {34207, 34208, 34209, 34200, 34092})
        EXPECT_FALSE(enabled(id)) << id;
    EXPECT_TRUE(enabled(6367));
    QString title;
    onDialog = [&title](QDialog* dialog) { title = dialog->windowTitle(); };
    click(6367);
    EXPECT_EQ(title, QStringLiteral("Parágrafo"));
    report->GetTerView()->editor()->setReadOnly(true);
    EXPECT_FALSE(enabled(6367));
}

// A file dropped on the main window that the program cannot open is refused by a message that
// names it: the drop showed no dialog where the user could have read its name. A file too short
// for any model's header is refused too, not passed over in silence.
TEST_F(ProgramTest, ADroppedFileThatCannotBeOpenedIsNamed)
{
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    for (const Case& c : {Case{"notas.txt", "Reunião com o cliente às 10h, levar a planta do imóvel."},
                          Case{"vazio.mlk", ""}, Case{"curto.bvr", "TS-Bravel"}}) {
        SCOPED_TRACE(c.name);
        const QString file = path(QString::fromLatin1(c.name));
        {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.bytes);
        }
        boxes.clear();
        const size_t before = app->documents().size();
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(file)});
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(frame(), &enter);
        ASSERT_TRUE(enter.isAccepted());
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(frame(), &drop);
        settle();
        ASSERT_EQ(boxes.calls().size(), 1u);
        EXPECT_EQ(boxes.calls()[0].text, QStringLiteral("Formato de arquivo inválido!\n\n") + QDir::toNativeSeparators(file));
        EXPECT_EQ(app->documents().size(), before);
    }
}
