// Parsing of outside workbooks in a child process, so that a reading library that crashes on a
// damaged file gives an error instead of ending the program.
#pragma once

#include "WorkbookModel.h"

#include <functional>
#include <memory>

namespace xls {

// Runs `parse` in a child process and returns its model; throws std::runtime_error with the
// child's message, or a message about damage when the child did not finish. The child's memory
// grows with `inputSize`, the size of the file it parses.
std::unique_ptr<Book> readIsolated(const std::function<std::unique_ptr<Book>()>& parse, std::size_t inputSize);

}  // namespace xls
