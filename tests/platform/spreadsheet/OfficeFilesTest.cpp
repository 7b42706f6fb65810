// Workbooks that a real office suite wrote, read through the engine and compared cell by cell with
// what the suite itself shows of them. The workbooks and the suite's texts are made by
// tools/officefixtures/make_office_fixtures.py (tests/fixtures/spreadsheet/office).
#include "EngineTestSupport.h"
#include "support/Sanitizers.h"

#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <map>
#include <optional>

using namespace enginetest;

namespace {

struct Shown {
    std::string text;   // as the cell's format shows it
    std::string value;  // without the format
};

struct SuiteSheet {
    std::string name;
    std::map<std::pair<int, int>, Shown> cells;  // by (row, column)
};

std::string unescape(std::string_view s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\' || i + 1 == s.size()) {
            out += s[i];
            continue;
        }
        const char c = s[++i];
        out += c == 'n' ? '\n' : c == 't' ? '\t' : c;
    }
    return out;
}

// The suite's text of a workbook: "sheet\tName" lines and "A1\tshown\tvalue" lines.
std::vector<SuiteSheet> suiteText(const std::string& path) {
    std::ifstream in(path);
    std::vector<SuiteSheet> sheets;
    std::string line;
    std::getline(in, line);  // the suite's version
    while (std::getline(in, line)) {
        const auto tab = line.find('\t');
        if (line.rfind("sheet\t", 0) == 0) {
            sheets.push_back({line.substr(6), {}});
            continue;
        }
        const auto tab2 = line.find('\t', tab + 1);
        if (sheets.empty() || tab == std::string::npos || tab2 == std::string::npos) {
            ADD_FAILURE() << path << ": " << line;
            continue;
        }
        std::size_t i = 0;
        int col = 0;
        while (i < tab && std::isalpha(static_cast<unsigned char>(line[i]))) col = col * 26 + (line[i++] - 'A' + 1);
        const int row = std::stoi(line.substr(i, tab - i));
        sheets.back().cells[{row, col}] = {unescape(line.substr(tab + 1, tab2 - tab - 1)), unescape(line.substr(tab2 + 1))};
    }
    return sheets;
}

// Day serials as the suite counts them: from 30 December 1899, which is also the engine's count
// for every date of the fixtures (none falls in January or February 1900).
double daySerial(int y, int m, int d) {
    using namespace std::chrono;
    return (sys_days{year{y} / month(unsigned(m)) / day(unsigned(d))} - sys_days{1899y / December / 30d}).count();
}

// The suite's unformatted text of a number: "1234.5", "15.5%", "03/05/2021 10:30:00" (month first),
// "12:30:00 PM", "36:00:00" (a duration).
std::optional<double> suiteValue(const std::string& t) {
    int a = 0, b = 0, c = 0, h = 0, mi = 0, s = 0, n = 0;
    char ampm[3] = {};
    if (std::sscanf(t.c_str(), "%d/%d/%d%n", &a, &b, &c, &n) == 3) {
        std::sscanf(t.c_str() + n, " %d:%d:%d", &h, &mi, &s);
        return daySerial(c, a, b) + (h * 3600 + mi * 60 + s) / 86400.0;
    }
    if (std::sscanf(t.c_str(), "%d:%d:%d %2s", &h, &mi, &s, ampm) >= 3) {
        if (std::string(ampm) == "PM" && h < 12) h += 12;
        if (std::string(ampm) == "AM" && h == 12) h = 0;
        return (h * 3600 + mi * 60 + s) / 86400.0;
    }
    char* end = nullptr;
    const double v = std::strtod(t.c_str(), &end);
    if (end == t.c_str()) return std::nullopt;
    if (*end == '%') return v / 100;
    return *end ? std::nullopt : std::optional<double>(v);
}

bool isDateText(const std::string& t) {
    int d, m, y, n = 0;
    return std::sscanf(t.c_str(), "%2d/%2d/%4d%n", &d, &m, &y, &n) == 3 && n == 10;
}

// One cell read as the program reads it (a text as it is, a number as its value, a date as its
// serial and "dd/mm/yyyy[ hh:mm:ss]") against the suite's texts of it.
void expectCell(ISpreadsheetWorksheet& sheet, int row, int col, const Shown& suite, bool legacy) {
    const int kind = sheet.GetCellKind(row, col);
    switch (kind) {
    case CellEmpty:
        EXPECT_EQ(suite.text, "") << "the engine reads nothing";
        return;
    case CellText:
        EXPECT_EQ(sheet.GetText(row, col), suite.text);
        return;
    case CellInteger:
    case CellReal:
    case CellDate:
        break;
    default:
        ADD_FAILURE() << "kind " << kind;
        return;
    }
    const std::string text = sheet.GetText(row, col);
    if (kind != CellDate && (text == "TRUE" || text == "FALSE")) {
        // The suite reads the truth values of its own .xls files back as the numbers 1 and 0,
        // though the file stores them as truth values.
        const bool asNumber = legacy && (suite.text == "1" || suite.text == "0");
        EXPECT_EQ(text, asNumber ? (suite.text == "1" ? "TRUE" : "FALSE") : suite.text);
        return;
    }
    // A number is read as its value; the suite shows it through its format.
    const auto value = suiteValue(suite.value);
    ASSERT_TRUE(value) << "the suite shows no number: \"" << suite.text << "\"";
    const double v = sheet.GetReal(row, col, std::nan(""));
    if (kind == CellDate) {
        EXPECT_NEAR(v, *value, 0.5 / 86400) << "the suite: " << suite.value;  // to the second it shows
    } else {
        // The suite writes fifteen significant digits.
        EXPECT_NEAR(v, *value, 1e-14 * std::max(1.0, std::fabs(*value))) << "the suite: " << suite.value;
    }
    if (kind != CellDate || !isDateText(suite.text)) return;  // a time alone or a duration: by value
    // A date shows its day; the time when its format shows one (the program omits midnight), and
    // the value above holds a time that the format hides.
    const std::string date = sheet.GetDateText(row, col);
    EXPECT_EQ(date.substr(0, 10), suite.text.substr(0, 10));
    if (suite.text.size() > 10) {
        EXPECT_EQ(date.size() > 10 ? date.substr(10) : std::string(" 00:00:00"), suite.text.substr(10));
    }
}

std::string cellName(int row, int col) {
    std::string letters;
    for (int c = col; c > 0; c = (c - 1) / 26) letters.insert(letters.begin(), char('A' + (c - 1) % 26));
    return letters + std::to_string(row);
}

}  // namespace

// Every workbook of the fixtures' folder, as each format stores it: numbers, texts with the spaces
// as typed, truth values, dates before 1900 and up to 9999, times hidden by a date format,
// durations, currency, percentages, merges, formulas giving each kind of result, charts and notes
// (which are passed over), and the program's own report: written by the engine (.xlsx) and saved
// again by the suite (.xls).
TEST(SpreadsheetOfficeFilesTest, CellsReadAsTheOfficeSuiteShowsThem) {
    SpreadsheetEnginePtr e = engine();
    ASSERT_TRUE(e);
    for (const char* name : {"celulas.ods", "celulas.xlsx", "celulas.xls", "grafico.ods", "grafico.xlsx",
                             "grafico.xls", "relatorio.xlsx", "relatorio.xls"}) {
        SCOPED_TRACE(name);
        const std::string file = fixture(std::string("office/") + name);
        const bool legacy = std::string_view(name).ends_with(".xls");
        const std::vector<SuiteSheet> sheets = suiteText(file + ".txt");
        ASSERT_FALSE(sheets.empty());
        SpreadsheetWorkbookPtr wb;
        try {
            wb = e->Open(file);
        } catch (const SpreadsheetError& err) {
            ADD_FAILURE() << err.what();
            continue;
        }
        ASSERT_EQ(wb->WorksheetCount(), int(sheets.size()));
        for (std::size_t i = 0; i < sheets.size(); ++i) {
            auto sheet = wb->Worksheet(int(i) + 1);
            EXPECT_EQ(sheet->Name(), sheets[i].name);
            for (const auto& [at, shown] : sheets[i].cells) {
                SCOPED_TRACE(sheets[i].name + "!" + cellName(at.first, at.second) + ": \"" + shown.text + "\"");
                expectCell(*sheet, at.first, at.second, shown, legacy);
            }
            // Nothing more than the suite shows.
            auto d = sheet->Dimensions();
            for (int r = d->FirstRow(); r >= 1 && r <= d->LastRow(); ++r)
                for (int c = d->FirstColumn(); c <= d->LastColumn(); ++c)
                    if (!sheets[i].cells.count({r, c})) {
                        EXPECT_EQ(sheet->GetCellKind(r, c), CellEmpty)
                            << sheets[i].name << "!" << cellName(r, c) << ": \"" << sheet->GetText(r, c) << "\"";
                    }
        }
    }
}

// A file of a kilobyte whose repeat counts fill whole sheets: the values it repeats read wherever
// the counts put them, at the cost of the file's size, not of the cells it spans. The bound on
// memory is loose on purpose; the reading's time is spreadsheet_bench's.
TEST_F(SpreadsheetEngineTest, RepeatCountsCostWhatTheFileHoldsNotWhatItSpans) {
    const std::string file = written("ods", "repeats", "repeats.ods");
    auto wb = m_engine->Open(file);
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);  // the reader program, and the script that wrote the file
    if (!quoraltest::kSanitized) {
        EXPECT_LT(usage.ru_maxrss, 200L * 1024) << "kB";
    }

    ASSERT_EQ(wb->WorksheetCount(), 11);
    auto values = wb->Worksheet(1);
    EXPECT_EQ(values->GetText(1, 1), "início");
    for (auto [row, col] : {std::pair{2, 1}, {2, 16000}, {700000, 9000}, {1048575, 16000}}) {
        EXPECT_EQ(values->GetCellKind(row, col), CellInteger) << row << ", " << col;
        EXPECT_EQ(values->GetInteger(row, col), 7) << row << ", " << col;
    }
    EXPECT_EQ(values->GetCellKind(2, 16001), CellEmpty);  // a style only
    EXPECT_EQ(values->GetText(1048576, 1), "fim");
    EXPECT_EQ(values->GetCellKind(1048576, 2), CellEmpty);
    auto d = values->Dimensions();
    EXPECT_EQ((std::array{d->FirstRow(), d->FirstColumn(), d->LastRow(), d->LastColumn()}),
              (std::array{1, 1, 1048576, 16000}));
    for (int i : {2, 3}) {
        auto empty = wb->Worksheet(i);
        EXPECT_EQ(empty->Dimensions()->LastRow(), 0) << empty->Name();
        EXPECT_EQ(empty->GetCellKind(1048576, 16384), CellEmpty) << empty->Name();
    }
    auto last = wb->Worksheet(11);
    EXPECT_EQ(last->GetInteger(1048576, 16384), 7);
    EXPECT_EQ(last->Dimensions()->LastColumn(), 16384);

    // Written as .xlsx, whose cells have no repeat counts, these would be billions of cells.
    auto copy = m_engine->Open(file, path("copy.xlsx").string());
    try {
        copy->Close();
        ADD_FAILURE() << "the copy must be refused";
    } catch (const SpreadsheetError& e) {
        EXPECT_EQ(e.status(), SpreadsheetStatus::NotSupported) << e.what();
    }
    EXPECT_FALSE(fs::exists(path("copy.xlsx")));
    if (quoraltest::kSanitized)
        GTEST_SKIP() << quoraltest::kSanitizedLimits;
}
