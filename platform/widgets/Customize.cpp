/*
 * Lets the user edit the quick access commands and the screen tip options in a dialog. The
 * constructor copies the current settings into the widgets, and the buttons then change only those
 * widgets. The quick access list widget is itself the working copy: each row carries its command
 * id, and the row order is the bar's order. apply() writes the result to the command bars. Without
 * command bars the dialog still opens, with empty lists.
 */
#include "Customize.h"

#include "CommandBars.h"
#include "QuickAccess.h"
#include "RibbonBar.h"
#include "ToolTip.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace kit {

namespace {
QString entryText(int id, const CommandBars* bars)
{
    // Without bars the caption comes from the command text, or is the bare number: a command 57
    // with no caption shows as "57".
    if (bars)
        return bars->customizeCaption(id);
    QString caption = stripMnemonic(commandText(id).caption);
    return caption.isEmpty() ? QString::number(id) : caption;
}
} // namespace

CustomizeDialog::CustomizeDialog(CommandBars* bars, QWidget* parent)
    : QDialog(parent),
      m_bars(bars),
      m_categories(new QComboBox),
      m_commands(new QListWidget),
      m_quickAccess(new QListWidget),
      m_add(new QPushButton(QStringLiteral("&Adicionar >>"))),
      m_remove(new QPushButton(QStringLiteral("<< &Remover"))),
      m_up(new QPushButton(QStringLiteral("Para &cima"))),
      m_down(new QPushButton(QStringLiteral("Para &baixo"))),
      m_reset(new QPushButton(QStringLiteral("R&edefinir"))),
      m_showTips(new QCheckBox(QStringLiteral("Mostrar &dicas de tela"))),
      m_showShortcuts(new QCheckBox(QStringLiteral("Mostrar &teclas de atalho nas dicas de tela")))
{
    setWindowTitle(QStringLiteral("Personalizar"));
    setObjectName(QStringLiteral("customize"));
    m_categories->setObjectName(QStringLiteral("categories"));
    m_commands->setObjectName(QStringLiteral("commands"));
    m_quickAccess->setObjectName(QStringLiteral("quickAccess"));
    m_add->setObjectName(QStringLiteral("add"));
    m_remove->setObjectName(QStringLiteral("remove"));
    m_up->setObjectName(QStringLiteral("up"));
    m_down->setObjectName(QStringLiteral("down"));
    m_reset->setObjectName(QStringLiteral("reset"));
    m_showTips->setObjectName(QStringLiteral("showToolTips"));
    m_showShortcuts->setObjectName(QStringLiteral("showShortcuts"));
    // Push buttons in a QDialog are auto-default, so Enter could press one of these after it was
    // clicked. Turned off, Enter is left to the OK and Cancel buttons.
    for (QPushButton* b : {m_add, m_remove, m_up, m_down, m_reset})
        b->setAutoDefault(false);

    auto* tabs = new QTabWidget;
    auto* commandsPage = new QWidget;
    auto* grid = new QGridLayout(commandsPage);
    auto* chooseLabel = new QLabel(QStringLiteral("&Escolher comandos em:"));
    chooseLabel->setBuddy(m_categories);
    auto* barLabel = new QLabel(QStringLiteral("Barra de Ferramentas de &Acesso Rápido:"));
    barLabel->setBuddy(m_quickAccess);
    grid->addWidget(chooseLabel, 0, 0);
    grid->addWidget(m_categories, 1, 0);
    // Both lists span rows 2 to 6, so the buttons between and beside them can sit in rows 3 and 4.
    // Row 5 takes the spare height, which keeps the reset button at the bottom.
    grid->addWidget(m_commands, 2, 0, 5, 1);
    grid->addWidget(m_add, 3, 1);
    grid->addWidget(m_remove, 4, 1);
    grid->addWidget(barLabel, 1, 2);
    grid->addWidget(m_quickAccess, 2, 2, 5, 1);
    grid->addWidget(m_up, 3, 3);
    grid->addWidget(m_down, 4, 3);
    grid->addWidget(m_reset, 6, 3, Qt::AlignBottom);
    grid->setRowStretch(5, 1);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(2, 1);
    tabs->addTab(commandsPage, QStringLiteral("&Comandos"));

    auto* optionsPage = new QWidget;
    auto* options = new QVBoxLayout(optionsPage);
    options->addWidget(m_showTips);
    options->addWidget(m_showShortcuts);
    options->addStretch(1);
    tabs->addTab(optionsPage, QStringLiteral("&Opções"));

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancelar"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs);
    layout->addWidget(buttons);

    // The widgets are filled before any signal is connected, so adding the first category does not
    // trigger showCategory() yet. What the signals would have done is done by hand below: the
    // shortcut box's enabled state and the first category.
    if (bars) {
        for (const CommandBars::Category& c : bars->customizeCategories())
            m_categories->addItem(c.name);
        if (RibbonBar* ribbon = bars->ribbonBar())
            for (int id : ribbon->quickAccess()->commands())
                addQuickAccessItem(id);
        m_showTips->setChecked(bars->GetToolTipContext()->isEnabled());
        m_showShortcuts->setChecked(bars->GetToolTipContext()->showShortcuts());
    }
    m_showShortcuts->setEnabled(m_showTips->isChecked());
    connect(m_showTips, &QCheckBox::toggled, m_showShortcuts, &QWidget::setEnabled);
    connect(m_categories, qOverload<int>(&QComboBox::currentIndexChanged), this, &CustomizeDialog::showCategory);
    connect(m_add, &QPushButton::clicked, this, &CustomizeDialog::addSelected);
    connect(m_commands, &QListWidget::itemDoubleClicked, this, &CustomizeDialog::addSelected);
    connect(m_remove, &QPushButton::clicked, this, &CustomizeDialog::removeSelected);
    connect(m_up, &QPushButton::clicked, this, [this] { moveSelected(-1); });
    connect(m_down, &QPushButton::clicked, this, [this] { moveSelected(+1); });
    connect(m_reset, &QPushButton::clicked, this, &CustomizeDialog::resetToDefault);
    connect(m_commands, &QListWidget::currentRowChanged, this, &CustomizeDialog::updateButtons);
    connect(m_quickAccess, &QListWidget::currentRowChanged, this, &CustomizeDialog::updateButtons);
    showCategory(m_categories->currentIndex());
    resize(620, 420);
}

void CustomizeDialog::showCategory(int index)
{
    m_commands->clear();
    // The index is a position in customizeCategories(), in the order in which the combo box was
    // filled. It is -1 when there are no categories, and then the list just stays empty.
    if (m_bars && index >= 0 && index < int(m_bars->customizeCategories().size())) {
        for (int id : m_bars->customizeCategories()[size_t(index)].ids) {
            // Passing the list as parent appends the item and makes the list its owner.
            auto* item = new QListWidgetItem(commandBarIcon(id, m_bars), entryText(id, m_bars), m_commands);
            item->setData(Qt::UserRole, id);
            item->setToolTip(commandText(id).prompt);
        }
    }
    // A selected first row makes the add button usable without a click in the list.
    if (m_commands->count() > 0)
        m_commands->setCurrentRow(0);
    updateButtons();
}

void CustomizeDialog::addQuickAccessItem(int id, int row)
{
    // Created without a parent, since a parent would append it at once and the row could not be
    // chosen. The list owns it after either branch. Duplicates are not checked here but in
    // addSelected().
    auto* item = new QListWidgetItem(commandBarIcon(id, m_bars), entryText(id, m_bars));
    item->setData(Qt::UserRole, id);
    if (row < 0)
        m_quickAccess->addItem(item);
    else
        m_quickAccess->insertItem(row, item);
}

std::vector<int> CustomizeDialog::quickAccessCommands() const
{
    std::vector<int> ids;
    for (int i = 0; i < m_quickAccess->count(); ++i)
        ids.push_back(m_quickAccess->item(i)->data(Qt::UserRole).toInt());
    return ids;
}

void CustomizeDialog::addSelected()
{
    QListWidgetItem* item = m_commands->currentItem();
    if (!item)
        return;
    const int id = item->data(Qt::UserRole).toInt();
    const std::vector<int> ids = quickAccessCommands();
    // A command already in the list is not added again. With 10 and 20 listed, adding 20 changes
    // nothing, while 30 goes to the end and becomes current, ready to be moved.
    if (std::find(ids.begin(), ids.end(), id) != ids.end())
        return;
    addQuickAccessItem(id);
    m_quickAccess->setCurrentRow(m_quickAccess->count() - 1);
    updateButtons();
}

void CustomizeDialog::removeSelected()
{
    const int row = m_quickAccess->currentRow();
    if (row < 0)
        return;
    // takeItem() hands the item over to the caller, so it has to be deleted here.
    delete m_quickAccess->takeItem(row);
    // The selection stays at the same row, or moves to the new last one: removing row 2 of three
    // selects row 1. Removing the only entry gives -1, no selection.
    m_quickAccess->setCurrentRow(qMin(row, m_quickAccess->count() - 1));
    updateButtons();
}

void CustomizeDialog::moveSelected(int direction)
{
    const int row = m_quickAccess->currentRow();
    const int target = row + direction;
    // The target is checked against the count before the item is taken out, so the insertion below
    // cannot miss and lose it.
    if (row < 0 || target < 0 || target >= m_quickAccess->count())
        return;
    QListWidgetItem* item = m_quickAccess->takeItem(row);
    // Taking the item out closes the gap first, so target is already its final row. With A, B, C
    // and A moved down, B, C remain and A goes in at 1, giving B, A, C.
    m_quickAccess->insertItem(target, item);
    // The selection is set again so that repeated clicks keep moving the same entry.
    m_quickAccess->setCurrentRow(target);
    updateButtons();
}

void CustomizeDialog::resetToDefault()
{
    // Only the dialog's list is reset; the bar keeps its commands until apply(). Without a ribbon
    // there are no defaults to load, and the list ends up empty.
    m_quickAccess->clear();
    if (m_bars && m_bars->ribbonBar())
        for (int id : m_bars->ribbonBar()->quickAccess()->defaultCommands())
            addQuickAccessItem(id);
    updateButtons();
}

void CustomizeDialog::updateButtons()
{
    const int row = m_quickAccess->currentRow();
    // The quick access bar belongs to the ribbon, so without one there is nothing to add to.
    m_add->setEnabled(m_commands->currentItem() != nullptr && m_bars && m_bars->ribbonBar());
    m_remove->setEnabled(row >= 0);
    // Row -1 means no selection and disables all three buttons. Among three entries, row 0 can
    // only go down and row 2 only up.
    m_up->setEnabled(row > 0);
    m_down->setEnabled(row >= 0 && row < m_quickAccess->count() - 1);
}

void CustomizeDialog::apply()
{
    if (!m_bars)
        return;
    // The tip options below do not depend on a ribbon, so they are written even when there is
    // none.
    if (RibbonBar* ribbon = m_bars->ribbonBar())
        ribbon->quickAccess()->setCommands(quickAccessCommands());
    m_bars->GetToolTipContext()->setEnabled(m_showTips->isChecked());
    // A greyed shortcut box keeps its check mark, so turning the tips off does not lose that
    // choice.
    m_bars->GetToolTipContext()->setShowShortcuts(m_showShortcuts->isChecked());
}

} // namespace kit
