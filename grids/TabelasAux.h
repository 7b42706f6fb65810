#pragma once
// The viewer of the auxiliary tables, "Tabelas Auxiliares": one table at a time in a record
// grid, chosen in a list below it; sorting and finding, no editing.

#include "DataGrid.h"

#include "framework/Dialog.h"

#include <QComboBox>

#include <functional>

// The viewer's grid: property types show by name and a failed read is reported once.
class CDataGridAux : public CDataGrid {
    Q_OBJECT
public:
    using CDataGrid::CDataGrid;
    void OnGetDispInfo(kit::GridDispInfo& info) override;
    QString DisplayText(const CGridField& field, const QVariant& value, int column) const override;
};

class CTabelasAux : public fw::Dialog {
    Q_OBJECT
public:
    enum { IDD = 116, IDC_GRID = 6230, IDC_TABELA = 1006 };

    // The document's connection, on which every table is read.
    explicit CTabelasAux(const sql::Connection& conn, QWidget* parent = nullptr);
    ~CTabelasAux() override;

    bool OnInitDialog() override;
    // Sets up the grid's columns for the chosen table and opens it.
    void AbrirTabela();

    // The tables the chooser offers, in its order.
    struct Column {
        const char* name;
        const char* caption;
        int width;
        int format; // -1 keeps the alignment of the column shown before
    };
    struct Table {
        const char* table;
        const char* title;
        Column columns[3];
        int columnCount;
    };
    static const std::vector<Table>& tables();

    CDataGridAux m_Grid;
    QComboBox m_cbTabela;

private:
    sql::Connection m_pConnection;
};

// The property type's name of a TpImovel code (1 to 10); empty for any other code.
QString TipoImovelNome(int tpImovel);
