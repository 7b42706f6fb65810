// Start-up and shutdown: the spreadsheet engine, the three folders, the shipped database, the
// separators, the first document and what is written back at exit.

#include "ShellFixture.h"

#include "QuoralDoc.h"
#include "SplashWnd.h"

#include "framework/ChildFrame.h"
#include "framework/DocTemplate.h"
#include "model/MotorPlanilha.h"
#include "widgets/TipOfTheDay.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QMdiSubWindow>

using shelltest::ShellTest;

namespace {

QStringList listing(const QString& folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    files.sort();
    return files;
}

QByteArray contents(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class ShellStartup : public ShellTest {};

// Without a usable engine library the program ends at once and says why; nothing else starts.
TEST_F(ShellStartup, EngineLibraryMissingOrWithoutStartEndsWithABoxNamingTheReason)
{
    struct Case {
        const char* name;
        const char* library; // copied as libxlsgen.so; null: none
        const char* reason;
    };
    const Case cases[] = {
        {"no library", nullptr, "não foi encontrada"},
        {"no Start", SHELL_NOSTART_LIBRARY, "não tem a função de entrada \"Start\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString bin = makeProgramFolder(false, true);
        QFile::remove(bin + QStringLiteral("/libxlsgen.so"));
        if (c.library) {
            ASSERT_TRUE(QFile::copy(QString::fromUtf8(c.library), bin + QStringLiteral("/libxlsgen.so")));
        }
        boxes.clear();
        app = std::make_unique<CQuoralApp>();
        EXPECT_FALSE(app->InitInstance());
        ASSERT_EQ(boxes.calls().size(), 1u);
        EXPECT_TRUE(boxes.calls()[0].text.contains(QString::fromUtf8(c.reason))) << boxes.calls()[0].text.toStdString();
        EXPECT_TRUE(boxes.calls()[0].text.contains(QStringLiteral("libxlsgen.so")));
        EXPECT_EQ(boxes.calls()[0].icon(), fw::MB_ICONSTOP);
        EXPECT_EQ(app->mainFrame(), nullptr);
        EXPECT_TRUE(app->templates().empty());
        // Nothing was configured, so nothing is written back.
        app->ExitInstance();
        EXPECT_FALSE(fw::Profile::Contains(QStringLiteral("Path"), QStringLiteral("BD")));
        app.reset();
    }
}

// Without settings the folders default under the user's documents and are created; the shipped
// database is copied there, writable even when the shipped file is read-only; the engine, the
// separators and the first document (the database window, maximised) are in place; the paths
// are written back at exit.
TEST_F(ShellStartup, DefaultFoldersGetTheShippedDatabaseAndAreWrittenBackAtExit)
{
    makeProgramFolder(true, true);
    const QString shipped = path(QStringLiteral("install/Dados/QuoralBR.db"));
    QFile::setPermissions(shipped, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);

    ASSERT_TRUE(start());
    const QString db = documents(QStringLiteral("Quoral/Dados/QuoralBR.db"));
    EXPECT_EQ(app->m_strDBPath, db);
    EXPECT_EQ(app->m_strFotosPath, documents(QStringLiteral("Quoral/Fotos/")));
    EXPECT_EQ(app->m_strModelosPath, documents(QStringLiteral("Quoral/Modelos/")));
    EXPECT_TRUE(QFileInfo(app->m_strFotosPath).isDir());
    EXPECT_TRUE(QFileInfo(app->m_strModelosPath).isDir());
    // A copy, writable; the open database has changed it since (journal mode, the company
    // check), so its bytes are compared where the copy is made (next test).
    ASSERT_TRUE(QFileInfo(db).isFile());
    EXPECT_EQ(QFileInfo(db).size(), QFileInfo(shipped).size());
    EXPECT_TRUE(QFileInfo(db).permissions() & QFileDevice::WriteOwner);

    EXPECT_TRUE(g_pXlsEngine);
    EXPECT_EQ(GetXlsgenEngine()->get(), g_pXlsEngine.get());
    EXPECT_EQ(g_szProgramFolder, path(QStringLiteral("install/bin")));
    EXPECT_EQ(g_szProgramFolder2, g_szProgramFolder);
    EXPECT_EQ(app->m_strThousandSep, QStringLiteral("."));
    EXPECT_EQ(app->m_strDecimalSep, QStringLiteral(","));

    ASSERT_NE(frame(), nullptr);
    EXPECT_TRUE(frame()->windowState() & Qt::WindowMaximized);
    ASSERT_EQ(app->documents().size(), 1u);
    auto* doc = qobject_cast<CQuoralDoc*>(app->documents().front());
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->GetDocTemplate(), app->m_pDocTemplate);
    fw::ChildFrame* child = frame()->MDIGetActive();
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->GetActiveDocument(), doc);

    stop();
    EXPECT_EQ(fw::Profile::GetString(QStringLiteral("Path"), QStringLiteral("BD")), db);
    EXPECT_EQ(fw::Profile::GetString(QStringLiteral("Path"), QStringLiteral("Fotos")),
              documents(QStringLiteral("Quoral/Fotos/")));
    EXPECT_EQ(fw::Profile::GetString(QStringLiteral("Path"), QStringLiteral("Modelos")),
              documents(QStringLiteral("Quoral/Modelos/")));
    EXPECT_FALSE(g_pXlsEngine);
}

// A configured database is never replaced: an existing file keeps its contents, a missing one
// receives a writable copy of the shipped one; configured folders are used as they stand.
TEST_F(ShellStartup, ConfiguredDatabaseIsCopiedOnlyWhenMissing)
{
    makeProgramFolder(true, true);
    const QString shipped = path(QStringLiteral("install/Dados/QuoralBR.db"));
    QFile::setPermissions(shipped, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    const QString own = path(QStringLiteral("own/Meu.db"));
    QDir().mkpath(path(QStringLiteral("own")));
    {
        QFile f(own);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("banco do usuario");
    }
    fw::Profile::WriteString(QStringLiteral("Path"), QStringLiteral("BD"), own);
    fw::Profile::WriteString(QStringLiteral("Path"), QStringLiteral("Fotos"), path(QStringLiteral("own/fotos")));

    app = std::make_unique<CQuoralApp>();
    app->LerCaminhos();
    EXPECT_EQ(app->m_strDBPath, own);
    EXPECT_EQ(contents(own), QByteArray("banco do usuario"));
    EXPECT_EQ(app->m_strFotosPath, path(QStringLiteral("own/fotos/")));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("own/fotos"))));

    QFile::remove(own);
    app->LerCaminhos();
    EXPECT_EQ(contents(own), contents(shipped));
    EXPECT_TRUE(QFileInfo(own).permissions() & QFileDevice::WriteOwner);
    // Nothing to copy from: no file, no error.
    QFile::remove(own);
    QFile::setPermissions(shipped, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QFile::remove(shipped);
    app->LerCaminhos();
    EXPECT_FALSE(QFileInfo::exists(own));
    EXPECT_TRUE(boxes.calls().empty());
}

// The program folder is only read, but for a missing tips file: it is written again with the lines
// that say it is missing, and the tip of the day shows them.
TEST_F(ShellStartup, TheProgramFolderGetsBackOnlyItsMissingTipsFile)
{
    const QString bin = makeProgramFolder(true, true);
    const QStringList before = listing(bin);
    ASSERT_FALSE(before.contains(bin + QStringLiteral("/tips.txt")));
    QStringList tips;
    onDialog = [&](QDialog* dialog) {
        if (auto* tip = qobject_cast<kit::TipOfTheDay*>(dialog))
            tips = tip->GetTips();
    };

    ASSERT_TRUE(start());
    ASSERT_FALSE(tips.isEmpty());
    EXPECT_EQ(tips.front(), QStringLiteral("O arquivo de dica está faltando!"));
    stop();
    QStringList expected = before;
    expected << bin + QStringLiteral("/tips.txt");
    expected.sort();
    QStringList after = listing(bin);
    after.sort();
    EXPECT_EQ(after, expected);
    QFile file(bin + QStringLiteral("/tips.txt"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(file.readAll()).split(u'\n').mid(0, 4),
              (QStringList{QStringLiteral("O arquivo de dica está faltando!"),
                           QStringLiteral("Reinstale o Quoral para corrigir este problema."), QString(),
                           QStringLiteral("<TextBlock>You can use <Bold>Markup</Bold> feature in <Run "
                                          "Foreground='Red'>TipOfTheDay</Run> dialog</TextBlock>")}));
}

// The command line's "--no-splash" turns the splash and the tip of the day off; without it both
// show, and the tip follows the user's "Mostrar dicas ao iniciar".
TEST_F(ShellStartup, SplashAndTipOfTheDayFollowTheCommandLineAndTheUsersChoice)
{
    CQuoralApp::CommandLineInfo info;
    info.ParseCommandLine({QStringLiteral("quoral"), QStringLiteral("--no-splash")});
    EXPECT_FALSE(info.m_bShowSplash);
    info.ParseCommandLine({QStringLiteral("quoral"), QStringLiteral("modelo.vtq")});
    EXPECT_TRUE(info.m_bShowSplash);

    // The test program's own command line has no switch: splash and tip show.
    ASSERT_TRUE(start());
    EXPECT_NE(CSplashWnd::current(), nullptr);
    EXPECT_TRUE(dialogs.contains(QStringLiteral("Dica do dia")));
    stop();
    EXPECT_EQ(CSplashWnd::current(), nullptr);

    dialogs.clear();
    fw::Profile::WriteInt(QString::fromLatin1(kit::TipOfTheDay::kSection),
                          QString::fromLatin1(kit::TipOfTheDay::kStartUpEntry), 0);
    ASSERT_TRUE(start());
    EXPECT_FALSE(dialogs.contains(QStringLiteral("Dica do dia")));
    stop();
}
