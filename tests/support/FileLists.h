// Every file list of the program shown in a folder, each until it has read the whole folder: the
// four kinds of file dialog of the program's one service (every route asks through it) and the
// kit's file list of the workbook import. For tests of a database that other code of the process
// must leave alone while a list shows its folder; also run by child processes of such tests.
// A test program that uses it compiles FileLists.cpp and links the framework and the widgets.
//
//   EXPECT_EQ(showEveryFileList(folder), "");
#pragma once

#include <QString>

#include <string>

// What went wrong (each list that did not show or did not read the whole folder), empty when
// nothing did.
std::string showEveryFileList(const QString& folder);
