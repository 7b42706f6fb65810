// Every text box of the ten record forms and of the valuation-report form they open, found by type
// on the opened windows (the edits of lookup lists that take a typed name included): it stops at
// what its column holds, so what the user sees after pasting is what the save stores, and says
// so by the field's name; a stored text longer than the box is kept by a save that did not touch
// it, and the user who edits it is told that it will be cut.
#include "FormsFixture.h"
#include "support/ScreenshotWith.h"

#include "widgets/DateEdit.h"
#include "widgets/FieldNote.h"
#include "widgets/MemoEdit.h"
#include "widgets/NumberEdit.h"

#include <QAbstractSpinBox>
#include <QGroupBox>

#include <iostream>

using namespace formstest;

namespace {

// Editable boxes bound to no column, and why.
const QStringList kUnbound = {
    QStringLiteral("4527"), // the report's value in words, computed and never stored
};

// A box the user types a text into, and the column it writes (the row outlives the window).
struct TextBox {
    QWidget* edit; // QLineEdit or QPlainTextEdit
    sql::RowAccessor* row;
    const forms::FieldDef* field;
    bool list;     // a lookup list's edit: its name goes to the lookup table
    int limit;     // characters the column holds
    QString table; // lookup table and text column of a list
    QString column;
};

QString textOf(QWidget* w)
{
    if (auto* line = qobject_cast<QLineEdit*>(w))
        return line->text();
    return static_cast<QPlainTextEdit*>(w)->toPlainText();
}

bool readOnly(QWidget* w)
{
    if (auto* line = qobject_cast<QLineEdit*>(w))
        return line->isReadOnly();
    return static_cast<QPlainTextEdit*>(w)->isReadOnly();
}

bool inSpinBox(QWidget* w)
{
    for (QObject* o = w->parent(); o; o = o->parent())
        if (qobject_cast<QAbstractSpinBox*>(o))
            return true;
    return false;
}

// One letter per box, so that no box's text passes for another's (capitals: a lookup list
// stores a new name in capitals).
QChar letter(std::size_t n)
{
    return QChar(char16_t(u'A' + n % 26));
}

class FormsTextLimits : public FormsTest {
protected:
    int declaredSize(const QString& table, const QString& column)
    {
        sql::Statement st = conn.prepare(QStringLiteral("PRAGMA table_info(\"%1\")").arg(table));
        while (st.step())
            if (st.value(1).toString() == column)
                return sql::declaredTextSize(st.value(2).toString());
        return 0;
    }

    // Every text box of the window the user can type in; number and date edits have tests of
    // their own, and a read-only box takes no typing.
    std::vector<TextBox> textBoxes(QWidget* window)
    {
        QList<QWidget*> found;
        for (QLineEdit* e : window->findChildren<QLineEdit*>())
            found << e;
        for (QPlainTextEdit* e : window->findChildren<QPlainTextEdit*>())
            found << e;
        std::vector<TextBox> out;
        for (QWidget* w : found) {
            if (qobject_cast<kit::NumberEdit*>(w) || qobject_cast<kit::DateEdit*>(w) || inSpinBox(w) || readOnly(w))
                continue;
            auto* list = qobject_cast<CDataComboBox*>(w->parentWidget());
            QWidget* control = list ? list : w;
            forms::CTablePage* page = pageOf(control);
            const forms::FieldDef* field = page ? fieldOf(*page, control) : nullptr;
            if (!field || !page->m_pRecord) {
                EXPECT_TRUE(kUnbound.contains(control->objectName()))
                    << "a text box bound to no column: " << control->objectName().toStdString();
                continue;
            }
            TextBox box{w, page->m_pRecord, field, list != nullptr, 0, {}, {}};
            if (list) {
                EXPECT_EQ(field->kind, forms::Kind::EditListId);
                const sql::FieldInfo& text = list->recordset()->field(list->recordset()->fieldIndex(QString::fromUtf8(field->textColumn)));
                box.table = text.table;
                box.column = text.origin;
                box.limit = declaredSize(box.table, box.column);
            } else {
                box.limit = forms::ColumnChars(*page->m_pRecord, field->ordinal);
                // What the row holds never passes what the schema declares.
                const QString table = page->m_pRecord->TableName();
                EXPECT_LE(box.limit, sql::declaredTextSize(declaredType(conn, table, field->ordinal))) << field->id;
            }
            EXPECT_GT(box.limit, 0) << field->id;
            out.push_back(box);
        }
        EXPECT_FALSE(out.empty());
        return out;
    }

    // What the box's column holds now.
    QString stored(const TextBox& b)
    {
        const sql::RowAccessor& row = *b.row;
        const QVariant v = rowOf(conn, row.TableName(), row.CurrentRowId()).value(b.field->ordinal - 1);
        if (!b.list)
            return v.toString();
        return value(QStringLiteral("SELECT [%1] FROM [%2] WHERE Id = ?").arg(b.column, b.table), {v}).toString();
    }

    // Stores a text longer than the box holds, behind the form's back (an older database, an
    // import): a record's column directly, a list's name as a new lookup row the record names.
    QString storeLonger(const TextBox& b, QChar c)
    {
        const QString text(b.limit + 11, c);
        const sql::RowAccessor& row = *b.row;
        sql::Statement st = conn.prepare(QStringLiteral("PRAGMA table_info(\"%1\")").arg(row.TableName()));
        QString column;
        for (int i = 1; st.step(); ++i)
            if (i == b.field->ordinal)
                column = st.value(1).toString();
        QVariant v = text;
        if (b.list) {
            conn.execute(QStringLiteral("INSERT INTO [%1] ([%2]) VALUES (?)").arg(b.table, b.column), {text});
            v = value(QStringLiteral("SELECT max(Id) FROM [%1]").arg(b.table));
        }
        conn.execute(QStringLiteral("UPDATE [%1] SET [%2] = ? WHERE Id = ?").arg(row.TableName(), column),
                     {v, row.CurrentRowId()});
        return text;
    }
};

// The field by its label, or by the title of its frame when it has none.
QString labelOf(const TextBox& b)
{
    QString label = QString::fromUtf8(b.field->label ? b.field->label : "");
    for (QObject* o = b.edit->parent(); o && label.isEmpty(); o = o->parent())
        if (auto* frame = qobject_cast<QGroupBox*>(o))
            label = frame->title().trimmed();
    return label;
}

// The label as a message names the field: without its access key and closing colon.
QString nameOf(const TextBox& b)
{
    QString name = labelOf(b);
    name.remove(u'&');
    name = name.trimmed();
    while (name.endsWith(u':'))
        name.chop(1);
    return name.trimmed();
}

void paste(QWidget* w, const QString& text)
{
    QGuiApplication::clipboard()->setText(text);
    w->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(w, Qt::Key_V, Qt::ControlModifier);
}

TEST_F(FormsTextLimits, EveryTextBoxStopsAtWhatItsColumnHolds)
{
    RegisterLaudoForm();
    int count = 0;
    for (int tipo = 1; tipo <= 10; ++tipo) {
        SCOPED_TRACE(tipo);
        openType(tipo);
        QApplication::setActiveWindow(form.get());
        showEveryTab();
        std::vector<std::pair<TextBox, QString>> shown;
        auto overfill = [&](QWidget* window) {
            for (const TextBox& b : textBoxes(window)) {
                ++count;
                if (auto* mask = qobject_cast<kit::MaskEdit*>(b.edit)) {
                    EXPECT_LE(mask->GetEditMask().size(), b.limit) << b.field->id;
                    continue;
                }
                const std::size_t before = boxes->calls().size();
                paste(b.edit, QString(b.limit + 40, letter(shown.size())));
                EXPECT_EQ(textOf(b.edit).size(), b.limit) << b.field->id;
                // What did not go in is said under the box, by the field's name and its limit.
                QCoreApplication::processEvents();
                EXPECT_EQ(boxes->calls().size(), before) << b.field->id;
                EXPECT_EQ(kit::FieldNoteText(b.edit),
                          QStringLiteral("O campo \"%1\" guarda no máximo %2 caracteres. O texto chegou a esse "
                                         "limite: o que for digitado ou colado além dele não entra.")
                              .arg(nameOf(b))
                              .arg(b.limit))
                    << b.field->id;
                shown.emplace_back(b, textOf(b.edit));
            }
        };
        overfill(form.get());
        if (tipo == 1)
            withReportForm([&](CFrmUP& laudo) { overfill(&laudo); });
        const std::size_t told = boxes->calls().size();
        ASSERT_TRUE(form->OnSalvarRegistro());
        EXPECT_EQ(boxes->calls().size(), told) << "nothing is cut at the save, so nothing more is told";
        for (const auto& [b, text] : shown)
            EXPECT_EQ(stored(b), text) << b.field->id;
    }
    std::cout << "text boxes: " << count << std::endl;
    RecordProperty("text_boxes", count);
}

TEST_F(FormsTextLimits, AStoredTextLongerThanItsBoxIsKeptUntilTheUserEditsItAndThenCutWithAWord)
{
    RegisterLaudoForm();
    for (int tipo = 1; tipo <= 10; ++tipo) {
        SCOPED_TRACE(tipo);
        // A saved record, then texts longer than its boxes stored behind the form's back.
        openType(tipo);
        showEveryTab();
        if (tipo == 1)
            withReportForm([](CFrmUP&) {});
        ASSERT_TRUE(form->OnSalvarRegistro());
        const qint32 id = g_IdRegistroAtual;
        ASSERT_GT(id, 0);
        // Table and ordinal of each column, and the text stored there.
        std::vector<std::pair<std::pair<QString, int>, QString>> longer;
        auto fill = [&](QWidget* window) {
            for (const TextBox& b : textBoxes(window))
                if (b.field->kind != forms::Kind::Mask)
                    longer.push_back({{b.row->TableName(), b.field->ordinal}, storeLonger(b, letter(longer.size()))});
        };
        fill(form.get());
        if (tipo == 1)
            withReportForm([&](CFrmUP& laudo) { fill(&laudo); });
        auto storedText = [&](const TextBox& b) {
            for (const auto& [column, text] : longer)
                if (column == std::pair(b.row->TableName(), b.field->ordinal))
                    return text;
            return QString();
        };

        // Reopened: the boxes show what they hold; a save that changed another control keeps
        // every longer text whole.
        openType(tipo, id);
        QApplication::setActiveWindow(form.get());
        showEveryTab();
        auto checkUntouched = [&](QWidget* window) {
            for (const TextBox& b : textBoxes(window))
                if (b.field->kind != forms::Kind::Mask) {
                    EXPECT_EQ(textOf(b.edit), storedText(b).left(b.limit)) << b.field->id;
                    EXPECT_EQ(stored(b), storedText(b)) << b.field->id;
                }
        };
        auto* hemisferio = qobject_cast<QCheckBox*>(tab(0)->control(4175));
        ASSERT_TRUE(hemisferio);
        hemisferio->click();
        if (tipo == 1)
            withReportForm([&](CFrmUP& laudo) {
                auto* sequencial = qobject_cast<QLineEdit*>(laudo.page(0)->control(4476));
                sequencial->setFocus(Qt::MouseFocusReason);
                QTest::keyClick(sequencial, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(sequencial, QStringLiteral("77"));
                laudo.sheet()->SetActivePage(1);
            });
        const std::size_t told = boxes->calls().size();
        ASSERT_TRUE(form->OnSalvarRegistro());
        EXPECT_EQ(boxes->calls().size(), told);
        checkUntouched(form.get());
        if (tipo == 1)
            withReportForm([&](CFrmUP& laudo) { checkUntouched(&laudo); });

        // Edited: the first change tells that the text will be cut to what the box shows, and the
        // save stores exactly that.
        std::vector<std::pair<TextBox, QString>> edited;
        auto edit = [&](QWidget* window) {
            for (const TextBox& b : textBoxes(window)) {
                if (b.field->kind == forms::Kind::Mask)
                    continue;
                const std::size_t told = boxes->calls().size();
                b.edit->setFocus(Qt::MouseFocusReason);
                QTest::keyClick(b.edit, Qt::Key_End, qobject_cast<QLineEdit*>(b.edit) ? Qt::NoModifier : Qt::ControlModifier);
                QTest::keyClick(b.edit, Qt::Key_Backspace);
                QTest::keyClicks(b.edit, QStringLiteral("Z"));
                QTest::keyClicks(b.edit, QStringLiteral("Z")); // the box is full: told by the note above
                EXPECT_EQ(boxes->calls().size(), told) << b.field->id;
                const QString message = kit::FieldNoteText(b.edit);
                const QString label = labelOf(b);
                EXPECT_FALSE(label.isEmpty()) << b.field->id;
                EXPECT_EQ(message, QStringLiteral("O texto gravado em \"%1\" tem %2 caracteres, mas o campo guarda no máximo %3. "
                                                  "Ao salvar, ele será cortado em %3 caracteres.")
                                       .arg(label)
                                       .arg(storedText(b).size())
                                       .arg(b.limit));
                EXPECT_EQ(textOf(b.edit), storedText(b).left(b.limit - 1) + u'Z') << b.field->id;
                edited.emplace_back(b, textOf(b.edit));
            }
        };
        edit(form.get());
        if (tipo == 1)
            withReportForm([&](CFrmUP& laudo) { edit(&laudo); });
        ASSERT_TRUE(form->OnSalvarRegistro());
        for (const auto& [b, text] : edited)
            EXPECT_EQ(stored(b), text) << b.field->id;
    }
}

// The typist goes on past the limit of the inspection note: the keys after it meet the note, not a
// message box (a space would answer it and what follows would be lost), the note keeps the keyboard,
// and a key refused is no change: closing a full note's record asks nothing. Typed up to the limit,
// what went in is an edit, asked about and stored as shown.
TEST_F(FormsTextLimits, TypingPastAFullNoteStaysInTheNoteAndIsNoChange)
{
    addThree();
    const int limit = 255;
    for (const int room : {0, 5}) {
        SCOPED_TRACE(room);
        const QString held = QString(limit - room, u'x');
        conn.execute(QStringLiteral("UPDATE TabAux_Vistoria SET Observacoes = ? WHERE Id = (SELECT Id_Vistoria FROM "
                                    "TAB_Apartamentos WHERE Id = ?)"),
                     {held, m_ids[0]});
        open(m_ids[0]);
        QApplication::setActiveWindow(form.get());
        showEveryTab();
        auto* nota = qobject_cast<kit::MemoEdit*>(form->GetDlgItem(4541));
        ASSERT_TRUE(nota);
        ASSERT_EQ(nota->GetLimitText(), limit);
        ASSERT_EQ(nota->toPlainText(), held);
        for (int i = 0; i < form->sheet()->GetPageCount(); ++i)
            if (form->sheet()->GetPage(i) == pageOf(nota))
                tab(i);
        nota->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(nota, Qt::Key_End, Qt::ControlModifier);
        boxes->clear();
        QTest::keyClicks(nota, QStringLiteral("abcde fghij"));
        QTest::keyClick(nota, Qt::Key_Return);
        QTest::keyClicks(nota, QStringLiteral(" ok"));
        QCoreApplication::processEvents();
        const QString typed = held + QStringLiteral("abcde").left(room);
        EXPECT_EQ(nota->toPlainText(), typed);
        EXPECT_EQ(boxTexts(), QStringList());
        EXPECT_EQ(QApplication::focusWidget(), nota);
        EXPECT_TRUE(kit::FieldNoteText(nota).contains(QStringLiteral("guarda no máximo 255 caracteres")));
        if (room == 0)
            quoraltest::screenshotWith(form.get(), {kit::FieldNoteWindow(nota)}, QStringLiteral("forms-nota-no-limite"));
        boxes->answer(fw::IDYES);
        command(QStringLiteral("close"));
        QCoreApplication::processEvents();
        EXPECT_TRUE(form->isHidden());
        if (room == 0)
            EXPECT_EQ(boxTexts(), QStringList()) << "a refused key is no change";
        else
            EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("Deseja salvar as alterações do registro atual?")});
        EXPECT_EQ(value(QStringLiteral("SELECT Observacoes FROM TabAux_Vistoria WHERE Id = (SELECT Id_Vistoria FROM "
                                       "TAB_Apartamentos WHERE Id = ?)"),
                        {m_ids[0]})
                      .toString(),
                  typed);
    }
}

} // namespace
