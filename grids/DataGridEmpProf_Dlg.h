#pragma once
// The companies and professionals editor, "Tabelas de Profissionais e Empresas": one table at a
// time in a record grid, its rows added, edited and deleted through the company and
// professional dialogs. A professional's company and occupation show by name.

#include "ArrayStringBox.h"
#include "DataGrid.h"

#include "widgets/ResizeDialog.h"

#include <QComboBox>
#include <QHash>

#include <functional>

namespace kit {
class IconButton;
}

// The editor's grid: a professional's company and occupation are looked up in the editor's
// lists (an id they lack shows empty), and a row still referenced is never deleted.
class CDataGridEmpProf : public CDataGrid {
    Q_OBJECT
public:
    using CDataGrid::CDataGrid;
    void OnGetDispInfo(kit::GridDispInfo& info) override { OnGetDispInfoLookup(info); }
    virtual void OnGetDispInfoLookup(kit::GridDispInfo& info);
    QString DisplayText(const CGridField& field, const QVariant& value, int column) const override;

    QHash<QString, QString> m_mapEmpresas;   // company Id -> Razao_Social
    QHash<QString, QString> m_mapCategorias; // occupation Id -> Categoria

protected:
    QString DeleteRefusal() override;
};

class CDataGridEmpProf_Dlg : public kit::ResizeDialog {
    Q_OBJECT
public:
    enum { IDD = 430, IDC_GRID = 6230, IDC_TABELA = 453 };
    using Requery = std::function<void(const QString& table)>;

    // The editor works on the connection; requery re-reads the document's list of a table.
    CDataGridEmpProf_Dlg(const sql::Connection& conn, Requery requery, QWidget* parent = nullptr);
    ~CDataGridEmpProf_Dlg() override;

    bool OnInitDialog() override;
    void AbrirTabela();

    CArrayStringBox m_boxEmpresas;
    CArrayStringBox m_boxCategorias;
    CDataGridEmpProf m_Grid;
    sql::Connection m_pConnection;
    QComboBox m_cbTabela;
    kit::IconButton* m_btnFechar;
    int m_nTabela = 0; // the table shown first: 0 companies, 1 professionals

private:
    void DefinirColunas();
    void OnEditarRegistro();
    void OnIncluirRegistros();
    void EditarEmpresa();
    void EditarProfissional();
    void IncluirEmpresa();
    void IncluirProfissional();
    void FillEmpresas();
    void requery(const QString& table);

    Requery m_requery;
};
