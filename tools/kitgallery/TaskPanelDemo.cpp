// The task panel of the database window with the menu its frame offers on an item: cut, copy,
// paste, delete, rename, add a group, list or icon view, move up and down. A line under the
// panel tells which command the last click sent.
#include "Demos.h"

#include "widgets/TaskPanel.h"

#include "framework/ChildFrame.h"
#include "framework/StringTable.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QVBoxLayout>

namespace {

QWidget* makePanel()
{
    fw::AddStrings({{198, "Tabela de Dados"}, {200, "Tabelas Auxiliares"}, {138, "Banco de dados"},
                    {139, "Apartamentos"}, {140, "Casas"}, {141, "Lotes / Terrenos"}, {142, "Lojas"},
                    {143, "Escritórios"}, {144, "Glebas"}, {145, "Imóveis Rurais"}, {146, "Garagens"},
                    {147, "Armazéns / Galpões"}, {148, "Sítios Históricos"}, {191, "Dados Auxiliares"},
                    {189, "Tabela de Endereços"}});

    auto* page = new fw::ChildFrame;
    auto* row = new QHBoxLayout(page);
    auto* column = new QVBoxLayout;
    auto* panel = new kit::TaskPanel;
    panel->SetOwner(page);
    panel->SetIconSize(QSize(32, 32));
    kit::TaskPanelGroup* tables = panel->AddGroup(198);
    for (int id = 138; id <= 148; ++id)
        tables->AddLinkItem(id, id - 138);
    kit::TaskPanelGroup* aux = panel->AddGroup(200);
    aux->AddLinkItem(191, 11);
    aux->AddLinkItem(189, 12);
    tables->SetExpanded(true);
    aux->SetExpanded(true);
    panel->AllowDrag(true);
    panel->setMinimumWidth(230);
    auto* status = new QLabel(QStringLiteral("Clique em uma tabela."));
    status->setWordWrap(true);
    column->addWidget(panel, 1);
    column->addWidget(status);
    row->addLayout(column);
    row->addStretch(1);

    page->onCommandRange(138, 191, [panel, status](fw::CommandId id) {
        if (kit::TaskPanelGroupItem* item = panel->FindItem(id))
            status->setText(QStringLiteral("Comando %1: %2").arg(id).arg(item->GetCaption()));
    });

    // The item's menu, as the database frame builds it.
    QObject::connect(panel, &kit::TaskPanel::itemRightClicked, page, [panel](kit::TaskPanelItem* item, QPoint at) {
        const bool group = item->IsGroup();
        kit::TaskPanelGroup* owner =
            group ? static_cast<kit::TaskPanelGroup*>(item) : static_cast<kit::TaskPanelGroupItem*>(item)->GetGroup();
        const int count = group ? panel->GetGroupCount() : owner->GetItemCount();
        QMenu menu;
        QAction* cut = menu.addAction(QStringLiteral("Recortar"));
        QAction* copy = menu.addAction(QStringLiteral("Copiar"));
        QAction* paste = menu.addAction(QStringLiteral("Colar"));
        paste->setEnabled(kit::TaskPanel::IsClipboardFormatAvailable());
        QAction* remove = menu.addAction(group ? QStringLiteral("Excluir grupo") : QStringLiteral("Excluir"));
        QAction* rename = menu.addAction(group ? QStringLiteral("Renomear grupo") : QStringLiteral("Renomear"));
        menu.addSeparator();
        QAction* add = menu.addAction(QStringLiteral("Novo grupo"));
        QAction* listView = menu.addAction(QStringLiteral("Lista"));
        listView->setCheckable(true);
        listView->setChecked(owner->GetItemLayout() != kit::TaskItemLayout::ImagesWithText);
        menu.addSeparator();
        QAction* up = menu.addAction(QStringLiteral("Mover para cima"));
        up->setEnabled(item->GetIndex() > 0);
        QAction* down = menu.addAction(QStringLiteral("Mover para baixo"));
        down->setEnabled(item->GetIndex() < count - 1);

        QAction* chosen = menu.exec(at);
        if (chosen == cut) {
            item->CopyToClipboard();
            item->Remove();
        } else if (chosen == copy) {
            item->CopyToClipboard();
        } else if (chosen == paste) {
            panel->PasteFromClipboard(owner);
        } else if (chosen == remove) {
            item->Remove();
        } else if (chosen == rename) {
            if (owner->GetItemLayout() == kit::TaskItemLayout::Images)
                owner->SetItemLayout(kit::TaskItemLayout::Default);
            panel->RenameItem(item);
        } else if (chosen == add) {
            kit::TaskPanelGroup* made = panel->AddGroup(0);
            made->SetExpanded(true);
            panel->RenameItem(made);
        } else if (chosen == listView) {
            const bool icons = owner->GetItemLayout() == kit::TaskItemLayout::ImagesWithText;
            owner->SetItemLayout(icons ? kit::TaskItemLayout::Default : kit::TaskItemLayout::ImagesWithText);
            owner->SetIconSize(icons ? QSize(32, 32) : QSize(16, 16));
        } else if (chosen == up || chosen == down) {
            const int to = item->GetIndex() + (chosen == up ? -1 : 1);
            if (group)
                panel->MoveGroup(owner, to);
            else
                owner->MoveItem(static_cast<kit::TaskPanelGroupItem*>(item), to);
        }
    });
    return page;
}

kitgallery::Demo demo(QStringLiteral("Painel de tarefas"), makePanel);

} // namespace
