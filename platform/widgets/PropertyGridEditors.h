#pragma once
// The in-place editors of the property grid's typed items (internal to the kit).

#include <QComboBox>
#include <QValidator>

namespace kit::detail {

// Accepts what fw::parseNumber reads; partial input stays Intermediate while typing.
class NumberValidator : public QValidator {
    Q_OBJECT
public:
    explicit NumberValidator(QObject* parent = nullptr) : QValidator(parent) {}
    State validate(QString& input, int& pos) const override;
};

// The drop-down of a value's choices; tells whether a choice was picked from the open list,
// which ends the edit at once (stepping with the arrow keys in the closed box does not).
// The list may open under the pointer: only a click pressed inside the open list picks, so the
// release of the click that opened it changes nothing.
class ChoiceCombo : public QComboBox {
    Q_OBJECT
public:
    explicit ChoiceCombo(QWidget* parent);
    void showPopup() override;
    void hidePopup() override;
    bool takePickedFromList();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Follows the mouse in the open list; true for a release whose press was in the list too.
    bool isClickInList(QObject* watched, QEvent* event);

private:
    bool m_picked = false;
    bool m_pressedInList = false;
};

// A drop-down list of check boxes; the closed box shows the checked texts. Clicks and the
// space bar toggle an entry without closing the list.
class CheckListCombo : public ChoiceCombo {
    Q_OBJECT
public:
    explicit CheckListCombo(QWidget* parent);
    void addCheckItem(const QString& text, bool checked);
    bool isChecked(int index) const;
    void setChecked(int index, bool checked);
    QString summary() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace kit::detail
