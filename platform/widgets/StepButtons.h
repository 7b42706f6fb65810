#pragma once
// Two arrow buttons side by side that step a position left and right (the variable selectors of
// the chart views). Holding a button repeats; with the focus, Left and Right step, Home and End
// go to the ends.
//
//   auto* x = new kit::StepButtons(view);
//   x->SetRange(0, NvNum - 1);
//   connect(x, &kit::StepButtons::deltaPos, view, [](int pos, int delta) { ... });

#include <QWidget>

class QToolButton;

namespace kit {

class StepButtons : public QWidget {
    Q_OBJECT
public:
    explicit StepButtons(QWidget* parent = nullptr);

    void SetRange(int minimum, int maximum);
    int GetMinimum() const { return m_min; }
    int GetMaximum() const { return m_max; }
    // Kept inside the range.
    void SetPos(int pos);
    int GetPos() const { return m_pos; }

    QSize sizeHint() const override;

signals:
    // A step was asked for from the position pos: delta -1 (left) or +1 (right); sent also at
    // an end of the range, where the position stays.
    void deltaPos(int pos, int delta);
    // The position moved.
    void posChanged(int pos);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void step(int delta);
    void updateButtons();

    QToolButton* m_left;
    QToolButton* m_right;
    int m_min = 0;
    int m_max = 100;
    int m_pos = 0;
};

} // namespace kit
