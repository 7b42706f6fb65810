/*
 * Supplies the Portuguese cell texts, column titles, icons and type names for file lists. The
 * proxy asks the free functions first and falls back to the model's own answer when they return an
 * invalid QVariant. One private helper words the type for both the proxy and the icon provider.
 */
#include "FileListTexts.h"

#include "Locale.h"

#include <QFileInfo>
#include <QFileSystemModel>
#include <QMimeDatabase>

namespace fw {

namespace {

// A folder's type "Pasta", a file's "Arquivo XLSX" by its extension.
QString typeText(bool folder, const QFileInfo& info)
{
    if (folder)
        return QStringLiteral("Pasta");
    // suffix() takes what follows the last dot, so "dados.tar.gz" gives "Arquivo GZ".
    const QString suffix = info.suffix();
    return suffix.isEmpty() ? QStringLiteral("Arquivo") : QStringLiteral("Arquivo ") + suffix.toUpper();
}

} // namespace

QVariant fileListText(const QFileSystemModel& model, const QModelIndex& index)
{
    if (!index.isValid())
        return {};
    switch (index.column()) {
    case 1:
        // A folder gets an invalid value here, so the proxy shows the model's own size text for
        // it.
        return model.isDir(index) ? QVariant() : QVariant(displayLocale().formattedDataSize(model.size(index)));
    case 2:
        return typeText(model.isDir(index), model.fileInfo(index));
    case 3:
        return displayLocale().toString(model.lastModified(index), QLocale::ShortFormat);
    default:
        return {};
    }
}

QVariant fileListHeader(int section)
{
    static const char* const titulos[] = {"Nome", "Tamanho", "Tipo", "Modificado em"};
    return section >= 0 && section < 4 ? QVariant(QString::fromUtf8(titulos[section])) : QVariant();
}

QIcon FileTypesByName::icon(const QFileInfo& info) const
{
    // Tested before isDir(), since a root is a directory too and would get the folder icon.
    if (info.isRoot())
        return icon(Drive);
    if (info.isDir())
        return icon(Folder);
    const QMimeType mime = QMimeDatabase().mimeTypeForFile(info, QMimeDatabase::MatchExtension);
    // Falls back from the type's own theme icon to its generic one, then to the plain file icon.
    return QIcon::fromTheme(mime.iconName(), QIcon::fromTheme(mime.genericIconName(), icon(File)));
}

QString FileTypesByName::type(const QFileInfo& info) const
{
    return typeText(info.isDir(), info);
}

QVariant FileListTexts::data(const QModelIndex& index, int role) const
{
    if (role == Qt::DisplayRole)
        if (const auto* model = qobject_cast<const QFileSystemModel*>(sourceModel())) {
            // The file system model understands only its own indexes, so the proxy's index is
            // mapped first.
            const QVariant text = fileListText(*model, mapToSource(index));
            if (text.isValid())
                return text;
        }
    return QIdentityProxyModel::data(index, role);
}

QVariant FileListTexts::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        if (const QVariant title = fileListHeader(section); title.isValid())
            return title;
    return QIdentityProxyModel::headerData(section, orientation, role);
}

} // namespace fw
