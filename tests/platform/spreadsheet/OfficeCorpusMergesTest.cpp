// The merged ranges of the office suite's corpus (see OfficeCorpus.h): every workbook, as .ods,
// .xlsx and .xls, read as the engine reads it (in the reader program) has the ranges merged that
// the suite itself shows merged, range for range.
#include "OfficeCorpus.h"
#include "platform/spreadsheet/Notation.h"
#include "platform/spreadsheet/WorkbookModel.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace xls;

TEST(SpreadsheetOfficeCorpusMergesTest, EveryMergeReadsAsTheSuiteShowsIt) {
    const auto corpus = officecorpus::workbooks();
    ASSERT_GE(corpus.size(), 40u);
    int merged = 0;
    for (const officecorpus::Workbook& book : corpus) {
        if (!book.password.empty()) continue;
        SCOPED_TRACE(book.name);
        std::unique_ptr<Book> read;
        try {
            read = readWorkbookFile(book.file);
        } catch (const std::exception& e) {
            ADD_FAILURE() << "refused: " << e.what();
            continue;
        }
        ASSERT_EQ(read->sheets.size(), book.sheets.size());
        for (std::size_t i = 0; i < book.sheets.size(); ++i) {
            SCOPED_TRACE(book.sheets[i].name);
            std::vector<std::string> ranges;
            for (const Merge& m : read->sheets[i]->merges)
                ranges.push_back(columnLetters(m.c1) + std::to_string(m.r1) + ":" + columnLetters(m.c2) +
                                 std::to_string(m.r2));
            std::vector<std::string> expected = book.sheets[i].merges;
            std::sort(ranges.begin(), ranges.end());
            std::sort(expected.begin(), expected.end());
            EXPECT_EQ(ranges, expected);
            merged += int(expected.size());
        }
    }
    EXPECT_GT(merged, 0);  // the corpus has merges to compare
}
