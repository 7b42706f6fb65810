// The row dialogs of the lookup editors run on the recordset of a grid, as the editors run them:
// a grid over a table, the dialog's modal loop driven by the test, and typing into its fields.
#pragma once

#include "GridsFixture.h"

#include "grids/ArrayStringBox.h"
#include "grids/DataGrid.h"
#include "grids/DialEdit.h"

#include "framework/Dialog.h"
#include "grids/DDXFields.h"

#include <QLineEdit>

namespace gridtest {

inline const char* const kTables[] = {"TabAux_UF", "TabAux_Municipios", "TabAux_Bairros", "TabAux_Logradouro"};

class RowDialogTest : public GridsTest {
protected:
    // A grid over the table, as the editors hold it; the recordset is on the record of the row.
    std::shared_ptr<sql::Recordset> open(const QString& table, int row = 0)
    {
        grid = std::make_unique<::CDataGrid>();
        grid->m_arrFields = {CGridField{QStringLiteral("Código"), QStringLiteral("Id"), 80, 1, 0, true},
                             CGridField{QStringLiteral("Nome"), QStringLiteral("Id"), 80, 0, 0, true}};
        grid->OpenTable(conn, QStringLiteral("*"), table, QString(), 0, true);
        if (row > 0) {
            grid->SelectRow(row);
            EXPECT_EQ(grid->GetCurrentRow(), row);
        }
        return grid->m_pRecordset;
    }
    // Runs the dialog; the action sees it open. A dialog still open afterwards is cancelled.
    int run(fw::Dialog& dlg, const std::function<void()>& action)
    {
        shown = 0;
        fw::ModalDialogHook hook([&](QDialog*) {
            ++shown;
            action();
            if (dlg.isVisible())
                QTest::keyClick(&dlg, Qt::Key_Escape);
        });
        return dlg.DoModal();
    }
    std::unique_ptr<::CDataGrid> grid;
    ::CArrayStringBox states;
    int shown = 0;
};

class CDialEdit : public RowDialogTest {
protected:
    void SetUp() override
    {
        RowDialogTest::SetUp();
        states.Fill(conn, QStringLiteral("SELECT * FROM TabAux_UF ORDER BY UF"), QStringLiteral("UF"), QStringLiteral("Id"));
    }
    // The dialog as the address editor sets it up for a row (0 adds).
    void setUp(::CDialEdit& dlg, int table, int row)
    {
        dlg.m_nTable = table;
        dlg.m_pRecordset = open(QString::fromLatin1(kTables[table]), row);
        dlg.m_nMode = row > 0 ? 0 : 2;
        dlg.m_strCodigo = row > 0 ? VariantToString(dlg.m_pRecordset->value(QStringLiteral("Id"))) : QStringLiteral("Auto Numeração");
        dlg.m_strOldUF = row > 0 && table == 1 ? VariantToString(dlg.m_pRecordset->value(QStringLiteral("COD_UF"))) : QString();
        dlg.m_cbUF.SetStringBox(&states, dlg.m_strOldUF);
    }
};

} // namespace gridtest
