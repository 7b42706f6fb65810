// The cells of an .xlsx worksheet read in one pass of our own, for the sheets that hold plain values
// only (numbers, shared strings, truth values and formatted blanks), which are nearly all the large
// ones. A sheet with anything else (formulas, inline strings, errors, dates, rich content) is left to
// the reading library and the passes that mend it.
#pragma once

#include "WorkbookModel.h"

#include <string>
#include <string_view>
#include <vector>

namespace xls {

// Reads the <sheetData> element of the sheet part x into `cells`: their values, the file's cell
// format index + 1 in `style` (resolved later, as the library's are) and the rows' heights. A text
// cell holds its index in the shared string table in `text` until takeSheetCells resolves it.
// False, with `cells` to be dropped, when the sheet holds anything else; `begin` and `end` give
// the element's bytes on success.
bool readPlainSheetData(std::string_view x, Sheet& cells, std::size_t& begin, std::size_t& end);

// Moves the cells read by readPlainSheetData into the book's sheet, with the texts of their shared
// strings (a cell whose index lies outside the table keeps its format only).
void takeSheetCells(Sheet&& cells, Sheet& sheet, const std::vector<std::string>& sharedStrings);

}  // namespace xls
