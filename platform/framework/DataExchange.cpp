/*
 * Moves values between a dialog's controls and its members, in the direction m_bSaveAndValidate
 * gives, and checks them when saving. The DDX_ functions find their control through PrepareCtrl,
 * which also remembers it; the DDV_ checks and focusFailedControl work on that remembered control,
 * so a check has to come right after the exchange of its value. A refusal throws
 * DataExchangeFailure, which ends DoDataExchange at that point and is caught in runDataExchange.
 * Nothing is rolled back: members saved before the failure keep their new values.
 */
#include "DataExchange.h"

#include "Locale.h"
#include "MessageBox.h"
#include "Numbers.h"
#include "StringTable.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMetaProperty>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTextEdit>

#include <cmath>
#include <limits>

namespace fw {

namespace {

[[noreturn]] void failWith(DataExchange& dx, const QString& message)
{
    // The message comes first because Fail throws; the focus moves to the control only afterwards,
    // when runDataExchange catches the failure.
    AfxMessageBox(message, MB_ICONEXCLAMATION);
    dx.Fail();
}

// The value property of a control of our own (a masked or number edit declares one with USER):
// what the control means, where its text would carry punctuation or grouping. Qt's own controls
// are handled by their type below.
QMetaProperty ownValueProperty(const QWidget* w, QMetaType::Type type)
{
    // The type has to match exactly, so a field that declares a double is not taken for one that
    // declares a text, and the callers fall back to the control's type.
    const QMetaProperty p = w->metaObject()->userProperty();
    if (!p.isValid() || p.metaType().id() != type)
        return QMetaProperty();
    // The class that declares the property decides, not the widget's own class: a subclass of
    // QLineEdit without a USER property inherits QLineEdit's, whose owner starts with 'Q', and is
    // read as a plain line edit. A class of our own must therefore not start its name with 'Q'.
    const char* owner = p.enclosingMetaObject()->className();
    return owner[0] == 'Q' ? QMetaProperty() : p;
}

QString controlText(QWidget* w)
{
    // Asked before the casts: a field of our own derived from QLineEdit would match there too and
    // give its displayed text instead of its value.
    if (const QMetaProperty p = ownValueProperty(w, QMetaType::QString); p.isValid())
        return p.read(w).toString();
    if (auto* e = qobject_cast<QLineEdit*>(w))
        return e->text();
    if (auto* e = qobject_cast<QPlainTextEdit*>(w))
        return e->toPlainText();
    if (auto* e = qobject_cast<QTextEdit*>(w))
        return e->toPlainText();
    if (auto* c = qobject_cast<QComboBox*>(w))
        return c->currentText();
    if (auto* l = qobject_cast<QLabel*>(w))
        return l->text();
    if (auto* b = qobject_cast<QAbstractButton*>(w))
        return b->text();
    return w->windowTitle();
}

// Mirrors controlText, with the same order of cases, so that what is loaded into a control is read
// back from the same place. A combo box takes the text only if it is editable.
void setControlText(QWidget* w, const QString& text)
{
    if (const QMetaProperty p = ownValueProperty(w, QMetaType::QString); p.isValid())
        p.write(w, text);
    else if (auto* e = qobject_cast<QLineEdit*>(w))
        e->setText(text);
    else if (auto* e = qobject_cast<QPlainTextEdit*>(w))
        e->setPlainText(text);
    else if (auto* e = qobject_cast<QTextEdit*>(w))
        e->setPlainText(text);
    else if (auto* c = qobject_cast<QComboBox*>(w))
        c->setEditText(text);
    else if (auto* l = qobject_cast<QLabel*>(w))
        l->setText(text);
    else if (auto* b = qobject_cast<QAbstractButton*>(w))
        b->setText(text);
    else
        w->setWindowTitle(text);
}

std::vector<QAbstractButton*> radioGroup(QAbstractButton* first)
{
    std::vector<QAbstractButton*> group;
    if (QButtonGroup* g = first->group()) {
        const auto buttons = g->buttons();
        bool started = false;
        for (QAbstractButton* b : buttons) {
            // Buttons ahead of the first one are left out, so indexes count from it: with A, B, C
            // in the group and the id on B, B is 0 and C is 1.
            started = started || b == first;
            if (started)
                group.push_back(b);
        }
        return group;
    }
    // Auto-exclusive radios share their parent: the group runs from the first onwards.
    bool started = false;
    for (QObject* o : first->parentWidget()->children()) {
        // Children that are not radio buttons take no index: for a label, radio A, an edit and
        // radio B, B is 1.
        auto* r = qobject_cast<QRadioButton*>(o);
        if (!r)
            continue;
        started = started || r == first;
        if (started)
            group.push_back(r);
    }
    return group;
}

// The control of the id as the exchange needs it; a control of another kind fails the exchange.
template <class T>
T* controlOf(DataExchange& dx, int id)
{
    // PrepareCtrl has already remembered the control, so even one of the wrong kind gets the
    // focus. As Fail throws, callers never receive null.
    auto* c = qobject_cast<T*>(dx.PrepareCtrl(id));
    if (!c)
        dx.Fail();
    return c;
}

// Selects the found entry; text not in the list stays as typed where the box takes typing.
void selectOrEdit(QComboBox* c, int found, const QString& value)
{
    if (found >= 0)
        c->setCurrentIndex(found);
    else if (c->isEditable())
        c->setEditText(value);
    else
        c->setCurrentIndex(-1);
}

} // namespace

QWidget* findControl(const QWidget* window, int id)
{
    // The id is looked up as the object name in decimal, which is how Dialog::setControlId stores
    // it. Where two controls share an id, only one of them is found.
    return window ? window->findChild<QWidget*>(QString::number(id)) : nullptr;
}

void focusFailedControl(const DataExchange& dx)
{
    // Null when the exchange failed before it found any control.
    if (QWidget* w = dx.lastControl()) {
        w->setFocus();
        if (auto* e = qobject_cast<QLineEdit*>(w))
            e->selectAll();
    }
}

QWidget* DataExchange::PrepareCtrl(int id)
{
    QWidget* w = findControl(m_pDlgWnd, id);
    if (!w) {
        qWarning("data exchange: no control %d", id);
        throw DataExchangeFailure{};
    }
    // Set only once the control is found: after a missing id, lastControl() is still the control
    // before it.
    m_pLastControl = w;
    return w;
}

void DataExchange::Fail()
{
    // A failure while loading comes from the dialog's own set-up rather than from what the user
    // typed, so it is logged.
    if (!m_bSaveAndValidate)
        qWarning("data exchange failed while loading controls");
    throw DataExchangeFailure{};
}

void DDX_Text(DataExchange& dx, int id, QString& value)
{
    QWidget* w = dx.PrepareCtrl(id);
    if (dx.m_bSaveAndValidate)
        value = controlText(w);
    else
        setControlText(w, value);
}

void DDX_Text(DataExchange& dx, int id, qint64& value)
{
    QWidget* w = dx.PrepareCtrl(id);
    const QLocale loc = displayLocale();
    if (const QMetaProperty p = ownValueProperty(w, QMetaType::Double); p.isValid()) {
        if (!dx.m_bSaveAndValidate) {
            p.write(w, double(value));
            return;
        }
        // The field holds a double, so the value must be finite and whole, and small enough to be
        // exact: doubles represent every whole number up to 2^53, about 9.007e15. 12.5 is refused,
        // 12.0 becomes 12.
        const double d = p.read(w).toDouble();
        if (!std::isfinite(d) || d != std::trunc(d) || std::fabs(d) > 9.0e15)
            failWith(dx, LoadString(AFX_IDP_PARSE_INT));
        value = static_cast<qint64>(d);
        return;
    }
    if (dx.m_bSaveAndValidate) {
        bool ok = false;
        // Spaces around the number are accepted; an empty field does not parse and is refused. The
        // member is assigned only after that, so a refused text leaves it as it was.
        const qint64 n = loc.toLongLong(controlText(w).trimmed(), &ok);
        if (!ok)
            failWith(dx, LoadString(AFX_IDP_PARSE_INT));
        value = n;
    } else {
        // Whole numbers show as typed, without grouping: they are often years or codes.
        setControlText(w, QString::number(value));
    }
}

void DDX_Text(DataExchange& dx, int id, int& value)
{
    // Goes through the 64-bit overload so that a number too large for int is still parsed and can
    // then be refused instead of wrapping: 3000000000 parses, but exceeds 2147483647. The member
    // keeps its old value then.
    qint64 v = value;
    DDX_Text(dx, id, v);
    if (dx.m_bSaveAndValidate) {
        if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
            failWith(dx, LoadString(AFX_IDP_PARSE_INT));
        value = static_cast<int>(v);
    }
}

void DDX_Text(DataExchange& dx, int id, double& value)
{
    QWidget* w = dx.PrepareCtrl(id);
    const QLocale loc = displayLocale();
    if (const QMetaProperty p = ownValueProperty(w, QMetaType::Double); p.isValid()) {
        if (!dx.m_bSaveAndValidate) {
            p.write(w, value);
            return;
        }
        const double d = p.read(w).toDouble();
        // Infinity and NaN are refused here, before they can reach the member.
        if (!std::isfinite(d))
            failWith(dx, LoadString(AFX_IDP_PARSE_REAL));
        value = d;
        return;
    }
    if (dx.m_bSaveAndValidate) {
        const std::optional<double> d = parseNumber(controlText(w), loc);
        if (!d)
            failWith(dx, LoadString(AFX_IDP_PARSE_REAL));
        value = *d;
    } else {
        // Fifteen significant digits hide the binary rounding of a double: 0.1 + 0.2 shows as 0.3,
        // not 0.30000000000000004. Digits beyond the fifteenth are lost once the text is saved
        // back.
        setControlText(w, loc.toString(value, 'g', 15));
    }
}

void DDX_Check(DataExchange& dx, int id, int& value)
{
    auto* b = controlOf<QAbstractButton>(dx, id);
    auto* box = qobject_cast<QCheckBox*>(b);
    if (dx.m_bSaveAndValidate) {
        // The partial state is asked first because isChecked() is true for it as well. Buttons
        // other than check boxes have no third state: a 2 loads as checked and saves as 1.
        if (box)
            value = box->checkState() == Qt::PartiallyChecked ? 2 : (box->isChecked() ? 1 : 0);
        else
            value = b->isChecked() ? 1 : 0;
    } else if (box && value == 2) {
        box->setTristate(true);
        box->setCheckState(Qt::PartiallyChecked);
    } else {
        b->setChecked(value != 0);
    }
}

void DDX_Radio(DataExchange& dx, int id, int& value)
{
    auto* first = controlOf<QAbstractButton>(dx, id);
    const auto group = radioGroup(first);
    if (dx.m_bSaveAndValidate) {
        // Stays -1 when no button is checked.
        value = -1;
        for (size_t i = 0; i < group.size(); ++i)
            if (group[i]->isChecked())
                value = static_cast<int>(i);
    } else {
        // Exclusivity would keep one checked; clearing all needs it off for a moment.
        std::vector<bool> exclusive;
        for (QAbstractButton* b : group) {
            exclusive.push_back(b->autoExclusive());
            b->setAutoExclusive(false);
        }
        QButtonGroup* g = first->group();
        const bool groupExclusive = g && g->exclusive();
        if (g)
            g->setExclusive(false);
        // With value 1 the second button is checked and the others cleared; -1, or an index past
        // the end, clears them all.
        for (size_t i = 0; i < group.size(); ++i)
            group[i]->setChecked(static_cast<int>(i) == value);
        // Restored only after all buttons are set, because an exclusive group refuses to uncheck
        // its checked button.
        for (size_t i = 0; i < group.size(); ++i)
            group[i]->setAutoExclusive(exclusive[i]);
        if (g)
            g->setExclusive(groupExclusive);
    }
}

void DDX_CBIndex(DataExchange& dx, int id, int& index)
{
    auto* c = controlOf<QComboBox>(dx, id);
    if (dx.m_bSaveAndValidate)
        index = c->currentIndex();
    else
        c->setCurrentIndex(index >= 0 && index < c->count() ? index : -1);
}

void DDX_CBString(DataExchange& dx, int id, QString& value)
{
    auto* c = controlOf<QComboBox>(dx, id);
    if (dx.m_bSaveAndValidate) {
        value = c->currentText();
        return;
    }
    int found = -1;
    // Stops at the first entry that starts with the value, so the order of the list decides: for
    // "Nor", "North" ahead of "Norway" is selected.
    for (int i = 0; i < c->count() && found < 0; ++i)
        if (c->itemText(i).startsWith(value, Qt::CaseInsensitive))
            found = i;
    selectOrEdit(c, found, value);
}

void DDX_CBStringExact(DataExchange& dx, int id, QString& value)
{
    auto* c = controlOf<QComboBox>(dx, id);
    if (dx.m_bSaveAndValidate) {
        value = c->currentText();
        return;
    }
    const int found = c->findText(value, Qt::MatchFixedString); // whole text, case ignored
    selectOrEdit(c, found, value);
}

void DDX_LBIndex(DataExchange& dx, int id, int& index)
{
    auto* l = controlOf<QListWidget>(dx, id);
    if (dx.m_bSaveAndValidate)
        index = l->currentRow();
    else
        l->setCurrentRow(index);
}

// A date field of our own declares its value (a date and time, invalid while empty); Qt's own
// date edits are handled by their type.
void DDX_DateTimeCtrl(DataExchange& dx, int id, QDateTime& value)
{
    QWidget* w = dx.PrepareCtrl(id);
    if (auto* e = qobject_cast<QDateTimeEdit*>(w)) {
        if (dx.m_bSaveAndValidate)
            value = e->dateTime();
        else
            e->setDateTime(value);
        return;
    }
    // The property must be a QDateTime, even for the QDate overload; any other type fails the
    // exchange.
    const QMetaProperty p = ownValueProperty(w, QMetaType::QDateTime);
    if (!p.isValid())
        dx.Fail();
    if (dx.m_bSaveAndValidate)
        value = p.read(w).toDateTime();
    else
        p.write(w, value);
}

void DDX_DateTimeCtrl(DataExchange& dx, int id, QDate& value)
{
    QWidget* w = dx.PrepareCtrl(id);
    if (auto* e = qobject_cast<QDateTimeEdit*>(w)) {
        if (dx.m_bSaveAndValidate)
            value = e->date();
        else
            e->setDate(value);
        return;
    }
    const QMetaProperty p = ownValueProperty(w, QMetaType::QDateTime);
    if (!p.isValid())
        dx.Fail();
    // Read in both directions: saving takes its date, loading its time of day. A field holding
    // 14:30 keeps 14:30 under the new date, an empty one starts at midnight, and an invalid date
    // empties the field.
    const QDateTime held = p.read(w).toDateTime();
    if (dx.m_bSaveAndValidate)
        value = held.date();
    else // the field keeps the time of day it holds
        p.write(w, value.isValid() ? QDateTime(value, held.isValid() ? held.time() : QTime(0, 0)) : QDateTime());
}

void DDX_Value(DataExchange& dx, int id, int& value)
{
    QWidget* w = dx.PrepareCtrl(id);
    if (auto* s = qobject_cast<QSpinBox*>(w)) {
        if (dx.m_bSaveAndValidate) {
            // A box that judges its typing whole (the kit's) judges what is still pending; a
            // refusal has told the user why.
            bool taken = true;
            // Looked up by name at run time, so a plain QSpinBox, which has no such method, skips
            // the call and taken stays true. The call is direct because its result is needed
            // before value() is read.
            if (s->metaObject()->indexOfMethod("Commit()") >= 0)
                QMetaObject::invokeMethod(s, "Commit", Qt::DirectConnection, Q_RETURN_ARG(bool, taken));
            if (!taken)
                dx.Fail();
            value = s->value();
        } else {
            s->setValue(value);
        }
    } else if (auto* s = qobject_cast<QAbstractSlider*>(w)) {
        if (dx.m_bSaveAndValidate)
            value = s->value();
        else
            s->setValue(value);
    } else {
        dx.Fail();
    }
}

void DDX_Value(DataExchange& dx, int id, double& value)
{
    // The box rounds to its decimals and keeps to its range: 1.239 loaded into a box with two
    // decimals is saved as 1.24.
    auto* s = controlOf<QDoubleSpinBox>(dx, id);
    if (dx.m_bSaveAndValidate)
        value = s->value();
    else
        s->setValue(value);
}

void DDV_MaxChars(DataExchange& dx, const QString& value, int maxChars)
{
    // The control of the exchange just before this check. Loading limits what can be typed where
    // the control supports it; other controls, such as a plain text edit, rely on the check when
    // saving.
    QWidget* w = dx.lastControl();
    if (!dx.m_bSaveAndValidate) {
        if (auto* e = qobject_cast<QLineEdit*>(w))
            e->setMaxLength(maxChars);
        else if (auto* c = qobject_cast<QComboBox*>(w); c && c->lineEdit())
            c->lineEdit()->setMaxLength(maxChars);
        return;
    }
    // Counts UTF-16 units, so a character outside the basic plane counts as two.
    if (value.size() > maxChars)
        failWith(dx, FormatString(AFX_IDP_PARSE_STRING_SIZE, {QString::number(maxChars)}));
}

void DDV_MinMaxInt(DataExchange& dx, qint64 value, qint64 minVal, qint64 maxVal)
{
    // Both limits are allowed values: with 1 to 100, 100 passes and 101 is refused. By then the
    // exchange has already stored the number in the member.
    if (!dx.m_bSaveAndValidate || (value >= minVal && value <= maxVal))
        return;
    failWith(dx, FormatString(AFX_IDP_PARSE_INT_RANGE, {QString::number(minVal), QString::number(maxVal)}));
}

void DDV_MinMaxDouble(DataExchange& dx, double value, double minVal, double maxVal)
{
    // A NaN fails both comparisons and is refused like a value out of range.
    if (!dx.m_bSaveAndValidate || (value >= minVal && value <= maxVal))
        return;
    const QLocale loc = displayLocale();
    failWith(dx, FormatString(AFX_IDP_PARSE_REAL_RANGE,
                              {loc.toString(minVal, 'g', 15), loc.toString(maxVal, 'g', 15)}));
}

void DDV_MinMaxDate(DataExchange& dx, const QDate& value, const QDate& minVal, const QDate& maxVal)
{
    if (!dx.m_bSaveAndValidate)
        return;
    // An empty date is refused when saving, even without limits; an invalid limit leaves its side
    // open.
    if (!value.isValid() || (minVal.isValid() && value < minVal) || (maxVal.isValid() && value > maxVal))
        failWith(dx, LoadString(AFX_IDP_PARSE_DATETIME));
}

} // namespace fw
