#pragma once
// The program's help: an HTML folder next to the program, opened in the desktop's browser.

#include <QString>

namespace fw {

// The folder "help" in the program folder.
QString HelpFolder();
// Whether the help folder holds its index page. The program ships no help files, so this is
// false unless one was installed by hand; the help commands show disabled while it is.
bool HelpAvailable();
// Opens the page (a file name inside the help folder; empty for "index.html"). A missing help
// folder or page is reported in a message box; a name that would leave the folder is refused.
bool ShowHelp(const QString& page = QString());

} // namespace fw
