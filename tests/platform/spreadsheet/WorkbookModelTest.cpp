// The writer and the reader of the engine as a pair: what one writes the other reads back.
#include "platform/spreadsheet/Isolation.h"
#include "platform/spreadsheet/Notation.h"
#include "platform/spreadsheet/Package.h"
#include "platform/spreadsheet/WorkbookModel.h"
#include "platform/spreadsheet/XlsxCells.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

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

// A sheet of plain values is read as it is unpacked: whatever slices the text comes in, the cells,
// the row heights and the part left for the reading library are the same; anything beyond plain
// values leaves the sheet to the library.
TEST(SpreadsheetWorkbookModelTest, PlainSheetsReadAlikeInAnySlices) {
    const std::string head = "<?xml version=\"1.0\"?><worksheet xmlns=\"m\"><dimension ref=\"A1:E9\"/>";
    const std::string tail = "<mergeCells count=\"1\"><mergeCell ref=\"A9:B9\"/></mergeCells></worksheet>";
    const std::string plain = head +
        "<sheetData>\n<row r=\"1\" spans=\"1:5\" ht=\"30\" customHeight=\"1\">\n <c r=\"A1\" s=\"1\"><v>1.5</v></c>"
        "<c r=\"B1\" t=\"s\"><v>1</v></c><c r=\"C1\" t=\"b\"><v>1</v></c><c r=\"E1\" s=\"3\"/></row>"
        "<row r=\"3\"><c r=\"A3\"><v> 2.25 </v></c><c r=\"C3\" t=\"n\"><v>1e-7</v></c><c r=\"D3\" t=\"b\"><v>0</v></c>"
        "<c r=\"E3\"><v/></c></row><row><c><v>4</v></c><c t=\"s\"><v>2</v></c><c s=\"0\"/></row>"
        "<row r=\"9\" ht=\"12.75\" hidden=\"1\"/></sheetData>" + tail;
    struct Expected { int row, col; Kind kind; double number; std::uint32_t text, style; };
    const Expected expected[] = {{1, 1, Kind::Number, 1.5, 0, 2}, {1, 2, Kind::Text, 0, 1, 0}, {1, 3, Kind::Bool, 1, 0, 0},
                                 {1, 5, Kind::Empty, 0, 0, 4},    {3, 1, Kind::Number, 2.25, 0, 0}, {3, 3, Kind::Number, 1e-7, 0, 0},
                                 {3, 4, Kind::Bool, 0, 0, 0},     {4, 1, Kind::Number, 4, 0, 0}, {4, 2, Kind::Text, 0, 2, 0}};
    for (std::size_t slice : {std::size_t(1), std::size_t(2), std::size_t(3), std::size_t(7), std::size_t(64), plain.size()}) {
        SCOPED_TRACE("slices of " + std::to_string(slice));
        Sheet cells;
        PlainSheetReader reader(cells);
        bool fed = true;
        for (std::size_t at = 0; at < plain.size(); at += slice) fed = fed && reader.feed(std::string_view(plain).substr(at, slice));
        std::string stripped;
        ASSERT_TRUE(fed && reader.finish(stripped));
        EXPECT_EQ(stripped, head + "<sheetData/>" + tail);
        EXPECT_EQ(cells.rowHeights, (std::map<int, double>{{1, 30.0}, {9, 12.75}}));
        std::size_t count = 0;
        for (const auto& [r, row] : cells.rows) count += row.size();
        EXPECT_EQ(count, std::size(expected));
        for (const Expected& e : expected) {
            const Cell* c = cells.stored(e.row, e.col);
            ASSERT_NE(c, nullptr) << e.row << "," << e.col;
            EXPECT_EQ(c->kind, e.kind) << e.row << "," << e.col;
            EXPECT_EQ(c->number, e.number) << e.row << "," << e.col;
            EXPECT_EQ(c->style, e.style) << e.row << "," << e.col;
            if (e.kind == Kind::Text) {
                EXPECT_EQ(c->text, e.text) << e.row << "," << e.col;
            }
        }
    }
    // Shared strings resolved as the book takes the cells; an index beyond the table leaves nothing.
    {
        Sheet cells, sheet;
        PlainSheetReader reader(cells);
        std::string stripped;
        ASSERT_TRUE(reader.feed(plain) && reader.finish(stripped));
        takeSheetCells(std::move(cells), sheet, {"zero", "one"});
        EXPECT_EQ(sheet.str(sheet.find(1, 2)->text), "one");
        EXPECT_EQ(sheet.find(4, 2), nullptr);
        EXPECT_EQ(sheet.stored(4, 2), nullptr);
    }
    for (const char* other : {"<c r=\"A1\"><f>1+1</f><v>2</v></c>", "<c r=\"A1\" t=\"e\"><v>#N/A</v></c>",
                              "<c r=\"A1\" t=\"inlineStr\"><is><t>x</t></is></c>", "<c r=\"A1\" t=\"s\"><v>1&#48;</v></c>",
                              "<c r=\"B1\"><v>1</v></c><c r=\"A1\"><v>2</v></c>", "<c r=\"A2\"><v>1</v></c>",
                              "<c r=\"$A$1\"><v>1</v></c>", "<c r=\"A1\"><v>1,5</v></c>"}) {
        Sheet cells;
        PlainSheetReader reader(cells);
        std::string stripped;
        EXPECT_FALSE(reader.feed(head + "<sheetData><row r=\"1\">" + other + "</row></sheetData>" + tail) &&
                     reader.finish(stripped))
            << other;
    }
    // A stray '>' after a row that starts a slice of its own: left to the library, and read
    // without looking before the slice (the address sanitizer catches that).
    {
        const std::string stray = head + "<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row>><row r=\"2\"/></sheetData>" + tail;
        Sheet cells;
        PlainSheetReader reader(cells);
        bool fed = true;
        for (const char& c : stray) fed = fed && reader.feed(std::string_view(&c, 1));
        std::string stripped;
        EXPECT_FALSE(fed && reader.finish(stripped));
    }
}

// Rows take their memory from the sheet's arena: blocks of every size, grown, freed and taken
// again, never overlap, and rows moved into another sheet keep theirs after the first sheet goes.
TEST(SpreadsheetWorkbookModelTest, RowsKeepTheirCellsWhateverTheArenaReuses) {
    Sheet kept;
    {
        Sheet s;
        // Rows of 1 to 3000 cells (past the first chunk into large pages), each cell naming its place.
        for (int r = 1; r <= 400; ++r) {
            const int n = 1 + (r * 7919) % 3000;
            for (int c = 1; c <= n; ++c) s.at(r, c).number = r * 10000.0 + c;
        }
        // Some rows go and others grow into the memory they leave.
        for (int r = 2; r <= 400; r += 3) s.rows.erase(r);
        for (int r = 1; r <= 400; r += 3)
            for (int c = 3001; c <= 3100; ++c) s.at(r, c).number = r * 10000.0 + c;
        kept.rows = std::move(s.rows);
    }
    int rowsSeen = 0;
    for (const auto& [r, row] : kept.rows) {
        ASSERT_NE(r % 3, 2) << "row " << r << " was erased";
        ++rowsSeen;
        const int n = 1 + (r * 7919) % 3000;
        ASSERT_EQ(row.size(), std::size_t(r % 3 == 1 ? n + 100 : n)) << "row " << r;
        for (std::size_t i = 0; i < row.size(); ++i) {
            ASSERT_EQ(row[i].col, int(i) < n ? int(i) + 1 : 3001 + int(i) - n) << "row " << r;
            ASSERT_EQ(row[i].number, r * 10000.0 + row[i].col) << "row " << r << " col " << row[i].col;
        }
    }
    EXPECT_EQ(rowsSeen, 267);
}

// A sheet's first row may take more room than the arena's first chunk holds (every column of a wide
// sheet, as the hand-over from the reader sizes it at once): it gets room of its own, and the rows
// after it theirs.
TEST(SpreadsheetWorkbookModelTest, AFirstRowWiderThanTheFirstChunkHasRoomOfItsOwn) {
    Sheet s;
    for (int r = 1; r <= 3; ++r) {
        auto& row = s.newRow(s.rows.end(), r, std::size_t(kMaxCols))->second;
        for (int c = 1; c <= kMaxCols; ++c) s.at(r, c).number = r * 100000.0 + c;
        ASSERT_EQ(row.size(), std::size_t(kMaxCols));
    }
    for (const auto& [r, row] : s.rows)
        for (int c = 1; c <= kMaxCols; ++c) {
            ASSERT_EQ(row[std::size_t(c - 1)].col, c);
            ASSERT_EQ(row[std::size_t(c - 1)].number, r * 100000.0 + c) << "row " << r << " col " << c;
        }
}

// The used range is the bounding box of every cell with content and every block, whatever empty
// (formatted) cells lie around them: random sheets against a count over every cell.
TEST(SpreadsheetWorkbookModelTest, UsedRangeBoundsEveryCellWithContentAndNoEmptyOne) {
    std::srand(53);
    for (int trial = 0; trial < 300; ++trial) {
        Sheet s;
        int r1 = 0, c1 = 0, r2 = 0, c2 = 0;
        auto take = [&](int top, int left, int bottom, int right) {
            if (!r1) {
                r1 = top, c1 = left, r2 = bottom, c2 = right;
                return;
            }
            r1 = std::min(r1, top), c1 = std::min(c1, left), r2 = std::max(r2, bottom), c2 = std::max(c2, right);
        };
        const int cells = std::rand() % 12;
        for (int i = 0; i < cells; ++i) {
            const int r = 1 + std::rand() % 8, c = 1 + std::rand() % 9;
            Cell& cell = s.at(r, c);
            // About half are formatted empties, at the ends of rows as much as inside them.
            if (std::rand() % 2) {
                cell.kind = Kind::Number;
                cell.number = r * 10.0 + c;
            }
        }
        for (const auto& [r, row] : s.rows)
            for (const Cell& c : row)
                if (c.kind != Kind::Empty) take(r, c.col, r, c.col);
        if (std::rand() % 4 == 0) {
            Block b{2 + std::rand() % 6, 3 + std::rand() % 5, 0, 0, Cell{}};
            b.r2 = b.r1 + std::rand() % 3;
            b.c2 = b.c1 + std::rand() % 3;
            b.cell.kind = Kind::Text;
            s.blocks.push_back(b);
            take(b.r1, b.c1, b.r2, b.c2);
        }
        int u1 = -1, v1 = -1, u2 = -1, v2 = -1;
        s.usedRange(u1, v1, u2, v2);
        EXPECT_EQ(std::vector<int>({u1, v1, u2, v2}), std::vector<int>({r1, c1, r2, c2})) << "trial " << trial;
    }
}

// The pages of a sheet's memory are faulted in ahead of its cells on a thread of their own. Where
// the kernel cannot do that (before Linux 5.14, or when it refuses), the thread must leave the
// memory alone: sheets of every shape, built cell by cell and read from a file, keep every cell.
TEST(SpreadsheetWorkbookModelTest, CellsSurviveAKernelThatCannotFaultPagesIn) {
    CellArena::refusePopulate(true);
    struct Restore {
        ~Restore() { CellArena::refusePopulate(false); }
    } restore;
    // Numbers that a stray byte would change in their last digits; texts whose own memory a stray
    // byte would lose.
    auto number = [](int r, int c) { return r * 16384.0 + c + 0.123456789012; };
    auto text = [](int r, int c) { return "célula " + std::to_string(r) + "," + std::to_string(c) + std::string(20, '.'); };
    struct Shape {
        int rows, cols, step;  // a cell in every step-th column
    };
    for (const Shape& shape : {Shape{20000, 5, 1}, Shape{5000, 40, 1}, Shape{200000, 1, 1}, Shape{30, 16384, 1},
                               Shape{3000, 300, 7}, Shape{100000, 6, 2}}) {
        SCOPED_TRACE(std::to_string(shape.rows) + " rows of " + std::to_string(shape.cols) + " columns");
        Sheet s;
        for (int r = 1; r <= shape.rows; ++r)
            for (int c = 1; c <= shape.cols; c += shape.step) {
                Cell& cell = s.at(r, c);
                if ((r + c) % 5 == 0) {
                    cell.kind = Kind::Text;
                    cell.text = s.addString(text(r, c));
                } else {
                    cell.kind = Kind::Number;
                    cell.number = number(r, c);
                }
            }
        int wrong = 0;
        for (int r = 1; r <= shape.rows; ++r)
            for (int c = 1; c <= shape.cols; c += shape.step) {
                const Cell* cell = s.find(r, c);
                const bool ok = cell && ((r + c) % 5 == 0 ? cell->kind == Kind::Text && s.str(cell->text) == text(r, c)
                                                          : cell->kind == Kind::Number && cell->number == number(r, c));
                if (!ok && ++wrong <= 5) ADD_FAILURE() << "cell " << r << "," << c;
            }
        EXPECT_EQ(wrong, 0);
    }
    // A workbook of 20 000 rows read in this process: its plain sheet takes its memory at once.
    Book book;
    auto sheet = std::make_unique<Sheet>();
    sheet->name = "Dados";
    for (int r = 1; r <= 20000; ++r)
        for (int c = 1; c <= 8; ++c) {
            Cell& cell = sheet->at(r, c);
            cell.kind = Kind::Number;
            cell.number = number(r, c);
        }
    book.sheets.push_back(std::move(sheet));
    const fs::path file = fs::temp_directory_path() / ("quoral-populate-" + std::to_string(getpid()) + ".xlsx");
    writeXlsx(book, file.string());
    const std::string bytes = readFileBytes(file.string());
    fs::remove(file);
    for (int round = 0; round < 3; ++round) {
        const std::unique_ptr<Book> back = parseWorkbook(bytes);
        ASSERT_EQ(back->sheets.size(), 1u);
        int wrong = 0;
        for (int r = 1; r <= 20000; ++r)
            for (int c = 1; c <= 8; ++c) {
                const Cell* cell = back->sheets[0]->find(r, c);
                if ((!cell || cell->number != number(r, c)) && ++wrong <= 5) ADD_FAILURE() << "read cell " << r << "," << c;
            }
        EXPECT_EQ(wrong, 0) << "round " << round;
    }
}

// A lookup remembers the row it found; a row that another writer adds later is still found.
TEST(SpreadsheetWorkbookModelTest, RowHintsFindRowsAddedByAnotherWriter) {
    Sheet s;
    s.at(1, 1).kind = Kind::Number;
    Sheet::RowHint a, b;
    EXPECT_NE(s.find(1, 1, a), nullptr);
    EXPECT_EQ(s.find(5, 2, a), nullptr);
    Cell& c = s.at(5, 2, b);
    c.kind = Kind::Number;
    c.number = 7;
    ASSERT_NE(s.find(5, 2, a), nullptr);
    EXPECT_EQ(s.find(5, 2, a)->number, 7);
    // Cells written through one hint land in the row the other finds.
    s.at(5, 1, a).kind = Kind::Text;
    EXPECT_EQ(s.find(5, 1, b)->kind, Kind::Text);
    EXPECT_EQ(s.rows.at(5).size(), 2u);
}

// The writer keeps the shared strings of the sheets it writes itself, and the library those of a
// workbook with charts: both tables come out alike, whatever the texts hold.
TEST(SpreadsheetWorkbookModelTest, SharedStringsAreWrittenAsTheLibraryWritesThem) {
    const std::vector<std::string> texts{"  leading", "trailing\t", "a&b<c>d \"q\" 'a'", std::string("ctl\x01\x08\x0B\x1F end"),
                                         "tab\tnew\nline", "ação ü 中文", "repeated", "repeated", "_x0041_ literal",
                                         "\r", "\v", std::string("cut\0hidden", 10), "x", "last"};
    auto write = [&](bool chart) {
        Book book;
        auto sheet = std::make_unique<Sheet>();
        sheet->name = "Textos";
        for (std::size_t i = 0; i < texts.size(); ++i) {
            Cell& c = sheet->at(int(i / 3) + 1, int(i % 3) + 1);
            c.kind = Kind::Text;
            c.text = sheet->addString(texts[i]);
        }
        sheet->at(1, 5).kind = Kind::Number;
        if (chart) {
            Chart ch;
            ch.series.push_back({1, 5, 1, 5, 1, 5, 1, 5});
            sheet->charts.push_back(ch);
        }
        book.sheets.push_back(std::move(sheet));
        fs::path file = fs::temp_directory_path() / ("quoral-strings-" + std::to_string(getpid()) + ".xlsx");
        writeXlsx(book, file.string());
        const std::string bytes = readFileBytes(file.string());
        fs::remove(file);
        ZipPackage zip(bytes);
        const ZipPackage::Part* part = zip.find("xl/sharedStrings.xml");
        return part ? zip.unpack(*part) : std::string();
    };
    const std::string library = write(true), own = write(false);
    ASSERT_NE(library.find("uniqueCount=\"13\""), std::string::npos) << library;
    EXPECT_EQ(own, library);
}

// The reader program's answer counts only when it ended well: one that wrote a whole result and
// then failed (a check at its exit, a sanitizer's report) is not believed. What ended it says
// whose the failure is: a crash or a time-out is the workbook's, an error code or the system's
// SIGKILL (as the kernel sends when memory runs out) is the reader's, not a time-out. What it
// reports on its standard error reaches the program's own.
TEST(SpreadsheetWorkbookModelTest, AReaderThatEndsBadlyIsNotBelieved) {
    Book book;
    book.sheets.push_back(std::make_unique<Sheet>());
    book.sheets[0]->name = "Plan1";
    book.sheets[0]->at(1, 1).kind = Kind::Number;
    const fs::path dir = fs::temp_directory_path() / ("quoral-reader-" + std::to_string(getpid()));
    fs::create_directories(dir);
    writeXlsx(book, (dir / "book.xlsx").string());
    // The real reader's answer for the workbook, kept to be given again by a reader that fails.
    const std::string real = std::string(QUORAL_BIN_DIR) + "/" + kReaderProgramName;
    ASSERT_EQ(std::system(("'" + real + "' < '" + (dir / "book.xlsx").string() + "' 3> '" + (dir / "answer").string() + "'").c_str()), 0);
    ASSERT_EQ(readFileBytes((dir / "answer").string()).substr(0, 1), "1");
    struct Restore {
        ~Restore() { setReaderProgramFolder(QUORAL_BIN_DIR); }
    } restore;
    setReaderProgramFolder(dir.string());
    auto reader = [&](const std::string& exit) {
        std::ofstream(dir / kReaderProgramName) << "#!/bin/sh\ncat '" << (dir / "answer").string()
                                                << "' >&3\necho 'relatório do leitor' >&2\n" << exit << "\n";
        fs::permissions(dir / kReaderProgramName, fs::perms::owner_all);
    };
    const std::string bytes = readFileBytes((dir / "book.xlsx").string());
    reader("exit 0");
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(readWorkbook(bytes)->sheets.at(0)->name, "Plan1");
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("relatório do leitor"), std::string::npos);
    struct Ending {
        const char* exit;
        const char* message;
        bool readerFault;
    };
    const Ending endings[] = {
        {"exit 1", "o leitor de pastas de trabalho falhou: terminou com o código 1", true},
        {"exit 23", "o leitor de pastas de trabalho falhou: terminou com o código 23", true},
        {"kill -KILL $$", "a leitura da pasta de trabalho foi interrompida: o sistema encerrou o leitor de pastas de "
                          "trabalho (sinal 9), como faz quando falta memória", true},
        {"kill -XCPU $$", "a pasta de trabalho está danificada: sua leitura passou do tempo-limite", false},
        {"kill -ABRT $$", "a pasta de trabalho está danificada: seu leitor parou (sinal 6)", false},
    };
    for (const Ending& end : endings) {
        reader(end.exit);
        ::testing::internal::CaptureStderr();
        try {
            readWorkbook(bytes);
            ADD_FAILURE() << "the answer of a reader that ended with \"" << end.exit << "\" was taken";
        } catch (const ReaderError& e) {
            EXPECT_TRUE(end.readerFault) << end.exit;
            EXPECT_EQ(std::string(e.what()), end.message);
        } catch (const std::runtime_error& e) {
            EXPECT_FALSE(end.readerFault) << end.exit;
            EXPECT_EQ(std::string(e.what()), end.message);
        }
        ::testing::internal::GetCapturedStderr();
    }
    // A reader that is not there: said in Portuguese, naming the program.
    fs::remove(dir / kReaderProgramName);
    try {
        readWorkbook(bytes);
        ADD_FAILURE() << "a missing reader read";
    } catch (const ReaderError& e) {
        EXPECT_EQ(std::string(e.what()), "o leitor de pastas de trabalho não pôde ser iniciado: o programa \"" +
                                             (dir / kReaderProgramName).string() + "\" não foi encontrado");
    }
    fs::remove_all(dir);
}

// A reader that could not hand its result back (no room left for it: here a limit of the size of
// the files it writes) says that it failed, not that the workbook is damaged.
TEST(SpreadsheetWorkbookModelTest, AReaderThatCannotAnswerSaysItFailed) {
    Book book;
    book.sheets.push_back(std::make_unique<Sheet>());
    book.sheets[0]->name = "Plan1";
    book.sheets[0]->at(1, 1).kind = Kind::Number;
    const fs::path file = fs::temp_directory_path() / ("quoral-reader-answer-" + std::to_string(getpid()) + ".xlsx");
    writeXlsx(book, file.string());
    ASSERT_EQ(readWorkbookFile(file.string())->sheets.at(0)->name, "Plan1");
    // The reader inherits both: its writes fail instead of ending it.
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    struct sigaction ignore{}, was{};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &was);
    const rlimit none{0, old.rlim_max};
    setrlimit(RLIMIT_FSIZE, &none);
    std::string error;
    try {
        readWorkbookFile(file.string());
    } catch (const std::runtime_error& e) {
        error = e.what();
    }
    setrlimit(RLIMIT_FSIZE, &old);
    sigaction(SIGXFSZ, &was, nullptr);
    fs::remove(file);
    EXPECT_EQ(error, "o leitor de pastas de trabalho falhou: não conseguiu entregar o resultado da leitura");
}

namespace {

// The notice of texts cut at a cell's limit names each cell by its sheet, whatever the sheet's
// name: a name of thousands of characters (an .ods allows it) is named by its start, whole
// characters kept, so that the notice stays short enough to read.
TEST(WorkbookReadingNotice, NamesLongSheetsByTheirStart) {
    xls::Book book;
    auto sheet = std::make_unique<xls::Sheet>();
    sheet->name = std::string(36, 'x') + "\xC3\xA7" + std::string(5000, 'y');  // a two-byte letter across the cut
    book.sheets.push_back(std::move(sheet));
    for (int r = 1; r <= 6; ++r)
        book.cutTexts.push_back({1, r, 1});
    book.cutTextCount = 6;
    const std::string notice = xls::readingNotice(book);
    EXPECT_LT(notice.size(), 800u) << notice.size();
    EXPECT_NE(notice.find("A6 da planilha \"" + std::string(36, 'x') + "...\""), std::string::npos) << notice;
}

}  // namespace

namespace {

// A workbook file that cannot be opened is told with why, in the user's words.
TEST(WorkbookFileNotOpened, SaysWhy) {
    const fs::path dir = fs::temp_directory_path() / ("quoral_sem_abrir_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::ofstream(dir / "arquivo.xlsx") << "x";
    fs::create_symlink(dir / "laco1.xlsx", dir / "laco2.xlsx");
    fs::create_symlink(dir / "laco2.xlsx", dir / "laco1.xlsx");
    const struct {
        fs::path path;
        const char* why;
    } cases[] = {
        {dir / "nenhum.xlsx", "o arquivo não existe"},
        {dir / "laco1.xlsx", "os atalhos do caminho formam um laço"},
        {dir / "arquivo.xlsx" / "dentro.xlsx", "uma parte do caminho não é uma pasta"},
        {dir / (std::string(300, 'n') + ".xlsx"), "o caminho é longo demais"},
    };
    for (const auto& c : cases) {
        try {
            readWorkbookFile(c.path.string());
            ADD_FAILURE() << c.path << ": read";
        } catch (const FileError& e) {
            EXPECT_NE(std::string(e.what()).find(c.why), std::string::npos) << e.what();
        } catch (const std::exception& e) {
            ADD_FAILURE() << c.path << ": " << e.what();
        }
    }
    fs::remove_all(dir);
}

}  // namespace
