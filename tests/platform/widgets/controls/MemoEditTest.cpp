// The multi-line edit with a text limit: typing, pasting and dropping stop at the limit.
#include "ControlsFixture.h"

#include "framework/MessageBox.h"
#include "widgets/MemoEdit.h"

#include <QClipboard>
#include <QGuiApplication>

using controlstest::ControlsTest;

namespace {

class KitMemoEdit : public ControlsTest {};

TEST_F(KitMemoEdit, TypingAndPastingStopAtTheLimit)
{
    fw::MessageBoxResponder boxes;
    kit::MemoEdit edit;
    edit.SetLimitText(10);
    showAndFocus(&edit);
    QTest::keyClicks(&edit, QStringLiteral("abcdefgh"));
    QTest::keyClick(&edit, Qt::Key_Return); // a new line counts as one character
    QTest::keyClicks(&edit, QStringLiteral("ijkl"));
    EXPECT_EQ(edit.toPlainText(), QStringLiteral("abcdefgh\ni"));

    // A paste keeps what fits in place of the selection; a program's own text is never cut.
    edit.selectAll();
    QGuiApplication::clipboard()->setText(QStringLiteral("0123456789ABCDEF"));
    edit.paste();
    EXPECT_EQ(edit.toPlainText(), QStringLiteral("0123456789"));
    QTextCursor c = edit.textCursor();
    c.setPosition(3);
    edit.setTextCursor(c);
    QTest::keyClicks(&edit, QStringLiteral("x"));
    EXPECT_EQ(edit.toPlainText(), QStringLiteral("0123456789"));
    edit.setPlainText(QStringLiteral("a text longer than ten"));
    EXPECT_EQ(edit.toPlainText(), QStringLiteral("a text longer than ten"));
    edit.moveCursor(QTextCursor::End);
    QTest::keyClick(&edit, Qt::Key_Backspace); // shorter is always allowed, longer never
    QTest::keyClicks(&edit, QStringLiteral("xy"));
    EXPECT_EQ(edit.toPlainText(), QStringLiteral("a text longer than te"));

    // A character of two units never loses half of itself.
    edit.setPlainText(QStringLiteral("123456789"));
    edit.moveCursor(QTextCursor::End);
    QTest::sendKeyEvent(QTest::Click, &edit, Qt::Key_unknown, QString::fromUtf8("\xF0\x9F\x8F\xA0"), Qt::NoModifier);
    EXPECT_EQ(edit.toPlainText(), QStringLiteral("123456789"));

    edit.SetLimitText(0);
    QTest::keyClicks(&edit, QStringLiteral("ok"));
    EXPECT_EQ(edit.toPlainText(), QStringLiteral("123456789ok"));
    QCoreApplication::processEvents();
    EXPECT_TRUE(boxes.calls().empty()) << "what is refused is said under the box (TextLimitTest)";
}

} // namespace
