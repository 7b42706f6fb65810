// The program's report items and rows: captions, orders (by value, by magnitude, NaN), the
// variable list's row and the geocoded address, and a control sorting such items.
#include "model/doc/MessageRecord.h"

#include "framework/Numbers.h"
#include "support/AppFixture.h"
#include "support/ModelTester.h"
#include "widgets/ReportColumn.h"
#include "widgets/ReportControl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Takes the expected text from the formatter itself, so the case of -0.125 with one decimal checks
// that the caption agrees with it without fixing how a half is rounded.
QString formatado(double v, int decimais, int percent)
{
    QString s;
    FormatDoublePercent(s, v, decimais, percent);
    return s;
}

}  // namespace

TEST(ReportRecordsItems, DoubleCaptionsFollowDecimalsPercentAndAnOwnCaption)
{
    struct Caso {
        double valor;
        int decimais;
        int percent;
        QString esperado;
    };
    // NaN and both infinities give "Erro" with no percent sign, even where percent is 1.
    const Caso casos[] = {
        {12.5, 2, 1, QStringLiteral("12,50%")},
        {1234.5, 2, 0, QStringLiteral("1.234,50")},
        {-0.125, 1, 0, formatado(-0.125, 1, 0)},
        {kNaN, 2, 1, QStringLiteral("Erro")},
        {kInf, 0, 0, QStringLiteral("Erro")},
        {-kInf, 3, 1, QStringLiteral("Erro")},
    };
    for (const Caso& c : casos) {
        kit::ReportRecord record;
        CXTPReportRecordItemDouble* item = AddDoubleItem(&record, c.valor, c.decimais, c.percent, 0);
        EXPECT_EQ(record.GetItem(0), item);
        EXPECT_EQ(item->GetCaption(), c.esperado) << c.valor;
    }
    // A new item: one decimal, no percent; a caption of its own wins; the value may change later.
    CXTPReportRecordItemDouble item(2.25);
    EXPECT_EQ(item.GetDecimals(), 1);
    // The format string asks for no decimals, yet the caption of 3.5 below is "3,5": the caption
    // follows GetDecimals.
    EXPECT_EQ(item.GetFormatString(), QStringLiteral("%0.f"));
    // The caption is built from the current value until SetCaption gives it a text, which then
    // takes its place.
    item.SetValue(3.5);
    EXPECT_EQ(item.GetCaption(), QStringLiteral("3,5"));
    item.SetCaption(QStringLiteral("n/d"));
    EXPECT_EQ(item.GetCaption(), QStringLiteral("n/d"));

    CXTPReportRecordItemInt inteiro(1234567);
    // Integers are shown without the grouping dots that doubles get.
    EXPECT_EQ(inteiro.GetCaption(), QStringLiteral("1234567"));
    inteiro.SetCaption(QStringLiteral("—"));
    EXPECT_EQ(inteiro.GetCaption(), QStringLiteral("—"));
}

TEST(ReportRecordsItems, EditedNumbersParseWithTheDisplayLocaleOrKeepTheOldValue)
{
    CXTPReportRecordItemDouble item(7.0);
    EXPECT_TRUE(item.OnEditChanged(QStringLiteral("1.234,75")));
    EXPECT_DOUBLE_EQ(item.GetDoubleValue(), 1234.75);
    EXPECT_FALSE(item.OnEditChanged(QStringLiteral("abc")));
    // A refused text keeps the last accepted value, 1234.75, and not the 7.0 that the item began
    // with.
    EXPECT_DOUBLE_EQ(item.GetDoubleValue(), 1234.75);
    CXTPReportRecordItemInt inteiro(3);
    EXPECT_TRUE(inteiro.OnEditChanged(QStringLiteral("42")));
    EXPECT_EQ(inteiro.GetIntValue(), 42);
    // An integer refuses a fraction instead of cutting it to 4.
    EXPECT_FALSE(inteiro.OnEditChanged(QStringLiteral("4,5")));
    EXPECT_EQ(inteiro.GetIntValue(), 42);
}

TEST(ReportRecordsItems, ComparisonsAreConsistent)
{
    struct Caso {
        double a;
        double b;
        int modulo;
        int esperado;
    };
    // With `modulo` set the magnitude decides, so 2 comes before -3. Equal magnitudes fall back to
    // the sign, which puts -3 before 3 and keeps the order definite. NaN comes before everything,
    // even minus infinity, and equals another NaN.
    const Caso casos[] = {
        {-3, 3, 1, -1},  {3, -3, 1, 1},   {-3, 3, 0, -1},  {3, -3, 0, 1},  {2, -3, 1, -1}, {-2, 3, 1, -1},
        {-5, 1, 1, 1},   {4, 4, 0, 0},    {-4, -4, 1, 0},  {kNaN, 1, 0, -1}, {1, kNaN, 0, 1}, {kNaN, kNaN, 1, 0},
        {kNaN, -kInf, 0, -1}, {-kInf, kInf, 1, -1},
    };
    for (const Caso& c : casos) {
        CXTPReportRecordItemDouble a(c.a, c.modulo), b(c.b, c.modulo);
        EXPECT_EQ(a.Compare(nullptr, &b), c.esperado) << c.a << " " << c.b << " " << c.modulo;
        // Antisymmetric: the other order gives the opposite answer.
        EXPECT_EQ(b.Compare(nullptr, &a), -c.esperado) << c.a << " " << c.b << " " << c.modulo;
    }
    // Another kind of item compares equal, so rows keep their order.
    CXTPReportRecordItemDouble d(1);
    CXTPReportRecordItemInt i(5), j(7);
    kit::ReportRecordItemText t(QStringLiteral("x"));
    EXPECT_EQ(d.Compare(nullptr, &i), 0);
    EXPECT_EQ(d.Compare(nullptr, &t), 0);
    EXPECT_EQ(i.Compare(nullptr, &d), 0);
    EXPECT_EQ(i.Compare(nullptr, &j), -1);
    EXPECT_EQ(j.Compare(nullptr, &i), 1);

    CMessageRecordItemCheck marcado, vazio;
    marcado.SetChecked(true);
    // A ticked box sorts after an empty one.
    EXPECT_EQ(marcado.Compare(nullptr, &vazio), 1);
    EXPECT_EQ(vazio.Compare(nullptr, &marcado), -1);
    EXPECT_EQ(marcado.GetGroupCaptionID(), 6065);
    EXPECT_EQ(vazio.GetGroupCaptionID(), 6064);

    CMessageRecordItemIcon lido(2), novo(5);
    lido.m_bRead = true;
    // The read mark decides, not the icon: by icon number 2 would come before 5, but the read item
    // comes last.
    EXPECT_EQ(lido.Compare(nullptr, &novo), 1);
    EXPECT_EQ(lido.GetGroupCaption(), QStringLiteral("Message status: Read"));
    EXPECT_EQ(novo.GetGroupCaption(), QStringLiteral("Message status: Unread"));
    EXPECT_EQ(novo.CompareGroupCaption(QStringLiteral("Message status: Unread")), 0);
    // SetIconIndex returns the icon it replaces, hence 5 and not 7.
    EXPECT_EQ(novo.SetIconIndex(7), 5);
    EXPECT_EQ(novo.GetIconIndex(), 7);
}

TEST(ReportRecordsRows, VariableRowAndGeocodedAddress)
{
    // The two values stand on either side of the limit: 30 itself keeps the default text colour
    // and only what is above it gets one of its own.
    for (const double s : {30.0, 30.01}) {
        CMessageRecord r(true, 6, QStringLiteral("Preço"), QStringLiteral("ln(y)"), QString(), QStringLiteral("2,00"),
                         QStringLiteral("%1").arg(s), QStringLiteral("0,5"), QStringLiteral("1"), QStringLiteral("0"),
                         QStringLiteral("2"), s);
        // The tick box, the icon and the nine texts make 11 items. The number at the end adds no
        // item; it is there for the colour of item 6, whose text shows the same value.
        ASSERT_EQ(r.GetItemCount(), 11);
        EXPECT_TRUE(r.GetItem(0)->GetHasCheckbox());
        EXPECT_TRUE(r.GetItem(0)->IsChecked());
        EXPECT_EQ(r.GetIconItem(), r.GetItem(1));
        EXPECT_EQ(r.GetItem(1)->GetIconIndex(), 6);
        EXPECT_EQ(r.GetItem(2)->GetCaption(), QStringLiteral("Preço"));
        EXPECT_EQ(r.GetItem(10)->GetCaption(), QStringLiteral("2"));
        EXPECT_TRUE(r.GetItem(6)->IsBold());
        EXPECT_EQ(r.GetItem(6)->GetTextColor().isValid(), s > 30.0) << s;
    }
    CMessageGeoCodeRecord geo(3, -23.5505199, -46.6333094, QStringLiteral("Praça da Sé, São Paulo"));
    ASSERT_EQ(geo.GetItemCount(), 4);
    EXPECT_EQ(geo.GetItem(0)->GetCaption(), QStringLiteral("3"));
    // Coordinates are rounded to six decimals, not cut: -23.5505199 ends in 520, while -46.6333094
    // ends in 309.
    EXPECT_EQ(geo.GetItem(1)->GetCaption(), QStringLiteral("-23,550520"));
    EXPECT_EQ(geo.GetItem(2)->GetCaption(), QStringLiteral("-46,633309"));
    EXPECT_EQ(geo.GetItem(3)->GetCaption(), QStringLiteral("Praça da Sé, São Paulo"));
}

// The tests above handle bare items and rows and use plain TEST; this one builds a real control,
// so it runs on the application fixture.
class ReportRecordsControl : public quoraltest::AppTest {};

// A control sorts rows of such items by magnitude, NaN first, keeping its model sound.
TEST_F(ReportRecordsControl, SortsByMagnitudeWithNaNFirst)
{
    kit::ReportControl control;
    // Attached while the control is still empty, so the model is watched through the column, the
    // records and the sort.
    auto tester = quoraltest::attachModelTester(control.bodyModel());
    control.AddColumn(new kit::ReportColumn(0, QStringLiteral("Resíduo"), 80));
    const double valores[] = {4.0, -2.0, kNaN, 2.0, -7.5, 0.5};
    for (const double v : valores) {
        auto* r = new CMessageRecord_Res;
        // The last argument turns on the order by magnitude; with 0 the residuals would sort by
        // sign.
        AddDoubleItem(r, v, 2, 0, 1);
        control.AddRecord(r);
    }
    control.Populate();
    control.SortBy(control.GetColumns()->GetAt(0), true);
    std::vector<QString> ordem;
    for (int i = 0; i < control.GetRows()->GetCount(); ++i)
        ordem.push_back(control.GetRows()->GetAt(i)->GetRecord()->GetItem(0)->GetCaption());
    // By signed value -7,50 would come right after "Erro"; by magnitude it is last. The tie
    // between -2 and 2 goes to the negative one.
    EXPECT_EQ(ordem, (std::vector<QString>{QStringLiteral("Erro"), QStringLiteral("0,50"), QStringLiteral("-2,00"),
                                           QStringLiteral("2,00"), QStringLiteral("4,00"), QStringLiteral("-7,50")}));
}
