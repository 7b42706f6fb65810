// The resizable dialog: its tool bar bound to its own command map, its status bar and prompts,
// and controls anchored to its corners.
#include "ControlsFixture.h"

#include "framework/Dialog.h"
#include "framework/StringTable.h"
#include "widgets/ResizeDialog.h"
#include "widgets/StatusBar.h"

#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>

using controlstest::ControlsTest;

namespace {

// Exercises a resizable dialog in three ways: run modally with its bars driven by commands, shown
// and resized with its anchored controls measured, and rendered to a screenshot. The fixture
// registers the command strings first, then each test builds its own editor dialog, whose
// constructor sets up the bars, controls, anchors and handlers. The commands differ in their
// handlers so that the tool bar shows each case: handled, handled but vetoed by an update handler,
// and not handled at all.
enum { ID_PRIMEIRO = 32573, ID_INCLUIR = 32616, ID_EXCLUIR = 32617, ID_EDITAR = 32618, IDC_GRID = 6230, IDC_FECHAR = 1,
       IDC_TABELA = 453 };

class CEditorDlg : public kit::ResizeDialog {
public:
    // Counts runs of the ID_INCLUIR handler, so a test can tell that one click gave exactly one
    // command.
    int added = 0;
    // Read by the ID_EXCLUIR update handler each time it runs; changing it shows on the tool bar
    // after the next command update.
    bool canDelete = false;
    QTableWidget* grid;
    QPushButton* fechar;
    QLabel* tabela;

    CEditorDlg() : kit::ResizeDialog(430)
    {
        setWindowTitle(QStringLiteral("Tabelas de Profissionais e Empresas"));
        AddToolBar(QStringLiteral("Padrão"), {ID_PRIMEIRO, fw::ID_SEPARATOR, ID_INCLUIR, ID_EDITAR, ID_EXCLUIR});
        CreateStatusBar({fw::ID_SEPARATOR, fw::ID_INDICATOR_CAPS, fw::ID_INDICATOR_NUM, fw::ID_INDICATOR_SCRL});
        // The controls are children of body(), so their coordinates start at the body's corner and
        // the tool bar's height doesn't shift them.
        grid = new QTableWidget(8, 5, body());
        grid->setGeometry(10, 5, 500, 250);
        setControlId(grid, IDC_GRID);
        tabela = new QLabel(QStringLiteral("Selecione a tabela:"), body());
        tabela->setGeometry(16, 270, 200, 20);
        setControlId(tabela, IDC_TABELA);
        fechar = new QPushButton(QStringLiteral("Fechar"), body());
        fechar->setGeometry(400, 270, 110, 30);
        setControlId(fechar, IDC_FECHAR);
        // Set before the anchors, which take the control's place in the current body as their
        // base. In 520x310, the grid and the button both end at x = 510, 10 short of the right
        // edge.
        SetBodySize(QSize(520, 310));
        SetResize(grid, TopLeft, BottomRight);
        // Both anchors are at the bottom, so the height stays fixed while the width follows the
        // right edge. This call finds the label by the id given to it above.
        SetResize(IDC_TABELA, BottomLeft, BottomRight);
        SetResize(fechar, BottomRight, BottomRight);
        onCommand(ID_INCLUIR, [this] { ++added; });
        onCommand(ID_EXCLUIR, [] {});
        onUpdate(ID_EXCLUIR, [this](fw::CmdUI& ui) { ui.Enable(canDelete); });
        onCommand(ID_EDITAR, [] {});
    }
};

class KitControlsResizeDialog : public ControlsTest {
protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        // The part before the line break becomes the status bar prompt, the part after it the tool
        // tip.
        fw::AddString(ID_PRIMEIRO, QStringLiteral("Posiciona Primeiro Registro\nPrimeiro"));
        fw::AddString(ID_INCLUIR, QStringLiteral("Incluir registros\nIncluir"));
        fw::AddString(ID_EXCLUIR, QStringLiteral("Excluir registro\nExcluir"));
        fw::AddString(ID_EDITAR, QStringLiteral("Editar registro\nEditar"));
    }
};

TEST_F(KitControlsResizeDialog, ToolBarCommandsGoToTheDialogAndFollowItsUpdateHandlers)
{
    CEditorDlg dlg;
    // Runs while DoModal is active, and ends the dialog itself so that DoModal returns IDOK.
    fw::ModalDialogHook hook([&dlg, this](QDialog*) {
        app->updateCommandUI();
        QAction* incluir = dlg.toolBarAction(ID_INCLUIR);
        ASSERT_NE(incluir, nullptr);
        EXPECT_TRUE(incluir->isEnabled());
        EXPECT_FALSE(dlg.toolBarAction(ID_EXCLUIR)->isEnabled()) << "its update handler disables it";
        EXPECT_FALSE(dlg.toolBarAction(ID_PRIMEIRO)->isEnabled()) << "nothing handles it";
        EXPECT_EQ(incluir->toolTip(), QStringLiteral("Incluir"));
        EXPECT_EQ(incluir->statusTip(), QStringLiteral("Incluir registros"));
        dlg.toolBar()->widgetForAction(incluir)->setFocus();
        QTest::mouseClick(dlg.toolBar()->widgetForAction(incluir), Qt::LeftButton);
        dlg.canDelete = true;
        // The flag alone changes nothing on the bar; this pass runs the update handler again.
        app->updateCommandUI();
        EXPECT_TRUE(dlg.toolBarAction(ID_EXCLUIR)->isEnabled());

        // The prompt of the button under the mouse shows in the dialog's own status bar.
        EXPECT_EQ(dlg.statusBar()->messageText(), QStringLiteral("Pronto"));
        QStatusTipEvent tip(incluir->statusTip());
        QCoreApplication::sendEvent(dlg.toolBar()->widgetForAction(incluir), &tip);
        EXPECT_EQ(dlg.statusBar()->messageText(), QStringLiteral("Incluir registros"));
        // An empty tip ends the prompt and brings the idle text back.
        QStatusTipEvent none{QString()};
        QCoreApplication::sendEvent(dlg.toolBar(), &none);
        EXPECT_EQ(dlg.statusBar()->messageText(), QStringLiteral("Pronto"));
        dlg.EndDialog(fw::IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), fw::IDOK);
    EXPECT_EQ(dlg.added, 1);
    // The lock-key panes follow the keys: "CAP" while Caps Lock is on, nothing while it is off.
    bool caps = true;
    // Stands in for the real keyboard, so the result doesn't depend on the machine's lock keys. It
    // captures caps by reference, so the later change reaches it.
    dlg.statusBar()->setKeyStateProvider([&caps](int id) { return id == fw::ID_INDICATOR_CAPS && caps; });
    ASSERT_EQ(dlg.statusBar()->GetPaneCount(), 4);
    const int cap = dlg.statusBar()->CommandToIndex(fw::ID_INDICATOR_CAPS);
    EXPECT_EQ(dlg.statusBar()->GetPaneText(cap), QStringLiteral("CAP"));
    EXPECT_EQ(dlg.statusBar()->GetPaneText(dlg.statusBar()->CommandToIndex(fw::ID_INDICATOR_NUM)), QString());
    caps = false;
    dlg.statusBar()->updateIndicators();
    EXPECT_EQ(dlg.statusBar()->GetPaneText(cap), QString());
}

TEST_F(KitControlsResizeDialog, AnchoredControlsFollowTheCornersAndBarsStayOutside)
{
    CEditorDlg dlg;
    dlg.show();
    QCoreApplication::processEvents();
    EXPECT_GE(dlg.body()->y(), dlg.toolBar()->geometry().bottom()) << "the tool bar takes room above the controls";
    EXPECT_GE(dlg.statusBar()->y(), dlg.body()->geometry().bottom());
    EXPECT_EQ(dlg.body()->size(), QSize(520, 310));
    EXPECT_EQ(dlg.grid->geometry(), QRect(10, 5, 500, 250));

    // Grows the dialog by a difference rather than to a fixed size, so the bars' heights don't
    // matter: the body gains the whole 100x50.
    dlg.resize(dlg.width() + 100, dlg.height() + 50);
    QCoreApplication::processEvents();
    EXPECT_EQ(dlg.body()->size(), QSize(620, 360));
    EXPECT_EQ(dlg.grid->geometry(), QRect(10, 5, 600, 300)) << "grows both ways";
    EXPECT_EQ(dlg.fechar->geometry(), QRect(500, 320, 110, 30)) << "moves with the bottom-right corner";
    EXPECT_EQ(dlg.tabela->geometry(), QRect(16, 320, 300, 20)) << "moves down and widens";

    // A control anchored now keeps its place; half anchors follow half the change; the body
    // never shrinks below its size.
    auto* half = new QLabel(QStringLiteral("Identificação"), dlg.body());
    half->setGeometry(100, 5, 100, 20);
    // Anchored while the body is 620x360, so that size is its base. Back at 520 the width changes
    // by -100: the left edge moves by half, 100 to 50, and the right edge by all, 200 to 100,
    // leaving a width of 50.
    dlg.SetResize(half, QPointF(0.5, 0), QPointF(1, 0));
    EXPECT_EQ(half->geometry(), QRect(100, 5, 100, 20));
    // Far below what the body needs, so the body stops at 520x310.
    dlg.resize(100, 100);
    QCoreApplication::processEvents();
    EXPECT_EQ(dlg.body()->size(), QSize(520, 310));
    EXPECT_EQ(dlg.grid->geometry(), QRect(10, 5, 500, 250));
    EXPECT_EQ(half->geometry(), QRect(50, 5, 50, 20));
}

TEST_F(KitControlsResizeDialog, Screenshot)
{
    CEditorDlg dlg;
    dlg.grid->setHorizontalHeaderLabels({QStringLiteral("Id"), QStringLiteral("CNPJ"), QStringLiteral("Nome Fantasia"),
                                         QStringLiteral("Razão Social"), QStringLiteral("CREA da Empresa")});
    // The table takes ownership of its items.
    dlg.grid->setItem(0, 2, new QTableWidgetItem(QStringLiteral("Avalia Imóveis")));
    dlg.grid->setItem(0, 3, new QTableWidgetItem(QStringLiteral("Avalia Imóveis Ltda.")));
    quoraltest::screenshot(&dlg, QStringLiteral("kit-controls-resizedialog"));
}

} // namespace
