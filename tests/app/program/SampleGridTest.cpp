// The model's sample in the whole program, as a user meets it: a new model made with "Novo", rows
// added with "Adicionar dados", and a block pasted at the cell the user sees beside a row number.

#include "ProgramFixture.h"

#include "../../model/data/FolhaTeste.h"

#include "RibbonLayout.h"
#include "framework/FileDialog.h"
#include "model/data/BasicGridCtrl.h"
#include "model/data/DadosAdicionar.h"
#include "model/data/DadosEditView.h"
#include "model/data/DadosFrame.h"
#include "model/data/PropModelSheet.h"
#include "model/data/PropNomeVariaveis.h"
#include "model/data/PropTipoVariaveis.h"
#include "support/Screenshot.h"
#include "widgets/PropertySheet.h"
#include "widgets/PropertySheetDialog.h"
#include "widgets/CommandBarButton.h"
#include "widgets/RibbonBar.h"
#include "widgets/RibbonGroup.h"
#include "widgets/RibbonTab.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

class SampleGridTest : public programtest::ProgramFixture {
protected:
    // "Novo" of the model group: the wizard with the variables "Área" and "CMEDV" (the dependent),
    // the first standard entry taken out with the mouse; the model saved where the user says.
    CVantroDoc* newModel()
    {
        onDialog = [this](QDialog* d) {
            auto* s = qobject_cast<CPropModelSheet*>(d);
            if (!s)
                return;
            s->GetPaginaModelo()->GetNome()->setText(QStringLiteral("Boston"));
            ASSERT_TRUE(s->GetSheet()->WizardNext());
            CPropNomeVariaveis* nomes = s->GetPaginaNomes();
            CCustomEditListBox* lista = nomes->GetLista();
            ASSERT_GE(lista->GetCount(), 2);
            // An entry picked with the mouse: "−" serves it as it serves the keyboard's.
            QListWidget* view = lista->listWidget();
            const QString segunda = lista->GetItemText(1);
            QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier,
                              view->visualItemRect(view->item(0)).center());
            QToolButton* remover = lista->findChildren<QToolButton*>().at(lista->GetButtonIndex(kit::EditListBox::kDeleteId));
            EXPECT_TRUE(remover->isEnabled());
            QTest::mouseClick(remover, Qt::LeftButton);
            EXPECT_EQ(lista->GetItemText(0), segunda);
            while (lista->GetCount() > 0)
                lista->RemoveItem(0);
            nomes->IncluirNumerica();
            lista->SetItemText(0, QStringLiteral("Área"));
            nomes->IncluirNumerica();
            lista->SetItemText(1, QStringLiteral("CMEDV"));
            ASSERT_TRUE(s->GetSheet()->WizardNext());
            CPropTipoVariaveis* tipos = s->GetPaginaTipos();
            folhateste::escolher(tipos->GetLista(), tipos->Propriedade(1), QStringLiteral("Dependente"));
            ASSERT_TRUE(s->GetSheet()->WizardNext());
            s->button(kit::ID_WIZFINISH)->click();
        };
        boxes.answer(fw::IDYES);
        files.answer(path(QStringLiteral("boston.vtq")));
        click(ribbon::ID_NOVO_MODELO);
        onDialog = nullptr;
        fw::ChildFrame* f = frame()->MDIGetActive();
        return f ? qobject_cast<CVantroDoc*>(f->GetActiveDocument()) : nullptr;
    }

    fw::FileDialogResponder files;
};

// After "Adicionar dados" the grid stands at the new rows; the user clicks the cell beside the
// row number he reads and pastes 40 lines: the rows from that number on take the lines that fit,
// every other row keeps its value, and a box says which lines were left out.
TEST_F(SampleGridTest, APasteAtTheCellBesideARowNumberWritesFromThatRowAndTellsWhatDidNotFit)
{
    CVantroDoc* doc = newModel();
    ASSERT_NE(doc, nullptr);
    auto* tab = qobject_cast<CDadosViewTab*>(doc->m_pViewDados.data());
    ASSERT_NE(tab, nullptr);
    CBasicGridCtrl* grid = tab->GetAmostra()->GetGrid();
    ASSERT_EQ(grid->GetRowCount(), 1);
    int area = -1, cmedv = -1;
    for (int c = 0; c < grid->GetColumnCount(); ++c) {
        if (grid->GetColumnHeading(c) == QStringLiteral("Área"))
            area = c;
        if (grid->GetColumnHeading(c) == QStringLiteral("CMEDV"))
            cmedv = c;
    }
    ASSERT_EQ(area, 3);
    ASSERT_EQ(cmedv, 4);

    onDialog = [](QDialog* d) {
        if (auto* add = qobject_cast<CDadosAdicionar*>(d)) {
            add->GetEditor()->setText(QStringLiteral("504"));
            add->OnOK();
        }
    };
    tab->GetParentFrame()->resize(900, 500);
    click(34098);
    onDialog = nullptr;
    ASSERT_EQ(grid->GetRowCount(), 505);
    ASSERT_GT(grid->verticalScrollBar()->value(), 0);

    // The number the user reads in the middle of the frozen column, and the cell beside it.
    auto* frozen = grid->findChild<QTableView*>();
    ASSERT_NE(frozen, nullptr);
    const int y = frozen->viewport()->height() / 2;
    const int numero = frozen->model()->index(frozen->rowAt(y), 0).data().toInt();
    ASSERT_GT(numero, 400);
    const QPoint onGrid = grid->viewport()->mapFromGlobal(frozen->viewport()->mapToGlobal(QPoint(0, y)));
    const int x = grid->columnViewportPosition(area) + grid->columnWidth(area) / 2;
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(x, onGrid.y()));
    settle();
    auto* dados = qobject_cast<CDadosFrame*>(tab->GetParentFrame());
    ASSERT_NE(dados, nullptr);
    EXPECT_EQ(dados->GetCaixaPosicao()->text(), QStringLiteral("Área / %1").arg(numero));
    quoraltest::screenshot(frame(), QStringLiteral("program_amostra_colar"), QSize(1366, 768));

    QString texto;
    for (int i = 0; i < 40; ++i)
        texto += QStringLiteral("%1,5\t%2,25\r\n").arg(100 + i).arg(1000 + i);
    QApplication::clipboard()->setText(texto);
    boxes.clear();
    boxes.answer(fw::IDYES); // replace the selected cell
    QTest::keyClick(grid, Qt::Key_V, Qt::ControlModifier);
    settle();
    const int cabem = 505 - numero + 1;
    ASSERT_EQ(boxes.calls().size(), 2u);
    EXPECT_EQ(boxes.calls()[0].text, QStringLiteral("Deseja substituir o conteúdo das células?"));
    EXPECT_TRUE(boxes.calls()[1].text.contains(
        QStringLiteral("%1 linha(s), da linha %2 do texto em diante, não foram coladas").arg(40 - cabem).arg(cabem + 1)))
        << boxes.calls()[1].text.toStdString();

    click(57603);
    EXPECT_FALSE(doc->IsModified());
    const CDadosModelo& d = doc->m_Dados;
    ASSERT_EQ(doc->m_Modelo.Resultados.Nd, 505);
    ASSERT_EQ(d.Linhas.size(), 505u);
    for (int r = 0; r < 505; ++r) {
        const int k = r - (numero - 1);
        const bool colada = k >= 0;
        EXPECT_DOUBLE_EQ(d.Linhas[size_t(r)]->Valores[0], colada ? 100.5 + k : 0.0) << r;
        EXPECT_DOUBLE_EQ(d.Linhas[size_t(r)]->Valores[1], colada ? 1000.25 + k : 0.0) << r;
    }
}

} // namespace

// At a narrow width the view tab's window group is folded: a window chosen in the list of its
// drop-down, in the group's popup, by keyboard, comes up with no popup left standing over it.
TEST_F(SampleGridTest, AWindowChosenInAFoldedGroupsDropDownLeavesNoPopupStanding)
{
    CVantroDoc* doc = newModel();
    ASSERT_NE(doc, nullptr);
    frame()->resize(560, 700);
    settle();
    kit::RibbonBar* bar = frame()->GetRibbonBar();
    bar->setCurrentTab(3522);
    settle();
    kit::RibbonGroup* group = bar->tab(3522)->group(3536);
    ASSERT_NE(group, nullptr);
    ASSERT_TRUE(group->isCollapsed()) << bar->tab(3522)->width();
    app->updateCommandUI();
    group->collapsedButton()->activate();
    ASSERT_TRUE(group->popup() && group->popup()->isVisible());
    auto* list = group->popup()->findChild<kit::CommandBarButton*>(QStringLiteral("392"));
    ASSERT_NE(list, nullptr);

    QString chosen;
    QTimer::singleShot(0, [&chosen] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        for (QAction* a : menu->actions())
            if (!a->isSeparator() && a->isEnabled() && !a->text().isEmpty() && !a->menu())
                menu->setActiveAction(a);
        ASSERT_NE(menu->activeAction(), nullptr);
        chosen = menu->activeAction()->text();
        QTest::keyClick(menu, Qt::Key_Return);
    });
    list->openPopup();
    settle();
    EXPECT_FALSE(chosen.isEmpty());
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr)
        << (QApplication::activePopupWidget() ? QApplication::activePopupWidget()->metaObject()->className() : "");
    EXPECT_FALSE(group->popup()->isVisible());
}
