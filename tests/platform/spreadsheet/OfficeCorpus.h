// The corpus of workbooks that the office suite itself saved, one for each thing users set in their
// workbooks, with the suite's own CSV of every sheet (tests/fixtures/spreadsheet/corpus, made by
// make_corpus.py beside it). The engine's tests and the worksheet window's tests both read every
// cell of it against those CSVs.
#pragma once

#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace officecorpus {

// One field of the suite's CSV: every text cell is quoted, a number is not, an empty cell is
// nothing.
struct Field {
    std::string text;
    bool quoted = false;

    bool empty() const { return !quoted && text.empty(); }
    // The number an unquoted field holds.
    double number() const { return std::strtod(text.c_str(), nullptr); }
};

struct Sheet {
    std::string name;
    bool exported = false;  // false when the suite wrote no CSV of it
    bool hidden = false;    // the suite hides it
    std::vector<std::string> merges;  // the ranges the suite shows merged ("B3:C4"), in its order
    std::vector<std::vector<Field>> rows;

    // The field at (row, column), both from 1; an empty one beyond the CSV.
    const Field& at(int row, int col) const {
        static const Field none;
        if (row < 1 || std::size_t(row) > rows.size() || col < 1 || std::size_t(col) > rows[row - 1].size()) return none;
        return rows[row - 1][col - 1];
    }
    int width() const {
        std::size_t w = 0;
        for (const auto& r : rows) w = std::max(w, r.size());
        return int(w);
    }
};

struct Workbook {
    std::string file;    // path of the workbook
    std::string name;    // "nomes.ods"
    std::string password;  // the workbook was saved under this password (none: empty)
    std::vector<Sheet> sheets;
};

// The longest text a cell holds, in UTF-16 units as the formats count them.
inline constexpr std::size_t kCellTextUnits = 32767;

// The first `units` UTF-16 units of a UTF-8 text, never cutting a character.
inline std::string firstUnits(const std::string& text, std::size_t units) {
    std::size_t used = 0, i = 0;
    while (i < text.size()) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        const std::size_t bytes = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        const std::size_t width = bytes == 4 ? 2 : 1;
        if (used + width > units) break;
        used += width;
        i += bytes;
    }
    return text.substr(0, i);
}

inline std::filesystem::path folder() { return std::filesystem::path(QUORAL_FIXTURES_DIR) / "spreadsheet/corpus"; }

// The whole of a file, gzipped or not.
inline std::string contents(const std::filesystem::path& path) {
    std::string out;
    gzFile f = gzopen(path.c_str(), "rb");
    if (!f) return out;
    char buf[1 << 16];
    for (int n; (n = gzread(f, buf, sizeof buf)) > 0;) out.append(buf, std::size_t(n));
    gzclose(f);
    return out;
}

// The suite's CSV: fields split by commas, a quoted field with doubled quotes and line feeds kept.
inline std::vector<std::vector<Field>> parseCsv(const std::string& text) {
    std::vector<std::vector<Field>> rows;
    std::vector<Field> row;
    Field field;
    bool inQuotes = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inQuotes) {
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                field.text += '"';
                ++i;
            } else if (c == '"') {
                inQuotes = false;
            } else {
                field.text += c;
            }
        } else if (c == '"') {
            inQuotes = field.quoted = true;
        } else if (c == ',') {
            row.push_back(std::move(field));
            field = {};
        } else if (c == '\n' || c == '\r') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            row.push_back(std::move(field));
            field = {};
            rows.push_back(std::move(row));
            row.clear();
        } else {
            field.text += c;
        }
    }
    if (!row.empty() || !field.empty()) {
        row.push_back(std::move(field));
        rows.push_back(std::move(row));
    }
    // A line of empty fields holds nothing: the rows end where the last value is.
    while (!rows.empty() && std::all_of(rows.back().begin(), rows.back().end(), [](const Field& f) { return f.empty(); }))
        rows.pop_back();
    return rows;
}

// Every workbook of the corpus, with its sheets' names and the suite's CSVs.
inline std::vector<Workbook> workbooks() {
    namespace fs = std::filesystem;
    std::vector<Workbook> out;
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder())) {
        const std::string ext = entry.path().extension().string();
        if (ext == ".ods" || ext == ".xlsx" || ext == ".xls") files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
        Workbook wb;
        wb.file = file.string();
        wb.name = file.filename().string();
        std::ifstream names(folder() / (file.stem().string() + ".sheets"));
        std::string name;
        while (std::getline(names, name)) {
            Sheet sheet;
            sheet.name = name;
            const std::string csv = wb.name + "." + std::to_string(wb.sheets.size() + 1) + ".csv";
            for (const fs::path& p : {folder() / csv, folder() / (csv + ".gz")})
                if (fs::exists(p)) {
                    sheet.exported = true;
                    sheet.rows = parseCsv(contents(p));
                }
            wb.sheets.push_back(std::move(sheet));
        }
        // "hidden<TAB>n" and "merge<TAB>n<TAB>B3:C4", sheets counted from 1.
        std::ifstream layout(folder() / (wb.name + ".layout"));
        for (std::string line; std::getline(layout, line);) {
            const auto tab = line.find('\t'), tab2 = line.find('\t', tab + 1);
            const std::size_t n = std::size_t(std::atoi(line.c_str() + tab + 1));
            if (tab == std::string::npos || n < 1 || n > wb.sheets.size()) continue;
            if (line.compare(0, tab, "hidden") == 0) wb.sheets[n - 1].hidden = true;
            else if (line.compare(0, tab, "merge") == 0 && tab2 != std::string::npos)
                wb.sheets[n - 1].merges.push_back(line.substr(tab2 + 1));
        }
        std::ifstream password(folder() / (file.stem().string() + ".password"));
        std::getline(password, wb.password);
        out.push_back(std::move(wb));
    }
    return out;
}

// "B3" for (3, 2).
inline std::string cellName(int row, int col) {
    std::string letters;
    for (int c = col; c > 0; c = (c - 1) / 26) letters.insert(letters.begin(), char('A' + (c - 1) % 26));
    return letters + std::to_string(row);
}

}  // namespace officecorpus
