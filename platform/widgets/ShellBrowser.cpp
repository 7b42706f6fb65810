#include "widgets/ShellBrowser.h"

#include "framework/FileListTexts.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QSortFilterProxyModel>

namespace kit {

namespace {

// The file system model with its titles, sizes, types and dates as the program writes them.
class FileSystemModel : public QFileSystemModel {
public:
    using QFileSystemModel::QFileSystemModel;

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role == Qt::DisplayRole)
            if (const QVariant text = fw::fileListText(*this, index); text.isValid())
                return text;
        return QFileSystemModel::data(index, role);
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
            if (const QVariant title = fw::fileListHeader(section); title.isValid())
                return title;
        return QFileSystemModel::headerData(section, orientation, role);
    }
};

} // namespace

// Keeps the folders of the file system model on the way to the root folder and under it, and
// the name column.
class ShellBrowser::FolderProxy : public QSortFilterProxyModel {
public:
    FolderProxy(QFileSystemModel* source, QObject* parent) : QSortFilterProxyModel(parent), m_fs(source)
    {
        setSourceModel(source);
    }

    void setRoot(const QString& root)
    {
        m_root = root;
        invalidateFilter();
    }
    const QString& root() const { return m_root; }

protected:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override
    {
        const QModelIndex index = m_fs->index(row, 0, parent);
        if (!m_fs->isDir(index))
            return false;
        if (m_root == QDir::rootPath())
            return true;
        const QString path = QDir::cleanPath(m_fs->filePath(index));
        auto within = [](const QString& inner, const QString& outer) {
            return inner == outer || inner.startsWith(outer.endsWith(u'/') ? outer : outer + u'/');
        };
        return within(path, m_root) || within(m_root, path);
    }
    bool filterAcceptsColumn(int column, const QModelIndex&) const override { return column == 0; }

private:
    QFileSystemModel* m_fs;
    QString m_root = QDir::rootPath();
};

ShellBrowser::ShellBrowser(QObject* parent)
    : QObject(parent), m_types(std::make_unique<fw::FileTypesByName>()), m_model(new FileSystemModel(this))
{
    // Lists the database's folder too: no file is read to tell its type (see FileTypesByName).
    m_model->setIconProvider(m_types.get());
    m_model->setReadOnly(true);
    m_model->setFilter(QDir::AllEntries | QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    m_model->setRootPath(QDir::rootPath());
    m_folders = new FolderProxy(m_model, this);
}

ShellBrowser::~ShellBrowser()
{
    // The model's gatherer asks the provider for types until the model is gone.
    delete m_folders;
    delete m_model;
}

QSortFilterProxyModel* ShellBrowser::folderModel() const
{
    return m_folders;
}

void ShellBrowser::SetRootFolder(const QString& path)
{
    m_folders->setRoot(path.isEmpty() ? QDir::rootPath() : QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
}

QString ShellBrowser::GetRootFolder() const
{
    return m_folders->root();
}

bool ShellBrowser::SetCurrentFolder(const QString& path)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isDir())
        return false;
    const QString clean = QDir::cleanPath(info.absoluteFilePath());
    if (clean == m_current)
        return true;
    m_current = clean;
    emit currentFolderChanged(m_current);
    return true;
}

QString ShellBrowser::pathOf(const QModelIndex& modelIndex) const
{
    return modelIndex.isValid() ? QDir::cleanPath(m_model->filePath(modelIndex)) : QString();
}

} // namespace kit
