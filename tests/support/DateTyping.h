#pragma once
// Whole dates typed into a date field in every way a user types one, through key and mouse
// events on the shown field: digits only, with "/", "-" or "." between the parts, without leading
// zeros, after select-all,
// with the caret at the start or in the middle (typed over the date shown), on clicked parts in
// either order, whole from a clicked month or year, after Backspace or Delete, one key at a time, pasted; and with a year of two
// digits ("7/3/24" is 07/03/2024, "1/1/30" is 01/01/1930). Each typed date must be kept exactly,
// or refused with its message while the date held before stays. Used over the kit's field alone and over every date field of the
// program's windows.

#include "framework/MessageBox.h"
#include "widgets/DateEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace datetyping {

// A day, month and year as the user types them; they may name no date.
struct Typed {
    int day;
    int month;
    int year;

    QDate date() const { return QDate(year, month, day); }
    QString part(int value, int width) const { return QString::number(value).rightJustified(width, u'0'); }
    QString digits() const { return part(day, 2) + part(month, 2) + part(year, 4); }
    // With the parts between `s` ("/", "-" or "."), as the field shows them with "/".
    QString slashes(QChar s = u'/') const { return part(day, 2) + s + part(month, 2) + s + part(year, 4); }
    QString shortParts(QChar s = u'/') const { return QString::number(day) + s + QString::number(month) + s + part(year, 4); }
    // With a year of two digits, as "7/3/24" and "070324".
    QString twoDigitYear(QChar s = u'/') const
    {
        return QString::number(day) + s + QString::number(month) + s + part(year % 100, 2);
    }
    // Year first, as systems write dates ("2024-03-07", or "2024-3-7" without leading zeros).
    QString yearFirst(QChar s, bool zeros = true) const
    {
        return part(year, 4) + s + (zeros ? part(month, 2) : QString::number(month)) + s
               + (zeros ? part(day, 2) : QString::number(day));
    }
    QString digitsTwoDigitYear() const { return part(day, 2) + part(month, 2) + part(year % 100, 2); }
    // A year of two digits names 1930 to 2029 (00-29 the years 2000-2029, 30-99 the 1900s).
    bool twoDigitsName() const { return year >= 1930 && year <= 2029; }
};

// Random dates of a fixed seed (most of them in the years a valuer meets, some anywhere in the
// range), leap days, the ends of the range and of months, and days, months and years that name
// no date or lie before the range.
inline std::vector<Typed> table()
{
    std::vector<Typed> out;
    std::mt19937 random(40);
    auto add = [&out](qint64 from, qint64 to, int count, std::mt19937& r) {
        std::uniform_int_distribution<qint64> day(from, to);
        for (int i = 0; i < count; ++i) {
            const QDate d = QDate::fromJulianDay(day(r));
            out.push_back({d.day(), d.month(), d.year()});
        }
    };
    add(QDate(1900, 1, 1).toJulianDay(), QDate(2100, 12, 31).toJulianDay(), 200, random);
    add(QDate(1753, 1, 1).toJulianDay(), QDate(9999, 12, 31).toJulianDay(), 40, random);
    for (int year : {1904, 1996, 2000, 2024, 2028, 2400, 9996})
        out.push_back({29, 2, year});
    const Typed edges[] = {{1, 1, 1900}, {31, 12, 9999}, {31, 12, 1999}, {1, 1, 2000}, {31, 1, 2025},
                           {30, 4, 2025}, {28, 2, 2023}, {10, 10, 2010}, {1, 10, 2001}, {10, 1, 2001},
                           {1, 1, 1930}, {31, 12, 2029}};
    out.insert(out.end(), std::begin(edges), std::end(edges));
    const Typed impossible[] = {{31, 2, 2025}, {30, 2, 2024}, {29, 2, 2023}, {29, 2, 1900}, {29, 2, 2100},
                                {31, 4, 2025}, {31, 6, 2024},  {31, 9, 2024}, {31, 11, 2024}, {0, 3, 2025},
                                {15, 0, 2025}, {15, 13, 2025}, {32, 1, 2025}, {0, 0, 2025},  {99, 99, 2025},
                                {15, 3, 0},    {1, 1, 1700},   {31, 12, 1751}};
    out.insert(out.end(), std::begin(impossible), std::end(impossible));
    return out;
}

// The point of the field where a click puts the caret at `pos`.
inline QPoint pointOf(QLineEdit* edit, int pos)
{
    const int y = edit->height() / 2;
    for (int x = 0; x < edit->width(); ++x)
        if (edit->cursorPositionAt(QPoint(x, y)) == pos)
            return QPoint(x, y);
    ADD_FAILURE() << "no point of the field puts the caret at " << pos;
    return QPoint(0, y);
}

inline void keys(QWidget* w, Qt::Key key, int times, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    for (int i = 0; i < times; ++i)
        QTest::keyClick(w, key, mods);
}

// A click inside the day (0), the month (1) or the year (2), between two of its digits.
inline void clickPart(kit::DateEdit* edit, int part)
{
    static constexpr int inside[] = {1, 4, 8};
    QTest::mouseClick(edit, Qt::LeftButton, {}, pointOf(edit, inside[part]));
}

// The marks between the parts a user types: each style types every one of them over the table.
inline constexpr char16_t kSeparators[] = {u'/', u'-', u'.'};

struct Style {
    const char* name;
    // Types the date with the given mark between its parts (where the style types any).
    std::function<void(kit::DateEdit*, const Typed&, QChar)> type;
    // Types the year with two digits: only the dates such a year names are typed this way.
    bool twoDigitYear = false;
    // What a refusal quotes when the field's own form would not show what was typed (a date
    // typed year first); none: the field's "dd/MM/yyyy".
    std::function<QString(const Typed&, QChar)> quoted = {};
};

inline std::vector<Style> styles()
{
    auto paste = [](kit::DateEdit* edit, const QString& text) {
        QApplication::clipboard()->setText(text);
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    };
    return {
        {"select-all, digits", [](kit::DateEdit* e, const Typed& t, QChar) {
             QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
             QTest::keyClicks(e, t.digits());
         }},
        {"select-all, slashes", [](kit::DateEdit* e, const Typed& t, QChar s) {
             QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
             QTest::keyClicks(e, t.slashes(s));
         }},
        {"caret at the start, digits", [](kit::DateEdit* e, const Typed& t, QChar) {
             QTest::keyClick(e, Qt::Key_Home);
             QTest::keyClicks(e, t.digits());
         }},
        {"caret at the start, slashes", [](kit::DateEdit* e, const Typed& t, QChar s) {
             QTest::keyClick(e, Qt::Key_Home);
             QTest::keyClicks(e, t.slashes(s));
         }},
        {"caret in the middle, the year first", [](kit::DateEdit* e, const Typed& t, QChar) {
             QTest::keyClick(e, Qt::Key_End);
             keys(e, Qt::Key_Left, 4);
             QTest::keyClicks(e, t.part(t.year, 4));
             QTest::keyClick(e, Qt::Key_Home);
             QTest::keyClicks(e, t.part(t.day, 2) + t.part(t.month, 2));
         }},
        {"without leading zeros", [](kit::DateEdit* e, const Typed& t, QChar s) {
             QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
             QTest::keyClicks(e, t.shortParts(s));
         }},
        {"caret at the start, without leading zeros", [](kit::DateEdit* e, const Typed& t, QChar s) {
             QTest::keyClick(e, Qt::Key_Home);
             QTest::keyClicks(e, t.shortParts(s));
         }},
        {"one key press at a time", [](kit::DateEdit* e, const Typed& t, QChar s) {
             QTest::keyClick(e, Qt::Key_End);
             QTest::keyClick(e, Qt::Key_Home, Qt::ShiftModifier);
             for (QChar c : t.slashes(s)) {
                 const auto key = c.isDigit() ? Qt::Key(Qt::Key_0 + c.digitValue())
                                  : c == u'/'  ? Qt::Key_Slash
                                  : c == u'-'  ? Qt::Key_Minus
                                               : Qt::Key_Period;
                 QTest::keyPress(e, key);
                 QTest::keyRelease(e, key);
             }
         }},
        {"clicked parts, day first", [](kit::DateEdit* e, const Typed& t, QChar) {
             clickPart(e, 0);
             QTest::keyClicks(e, t.part(t.day, 2));
             clickPart(e, 1);
             QTest::keyClicks(e, t.part(t.month, 2));
             clickPart(e, 2);
             QTest::keyClicks(e, t.part(t.year, 4));
         }},
        {"clicked parts, year first", [](kit::DateEdit* e, const Typed& t, QChar) {
             clickPart(e, 2);
             QTest::keyClicks(e, t.part(t.year, 4));
             clickPart(e, 1);
             QTest::keyClicks(e, t.part(t.month, 2));
             clickPart(e, 0);
             QTest::keyClicks(e, t.part(t.day, 2));
         }},
        {"Backspace over all, digits", [](kit::DateEdit* e, const Typed& t, QChar) {
             QTest::keyClick(e, Qt::Key_End);
             keys(e, Qt::Key_Backspace, 10);
             QTest::keyClicks(e, t.digits());
         }},
        {"Delete over all, slashes", [](kit::DateEdit* e, const Typed& t, QChar s) {
             QTest::keyClick(e, Qt::Key_Home);
             keys(e, Qt::Key_Delete, 10);
             QTest::keyClicks(e, t.slashes(s));
         }},
        {"pasted with slashes, caret in the middle", [paste](kit::DateEdit* e, const Typed& t, QChar s) {
             QTest::keyClick(e, Qt::Key_Home);
             keys(e, Qt::Key_Right, 4);
             paste(e, t.slashes(s));
         }},
        {"pasted digits over all", [paste](kit::DateEdit* e, const Typed& t, QChar) {
             QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
             paste(e, t.digits());
         }},
        {"select-all, one-digit parts, two-digit year", [](kit::DateEdit* e, const Typed& t, QChar s) {
             QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
             QTest::keyClicks(e, t.twoDigitYear(s));
         }, true},
        {"caret at the start, one-digit parts, two-digit year", [](kit::DateEdit* e, const Typed& t, QChar s) {
             QTest::keyClick(e, Qt::Key_Home);
             QTest::keyClicks(e, t.twoDigitYear(s));
         }, true},
        {"clicked day, one-digit parts, two-digit year", [](kit::DateEdit* e, const Typed& t, QChar s) {
             clickPart(e, 0);
             QTest::keyClicks(e, t.twoDigitYear(s));
         }, true},
        {"clicked month, the whole date without leading zeros", [](kit::DateEdit* e, const Typed& t, QChar s) {
             clickPart(e, 1);
             QTest::keyClicks(e, t.shortParts(s));
         }},
        {"clicked day, the whole date", [](kit::DateEdit* e, const Typed& t, QChar s) {
             clickPart(e, 0);
             QTest::keyClicks(e, t.slashes(s));
         }},
        {"clicked year, the whole date without leading zeros", [](kit::DateEdit* e, const Typed& t, QChar s) {
             clickPart(e, 2);
             QTest::keyClicks(e, t.shortParts(s));
         }},
        {"caret inside the year, one-digit parts, two-digit year", [](kit::DateEdit* e, const Typed& t, QChar s) {
             QTest::keyClick(e, Qt::Key_End);
             keys(e, Qt::Key_Left, 2);
             QTest::keyClicks(e, t.twoDigitYear(s));
         }, true},
        {"clicked month, one-digit parts, two-digit year", [](kit::DateEdit* e, const Typed& t, QChar s) {
             clickPart(e, 1);
             QTest::keyClicks(e, t.twoDigitYear(s));
         }, true},
        {"clicked year, one-digit parts, two-digit year", [](kit::DateEdit* e, const Typed& t, QChar s) {
             clickPart(e, 2);
             QTest::keyClicks(e, t.twoDigitYear(s));
         }, true},
        {"select-all, digits, two-digit year", [](kit::DateEdit* e, const Typed& t, QChar) {
             QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
             QTest::keyClicks(e, t.digitsTwoDigitYear());
         }, true},
        {"clicked parts, two-digit year", [](kit::DateEdit* e, const Typed& t, QChar) {
             clickPart(e, 0);
             QTest::keyClicks(e, t.part(t.day, 2));
             clickPart(e, 1);
             QTest::keyClicks(e, t.part(t.month, 2));
             clickPart(e, 2);
             QTest::keyClicks(e, t.part(t.year % 100, 2));
         }, true},
        {"pasted with a two-digit year, caret in the middle", [paste](kit::DateEdit* e, const Typed& t, QChar s) {
             QTest::keyClick(e, Qt::Key_Home);
             keys(e, Qt::Key_Right, 4);
             paste(e, t.twoDigitYear(s));
         }, true},
        {"pasted digits with a two-digit year over all", [paste](kit::DateEdit* e, const Typed& t, QChar) {
             QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
             paste(e, t.digitsTwoDigitYear());
         }, true},
        {"clicked day, year first", [](kit::DateEdit* e, const Typed& t, QChar s) {
             clickPart(e, 0);
             QTest::keyClicks(e, t.yearFirst(s));
         }, false, [](const Typed& t, QChar s) { return t.yearFirst(s); }},
        {"clicked year, year first without leading zeros", [](kit::DateEdit* e, const Typed& t, QChar s) {
             clickPart(e, 2);
             QTest::keyClicks(e, t.yearFirst(s, false));
         }, false, [](const Typed& t, QChar s) { return t.yearFirst(s, false); }},
        {"clicked month, year first", [](kit::DateEdit* e, const Typed& t, QChar s) {
             clickPart(e, 1);
             QTest::keyClicks(e, t.yearFirst(s));
         }, false, [](const Typed& t, QChar s) { return t.yearFirst(s); }},
        {"pasted year first over the clicked year", [paste](kit::DateEdit* e, const Typed& t, QChar s) {
             clickPart(e, 2);
             paste(e, t.yearFirst(s));
         }, false, [](const Typed& t, QChar s) { return t.yearFirst(s); }},
    };
}

// A date field of a window: `begin` shows it holding the given date, with the keyboard;
// `leave` ends the typing as the user does; `value` reads what the program holds afterwards.
struct Target {
    std::string name;
    std::function<kit::DateEdit*(const QDateTime& held)> begin;
    std::function<void(kit::DateEdit*)> leave;
    std::function<QDateTime()> value;
};

struct Counts {
    int controls = 0;
    int inputs = 0;
};

// Types every date of the table in every style into the target; the failures are listed by
// date and style (the first few of them).
inline void typeEveryDate(const Target& target, fw::MessageBoxResponder& boxes, Counts& counts)
{
    const QDateTime held(QDate(2011, 8, 7), QTime(10, 20, 30));
    const std::vector<Typed> dates = table();
    const std::vector<Style> ways = styles();
    std::vector<std::string> wrong;
    int typed = 0;
    for (std::size_t d = 0; d < dates.size(); ++d) {
        const Typed& t = dates[d];
        for (std::size_t w = 0; w < ways.size(); ++w) {
            const Style& way = ways[w];
            if (way.twoDigitYear && !t.twoDigitsName())
                continue;
            // Each style meets every mark over the table, and each date meets every mark.
            const QChar s = kSeparators[(d + w) % std::size(kSeparators)];
            boxes.clear();
            kit::DateEdit* edit = target.begin(held);
            if (!edit) {
                ADD_FAILURE() << target.name << ": no date field";
                return;
            }
            const QDate first = edit->MinimumDate();
            const QDate last = edit->MaximumDate();
            way.type(edit, t, s);
            target.leave(edit);
            // The refusal's message is a queued call; an editor that closed goes. (Painting and
            // idle work after each of thousands of dates only costs time: they run at the end.)
            QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            ++counts.inputs;
            ++typed;
            const QDate date = t.date();
            const bool kept = date.isValid() && date >= first && date <= last;
            const QDateTime expected = kept ? QDateTime(date, held.time()) : held;
            QString message;
            if (!kept && date.isValid())
                message = QStringLiteral("A data %1 está fora do intervalo aceito (de %2 a %3). A data anterior foi mantida.")
                              .arg(t.slashes(), first.toString(QStringLiteral("dd/MM/yyyy")),
                                   last.toString(QStringLiteral("dd/MM/yyyy")));
            else if (!kept)
                message = QStringLiteral("A data %1 não existe. A data anterior foi mantida.")
                              .arg(way.quoted ? way.quoted(t, s) : t.slashes());
            const QDateTime got = target.value();
            const bool told = kept ? boxes.calls().empty()
                                   : boxes.calls().size() == 1 && boxes.calls()[0].text == message;
            if (got != expected || !told) {
                std::string shown = boxes.calls().empty() ? std::string("no message")
                                                          : boxes.calls()[0].text.toStdString();
                wrong.push_back((way.twoDigitYear ? t.twoDigitYear(s) : way.quoted ? way.quoted(t, s) : t.slashes(s)).toStdString() + " (" + way.name + "): got "
                                + got.toString(Qt::ISODate).toStdString() + ", " + shown);
            }
        }
    }
    QCoreApplication::processEvents();
    ++counts.controls;
    if (!wrong.empty()) {
        std::string list;
        for (size_t i = 0; i < wrong.size() && i < 12; ++i)
            list += "\n  " + wrong[i];
        ADD_FAILURE() << target.name << ": " << wrong.size() << " of " << typed
                      << " inputs wrong:" << list;
    }
}

// A kit date field in a shown window: focused by the window's own focus, left with Tab.
inline Target fieldTarget(const std::string& name, kit::DateEdit* edit)
{
    return {name,
            [edit](const QDateTime& held) {
                edit->SetValue(held);
                QApplication::setActiveWindow(edit->window());
                edit->setFocus(Qt::OtherFocusReason);
                return edit;
            },
            [](kit::DateEdit* e) { QTest::keyClick(e, Qt::Key_Tab); },
            [edit] { return edit->GetValue(); }};
}

} // namespace datetyping
