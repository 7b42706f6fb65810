/*
 * Drives a property sheet through three looks, as tabs inside a form, as a wizard dialog and as a
 * navigation list, and checks which page shows, which page hooks run in what order and what
 * DoModal returns. The sample pages write their hooks to one shared log, which is cleared before a
 * test starts and emptied whenever a test takes it, so an expected log covers only what happened
 * since the last take. Modal tests install a hook before calling DoModal; its lambda then plays
 * the user with keys and clicks and has to bring the dialog to an end.
 */
#include "widgets/PropertyPage.h"
#include "widgets/PropertySheet.h"
#include "widgets/PropertySheetDialog.h"

#include "framework/Application.h"
#include "framework/CommandTarget.h"
#include "framework/DataExchange.h"
#include "framework/MessageBox.h"

#include "support/Screenshot.h"

#include <QApplication>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using kit::PropertyPage;
using kit::PropertySheet;
using kit::PropertySheetDialog;

namespace {

// One log for the pages together, so that the order of hooks across two pages can be checked, such
// as the old page's killactive before the new page's init.
std::vector<std::string> g_log;

// A page in the shape the program's pages take: controls with ids, members exchanged with
// them, a check on leaving, and every hook written to the log.
class SamplePage : public PropertyPage {
public:
    // Page instances share these ids, so a control has to be looked up through its own page, as
    // edit() does.
    enum { IDC_NOME = 1001, IDC_DECIMAIS = 1002 };
    QString m_strNome;
    // The starting value lies inside the 0 to 18 check, so a page nobody edits can be left without
    // a message.
    int m_nDecimais = 2;
    int initCount = 0;
    // 0 lets the wizard move on and -1 keeps it on the page; backAnswer is used the same way.
    int nextAnswer = 0;
    int backAnswer = 0;
    bool applyAnswer = true;
    bool finishAnswer = true;
    bool setActiveAnswer = true;

    int addCommands = 0;

    // The widgets are made here at once, yet the tests expect isCreated() to stay false until the
    // page is first shown. That state follows the page's initialisation, not the existence of its
    // controls.
    SamplePage(const QString& caption, int templateId) : PropertyPage(templateId)
    {
        setWindowTitle(caption);
        auto* form = new QFormLayout(this);
        auto* nome = new QLineEdit(this);
        setControlId(nome, IDC_NOME);
        form->addRow(QStringLiteral("Nome"), nome);
        auto* dec = new QLineEdit(this);
        setControlId(dec, IDC_DECIMAIS);
        form->addRow(QStringLiteral("Casas Decimais"), dec);
        auto* add = new QPushButton(QStringLiteral("Texto"), this);
        setControlId(add, 6288);
        form->addRow(QString(), add);
        // The counter lives on the page, so a click that ended up at the surrounding dialog would
        // leave it at 0.
        onCommand(6288, [this] { ++addCommands; });
    }
    // Log entries carry the header title, not the caption. Without a title of its own a page logs
    // its caption minus the ampersand, so "&Endereço" gives "Endereço:init".
    std::string name() const { return GetHeaderTitle().toStdString(); }
    // The entry is written before the base class runs, so whatever other hooks log during the base
    // call comes after it.
    bool OnInitDialog() override
    {
        ++initCount;
        g_log.push_back(name() + ":init");
        return PropertyPage::OnInitDialog();
    }
    // One routine serves both directions, members to controls on showing and controls to members
    // on leaving. The range check has to follow the exchange of the same member, because it tests
    // the value just read.
    void DoDataExchange(fw::DataExchange& dx) override
    {
        fw::DDX_Text(dx, IDC_NOME, m_strNome);
        fw::DDX_Text(dx, IDC_DECIMAIS, m_nDecimais);
        fw::DDV_MinMaxInt(dx, m_nDecimais, 0, 18);
    }
    // The base class runs first, so its work is done even when the answer is then false.
    bool OnSetActive() override
    {
        g_log.push_back(name() + ":setactive");
        return PropertyPage::OnSetActive() && setActiveAnswer;
    }
    bool OnKillActive() override
    {
        g_log.push_back(name() + ":killactive");
        return PropertyPage::OnKillActive();
    }
    // A false applyAnswer stops the expression before the base class is called, but the attempt is
    // already in the log.
    bool OnApply() override
    {
        g_log.push_back(name() + ":apply");
        return applyAnswer && PropertyPage::OnApply();
    }
    void OnReset() override { g_log.push_back(name() + ":reset"); }
    // Logged before the answer is given, so a refused Next leaves an entry too.
    int OnWizardNext() override
    {
        g_log.push_back(name() + ":next");
        return nextAnswer;
    }
    int OnWizardBack() override
    {
        g_log.push_back(name() + ":back");
        return backAnswer;
    }
    bool OnWizardFinish() override
    {
        g_log.push_back(name() + ":finish");
        return finishAnswer;
    }
    QLineEdit* edit(int id) const { return item<QLineEdit>(id); }
};

// Gives each test a fresh application object and an empty log, plus helpers that send keys and let
// queued events run.
class PropertySheetFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_log.clear();
        app = std::make_unique<fw::Application>(QStringLiteral("Quoral"));
    }
    void TearDown() override
    {
        app.reset();
        // Objects handed to deleteLater() wait for an event loop, and none runs after the test.
        // Delivering the deferred deletes here keeps them from lingering into the next test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    static void settle() { QCoreApplication::processEvents(); }
    // The key goes to whichever widget has the focus, so a test sets the focus first. A failed
    // ASSERT_TRUE returns from this helper only; the calling lambda carries on.
    static void key(int k, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QWidget* target = QApplication::focusWidget();
        ASSERT_TRUE(target);
        QTest::keyClick(target, Qt::Key(k), mods);
        settle();
    }
    // The modal dialog as the active window, so the keyboard reaches it.
    static void activate(QDialog* dialog)
    {
        QApplication::setActiveWindow(dialog);
        settle();
    }
    // Swapping hands over the entries and leaves the shared log empty. Tests also call this just
    // to drop entries they don't care about.
    std::vector<std::string> takeLog()
    {
        std::vector<std::string> log;
        log.swap(g_log);
        return log;
    }

    // Reset in TearDown, which runs after the test body's own windows and pages have been
    // destroyed.
    std::unique_ptr<fw::Application> app;
};

// The record form's shape: the pages are members, the sheet a child of the form, placed after
// the pages were added; the form has its own OK button.
class RecordForm : public fw::Dialog {
public:
    SamplePage endereco{QStringLiteral("&Endereço"), 501};
    SamplePage evento{QStringLiteral("E&vento"), 502};
    SamplePage condominio{QStringLiteral("&Condomínio"), 503};
    SamplePage vistoria{QStringLiteral("&Vistoria / Fotos / Observações"), 504};
    // Declared after the pages, so it is destroyed before them. Both go before the widget base
    // class deletes its remaining children, so neither the sheet nor a page is deleted a second
    // time as a child.
    PropertySheet m_wndSheet;
    int photoCommands = 0;

    RecordForm() : fw::Dialog(505)
    {
        setWindowTitle(QStringLiteral("Apartamentos"));
        auto* layout = new QVBoxLayout(this);
        auto* close = new QPushButton(QStringLiteral("Fechar"), this);
        // The form's default button carries IDOK, which is why Enter pressed inside a page ends
        // DoModal with that result.
        setControlId(close, fw::IDOK);
        close->setDefault(true);
        layout->addWidget(close);
        for (SamplePage* page : {&endereco, &evento, &condominio, &vistoria})
            m_wndSheet.AddPage(page);
        m_wndSheet.Create(this);
        layout->addWidget(&m_wndSheet, 1);
        // The handler sits on the page and not on the form, so the count shows that a posted
        // command reached the page itself.
        vistoria.onCommand(32510, [this] { ++photoCommands; });
    }
};

} // namespace

// ---------------------------------------------------------------------------------------------
// Tabs: the record form's sheet.

using KitPropertySheetTabs = PropertySheetFixture;

TEST_F(KitPropertySheetTabs, PagesAreBuiltWhenFirstShownAndReloadedWhenShownAgain)
{
    RecordForm form;
    form.show();
    QApplication::setActiveWindow(&form);
    settle();
    PropertySheet& sheet = form.m_wndSheet;
    EXPECT_EQ(sheet.GetPageCount(), 4);
    EXPECT_EQ(sheet.GetActiveIndex(), 0);
    EXPECT_TRUE(form.endereco.isCreated());
    EXPECT_FALSE(form.evento.isCreated());
    EXPECT_EQ(sheet.GetTabBar()->tabText(1), QStringLiteral("E&vento"));
    EXPECT_EQ(takeLog(), (std::vector<std::string>{"Endereço:init", "Endereço:setactive"}));

    // Set before the page is built, so its first showing has to carry the member into the control.
    form.vistoria.m_strNome = QStringLiteral("Foto 1");
    // Goes through the tab bar, the way a user would, where SetActivePage further down takes the
    // direct route.
    sheet.GetTabBar()->setCurrentIndex(3);
    EXPECT_EQ(sheet.GetActiveIndex(), 3);
    EXPECT_TRUE(form.vistoria.isCreated());
    EXPECT_FALSE(form.evento.isCreated());
    EXPECT_FALSE(form.condominio.isCreated());
    EXPECT_EQ(form.vistoria.edit(SamplePage::IDC_NOME)->text(), QStringLiteral("Foto 1"));
    // The old page is left before the new one is built, so a refusal costs no needless build.
    EXPECT_EQ(takeLog(), (std::vector<std::string>{"Endereço:killactive", "Vistoria / Fotos / Observações:init",
                                                   "Vistoria / Fotos / Observações:setactive"}));

    // Leaving stores the controls; coming back shows the members again, without a new build.
    form.endereco.m_strNome = QStringLiteral("Rua Direita");
    // Only the control changes here; the member still holds "Foto 1" until the page is left.
    form.vistoria.edit(SamplePage::IDC_NOME)->setText(QStringLiteral("Foto 2"));
    sheet.SetActivePage(0);
    EXPECT_EQ(form.vistoria.m_strNome, QStringLiteral("Foto 2"));
    // Still 1 after the return, so the new street name came from a reload of the members and not
    // from a second initialisation.
    EXPECT_EQ(form.endereco.initCount, 1);
    EXPECT_EQ(form.endereco.edit(SamplePage::IDC_NOME)->text(), QStringLiteral("Rua Direita"));

    // Commands posted to a page reach it, as the form's photo buttons do.
    fw::postCommand(&form.vistoria, 32510);
    // The command is queued, so the handler runs only once events are processed.
    settle();
    EXPECT_EQ(form.photoCommands, 1);
    quoraltest::screenshot(&form, QStringLiteral("propertysheet-tabs"), QSize(560, 320));
}

// A window laid out before its pages are added, as a form that measures itself in its
// constructor and adds its pages when it initialises: every page still has its tab on screen,
// and a click on the tab shows the page.
TEST_F(KitPropertySheetTabs, PagesAddedAfterTheLayoutRanHaveTheirTabsOnScreen)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* sheet = new PropertySheet(&window);
    layout->addWidget(sheet, 1);
    window.resize(520, 300);
    layout->activate(); // measured with no page yet
    // Declared after the window, the pages are destroyed first and leave a sheet that still
    // exists. The window then deletes the sheet as its child.
    SamplePage a(QStringLiteral("Identificação"), 516), b(QStringLiteral("Caracteristicas"), 517),
        c(QStringLiteral("Unidade"), 519);
    for (SamplePage* page : {&a, &b, &c})
        sheet->AddPage(page);
    sheet->Create(&window);
    window.show();
    settle();
    QTabBar* bar = sheet->GetTabBar();
    // A height kept from the measurement without tabs would fall short of what the bar asks for
    // now.
    EXPECT_GE(bar->height(), bar->sizeHint().height());
    // Page 0 shows at the start, so going from 2 down to 0 makes each click a real change.
    // Starting at 0 would pass even if the click did nothing.
    for (int i : {2, 1, 0}) {
        const QRect tab = bar->tabRect(i);
        // Checked before the click, since a point outside the bar would not hit the tab. The index
        // is streamed to tell which tab failed.
        ASSERT_TRUE(bar->rect().contains(tab)) << i;
        QTest::mouseClick(bar, Qt::LeftButton, {}, tab.center());
        EXPECT_EQ(sheet->GetActiveIndex(), i);
    }
    // A caption that grows keeps its tab whole.
    b.SetCaption(QStringLiteral("Características da região e do terreno"));
    settle();
    EXPECT_TRUE(bar->rect().contains(bar->tabRect(1)));
}

TEST_F(KitPropertySheetTabs, KeyboardMovesBetweenPagesAndEnterEscBelongToTheForm)
{
    RecordForm form;
    fw::ModalDialogHook hook([&](QDialog* d) {
        activate(d);
        PropertySheet& sheet = form.m_wndSheet;
        form.endereco.edit(SamplePage::IDC_NOME)->setFocus();
        key(Qt::Key_Tab, Qt::ControlModifier);
        EXPECT_EQ(sheet.GetActiveIndex(), 1);
        // The keyboard went into the page shown.
        EXPECT_TRUE(form.evento.isAncestorOf(QApplication::focusWidget()));
        key(Qt::Key_PageDown, Qt::ControlModifier);
        EXPECT_EQ(sheet.GetActiveIndex(), 2);
        key(Qt::Key_PageUp, Qt::ControlModifier);
        key(Qt::Key_PageUp, Qt::ControlModifier);
        EXPECT_EQ(sheet.GetActiveIndex(), 0);
        // Page Up on the first page wraps round to the last, from 0 to 3 with four pages.
        key(Qt::Key_PageUp, Qt::ControlModifier);
        EXPECT_EQ(sheet.GetActiveIndex(), 3);
        // Esc in a page cancels the form; the page does not close itself as a dialog would.
        form.vistoria.edit(SamplePage::IDC_NOME)->setFocus();
        key(Qt::Key_Escape);
        // DoModal would not return while the form stays open. Ending it with 99, a result no test
        // expects, turns a lost key into a failed check instead of a hang.
        if (form.isVisible())
            form.EndDialog(99); // the key went nowhere
    });
    EXPECT_EQ(form.DoModal(), fw::IDCANCEL);
    // isHidden() tells whether the page itself was hidden. isVisible() would be of no use here, as
    // it is false for a page once the form around it has closed.
    EXPECT_FALSE(form.vistoria.isHidden());

    fw::ModalDialogHook enter([&](QDialog* d) {
        activate(d);
        // The same form runs a second time and was left on its last page, so the starting page is
        // set explicitly.
        form.m_wndSheet.SetActivePage(1);
        form.evento.edit(SamplePage::IDC_NOME)->setFocus();
        key(Qt::Key_Return); // the form's default button
        if (form.isVisible())
            form.EndDialog(99);
    });
    EXPECT_EQ(form.DoModal(), fw::IDOK);
}

TEST_F(KitPropertySheetTabs, APageThatRefusesToBeLeftStays)
{
    RecordForm form;
    form.show();
    settle();
    // Has to exist before the bad value is left, so that it receives the message box the range
    // check raises.
    fw::MessageBoxResponder boxes;
    // 25 is above the limit of 18, so the exchange on leaving fails and the page refuses to go.
    // The value 5 further down passes and lands in the member.
    form.endereco.edit(SamplePage::IDC_DECIMAIS)->setText(QStringLiteral("25"));
    form.m_wndSheet.GetTabBar()->setCurrentIndex(2);
    EXPECT_EQ(form.m_wndSheet.GetActiveIndex(), 0);
    // The bar had already moved to tab 2 when the sheet asked the page, so it has to be set back
    // to match the page shown.
    EXPECT_EQ(form.m_wndSheet.GetTabBar()->currentIndex(), 0);
    EXPECT_FALSE(form.condominio.isCreated());
    // Exactly one message: setting the tab back must not ask the page a second time.
    ASSERT_EQ(boxes.calls().size(), 1u);
    form.endereco.edit(SamplePage::IDC_DECIMAIS)->setText(QStringLiteral("5"));
    EXPECT_TRUE(form.m_wndSheet.SetActivePage(2));
    EXPECT_EQ(form.endereco.m_nDecimais, 5);
}

TEST_F(KitPropertySheetTabs, PagesAndSheetMayGoInEitherOrder)
{
    // Held by pointers so that the test decides the order of destruction, which for plain locals
    // would be fixed.
    auto sheet = std::make_unique<PropertySheet>();
    auto first = std::make_unique<SamplePage>(QStringLiteral("Um"), 1);
    auto second = std::make_unique<SamplePage>(QStringLiteral("Dois"), 2);
    auto third = std::make_unique<SamplePage>(QStringLiteral("Três"), 3);
    sheet->AddPage(first.get());
    sheet->AddPage(second.get());
    sheet->AddPage(third.get());
    sheet->show();
    sheet->SetActivePage(1);
    // Deleting index 1 of three moves "Três" from index 2 to 1, where it becomes the active page.
    second.reset(); // the page shown goes: the next one takes its place
    EXPECT_EQ(sheet->GetPageCount(), 2);
    EXPECT_EQ(sheet->GetActivePage(), third.get());
    EXPECT_EQ(sheet->GetTabBar()->count(), 2);
    sheet.reset(); // the sheet goes first: the pages stay their owner's
    EXPECT_EQ(first->GetSheet(), nullptr);
    // A page still parented to the sheet would have been deleted along with it, and then again by
    // its unique_ptr.
    EXPECT_EQ(first->parent(), nullptr);
}

// ---------------------------------------------------------------------------------------------
// The wizard: Back, Next and Finish ask the page; the step label follows the page shown.

namespace {

// A four-page wizard whose pages are members, so they are destroyed before the base class part of
// the dialog.
class ModelWizard : public PropertySheetDialog {
public:
    SamplePage modelo{QStringLiteral("Modelo"), 6155};
    SamplePage nomes{QStringLiteral("Editar Variáveis"), 6153};
    SamplePage tipos{QStringLiteral("Tipo Variáveis"), 6158};
    SamplePage senha{QStringLiteral("Senhas"), 6157};
    // This and the progress bar are set only late in the constructor, and OnActivatePage uses both
    // unchecked. No page may therefore be activated before the constructor has finished.
    QLabel* etapa;
    QProgressBar* progress;

    ModelWizard() : PropertySheetDialog(QStringLiteral("Quoral"), PropertySheet::Wizard)
    {
        for (SamplePage* page : {&modelo, &nomes, &tipos, &senha})
            AddPage(page);
        // The titles differ from the captions and become the pages' names in the log.
        modelo.SetHeaderTitle(QStringLiteral("Criar novo Modelo"));
        nomes.SetHeaderTitle(QStringLiteral("Selecione as variáveis que você irá utilizar"));
        tipos.SetHeaderTitle(QStringLiteral("Indique os atributos e as restrições de uso"));
        senha.SetHeaderTitle(QStringLiteral("Indique se deseja utilizar senha para o modelo"));
        EnablePageHeader(56);
        progress = new QProgressBar;
        // Comes after the pages were added, so the range is 0 to 4; counted earlier it would be
        // too small.
        progress->setRange(0, GetPageCount());
        progress->setTextVisible(false);
        progress->setFixedWidth(90);
        etapa = new QLabel;
        auto* box = new QWidget;
        auto* v = new QVBoxLayout(box);
        v->setContentsMargins(0, 0, 0, 0);
        v->addWidget(progress);
        v->addWidget(etapa);
        GetSheet()->AddHeaderWidget(box);
    }

protected:
    void OnActivatePage(PropertyPage* page) override
    {
        // Page indexes start at 0 and steps at 1, so the third page, index 2, shows "Etapa 3/4"
        // and fills the bar to 3 of 4.
        const int step = GetSheet()->GetPageIndex(page) + 1;
        progress->setValue(step);
        etapa->setText(QStringLiteral("Etapa %1/%2").arg(step).arg(GetPageCount()));
    }
};

} // namespace

using KitPropertySheetWizard = PropertySheetFixture;

TEST_F(KitPropertySheetWizard, BackNextAndFinishAskThePageThatShows)
{
    ModelWizard wizard;
    wizard.nomes.nextAnswer = -1; // refuses until told otherwise
    fw::ModalDialogHook hook([&](QDialog* d) {
        activate(d);
        QPushButton* back = wizard.button(kit::ID_WIZBACK);
        QPushButton* next = wizard.button(kit::ID_WIZNEXT);
        QPushButton* finish = wizard.button(kit::ID_WIZFINISH);
        // On the first page Back stays in place but disabled, while the unused Finish is hidden
        // altogether.
        EXPECT_FALSE(back->isEnabled());
        EXPECT_TRUE(next->isVisible() && next->isEnabled() && next->isDefault());
        EXPECT_FALSE(finish->isVisible());
        EXPECT_FALSE(wizard.button(fw::IDOK)->isVisible());
        EXPECT_EQ(wizard.etapa->text(), QStringLiteral("Etapa 1/4"));
        quoraltest::screenshot(&wizard, QStringLiteral("propertysheet-wizard"));

        // A button of the page sends its command to the page, not to the dialog around it.
        wizard.modelo.item<QPushButton>(6288)->click();
        EXPECT_EQ(wizard.modelo.addCommands, 1);

        wizard.modelo.edit(SamplePage::IDC_NOME)->setFocus();
        key(Qt::Key_Return); // Enter is Next
        EXPECT_EQ(wizard.GetActiveIndex(), 1);
        EXPECT_TRUE(back->isEnabled());
        // The page answers -1, so it logs a "next" with no killactive after it. The accepted click
        // below adds the second "next" in the expected log.
        next->click();
        EXPECT_EQ(wizard.GetActiveIndex(), 1);
        wizard.nomes.nextAnswer = 0;
        next->click();
        EXPECT_EQ(wizard.GetActiveIndex(), 2);
        EXPECT_EQ(wizard.etapa->text(), QStringLiteral("Etapa 3/4"));
        // Only Back is refused; nextAnswer on this page is still 0, so the later Next goes
        // through.
        wizard.tipos.backAnswer = -1;
        back->click();
        EXPECT_EQ(wizard.GetActiveIndex(), 2);
        next->click();

        // The last page asks for Finish in place of Next.
        EXPECT_EQ(wizard.GetActiveIndex(), 3);
        EXPECT_TRUE(finish->isVisible() && finish->isDefault());
        EXPECT_FALSE(next->isVisible());
        wizard.senha.finishAnswer = false;
        finish->click();
        EXPECT_TRUE(wizard.isVisible());
        wizard.senha.finishAnswer = true;
        finish->click();
    });
    // The result is the id of the Finish button, not IDOK, so a caller has to compare with the
    // right one.
    EXPECT_EQ(wizard.DoModal(), kit::ID_WIZFINISH);
    // Next asks the page, then leaving it; Finish asks only the page that shows.
    EXPECT_EQ(takeLog(),
              (std::vector<std::string>{"Criar novo Modelo:init",
                                        "Criar novo Modelo:setactive",
                                        "Criar novo Modelo:next",
                                        "Criar novo Modelo:killactive",
                                        "Selecione as variáveis que você irá utilizar:init",
                                        "Selecione as variáveis que você irá utilizar:setactive",
                                        "Selecione as variáveis que você irá utilizar:next",
                                        "Selecione as variáveis que você irá utilizar:next",
                                        "Selecione as variáveis que você irá utilizar:killactive",
                                        "Indique os atributos e as restrições de uso:init",
                                        "Indique os atributos e as restrições de uso:setactive",
                                        "Indique os atributos e as restrições de uso:back",
                                        "Indique os atributos e as restrições de uso:next",
                                        "Indique os atributos e as restrições de uso:killactive",
                                        "Indique se deseja utilizar senha para o modelo:init",
                                        "Indique se deseja utilizar senha para o modelo:setactive",
                                        "Indique se deseja utilizar senha para o modelo:finish",
                                        "Indique se deseja utilizar senha para o modelo:finish"}));
}

TEST_F(KitPropertySheetWizard, PagesChooseTheirButtonsAndCancelTellsThePagesBuilt)
{
    ModelWizard wizard;
    fw::ModalDialogHook hook([&](QDialog* d) {
        // Activates the dialog first, so that the Escape key sent later finds a focused widget.
        activate(d);
        // A page may ask for Back and Finish on a page that is not the last.
        wizard.SetWizardButtons(PropertySheet::ButtonBack | PropertySheet::ButtonFinish);
        EXPECT_TRUE(wizard.button(kit::ID_WIZFINISH)->isVisible());
        EXPECT_FALSE(wizard.button(kit::ID_WIZNEXT)->isVisible());
        wizard.SetWizardButtons(PropertySheet::ButtonNext);
        EXPECT_FALSE(wizard.button(kit::ID_WIZBACK)->isEnabled());
        // Moving on builds the second page, so two of the four pages exist when the cancel comes.
        wizard.button(kit::ID_WIZNEXT)->click();
        // Drops the entries from starting up and moving on, leaving only what the cancel causes.
        takeLog();
        key(Qt::Key_Escape);
        if (wizard.isVisible())
            wizard.EndDialog(99);
    });
    EXPECT_EQ(wizard.DoModal(), fw::IDCANCEL);
    // Only the pages built hear of it; nothing is applied.
    EXPECT_EQ(takeLog(), (std::vector<std::string>{"Criar novo Modelo:reset", "Selecione as variáveis que você irá utilizar:reset"}));
}

// ---------------------------------------------------------------------------------------------
// The list look: a navigation list, OK, Cancel and an Apply that follows the modified pages.

using KitPropertySheetList = PropertySheetFixture;

TEST_F(KitPropertySheetList, ApplyFollowsTheModifiedPagesAndAppliesThePagesBuilt)
{
    ModelWizard sheet;
    // The look is changed after construction but before DoModal, so the same pages come up with
    // the list instead of the wizard buttons.
    sheet.SetLook(PropertySheet::List);
    sheet.modelo.SetCaption(QStringLiteral("Modelo"));
    sheet.nomes.SetCaption(QStringLiteral("Editar Variáveis"));
    fw::ModalDialogHook hook([&](QDialog* d) {
        activate(d);
        QListWidget* list = sheet.GetSheet()->GetNavigationList();
        ASSERT_TRUE(list->isVisible());
        EXPECT_EQ(list->count(), 4);
        // The list shows the caption, while the log names the same page by its header title.
        EXPECT_EQ(list->item(1)->text(), QStringLiteral("Editar Variáveis"));
        QPushButton* apply = sheet.button(kit::ID_APPLY_NOW);
        EXPECT_TRUE(apply->isVisible());
        EXPECT_FALSE(apply->isEnabled());
        EXPECT_FALSE(sheet.button(kit::ID_WIZNEXT)->isVisible());
        quoraltest::screenshot(&sheet, QStringLiteral("propertysheet-list"));

        list->setFocus();
        key(Qt::Key_Down);
        EXPECT_EQ(sheet.GetActiveIndex(), 1);
        EXPECT_EQ(QApplication::focusWidget(), list); // walking the list keeps the keyboard there
        // Marking the page is enough to enable Apply, with no edit in a control.
        sheet.nomes.SetModified();
        EXPECT_TRUE(apply->isEnabled());
        takeLog();
        apply->click();
        // The page that shows is left first, which stores its controls, and only then are the
        // built pages applied in page order. The first page is applied although it was not marked;
        // the last two were not built and are absent.
        EXPECT_EQ(takeLog(), (std::vector<std::string>{"Selecione as variáveis que você irá utilizar:killactive",
                                                       "Criar novo Modelo:apply",
                                                       "Selecione as variáveis que você irá utilizar:apply"}));
        EXPECT_FALSE(apply->isEnabled());
        EXPECT_FALSE(sheet.nomes.IsModified());

        // A page that refuses its apply keeps the sheet open and shows itself.
        sheet.modelo.applyAnswer = false;
        sheet.button(fw::IDOK)->click();
        EXPECT_TRUE(sheet.isVisible());
        EXPECT_EQ(sheet.GetActiveIndex(), 0);
        sheet.modelo.applyAnswer = true;
        sheet.button(fw::IDOK)->click();
    });
    EXPECT_EQ(sheet.DoModal(), fw::IDOK);
    // Closing with OK does not build pages the user never visited.
    EXPECT_FALSE(sheet.tipos.isCreated());
}
