#pragma once
// Multi-line edit with a text limit, like a line edit's maximum length: whatever is typed,
// pasted or dropped past the limit is refused with a beep, so the text shown is the text a
// column of that size stores.
//
//   kit::MemoEdit notes;
//   notes.SetLimitText(255);          // 0: no limit
//   notes.setPlainText(row.notes);    // a longer text set by the program is kept whole

#include <QPlainTextEdit>

namespace kit {

class MemoEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit MemoEdit(QWidget* parent = nullptr);

    void SetLimitText(int maxChars);
    int GetLimitText() const { return m_limit; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    // Takes back what the user's input added past the limit (the characters before the cursor).
    void takeBack(int lengthBefore);
    int m_limit = 0;
};

} // namespace kit
