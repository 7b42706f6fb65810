// Texts, values and order of report items, and the codes of page headers and footers.
#include "ReportFixture.h"

#include "widgets/ReportColumn.h"
#include "widgets/ReportPrintOptions.h"
#include "widgets/ReportRecord.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace kit;

namespace {

// One row of the caption table. With `decimals` at -1 the value decides how many decimals show:
// -23.5505199 keeps seven, 350000.0 shows none, and 0.1 + 0.2 gives "0,3" without the tail of its
// binary sum.
struct CaptionCase {
    QVariant value;
    int decimals;
    const char* expected;
};

} // namespace

// What a value of each type shows: grouped Brazilian numbers, whole numbers as digits, dates,
// yes/no and empty nulls.
TEST(KitReportItems, ValueCaptionsFollowTheValueType)
{
    // Only doubles are grouped; int and qint64 print bare digits. A date at midnight drops its
    // time, while 14:30 keeps it. The typed null double stays empty even with 2 decimals asked
    // for, so it can't be mistaken for "0,00".
    const CaptionCase cases[] = {
        {QVariant(1234567.891), 2, "1.234.567,89"},
        {QVariant(-23.5505199), -1, "-23,5505199"},
        {QVariant(350000.0), -1, "350.000"},
        {QVariant(0.1 + 0.2), -1, "0,3"},
        {QVariant(12345), -1, "12345"},
        {QVariant(qint64(9000000000LL)), -1, "9000000000"},
        {QVariant(1500.0), 2, "1.500,00"},
        {QVariant(true), -1, "Sim"},
        {QVariant(false), -1, "Não"},
        {QVariant(QDateTime(QDate(2023, 5, 7), QTime(0, 0))), -1, "07/05/2023"},
        {QVariant(QDateTime(QDate(2023, 5, 7), QTime(14, 30))), -1, "07/05/2023 14:30"},
        {QVariant(QString("Rua XV")), -1, "Rua XV"},
        {QVariant(QMetaType(QMetaType::Double)), 2, ""},
        {QVariant(std::numeric_limits<double>::infinity()), 2, "Erro"},
        {QVariant(), -1, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatValueCaption(c.value, c.decimals), QString::fromUtf8(c.expected)) << c.expected;
}

// The width pads on the left and counts the decimal comma: 12.34 under "%5.1f%%" becomes "12,3",
// four characters, so one space goes before it. "%3.2f" adds none, as "0,50" is already wider than
// 3. A half rounds away from zero, 2.5 to "3". Text around the number is kept, and a pattern
// without a number comes back as it is.
TEST(KitReportItems, PrintfPatternsUseTheBrazilianNotation)
{
    struct Case {
        const char* pattern;
        double value;
        const char* expected;
    } cases[] = {
        {"%i", 42, "42"},
        {"%4d", 7, "   7"},
        {"%.2f", 1234.5, "1.234,50"},
        {"%f", 0.5, "0,500000"},
        {"x^%3.2f", 0.5, "x^0,50"},
        {"%5.1f%%", 12.34, " 12,3%"},
        {"%0.f", 2.5, "3"},
        {"%.2f", std::nan(""), "Erro"},
        {"%.3e", 1234.4, "1,234e+03"},
        {"sem número", 1, "sem número"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatNumberPattern(QString::fromUtf8(c.pattern), c.value), QString::fromUtf8(c.expected)) << c.pattern;
}

// Double items: decimals and the percent sign; a value that is not finite shows "Erro"; a
// caption set by the owner wins over the number.
TEST(KitReportItems, NumberItemsFormatTheirValues)
{
    // The third argument adds the percent sign without scaling the value: 12.5 shows as "12,50%",
    // not "1250%".
    ReportRecordItemDouble pct(12.5, 2, 1);
    EXPECT_EQ(pct.GetCaption(), QStringLiteral("12,50%"));
    for (double bad : {std::numeric_limits<double>::infinity(), std::nan("")}) {
        // "Erro" stands alone, without the decimals or the percent sign asked for here.
        ReportRecordItemDouble d(bad, 3, 1);
        EXPECT_EQ(d.GetCaption(), QStringLiteral("Erro"));
    }
    ReportRecordItemDouble big(1234567.5);
    EXPECT_EQ(big.GetCaption(), QStringLiteral("1.234.567,5"));
    // The format string sets the decimals, but unlike a bare "%.3f" in C the result is still
    // grouped.
    big.SetFormatString(QStringLiteral("%.3f"));
    EXPECT_EQ(big.GetCaption(), QStringLiteral("1.234.567,500"));
    // The caption replaces only the text shown; the number underneath stays for sorting and
    // reading.
    big.SetCaption(QStringLiteral("n/d"));
    EXPECT_EQ(big.GetCaption(), QStringLiteral("n/d"));
    EXPECT_EQ(big.GetValue().toDouble(), 1234567.5);

    ReportRecordItemInt id(123456);
    EXPECT_EQ(id.GetCaption(), QStringLiteral("123456"));
    // In an edit the comma is the decimal sign and the dot groups thousands, so "1,5" is no whole
    // number and is refused, while "1.200" reads as 1200.
    EXPECT_FALSE(id.OnEditChanged(QStringLiteral("1,5")));
    EXPECT_TRUE(id.OnEditChanged(QStringLiteral("1.200")));
    EXPECT_EQ(id.GetIntValue(), 1200);
}

// Sorting compares values, never the texts shown: "1.234,56" comes after "999,00".
TEST(KitReportItems, CompareOrdersTypedValues)
{
    // As texts, "1.234,56" would come before "999,00". NaN has no natural order, so it is given a
    // fixed place below numbers.
    ReportRecordItemDouble a(1234.56, 2), b(999.0, 2), nanItem(std::nan(""), 2);
    EXPECT_GT(a.Compare(nullptr, &b), 0);
    EXPECT_LT(b.Compare(nullptr, &a), 0);
    EXPECT_LT(nanItem.Compare(nullptr, &b), 0);
    EXPECT_EQ(a.Compare(nullptr, &a), 0);

    // Case and accents don't count, so the first two are equal, not merely neighbours.
    ReportRecordItemText s1(QStringLiteral("Água Branca")), s2(QStringLiteral("agua branca")), s3(QStringLiteral("Butantã"));
    EXPECT_EQ(s1.Compare(nullptr, &s2), 0);
    EXPECT_LT(s1.Compare(nullptr, &s3), 0);

    // These items have no text or value; the check state alone orders them, checked after
    // unchecked.
    ReportRecordItem on, off;
    on.HasCheckbox(true);
    off.HasCheckbox(true);
    on.SetChecked(true);
    EXPECT_GT(on.Compare(nullptr, &off), 0);

    // A null sorts below even a negative number; read as 0 it would come after -5.
    EXPECT_LT(compareValues(QVariant(QMetaType(QMetaType::Int)), QVariant(-5)), 0);
    EXPECT_LT(compareValues(QVariant(QDateTime(QDate(2020, 1, 1), QTime())), QVariant(QDateTime(QDate(2021, 1, 1), QTime()))), 0);
}

// An edit reads the text as the value's type; a text that is not one is refused.
TEST(KitReportItems, VariantEditsKeepTheirType)
{
    // A null that still carries its type: the type tells the edit how to read the text before
    // there is a value.
    ReportRecordItemVariant area(QVariant(QMetaType(QMetaType::Double)));
    EXPECT_TRUE(area.OnEditChanged(QStringLiteral("1.234,5")));
    EXPECT_EQ(area.GetValue(), QVariant(1234.5));
    // A refused edit leaves the value from the last accepted one.
    EXPECT_FALSE(area.OnEditChanged(QStringLiteral("muito")));
    EXPECT_EQ(area.GetValue(), QVariant(1234.5));

    ReportRecordItemVariant rooms(QVariant(QMetaType(QMetaType::Int)));
    EXPECT_TRUE(rooms.OnEditChanged(QStringLiteral("3")));
    EXPECT_EQ(rooms.GetValue().typeId(), QMetaType::Int);
    EXPECT_FALSE(rooms.OnEditChanged(QStringLiteral("2,5")));

    ReportRecordItemVariant when(QVariant(QMetaType(QMetaType::QDateTime)));
    // A date typed without a time is read as midnight, matching how midnight is shown.
    EXPECT_TRUE(when.OnEditChanged(QStringLiteral("07/05/2023")));
    EXPECT_EQ(when.GetValue().toDateTime(), QDateTime(QDate(2023, 5, 7), QTime(0, 0)));
    EXPECT_FALSE(when.OnEditChanged(QStringLiteral("32/13/2023")));

    ReportRecordItemVariant yes(QVariant(QMetaType(QMetaType::Bool)));
    EXPECT_TRUE(yes.OnEditChanged(QStringLiteral("sim")));
    EXPECT_EQ(yes.GetValue(), QVariant(true));
    // Empty text clears the value but keeps the Bool type, so a later edit can still be read as
    // yes or no.
    EXPECT_TRUE(yes.OnEditChanged(QString()));
    EXPECT_TRUE(yes.GetValue().isNull());
    EXPECT_EQ(yes.GetValue().typeId(), QMetaType::Bool);
}

TEST(KitReportItems, RecordsOwnTheirItemsAndKeepIndices)
{
    // The records and items made with new are handed over to their containers; nothing here
    // deletes them.
    ReportRecords records;
    auto* r0 = records.Add(new ReportRecord);
    auto* r1 = records.Add(new ReportRecord);
    auto* item = r1->AddItem(new ReportRecordItemText(QStringLiteral("b")));
    EXPECT_EQ(item->GetRecord(), r1);
    EXPECT_EQ(item->GetIndex(), 0);
    // An index past the last item gives null, so callers can ask for a column the record doesn't
    // fill.
    EXPECT_EQ(r1->GetItem(5), nullptr);
    ReportColumn col(0, QStringLiteral("c"), 10);
    EXPECT_EQ(records.captionAt(1, col), QStringLiteral("b"));
    // Removing a record moves the later ones up and renumbers them: r1 goes from index 1 to 0.
    EXPECT_TRUE(records.RemoveRecord(r0));
    EXPECT_EQ(r1->GetIndex(), 0);
    EXPECT_EQ(records.GetAt(0), r1);
    // A record that is not in the list is refused. This one lives on the stack, so the list must
    // not take or delete it.
    ReportRecord stranger;
    EXPECT_FALSE(records.RemoveRecord(&stranger));
}

namespace {

struct HeaderCase {
    const char* format;
    const char* left;
    const char* centre;
    const char* right;
};

} // namespace

// Page header and footer codes: &b splits left, centre and right; &d &t &w &p &P and && are
// replaced; an unknown code prints as written.
TEST(KitReportItems, HeaderFooterCodes)
{
    const QDateTime now(QDate(2024, 3, 9), QTime(8, 5, 2));
    // Only the first two &b split the text; a third is dropped and what follows joins the right
    // part, "direita" and "mais" giving "direitamais". Line breaks stay in the part where they
    // stand, even at its end.
    const HeaderCase cases[] = {
        {"Vantro Home - Modelagem de Dados&b&b&d\n&w\n", "Vantro Home - Modelagem de Dados", "", "09/03/2024\nLaudo.vtq\n"},
        {"\n&b&p/&P", "\n", "2/7", ""},
        {"&t&bmeio&bdireita&bmais", "08:05", "meio", "direitamais"},
        {"R&&D &x", "R&D &x", "", ""},
        {"", "", "", ""},
    };
    for (const auto& c : cases) {
        // Page 2 of 7 fills &p and &P, and the file name fills &w. The time is passed in, so the
        // expected texts don't depend on the clock.
        const auto t = ReportPageHeaderFooter::FormatTexts(QString::fromUtf8(c.format), 2, 7, QStringLiteral("Laudo.vtq"), now);
        EXPECT_EQ(t.left, QString::fromUtf8(c.left)) << c.format;
        EXPECT_EQ(t.centre, QString::fromUtf8(c.centre)) << c.format;
        EXPECT_EQ(t.right, QString::fromUtf8(c.right)) << c.format;
    }
}
