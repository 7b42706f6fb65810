/*
 * Drives a property grid through simulated keys and clicks in a real shown window, and checks what
 * the cells show, what the items store and which signals go out. The fixture builds the
 * application object, the window, the grid and a line edit behind it. The tests fill the grid with
 * categories and items, start an edit by code, key or mouse, and reach the open editor through the
 * tree's current row. Input goes to whichever widget holds the focus, so the tests depend on the
 * window being active and on events being processed after each step. Stored value, shown text and
 * signal counts are checked apart, because an edit may close without changing anything.
 */
#include "widgets/PropertyGrid.h"
#include "widgets/PropertyGridEditors.h"
#include "widgets/PropertyGridItem.h"

#include "framework/Application.h"
#include "framework/Dialog.h"
#include "framework/MessageBox.h"
#include "framework/StringTable.h"

#include "support/DateTyping.h"
#include "support/ModelTester.h"
#include "support/SpinTyping.h"
#include "support/Screenshot.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCalendarWidget>
#include <QToolButton>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStyleOptionComboBox>
#include <QTest>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using kit::PropertyGrid;
using kit::PropertyGridItem;

namespace {

// A grid in a shown window with a control after it, so focus and Tab behave as in a dialog.
class PropertyGridFixture : public ::testing::Test {
protected:
    // The application object comes first, since the widgets built after it work in its
    // surroundings, and the window is shown and made active before the grid is given the focus.
    // The grid and the line edit are children of the window, which deletes them. The tree is
    // fetched last, from the finished grid.
    void SetUp() override
    {
        app = std::make_unique<fw::Application>(QStringLiteral("Quoral"));
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        grid = new PropertyGrid(window.get());
        after = new QLineEdit(window.get());
        after->setObjectName(QStringLiteral("after"));
        layout->addWidget(grid);
        layout->addWidget(after);
        window->resize(420, 360);
        window->show();
        QApplication::setActiveWindow(window.get());
        grid->setFocus();
        tree = grid->treeView();
    }
    // Undoes SetUp in reverse: the window goes first and takes the grid with it while the
    // application object still exists. The last call carries out deletions queued with
    // deleteLater, so that none of them is left over for the next test.
    void TearDown() override
    {
        window.reset();
        app.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Runs the events already queued, such as the closing of an editor or a focus change, so the
    // checks that follow see the state after them.
    static void settle() { QCoreApplication::processEvents(); }

    // Sends one key to the focus widget, which is the open editor during an edit and otherwise the
    // tree, and then lets its effects finish. A test can therefore write a whole sequence of keys
    // without naming a receiver.
    void key(int k, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        // The offscreen platform leaves no window active once a popup has closed; a window
        // manager would give the activation back.
        if (!QApplication::activeWindow() && !QApplication::activePopupWidget())
            QApplication::setActiveWindow(window.get());
        // Asked for after the activation above, which may have brought back a focus widget. With
        // none at all the key goes to the tree.
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : tree;
        QTest::keyClick(target, Qt::Key(k), mods);
        settle();
    }
    // Typed one character at a time, accented ones included.
    void type(const QString& text)
    {
        // The receiver is looked up again for each character, because the first one typed on a row
        // can open an editor that takes the focus; the rest must then go there. Unlike key(), this
        // has no fallback to the tree, so some widget must hold the focus.
        for (QChar c : text) {
            if (!QApplication::activeWindow() && !QApplication::activePopupWidget())
                QApplication::setActiveWindow(window.get());
            QWidget* target = QApplication::focusWidget();
            // keyClick takes a plain char, which serves for ASCII. Other characters, such as the ã
            // of "João", are sent as an event that carries the text with no known key code.
            if (c.unicode() < 128)
                QTest::keyClick(target, c.toLatin1());
            else
                QTest::sendKeyEvent(QTest::Click, target, Qt::Key_unknown, QString(c), Qt::NoModifier);
            settle();
        }
    }
    // The editor is the widget that the tree holds on the value column of the current row. Null
    // means that no row is current or that the row is not being edited, so the tests use it to ask
    // whether an edit is open.
    QWidget* editor() const
    {
        const QModelIndex current = tree->currentIndex();
        return current.isValid() ? tree->indexWidget(current.siblingAtColumn(1)) : nullptr;
    }
    // An item without a row gives a marker text, so that a missing row can't pass for a value that
    // is shown empty.
    QString shownValue(PropertyGridItem* item) const
    {
        const QModelIndex index = grid->indexOf(item, 1);
        return index.isValid() ? index.data().toString() : QStringLiteral("<no row>");
    }
    QModelIndex row(int r, const QModelIndex& parent = QModelIndex()) const { return tree->model()->index(r, 0, parent); }
    // Every row, open or not, depth first; nested rows indented.
    QStringList rowCaptions(const QModelIndex& parent = QModelIndex()) const
    {
        // The indent tells top level from nested and no more: a caption that already starts with a
        // space is not indented again. "d Calculado", two levels below "Resultados", gets the same
        // two spaces as its parent "Durbin Watson".
        QStringList captions;
        for (int r = 0; r < tree->model()->rowCount(parent); ++r) {
            const QModelIndex index = row(r, parent);
            captions << QString(parent.isValid() ? QStringLiteral("  ") : QString()) + index.data().toString();
            for (const QString& child : rowCaptions(index))
                captions << (child.startsWith(u' ') ? child : QStringLiteral("  ") + child);
        }
        return captions;
    }

    // Declared before the window, so that even without TearDown the members would be destroyed in
    // the right order, window first.
    std::unique_ptr<fw::Application> app;
    std::unique_ptr<QWidget> window;
    // This pointer and the two below own nothing. They hold good until TearDown deletes the
    // window.
    PropertyGrid* grid = nullptr;
    QLineEdit* after = nullptr;
    QTreeView* tree = nullptr;
};

} // namespace

using KitPropertyGridLook = PropertyGridFixture;

// Fills one grid with most kinds of item for a picture of the whole. The single check at the end
// is on the selected choice; the look itself is left to the screenshot.
TEST_F(KitPropertyGridLook, FilterGridScreenshot)
{
    grid->ShowToolBar();
    auto* endereco = grid->AddCategory(QStringLiteral("Endereço"));
    auto* uf = endereco->AddChildItem(new PropertyGridItem(QStringLiteral("UF")));
    uf->SetFlags(PropertyGridItem::HasComboButton);
    // The blank entry takes index 0 and carries -1 as its data, so index 2, set below, is "SP" and
    // not "RJ". Index and data are separate numbers throughout: "SP" has index 2 and data 25.
    uf->AddConstraint(QStringLiteral(" "), -1);
    uf->AddConstraint(QStringLiteral("RJ"), 19);
    uf->AddConstraint(QStringLiteral("SP"), 25);
    uf->SetCurrentIndex(2);
    uf->SetDescription(QStringLiteral("Unidade da federação do imóvel."));
    endereco->AddChildItem(new PropertyGridItem(QStringLiteral("Município")))->SetFlags(PropertyGridItem::HasComboButton);
    endereco->AddChildItem(new PropertyGridItem(QStringLiteral("Bairro"), QStringLiteral("Centro;Vila Nova")))
        ->SetFlags(PropertyGridItem::HasEdit | PropertyGridItem::HasExpandButton);
    auto* datas = grid->AddCategory(QStringLiteral("Datas do Evento"));
    datas->AddChildItem(new kit::PropertyGridItemDate(QStringLiteral("Data de:"), QDate(2020, 2, 1)));
    datas->AddChildItem(new kit::PropertyGridItemDate(QStringLiteral("Data até:"), QDate(2021, 4, 3)));
    auto* valores = grid->AddCategory(QStringLiteral("Valores"));
    valores->AddChildItem(new kit::PropertyGridItemNumber(QStringLiteral("Preço total"), 1234567.891, 2));
    valores->AddChildItem(new kit::PropertyGridItemBool(QStringLiteral("Importar"), true));
    valores->AddChildItem(new kit::PropertyGridItemPassword(QStringLiteral("Senha"), QStringLiteral("segredo")));
    auto* fit = valores->AddChildItem(new kit::PropertyGridItemCheckList(QStringLiteral("Transformações")));
    // The texts hold characters outside ASCII in plain char literals, so they are decoded as
    // UTF-8.
    for (const char* t : {"1/x", "Ln(x)", "x²", "x½"})
        fit->AddConstraint(QString::fromUtf8(t));
    // AddChildItem hands the item back as its base type, so the cast is needed to reach SetCheck.
    // It is valid because the object was created as a check list just above.
    static_cast<kit::PropertyGridItemCheckList*>(fit)->SetCheck(1, true);
    static_cast<kit::PropertyGridItemCheckList*>(fit)->SetCheck(2, true);
    // Categories start closed, and the picture would otherwise lack the rows of those that aren't
    // opened.
    endereco->Expand();
    datas->Expand();
    valores->Expand();
    uf->Select();
    quoraltest::screenshot(window.get(), QStringLiteral("propertygrid-filter"), QSize(420, 420));
    EXPECT_EQ(shownValue(uf), QStringLiteral("SP"));
}

// The rows are painted with the palette of the look in force, whatever it is.
TEST_F(KitPropertyGridLook, PaintsWithThePaletteAndShowsTheChoiceIcon)
{
    auto* cat = grid->AddCategory(QStringLiteral("Variáveis Numéricas"));
    auto* tipo = cat->AddChildItem(new PropertyGridItem(QStringLiteral("Área privativa")));
    tipo->SetFlags(PropertyGridItem::HasComboButton);
    const QStringList names{QStringLiteral("Quantitativa"), QStringLiteral("Proxy"), QStringLiteral("Dependente")};
    // Each icon gets its own hue, 0, 100 and 200, so one pixel is enough to tell which picture was
    // painted. The data runs from 1 to 3 beside the indexes 0 to 2.
    for (int i = 0; i < names.size(); ++i) {
        QPixmap icon(16, 16);
        icon.fill(QColor::fromHsv(i * 100, 255, 255));
        tipo->AddConstraint(names[i], i + 1, QIcon(icon));
    }
    // Index 2 is "Dependente", whose icon has hue 200; the pixel check further down looks for that
    // colour.
    tipo->SetCurrentIndex(2);
    cat->Expand();
    grid->ShowHeader(QStringLiteral("Variável"), QStringLiteral("Tipo"));
    grid->ShowHelp(false);

    // A copy of the grid's palette with four roles changed to colours that differ from one
    // another, so a sampled pixel shows which role painted it. It is set on the window, and the
    // grid has to pick it up by inheritance.
    QPalette dark = grid->palette();
    dark.setColor(QPalette::Base, QColor(30, 30, 30));
    dark.setColor(QPalette::Text, QColor(230, 230, 230));
    dark.setColor(QPalette::Button, QColor(60, 60, 90));
    dark.setColor(QPalette::ButtonText, QColor(240, 240, 240));
    window->setPalette(dark);
    settle();
    // The picture is taken of the viewport because visualRect answers in viewport coordinates, so
    // the rectangles below can be used as pixel positions without any shift.
    const QImage shot = tree->viewport()->grab().toImage();
    const QRect band = tree->visualRect(row(0));
    const QRect value = tree->visualRect(grid->indexOf(tipo, 1));
    // A category's band is painted in the Button colour and a value cell in the Base colour. Both
    // samples lie 3 pixels below the top edge and towards the right, where the left-aligned text
    // doesn't reach.
    EXPECT_EQ(shot.pixelColor(band.right() - 4, band.top() + 3), QColor(60, 60, 90));
    EXPECT_EQ(shot.pixelColor(value.right() - 30, value.top() + 3), QColor(30, 30, 30));
    // The current choice's picture sits at the left of its text.
    EXPECT_EQ(shot.pixelColor(value.left() + 10, value.center().y()).rgb(), QColor::fromHsv(200, 255, 255).rgb());
    EXPECT_EQ(tree->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Tipo"));
    quoraltest::screenshot(window.get(), QStringLiteral("propertygrid-dark"));

    tipo->StartEdit();
    auto* combo = qobject_cast<QComboBox*>(editor());
    ASSERT_TRUE(combo);
    // With HasComboButton and no HasEdit the editor is a list that can't be typed into.
    EXPECT_FALSE(combo->isEditable());
    EXPECT_FALSE(combo->itemIcon(0).isNull());
    // Up moves the choice from index 2 to index 1 in the closed list, and Enter stores it.
    key(Qt::Key_Up);
    key(Qt::Key_Return);
    EXPECT_EQ(tipo->GetCurrentIndex(), 1);
}

// ---------------------------------------------------------------------------------------------
// Typed values: what the cell shows, what an edit stores, and what an untouched value keeps.

using KitPropertyGridValues = PropertyGridFixture;

// Separates the stored number from its text. The text is rounded and grouped, and reading it back
// would lose digits, so an edit may write only when the user has typed something.
TEST_F(KitPropertyGridValues, NumberShowsGroupedAndKeepsTheStoredValueUntilTyped)
{
    auto* cat = grid->AddCategory(QStringLiteral("Valores"));
    auto* number = static_cast<kit::PropertyGridItemNumber*>(
        cat->AddChildItem(new kit::PropertyGridItemNumber(QStringLiteral("Preço"), 1234.5678, 2)));
    cat->Expand();
    // The two signals differ: valueChanged tells of a value the user altered, editCommitted of an
    // entry that was accepted, altered or not. An untouched Enter therefore counts 0 in the first
    // and 1 in the second.
    QSignalSpy changed(grid, &PropertyGrid::valueChanged);
    QSignalSpy committed(grid, &PropertyGrid::editCommitted);
    EXPECT_EQ(shownValue(number), QStringLiteral("1.234,57"));

    // Opened and closed with Enter: the shown text is not read back over the stored value.
    number->StartEdit();
    ASSERT_TRUE(qobject_cast<QLineEdit*>(editor()));
    EXPECT_EQ(qobject_cast<QLineEdit*>(editor())->text(), QStringLiteral("1.234,57"));
    key(Qt::Key_Return);
    // Had the shown "1.234,57" been parsed back, this would be 1234.57.
    EXPECT_EQ(number->GetDouble(), 1234.5678);
    EXPECT_FALSE(number->IsModified());
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(committed.count(), 1);

    // One round of typing: the keys sent, the number the item must then hold and the text the cell
    // must show.
    struct Case {
        const char* typed;
        double stored;
        const char* shown;
    };
    // A comma marks the decimals and a point the thousands. "2500,456" is rounded to the item's
    // two places before it is stored, giving 2500.46 and not 2500.456. Empty text makes the value
    // null: it reads as 0.0 but shows nothing.
    for (const Case& c : {Case{"2500,456", 2500.46, "2.500,46"}, Case{"1.234,5", 1234.5, "1.234,50"},
                          Case{"-7", -7.0, "-7,00"}, Case{"", 0.0, ""}}) {
        SCOPED_TRACE(c.typed);
        number->StartEdit();
        auto* line = qobject_cast<QLineEdit*>(editor());
        ASSERT_TRUE(line);
        // The field is emptied explicitly. In the last case nothing is typed, so there would be no
        // key to replace the selected text.
        line->selectAll();
        line->del();
        type(QString::fromUtf8(c.typed));
        key(Qt::Key_Return);
        EXPECT_FALSE(editor());
        EXPECT_DOUBLE_EQ(number->GetDouble(), c.stored);
        EXPECT_EQ(shownValue(number), QString::fromUtf8(c.shown));
        EXPECT_EQ(number->IsNull(), QString::fromUtf8(c.typed).isEmpty());
    }
    EXPECT_TRUE(number->IsModified());
    // One change for each of the four typed cases; the untouched Enter at the start added none.
    EXPECT_EQ(changed.count(), 4);

    // Text that is no number keeps the editor open on Enter; Esc leaves the value alone.
    number->SetDouble(10);
    number->StartEdit();
    // The selection makes the typed text replace the shown "10,00". Two decimal commas, as in
    // "1,2,3", can't be read as a number, so Enter is refused.
    qobject_cast<QLineEdit*>(editor())->selectAll();
    type(QStringLiteral("1,2,3"));
    key(Qt::Key_Return);
    ASSERT_TRUE(editor());
    key(Qt::Key_Escape);
    EXPECT_FALSE(editor());
    EXPECT_EQ(number->GetDouble(), 10.0);

    // Whole numbers: a fraction set by code survives; a typed one is rounded as shown.
    auto* count = static_cast<kit::PropertyGridItemNumber*>(
        cat->AddChildItem(new kit::PropertyGridItemNumber(QStringLiteral("Vagas"), 2.5, 0)));
    // Zero decimals round 2.5 up to "3" in the cell while GetDouble still gives 2.5. An Enter
    // without typing must not turn the one into the other.
    EXPECT_EQ(shownValue(count), QStringLiteral("3"));
    EXPECT_EQ(count->GetDouble(), 2.5);
    count->StartEdit();
    key(Qt::Key_Return);
    EXPECT_EQ(count->GetDouble(), 2.5);
}

// A choice item holds its data even if no entry in the list carries it. The test follows one such
// value, 42, from unknown to known, then through a pick by the user and a reset.
TEST_F(KitPropertyGridValues, ChoiceKeepsAnUnknownStoredValueAndShowsNoSelection)
{
    auto* cat = grid->AddCategory(QStringLiteral("Evento"));
    auto* origem = cat->AddChildItem(new PropertyGridItem(QStringLiteral("Origem Inf.")));
    origem->SetFlags(PropertyGridItem::HasComboButton);
    cat->Expand();
    // The entries have data -1, 3 and 7 at indexes 0, 1 and 2. None carries 42, so setting it
    // below leaves the index at -1 and the text empty while the data stays.
    origem->AddConstraint(QString(), -1);
    origem->AddConstraint(QStringLiteral("Anúncio"), 3);
    origem->AddConstraint(QStringLiteral("Corretor"), 7);

    origem->SetCurrentData(42);
    EXPECT_EQ(origem->GetCurrentIndex(), -1);
    EXPECT_EQ(origem->GetCurrentData(), 42);
    EXPECT_EQ(shownValue(origem), QString());

    // Opening the list and leaving without a pick writes nothing over it.
    origem->StartEdit();
    auto* combo = qobject_cast<QComboBox*>(editor());
    ASSERT_TRUE(combo);
    // The list opens with nothing selected. If it fell back to its first entry, Enter would store
    // -1 over the 42.
    EXPECT_EQ(combo->currentIndex(), -1);
    key(Qt::Key_Return);
    EXPECT_EQ(origem->GetCurrentData(), 42);
    EXPECT_FALSE(origem->IsModified());

    // Once a choice carries the value, it shows.
    origem->AddConstraint(QStringLiteral("Internet"), 42);
    // The new entry comes fourth, at index 3. It is matched to the held 42 as it is added, without
    // the value being set again.
    EXPECT_EQ(origem->GetCurrentIndex(), 3);
    EXPECT_EQ(shownValue(origem), QStringLiteral("Internet"));

    // The user's pick replaces it: data and text follow the entry.
    QSignalSpy changed(grid, &PropertyGrid::valueChanged);
    // The list opens on index 3; Up moves to index 2, "Corretor", whose data is 7.
    origem->StartEdit();
    key(Qt::Key_Up);
    key(Qt::Key_Return);
    EXPECT_EQ(origem->GetCurrentIndex(), 2);
    EXPECT_EQ(origem->GetCurrentData(), 7);
    EXPECT_EQ(origem->GetValue(), QStringLiteral("Corretor"));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(origem->IsModified());
    // The reset goes back to 42, the value set by code, and not to the state before it was set.
    origem->ResetValue();
    EXPECT_EQ(origem->GetCurrentData(), 42);

    // A choice that can also be typed: a text of its own names no choice.
    auto* campo = cat->AddChildItem(new PropertyGridItem(QStringLiteral("Campo")));
    // Together the two flags give a combo box that can be typed into.
    campo->SetFlags(PropertyGridItem::HasEdit | PropertyGridItem::HasComboButton);
    campo->AddConstraint(QStringLiteral("Bairro"), 13);
    campo->StartEdit();
    auto* editable = qobject_cast<QComboBox*>(editor());
    ASSERT_TRUE(editable && editable->isEditable());
    type(QStringLiteral("Quadra"));
    key(Qt::Key_Return);
    EXPECT_EQ(campo->GetValue(), QStringLiteral("Quadra"));
    EXPECT_EQ(campo->GetCurrentIndex(), -1);
    // Setting a text that equals an entry's caption selects that entry, so its data 13 comes with
    // it. "Quadra" matched none and left the index at -1.
    campo->SetValue(QStringLiteral("Bairro"));
    EXPECT_EQ(campo->GetCurrentData(), 13);

    // Emptied choices keep no index; a value set by index -1 is empty.
    origem->RemoveAllConstraints();
    EXPECT_EQ(origem->GetCurrentIndex(), -1);
    // Unlike SetCurrentData(42) above, which keeps a value that no entry has, index -1 clears both
    // text and data; the data is then nullopt and not some number.
    origem->SetCurrentIndex(-1);
    EXPECT_EQ(origem->GetValue(), QString());
    EXPECT_EQ(origem->GetCurrentData(), std::nullopt);
}

// The stored password must not leak through the cell, the tooltip or the editor. As the editor
// can't show it, leaving the editor empty has to mean "keep it" and not "clear it".
TEST_F(KitPropertyGridValues, PasswordNeverShowsTheStoredValue)
{
    auto* cat = grid->AddCategory(QStringLiteral("Modelo"));
    auto* senha = cat->AddChildItem(new kit::PropertyGridItemPassword(QStringLiteral("Senha"), QStringLiteral("abc")));
    auto* longa =
        cat->AddChildItem(new kit::PropertyGridItemPassword(QStringLiteral("Outra"), QStringLiteral("muito-mais-longa")));
    cat->Expand();
    // One mask for every value: neither the text nor its length can be read off the row.
    EXPECT_EQ(shownValue(senha), shownValue(longa));
    EXPECT_FALSE(shownValue(senha).contains(QStringLiteral("abc")));
    // The tooltip is checked as well, since it is a second way for a row to give its value away.
    for (PropertyGridItem* item : {senha, longa})
        EXPECT_FALSE(grid->indexOf(item, 1).data(Qt::ToolTipRole).toString().contains(QStringLiteral("abc")));

    QSignalSpy committed(grid, &PropertyGrid::editCommitted);
    senha->StartEdit();
    auto* line = qobject_cast<QLineEdit*>(editor());
    ASSERT_TRUE(line);
    // An editor filled with the stored text would reveal its length through the number of echo
    // characters.
    EXPECT_EQ(line->text(), QString());
    EXPECT_EQ(line->echoMode(), QLineEdit::Password);
    key(Qt::Key_Return); // left empty: the stored value stays, the entry still counts as made
    EXPECT_EQ(senha->GetValue(), QStringLiteral("abc"));
    EXPECT_EQ(committed.count(), 1);

    // A typed text replaces the stored one whole, and the cell still shows the mask.
    senha->StartEdit();
    type(QStringLiteral("segredo"));
    key(Qt::Key_Return);
    EXPECT_EQ(senha->GetValue(), QStringLiteral("segredo"));
    EXPECT_FALSE(shownValue(senha).contains(QStringLiteral("segredo")));
}

// Date items show a date but hold a date with a time, and may hold none. The test covers typing,
// deleting, abandoning and the calendar, and checks that none of them invents a date or loses the
// time.
TEST_F(KitPropertyGridValues, DateShowsItsFormatKeepsTheTimeAndCanHaveNoDate)
{
    auto* cat = grid->AddCategory(QStringLiteral("Datas do Evento"));
    auto* de = static_cast<kit::PropertyGridItemDate*>(cat->AddChildItem(
        new kit::PropertyGridItemDate(QStringLiteral("Data de:"), QDateTime(QDate(2021, 4, 3), QTime(14, 30)))));
    auto* vazia = static_cast<kit::PropertyGridItemDate*>(
        cat->AddChildItem(new kit::PropertyGridItemDate(QStringLiteral("Data até:"), QDateTime())));
    cat->Expand();
    de->SetDateFormat(QStringLiteral("%d/%m/%Y"));
    EXPECT_EQ(shownValue(de), QStringLiteral("03/04/2021"));
    EXPECT_EQ(shownValue(vazia), QString());
    EXPECT_TRUE(vazia->IsNull());

    de->StartEdit();
    auto* edit = qobject_cast<kit::DateEdit*>(editor());
    ASSERT_TRUE(edit);
    // Only digits are typed; the field places them in the order of its format, so 10, 05 and 2021
    // become day, month and year. The edit replaces the date alone, and the 14:30 set by code
    // stays.
    type(QStringLiteral("10052021"));
    key(Qt::Key_Return);
    EXPECT_EQ(de->GetDateTime(), QDateTime(QDate(2021, 5, 10), QTime(14, 30)));

    // Delete over the whole date leaves no date; typing starts a date from blank places.
    de->StartEdit();
    // Ctrl+A selects all the parts of the date, so that Delete empties the whole field and not
    // just one part.
    QTest::keyClick(editor(), Qt::Key_A, Qt::ControlModifier);
    key(Qt::Key_Delete);
    edit = qobject_cast<kit::DateEdit*>(editor());
    EXPECT_TRUE(edit->text().isEmpty());
    // The field shows its "no date" words as a placeholder, so text() stays empty and the words
    // can't be taken for a date.
    EXPECT_EQ(edit->placeholderText(), QStringLiteral("Sem data"));
    key(Qt::Key_Return);
    EXPECT_TRUE(de->IsNull());
    EXPECT_EQ(shownValue(de), QString());

    vazia->StartEdit();
    // The first digit fills the first place and the others show as underscores. Escape then drops
    // this unfinished date and the item stays null.
    type(QStringLiteral("1"));
    EXPECT_EQ(qobject_cast<kit::DateEdit*>(editor())->text(), QStringLiteral("1_/__/____"));
    key(Qt::Key_Escape);
    EXPECT_TRUE(vazia->IsNull());

    // The calendar of an empty date opens on the current month, in Portuguese, and opening it
    // chooses nothing; a set date opens on its own month.
    auto abrirCalendario = [this](kit::PropertyGridItemDate* item) {
        item->StartEdit();
        auto* edit = qobject_cast<kit::DateEdit*>(editor());
        // The field's tool button is what opens the calendar.
        QTest::mouseClick(edit->findChild<QToolButton*>(), Qt::LeftButton);
        QCalendarWidget* calendario = edit->calendarWidget();
        EXPECT_TRUE(calendario->isVisible());
        // Month and year are packed into one point, x for the month and y for the year, so that a
        // single comparison covers both.
        const QPoint pagina(calendario->monthShown(), calendario->yearShown());
        EXPECT_EQ(calendario->locale().language(), QLocale::Portuguese);
        // Closes the calendar's popup but not the editor, which is why each caller goes on to end
        // the edit with Escape.
        calendario->window()->close();
        return pagina;
    };
    const QDate hoje = QDate::currentDate();
    EXPECT_EQ(abrirCalendario(vazia), QPoint(hoje.month(), hoje.year()));
    // The editor itself is asked while still open: showing the current month must not have put a
    // date into it.
    EXPECT_TRUE(qobject_cast<kit::DateEdit*>(editor())->IsNull());
    key(Qt::Key_Escape);
    EXPECT_TRUE(vazia->IsNull());
    // The item was emptied earlier in the test, so it needs a date again before its calendar can
    // open on that month.
    de->SetDate(QDate(2021, 5, 10));
    EXPECT_EQ(abrirCalendario(de), QPoint(5, 2021));
    key(Qt::Key_Escape);
}

// The grid's date items take their dates through the kit's date field: every date of the table,
// typed in every style into the item's editor and ended with Enter, is the item's date or is
// refused with its message (an impossible date is never turned into another one).
TEST_F(KitPropertyGridValues, EveryWholeDateTypedIntoADateItemIsKeptOrRefused)
{
    // Takes the message boxes in the user's place and records them. A refused date brings up a
    // box, which would otherwise wait for an answer that no one gives.
    fw::MessageBoxResponder boxes;
    auto* cat = grid->AddCategory(QStringLiteral("Datas do Evento"));
    auto* de = static_cast<kit::PropertyGridItemDate*>(cat->AddChildItem(new kit::PropertyGridItemDate(QStringLiteral("Data de:"))));
    de->SetDateFormat(QStringLiteral("%d/%m/%Y"));
    cat->Expand();
    // Describes this editor to the shared typing routine: a name for messages, a function that
    // puts in a held date and opens the editor, one that ends the entry, and one that reads the
    // item back. The routine needs no knowledge of the grid.
    const datetyping::Target item{"date item of the grid",
                                  [this, de](const QDateTime& held) {
                                      de->SetDateTime(held);
                                      // Message boxes during the run can leave no window active,
                                      // and an editor opened then would not get the focus.
                                      if (!QApplication::activeWindow())
                                          QApplication::setActiveWindow(window.get());
                                      de->StartEdit();
                                      return qobject_cast<kit::DateEdit*>(editor());
                                  },
                                  [](kit::DateEdit* e) { QTest::keyClick(e, Qt::Key_Return); },
                                  [de] { return de->GetDateTime(); }};
    datetyping::Counts counts;
    datetyping::typeEveryDate(item, boxes, counts);
    // Makes sure that the routine really counted this editor, so that a run which typed nothing
    // can't pass.
    EXPECT_EQ(counts.controls, 1);

    // Escape takes nothing, not even a refusal.
    boxes.clear();
    // A known good date and an emptied record of boxes, so that the checks below speak of the
    // Escape alone.
    de->SetDate(QDate(2024, 2, 10));
    de->StartEdit();
    // 31 February can't exist. Enter would have to refuse it with a message, but Escape never gets
    // as far as judging it.
    type(QStringLiteral("31022024"));
    key(Qt::Key_Escape);
    EXPECT_EQ(de->GetDate(), QDate(2024, 2, 10));
    EXPECT_TRUE(boxes.calls().empty());
}

// A yes/no item changes in place, without an editor: Space and a click on the value flip it, and
// each flip counts as one change. The read-only item takes the same key and StartEdit without any
// effect.
TEST_F(KitPropertyGridValues, YesNoTogglesWithSpaceAndClickUnlessReadOnly)
{
    auto* cat = grid->AddCategory(QStringLiteral("Seleção dos dados"));
    auto* primeira =
        static_cast<kit::PropertyGridItemBool*>(cat->AddChildItem(new kit::PropertyGridItemBool(QStringLiteral("Primeira linha"), true)));
    auto* fixa =
        static_cast<kit::PropertyGridItemBool*>(cat->AddChildItem(new kit::PropertyGridItemBool(QStringLiteral("Fixa"), false)));
    fixa->SetReadOnly();
    cat->Expand();
    EXPECT_EQ(shownValue(primeira), QStringLiteral("Sim"));
    QSignalSpy changed(grid, &PropertyGrid::valueChanged);

    primeira->Select();
    key(Qt::Key_Space);
    EXPECT_FALSE(primeira->GetBool());
    EXPECT_EQ(shownValue(primeira), QStringLiteral("Não"));
    EXPECT_EQ(changed.count(), 1);

    // The item's index is its row below the first category, and column 1 is the value. The click
    // lands inside that cell, 10 pixels from its left edge.
    const QRect cell = tree->visualRect(tree->model()->index(primeira->GetIndex(), 1, tree->model()->index(0, 0)));
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, QPoint(cell.left() + 10, cell.center().y()));
    settle();
    EXPECT_TRUE(primeira->GetBool());
    EXPECT_EQ(changed.count(), 2);

    fixa->Select();
    key(Qt::Key_Space);
    EXPECT_FALSE(fixa->GetBool());
    fixa->StartEdit();
    EXPECT_FALSE(editor());
    // Still the two flips of the other item; the attempts on the read-only one were not reported.
    EXPECT_EQ(changed.count(), 2);
}

// Covers the two editors that limit what can be entered: a list with several ticks, which stays
// open while they are set, and a spin box with a range.
TEST_F(KitPropertyGridValues, CheckListAndSpin)
{
    auto* cat = grid->AddCategory(QStringLiteral("Opções"));
    auto* fit = static_cast<kit::PropertyGridItemCheckList*>(
        cat->AddChildItem(new kit::PropertyGridItemCheckList(QStringLiteral("Transformações"))));
    // Gives the entries the data 1, 2 and 3, one more than their indexes, so that a mix-up of
    // index and data would show in the result.
    int data = 1;
    for (const char* t : {"1/x", "Ln(x)", "x²"})
        fit->AddConstraint(QString::fromUtf8(t), data++);
    fit->SetCheck(0, true);
    auto* coluna = static_cast<kit::PropertyGridItemNumber*>(
        cat->AddChildItem(new kit::PropertyGridItemNumber(QStringLiteral("Coluna inicial"), 3, 0)));
    // The range makes the number item open a QSpinBox in place of a plain line edit, with 1 and 7
    // as its limits.
    coluna->AddSpinButton(1, 7);
    cat->Expand();
    EXPECT_EQ(shownValue(fit), QStringLiteral("1/x"));

    fit->StartEdit();
    auto* list = qobject_cast<QComboBox*>(editor());
    ASSERT_TRUE(list);
    list->showPopup();
    QAbstractItemView* view = list->view();
    // Moves to the third entry of the open list by code; the Space that follows is what ticks it.
    view->setCurrentIndex(list->model()->index(2, 0));
    QTest::keyClick(view, Qt::Key_Space); // toggles without closing
    EXPECT_TRUE(view->isVisible());
    QTest::keyClick(view, Qt::Key_Return);
    settle();
    EXPECT_FALSE(editor());
    // Index 0 was ticked by code and index 2 by the key, so their data are 1 and 3. The cell joins
    // the captions of the ticked entries in list order.
    EXPECT_EQ(fit->GetCheckedData(), (std::vector<qint64>{1, 3}));
    EXPECT_EQ(shownValue(fit), QString::fromUtf8("1/x, x²"));
    EXPECT_TRUE(fit->IsModified());

    coluna->StartEdit();
    auto* spin = qobject_cast<QSpinBox*>(editor());
    ASSERT_TRUE(spin);
    EXPECT_EQ(spin->minimum(), 1);
    EXPECT_EQ(spin->maximum(), 7);
    // One step up from the stored 3 gives 4, which Enter stores.
    key(Qt::Key_Up);
    key(Qt::Key_Return);
    EXPECT_EQ(coluna->GetNumber(), 4);
}

// A number item with a spin button takes whole numbers typed in every style within its range,
// and refuses any other with a message naming the item and its limits (typing 500 into a range
// of 1 to 31 never leaves 5), ended with Enter or with Tab to the next control.
TEST_F(KitPropertyGridValues, EveryWholeNumberTypedIntoASpinItemIsTakenOrRefusedByName)
{
    fw::MessageBoxResponder boxes;
    auto* cat = grid->AddCategory(QStringLiteral("Seleção dos dados"));
    auto* linha = static_cast<kit::PropertyGridItemNumber*>(
        cat->AddChildItem(new kit::PropertyGridItemNumber(QStringLiteral("Linha final"), 31, 0)));
    linha->AddSpinButton(1, 31);
    cat->Expand();
    // Two full runs, because Enter and Tab leave the editor in different ways and both must store
    // or refuse the number.
    for (const bool byEnter : {true, false}) {
        const spintyping::Target item{std::string("spin item, ") + (byEnter ? "Enter" : "Tab"), QStringLiteral("Linha final"),
                                      [this, linha](int held) {
                                          // Puts a known value back before each entry, so that a
                                          // refused number can be told from one that was taken.
                                          linha->SetNumber(held);
                                          if (!QApplication::activeWindow())
                                              QApplication::setActiveWindow(window.get());
                                          linha->StartEdit();
                                          return qobject_cast<QSpinBox*>(editor());
                                      },
                                      [byEnter](QSpinBox* s) { QTest::keyClick(s, byEnter ? Qt::Key_Return : Qt::Key_Tab); },
                                      [linha] { return int(linha->GetNumber()); }};
        spintyping::typeEveryValue(item, boxes);
    }
}

// The list may open under the pointer: the release of the click that opened it lands on an
// entry and must change nothing; a click inside the open list does.
TEST_F(KitPropertyGridValues, TheClickThatOpensAListNeverChangesIt)
{
    // Repeats one sequence of mouse events on a check list and on a single choice: press on the
    // button, release over the list, then a real click in it. The two react differently to that
    // last click, so each case brings its own way of reading the value.
    auto* cat = grid->AddCategory(QStringLiteral("Opções"));
    auto* fit = static_cast<kit::PropertyGridItemCheckList*>(
        cat->AddChildItem(new kit::PropertyGridItemCheckList(QStringLiteral("Transformações"))));
    for (const char* t : {"1/x", "Ln(x)", "x²"})
        fit->AddConstraint(QString::fromUtf8(t));
    auto* tipo = cat->AddChildItem(new PropertyGridItem(QStringLiteral("Tipo")));
    tipo->SetFlags(PropertyGridItem::HasComboButton);
    for (const char* t : {"Todas as regressões", "Simplificado", "Outro"})
        tipo->AddConstraint(QString::fromUtf8(t));
    tipo->SetCurrentIndex(1);
    cat->Expand();
    settle();
    // Past the double-click interval, so no timing of the toolkit hides a wrong pick.
    QApplication::setDoubleClickInterval(1);

    // The value is read through a function, because it has to be taken before the clicks, after
    // the stray release and at the end.
    struct Case {
        PropertyGridItem* item;
        std::function<QString()> value;
        QString afterClickOnThird;
    };
    // The check list is read by its shown text and the choice by its index as a string, so both
    // compare as QString. An "x²" standing alone also proves that the release over "1/x" ticked
    // nothing.
    const Case cases[] = {
        {fit, [&] { return shownValue(fit); }, QString::fromUtf8("x²")},
        {tipo, [&] { return QString::number(tipo->GetCurrentIndex()); }, QStringLiteral("2")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item->GetCaption().toStdString());
        const QString before = c.value();
        const QRect cell = tree->visualRect(grid->indexOf(c.item, 1));
        // The button is taken as a square at the right end of the cell, so half the cell's height
        // in from the edge is its centre.
        const QPoint button(cell.right() - cell.height() / 2, cell.center().y());
        // A press without its release: the list has to open on the press for the release to land
        // on it.
        QTest::mousePress(tree->viewport(), Qt::LeftButton, {}, button);
        settle();
        auto* list = qobject_cast<QComboBox*>(editor());
        ASSERT_TRUE(list);
        ASSERT_TRUE(list->view()->isVisible());
        // Five milliseconds outlast the double-click interval of one, so the release is not
        // ignored merely for coming soon after the press.
        QTest::qWait(5);
        // The opening click is released over the first entry of the list.
        QWidget* viewport = list->view()->viewport();
        const QPoint first = list->view()->visualRect(list->model()->index(0, 0)).center();
        // Goes straight to the list, as it would when the popup lies under the pointer. The list
        // must stay open and the value unchanged.
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, first);
        settle();
        EXPECT_TRUE(list->view()->isVisible());
        EXPECT_EQ(c.value(), before);

        // A click in the open list picks (or ticks) its entry.
        const QPoint third = list->view()->visualRect(list->model()->index(2, 0)).center();
        QTest::mouseClick(viewport, Qt::LeftButton, {}, third);
        settle();
        // Picking from the single choice ends its edit, while a tick leaves the check list open,
        // so that one still needs Enter to store its ticks.
        if (editor())
            key(Qt::Key_Return);
        EXPECT_EQ(c.value(), c.afterClickOnThird);
    }
}

// ---------------------------------------------------------------------------------------------
// Keyboard alone: move, edit, cancel, go on with Tab, leave the grid.

using KitPropertyGridKeyboard = PropertyGridFixture;

// A single walk through the grid without the mouse. The order matters: each part starts from the
// row, the focus and the open categories that the part before it left behind.
TEST_F(KitPropertyGridKeyboard, MoveEditCancelAndTabThroughTheValues)
{
    auto* modelo = grid->AddCategory(QStringLiteral("Propriedades do Modelo"));
    auto* autor = modelo->AddChildItem(new PropertyGridItem(QStringLiteral("Autor")));
    auto* alias = modelo->AddChildItem(new PropertyGridItem(QStringLiteral("Área"), QStringLiteral("x1")));
    alias->SetReadOnly();
    auto* nome = modelo->AddChildItem(new PropertyGridItem(QStringLiteral("Nome ref. modelo")));
    auto* outra = grid->AddCategory(QStringLiteral("Outros"));
    auto* info = outra->AddChildItem(new PropertyGridItem(QStringLiteral("Inf. Complementares")));
    modelo->Expand();
    QSignalSpy committed(grid, &PropertyGrid::editCommitted);

    // Enter on a category opens and closes it.
    tree->setCurrentIndex(row(1));
    key(Qt::Key_Return);
    EXPECT_TRUE(outra->IsExpanded());
    key(Qt::Key_Left);
    EXPECT_FALSE(outra->IsExpanded());
    key(Qt::Key_Right);
    // Leaves this category open, so the row of its item is on view when Tab gets there later.
    EXPECT_TRUE(outra->IsExpanded());

    tree->setCurrentIndex(row(0));
    key(Qt::Key_Down);
    EXPECT_EQ(grid->GetSelectedItem(), autor);
    key(Qt::Key_F2);
    ASSERT_TRUE(editor());
    type(QStringLiteral("Maria"));
    key(Qt::Key_Escape);
    EXPECT_FALSE(editor());
    EXPECT_EQ(autor->GetValue(), QString());
    EXPECT_EQ(committed.count(), 0);
    // The focus has to come back to the tree after Escape, otherwise the "J" typed next would not
    // reach the grid.
    EXPECT_EQ(QApplication::focusWidget(), tree);

    // Typing over a value starts its edit; Tab stores it and edits the next value, skipping
    // read-only values and categories.
    type(QStringLiteral("J"));
    ASSERT_TRUE(editor());
    // The "J" opened the editor, and these characters go into it. The stored "João" shows that the
    // opening key is neither lost nor overwritten by the second one.
    type(QStringLiteral("oão"));
    key(Qt::Key_Tab);
    EXPECT_EQ(autor->GetValue(), QStringLiteral("João"));
    // The read-only item between the two was passed over.
    EXPECT_EQ(grid->GetSelectedItem(), nome);
    ASSERT_TRUE(editor());
    type(QStringLiteral("Modelo 1"));
    key(Qt::Key_Tab);
    EXPECT_EQ(nome->GetValue(), QStringLiteral("Modelo 1"));
    // The category row between the two items was passed over, so Tab crosses from one category
    // into the next.
    EXPECT_EQ(grid->GetSelectedItem(), info);
    key(Qt::Key_Backtab);
    EXPECT_EQ(grid->GetSelectedItem(), nome);
    key(Qt::Key_Tab);
    type(QStringLiteral("fim"));
    // Past the last value the focus moves on to the next control of the window.
    key(Qt::Key_Tab);
    EXPECT_EQ(info->GetValue(), QStringLiteral("fim"));
    EXPECT_EQ(QApplication::focusWidget(), after);
    // Five accepted entries: Tab out of autor, Tab out of nome, Backtab out of info, Tab out of
    // nome again, Tab out of info. The two that changed nothing count too; the one cancelled with
    // Escape doesn't.
    EXPECT_EQ(committed.count(), 5);
    EXPECT_EQ(alias->GetValue(), QStringLiteral("x1"));
}

// F4 means "press the button of this row", whatever the button is: it opens the list of a choice,
// and for an expand button it sends a signal with the item and the button's id.
TEST_F(KitPropertyGridKeyboard, F4OpensTheListOrPressesTheExpandButton)
{
    auto* endereco = grid->AddCategory(QStringLiteral("Endereço"));
    auto* uf = endereco->AddChildItem(new PropertyGridItem(QStringLiteral("UF")));
    uf->SetFlags(PropertyGridItem::HasComboButton);
    uf->AddConstraint(QStringLiteral(" "), -1);
    uf->AddConstraint(QStringLiteral("RJ"), 19);
    auto* bairro = endereco->AddChildItem(new PropertyGridItem(QStringLiteral("Bairro")));
    bairro->SetFlags(PropertyGridItem::HasEdit | PropertyGridItem::HasExpandButton);
    endereco->Expand();
    QSignalSpy buttons(grid, &PropertyGrid::inplaceButtonClicked);

    uf->Select();
    key(Qt::Key_F4);
    auto* combo = qobject_cast<QComboBox*>(editor());
    ASSERT_TRUE(combo);
    EXPECT_TRUE(combo->view()->isVisible());
    // The open list is a popup of its own, so its keys are sent to its view and not through key().
    QTest::keyClick(combo->view(), Qt::Key_Down);
    QTest::keyClick(combo->view(), Qt::Key_Return); // a pick from the open list ends the edit
    settle();
    EXPECT_FALSE(editor());
    EXPECT_EQ(uf->GetCurrentData(), 19);

    bairro->Select();
    key(Qt::Key_F4);
    ASSERT_EQ(buttons.count(), 1);
    EXPECT_EQ(buttons.at(0).at(0).value<PropertyGridItem*>(), bairro);
    EXPECT_EQ(buttons.at(0).at(1).toInt(), PropertyGridItem::ExpandButtonId);

    // While its text is edited, F4 stores the text first, then presses the button.
    key(Qt::Key_F2);
    type(QStringLiteral("Centro"));
    // The text must be stored before the signal goes out, so that a listener which opens a larger
    // editor finds "Centro" and not the old value.
    key(Qt::Key_F4);
    EXPECT_EQ(bairro->GetValue(), QStringLiteral("Centro"));
    EXPECT_EQ(buttons.count(), 2);

    // A click on the button does the same.
    const QModelIndex cell = tree->model()->index(1, 1, tree->model()->index(0, 0));
    const QRect r = tree->visualRect(cell);
    // The second row of the first category is the item with the expand button; the point is the
    // centre of the square at the right end of its cell.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, QPoint(r.right() - r.height() / 2, r.center().y()));
    settle();
    EXPECT_EQ(buttons.count(), 3);
}

// In a dialog, Enter and Esc belong to the grid while it edits, and to the dialog otherwise.
TEST_F(KitPropertyGridKeyboard, EnterAndEscInsideADialog)
{
    // Uses a grid of its own inside the dialog. The fixture's grid is in another window, so
    // editor(), which looks into that one, is of no use here and the results are read from the
    // item.
    fw::Dialog dialog(6144);
    auto* layout = new QVBoxLayout(&dialog);
    auto* inDialog = new PropertyGrid(&dialog);
    layout->addWidget(inDialog);
    auto* ok = new QPushButton(QStringLiteral("OK"), &dialog);
    fw::Dialog::setControlId(ok, fw::IDOK);
    // The default button is what Enter would press in a dialog. It makes the test strict: an Enter
    // that slips past the grid would close the dialog.
    ok->setDefault(true);
    layout->addWidget(ok);
    auto* cat = inDialog->AddCategory(QStringLiteral("Variávies do modelo"));
    auto* col = cat->AddChildItem(new PropertyGridItem(QStringLiteral("Col 1"), QStringLiteral("Numérica")));
    col->SetFlags(PropertyGridItem::HasComboButton);
    col->AddConstraint(QStringLiteral("Numérica"));
    col->AddConstraint(QStringLiteral("Texto"));
    cat->Expand();
    // DoModal doesn't return until the dialog ends, so the keys have to be sent from inside it.
    // The hook must therefore exist before the call.
    fw::ModalDialogHook hook([&](QDialog* d) {
        QApplication::setActiveWindow(d);
        col->Select();
        inDialog->setFocus();
        settle();
        key(Qt::Key_Return); // edits, the dialog stays
        EXPECT_TRUE(dialog.isVisible());
        // Moves the open choice to "Texto", so that Escape has something to drop and the check on
        // "Numérica" means something.
        key(Qt::Key_Down);
        key(Qt::Key_Escape); // the edit goes, the dialog stays
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(col->GetValue(), QStringLiteral("Numérica"));
        key(Qt::Key_Escape); // now the dialog's Cancel
        // Keeps the test from hanging if Escape didn't close the dialog. The 99 differs from
        // IDCANCEL, so the check after the loop then fails.
        if (dialog.isVisible())
            dialog.EndDialog(99);
    });
    EXPECT_EQ(dialog.DoModal(), fw::IDCANCEL);
}

// ---------------------------------------------------------------------------------------------
// Notifications come after the edit has ended, from the user only, and survive listeners that
// change the grid.

namespace {

// Writes down the calls an item receives, in order, with the value held at that moment, so a test
// can see both the sequence and that the new value was already stored. The button handler shows
// the two options of a derived item: keep the press to itself or pass it to the base class.
class RecordingItem : public PropertyGridItem {
public:
    using PropertyGridItem::PropertyGridItem;
    std::vector<std::string> log;
    // While false, a button press goes on to the base class, which keeps the ordinary behaviour.
    // When true, the press ends in the log.
    bool ownButton = false;

protected:
    void OnValueChanged() override { log.push_back("changed:" + GetValue().toStdString()); }
    void OnCommit() override { log.push_back("commit:" + GetValue().toStdString()); }
    void OnInplaceButton(int id) override
    {
        if (ownButton)
            log.push_back("button:" + std::to_string(id));
        else
            PropertyGridItem::OnInplaceButton(id);
    }
};

} // namespace

using KitPropertyGridNotifications = PropertyGridFixture;

// Follows one edit from a value set by code to the listeners. The order required is: editor
// closed, value stored, change told, commit told.
TEST_F(KitPropertyGridNotifications, ComeFromTheUserAfterTheEditorHasClosed)
{
    auto* cat = grid->AddCategory(QStringLiteral("Modelo"));
    auto* item = static_cast<RecordingItem*>(cat->AddChildItem(new RecordingItem(QStringLiteral("Senha"))));
    cat->Expand();

    // Values set by code are no change of the user's.
    QSignalSpy changed(grid, &PropertyGrid::valueChanged);
    item->SetValue(QStringLiteral("a"));
    EXPECT_EQ(changed.count(), 0);
    EXPECT_TRUE(item->log.empty());

    // A listener may show a box: the editor is gone by then.
    fw::MessageBoxResponder boxes;
    // Starts as true so that a listener which is never called also fails the check.
    bool editorOpenInListener = true;
    QObject::connect(grid, &PropertyGrid::valueChanged, grid, [&](PropertyGridItem*) {
        // Reads the editor from inside the signal, the moment at which a message box would take
        // the focus away from one still open.
        editorOpenInListener = editor() != nullptr;
        fw::MessageBox(QStringLiteral("A senha não é valida! Tente novamente."));
    });
    item->StartEdit();
    qobject_cast<QLineEdit*>(editor())->selectAll();
    type(QStringLiteral("b"));
    key(Qt::Key_Return);
    EXPECT_FALSE(editorOpenInListener);
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(item->log, (std::vector<std::string>{"changed:b", "commit:b"}));
    EXPECT_TRUE(item->IsModified());
    // Goes back to "a": a value set by code is the one a reset returns to, and the user's "b" was
    // a change on top of it.
    item->ResetValue();
    EXPECT_EQ(item->GetValue(), QStringLiteral("a"));
    EXPECT_FALSE(item->IsModified());

    // An item that handles its own button keeps it from the grid's listeners.
    item->SetFlags(PropertyGridItem::HasEdit | PropertyGridItem::HasExpandButton);
    item->ownButton = true;
    QSignalSpy buttons(grid, &PropertyGrid::inplaceButtonClicked);
    item->Select();
    key(Qt::Key_F4);
    EXPECT_EQ(buttons.count(), 0);
    // The id in the log is the one that the grid passes for the expand button. The signal count of
    // 0 above shows that the press stopped at the item.
    EXPECT_EQ(item->log.back(), "button:100");
}

// One value decides the choices of the next. Tab has to store the first, let the listeners run and
// open the next editor after that, in this order.
TEST_F(KitPropertyGridNotifications, ListenerRefillsTheNextValueBeforeTabEditsIt)
{
    auto* endereco = grid->AddCategory(QStringLiteral("Endereço"));
    auto* uf = endereco->AddChildItem(new PropertyGridItem(QStringLiteral("UF")));
    uf->SetFlags(PropertyGridItem::HasComboButton);
    uf->AddConstraint(QStringLiteral(" "), -1);
    uf->AddConstraint(QStringLiteral("RJ"), 19);
    auto* municipio = endereco->AddChildItem(new PropertyGridItem(QStringLiteral("Município")));
    municipio->SetFlags(PropertyGridItem::HasComboButton);
    endereco->Expand();
    QObject::connect(grid, &PropertyGrid::valueChanged, grid, [&](PropertyGridItem* item) {
        if (item != uf)
            return;
        // The choices and the value are cleared separately, since a choice item can hold a value
        // that none of its entries has. Without the second call an old município could outlive the
        // new UF.
        municipio->RemoveAllConstraints();
        municipio->SetValue(QString());
        municipio->AddConstraint(QStringLiteral(" "), -1);
        municipio->AddConstraint(QStringLiteral("Niterói"), 3303302);
        municipio->AddConstraint(QStringLiteral("Rio de Janeiro"), 3304557);
    });

    uf->StartEdit();
    // The change of choice is needed: a Tab without one would send no valueChanged, and the second
    // list would stay empty.
    key(Qt::Key_Down);
    key(Qt::Key_Tab);
    auto* combo = qobject_cast<QComboBox*>(editor());
    ASSERT_TRUE(combo);
    EXPECT_EQ(grid->GetSelectedItem(), municipio);
    // The three entries come from the listener. An editor opened before it ran would have been
    // built from an empty list.
    EXPECT_EQ(combo->count(), 3);
    EXPECT_EQ(combo->itemText(2), QStringLiteral("Rio de Janeiro"));
}

// The harshest thing a listener can do is to delete the very item whose change is being told. The
// grid has to notice this and must not touch the item again.
TEST_F(KitPropertyGridNotifications, ListenerMayRemoveTheItem)
{
    auto* cat = grid->AddCategory(QStringLiteral("Filtro"));
    auto* criterio = cat->AddChildItem(new PropertyGridItem(QStringLiteral("Critérios")));
    cat->Expand();
    int committed = 0;
    QObject::connect(grid, &PropertyGrid::valueChanged, grid, [&](PropertyGridItem* item) { item->Remove(); });
    QObject::connect(grid, &PropertyGrid::editCommitted, grid, [&](PropertyGridItem*) { ++committed; });
    criterio->StartEdit();
    type(QStringLiteral("> 10"));
    key(Qt::Key_Return);
    EXPECT_EQ(cat->GetChildCount(), 0);
    EXPECT_EQ(committed, 0); // the item was gone before its commit could be told
    // The row has gone from the model too, so items and rows agree after a removal in the middle
    // of a commit.
    EXPECT_EQ(tree->model()->rowCount(row(0)), 0);
}

// ---------------------------------------------------------------------------------------------
// Structure: rows follow the items, in categories or in alphabetical order, under the model
// tester.

using KitPropertyGridStructure = PropertyGridFixture;

// Takes one set of items through both sort orders, and through adding, renaming and removing in
// either. The captions in model order are compared after each step.
TEST_F(KitPropertyGridStructure, CategoriesAlphabeticalOrderAndRemovalKeepTheModelSound)
{
    // Attached while the model is still empty, so the tester watches every insertion, move and
    // removal from the first row on.
    auto tester = quoraltest::attachModelTester(tree->model());
    auto* coef = grid->AddCategory(QStringLiteral("Coef. Regressão"));
    coef->AddChildItem(new PropertyGridItem(QStringLiteral("Determinação")));
    coef->AddChildItem(new PropertyGridItem(QStringLiteral("Correlação")));
    auto* res = grid->AddCategory(QStringLiteral("Resultados"));
    res->AddChildItem(new PropertyGridItem(QStringLiteral("Fisher")));
    auto* dw = res->AddChildItem(new PropertyGridItem(QStringLiteral("Durbin Watson")));
    dw->AddChildItem(new PropertyGridItem(QStringLiteral("d Calculado")));
    // Put in at position 0, ahead of "Fisher", although it was added last; by category the order
    // of the children counts, not that of the alphabet.
    res->InsertChildItem(0, new PropertyGridItem(QStringLiteral("Área")));
    coef->Expand();
    res->Expand();
    dw->Expand();
    EXPECT_EQ(rowCaptions(), (QStringList{"Coef. Regressão", "  Determinação", "  Correlação", "Resultados", "  Área",
                                          "  Fisher", "  Durbin Watson", "  d Calculado"}));

    // Alphabetical: categories give way; accents sort as a Brazilian reader expects; an item's
    // own children stay under it.
    grid->SetPropertySort(PropertyGrid::Alphabetical);
    EXPECT_EQ(rowCaptions(), (QStringList{"Área", "Correlação", "Determinação", "Durbin Watson", "  d Calculado", "Fisher"}));
    // An item added while the grid is sorted goes to its sorted place at once: after
    // "Determinação", at position 3, and before "Durbin Watson".
    res->AddChildItem(new PropertyGridItem(QStringLiteral("Dist. Residuos")));
    EXPECT_EQ(rowCaptions().at(3), QStringLiteral("Dist. Residuos"));
    // Child 0 is still counted in the category's own order, so this renames "Determinação" and not
    // "Correlação", which comes first in the alphabet. The new caption moves the row to the end.
    coef->GetChild(0)->SetCaption(QStringLiteral("Zeta"));
    EXPECT_EQ(rowCaptions().last(), QStringLiteral("Zeta"));

    grid->SetPropertySort(PropertyGrid::Categorized);
    // The sorting didn't touch the categories: "Zeta" stands where "Determinação" was, and the
    // item added meanwhile is the last of its category.
    EXPECT_EQ(rowCaptions(), (QStringList{"Coef. Regressão", "  Zeta", "  Correlação", "Resultados", "  Área", "  Fisher",
                                          "  Durbin Watson", "  d Calculado", "  Dist. Residuos"}));

    // A category emptied and filled again, as a table's fields are laid out anew.
    res->RemoveAllChildItems();
    for (const char* field : {"Id", "UF", "Municipio"})
        res->AddChildItem(new PropertyGridItem(QString::fromUtf8(field)));
    EXPECT_EQ(res->GetChildCount(), 3);
    // The first three captions belong to the other category and are skipped.
    EXPECT_EQ(rowCaptions().mid(3), (QStringList{"Resultados", "  Id", "  UF", "  Municipio"}));
    coef->Remove();
    EXPECT_EQ(grid->GetCategoryCount(), 1);
    grid->ResetContent();
    EXPECT_EQ(tree->model()->rowCount(), 0);
}

// Checks that the open state held by the item and the one shown by the tree agree, whether it is
// changed by selecting an item or for the whole grid.
TEST_F(KitPropertyGridStructure, CategoriesStartClosedAndSelectingAnItemOpensItsParents)
{
    auto* cat = grid->AddCategory(QStringLiteral("Unidade"));
    auto* id = cat->AddChildItem(new PropertyGridItem(QStringLiteral("Id")));
    // The ids are set apart from the row order and the captions, and an item can be found by
    // either id or caption.
    id->SetID(0);
    cat->AddChildItem(new PropertyGridItem(QStringLiteral("Id_Endereco")))->SetID(1);
    EXPECT_FALSE(cat->IsExpanded());
    EXPECT_FALSE(tree->isExpanded(row(0)));
    EXPECT_EQ(grid->FindItemByID(1)->GetCaption(), QStringLiteral("Id_Endereco"));
    EXPECT_EQ(cat->GetChild(1), grid->FindItem(QStringLiteral("Id_Endereco")));
    id->Select();
    EXPECT_TRUE(cat->IsExpanded());
    EXPECT_TRUE(id->IsSelected());
    grid->CollapseAll();
    EXPECT_FALSE(cat->IsExpanded());
    grid->ExpandAll();
    EXPECT_TRUE(tree->isExpanded(row(0)));
}

// Stores belong to the caller, and the grid merely shows one at a time. The test covers both
// directions: a store that dies while the grid shows it, and a grid that lets go of a store still
// in use.
TEST_F(KitPropertyGridStructure, StoresChosenByTheUserAndDeletedByTheirOwner)
{
    auto tester = quoraltest::attachModelTester(tree->model());
    auto residencial = std::make_unique<kit::PropertyStore>(QStringLiteral("Residencial"));
    residencial->AddCategory(QStringLiteral("Variável texto"))->AddChildItem(new PropertyGridItem(QStringLiteral("Bairro")));
    residencial->AddCategory(QStringLiteral("Variável numérica"))->AddChildItem(new PropertyGridItem(QStringLiteral("Área")));
    auto comercial = std::make_unique<kit::PropertyStore>(QStringLiteral("Comercial"));
    comercial->AddCategory(QStringLiteral("Variável texto"));
    grid->AddStore(residencial.get(), 11);
    grid->AddStore(comercial.get(), 12);
    grid->ShowStoreChooser();
    QSignalSpy switched(grid, &PropertyGrid::storeChanged);

    grid->SetStore(residencial.get());
    EXPECT_EQ(tree->model()->rowCount(), 2);
    // A store knows its grid only while it is shown; after the switch below it gives null.
    EXPECT_EQ(residencial->GetGrid(), grid);
    auto* chooser = grid->findChild<QComboBox*>();
    ASSERT_TRUE(chooser);
    EXPECT_EQ(chooser->currentText(), QStringLiteral("Residencial"));
    // Changing a combo box by code doesn't emit activated, which Qt keeps for the user's picks.
    // The signal is sent by hand to stand for such a pick.
    chooser->setCurrentIndex(1);
    emit chooser->activated(1);
    EXPECT_EQ(grid->GetStore(), comercial.get());
    EXPECT_EQ(residencial->GetGrid(), nullptr);
    EXPECT_EQ(tree->model()->rowCount(), 1);
    EXPECT_EQ(grid->GetStoreData(1), 12);
    // One switch by SetStore and one by the chooser.
    EXPECT_EQ(switched.count(), 2);

    // A store deleted while shown gives way to the grid's own (empty) store.
    comercial.reset();
    // Deleting the store takes it off the grid's list as well, so one of the two remains and
    // nothing points to the deleted one.
    EXPECT_EQ(grid->GetStore(), grid->GetOwnStore());
    EXPECT_EQ(grid->GetStoreCount(), 1);
    EXPECT_EQ(tree->model()->rowCount(), 0);
    grid->SetStore(residencial.get());
    grid->RemoveAllStores();
    EXPECT_EQ(chooser->count(), 0);
    EXPECT_EQ(grid->GetStore(), grid->GetOwnStore());
    EXPECT_EQ(residencial->GetCount(), 2); // the caller's store keeps its items
}

// ---------------------------------------------------------------------------------------------
// Tool bar and description pane.

namespace {

// An owner with a single command: triggering it flips a flag, and the update handler reports the
// flag as the button's check mark. The button thus has no state of its own to drift from the flag.
class FrameTarget : public fw::CommandTarget {
public:
    bool exibirDados = false;
    FrameTarget()
    {
        onCommand(32568, [this] { exibirDados = !exibirDados; });
        onUpdate(32568, [this](fw::CmdUI& ui) { ui.SetCheck(exibirDados); });
    }
};

} // namespace

using KitPropertyGridToolBar = PropertyGridFixture;

// Buttons don't set their own state; the update pass asks the handlers and copies the answer. The
// test therefore runs updateCommandUI before each look at a state that should have changed.
TEST_F(KitPropertyGridToolBar, OwnSortButtonsAndOwnerCommandsFollowTheUpdatePass)
{
    grid->ShowToolBar();
    grid->AddCategory(QStringLiteral("Endereço"))->AddChildItem(new PropertyGridItem(QStringLiteral("UF")));
    QAction* categorized = grid->GetToolBarAction(kit::ID_PROPERTYGRID_CATEGORIZED);
    QAction* alphabetical = grid->GetToolBarAction(kit::ID_PROPERTYGRID_ALPHABETICAL);
    ASSERT_TRUE(categorized && alphabetical);
    app->updateCommandUI();
    EXPECT_TRUE(categorized->isChecked());
    alphabetical->trigger();
    EXPECT_EQ(grid->GetPropertySort(), PropertyGrid::Alphabetical);
    app->updateCommandUI();
    EXPECT_FALSE(categorized->isChecked());
    EXPECT_TRUE(alphabetical->isChecked());

    // One string serves two places: the part before the line break becomes the status tip, the
    // part after it the tool tip. It is registered before the tool bar is built from the ids.
    fw::AddString(32568, QStringLiteral("Exibir dados dos imóveis\nExibir dados imoveis"));
    FrameTarget frame;
    grid->SetOwner(&frame);
    // The 0 holds a place of its own in the bar, which is why these five numbers are counted as
    // five actions further down.
    grid->LoadToolBar({kit::ID_PROPERTYGRID_CATEGORIZED, kit::ID_PROPERTYGRID_ALPHABETICAL, 0, 32568, 334});
    QAction* exibir = grid->GetToolBarAction(32568);
    ASSERT_TRUE(exibir);
    EXPECT_EQ(exibir->toolTip(), QStringLiteral("Exibir dados imoveis"));
    EXPECT_EQ(exibir->statusTip(), QStringLiteral("Exibir dados dos imóveis"));
    app->updateCommandUI();
    // The owner's handler for this id is what makes the button enabled; the check mark is off
    // because the flag is still false.
    EXPECT_TRUE(exibir->isEnabled());
    EXPECT_FALSE(exibir->isChecked());
    exibir->trigger();
    EXPECT_TRUE(frame.exibirDados);
    app->updateCommandUI();
    EXPECT_TRUE(exibir->isChecked());
    // A command nobody handles shows disabled.
    EXPECT_FALSE(grid->GetToolBarAction(334)->isEnabled());
    EXPECT_EQ(grid->GetToolBar()->actions().size(), 5);
    // Without an owner nobody handles the command, so the next pass disables the button. It also
    // detaches the frame, a local object that is gone before the grid is.
    grid->SetOwner(nullptr);
    app->updateCommandUI();
    EXPECT_FALSE(exibir->isEnabled());
}

// The pane shows the description of the selected item and keeps up with later changes to it, even
// while it is hidden.
TEST_F(KitPropertyGridToolBar, DescriptionPaneFollowsTheCurrentItem)
{
    auto* cat = grid->AddCategory(QStringLiteral("Seleção dos dados"));
    auto* primeira = cat->AddChildItem(new kit::PropertyGridItemBool(QStringLiteral("Primeira linha"), true));
    primeira->SetDescription(QStringLiteral("Indica se a primeira linha contém o nome das variáveis."));
    primeira->SetTooltip(primeira->GetDescription());
    primeira->Select();
    EXPECT_EQ(grid->GetHelpText(), primeira->GetDescription());
    EXPECT_TRUE(grid->IsHelpVisible());
    EXPECT_EQ(grid->indexOf(primeira).data(Qt::ToolTipRole).toString(), primeira->GetDescription());
    grid->ShowHelp(false);
    EXPECT_FALSE(grid->IsHelpVisible());
    // Changed with the pane hidden, so the text would be right at once if the pane were shown
    // again.
    primeira->SetDescription(QStringLiteral("Outra"));
    EXPECT_EQ(grid->GetHelpText(), QStringLiteral("Outra"));
}
