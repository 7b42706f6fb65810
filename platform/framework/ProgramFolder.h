#pragma once
// The program folder: data files and templates shipped with the program are found there.

#include <QString>

namespace fw {

// The executable's folder, or the folder named by QUORAL_BIN_DIR when that exists (tests run
// from their own folder but read the program's files), or the one set explicitly.
QString ProgramFolder();
// A path under the program folder.
QString ProgramPath(const QString& relative);
void setProgramFolder(const QString& folder);

// A name read from outside data (a template, a record) joined to the folder it belongs to and
// cleaned; empty when the folder or the name is empty or the result lies outside the folder.
QString PathInFolder(const QString& folder, const QString& name);

} // namespace fw
