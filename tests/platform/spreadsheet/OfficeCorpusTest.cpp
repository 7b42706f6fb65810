// The corpus of workbooks the office suite saved, one for each thing users set in their workbooks
// (named ranges, print ranges, charts, notes, filters, hidden and protected sheets, pictures,
// links, merges, rich text, quoted sheet names, a cell in the last column and in the last row,
// pivot tables, every kind of formula, links to another file, a text past the longest a cell
// holds, a hidden first sheet), each as .ods, .xlsx and .xls, and workbooks written by a spreadsheet library:
// every workbook opens, every cell reads as the suite's own CSV of its sheet has it, each sheet is
// hidden where the suite hides it, and a text the engine cuts is told by its sheet and cell.
// Workbooks saved under a password are refused as protected, whatever their extension.
#include "EngineTestSupport.h"
#include "OfficeCorpus.h"

#include <cmath>

using namespace enginetest;

namespace {

// One cell against the suite's field: a quoted field is a text, any other a number or nothing.
// A text past the longest a cell holds reads cut to it; `cut` then tells so.
void expectCell(ISpreadsheetWorksheet& sheet, int row, int col, const officecorpus::Field& field, bool& cut) {
    const int kind = sheet.GetCellKind(row, col);
    if (field.empty()) {
        EXPECT_EQ(kind, CellEmpty) << "the engine reads \"" << sheet.GetText(row, col) << "\"";
    } else if (field.quoted) {
        const std::string held = officecorpus::firstUnits(field.text, officecorpus::kCellTextUnits);
        cut = held.size() < field.text.size();
        EXPECT_EQ(kind, CellText);
        EXPECT_EQ(sheet.GetText(row, col), held);
    } else {
        EXPECT_TRUE(kind == CellInteger || kind == CellReal || kind == CellDate) << "kind " << kind;
        const double v = field.number();
        EXPECT_NEAR(sheet.GetReal(row, col, std::nan("")), v, 1e-14 * std::max(1.0, std::fabs(v))) << field.text;
    }
}

// A workbook saved under a password: refused as protected, by the format its bytes have, never as
// damaged; under any of the three extensions, or none.
void expectProtected(ISpreadsheetEngine& e, const officecorpus::Workbook& book, const fs::path& dir) {
    const fs::path file(book.file);
    const std::string ext = file.extension().string();
    for (const std::string& as : {std::string(".xlsx"), std::string(".ods"), std::string(".xls"), std::string()}) {
        const fs::path copy = dir / ("copia" + as);
        fs::copy_file(file, copy, fs::copy_options::overwrite_existing);
        SCOPED_TRACE("as " + copy.filename().string());
        try {
            e.Open(copy.string());
            ADD_FAILURE() << "a workbook saved under a password opened";
        } catch (const SpreadsheetError& err) {
            const std::string what = err.what();
            EXPECT_EQ(err.status(), SpreadsheetStatus::PasswordProtected);
            EXPECT_NE(what.find("a pasta de trabalho (" + ext + ") não pôde ser lida: ela está protegida por senha"),
                      std::string::npos)
                << what;
            EXPECT_EQ(what.find("danificad"), std::string::npos) << what;
        }
    }
}

}  // namespace

using SpreadsheetOfficeCorpusTest = SpreadsheetEngineTest;

TEST_F(SpreadsheetOfficeCorpusTest, EveryCellReadsAsTheSuiteExportsIt) {
    ISpreadsheetEngine* e = m_engine.get();
    const auto corpus = officecorpus::workbooks();
    ASSERT_GE(corpus.size(), 40u);
    int protectedBooks = 0, cutBooks = 0;
    for (const officecorpus::Workbook& book : corpus) {
        SCOPED_TRACE(book.name);
        if (!book.password.empty()) {
            ++protectedBooks;
            expectProtected(*e, book, m_dir);
            continue;
        }
        SpreadsheetWorkbookPtr wb;
        try {
            wb = e->Open(book.file);
        } catch (const SpreadsheetError& err) {
            ADD_FAILURE() << "refused: " << err.what();
            continue;
        }
        ASSERT_EQ(wb->WorksheetCount(), int(book.sheets.size()));
        const std::string notice = wb->ReadingNotice();
        bool anyCut = false;
        for (std::size_t i = 0; i < book.sheets.size(); ++i) {
            const officecorpus::Sheet& csv = book.sheets[i];
            SCOPED_TRACE(csv.name);
            auto sheet = wb->Worksheet(int(i) + 1);
            EXPECT_EQ(sheet->Name(), csv.name);
            EXPECT_EQ(sheet->Hidden(), csv.hidden);
            ASSERT_TRUE(csv.exported);
            for (int r = 1; r <= int(csv.rows.size()); ++r)
                for (int c = 1; c <= int(csv.rows[r - 1].size()); ++c) {
                    const std::string cell = officecorpus::cellName(r, c);
                    SCOPED_TRACE(cell);
                    bool cut = false;
                    expectCell(*sheet, r, c, csv.at(r, c), cut);
                    if (!cut) continue;
                    anyCut = true;
                    EXPECT_NE(notice.find(cell + " da planilha \"" + csv.name + "\""), std::string::npos) << notice;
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
        if (anyCut) {
            ++cutBooks;
            EXPECT_NE(notice.find("32.767 caracteres"), std::string::npos) << notice;
        } else {
            EXPECT_EQ(notice, "");
        }
    }
    // The corpus holds what these checks are for.
    EXPECT_GE(protectedBooks, 3);
    EXPECT_GE(cutBooks, 1);
}
