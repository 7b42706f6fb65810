// The spreadsheet engine through its public interface, loaded from the program folder as the
// program loads it.
#include "EngineTestSupport.h"
#include "support/Sanitizers.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <locale>
#include <optional>
#include <random>
#include <sstream>
#include <thread>
#include <vector>

using namespace enginetest;

TEST(SpreadsheetLoaderTest, LoadsByAbsolutePathAndRefusesWhatIsNoEngine) {
    SpreadsheetLibrary missing;
    EXPECT_FALSE(missing.Load("/nonexistent/libxlsgen.so"));
    EXPECT_FALSE(missing.CreateEngine());

    SpreadsheetLibrary relative;
    EXPECT_FALSE(relative.Load(kSpreadsheetLibraryName));

    // A real library without the export.
    SpreadsheetLibrary noExport;
    EXPECT_FALSE(noExport.Load("/lib/x86_64-linux-gnu/libm.so.6"));
    EXPECT_NE(noExport.Error().find("Start"), std::string::npos);

    SpreadsheetLibrary real;
    ASSERT_TRUE(real.Load(engineLibraryPath())) << real.Error();
    SpreadsheetEnginePtr e = real.CreateEngine();
    ASSERT_TRUE(e);
    EXPECT_EQ(e->CreateInMemory()->WorksheetCount(), 0);
}

TEST_F(SpreadsheetEngineTest, EveryCellKindRoundTripsThroughAFile) {
    const double nan = std::nan(""), inf = HUGE_VAL;
    {
        auto wb = m_engine->Create(path("kinds.xlsx").string());
        auto s = wb->AddWorksheet("Kinds");
        s->PutText(1, 1, "Área útil");
        s->PutInteger(1, 2, -2147483647 - 1);
        s->PutReal(1, 3, 0.1 + 0.2);
        s->PutReal(1, 4, 3.0);  // a real with a whole value reads back as a whole number
        s->PutReal(1, 5, nan);
        s->PutReal(1, 6, inf);
        s->PutReal(1, 7, -inf);
        s->PutFormula(1, 8, "=SOMA(R1C2:R1C4)");
        s->PutDate(1, 9, "05/03/2021");
        s->PutDateTime(1, 10, 1999, 12, 31, 23, 30, 0);
        s->PutReal(1, 11, 5e9);  // whole but beyond 32 bits
        s->PutText(3, 2, "");    // an empty text is an empty cell
        wb->Close();
    }
    auto wb = m_engine->Open(path("kinds.xlsx").string());
    ASSERT_EQ(wb->WorksheetCount(), 1);
    auto s = wb->Worksheet(1);
    EXPECT_STREQ(s->Name(), "Kinds");
    struct Case { int col; int kind; };
    for (Case c : {Case{1, CellText}, Case{2, CellInteger}, Case{3, CellReal}, Case{4, CellInteger},
                   Case{8, CellReal}, Case{9, CellDate}, Case{10, CellDate}, Case{11, CellReal},
                   Case{12, CellEmpty}})
        EXPECT_EQ(s->GetCellKind(1, c.col), c.kind) << "column " << c.col;
    EXPECT_EQ(s->GetCellKind(3, 2), CellEmpty);

    EXPECT_EQ(s->GetText(1, 1), "Área útil");
    EXPECT_EQ(s->GetInteger(1, 2), -2147483647 - 1);
    EXPECT_EQ(s->GetReal(1, 3), 0.1 + 0.2);  // exact, not just close
    EXPECT_TRUE(std::isnan(s->GetReal(1, 5)));
    EXPECT_EQ(s->GetReal(1, 6), inf);
    EXPECT_EQ(s->GetReal(1, 7), -inf);
    EXPECT_EQ(s->GetFormula(1, 8), "=SUM($B$1:$D$1)");
    EXPECT_EQ(s->GetReal(1, 8), -2147483648.0 + (0.1 + 0.2) + 3.0);  // stored with its result
    EXPECT_EQ(s->GetDateText(1, 9), "05/03/2021");
    EXPECT_EQ(s->GetText(1, 9), "05/03/2021");
    EXPECT_EQ(s->GetDateText(1, 10), "31/12/1999 23:30:00");
    EXPECT_EQ(s->GetDateText(1, 3), "");  // a plain number gives no date text
    EXPECT_EQ(s->GetText(1, 3), "0.30000000000000004");
    EXPECT_EQ(s->GetReal(1, 11), 5e9);
}

// Values that a file can easily bend: each must read back from the file exactly as it was put.
TEST_F(SpreadsheetEngineTest, TextsAndNumbersComeBackFromAFileUnchanged) {
    const std::string texts[] = {
        "Ação, pão e coração: ÂÊÎÔÛ àèìòù ç ü ñ € ½ x² 😀",
        "primeira linha\nsegunda linha\n",
        "linha\r\noutra\ttab",
        "  blanks both sides  ",
        "0123",
        "=não é fórmula",
        "_x0041_ and _x000D_ stay as typed",
        "<tag attr=\"1\"> & 'quote'",
        "ctl\x01\x1f end",
        std::string(32767, 'z'),
        std::string(10000, 'a') + "ç" + std::string(22766, 'b'),
    };
    const double reals[] = {1.7976931348623157e308, -1.7976931348623157e308, 2.2250738585072014e-308,
                            4.9406564584124654e-324, -1e-300, 123456789012345678.0, 2147483648.0,
                            -2147483649.0, 9007199254740993.0, 0.1, 1.0 / 3.0, -0.0, 1e21, 1e-7};
    {
        auto wb = m_engine->Create(path("values.xlsx").string());
        auto s = wb->AddWorksheet("Valores");
        for (std::size_t i = 0; i < std::size(texts); ++i) s->PutText(int(i) + 1, 1, texts[i]);
        for (std::size_t i = 0; i < std::size(reals); ++i) s->PutReal(int(i) + 1, 2, reals[i]);
        s->PutDate(1, 3, "01/01/1900");
        s->PutDate(2, 3, "28/02/1900");
        s->PutDate(3, 3, "01/03/1900");
        s->PutDate(4, 3, "31/12/9999");
        s->PutDate(5, 3, "29/02/2024 07:08:09");
        wb->Close();
    }
    auto s = m_engine->Open(path("values.xlsx").string())->Worksheet(1);
    for (std::size_t i = 0; i < std::size(texts); ++i) {
        EXPECT_EQ(s->GetCellKind(int(i) + 1, 1), CellText) << "text " << i;
        EXPECT_EQ(s->GetText(int(i) + 1, 1), texts[i]) << "text " << i;
    }
    for (std::size_t i = 0; i < std::size(reals); ++i) {
        double back = s->GetReal(int(i) + 1, 2, 42.0);
        EXPECT_EQ(back, reals[i]) << "real " << i;
        EXPECT_EQ(std::signbit(back), std::signbit(reals[i])) << "real " << i;
    }
    EXPECT_EQ(s->GetCellKind(7, 2), CellReal);  // beyond 32 bits
    EXPECT_EQ(s->GetInteger(7, 2), 2147483647);
    EXPECT_EQ(s->GetInteger(8, 2), -2147483647 - 1);
    const char* dates[] = {"01/01/1900", "28/02/1900", "01/03/1900", "31/12/9999", "29/02/2024 07:08:09"};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(s->GetDateText(i + 1, 3), dates[i]) << "date " << i;
}

// Texts that look like the file's own escapes, control characters, a null: each comes back as it
// was put, from the sheets the writer writes itself and from a workbook with a chart, whose texts
// go through the library's table. So does the longest text a cell holds with its line breaks,
// which the file holds in seven characters each (the library's writer takes no such text).
TEST_F(SpreadsheetEngineTest, EveryTextComesBackExactlyThroughBothWriters) {
    using namespace std::string_literals;
    std::string lines;
    for (int i = 0; i < 327; ++i) lines += std::string(99, 'a') + '\r';
    lines += std::string(64, 'b') + "fim";
    ASSERT_EQ(lines.size(), 32767u);
    const std::string texts[] = {
        "Código_x0041\r_x000D_fim",  // an escape's digits followed by a character that gets one
        "_x0041_", "_x005F_", "_x005F_x0041_", "__x0041__", "_x0041", "_xABCD\t", "_xabcd_", "_x004", "fim_",
        "_x0041\x01", "\r", "\r\n", "\x0b\x0c\x1f\x7f", "nul\0meio"s, "\0"s, "\0_x0000_\0"s,
        "😀_x0041_😀", "  _x0020_  ",
    };
    for (const bool chart : {false, true}) {
        SCOPED_TRACE(chart ? "library's table" : "own table");
        const fs::path file = path(chart ? "chart.xlsx" : "plain.xlsx");
        {
            auto wb = m_engine->Create(file.string());
            auto s = wb->AddWorksheet("Textos");
            for (std::size_t i = 0; i < std::size(texts); ++i) s->PutText(int(i) + 1, 1, texts[i]);
            if (!chart) s->PutText(int(std::size(texts)) + 1, 1, lines);
            if (chart) {
                s->PutReal(1, 3, 1.0);
                s->CreateChart(ChartScatter, 2, 3, 10, 8)->AddSeries("R1C3:R1C3", "R1C3:R1C3");
            }
            wb->Close();
        }
        auto s = m_engine->Open(file.string())->Worksheet(1);
        for (std::size_t i = 0; i < std::size(texts); ++i)
            EXPECT_EQ(s->GetText(int(i) + 1, 1), texts[i]) << "text " << i;
        if (!chart) {
            const std::string back = s->GetText(int(std::size(texts)) + 1, 1);
            EXPECT_TRUE(back == lines) << "the longest text with line breaks came back with " << back.size()
                                       << " characters, " << std::count(back.begin(), back.end(), '\r') << " of them breaks";
        }
    }
}

// Spreadsheet programs that do not recalculate on opening show the result stored with a formula:
// the formulas the program writes are stored with their values, on a sheet with a chart (written
// through the library) as on one without, also when they read a cell of another sheet.
TEST_F(SpreadsheetEngineTest, FormulasAreStoredWithTheirResults) {
    const char* const folhas[] = {"Residuos", "Grafico"};
    {
        auto wb = m_engine->Create(path("formulas.xlsx").string());
        auto modelo = wb->AddWorksheet("Modelo");
        modelo->PutReal(23, 2, 0.125);
        wb->AddWorksheet("Dados 2")->PutFormula(1, 1, "=Modelo!R23C2*2");
        for (const char* nome : folhas) {
            auto s = wb->AddWorksheet(nome);
            s->PutReal(4, 3, 10.0);
            s->PutReal(4, 4, 8.0);
            s->PutText(4, 2, "texto");
            s->PutFormula(4, 5, "=R4C3 - R4C4");
            s->PutFormula(4, 6, "=(R4C3 - R4C4)/R4C3");
            s->PutFormula(4, 7, "=(R4C3 - R4C4)/(0,500000)");
            s->PutFormula(4, 8, "=SOMA(R4C2:R4C7)");  // a text in the range counts as nothing
            s->PutFormula(4, 9, "=-R[0]C[-5]*2+R9C9");  // an empty cell is 0
            s->PutFormula(4, 10, "=(R4C3 - R4C4)/Modelo!R23C2");
            s->PutFormula(4, 11, "='Dados 2'!R1C1 + R4C3");
            s->PutFormula(5, 1, "=R4C3/R9C9");           // no value: division by zero
            s->PutFormula(5, 2, "=R4C2+1");               // no value: arithmetic on a text
            s->PutFormula(5, 3, "=MEDIA(R4C3:R4C4)");     // a function that is not worked out
            s->PutFormula(5, 4, "=Outra!R1C1");           // no value: a sheet the book has not
            if (std::string(nome) == "Grafico") {
                auto ch = s->CreateChart(ChartScatter, 13, 4, 28, 9);
                ch->AddSeries("R4C4:R5C4", "R4C7:R5C7");
            }
        }
        wb->Close();
    }
    auto wb = m_engine->Open(path("formulas.xlsx").string());
    EXPECT_EQ(wb->WorksheetByName("Dados 2")->GetReal(1, 1, 99.0), 0.25);
    for (const char* nome : folhas) {
        SCOPED_TRACE(nome);
        auto s = wb->WorksheetByName(nome);
        struct Case { int row, col; double value; };
        for (Case c : {Case{4, 5, 2.0}, Case{4, 6, 0.2}, Case{4, 7, 4.0}, Case{4, 8, 24.2}, Case{4, 9, -16.0},
                       Case{4, 10, 16.0}, Case{4, 11, 10.25}, Case{5, 1, 0.0}, Case{5, 2, 0.0}, Case{5, 3, 0.0},
                       Case{5, 4, 0.0}})
            EXPECT_EQ(s->GetReal(c.row, c.col, 99.0), c.value) << c.row << ", " << c.col;
        EXPECT_EQ(s->GetFormula(4, 8), "=SUM($B$4:$G$4)");
    }
}

TEST_F(SpreadsheetEngineTest, GettersKeepThePresetOfEmptyCellsAndTruncateReals) {
    auto wb = m_engine->CreateInMemory();
    auto s = wb->AddWorksheet("Plan1");
    s->PutReal(1, 1, 2.9);
    s->PutReal(1, 2, -2.9);
    s->PutReal(1, 3, 1e12);
    s->PutText(1, 4, " 12.5 ");
    s->PutText(1, 5, "abc");

    EXPECT_EQ(s->GetInteger(1, 1), 2);
    EXPECT_EQ(s->GetInteger(1, 2), -2);
    EXPECT_EQ(s->GetInteger(1, 3), 2147483647);
    EXPECT_EQ(s->GetReal(1, 4), 12.5);  // a number held as text
    EXPECT_EQ(s->GetInteger(1, 4), 12);
    EXPECT_EQ(s->GetInteger(1, 5, 77), 77);  // a word is no number: the preset stays

    // Empty cells, also beyond everything written, leave the caller's values.
    EXPECT_EQ(s->GetInteger(9, 9, 77), 77);
    EXPECT_EQ(s->GetReal(9, 9, 1.5), 1.5);
    EXPECT_EQ(s->GetText(9, 9, "preset"), "preset");
    EXPECT_EQ(s->GetCellKind(9, 9), CellEmpty);

    // Cells outside the sheet are an error, not a crash.
    EXPECT_THROW(s->GetInteger(0, 1), SpreadsheetError);
    EXPECT_THROW(s->PutInteger(1, 16385, 1), SpreadsheetError);
    EXPECT_THROW(s->PutInteger(1048577, 1, 1), SpreadsheetError);
}

TEST_F(SpreadsheetEngineTest, SheetsKeepTheirOrderAndAreFoundByName) {
    auto wb = m_engine->CreateInMemory();
    for (const char* n : {"Version", "Page", "Var"}) wb->AddWorksheet(n);
    EXPECT_EQ(wb->WorksheetCount(), 3);
    EXPECT_STREQ(wb->Worksheet(2)->Name(), "Page");
    EXPECT_STREQ(wb->WorksheetByName("var")->Name(), "Var");
    try {
        wb->WorksheetByName("Header");
        FAIL() << "a missing sheet must fail";
    } catch (const SpreadsheetError& e) {
        EXPECT_EQ(e.status(), SpreadsheetStatus::NotFound);
        EXPECT_NE(std::string(e.what()).find("Header"), std::string::npos);
    }
    EXPECT_THROW(wb->Worksheet(0), SpreadsheetError);
    EXPECT_THROW(wb->Worksheet(4), SpreadsheetError);
    EXPECT_THROW(wb->AddWorksheet("PAGE"), SpreadsheetError);  // names are unique without regard to case
    EXPECT_THROW(wb->AddWorksheet("a/b"), SpreadsheetError);
    EXPECT_THROW(wb->AddWorksheet(std::string(32, 'x')), SpreadsheetError);
}

// A workbook made in memory passes through the temporary folder: one that cannot be used is told
// in the user's words, naming the folder and what is wrong with it.
TEST_F(SpreadsheetEngineTest, AnUnusableTemporaryFolderIsToldByName) {
    const char* was = std::getenv("TMPDIR");
    const std::string saved = was ? was : "";
    const std::string arquivo = path("um-arquivo").string();
    std::ofstream(arquivo) << "x";
    const struct {
        std::string folder;
        const char* why;
    } cases[] = {
        {path("sem-pasta").string(), "a pasta não existe"},
        {arquivo, "o nome é de um arquivo, não de uma pasta"},
        {arquivo + "/dentro", "uma parte do caminho é um arquivo, não uma pasta"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        ::setenv("TMPDIR", c.folder.c_str(), 1);
        auto wb = m_engine->CreateInMemory();
        wb->AddWorksheet("Version")->PutText(1, 1, "Application");
        try {
            wb->Close();
            ADD_FAILURE() << "a workbook with no temporary folder was written";
        } catch (const SpreadsheetError& e) {
            EXPECT_EQ(std::string(e.what()),
                      "não foi possível criar um arquivo temporário em \"" + c.folder + "\": " + c.why);
        }
    }
    if (was)
        ::setenv("TMPDIR", saved.c_str(), 1);
    else
        ::unsetenv("TMPDIR");
}

TEST_F(SpreadsheetEngineTest, WorkbookMadeInMemoryReopensFromItsBytesAndSavesAgain) {
    std::vector<unsigned char> first;
    {
        auto wb = m_engine->CreateInMemory();
        wb->SetOption(5);
        for (const char* n : {"Version", "Page", "Data"}) wb->AddWorksheet(n)->SetDefaultRowHeight(15.0);
        auto style = wb->Worksheet(1)->CreateStyle();
        style->Font()->SetName("Calibri");
        style->Font()->SetSize(11);
        style->Apply();
        wb->Worksheet(1)->PutText(1, 1, "Application");
        wb->Worksheet(3)->PutReal(4, 3, 1.25);
        wb->Worksheet(3)->PutReal(5, 3, 9.5);
        EXPECT_EQ(wb->ByteSize(), 0u);
        wb->Close();
        first = wb->Bytes();
        ASSERT_GT(first.size(), 100u);
        EXPECT_THROW(wb->Worksheet(1)->PutText(2, 1, "late"), SpreadsheetError);  // closed
    }
    std::vector<unsigned char> second;
    {
        auto wb = m_engine->OpenFromBytes(first.data(), first.size());
        ASSERT_EQ(wb->WorksheetCount(), 3);
        EXPECT_STREQ(wb->Worksheet(3)->Name(), "Data");
        EXPECT_EQ(wb->Worksheet(1)->GetText(1, 1), "Application");
        // A later save writes values only; cells it does not write keep what they held.
        wb->Worksheet(3)->PutReal(4, 3, 2.5);
        wb->Close();
        second = wb->Bytes();
    }
    auto wb = m_engine->OpenFromBytes(second.data(), second.size());
    auto data = wb->Worksheet(3);
    EXPECT_EQ(data->GetReal(4, 3), 2.5);
    EXPECT_EQ(data->GetReal(5, 3), 9.5);
    auto dims = data->Dimensions();
    EXPECT_EQ(dims->FirstRow(), 4);
    EXPECT_EQ(dims->LastRow(), 5);
    EXPECT_EQ(dims->FirstColumn(), 3);
    EXPECT_EQ(dims->LastColumn(), 3);
    auto empty = wb->Worksheet(2)->Dimensions();
    EXPECT_EQ(empty->LastRow(), 0);
    EXPECT_EQ(empty->LastColumn(), 0);
}

TEST_F(SpreadsheetEngineTest, OpeningModesNeverWriteTheSource) {
    fs::path source = path("source.xlsx"), target = path("target.xlsx");
    {
        auto wb = m_engine->Create(source.string());
        wb->AddWorksheet("Plan1")->PutText(1, 1, "template");
        wb->Close();
    }
    const std::string original = readBytes(source);

    // The same path twice: read only; changes stay in memory.
    {
        auto wb = m_engine->Open(source.string(), source.string());
        wb->Worksheet(1)->PutText(1, 1, "changed");
        wb->AddWorksheet("Plan2");
        wb->Close();
    }
    EXPECT_EQ(readBytes(source), original);

    // A template written to another path.
    {
        auto wb = m_engine->Open(source.string(), target.string());
        wb->Worksheet(1)->PutInteger(2, 1, 7);
        wb->Close();
    }
    EXPECT_EQ(readBytes(source), original);
    auto out = m_engine->Open(target.string());
    EXPECT_EQ(out->Worksheet(1)->GetText(1, 1), "template");
    EXPECT_EQ(out->Worksheet(1)->GetInteger(2, 1), 7);

    // No temporary file is left beside the targets.
    int files = 0;
    for (auto& e : fs::directory_iterator(m_dir)) files += e.is_regular_file();
    EXPECT_EQ(files, 2);
}

// A workbook saved through a symbolic link (relative or absolute, or a chain of them) replaces the
// file the link names; the link stays a link.
TEST_F(SpreadsheetEngineTest, ASaveThroughALinkWritesTheFileItNames) {
    fs::create_directories(path("real"));
    const fs::path file = path("real") / "book.xlsx";
    const fs::path relative = path("relative.xlsx"), absolute = path("absolute.xlsx"), chain = path("chain.xlsx");
    fs::create_symlink(fs::path("real") / "book.xlsx", relative);
    fs::create_symlink(file, absolute);
    fs::create_symlink("relative.xlsx", chain);
    int value = 0;
    for (const fs::path& link : {relative, absolute, chain}) {
        SCOPED_TRACE(link.filename().string());
        {
            auto wb = m_engine->Create(link.string());
            wb->AddWorksheet("Plan1")->PutInteger(1, 1, ++value);
            wb->Close();
        }
        EXPECT_TRUE(fs::is_symlink(link));
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(file)));
        EXPECT_EQ(m_engine->Open(file.string())->Worksheet(1)->GetInteger(1, 1), value);
    }
    // Nothing is left beside the file.
    int entries = 0;
    for (auto& e : fs::directory_iterator(path("real"))) entries += bool(e.path().filename().c_str()[0]);
    EXPECT_EQ(entries, 1);
}

TEST_F(SpreadsheetEngineTest, AFailedWriteKeepsTheOldFileAndSaysWhy) {
    fs::path dir = path("locked");
    fs::create_directories(dir);
    fs::path target = dir / "model.xlsx";
    writeBytes(target, "old content");

    // The target's folder takes no new file (for root too: the folder is replaced by a file).
    fs::path blocked = path("blocked");
    writeBytes(blocked, "x");
    auto wb = m_engine->Create((blocked / "model.xlsx").string());
    wb->AddWorksheet("Plan1")->PutInteger(1, 1, 1);
    try {
        wb->Close();
        FAIL() << "writing into a file as a folder must fail";
    } catch (const SpreadsheetError& e) {
        EXPECT_EQ(e.status(), SpreadsheetStatus::FileError);
        EXPECT_NE(std::string(e.what()), "");
    }

    if (geteuid() != 0) {
        fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
        auto wb2 = m_engine->Create(target.string());
        wb2->AddWorksheet("Plan1")->PutInteger(1, 1, 1);
        EXPECT_THROW(wb2->Close(), SpreadsheetError);
        fs::permissions(dir, fs::perms::owner_all);
        EXPECT_EQ(readBytes(target), "old content");
    }
}

TEST_F(SpreadsheetEngineTest, LegacyAndOtherFormatsAreNotWritten) {
    for (const char* name : {"report.xls", "REPORT.XLS", "sheet.ods"}) {
        try {
            m_engine->Create(path(name).string());
            ADD_FAILURE() << name << " must be refused";
        } catch (const SpreadsheetError& e) {
            EXPECT_EQ(e.status(), SpreadsheetStatus::NotSupported) << name;
            EXPECT_NE(std::string(e.what()).find(".xlsx"), std::string::npos);
        }
    }
    try {
        m_engine->Open(written("xls", "sample", "sample.xls"), path("copy.xls").string());
        ADD_FAILURE() << "an .xls target must be refused";
    } catch (const SpreadsheetError& e) {
        EXPECT_EQ(e.status(), SpreadsheetStatus::NotSupported);
    }
    EXPECT_FALSE(fs::exists(path("copy.xls")));
}

TEST_F(SpreadsheetEngineTest, BrokenFilesGiveAClearErrorNeverACrash) {
    std::string good;
    {
        auto wb = m_engine->CreateInMemory();
        auto s = wb->AddWorksheet("Plan1");
        for (int r = 1; r <= 200; ++r) s->PutText(r, 1, "row " + std::to_string(r));
        wb->Close();
        auto b = wb->Bytes();
        good.assign(b.begin(), b.end());
    }
    const std::string xlsBytes = readBytes(written("xls", "sample", "sample.xls"));
    struct Case { const char* what; std::string bytes; };
    const Case cases[] = {
        {"empty", ""},
        {"text", "Nome;Valor\n1;2\n"},
        {"truncated xlsx", good.substr(0, good.size() / 2)},
        {"zip header only", good.substr(0, 30)},
        {"truncated xls", xlsBytes.substr(0, xlsBytes.size() / 3)},
        {"xls header only", xlsBytes.substr(0, 8)},
    };
    for (const Case& c : cases) {
        try {
            m_engine->OpenFromBytes(c.bytes.data(), c.bytes.size());
            ADD_FAILURE() << c.what << " must not open";
        } catch (const SpreadsheetError& e) {
            EXPECT_EQ(e.status(), SpreadsheetStatus::FormatError) << c.what;
            EXPECT_GT(std::string(e.what()).size(), 5u) << c.what;
        }
        writeBytes(path("broken.xlsx"), c.bytes);
        EXPECT_THROW(m_engine->Open(path("broken.xlsx").string()), SpreadsheetError) << c.what;
    }
    // Files with a few bytes changed that make the reading libraries abort (a failed assertion in
    // one, a double free in the other): the program must live on.
    for (const char* name : {"damaged.xlsx", "damaged.xls"}) {
        try {
            m_engine->Open(fixture(name));
            ADD_FAILURE() << name << " must not open";
        } catch (const SpreadsheetError& e) {
            // Without the reader program the test itself would have died here.
            EXPECT_EQ(e.status(), SpreadsheetStatus::FormatError) << name;
            EXPECT_GT(std::string(e.what()).size(), 5u) << name;
        }
    }
    try {
        m_engine->Open(path("missing.xlsx").string());
        FAIL() << "a missing file must not open";
    } catch (const SpreadsheetError& e) {
        EXPECT_EQ(e.status(), SpreadsheetStatus::FileError);
    }
}

// A reader that crashes on a damaged .xls must leave no copy of the user's workbook in a temporary
// folder. The workbook gets a tail of its own, so copies that other programs left there do not count.
TEST_F(SpreadsheetEngineTest, ACrashingReaderLeavesNoCopyOfTheWorkbook) {
    std::string bytes = readBytes(fixture("damaged.xls"));
    bytes += "quoral-" + std::to_string(getpid()) + "-" + std::to_string(std::random_device{}());
    writeBytes(path("damaged.xls"), bytes);
    for (int i = 0; i < 2; ++i) EXPECT_THROW(m_engine->Open(path("damaged.xls").string()), SpreadsheetError);
    for (const fs::path& dir : {fs::temp_directory_path(), fs::path("/tmp")}) {
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(dir, ec)) {
            std::error_code sizeError;
            if (e.is_regular_file(sizeError) && e.file_size(sizeError) == bytes.size() && e.path() != path("damaged.xls")) {
                EXPECT_NE(readBytes(e.path()), bytes) << "a copy was left at " << e.path();
            }
        }
    }
}

// The program reads outside workbooks while other threads work: the reader runs in a process of its
// own, which must neither hang on locks that those threads hold nor lose a result or an error.
TEST_F(SpreadsheetEngineTest, ReadsOutsideFilesWhileOtherThreadsWork) {
    std::string xlsx;
    {
        auto wb = m_engine->CreateInMemory();
        auto s = wb->AddWorksheet("Plan1");
        for (int r = 1; r <= 300; ++r) {
            s->PutText(r, 1, "linha " + std::to_string(r) + " ação");
            s->PutReal(r, 2, r + 0.1);
        }
        wb->Close();
        auto b = wb->Bytes();
        xlsx.assign(b.begin(), b.end());
    }
    std::atomic<bool> stop{false};
    std::atomic<long> rounds{0};
    std::vector<std::thread> busy;
    for (int t = 0; t < 4; ++t) {
        busy.emplace_back([&, t] {
            SpreadsheetEnginePtr e = engine();
            while (!stop) {
                // Locks of the allocator, the unwinder, locales and streams, and the engine's own.
                std::vector<std::string> v(64, std::string(100 + t, 'x'));
                try { throw std::runtime_error(v.back()); } catch (const std::exception&) {}
                std::ostringstream os;
                os.imbue(std::locale::classic());
                os << 1.5 * t << v.size();
                auto wb = e->CreateInMemory();
                wb->AddWorksheet("T")->PutText(1, 1, os.str());
                wb->Close();
                auto b = wb->Bytes();
                auto back = e->OpenFromBytes(b.data(), b.size());
                if (back->Worksheet(1)->GetText(1, 1) != os.str()) ADD_FAILURE() << "thread " << t;
                ++rounds;
            }
        });
    }
    const std::string xls = written("xls", "sample", "sample.xls");
    for (int i = 0; i < 30; ++i) {
        auto s = m_engine->OpenFromBytes(xlsx.data(), xlsx.size())->Worksheet(1);
        ASSERT_EQ(s->GetText(300, 1), "linha 300 ação");
        ASSERT_EQ(s->GetReal(300, 2), 300.1);
        ASSERT_EQ(m_engine->Open(xls)->Worksheet(1)->GetText(2, 3), "Sala térrea");
        try {
            m_engine->Open(fixture("damaged.xls"));
            ADD_FAILURE() << "damaged.xls must not open";
        } catch (const SpreadsheetError& e) {
            ASSERT_EQ(e.status(), SpreadsheetStatus::FormatError);
        }
        try {
            m_engine->OpenFromBytes(xlsx.data(), xlsx.size() / 2);
            ADD_FAILURE() << "a truncated workbook must not open";
        } catch (const SpreadsheetError& e) {
            ASSERT_EQ(e.status(), SpreadsheetStatus::FormatError);
            ASSERT_GT(std::string(e.what()).size(), 5u);
        }
    }
    stop = true;
    for (auto& t : busy) t.join();
    EXPECT_GT(rounds.load(), 0);
}

// The same content in the three formats the engine reads, written by other programs.
TEST_F(SpreadsheetEngineTest, ReadsWorkbooksWrittenElsewhere) {
    std::string out;
    fs::path xlsx = path("openpyxl.xlsx"), mac = path("mac1904.xlsx");
    const fs::path script = fs::path(QUORAL_FIXTURES_DIR) / "spreadsheet/write_xlsx.py";
    ASSERT_EQ(runScript(script, {"sample", xlsx.string(), mac.string()}, out), 0) << out;

    // Dates of a workbook that counts from 1904 read as the same days.
    EXPECT_EQ(m_engine->Open(mac.string())->Worksheet(1)->GetDateText(1, 1), "05/03/2021");

    for (const std::string& file :
         {xlsx.string(), written("ods", "sample", "sample.ods"), written("xls", "sample", "sample.xls")}) {
        SCOPED_TRACE(file);
        auto wb = m_engine->Open(file, file);
        ASSERT_EQ(wb->WorksheetCount(), 2);
        auto s = wb->Worksheet(1);
        EXPECT_STREQ(s->Name(), "Dados");
        EXPECT_STREQ(wb->Worksheet(2)->Name(), "Outra");
        EXPECT_EQ(wb->Worksheet(2)->GetText(2, 2), "fim");
        EXPECT_EQ(s->GetText(1, 3), "Área");
        EXPECT_EQ(s->GetCellKind(2, 1), CellInteger);
        EXPECT_EQ(s->GetInteger(2, 1), 42);
        EXPECT_EQ(s->GetCellKind(2, 2), CellReal);
        EXPECT_EQ(s->GetReal(2, 2), 2.5);
        EXPECT_EQ(s->GetInteger(2, 2), 2);
        EXPECT_EQ(s->GetCellKind(2, 3), CellText);
        EXPECT_EQ(s->GetText(2, 3), "Sala térrea");
        EXPECT_EQ(s->GetCellKind(2, 4), CellDate);
        EXPECT_EQ(s->GetDateText(2, 4), "05/03/2021");
        EXPECT_EQ(s->GetDateText(3, 4), "31/12/1999 23:30:00");
        EXPECT_EQ(s->GetInteger(3, 1), -7);
        EXPECT_EQ(s->GetReal(3, 2), 1e-3);
        EXPECT_EQ(s->GetCellKind(3, 3), CellEmpty);
        EXPECT_EQ(s->GetText(3, 3, "kept"), "kept");
        auto d = s->Dimensions();
        EXPECT_EQ(d->FirstRow(), 1);
        EXPECT_EQ(d->FirstColumn(), 1);
        EXPECT_GE(d->LastRow(), 3);
        EXPECT_GE(d->LastColumn(), 4);
    }

    // What only the .xlsx file carries: a formula with its result, merges, styles, widths.
    auto wb = m_engine->Open(xlsx.string(), path("copy.xlsx").string());
    auto s = wb->Worksheet(1);
    EXPECT_EQ(s->GetFormula(5, 5), "=SUM(A2:A3)");
    EXPECT_EQ(s->GetText(7, 1), "bloco");
    auto d = s->Dimensions();
    EXPECT_EQ(d->LastRow(), 7);
    EXPECT_EQ(d->LastColumn(), 5);
    wb->Close();  // rewritten by our writer: the look of the source survives
    ASSERT_EQ(runPython("openpyxl_template_check.py", path("copy.xlsx"), out), 0) << out;
}

// One cell of a workbook written by another program, and what the engine must give for it. A
// missing number or text means none: the caller's preset stays.
struct CellCase {
    const char* cell;
    const char* written;
    int kind;
    std::optional<double> number;
    std::optional<std::string> text;
};

void expectCells(ISpreadsheetWorkbook& wb, const char* sheet, const std::vector<CellCase>& cases) {
    auto s = wb.WorksheetByName(sheet);
    for (const CellCase& c : cases) {
        SCOPED_TRACE(std::string(sheet) + "!" + c.cell + ": " + c.written);
        const int col = std::toupper(c.cell[0]) - 'A' + 1, row = std::atoi(c.cell + 1);
        EXPECT_EQ(s->GetCellKind(row, col), c.kind);
        const double preset = -12345.25;
        if (c.number) {
            EXPECT_EQ(s->GetReal(row, col, preset), *c.number);
        } else {
            EXPECT_EQ(s->GetReal(row, col, preset), preset);
            EXPECT_EQ(s->GetInteger(row, col, -7), -7);
        }
        EXPECT_EQ(s->GetText(row, col, "<preset>"), c.text.value_or("<preset>"));
    }
}

const std::nullopt_t none = std::nullopt;

// OpenDocument cells as LibreOffice writes them: merged cells, each kind of value, texts of several
// paragraphs, formula results.
TEST_F(SpreadsheetEngineTest, OdsCellsReadAsWritten) {
    const std::string ods = written("ods", "cases", "cases.ods");
    const std::vector<CellCase> cases = {
        {"A1", "title merged over A1:C1", CellText, none, "Título"},
        {"B1", "covered by the title", CellEmpty, none, none},
        {"D1", "after two covered cells", CellText, none, "Cabeçalho"},
        {"A2", "merged over A2:A3", CellText, none, "Vertical"},
        {"B3", "after a covered cell in the merge's second row", CellText, none, "B3"},
        {"B4", "1 repeated over two cells", CellInteger, 1.0, "1"},
        {"C4", "covered, repeated", CellEmpty, none, none},
        {"F4", "after three covered cells", CellInteger, 9.0, "9"},
        {"A5", "currency 1234.5", CellReal, 1234.5, "1234.5"},
        {"B5", "currency 1500", CellInteger, 1500.0, "1500"},
        {"C5", "percentage 15%", CellReal, 0.15, "0.15"},
        {"D5", "boolean true", CellInteger, 1.0, "TRUE"},
        {"E5", "boolean false", CellInteger, 0.0, "FALSE"},
        {"F5", "time 12:30", CellDate, 45000.0 / 86400.0, "31/12/1899 12:30:00"},
        {"G5", "duration P1DT2H", CellDate, 26.0 / 24.0, "01/01/1900 02:00:00"},
        {"A6", "two paragraphs", CellText, none, "linha 1\nlinha 2"},
        {"B6", "a line break", CellText, none, "antes\ndepois"},
        {"C6", "three spaces and a tab", CellText, none, "a   b\tc"},
        {"D6", "a span inside", CellText, none, "xyz"},
        {"E6", "7 with a note", CellInteger, 7.0, "7"},
        {"F6", "leading spaces", CellText, none, "  recuo"},
        {"A7", "formula giving a text", CellText, none, "ab"},
        {"B7", "formula giving currency", CellInteger, 6.0, "6"},
        {"C7", "formula giving a boolean", CellInteger, 1.0, "TRUE"},
        {"D7", "formula giving an error, as a text", CellText, none, "#DIV/0!"},
        {"E7", "formula giving an error, as 0", CellText, none, "#N/A"},
        {"F7", "formula giving 5", CellInteger, 5.0, "5"},
        {"A10", "row repeated three times", CellInteger, 4.0, "4"},
        {"B10", "row repeated three times", CellText, none, "igual"},
        {"A8", "the first of the repeated rows", CellInteger, 4.0, "4"},
        {"A11", "after the repeated rows", CellEmpty, none, none},
    };
    expectCells(*m_engine->Open(ods), "Casos", cases);
    // Written again as .xlsx, repeated values fill each of their cells.
    auto wb = m_engine->Open(ods, path("cases.xlsx").string());
    wb->Close();
    expectCells(*m_engine->Open(path("cases.xlsx").string()), "Casos", cases);
}

// .xlsx cells that programs other than ours write: error values, ISO dates, formulas stored with
// and without their results, phonetic readings of texts.
TEST_F(SpreadsheetEngineTest, XlsxCellsReadAsWritten) {
    auto wb = m_engine->Open(written("xlsx", "cases", "cases.xlsx"));
    expectCells(*wb, "Casos", {
        {"A1", "error #N/A", CellText, none, "#N/A"},
        {"B1", "error #DIV/0!", CellText, none, "#DIV/0!"},
        {"A2", "formula with an empty result", CellFormula, none, none},
        {"B2", "formula without a result", CellFormula, none, none},
        {"A3", "shared formula without a result", CellFormula, none, none},
        {"B3", "its dependant, without a result", CellEmpty, none, none},
        {"A4", "formula with an error result", CellText, none, "#DIV/0!"},
        {"B4", "formula with a boolean result", CellInteger, 1.0, "TRUE"},
        {"C4", "formula with a text result", CellText, none, "ab"},
        {"D4", "formula with the result 3", CellInteger, 3.0, "3"},
        {"E4", "formula with the empty text as its result", CellEmpty, none, none},
        {"A5", "ISO date and time", CellDate, 44260.0 + 45000.0 / 86400.0, "05/03/2021 12:30:00"},
        {"B5", "ISO date", CellDate, 44260.0, "05/03/2021"},
        {"C5", "ISO date before 1900", CellDate, -18140.0, "01/05/1850"},
        {"D5", "ISO date that no serial holds", CellText, none, "30/12/1899"},
        {"A6", "boolean true", CellInteger, 1.0, "TRUE"},
        {"B6", "boolean false", CellInteger, 0.0, "FALSE"},
        {"A7", "shared text with a reading", CellText, none, "東京"},
        {"B7", "inline text with a reading", CellText, none, "大阪"},
        {"C7", "shared rich text with a reading", CellText, none, "Vila Nova"},
    });
    auto s = wb->Worksheet(1);
    EXPECT_EQ(s->GetFormula(2, 1), "=SUM(D2:E2)");
    EXPECT_EQ(s->GetFormula(4, 1), "=1/0");
}

// Legacy .xls cells: booleans and error values (stored in one kind of record), texts that fill
// more than two records of the shared text table, and the older format of Excel 5 and 95.
TEST_F(SpreadsheetEngineTest, XlsCellsReadAsWritten) {
    auto wb = m_engine->Open(written("xls", "cases", "cases.xls"));
    expectCells(*wb, "Casos", {
        {"A1", "boolean true", CellInteger, 1.0, "TRUE"},
        {"B1", "boolean false", CellInteger, 0.0, "FALSE"},
        {"A2", "error #N/A", CellText, none, "#N/A"},
        {"B2", "error #DIV/0!", CellText, none, "#DIV/0!"},
        {"C2", "error #REF!", CellText, none, "#REF!"},
        {"A3", "42", CellInteger, 42.0, "42"},
        {"B3", "a short text", CellText, none, "curto"},
        {"A4", "20 000 one-byte characters", CellText, none, std::string(19999, 'a') + "ç"},
        {"B4", "a text after it", CellText, none, "depois"},
        {"B5", "32 767 characters", CellText, none, std::string(32767, 'x')},
    });
    std::string omegas;
    for (int i = 0; i < 9000; ++i) omegas += "Ω";
    EXPECT_EQ(wb->WorksheetByName("Casos")->GetText(5, 1), omegas);  // two-byte characters
    expectCells(*wb, "Outra", {
        {"A1", "boolean on the second sheet", CellInteger, 1.0, "TRUE"},
        {"B2", "a text", CellText, none, "fim"},
    });

    // The format of Excel 5 and 95: one-byte texts in the workbook's code page, no shared texts.
    auto old = m_engine->Open(written("xls", "biff5", "biff5.xls"));
    ASSERT_EQ(old->WorksheetCount(), 1);
    expectCells(*old, "Avaliação", {
        {"A1", "a text with a trailing space", CellText, none, "Regressão "},
        {"A2", "2.5", CellReal, 2.5, "2.5"},
        {"B2", "42 in a short record", CellInteger, 42.0, "42"},
        {"A3", "1.5 in a record of several", CellReal, 1.5, "1.5"},
        {"B3", "12.34 as hundredths", CellReal, 12.34, "12.34"},
        {"A4", "a date and time", CellDate, 44260.4375, "05/03/2021 10:30:00"},
        {"A5", "formula giving 84", CellInteger, 84.0, "84"},
        {"B5", "formula giving a text", CellText, none, "ação"},
        {"C5", "formula giving true", CellInteger, 1.0, "TRUE"},
        {"D5", "formula giving an error", CellText, none, "#DIV/0!"},
        {"A6", "boolean false", CellInteger, 0.0, "FALSE"},
    });
}

// Texts and sheet names with the "_xHHHH_" escapes of .xlsx, as other programs write them: an
// emoji escaped as its two UTF-16 halves is that emoji, a half alone is no character, and a cell
// holds 32 767 units counted after decoding (an emoji counts two), never half a character. A name
// of ours that reads as an escape is written escaped, and comes back as it was.
TEST_F(SpreadsheetEngineTest, EscapedTextsAndSheetNamesReadDecoded) {
    auto wb = m_engine->Open(written("xlsx", "escapes", "escapes.xlsx"));
    ASSERT_EQ(wb->WorksheetCount(), 2);
    auto s = wb->Worksheet(1);
    EXPECT_EQ(std::string(s->Name()), "xAy");
    EXPECT_TRUE(wb->WorksheetByName("xAy"));
    std::string emoji, accents;
    for (int i = 0; i < 16383; ++i) emoji += "😀";
    for (int i = 0; i < 32767; ++i) accents += "é";
    EXPECT_EQ(s->GetText(1, 1), "😀 sorriso");
    EXPECT_EQ(s->GetText(2, 1), "\uFFFDfim");
    EXPECT_EQ(s->GetText(3, 1), emoji);
    EXPECT_EQ(s->GetText(4, 1), accents);
    EXPECT_EQ(s->GetText(5, 1), "😀!");
    EXPECT_EQ(wb->Worksheet(2)->GetText(1, 1), "😀");  // a sheet of plain shared texts

    const std::string file = path("nome.xlsx").string();
    auto out = m_engine->Create(file);
    out->AddWorksheet("x_x0041_y")->PutText(1, 1, "a");
    out->Close();
    EXPECT_EQ(std::string(m_engine->Open(file)->Worksheet(1)->Name()), "x_x0041_y");
}

// References in every form the office suite writes, in named ranges and in the formulas that use
// them, are read; a name whose reference lies on a deleted sheet ("$#REF!.$A$1") serves nothing
// the program reads and is passed over. A reference of the cells themselves that names no cell
// is damage, told in our own words: the reading library said nothing of it. The cells a sheet's
// view selects apart ("B2 C3:D4", as the user leaves them) are no damage.
TEST_F(SpreadsheetEngineTest, NamesAreReadOrPassedOverAndABadReferenceIsOurs) {
    auto names = m_engine->Open(written("ods", "names", "names.ods"));
    EXPECT_EQ(names->Worksheet(1)->GetText(2, 2), "fim");
    EXPECT_EQ(m_engine->Open(written("xlsx", "selection", "selection.xlsx"))->Worksheet(1)->GetReal(2, 2), 310000);
    try {
        m_engine->Open(written("xlsx", "badref", "badref.xlsx"));
        ADD_FAILURE() << "a merge of no cells must be refused";
    } catch (const SpreadsheetError& e) {
        EXPECT_EQ(e.status(), SpreadsheetStatus::FormatError);
        const std::string what = e.what();
        EXPECT_NE(what.find("ela está danificada: o endereço de célula \"A0:B1\" é inválido"), std::string::npos) << what;
        EXPECT_EQ(what.find("biblioteca"), std::string::npos) << what;
    }
}

// Packages damaged in their sizes, or inflated far beyond any workbook, are refused from what they
// declare, before anything is unpacked: at once and within little memory, not after the reader
// took gigabytes. The times are measured in bench/spreadsheet.
TEST_F(SpreadsheetEngineTest, DamagedAndInflatedPackagesAreRefusedBeforeUnpacking) {
    std::string out;
    const fs::path script = fs::path(QUORAL_FIXTURES_DIR) / "spreadsheet/write_xlsx.py";
    ASSERT_EQ(runScript(script, {"packages", m_dir.string()}, out), 0) << out;
    struct Case {
        const char* file;
        const char* why;
    };
    const Case cases[] = {
        {"declares-more.xlsx", "declara mais do que seus dados compactados podem conter"},
        {"outside.xlsx", "fica fora do arquivo"},
        {"understated.xlsx", "se descompacta em mais do que declara"},
        {"checksum.xlsx", "não confere com sua soma de verificação"},
        {"bomb.xlsx", "grande demais para uma pasta de trabalho"},
    };
    for (const Case& c : cases) {
        try {
            m_engine->Open(path(c.file).string());
            ADD_FAILURE() << c.file << " must not open";
        } catch (const SpreadsheetError& e) {
            EXPECT_EQ(e.status(), SpreadsheetStatus::FormatError) << c.file;
            EXPECT_NE(std::string(e.what()).find(c.why), std::string::npos) << c.file << ": " << e.what();
        }
    }
    EXPECT_EQ(m_engine->Open(path("base.xlsx").string())->Worksheet(1)->GetText(20, 1), "linha 20");
    // The largest of this process's children (the readers, the fixture script) stayed small: the
    // bomb's gigabyte was never unpacked.
    if (quoraltest::kSanitized)
        GTEST_SKIP() << quoraltest::kSanitizedLimits;
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    EXPECT_LT(usage.ru_maxrss, 256L * 1024) << "kB";
}

// Files of a kilobyte that ask for billions of cells or gigabytes of text open at once (the reader
// program gives up after minutes), with what a sheet holds: the value repeated to the last column,
// the text cut to the longest a cell holds.
TEST_F(SpreadsheetEngineTest, FilesThatAskForFarMoreThanTheyHoldOpenWithWhatASheetHolds) {
    std::string out;
    ASSERT_EQ(runScript(fs::path(QUORAL_FIXTURES_DIR) / "spreadsheet/write_ods.py", {"hostile", m_dir.string()}, out), 0) << out;
    auto columns = m_engine->Open(path("colunas.ods").string())->Worksheet(1);
    EXPECT_EQ(columns->GetText(1, 1), "início");
    for (int col : {1, 2, 9000, 16384}) EXPECT_EQ(columns->GetInteger(2, col), 7) << col;
    EXPECT_EQ(columns->GetText(3, 1), "fim");
    const std::string text = m_engine->Open(path("espacos.ods").string())->Worksheet(1)->GetText(1, 1);
    EXPECT_EQ(text.size(), 32767u);
    EXPECT_EQ(text.substr(0, 2), "a ");
}

// Writes what the model report and the export write, then has openpyxl check it.
TEST_F(SpreadsheetEngineTest, OpenpyxlReadsBackWhatTheWriterWrote) {
    fs::path file = path("report.xlsx");
    auto wb = m_engine->Create(file.string());
    wb->SetOption(5);
    auto values = wb->AddWorksheet("Valores");
    auto report = wb->AddWorksheet("Relatório");
    values->SetShowGridlines(false);

    auto highlight = values->CreateStyle();
    {
        auto font = highlight->Font();
        font->SetName("Calibri");
        font->SetSize(14);
        font->SetBold(true);
        font->SetItalic(true);
        font->SetUnderline(UnderlineSingle);
        font->SetColor(0x3F3F76);
        font->SetFamily(2);
    }
    for (int side : {BorderTop, BorderBottom, BorderLeft}) {
        highlight->SetBorder(side, LineThin);
        highlight->SetBorderColor(side, 0x7F7F7F);
    }
    highlight->SetPattern(PatternSolid, 0xFFCC99);
    highlight->SetHorizontalAlignment(HAlignCenter);
    highlight->SetVerticalAlignment(VAlignCenter);
    highlight->SetWrap(true);
    auto number = values->CreateStyle();
    number->SetNumberFormat("###,###,###0.00");
    auto percent = values->CreateStyle();
    percent->SetNumberFormat("0%");
    auto plain = values->CreateStyle();

    highlight->Apply();
    values->PutText(1, 1, "Área útil");
    // The current style reaches the other sheet too.
    report->PutText(2, 2, "outra folha");
    plain->Apply();
    values->PutInteger(1, 2, 42);
    number->Apply();
    values->PutReal(1, 3, 0.1 + 0.2);
    plain->Apply();
    values->PutReal(1, 4, -123456.789);
    values->PutReal(1, 5, std::nan(""));
    values->PutFormula(1, 6, "=R1C2*2");
    values->PutFormula(1, 7, "=SOMA(B1:C1)");
    values->PutDate(1, 8, "05/03/2021");
    values->PutText(2, 1, std::string(5000, 'x'));

    // Merging sets no style: the merged cell keeps the style it is written with.
    report->Columns("C3:C3")->SetWidth(22);
    report->Range("R3C4:R3C6")->Merge();
    report->Range("R15C2:R15C3")->Merge();
    report->PutText(3, 4, "Grau");
    percent->Apply();
    report->PutReal(9, 4, 0.1);
    report->Rows("9:9")->SetHeight(76);

    // The residual chart of the report: an XY scatter with a trend line and no legend.
    for (int r = 4; r <= 12; ++r) {
        values->PutReal(r, 4, 0.5 + r * 0.1);
        values->PutReal(r, 7, (r % 3) - 1.0);
    }
    auto chart = values->CreateChart(ChartScatter, 13, 4, 28, 9);
    int series = chart->AddSeries("R4C4:R12C4", "R4C7:R12C7");
    EXPECT_EQ(series, 1);
    chart->SetAxisFont(AxisX, "Calibri");
    chart->SetAxisBounds(AxisX, 0.5, 2.5);
    chart->SetAxisFont(AxisY, "Calibri");
    chart->SetAxisOption(AxisY, 1);
    chart->SetChartAreaFont("Calibri");
    chart->SetChartAreaBorder(2, 1, 0x808080);
    chart->SetChartAreaFill(1, 0xFFFFFF);
    chart->SetPlotAreaBorder(1, 0.75, 0x808080);
    chart->SetPlotAreaFill(1, 0xFFFFFF);
    chart->SetLegend(false);
    chart->SetSeriesLine(series, 1);
    chart->SetSeriesTrendLine(series, true, true, 0.0, 0.0);
    // A chart over one negative estimate gets bounds in the wrong order: not an error.
    auto flat = report->CreateChart(ChartScatter, 20, 2, 30, 6);
    flat->AddSeries("R9C4:R9C4", "R9C4:R9C4");
    EXPECT_NO_THROW(flat->SetAxisBounds(AxisX, 0.98 * -1.0, 1.02 * -1.0));
    EXPECT_THROW(values->CreateChart(4, 1, 1, 2, 2), SpreadsheetError);
    EXPECT_THROW(chart->AddSeries("nonsense", "R4C7:R12C7"), SpreadsheetError);
    wb->Close();

    std::string out;
    EXPECT_EQ(runPython("openpyxl_check.py", file, out), 0) << out;
}

TEST_F(SpreadsheetEngineTest, RangeTextsAreCheckedBeforeUse) {
    auto wb = m_engine->CreateInMemory();
    auto s = wb->AddWorksheet("Plan1");
    for (const char* bad : {"", "ZZZZ:A", "C0:C1", "1:A"}) EXPECT_THROW(s->Columns(bad), SpreadsheetError) << bad;
    for (const char* bad : {"", "0:1", "A:A"}) EXPECT_THROW(s->Rows(bad), SpreadsheetError) << bad;
    for (const char* bad : {"", "R0C1", "R1C1:", "A0"}) EXPECT_THROW(s->Range(bad), SpreadsheetError) << bad;
    s->Range("R1C1:R2C2")->Merge();
    EXPECT_THROW(s->Range("B2:C3")->Merge(), SpreadsheetError);  // overlaps
    EXPECT_NO_THROW(s->Range("A1:B2")->Merge());                 // the same range again
    EXPECT_THROW(s->Columns("A:A")->SetWidth(-1), SpreadsheetError);
    EXPECT_THROW(s->CreateStyle()->Font()->SetSize(0), SpreadsheetError);
}
