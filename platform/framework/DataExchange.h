#pragma once
// Data exchange between a dialog's controls (found by numeric id) and its members, with the
// checks of range and length. A failed check shows its message and stops the exchange.

#include <QDate>
#include <QDateTime>
#include <QString>

class QWidget;

namespace fw {

struct DataExchangeFailure {};

// The control with the numeric id among the window's descendants, or null.
QWidget* findControl(const QWidget* window, int id);

// Runs the exchange on the window (a dialog or a form view); false when a check failed, with
// the focus then on the failing control.
template <class Window>
bool runDataExchange(Window* window, bool saveAndValidate);

class DataExchange {
public:
    DataExchange(QWidget* window, bool saveAndValidate) : m_bSaveAndValidate(saveAndValidate), m_pDlgWnd(window) {}

    const bool m_bSaveAndValidate; // true: controls -> members
    QWidget* const m_pDlgWnd;

    // Finds the control and makes it the one the next check refers to; fails when missing.
    QWidget* PrepareCtrl(int id);
    QWidget* lastControl() const { return m_pLastControl; }
    // Stops the exchange (the caller has shown its message).
    [[noreturn]] void Fail();

private:
    QWidget* m_pLastControl = nullptr;
};

// Edits (line, plain and rich text), labels and editable combo boxes.
void DDX_Text(DataExchange& dx, int id, QString& value);
void DDX_Text(DataExchange& dx, int id, int& value);
void DDX_Text(DataExchange& dx, int id, qint64& value);
void DDX_Text(DataExchange& dx, int id, double& value);
// Check boxes: 0 unchecked, 1 checked, 2 indeterminate.
void DDX_Check(DataExchange& dx, int id, int& value);
// The radio group that starts at the id: index of the checked button, -1 for none.
void DDX_Radio(DataExchange& dx, int id, int& value);
// Combo boxes: selected index (-1 none), text of the selection (prefix match when loading,
// case ignored), or exact text.
void DDX_CBIndex(DataExchange& dx, int id, int& index);
void DDX_CBString(DataExchange& dx, int id, QString& value);
void DDX_CBStringExact(DataExchange& dx, int id, QString& value);
// List widgets: selected row, -1 for none.
void DDX_LBIndex(DataExchange& dx, int id, int& index);
// Date and date-time editors.
void DDX_DateTimeCtrl(DataExchange& dx, int id, QDate& value);
void DDX_DateTimeCtrl(DataExchange& dx, int id, QDateTime& value);
// Spin boxes and sliders.
void DDX_Value(DataExchange& dx, int id, int& value);
void DDX_Value(DataExchange& dx, int id, double& value);

// Checks on the control prepared last; loading only sets the length limit.
void DDV_MaxChars(DataExchange& dx, const QString& value, int maxChars);
void DDV_MinMaxInt(DataExchange& dx, qint64 value, qint64 minVal, qint64 maxVal);
void DDV_MinMaxDouble(DataExchange& dx, double value, double minVal, double maxVal);
void DDV_MinMaxDate(DataExchange& dx, const QDate& value, const QDate& minVal, const QDate& maxVal);

void focusFailedControl(const DataExchange& dx);

template <class Window>
bool runDataExchange(Window* window, bool saveAndValidate)
{
    DataExchange dx(window, saveAndValidate);
    try {
        window->DoDataExchange(dx);
    } catch (const DataExchangeFailure&) {
        focusFailedControl(dx);
        return false;
    }
    return true;
}

} // namespace fw
