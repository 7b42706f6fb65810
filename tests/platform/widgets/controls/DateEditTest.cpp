// The kit's date field driven as a user drives it: whole dates typed in every way, the empty
// field, the arrow keys, the calendar, the menu and the data exchange.
#include "ControlsFixture.h"

#include "framework/DataExchange.h"
#include "framework/Dialog.h"
#include "framework/MessageBox.h"
#include "support/DateTyping.h"
#include "widgets/DateEdit.h"

#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QClipboard>
#include <QFormLayout>
#include <QMenu>
#include <QSignalSpy>
#include <QToolButton>

#include <cstdio>

using controlstest::ControlsTest;

namespace {

// A small form: a date field, one that may be empty, and a text after them for Tab.
class KitDateEdit : public ControlsTest {
protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        auto* layout = new QFormLayout(&window);
        data = new kit::DateEdit;
        vazia = new kit::DateEdit;
        vazia->SetNullable(true);
        layout->addRow(QStringLiteral("Data do evento"), data);
        layout->addRow(QStringLiteral("Data do contrato"), vazia);
        layout->addRow(QStringLiteral("Informante"), new QLineEdit);
        window.show();
        QApplication::setActiveWindow(&window);
    }

    void focus(kit::DateEdit* edit)
    {
        QApplication::setActiveWindow(&window);
        edit->setFocus(Qt::OtherFocusReason);
    }

    QStringList told() const
    {
        QStringList out;
        for (const auto& c : boxes.calls())
            out << c.text;
        return out;
    }

    fw::MessageBoxResponder boxes;
    QWidget window;
    kit::DateEdit* data = nullptr;
    kit::DateEdit* vazia = nullptr;
};

// Every date of the table typed in every style: kept exactly with the time of day held, or
// refused with its message and the date before kept. Left with Tab and with Enter.
TEST_F(KitDateEdit, EveryWholeDateTypedIsKeptOrRefused)
{
    datetyping::Counts counts;
    datetyping::typeEveryDate(datetyping::fieldTarget("date field left with Tab", data), boxes, counts);
    datetyping::Target enter = datetyping::fieldTarget("field that may be empty, left with Enter", vazia);
    enter.leave = [](kit::DateEdit* e) { QTest::keyClick(e, Qt::Key_Return); };
    datetyping::typeEveryDate(enter, boxes, counts);
    std::printf("[ dates ] %d controls, %d inputs\n", counts.controls, counts.inputs);
}

// An empty field takes a whole date typed from nothing; part of a date is refused and the field
// stays empty; blanking every digit with Backspace empties it again.
TEST_F(KitDateEdit, AnEmptyFieldTakesAWholeDateAndRefusesPartOfOne)
{
    vazia->SetNull();
    focus(vazia);
    QTest::keyClicks(vazia, QStringLiteral("15/03"));
    EXPECT_EQ(vazia->text(), QStringLiteral("15/03/____"));
    EXPECT_TRUE(vazia->IsNull());
    QTest::keyClick(vazia, Qt::Key_Tab);
    QCoreApplication::processEvents();
    EXPECT_TRUE(vazia->IsNull());
    EXPECT_TRUE(vazia->text().isEmpty());
    EXPECT_EQ(told(), QStringList{QStringLiteral("A data 15/03 não existe. A data anterior foi mantida.")});

    boxes.clear();
    QSignalSpy changed(vazia, &kit::DateEdit::valueChanged);
    focus(vazia);
    QTest::keyClicks(vazia, QStringLiteral("1/3/2025"));
    EXPECT_EQ(vazia->GetValue(), QDateTime(QDate(2025, 3, 1), QTime(0, 0)));
    QTest::keyClick(vazia, Qt::Key_End);
    datetyping::keys(vazia, Qt::Key_Backspace, 7);
    EXPECT_EQ(vazia->text(), QStringLiteral("0_/__/____"));
    QTest::keyClick(vazia, Qt::Key_Backspace);
    EXPECT_TRUE(vazia->text().isEmpty());
    EXPECT_TRUE(vazia->IsNull());
    QTest::keyClick(vazia, Qt::Key_Tab);
    QCoreApplication::processEvents();
    EXPECT_TRUE(vazia->IsNull());
    EXPECT_TRUE(boxes.calls().empty());
    ASSERT_EQ(changed.count(), 2);
    EXPECT_FALSE(changed.last().at(0).toDateTime().isValid());

    // A field that may not be empty keeps its blanks until the date is whole, and refuses them.
    focus(data);
    data->SetValue(QDate(2020, 6, 1));
    QTest::keyClick(data, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(data, Qt::Key_Delete);
    EXPECT_EQ(data->text(), QStringLiteral("__/__/____"));
    QTest::keyClick(data, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(data->GetValue().date(), QDate(2020, 6, 1));
    EXPECT_EQ(told().size(), 1);
}

// A date typed into a field that shows one gives what it gives typed into an empty field: the
// typing that goes on into the day, month or year keeps none of the old digits. The one shown
// differs from every typed digit, so a digit left over shows in the date kept.
TEST_F(KitDateEdit, ADateTypedOverOneShownIsTheDateTypedIntoAnEmptyField)
{
    const struct {
        const char* typed;
        QDate date;
    } dates[] = {{"7/3/24", QDate(2024, 3, 7)},     {"070324", QDate(2024, 3, 7)},
                 {"7/3/2024", QDate(2024, 3, 7)},   {"1/1/30", QDate(1930, 1, 1)},
                 {"15/3/2025", QDate(2025, 3, 15)}, {"5/11/1", QDate()}};
    const struct {
        const char* name;
        std::function<void(kit::DateEdit*)> begin;
    } fields[] = {
        {"empty", [](kit::DateEdit* e) { e->SetNull(); }},
        {"shown, caret at the start", [](kit::DateEdit* e) {
             e->SetValue(QDate(1999, 12, 28));
             QTest::keyClick(e, Qt::Key_Home);
         }},
        {"shown, caret after End and Home", [](kit::DateEdit* e) {
             e->SetValue(QDate(1999, 12, 28));
             QTest::keyClick(e, Qt::Key_End);
             QTest::keyClick(e, Qt::Key_Home);
         }},
        {"shown, day clicked", [](kit::DateEdit* e) {
             e->SetValue(QDate(1999, 12, 28));
             datetyping::clickPart(e, 0);
         }},
    };
    for (const auto& f : fields) {
        for (const auto& d : dates) {
            SCOPED_TRACE(std::string(f.name) + ": " + d.typed);
            boxes.clear();
            focus(vazia);
            f.begin(vazia);
            const QDateTime before = vazia->GetValue();
            QTest::keyClicks(vazia, QString::fromLatin1(d.typed));
            QTest::keyClick(vazia, Qt::Key_Tab);
            QCoreApplication::processEvents();
            if (d.date.isValid()) {
                EXPECT_EQ(vazia->GetValue().date(), d.date);
                EXPECT_TRUE(told().isEmpty()) << told().join(u'\n').toStdString();
            } else { // part of a date is refused, whatever was shown
                EXPECT_EQ(vazia->GetValue(), before);
                EXPECT_EQ(told().size(), 1);
            }
        }
    }
    // The first digit typed at a part changes only its own place, to mend one digit.
    data->SetValue(QDate(2024, 3, 15));
    focus(data);
    QTest::keyClick(data, Qt::Key_Home);
    QTest::keyClicks(data, QStringLiteral("2"));
    QTest::keyClick(data, Qt::Key_Tab);
    EXPECT_EQ(data->GetValue().date(), QDate(2024, 3, 25));
}

// A whole date typed from a clicked month or year, or from the caret at the month, is the date
// typed into an empty field; typing that changes one part changes only that part. The text and
// caret before leaving show where the typing goes on.
TEST_F(KitDateEdit, AWholeDateTypedFromTheMonthOrYearIsTheDateTyped)
{
    const auto part = [](int p) { return [p](kit::DateEdit* e) { datetyping::clickPart(e, p); }; };
    const auto monthStart = [](kit::DateEdit* e) {
        QTest::keyClick(e, Qt::Key_Home);
        datetyping::keys(e, Qt::Key_Right, 3);
    };
    const auto none = [](kit::DateEdit*) {};
    const auto selectAll = [](kit::DateEdit* e) { e->selectAll(); };
    const auto caretAt = [](int place) {
        return [place](kit::DateEdit* e) {
            QTest::keyClick(e, Qt::Key_Home);
            datetyping::keys(e, Qt::Key_Right, place);
        };
    };
    const struct {
        const char* from;
        std::function<void(kit::DateEdit*)> begin;
        bool empty;
        const char* typed;
        const char* shown; // before leaving
        int caret;
        QDate date; // invalid: refused
    } cases[] = {
        {"year clicked", part(2), false, "7/3/24", "07/03/24__", 8, QDate(2024, 3, 7)},
        {"month clicked", part(1), false, "7/3/24", "07/03/24__", 8, QDate(2024, 3, 7)},
        {"day clicked", part(0), false, "7/3/24", "07/03/24__", 8, QDate(2024, 3, 7)},
        {"caret at the month", monthStart, false, "7/3/2024", "07/03/2024", 10, QDate(2024, 3, 7)},
        {"month clicked", part(1), false, "07/03/2024", "07/03/2024", 10, QDate(2024, 3, 7)},
        {"empty", none, true, "7/3/24", "07/03/24__", 8, QDate(2024, 3, 7)},
        {"empty", none, true, "7/3/2024", "07/03/2024", 10, QDate(2024, 3, 7)},
        // Begun inside a part, or with no separators: the digits past the year or the "/" with
        // no part left to close show the whole date.
        {"caret in the year", caretAt(7), false, "7/3/24", "07/03/24__", 8, QDate(2024, 3, 7)},
        {"caret in the year", caretAt(8), false, "07/03/2024", "07/03/2024", 10, QDate(2024, 3, 7)},
        {"caret in the year", caretAt(9), false, "7/3/24", "07/03/24__", 8, QDate(2024, 3, 7)},
        {"caret at the end", caretAt(10), false, "07032024", "07/03/2024", 10, QDate(2024, 3, 7)},
        {"year clicked", part(2), false, "20121999", "20/12/1999", 10, QDate(1999, 12, 20)},
        {"month clicked", part(1), false, "07032024", "07/03/2024", 10, QDate(2024, 3, 7)},
        {"caret in the month", caretAt(4), false, "19121999", "19/12/1999", 10, QDate(1999, 12, 19)},
        {"caret in the year", caretAt(7), false, "31/02/2024", "31/02/2024", 10, QDate()},
        // Typed from the day, a "/" after part of the year ends it: what follows takes no place.
        {"all selected", selectAll, false, "7/3/24/", "07/03/24__", 10, QDate(2024, 3, 7)},
        {"all selected", selectAll, false, "7/3/2/2025", "07/03/2___", 10, QDate()},
        {"caret at the end", caretAt(10), false, "7/3/248/4/25", "07/03/248_", 10, QDate()},
        // "-", "." and blanks part a date as "/" does, from whichever part the typing starts.
        {"year clicked", part(2), false, "7-3-24", "07/03/24__", 8, QDate(2024, 3, 7)},
        {"year clicked", part(2), false, "7.3.24", "07/03/24__", 8, QDate(2024, 3, 7)},
        {"month clicked", part(1), false, "7-3-2024", "07/03/2024", 10, QDate(2024, 3, 7)},
        {"day clicked", part(0), false, "7.3.24", "07/03/24__", 8, QDate(2024, 3, 7)},
        {"all selected", selectAll, false, "7 - 3 - 24", "07/03/24__", 8, QDate(2024, 3, 7)},
        {"caret in the year", caretAt(7), false, "31-2-24", "31/02/24__", 8, QDate()},
        {"year clicked", part(2), false, "2031.", "15/08/2031", 10, QDate(2031, 8, 15)},
        // One part changed alone.
        {"year clicked", part(2), false, "24", "15/08/24__", 8, QDate(2024, 8, 15)},
        {"year clicked", part(2), false, "2031", "15/08/2031", 10, QDate(2031, 8, 15)},
        {"year clicked", part(2), false, "2031/", "15/08/2031", 10, QDate(2031, 8, 15)},
        {"month clicked", part(1), false, "3", "15/3_/2023", 4, QDate(2023, 3, 15)},
        {"month clicked", part(1), false, "3/", "15/03/2023", 6, QDate(2023, 3, 15)},
        {"caret at the month", monthStart, false, "3/2024", "15/03/2024", 10, QDate(2024, 3, 15)},
        // Four digits and a mark first: the date is written year first, from whichever part.
        {"day clicked", part(0), false, "2024-03-07", "07/03/2024", 2, QDate(2024, 3, 7)},
        {"year clicked", part(2), false, "2024-3-7", "7_/03/2024", 1, QDate(2024, 3, 7)},
        {"month clicked", part(1), false, "2024.3.17", "17/03/2024", 2, QDate(2024, 3, 17)},
        {"empty", none, true, "2024/12/", "__/12/2024", 0, QDate()},
        {"day clicked", part(0), false, "2024-3-17-1", "17/03/2024", 2, QDate(2024, 3, 17)},
        // No such day, however typed.
        {"month clicked", part(1), false, "31/2/24", "31/02/24__", 8, QDate()},
        {"year clicked", part(2), false, "31/2/24", "31/02/24__", 8, QDate()},
        {"empty", none, true, "31/2/24", "31/02/24__", 8, QDate()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.from) + ": " + c.typed);
        boxes.clear();
        const QDateTime before = c.empty ? QDateTime() : QDateTime(QDate(2023, 8, 15), QTime(9, 30));
        vazia->SetValue(before);
        focus(vazia);
        c.begin(vazia);
        QTest::keyClicks(vazia, QString::fromLatin1(c.typed));
        EXPECT_EQ(vazia->text(), QString::fromLatin1(c.shown));
        EXPECT_EQ(vazia->cursorPosition(), c.caret);
        QTest::keyClick(vazia, Qt::Key_Tab);
        QCoreApplication::processEvents();
        if (c.date.isValid()) {
            EXPECT_EQ(vazia->GetValue(), QDateTime(c.date, c.empty ? QTime(0, 0) : QTime(9, 30)));
            EXPECT_TRUE(told().isEmpty()) << told().join(u'\n').toStdString();
        } else {
            EXPECT_EQ(vazia->GetValue(), before);
            ASSERT_EQ(told().size(), 1) << told().join(u'\n').toStdString();
            EXPECT_TRUE(told()[0].endsWith(QStringLiteral(" não existe. A data anterior foi mantida.")))
                << told()[0].toStdString();
        }
    }
}

// A refusal quotes the date as the user typed it where the field's own form would not show it:
// part of a date, or one written year first; a whole date typed day first as the field shows it.
TEST_F(KitDateEdit, ARefusalQuotesWhatWasTyped)
{
    const auto day = [](kit::DateEdit* e) { datetyping::clickPart(e, 0); };
    const auto year = [](kit::DateEdit* e) { datetyping::clickPart(e, 2); };
    const struct {
        std::function<void(kit::DateEdit*)> begin;
        const char* typed;
        bool pasted;
        const char* quoted;
    } cases[] = {
        {day, "2024-02-30", false, "2024-02-30"},
        {year, "2023-2-29", false, "2023-2-29"},
        {day, "0-0-0", false, "0-0-0"},
        {day, "7-3-124", false, "7-3-124"},
        {year, "2024-3", false, "2024-3"},
        {day, "31.2.2025", false, "31/02/2025"},
        {year, "2020-02-30", true, "2020-02-30"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        boxes.clear();
        data->SetValue(QDateTime(QDate(2025, 8, 15), QTime(0, 0)));
        focus(data);
        c.begin(data);
        if (c.pasted) {
            QApplication::clipboard()->setText(QString::fromLatin1(c.typed));
            QTest::keyClick(data, Qt::Key_V, Qt::ControlModifier);
        } else {
            QTest::keyClicks(data, QString::fromLatin1(c.typed));
        }
        QTest::keyClick(data, Qt::Key_Tab);
        QCoreApplication::processEvents();
        EXPECT_EQ(data->GetValue().date(), QDate(2025, 8, 15));
        EXPECT_EQ(told(), QStringList{QStringLiteral("A data %1 não existe. A data anterior foi mantida.")
                                          .arg(QString::fromLatin1(c.quoted))});
    }
}

// A moment pasted, a time of day beside a whole date, gives its date; a time with anything else
// is refused at once, quoted as pasted, the field unchanged; a date that does not exist is quoted
// as the field shows it, and a text typed in from the paste as it was pasted.
TEST_F(KitDateEdit, APastedMomentGivesItsDateAndAnythingElseIsQuotedAsPasted)
{
    const QDate antes(2025, 8, 15);
    const QString naoData = QStringLiteral("O texto colado \"%1\" não é uma data. O campo não foi alterado.");
    const QString naoExiste = QStringLiteral("A data %1 não existe. A data anterior foi mantida.");
    const struct {
        const char* pasted;
        QDate date;
        QString told;
    } cases[] = {
        {"10:00 07/03/2024", QDate(2024, 3, 7), QString()},
        {" 07/03/2024 10:00:59 ", QDate(2024, 3, 7), QString()},
        {"2024-03-07 23:59", QDate(2024, 3, 7), QString()},
        {"7.3.24 8:05", QDate(2024, 3, 7), QString()},
        {"10:00 31/02/2024", antes, naoExiste.arg(QStringLiteral("31/02/2024"))},
        {"10:00 07/03", antes, naoData.arg(QStringLiteral("10:00 07/03"))},
        {"24:00 07/03/2024", antes, naoData.arg(QStringLiteral("24:00 07/03/2024"))},
        {"10:00 07/03/2024 11:00", antes, naoData.arg(QStringLiteral("10:00 07/03/2024 11:00"))},
        {"07:03:2024", antes, naoData.arg(QStringLiteral("07:03:2024"))},
        {"10/00/07/03/2024", antes, naoExiste.arg(QStringLiteral("10/00/07/03/2024"))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pasted);
        boxes.clear();
        data->SetValue(QDateTime(antes, QTime(9, 30)));
        focus(data);
        QTest::keyClick(data, Qt::Key_A, Qt::ControlModifier);
        QApplication::clipboard()->setText(QString::fromLatin1(c.pasted));
        QTest::keyClick(data, Qt::Key_V, Qt::ControlModifier);
        QCoreApplication::processEvents();
        QTest::keyClick(data, Qt::Key_Tab);
        QCoreApplication::processEvents();
        EXPECT_EQ(data->GetValue(), QDateTime(c.date, QTime(9, 30)));
        EXPECT_EQ(told(), c.told.isEmpty() ? QStringList() : QStringList{c.told});
    }
}

// Up and Down step the part at the caret (PageUp and PageDown by ten), within the month's days
// and the range, keeping the time of day; an empty field starts from today.
TEST_F(KitDateEdit, ArrowKeysStepThePartAtTheCaret)
{
    const struct {
        QDate from;
        int part;
        Qt::Key key;
        QDate to;
    } cases[] = {
        {QDate(2024, 3, 15), 0, Qt::Key_Up, QDate(2024, 3, 16)},
        {QDate(2024, 3, 1), 0, Qt::Key_Down, QDate(2024, 2, 29)},
        {QDate(2024, 1, 31), 1, Qt::Key_Up, QDate(2024, 2, 29)},
        {QDate(2024, 2, 29), 2, Qt::Key_Down, QDate(2023, 2, 28)},
        {QDate(2024, 1, 5), 0, Qt::Key_PageDown, QDate(2023, 12, 26)},
        {QDate(9995, 3, 2), 2, Qt::Key_PageUp, QDate(9999, 12, 31)},
        {QDate(1752, 9, 15), 0, Qt::Key_Down, QDate(1752, 9, 15)},
    };
    for (const auto& c : cases) {
        data->SetValue(QDateTime(c.from, QTime(8, 45)));
        focus(data);
        datetyping::clickPart(data, c.part);
        QSignalSpy changed(data, &kit::DateEdit::valueChanged);
        QTest::keyClick(data, c.key);
        EXPECT_EQ(data->GetValue(), QDateTime(c.to, QTime(8, 45))) << c.from.toString().toStdString();
        EXPECT_EQ(changed.count(), c.from == c.to ? 0 : 1);
        // The part stays selected: typing replaces it.
        EXPECT_EQ(data->selectedText().size(), c.part == 2 ? 4 : 2);
    }
    vazia->SetNull();
    focus(vazia);
    QTest::keyClick(vazia, Qt::Key_Down);
    EXPECT_EQ(vazia->GetValue(), QDateTime(QDate::currentDate(), QTime(0, 0)));
}

// F4, Alt+Down and the arrow button open the calendar on the date held (an empty field's on
// today, choosing nothing); a clicked day is taken with the time of day; Escape takes nothing.
TEST_F(KitDateEdit, TheCalendarOpensOnTheDateAndTakesTheDayClicked)
{
    data->SetValue(QDateTime(QDate(2021, 5, 10), QTime(14, 30)));
    focus(data);
    QTest::keyClick(data, Qt::Key_F4);
    QCalendarWidget* calendar = data->calendarWidget();
    ASSERT_TRUE(calendar->isVisible());
    EXPECT_EQ(calendar->selectedDate(), QDate(2021, 5, 10));
    EXPECT_EQ(calendar->locale().language(), QLocale::Portuguese);
    auto* days = calendar->findChild<QAbstractItemView*>();
    ASSERT_NE(days, nullptr);
    QModelIndex day20;
    for (int r = 0; r < days->model()->rowCount() && !day20.isValid(); ++r)
        for (int c = 0; c < days->model()->columnCount(); ++c) {
            const QModelIndex i = days->model()->index(r, c);
            if (i.data().toString() == QStringLiteral("20"))
                day20 = i;
        }
    ASSERT_TRUE(day20.isValid());
    QSignalSpy changed(data, &kit::DateEdit::valueChanged);
    QTest::mouseClick(days->viewport(), Qt::LeftButton, {}, days->visualRect(day20).center());
    EXPECT_FALSE(calendar->isVisible());
    EXPECT_EQ(data->GetValue(), QDateTime(QDate(2021, 5, 20), QTime(14, 30)));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(data->text(), QStringLiteral("20/05/2021"));

    vazia->SetNull();
    focus(vazia);
    QTest::keyClick(vazia, Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(vazia->calendarWidget()->isVisible());
    const QDate hoje = QDate::currentDate();
    EXPECT_EQ(QPoint(vazia->calendarWidget()->monthShown(), vazia->calendarWidget()->yearShown()),
              QPoint(hoje.month(), hoje.year()));
    QTest::keyClick(vazia->calendarWidget(), Qt::Key_Escape);
    EXPECT_FALSE(vazia->calendarWidget()->isVisible());
    EXPECT_TRUE(vazia->IsNull());

    auto* arrow = vazia->findChild<QToolButton*>();
    ASSERT_NE(arrow, nullptr);
    QTest::mouseClick(arrow, Qt::LeftButton);
    EXPECT_TRUE(vazia->calendarWidget()->isVisible());
    vazia->calendarWidget()->window()->close();
    EXPECT_TRUE(vazia->IsNull());
}

// Text that reaches the field past the typed keys goes through the mask too: the menu's paste
// and cut, a program's setText, letters; Ctrl+Z has nothing to bring back; a read-only field
// takes nothing.
TEST_F(KitDateEdit, TheMenuAndTheProgramChangeTheTextThroughTheMask)
{
    data->SetValue(QDate(2020, 6, 1));
    focus(data);
    // The entry of the menu as the user opens it now (the menu enables what can be done).
    std::unique_ptr<QMenu> menu;
    auto entry = [&](const char* portuguese, const char* english) -> QAction* {
        menu.reset(data->createDateContextMenu());
        for (QAction* a : menu->actions()) {
            const QString text = a->text().remove(u'&');
            if (text.startsWith(QLatin1String(portuguese)) || text.startsWith(QLatin1String(english)))
                return a;
        }
        ADD_FAILURE() << english;
        return new QAction(menu.get());
    };
    QApplication::clipboard()->setText(QStringLiteral(" 7/9/2022 "));
    entry("Colar", "Paste")->trigger();
    EXPECT_EQ(data->GetValue().date(), QDate(2022, 9, 7));
    data->setSelection(3, 2);
    entry("Recortar", "Cut")->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("09"));
    EXPECT_EQ(data->text(), QStringLiteral("07/__/2022"));
    QApplication::clipboard()->setText(QStringLiteral("março"));
    QTest::keyClick(data, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClicks(data, QStringLiteral("ab"));
    EXPECT_EQ(data->text(), QStringLiteral("07/__/2022"));
    QTest::keyClick(data, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(data->text(), QStringLiteral("07/__/2022"));
    QTest::keyClicks(data, QStringLiteral("12"));
    EXPECT_EQ(data->GetValue().date(), QDate(2022, 12, 7));

    data->setText(QStringLiteral("25122023"));
    EXPECT_EQ(data->GetValue().date(), QDate(2023, 12, 25));
    // Pasted with other marks between the parts, several together counting once.
    for (const char* pasted : {"7-3-2024", "07.03.24", " 7 - 3 - 2024 ", "7.-3.-24"}) {
        data->SetValue(QDate(2023, 12, 25));
        QApplication::clipboard()->setText(QString::fromLatin1(pasted));
        QTest::keyClick(data, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(data->GetValue().date(), QDate(2024, 3, 7)) << pasted;
    }
    data->setText(QStringLiteral("25122023"));
    data->setText(QStringLiteral("qualquer"));
    EXPECT_EQ(data->text(), QStringLiteral("25/12/2023"));

    data->setReadOnly(true);
    QTest::keyClick(data, Qt::Key_Home);
    QTest::keyClicks(data, QStringLiteral("01012001"));
    QTest::keyClick(data, Qt::Key_Up);
    EXPECT_EQ(data->GetValue().date(), QDate(2023, 12, 25));
}

// A value set and left untouched reads back as set, also outside the range, and leaving the
// field does not refuse it; a date typed outside the range is refused with the range named.
TEST_F(KitDateEdit, AnUntouchedValueOutsideTheRangeReadsBackAsSet)
{
    data->SetDateRange(QDate(2000, 1, 1), QDate(2030, 12, 31));
    const QDateTime antiga(QDate(1600, 2, 3), QTime(12, 0));
    data->SetValue(antiga);
    focus(data);
    QTest::keyClick(data, Qt::Key_Tab);
    QCoreApplication::processEvents();
    EXPECT_EQ(data->GetValue(), antiga);
    EXPECT_TRUE(boxes.calls().empty());

    focus(data);
    QTest::keyClick(data, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(data, QStringLiteral("01011999"));
    QTest::keyClick(data, Qt::Key_Tab);
    QCoreApplication::processEvents();
    EXPECT_EQ(data->GetValue(), antiga);
    EXPECT_EQ(told(), QStringList{QStringLiteral(
                          "A data 01/01/1999 está fora do intervalo aceito (de 01/01/2000 a 31/12/2030). "
                          "A data anterior foi mantida.")});
}

// A dialog's data exchange reads and sets the field's value: a date with the time of day the
// field holds, an invalid one for an empty field.
TEST_F(KitDateEdit, TheDataExchangeReadsAndSetsTheValue)
{
    struct Dlg : fw::Dialog {
        QDate evento = QDate(2019, 4, 2);
        QDateTime inclusao;
        Dlg()
        {
            auto* layout = new QFormLayout(this);
            auto* a = new kit::DateEdit;
            setControlId(a, 1001);
            auto* b = new kit::DateEdit;
            b->SetNullable(true);
            setControlId(b, 1002);
            layout->addRow(QStringLiteral("Evento"), a);
            layout->addRow(QStringLiteral("Inclusão"), b);
        }
        void DoDataExchange(fw::DataExchange& dx) override
        {
            fw::DDX_DateTimeCtrl(dx, 1001, evento);
            fw::DDX_DateTimeCtrl(dx, 1002, inclusao);
        }
    } dlg;
    auto* evento = dlg.item<kit::DateEdit>(1001);
    auto* inclusao = dlg.item<kit::DateEdit>(1002);
    evento->SetValue(QDateTime(QDate(2000, 1, 1), QTime(7, 15)));
    ASSERT_TRUE(dlg.UpdateData(false));
    EXPECT_EQ(evento->GetValue(), QDateTime(QDate(2019, 4, 2), QTime(7, 15)));
    EXPECT_TRUE(inclusao->IsNull());

    dlg.show();
    QApplication::setActiveWindow(&dlg);
    inclusao->setFocus();
    QTest::keyClicks(inclusao, QStringLiteral("30/11/2018"));
    evento->setFocus();
    QTest::keyClick(evento, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(evento, Qt::Key_Delete);
    ASSERT_TRUE(dlg.UpdateData(true));
    EXPECT_EQ(dlg.evento, QDate(2019, 4, 2)); // blanks are no date: the one before stands
    EXPECT_EQ(dlg.inclusao, QDateTime(QDate(2018, 11, 30), QTime(0, 0)));
}

TEST_F(KitDateEdit, Screenshot)
{
    data->SetValue(QDate(2024, 3, 15));
    vazia->SetNull();
    focus(vazia);
    QTest::keyClicks(vazia, QStringLiteral("15/0"));
    quoraltest::screenshot(&window, QStringLiteral("kit-date-edit"), QSize(320, 110));
    QTest::keyClick(data, Qt::Key_F4);
    quoraltest::screenshot(data->calendarWidget()->window(), QStringLiteral("kit-date-edit-calendar"));
}

} // namespace
