#pragma once
// The files and folders of one folder as a report (name, size, type, date), several selected at
// once. Enter or a double click on a folder opens it; Backspace or Alt+Up goes to the folder
// above. Over a ShellBrowser, so a FolderTree and PathButtons follow it (see ShellBrowser.h).
//
//   list->DisplayFolder(documents);
//   for (const QString& path : list->GetSelectedPaths()) ...   // in the order the list shows

#include <QTreeView>

namespace kit {

class ShellBrowser;

class FileList : public QTreeView {
    Q_OBJECT
public:
    // Without a browser it makes its own, which the other views can share.
    explicit FileList(QWidget* parent = nullptr);
    explicit FileList(ShellBrowser* browser, QWidget* parent = nullptr);

    ShellBrowser* browser() const { return m_browser; }

    // false when the path is not an existing folder.
    bool DisplayFolder(const QString& path);
    bool DisplayParentFolder();
    QString GetCurrentFolder() const;
    // The paths of the selected entries, in the order the list shows them.
    QStringList GetSelectedPaths() const;
    QString GetItemPath(const QModelIndex& index) const;

signals:
    // A file was opened (Enter or double click on a file).
    void fileActivated(const QString& path);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void showFolder(const QString& path);
    void open(const QModelIndex& index);

    ShellBrowser* m_browser;
};

} // namespace kit
