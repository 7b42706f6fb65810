// Number, currency, masked and date edits: what they show, what they take from the keyboard and
// what they read back.
#include "ControlsFixture.h"

#include "framework/DataExchange.h"
#include "framework/Dialog.h"
#include "framework/MessageBox.h"
#include "framework/Numbers.h"
#include "support/DateTyping.h"
#include "widgets/CurrencyEdit.h"
#include "widgets/DateEdit.h"
#include "widgets/MaskEdit.h"
#include "widgets/NumberEdit.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QMetaProperty>
#include <QSignalSpy>

#include <cmath>

using controlstest::ControlsTest;

namespace {

class KitControlsNumberEdit : public ControlsTest {};

struct Shown {
    double value;
    const char* text;
};

TEST_F(KitControlsNumberEdit, ShowsValuesGroupedAndReadsThemBackExactly)
{
    // The text is the pt_BR form of the value itself, so the helpers that read texts get it too.
    const Shown cases[] = {
        {0.0, "0"},
        {1234567.89, "1.234.567,89"},
        {-1.5, "-1,5"},
        {1.23456, "1,23456"},          // finer than the two decimals the edit takes
        {1.0e12, "1.000.000.000.000"}, // wider than its nine whole digits
        {0.1 + 0.2, "0,3"},
    };
    kit::NumberEdit edit(9, 2, true);
    for (const Shown& c : cases) {
        edit.SetValue(c.value);
        EXPECT_EQ(edit.text(), QString::fromUtf8(c.text)) << c.value;
        EXPECT_EQ(edit.GetValue(), c.value) << "untouched value reads back as set";
        EXPECT_EQ(edit.metaObject()->userProperty().read(&edit).toDouble(), c.value);
        EXPECT_DOUBLE_EQ(TextToDouble(edit.text(), u'.'), c.value) << c.text;
        EXPECT_FALSE(edit.IsValueEdited());
    }
}

struct Typed {
    int whole;
    int frac;
    bool negative;
    int column; // -1: none, else a NumberEdit::ColumnType
    const char* keys;
    const char* text;
    double value;
};

TEST_F(KitControlsNumberEdit, RefusesKeysPastTheLimitsAndTheColumnRange)
{
    const Typed cases[] = {
        {9, 2, true, -1, "1234,567", "1234,56", 1234.56},             // third decimal refused
        {9, 2, true, -1, "1.234.567,8", "1.234.567,8", 1234567.8},    // typed with its grouping
        {9, 2, true, -1, "1234567890", "123456789", 123456789.0},     // tenth whole digit refused
        {9, 2, false, -1, "-5", "5", 5.0},                            // no sign where it takes none
        {9, 2, true, -1, "-7,25", "-7,25", -7.25},
        {9, 0, true, -1, "12,5", "125", 125.0},                       // no decimals: the comma is refused
        {5, 0, true, kit::NumberEdit::Int16, "99999", "9999", 9999.0}, // an I2 column never holds 99999
        {5, 0, true, kit::NumberEdit::Int16, "32767", "32767", 32767.0},
        {5, 0, true, kit::NumberEdit::Int16, "-32769", "-3276", -3276.0},
        {9, 2, true, kit::NumberEdit::Int32, "12,5", "125", 125.0},   // whole-number column
        {9, 2, true, -1, "abc1x", "1", 1.0},
    };
    for (const Typed& c : cases) {
        kit::NumberEdit edit(c.whole, c.frac, c.negative);
        if (c.column >= 0)
            edit.SetColumnType(kit::NumberEdit::ColumnType(c.column));
        showAndFocus(&edit);
        edit.selectAll();
        QTest::keyClicks(&edit, QString::fromUtf8(c.keys));
        EXPECT_EQ(edit.text(), QString::fromUtf8(c.text)) << c.keys;
        EXPECT_DOUBLE_EQ(edit.GetValue(), c.value) << c.keys;
        EXPECT_TRUE(edit.IsValueEdited());
    }
}

// A value shown finer or wider than the edit takes can be edited as shown, but a number typed
// afresh keeps to the limits: "7,125" never reaches a two-decimal column.
TEST_F(KitControlsNumberEdit, AShownValueBeyondTheLimitsGivesNoRoomToNewNumbers)
{
    const struct {
        int whole;
        int frac;
        double value;
        bool retype; // select all and type the keys, or erase the shown text's first digit
        const char* keys;
        const char* text;
    } cases[] = {
        {9, 2, 123.456, true, "7,125", "7,12"},
        {9, 2, 123.456, false, "", "23,456"}, // Backspace after the first digit: the decimals stay
        {4, 0, 1.0e6, true, "123456", "1234"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        kit::NumberEdit edit(c.whole, c.frac, true);
        edit.SetValue(c.value);
        showAndFocus(&edit);
        if (c.retype) {
            edit.selectAll();
            QTest::keyClicks(&edit, QString::fromUtf8(c.keys));
        } else {
            edit.setCursorPosition(1);
            QTest::keyClick(&edit, Qt::Key_Backspace);
        }
        EXPECT_EQ(edit.text(), QString::fromUtf8(c.text));
    }
}

TEST_F(KitControlsNumberEdit, FinishingAnEditGroupsTheTextAndReportsTheValue)
{
    kit::NumberEdit edit(9, 2, true);
    showAndFocus(&edit);
    QSignalSpy edited(&edit, &kit::NumberEdit::valueEdited);

    edit.selectAll();
    QTest::keyClicks(&edit, QStringLiteral("1234567,8"));
    QTest::keyClick(&edit, Qt::Key_Return);
    EXPECT_EQ(edit.text(), QStringLiteral("1.234.567,8"));
    ASSERT_EQ(edited.count(), 1);
    EXPECT_DOUBLE_EQ(edited.at(0).at(0).toDouble(), 1234567.8);

    // Points typed out of their places are dropped rather than misread.
    edit.selectAll();
    QTest::keyClicks(&edit, QStringLiteral("1.23"));
    QTest::keyClick(&edit, Qt::Key_Return);
    EXPECT_EQ(edit.text(), QStringLiteral("123"));
    EXPECT_DOUBLE_EQ(edit.GetValue(), 123.0);

    // The keypad's decimal key types the comma.
    edit.selectAll();
    QTest::keyClicks(&edit, QStringLiteral("3"));
    QTest::keyClick(&edit, Qt::Key_Period, Qt::KeypadModifier);
    QTest::keyClicks(&edit, QStringLiteral("5"));
    EXPECT_EQ(edit.text(), QStringLiteral("3,5"));

    // An emptied edit counts as 0 and shows it.
    edit.selectAll();
    QTest::keyClick(&edit, Qt::Key_Delete);
    QTest::keyClick(&edit, Qt::Key_Return);
    EXPECT_EQ(edit.text(), QStringLiteral("0"));
    EXPECT_EQ(edit.GetValue(), 0.0);
}

TEST_F(KitControlsNumberEdit, AChangedTextWinsOverTheValueSetBefore)
{
    // A dialog's data exchange writes the text directly; the value then follows the text.
    kit::NumberEdit edit(9, 4, true);
    edit.setObjectName(QStringLiteral("100"));
    QWidget window;
    edit.setParent(&window);
    edit.SetValue(2.0);
    double v = 72.5;
    fw::DataExchange load(&window, false);
    fw::DDX_Text(load, 100, v);
    EXPECT_DOUBLE_EQ(edit.GetValue(), 72.5);
    edit.SetValue(1.0 / 3.0);
    double back = 0;
    fw::DataExchange save(&window, true);
    fw::DDX_Text(save, 100, back);
    EXPECT_NEAR(back, 1.0 / 3.0, 1e-14);
    edit.setParent(nullptr);
}

class KitControlsCurrencyEdit : public ControlsTest {};

TEST_F(KitControlsCurrencyEdit, ShowsReaisThatTheTextReadersReadBack)
{
    kit::CurrencyEdit edit(15, 2);
    const Shown cases[] = {
        {0.0, "R$ 0,00"},
        {1234.5, "R$ 1.234,50"},
        {-10.0, "R$ -10,00"},
        {1234.5678, "R$ 1.234,5678"}, // the four decimals a currency column keeps
    };
    for (const Shown& c : cases) {
        edit.SetValue(c.value);
        EXPECT_EQ(edit.text(), QString::fromUtf8(c.text));
        EXPECT_EQ(edit.GetValue(), c.value);
        EXPECT_DOUBLE_EQ(TextToDouble(edit.text(), u'.'), c.value);
        EXPECT_DOUBLE_EQ(fw::parseNumber(edit.text()).value_or(-999), c.value);
    }
    showAndFocus(&edit);
    edit.selectAll();
    QTest::keyClicks(&edit, QStringLiteral("987654,3"));
    QTest::keyClick(&edit, Qt::Key_Tab);
    edit.clearFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(edit.text(), QStringLiteral("R$ 987.654,30"));
    EXPECT_DOUBLE_EQ(edit.GetValue(), 987654.3);

    // A digit typed into an amount with more decimals: the amount ends in centavos.
    edit.SetValue(1234.5678);
    showAndFocus(&edit);
    edit.setCursorPosition(3);
    QTest::keyClicks(&edit, QStringLiteral("9"));
    EXPECT_DOUBLE_EQ(edit.GetValue(), 91234.57) << "read before the edit is left";
    QTest::keyClick(&edit, Qt::Key_Tab);
    edit.clearFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(edit.text(), QStringLiteral("R$ 91.234,57"));
    EXPECT_DOUBLE_EQ(edit.GetValue(), 91234.57);
}

class KitControlsMaskEdit : public ControlsTest {};

struct Masked {
    const char* mask;
    const char* prompt;
    const char* keys;
    const char* digits;
    const char* shown;
    bool complete;
};

TEST_F(KitControlsMaskEdit, TypedCodesReadBackAsTheirDigits)
{
    const Masked cases[] = {
        {"00.000-000", "__.___-___", "01310100", "01310100", "01.310-100", true},
        {"00.000-000", "__.___-___", "01.310-100", "01310100", "01.310-100", true}, // typed with its dot and dash
        {"00.000.000/0000-00", "__.___.___/____-__", "12345678000190", "12345678000190", "12.345.678/0001-90", true},
        {"000.000.000/00", "___.___.___/__", "12345678901", "12345678901", "123.456.789/01", true},
        {"00.000-000", "__.___-___", "123", "123", "12.3__-___", false},
        {"00.000-000", "__.___-___", "ab12", "12", "12.___-___", false}, // letters have no place
    };
    for (const Masked& c : cases) {
        kit::MaskEdit edit;
        edit.SetEditMask(QString::fromUtf8(c.mask), QString::fromUtf8(c.prompt), QString::fromUtf8(c.mask));
        EXPECT_EQ(edit.GetDisplayText(), QString::fromUtf8(c.mask)) << "the default text shows first";
        showAndFocus(&edit);
        edit.selectAll();
        QTest::keyClick(&edit, Qt::Key_Delete);
        edit.home(false);
        QTest::keyClicks(&edit, QString::fromUtf8(c.keys));
        EXPECT_EQ(edit.GetMaskedText(), QString::fromUtf8(c.digits)) << c.keys;
        EXPECT_EQ(edit.metaObject()->userProperty().read(&edit).toString(), QString::fromUtf8(c.digits))
            << "what a binding reads";
        EXPECT_EQ(edit.GetDisplayText(), QString::fromUtf8(c.shown)) << c.keys;
        EXPECT_EQ(edit.IsComplete(), c.complete) << c.keys;
    }
}

TEST_F(KitControlsMaskEdit, AStoredValueLeftAloneReadsBackAsStored)
{
    kit::MaskEdit edit;
    edit.SetEditMask(QStringLiteral("00.000.000/0000-00"), QStringLiteral("__.___.___/____-__"));
    const char* stored[] = {"12.345.678/0001-90", "12345678000190", "ABC", "", "123456780001901234"};
    for (const char* s : stored) {
        edit.SetMaskedText(QString::fromUtf8(s));
        EXPECT_EQ(edit.GetMaskedText(), QString::fromUtf8(s));
    }
    edit.SetMaskedText(QStringLiteral("12.345.678/0001-90"));
    EXPECT_EQ(edit.GetDisplayText(), QStringLiteral("12.345.678/0001-90"));
    // Once the user changes it, only the digits come back.
    showAndFocus(&edit);
    edit.end(false);
    QTest::keyClick(&edit, Qt::Key_Backspace);
    QTest::keyClicks(&edit, QStringLiteral("1"));
    EXPECT_EQ(edit.GetMaskedText(), QStringLiteral("12345678000191"));
}

class KitControlsDateEdit : public ControlsTest {};

TEST_F(KitControlsDateEdit, EditingTheDateKeepsTheTimeOfDay)
{
    kit::DateEdit edit;
    edit.SetValue(QDateTime(QDate(2024, 3, 15), QTime(14, 35, 10)));
    EXPECT_EQ(edit.text(), QStringLiteral("15/03/2024"));
    showAndFocus(&edit);
    QTest::keyClick(&edit, Qt::Key_Home);
    QTest::keyClick(&edit, Qt::Key_Up);
    EXPECT_EQ(edit.GetValue(), QDateTime(QDate(2024, 3, 16), QTime(14, 35, 10)));
    edit.SetValue(QDate(2020, 1, 5));
    EXPECT_EQ(edit.GetValue(), QDateTime(QDate(2020, 1, 5), QTime(14, 35, 10)));
}

TEST_F(KitControlsDateEdit, AnEmptyDateShowsNothingAndIsFilledFromTheKeyboard)
{
    kit::DateEdit edit;
    edit.SetValue(QDateTime()); // not nullable: nothing changes
    EXPECT_FALSE(edit.IsNull());
    EXPECT_TRUE(edit.GetValue().isValid());

    edit.SetNullable(true);
    edit.SetValue(QDateTime());
    EXPECT_TRUE(edit.IsNull());
    EXPECT_FALSE(edit.GetValue().isValid());
    EXPECT_TRUE(edit.text().trimmed().isEmpty());

    // Typing starts from blank places: nothing of today is kept, and the value waits for the
    // whole date.
    showAndFocus(&edit);
    QSignalSpy changed(&edit, &kit::DateEdit::valueChanged);
    QTest::keyClicks(&edit, QStringLiteral("1"));
    EXPECT_EQ(edit.text(), QStringLiteral("1_/__/____"));
    EXPECT_TRUE(edit.IsNull());
    QTest::keyClicks(&edit, QStringLiteral("5032025"));
    EXPECT_EQ(edit.GetValue(), QDateTime(QDate(2025, 3, 15), QTime(0, 0)));
    EXPECT_EQ(changed.count(), 1);

    // Delete on the whole text empties it again.
    edit.selectAll();
    QTest::keyClick(&edit, Qt::Key_Delete);
    EXPECT_TRUE(edit.IsNull());
    EXPECT_TRUE(edit.text().isEmpty());
    EXPECT_FALSE(changed.last().at(0).toDateTime().isValid());
}

// A click selects the day, month or year it lands in, and digits typed replace it; a click inside
// the part already selected leaves the caret where it lands, and each digit typed there replaces
// the digit under it (a separator under the caret is passed over).
TEST_F(KitControlsDateEdit, ClicksSelectAPartOrPutTheCaretWhereTheDigitsGo)
{
    const struct {
        int caret;
        bool second; // clicked twice: the caret, not the part
        const char* keys;
        QDate date;
    } cases[] = {
        {0, false, "20", QDate(2024, 3, 20)},
        {1, false, "08", QDate(2024, 3, 8)},
        {4, false, "11", QDate(2024, 11, 15)},
        {8, false, "2031", QDate(2031, 3, 15)},
        {1, true, "8", QDate(2024, 3, 18)},
        {2, true, "04", QDate(2024, 4, 15)},
        {8, true, "30", QDate(2030, 3, 15)},
        {0, true, "31", QDate(2024, 3, 31)}, // "35/03/2024" on the way there is no reason to stop
    };
    for (const auto& c : cases) {
        kit::DateEdit edit;
        edit.SetValue(QDateTime(QDate(2024, 3, 15), QTime(9, 30)));
        showAndFocus(&edit);
        const QPoint at = datetyping::pointOf(&edit, c.caret);
        edit.setCursorPosition(edit.text().size());
        QTest::mouseClick(&edit, Qt::LeftButton, {}, at);
        if (c.second) {
            QTest::mouseClick(&edit, Qt::LeftButton, {}, at);
            EXPECT_EQ(edit.cursorPosition(), c.caret);
            EXPECT_FALSE(edit.hasSelectedText());
        } else {
            EXPECT_TRUE(edit.hasSelectedText());
        }
        QTest::keyClicks(&edit, QString::fromLatin1(c.keys));
        EXPECT_EQ(edit.text(), c.date.toString(QStringLiteral("dd/MM/yyyy"))) << c.caret << " " << c.keys;
        edit.clearFocus();
        EXPECT_EQ(edit.GetValue(), QDateTime(c.date, QTime(9, 30))) << c.caret << " " << c.keys;
    }
}

// A day, month and year that name no date are refused with a message, on leaving the field and
// on Enter alike; the date held before stays. A real leap day passes.
TEST_F(KitControlsDateEdit, AnImpossibleDateIsRefusedWithAMessage)
{
    fw::MessageBoxResponder boxes;
    const struct {
        const char* keys;
        bool enter;
        QDate date;
        bool refused;
    } cases[] = {
        {"31", false, QDate(2024, 2, 15), true},
        {"30", true, QDate(2024, 2, 15), true},
        {"29", false, QDate(2024, 2, 29), false},
    };
    for (const auto& c : cases) {
        boxes.clear();
        kit::DateEdit edit;
        edit.SetValue(QDateTime(QDate(2024, 2, 15), QTime(10, 0)));
        showAndFocus(&edit);
        edit.setCursorPosition(0);
        QTest::keyClicks(&edit, QString::fromLatin1(c.keys));
        EXPECT_EQ(edit.text(), QString::fromLatin1(c.keys) + QStringLiteral("/02/2024"));
        if (c.enter)
            QTest::keyClick(&edit, Qt::Key_Return);
        else
            edit.clearFocus();
        QCoreApplication::processEvents();
        EXPECT_EQ(edit.GetValue(), QDateTime(c.date, QTime(10, 0))) << c.keys;
        EXPECT_EQ(edit.text(), c.date.toString(QStringLiteral("dd/MM/yyyy"))) << c.keys;
        ASSERT_EQ(boxes.calls().size(), c.refused ? 1u : 0u) << c.keys;
        if (c.refused) {
            EXPECT_TRUE(boxes.calls()[0].text.contains(QString::fromLatin1(c.keys) + QStringLiteral("/02/2024")))
                << boxes.calls()[0].text.toStdString();
        }
    }
}

TEST_F(KitControlsNumberEdit, Screenshot)
{
    QWidget form;
    auto* layout = new QFormLayout(&form);
    auto* area = new kit::NumberEdit(9, 2, false);
    area->SetValue(1234.5);
    auto* valor = new kit::CurrencyEdit(15, 2);
    valor->SetValue(1250000);
    auto* cep = new kit::MaskEdit;
    cep->SetEditMask(QStringLiteral("00.000-000"), QStringLiteral("__.___-___"));
    cep->SetMaskedText(QStringLiteral("01310100"));
    auto* cnpj = new kit::MaskEdit;
    cnpj->SetEditMask(QStringLiteral("00.000.000/0000-00"), QStringLiteral("__.___.___/____-__"));
    cnpj->SetMaskedText(QStringLiteral("123456"));
    auto* data = new kit::DateEdit;
    data->SetValue(QDateTime(QDate(2024, 3, 15), QTime(10, 0)));
    auto* vazia = new kit::DateEdit;
    vazia->SetNullable(true);
    vazia->SetValue(QDateTime());
    layout->addRow(QStringLiteral("Área (m²)"), area);
    layout->addRow(QStringLiteral("Valor da avaliação (R$)"), valor);
    layout->addRow(QStringLiteral("CEP"), cep);
    layout->addRow(QStringLiteral("CNPJ"), cnpj);
    layout->addRow(QStringLiteral("Data do evento"), data);
    layout->addRow(QStringLiteral("Data do contrato"), vazia);
    quoraltest::screenshot(&form, QStringLiteral("kit-controls-edits"), QSize(380, 230));
}

} // namespace

// A dialog's data exchange reads and writes these edits through their values: the digits of a
// masked code, the number of a number edit, never their punctuated or grouped texts.
TEST_F(KitControlsMaskEdit, DataExchangeUsesTheValuesNotTheTexts)
{
    struct Dlg : fw::Dialog {
        QString cnpj = QStringLiteral("12345678000190");
        double area = 1234.5;
        qint64 quartos = 3;
        Dlg()
        {
            auto* layout = new QFormLayout(this);
            auto* mask = new kit::MaskEdit;
            mask->SetEditMask(QStringLiteral("00.000.000/0000-00"), QStringLiteral("__.___.___/____-__"));
            setControlId(mask, 1001);
            auto* number = new kit::NumberEdit(9, 2, false);
            setControlId(number, 1002);
            auto* whole = new kit::NumberEdit(4, 0, false);
            setControlId(whole, 1003);
            layout->addRow(QStringLiteral("CNPJ"), mask);
            layout->addRow(QStringLiteral("Área"), number);
            layout->addRow(QStringLiteral("Quartos"), whole);
        }
        void DoDataExchange(fw::DataExchange& dx) override
        {
            fw::DDX_Text(dx, 1001, cnpj);
            fw::DDX_Text(dx, 1002, area);
            fw::DDX_Text(dx, 1003, quartos);
        }
    } dlg;
    ASSERT_TRUE(dlg.UpdateData(false));
    auto* mask = dlg.item<kit::MaskEdit>(1001);
    auto* number = dlg.item<kit::NumberEdit>(1002);
    EXPECT_EQ(mask->GetDisplayText(), QStringLiteral("12.345.678/0001-90"));
    EXPECT_EQ(number->text(), QStringLiteral("1.234,5"));

    mask->SetMaskedText(QStringLiteral("98765432000110"));
    number->SetValue(72.25);
    dlg.item<kit::NumberEdit>(1003)->SetValue(4);
    ASSERT_TRUE(dlg.UpdateData(true));
    EXPECT_EQ(dlg.cnpj, QStringLiteral("98765432000110"));
    EXPECT_DOUBLE_EQ(dlg.area, 72.25);
    EXPECT_EQ(dlg.quartos, 4);
}
