// The companies and professionals editor and the address-table editor, driven through their
// tool bars and lists as the user drives them, with the row dialogs filled in by the test.
#include "GridsFixture.h"

#include "support/ModelTester.h"

#include "grids/DataGridEmpProf_Dlg.h"
#include "grids/DataGrid_Dlg.h"
#include "grids/DialEdit.h"
#include "grids/DialEditEmpresa.h"
#include "grids/DialEditProf.h"
#include "grids/GridWindows.h"

#include "ShellWindows.h"

#include "widgets/MaskEdit.h"
#include "widgets/StatusBar.h"
#include "support/OtherProgram.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QToolBar>

namespace gridtest {

namespace {

// Command numbers shared by both editors: the tests pass them to SendCommand and look tool bar
// buttons up by them, so they must equal the numbers the editors answer to.
enum { ID_PRIMEIRO = 32573, ID_ANTERIOR = 32572, ID_PROXIMO = 32574, ID_ULTIMO = 32575, ID_INCLUIR = 32616,
       ID_EDITAR = 32618, ID_EXCLUIR = 32617 };

} // namespace

// The editor with a hook that hands every dialog it opens to the test.
class EditorTest : public GridsTest {
protected:
    using Action = std::function<void(QDialog*)>;
    // The first call of the hook is the editor itself; later ones the dialogs it opens.
    int run(fw::Dialog& editor, const std::function<void()>& inEditor, const Action& onDialog = {})
    {
        // The hook must exist before DoModal, because the modal loop does not return until the
        // editor ends; everything a test does while the editor is open therefore runs inside this
        // callback. It is called again, nested, when a command of the editor opens a row dialog.
        fw::ModalDialogHook hook([&](QDialog* d) {
            if (d == &editor) {
                inEditor();
                // A test step may already have closed the editor; it is ended here only if still
                // showing, so that DoModal returns.
                if (editor.isVisible())
                    editor.EndDialog(fw::IDOK);
                return;
            }
            // Counts only the dialogs the editor opened, as the editor itself returned above. A
            // test can so prove that a command was refused before any dialog came up.
            ++opened;
            if (onDialog)
                onDialog(d);
            // A dialog the test left open, or that refused to save, is cancelled here. Without
            // this the nested modal loop would not end and the SendCommand that opened it would
            // not return. The cast relies on the editors opening nothing but fw::Dialog classes.
            if (d->isVisible())
                static_cast<fw::Dialog*>(d)->EndDialog(fw::IDCANCEL);
        });
        return editor.DoModal();
    }
    // The callback an editor gets at construction and calls with the name of a table it has
    // changed. It captures the fixture, so the editor must not outlive the test.
    std::function<void(const QString&)> recorder()
    {
        return [this](const QString& table) { requeried << table; };
    }
    // Table names in the order the editor reported them, repeats included; the tests compare the
    // whole list, so an extra or missing report fails too.
    QStringList requeried;
    int opened = 0;
};

// The fixture has the name of the class it tests and hides it inside this namespace, which is why
// the tests write ::CDataGridEmpProf_Dlg for the editor.
class CDataGridEmpProf_Dlg : public EditorTest {};

// Opens the editor on the professionals, checks how codes are shown as names, then switches the
// same window to the companies. Looking alone must raise no message and report no table.
TEST_F(CDataGridEmpProf_Dlg, ProfessionalsShowTheirCompanyAndOccupationByName)
{
    ::CDataGridEmpProf_Dlg dlg(conn, recorder());
    // Chosen before the dialog runs, since the editor opens on this table: 0 is the companies, 1
    // the professionals.
    dlg.m_nTabela = 1;
    // Attached before the editor runs and held to the end of the test, so that loading the grid
    // and switching its table happen under the model checks.
    auto tester = quoraltest::attachModelTester(dlg.m_Grid.model());
    run(dlg, [&] {
        EXPECT_EQ(dlg.m_cbTabela.currentText(), QStringLiteral("Profissionais"));
        EXPECT_EQ(captions(dlg.m_Grid), (QStringList{"Id", "Empresa", "CPF Profissional", "Nome do Profissional",
                                                     "CREA do Profissional", "Ocupação do Profissional"}));
        // Row 0 of the grid holds the captions, so row 1 is the first record.
        EXPECT_EQ(rowTexts(dlg.m_Grid, 1),
                  (QStringList{"1", "Avalia Imóveis Ltda.", "11122233344", "Ana Souza", "C-11", "Responsável Técnico"}));
        // Here and in the two checks below, a code that matches no row gives an empty cell, not
        // the bare number and not an error.
        EXPECT_EQ(cell(dlg.m_Grid, 2, 1), QString()) << "company 0";
        EXPECT_EQ(cell(dlg.m_Grid, 3, 5), QString()) << "an occupation no row has";
        EXPECT_EQ(cell(dlg.m_Grid, 4, 1), QString()) << "no company";
        EXPECT_EQ(cell(dlg.m_Grid, 5, 1), QStringLiteral("Perícias Sul S.A."));
        // -1 means no column is marked as sorted; the address editor, in contrast, opens sorted by
        // column 0.
        EXPECT_EQ(dlg.m_Grid.GetSortColumn(), -1);
        EXPECT_FALSE(dlg.m_Grid.GetSelectedRange().isValid());
        // The status bar: the message pane, then the lock-key panes.
        ASSERT_NE(dlg.statusBar(), nullptr);
        // Four panes: one for messages plus the three lock keys checked below. The keys must have
        // an index above 0 because pane 0 is the message pane.
        EXPECT_EQ(dlg.statusBar()->GetPaneCount(), 4);
        for (int id : {fw::ID_INDICATOR_CAPS, fw::ID_INDICATOR_NUM, fw::ID_INDICATOR_SCRL})
            EXPECT_GT(dlg.statusBar()->CommandToIndex(id), 0) << id;
        dlg.m_Grid.SelectRow(1);
        quoraltest::screenshot(&dlg, QStringLiteral("grids_empresas_profissionais"));

        // Changing the combo box reloads the grid at once, with other columns as well as other
        // rows.
        dlg.m_cbTabela.setCurrentIndex(0);
        EXPECT_EQ(captions(dlg.m_Grid), (QStringList{"Id", "CNPJ", "Nome Fantasia", "Razão Social", "CREA da Empresa"}));
        // The caption row plus three companies.
        EXPECT_EQ(dlg.m_Grid.GetRowCount(), 4);
        EXPECT_EQ(rowTexts(dlg.m_Grid, 3), (QStringList{"3", "", "Sem Vínculo", "Sem Vínculo ME", ""}));
        settle();
    });
    EXPECT_TRUE(boxes->calls().empty()) << lastBox().text.toStdString();
    EXPECT_TRUE(requeried.isEmpty());
}

// Adds a company and then edits it in one run of the editor. The second callback serves both
// dialogs and tells them apart by their mode.
TEST_F(CDataGridEmpProf_Dlg, AddingACompanyStoresItsDigitsAndReReadsTheGrid)
{
    ::CDataGridEmpProf_Dlg dlg(conn, recorder());
    run(
        dlg,
        [&] {
            EXPECT_EQ(dlg.m_boxEmpresas.size(), 3u);
            // SendCommand returns only after the row dialog has been filled in, saved and closed
            // by the callback below, so the next lines see the finished result.
            dlg.SendCommand(ID_INCLUIR);
            EXPECT_EQ(dlg.m_Grid.GetRowCount(), 5);
            // An added company is not selected, unlike an added professional, so the test has to
            // select row 4 itself before editing.
            EXPECT_FALSE(dlg.m_Grid.GetSelectedRange().isValid());
            EXPECT_EQ(dlg.m_boxEmpresas.size(), 4u) << "the company list is read again";
            EXPECT_EQ(cell(dlg.m_Grid, 4, 3), QStringLiteral("Nova Avaliações"));

            // Editing it: the grid shows the change at once.
            dlg.m_Grid.SelectRow(4);
            dlg.SendCommand(ID_EDITAR);
            EXPECT_EQ(cell(dlg.m_Grid, 4, 2), QStringLiteral("Nova"));
        },
        [&](QDialog* d) {
            auto* edit = qobject_cast<CDialEditEmpresa*>(d);
            ASSERT_NE(edit, nullptr);
            // Mode 2 is a new row, mode 0 an existing one. A new row shows a placeholder instead
            // of a code, as the database numbers it on saving.
            if (edit->m_nMode == 2) {
                EXPECT_EQ(control<QLineEdit>(d, 1004)->text(), QStringLiteral("Auto Numeração"));
                type(d, 1027, QStringLiteral("11222333000181"));
                // The mask puts the punctuation in while digits are typed, and the masked text is
                // what gets stored: 11222333000181 becomes 11.222.333/0001-81 in the table.
                EXPECT_EQ(edit->m_editCNPJ->text(), QStringLiteral("11.222.333/0001-81"));
                type(d, 1040, QStringLiteral("Nova Avaliações"));
            } else {
                EXPECT_EQ(control<QLineEdit>(d, 1040)->text(), QStringLiteral("Nova Avaliações"));
                type(d, 1035, QStringLiteral("Nova"));
            }
            clickSave(d);
            // A save that succeeds closes the dialog; one still visible here would have been
            // refused.
            EXPECT_FALSE(d->isVisible());
        });
    EXPECT_EQ(opened, 2);
    EXPECT_EQ(scalar(QStringLiteral("SELECT CNPJ FROM TabAux_Empresas WHERE Id = 4")).toString(),
              QStringLiteral("11.222.333/0001-81"));
    // A field left blank is stored as NULL, not as an empty string.
    EXPECT_TRUE(scalar(QStringLiteral("SELECT CREA IS NULL FROM TabAux_Empresas WHERE Id = 4")).toBool());
    // One report for the added row and one for the edit.
    EXPECT_EQ(requeried, (QStringList{"TabAux_Empresas", "TabAux_Empresas"}));
}

// Saves a new professional with the combo boxes as the dialog preset them, and checks that the new
// row is read back, focused and stored with numeric codes.
TEST_F(CDataGridEmpProf_Dlg, AddingAProfessionalWritesIntegerCodesAndSelectsTheNewRow)
{
    ::CDataGridEmpProf_Dlg dlg(conn, recorder());
    dlg.m_nTabela = 1;
    run(
        dlg,
        [&] {
            dlg.SendCommand(ID_INCLUIR);
            // The caption row, the five professionals there before and the new one, which
            // therefore lands on row 6.
            EXPECT_EQ(dlg.m_Grid.GetRowCount(), 7);
            EXPECT_EQ(dlg.m_Grid.GetFocusCell().row, 6);
            EXPECT_EQ(rowTexts(dlg.m_Grid, 6), (QStringList{"6", "Avalia Imóveis Ltda.", "987.654.321/00", "Fábio Nunes", "",
                                                            "Representante Legal"}));
        },
        [&](QDialog* d) {
            auto* edit = qobject_cast<CDialEditProf*>(d);
            ASSERT_NE(edit, nullptr);
            // A new professional starts with a company and an occupation already chosen, so only
            // the CPF and the name need typing.
            EXPECT_EQ(edit->m_cbEmpresa.currentText(), QStringLiteral("Avalia Imóveis Ltda."));
            EXPECT_EQ(edit->m_cbCategoria.currentText(), QStringLiteral("Representante Legal"));
            type(d, 1048, QStringLiteral("98765432100"));
            type(d, 1026, QStringLiteral("Fábio Nunes"));
            QTest::keyClick(control<QLineEdit>(d, 1026), Qt::Key_Return); // Save is the default button
            EXPECT_FALSE(d->isVisible());
            // Both flags are set although the test touched neither combo box: for a new row the
            // preset choices count as changes.
            EXPECT_TRUE(edit->m_bEmpresaChanged);
            EXPECT_TRUE(edit->m_bCategoriaChanged);
        });
    // typeof gives the storage class SQLite used for the value. Reading the codes with toInt would
    // not show the difference, since the text "1" also converts to 1.
    EXPECT_EQ(scalar(QStringLiteral("SELECT typeof(Id_CNPJ) || typeof(Categoria) FROM TabAux_Profissionais WHERE Id = 6"))
                  .toString(),
              QStringLiteral("integerinteger"));
    // Adding a professional reports the companies too, and before the professionals; editing one
    // reports the professionals alone.
    EXPECT_EQ(requeried, (QStringList{"TabAux_Empresas", "TabAux_Profissionais"}));
}

// Edits the same row twice. The first edit changes only the name, the second only the company, and
// the flags left by the dialog show which codes changed.
TEST_F(CDataGridEmpProf_Dlg, EditingAProfessionalReloadsOnlyWhenACodeChanged)
{
    ::CDataGridEmpProf_Dlg dlg(conn, recorder());
    dlg.m_nTabela = 1;
    int step = 0;
    run(
        dlg,
        [&] {
            dlg.m_Grid.SelectRow(2); // Bruno, of company 0
            dlg.SendCommand(ID_EDITAR);
            // The name is column 3 and comes from the row itself, so it shows without a reload.
            EXPECT_EQ(cell(dlg.m_Grid, 2, 3), QStringLiteral("Bruno Lima Filho"));
            EXPECT_EQ(dlg.m_Grid.GetFocusCell().row, 2);
            dlg.SendCommand(ID_EDITAR);
            // The company is shown by name although the row holds only its code, so a changed code
            // needs the reload. That must not lose the user's place, hence the focus check that
            // follows.
            EXPECT_EQ(cell(dlg.m_Grid, 2, 1), QStringLiteral("Perícias Sul S.A."));
            EXPECT_EQ(dlg.m_Grid.GetFocusCell().row, 2) << "re-read with the row selected";
        },
        [&](QDialog* d) {
            auto* edit = static_cast<CDialEditProf*>(d);
            // Counts the dialogs: the first one opened takes the name, the second the company.
            if (step++ == 0) {
                EXPECT_EQ(edit->m_cbEmpresa.currentIndex(), -1) << "company 0 is no listed company";
                EXPECT_EQ(edit->m_cbCategoria.currentText(), QStringLiteral("Representante Legal"));
                type(d, 1026, QStringLiteral("Bruno Lima Filho"));
                clickSave(d);
                // Saving with no company chosen leaves the flag clear, so the unmatched code 0
                // does not pass for a change.
                EXPECT_FALSE(edit->m_bEmpresaChanged);
                EXPECT_FALSE(edit->m_bCategoriaChanged);
            } else {
                // Entry 1 is the second company, Perícias Sul, whose code is 2; the query after
                // the run expects that code, not the index.
                edit->m_cbEmpresa.setCurrentIndex(1);
                clickSave(d);
                EXPECT_TRUE(edit->m_bEmpresaChanged);
                EXPECT_FALSE(edit->m_bCategoriaChanged);
            }
        });
    EXPECT_EQ(scalar(QStringLiteral("SELECT Id_CNPJ FROM TabAux_Profissionais WHERE Id = 2")).toInt(), 2);
    EXPECT_EQ(requeried, (QStringList{"TabAux_Profissionais", "TabAux_Profissionais"}));
    EXPECT_TRUE(boxes->calls().empty()) << lastBox().text.toStdString();
}

// With both tables empty, adding and editing must each stop at a message without opening a dialog.
TEST_F(CDataGridEmpProf_Dlg, NoProfessionalIsAddedWithoutACompany)
{
    // The professionals go first because their rows refer to the companies; no row is left
    // pointing at a deleted company in between.
    conn.execute(QStringLiteral("DELETE FROM TabAux_Profissionais"));
    conn.execute(QStringLiteral("DELETE FROM TabAux_Empresas"));
    ::CDataGridEmpProf_Dlg dlg(conn, recorder());
    dlg.m_nTabela = 1;
    run(dlg, [&] {
        dlg.SendCommand(ID_INCLUIR);
        dlg.SendCommand(ID_EDITAR);
    });
    // Stays 0 because run counts each dialog the editor opens besides itself.
    EXPECT_EQ(opened, 0);
    // Fatal on purpose, as the next lines index into the list.
    ASSERT_EQ(boxes->calls().size(), 2u);
    EXPECT_EQ(boxes->calls()[0].text, QStringLiteral("Você não pode incluir profissionais antes de cadastrar a empresa!"));
    EXPECT_EQ(boxes->calls()[1].text, QStringLiteral("Por favor, selecione o registro"));
}

// Moves through the five professionals with the tool bar, then runs the three record commands from
// the keyboard.
TEST_F(CDataGridEmpProf_Dlg, ToolBarAndKeysDriveTheRecords)
{
    ::CDataGridEmpProf_Dlg dlg(conn, recorder());
    QList<int> modes;
    dlg.m_nTabela = 1;
    run(dlg, [&] {
        // Brings the enabled state of the buttons up to date before it is checked below.
        app->updateCommandUI();
        for (int id : {ID_PRIMEIRO, ID_ANTERIOR, ID_PROXIMO, ID_ULTIMO, ID_INCLUIR, ID_EDITAR, ID_EXCLUIR}) {
            QAction* a = dlg.toolBarAction(id);
            ASSERT_NE(a, nullptr) << id;
            EXPECT_TRUE(a->isEnabled()) << id;
            EXPECT_FALSE(a->icon().isNull()) << id;
        }
        EXPECT_EQ(dlg.toolBarAction(ID_INCLUIR)->toolTip(), QStringLiteral("Incluir registros"));
        // The focus goes to the last row, 5, and then back to 4. Further down, first and next lead
        // to row 1 and then 2, as row 0 is the captions.
        dlg.toolBarAction(ID_ULTIMO)->trigger();
        EXPECT_EQ(dlg.m_Grid.GetFocusCell().row, 5);
        dlg.toolBarAction(ID_ANTERIOR)->trigger();
        EXPECT_EQ(dlg.m_Grid.GetFocusCell().row, 4);
        dlg.toolBarAction(ID_PRIMEIRO)->trigger();
        dlg.toolBarAction(ID_PROXIMO)->trigger();
        EXPECT_EQ(dlg.m_Grid.GetFocusCell().row, 2);

        // The record commands without the mouse: Insert adds, F2 edits, Delete deletes.
        boxes->answer(fw::IDNO);
        for (Qt::Key key : {Qt::Key_Insert, Qt::Key_F2, Qt::Key_Delete}) {
            QApplication::setActiveWindow(&dlg); // each row dialog took it
            // The key is sent to the grid itself and needs the focus there, which a widget gets
            // only in the active window.
            dlg.m_Grid.setFocus();
            QTest::keyClick(&dlg.m_Grid, key);
        }
    }, [&](QDialog* d) {
        // Only notes the mode; run then cancels the dialog, so neither key stores anything.
        modes << static_cast<CDialEditProf*>(d)->m_nMode;
    });
    // Insert opens a dialog for a new row and F2 one for an existing row. Delete opens none: it
    // only asks, and the answer No prepared above keeps the row.
    EXPECT_EQ(modes, (QList<int>{2, 0}));
    EXPECT_EQ(lastBox().text, QStringLiteral("Deseje realmente excluir?"));
}

// Indexed by the table number that the combo box and the row dialog use, so the order must stay: 0
// states, 1 municipalities, 2 neighbourhoods, 3 streets.
const char* const gridTables[] = {"TabAux_UF", "TabAux_Municipios", "TabAux_Bairros", "TabAux_Logradouro"};
// The name column of the table at the same index above; the two arrays must be changed together.
const QString gridColumns[] = {QStringLiteral("UF"), QStringLiteral("Municipio"), QStringLiteral("Bairro"),
                               QStringLiteral("Logradouro")};

class CDataGrid_Dlg : public EditorTest {
protected:
    // The texts of one column without the captions. Entry 0 is grid row 1, so a caller adds 1 to
    // an index to get the row.
    QStringList names(const ::CDataGrid& grid, int column = 1)
    {
        QStringList out;
        for (int r = 1; r < grid.GetRowCount(); ++r)
            out << cell(grid, r, column);
        return out;
    }
};

// Walks the address editor from the states to the municipalities and through three settings of the
// state filter: the first state, SP and all states.
TEST_F(CDataGrid_Dlg, MunicipalitiesFollowTheStateFilter)
{
    ::CDataGrid_Dlg dlg(conn, recorder());
    auto tester = quoraltest::attachModelTester(dlg.m_Grid.model());
    run(dlg, [&] {
        EXPECT_EQ(dlg.m_cbTabela.currentText(), QStringLiteral("UF"));
        EXPECT_FALSE(dlg.m_cbUF.isVisible());
        EXPECT_FALSE(dlg.m_stUF.isVisible());
        // The caption row plus 29 states.
        EXPECT_EQ(dlg.m_Grid.GetRowCount(), 30);
        // Codes start at 0 and row 0 is the captions, so code 26 stands on row 27.
        EXPECT_EQ(rowTexts(dlg.m_Grid, 27), (QStringList{"26", "SP"})) << "states by Id";
        EXPECT_EQ(dlg.m_Grid.GetSortColumn(), 0);

        dlg.m_cbTabela.setCurrentIndex(1);
        EXPECT_TRUE(dlg.m_cbUF.isVisible());
        EXPECT_TRUE(dlg.m_stUF.isVisible());
        // On first showing, the filter stands on the first state, not on the entry for all.
        EXPECT_EQ(dlg.m_cbUF.currentText(), QStringLiteral("--"));
        EXPECT_EQ(captions(dlg.m_Grid), (QStringList{"Código", "Município", "UF"}));
        EXPECT_EQ(dlg.m_Grid.GetRowCount(), 2) << "the first state's municipalities";

        // Found by text, since an entry's position in the list is not the state's code; the code
        // is what m_strCodUF holds, as text.
        dlg.m_cbUF.setCurrentIndex(dlg.m_cbUF.findText(QStringLiteral("SP")));
        EXPECT_EQ(dlg.m_strCodUF, QStringLiteral("26"));
        // Ten municipalities of SP and the caption row.
        EXPECT_EQ(dlg.m_Grid.GetRowCount(), 11);
        EXPECT_EQ(rowTexts(dlg.m_Grid, 1), (QStringList{"26", "São Paulo", "SP"}));
        // The status bar: the message pane, then the lock-key panes.
        ASSERT_NE(dlg.statusBar(), nullptr);
        EXPECT_EQ(dlg.statusBar()->GetPaneCount(), 4);
        for (int id : {fw::ID_INDICATOR_CAPS, fw::ID_INDICATOR_NUM, fw::ID_INDICATOR_SCRL})
            EXPECT_GT(dlg.statusBar()->CommandToIndex(id), 0) << id;
        quoraltest::screenshot(&dlg, QStringLiteral("grids_enderecos"));

        // Leaving for a table without states hides the filter but keeps its choice, which the way
        // back then shows.
        dlg.m_cbTabela.setCurrentIndex(2);
        EXPECT_FALSE(dlg.m_cbUF.isVisible());
        dlg.m_cbTabela.setCurrentIndex(1);
        EXPECT_EQ(dlg.m_Grid.GetRowCount(), 11) << "the state chosen before still filters";

        // The entry for all states is the last of the filter list.
        dlg.m_cbUF.setCurrentIndex(dlg.m_cbUF.count() - 1);
        EXPECT_TRUE(dlg.m_cbUF.IsAllEntrySelected());
        EXPECT_EQ(dlg.m_Grid.GetRowCount(), 78);
        // This municipality and the next have no state that can be shown. Their state cell is
        // empty, and they are still listed when the filter is off.
        EXPECT_EQ(rowTexts(dlg.m_Grid, 75), (QStringList{"100", "Sem Estado", ""}));
        EXPECT_EQ(rowTexts(dlg.m_Grid, 76), (QStringList{"101", "Estado Perdido", ""}));
        EXPECT_EQ(rowTexts(dlg.m_Grid, 77), (QStringList{"5639", "Não informado", "--"}));
        settle();
    });
    EXPECT_TRUE(boxes->calls().empty()) << lastBox().text.toStdString();
}

// Saves the same municipality twice, first untouched and then renamed, and checks that its state
// survives both.
TEST_F(CDataGrid_Dlg, EditingAMunicipalityKeepsItsStateUnlessChosen)
{
    ::CDataGrid_Dlg dlg(conn, recorder());
    int step = 0;
    run(
        dlg,
        [&] {
            dlg.m_cbTabela.setCurrentIndex(1);
            dlg.m_cbUF.setCurrentIndex(dlg.m_cbUF.findText(QStringLiteral("SP")));
            dlg.m_Grid.SelectRow(2); // Campinas
            dlg.SendCommand(ID_EDITAR);
            EXPECT_EQ(cell(dlg.m_Grid, 2, 1), QStringLiteral("Campinas"));
            dlg.SendCommand(ID_EDITAR);
            EXPECT_EQ(cell(dlg.m_Grid, 2, 1), QStringLiteral("Campinas (SP)"));
            EXPECT_EQ(dlg.m_Grid.GetFocusCell().row, 2);
        },
        [&](QDialog* d) {
            auto* edit = static_cast<CDialEdit*>(d);
            EXPECT_EQ(edit->m_cbUF.currentText(), QStringLiteral("SP"));
            if (step++ == 0) {
                // Saving with nothing changed still closes the dialog, but leaves the modified
                // flag clear.
                clickSave(d); // nothing touched
                EXPECT_FALSE(edit->m_bModified);
            } else {
                type(d, 1005, QStringLiteral("Campinas (SP)"));
                clickSave(d);
                EXPECT_TRUE(edit->m_bModified);
            }
        });
    // 26 is the code of SP, unchanged although the dialog was saved twice with its state box
    // untouched.
    EXPECT_EQ(scalar(QStringLiteral("SELECT Cod_UF FROM TabAux_Municipios WHERE Id = 28")).toInt(), 26);
    EXPECT_TRUE(requeried.isEmpty()) << "no state changed";
}

// Adds a state, then a municipality in that state, without closing the editor in between. This
// fails if either the editor's filter or the list it hands to the row dialog is stale.
TEST_F(CDataGrid_Dlg, AnAddedStateIsListedLastAndJoinsTheStateLists)
{
    ::CDataGrid_Dlg dlg(conn, recorder());
    run(
        dlg,
        [&] {
            dlg.SendCommand(ID_INCLUIR);
            EXPECT_EQ(dlg.m_Grid.GetRowCount(), 31);
            // The new state gets code 29 and lands on the last row, 30, which also takes the
            // focus.
            EXPECT_EQ(dlg.m_Grid.GetFocusCell().row, 30);
            EXPECT_EQ(rowTexts(dlg.m_Grid, 30), (QStringList{"29", "ZZ"}));
            // findText gives -1 for a missing entry, so 0 or more means the filter offers the new
            // state.
            EXPECT_GE(dlg.m_cbUF.findText(QStringLiteral("ZZ")), 0);
            EXPECT_EQ(dlg.m_boxUF.back().m_strText, QStringLiteral("ZZ"));
            // A municipality added now can take it.
            dlg.m_cbTabela.setCurrentIndex(1);
            dlg.SendCommand(ID_INCLUIR);
        },
        [&](QDialog* d) {
            auto* edit = static_cast<CDialEdit*>(d);
            // Both dialogs are of the same class; the table number tells whether a state or a
            // municipality is being added.
            if (edit->m_nTable == 0) {
                EXPECT_EQ(d->windowTitle(), QStringLiteral("Tabela de UF"));
                type(d, 1005, QStringLiteral("ZZ"));
            } else {
                // The new state is the last entry here, whereas the filter of the editor ends with
                // the entry for all states.
                EXPECT_EQ(edit->m_cbUF.itemText(edit->m_cbUF.count() - 1), QStringLiteral("ZZ"));
                edit->m_cbUF.setCurrentIndex(edit->m_cbUF.count() - 1);
                type(d, 1005, QStringLiteral("Cidade Nova"));
            }
            clickSave(d);
        });
    EXPECT_EQ(scalar(QStringLiteral("SELECT Cod_UF FROM TabAux_Municipios WHERE Municipio = 'Cidade Nova'")), QVariant(29));
    // Only the new state is reported; the added municipality is not.
    EXPECT_EQ(requeried, QStringList{"TabAux_UF"});
}

// Deletes the last state, then tries one in the middle, which is refused.
TEST_F(CDataGrid_Dlg, DeletingTheLastStateRefillsTheStateLists)
{
    ::CDataGrid_Dlg dlg(conn, recorder());
    run(dlg, [&] {
        EXPECT_EQ(dlg.m_boxUF.size(), 29u);
        dlg.m_Grid.SelectLastRow();
        // The answer must be waiting before the command, because the question comes up while
        // SendCommand is still running.
        boxes->answer(fw::IDYES);
        dlg.SendCommand(ID_EXCLUIR);
        EXPECT_EQ(dlg.m_Grid.GetRowCount(), 29);
        // The list behind the state boxes shrinks along with the grid, from 29 entries to 28.
        EXPECT_EQ(dlg.m_boxUF.size(), 28u);
        // A middle state stays, with the reason given.
        dlg.m_Grid.SelectRow(6);
        dlg.SendCommand(ID_EXCLUIR);
        EXPECT_TRUE(lastBox().text.contains(QStringLiteral("última UF")));
    });
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM TabAux_UF")).toInt(), 28);
    // A single report: the refused deletion makes none.
    EXPECT_EQ(requeried, QStringList{"TabAux_UF"});
}

// A name another row of the same table has, however it is written, is refused with that row's
// name and code, whether a row is renamed to it or added with it; the dialog stays open and
// nothing is stored. A municipality's namesake in another state, and a row's own name written
// anew, are no duplicates.
TEST_F(CDataGrid_Dlg, ANameAnotherRowHasIsRefused)
{
    // Read from the table because the refusal quotes the code of the state that has the name.
    const QString rj = scalar(QStringLiteral("SELECT Id FROM TabAux_UF WHERE UF = 'RJ'")).toString();
    const struct {
        // Index into gridTables and gridColumns, and also the entry of the editor's table box.
        int table;
        const char* state; // the state filter of the municipalities
        const char* row;   // the row renamed; none: a row added
        // The refused spellings differ from the stored name in case, in surrounding spaces or in
        // accents: "rua d'avila" meets "Rua D'Ávila".
        const char* typed;
        QString told;      // empty: stored
    } cases[] = {
        {2, nullptr, "Jardim Europa", "CENTRO",
         QStringLiteral("O bairro \"Centro\" já existe na tabela (código 2). Escolha outro nome ou use o que já existe.")},
        {2, nullptr, nullptr, " centro ",
         QStringLiteral("O bairro \"Centro\" já existe na tabela (código 2). Escolha outro nome ou use o que já existe.")},
        {3, nullptr, "Avenida Paulista", "rua d'avila",
         QStringLiteral("O logradouro \"Rua D'Ávila\" já existe na tabela (código 3). Escolha outro nome ou use o que já "
                        "existe.")},
        {0, nullptr, "SP", "rj",
         QStringLiteral("A UF \"RJ\" já existe na tabela (código %1). Escolha outra sigla ou use a que já existe.").arg(rj)},
        {1, "SP", "Campinas", "SÃO PAULO",
         QStringLiteral("O município \"São Paulo\" já existe na UF SP (código 26). Escolha outro nome ou use o que já "
                        "existe.")},
        {1, "SP", "Campinas", "Salvador", QString()},           // Salvador is in Bahia
        {2, nullptr, "Jardim Europa", "JARDIM EUROPA", QString()}, // its own name
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        boxes->clear();
        const QString table = QString::fromLatin1(gridTables[c.table]);
        // The whole table as one text such as "1:name|2:name", so that any stored change shows in
        // one comparison. The ifnull matters: joining with NULL gives NULL, which group_concat
        // skips, and that row would vanish from the text.
        const auto rows = [&] {
            return scalar(QStringLiteral("SELECT group_concat(Id || ':' || ifnull(%1, ''), '|') FROM (SELECT * FROM %2 "
                                         "ORDER BY Id)")
                              .arg(gridColumns[c.table], table))
                .toString();
        };
        const QString before = rows();
        // Counts the rows whose name is stored just as typed.
        const auto named = [&] {
            return scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?").arg(table, gridColumns[c.table]),
                          {QString::fromUtf8(c.typed)})
                .toInt();
        };
        // A difference is checked rather than a fixed number, because the name may already be
        // there: Salvador exists in Bahia, and renaming Campinas adds a second one.
        const int namedBefore = named();
        ::CDataGrid_Dlg dlg(conn, recorder());
        bool stayed = false;
        run(
            dlg,
            [&] {
                dlg.m_cbTabela.setCurrentIndex(c.table);
                // The municipalities must be filtered to the state first, or the row looked for
                // below may not be listed.
                if (c.state)
                    dlg.m_cbUF.setCurrentIndex(dlg.m_cbUF.findText(QString::fromLatin1(c.state)));
                if (!c.row) {
                    dlg.SendCommand(ID_INCLUIR);
                    return;
                }
                // indexOf gives -1 for a missing name, which becomes 0, the caption row; the check
                // below stops there instead of editing a wrong row.
                const int row = int(names(dlg.m_Grid).indexOf(QString::fromUtf8(c.row))) + 1;
                ASSERT_GT(row, 0);
                dlg.m_Grid.SelectRow(row);
                dlg.SendCommand(ID_EDITAR);
            },
            [&](QDialog* d) {
                type(d, 1005, QString::fromUtf8(c.typed));
                clickSave(d);
                // Noted here because run cancels a dialog left open as soon as this callback
                // returns; afterwards it would be closed in either case.
                stayed = d->isVisible();
                if (stayed) // the name is there to be typed again
                    EXPECT_EQ(control<QLineEdit>(d, 1005)->selectedText(), QString::fromUtf8(c.typed));
            });
        if (c.told.isEmpty()) {
            EXPECT_FALSE(stayed);
            EXPECT_TRUE(boxes->calls().empty()) << lastBox().text.toStdString();
            EXPECT_EQ(named(), namedBefore + 1);
        } else {
            EXPECT_TRUE(stayed);
            ASSERT_EQ(boxes->calls().size(), 1u);
            EXPECT_EQ(lastBox().text, c.told);
            EXPECT_EQ(rows(), before) << "nothing stored";
        }
    }
}

// The document opens the three windows through its table, by the signatures the shell calls.
TEST_F(CDataGrid_Dlg, TheWindowsOpenFromTheDocumentsTable)
{
    // Fills the shell's window table, from which the three functions are then fetched by key.
    RegisterGridWindows();
    const auto empProf = shell::windows().Find(shell::EmpresasProfissionais);
    const auto aux = shell::windows().Find(shell::TabelasAuxiliares);
    const auto enderecos = shell::windows().Find(shell::TabelaEnderecos);
    ASSERT_TRUE(empProf && aux && enderecos);
    QStringList titles;
    // The hook is used directly instead of through run, since these functions create their dialogs
    // themselves and the test has no editor object to compare with.
    fw::ModalDialogHook hook([&](QDialog* d) {
        titles << d->windowTitle();
        // For the editor of companies and professionals the chosen table is noted too, which
        // proves that the 1 passed below arrived. Three windows thus give four texts.
        if (auto* editor = qobject_cast<::CDataGridEmpProf_Dlg*>(d))
            titles << editor->m_cbTabela.currentText();
        // Escape cancels the window, so each call returns IDCANCEL.
        QTest::keyClick(d, Qt::Key_Escape);
    });
    EXPECT_EQ(empProf(conn, 1, recorder()), fw::IDCANCEL);
    EXPECT_EQ(aux(conn, recorder()), fw::IDCANCEL);
    EXPECT_EQ(enderecos(conn, recorder()), fw::IDCANCEL);
    EXPECT_EQ(titles, (QStringList{"Tabelas de Profissionais e Empresas", "Profissionais", "Tabelas Auxiliares",
                                   "Tabela de Endereços"}));
    // The table is reached through the shell and not owned by the test, so the entries are taken
    // out again to keep them from later tests.
    for (const shell::AnyKey& editor : std::initializer_list<shell::AnyKey>{
             shell::EmpresasProfissionais, shell::TabelasAuxiliares, shell::TabelaEnderecos})
        shell::windows().Unregister(editor);
}

// "Sim" after another user changed the row shows it as stored now in the row dialog and, at once,
// in the editor's grid behind it, for each row dialog the editors open; the dialog stays open.
TEST_F(EditorTest, ARowReadAgainShowsAtOnceInTheGridBehind)
{
    // A second user of the same database file, used to change a row behind the editor's back.
    OtherProgram other(m_path);
    const struct {
        const char* what;
        int tabela; // the editor's table: 1 municipalities; 0 companies, 1 professionals
        bool enderecos;
        // Grid row and column to watch, and the number of the dialog's edit box that shows the
        // same value.
        int row, column, field;
        const char* update;
        // The text expected in the grid before the change; null where the case does not fix it.
        const char* before;
        const char* now;
    } cases[] = {
        {"a municipality", 1, true, 1, 1, 1005, "UPDATE TabAux_Municipios SET Municipio = 'Outro Nome' WHERE Id = %1",
         nullptr, "Outro Nome"},
        {"a company", 0, false, 1, 3, 1040, "UPDATE TabAux_Empresas SET Razao_Social = 'Outra Razão' WHERE Id = %1",
         "Avalia Imóveis Ltda.", "Outra Razão"},
        {"a professional", 1, false, 2, 3, 1026, "UPDATE TabAux_Profissionais SET Nome = 'Bruno Outro' WHERE Id = %1",
         "Bruno Lima", "Bruno Outro"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        boxes->clear();
        boxes->answer(fw::IDYES);
        // Held by its base class so that one run call serves both editors. The grid pointer is
        // taken from the concrete class first and stays valid, as moving a unique_ptr does not
        // move the object.
        std::unique_ptr<fw::Dialog> editor;
        ::CDataGrid* grid = nullptr;
        if (c.enderecos) {
            auto e = std::make_unique<::CDataGrid_Dlg>(conn, recorder());
            grid = &e->m_Grid;
            editor = std::move(e);
        } else {
            auto e = std::make_unique<::CDataGridEmpProf_Dlg>(conn, recorder());
            e->m_nTabela = c.tabela;
            grid = &e->m_Grid;
            editor = std::move(e);
        }
        QString before;
        // Set on the last line of the dialog callback. A failed ASSERT leaves only the lambda it
        // stands in, so this shows that the callback got to its end.
        bool reread = false;
        std::unique_ptr<QSignalSpy> told;
        run(
            *editor,
            [&] {
                if (c.enderecos)
                    static_cast<::CDataGrid_Dlg&>(*editor).m_cbTabela.setCurrentIndex(c.tabela);
                grid->SelectRow(c.row);
                // The row is changed after the grid has read it and before the dialog opens, so
                // the save meets a row that is no longer as it was read.
                other.exec(QString::fromUtf8(c.update).arg(cell(*grid, c.row, 0).toInt())); // column 0: the code
                before = cell(*grid, c.row, c.column); // what the grid shows, as it last painted it
                if (c.before) {
                    EXPECT_EQ(before, QString::fromUtf8(c.before));
                }
                // Created only now, so the signals from loading and selecting are not counted.
                told = std::make_unique<QSignalSpy>(grid->model(), &QAbstractItemModel::dataChanged);
                editor->SendCommand(ID_EDITAR);
            },
            [&](QDialog* d) {
                // This text must be lost: after Sim the box shows what the other user stored, not
                // what was typed here.
                type(d, c.field, QStringLiteral("Meu Nome"));
                clickSave(d);
                ASSERT_TRUE(d->isVisible()) << "the dialog stays open after Sim";
                EXPECT_EQ(control<QLineEdit>(d, c.field)->text(), QString::fromUtf8(c.now));
                // The grid is told to paint the row anew, and shows it as stored now.
                bool rowTold = false;
                // dataChanged carries the top left and bottom right cells of the changed area. One
                // signal has to cover the watched cell in both directions; two that each cover
                // only its row or its column do not count.
                for (const QList<QVariant>& signal : *told) {
                    const QModelIndex from = signal[0].toModelIndex(), to = signal[1].toModelIndex();
                    // Model rows start at 0 without the captions, so grid row 2 is model row 1.
                    rowTold = rowTold || (from.row() <= c.row - 1 && to.row() >= c.row - 1 && from.column() <= c.column
                                          && to.column() >= c.column);
                }
                EXPECT_TRUE(rowTold);
                EXPECT_EQ(cell(*grid, c.row, c.column), QString::fromUtf8(c.now)) << "the grid behind still shows " << before.toStdString();
                reread = true;
            });
        EXPECT_TRUE(reread);
        // Exactly one question: reading the row again must not raise a second message.
        ASSERT_EQ(boxes->calls().size(), 1u);
        EXPECT_TRUE(boxes->calls()[0].text.contains(QStringLiteral("Deseja recarregar o registro?")));
    }
}

} // namespace gridtest
