// .ods files as other programs write them, each sheet beside a twin that writes the same cells
// plainly (every cell on its own, its style on the cell): the two read alike.
#include "EngineTestSupport.h"

#include <string>

using namespace enginetest;

namespace {

struct Shown {
    int kind;
    std::string text, date;
    bool operator==(const Shown&) const = default;
};

Shown shown(ISpreadsheetWorksheet& s, int r, int c) { return {s.GetCellKind(r, c), s.GetText(r, c), s.GetDateText(r, c)}; }

}  // namespace

// Default cell styles of columns and rows, repeated rows and cells, merged and covered cells,
// styled empty cells, a hidden row, a sheet ending in a million styled empty rows, and rows
// inside header rows and nested row groups.
TEST_F(SpreadsheetEngineTest, OddOdsReadsAsItsPlainTwin) {
    std::string out;
    const fs::path file = path("odd.ods");
    ASSERT_EQ(runScript(fs::path(QUORAL_FIXTURES_DIR) / "spreadsheet/write_odd_ods.py", {file.string()}, out), 0) << out;
    auto wb = m_engine->Open(file.string());
    ASSERT_EQ(wb->WorksheetCount() % 2, 0);
    for (int i = 1; i < wb->WorksheetCount(); i += 2) {
        auto odd = wb->Worksheet(i), twin = wb->Worksheet(i + 1);
        ASSERT_EQ(std::string(twin->Name()), std::string(odd->Name()) + "_ref");
        for (int r = 1; r <= 8; ++r)
            for (int c = 1; c <= 5; ++c) {
                const Shown a = shown(*odd, r, c), b = shown(*twin, r, c);
                EXPECT_EQ(a, b) << odd->Name() << " R" << r << "C" << c << ": \"" << a.text << "\" \"" << a.date
                                << "\" against \"" << b.text << "\" \"" << b.date << "\"";
            }
        auto d = odd->Dimensions(), e = twin->Dimensions();
        EXPECT_EQ(d->LastRow(), e->LastRow()) << odd->Name();
        EXPECT_EQ(d->LastColumn(), e->LastColumn()) << odd->Name();
    }
}
