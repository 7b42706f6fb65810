// Parsing of outside workbooks in a separate reader program (xlsread, in the program folder), so
// that a reading library that crashes on a damaged file gives an error instead of ending the
// program. The program is started with posix_spawn, never by a bare fork: the caller is a
// multithreaded program, and the libraries' code is not safe to run in a forked copy of it.
#pragma once

#include "WorkbookModel.h"

#include <memory>
#include <string>

namespace xls {

// Parses the workbook bytes in the reader program and returns its model; throws
// std::runtime_error with the reader's message, or a message about damage when it did not finish.
std::unique_ptr<Book> readIsolated(const std::string& bytes);
// The same for the workbook open at `fd` (a file, read from its start by the reader).
std::unique_ptr<Book> readIsolatedFile(int fd);

// The same for the workbook file at `path`, which the reader opens itself: whatever the opening
// waits for, the caller's wait ends with its stop. Throws FileError when the file cannot be opened.
std::unique_ptr<Book> readIsolatedPath(const std::string& path);

// The reader program's whole work: the workbook at `path` (when given) or on fd 0, the result on
// fd 3. Returns its exit code.
int readerProgramMain(const char* path = nullptr);

// Name of the reader program; it is looked for beside the module that holds this code.
inline constexpr const char* kReaderProgramName = "xlsread";
// Another folder to take the reader program from (for code linked into a program elsewhere).
void setReaderProgramFolder(const std::string& folder);

}  // namespace xls
