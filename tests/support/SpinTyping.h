#pragma once
// Whole numbers typed into a spin box of a range in every way a user types one, through key
// events on the shown box: digits over a selection, after erasing, with the caret in the middle,
// pasted, grouped. Each typed number must become the value when it lies in the range, or be
// refused with a message that names the field and its limits while the value held before stays.
// Used over the kit's box alone and over every range control of the modelling windows.

#include "framework/MessageBox.h"
#include "framework/Numbers.h"
#include "widgets/SpinEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace spintyping {

struct Style {
    const char* name;
    std::function<void(QSpinBox*, const QString&)> type;
};

inline std::vector<Style> styles()
{
    return {
        {"select-all, digits", [](QSpinBox* s, const QString& t) {
             QTest::keyClick(s, Qt::Key_A, Qt::ControlModifier);
             QTest::keyClicks(s, t);
         }},
        {"Backspace over all, digits", [](QSpinBox* s, const QString& t) {
             QTest::keyClick(s, Qt::Key_End);
             for (int i = 0; i < 12; ++i)
                 QTest::keyClick(s, Qt::Key_Backspace);
             QTest::keyClicks(s, t);
         }},
        {"caret in the middle, the last digits first", [](QSpinBox* s, const QString& t) {
             QTest::keyClick(s, Qt::Key_A, Qt::ControlModifier);
             const qsizetype half = t.size() / 2;
             QTest::keyClicks(s, t.mid(half));
             QTest::keyClick(s, Qt::Key_Home);
             QTest::keyClicks(s, t.left(half));
         }},
        {"pasted over all", [](QSpinBox* s, const QString& t) {
             QApplication::clipboard()->setText(t);
             QTest::keyClick(s, Qt::Key_A, Qt::ControlModifier);
             QTest::keyClick(s, Qt::Key_V, Qt::ControlModifier);
         }},
        {"grouped as shown", [](QSpinBox* s, const QString& t) {
             bool whole = false;
             const qint64 v = t.toLongLong(&whole);
             QTest::keyClick(s, Qt::Key_A, Qt::ControlModifier);
             QTest::keyClicks(s, whole ? fw::formatNumber(double(v), 0) : t);
         }},
    };
}

// The texts a user may type into a box of [lo, hi] and what each should leave: the ends, a value
// within, the "500" over a short range (its first digits lie in the range), one past
// each end, a negative number, decimals and a word.
struct Input {
    QString text;
    bool taken;
};

inline std::vector<Input> inputs(int lo, int hi)
{
    std::vector<Input> out = {{QString::number(lo), true}, {QString::number(hi), true},
                              {QString::number(lo + (hi - lo) / 2), true}, {QString::number(qint64(hi) + 1), false},
                              {QString::number(qint64(hi) * 10 + 1), false}, {QStringLiteral("2,5"), false},
                              {QStringLiteral("abc"), false}};
    if (hi < 500)
        out.push_back({QStringLiteral("500"), false});
    if (lo > -9)
        out.push_back({QString::number(qint64(lo) - 1), false});
    return out;
}

// A range control of a window: `begin` shows it holding `held` with the keyboard in it and gives
// the box; `leave` ends the typing as the user does; `value` reads what the program holds.
struct Target {
    std::string name;
    QString field; // the name its refusals give it
    std::function<QSpinBox*(int held)> begin;
    std::function<void(QSpinBox*)> leave;
    std::function<int()> value;
};

// Types every input in every style; the failures are listed by input and style.
inline void typeEveryValue(const Target& target, fw::MessageBoxResponder& boxes)
{
    std::vector<std::string> wrong;
    for (const Style& way : styles()) {
        QSpinBox* probe = target.begin(0);
        if (!probe) {
            ADD_FAILURE() << target.name << ": no spin box";
            return;
        }
        const int lo = probe->minimum();
        const int hi = probe->maximum();
        target.leave(probe);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const int held = lo + (hi - lo) / 3;
        for (const Input& in : inputs(lo, hi)) {
            boxes.clear();
            QSpinBox* box = target.begin(held);
            if (!box) {
                ADD_FAILURE() << target.name << ": no spin box";
                return;
            }
            way.type(box, in.text);
            target.leave(box);
            // The refusal's message is a queued call; an editor that closed goes.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            const int expected = in.taken ? in.text.toInt() : held;
            const std::string what = in.text.toStdString() + " (" + way.name + ")";
            if (target.value() != expected) {
                wrong.push_back(what + ": holds " + std::to_string(target.value()) + ", not " + std::to_string(expected));
                continue;
            }
            if (in.taken && !boxes.calls().empty()) {
                wrong.push_back(what + ": taken, yet a message came");
                continue;
            }
            if (!in.taken) {
                const QString limits = QStringLiteral("de %1 a %2").arg(fw::formatNumber(lo, 0), fw::formatNumber(hi, 0));
                if (boxes.calls().size() != 1 || !boxes.calls()[0].text.contains(QStringLiteral("\"%1\"").arg(target.field))
                    || !boxes.calls()[0].text.contains(limits))
                    wrong.push_back(what + ": refused without one message naming \"" + target.field.toStdString()
                                    + "\" and its limits");
            }
        }
    }
    if (!wrong.empty()) {
        std::string list;
        for (size_t i = 0; i < wrong.size() && i < 12; ++i)
            list += "\n  " + wrong[i];
        ADD_FAILURE() << target.name << ": " << wrong.size() << " typed values went wrong:" << list;
    }
}

} // namespace spintyping
