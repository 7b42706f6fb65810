// The edit list box: its buttons and keys, and an owner that keeps data beside each entry.
#include "ControlsFixture.h"

#include "support/ModelTester.h"
#include "widgets/EditListBox.h"

#include <QLineEdit>
#include <QListWidget>
#include <QSignalSpy>
#include <QToolButton>

#include <vector>

using controlstest::ControlsTest;

namespace {

// An owner in the way the variable list keeps an origin per entry: through AddItem and
// RemoveItem alone, with the pending origin of an entry being moved.
class OriginList : public kit::EditListBox {
public:
    // Runs parallel to the entries: origins[i] belongs to entry i, so each entry added or removed
    // must change both at the same index.
    std::vector<int> origins;
    // Ids of the buttons pressed, not their indexes, in order and whether pressed by mouse or by
    // key.
    std::vector<int> clicked;
    std::vector<int> renamed;
    // Origin carried from OnClickButton to the next AddItem during a move. Negative means none, so
    // only origins of zero or more can be carried.
    int pending = -1;

    int AddItem(const QString& text, qint64 data, int pos) override
    {
        // The base adds first because only its result tells where the entry landed: a pos of -1
        // puts it at the end, and that is no place to insert an origin. A negative result leaves
        // origins alone.
        const int at = kit::EditListBox::AddItem(text, data, pos);
        if (at >= 0)
            origins.insert(origins.begin() + at, pending >= 0 ? pending : int(data));
        // Cleared after each add, so a carried origin serves one entry and the next new one takes
        // its origin from its data again.
        pending = -1;
        return at;
    }
    bool RemoveItem(int index) override
    {
        // The base decides whether the index is valid. Erasing first would leave origins one short
        // when the removal is refused.
        if (!kit::EditListBox::RemoveItem(index))
            return false;
        origins.erase(origins.begin() + index);
        return true;
    }

protected:
    void OnClickButton(int index) override
    {
        // Recorded before the base acts, so the id is noted whatever the button then does to the
        // list.
        clicked.push_back(GetButtonId(index));
        const int id = GetButtonId(index);
        // The origin must be read before the base handler runs, since the move erases it through
        // RemoveItem. The selection is checked because -1 turned into size_t would index far
        // outside origins.
        if ((id == kUpId || id == kDownId) && GetSelItem() >= 0)
            pending = origins[size_t(GetSelItem())];
        kit::EditListBox::OnClickButton(index);
    }
    void OnAfterRenameItem(int index) override { renamed.push_back(index); }
};

// The editor of the entry being renamed (closed editors linger until deleted).
QLineEdit* editorOf(const kit::EditListBox& list)
{
    // The search goes through all descendants, and a closed editor may still be among them, so
    // visibility picks out the open one. With none open the result is null, which callers check
    // before typing.
    for (QLineEdit* e : list.listWidget()->findChildren<QLineEdit*>())
        if (e->isVisible())
            return e;
    return nullptr;
}

QStringList texts(const kit::EditListBox& list)
{
    QStringList out;
    for (int i = 0; i < list.GetCount(); ++i)
        out << list.GetItemText(i);
    return out;
}

class KitControlsEditListBox : public ControlsTest {
protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        // Attached before any entry exists, so the insertions below are checked as well as the
        // later moves and removals.
        tester = quoraltest::attachModelTester(list.listWidget()->model());
        list.SetCaption(QStringLiteral("Variáveis: 0"));
        // Added ahead of the standard buttons; a later test relies on this order when it compares
        // indexes. The id 6288 is what clicks report, while textButton holds the index.
        textButton = list.AddButton(QIcon(), QStringLiteral("Texto"), QKeySequence(QStringLiteral("Ctrl+T")), 6288);
        list.SetStandardButtons();
        for (int i = 0; i < 3; ++i)
            list.AddItem(QStringLiteral("var%1").arg(i), 10 + i, -1);
        showAndFocus(&list);
        list.listWidget()->setFocus();
    }

    OriginList list;
    // Declared after list and so destroyed before it, while the model it watches still exists.
    std::unique_ptr<QAbstractItemModelTester> tester;
    int textButton = -1;
};

TEST_F(KitControlsEditListBox, MovingAndDeletingGoThroughAddAndRemove)
{
    EXPECT_EQ(list.GetCaption(), QStringLiteral("Variáveis: 0"));
    EXPECT_EQ(list.origins, (std::vector<int>{10, 11, 12}));
    list.SelectItem(2);
    // Entry 2 holds origin 12, which becomes pending; with its old place erased and 12 put in at
    // 1, origins goes from 10, 11, 12 to 10, 12, 11.
    QTest::keyClick(list.listWidget(), Qt::Key_Up, Qt::AltModifier);
    EXPECT_EQ(texts(list), (QStringList{QStringLiteral("var0"), QStringLiteral("var2"), QStringLiteral("var1")}));
    EXPECT_EQ(list.origins, (std::vector<int>{10, 12, 11})) << "the origin moved with its entry";
    EXPECT_EQ(list.GetSelItem(), 1);
    EXPECT_EQ(list.GetItemData(1), 12);

    list.listWidget()->setFocus();
    // Delete reaches OnClickButton as the delete button does, which is why its id shows up in
    // clicked below. Entry 1 goes, and var1 slides into its place.
    QTest::keyClick(list.listWidget(), Qt::Key_Delete);
    EXPECT_EQ(texts(list), (QStringList{QStringLiteral("var0"), QStringLiteral("var1")}));
    EXPECT_EQ(list.origins, (std::vector<int>{10, 11}));
    EXPECT_EQ(list.GetSelItem(), 1) << "the entry after the deleted one is selected";
    EXPECT_EQ(list.clicked, (std::vector<int>{kit::EditListBox::kUpId, kit::EditListBox::kDeleteId}));

    // The ends: no move past the first or last entry.
    list.SelectItem(1);
    QTest::keyClick(list.listWidget(), Qt::Key_Down, Qt::AltModifier);
    list.SelectItem(0);
    QTest::keyClick(list.listWidget(), Qt::Key_Up, Qt::AltModifier);
    EXPECT_EQ(texts(list), (QStringList{QStringLiteral("var0"), QStringLiteral("var1")}));
}

TEST_F(KitControlsEditListBox, OwnButtonsAnswerTheirShortcutsAndStandardButtonsFollowTheSelection)
{
    QSignalSpy buttons(&list, &kit::EditListBox::buttonClicked);
    QTest::keyClick(list.listWidget(), Qt::Key_T, Qt::ControlModifier);
    ASSERT_EQ(list.clicked.size(), 1u);
    EXPECT_EQ(list.clicked[0], 6288);
    EXPECT_EQ(list.GetButtonId(textButton), 6288);
    EXPECT_EQ(buttons.count(), 1);
    EXPECT_EQ(list.GetCount(), 3) << "an owner's button does nothing of its own";

    const int del = list.GetButtonIndex(kit::EditListBox::kDeleteId);
    const int up = list.GetButtonIndex(kit::EditListBox::kUpId);
    const int down = list.GetButtonIndex(kit::EditListBox::kDownId);
    ASSERT_GE(del, 0);
    EXPECT_GT(del, textButton) << "buttons keep the order they were added in";
    // Takes the button's index as its place among the child tool buttons. That holds only while
    // they are created in button order with no other tool button before them.
    auto enabled = [this](int index) {
        const auto tools = list.findChildren<QToolButton*>();
        return tools.at(index)->isEnabled();
    };
    // -1 clears the selection, leaving Delete nothing to act on.
    list.SelectItem(-1);
    EXPECT_FALSE(enabled(del));
    list.SelectItem(0);
    EXPECT_TRUE(enabled(del));
    EXPECT_FALSE(enabled(up));
    EXPECT_TRUE(enabled(down));
    list.SelectItem(2);
    EXPECT_TRUE(enabled(up));
    EXPECT_FALSE(enabled(down));
    EXPECT_FALSE(list.SetStandardButtons(kit::EditListBox::BtnDelete)) << "already there";
}

TEST_F(KitControlsEditListBox, NewAndRenameEditInPlace)
{
    QSignalSpy selection(&list, &kit::EditListBox::selectionChanged);
    QTest::keyClick(list.listWidget(), Qt::Key_Insert);
    auto* editor = editorOf(list);
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, QStringLiteral("Bairro"));
    QTest::keyClick(editor, Qt::Key_Delete); // the editor keeps Delete for itself
    QTest::keyClick(editor, Qt::Key_Return);
    // Lets the events left by closing the editor run before the entries are read.
    QCoreApplication::processEvents();
    EXPECT_EQ(texts(list).last(), QStringLiteral("Bairro"));
    EXPECT_EQ(list.GetCount(), 4);
    EXPECT_GE(selection.count(), 1);

    // A new entry left empty is taken away again.
    list.listWidget()->setFocus();
    QTest::keyClick(list.listWidget(), Qt::Key_Insert);
    editor = editorOf(list);
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_EQ(list.GetCount(), 4);
    // Had the empty entry gone without passing through RemoveItem, origins would still hold five.
    EXPECT_EQ(list.origins.size(), 4u);

    // F2 renames; Escape leaves the name as it was.
    list.renamed.clear();
    list.SelectItem(1);
    list.listWidget()->setFocus();
    QTest::keyClick(list.listWidget(), Qt::Key_F2);
    editor = editorOf(list);
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("Endereco"));
    QTest::keyClick(editor, Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_EQ(list.GetItemText(1), QStringLiteral("var1"));
    // The owner is told of a rename only when it is accepted, so Escape must leave no index here.
    EXPECT_TRUE(list.renamed.empty());

    list.listWidget()->setFocus();
    QTest::keyClick(list.listWidget(), Qt::Key_F2);
    editor = editorOf(list);
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("Endereco"));
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(list.GetItemText(1), QStringLiteral("Endereco"));
    EXPECT_EQ(list.renamed, (std::vector<int>{1}));
}

// An entry picked with the mouse is served as one picked with the keys: the buttons light up and
// act on it, Delete deletes it, and the owner hears of it once.
TEST_F(KitControlsEditListBox, AnEntryPickedWithTheMouseIsServedAsOnePickedWithTheKeys)
{
    QSignalSpy selection(&list, &kit::EditListBox::selectionChanged);
    const auto tool = [this](int id) { return list.findChildren<QToolButton*>().at(list.GetButtonIndex(id)); };
    const auto clickEntry = [this](int row) {
        QListWidget* view = list.listWidget();
        // visualItemRect gives viewport coordinates, so the click has to go to the viewport and
        // not to the list widget itself.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->visualItemRect(view->item(row)).center());
        QCoreApplication::processEvents();
    };
    clickEntry(1);
    EXPECT_EQ(list.GetSelItem(), 1);
    // One click must give one signal, though both the press and the change of current entry could
    // announce it.
    EXPECT_EQ(selection.count(), 1);
    for (int id : {kit::EditListBox::kDeleteId, kit::EditListBox::kUpId, kit::EditListBox::kDownId})
        EXPECT_TRUE(tool(id)->isEnabled()) << id;

    QTest::mouseClick(tool(kit::EditListBox::kDownId), Qt::LeftButton);
    EXPECT_EQ(texts(list), (QStringList{QStringLiteral("var0"), QStringLiteral("var2"), QStringLiteral("var1")}));
    EXPECT_EQ(list.origins, (std::vector<int>{10, 12, 11}));
    // After the move down, row 1 holds var2, so the Up button now brings var2 to the top.
    clickEntry(1);
    QTest::mouseClick(tool(kit::EditListBox::kUpId), Qt::LeftButton);
    EXPECT_EQ(texts(list), (QStringList{QStringLiteral("var2"), QStringLiteral("var0"), QStringLiteral("var1")}));

    clickEntry(2);
    EXPECT_FALSE(tool(kit::EditListBox::kDownId)->isEnabled());
    QTest::keyClick(list.listWidget(), Qt::Key_Delete);
    EXPECT_EQ(texts(list), (QStringList{QStringLiteral("var2"), QStringLiteral("var0")}));
    clickEntry(0);
    QTest::mouseClick(tool(kit::EditListBox::kDeleteId), Qt::LeftButton);
    EXPECT_EQ(texts(list), QStringList{QStringLiteral("var0")});
    // var1 (11) went by key and var2 (12) by button, which leaves only the 10 of var0.
    EXPECT_EQ(list.origins, std::vector<int>{10});
}

TEST_F(KitControlsEditListBox, Screenshot)
{
    // The three entries from SetUp are renamed in place, so indexes 0 to 2 exist. Selecting the
    // middle one shows Up and Down both enabled.
    list.SetCaption(QStringLiteral(" Selecione os Bairros:"));
    list.SetItemText(0, QStringLiteral("Centro"));
    list.SetItemText(1, QStringLiteral("Vila Nova"));
    list.SetItemText(2, QStringLiteral("Jardim das Flores"));
    list.SelectItem(1);
    quoraltest::screenshot(&list, QStringLiteral("kit-controls-editlistbox"), QSize(260, 240));
}

} // namespace
