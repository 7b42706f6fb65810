#pragma once
// The address-table editor, "Tabela de Endereços": states, municipalities (filtered by state),
// neighbourhoods and streets in a record grid, their rows added, edited and deleted through the
// address row dialog. A municipality's state shows by its abbreviation.

#include "ArrayStringBox.h"
#include "DataComboBox.h"
#include "DataGrid.h"

#include "widgets/ResizeDialog.h"

#include <QComboBox>
#include <QHash>
#include <QLabel>

#include <functional>

namespace kit {
class IconButton;
}

// The editor's grid: a municipality's state is looked up in the editor's state list (an id it
// lacks shows empty), and a row still referenced is never deleted; of the states, only the last
// may go, since addresses keep a state by its position.
class CDataGridEnd : public CDataGrid {
    Q_OBJECT
public:
    using CDataGrid::CDataGrid;
    void OnGetDispInfo(kit::GridDispInfo& info) override;
    QString DisplayText(const CGridField& field, const QVariant& value, int column) const override;

    QHash<QString, QString> m_mapUF; // state Id -> UF

protected:
    QString DeleteRefusal() override;
};

class CDataGrid_Dlg : public kit::ResizeDialog {
    Q_OBJECT
public:
    enum { IDD = 102, IDC_GRID = 6230, IDC_TABELA = 453, IDC_UF = 1003, IDC_UF_LABEL = 1016 };
    using Requery = std::function<void(const QString& table)>;

    CDataGrid_Dlg(const sql::Connection& conn, Requery requery, QWidget* parent = nullptr);
    ~CDataGrid_Dlg() override;

    bool OnInitDialog() override;
    void AbrirTabela();

    CArrayStringBox m_boxUF;
    CDataGridEnd m_Grid;
    sql::Connection m_pConnection;
    QComboBox m_cbTabela;
    CDataComboBox m_cbUF;
    QLabel m_stUF;
    QString m_strCodUF;
    kit::IconButton* m_btnFechar;

private:
    void DefinirColunas();
    void OnEditarRegistro();
    void OnIncluirRegistros();
    void OnExcluirRegistro();
    // Fills both state lists again, keeping the filter's state when it is still there.
    void FillStates();
    void StatesChanged();

    Requery m_requery;
};
