// The folders dialog, the About box and the splash window.

#include "AboutDlg.h"
#include "FoldersDlg.h"
#include "QuoralApp.h"
#include "QuoralDoc.h"
#include "SplashWnd.h"

#include "support/AppFixture.h"

#include "platform/database/Connection.h"
#include "framework/Dialog.h"
#include "framework/MessageBox.h"
#include "framework/ProgramFolder.h"
#include "widgets/BrowseEdit.h"
#include "widgets/HyperLink.h"
#include "support/Prazo.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace {

using ShellDialogs = quoraltest::AppTest;

QByteArray contents(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// "Aplicar" checks both folders, creates each one level deep, puts a copy of the shipped
// database in a folder without one, keeps an existing one, and treats a trailing "/" alike.
TEST_F(ShellDialogs, FoldersDialogCreatesFoldersAndCopiesTheDatabaseOnlyWhenMissing)
{
    const QString root = dir.filePath(QStringLiteral("pastas"));
    QDir().mkpath(root + QStringLiteral("/existe"));
    const QString existing = root + QStringLiteral("/existe/QuoralBR.db");
    {
        QFile f(existing);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("banco do usuario");
    }
    {
        QFile f(root + QStringLiteral("/arquivo"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const QString shipped = CQuoralApp::ShippedDatabasePath();
    ASSERT_TRUE(QFileInfo(shipped).isFile()) << shipped.toStdString();

    struct Case {
        const char* name;
        QString dados;
        QString fotos;
        const char* message; // null: the dialog ends with OK
    };
    const Case cases[] = {
        {"empty database folder", QString(), root + QStringLiteral("/f"), "Nome de pastas inválidas!"},
        {"empty photo folder", root + QStringLiteral("/d"), QStringLiteral("  "), "Nome de pastas inválidas!"},
        {"data folder under a file", root + QStringLiteral("/arquivo/d"), root + QStringLiteral("/f"),
         "Não foi possível criar a pasta de dados especificada!"},
        {"photo folder under a file", root + QStringLiteral("/d"), root + QStringLiteral("/arquivo/f"),
         "Não foi possível criar a pasta de fotos especificada!"},
        {"data folder whose parent is missing", root + QStringLiteral("/sem/a"), root + QStringLiteral("/f"),
         "Não foi possível criar a pasta de dados especificada!"},
        {"photo folder whose parent is missing", root + QStringLiteral("/d"), root + QStringLiteral("/sem/f"),
         "Não foi possível criar a pasta de fotos especificada!"},
        {"new folders", root + QStringLiteral("/novo"), root + QStringLiteral("/fotos/"), nullptr},
        {"existing database kept", root + QStringLiteral("/existe/"), root + QStringLiteral("/fotos"), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fw::MessageBoxResponder boxes;
        CFoldersDlg dlg;
        dlg.m_strDados = QStringLiteral("/anterior");
        dlg.m_strFotos = QStringLiteral("/anterior/fotos");
        bool stayed = false;
        fw::ModalDialogHook hook([&](QDialog* d) {
            EXPECT_EQ(d->findChild<QLineEdit*>(QStringLiteral("1365"))->text(), QStringLiteral("/anterior"));
            d->findChild<QLineEdit*>(QStringLiteral("1365"))->setText(c.dados);
            d->findChild<QLineEdit*>(QStringLiteral("1022"))->setText(c.fotos);
            static_cast<fw::Dialog*>(d)->SendCommand(fw::IDOK);
            stayed = d->isVisible();
            if (stayed)
                d->reject();
        });
        const int result = dlg.DoModal();
        if (c.message) {
            EXPECT_TRUE(stayed);
            EXPECT_EQ(result, fw::IDCANCEL);
            ASSERT_EQ(boxes.calls().size(), 1u);
            EXPECT_EQ(boxes.calls()[0].text, QString::fromUtf8(c.message));
            continue;
        }
        EXPECT_EQ(result, fw::IDOK);
        EXPECT_TRUE(boxes.calls().empty());
        const QString folder = QDir::cleanPath(c.dados) + u'/';
        EXPECT_EQ(dlg.m_strDados, folder + QStringLiteral("QuoralBR.db"));
        EXPECT_EQ(dlg.m_strFotos, QDir::cleanPath(c.fotos) + u'/');
        EXPECT_TRUE(QFileInfo(dlg.m_strFotos).isDir());
    }
    EXPECT_EQ(contents(root + QStringLiteral("/novo/QuoralBR.db")), contents(shipped));
    EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("/sem")));
    EXPECT_EQ(contents(existing), QByteArray("banco do usuario"));
    // The shipped file stays where it is, for the next folder.
    EXPECT_TRUE(QFileInfo(shipped).isFile());
}

// A photo folder serves one database: when the database changes and the photo folder stays the one
// of the database before, the dialog says so and offers the folder beside the new database; "Sim"
// takes it, "Não" keeps the shared one, "Cancelar" stays in the dialog. A photo folder changed
// with the database, or the database kept, is not asked about.
TEST_F(ShellDialogs, FoldersDialogOffersAPhotoFolderOfItsOwnToANewDatabase)
{
    const QString root = dir.filePath(QStringLiteral("servidas"));
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/antigo/Fotos")));
    const QString antigo = root + QStringLiteral("/antigo");
    const QString fotosAntigas = antigo + QStringLiteral("/Fotos");
    struct Case {
        const char* name;
        QString dados, fotos;
        int answer; // 0: no question expected
        int result;
        QString fotosDepois;
    };
    const QString novo = root + QStringLiteral("/novo");
    // A database whose inspection names a photo the folder holds: the folder serves it already
    // (shared by an earlier "Não"), and a new folder would hide its photos.
    const QString servido = root + QStringLiteral("/servido");
    ASSERT_TRUE(QDir().mkpath(servido));
    ASSERT_TRUE(QFile::copy(CQuoralApp::ShippedDatabasePath(), servido + QStringLiteral("/QuoralBR.db")));
    QFile::setPermissions(servido + QStringLiteral("/QuoralBR.db"), QFile::ReadOwner | QFile::WriteOwner);
    {
        sql::Connection conn;
        conn.Open(ConnectionStringFor(servido + QStringLiteral("/QuoralBR.db"), false));
        conn.execute(QStringLiteral("INSERT INTO TabAux_Vistoria (Foto1_Loc) VALUES ('7_Apto_F1.jpg')"));
        QFile foto(fotosAntigas + QStringLiteral("/7_Apto_F1.jpg"));
        ASSERT_TRUE(foto.open(QIODevice::WriteOnly));
    }
    const Case cases[] = {
        {"kept, the folder already serving the new one", servido, fotosAntigas, 0, fw::IDOK, fotosAntigas + u'/'},
        {"kept, beside the new one", novo, fotosAntigas + u'/', fw::IDYES, fw::IDOK, novo + QStringLiteral("/Fotos/")},
        {"kept, shared on purpose", novo, fotosAntigas, fw::IDNO, fw::IDOK, fotosAntigas + u'/'},
        {"kept, cancelled", novo, fotosAntigas, fw::IDCANCEL, fw::IDCANCEL, QString()},
        {"changed with the database", novo, root + QStringLiteral("/outras"), 0, fw::IDOK, root + QStringLiteral("/outras/")},
        {"the same database", antigo + u'/', fotosAntigas, 0, fw::IDOK, fotosAntigas + u'/'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fw::MessageBoxResponder boxes;
        if (c.answer)
            boxes.answer(c.answer);
        CFoldersDlg dlg;
        dlg.m_strDados = antigo;
        dlg.m_strFotos = fotosAntigas;
        fw::ModalDialogHook hook([&](QDialog* d) {
            d->findChild<QLineEdit*>(QStringLiteral("1365"))->setText(c.dados);
            d->findChild<QLineEdit*>(QStringLiteral("1022"))->setText(c.fotos);
            static_cast<fw::Dialog*>(d)->SendCommand(fw::IDOK);
            if (d->isVisible())
                d->reject();
        });
        EXPECT_EQ(dlg.DoModal(), c.result);
        ASSERT_EQ(boxes.calls().size(), c.answer ? 1u : 0u);
        if (c.answer) {
            EXPECT_EQ(boxes.calls()[0].text,
                      QStringLiteral("A pasta de fotos \"%1\" guarda as fotos do banco de dados \"%2/QuoralBR.db\". Dois "
                                     "bancos de dados numa mesma pasta de fotos misturam as fotos de seus registros.\n\n"
                                     "Usar a pasta de fotos \"%3/Fotos\", ao lado do novo banco de dados?")
                          .arg(fotosAntigas, antigo, novo));
        }
        if (c.result == fw::IDOK) {
            EXPECT_EQ(dlg.m_strFotos, c.fotosDepois);
            EXPECT_TRUE(QFileInfo(dlg.m_strFotos).isDir());
        }
    }
}

// The About box: its title, the product's texts, the three links and the notice; Enter closes it.
TEST_F(ShellDialogs, AboutBoxShowsTheProductAndItsLinks)
{
    CAboutDlg dlg;
    QString notice;
    QStringList urls;
    fw::ModalDialogHook hook([&](QDialog* d) {
        notice = d->findChild<QLabel*>(QStringLiteral("1037"))->text();
        for (const char* id : {"6233", "1063", "1064"})
            urls << d->findChild<kit::HyperLink*>(QString::fromLatin1(id))->GetURL();
        EXPECT_EQ(d->findChild<QLabel*>(QStringLiteral("6261"))->text(), QStringLiteral("Quoral Windows versão 4.40"));
        EXPECT_EQ(d->findChild<QLabel*>(QStringLiteral("1061"))->text(),
                  QStringLiteral("Banco de Dados do Mercado Imobiliário"));
        EXPECT_EQ(d->findChild<QLabel*>(QStringLiteral("1059"))->text(), QStringLiteral("Informações complementares"));
        EXPECT_FALSE(d->findChild<QLabel*>(QStringLiteral("6339"))->pixmap().isNull());
        QTest::keyClick(d, Qt::Key_Return);
    });
    EXPECT_EQ(dlg.DoModal(), fw::IDOK);
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Sobre Quoral Windows"));
    EXPECT_TRUE(notice.startsWith(QStringLiteral("Aviso:")));
    EXPECT_EQ(notice, dlg.m_strNotice);
    EXPECT_EQ(urls, (QStringList{QStringLiteral("https://www.quoral.com.br"), QStringLiteral("mailto:contato@quoral.com.br"),
                                 QStringLiteral("mailto:suporte@quoral.com.br")}));
}

// The splash shows only when enabled and only once, at its picture's size, lets clicks pass,
// and closes by itself after three seconds.
TEST_F(ShellDialogs, SplashShowsOnceWhenEnabledAndClosesByItself)
{
    CSplashWnd::EnableSplashScreen(false);
    CSplashWnd::ShowSplashScreen();
    EXPECT_EQ(CSplashWnd::current(), nullptr);

    CSplashWnd::EnableSplashScreen(true);
    CSplashWnd::ShowSplashScreen();
    CSplashWnd* splash = CSplashWnd::current();
    ASSERT_NE(splash, nullptr);
    CSplashWnd::ShowSplashScreen();
    EXPECT_EQ(CSplashWnd::current(), splash);
    EXPECT_EQ(splash->size(), QSize(450, 282));
    EXPECT_TRUE(splash->windowFlags() & Qt::WindowTransparentForInput);
    EXPECT_TRUE(splash->isVisible());
    QTest::mouseClick(splash, Qt::LeftButton);
    EXPECT_EQ(CSplashWnd::current(), splash);
    // The loop ends as soon as the splash goes; the bound only ends a hang.
    QDeadlineTimer deadline(quoraltest::limiteMs(CSplashWnd::kDisplayMilliseconds + 5000));
    while (CSplashWnd::current() && !deadline.hasExpired())
        QTest::qWait(50);
    EXPECT_EQ(CSplashWnd::current(), nullptr);

    // Without its picture there is no splash.
    fw::setProgramFolder(dir.path());
    CSplashWnd::ShowSplashScreen();
    EXPECT_EQ(CSplashWnd::current(), nullptr);
    fw::setProgramFolder(QString());
    CSplashWnd::EnableSplashScreen(false);
}
