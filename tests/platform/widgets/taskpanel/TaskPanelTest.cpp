#include "widgets/TaskPanel.h"

#include "framework/Application.h"
#include "framework/CommandTarget.h"
#include "framework/StringTable.h"

#include "support/Screenshot.h"
#include "support/Prazo.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using kit::TaskItemLayout;
using kit::TaskPanel;
using kit::TaskPanelBehaviour;
using kit::TaskPanelGroup;
using kit::TaskPanelGroupItem;
using kit::TaskPanelItem;

namespace {

struct Entry {
    int id;
    int image;
};
// The tables of the database frame and the two auxiliary editors.
const Entry kTables[] = {{138, 0}, {139, 1}, {140, 2}, {141, 3}, {142, 4}, {143, 5},
                         {144, 6}, {145, 7}, {146, 8}, {147, 9}, {148, 10}};
const Entry kAux[] = {{191, 11}, {189, 12}};

void registerStrings()
{
    fw::AddStrings({{198, "Tabela de Dados"},
                    {200, "Tabelas Auxiliares"},
                    {138, "Banco de dados"},
                    {139, "Apartamentos"},
                    {140, "Casas"},
                    {141, "Lotes / Terrenos"},
                    {142, "Lojas"},
                    {143, "Escritórios"},
                    {144, "Glebas"},
                    {145, "Imóveis Rurais"},
                    {146, "Garagens"},
                    {147, "Armazéns / Galpões"},
                    {148, "Sítios Históricos"},
                    {191, "Dados Auxiliares"},
                    {189, "Tabela de Endereços"},
                    {233, "Edita a tabela de dados\nEditar"}});
}

// A plain square icon in a colour of its own, for the layouts that need pictures.
QIcon swatch(int index)
{
    QPixmap pixmap(32, 32);
    pixmap.fill(QColor::fromHsv((index * 37) % 360, 160, 200));
    return QIcon(pixmap);
}

class KitTaskPanel : public ::testing::Test {
protected:
    void SetUp() override
    {
        registerStrings();
        app = std::make_unique<fw::Application>(QStringLiteral("Quoral"));
        owner = std::make_unique<fw::CommandTarget>();
        owner->onCommandRange(138, 191, [this](fw::CommandId id) {
            commands.push_back(id);
            QAction* a = app->triggeringAction();
            triggered.push_back(a ? a->text() : QString());
        });
        panel = std::make_unique<TaskPanel>();
        panel->resize(240, 560);
    }
    void TearDown() override
    {
        panel.reset();
        owner.reset();
        app.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The database frame's panel: two groups of tables, toolbox, 32-pixel icons.
    void buildDatabasePanel(bool withIcons)
    {
        panel->SetOwner(owner.get());
        panel->SetIconSize(QSize(32, 32));
        TaskPanelGroup* tables = panel->AddGroup(198);
        for (const Entry& e : kTables)
            tables->AddLinkItem(e.id, e.image);
        TaskPanelGroup* aux = panel->AddGroup(200);
        for (const Entry& e : kAux)
            aux->AddLinkItem(e.id, e.image);
        if (withIcons)
            for (int i = 0; i <= 12; ++i)
                panel->SetImage(i, swatch(i));
        panel->SetBehaviour(TaskPanelBehaviour::List);
        panel->SetSelectItemOnFocus(true);
        tables->SetExpanded(true);
        panel->AllowDrag(true);
        panel->SetBehaviour(TaskPanelBehaviour::Toolbox);
    }

    void show()
    {
        panel->show();
        panel->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(panel.get(), quoraltest::limiteMs(5000)));
        app->updateCommandUI();
    }

    QPoint centre(const TaskPanelItem* item) const { return panel->itemRect(item).center(); }
    void click(const TaskPanelItem* item) { QTest::mouseClick(panel->viewport(), Qt::LeftButton, {}, centre(item)); }
    QString focused() const { return panel->GetFocusedItem() ? panel->GetFocusedItem()->GetCaption() : QString(); }

    std::unique_ptr<fw::Application> app;
    std::unique_ptr<fw::CommandTarget> owner;
    std::unique_ptr<TaskPanel> panel;
    std::vector<fw::CommandId> commands;
    std::vector<QString> triggered;
};

} // namespace

// Groups and items take their captions from the string table (the text after a line break,
// the text before it becoming the tip); a toolbox shows the first group open.
TEST_F(KitTaskPanel, DatabasePanelAsBuilt)
{
    buildDatabasePanel(false);
    TaskPanelGroup* extra = panel->AddGroup(0);
    TaskPanelGroupItem* edit = extra->AddLinkItem(233);
    show();
    quoraltest::screenshot(panel.get(), QStringLiteral("taskpanel-database-no-icons"));

    ASSERT_EQ(panel->GetGroupCount(), 3);
    TaskPanelGroup* tables = panel->GetGroup(0);
    EXPECT_EQ(tables->GetCaption(), QStringLiteral("Tabela de Dados"));
    EXPECT_EQ(tables->GetItemCount(), 11);
    EXPECT_EQ(panel->FindItem(147)->GetCaption(), QStringLiteral("Armazéns / Galpões"));
    EXPECT_EQ(panel->FindItem(189)->GetGroup(), panel->FindGroup(200));
    EXPECT_EQ(panel->FindItem(143)->GetIndex(), 5);
    EXPECT_EQ(panel->FindItem(145)->GetIconIndex(), 7);
    EXPECT_EQ(edit->GetCaption(), QStringLiteral("Editar"));
    EXPECT_EQ(edit->GetTooltip(), QStringLiteral("Edita a tabela de dados"));

    EXPECT_TRUE(tables->IsExpanded());
    EXPECT_FALSE(panel->FindGroup(200)->IsExpanded());
    EXPECT_FALSE(panel->itemRect(tables->GetItem(10)).isEmpty());
    EXPECT_TRUE(panel->itemRect(panel->FindItem(189)).isEmpty()) << "a closed group shows no items";
    // Without icons the rows are as tall as their text, not as the 32-pixel icons.
    EXPECT_LT(panel->itemRect(tables->GetItem(0)).height(), 32);
    // Every caption is readable at the panel's width.
    for (int i = 0; i < tables->GetItemCount(); ++i) {
        const TaskPanelGroupItem* item = tables->GetItem(i);
        EXPECT_GE(panel->itemRect(item).width(),
                  panel->fontMetrics().horizontalAdvance(item->GetCaption()) + 8)
            << item->GetCaption().toStdString();
    }
}

// A click, Enter or Space on an item sends its id as a command to the owner's chain; the
// handler reaches the item through the action that fired. An item whose id nobody handles
// shows disabled and sends nothing. Without an owner the command takes the main route.
TEST_F(KitTaskPanel, ItemsSendTheirIdAsACommand)
{
    buildDatabasePanel(true);
    TaskPanelGroupItem* orphan = panel->GetGroup(0)->AddLinkItem(999);
    orphan->SetCaption(QStringLiteral("Sem destino"));
    show();
    QSignalSpy clicked(panel.get(), &TaskPanel::itemClicked);

    click(panel->FindItem(144));
    EXPECT_EQ(commands, (std::vector<fw::CommandId>{144}));
    EXPECT_EQ(triggered, (std::vector<QString>{QStringLiteral("Glebas")}));
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked.at(0).at(0).value<TaskPanelGroupItem*>(), panel->FindItem(144));

    panel->SetFocusedItem(panel->FindItem(139));
    QTest::keyClick(panel.get(), Qt::Key_Return);
    QTest::keyClick(panel.get(), Qt::Key_Space);
    EXPECT_EQ(commands, (std::vector<fw::CommandId>{144, 139, 139}));

    EXPECT_FALSE(orphan->IsEnabled());
    panel->ensureVisible(orphan);
    click(orphan);
    EXPECT_EQ(commands.size(), 3u);
    EXPECT_EQ(clicked.count(), 3);

    // No owner: the application's route.
    std::vector<fw::CommandId> routed;
    app->onCommand(140, [&] { routed.push_back(140); });
    panel->SetOwner(nullptr);
    app->updateCommandUI();
    panel->ensureVisible(panel->FindItem(140));
    click(panel->FindItem(140));
    EXPECT_EQ(routed, (std::vector<fw::CommandId>{140}));
    EXPECT_FALSE(panel->FindItem(139)->IsEnabled()) << "no one on the main route handles it";
}

// Toolbox: a caption opens its group and closes the other; the open one stays open. Explorer:
// each caption opens and closes its own group.
TEST_F(KitTaskPanel, ToolboxAndExplorerGroups)
{
    buildDatabasePanel(false);
    show();
    TaskPanelGroup* tables = panel->GetGroup(0);
    TaskPanelGroup* aux = panel->GetGroup(1);
    click(aux);
    EXPECT_TRUE(aux->IsExpanded());
    EXPECT_FALSE(tables->IsExpanded());
    EXPECT_EQ(panel->itemRect(aux).top(), panel->itemRect(tables).bottom() + 1) << "captions above the open group";
    click(aux);
    EXPECT_TRUE(aux->IsExpanded());
    aux->SetExpanded(false);
    EXPECT_TRUE(aux->IsExpanded());
    // Too many items for the room: the open group scrolls under fixed captions.
    click(tables);
    panel->resize(240, 200);
    QCoreApplication::processEvents();
    EXPECT_GT(panel->verticalScrollBar()->maximum(), 0);
    const QRect auxCaption = panel->itemRect(aux);
    panel->ensureVisible(tables->GetItem(10));
    EXPECT_EQ(panel->itemRect(aux), auxCaption);
    EXPECT_TRUE(panel->itemRect(aux).bottom() < panel->viewport()->height() + 1);

    panel->SetBehaviour(TaskPanelBehaviour::Explorer);
    click(aux);
    EXPECT_TRUE(aux->IsExpanded());
    EXPECT_TRUE(tables->IsExpanded());
    click(tables);
    EXPECT_FALSE(tables->IsExpanded());
}

// The keyboard alone: arrows walk captions and items (disabled items are passed over), Home
// and End, F2 renames in place (Enter keeps, Esc drops, an empty text changes nothing), the
// menu key asks for the item's menu.
TEST_F(KitTaskPanel, KeyboardWalkRenameAndMenu)
{
    buildDatabasePanel(false);
    panel->GetGroup(0)->AddLinkItem(999)->SetCaption(QStringLiteral("Sem destino"));
    show();
    panel->setFocus();
    EXPECT_EQ(focused(), QStringLiteral("Tabela de Dados"));

    struct Step {
        Qt::Key key;
        const char* expected;
    };
    const Step walk[] = {{Qt::Key_Down, "Banco de dados"}, {Qt::Key_Down, "Apartamentos"},
                         {Qt::Key_Up, "Banco de dados"},   {Qt::Key_Up, "Tabela de Dados"},
                         {Qt::Key_End, "Tabelas Auxiliares"}, {Qt::Key_Up, "Sítios Históricos"},
                         {Qt::Key_Home, "Tabela de Dados"}, {Qt::Key_Right, "Banco de dados"},
                         {Qt::Key_Left, "Tabela de Dados"}};
    for (const Step& s : walk) {
        QTest::keyClick(panel.get(), s.key);
        EXPECT_EQ(focused(), QString::fromUtf8(s.expected)) << s.expected;
    }

    QSignalSpy renamed(panel.get(), &TaskPanel::itemRenamed);
    QTest::keyClick(panel.get(), Qt::Key_Down);
    QTest::keyClick(panel.get(), Qt::Key_F2);
    QLineEdit* editor = panel->renameEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), QStringLiteral("Banco de dados"));
    QTest::keyClicks(editor, QStringLiteral("Dados gerais"));
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(panel->renameEditor(), nullptr);
    EXPECT_EQ(panel->FindItem(138)->GetCaption(), QStringLiteral("Dados gerais"));
    EXPECT_EQ(renamed.count(), 1);
    EXPECT_TRUE(panel->hasFocus()) << "the focus comes back to the panel";

    QTest::keyClick(panel.get(), Qt::Key_F2);
    QTest::keyClicks(panel->renameEditor(), QStringLiteral("Outro"));
    QTest::keyClick(panel->renameEditor(), Qt::Key_Escape);
    EXPECT_EQ(panel->FindItem(138)->GetCaption(), QStringLiteral("Dados gerais"));
    QTest::keyClick(panel.get(), Qt::Key_F2);
    panel->renameEditor()->clear();
    QTest::keyClick(panel->renameEditor(), Qt::Key_Return);
    EXPECT_EQ(panel->FindItem(138)->GetCaption(), QStringLiteral("Dados gerais"));
    EXPECT_EQ(renamed.count(), 1);

    // A group's caption renames the same way.
    QTest::keyClick(panel.get(), Qt::Key_Home);
    QTest::keyClick(panel.get(), Qt::Key_F2);
    QTest::keyClicks(panel->renameEditor(), QStringLiteral("Tabelas"));
    QTest::keyClick(panel->renameEditor(), Qt::Key_Enter);
    EXPECT_EQ(panel->GetGroup(0)->GetCaption(), QStringLiteral("Tabelas"));

    QSignalSpy menu(panel.get(), &TaskPanel::itemRightClicked);
    QTest::keyClick(panel.get(), Qt::Key_Down);
    QTest::keyClick(panel.get(), Qt::Key_F10, Qt::ShiftModifier);
    ASSERT_EQ(menu.count(), 1);
    EXPECT_EQ(menu.at(0).at(0).value<TaskPanelItem*>(), panel->FindItem(138));
    QContextMenuEvent right(QContextMenuEvent::Mouse, centre(panel->FindItem(141)),
                            panel->viewport()->mapToGlobal(centre(panel->FindItem(141))));
    QCoreApplication::sendEvent(panel->viewport(), &right);
    ASSERT_EQ(menu.count(), 2);
    EXPECT_EQ(menu.at(1).at(0).value<TaskPanelItem*>(), panel->FindItem(141));
}

// Items side by side: up and down keep the column; past the last row down leaves the group.
TEST_F(KitTaskPanel, KeyboardInItemsSideBySide)
{
    buildDatabasePanel(true);
    panel->GetGroup(0)->SetItemLayout(TaskItemLayout::Images);
    show();
    panel->setFocus();
    TaskPanelGroup* tables = panel->GetGroup(0);
    const QRect first = panel->itemRect(tables->GetItem(0));
    const QRect second = panel->itemRect(tables->GetItem(1));
    ASSERT_EQ(first.top(), second.top()) << "icons side by side";
    int perRow = 0;
    while (perRow < tables->GetItemCount() && panel->itemRect(tables->GetItem(perRow)).top() == first.top())
        ++perRow;
    ASSERT_LT(perRow, tables->GetItemCount());

    panel->SetFocusedItem(tables->GetItem(1));
    QTest::keyClick(panel.get(), Qt::Key_Down);
    EXPECT_EQ(panel->GetFocusedItem(), tables->GetItem(1 + perRow));
    QTest::keyClick(panel.get(), Qt::Key_Up);
    EXPECT_EQ(panel->GetFocusedItem(), tables->GetItem(1));
    QTest::keyClick(panel.get(), Qt::Key_Up);
    EXPECT_EQ(panel->GetFocusedItem(), tables);
    panel->SetFocusedItem(tables->GetItem(10));
    QTest::keyClick(panel.get(), Qt::Key_Down);
    EXPECT_EQ(panel->GetFocusedItem(), panel->GetGroup(1));
}

// The owner's operations: move with bounds, delete (the focus goes to a neighbour), a group
// with its items, an item deleted while it is being renamed.
TEST_F(KitTaskPanel, MoveAndDelete)
{
    buildDatabasePanel(false);
    show();
    TaskPanelGroup* tables = panel->GetGroup(0);
    TaskPanelGroupItem* casas = panel->FindItem(140);
    tables->MoveItem(casas, casas->GetIndex() - 1);
    EXPECT_EQ(casas->GetIndex(), 1);
    tables->MoveItem(casas, -5);
    EXPECT_EQ(casas->GetIndex(), 0);
    tables->MoveItem(casas, 99);
    EXPECT_EQ(casas->GetIndex(), 10);
    EXPECT_EQ(panel->itemRect(casas).top(), panel->itemRect(tables->GetItem(9)).bottom() + 3);
    panel->MoveGroup(panel->GetGroup(1), 0);
    EXPECT_EQ(panel->GetGroup(0)->GetID(), 200);
    panel->MoveGroup(panel->GetGroup(0), 1);

    panel->setFocus();
    panel->SetFocusedItem(panel->FindItem(143));
    panel->FindItem(143)->Remove();
    EXPECT_EQ(panel->FindItem(143), nullptr);
    EXPECT_EQ(focused(), QStringLiteral("Glebas"));
    EXPECT_EQ(tables->GetItemCount(), 10);

    // Renaming an item that goes away drops the edit.
    panel->RenameItem(panel->FindItem(144));
    ASSERT_NE(panel->renameEditor(), nullptr);
    panel->RemoveItem(panel->FindItem(144));
    EXPECT_EQ(panel->renameEditor(), nullptr);

    // The open group of a toolbox goes: the other opens, the focus moves to its caption.
    panel->SetFocusedItem(panel->FindItem(145));
    tables->Remove();
    ASSERT_EQ(panel->GetGroupCount(), 1);
    EXPECT_TRUE(panel->GetGroup(0)->IsExpanded());
    EXPECT_EQ(focused(), QStringLiteral("Tabelas Auxiliares"));
    EXPECT_EQ(panel->FindItem(145), nullptr);
    QTest::keyClick(panel.get(), Qt::Key_Down);
    EXPECT_EQ(focused(), QStringLiteral("Dados Auxiliares"));
}

// Copy, cut and paste through the clipboard: an item pastes at the end of a group, a group
// with its items at the end of the panel; anything else on the clipboard pastes nothing.
TEST_F(KitTaskPanel, ClipboardCopyCutPaste)
{
    buildDatabasePanel(true);
    show();
    TaskPanelGroup* aux = panel->FindGroup(200);
    QApplication::clipboard()->setText(QStringLiteral("texto qualquer"));
    EXPECT_FALSE(TaskPanel::IsClipboardFormatAvailable());
    EXPECT_EQ(panel->PasteFromClipboard(aux), nullptr);

    panel->FindItem(146)->SetCaption(QStringLiteral("Vagas de garagem"));
    panel->FindItem(146)->CopyToClipboard();
    EXPECT_TRUE(TaskPanel::IsClipboardFormatAvailable());
    TaskPanelItem* pasted = panel->PasteFromClipboard(aux);
    ASSERT_NE(pasted, nullptr);
    EXPECT_EQ(pasted->GetID(), 146);
    EXPECT_EQ(pasted->GetCaption(), QStringLiteral("Vagas de garagem"));
    EXPECT_EQ(pasted->GetIconIndex(), 8);
    EXPECT_EQ(pasted->GetIndex(), 2);

    // Cut: copy, then remove.
    panel->FindItem(189)->CopyToClipboard();
    panel->FindItem(189)->Remove();
    EXPECT_EQ(panel->FindItem(189), nullptr);
    EXPECT_EQ(panel->PasteFromClipboard(panel->GetGroup(0))->GetCaption(), QStringLiteral("Tabela de Endereços"));

    aux->SetItemLayout(TaskItemLayout::ImagesWithText);
    aux->CopyToClipboard();
    TaskPanelItem* group = panel->PasteFromClipboard(nullptr);
    ASSERT_NE(group, nullptr);
    ASSERT_TRUE(group->IsGroup());
    auto* copy = static_cast<TaskPanelGroup*>(group);
    EXPECT_EQ(copy->GetIndex(), 2);
    EXPECT_EQ(copy->GetCaption(), QStringLiteral("Tabelas Auxiliares"));
    EXPECT_EQ(copy->GetItemCount(), 2);
    EXPECT_EQ(copy->GetItem(1)->GetCaption(), QStringLiteral("Vagas de garagem"));
    EXPECT_EQ(copy->GetItemLayout(), TaskItemLayout::ImagesWithText);
    EXPECT_FALSE(copy->IsExpanded()) << "a toolbox keeps its one open group";

    // A broken item on the clipboard pastes nothing.
    auto* broken = new QMimeData;
    broken->setData(QStringLiteral("application/x-quoral-taskpanel-item"), QByteArray("\x51\x54\x50", 3));
    QApplication::clipboard()->setMimeData(broken);
    EXPECT_EQ(panel->PasteFromClipboard(aux), nullptr);
}

// Each layout places the items inside the group without overlap, with icons and without them
// (an item without an icon in an icons-only group shows its text).
TEST_F(KitTaskPanel, LayoutsWithAndWithoutIcons)
{
    const struct {
        TaskItemLayout layout;
        const char* name;
        bool sideBySide;
    } layouts[] = {{TaskItemLayout::Default, "default", false},
                   {TaskItemLayout::Images, "images", true},
                   {TaskItemLayout::ImagesWithText, "images-text", false},
                   {TaskItemLayout::ImagesWithTextBelow, "images-text-below", true}};
    for (bool icons : {true, false}) {
        for (const auto& l : layouts) {
            panel = std::make_unique<TaskPanel>();
            panel->resize(260, 520);
            buildDatabasePanel(icons);
            TaskPanelGroup* tables = panel->GetGroup(0);
            tables->SetItemLayout(l.layout);
            if (l.layout == TaskItemLayout::ImagesWithText)
                tables->SetIconSize(QSize(16, 16));
            show();
            const QString name = QStringLiteral("taskpanel-%1-%2").arg(QString::fromLatin1(l.name),
                                                                        icons ? QStringLiteral("icons") : QStringLiteral("no-icons"));
            quoraltest::screenshot(panel.get(), name);
            const QRect area(0, 0, panel->viewport()->width(), 100000);
            std::vector<QRect> rects;
            for (int i = 0; i < tables->GetItemCount(); ++i) {
                const TaskPanelGroupItem* item = tables->GetItem(i);
                const QRect r = panel->itemRect(item);
                EXPECT_TRUE(area.contains(r)) << name.toStdString() << " " << i;
                for (const QRect& other : rects)
                    EXPECT_FALSE(r.intersects(other)) << name.toStdString() << " " << i;
                rects.push_back(r);
                if (!icons && l.layout == TaskItemLayout::Images) {
                    EXPECT_GE(r.width(), panel->fontMetrics().horizontalAdvance(item->GetCaption()))
                        << "an item without an icon shows its caption";
                }
            }
            const bool pairOnOneRow = rects[0].top() == rects[1].top();
            if (icons || l.layout != TaskItemLayout::Images) {
                EXPECT_EQ(pairOnOneRow, l.sideBySide) << name.toStdString();
            }
        }
    }
}

// Dragging an item within the panel moves it (to another place or another group); an item
// dropped from another panel is copied in.
TEST_F(KitTaskPanel, DropMovesOrCopies)
{
    buildDatabasePanel(false);
    panel->SetBehaviour(TaskPanelBehaviour::Explorer);
    panel->FindGroup(200)->SetExpanded(true);
    show();
    // The events of a drag that enters the panel, moves to the point and drops there.
    auto drop = [this](QMimeData* mime, const QPoint& at) {
        const Qt::DropActions actions = Qt::MoveAction | Qt::CopyAction;
        QDragEnterEvent enter(at, actions, mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(panel->viewport(), &enter);
        QDragMoveEvent move(at, actions, mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(panel->viewport(), &move);
        QDropEvent event(QPointF(at), actions, mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(panel->viewport(), &event);
        const bool accepted = enter.isAccepted() && move.isAccepted() && event.isAccepted();
        delete mime;
        return accepted;
    };
    // What a drag started on the item carries: its data and where it comes from.
    auto dragged = [this](TaskPanelItem* item) {
        QMimeData* mime = panel->mimeDataFor(item);
        mime->setData(QStringLiteral("application/x-quoral-taskpanel-source"),
                      QByteArray::number(quintptr(panel.get())) + ' ' + QByteArray::number(quintptr(item)));
        return mime;
    };

    TaskPanelGroupItem* lojas = panel->FindItem(142);
    const QRect target = panel->itemRect(panel->FindItem(139));
    EXPECT_TRUE(drop(dragged(lojas), QPoint(target.center().x(), target.top() + 2)));
    EXPECT_EQ(panel->FindItem(142), lojas);
    EXPECT_EQ(lojas->GetIndex(), 1) << "dropped on the upper half: before Apartamentos";

    EXPECT_TRUE(drop(dragged(lojas), panel->itemRect(panel->FindGroup(200)).center()));
    EXPECT_EQ(lojas->GetGroup(), panel->FindGroup(200));
    EXPECT_EQ(lojas->GetIndex(), 2);
    EXPECT_EQ(panel->GetGroup(0)->GetItemCount(), 10);

    TaskPanel other;
    TaskPanelGroup* theirs = other.AddGroup(0);
    theirs->AddLinkItem(146);
    EXPECT_TRUE(drop(other.mimeDataFor(theirs->GetItem(0)), panel->itemRect(panel->FindGroup(200)).center()));
    EXPECT_EQ(panel->FindGroup(200)->GetItem(3)->GetCaption(), QStringLiteral("Garagens"));
    EXPECT_EQ(panel->GetGroup(0)->FindItem(146)->GetIndex(), 7) << "the original stays";

    panel->AllowDrag(false);
    EXPECT_FALSE(drop(dragged(lojas), target.center()));
}

// The selected item and the captions are painted in the colours of the current look.
TEST_F(KitTaskPanel, PaintsWithThePalette)
{
    buildDatabasePanel(false);
    show();
    panel->setFocus();
    panel->SetFocusedItem(panel->FindItem(140));
    QPalette look = panel->palette();
    look.setColor(QPalette::Highlight, QColor(10, 120, 40));
    look.setColor(QPalette::Button, QColor(200, 180, 90));
    panel->setPalette(look);
    const QImage image = panel->viewport()->grab().toImage();
    const QRect item = panel->itemRect(panel->FindItem(140));
    EXPECT_EQ(image.pixelColor(item.right() - 3, item.center().y()), QColor(10, 120, 40));
    const QRect caption = panel->itemRect(panel->GetGroup(1));
    const QColor face = image.pixelColor(caption.left() + 3, caption.bottom() - 1);
    EXPECT_LE(qAbs(face.red() - 200) + qAbs(face.green() - 180) + qAbs(face.blue() - 90), 6) << "the caption's face";
}
