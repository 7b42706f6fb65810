// The folder tree, file list and path buttons over one file system model, on a real folder tree.
#include "ControlsFixture.h"

#include "support/Espera.h"
#include "support/ModelTester.h"
#include "widgets/FileList.h"
#include "widgets/FolderTree.h"
#include "widgets/PathButtons.h"
#include "widgets/ShellBrowser.h"
#include "support/Prazo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

using controlstest::ControlsTest;

namespace {

// Each test gets its own small folder tree: root holds Planilhas, with three files and the
// subfolder Sub, and Outra, which stays empty. The tests then drive the widgets with these paths
// and compare what they report as plain strings, so the row counts and names asserted further down
// depend on exactly what SetUp creates.
class KitControlsShell : public ControlsTest {
protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        // canonicalPath resolves symbolic links and gives an empty string for a folder that does
        // not exist, so dir must already be on disk here; otherwise the paths below would start at
        // the file system's root.
        root = QDir(dir.path()).canonicalPath();
        planilhas = root + QStringLiteral("/Planilhas");
        sub = planilhas + QStringLiteral("/Sub");
        outra = root + QStringLiteral("/Outra");
        // This makes Planilhas too, as the parent of Sub. Both must exist before the loop, because
        // QFile creates files but no folders.
        QDir().mkpath(sub);
        QDir().mkpath(outra);
        // b.ods is created before a.xlsx, so the order of creation differs from the name order
        // that the list is expected to show.
        for (const QString& f : {planilhas + QStringLiteral("/b.ods"), planilhas + QStringLiteral("/a.xlsx"),
                                 planilhas + QStringLiteral("/notas.txt"), sub + QStringLiteral("/c.xls")}) {
            QFile file(f);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("x");
        }
    }

    // Waits until the list shows the folder with its entries loaded.
    static void waitForRows(kit::FileList& list, int rows)
    {
        // QFileSystemModel reads folders in the background, so the count can be short at first.
        // The assertion after the wait repeats the condition and reports the real count; being in
        // a helper, it leaves only the helper and not the calling test.
        quoraltest::ateQue([&] { return list.model()->rowCount(list.rootIndex()) == rows; });
        ASSERT_EQ(list.model()->rowCount(list.rootIndex()), rows);
    }

    QString root, planilhas, sub, outra;
};

// Gives the names in the order the model has at this moment. While a folder is still loading the
// result can be empty or partial, so callers compare it inside a wait.
QStringList names(const kit::FileList& list)
{
    QStringList out;
    for (int r = 0; r < list.model()->rowCount(list.rootIndex()); ++r)
        out << list.model()->index(r, 0, list.rootIndex()).data().toString();
    return out;
}

TEST_F(KitControlsShell, ListShowsAFolderOpensFoldersAndReportsSelectionsInListOrder)
{
    // The folder model is walked whole by the tester: it is kept to the test's folder.
    kit::ShellBrowser browser;
    browser.SetRootFolder(root);
    const auto folderTester = quoraltest::attachModelTester(browser.folderModel());
    kit::FileList list(&browser);
    showAndFocus(&list);
    // A file and a missing folder are both refused. The trailing slash of the accepted path is
    // gone from GetCurrentFolder.
    EXPECT_FALSE(list.DisplayFolder(planilhas + QStringLiteral("/a.xlsx")));
    EXPECT_FALSE(list.DisplayFolder(root + QStringLiteral("/falta")));
    ASSERT_TRUE(list.DisplayFolder(planilhas + QStringLiteral("/")));
    EXPECT_EQ(list.GetCurrentFolder(), planilhas);
    // Folders first, then files by name (the model sorts once the folder has loaded).
    const QStringList esperados{QStringLiteral("Sub"), QStringLiteral("a.xlsx"), QStringLiteral("b.ods"),
                                QStringLiteral("notas.txt")};
    // Waiting for four rows would not be enough here: they can all be present before they are
    // sorted, and the row numbers used below rely on the final order.
    quoraltest::ateQue([&] { return names(list) == esperados; });
    ASSERT_EQ(names(list), esperados);

    // Picked from the bottom up, reported top down.
    auto* sel = list.selectionModel();
    // Select adds to what is already selected instead of replacing it. Rows 3, 0 and 1 are
    // notas.txt, Sub and a.xlsx, and they must come back as 0, 1, 3; b.ods in row 2 stays out.
    sel->select(list.model()->index(3, 0, list.rootIndex()), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    sel->select(list.model()->index(0, 0, list.rootIndex()), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    sel->select(list.model()->index(1, 0, list.rootIndex()), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    EXPECT_EQ(list.GetSelectedPaths(),
              (QStringList{sub, planilhas + QStringLiteral("/a.xlsx"), planilhas + QStringLiteral("/notas.txt")}));

    // Enter opens a folder; Backspace goes back up.
    list.setCurrentIndex(list.model()->index(0, 0, list.rootIndex()));
    // The key acts on the current item, row 0, which is Sub because folders sort first.
    QTest::keyClick(&list, Qt::Key_Return);
    EXPECT_EQ(list.GetCurrentFolder(), sub);
    // Sub holds only c.xls, hence one row. Nothing selected in Planilhas may remain selected after
    // the move.
    waitForRows(list, 1);
    EXPECT_TRUE(list.GetSelectedPaths().isEmpty());
    QTest::keyClick(&list, Qt::Key_Backspace);
    EXPECT_EQ(list.GetCurrentFolder(), planilhas);

    // The folders-only model under the same folder; outside the root folder, only the way to it.
    auto* folders = browser.folderModel();
    // An index belongs to one model, so the path is looked up in the file system model and then
    // mapped to the folders-only proxy. Of the four entries of Planilhas only Sub is a folder,
    // which leaves one row.
    const QModelIndex pf = folders->mapFromSource(browser.model()->index(planilhas));
    quoraltest::ateQue([&] { return folders->rowCount(pf) == 1; });
    ASSERT_EQ(folders->rowCount(pf), 1);
    EXPECT_EQ(folders->columnCount(pf), 1);
    // The folder above root may hold other folders on the disk, but the proxy must show just root
    // there: it keeps the ancestors so that root can be reached, and hides root's siblings.
    const QModelIndex above = folders->mapFromSource(browser.model()->index(QFileInfo(root).path()));
    ASSERT_TRUE(above.isValid());
    quoraltest::ateQue([&] { return folders->rowCount(above) == 1; });
    ASSERT_EQ(folders->rowCount(above), 1);
    EXPECT_EQ(folders->index(0, 0, above).data().toString(), QFileInfo(root).fileName());
}

TEST_F(KitControlsShell, TreeListAndPathFollowOneAnother)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* path = new kit::PathButtons;
    auto* tree = new kit::FolderTree;
    auto* list = new kit::FileList;
    // The three widgets were made without a parent; adding them to the window's layout gives them
    // to the window, which deletes them at the end of the test.
    layout->addWidget(path);
    layout->addWidget(tree);
    layout->addWidget(list);
    // Tree and path are each tied to the list and not to one another, so the checks below also
    // show that a choice made in one reaches the other.
    tree->SetRelatedList(list);
    path->SetRelatedList(list);
    window.resize(600, 500);
    window.show();
    ASSERT_TRUE(list->DisplayFolder(planilhas));
    // There is no wait before these checks: tree and path must have followed by the time
    // DisplayFolder returns, whether or not the folder's entries have loaded.
    EXPECT_EQ(tree->GetSelectedFolder(), planilhas) << "the tree follows the list";
    EXPECT_EQ(path->GetPath(), planilhas);
    EXPECT_EQ(path->GetFolders().last(), planilhas);
    EXPECT_EQ(path->GetFolders().first(), QStringLiteral("/"));

    // Choosing in the tree shows the folder in the list and the path.
    const QModelIndex other = tree->browser()->folderModel()->mapFromSource(tree->browser()->model()->index(outra));
    // An invalid index would mean that the folder has no place in the tree, and the next step
    // would choose nothing.
    ASSERT_TRUE(other.isValid());
    tree->setCurrentIndex(other);
    EXPECT_EQ(list->GetCurrentFolder(), outra);
    EXPECT_EQ(path->GetPath(), outra);

    // A click on a folder of the path goes there.
    list->DisplayFolder(sub);
    // Looked up once Sub is shown, when Planilhas is a parent in the path and has a button to
    // click.
    const auto buttons = path->findChildren<QToolButton*>();
    QToolButton* up = nullptr;
    for (QToolButton* b : buttons)
        if (b->text() == QStringLiteral("Planilhas"))
            up = b;
    ASSERT_NE(up, nullptr);
    up->click();
    EXPECT_EQ(list->GetCurrentFolder(), planilhas);
    EXPECT_EQ(tree->GetSelectedFolder(), planilhas);
}

TEST_F(KitControlsShell, PathFoldsWhenNarrowAndWorksFromTheKeyboard)
{
    kit::PathButtons path;
    path.SetPath(sub);
    path.resize(2000, 30);
    path.show();
    // The resize must be handled before the count is read. At 2000 pixels the whole path fits; at
    // 120 some folders have to fold.
    QCoreApplication::processEvents();
    EXPECT_EQ(path.GetFoldedCount(), 0);
    path.resize(120, 30);
    QCoreApplication::processEvents();
    EXPECT_GT(path.GetFoldedCount(), 0);
    // findChildren returns hidden widgets as well, so being found says nothing about being seen;
    // that is why isVisible is checked separately.
    const auto buttons = path.findChildren<QToolButton*>();
    QToolButton* last = nullptr;
    QToolButton* parent = nullptr;
    for (QToolButton* b : buttons) {
        if (b->text() == QStringLiteral("Sub"))
            last = b;
        if (b->text() == QStringLiteral("Planilhas"))
            parent = b;
    }
    ASSERT_NE(last, nullptr);
    EXPECT_TRUE(last->isVisible()) << "the folder shown now always shows";
    EXPECT_EQ(last->focusPolicy(), Qt::StrongFocus) << "Tab reaches the row at the folder shown";

    // Widened again before the keys are tried, since a hidden button cannot take the focus that
    // Left is to move from Sub to Planilhas.
    path.resize(2000, 30);
    QCoreApplication::processEvents();
    path.activateWindow();
    last->setFocus();
    QTest::keyClick(last, Qt::Key_Left);
    EXPECT_EQ(QApplication::focusWidget(), parent);
    QSignalSpy clicked(&path, &kit::PathButtons::folderClicked);
    QTest::keyClick(parent, Qt::Key_Return);
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked.at(0).at(0).toString(), planilhas);
    EXPECT_EQ(path.GetPath(), planilhas) << "without a browser the bar moves itself";
}

TEST_F(KitControlsShell, Screenshot)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(new QLabel(QStringLiteral("Selecione a pasta de trabalho abaixo:")));
    auto* path = new kit::PathButtons;
    layout->addWidget(path);
    auto* tree = new kit::FolderTree;
    // Tree and list have the same stretch, so they share the spare height equally while labels and
    // path keep their own.
    layout->addWidget(tree, 1);
    layout->addWidget(new QLabel(QStringLiteral("Selecione as planilhas que deseja importar:")));
    auto* list = new kit::FileList;
    layout->addWidget(list, 1);
    tree->SetRelatedList(list);
    path->SetRelatedList(list);
    list->setColumnWidth(0, 200);
    window.resize(560, 520);
    window.show();
    list->DisplayFolder(planilhas);
    // Sub and the three files make four rows; without the wait the picture could show a
    // half-loaded list.
    waitForRows(*list, 4);
    tree->ExpandRoot();
    quoraltest::screenshot(&window, QStringLiteral("kit-controls-shell"));
}

} // namespace
