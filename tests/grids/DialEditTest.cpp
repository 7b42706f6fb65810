// The row dialogs of the address tables, the companies and the professionals, run on the
// recordset of a grid as their editors run them.
#include "RowDialogFixture.h"

#include "grids/DataGrid.h"
#include "grids/DialEdit.h"
#include "grids/DialEditEmpresa.h"
#include "grids/DialEditProf.h"
#include "grids/Mascaras.h"

#include "platform/database/WriteRefusal.h"
#include "support/OtherProgram.h"
#include "support/TextFit.h"
#include "widgets/FieldNote.h"
#include "widgets/IconButton.h"
#include "widgets/MaskEdit.h"
#include "widgets/TextLimit.h"

#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QApplication>

namespace gridtest {

namespace {

// Tab from the dialog's first field visits every field and button it shows, top to bottom and
// then left to right, as a keyboard user reads them.
void expectTabGoesDown(QDialog* dlg)
{
    // Widgets that Tab can't reach are left out: hidden or disabled ones, those without Tab focus,
    // and those with a focus proxy, which hand their focus to another widget that is counted in
    // its own right.
    QList<QWidget*> shown;
    for (QWidget* w : dlg->findChildren<QWidget*>())
        if (w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy())
            shown << w;
    // Positions are mapped to the dialog, since a widget's own pos() is relative to its parent and
    // fields in different containers couldn't be compared by it.
    auto place = [dlg](QWidget* w) { return w->mapTo(dlg, QPoint(0, 0)); };
    // A widget comes first when its middle lies above the other's top, or when the two share a row
    // and it is further left. Tops at 100 and 104 with heights of 20 share a row (110 is not above
    // 104, 100 is above 114), so x decides; tops at 100 and 112 don't (110 is above 112), so the
    // upper one goes first wherever it stands.
    std::stable_sort(shown.begin(), shown.end(), [&](QWidget* a, QWidget* b) {
        const QPoint pa = place(a), pb = place(b);
        return pa.y() + a->height() / 2 < pb.y() || (pa.y() < pb.y() + b->height() / 2 && pa.x() < pb.x());
    });
    // This also guards first() below against an empty list. A failed ASSERT returns from this
    // helper alone, so the calling test goes on to its reject().
    ASSERT_GT(shown.size(), 2);
    shown.first()->setFocus(Qt::TabFocusReason);
    QStringList walked, expected;
    for (QWidget* w : shown) {
        // A stop is written as its class and its y in the dialog, so a failure prints both routes
        // in a form that can be read side by side.
        expected << w->metaObject()->className() + QStringLiteral("@") + QString::number(place(w).y());
        // The focus is asked of the dialog, not of the application, and noted before each Tab is
        // sent. The first entry is thus the field focused above, and where the last Tab leads is
        // not checked.
        QWidget* at = dlg->focusWidget();
        walked << (at ? at->metaObject()->className() + QStringLiteral("@") + QString::number(place(at).y()) : QStringLiteral("none"));
        QTest::keyClick(at ? at : dlg, Qt::Key_Tab);
    }
    EXPECT_EQ(walked.join(u' '), expected.join(u' ')) << "walked: " << walked.join(u' ').toStdString()
                                                      << "\nexpected: " << expected.join(u' ').toStdString();
}

} // namespace

// Opens the dialog once for each value of m_nTable and checks what that value switches: the title,
// the label beside the name, and whether the state list and its label are visible.
TEST_F(CDialEdit, EachTableKindShowsItsLabelTitleAndStateList)
{
    // The row is a position in the grid, not a code: in the states, row 27 is the one whose code
    // reads 26. Names hold accents and are read as UTF-8, while the codes are plain digits.
    const struct {
        int table;
        int row;
        const char* title;
        const char* code;
        const char* name;
        bool stateShown;
    } cases[] = {
        {0, 27, "Tabela de UF", "26", "SP", false},
        {1, 26, "Tabela de Municipio", "26", "São Paulo", true},
        {2, 2, "Tabela de Bairro", "2", "Centro", false},
        {3, 4, "Tabela de Logradouro", "4", "Rua 25 de Março", false},
    };
    for (const auto& c : cases) {
        ::CDialEdit dlg;
        setUp(dlg, c.table, c.row);
        run(dlg, [&] {
            EXPECT_EQ(dlg.windowTitle(), QString::fromUtf8(c.title));
            // The label is the title without its first ten characters, "Tabela de ", so "Tabela de
            // Bairro" must give "Bairro".
            EXPECT_EQ(control<QLabel>(&dlg, 1013)->text(), QString::fromUtf8(c.title).mid(10));
            EXPECT_EQ(control<QLineEdit>(&dlg, 1004)->text(), QString::fromLatin1(c.code));
            EXPECT_EQ(control<QLineEdit>(&dlg, 1005)->text(), QString::fromUtf8(c.name));
            EXPECT_EQ(dlg.m_cbUF.isVisible(), c.stateShown);
            EXPECT_EQ(dlg.m_stUF.isVisible(), c.stateShown);
            // The dialog opens with the focus in the name, since the code is not what the user
            // comes to type.
            EXPECT_TRUE(isFocus(control<QLineEdit>(&dlg, 1005)));
            if (c.stateShown) {
                EXPECT_EQ(dlg.m_cbUF.currentText(), QStringLiteral("SP"));
                quoraltest::screenshot(&dlg, QStringLiteral("grids_dialedit"));
            }
        });
        // Filling the edits from the row must not count as a change. The flag is read after the
        // dialog has closed, so it covers the whole run in which nothing was typed.
        EXPECT_FALSE(dlg.m_bModified) << "loading the name is no edit";
    }
}

// Row 0 asks for an addition: the code shows "Auto Numeração" instead of a number, and the list
// starts on its first state instead of on none.
TEST_F(CDialEdit, AddingAMunicipalityWritesTheStateAsAnInteger)
{
    ::CDialEdit dlg;
    setUp(dlg, 1, 0);
    const int result = run(dlg, [&] {
        EXPECT_EQ(control<QLineEdit>(&dlg, 1004)->text(), QStringLiteral("Auto Numeração"));
        EXPECT_EQ(dlg.m_cbUF.currentIndex(), 0) << "the first state of the list";
        // The state is picked by its text, so the test doesn't depend on where BA stands in the
        // list; its code, 5, is what must reach the column.
        dlg.m_cbUF.setCurrentIndex(dlg.m_cbUF.findText(QStringLiteral("BA")));
        type(&dlg, 1005, QStringLiteral("Feira de Santana"));
        clickSave(&dlg);
    });
    EXPECT_EQ(result, fw::IDOK);
    EXPECT_TRUE(dlg.m_bModified);
    // SQLite keeps a type with each value, so a code written as text could look right when read
    // back. Joining typeof with the value checks both at once: "integer:5", where a text would
    // give "text:5".
    EXPECT_EQ(scalar(QStringLiteral("SELECT typeof(Cod_UF) || ':' || Cod_UF FROM TabAux_Municipios WHERE Municipio = ?"),
                     {QStringLiteral("Feira de Santana")})
                  .toString(),
              QStringLiteral("integer:5"));
    // After a Save no edit may be left pending on the recordset, or a later move through it could
    // write again.
    EXPECT_EQ(dlg.m_pRecordset->EditMode(), sql::adEditNone);
}

// The list can't show a state for these rows, and a Save must not take that for a choice: writing
// the code of index -1, or of the first state, would replace what the row held.
TEST_F(CDialEdit, EditingAMunicipalityWithoutAStateKeepsItAsItWas)
{
    for (int row : {75, 76}) { // Ids 100 (Cod_UF NULL) and 101 (99, no such state)
        ::CDialEdit dlg;
        setUp(dlg, 1, row);
        run(dlg, [&] {
            EXPECT_EQ(dlg.m_cbUF.currentIndex(), -1) << "no state shown for a code the list lacks";
            type(&dlg, 1005, QStringLiteral("Renomeado"));
            clickSave(&dlg);
        });
    }
    EXPECT_TRUE(scalar(QStringLiteral("SELECT Cod_UF IS NULL FROM TabAux_Municipios WHERE Id = 100")).toBool());
    EXPECT_EQ(scalar(QStringLiteral("SELECT Cod_UF FROM TabAux_Municipios WHERE Id = 101")).toInt(), 99);
    // Both rows carry the new name, which proves that the Saves went through and that the codes
    // above were kept by a write, not by a refusal.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM TabAux_Municipios WHERE Municipio = 'Renomeado'")).toInt(), 2);
}

// Return pressed in the name field must do what a click on Save does: write the row and end the
// dialog with IDOK.
TEST_F(CDialEdit, EnterSaves)
{
    ::CDialEdit dlg;
    setUp(dlg, 2, 2);
    const int result = run(dlg, [&] {
        type(&dlg, 1005, QStringLiteral("Centro Histórico"));
        QTest::keyClick(control<QLineEdit>(&dlg, 1005), Qt::Key_Return);
    });
    EXPECT_EQ(result, fw::IDOK);
    EXPECT_EQ(scalar(QStringLiteral("SELECT Bairro FROM TabAux_Bairros WHERE Id = 2")).toString(),
              QStringLiteral("Centro Histórico"));
}

// A refused value, a state's missing name and a row the database refuses: the dialog stays open,
// nothing is held, and Cancel and a repaint of the grid store nothing.
TEST_F(CDialEdit, RefusedRowsLeaveTheDatabaseAsItWas)
{
    // The first case is refused by the dialog's own check and is titled "Erro no campo"; the other
    // two reach the database and fail there, once while editing row 2 and once while adding (row
    // 0).
    const struct {
        int table;
        int row;
        const char* typed;
        const char* text;    // the box
        const char* caption;
    } cases[] = {
        {0, 27, "", "Campo inválido UF", "Erro no campo"},            // no state name is emptied
        // The database's trigger: told in Portuguese under the dialog's title, without its code or text.
        {2, 2, "Recusado", "Não foi possível gravar o registro: um valor não obedece às regras da tabela", "Tabela de Bairro"},
        {2, 0, "Recusado", "Não foi possível gravar o registro: um valor não obedece às regras da tabela", "Tabela de Bairro"},
    };
    for (const auto& c : cases) {
        ::CDialEdit dlg;
        setUp(dlg, c.table, c.row);
        // kTables is indexed by the same number as m_nTable, so the count is taken on the table
        // the dialog writes to.
        const QString table = QString::fromLatin1(kTables[c.table]);
        const int before = scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt();
        // Cleared for each case, because the count of two boxes below must come from this dialog
        // alone.
        boxes->clear();
        const int result = run(dlg, [&] {
            type(&dlg, 1005, QString::fromUtf8(c.typed));
            clickSave(&dlg);
            EXPECT_TRUE(dlg.isVisible()) << c.typed;
            // The refused edit has to be dropped at once, while the dialog is still open. A
            // recordset left in an edit could store the refused values at its next move.
            EXPECT_EQ(dlg.m_pRecordset->EditMode(), sql::adEditNone) << c.typed;
            clickSave(&dlg); // again: still one row at most
        });
        EXPECT_EQ(result, fw::IDCANCEL);
        // One box for each click: the second Save is refused afresh just as the first was, and
        // neither passes in silence.
        ASSERT_EQ(boxes->calls().size(), 2u) << c.typed;
        EXPECT_TRUE(lastBox().text.startsWith(QString::fromUtf8(c.text))) << lastBox().text.toStdString();
        EXPECT_EQ(lastBox().caption, QString::fromUtf8(c.caption));
        // Showing, refreshing, painting and moving the grid make it read and walk the recordset it
        // shares with the dialog. The count is taken after that, so a row still held there would
        // show up as one too many.
        grid->show();
        grid->Refresh();
        grid->grab();
        grid->SelectLastRow();
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt(), before) << c.typed;
    }
    // An unchanged count says nothing about an edited row, so the two rows the cases edited are
    // read back by name.
    EXPECT_EQ(scalar(QStringLiteral("SELECT UF FROM TabAux_UF WHERE Id = 26")).toString(), QStringLiteral("SP"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT Bairro FROM TabAux_Bairros WHERE Id = 2")).toString(), QStringLiteral("Centro"));
}

// Only a state needs its name: the other tables store an emptied name as NULL.
TEST_F(CDialEdit, AnEmptiedNameIsStoredAsNullOutsideTheStates)
{
    ::CDialEdit dlg;
    // The same emptied name that is refused for a state is typed here for a district, table 2.
    setUp(dlg, 2, 2);
    const int result = run(dlg, [&] {
        type(&dlg, 1005, QString());
        clickSave(&dlg);
    });
    EXPECT_EQ(result, fw::IDOK);
    EXPECT_TRUE(boxes->calls().empty()) << lastBox().text.toStdString();
    // The check is for NULL and not for an empty string, which in SQL are different values: '' IS
    // NULL is false.
    EXPECT_TRUE(scalar(QStringLiteral("SELECT Bairro IS NULL FROM TabAux_Bairros WHERE Id = 2")).toBool());
}

// A row that can't be loaded ends the dialog before it is shown: one box, the result of a Cancel,
// and no dialog counted in shown.
TEST_F(CDialEdit, ARowThatCannotBeReadIsReportedAndNotOpened)
{
    ::CDialEdit dlg;
    dlg.m_nTable = 2;
    dlg.m_pRecordset = std::make_shared<sql::Recordset>();
    // The query brings Id alone, so the name column that table 2 needs is not in the recordset and
    // reading it must fail.
    dlg.m_pRecordset->Open(QStringLiteral("SELECT Id FROM TabAux_Bairros"), conn);
    dlg.m_cbUF.SetStringBox(&states, QString());
    EXPECT_EQ(run(dlg, [] {}), fw::IDCANCEL);
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(boxes->calls().size(), 1u);
}

// With no state to choose, a municipality can't be added: the Save is refused with a text telling
// the user to add the state first, and the dialog stays open.
TEST_F(CDialEdit, AMunicipalityNeedsAState)
{
    ::CArrayStringBox none;
    ::CDialEdit dlg;
    // setUp gives the dialog the filled list of states and the next line replaces it, so the order
    // matters. The empty list is declared before the dialog and is therefore destroyed after it.
    setUp(dlg, 1, 0);
    dlg.m_cbUF.SetStringBox(&none, QString());
    run(dlg, [&] {
        type(&dlg, 1005, QStringLiteral("Sem UF"));
        clickSave(&dlg);
        EXPECT_TRUE(dlg.isVisible());
    });
    EXPECT_EQ(lastBox().text, QStringLiteral("A tabela de UF está vazia: inclua a UF antes do município."));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM TabAux_Municipios WHERE Municipio = 'Sem UF'")).toInt(), 0);
}

// The test classes in this namespace carry the dialogs' own names and hide them, which is why each
// dialog is written with a leading "::". Without it, the name would mean the test class.
class CDialEditEmpresa : public RowDialogTest {};

// First an addition, then a run of edits on the same table. The CNPJ is the delicate field: its
// mask changes how a value looks, and a Save that touched another field must not rewrite it in the
// masked form.
TEST_F(CDialEditEmpresa, StoresTheCnpjAsShownAndEmptyFieldsAsNull)
{
    ::CDialEditEmpresa dlg;
    dlg.m_pRecordset = open(QStringLiteral("TabAux_Empresas"));
    dlg.m_nMode = 2;
    dlg.m_strCodigo = QStringLiteral("Auto Numeração");
    run(dlg, [&] {
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Tabela de Empresas"));
        EXPECT_TRUE(isFocus(dlg.m_editCNPJ));
        typeText(dlg.m_editCNPJ, QStringLiteral("04252011000110"));
        EXPECT_EQ(dlg.m_editCNPJ->text(), QStringLiteral("04.252.011/0001-10"));
        type(&dlg, 1040, QStringLiteral("Ávila & Filhos Ltda."));
        quoraltest::screenshot(&dlg, QStringLiteral("grids_dialeditempresa"));
        clickSave(&dlg);
    });
    // A NULL joined with || makes the whole text NULL, so the two empty fields enter as IS NULL,
    // each giving 1: hence the "11" at the end.
    EXPECT_EQ(scalar(QStringLiteral("SELECT CNPJ || '|' || Razao_Social || '|' || (Nome_Fantasia IS NULL) || (CREA IS NULL) "
                                    "FROM TabAux_Empresas WHERE Id = 4"))
                  .toString(),
              QStringLiteral("04.252.011/0001-10|Ávila & Filhos Ltda.|11"));

    // Editing: a stored CNPJ shows in the mask and is written back as it was read when untouched,
    // in either form; one the user types or empties is written as the edit shows it (none: NULL).
    conn.execute(QStringLiteral("UPDATE TabAux_Empresas SET CNPJ = '12.345.678/0001-90' WHERE Id = 1"));
    // Row 1 has the punctuation and row 2 the bare digits, so both stored forms go through an
    // untouched Save below.
    conn.execute(QStringLiteral("UPDATE TabAux_Empresas SET CNPJ = '98765432000155' WHERE Id = 2"));
    // The order of the cases counts, as each reads what the earlier ones left: the fourth writes
    // 11.222.333/0001-81 to row 2, and the fifth expects to find it there before emptying it.
    const struct {
        int row;
        const char* stored; // as read; nullptr: NULL
        const char* typed;  // nullptr: untouched
        const char* written;
    } cases[] = {
        {1, "12.345.678/0001-90", nullptr, "12.345.678/0001-90"},
        {2, "98765432000155", nullptr, "98765432000155"},
        {3, nullptr, nullptr, nullptr},
        {2, "98765432000155", "11222333000181", "11.222.333/0001-81"},
        {2, "11.222.333/0001-81", "", nullptr},
        {1, "12.345.678/0001-90", "1234", "12.34"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.row) + " " + (c.typed ? c.typed : "untouched"));
        ::CDialEditEmpresa edit;
        edit.m_pRecordset = open(QStringLiteral("TabAux_Empresas"), c.row);
        run(edit, [&] {
            // displayText includes the blanks of the mask, so a NULL shows as "__.___.___/____-__"
            // and bare digits show punctuated, though what is stored stays bare.
            EXPECT_EQ(edit.m_editCNPJ->displayText(),
                      c.stored ? mascaras::ComMascara(mascaras::kCNPJ, QString::fromLatin1(c.stored))
                               : QStringLiteral("__.___.___/____-__"));
            if (c.typed)
                type(&edit, 1027, QString::fromLatin1(c.typed));
            // The CREA is typed in each case so that the Save has something to write even when the
            // CNPJ is left alone.
            type(&edit, 1044, QStringLiteral("CREA-9"));
            clickSave(&edit);
        });
        const QVariant cnpj = scalar(QStringLiteral("SELECT CNPJ FROM TabAux_Empresas WHERE Id = %1").arg(c.row));
        // A typed number is stored as far as it goes, without the mask's blanks: "1234" becomes
        // "12.34".
        if (c.written)
            EXPECT_EQ(cnpj.toString(), QString::fromLatin1(c.written));
        else
            EXPECT_TRUE(cnpj.isNull()) << cnpj.toString().toStdString();
    }
    // Six Saves fell on three rows, so three rows carry the CREA; a Save that had added a row
    // instead of editing one would raise the count.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM TabAux_Empresas WHERE CREA = 'CREA-9'")).toInt(), 3);
}

// No field is required: an emptied legal name is stored as NULL; Cancel stores nothing.
TEST_F(CDialEditEmpresa, AnEmptiedLegalNameIsStoredAndCancelStoresNothing)
{
    {
        ::CDialEditEmpresa dlg;
        // The typed name is dropped by Cancel, and the stored one is read back from the database,
        // not from the edit.
        dlg.m_pRecordset = open(QStringLiteral("TabAux_Empresas"), 2);
        const int result = run(dlg, [&] {
            type(&dlg, 1035, QStringLiteral("Outro nome"));
            QTest::mouseClick(dlg.m_btnCancel, Qt::LeftButton);
        });
        EXPECT_EQ(result, fw::IDCANCEL);
        EXPECT_EQ(scalar(QStringLiteral("SELECT Nome_Fantasia FROM TabAux_Empresas WHERE Id = 2")).toString(),
                  QStringLiteral("Perícias Sul"));
    }
    ::CDialEditEmpresa dlg;
    dlg.m_pRecordset = open(QStringLiteral("TabAux_Empresas"), 2);
    const int result = run(dlg, [&] {
        type(&dlg, 1040, QString());
        clickSave(&dlg);
    });
    EXPECT_EQ(result, fw::IDOK);
    EXPECT_TRUE(boxes->calls().empty()) << lastBox().text.toStdString();
    EXPECT_TRUE(scalar(QStringLiteral("SELECT Razao_Social IS NULL FROM TabAux_Empresas WHERE Id = 2")).toBool());
}

// Adds to the common fixture the two lists this dialog chooses from, companies and occupations,
// and a setUp that prepares a dialog for an edit or an addition as its opener would.
class CDialEditProf : public RowDialogTest {
protected:
    void SetUp() override
    {
        // The base setup comes first, because the lists are read through the connection that
        // belongs to it.
        RowDialogTest::SetUp();
        // The lists are ordered by code, and the tests count on it when they name entries by
        // index: company entry 0 is code 1, and occupation entry 1 is code 2.
        companies.Fill(conn, QStringLiteral("SELECT * FROM TabAux_Empresas ORDER BY ID"), QStringLiteral("Razao_Social"),
                       QStringLiteral("Id"));
        categories.Fill(conn, QStringLiteral("SELECT * FROM TabAux_Profissionais_Categoria ORDER BY Id"),
                        QStringLiteral("Categoria"), QStringLiteral("Id"));
    }
    // Prepares a dialog to edit the given row in mode 0 or, for row 0, to add one in mode 2. It
    // must run before the dialog does.
    void setUp(::CDialEditProf& dlg, int row)
    {
        dlg.m_pRecordset = open(QStringLiteral("TabAux_Profissionais"), row);
        dlg.m_nMode = row > 0 ? 0 : 2;
        if (row > 0) {
            // The row's codes are kept as text and have to be read before the lists are attached,
            // since SetStringBox takes the code to select. For an addition there is no row, and
            // nothing is read.
            dlg.m_strOldEmpresa = VariantToString(dlg.m_pRecordset->value(QStringLiteral("Id_CNPJ")));
            dlg.m_strOldCategoria = VariantToString(dlg.m_pRecordset->value(QStringLiteral("Categoria")));
        }
        dlg.m_cbEmpresa.SetStringBox(&companies, dlg.m_strOldEmpresa);
        dlg.m_cbCategoria.SetStringBox(&categories, dlg.m_strOldCategoria);
    }
    ::CArrayStringBox companies;
    ::CArrayStringBox categories;
};

// The test picks an occupation but leaves the company as the dialog offers it. For an addition
// that first entry counts as chosen: it is written as code 1 and flagged as changed, like the
// occupation.
TEST_F(CDialEditProf, AddingWritesTheChosenCodesAsIntegersAndTheCpfAsShown)
{
    ::CDialEditProf dlg;
    setUp(dlg, 0);
    run(dlg, [&] {
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Tabela de Profissionais"));
        dlg.m_cbCategoria.setCurrentIndex(1);
        type(&dlg, 1048, QStringLiteral("12345678909"));
        EXPECT_EQ(dlg.m_editCPF->text(), QStringLiteral("123.456.789/09")) << "the CPF as the valuation form shows it";
        type(&dlg, 1026, QStringLiteral("Gustavo Ñúñez"));
        quoraltest::screenshot(&dlg, QStringLiteral("grids_dialeditprof"));
        clickSave(&dlg);
    });
    EXPECT_TRUE(dlg.m_bEmpresaChanged);
    EXPECT_TRUE(dlg.m_bCategoriaChanged);
    // The expected text is the fields run together: "integer" and 1 for the company, "integer" and
    // 2 for the occupation, then the CPF with its punctuation and the name.
    EXPECT_EQ(scalar(QStringLiteral("SELECT typeof(Id_CNPJ) || Id_CNPJ || typeof(Categoria) || Categoria || CPF || Nome "
                                    "FROM TabAux_Profissionais WHERE Id = 6"))
                  .toString(),
              QStringLiteral("integer1integer2123.456.789/09Gustavo Ñúñez"));
}

// Saving another field must leave both codes alone, whether the list knows them or not. An entry
// of -1 is a code with no match, and storing it, or a default in its place, would lose what the
// row held.
TEST_F(CDialEditProf, EditingWithoutTouchingTheListsWritesNeitherCode)
{
    const struct {
        int row;
        int company;   // shown entry
        int category;
    } cases[] = {
        {1, 0, 1},   // Ana: listed company and occupation
        {2, -1, 0},  // Bruno: company 0
        {3, 1, -1},  // Carla: occupation 9
        {4, -1, -1}, // Davi: neither
    };
    for (const auto& c : cases) {
        ::CDialEditProf dlg;
        setUp(dlg, c.row);
        run(dlg, [&] {
            EXPECT_EQ(dlg.m_cbEmpresa.currentIndex(), c.company) << c.row;
            EXPECT_EQ(dlg.m_cbCategoria.currentIndex(), c.category) << c.row;
            // Another field is changed so that the Save really writes the row.
            type(&dlg, 1030, QStringLiteral("novo"));
            clickSave(&dlg);
        });
        EXPECT_FALSE(dlg.m_bEmpresaChanged) << c.row;
        EXPECT_FALSE(dlg.m_bCategoriaChanged) << c.row;
    }
    // Each pair is company/occupation, with n for NULL: Carla's "2/9" keeps occupation 9, which
    // the list lacks. The inner query puts the rows in order before they are joined.
    EXPECT_EQ(scalar(QStringLiteral("SELECT group_concat(ifnull(Id_CNPJ, 'n') || '/' || ifnull(Categoria, 'n'), ' ') "
                                    "FROM (SELECT * FROM TabAux_Profissionais WHERE Id < 5 ORDER BY Id)"))
                  .toString(),
              QStringLiteral("1/2 0/1 2/9 n/n"));
    EXPECT_TRUE(boxes->calls().empty()) << lastBox().text.toStdString();
}

TEST_F(CDialEditProf, AnEmptyOccupationListStopsAnAddition)
{
    // The list is emptied before setUp attaches it to the dialog. The companies stay filled, so
    // the occupations alone can cause the refusal.
    categories.clear();
    ::CDialEditProf dlg;
    setUp(dlg, 0);
    const int result = run(dlg, [&] {
        type(&dlg, 1026, QStringLiteral("Helena"));
        clickSave(&dlg);
        EXPECT_TRUE(dlg.isVisible());
    });
    EXPECT_EQ(result, fw::IDCANCEL);
    EXPECT_EQ(lastBox().text, QStringLiteral("Não há cargos ou funções cadastrados: o profissional não pode ser incluído."));
    // The five professionals are still all there is: the refused addition left no row behind.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM TabAux_Profissionais")).toInt(), 5);
}

// Another user changed the professional since the dialog read it: the box names the field by the
// label the dialog shows, in Portuguese under the dialog's title; "Não" keeps what the user typed
// and the next Save writes it, "Sim" shows the row as stored now. A field only the other user
// changed stays as that user wrote it.
TEST_F(CDialEditProf, AnotherUsersChangeIsNamedThenKeptOrReloaded)
{
    // A second writer on the same database file, so its changes reach the table without passing
    // through the dialog's recordset.
    OtherProgram other(m_path);
    const QString question = sql::changedText(QStringLiteral("\"Nome do profissional\"")) + QStringLiteral("\n\n")
        + sql::reloadOrKeepQuestion();
    {
        ::CDialEditProf dlg;
        setUp(dlg, 1);
        // The change has to come after setUp, which opened the recordset on the old row, and
        // before the Save. Made earlier, it would simply be read, and there would be no conflict.
        other.exec(QStringLiteral("UPDATE TabAux_Profissionais SET Nome = 'Ana B', CREA = 'CREA-B' WHERE Id = 1"));
        // The answer is set before the dialog runs, since the box comes up inside clickSave and
        // the click doesn't return until it is answered.
        boxes->answer(fw::IDNO);
        const int result = run(dlg, [&] {
            type(&dlg, 1026, QStringLiteral("Ana A"));
            clickSave(&dlg);
            EXPECT_TRUE(dlg.isVisible());
            EXPECT_EQ(control<QLineEdit>(&dlg, 1026)->text(), QStringLiteral("Ana A"));
            // The second Save asks nothing: once the user has answered, the other program's row
            // counts as seen. That is why a single box is expected for two clicks.
            clickSave(&dlg);
        });
        EXPECT_EQ(result, fw::IDOK);
        ASSERT_EQ(boxes->calls().size(), 1u);
        EXPECT_EQ(boxes->calls()[0].text, question);
        EXPECT_EQ(boxes->calls()[0].caption, QStringLiteral("Tabela de Profissionais"));
        EXPECT_EQ(boxes->calls()[0].buttons(), unsigned(fw::MB_YESNO));
        // The name is this user's and the CREA the other's, so the Save wrote the field typed here
        // and not the whole row as it was first read.
        EXPECT_EQ(scalar(QStringLiteral("SELECT Nome || '/' || CREA FROM TabAux_Profissionais WHERE Id = 1")).toString(),
                  QStringLiteral("Ana A/CREA-B"));
    }
    {
        ::CDialEditProf dlg;
        setUp(dlg, 1);
        other.exec(QStringLiteral("UPDATE TabAux_Profissionais SET Nome = 'Ana C' WHERE Id = 1"));
        boxes->clear();
        boxes->answer(fw::IDYES);
        run(dlg, [&] {
            type(&dlg, 1026, QStringLiteral("Ana D"));
            clickSave(&dlg);
            EXPECT_TRUE(dlg.isVisible());
            // "Sim" throws away the typed "Ana D" and shows the stored "Ana C". The row is then
            // current, so the next name is saved without another question.
            EXPECT_EQ(control<QLineEdit>(&dlg, 1026)->text(), QStringLiteral("Ana C"));
            type(&dlg, 1026, QStringLiteral("Ana E"));
            clickSave(&dlg);
        });
        EXPECT_EQ(boxes->calls().size(), 1u);
        EXPECT_EQ(scalar(QStringLiteral("SELECT Nome FROM TabAux_Profissionais WHERE Id = 1")).toString(), QStringLiteral("Ana E"));
    }
}

// A name another program wrote in bytes that are not UTF-8 never stops a Save, and stays as it was
// where the user left it; a busy database is told as such and the same Save then goes through.
TEST_F(CDialEditProf, ABusyDatabaseAndATextThatIsNotUTF8)
{
    // A short wait makes a Save on the locked database fail quickly instead of holding up the
    // test. The setting outlives the dialogs, so the last line raises it to 3000 again.
    sql::setBusyTimeout(20);
    OtherProgram other(m_path);
    // The byte E9 opens a three-byte sequence in UTF-8 and nothing follows it, so the name is
    // stored as text that can't be decoded. The cast gives the bytes the type of text without
    // checking them.
    other.exec(QStringLiteral("UPDATE TabAux_Profissionais SET Nome = CAST(X'4AE9' AS TEXT) WHERE Id = 2"));
    {
        ::CDialEditProf dlg;
        setUp(dlg, 2);
        // Locked after the row has been read, so it is the write that meets the lock. It is
        // released inside the run, between the two clicks, and the typed CREA has to survive until
        // the second.
        other.lock();
        const int result = run(dlg, [&] {
            type(&dlg, 1030, QStringLiteral("CREA-9"));
            clickSave(&dlg);
            EXPECT_TRUE(dlg.isVisible());
            other.unlock();
            clickSave(&dlg);
        });
        EXPECT_EQ(result, fw::IDOK);
        ASSERT_EQ(boxes->calls().size(), 1u);
        EXPECT_EQ(boxes->calls()[0].text, sql::busyText(sql::WriteAction::Save, QFileInfo(m_path).canonicalFilePath()));
        EXPECT_EQ(boxes->calls()[0].caption, QStringLiteral("Tabela de Profissionais"));
        // The name is compared through hex because only the bytes can show that it was left alone;
        // read as text, it would already have been converted.
        EXPECT_EQ(scalar(QStringLiteral("SELECT CREA || '/' || hex(Nome) FROM TabAux_Profissionais WHERE Id = 2")).toString(),
                  QStringLiteral("CREA-9/4AE9"));
    }
    ::CDialEditProf dlg;
    setUp(dlg, 2);
    run(dlg, [&] {
        type(&dlg, 1026, QStringLiteral("José"));
        clickSave(&dlg);
    });
    // The boxes were not cleared since the busy one, so a count still at 1 means this Save asked
    // and told nothing.
    EXPECT_EQ(boxes->calls().size(), 1u) << lastBox().text.toStdString();
    EXPECT_EQ(scalar(QStringLiteral("SELECT Nome FROM TabAux_Profissionais WHERE Id = 2")).toString(), QStringLiteral("José"));
    sql::setBusyTimeout(3000);
}

// The question a conflict asks, as the user sees it over the editor: every word shows.
TEST_F(CDialEditProf, TheConflictQuestionShowsWhole)
{
    // The recorder that answers boxes in the other tests is removed, so that MessageBox opens a
    // real dialog that can be measured.
    boxes.reset();
    const QString question = sql::changedText(QStringLiteral("\"Nome do profissional\", \"CPF do profissional\""))
        + QStringLiteral("\n\n") + sql::reloadOrKeepQuestion();
    // The hook must exist before MessageBox is called, as that call returns only when the box is
    // closed. The hook checks the box and then closes it with Escape.
    fw::ModalDialogHook hook([&](QDialog* box) {
        for (const QString& cut : quoraltest::cutTexts(box))
            ADD_FAILURE() << cut.toStdString();
        quoraltest::screenshot(box, QStringLiteral("grids_conflito_profissional"));
        QStringList buttons;
        for (QPushButton* b : box->findChildren<QPushButton*>())
            buttons << b->text();
        // The button may carry the mark of its shortcut letter, so both spellings are accepted.
        EXPECT_TRUE(buttons.contains(QStringLiteral("&Sim")) || buttons.contains(QStringLiteral("Sim"))) << buttons.join(u'|').toStdString();
        QTest::keyClick(box, Qt::Key_Escape);
    });
    // Escape counts as "Não", the answer that keeps what the user typed.
    EXPECT_EQ(fw::MessageBox(question, QStringLiteral("Tabela de Profissionais"), fw::MB_YESNO | fw::MB_ICONEXCLAMATION),
              fw::IDNO);
    // Had the hook not run, none of its checks would have failed, so its count is checked as well.
    EXPECT_EQ(hook.count(), 1);
}

// A row another program deleted: told, the dialog closes and its opener reads the table again.
TEST_F(CDialEditProf, ARowNoLongerThereClosesTheDialog)
{
    ::CDialEditProf dlg;
    setUp(dlg, 3);
    OtherProgram other(m_path);
    // Deleted after setUp has read the row, so the dialog opens on a row that the table no longer
    // has.
    other.exec(QStringLiteral("DELETE FROM TabAux_Profissionais WHERE Id = 3"));
    const int result = run(dlg, [&] {
        type(&dlg, 1026, QStringLiteral("Carla C"));
        clickSave(&dlg);
    });
    // The result is that of a Cancel although Save was clicked, since nothing was stored; m_bReler
    // is what tells the opener that its table is out of date.
    EXPECT_EQ(result, fw::IDCANCEL);
    EXPECT_TRUE(dlg.m_bReler);
    EXPECT_TRUE(lastBox().text.startsWith(
        QStringLiteral("Este registro não está mais no banco de dados com o código 3: outro usuário ou programa o excluiu")))
        << lastBox().text.toStdString();
    // The typed name must be nowhere in the table: a Save that finds no row to change must not add
    // one.
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM TabAux_Profissionais WHERE Nome = 'Carla C'")).toInt(), 0);
}

// A grid deletes only the row it showed: a row another user changed since is named and shown as it
// is now, and goes at the next deletion; a busy database deletes nothing until the other write ends.
TEST_F(RowDialogTest, AGridDeletesOnlyWhatItShowed)
{
    sql::setBusyTimeout(20);
    open(QStringLiteral("TabAux_Bairros"), 2);
    // The row is followed by its Id, as its position in the grid may change between the deletions.
    const qint64 id = grid->m_pRecordset->value(QStringLiteral("Id")).toLongLong();
    OtherProgram other(m_path);
    other.exec(QStringLiteral("UPDATE TabAux_Bairros SET Bairro = 'Centro Novo' WHERE Id = %1").arg(id));
    boxes->answer(fw::IDYES);
    EXPECT_FALSE(grid->DeleteCurrentRow());
    // Two boxes: the question whether to delete, answered yes, and then the refusal, which is the
    // one checked.
    ASSERT_EQ(boxes->calls().size(), 2u);
    EXPECT_EQ(boxes->calls()[1].text, sql::changedText(QStringLiteral("\"Bairro\""), sql::WriteAction::Delete));
    EXPECT_EQ(boxes->calls()[1].caption, QStringLiteral("Excluir"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT Bairro FROM TabAux_Bairros WHERE Id = ?"), {id}).toString(), QStringLiteral("Centro Novo"));

    other.lock();
    // The grid now shows "Centro Novo", as stored, so the row itself no longer stands in the way
    // and the lock is the one cause of this second refusal.
    grid->SelectRow(2);
    boxes->clear();
    boxes->answer(fw::IDYES);
    EXPECT_FALSE(grid->DeleteCurrentRow());
    ASSERT_EQ(boxes->calls().size(), 2u);
    EXPECT_EQ(boxes->calls()[1].text, sql::busyText(sql::WriteAction::Delete, QFileInfo(m_path).canonicalFilePath()));
    other.unlock();
    grid->SelectRow(2);
    boxes->answer(fw::IDYES);
    // With the row shown as it is and the lock gone, the same call deletes it.
    EXPECT_TRUE(grid->DeleteCurrentRow());
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM TabAux_Bairros WHERE Id = ?"), {id}).toInt(), 0);
    sql::setBusyTimeout(3000);
}

} // namespace gridtest

namespace gridtest {

// The row dialogs of the records speak Portuguese: no button or label of theirs is English.
// A new row's code reads "Auto Numeração" whole in each row dialog, at the program's font and a
// quarter larger.
TEST_F(RowDialogTest, CodeShowsWholeAtLargerFonts)
{
    const QString autoNumber = QStringLiteral("Auto Numeração");
    // Each entry builds its dialog ready for an addition, the case in which the code reads "Auto
    // Numeração". They are functions so that a new dialog is made under each font, after the font
    // has been set.
    const std::function<std::unique_ptr<fw::Dialog>()> dialogs[] = {
        [&] {
            auto dlg = std::make_unique<::CDialEdit>();
            dlg->m_nTable = 1;
            dlg->m_nMode = 2;
            dlg->m_pRecordset = open(QStringLiteral("TabAux_Municipios"));
            dlg->m_strCodigo = autoNumber;
            dlg->m_cbUF.SetStringBox(&states, QString());
            return std::unique_ptr<fw::Dialog>(std::move(dlg));
        },
        [&] {
            auto dlg = std::make_unique<::CDialEditEmpresa>();
            dlg->m_nMode = 2;
            dlg->m_pRecordset = open(QStringLiteral("TabAux_Empresas"));
            dlg->m_strCodigo = autoNumber;
            return std::unique_ptr<fw::Dialog>(std::move(dlg));
        },
        [&] {
            auto dlg = std::make_unique<::CDialEditProf>();
            dlg->m_nMode = 2;
            dlg->m_pRecordset = open(QStringLiteral("TabAux_Profissionais"));
            dlg->m_strCodigo = autoNumber;
            // The states serve for both lists here, as only the code field is measured and what
            // the lists hold doesn't matter.
            dlg->m_cbEmpresa.SetStringBox(&states, QString());
            dlg->m_cbCategoria.SetStringBox(&states, QString());
            return std::unique_ptr<fw::Dialog>(std::move(dlg));
        },
    };
    const QFont normal = QApplication::font();
    for (const double scale : {1.0, 1.25}) {
        // Each size is worked out from the font saved at the start, not from the current one, so
        // the factors don't multiply: a 10-point font gives 10 and then 12.5.
        QFont f = normal;
        f.setPointSizeF(normal.pointSizeF() * scale);
        QApplication::setFont(f);
        for (const auto& make : dialogs) {
            const std::unique_ptr<fw::Dialog> dlg = make();
            run(*dlg, [&] {
                auto* code = control<QLineEdit>(dlg.get(), 1004);
                ASSERT_EQ(code->text(), autoNumber);
                // The style is asked where the text goes inside the edit. It needs an option
                // filled with the edit's state, rectangle and frame width, or the room it returns
                // would be that of another frame.
                QStyleOptionFrame opt;
                opt.initFrom(code);
                opt.rect = code->rect();
                opt.lineWidth = code->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, code);
                const QMargins margins = code->textMargins();
                // The text area less the line edit's own margin of two pixels each side.
                const int room = code->style()->subElementRect(QStyle::SE_LineEditContents, &opt, code).width() -
                                 margins.left() - margins.right() - 4;
                // A contents width of 120 with no text margins leaves a room of 116, and the
                // text's width in the edit's own font must not exceed it.
                EXPECT_LE(code->fontMetrics().horizontalAdvance(code->text()), room)
                    << dlg->windowTitle().toStdString() << " at " << scale;
                if (scale > 1 && qobject_cast<::CDialEdit*>(dlg.get()))
                    quoraltest::screenshot(dlg.get(), QStringLiteral("grids_dialedit_novo_125"));
            });
        }
    }
    // The font belongs to the whole application, so the tests that run after this one would
    // otherwise get the enlarged one.
    QApplication::setFont(normal);
}

// Every text of a row dialog stops at what its column holds and says so by its label, nothing
// typed being cut at the save; a stored text longer than its column shows whole, and its refusal
// names the field.
TEST_F(RowDialogTest, TextsStopAtTheirColumnsAndSaySo)
{
    // The table column counts only for the address dialog. The label is the one the note must
    // quote, and the limit is the number of characters the column holds.
    const struct {
        int dialog; // 0 address (table), 1 company, 2 professional
        int table;
        int id;
        const char* label;
        int limit;
    } cases[] = {
        {0, 0, 1005, "UF", 2},
        {0, 1, 1005, "Municipio", 255},
        {0, 3, 1005, "Logradouro", 255},
        {1, 0, 1035, "Nome fantasia", 255},
        {1, 0, 1040, "Razão social", 255},
        {1, 0, 1044, "CREA da empresa", 255},
        {2, 0, 1026, "Nome do profissional", 255},
        {2, 0, 1030, "CREA do profissional", 255},
    };
    for (const auto& c : cases) {
        std::unique_ptr<fw::Dialog> dlg;
        if (c.dialog == 0) {
            auto d = std::make_unique<::CDialEdit>();
            d->m_nTable = c.table;
            d->m_pRecordset = open(QString::fromLatin1(kTables[c.table]));
            d->m_cbUF.SetStringBox(&states, QString());
            d->m_nMode = 2;
            dlg = std::move(d);
        } else if (c.dialog == 1) {
            auto d = std::make_unique<::CDialEditEmpresa>();
            d->m_pRecordset = open(QStringLiteral("TabAux_Empresas"));
            d->m_nMode = 2;
            dlg = std::move(d);
        } else {
            auto d = std::make_unique<::CDialEditProf>();
            d->m_pRecordset = open(QStringLiteral("TabAux_Profissionais"));
            d->m_cbEmpresa.SetStringBox(&states, QString());
            d->m_cbCategoria.SetStringBox(&states, QString());
            d->m_nMode = 2;
            dlg = std::move(d);
        }
        boxes->clear();
        run(*dlg, [&] {
            // One character more than the limit is typed: for the state's "UF", three x's must
            // leave two, and for the others 256 must leave 255.
            type(dlg.get(), c.id, QString(c.limit + 1, u'x'));
            settle();
            EXPECT_EQ(control<QLineEdit>(dlg.get(), c.id)->text().size(), c.limit) << c.label;
            // The note by the field is compared with the text built for the same label and limit,
            // so a field tied to the wrong label or length fails here.
            EXPECT_EQ(kit::FieldNoteText(control<QLineEdit>(dlg.get(), c.id)),
                      kit::TextLimitMessage(QString::fromUtf8(c.label), c.limit));
        });
        EXPECT_TRUE(boxes->calls().empty()) << c.label;
    }

    const QString longName(300, u'n');
    // The name is stored straight through SQL, since the edit itself would stop the typing at 255.
    conn.execute(QStringLiteral("UPDATE TabAux_Empresas SET Nome_Fantasia = ? WHERE Id = 2"), {longName});
    ::CDialEditEmpresa dlg;
    dlg.m_pRecordset = open(QStringLiteral("TabAux_Empresas"), 2);
    boxes->clear();
    const int result = run(dlg, [&] {
        // The limit applies to typing and not to loading: all 300 characters are shown, so the
        // user sees what is stored instead of a shortened copy that a Save could write.
        EXPECT_EQ(control<QLineEdit>(&dlg, 1035)->text(), longName);
        clickSave(&dlg);
        // The refusal also takes the user to the field it names, while the stored text stays at
        // its full length.
        EXPECT_TRUE(isFocus(control<QLineEdit>(&dlg, 1035)));
    });
    EXPECT_EQ(result, fw::IDCANCEL);
    EXPECT_EQ(lastBox().text, QStringLiteral("Campo inválido Nome Fantasia"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT Nome_Fantasia FROM TabAux_Empresas WHERE Id = 2")).toString(), longName);
}

// Every text is Portuguese but the company and professional dialogs' "Cancel", which those two
// dialogs have always read; the address dialog reads "Cancelar".
TEST_F(RowDialogTest, ButtonsAndLabelsArePortuguese)
{
    // The \b marks match whole words, so "Cancelar" is not taken for "Cancel", nor "Nome" for
    // "No".
    static const QRegularExpression english(
        QStringLiteral("\\b(Cancel|Save|Close|Invalid|Error|Unhandled|Field|Yes|No|Apply|Help)\\b"));
    const struct {
        std::function<std::unique_ptr<fw::Dialog>()> make;
        const char* cancel;
    } dialogs[] = {
        {[] { return std::make_unique<::CDialEdit>(); }, "Cancelar"},
        {[] { return std::make_unique<::CDialEditEmpresa>(); }, "Cancel"},
        {[] { return std::make_unique<::CDialEditProf>(); }, "Cancel"},
    };
    // The dialogs are built but not run, as their buttons and labels can be read without a row or
    // a recordset.
    for (const auto& d : dialogs) {
        const std::unique_ptr<fw::Dialog> dlg = d.make();
        auto* cancel = control<QAbstractButton>(dlg.get(), fw::IDCANCEL);
        ASSERT_NE(cancel, nullptr);
        EXPECT_EQ(cancel->text(), QString::fromUtf8(d.cancel));
        // The cancel button is left out because its text was compared exactly above, and in two of
        // the dialogs it would match the pattern.
        for (const QAbstractButton* b : dlg->findChildren<QAbstractButton*>())
            if (b != cancel) {
                EXPECT_FALSE(english.match(b->text()).hasMatch()) << dlg->windowTitle().toStdString() << ": "
                                                                   << b->text().toStdString();
            }
        for (const QLabel* l : dlg->findChildren<QLabel*>())
            EXPECT_FALSE(english.match(l->text()).hasMatch()) << dlg->windowTitle().toStdString() << ": "
                                                               << l->text().toStdString();
    }
}

} // namespace gridtest

namespace gridtest {

// A keyboard user types down the fields: a municipality's state follows its name, the
// professional's CPF, name and CREA follow the company and come before the occupation.
TEST_F(CDialEditProf, TabGoesDownTheFields)
{
    ::CDialEditProf dlg;
    // An addition is enough here, as the order of the fields is what is tested; reject() then ends
    // the run without a Save.
    setUp(dlg, 0);
    run(dlg, [&] {
        expectTabGoesDown(&dlg);
        dlg.reject();
    });
}

TEST_F(CDialEdit, TabGoesDownTheFields)
{
    ::CDialEdit dlg;
    // Table 1 is the one that shows the state list, so the walk takes in the list as well as the
    // name. The check below makes sure it is there to be visited.
    setUp(dlg, 1, 0);
    run(dlg, [&] {
        ASSERT_TRUE(dlg.m_cbUF.isVisible());
        expectTabGoesDown(&dlg);
        dlg.reject();
    });
}

TEST_F(CDialEditEmpresa, TabGoesDownTheFields)
{
    ::CDialEditEmpresa dlg;
    // Opened without a row and in mode 2, for an addition. This dialog has no lists to attach, so
    // nothing more is needed before it runs.
    dlg.m_pRecordset = open(QStringLiteral("TabAux_Empresas"));
    dlg.m_nMode = 2;
    run(dlg, [&] {
        expectTabGoesDown(&dlg);
        dlg.reject();
    });
}

} // namespace gridtest
