// The cells of an .xlsx worksheet read in one pass of our own, for the sheets that hold plain values
// only (numbers, shared strings, truth values and formatted blanks), which are nearly all the large
// ones. A sheet with anything else (formulas, inline strings, errors, dates, rich content) is left to
// the reading library and the passes that mend it.
#pragma once

#include "WorkbookModel.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace xls {

// Reads the sheet part as it is unpacked, a slice at a time: its <sheetData> element into `cells`
// (their values, the file's cell format index + 1 in `style`, resolved later as the library's are,
// and the rows' heights), the rest of the part into `stripped` with an empty <sheetData/>, so the
// part is never held whole. A text cell holds its index in the shared string table in `text` until
// takeSheetCells resolves it. feed() and finish() give false once the sheet holds anything else;
// `cells` is then to be dropped.
class PlainSheetReader {
public:
    explicit PlainSheetReader(Sheet& cells) : m_cells(cells) {}
    bool feed(std::string_view slice);
    bool finish(std::string& stripped);

private:
    enum Phase { Before, Rows, After, Failed };
    Sheet& m_cells;
    Phase m_phase = Before;
    std::string m_buf;       // text not yet taken
    std::string m_stripped;  // the part without its cells, so far
    std::uint64_t m_row = 0;
    bool take();  // takes what m_buf holds whole; false when the sheet is not plain
    // 1 a row taken, 0 more text needed, -1 not plain; rows starting before `whole` (where the
    // last row end of x begins) are whole.
    int row(std::string_view x, std::size_t& at, std::size_t whole);
};

// Moves the cells read by readPlainSheetData into the book's sheet, with the texts of their shared
// strings (a cell whose index lies outside the table keeps its format only).
void takeSheetCells(Sheet&& cells, Sheet& sheet, const std::vector<std::string>& sharedStrings);

}  // namespace xls
