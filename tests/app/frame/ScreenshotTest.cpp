// Pictures of the shell as a user sees it, written when QUORAL_SCREENSHOTS names a folder: the
// main window with the database window at 1366 x 768, each ribbon tab, the About box and the
// folders dialog.

#include "ShellFixture.h"

#include "AboutDlg.h"
#include "FoldersDlg.h"

#include "support/Screenshot.h"

#include "widgets/RibbonBar.h"
#include "widgets/RibbonTab.h"

#include <QDialog>

using shelltest::ShellTest;

class ShellScreenshots : public ShellTest {};

TEST_F(ShellScreenshots, RibbonTabsAndDialogs)
{
    // InitInstance is not run here, so the splash, the tip of the day and the first document stay
    // out of these pictures; the frame is built by hand and goes away before TearDown ends the
    // application.
    app = std::make_unique<CQuoralApp>();
    auto main = std::make_unique<CMainFrame>();
    ASSERT_EQ(main->OnCreate(), 0);
    main->setWindowTitle(QStringLiteral("Quoral v4 - Banco de Dados Imobiliário"));
    main->resize(1366, 768);
    main->show();
    app->updateCommandUI();
    kit::RibbonBar* ribbon = main->GetRibbonBar();
    ASSERT_NE(ribbon, nullptr);
    for (int i = 0; i < ribbon->tabCount(); ++i) {
        ribbon->setCurrentTab(ribbon->tabAt(i));
        settle();
        EXPECT_TRUE(ribbon->tabAt(i)->isVisible());
        // The position is padded to two digits, so the first tab gives "shell-ribbon-01-" plus its
        // id and the files sort in ribbon order.
        quoraltest::screenshot(ribbon, QStringLiteral("shell-ribbon-%1-%2")
                                           .arg(i + 1, 2, 10, QLatin1Char('0'))
                                           .arg(ribbon->tabAt(i)->id()));
    }

    // The fixture's hook calls this before it rejects the dialog, so the object name, which ends
    // the file name, has to be set before DoModal.
    onDialog = [](QDialog* dialog) { quoraltest::screenshot(dialog, QStringLiteral("shell-") + dialog->objectName()); };
    CAboutDlg about(main.get());
    about.setObjectName(QStringLiteral("about"));
    about.DoModal();
    CFoldersDlg folders(main.get());
    folders.setObjectName(QStringLiteral("folders"));
    folders.m_strDados = documents(QStringLiteral("Quoral/Dados"));
    folders.m_strFotos = documents(QStringLiteral("Quoral/Fotos"));
    folders.DoModal();
    // The hook records each title in order, so an extra modal dialog would fail this too.
    EXPECT_EQ(dialogs, (QStringList{QStringLiteral("Sobre Quoral Windows"),
                                    QStringLiteral("Selecione as pastas para o Banco de Dados e Fotos Digitais")}));
}

TEST_F(ShellScreenshots, MainWindowWithTheDatabase)
{
    ASSERT_TRUE(start());
    CMainFrame* main = frame();
    ASSERT_NE(main, nullptr);
    // Start-up leaves the frame maximised; it must return to normal for the size to apply.
    main->showNormal();
    main->resize(1366, 768);
    settle();
    quoraltest::screenshot(main, QStringLiteral("shell-main-window"), QSize(1366, 768));
    EXPECT_NE(main->MDIGetActive(), nullptr);
}
