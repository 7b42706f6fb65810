// The zip package of an .xlsx file: read through liborcus, written with zlib. Used to mend what the
// libraries the engine builds on miss: relationships with absolute targets and inline strings (which
// the reader skips) and numbers that the writer prints with 16 significant digits only.
#pragma once

#include <string>
#include <vector>

namespace xls {

struct ZipEntry {
    std::string name;
    std::string data;
};

std::vector<ZipEntry> readZip(const std::string& bytes);  // throws on a broken package
std::string writeZip(const std::vector<ZipEntry>& entries);

// The package as the reader takes it: absolute relationship targets ("/xl/worksheets/sheet1.xml")
// made relative to their part, inline strings moved into the shared string table and single
// underlines ("<u/>") given their value. The bytes come
// back unchanged when there is nothing to mend (or the package cannot be read).
std::string prepareXlsx(const std::string& bytes);

// A number whose exact text the writer would shorten: its cell (1-based) and its exact text.
struct ExactNumber {
    int row, col;
    std::string text;
};
// Whether the writer's 16-digit form of v reads back as another number; then `text` gets v's
// shortest exact form.
bool needsExactText(double v, std::string& text);
// Puts the exact texts into the sheets of a written .xlsx file (sheet i is "xl/worksheets/sheet<i>.xml",
// each list in row-major order).
void writeExactNumbers(const std::string& path, const std::vector<std::vector<ExactNumber>>& sheets);

}  // namespace xls
