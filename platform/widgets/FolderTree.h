#pragma once
// The tree of folders of the file system; the folder chosen in it is the one its related file
// list shows, and it follows that list wherever it goes (see ShellBrowser.h).
//
//   tree->SetRelatedList(list);
//   tree->ExpandRoot();

#include <QTreeView>

namespace kit {

class FileList;
class ShellBrowser;

class FolderTree : public QTreeView {
    Q_OBJECT
public:
    explicit FolderTree(QWidget* parent = nullptr);
    explicit FolderTree(ShellBrowser* browser, QWidget* parent = nullptr);

    // Shares the list's browser: choosing here shows the folder there, and back.
    void SetRelatedList(FileList* list);
    void setBrowser(ShellBrowser* browser);
    ShellBrowser* browser() const { return m_browser; }

    void ExpandRoot();
    // The folder chosen in the tree; empty when none.
    QString GetSelectedFolder() const;
    bool SelectFolder(const QString& path);

private:
    void followFolder(const QString& path);
    void chosen(const QModelIndex& current);

    ShellBrowser* m_browser = nullptr;
    bool m_following = false;
};

} // namespace kit
