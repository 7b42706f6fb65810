/*
 * Locates the help folder and opens its pages through OpenUrl, reporting a missing page itself.
 */
#include "Help.h"

#include "Ids.h"
#include "Launcher.h"
#include "MessageBox.h"
#include "ProgramFolder.h"
#include "StringTable.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace fw {

QString HelpFolder()
{
    return ProgramPath(QStringLiteral("help"));
}

bool HelpAvailable()
{
    return QFileInfo(QDir(HelpFolder()).filePath(QStringLiteral("index.html"))).isFile();
}

bool ShowHelp(const QString& page)
{
    const QString folder = QDir::cleanPath(HelpFolder());
    const QString name = page.isEmpty() ? QStringLiteral("index.html") : page;
    const QString path = QDir::cleanPath(QDir(folder).filePath(name));
    // cleanPath has already resolved "..", and the added slash stops a sibling from matching: with
    // folder "/app/help", page "../help2/a.html" becomes "/app/help2/a.html" and fails the test.
    const bool inside = path.startsWith(folder + u'/');
    if (!inside || !QFileInfo(path).isFile()) {
        AfxMessageBox(FormatString(IDP_HELP_MISSING, {QDir::toNativeSeparators(inside ? path : folder)}),
                      MB_ICONEXCLAMATION);
        return false;
    }
    return OpenUrl(QUrl::fromLocalFile(path));
}

} // namespace fw
