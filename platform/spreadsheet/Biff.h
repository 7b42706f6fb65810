// A walk over the records of a legacy .xls workbook, for what its reading library (freexl) does not
// give or gets wrong: it reports booleans and error values alike as integers, and it cannot take a
// shared text that fills more than two records (a refusal of the whole workbook for a text of
// one-byte characters, damaged characters for one of two-byte characters).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace xls {

struct XlsExtras {
    std::vector<std::string> sheetNames;  // all sheets, in the workbook's order

    // Boolean and error cells (0-based positions).
    struct Flag {
        int sheet, row, col;
        bool error;
        std::uint8_t value;  // the boolean, or the error code
    };
    std::vector<Flag> flags;

    // When the shared texts are taken here: the workbook with its shared text table and the cells
    // that use it hidden from the reading library, the texts, and those cells.
    std::string hidden;
    std::vector<std::string> texts;
    struct SharedText {
        int sheet, row, col;
        std::uint32_t index;
    };
    std::vector<SharedText> sharedCells;
};

// Never throws: a workbook that cannot be walked gives no extras, and its reader says what is wrong.
XlsExtras readXlsExtras(const std::string& bytes);

// The text of a cell error code ("#DIV/0!" for 0x07).
const char* xlsErrorText(std::uint8_t code);

}  // namespace xls
