#pragma once
// Multi-line edit with a text limit, like a line edit's maximum length: whatever is typed,
// pasted or dropped past the limit is refused, so the text shown is the text a column of that
// size stores, and the user is told so (TextLimit.h), naming the field.
//
//   kit::MemoEdit notes;
//   notes.SetLimitText(255);          // 0: no limit
//   notes.SetFieldName(QStringLiteral("Observações"));   // else its label's
//   notes.setPlainText(row.notes);    // a longer text set by the program is kept whole

#include <QPlainTextEdit>

namespace kit {

class MemoEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit MemoEdit(QWidget* parent = nullptr);

    void SetLimitText(int maxChars);
    int GetLimitText() const { return m_limit; }
    void SetFieldName(const QString& name);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    // The characters the text takes in place of its selection.
    int room() const;
    // Types as much of the text as there is room for and tells the rest refused; false when it
    // all fits (nothing done).
    bool typeWithin(const QString& text);
    // Takes back what the user's input added past the limit (the characters before the cursor).
    void takeBack(int lengthBefore);
    void tellRefused();
    int m_limit = 0;
};

} // namespace kit
