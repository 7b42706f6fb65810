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

#include <QClipboard>
#include <QFormLayout>
#include <QGuiApplication>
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

// The reader behind every number edit, with its locale passed in: a text is a number only in
// that locale's form, and within the edit's limits.
TEST_F(KitControlsNumberEdit, ReadsTypedNumbersOnlyInTheLocaleFormAndWithinTheLimits)
{
    using R = kit::NumberReading;
    const QLocale br(QLocale::Portuguese, QLocale::Brazil);
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    const kit::NumberLimits real{9, 2, false, -1.0e308, 1.0e308};
    const kit::NumberLimits smallint{5, 0, true, -32768, 32767};
    const kit::NumberLimits positive{5, 2, false, 0, 1.0e308};
    const struct {
        const QLocale* locale;
        const kit::NumberLimits* limits;
        const char* text;
        R::Verdict verdict;
        double value;
    } cases[] = {
        {&br, &real, "1234,56", R::Number, 1234.56},
        {&br, &real, "1.234,56", R::Number, 1234.56},
        {&br, &real, " -1.234.567,8 ", R::Number, -1234567.8},
        {&br, &real, ",5", R::Number, 0.5},
        {&br, &real, "12,", R::Number, 12.0},
        {&br, &real, "007", R::Number, 7.0},
        {&br, &real, "1,50000", R::Number, 1.5},        // trailing zeros are no decimals
        {&br, &real, "", R::Empty, 0.0},
        {&br, &real, "abc12x", R::NotANumber, 0.0},
        {&br, &real, "1e400", R::NotANumber, 0.0},
        {&br, &real, "1E4", R::NotANumber, 0.0},
        {&br, &real, "45.5", R::NotANumber, 0.0},       // a point out of its place is no grouping
        {&br, &real, "1234.56", R::NotANumber, 0.0},
        {&br, &real, "1,2,3", R::NotANumber, 0.0},      // a second decimal separator
        {&br, &real, "1.23.456", R::NotANumber, 0.0},
        {&br, &real, "-", R::NotANumber, 0.0},
        {&br, &real, ",", R::NotANumber, 0.0},
        {&br, &real, "--1", R::NotANumber, 0.0},
        {&br, &real, "1-", R::NotANumber, 0.0},
        {&br, &real, "12 34", R::NotANumber, 0.0},
        {&br, &real, "R$ 12", R::NotANumber, 0.0},
        {&br, &real, "\u0661\u0662", R::NotANumber, 0.0}, // digits of another script
        {&br, &real, "1,234", R::TooManyDecimals, 0.0},
        {&br, &real, "1234567890", R::OutOfRange, 0.0},    // ten whole digits
        {&br, &real, "999.999.999,99", R::Number, 999999999.99},
        {&br, &smallint, "12,5", R::NotWhole, 0.0},
        {&br, &smallint, "12,0", R::Number, 12.0},
        {&br, &smallint, "32767", R::Number, 32767.0},
        {&br, &smallint, "32768", R::OutOfRange, 0.0},
        {&br, &smallint, "-32768", R::Number, -32768.0},
        {&br, &smallint, "-32769", R::OutOfRange, 0.0},
        {&br, &smallint, "99999", R::OutOfRange, 0.0},
        {&br, &positive, "-5", R::OutOfRange, 0.0},
        {&br, &positive, "-0", R::Number, 0.0},
        {&us, &real, "1,234.56", R::Number, 1234.56},
        {&us, &real, "1.234,56", R::NotANumber, 0.0},
    };
    for (const auto& c : cases) {
        const R r = kit::ReadTypedNumber(QString::fromUtf8(c.text), *c.locale, *c.limits);
        EXPECT_EQ(r.verdict, c.verdict) << c.text << " " << c.locale->name().toStdString();
        if (c.verdict == R::Number) {
            EXPECT_EQ(r.value, c.value) << c.text;
        }
    }
}

struct Typed {
    int whole;
    int frac;
    bool negative;
    int column; // -1: none, else a NumberEdit::ColumnType
    const char* keys;
    const char* text;  // shown once the edit is left
    double value;
    const char* refusal; // the message, or nullptr when the number is taken
};

// A whole typed text is taken or refused when the user leaves the edit; a refused one leaves the
// previous value (here 7) and never a part of what was typed.
TEST_F(KitControlsNumberEdit, RefusesAWholeTypedTextAndKeepsThePreviousValue)
{
    const Typed cases[] = {
        {9, 2, true, -1, "1234,56", "1.234,56", 1234.56, nullptr},
        {9, 2, true, -1, "1.234.567,8", "1.234.567,8", 1234567.8, nullptr},
        {9, 2, true, -1, "-7,25", "-7,25", -7.25, nullptr},
        {9, 2, true, -1, "abc12x", "7", 7.0,
         "\"abc12x\" não é um número válido para \"Área\". O valor anterior foi mantido."},
        {9, 2, true, -1, "1e400", "7", 7.0,
         "\"1e400\" não é um número válido para \"Área\". O valor anterior foi mantido."},
        {9, 2, true, -1, "45.5", "7", 7.0,
         "\"45.5\" não é um número válido para \"Área\". O valor anterior foi mantido."},
        {9, 2, true, -1, "1234,567", "7", 7.0,
         "\"1234,567\" tem mais casas decimais do que \"Área\" aceita (no máximo 2). O valor anterior foi mantido."},
        {9, 2, true, -1, "1234567890", "7", 7.0,
         "\"1234567890\" está fora dos limites de \"Área\" (de -999.999.999,99 a 999.999.999,99). O valor anterior foi mantido."},
        {9, 2, false, -1, "-5", "7", 7.0,
         "\"-5\" está fora dos limites de \"Área\" (de 0 a 999.999.999,99). O valor anterior foi mantido."},
        {9, 0, true, -1, "12,5", "7", 7.0,
         "\"12,5\" não é um número inteiro, e \"Área\" aceita apenas números inteiros. O valor anterior foi mantido."},
        {5, 0, true, kit::NumberEdit::Int16, "99999", "7", 7.0,
         "\"99999\" está fora dos limites de \"Área\" (de -32.768 a 32.767). O valor anterior foi mantido."},
        {5, 0, true, kit::NumberEdit::Int16, "32767", "32.767", 32767.0, nullptr},
        {9, 2, true, kit::NumberEdit::Int32, "12,5", "7", 7.0,
         "\"12,5\" não é um número inteiro, e \"Área\" aceita apenas números inteiros. O valor anterior foi mantido."},
    };
    QWidget window;
    auto* layout = new QFormLayout(&window);
    auto* other = new QLineEdit;
    for (const Typed& c : cases) {
        SCOPED_TRACE(c.keys);
        auto* edit = new kit::NumberEdit(c.whole, c.frac, c.negative);
        if (c.column >= 0)
            edit->SetColumnType(kit::NumberEdit::ColumnType(c.column));
        layout->addRow(QStringLiteral("Área:"), edit); // the label names the field
        layout->addRow(other);
        edit->SetValue(7.0);
        fw::MessageBoxResponder boxes;
        QSignalSpy edited(edit, &kit::NumberEdit::valueEdited);
        showAndFocus(&window);
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, QString::fromUtf8(c.keys));
        EXPECT_EQ(edit->text(), QString::fromUtf8(c.keys)) << "every key is shown as typed";
        other->setFocus();
        QCoreApplication::processEvents();
        EXPECT_EQ(edit->text(), QString::fromUtf8(c.text));
        EXPECT_EQ(edit->GetValue(), c.value);
        EXPECT_EQ(edited.count(), c.refusal ? 0 : 1);
        if (c.refusal) {
            ASSERT_EQ(boxes.calls().size(), 1u);
            EXPECT_EQ(boxes.calls()[0].text, QString::fromUtf8(c.refusal));
        } else {
            EXPECT_TRUE(boxes.calls().empty());
        }
        delete edit;
    }
}

// A value shown finer or wider than the edit takes reads back exactly while untouched; edited, it
// must come within the limits, or it comes back exactly as it was.
TEST_F(KitControlsNumberEdit, AShownValueBeyondTheLimitsStaysExactUnlessANumberWithinThemIsTyped)
{
    const struct {
        int whole;
        int frac;
        double value;
        const char* keys; // typed over everything; nullptr: the edit is only entered and left
        double expected;
    } cases[] = {
        {9, 2, 123.456, nullptr, 123.456},
        {9, 2, 123.456, "7,125", 123.456},
        {9, 2, 123.456, "7,12", 7.12},
        {4, 0, 1.0e6, nullptr, 1.0e6},
        {4, 0, 1.0e6, "123456", 1.0e6},
        {4, 0, 1.0e6, "1234", 1234.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys ? c.keys : "untouched");
        fw::MessageBoxResponder boxes;
        kit::NumberEdit edit(c.whole, c.frac, true);
        edit.SetValue(c.value);
        showAndFocus(&edit);
        if (c.keys) {
            edit.selectAll();
            QTest::keyClicks(&edit, QString::fromUtf8(c.keys));
        }
        QTest::keyClick(&edit, Qt::Key_Return);
        QCoreApplication::processEvents();
        EXPECT_EQ(edit.GetValue(), c.expected);
        EXPECT_EQ(boxes.calls().size(), c.expected == c.value && c.keys ? 1u : 0u);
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

    // Points typed out of their places are refused rather than misread; Enter goes no further.
    {
        fw::MessageBoxResponder boxes;
        edit.selectAll();
        QTest::keyClicks(&edit, QStringLiteral("1.23"));
        QTest::keyClick(&edit, Qt::Key_Return);
        EXPECT_EQ(edit.text(), QStringLiteral("1.234.567,8"));
        EXPECT_DOUBLE_EQ(edit.GetValue(), 1234567.8);
        EXPECT_EQ(edited.count(), 1);
        QCoreApplication::processEvents();
        EXPECT_EQ(boxes.calls().size(), 1u);
    }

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

// Digits typed or erased inside a grouped number the edit shows keep its grouping ("12.345"
// less its 4 is "12.35", 1235), in a number and in a currency edit; a group mark the user typed
// or pasted is still judged as typed.
TEST_F(KitControlsNumberEdit, DigitsEditedInsideAGroupedNumberAreTakenAsTheNumberLeft)
{
    const struct {
        double value;
        const char* before; // the caret goes before this part of the number shown
        int into;           // ... this many characters into it
        const char* keys;   // "<" Backspace, ">" Delete, "." a typed mark, anything else typed
        double taken;       // 0: refused
    } cases[] = {
        {12345, "345", 2, "<", 1235},
        {12345, "345", 0, ">", 1245},
        {12345, "345", 1, "6", 123645},
        {12345, "345", 1, "<<", 1245},
        {1234567, "567", 2, "<", 123457},
        {1234567, "234", 1, ">9", 1294567},
        {12345, "345", 1, ".", 0},
        {12345, "345", 1, "6.", 0},
    };
    QWidget window;
    auto* layout = new QFormLayout(&window);
    kit::NumberEdit* edits[] = {new kit::NumberEdit(9, 2, true), new kit::CurrencyEdit(15, 2)};
    for (kit::NumberEdit* e : edits)
        layout->addRow(QStringLiteral("Área:"), e);
    showAndFocus(&window);
    for (kit::NumberEdit* edit : edits) {
        for (const auto& c : cases) {
            SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(edit->metaObject()->className()).arg(c.value).arg(QLatin1String(c.keys)).toStdString());
            fw::MessageBoxResponder boxes;
            edit->SetValue(c.value);
            const QString shown = edit->text();
            edit->setFocus();
            QTest::keyClick(edit, Qt::Key_Home);
            for (qsizetype i = 0; i < shown.indexOf(QLatin1String(c.before)) + c.into; ++i)
                QTest::keyClick(edit, Qt::Key_Right);
            for (const char* k = c.keys; *k; ++k) {
                if (*k == '<')
                    QTest::keyClick(edit, Qt::Key_Backspace);
                else if (*k == '>')
                    QTest::keyClick(edit, Qt::Key_Delete);
                else
                    QTest::keyClicks(edit, QString(QLatin1Char(*k)));
            }
            const QString typed = edit->text();
            QTest::keyClick(edit, Qt::Key_Return);
            QCoreApplication::processEvents();
            if (c.taken) {
                EXPECT_EQ(edit->GetValue(), c.taken) << typed.toStdString();
                EXPECT_EQ(edit->text(), edit->formatValue(c.taken));
                EXPECT_TRUE(boxes.calls().empty());
            } else {
                EXPECT_EQ(edit->text(), shown);
                EXPECT_EQ(edit->GetValue(), c.value);
                ASSERT_EQ(boxes.calls().size(), 1u);
                EXPECT_TRUE(boxes.calls()[0].text.contains(QStringLiteral("não é um número válido")));
            }
        }
        // A whole text typed or pasted over the grouped number is read as typed.
        for (const char* over : {"45.5", "1,2,3", "1.23"}) {
            for (bool paste : {false, true}) {
                SCOPED_TRACE(std::string(over) + (paste ? " pasted" : " typed"));
                fw::MessageBoxResponder boxes;
                edit->SetValue(12345);
                const QString shown = edit->text();
                edit->setFocus();
                QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
                if (paste) {
                    QGuiApplication::clipboard()->setText(QLatin1String(over));
                    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
                } else {
                    QTest::keyClicks(edit, QLatin1String(over));
                }
                QTest::keyClick(edit, Qt::Key_Return);
                QCoreApplication::processEvents();
                EXPECT_EQ(edit->text(), shown);
                EXPECT_EQ(edit->GetValue(), 12345.0);
                EXPECT_EQ(boxes.calls().size(), 1u);
            }
        }
    }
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

    // A digit typed into an amount stored with more decimals than the edit takes: the new amount
    // is refused, never rounded, and the stored one stays exact.
    fw::MessageBoxResponder boxes;
    edit.SetValue(1234.5678);
    showAndFocus(&edit);
    edit.setCursorPosition(3);
    QTest::keyClicks(&edit, QStringLiteral("9"));
    EXPECT_EQ(edit.text(), QStringLiteral("R$ 91.234,5678"));
    EXPECT_EQ(edit.GetValue(), 1234.5678) << "read before the edit is left";
    edit.clearFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(edit.text(), QStringLiteral("R$ 1.234,5678"));
    EXPECT_EQ(edit.GetValue(), 1234.5678);
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_TRUE(boxes.calls()[0].text.startsWith(QStringLiteral("\"R$ 91.234,5678\" tem mais casas decimais")));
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
