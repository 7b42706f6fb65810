#pragma once
// The texts of a list of files as the program writes them, wherever Qt's file system model is
// shown (the kit's file list, Qt's own file dialog): the model's own follow the system's language
// and locale ("Date Modified", "14 Dec 2026", "2.93 KiB", "Folder", "xlsx File").
//
//   dialog.setProxyModel(new fw::FileListTexts(&dialog));   // Qt's file dialog in Portuguese

#include <QFileIconProvider>
#include <QIdentityProxyModel>
#include <QVariant>

class QFileSystemModel;

namespace fw {

// The text of a cell of the model: sizes and dates in pt_BR, a folder's type "Pasta", a file's
// "Arquivo XLSX"; an invalid value where the model's own text stands (the names).
QVariant fileListText(const QFileSystemModel& model, const QModelIndex& index);
// The column titles "Nome", "Tamanho", "Tipo" and "Modificado em"; invalid for another column.
QVariant fileListHeader(int section);

// Shows a file system model with those texts. Sorting stays the model's own (a size by its bytes,
// a date by its time, not by their texts).
class FileListTexts : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
};

// Tells a file's icon and type by its name alone, for every file system model the program shows.
// Qt's own provider reads the first bytes of each file whose name leaves its type open (a
// database, its "-wal" and "-shm"); closing that read drops every lock the process holds on the
// file, so a database open in this process would lose SQLite's locks to a file list.
class FileTypesByName : public QFileIconProvider {
public:
    using QFileIconProvider::icon;
    QIcon icon(const QFileInfo& info) const override;
    QString type(const QFileInfo& info) const override;
};

} // namespace fw
