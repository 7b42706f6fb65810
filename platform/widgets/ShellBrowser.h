#pragma once
// One file system model shared by a folder tree, a file list and a path bar, and the folder
// they all show: choosing a folder in any of them moves the others there.
//
//   auto* list = new kit::FileList(dialog);          // makes the browser
//   auto* tree = new kit::FolderTree(dialog);
//   auto* path = new kit::PathButtons(dialog);
//   tree->SetRelatedList(list);
//   path->SetRelatedList(list);
//   list->DisplayFolder(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
//
// Folders load in the background (the model's own gatherer); the views fill as they arrive.

#include <QObject>
#include <QString>

#include <memory>

class QAbstractFileIconProvider;
class QAbstractItemModel;
class QFileSystemModel;
class QModelIndex;
class QSortFilterProxyModel;

namespace kit {

class ShellBrowser : public QObject {
    Q_OBJECT
public:
    explicit ShellBrowser(QObject* parent = nullptr);
    ~ShellBrowser() override;

    // Files and folders (hidden ones left out), read-only.
    QFileSystemModel* model() const { return m_model; }
    // The folders alone, one column, over the same model.
    QSortFilterProxyModel* folderModel() const;

    // The folders offered are this one, those above it (the way to it) and those under it;
    // the whole file system by default.
    void SetRootFolder(const QString& path);
    QString GetRootFolder() const;

    // false (and nothing changes) when the path is not an existing folder.
    bool SetCurrentFolder(const QString& path);
    const QString& GetCurrentFolder() const { return m_current; }
    QString pathOf(const QModelIndex& modelIndex) const;

signals:
    void currentFolderChanged(const QString& path);

private:
    // Tells the model's files apart by name; lives until the model is gone.
    std::unique_ptr<QAbstractFileIconProvider> m_types;
    QFileSystemModel* m_model;
    class FolderProxy;
    FolderProxy* m_folders;
    QString m_current;
};

} // namespace kit
