#include "platform/spreadsheet/Notation.h"
#include "platform/spreadsheet/Package.h"
#include "platform/spreadsheet/WorkbookModel.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace xls;

TEST(SpreadsheetNotationTest, FormulasBecomeA1WithEnglishNamesAndDecimalPoints) {
    struct Case { const char* in; int row, col; const char* out; };
    const Case cases[] = {
        // The residual table of the model report.
        {"=R4C3 - R4C4", 4, 5, "=$C$4 - $D$4"},
        {"=(R4C3 - R4C4)/R4C3", 4, 6, "=($C$4 - $D$4)/$C$4"},
        {"=(R12C3 - R12C4)/(0,123456)", 12, 7, "=($C$12 - $D$12)/(0.123456)"},
        // The grading sheet's sum, written in A1 with the Portuguese name.
        {"=SOMA(G5:G10)", 14, 7, "=SUM(G5:G10)"},
        {"=soma(R5C7:R10C7)", 14, 7, "=SUM($G$5:$G$10)"},
        // Relative R1C1 references count from the formula's cell.
        {"=R[-1]C[2]+RC[-1]", 5, 3, "=E4+B5"},
        // Portuguese separators free the comma for decimals.
        {"=SOMA(1,5;2)", 1, 1, "=SUM(1.5,2)"},
        // English argument lists and names that merely start with R stay as they are.
        {"=ROUND(A1,2)", 1, 1, "=ROUND(A1,2)"},
        {"=SUM(1,2)", 1, 1, "=SUM(1,2)"},
        {"=\"R1C1;SOMA(1,5)\"&A1", 1, 1, "=\"R1C1;SOMA(1,5)\"&A1"},
        {"R1C16384", 1, 1, "=$XFD$1"},
    };
    for (const Case& c : cases) EXPECT_EQ(formulaToA1(c.in, c.row, c.col), c.out) << c.in;
}

TEST(SpreadsheetNotationTest, RangeTextsInBothNotations) {
    auto r = parseRange("R16C2:R16C6");
    ASSERT_TRUE(r);
    EXPECT_EQ((std::array{r->r1, r->c1, r->r2, r->c2}), (std::array{16, 2, 16, 6}));
    r = parseRange("$B$3:A1");  // corners in any order
    ASSERT_TRUE(r);
    EXPECT_EQ((std::array{r->r1, r->c1, r->r2, r->c2}), (std::array{1, 1, 3, 2}));
    r = parseRange("R3C7");
    ASSERT_TRUE(r);
    EXPECT_EQ((std::array{r->r1, r->c1, r->r2, r->c2}), (std::array{3, 7, 3, 7}));

    // "C%i:C%i" names R1C1 columns, which A1 letters would read otherwise.
    struct Cols { const char* text; int c1, c2; };
    for (Cols c : {Cols{"C5:C5", 5, 5}, Cols{"C27:C28", 27, 28}, Cols{"A:A", 1, 1}, Cols{"F:G", 6, 7},
                   Cols{"XFD:XFD", 16384, 16384}}) {
        auto cols = parseColumns(c.text);
        ASSERT_TRUE(cols) << c.text;
        EXPECT_EQ(cols->c1, c.c1) << c.text;
        EXPECT_EQ(cols->c2, c.c2) << c.text;
    }
    auto rows = parseRows("1:1");
    ASSERT_TRUE(rows);
    EXPECT_EQ(rows->r1, 1);
    rows = parseRows("R3:R5");
    ASSERT_TRUE(rows);
    EXPECT_EQ(rows->r2, 5);

    for (const char* bad : {"", "R0C1", "A0", "R1C16385", "XFE1", "B3:", "R1048577C1"})
        EXPECT_FALSE(parseRange(bad)) << bad;
    EXPECT_FALSE(parseColumns("C0:C1"));
    EXPECT_FALSE(parseRows("0:1"));
}

// Every form in which the three formats write a reference: plain A1, sheet-qualified the .xlsx
// way, and OpenDocument's, with quoted names holding blanks, accents and doubled apostrophes.
TEST(SpreadsheetNotationTest, ReferencesInEveryFormTheFormatsWrite) {
    constexpr int R = kMaxRows, C = kMaxCols;
    struct Case { const char* text; const char* sheet; int r1, c1, r2, c2; };
    const Case cases[] = {
        {"B3", "", 3, 2, 3, 2},
        {"$B$3:$C$4", "", 3, 2, 4, 3},
        {"XFD1048576", "", R, C, R, C},
        {"$A:$B", "", 1, 1, R, 2},
        {"$1:$3", "", 1, 1, 3, C},
        {"Dados!$A$1:$D$7", "Dados", 1, 1, 7, 4},
        {"'Preços de venda'!$A$1:$D$7", "Preços de venda", 1, 1, 7, 4},
        {"'Vendas d''água'!A1", "Vendas d'água", 1, 1, 1, 1},
        {"Dados!A:A", "Dados", 1, 1, R, 1},
        {"Dados!A1:Dados!B2", "Dados", 1, 1, 2, 2},
        {"$Dados.$A$1", "Dados", 1, 1, 1, 1},
        {"$Dados.$A$1:.$D$7", "Dados", 1, 1, 7, 4},
        {"Dados.A1:Dados.D7", "Dados", 1, 1, 7, 4},
        {"$'Preços de venda'.$A$1:.$D$7", "Preços de venda", 1, 1, 7, 4},
        {"$'Vendas d''água'.$A$1:.$B$3", "Vendas d'água", 1, 1, 3, 2},
        {"'Área: 1.º trimestre'.B2", "Área: 1.º trimestre", 2, 2, 2, 2},
        {"[.B3]", "", 3, 2, 3, 2},
        {"[$Dados.A1:.B3]", "Dados", 1, 1, 3, 2},
        {"$Dados.$A$1:.$A$1048576", "Dados", 1, 1, R, 1},
        {"'2020'!B2", "2020", 2, 2, 2, 2},
        {"3:3", "", 3, 1, 3, C},
        {"B:B", "", 1, 2, R, 2},
    };
    for (const Case& c : cases) {
        auto ref = parseReference(c.text);
        ASSERT_TRUE(ref) << c.text;
        EXPECT_EQ(ref->sheet, c.sheet) << c.text;
        EXPECT_EQ((std::array{ref->rect.r1, ref->rect.c1, ref->rect.r2, ref->rect.c2}),
                  (std::array{c.r1, c.c1, c.r2, c.c2}))
            << c.text;
    }
    for (const char* bad : {"", "A0", "XFE1", "A1:B", "$#REF!.$A$1", "Dados!", "'Dados.A1", "Um.A1:Outro.B2",
                            "A1:B2:C3", "R1C1", "A1 B2"})
        EXPECT_FALSE(parseReference(bad)) << bad;
}

// What names, defined names and the formulas of the suites hold besides references is no reference:
// constants, bare names, unions and intersections, and references to another workbook, however
// much they look like a cell, a row or a column.
TEST(SpreadsheetNotationTest, WhatIsNoReferenceIsNone) {
    const char* const none[] = {
        // constants
        "10", "0.05", "-1", "1E5", "$3", "TRUE",
        // bare names, of two, three and more letters
        "abc", "AB", "Taxa", "$B", "Dados!B", "Dados!10",
        // unions and intersections, in the forms of both formats
        "A1,B2", "A1;B2", "A1~B2", "Dados!A1,Dados!B2", "$Dados.$A$1 $Dados.$B$2", "$Dados.$A$1:.$A$3 $Dados.$B$1",
        // another workbook's cells, as .xlsx and OpenDocument write them
        "[1]Fonte!D2", "'[1]Fonte'!D2", "'C:\\dados\\[livro.xlsx]Fonte'!A1", "'file:///dados/fonte.ods'#$Fonte.$D$2",
        "$'file:///dados/fonte.ods'#$Fonte.D2:.D7", "[$'file:///dados/fonte.ods'#$Fonte.D2]",
        // sheet names no workbook can have unquoted
        "2020!A1", "0.A1", "$.A1", "Um Dois!A1",
    };
    for (const char* text : none) EXPECT_FALSE(parseReference(text)) << text;
}

// A reference finds its sheet by name, without regard to case, or stays on the sheet it is read on;
// a sheet the workbook does not have is no sheet, never another one.
TEST(SpreadsheetNotationTest, AnUnknownSheetIsNeverAnotherSheet) {
    Book book;
    for (const char* name : {"Dados", "Preços de venda", "Resumo"}) {
        book.sheets.push_back(std::make_unique<Sheet>());
        book.sheets.back()->name = name;
    }
    struct Case { const char* text; int own, sheet; };
    const Case cases[] = {
        {"B3", 2, 2},
        {"Dados!B3", 2, 0},
        {"resumo!B3", 0, 2},
        {"'Preços de venda'!A1:B2", 0, 1},
        {"$Resumo.$A$1", 1, 2},
        {"Outra!B3", 0, -1},
        {"$Fonte.$D$2", 1, -1},
        {"'Dados '!B3", 0, -1},
    };
    for (const Case& c : cases) {
        const auto ref = parseReference(c.text);
        ASSERT_TRUE(ref) << c.text;
        EXPECT_EQ(referencedSheet(book, *ref, c.own), c.sheet) << c.text;
    }
}

// The escapes of .xlsx texts decoded: an emoji as its two escaped UTF-16 halves is that emoji, a
// half alone no character. A cell holds 32 767 UTF-16 units, an emoji counting two, and is never
// cut inside a character.
TEST(SpreadsheetNotationTest, EscapesAndTheLongestTextCountAsTheFormatsCount) {
    EXPECT_EQ(decodeXmlEscapes("_xD83D__xDE00_"), "😀");
    EXPECT_EQ(decodeXmlEscapes("a_xd83d__xde00_b"), "a😀b");
    EXPECT_EQ(decodeXmlEscapes("_xD83D_"), "\uFFFD");
    EXPECT_EQ(decodeXmlEscapes("_xDE00__xD83D_"), "\uFFFD\uFFFD");
    EXPECT_EQ(decodeXmlEscapes("_x0041__x00E9_"), "Aé");
    EXPECT_EQ(textLength("aé😀"), 4u);

    std::string emoji;
    for (std::size_t i = 0; i < kMaxTextChars; ++i) emoji += "😀";
    const std::string_view held = heldText(emoji);
    EXPECT_EQ(textLength(held), kMaxTextChars - 1);  // the next emoji would pass the limit
    EXPECT_EQ(held.size(), (kMaxTextChars - 1) / 2 * 4);
    const std::string plain(kMaxTextChars + 5, 'a');
    EXPECT_EQ(heldText(plain).size(), kMaxTextChars);
    EXPECT_EQ(heldText("😀😀"), "😀😀");
}

TEST(SpreadsheetNotationTest, DateSerialsFollowThe1900System) {
    struct Case { int y, m, d; double serial; };
    for (Case c : {Case{1900, 1, 1, 1}, Case{1900, 2, 28, 59}, Case{1900, 3, 1, 61}, Case{1999, 12, 31, 36525},
                   Case{2021, 3, 5, 44260}, Case{2024, 2, 29, 45351}}) {
        EXPECT_EQ(dateSerial(c.y, c.m, c.d, 0, 0, 0), c.serial) << c.y << "-" << c.m << "-" << c.d;
        int y, m, d, h, mi, s;
        ASSERT_TRUE(serialToDate(c.serial, y, m, d, h, mi, s));
        EXPECT_EQ((std::array{y, m, d}), (std::array{c.y, c.m, c.d}));
    }
    EXPECT_EQ(serialToText(44260.0), "05/03/2021");
    EXPECT_EQ(serialToText(36525.0 + 23.5 / 24), "31/12/1999 23:30:00");
    EXPECT_EQ(serialToText(2958465.0 + 86399.0 / 86400), "31/12/9999 23:59:59");
    EXPECT_EQ(serialToText(2958466.0), "");

    // Earlier dates count back from 30 December 1899, as the office suites write them into files;
    // a time of day alone stays on 31 December 1899.
    struct Early { const char* iso; double serial; const char* text; };
    for (Early c : {Early{"1899-12-29", -1, "29/12/1899"}, Early{"1850-05-01T12:00:00", -18139.5, "01/05/1850 12:00:00"},
                    Early{"1600-02-29", -109512, "29/02/1600"}, Early{"0001-01-01", -693593, "01/01/0001"},
                    Early{"12:30:00", 45000.0 / 86400, "31/12/1899 12:30:00"}}) {
        EXPECT_EQ(parseIsoDateTime(c.iso), std::optional<double>(c.serial)) << c.iso;
        EXPECT_EQ(serialToText(c.serial), c.text) << c.iso;
    }
    // The office suites' day 0 has no serial of its own: it is read as its text.
    std::string unheld;
    EXPECT_FALSE(parseIsoDateTime("1899-12-30T06:00:00", &unheld));
    EXPECT_EQ(unheld, "30/12/1899 06:00:00");

    struct Text { const char* in; const char* out; };
    for (Text t : {Text{"05/03/2021", "05/03/2021"}, Text{"5.3.2021", "05/03/2021"}, Text{"2021-03-05", "05/03/2021"},
                   Text{"05/03/21", "05/03/2021"}, Text{"31/12/99 23:30", "31/12/1999 23:30:00"},
                   Text{"2021-03-05T08:15:30", "05/03/2021 08:15:30"}, Text{" 29/02/2024 ", "29/02/2024"}}) {
        auto v = parseDateText(t.in);
        ASSERT_TRUE(v) << t.in;
        EXPECT_EQ(serialToText(*v), t.out) << t.in;
    }
    for (const char* bad : {"", "31/02/2021", "29/02/2023", "05/13/2021", "05/03/2021 24:00", "hoje", "05/03-2021"})
        EXPECT_FALSE(parseDateText(bad)) << bad;
}

TEST(SpreadsheetNotationTest, DateFormatsAreToldFromNumberFormats) {
    for (const char* code : {"dd/mm/yyyy", "d-mmm-yy", "hh:mm:ss", "[h]:mm", "yyyy-mm-dd\\ hh:mm", "[$-416]dd/mm/yyyy"})
        EXPECT_TRUE(isDateFormat(code)) << code;
    for (const char* code : {"", "General", "0.00", "###,###,###0.00", "0%", "#,##0 \"dias\"", "[Red]0.00", "0.00E+00"})
        EXPECT_FALSE(isDateFormat(code)) << code;
    // Truth values: a text for numbers that are not 0 and another for 0, in any language.
    for (const char* code : {"\"TRUE\";\"TRUE\";\"FALSE\"", "\"VERDADEIRO\";\"VERDADEIRO\";\"FALSO\"",
                             "[$-416]\"VERDADEIRO\";\"VERDADEIRO\";\"FALSO\""})
        EXPECT_TRUE(isBooleanFormat(code)) << code;
    for (const char* code : {"", "General", "0.00", "\"TRUE\"", "\"sim\";\"não\";\"zero\"", "\"A\";\"A\";\"A\"",
                             "0 \"m²\";0 \"m²\";\"zero\"", "\"TRUE\";\"TRUE\";\"FALSE\";@"})
        EXPECT_FALSE(isBooleanFormat(code)) << code;
    EXPECT_TRUE(isDateFormatId(14));
    EXPECT_TRUE(isDateFormatId(22));
    EXPECT_FALSE(isDateFormatId(4));
}

TEST(SpreadsheetNotationTest, NumberTextsReadBackExactly) {
    for (double v : {0.0, 42.0, -7.0, 0.1 + 0.2, 1e-300, -123456.789, 5e9, HUGE_VAL, -HUGE_VAL}) {
        auto back = parseNumber(numberText(v));
        ASSERT_TRUE(back) << numberText(v);
        EXPECT_EQ(*back, v);
    }
    EXPECT_EQ(numberText(42.0), "42");
    EXPECT_TRUE(std::isnan(*parseNumber(numberText(std::nan("")))));
    EXPECT_EQ(*parseNumber(" +12.5 "), 12.5);
    for (const char* bad : {"", "12,5", "1.2.3", "R$ 10", "abc"}) EXPECT_FALSE(parseNumber(bad)) << bad;
}

// Only numbers that 16 significant digits cannot give back get their exact text patched into the file.
TEST(SpreadsheetNotationTest, OnlyNumbersBeyondSixteenDigitsNeedTheirExactText) {
    const struct { double v; bool exact; } cases[] = {
        {0.1, false}, {1e21, false}, {HUGE_VAL, false},
        {1234567890123456000.0, false},  // 16 digits and trailing zeros
        {0.1 + 0.2, true}, {123456789012345678.0, true}, {2.2250738585072014e-308, true},
    };
    for (const auto& c : cases) {
        std::string text;
        EXPECT_EQ(needsExactText(c.v, text), c.exact) << c.v;
        if (c.exact) {
            EXPECT_EQ(parseNumber(text), std::optional<double>(c.v));
        }
    }
}
