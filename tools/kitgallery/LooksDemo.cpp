// The looks and the program's icons: a look chooser over standard widgets, and every icon of
// the table with its id.
#include "Demos.h"

#include "widgets/DateEdit.h"
#include "widgets/Icons.h"
#include "widgets/Look.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Fills a page with a look chooser above two tabs, one with ordinary controls in various states
// and one with the icons, so that a change of look can be judged at once. The first two functions
// build the tabs and the third puts them under the chooser and wires it. Choosing an entry applies
// the look by its id, and the look object's change signal sets the chooser in turn, so it also
// follows changes made elsewhere.
QWidget* controlsPage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);

    auto* tools = new QToolBar;
    tools->setIconSize(QSize(16, 16));
    // A 0 in the list is a separator; the other numbers are command ids, shown as the action's
    // text. The one compared below can be checked, to show the pressed state.
    for (int id : {57600, 57601, 57603, 0, 57635, 57634, 57637, 0, 57607, 57609, 0, 32623, 34090, 34063}) {
        if (id == 0) {
            tools->addSeparator();
            continue;
        }
        QAction* action = tools->addAction(kit::commandIcon(id), QString::number(id));
        action->setCheckable(id == 32623);
    }
    auto* split = new QToolButton;
    split->setDefaultAction(new QAction(kit::commandIcon(34096), QStringLiteral("Excluir dados"), split));
    split->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // The main part of the button runs the default action, and the arrow beside it opens the menu.
    split->setPopupMode(QToolButton::MenuButtonPopup);
    split->setMenu(new QMenu(split));
    split->menu()->addAction(kit::commandIcon(441), QStringLiteral("Excluir Duplicados"));
    tools->addWidget(split);
    layout->addWidget(tools);

    auto* caption = new QLabel(QStringLiteral("Banco de dados"));
    // A dynamic property marks the plain label as a caption, so no subclass is needed.
    caption->setProperty("kitRole", "caption");
    caption->setAlignment(Qt::AlignCenter);
    caption->setMinimumHeight(22);
    layout->addWidget(caption);

    auto* row = new QHBoxLayout;
    auto* address = new QGroupBox(QStringLiteral("Endereço"));
    auto* fields = new QFormLayout(address);
    fields->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    fields->addRow(QStringLiteral("Logradouro:"), new QLineEdit(QStringLiteral("Rua das Flores, 120")));
    auto* city = new QComboBox;
    city->addItems({QStringLiteral("São Paulo"), QStringLiteral("Campinas"), QStringLiteral("Santos")});
    fields->addRow(QStringLiteral("Município:"), city);
    auto* area = new QDoubleSpinBox;
    // With this locale 84.5 appears as 84,50, whatever language the system uses.
    area->setLocale(QLocale(QLocale::Portuguese, QLocale::Brazil));
    // A QDoubleSpinBox stops at 99.99 by default, so larger areas need the range. It comes before
    // the value, which is clamped to the range in force.
    area->setRange(0, 100000);
    area->setValue(84.5);
    fields->addRow(QStringLiteral("Área (m²):"), area);
    auto* date = new kit::DateEdit;
    date->SetValue(QDate(2024, 3, 15));
    fields->addRow(QStringLiteral("Data:"), date);
    auto* locked = new QLineEdit(QStringLiteral("01310-100"));
    locked->setEnabled(false);
    fields->addRow(QStringLiteral("CEP:"), locked);
    row->addWidget(address, 3);

    auto* event = new QGroupBox(QStringLiteral("Evento"));
    auto* eventLayout = new QVBoxLayout(event);
    auto* offer = new QRadioButton(QStringLiteral("Oferta"));
    // Radio buttons under one parent exclude each other, so checking this one is enough and the
    // second needs no button group.
    offer->setChecked(true);
    eventLayout->addWidget(offer);
    eventLayout->addWidget(new QRadioButton(QStringLiteral("Transação")));
    auto* occupied = new QCheckBox(QStringLiteral("Imóvel ocupado"));
    occupied->setChecked(true);
    eventLayout->addWidget(occupied);
    auto* partly = new QCheckBox(QStringLiteral("Parcialmente"));
    // Lets the user step through the partial state too, not just see it at the start.
    partly->setTristate(true);
    partly->setCheckState(Qt::PartiallyChecked);
    eventLayout->addWidget(partly);
    auto* progress = new QProgressBar;
    // The bar keeps its default range of 0 to 100, so this is 45 percent.
    progress->setValue(45);
    eventLayout->addWidget(progress);
    auto* buttons = new QHBoxLayout;
    auto* apply = new QPushButton(kit::commandIcon(6007), QStringLiteral("Aplicar"));
    apply->setDefault(true);
    buttons->addWidget(apply);
    buttons->addWidget(new QPushButton(kit::commandIcon(310), QStringLiteral("Fechar")));
    eventLayout->addLayout(buttons);
    eventLayout->addStretch();
    row->addWidget(event, 2);
    layout->addLayout(row);

    auto* list = new QTreeWidget;
    list->setHeaderLabels({QStringLiteral("Tabela"), QStringLiteral("Registros"), QStringLiteral("Atualizada em")});
    list->setRootIsDecorated(false);
    list->setAlternatingRowColors(true);
    // The two arrays are read with the same index and must keep the same order and length, as must
    // the loop's limit of 10.
    const int tables[] = {139, 140, 141, 142, 143, 149, 151, 146, 147, 150};
    const char* names[] = {"Apartamentos", "Casas", "Lotes / Terrenos", "Lojas", "Escritórios", "Glebas",
                           "Imóveis Rurais", "Garagens", "Armazéns / Galpões", "Sítios Históricos"};
    for (int i = 0; i < 10; ++i) {
        // Counts fall by 97 a row, from 1200 to 327. The date has a literal 0 before the day, so i
        // % 9 + 1 keeps the day to one digit: the ninth row gives 09/03/2024 and the tenth
        // 01/03/2024 again.
        auto* item = new QTreeWidgetItem(list, {QString::fromUtf8(names[i]), QString::number(1200 - i * 97),
                                                QStringLiteral("0%1/03/2024").arg(i % 9 + 1)});
        item->setIcon(0, kit::commandIcon(tables[i]));
        // Rows 0, 3, 6 and 9 are ticked, so both box states are in view.
        item->setCheckState(0, i % 3 == 0 ? Qt::Checked : Qt::Unchecked);
    }
    list->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    list->setCurrentItem(list->topLevelItem(1));
    layout->addWidget(list, 1);
    return page;
}

// Every icon of the table at 32 pixels, in id order, with its id and picture name.
QWidget* iconsPage()
{
    auto* icons = new QListWidget;
    icons->setViewMode(QListView::IconMode);
    icons->setIconSize(QSize(32, 32));
    // The cell is larger than the 32 pixel picture to leave room for the id and the wrapped name
    // below it.
    icons->setGridSize(QSize(132, 76));
    icons->setResizeMode(QListView::Adjust);
    // Static keeps the icons from being dragged out of their order, while Adjust lays them out
    // again when the list is resized.
    icons->setMovement(QListView::Static);
    icons->setWordWrap(true);
    // A copy is sorted, so the order in which the ids arrive does not matter.
    QList<int> ids = kit::iconIds();
    std::sort(ids.begin(), ids.end());
    for (int id : ids) {
        auto* item = new QListWidgetItem(kit::commandIcon(id), QStringLiteral("%1\n%2").arg(id).arg(kit::iconName(id)));
        item->setToolTip(kit::iconName(id));
        icons->addItem(item);
    }
    // Image lists the windows name by resource id and image index.
    for (int resource : {6293, 6339})
        for (int index = 0; index < 16; ++index) {
            // Indexes 0 to 15 are tried for both lists, and one without a picture gives a null
            // icon and is skipped, so gaps do no harm.
            const QIcon icon = kit::imageListIcon(resource, index);
            if (icon.isNull())
                continue;
            // The label reads like an array access: index 3 of the first list gives 6293[3], with
            // the picture's name on the next line.
            const QString text =
                QStringLiteral("%1[%2]\n%3").arg(resource).arg(index).arg(kit::imageListIconName(resource, index));
            icons->addItem(new QListWidgetItem(icon, text));
        }
    return icons;
}

QWidget* looksPage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* chooser = new QHBoxLayout;
    chooser->addWidget(new QLabel(QStringLiteral("Estilo:")));
    auto* looks = new QComboBox;
    // The look's id is stored as the entry's data. The handlers below translate between index and
    // id through it, so the order of the table is free.
    for (const kit::LookInfo& info : kit::lookTable())
        looks->addItem(kit::commandIcon(info.id), QString::fromUtf8(info.caption), info.id);
    chooser->addWidget(looks);
    chooser->addStretch();
    layout->addLayout(chooser);

    auto* tabs = new QTabWidget;
    tabs->addTab(controlsPage(), QStringLiteral("Controles"));
    tabs->addTab(iconsPage(), QStringLiteral("Ícones"));
    layout->addWidget(tabs, 1);

    // The chooser shows the look in force; choosing applies one to the whole gallery.
    const int current = kit::currentLook();
    // A current look of 0 is shown as the system look. If the id has no entry, findData returns -1
    // and std::max turns that into the first entry.
    looks->setCurrentIndex(std::max(0, looks->findData(current ? current : int(kit::ID_LOOK_SYSTEM))));
    // The activated signal comes from a user's choice and not from setCurrentIndex, so the handler
    // below can move the chooser without applying the look again.
    QObject::connect(looks, &QComboBox::activated, looks,
                     [looks](int index) { kit::applyLook(looks->itemData(index).toInt()); });
    // The chooser is the context object, so the connection ends with it and a later change of look
    // does not reach a deleted widget.
    QObject::connect(kit::Looks::instance(), &kit::Looks::lookChanged, looks,
                     [looks](int id) { looks->setCurrentIndex(looks->findData(id)); });
    return page;
}

// The page is built inside the lambda, when it is called, since no widget can be made during
// static initialisation.
static kitgallery::Demo demo(QStringLiteral("Aparências e ícones"), [] { return looksPage(); });

} // namespace
