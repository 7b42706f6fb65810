// Two property grids as the database frame's panes show them: the filter pane with its own
// tool bar, and the model properties in alphabetical order.
#include "Demos.h"

#include "widgets/PropertyGrid.h"
#include "widgets/PropertyGridItem.h"

#include "framework/StringTable.h"

#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// Shows two property grids side by side, a filter and a model's properties, each under a bold
// title made by this helper. The page is itself the command target for the filter's tool bar.
// Texts are registered first, then the grids and tool bars are made, then categories are filled
// with items, and expansion, sorting and selection come last, when the items exist. Adding an item
// returns it, so its flags, choices and description are set right after.
kit::PropertyGrid* addPane(QWidget* page, QHBoxLayout* row, const QString& title)
{
    auto* pane = new QVBoxLayout;
    auto* caption = new QLabel(title, page);
    QFont bold = caption->font();
    bold.setBold(true);
    caption->setFont(bold);
    pane->addWidget(caption);
    auto* grid = new kit::PropertyGrid(page);
    grid->setMinimumWidth(380);
    pane->addWidget(grid, 1);
    row->addLayout(pane);
    return grid;
}

// The frame that owns the filter pane's commands.
class GridDemo : public QWidget, public fw::CommandTarget {
public:
    GridDemo()
    {
        // Gives the four tool bar commands a handler on this page; the handlers are empty, so a
        // click changes nothing. The ids match those passed to LoadToolBar.
        for (int id : {2074, 32549, 32550, 329})
            onCommand(id, [] {});
    }
};

QWidget* makePropertyGrid()
{
    // A newline splits the text in two: a sentence about the command, then its short name. The
    // tool bar is loaded with ids alone, so these come first.
    fw::AddStrings({{2074, "Aplica o filtro na tabela\nFiltrar"},
                    {32549, "Adicionar filtro\nAdicionar Filtro"},
                    {32550, "Limpar os campos da pesquisa\nLimpar filtro"},
                    {329, "Alterna exibição das Tabelas Auxiliares \nTabelas Auxiliares"}});
    auto* page = new GridDemo;
    auto* row = new QHBoxLayout(page);
    auto* grid = addPane(page, row, QStringLiteral("Consulta Tabela de dados"));
    grid->ShowToolBar();
    // Makes the page, which has the command handlers, the owner of this grid.
    grid->SetOwner(page);
    grid->LoadToolBar({2074, 0, 32549, 32550, 0, 329});
    auto* model = addPane(page, row, QStringLiteral("Exportar Dados"));
    model->ShowToolBar();
    model->SetViewDivider(0.45);
    row->addStretch(1);

    auto* endereco = grid->AddCategory(QStringLiteral("Endereço"));
    auto* uf = endereco->AddChildItem(new kit::PropertyGridItem(QStringLiteral("UF")));
    uf->SetFlags(kit::PropertyGridItem::HasComboButton);
    uf->SetDescription(QStringLiteral("Estado do imóvel."));
    // The blank entry carries -1, which cannot be mistaken for a state's id, as those count up
    // from 1.
    uf->AddConstraint(QStringLiteral(" "), -1);
    // The counter is used again for the transformations further down: the states take 1 to 3, so
    // those get 4 to 9.
    int id = 1;
    for (const char* name : {"MG", "RJ", "SP"})
        uf->AddConstraint(QString::fromUtf8(name), id++);
    // Counting from 0 with the blank entry first, index 2 is RJ, which fits the cities offered
    // below.
    uf->SetCurrentIndex(2);
    auto* municipio = endereco->AddChildItem(new kit::PropertyGridItem(QStringLiteral("Município")));
    municipio->SetFlags(kit::PropertyGridItem::HasComboButton);
    municipio->AddConstraint(QStringLiteral(" "), -1);
    municipio->AddConstraint(QStringLiteral("Niterói"), 3303302);
    municipio->AddConstraint(QStringLiteral("Rio de Janeiro"), 3304557);
    // Chosen by its data and not by position, so entries can be added above it without changing
    // the choice.
    municipio->SetCurrentData(3304557);
    // One string holds several districts with a semicolon between them, as the description tells
    // the user.
    auto* bairro = endereco->AddChildItem(new kit::PropertyGridItem(QStringLiteral("Bairro"), QStringLiteral("Centro;Lapa")));
    bairro->SetFlags(kit::PropertyGridItem::HasEdit | kit::PropertyGridItem::HasExpandButton);
    bairro->SetDescription(QStringLiteral("Bairros da pesquisa, separados por \";\"."));

    auto* datas = grid->AddCategory(QStringLiteral("Datas do Evento"));
    // AddChildItem returns the base type here, while the date format belongs to the date item. The
    // cast matches because the object is created as that type in the same expression.
    auto* de = static_cast<kit::PropertyGridItemDate*>(
        datas->AddChildItem(new kit::PropertyGridItemDate(QStringLiteral("Data de:"), QDate(2023, 1, 2))));
    de->SetDateFormat(QStringLiteral("%d/%m/%Y"));
    // Read when the page is built, so the end date is the day the demo is opened.
    datas->AddChildItem(new kit::PropertyGridItemDate(QStringLiteral("Data até:"), QDate::currentDate()));

    auto* evento = grid->AddCategory(QStringLiteral("Evento"));
    auto* negocio = evento->AddChildItem(new kit::PropertyGridItem(QStringLiteral("Tipo Negócio")));
    negocio->SetFlags(kit::PropertyGridItem::HasComboButton);
    for (const char* name : {"", "Venda", "Aluguel", "Oferta"})
        negocio->AddConstraint(QString::fromUtf8(name));
    negocio->SetCurrentIndex(1);
    evento->AddChildItem(new kit::PropertyGridItemNumber(QStringLiteral("Preço total"), 1250000, 2));

    auto* modelo = model->AddCategory(QStringLiteral("Propriedades do Modelo"));
    modelo->AddChildItem(new kit::PropertyGridItem(QStringLiteral("Autor"), QStringLiteral("Ana Souza")));
    auto* fit = static_cast<kit::PropertyGridItemCheckList*>(
        modelo->AddChildItem(new kit::PropertyGridItemCheckList(QStringLiteral("Transformações"))));
    // The id goes on from the states' counter, so 1/x gets 4 and the last entry 9.
    for (const char* name : {"1/x", "Ln(x)", "x²", "x½", "1/x²", "1/x½"})
        fit->AddConstraint(QString::fromUtf8(name), id++);
    fit->SetCheck(1, true);
    auto* primeira = modelo->AddChildItem(new kit::PropertyGridItemBool(QStringLiteral("Primeira linha"), true));
    primeira->SetDescription(QStringLiteral("Indica se a primeira linha contém o nome das variáveis."));
    auto* coluna = static_cast<kit::PropertyGridItemNumber*>(
        modelo->AddChildItem(new kit::PropertyGridItemNumber(QStringLiteral("Coluna inicial"), 1, 0)));
    // The item starts at 1, the lower end of the 1 to 12 given here.
    coluna->AddSpinButton(1, 12);
    modelo->AddChildItem(new kit::PropertyGridItemPassword(QStringLiteral("Senha"), QStringLiteral("segredo")));
    auto* alias = modelo->AddChildItem(new kit::PropertyGridItem(QStringLiteral("Área privativa"), QStringLiteral("x1")));
    alias->SetReadOnly();

    // One loop serves both grids: the first three categories belong to the filter and the last to
    // the model. It runs after the items are added.
    for (auto* category : {endereco, datas, evento, modelo})
        category->Expand();
    model->SetPropertySort(kit::PropertyGrid::Alphabetical);
    uf->Select();
    return page;
}

} // namespace

// Outside the unnamed namespace, so static keeps the name local to this file; the other demos use
// the same name.
static kitgallery::Demo demo(QStringLiteral("Grade de propriedades"), [] { return makePropertyGrid(); });
