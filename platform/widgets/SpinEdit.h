#pragma once
// A whole number within a range, with up and down arrows: the spin box of the property grid and
// of the modelling dialogs.
//
//   kit::SpinEdit redes;
//   redes.setRange(1, 100);
//   redes.SetFieldName(QStringLiteral("Número de redes"));
//   if (!redes.Commit()) return;            // a form reading it: typing still pending is judged
//   m_nRedes = redes.value();
//
// What the user types stays as typed while the typing lasts (a digit that would carry the
// number past the range is not dropped) and the value does not follow it. The typing is judged
// whole when it ends (Enter, leaving the box, or Commit): a whole number within the range becomes
// the value; anything else is refused with a message naming the field and its limits, and the
// previous value comes back. A refused number does not reach the dialog's default button.

#include <QSpinBox>

#include <optional>
#include <utility>

namespace kit {

class SpinEdit : public QSpinBox {
    Q_OBJECT
public:
    explicit SpinEdit(QWidget* parent = nullptr);

    // The name a refusal gives the field; when none is set, the text of the label whose buddy
    // the box is.
    void SetFieldName(const QString& name) { m_fieldName = name; }
    QString fieldName() const;

    // Judges what the user typed since the value was last set: a whole number within the range
    // becomes the value (valueChanged follows); anything else is refused (told once the focus
    // has settled) and the previous value is shown again. False when refused, and while a refusal
    // waits to be read (the click that left the box and refused it acts on nothing).
    Q_INVOKABLE bool Commit();

    // The arrows and arrow keys move within this range only, while a number typed may take any
    // value of the box's own range.
    void SetStepRange(int minimum, int maximum);
    void stepBy(int steps) override;

protected:
    StepEnabled stepEnabled() const override;
    QValidator::State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    QString m_fieldName;
    std::optional<std::pair<int, int>> m_stepRange;
};

} // namespace kit
