// The database window in small: task panel, caption bar, table tree, record list over the
// photos in nested splitters, three tabbed panes on the right and the SQL pane hidden at the
// bottom. F6 and Shift+F6 go from pane to pane; the tree's caption hides the tree, and the
// "Banco de dados" bar then offers it in a pop-up whose pushpin brings it back.
#include "Demos.h"

#include "widgets/Caption.h"
#include "widgets/DockingPane.h"
#include "widgets/Icons.h"
#include "widgets/PaneNavigation.h"
#include "widgets/Splitter.h"
#include "widgets/TaskPanel.h"

#include "framework/Application.h"
#include "framework/ChildFrame.h"
#include "framework/StringTable.h"

#include <QAction>
#include <QHeaderView>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <utility>
#include <vector>

namespace {

// Builds one demo page: a frame holding nested splitters, docking panes around them and the
// commands that tie the two together. The id and caption table here feeds the string table, the
// task panel's links and the tree's rows, so an entry added to it appears in all three. A chosen
// link reaches the frame as a command id; the handler looks up the panel item and uses its caption
// to find the tree row and to retitle the bar. Pane contents are built later, when the pane
// manager signals that a pane is shown. The first entry doubles as the tree's root, and the ids
// run without gaps from 138.
const struct {
    int id;
    const char* caption;
} kTables[] = {{138, "Banco de dados"}, {139, "Apartamentos"},      {140, "Casas"},
               {141, "Lotes / Terrenos"}, {142, "Lojas"},           {143, "Escritórios"},
               {144, "Glebas"},           {145, "Imóveis Rurais"},  {146, "Garagens"},
               {147, "Armazéns / Galpões"}, {148, "Sítios Históricos"}};

// Categories with a few fields, as the record and filter grids show them.
QTreeWidget* propertyTree(const std::vector<std::pair<QString, QStringList>>& categories)
{
    auto* tree = new QTreeWidget;
    tree->setColumnCount(2);
    tree->setHeaderHidden(true);
    QFont bold = tree->font();
    bold.setBold(true);
    for (const auto& [name, fields] : categories) {
        auto* category = new QTreeWidgetItem(tree, {name});
        // Spanning and expansion are set through the tree that holds the item, so the item is
        // created with the tree as parent before either call.
        category->setFirstColumnSpanned(true);
        category->setFont(0, bold);
        // The fields are a flat list of name, value, name, value. Six strings give three rows, and
        // the i + 1 test drops a name left without a value instead of reading past the end.
        for (int i = 0; i + 1 < fields.size(); i += 2)
            new QTreeWidgetItem(category, {fields[i], fields[i + 1]});
        // A category without fields stays collapsed and shows as a bare heading.
        category->setExpanded(!fields.isEmpty());
    }
    tree->resizeColumnToContents(0);
    return tree;
}

QWidget* makeFrame()
{
    // The panel's groups and links below are named by id alone, so their texts are registered
    // before the panel is filled.
    fw::AddStrings({{198, "Tabela de Dados"}, {200, "Tabelas Auxiliares"}, {191, "Dados Auxiliares"},
                    {189, "Tabela de Endereços"}});
    for (const auto& t : kTables)
        fw::AddString(t.id, QString::fromUtf8(t.caption));

    auto* frame = new fw::ChildFrame;
    // The arguments are rows, then columns: one row of two here, with the task panel at (0, 0) and
    // the data side at (0, 1).
    auto* outer = new kit::SplitterWnd(1, 2);
    outer->setHandleWidth(4);

    auto* tasks = new kit::TaskPanel;
    tasks->SetOwner(frame);
    tasks->SetIconSize(QSize(32, 32));
    kit::TaskPanelGroup* tables = tasks->AddGroup(198);
    // The second argument is the image index, counted from the first table id: 138 gives 0 and 148
    // gives 10. The two auxiliary links below go on with 11 and 12.
    for (const auto& t : kTables)
        tables->AddLinkItem(t.id, t.id - 138);
    kit::TaskPanelGroup* aux = tasks->AddGroup(200);
    aux->AddLinkItem(191, 11);
    aux->AddLinkItem(189, 12);
    // Pictures are stored under the same id - 138 that the links were given. Change one formula
    // and the other must follow, or links show another table's icon.
    for (const auto& t : kTables)
        tasks->SetImage(t.id - 138, kit::commandIcon(t.id));
    tasks->SetBehaviour(kit::TaskPanelBehaviour::Toolbox);
    tasks->AllowDrag(true);
    outer->SetPane(0, 0, tasks, QSize(190, 0));

    auto* data = new kit::SplitterWnd(2, 1);
    data->setHandleWidth(4);
    auto* caption = new kit::Caption(QStringLiteral("Banco de dados"));
    caption->setAlignment(Qt::AlignHCenter);
    caption->SetCaptionColors(QPalette::Button, QPalette::Highlight, QPalette::HighlightedText);
    QFont big = caption->font();
    big.setPointSizeF(big.pointSizeF() * 1.25);
    caption->setFont(big);
    // The height comes from the size hint, so the larger font has to be set first; otherwise the
    // row would be measured for the smaller text.
    data->SetPane(0, 0, caption, QSize(0, caption->sizeHint().height()));
    data->SetSplitterStyle(kit::SplitterNoFullDrag | kit::SplitterNoBorder | kit::SplitterNoSize);

    // Column 0 holds the tree with its caption and column 1 the records over the photos. The
    // handlers at the end hide and show column 0 by number, so the tree must stay there.
    auto* tablesSplit = new kit::SplitterWnd(1, 2);
    tablesSplit->setHandleWidth(4);
    auto* treeView = new QWidget;
    auto* treeBox = new QVBoxLayout(treeView);
    treeBox->setContentsMargins(0, 0, 0, 0);
    treeBox->setSpacing(0);
    auto* treeCaption = new kit::Caption(QStringLiteral("Lista Tabelas"));
    treeCaption->setAlignment(Qt::AlignHCenter);
    treeCaption->setCloseButton(true);
    auto* tree = new QTreeWidget;
    tree->setHeaderHidden(true);
    auto* root = new QTreeWidgetItem(tree, {QStringLiteral("Banco de dados")});
    // Starts at 1 because entry 0 is already the root's text; the ten tables after it become its
    // children.
    for (size_t i = 1; i < std::size(kTables); ++i)
        new QTreeWidgetItem(root, {QString::fromUtf8(kTables[i].caption)});
    root->setExpanded(true);
    treeBox->addWidget(treeCaption);
    // The stretch of 1 gives the tree the spare height, while the caption above keeps its own.
    treeBox->addWidget(tree, 1);
    tablesSplit->SetPane(0, 0, treeView, QSize(175, 0));

    auto* list = new kit::SplitterWnd(2, 1);
    list->setHandleWidth(4);
    auto* records = new QTableWidget(6, 5);
    records->setHorizontalHeaderLabels({QStringLiteral("Id"), QStringLiteral("Bairro"), QStringLiteral("Logradouro"),
                                        QStringLiteral("Área privativa"), QStringLiteral("Valor (R$)")});
    // Numbers are kept as ready-made Brazilian text, so the table does no formatting. The six rows
    // and five columns must agree with the table's size above and the loop limits below.
    const char* rows[][5] = {{"118", "Savassi", "Rua Pernambuco, 1.020", "84,50", "612.000,00"},
                             {"117", "Funcionários", "Av. Getúlio Vargas, 455", "120,00", "1.050.000,00"},
                             {"116", "Lourdes", "Rua Curitiba, 2.210", "67,30", "498.500,00"},
                             {"115", "Sion", "Rua Grão Mogol, 840", "142,80", "1.240.000,00"},
                             {"114", "Serra", "Rua do Ouro, 1.375", "95,00", "705.000,00"},
                             {"113", "Anchieta", "Rua Itaí, 96", "58,20", "389.900,00"}};
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 5; ++c) {
            auto* cell = new QTableWidgetItem(QString::fromUtf8(rows[r][c]));
            // Columns 0, 3 and 4 hold the id, area and value and are set to the right so their
            // digits line up; district and street keep the default alignment.
            if (c == 0 || c >= 3)
                cell->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // The table takes ownership of the cell, so nothing here deletes it.
            records->setItem(r, c, cell);
        }
    records->horizontalHeader()->setStretchLastSection(true);
    // Widths are measured from the cells, so this follows the loop that fills them.
    records->resizeColumnsToContents();
    records->verticalHeader()->hide();
    records->setSelectionBehavior(QAbstractItemView::SelectRows);
    auto* photos = new QListWidget;
    photos->setViewMode(QListView::IconMode);
    for (const char* name : {"118_AP_F1.jpg", "118_AP_F2.jpg", "118_AP_F3.jpg"})
        photos->addItem(QString::fromLatin1(name));
    list->SetPane(0, 0, records, QSize(0, 400));
    list->SetPane(1, 0, photos);
    tablesSplit->SetPane(0, 1, list);
    data->SetPane(1, 0, tablesSplit);
    outer->SetPane(0, 1, data);

    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    // Adding the splitter to the layout makes the frame its parent, and with that its owner.
    layout->addWidget(outer);

    // The panes, created as the database window creates them; contents come on first show.
    auto* panes = new kit::DockingPaneManager(frame);
    panes->InstallDockingPanes(frame);
    // The numeric ids are the ones the showWindow handler switches on; a pane whose id has no case
    // there stays without contents. The filter pane is created against this one and the model pane
    // against the filter.
    kit::DockingPane* props = panes->CreatePane(294, QSize(230, 200), kit::DockDirection::Right);
    kit::DockingPane* filter = panes->CreatePane(6022, QSize(230, 200), kit::DockDirection::Right, props);
    kit::DockingPane* model = panes->CreatePane(34103, QSize(230, 200), kit::DockDirection::Right, filter);
    kit::DockingPane* sql = panes->CreatePane(6023, QSize(200, 220), kit::DockDirection::Bottom);
    // Both calls name the filter pane as target, which brings the three right-hand panes together
    // in one tab set.
    panes->AttachPane(props, filter);
    panes->AttachPane(model, filter);
    panes->HidePane(sql);
    props->SetTitle(QStringLiteral("Informações sobre o Imóvel"));
    filter->SetTitle(QStringLiteral("Consulta Tabela de dados"));
    model->SetTitle(QStringLiteral("Exportar Dados"));
    sql->SetTitle(QStringLiteral("SQL - Consulta Tabela de Dados"));
    props->SetOptions(kit::PaneNoCloseable);
    filter->SetOptions(kit::PaneNoCloseable | kit::PaneNoFloatable);
    model->SetOptions(kit::PaneNoCloseable | kit::PaneNoFloatable);
    sql->SetOptions(kit::PaneNoFloatable);
    props->Select();
    QObject::connect(panes, &kit::DockingPaneManager::showWindow, frame, [](kit::DockingPane* pane) {
        switch (pane->GetID()) {
        case 294:
            // The widgets are built here and not with the panes, so a pane that is not shown costs
            // no tree. Headings paired with {} come out collapsed.
            pane->Attach(propertyTree({{QStringLiteral("Endereço"),
                                        {QStringLiteral("Logradouro"), QStringLiteral("Rua Pernambuco, 1.020"),
                                         QStringLiteral("Bairro"), QStringLiteral("Savassi"),
                                         QStringLiteral("Município"), QStringLiteral("Belo Horizonte")}},
                                       {QStringLiteral("Evento"), {}},
                                       {QStringLiteral("Condomínio"), {}},
                                       {QStringLiteral("Unidade"),
                                        {QStringLiteral("Área privativa"), QStringLiteral("84,50"),
                                         QStringLiteral("Dormitórios"), QStringLiteral("3")}},
                                       {QStringLiteral("Vistoria"), {}},
                                       {QStringLiteral("Laudo de Avaliação"), {}}}));
            break;
        case 6022:
            pane->Attach(propertyTree({{QStringLiteral("Localização"),
                                        {QStringLiteral("UF"), QStringLiteral("MG"), QStringLiteral("Município"),
                                         QStringLiteral("Belo Horizonte")}},
                                       {QStringLiteral("Período do evento"), {}}}));
            break;
        case 34103:
            // The empty QString holds the value's place. Without it the names and values after it
            // would shift by one and pair up wrongly.
            pane->Attach(propertyTree({{QStringLiteral("Propriedades do Modelo"),
                                        {QStringLiteral("Autor"), QString(), QStringLiteral("Tipologia"),
                                         QStringLiteral("Apartamentos")}}}));
            break;
        case 6023: {
            auto* edit = new QPlainTextEdit(QStringLiteral("SELECT * From TAB_Apartamentos"));
            QFont mono(QStringLiteral("Monospace"));
            // The hint lets Qt choose another fixed-pitch font where no family called Monospace is
            // installed.
            mono.setStyleHint(QFont::Monospace);
            edit->setFont(mono);
            pane->Attach(edit);
            break;
        }
        default:
            break;
        }
    });

    // The frame's commands: table items select the tree item; F6 and Shift+F6.
    frame->onCommandRange(138, 191, [tree, tasks, caption](fw::CommandId id) {
        // The command range is wider than the set of links, so an id without an item, such as 160,
        // ends at the null test.
        kit::TaskPanelGroupItem* item = tasks->FindItem(id);
        if (!item)
            return;
        // Rows are matched by caption text, ignoring case, and recursively because the tables sit
        // under the root. Command 140 gives "Casas" and selects that child. The panel and the tree
        // must therefore use the same wording.
        const auto found = tree->findItems(item->GetCaption(), Qt::MatchFixedString | Qt::MatchRecursive);
        if (!found.isEmpty())
            tree->setCurrentItem(found.front());
        // Runs even when no row matched: 189, "Tabela de Endereços", is not in the tree, so the
        // selection stays while the bar still changes.
        caption->UpdateCaption(item->GetCaption(), item->GetIcon());
    });
    kit::bindPaneCommands(frame, frame);
    for (auto [id, key] : {std::pair{fw::ID_NEXT_PANE, QKeySequence(Qt::Key_F6)},
                           std::pair{fw::ID_PREV_PANE, QKeySequence(Qt::SHIFT | Qt::Key_F6)}}) {
        auto* action = new QAction(frame);
        action->setShortcut(key);
        // The keys work while the focus is in the frame or in a widget inside it, so another
        // window's F6 is left alone. The action must also be added to the frame for its shortcut
        // to be live.
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        frame->addAction(action);
        if (fw::Application* app = fw::Application::instance())
            app->bindAction(action, id, frame);
    }

    // Closing the tree's caption hides the column; the pushpin of the data caption's pop-up
    // brings it back.
    QObject::connect(treeCaption, &kit::Caption::closeClicked, frame, [tablesSplit, caption, tree] {
        // The tree is handed to the bar before its column disappears. The pushpin handler mirrors
        // this, taking the tree back from the bar before the column is shown again.
        caption->SetChildWindow(tree);
        tablesSplit->HideColumn(0);
    });
    QObject::connect(caption, &kit::Caption::pushPinClicked, frame, [tablesSplit, caption] {
        caption->SetChildWindow(nullptr);
        tablesSplit->ShowColumn(0);
    });
    return frame;
}

// This object is built during static initialisation, before a QApplication exists, so it is given
// the function itself and not a finished widget.
kitgallery::Demo demo(QStringLiteral("Painéis de encaixe e divisores"), makeFrame);

} // namespace
