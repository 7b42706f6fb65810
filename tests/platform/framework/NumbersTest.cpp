// Display formatting and reading of numbers, and the small text and error helpers.
#include "framework/MessageBox.h"
#include "framework/Figures.h"
#include "framework/Numbers.h"
#include "framework/Windows1252.h"

#include <gtest/gtest.h>

#include <vector>

#include <cerrno>
#include <cstdint>
#include <cmath>
#include <limits>

namespace {

const QLocale kBrazil(QLocale::Portuguese, QLocale::Brazil);
const QLocale kUnitedStates(QLocale::English, QLocale::UnitedStates);

TEST(NumbersTest, FormatGroupsThousandsAndRoundsOnDecimalDigits)
{
    struct Case {
        double value;
        int decimals;
        const QLocale* locale;
        const char* expected;
    };
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {1234567.891, 2, &kBrazil, "1.234.567,89"},
        {1234567.891, 2, &kUnitedStates, "1,234,567.89"},
        {2.675, 2, &kBrazil, "2,68"},       // decimal rounding, not the binary value's
        {1.005, 2, &kBrazil, "1,01"},
        {-0.02235, 4, &kBrazil, "-0,0224"},
        {-0.02234996, 4, &kBrazil, "-0,0223"}, // below the half by less than the sixth decimal
        {0.1234996, 3, &kBrazil, "0,123"},
        {0.1 + 0.2, 16, &kBrazil, "0,3000000000000000"}, // the sum's binary error stays unseen
        {1e15 + 0.5, 0, &kBrazil, "1.000.000.000.000.001"},
        {-0.004, 2, &kBrazil, "0,00"},      // no "-0,00"
        {-1234.5, 0, &kBrazil, "-1.235"},
        {999.999, 2, &kBrazil, "1.000,00"}, // the carry reaches a new group
        {0.5, 3, &kBrazil, "0,500"},
        {1.2e-7, 8, &kBrazil, "0,00000012"},
        {inf, 2, &kBrazil, "Erro"},
        {-inf, 2, &kBrazil, "Erro"},
        {std::nan(""), 2, &kBrazil, "Erro"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fw::formatNumber(c.value, c.decimals, *c.locale), QString::fromUtf8(c.expected))
            << c.value << " with " << c.decimals;
}

TEST(NumbersTest, PartHelpersFormat)
{
    QString out;
    FormatDoublePercent(out, 12.5, 2, 1);
    EXPECT_EQ(out, QStringLiteral("12,50%"));
    FormatDoublePercent(out, 12.5, 2, 2); // only exactly 1 appends the sign
    EXPECT_EQ(out, QStringLiteral("12,50"));
    FormatDoublePercent(out, std::numeric_limits<double>::infinity(), 2, 1);
    EXPECT_EQ(out, QStringLiteral("Erro"));
    FormatDouble(out, 1234567.891, 2);
    EXPECT_EQ(out, QStringLiteral("1.234.567,89"));

    EXPECT_EQ(FormatLocaleNumber(QStringLiteral("-1234.5678"), -1), QStringLiteral("-1.234,5678"));
    EXPECT_EQ(FormatLocaleNumber(QStringLiteral("1234"), -1), QStringLiteral("1.234"));
    EXPECT_EQ(FormatLocaleNumber(QStringLiteral("12.5"), 0), QStringLiteral("13"));
    EXPECT_EQ(FormatLocaleNumber(QStringLiteral("abc"), 2), QStringLiteral("abc")); // not a number: as given
}

// The figures of the modelling windows: one notation, grouped, with a decimal comma whatever
// the printf pattern says, and one format for every value of a column: a small value shows with
// the column's decimals ("0,09" beside "0,01"), never with more digits of its own.
TEST(NumbersTest, FiguresKeepTheirColumnsFormat)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Pattern {
        const char* pattern;
        double value;
        const char* expected;
    };
    const Pattern patterns[] = {
        {"%8.7G", 1234567.8, "1.234.568"},
        {"%8.7G", 0.123456789, "0,1234568"},
        {"%-9.5G", 1.2345678e-9, "1,2346E-09"},
        {"%-+1.10G", 2.5, "+2,5"},
        {"x^%3.2f", 0.5, "x^0,50"},
        {"%2.4f%%", 12.34567, "12,3457%"},
        {"%.2f", 0.08831, "0,09"},
        {"%.2f", -0.004, "0,00"},
        {"%f", 1.5e-9, "0,000000"},
        {"%f", 0.000001234, "0,000001"},
        {"%-9.2f", 3.14159, "3,14     "},
        {"%5.2f", nan, " Erro"},
    };
    for (const Pattern& p : patterns)
        EXPECT_EQ(fw::formatPattern(QString::fromLatin1(p.pattern), p.value, kBrazil), QString::fromUtf8(p.expected))
            << p.pattern;

    // The helpers of the residual and Cook lists: 2 or 4 decimals, with "%" for the shares.
    struct Item {
        double value;
        int decimals;
        int percent;
        const char* expected;
    };
    const Item items[] = {
        {0.00007335, 2, 1, "0,00%"},
        {12.3456, 2, 1, "12,35%"},
        {0.000012, 4, 0, "0,0000"},
        {1.2346e-8, 6, 0, "0,000000"},
        {nan, 2, 1, "Erro"},
    };
    for (const Item& i : items) {
        QString out;
        FormatDoublePercent(out, i.value, i.decimals, i.percent);
        EXPECT_EQ(out, QString::fromUtf8(i.expected)) << i.expected;
        if (i.percent == 0) {
            FormatDouble(out, i.value, i.decimals);
            EXPECT_EQ(out, QString::fromUtf8(i.expected)) << i.expected;
        }
    }
}

// The figures of the statistical lists keep their significant digits: the column's decimals are
// a floor, a value too small for them gets the decimals that show as many significant digits (up
// to four), and only a value past 15 decimals turns to exponent notation.
TEST(NumbersTest, ListFiguresKeepTheirSignificantDigits)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double value;
        int decimals;
        const char* expected;
    };
    const Case cases[] = {
        {-2.95e-8, 6, "-0,0000000295"},      // a coefficient of a regressor in square metres squared
        {1.2346e-8, 6, "0,00000001235"},    // four significant digits at most are added
        {0.000123, 2, "0,00012"},
        {0.0123456789, 8, "0,01234568"},    // eight decimals show enough of it already
        {0.000123456789, 6, "0,0001235"},
        {0.0099999, 2, "0,01"},             // rounding up to the next magnitude adds no zeros
        {0.123456, 2, "0,12"},              // from 0.1 on, the column's decimals as before
        {-0.5, 2, "-0,50"},
        {1234567.891, 2, "1.234.567,89"},
        {0.0, 6, "0,000000"},
        {-3.5e-12, 4, "-0,0000000000035"},
        {-2.95e-20, 6, "-2,95E-20"},        // past 15 decimals: exponent notation
        {1e-300, 4, "1E-300"},
        {0.004, 0, "0"},                    // whole-number columns stay whole
        {nan, 6, "Erro"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fw::formatSignificant(c.value, c.decimals, kBrazil), QString::fromUtf8(c.expected)) << c.expected;
        QString out;
        FormatDouble(out, c.value, c.decimals, fw::Digits::Significant);
        EXPECT_EQ(out, fw::formatSignificant(c.value, c.decimals));
    }
    QString out;
    FormatDoublePercent(out, 0.00007335, 2, 1, fw::Digits::Significant);
    EXPECT_EQ(out, QStringLiteral("0,000073%"));
    FormatDoublePercent(out, 0.00007335, 2, 1);
    EXPECT_EQ(out, QStringLiteral("0,00%")) << "the fixed mode stays as it was";
}

// A column of figures takes one notation: its significant digits in fixed decimals while each fits
// within four decimals past the column's own, else every figure in exponent notation (a 1/y²
// model's residuals of 1e-13 beside 3.81e-11 read "1,422E-13" and "3,81E-11").
TEST(NumbersTest, AColumnOfFiguresTakesOneNotation)
{
    const struct {
        std::vector<double> values;
        int decimals;
        fw::Digits digits;
    } cases[] = {
        {{1.422e-13, 3.81e-11}, 8, fw::Digits::Exponent},
        {{0.5, 1234.5, 1e-10}, 8, fw::Digits::Exponent},
        {{0.5, 1234.5, 1.5e-8, 0.0}, 8, fw::Digits::Significant},  // 0,00000001500: twelve decimals
        {{0.004, -0.00004}, 2, fw::Digits::Significant},
        {{0.004, -0.000004}, 2, fw::Digits::Exponent},
        {{0.0, std::nan("")}, 4, fw::Digits::Significant},          // a true zero and no value need none
        {{}, 8, fw::Digits::Significant},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fw::columnDigits(c.values.data(), c.values.size(), c.decimals), c.digits) << c.values.size();
    QString out;
    FormatDouble(out, -1.4224e-13, 8, fw::Digits::Exponent);
    EXPECT_EQ(out, QStringLiteral("-1,422E-13"));
    FormatDouble(out, 3.81e-11, 8, fw::Digits::Exponent);
    EXPECT_EQ(out, QStringLiteral("3,81E-11"));
    FormatDouble(out, 0.0, 8, fw::Digits::Exponent);
    EXPECT_EQ(out, QStringLiteral("0"));
    FormatDouble(out, 152.5, 2, fw::Digits::Exponent);
    EXPECT_EQ(out, QStringLiteral("1,5E+02"));
}

TEST(NumbersTest, ParseAcceptsTypedNumbersWithOrWithoutGrouping)
{
    struct Case {
        const QLocale* locale;
        const char* text;
        bool ok;
        double value;
    };
    const Case cases[] = {
        {&kBrazil, "1.234.567,89", true, 1234567.89},
        {&kBrazil, "1234567,89", true, 1234567.89},
        {&kBrazil, " -72,5 ", true, -72.5},
        {&kBrazil, "R$ 1.234,50", true, 1234.5},
        {&kBrazil, "12,5%", true, 12.5},
        {&kBrazil, ",5", true, 0.5},
        {&kBrazil, "1,5e3", true, 1500},
        {&kBrazil, "1.5", false, 0},     // a point in a wrong place is no grouping
        {&kBrazil, "12.34,5", false, 0},
        {&kBrazil, "1,2,3", false, 0},
        {&kBrazil, "abc", false, 0},
        {&kBrazil, "", false, 0},
        {&kBrazil, "-", false, 0},
        {&kUnitedStates, "1,234.5", true, 1234.5},
        {&kUnitedStates, "1234.5", true, 1234.5},
    };
    for (const Case& c : cases) {
        const auto v = fw::parseNumber(QString::fromUtf8(c.text), *c.locale);
        EXPECT_EQ(v.has_value(), c.ok) << c.text;
        if (v && c.ok) {
            EXPECT_DOUBLE_EQ(*v, c.value) << c.text;
        }
    }
}

TEST(NumbersTest, TextToDoubleReadsTheLeadingNumber)
{
    EXPECT_DOUBLE_EQ(TextToDouble(QStringLiteral("R$ 1.234,56"), u'.'), 1234.56);
    EXPECT_DOUBLE_EQ(TextToDouble(QStringLiteral("  12,5 m²"), u'.'), 12.5);
    EXPECT_DOUBLE_EQ(TextToDouble(QStringLiteral("abc"), u'.'), 0.0);
    EXPECT_DOUBLE_EQ(TextToDouble(QString(), u'.'), 0.0);
    EXPECT_DOUBLE_EQ(TextToDouble(QStringLiteral("1,234.5"), u',', kUnitedStates), 1234.5);
}

TEST(NumbersTest, ErrorBoxes)
{
    fw::MessageBoxResponder boxes;
    errno = 0;
    EXPECT_EQ(ShowLastError(QStringLiteral("CreateFile")), 0);
    EXPECT_TRUE(boxes.calls().empty());

    errno = ENOENT;
    EXPECT_EQ(ShowLastError(QStringLiteral("CreateFile")), ENOENT);
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_TRUE(boxes.calls()[0].text.startsWith(QStringLiteral("CreateFile failed with error %1: ").arg(ENOENT)));
    EXPECT_EQ(boxes.calls()[0].caption, QStringLiteral("Error"));

    ShowComError(0x80004005L, QStringLiteral("Falha"), QStringLiteral("SQLite"), QString());
    ASSERT_EQ(boxes.calls().size(), 2u);
    EXPECT_EQ(boxes.calls()[1].text,
              QStringLiteral("Erro:80004005.\nMensagem Erro:Falha.\nFonte:SQLite.\nDescrição:(null).\n"));
    EXPECT_EQ(boxes.calls()[1].icon(), fw::MB_ICONSTOP);
    // As the database layer gives it: a failure's code is a negative 32-bit number.
    ShowComError(std::int32_t(0x80040e37u), QStringLiteral("Falha"), QStringLiteral("SQLite"), QString());
    ASSERT_EQ(boxes.calls().size(), 3u);
    EXPECT_TRUE(boxes.calls()[2].text.startsWith(QStringLiteral("Erro:80040e37.\n"))) << boxes.calls()[2].text.toStdString();
    // A worded message ends its sentence itself: the format's full stop is not doubled.
    EXPECT_EQ(ComErrorText(0x80004005L, QStringLiteral("Não foi possível ler o banco de dados: o disco está cheio."),
                           QStringLiteral("SQLite"), QStringLiteral("O disco está cheio.")),
              QStringLiteral("Erro:80004005.\nMensagem Erro:Não foi possível ler o banco de dados: o disco está cheio.\n"
                             "Fonte:SQLite.\nDescrição:O disco está cheio.\n"));
}

TEST(NumbersTest, SplitPathKeepsTheFolderSlashAndTheExtensionDot)
{
    const CSplitPath p(QStringLiteral("/opt/quoral/bin/quoral.html"));
    EXPECT_EQ(p.GetDrive(), QString());
    EXPECT_EQ(p.GetDir(), QStringLiteral("/opt/quoral/bin/"));
    EXPECT_EQ(p.GetFileName(), QStringLiteral("quoral"));
    EXPECT_EQ(p.GetExtension(), QStringLiteral(".html"));
}

} // namespace

TEST(Windows1252, ReadsAndWritesTheCodePage)
{
    const QByteArray bytes("Pre\xe7o: \x80 1.000 \x96 \x93" "a\xe7\xe3o\x94 \x81", 25);
    const QString text = fw::fromWindows1252(bytes);
    EXPECT_EQ(text, QStringLiteral(u"Preço: € 1.000 – “ação” \u0081"));
    bool lossless = false;
    EXPECT_EQ(fw::toWindows1252(text, &lossless), bytes);
    EXPECT_TRUE(lossless);
    EXPECT_EQ(fw::toWindows1252(QStringLiteral(u"Ω ok"), &lossless), QByteArray("? ok"));
    EXPECT_FALSE(lossless);
}
