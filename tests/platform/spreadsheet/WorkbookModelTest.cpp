// The writer and the reader of the engine as a pair: what one writes the other reads back.
#include "platform/spreadsheet/Isolation.h"
#include "platform/spreadsheet/WorkbookModel.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

using namespace xls;
namespace fs = std::filesystem;

namespace {

// This test links the engine's parts into itself: its reader program is in the program folder.
const bool kReaderFolderSet = (setReaderProgramFolder(QUORAL_BIN_DIR), true);

StyleFormat font(const char* name, double size, bool bold, bool italic, int underline, std::uint32_t color) {
    StyleFormat f;
    f.fontName = name;
    f.fontSize = size;
    f.bold = bold;
    f.italic = italic;
    f.underline = underline;
    f.hasColor = color != 0;
    f.color = color;
    return f;
}

}  // namespace

TEST(SpreadsheetWorkbookModelTest, StylesMergesAndSizesSurviveWriteAndRead) {
    std::vector<StyleFormat> styles;
    styles.push_back(font("Calibri", 14, true, false, 0, 0));
    styles.push_back(font("Arial", 9, false, true, 1, 0x3F3F76));
    styles.push_back(font("Calibri", 11, false, false, 2, 0xFFFFFF));
    {
        StyleFormat f = font("Calibri", 11, false, false, 0, 0);
        f.numberFormat = "###,###,###0.00";
        f.hAlign = 3;
        f.vAlign = 0;
        for (int i = 0; i < 4; ++i) {
            f.border[i] = 1;
            f.hasBorderColor[i] = true;
            f.borderColor[i] = 0x4F81BD;
        }
        styles.push_back(f);
    }
    {
        StyleFormat f = font("Calibri", 11, false, false, 0, 0x3F3F76);
        f.border = {1, 1, 1, 0};  // no right border
        f.pattern = 1;
        f.fillColor = 0xFFCC99;
        f.hAlign = 2;
        f.vAlign = 1;
        styles.push_back(f);
    }
    {
        StyleFormat f = font("Calibri", 11, false, false, 0, 0);
        f.numberFormat = "0%";
        f.border = {2, 5, 6, 3};
        f.pattern = 1;
        f.fillColor = 0xC2D59A;
        f.hAlign = 5;
        f.wrap = true;
        styles.push_back(f);
    }

    Book book;
    auto sheet = std::make_unique<Sheet>();
    sheet->name = "Estilos";
    for (std::size_t i = 0; i < styles.size(); ++i) {
        Cell& c = sheet->at(int(i) + 1, 2);
        c.kind = Kind::Number;
        c.number = double(i) + 0.25;
        c.style = book.intern(styles[i]);
    }
    sheet->merges.push_back({10, 2, 10, 6});
    sheet->merges.push_back({3, 7, 4, 7});
    sheet->columns[3].width = 22;
    sheet->columns[5].width = 9.5;
    sheet->rowHeights[6] = 38;
    book.sheets.push_back(std::move(sheet));

    fs::path file = fs::temp_directory_path() / ("quoral-model-" + std::to_string(getpid()) + ".xlsx");
    writeXlsx(book, file.string());
    auto back = readWorkbookFile(file.string());
    fs::remove(file);

    ASSERT_EQ(back->sheets.size(), 1u);
    const Sheet& s = *back->sheets[0];
    for (std::size_t i = 0; i < styles.size(); ++i) {
        const Cell* c = s.find(int(i) + 1, 2);
        ASSERT_TRUE(c) << i;
        EXPECT_EQ(c->number, double(i) + 0.25);
        const StyleFormat& want = styles[i];
        const StyleFormat& got = back->styles[c->style];
        SCOPED_TRACE("style " + std::to_string(i));
        EXPECT_EQ(got.fontName, want.fontName);
        EXPECT_EQ(got.fontSize, want.fontSize);
        EXPECT_EQ(got.bold, want.bold);
        EXPECT_EQ(got.italic, want.italic);
        EXPECT_EQ(got.underline, want.underline);
        EXPECT_EQ(got.hasColor, want.hasColor);
        EXPECT_EQ(got.color, want.color);
        EXPECT_EQ(got.numberFormat, want.numberFormat);
        EXPECT_EQ(got.hAlign, want.hAlign);
        EXPECT_EQ(got.vAlign, want.vAlign);
        EXPECT_EQ(got.wrap, want.wrap);
        EXPECT_EQ(got.border, want.border);
        EXPECT_EQ(got.hasBorderColor, want.hasBorderColor);
        EXPECT_EQ(got.borderColor, want.borderColor);
        EXPECT_EQ(got.pattern, want.pattern);
        EXPECT_EQ(got.fillColor, want.fillColor);
    }
    ASSERT_EQ(s.merges.size(), 2u);
    EXPECT_EQ((std::array{s.merges[0].r1, s.merges[0].c1, s.merges[0].r2, s.merges[0].c2}), (std::array{10, 2, 10, 6}));
    EXPECT_EQ((std::array{s.merges[1].r1, s.merges[1].c1, s.merges[1].r2, s.merges[1].c2}), (std::array{3, 7, 4, 7}));
    EXPECT_EQ(s.columns.at(3).width, 22);
    EXPECT_NEAR(s.columns.at(5).width, 9.5, 1.0 / 7);  // widths are whole pixels in the file
    EXPECT_EQ(s.rowHeights.at(6), 38);
}
