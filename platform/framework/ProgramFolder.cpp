/*
 * Finds the program's folder afresh on each call, an explicitly set one winning over the
 * environment's, and joins names to folders as path text.
 */
#include "ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace fw {

namespace {
QString g_folder;
}

QString ProgramFolder()
{
    if (!g_folder.isEmpty())
        return g_folder;
    const QString env = qEnvironmentVariable("QUORAL_BIN_DIR");
    if (!env.isEmpty() && QFileInfo(env).isDir())
        return QDir::cleanPath(QFileInfo(env).absoluteFilePath());
    return QCoreApplication::applicationDirPath();
}

QString ProgramPath(const QString& relative)
{
    return QDir(ProgramFolder()).filePath(relative);
}

void setProgramFolder(const QString& folder)
{
    // Made absolute now, so a later change of working directory does not move it; empty brings
    // back the lookup.
    g_folder = folder.isEmpty() ? QString() : QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
}

QString PathInFolder(const QString& folder, const QString& name)
{
    if (folder.isEmpty() || name.isEmpty())
        return QString();
    const QString base = QDir::cleanPath(folder);
    const QString path = QDir::cleanPath(QDir(base).filePath(name));
    // The closing slash keeps siblings out: "../bc/x" in "/a/b" cleans to "/a/bc/x", which lacks
    // the prefix "/a/b/".
    const QString prefix = base.endsWith(u'/') ? base : base + u'/';
    return path.size() > prefix.size() && path.startsWith(prefix) ? path : QString();
}

} // namespace fw
