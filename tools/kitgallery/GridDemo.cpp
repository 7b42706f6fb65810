// The grids: a record grid over municipalities kept outside it (a caption click re-sorts them
// as a query would), and a sample in the editable cell grid with its row numbers and ticks
// frozen at the left, a filter bar and a choice column.
#include "Demos.h"

#include "widgets/CellGrid.h"
#include "widgets/VirtualGrid.h"

#include <QLabel>
#include <QSplitter>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace {

// Fills a page with two grids that keep their data in opposite ways. The upper one stores no
// records: it asks a handler for the text of a cell, and the handler reads a shared vector of
// these structs. A click on a heading sorts that vector in place, records the new sort column in
// the grid and refreshes it, in that order. The lower grid holds its own cell values, generated by
// arithmetic on the row number, and reports edits and requests for a new row through signals that
// are answered here.
struct Municipio {
    int id;
    QString nome;
    QString uf;
};

QWidget* recordGrid(QWidget* parent)
{
    // The display handler and the click handler both hold this pointer, so the vector outlives
    // this function and a sort made by one is seen by the other.
    auto rows = std::make_shared<std::vector<Municipio>>(std::vector<Municipio>{
        {1, QStringLiteral("Curitiba"), QStringLiteral("PR")},
        {2, QStringLiteral("São José dos Pinhais"), QStringLiteral("PR")},
        {3, QStringLiteral("Florianópolis"), QStringLiteral("SC")},
        {4, QStringLiteral("Joinville"), QStringLiteral("SC")},
        {5, QStringLiteral("Porto Alegre"), QStringLiteral("RS")},
        {6, QStringLiteral("Caxias do Sul"), QStringLiteral("RS")},
        {7, QStringLiteral("São Paulo"), QStringLiteral("SP")},
        {8, QStringLiteral("Campinas"), QStringLiteral("SP")},
        {9, QStringLiteral("Ribeirão Preto"), QStringLiteral("SP")},
        {10, QStringLiteral("Belo Horizonte"), QStringLiteral("MG")},
        {11, QStringLiteral("Uberlândia"), QStringLiteral("MG")},
        {12, QStringLiteral("Goiânia"), QStringLiteral("GO")},
    });
    auto* grid = new kit::VirtualGrid(parent);
    // Being static, the list can be used in the handler without a capture and is still there after
    // this function returns.
    static const QStringList captions{QStringLiteral("Código"), QStringLiteral("Município"), QStringLiteral("UF")};
    grid->SetDispInfoHandler([rows](kit::GridDispInfo& info) {
        // Row 0 is the heading, so record n stands at grid row n + 1: row 1 shows (*rows)[0],
        // Curitiba.
        if (info.row == 0) {
            info.format = kit::GridAlignCenter;
            info.text = captions.value(info.column);
            return;
        }
        const Municipio& m = (*rows)[size_t(info.row - 1)];
        info.format = info.column == 1 ? kit::GridAlignLeft : kit::GridAlignCenter;
        info.text = info.column == 0 ? QString::number(m.id) : info.column == 1 ? m.nome : m.uf;
    });
    grid->SetFixedRowCount(1);
    grid->SetColumnCount(3);
    // One more than the records, for the heading: 12 municipalities make 13 rows.
    grid->SetRowCount(int(rows->size()) + 1);
    grid->SetColumnWidth(0, 80);
    grid->SetColumnWidth(1, 220);
    grid->SetColumnWidth(2, 80);
    grid->SetDefaultCellBackColor(QColor(255, 255, 224));
    // The vector is written in id order, so the sort mark agrees with the data from the start.
    grid->SetSortColumn(0, true);
    // The owner orders its rows again, as a query with another ORDER BY would.
    QObject::connect(grid, &kit::VirtualGrid::captionClicked, grid, [grid, rows](int column) {
        // A second click on the same heading reverses the order, and another heading starts
        // ascending. The old sort state is read here, before SetSortColumn replaces it.
        const bool ascending = grid->GetSortColumn() == column ? !grid->GetSortAscending() : true;
        // Being stable, the sort keeps the earlier order among equals: click Município and then
        // UF, and the names stay alphabetical within a state.
        std::stable_sort(rows->begin(), rows->end(), [column, ascending](const Municipio& a, const Municipio& b) {
            const bool less = column == 0 ? a.id < b.id : column == 1 ? a.nome.localeAwareCompare(b.nome) < 0 : a.uf < b.uf;
            // Descending swaps the operands instead of negating less. A negation would return true
            // for two equal records, which std::stable_sort does not allow in a comparison.
            const bool more = column == 0 ? b.id < a.id : column == 1 ? b.nome.localeAwareCompare(a.nome) < 0 : b.uf < a.uf;
            return ascending ? less : more;
        });
        grid->SetSortColumn(column, ascending);
        // The grid cannot notice a change in the vector, so it is told to draw its cells again.
        grid->Refresh();
    });
    return grid;
}

QWidget* sampleGrid(QWidget* parent)
{
    auto* grid = new kit::CellGrid(parent);
    // The position -1 appends, so the order of these calls fixes the column numbers used below: 1
    // and 2 are the ticks, 3 is Bairro and 9 the unit value.
    grid->InsertColumn(-1, QStringLiteral("Dado"), 44, kit::GridCellKind::Integer);
    grid->InsertColumn(-1, QStringLiteral("Cons."), 44, kit::GridCellKind::Check);
    grid->InsertColumn(-1, QStringLiteral("Val."), 44, kit::GridCellKind::Check);
    grid->SetColumnReadOnly(0, true);
    grid->SetColumnAlign(0, kit::GridAlignCenter);
    grid->InsertColumn(-1, QStringLiteral("Bairro"), 150, kit::GridCellKind::Text);
    grid->InsertColumn(-1, QStringLiteral("Área (m²)"), 90, kit::GridCellKind::Real);
    grid->InsertColumn(-1, QStringLiteral("Frente (m)"), 90, kit::GridCellKind::Real);
    grid->InsertColumn(-1, QStringLiteral("Quartos"), 70, kit::GridCellKind::Integer);
    // A combo column also needs its list of choices, so it is described by a GridColumn. Cells
    // store an index into options.
    kit::GridColumn padrao;
    padrao.heading = QStringLiteral("Padrão");
    padrao.kind = kit::GridCellKind::Combo;
    padrao.width = 110;
    padrao.options = {QStringLiteral("Baixo"), QStringLiteral("Normal"), QStringLiteral("Alto"), QStringLiteral("Luxo")};
    grid->InsertColumn(-1, padrao);
    grid->InsertColumn(-1, QStringLiteral("Valor total (R$)"), 130, kit::GridCellKind::Real);
    grid->InsertColumn(-1, QStringLiteral("Valor unitário (R$/m²)"), 160, kit::GridCellKind::Real);

    static const QStringList bairros{QStringLiteral("Batel"), QStringLiteral("Água Verde"), QStringLiteral("Centro"),
                                     QStringLiteral("Bigorrilho"), QStringLiteral("Cabral"), QStringLiteral("Portão"),
                                     QStringLiteral("Jardim Botânico"), QStringLiteral("Mercês")};
    const int rows = 60;
    grid->SetRowCount(rows);
    for (int r = 0; r < rows; ++r) {
        // The remainders spread the values while giving the same sample on each run. Row 5 has 185
        // % 160 = 25, so an area of 73, and a price of 6500 + 2155 = 8655 per square metre, 631815
        // in total.
        const double area = 48 + (r * 37) % 160;
        const double total = area * (6500 + (r * 431) % 5200);
        grid->SetItemInt(r, 0, r + 1);
        // The two tests are opposites, so a row starts with exactly one tick. Rows 4, 13, 22 and
        // so on have the second.
        grid->SetItemCheck(r, 1, r % 9 != 4);
        grid->SetItemCheck(r, 2, r % 9 == 4);
        grid->SetItemText(r, 3, bairros[r % bairros.size()]);
        grid->SetItemDouble(r, 4, area);
        grid->SetItemDouble(r, 5, 8 + (r * 3) % 14 + 0.5);
        grid->SetItemInt(r, 6, 1 + r % 4);
        // Three rows in turn share a choice: rows 0 to 2 take index 0, rows 3 to 5 index 1, and
        // row 12 starts again at 0.
        grid->SetItemCombo(r, 7, (r / 3) % 4);
        grid->SetItemDouble(r, 8, total);
        grid->SetItemDouble(r, 9, total / area);
        grid->SetRowData(r, r + 1);
    }
    // The row number and both ticks, columns 0 to 2, stay in place, and data starts at column 3.
    // Both calls use the same number and should change together.
    grid->FreezeColumns(3);
    grid->SetFirstDataColumn(3);
    grid->SetOption(kit::CellGrid::EnterMovesDown, 0);
    grid->SetHeaderSort(true);
    grid->EnableFilterBar(true, QStringLiteral("<Exibir tudo>"));
    // The sample's owner: the two ticks exclude each other, Enter on the last cell adds a row.
    QObject::connect(grid, &kit::CellGrid::itemChanged, grid, [grid](int row, int column) {
        // Acts when a tick is set, not when it is cleared. Clearing the other cell may signal
        // again, but that cell is then unticked and the chain stops. A user can still leave both
        // empty.
        if ((column == 1 || column == 2) && grid->GetItemCheck(row, column))
            grid->SetItemCheck(row, column == 1 ? 2 : 1, false);
    });
    QObject::connect(grid, &kit::CellGrid::appendRowRequested, grid, [grid] {
        const int row = grid->AppendRow();
        // Numbers go on from the row index: the first row appended to the 60 has index 60 and
        // shows 61.
        grid->SetItemInt(row, 0, row + 1);
        grid->SetItemCheck(row, 1, true);
        grid->EnsureVisible(row, 3);
    });
    grid->SetCurSel(0, 3);
    return grid;
}

QWidget* makeDemo()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* splitter = new QSplitter(Qt::Vertical, page);
    auto* top = new QWidget(splitter);
    auto* topLayout = new QVBoxLayout(top);
    topLayout->setContentsMargins(0, 0, 0, 0);
    topLayout->addWidget(new QLabel(QStringLiteral("Municípios (grade de registros: clique no título para ordenar)"), top));
    topLayout->addWidget(recordGrid(top));
    auto* bottom = new QWidget(splitter);
    auto* bottomLayout = new QVBoxLayout(bottom);
    bottomLayout->setContentsMargins(0, 0, 0, 0);
    bottomLayout->addWidget(new QLabel(QStringLiteral("Amostra (grade de células: digite, Enter, Tab, Ctrl+C, Ctrl+V, filtros)"), bottom));
    bottomLayout->addWidget(sampleGrid(bottom));
    // Spare height is shared two to three between the record grid and the sample.
    splitter->setStretchFactor(0, 2);
    splitter->setStretchFactor(1, 3);
    layout->addWidget(splitter);
    return page;
}

kitgallery::Demo demo(QStringLiteral("Grades"), makeDemo);

} // namespace
