/*
 * Shows folders as a tree tied to a ShellBrowser, whose current folder is the state shared with
 * the file list. Choosing a folder here asks the browser to go there; its currentFolderChanged
 * signal leads to followFolder, which expands and selects the folder whichever view began the
 * change. The tree works on a proxy model, so indexes are mapped between it and the browser's own
 * model on the way. Until a browser is set, the methods do nothing or return empty values.
 */
#include "widgets/FolderTree.h"

#include "widgets/FileList.h"
#include "widgets/ShellBrowser.h"

#include <QDir>
#include <QFileSystemModel>
#include <QSortFilterProxyModel>

namespace kit {

FolderTree::FolderTree(QWidget* parent) : FolderTree(nullptr, parent) {}

FolderTree::FolderTree(ShellBrowser* browser, QWidget* parent) : QTreeView(parent)
{
    setHeaderHidden(true);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    if (browser)
        setBrowser(browser);
}

void FolderTree::SetRelatedList(FileList* list)
{
    if (list)
        setBrowser(list->browser());
}

void FolderTree::setBrowser(ShellBrowser* browser)
{
    if (m_browser == browser || !browser)
        return;
    // Without this the tree would also follow the browser it has left.
    if (m_browser)
        disconnect(m_browser, nullptr, this, nullptr);
    m_browser = browser;
    setModel(browser->folderModel());
    // This must come after setModel, which gives the view a new selection model; a connection made
    // earlier would listen to the old one.
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { chosen(current); });
    connect(browser, &ShellBrowser::currentFolderChanged, this, &FolderTree::followFolder);
    if (!browser->GetCurrentFolder().isEmpty())
        followFolder(browser->GetCurrentFolder());
}

void FolderTree::ExpandRoot()
{
    if (!m_browser)
        return;
    const QModelIndex root = m_browser->folderModel()->mapFromSource(m_browser->model()->index(QDir::rootPath()));
    if (root.isValid())
        expand(root);
}

QString FolderTree::GetSelectedFolder() const
{
    if (!m_browser)
        return QString();
    return m_browser->pathOf(m_browser->folderModel()->mapToSource(currentIndex()));
}

bool FolderTree::SelectFolder(const QString& path)
{
    return m_browser && m_browser->SetCurrentFolder(path);
}

void FolderTree::followFolder(const QString& path)
{
    if (!m_browser)
        return;
    // Asking the model for the path makes its folders along the way.
    const QModelIndex source = m_browser->model()->index(path);
    const QModelIndex index = m_browser->folderModel()->mapFromSource(source);
    if (!index.isValid())
        return;
    // setCurrentIndex emits currentChanged before it returns, and chosen would answer by asking
    // the browser for the same folder again. The flag has to cover the whole change.
    m_following = true;
    // A folder can show only when the ones above it are open, so the walk runs from its parent up
    // to the top level.
    for (QModelIndex up = index.parent(); up.isValid(); up = up.parent())
        expand(up);
    setCurrentIndex(index);
    scrollTo(index);
    m_following = false;
}

void FolderTree::chosen(const QModelIndex& current)
{
    if (m_following || !m_browser || !current.isValid())
        return;
    m_browser->SetCurrentFolder(m_browser->pathOf(m_browser->folderModel()->mapToSource(current)));
}

} // namespace kit
