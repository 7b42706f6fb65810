// The table tree, the task panel that selects its items, the markup controls and the list's
// new-record row.
#include "DatabaseFixture.h"

#include "DatabaseIds.h"
#include "ItemTreeView.h"
#include "MarkupListCtrl.h"
#include "MarkupStatic.h"

#include "support/ModelTester.h"
#include "widgets/Caption.h"
#include "widgets/TaskPanel.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QMenu>
#include <QTimer>
#include <QClipboard>
#include <QGuiApplication>
#include <QTest>
#include <QTreeWidget>

using namespace dbtest;

using ShellTree = DatabaseTest;

// The root changes only the caption; a type sets the frame's type and its command lists the
// type; the task panel selects by id, its auxiliary items open their editors.
TEST_F(ShellTree, ItemsSelectTablesAndTheCaption)
{
    inserir(6);
    CQuoralDoc* doc = abrir();
    CChildFrame* frame = doc->GetChildFrame();
    CItemTreeView* tree = frame->m_pTreeView;
    ASSERT_EQ(tree->GetTreeCtrl()->topLevelItemCount(), 1);
    ASSERT_EQ(tree->item(0)->childCount(), 10);
    EXPECT_EQ(tree->item(0)->text(0), QStringLiteral("Banco de dados"));
    EXPECT_EQ(tree->item(10)->text(0), QStringLiteral("Sítios Históricos"));
    EXPECT_EQ(tree->GetCaption()->text(), QStringLiteral("Lista Tabelas"));

    tree->GetTreeCtrl()->setCurrentItem(tree->item(0));
    settle();
    EXPECT_EQ(frame->m_wndCaption->text(), QStringLiteral("Banco de dados"));
    EXPECT_EQ(doc->m_nTpImovel, -1);

    tree->GetTreeCtrl()->setCurrentItem(tree->item(6));
    EXPECT_EQ(frame->m_nTpImovel, 6);
    EXPECT_EQ(frame->m_wndCaption->text(), QStringLiteral("Glebas"));
    settle();
    EXPECT_EQ(doc->m_nTpImovel, 6);
    EXPECT_EQ(lista(doc).GetRows()->GetCount(), 1);

    // The task panel's items carry the ids of their texts: no match by caption.
    kit::TaskPanelGroupItem* casas = frame->m_wndTaskPanel->FindItem(140);
    ASSERT_NE(casas, nullptr);
    casas->SetCaption(QStringLiteral("Glebas"));
    frame->SendCommand(140);
    settle();
    EXPECT_EQ(tree->GetTreeCtrl()->currentItem(), tree->item(2));
    EXPECT_EQ(doc->m_nTpImovel, 2);
    EXPECT_EQ(frame->m_wndCaption->text(), QStringLiteral("Casas"));

    std::vector<int> editores;
    registrar(shell::TabelaEnderecos, [&](const sql::Connection&, shell::Requery) {
        editores.push_back(238);
        return 1;
    });
    frame->SendCommand(dbid::IDS_TABELA_ENDERECOS);
    settle();
    EXPECT_EQ(editores, std::vector<int>{238});
    EXPECT_EQ(doc->m_nTpImovel, 2);
}

// The task panel shows its items whole from the start, also when the program's window was still
// small as the database window first showed (the desktop maximises it a moment later), and it
// keeps that width as the window grows.
TEST_F(ShellTree, TheTaskPanelShowsItsItemsWholeFromTheStart)
{
    main->resize(520, 420);
    settle();
    CQuoralDoc* doc = abrir();
    CChildFrame* frame = doc->GetChildFrame();
    kit::TaskPanel* painel = frame->m_wndTaskPanel;
    const int precisa = painel->sizeHint().width();
    main->resize(1366, 700);
    settle();
    EXPECT_GE(painel->width(), precisa);
    EXPECT_GE(painel->width(), frame->width() / 7);
}

// The task panel's menu works on the item it was opened for.
TEST_F(ShellTree, TaskPanelMenu)
{
    CQuoralDoc* doc = abrir();
    CChildFrame* frame = doc->GetChildFrame();
    kit::TaskPanel* painel = frame->m_wndTaskPanel;
    kit::TaskPanelGroup* tabelas = painel->GetGroup(0);
    ASSERT_EQ(tabelas->GetItemCount(), 11);
    kit::TaskPanelGroupItem* lojas = tabelas->FindItem(142);
    frame->OnTaskPanelMenu(lojas, dbid::ID_TASK_MOVE_UP);
    EXPECT_EQ(lojas->GetIndex(), 3);
    frame->OnTaskPanelMenu(lojas, dbid::ID_TASK_MOVE_DOWN);
    EXPECT_EQ(lojas->GetIndex(), 4);
    frame->OnTaskPanelMenu(tabelas, dbid::ID_TASK_LIST_VIEW);
    EXPECT_EQ(tabelas->GetItemLayout(), kit::TaskItemLayout::ImagesWithText);
    frame->OnTaskPanelMenu(tabelas, dbid::ID_TASK_LIST_VIEW);
    EXPECT_EQ(tabelas->GetItemLayout(), kit::TaskItemLayout::Default);
    frame->OnTaskPanelMenu(lojas, fw::ID_EDIT_COPY);
    frame->OnTaskPanelMenu(painel->GetGroup(1)->GetItem(0), fw::ID_EDIT_PASTE);
    EXPECT_EQ(painel->GetGroup(1)->GetItemCount(), 3);
    EXPECT_EQ(painel->GetGroup(1)->GetItem(2)->GetID(), 142);
    frame->OnTaskPanelMenu(lojas, dbid::ID_TASK_DELETE);
    EXPECT_EQ(tabelas->GetItemCount(), 10);
    frame->OnTaskPanelMenu(tabelas, dbid::ID_TASK_ADD_TAB);
    EXPECT_EQ(painel->GetGroupCount(), 3);
    EXPECT_NE(painel->renameEditor(), nullptr);
    QGuiApplication::clipboard()->clear();
}

// The task panel's menu speaks Portuguese, for an item and for a group.
TEST_F(ShellTree, TaskPanelMenuTexts)
{
    CQuoralDoc* doc = abrir();
    kit::TaskPanel* painel = doc->GetChildFrame()->m_wndTaskPanel;
    auto textos = [&](kit::TaskPanelItem* item) {
        QStringList out;
        QTimer::singleShot(0, [&out] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            for (QAction* a : menu->actions())
                if (!a->isSeparator())
                    out << a->text();
            menu->close();
        });
        emit painel->itemRightClicked(item, QPoint(10, 10));
        return out;
    };
    EXPECT_EQ(textos(painel->GetGroup(0)->FindItem(142)),
              (QStringList{QStringLiteral("Cu&t"), QStringLiteral("Cop&y"), QStringLiteral("&Paste"),
                           QStringLiteral("&Delete"), QStringLiteral("&Rename Item"), QStringLiteral("&Add Tab"),
                           QStringLiteral("&List View"), QStringLiteral("Move &Up"), QStringLiteral("Move Do&wn")}));
    const QStringList grupo = textos(painel->GetGroup(0));
    EXPECT_TRUE(grupo.contains(QStringLiteral("Delete Tab"))) << grupo.join(u',');
    EXPECT_TRUE(grupo.contains(QStringLiteral("Rename Tab"))) << grupo.join(u',');
}

// Markup entries: each takes the height its markup needs; a plain text shows as text; the
// list owns its entries.
TEST(ShellMarkup, ListEntriesAndStatic)
{
    CMarkupListCtrl list;
    list.resize(300, 24);
    const auto tester = quoraltest::attachModelTester(list.model());
    list.ResetContent();
    const QString grade = QStringLiteral(
        "<Grid><Grid.ColumnDefinitions><ColumnDefinition MinWidth='20'/><ColumnDefinition MinWidth='80'/>"
        "<ColumnDefinition MinWidth='80'/></Grid.ColumnDefinitions>"
        "<TextBlock Grid.Column='0' TextAlignment='Right'>1</TextBlock>"
        "<Border Grid.Column='1' BorderBrush='Green' BorderThickness='1'><TextBlock TextAlignment='Center' "
        "Foreground='Green'>0,9731</TextBlock></Border>"
        "<Border Grid.Column='2' BorderBrush='Blue' BorderThickness='1'><TextBlock TextAlignment='Center' "
        "Foreground='Blue'>0,0215</TextBlock></Border></Grid>");
    for (const QString& texto : {grade, QStringLiteral("<TextBlock>incompleto"), QString()}) {
        auto* item = new CMarkupListItem(&list);
        item->SetText(texto);
        list.AddString(item);
    }
    list.SetCurSel(0);
    ASSERT_EQ(list.GetCount(), 3);
    EXPECT_EQ(list.GetItem(0)->GetText(), grade);
    ASSERT_NE(list.GetItem(0)->GetElement(), nullptr);
    EXPECT_TRUE(list.GetItem(0)->GetElement()->isMarkup());
    EXPECT_FALSE(list.GetItem(1)->GetElement()->isMarkup());
    EXPECT_EQ(list.GetItem(2)->GetElement(), nullptr);
    const int altura = list.view()->sizeHintForRow(0);
    EXPECT_GT(altura, 0);
    EXPECT_EQ(list.DeleteString(1), 2);
    EXPECT_EQ(list.GetItem(1)->GetText(), QString());
    list.ResetContent();
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.GetItem(0), nullptr);

    CMarkupStatic aviso;
    aviso.SetMarkupText(QStringLiteral("<Border><TextBlock TextAlignment='Left' VerticalAlignment='Center' "
                                       "TextWrapping='Wrap' Foreground='Red'>A variável %1 é constante!</TextBlock>"
                                       "</Border>")
                            .arg(QStringLiteral("Área")));
    EXPECT_EQ(aviso.markup().toPlainText(), QStringLiteral("A variável Área é constante!"));
}

using ShellListView = DatabaseTest;

// The new-record row above a list: Enter writes it to the table as a new row, and an empty row
// follows; the list shows the new row.
TEST_F(ShellListView, NewRecordRowWritesARow)
{
    CQuoralDoc* doc = abrir();
    CReportView* view = doc->GetReportView();
    const int antes = conn.scalar(QStringLiteral("SELECT COUNT(*) FROM TabAux_Bairros")).toInt();
    ASSERT_TRUE(view->CarregarRegistros(QStringLiteral("SELECT * FROM TabAux_Bairros"), true));
    CRecordsReportControl& l = view->GetRecordsCtrl();
    ASSERT_TRUE(l.IsHeaderRowsVisible());
    ASSERT_EQ(l.GetHeaderRecords()->GetCount(), 1);
    kit::ReportRecord* novo = l.GetHeaderRecords()->GetAt(0);
    const int campo = l.GetColumns()->FindByCaption(QStringLiteral("Bairro"))->GetItemIndex();
    ASSERT_TRUE(novo->GetItem(campo)->OnEditChanged(QStringLiteral("Jardim Novo")));
    l.SetFocusedRow(l.GetHeaderRows()->GetAt(0));
    l.setFocus();
    QTest::keyClick(&l, Qt::Key_Return);
    settle();
    EXPECT_EQ(conn.scalar(QStringLiteral("SELECT COUNT(*) FROM TabAux_Bairros")).toInt(), antes + 1);
    EXPECT_EQ(conn.scalar(QStringLiteral("SELECT COUNT(*) FROM TabAux_Bairros WHERE Bairro = 'Jardim Novo'")).toInt(), 1);
    EXPECT_EQ(l.GetRecords()->GetCount(), antes + 1);
    ASSERT_EQ(l.GetHeaderRecords()->GetCount(), 1);
    EXPECT_EQ(l.GetHeaderRecords()->GetAt(0)->GetItem(campo)->GetCaption(), QString());
}
