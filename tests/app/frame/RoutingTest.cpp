// Document templates and the routing of opened, dropped and recent files by their extension.

#include "ShellFixture.h"

#include "QuoralDoc.h"
#include "ShellWindows.h"

#include "framework/ChildFrame.h"
#include "framework/DocTemplate.h"
#include "framework/Document.h"
#include "framework/FileDialog.h"
#include "framework/RecentFileList.h"
#include "framework/View.h"
#include "model/DadosModelo.h"
#include "model/Modelo.h"

#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

#include <memory>

using shelltest::ShellTest;

namespace {

// The document of a stand-in template: it opens any path and remembers it.
class StandInDoc : public fw::Document {
public:
    bool OnOpenDocument(const QString&) override { return true; }
};

std::unique_ptr<fw::DocTemplate> standInTemplate(int resource, const QString& docString)
{
    return std::make_unique<fw::DocTemplate>(
        resource, docString, [] { return new StandInDoc; }, [] { return new fw::ChildFrame; },
        [](fw::Document* doc) { return new fw::View(doc); });
}

int docCount(const fw::DocTemplate* t)
{
    return t ? int(t->documents().size()) : -1;
}

QString lastPath(const fw::DocTemplate* t)
{
    return t && !t->documents().empty() ? t->documents().back()->GetPathName() : QString();
}

} // namespace

class ShellRouting : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        QDir().mkpath(path(QStringLiteral("files")));
    }
    void TearDown() override
    {
        ShellTest::TearDown();
        for (const shell::AnyKey& entry : std::initializer_list<shell::AnyKey>{
                 shell::TemplateTexto, shell::TemplateModelo, shell::TemplatePlanilha, shell::ConverterModeloExterno})
            shell::windows().Unregister(entry);
    }

    // Stand-ins for the model and worksheet templates and the conversion, which turns "*.mlk"
    // into "*.vtq" and refuses anything else (saying so, as the real one does).
    void registerStandIns()
    {
        shell::windows().Register(shell::TemplateModelo,
                                  [] { return standInTemplate(6071, QStringLiteral("\n\n\n\n.vtq\n\n")); });
        shell::windows().Register(shell::TemplatePlanilha, [] {
            return standInTemplate(6356, QStringLiteral("\nExcel\nExcel\nPlanilha do Excel (*.xls)\n.xls\n\n"));
        });
        shell::windows().Register(
            shell::ConverterModeloExterno, [this](CModelo* model, CDadosModelo* data, QString from, QString* to) {
                conversions << from;
                EXPECT_NE(model, nullptr);
                EXPECT_NE(data, nullptr);
                if (!from.endsWith(QStringLiteral(".mlk"), Qt::CaseInsensitive)) {
                    fw::AfxMessageBox(QStringLiteral("Formato de arquivo inválido!"));
                    return false;
                }
                *to = from.left(from.size() - 4) + QStringLiteral(".vtq");
                return true;
            });
    }

    QString file(const QString& name) const { return path(QStringLiteral("files/") + name); }

    QStringList conversions;
};

// Templates keep their order; an entry not registered leaves its global null and its place out.
TEST_F(ShellRouting, TemplatesInOrderWithUnregisteredOnesLeftNull)
{
    ASSERT_TRUE(start());
    EXPECT_EQ(g_pTerDocTemplate, nullptr);
    EXPECT_EQ(g_pVantroDocTemplate, nullptr);
    EXPECT_EQ(g_pXLSDocTemplate, nullptr);
    ASSERT_EQ(app->templates().size(), 2u);
    EXPECT_EQ(app->templates()[0].get(), app->m_pDocTemplate);
    EXPECT_EQ(app->templates()[1].get(), app->m_pDuplicatasTemplate);
    EXPECT_EQ(app->m_pDocTemplate->resourceId(), 100);
    EXPECT_EQ(app->m_pDuplicatasTemplate->resourceId(), 100);

    // Nothing can open a model or a workbook: the user is told, nothing opens.
    boxes.clear();
    EXPECT_EQ(app->OpenDocumentFile(file(QStringLiteral("a.vtq"))), nullptr);
    EXPECT_EQ(app->OpenDocumentFile(file(QStringLiteral("b.mlk"))), nullptr);
    ASSERT_EQ(boxes.calls().size(), 2u);
    EXPECT_TRUE(boxes.calls()[0].text.contains(QStringLiteral("não pode ser aberto")));
    EXPECT_EQ(app->documents().size(), 1u);
    stop();

    registerStandIns();
    ASSERT_TRUE(start());
    EXPECT_EQ(g_pTerDocTemplate, nullptr);
    ASSERT_EQ(app->templates().size(), 4u);
    EXPECT_EQ(app->templates()[1].get(), g_pVantroDocTemplate);
    EXPECT_EQ(app->templates()[2].get(), g_pXLSDocTemplate);
    EXPECT_EQ(app->templates()[3].get(), app->m_pDuplicatasTemplate);
}

// Open, drop and recent files go by their extension, whatever its case; workbooks never enter
// the recent list; other files go through the conversion; the database template takes only the
// configured database.
TEST_F(ShellRouting, PathsGoByExtensionWhateverTheCase)
{
    registerStandIns();
    ASSERT_TRUE(start());
    struct Case {
        const char* name;
        const fw::DocTemplate* expected; // null: nothing opens
        const char* opened;              // the path the template opens
        bool recent;
    };
    const Case cases[] = {
        {"modelo.vtq", g_pVantroDocTemplate, "modelo.vtq", true},
        {"MODELO2.VTQ", g_pVantroDocTemplate, "MODELO2.VTQ", true},
        {"planilha.xls", g_pXLSDocTemplate, "planilha.xls", false},
        {"Planilha2.XLSX", g_pXLSDocTemplate, "Planilha2.XLSX", false},
        {"amostra.Ods", g_pXLSDocTemplate, "amostra.Ods", false},
        {"irmao.mlk", g_pVantroDocTemplate, "irmao.vtq", true},
        {"irmao.bvr", nullptr, nullptr, false},
        {"outro.db", nullptr, nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int vtq = docCount(g_pVantroDocTemplate);
        const int xls = docCount(g_pXLSDocTemplate);
        const int db = docCount(app->m_pDocTemplate);
        fw::Document* doc = app->OpenDocumentFile(file(QString::fromLatin1(c.name)));
        EXPECT_EQ(docCount(app->m_pDocTemplate), db);
        if (!c.expected) {
            EXPECT_EQ(doc, nullptr);
            EXPECT_EQ(docCount(g_pVantroDocTemplate), vtq);
            EXPECT_EQ(docCount(g_pXLSDocTemplate), xls);
            continue;
        }
        ASSERT_NE(doc, nullptr);
        EXPECT_EQ(doc->GetDocTemplate(), c.expected);
        EXPECT_EQ(doc->GetPathName(), file(QString::fromLatin1(c.opened)));
        EXPECT_EQ(app->recentFiles()->items().contains(doc->GetPathName()), c.recent);
    }
    EXPECT_EQ(conversions, (QStringList{file(QStringLiteral("irmao.mlk")), file(QStringLiteral("irmao.bvr")),
                                        file(QStringLiteral("outro.db"))}));

    // The configured database and any open path activate the document they are.
    const int db = docCount(app->m_pDocTemplate);
    EXPECT_EQ(app->OpenDocumentFile(app->m_strDBPath), app->m_pDocTemplate->documents().front());
    EXPECT_EQ(docCount(app->m_pDocTemplate), db);
    const int vtq = docCount(g_pVantroDocTemplate);
    EXPECT_EQ(app->OpenDocumentFile(file(QStringLiteral("modelo.vtq")))->GetDocTemplate(), g_pVantroDocTemplate);
    EXPECT_EQ(docCount(g_pVantroDocTemplate), vtq);

    // A recent entry goes the same way.
    app->recentFiles()->Add(file(QStringLiteral("recente.VTQ")));
    app->SendCommand(fw::ID_FILE_MRU_FILE1);
    EXPECT_EQ(lastPath(g_pVantroDocTemplate), file(QStringLiteral("recente.VTQ")));

    // Files dropped on the main window open after the drop, as File Open opens them.
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(file(QStringLiteral("solta.xlsx"))),
                  QUrl::fromLocalFile(file(QStringLiteral("solta.vtq")))});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(frame(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(frame(), &drop);
    settle();
    EXPECT_EQ(lastPath(g_pXLSDocTemplate), file(QStringLiteral("solta.xlsx")));
    EXPECT_EQ(lastPath(g_pVantroDocTemplate), file(QStringLiteral("solta.vtq")));
}

// File Open offers the six types in table order, starts in the model folder, and routes the
// chosen file; a cancelled dialog opens nothing.
TEST_F(ShellRouting, FileOpenOffersTheFileTypesAndRoutesTheChoice)
{
    EXPECT_EQ(CQuoralApp::BuildFileTypeFilter(true),
              QStringLiteral("Vantro Windows (*.vtq);;Melkon Windows (*.mlk);;Bravel Windows (*.bvr);;"
                             "Microsoft Excel 97-2003 (*.xls);;Microsoft Excel 2007-2010 (*.xlsx);;"
                             "Planilha OpenDocument (*.ods)"));
    EXPECT_EQ(CQuoralApp::GetFileTypeString(2, 0), QStringLiteral("Bravel  Windows"));
    EXPECT_EQ(CQuoralApp::GetFileTypeExt(0), QStringLiteral(".vtq"));
    EXPECT_EQ(CQuoralApp::FindFileType(5, true), 5);
    EXPECT_EQ(CQuoralApp::FindFileType(6, true), -1);
    EXPECT_EQ(CQuoralApp::FindFileType(0, false), -1);

    registerStandIns();
    ASSERT_TRUE(start());
    fw::FileDialogResponder files;
    files.cancel().answer(file(QStringLiteral("escolhido.Vtq")));
    const int vtq = docCount(g_pVantroDocTemplate);
    app->SendCommand(fw::ID_FILE_OPEN);
    EXPECT_EQ(docCount(g_pVantroDocTemplate), vtq);
    app->SendCommand(fw::ID_FILE_OPEN);
    EXPECT_EQ(lastPath(g_pVantroDocTemplate), file(QStringLiteral("escolhido.Vtq")));
    ASSERT_EQ(files.calls().size(), 2u);
    EXPECT_EQ(files.calls()[0].path, app->m_strModelosPath);
    EXPECT_EQ(files.calls()[0].caption, QStringLiteral("Abrir"));

    // New opens another window on the configured database.
    const int db = docCount(app->m_pDocTemplate);
    app->SendCommand(fw::ID_FILE_NEW);
    EXPECT_EQ(docCount(app->m_pDocTemplate), db + 1);
}
