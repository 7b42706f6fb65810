// Control binding (fields <-> edits), text/code lists and the data combo box.
#include "GridsFixture.h"

#include "grids/ArrayStringBox.h"
#include "grids/DDXFields.h"
#include "grids/DataComboBox.h"

#include "framework/DataExchange.h"
#include "framework/Dialog.h"

#include <QLineEdit>
#include <QSignalSpy>

namespace gridtest {

namespace {

// Latin-1 letters stand beside Japanese, Greek and Cyrillic ones, so a step that squeezed the text
// through Latin-1 would lose part of it and fail the comparison.
const QString kForeign = QStringLiteral("Ñandú 東京 Ωμέγα Кириллица ção");

// A dialog with two edits bound to the neighbourhoods' columns.
class BoundDialog : public fw::Dialog {
public:
    // Here the name still means the global CDDXFields, because the fixture of the same name is
    // declared further down. Moving this dialog below the fixture would change the member's type.
    CDDXFields fields{3};
    QLineEdit* id;
    QLineEdit* name;
    BoundDialog()
    {
        id = new QLineEdit(this);
        setControlId(id, 1001);
        name = new QLineEdit(this);
        setControlId(name, 1002);
        fields.m_pDlg = this;
        // The three elements cover three bindings: a column without a control (-1), a column with
        // one (1002), and a control without a column name. The last points at the id edit, yet its
        // value must not appear there.
        fields[0].Set(QStringLiteral("Id"), -1, QString());
        fields[1].Set(QStringLiteral("Bairro"), 1002, QString());
        fields[2].Set(QString(), 1001, QStringLiteral("ignorado"));
    }
    // UpdateData runs this override: false carries the field values into the edits, true reads the
    // edits back into the fields. No recordset takes part in either direction.
    void DoDataExchange(fw::DataExchange& dx) override { fields.DoDataExchange(dx); }
};

} // namespace

// The fixture shares its name with the class under test and hides it inside gridtest from here on,
// so the tests reach the fields through BoundDialog.
class CDDXFields : public GridsTest {
protected:
    sql::Recordset bairros()
    {
        sql::Recordset rs;
        // The tests jump to a position and call Update, which is why the cursor is keyset with
        // optimistic locking. Ordering by Id makes the second record the row with Id 2 that the
        // SQL checks read.
        rs.Open(QStringLiteral("SELECT * FROM TabAux_Bairros ORDER BY Id"), conn, sql::adOpenKeyset, sql::adLockOptimistic,
                sql::adCmdText);
        return rs;
    }
};

TEST_F(CDDXFields, ValuesTravelBetweenRowAndEditsWithNullAsEmpty)
{
    BoundDialog dlg;
    // Set derives two texts from one argument: the column name in upper case, and the label as it
    // was typed.
    EXPECT_EQ(dlg.fields[1].m_strName, QStringLiteral("BAIRRO"));
    EXPECT_EQ(dlg.fields[1].m_strLabel, QStringLiteral("Bairro"));
    sql::Recordset rs = bairros();
    rs.setAbsolutePosition(2);
    dlg.fields.LoadFromRecordset(rs);
    dlg.UpdateData(false);
    EXPECT_EQ(dlg.name->text(), QStringLiteral("Centro"));
    EXPECT_EQ(dlg.fields[0].m_strValue, QStringLiteral("2")) << "an unbound field loads";
    EXPECT_TRUE(dlg.id->text().isEmpty()) << "a nameless element takes part in nothing";

    // Text outside Latin-1 is stored and read back as typed; the bound Id is written back as read.
    dlg.name->setText(kForeign);
    // Checking and saving work on the field values, not on the edits, so the typed text has to be
    // fetched first. Without this call the old "Centro" would be saved again.
    dlg.UpdateData(true);
    EXPECT_EQ(dlg.fields.CheckValues(rs), 0);
    // Saving hands the values to the recordset, and the Update that follows stores them. Both
    // field calls return 0 for success and -1 for a refused value.
    EXPECT_EQ(dlg.fields.SaveToRecordset(rs), 0);
    rs.Update();
    EXPECT_EQ(scalar(QStringLiteral("SELECT Bairro FROM TabAux_Bairros WHERE Id = 2")).toString(), kForeign);

    // An empty edit stores NULL, which loads as the empty text.
    dlg.name->clear();
    dlg.UpdateData(true);
    EXPECT_EQ(dlg.fields.SaveToRecordset(rs), 0);
    rs.Update();
    // IS NULL is asked in SQL because an empty string and NULL would look the same once converted
    // to text.
    EXPECT_TRUE(scalar(QStringLiteral("SELECT Bairro IS NULL FROM TabAux_Bairros WHERE Id = 2")).toBool());
    dlg.fields.LoadFromRecordset(rs);
    EXPECT_TRUE(dlg.fields[1].m_strValue.isEmpty());
    EXPECT_TRUE(boxes->calls().empty());
}

TEST_F(CDDXFields, ARefusedValueIsReportedOnItsControlAndNothingIsHeld)
{
    BoundDialog dlg;
    // The dialog has to be visible, since the test goes on to check that the refused edit holds
    // the focus.
    dlg.show();
    sql::Recordset rs;
    rs.Open(QStringLiteral("SELECT * FROM TabAux_UF ORDER BY Id"), conn, sql::adOpenKeyset, sql::adLockOptimistic,
            sql::adCmdText);
    // The Ids of this table start at 0, so position 27 is the row with Id 26, the one whose text
    // is read back at the end.
    rs.setAbsolutePosition(27);
    dlg.fields[1].Set(QStringLiteral("UF"), 1002, QStringLiteral("SPX")); // UF is VARCHAR(2)
    // The label is set apart from the column name to show which of them the message uses: "Sigla",
    // not "UF".
    dlg.fields[1].m_strLabel = QStringLiteral("Sigla");
    EXPECT_EQ(dlg.fields.CheckValues(rs), -1);
    ASSERT_EQ(boxes->calls().size(), 1u);
    EXPECT_EQ(lastBox().text, QStringLiteral("Campo inválido Sigla"));
    EXPECT_EQ(lastBox().caption, QStringLiteral("Erro no campo"));
    EXPECT_EQ(lastBox().icon(), fw::MB_ICONERROR);
    EXPECT_TRUE(isFocus(dlg.name));
    // A refused check must leave no pending change in the recordset, or a later Update could store
    // a half-filled row.
    EXPECT_EQ(rs.EditMode(), sql::adEditNone);
    EXPECT_EQ(dlg.fields.SaveToRecordset(rs), -1) << "Save refuses it the same way";
    EXPECT_EQ(rs.EditMode(), sql::adEditNone);
    EXPECT_EQ(scalar(QStringLiteral("SELECT UF FROM TabAux_UF WHERE Id = 26")).toString(), QStringLiteral("SP"));
}

class CArrayStringBox : public GridsTest {};

TEST_F(CArrayStringBox, FillListsTheQueryAndKeepsTheListOnAFailure)
{
    ::CArrayStringBox box;
    box.Fill(conn, QStringLiteral("SELECT * FROM TabAux_UF ORDER BY UF"), QStringLiteral("UF"), QStringLiteral("Id"));
    // The size is asserted, not just expected, because the lines below index into the list.
    ASSERT_EQ(box.size(), 29u);
    EXPECT_EQ(box[0].m_strText, QString()) << "the state without a text sorts first and shows empty";
    EXPECT_EQ(box[0].m_strCode, QStringLiteral("28"));
    EXPECT_EQ(box[1].m_strText, QStringLiteral("--"));
    // FindCode gives the index in the list, not the code. The empty text and "--" take 0 and 1,
    // the 27 states follow, and SP is the 26th of them: 1 + 26 = 27.
    EXPECT_EQ(box.FindCode(QStringLiteral("26")), 27);
    EXPECT_EQ(CodeTextMap(box).value(QStringLiteral("26")), QStringLiteral("SP"));

    box.Fill(conn, QStringLiteral("SELECT * FROM TabAux_UF WHERE Id < ? ORDER BY Id"), QStringLiteral("UF"),
             QStringLiteral("Id"), {3});
    ASSERT_EQ(box.size(), 3u) << "a second fill with fewer rows shrinks the list";
    EXPECT_EQ(box[2].m_strText, QStringLiteral("AL"));
    EXPECT_TRUE(boxes->calls().empty());

    // The table exists but has no column "Sigla", so the failure lies in the column name. The
    // three entries of the previous fill must survive it.
    box.Fill(conn, QStringLiteral("SELECT * FROM TabAux_UF"), QStringLiteral("Sigla"), QStringLiteral("Id"));
    EXPECT_EQ(boxes->calls().size(), 1u);
    EXPECT_EQ(box.size(), 3u);
    // A query without rows is a valid result: it empties the list and adds no box, so the count
    // stays at the one from the failure above.
    box.Fill(conn, QStringLiteral("SELECT * FROM TabAux_UF WHERE Id < 0"), QStringLiteral("UF"), QStringLiteral("Id"));
    EXPECT_TRUE(box.empty());
    EXPECT_EQ(boxes->calls().size(), 1u);
}

class CDataComboBox : public GridsTest {
protected:
    // What a user's choice of the entry does: select it and say so.
    static void choose(::CDataComboBox& combo, int index)
    {
        // Selecting from code does not emit activated, so the signal is sent by hand, and after
        // the selection so that a handler finds the new index in place.
        combo.setCurrentIndex(index);
        emit combo.activated(index);
    }
};

TEST_F(CDataComboBox, EntriesCarryTheirOwnIdsAndTheRecordsetFollowsTheRow)
{
    ::CDataComboBox combo;
    // This puts a row without a text in the middle of the list. Ids 0, 1 and 3 become entries 0, 1
    // and 2, and with Id 28 also lacking a text 29 rows give 27 entries.
    conn.execute(QStringLiteral("UPDATE TabAux_UF SET UF = NULL WHERE Id = 2"));
    // The rows go in as one insertion, whatever their number (a street list runs to 100 000).
    QSignalSpy inserted(combo.model(), &QAbstractItemModel::rowsInserted);
    combo.FillFromQuery(conn, QStringLiteral("SELECT * FROM TabAux_UF ORDER BY Id"), QStringLiteral("UF"),
                        QStringLiteral("Id"));
    EXPECT_EQ(inserted.count(), 1);
    ASSERT_EQ(combo.count(), 27) << "rows without a text give no entry";
    EXPECT_EQ(combo.currentIndex(), 0);
    EXPECT_EQ(combo.itemText(2), QStringLiteral("AM"));
    EXPECT_EQ(combo.itemData(2).toInt(), 3) << "after a skipped row the ids stay with their texts";
    // SP shows why the index cannot stand for the row: it is entry 25, carries id 26 and is record
    // 27.
    const int sp = combo.findText(QStringLiteral("SP"));
    choose(combo, sp);
    EXPECT_EQ(combo.itemData(sp).toInt(), 26);
    EXPECT_EQ(combo.recordset()->value(QStringLiteral("UF")).toString(), QStringLiteral("SP"));
    EXPECT_EQ(combo.recordset()->value(QStringLiteral("Id")).toInt(), 26);
    EXPECT_FALSE(combo.IsAllEntrySelected());

    // Bound parameters; a second fill replaces the list and selects its first entry.
    combo.FillFromQuery(conn, QStringLiteral("SELECT * FROM TabAux_Municipios WHERE Cod_UF = ? ORDER BY Id"),
                        QStringLiteral("Municipio"), QStringLiteral("Id"), sql::adCmdText, {26});
    EXPECT_EQ(combo.count(), 10);
    EXPECT_EQ(combo.currentText(), QStringLiteral("São Paulo"));
    EXPECT_TRUE(boxes->calls().empty());
}

// Entries whose names repeat (case, accents, blanks and punctuation ignored) show what tells them
// apart: the first of the fields given that their row holds and no namesake shares, else the
// row's id; an entry whose name is its own, and the all-entry, stay as they are; every entry keeps
// its id. A CPF is compared by its digits and shown with its mask, however it was stored; the
// mask's empty value is no CPF.
TEST_F(CDataComboBox, NamesakesShowWhatTellsThemApart)
{
    conn.execute(QStringLiteral("DELETE FROM TabAux_Profissionais"));
    // In cpf and crea a nullptr is stored as NULL and "" as an empty text; both have to count as
    // missing. The last member is the entry text expected after the call.
    struct Row {
        int id;
        const char* nome;
        const char* cpf;
        const char* crea;
        const char* shown;
    };
    // Rows 1 and 3 hold the same CPF digits, one masked and one bare, so they fall through to
    // CREA. Row 2 has a CPF of its own; rows 5 to 7 have neither field to offer and end with the
    // id.
    const Row rows[] = {
        {1, "João da Silva", "123.123.123-00", "1111", "João da Silva (CREA 1111)"}, // CPF shared with 3
        {2, "João da Silva", "32132132100", "2222", "João da Silva (CPF 321.321.321-00)"},
        {3, "JOAO DA  SILVA", "12312312300", "3333", "JOAO DA  SILVA (CREA 3333)"},
        {4, "Maria Souza", "555.555.555-55", "5555", "Maria Souza"},
        {5, "Pedro Lima", "", nullptr, "Pedro Lima (código 5)"},
        {6, "Pedro Lima", nullptr, "", "Pedro Lima (código 6)"},
        {7, "pedro lima.", "000.000.000/00", nullptr, "pedro lima. (código 7)"},
    };
    for (const Row& r : rows)
        conn.execute(QStringLiteral("INSERT INTO TabAux_Profissionais (Id, Nome, CPF, CREA, Categoria) VALUES (?, ?, ?, ?, 2)"),
                     {r.id, QString::fromUtf8(r.nome), r.cpf ? QVariant(QString::fromUtf8(r.cpf)) : QVariant(),
                      r.crea ? QVariant(QString::fromUtf8(r.crea)) : QVariant()});
    ::CDataComboBox combo;
    // The flag is set before the fill, which is what appends the all-entry.
    combo.m_bAllEntry = true;
    combo.FillFromQuery(conn, QStringLiteral("SELECT * FROM TabAux_Profissionais ORDER BY Id"), QStringLiteral("Nome"),
                        QStringLiteral("Id"));
    TellProfessionalsApart(combo);
    ASSERT_EQ(combo.count(), 8);
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(combo.itemText(i), QString::fromUtf8(rows[i].shown));
        EXPECT_EQ(combo.itemData(i).toInt(), rows[i].id);
    }
    EXPECT_EQ(combo.itemText(7), QStringLiteral("<Todos>"));
    choose(combo, 1);
    // Only the entry's text was given the mask; the row still holds the digits as stored, and the
    // changed text does not break the link to it.
    EXPECT_EQ(combo.recordset()->value(QStringLiteral("CPF")).toString(), QStringLiteral("32132132100"));
}

TEST_F(CDataComboBox, TheAllEntryIsLastAndKnownAsSuch)
{
    ::CDataComboBox combo;
    combo.m_bAllEntry = true;
    combo.FillFromQuery(conn, QStringLiteral("SELECT * FROM TabAux_UF ORDER BY UF"), QStringLiteral("UF"),
                        QStringLiteral("Id"));
    ASSERT_EQ(combo.count(), 29);
    EXPECT_EQ(combo.itemText(28), QStringLiteral("<Todos>"));
    // Id 0 also belongs to a stored row of this table, so the value 0 alone does not tell that the
    // all-entry is selected.
    EXPECT_EQ(combo.itemData(28).toInt(), 0);
    choose(combo, 28);
    EXPECT_TRUE(combo.IsAllEntrySelected());
    // The all-entry has no row behind it, so choosing it puts the recordset at the end; choosing a
    // real entry brings it back.
    EXPECT_TRUE(combo.recordset()->EndOfFile());
    choose(combo, 1);
    EXPECT_FALSE(combo.IsAllEntrySelected());
    EXPECT_EQ(combo.recordset()->value(QStringLiteral("UF")).toString(), QStringLiteral("AC"));
}

TEST_F(CDataComboBox, AnEmptyQueryGivesAnEmptyListAndAFailingOneAMessage)
{
    ::CDataComboBox empty;
    empty.m_bAllEntry = true;
    ::CDataComboBox next;
    empty.FillFromQuery(conn, QStringLiteral("SELECT * FROM TabAux_Empresas WHERE Id < 0"), QStringLiteral("Razao_Social"),
                        QStringLiteral("Id"));
    next.FillFromQuery(conn, QStringLiteral("SELECT * FROM TabAux_Profissionais_Categoria ORDER BY Id"),
                       QStringLiteral("Categoria"), QStringLiteral("Id"));
    EXPECT_EQ(empty.count(), 0) << "no all-entry alone";
    EXPECT_EQ(empty.currentIndex(), -1);
    EXPECT_FALSE(empty.IsAllEntrySelected());
    EXPECT_EQ(next.count(), 2) << "the next list still fills";
    EXPECT_TRUE(boxes->calls().empty());

    ::CDataComboBox failing;
    failing.FillFromQuery(conn, QStringLiteral("SELECT * FROM TabAux_Inexistente"), QStringLiteral("X"),
                          QStringLiteral("Id"));
    EXPECT_EQ(boxes->calls().size(), 1u);
    EXPECT_EQ(failing.currentIndex(), -1);
}

TEST_F(CDataComboBox, OnlyTheUsersChoiceIsSignalledAsActivated)
{
    ::CDataComboBox combo;
    // Both spies are attached before the fill, so signals sent while filling are counted too.
    QSignalSpy activated(&combo, &QComboBox::activated);
    QSignalSpy changed(&combo, &QComboBox::currentIndexChanged);
    combo.FillFromQuery(conn, QStringLiteral("SELECT * FROM TabAux_UF ORDER BY Id"), QStringLiteral("UF"),
                        QStringLiteral("Id"));
    combo.setCurrentIndex(5);
    EXPECT_EQ(activated.count(), 0);
    // One change comes from the fill selecting its first entry and one from setCurrentIndex(5);
    // the lower bound leaves room for further ones during the fill.
    EXPECT_GE(changed.count(), 2);
    EXPECT_EQ(combo.recordset()->value(QStringLiteral("Id")).toInt(), 0) << "the program's choice moves nothing";
    combo.show();
    combo.setFocus();
    // The key moves from entry 5 to 6. The one row without a text comes last in this order, so
    // entry 6 still carries Id 6.
    QTest::keyClick(&combo, Qt::Key_Down);
    EXPECT_EQ(activated.count(), 1);
    EXPECT_EQ(combo.recordset()->value(QStringLiteral("Id")).toInt(), 6);
}

TEST_F(CDataComboBox, StringBoxPreselectsByCode)
{
    ::CArrayStringBox box;
    box.push_back({QStringLiteral("Representante Legal"), QStringLiteral("1")});
    box.push_back({QStringLiteral("Responsável Técnico"), QStringLiteral("2")});
    box.push_back({kForeign, QStringLiteral("2")});
    // An empty value falls back to the first entry, while an unknown code selects none and reads
    // as empty. Code "2" matches entries 1 and 2, and the later one wins.
    const struct {
        const char* value;
        int selected;
        const char* read;
    } cases[] = {
        {"", 0, "1"},
        {"1", 0, "1"},
        {"2", 2, "2"}, // the later of equal codes
        {"9", -1, ""}, // a code the list lacks chooses nothing
    };
    for (const auto& c : cases) {
        ::CDataComboBox combo;
        // The combo is given the address of the list, which is declared before the combos and so
        // outlives them.
        combo.SetStringBox(&box, QString::fromLatin1(c.value));
        combo.FillFromStringBox();
        EXPECT_EQ(combo.count(), 3);
        EXPECT_EQ(combo.currentIndex(), c.selected) << c.value;
        EXPECT_EQ(combo.GetSelectedValue(), QString::fromLatin1(c.read)) << c.value;
    }
    ::CDataComboBox combo;
    combo.SetStringBox(&box, QString());
    combo.FillFromStringBox();
    choose(combo, 2);
    EXPECT_EQ(combo.currentText(), kForeign);
    EXPECT_EQ(combo.GetSelectedValue(), QStringLiteral("2"));

    ::CArrayStringBox none;
    ::CDataComboBox emptyCombo;
    emptyCombo.SetStringBox(&none, QString());
    emptyCombo.FillFromStringBox();
    EXPECT_EQ(emptyCombo.count(), 0);
    EXPECT_EQ(emptyCombo.GetSelectedValue(), QString());
}

TEST_F(CDataComboBox, TheEditableVariantNeverAddsTypedText)
{
    ::CDataComboBox combo(nullptr, true);
    combo.FillFromQuery(conn, QStringLiteral("SELECT * FROM TabAux_Bairros ORDER BY Id"), QStringLiteral("Bairro"),
                        QStringLiteral("Id"));
    ASSERT_TRUE(combo.isEditable());
    combo.show();
    combo.lineEdit()->clear();
    typeText(combo.lineEdit(), QStringLiteral("Vila Nova"));
    // Return is the point where an editable QComboBox by default inserts the typed text as a new
    // entry. Here the three entries must stay three, with the text kept in the edit.
    QTest::keyClick(combo.lineEdit(), Qt::Key_Return);
    EXPECT_EQ(combo.count(), 3);
    EXPECT_EQ(combo.currentText(), QStringLiteral("Vila Nova"));
}

} // namespace gridtest
