// A text box that stops at what its column holds tells the user so, naming the field, in a note
// under the box that takes no key: in every way the user puts a text in, for the line edit and
// the multi-line edit alike.
#include "ControlsFixture.h"

#include "framework/MessageBox.h"
#include "support/ScreenshotWith.h"
#include "widgets/FieldNote.h"
#include "widgets/MemoEdit.h"
#include "widgets/TextLimit.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFormLayout>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>

#include <functional>
#include <vector>

using controlstest::ControlsTest;

namespace {

QString told(const QString& field, int limit)
{
    return QStringLiteral("O campo \"%1\" guarda no máximo %2 caracteres. O texto chegou a esse limite: o que for "
                          "digitado ou colado além dele não entra.")
        .arg(field)
        .arg(limit);
}

class KitTextLimit : public ControlsTest {
protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        auto* layout = new QFormLayout(&window);
        linha = new QLineEdit;
        linha->setMaxLength(10);
        kit::TellTextLimit(linha); // named by its label
        nota = new kit::MemoEdit;
        nota->SetLimitText(10);
        nota->SetFieldName(QStringLiteral("Observações"));
        nota->setTabChangesFocus(true);
        outro = new QLineEdit;
        layout->addRow(QStringLiteral("&Solicitante:"), linha);
        layout->addRow(QStringLiteral("Notas"), nota);
        layout->addRow(QStringLiteral("Outro"), outro);
        window.show();
        QApplication::setActiveWindow(&window);
    }

    QString text(QWidget* box) const
    {
        if (auto* l = qobject_cast<QLineEdit*>(box))
            return l->text();
        return static_cast<QPlainTextEdit*>(box)->toPlainText();
    }
    void setText(QWidget* box, const QString& t)
    {
        if (auto* l = qobject_cast<QLineEdit*>(box))
            l->setText(t);
        else
            static_cast<QPlainTextEdit*>(box)->setPlainText(t);
    }
    // Boxes told so far, after the queued messages have shown.
    QStringList messages()
    {
        QCoreApplication::processEvents();
        QStringList out;
        for (const auto& c : boxes.calls())
            out << c.text;
        return out;
    }

    fw::MessageBoxResponder boxes;
    QWidget window;
    QLineEdit* linha = nullptr;
    kit::MemoEdit* nota = nullptr;
    QLineEdit* outro = nullptr;
};

// `noted`: the note at the box as the paste is refused. (The offscreen window system gives the
// menu the window's activation and does not give it back: the note goes as the menu closes.)
void pasteFromMenu(QWidget* box, QString* noted = nullptr)
{
    QWidget* target = qobject_cast<QAbstractScrollArea*>(box) ? static_cast<QAbstractScrollArea*>(box)->viewport() : box;
    QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(5, 5), target->mapToGlobal(QPoint(5, 5)));
    QCoreApplication::sendEvent(target, &event);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    // The line edit's own "Paste" (named by newer Qt only), the last action that pastes.
    const QString keys = u'\t' + QKeySequence(QKeySequence::Paste).toString(QKeySequence::NativeText);
    QAction* paste = menu->findChild<QAction*>(QStringLiteral("edit-paste"));
    for (QAction* a : menu->actions())
        if (!paste && a->text().endsWith(keys))
            paste = a;
    ASSERT_NE(paste, nullptr);
    paste->trigger();
    if (noted)
        *noted = kit::FieldNoteText(box);
    menu->close();
    QCoreApplication::processEvents();
    QApplication::setActiveWindow(box->window()); // the menu took the window's activation
    QCoreApplication::processEvents();
}

// Each way past the limit, into an empty box or a full one: the text stops at the limit and a
// note under the box names the field; no message box comes, so the keys typed after the limit
// stay in the box (a space or Enter answers nothing) and each one refused changes nothing, so it
// is no change of the text. Leaving the box takes the note away; the next refusal brings it back.
TEST_F(KitTextLimit, AnInputPastTheLimitIsSaidUnderTheBoxAndTakesNoKey)
{
    const QString longo = QStringLiteral("0123456789ABCDEF");
    QString noted; // the note as the menu's paste was refused (set by that way only)
    const struct {
        const char* way;
        bool full; // the box holds its limit before
        std::function<void(QWidget*)> put;
    } ways[] = {
        {"typed", false, [](QWidget* b) { QTest::keyClicks(b, QStringLiteral("abcdefghijkl")); }},
        {"typed at a full box", true, [](QWidget* b) { QTest::keyClicks(b, QStringLiteral("x")); }},
        {"pasted over all", false,
         [&](QWidget* b) {
             QGuiApplication::clipboard()->setText(longo);
             QTest::keyClick(b, Qt::Key_A, Qt::ControlModifier);
             QTest::keyClick(b, Qt::Key_V, Qt::ControlModifier);
         }},
        {"pasted from the menu", true,
         [&](QWidget* b) {
             QGuiApplication::clipboard()->setText(QStringLiteral("xy"));
             pasteFromMenu(b, &noted);
         }},
        {"input method", false,
         [&](QWidget* b) {
             QInputMethodEvent event;
             event.setCommitString(longo);
             QCoreApplication::sendEvent(b, &event);
         }},
    };
    const struct {
        QWidget* box;
        QString name;
    } targets[] = {{linha, QStringLiteral("Solicitante")}, {nota, QStringLiteral("Observações")}};
    for (const auto& t : targets) {
        for (const auto& w : ways) {
            SCOPED_TRACE(std::string(w.way) + " into " + t.name.toStdString());
            boxes.clear();
            outro->setFocus(Qt::TabFocusReason);
            setText(t.box, w.full ? QStringLiteral("0123456789") : QString());
            t.box->setFocus(Qt::TabFocusReason);
            if (auto* l = qobject_cast<QLineEdit*>(t.box))
                l->end(false);
            else
                nota->moveCursor(QTextCursor::End);
            noted.clear();
            w.put(t.box);
            const QString held = text(t.box);
            EXPECT_EQ(held.size(), 10);
            EXPECT_EQ(noted.isNull() ? kit::FieldNoteText(t.box) : noted, told(t.name, 10));
            // The typist goes on: a space, Enter and letters meet the box, not a message.
            QSignalSpy edited(t.box, qobject_cast<QLineEdit*>(t.box) ? SIGNAL(textEdited(QString)) : SIGNAL(textChanged()));
            QTest::keyClicks(t.box, QStringLiteral(" z"));
            if (t.box == nota)
                QTest::keyClick(t.box, Qt::Key_Return);
            EXPECT_EQ(text(t.box), held);
            EXPECT_EQ(edited.count(), 0) << "a refused key is no change";
            EXPECT_EQ(QApplication::focusWidget(), t.box);
            EXPECT_EQ(kit::FieldNoteText(t.box), told(t.name, 10));
            EXPECT_EQ(messages(), QStringList());
            // Leaving takes the note away; a refusal after coming back brings it again.
            QTest::keyClick(t.box, Qt::Key_Tab);
            EXPECT_EQ(kit::FieldNoteText(t.box), QString());
            t.box->setFocus(Qt::BacktabFocusReason);
            QTest::keyClick(t.box, Qt::Key_End, qobject_cast<QLineEdit*>(t.box) ? Qt::NoModifier : Qt::ControlModifier);
            QTest::keyClicks(t.box, QStringLiteral("z"));
            EXPECT_EQ(kit::FieldNoteText(t.box), told(t.name, 10));
            EXPECT_EQ(messages(), QStringList());
        }
    }
    // How it looks: the note under the box, over the window.
    setText(linha, QStringLiteral("0123456789"));
    linha->setFocus(Qt::TabFocusReason);
    linha->end(false);
    QTest::keyClicks(linha, QStringLiteral("x"));
    ASSERT_NE(kit::FieldNoteWindow(linha), nullptr);
    quoraltest::screenshotWith(&window, {kit::FieldNoteWindow(linha)}, QStringLiteral("kit-text-limit-note"));
}

// The note never keeps the user from a control: it stands where it hides none of the window's
// other controls nor its own field, lets clicks through, and goes at the next click anywhere.
TEST_F(KitTextLimit, TheNoteHidesNoControlAndGoesAtTheNextClick)
{
    const auto globalRect = [](QWidget* w) { return QRect(w->mapToGlobal(QPoint(0, 0)), w->size()); };
    const std::vector<QWidget*> campos = {linha, nota, outro};
    for (QWidget* box : {static_cast<QWidget*>(linha), static_cast<QWidget*>(nota)}) {
        SCOPED_TRACE(box == linha ? "linha" : "nota");
        setText(box, QStringLiteral("0123456789"));
        box->setFocus(Qt::TabFocusReason);
        QTest::keyClick(box, Qt::Key_End, box == nota ? Qt::ControlModifier : Qt::NoModifier);
        QTest::keyClicks(box, QStringLiteral("x"));
        QWidget* note = kit::FieldNoteWindow(box);
        ASSERT_NE(note, nullptr);
        EXPECT_TRUE(note->windowFlags() & Qt::WindowTransparentForInput);
        const QRect at = globalRect(note);
        for (QWidget* other : campos)
            EXPECT_FALSE(at.intersects(globalRect(other)))
                << "the note covers " << other->metaObject()->className() << " at " << other->y();
        if (box == nota)
            quoraltest::screenshotWith(&window, {note}, QStringLiteral("kit-text-limit-note-beside"));
        // A click on the window's margin, no control at all: the note goes, the field keeps the keys.
        QTest::mouseClick(&window, Qt::LeftButton, Qt::NoModifier, QPoint(1, 1));
        EXPECT_EQ(kit::FieldNoteText(box), QString());
        EXPECT_EQ(QApplication::focusWidget(), box);
    }
}

// What fits goes in without a word, also a text that just fills the box; a shorter text is
// always taken; a text the program sets is never cut nor told.
TEST_F(KitTextLimit, WhatFitsIsNotTold)
{
    for (QWidget* box : {static_cast<QWidget*>(linha), static_cast<QWidget*>(nota)}) {
        setText(box, QString());
        box->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(box, QStringLiteral("0123456"));
        QGuiApplication::clipboard()->setText(QStringLiteral("789"));
        QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(text(box), QStringLiteral("0123456789"));
        QTest::keyClick(box, Qt::Key_Backspace);
        QTest::keyClicks(box, QStringLiteral("X"));
        EXPECT_EQ(text(box), QStringLiteral("012345678X"));
    }
    nota->setPlainText(QStringLiteral("a text longer than ten"));
    EXPECT_EQ(nota->toPlainText(), QStringLiteral("a text longer than ten"));
    EXPECT_EQ(messages(), QStringList());
}

} // namespace
