// The corpus of workbooks the office suite saved, one for each thing users set in their workbooks
// (named ranges, print ranges, charts, notes, filters, hidden and protected sheets, pictures,
// links, merges, rich text, quoted sheet names, a cell in the last column and in the last row),
// each as .ods, .xlsx and .xls: every workbook opens, and every cell reads as the suite's own CSV
// of its sheet has it.
#include "EngineTestSupport.h"
#include "OfficeCorpus.h"

#include <cmath>

using namespace enginetest;

namespace {

// One cell against the suite's field: a quoted field is a text, any other a number or nothing.
void expectCell(ISpreadsheetWorksheet& sheet, int row, int col, const officecorpus::Field& field) {
    const int kind = sheet.GetCellKind(row, col);
    if (field.empty()) {
        EXPECT_EQ(kind, CellEmpty) << "the engine reads \"" << sheet.GetText(row, col) << "\"";
    } else if (field.quoted) {
        EXPECT_EQ(kind, CellText);
        EXPECT_EQ(sheet.GetText(row, col), field.text);
    } else {
        EXPECT_TRUE(kind == CellInteger || kind == CellReal || kind == CellDate) << "kind " << kind;
        const double v = field.number();
        EXPECT_NEAR(sheet.GetReal(row, col, std::nan("")), v, 1e-14 * std::max(1.0, std::fabs(v))) << field.text;
    }
}

}  // namespace

TEST(SpreadsheetOfficeCorpusTest, EveryCellReadsAsTheSuiteExportsIt) {
    SpreadsheetEnginePtr e = engine();
    ASSERT_TRUE(e);
    const auto corpus = officecorpus::workbooks();
    ASSERT_GE(corpus.size(), 40u);
    for (const officecorpus::Workbook& book : corpus) {
        SCOPED_TRACE(book.name);
        SpreadsheetWorkbookPtr wb;
        try {
            wb = e->Open(book.file);
        } catch (const SpreadsheetError& err) {
            ADD_FAILURE() << "refused: " << err.what();
            continue;
        }
        ASSERT_EQ(wb->WorksheetCount(), int(book.sheets.size()));
        for (std::size_t i = 0; i < book.sheets.size(); ++i) {
            const officecorpus::Sheet& csv = book.sheets[i];
            SCOPED_TRACE(csv.name);
            auto sheet = wb->Worksheet(int(i) + 1);
            EXPECT_EQ(sheet->Name(), csv.name);
            ASSERT_TRUE(csv.exported);
            for (int r = 1; r <= int(csv.rows.size()); ++r)
                for (int c = 1; c <= int(csv.rows[r - 1].size()); ++c) {
                    SCOPED_TRACE(officecorpus::cellName(r, c));
                    expectCell(*sheet, r, c, csv.at(r, c));
                }
            // Nothing beyond what the suite exports.
            auto d = sheet->Dimensions();
            for (int r = std::max(1, d->FirstRow()); r <= d->LastRow(); ++r)
                for (int c = std::max(1, d->FirstColumn()); c <= d->LastColumn(); ++c) {
                    if (csv.at(r, c).empty())
                        EXPECT_EQ(sheet->GetCellKind(r, c), CellEmpty)
                            << officecorpus::cellName(r, c) << ": \"" << sheet->GetText(r, c) << "\"";
                }
        }
    }
}
