/*
 * Shows one folder as a sortable table over the file system model of a ShellBrowser. Opening a
 * folder, going up and DisplayFolder ask the browser to change folder; the view moves its root
 * when the browser reports the change through currentFolderChanged. Another view sharing the
 * browser can therefore move this list as well. An opened file goes out as fileActivated instead.
 */
#include "widgets/FileList.h"
#include "widgets/ListHeader.h"

#include "widgets/ShellBrowser.h"

#include <QDir>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QKeyEvent>

#include <algorithm>

namespace kit {

FileList::FileList(QWidget* parent) : FileList(nullptr, parent) {}

// A browser made here is a child of the list and is deleted with it; one passed in keeps its own
// owner.
FileList::FileList(ShellBrowser* browser, QWidget* parent)
    : QTreeView(parent), m_browser(browser ? browser : new ShellBrowser(this))
{
    UseListHeader(this);
    setModel(m_browser->model());
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setExpandsOnDoubleClick(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSortingEnabled(true);
    sortByColumn(0, Qt::AscendingOrder);
    setAllColumnsShowFocus(true);
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(QHeaderView::Interactive);
    setColumnWidth(0, 250);
    // Sizes and dates whole, as the model writes them, under their whole titles.
    auto largura = [this](int column, const QString& sample) {
        const QString title = model()->headerData(column, Qt::Horizontal).toString();
        // A sample 70 pixels wide under a title of 55 gives a column of 86.
        setColumnWidth(column, std::max(fontMetrics().horizontalAdvance(sample), header()->fontMetrics().horizontalAdvance(title)) + 16);
    };
    largura(1, QStringLiteral("000,00 KiB"));
    largura(3, QStringLiteral("00/00/0000 00:00"));
    connect(this, &QAbstractItemView::activated, this, &FileList::open);
    connect(m_browser, &ShellBrowser::currentFolderChanged, this, &FileList::showFolder);
    // A shared browser may already be at a folder and will not signal it again, so the list
    // catches up here.
    if (!m_browser->GetCurrentFolder().isEmpty())
        showFolder(m_browser->GetCurrentFolder());
}

void FileList::showFolder(const QString& path)
{
    QFileSystemModel* fs = m_browser->model();
    fs->setRootPath(path); // watched, so new files show
    setRootIndex(fs->index(path));
    // The selection model does not depend on the root, so entries of the folder just left could
    // otherwise still count as selected.
    clearSelection();
    scrollToTop();
}

bool FileList::DisplayFolder(const QString& path)
{
    return m_browser->SetCurrentFolder(path);
}

bool FileList::DisplayParentFolder()
{
    QDir dir(GetCurrentFolder());
    // The empty check comes first because QDir takes an empty path as the process's working
    // directory. At the top of the file system cdUp fails and the list stays where it is.
    return !GetCurrentFolder().isEmpty() && dir.cdUp() && DisplayFolder(dir.path());
}

QString FileList::GetCurrentFolder() const
{
    return m_browser->GetCurrentFolder();
}

QString FileList::GetItemPath(const QModelIndex& index) const
{
    return m_browser->pathOf(index.siblingAtColumn(0));
}

QStringList FileList::GetSelectedPaths() const
{
    QModelIndexList rows = selectionModel() ? selectionModel()->selectedRows(0) : QModelIndexList();
    // selectedRows gives no promise of row order. Comparing row numbers is enough because the
    // selected entries share one parent, the folder shown.
    std::sort(rows.begin(), rows.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    QStringList paths;
    for (const QModelIndex& i : rows)
        paths.push_back(GetItemPath(i));
    return paths;
}

void FileList::open(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    const QString path = GetItemPath(index);
    if (m_browser->model()->isDir(index.siblingAtColumn(0)))
        DisplayFolder(path);
    else
        emit fileActivated(path);
}

void FileList::keyPressEvent(QKeyEvent* event)
{
    // Handled before QTreeView, which would take Up as a move of the current row.
    if (event->key() == Qt::Key_Backspace || (event->key() == Qt::Key_Up && (event->modifiers() & Qt::AltModifier))) {
        DisplayParentFolder();
        return;
    }
    QTreeView::keyPressEvent(event);
}

} // namespace kit
