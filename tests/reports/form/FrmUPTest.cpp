#include "FrmUPFixture.h"
#include "support/TextFit.h"

#include "app/ShellWindows.h"
#include "db/TextHelpers.h"
#include "widgets/DateEdit.h"
#include "widgets/Look.h"
#include "widgets/MaskEdit.h"
#include "widgets/NumberEdit.h"

#include <QContextMenuEvent>
#include <QGroupBox>
#include <QLayout>
#include <QPlainTextEdit>
#include <QTimer>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace laudotest;

namespace {

// Before the application starts: an offscreen screen that holds the form as its texts grow (on a
// screen too small for it, its pages scroll instead). A run on a real display keeps its screen.
const bool kLargeScreen = [] {
    if (qgetenv("QT_QPA_PLATFORM") == "offscreen")
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" QUORAL_FIXTURES_DIR "/screen/1600x1200.json");
    return true;
}();

// Replaces what a line edit holds the way a user does: select everything, type.
void retype(QLineEdit* e, const QString& text)
{
    e->setFocus();
    e->selectAll();
    if (text.isEmpty())
        QTest::keyClick(e, Qt::Key_Delete);
    else
        typeText(e, text);
}

} // namespace

TEST_F(FrmUPTest, OpensOnTheRowAndFecharWritesOnlyWhatWasEdited)
{
    set(2, QStringLiteral("Banco Alfa"));
    set(6, 3);
    set(16, -1);
    set(4, 42);
    open();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Laudo de Avaliação"));
    auto* address = qobject_cast<QPlainTextEdit*>(form->GetDlgItem(4525));
    ASSERT_TRUE(address);
    EXPECT_TRUE(address->isReadOnly());
    EXPECT_EQ(address->toPlainText(), QStringLiteral("Rua das Flores, 10 - Centro - Niterói - RJ"));
    ASSERT_EQ(form->sheet()->GetPageCount(), form->pageCount());
    EXPECT_EQ(form->sheet()->GetTabBar()->tabText(0), QStringLiteral("Identificação"));
    EXPECT_TRUE(form->page(0)->isCreated());
    for (int i = 1; i < form->pageCount(); ++i)
        EXPECT_FALSE(form->page(i)->isCreated()) << i;

    EXPECT_EQ(ctl<QLineEdit>(0, 4557)->text(), QStringLiteral("Banco Alfa"));
    EXPECT_EQ(ctl<CDataComboBox>(0, 4060)->currentText(), QStringLiteral("Imóvel na planta"));
    EXPECT_TRUE(boxes->calls().empty());

    // Untouched columns stay exactly as held; the edited one is written on "Fechar".
    retype(ctl<QLineEdit>(0, 4538), QStringLiteral("0042/2026"));
    qobject_cast<QPushButton*>(form->GetDlgItem(1))->click();
    EXPECT_EQ(form->result(), fw::IDOK);
    EXPECT_EQ(col(5).toString(), QStringLiteral("0042/2026"));
    EXPECT_EQ(col(2).toString(), QStringLiteral("Banco Alfa"));
    EXPECT_EQ(col(6).toInt(), 3);
    EXPECT_EQ(col(16).toInt(), -1);
    EXPECT_EQ(col(4).toInt(), 42);
}

TEST_F(FrmUPTest, EscDropsThePageShown)
{
    open();
    retype(ctl<QLineEdit>(0, 4557), QStringLiteral("Não gravado"));
    form->reject();
    EXPECT_EQ(form->result(), fw::IDCANCEL);
    EXPECT_EQ(col(2).toString(), QString());
}

// Esc cancels the form: a number or a date still half typed in any of its fields is dropped
// with it, never refused after the user cancelled.
TEST_F(FrmUPTest, EscDropsAHalfTypedNumberOrDateWithoutAWord)
{
    open();
    std::vector<std::pair<int, int>> fields; // page, control id
    for (int p = 0; p < form->pageCount(); ++p) {
        tab(p);
        for (const forms::FieldDef& f : form->page(p)->definition().fields) {
            auto* e = qobject_cast<QLineEdit*>(form->page(p)->control(f.id));
            if (e && !e->isReadOnly() && (qobject_cast<kit::NumberEdit*>(e) || qobject_cast<kit::DateEdit*>(e)))
                fields.emplace_back(p, f.id);
        }
    }
    ASSERT_GT(fields.size(), 20u);
    for (const auto& [p, id] : fields) {
        SCOPED_TRACE(id);
        open();
        QApplication::setActiveWindow(form.get());
        tab(p);
        auto* e = ctl<QLineEdit>(p, id);
        ASSERT_TRUE(e);
        e->setFocus();
        QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(e, qobject_cast<kit::DateEdit*>(e) ? QStringLiteral("3102") : QStringLiteral("1.2"));
        ASSERT_TRUE(e->hasFocus());
        QTest::keyClick(e, Qt::Key_Escape);
        QCoreApplication::processEvents();
        EXPECT_FALSE(form->isVisible());
        EXPECT_EQ(form->result(), fw::IDCANCEL);
        EXPECT_TRUE(boxes->calls().empty()) << boxes->calls().front().text.toStdString();
    }
}

// Page 1: what a stored value shows, and what an input stores.
TEST_F(FrmUPTest, Page1ShowsAndStoresEachControl)
{
    const QString longText(300, u'x');
    const struct {
        int id;
        int ordinal;
        QVariant stored;
        const char* shown; // window text
        QString input;     // typed over the whole control
        QVariant expected;
    } cases[] = {
        {4557, 2, QStringLiteral("Banco"), "Banco", longText, QString(254, u'x')},
        {4538, 5, QString(), "", QStringLiteral("P-17"), QStringLiteral("P-17")},
        {4536, 9, QStringLiteral("Maria"), "Maria", QStringLiteral("José"), QStringLiteral("José")},
        // The O.S. keeps its literals; the CPF and CNPJ store their digits.
        {4422, 3, QStringLiteral("1234.5678.123456/1234.12.12.12"), "1234.5678.123456/1234.12.12.12",
         QStringLiteral("111122223333334444556677"), QStringLiteral("1111.2222.333333/4444.55.66.77")},
        {4392, 10, QStringLiteral("123.456.789/01"), "123.456.789/01", QStringLiteral("98765432100"),
         QStringLiteral("98765432100")},
        // A "-" in stored digits never shifts the digits after it.
        {4392, 10, QStringLiteral("123456789-01"), "123.456.789/01", QString(), QString()},
        {4390, 11, QStringLiteral("12.345.678/0001-95"), "12.345.678/0001-95", QStringLiteral("11222333000181"),
         QStringLiteral("11222333000181")},
        // Partly typed: the digits with their literals, never the mask's empty places.
        {4422, 3, QStringLiteral("1234.5678.123456/1234.12.12.12"), "1234.5678.123456/1234.12.12.12",
         QStringLiteral("12345678"), QStringLiteral("1234.5678")},
        // No digit typed: empty, never the bare mask.
        {4422, 3, QStringLiteral("1234.5678.123456/1234.12.12.12"), "1234.5678.123456/1234.12.12.12", QString(),
         QString()},
        // At most five digits, no decimals: a longer number is refused whole and 12 stays.
        {4476, 4, 12, "12", QStringLiteral("1234567"), 12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.id).arg(c.stored.toString()).toStdString());
        laudo.SetNewRecordDefaults();
        set(c.ordinal, c.stored);
        open();
        auto* e = ctl<QLineEdit>(0, c.id);
        ASSERT_TRUE(e);
        EXPECT_EQ(e->displayText(), QString::fromUtf8(c.shown));
        retype(e, c.input);
        form->accept();
        EXPECT_EQ(col(c.ordinal), c.expected);
        EXPECT_EQ(laudo.GetColumnStatus(std::size_t(c.ordinal)), sql::DBSTATUS_S_OK);
        form.reset();
    }
}

// Lists store the entry's Id; a stored Id no entry carries is left as it was.
TEST_F(FrmUPTest, Page1ListsKeepIds)
{
    conn.execute(QStringLiteral("DELETE FROM TabAux_ATTE_Fonte WHERE Id = 1"));
    set(7, 3);  // third row of the list once Id 1 is gone
    set(8, 77); // no such line
    open();
    auto* fonte = ctl<CDataComboBox>(0, 4024);
    auto* linha = ctl<CDataComboBox>(0, 4033);
    EXPECT_EQ(fonte->currentText(), QStringLiteral("Recursos próprios"));
    EXPECT_EQ(linha->currentIndex(), -1);
    fonte->setFocus();
    QTest::keyClick(fonte, Qt::Key_Down);
    form->accept();
    EXPECT_EQ(col(7).toInt(), 4);
    EXPECT_EQ(col(8).toInt(), 77);
}

// One message for each page with lists, as it is first shown; the lists stay empty, the other
// controls show the row, and the columns of the lists keep their values.
TEST_F(FrmUPTest, AFailedConnectionLeavesTheListsEmptyAndLoadsTheRest)
{
    set(2, QStringLiteral("Banco"));
    set(6, 2);
    set(14, -1);
    set(44, 3);
    set(63, 1500.0);
    set(76, 2);
    set(89, 1);
    set(100, 4);
    open(QStringLiteral("Driver={Microsoft Access Driver (*.mdb)};Dbq=") + dir.filePath(QStringLiteral("nada/x.db")) +
         QStringLiteral(";Uid=;Pwd=;"));
    EXPECT_EQ(boxes->calls().size(), 1u);
    EXPECT_EQ(ctl<CDataComboBox>(0, 4060)->count(), 0);
    EXPECT_EQ(ctl<QLineEdit>(0, 4557)->text(), QStringLiteral("Banco"));
    // Page, a list of it (0: none), and the messages shown so far.
    const struct {
        int page;
        int list;
        std::size_t messages;
    } pages[] = {{1, 4025, 2}, {2, 4070, 3}, {3, 0, 3}, {4, 4037, 4}, {5, 4045, 5}, {6, 4040, 6}};
    for (const auto& p : pages) {
        SCOPED_TRACE(p.page + 1);
        tab(p.page);
        EXPECT_EQ(boxes->calls().size(), p.messages);
        if (p.list)
            EXPECT_EQ(ctl<CDataComboBox>(p.page, p.list)->count(), 0);
    }
    EXPECT_TRUE(ctl<QCheckBox>(1, 4095)->isChecked());
    EXPECT_DOUBLE_EQ(qobject_cast<kit::NumberEdit*>(form->page(3)->control(4500))->GetValue(), 1500.0);
    form->accept();
    const std::pair<int, int> kept[] = {{6, 2}, {44, 3}, {76, 2}, {89, 1}, {100, 4}};
    for (const auto& [ordinal, stored] : kept)
        EXPECT_EQ(col(ordinal).toInt(), stored) << ordinal;
}

// A lookup table without rows gives an empty list, no message, and the column as it was; the
// next list of the page still loads.
TEST_F(FrmUPTest, AnEmptyLookupGivesAnEmptyList)
{
    const struct {
        int page;
        int list;
        const char* table;
        int ordinal;
        int next; // a list of the same page that still fills
    } cases[] = {
        {0, 4060, "TabAux_ATTE_Produto", 6, 4024},
        {1, 4025, "TabAux_Forma_Aproximada", 33, 4011},
        {2, 4070, "TabAux_Tipo_Unidade", 44, 4083},
        {4, 4027, "TabAux_Grau_Fundamentacao", 73, 4028},
        {5, 4045, "TabAux_Liquidez", 89, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        conn.execute(QStringLiteral("DELETE FROM %1").arg(QString::fromUtf8(c.table)));
        laudo.SetNewRecordDefaults();
        set(c.ordinal, 2);
        open();
        tab(c.page);
        EXPECT_EQ(ctl<CDataComboBox>(c.page, c.list)->count(), 0);
        if (c.next)
            EXPECT_GT(ctl<CDataComboBox>(c.page, c.next)->count(), 0);
        EXPECT_TRUE(boxes->calls().empty());
        form->accept();
        EXPECT_EQ(col(c.ordinal).toInt(), 2);
        form.reset();
    }
}

TEST_F(FrmUPTest, RegisteredAsTheEventPageEntry)
{
    RegisterLaudoForm();
    auto editar = shell::windows().Find(shell::EditarLaudo);
    ASSERT_TRUE(editar);
    fw::ModalDialogHook hook([&](QDialog* d) {
        auto* f = qobject_cast<CFrmUP*>(d);
        ASSERT_TRUE(f);
        EXPECT_EQ(f->windowTitle(), QStringLiteral("Laudo de Avaliação"));
        EXPECT_FALSE(f->windowIcon().isNull());
        retype(qobject_cast<QLineEdit*>(f->page(0)->control(4557)), QStringLiteral("Pelo botão"));
        f->accept();
    });
    EXPECT_EQ(editar(m_connection, 5, &laudo, QStringLiteral("Rua")), fw::IDOK);
    EXPECT_EQ(hook.count(), 1);
    EXPECT_EQ(col(2).toString(), QStringLiteral("Pelo botão"));
}

namespace {

void leave(QWidget* w)
{
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(w, &out);
}

} // namespace

// Page 2: Booleans, the column no page shows, and numbers kept exact until edited.
TEST_F(FrmUPTest, Page2ChecksAndNumbers)
{
    set(14, -1);   // Comercial, as the database holds true
    set(16, 1);    // shown by no page
    const QVariant column16 = col(16);
    set(43, 0.00012345678901);
    set(38, 123.456);
    set(37, 2);
    open();
    tab(1);
    auto* comercial = ctl<QCheckBox>(1, 4095);
    auto* industrial = ctl<QCheckBox>(1, 4178);
    // The region's frames inside "Caracterização da Região"; Tab still walks the page in order,
    // from the region's last check box to the land's first list.
    auto* regiao = qobject_cast<QGroupBox*>(form->page(1)->GetDlgItem(4242));
    ASSERT_TRUE(regiao);
    EXPECT_EQ(regiao->title(), QStringLiteral("Caracterização da Região"));
    for (int frame : {4247, 4234, 4243})
        EXPECT_TRUE(regiao->isAncestorOf(form->page(1)->GetDlgItem(frame))) << frame;
    EXPECT_FALSE(regiao->isAncestorOf(form->page(1)->GetDlgItem(4244)));
    QWidget* w = form->page(1)->control(4203);
    do
        w = w->nextInFocusChain();
    while (!(w->focusPolicy() & Qt::TabFocus) || !w->isVisibleTo(form->page(1)));
    EXPECT_EQ(w, form->page(1)->control(4025));
    EXPECT_TRUE(comercial->isChecked());
    EXPECT_FALSE(industrial->isChecked());
    industrial->click();
    EXPECT_EQ(ctl<CDataComboBox>(1, 4068)->currentData().toInt(), 2);
    // Leaving the page writes it; the untouched numbers keep every decimal.
    tab(0);
    EXPECT_EQ(col(15).toInt(), -1);
    EXPECT_EQ(col(14).toInt(), -1);
    EXPECT_EQ(col(16), column16);
    EXPECT_DOUBLE_EQ(col(43).toDouble(), 0.00012345678901);
    EXPECT_DOUBLE_EQ(col(38).toDouble(), 123.456);
    tab(1);
    retype(ctl<QLineEdit>(1, 4352), QStringLiteral("7,5"));
    form->accept();
    EXPECT_DOUBLE_EQ(col(38).toDouble(), 7.5);
    // A two-decimal edit that showed three decimals takes no third one typed afresh: the typed
    // number is refused whole and the stored one stays exactly.
    form.reset();
    set(38, 123.456);
    open();
    tab(1);
    retype(ctl<QLineEdit>(1, 4352), QStringLiteral("7,125"));
    form->accept();
    QCoreApplication::processEvents();
    EXPECT_EQ(col(38).toDouble(), 123.456);
    ASSERT_EQ(boxes->calls().size(), 1u);
    EXPECT_TRUE(boxes->calls().front().text.contains(QStringLiteral("tem mais casas decimais")));
}

// Page 3: the area sums as the inputs are left, and before a save.
TEST_F(FrmUPTest, Page3AreaSums)
{
    set(60, 5.0);
    set(59, 999.0); // a stored total that disagrees with its parts
    open();
    tab(2);
    auto value = [&](int id) { return qobject_cast<kit::NumberEdit*>(form->page(2)->control(id))->GetValue(); };
    EXPECT_DOUBLE_EQ(value(4494), 999.0);
    auto* unidade = ctl<QLineEdit>(2, 4445);
    retype(unidade, QStringLiteral("10"));
    leave(unidade);
    const struct {
        int id;
        double value;
    } shown[] = {{4443, 10}, {4495, 10}, {4494, 10}, {4486, 15}, {4498, 0}};
    for (const auto& s : shown)
        EXPECT_DOUBLE_EQ(value(s.id), s.value) << s.id;
    // Leaving 4386 changes only the sum of areas.
    retype(ctl<QLineEdit>(2, 4386), QStringLiteral("2,5"));
    leave(ctl<QLineEdit>(2, 4386));
    EXPECT_DOUBLE_EQ(value(4486), 12.5);
    EXPECT_DOUBLE_EQ(value(4443), 10.0);
    // An input typed but not left: "Fechar" still stores fresh totals.
    retype(ctl<QLineEdit>(2, 4440), QStringLiteral("4"));
    auto* divisao = ctl<QPlainTextEdit>(2, 4524);
    divisao->setFocus();
    QTest::keyClicks(divisao, QString(300, u'd'));
    form->accept();
    EXPECT_DOUBLE_EQ(col(48).toDouble(), 10.0);
    EXPECT_DOUBLE_EQ(col(51).toDouble(), 14.0);
    EXPECT_DOUBLE_EQ(col(57).toDouble(), 4.0);
    EXPECT_DOUBLE_EQ(col(59).toDouble(), 14.0);
    EXPECT_DOUBLE_EQ(col(61).toDouble(), 16.5);
    EXPECT_EQ(col(62).toString(), QString(254, u'd'));
}

// A number being typed is not ended by the menu opened to paste into it (a right click): "1.2"
// on its way to "1.234" is not refused, and the sums follow the number once it is typed whole
// and left.
TEST_F(FrmUPTest, TheSumsFollowANumberTypedWholeNotOneHalfTyped)
{
    open();
    QApplication::setActiveWindow(form.get());
    tab(2);
    auto value = [&](int id) { return qobject_cast<kit::NumberEdit*>(form->page(2)->control(id))->GetValue(); };
    for (int id : {4445, 4440, 4441}) {
        SCOPED_TRACE(id);
        auto* area = ctl<QLineEdit>(2, id);
        const double before = value(4443);
        area->setFocus();
        QTest::keyClick(area, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(area, QStringLiteral("1.2"));
        // The menu opens at the click and is closed again, as Escape would close it.
        QTimer::singleShot(0, [] {
            if (QWidget* menu = QApplication::activePopupWidget())
                menu->close();
        });
        QContextMenuEvent click(QContextMenuEvent::Mouse, area->rect().center(), area->mapToGlobal(area->rect().center()));
        QApplication::sendEvent(area, &click);
        QCoreApplication::processEvents();
        EXPECT_TRUE(boxes->calls().empty()) << boxes->calls().front().text.toStdString();
        EXPECT_EQ(area->text(), QStringLiteral("1.2"));
        EXPECT_DOUBLE_EQ(value(4443), before);
        // Back in the window, the typing goes on where it stopped.
        QApplication::setActiveWindow(form.get());
        area->setFocus();
        area->end(false);
        QTest::keyClicks(area, QStringLiteral("34"));
        QTest::keyClick(area, Qt::Key_Tab);
        QCoreApplication::processEvents();
        EXPECT_EQ(area->text(), QStringLiteral("1.234"));
        EXPECT_DOUBLE_EQ(value(id), 1234);
        EXPECT_DOUBLE_EQ(value(4443), before + 1234);
        EXPECT_DOUBLE_EQ(value(4494), before + 1234);
    }
    EXPECT_TRUE(boxes->calls().empty());
}

TEST_F(FrmUPTest, Page3StoredTotalsStayWhenNoInputChanges)
{
    set(48, 3.0);
    set(59, 999.0);
    open();
    tab(2);
    form->accept();
    EXPECT_DOUBLE_EQ(col(59).toDouble(), 999.0);
}

// Page 4: the words of the value, the global total and the itemised products.
TEST_F(FrmUPTest, Page4WordsAndProducts)
{
    set(63, 1234.5678); // four decimals stay until edited
    set(64, 100.0);
    set(65, 50.0);
    set(66, 1.0); // disagrees with area times unit value
    set(67, 10.0);
    set(68, 3.0);
    set(69, 2.0);
    set(70, 4.0);
    open();
    tab(3);
    auto* words = ctl<QPlainTextEdit>(3, 4527);
    EXPECT_EQ(words->toPlainText(), AmountInWords(1234.5678));
    EXPECT_FALSE(words->toPlainText().isEmpty());
    auto value = [&](int id) { return qobject_cast<kit::NumberEdit*>(form->page(3)->control(id))->GetValue(); };
    EXPECT_DOUBLE_EQ(value(4451), 30.0);
    EXPECT_DOUBLE_EQ(value(4449), 8.0);
    EXPECT_DOUBLE_EQ(value(4485), 38.0);
    EXPECT_DOUBLE_EQ(value(4505), 1.0);
    // Leaving the land area recomputes its product and the itemised total.
    retype(ctl<QLineEdit>(3, 4488), QStringLiteral("20"));
    leave(ctl<QLineEdit>(3, 4488));
    EXPECT_DOUBLE_EQ(value(4451), 60.0);
    EXPECT_DOUBLE_EQ(value(4485), 68.0);
    // A unit value typed and the page left by a tab switch: the global total follows.
    retype(ctl<QLineEdit>(3, 4504), QStringLiteral("60"));
    tab(0);
    EXPECT_DOUBLE_EQ(col(65).toDouble(), 60.0);
    EXPECT_DOUBLE_EQ(col(66).toDouble(), 6000.0);
    EXPECT_DOUBLE_EQ(col(63).toDouble(), 1234.5678);
    EXPECT_DOUBLE_EQ(col(67).toDouble(), 20.0);
    // A value out of range gives the message in words.
    tab(3);
    retype(ctl<QLineEdit>(3, 4500), QStringLiteral("-5"));
    leave(ctl<QLineEdit>(3, 4500));
    EXPECT_EQ(words->toPlainText(), QStringLiteral("Valor não suportado para conversão !"));
}

// Every amount the page computes is in centavos: shown, and stored where it is stored, rounded
// half away from zero; so is a currency value the user types.
TEST_F(FrmUPTest, Page4AmountsAreRoundedToCentavos)
{
    set(63, 10.125); // a stored value with more decimals shows as it is until edited
    open();
    tab(3);
    const struct {
        int area, unit;
        const char* areaText;
        const char* unitText;
        int product;
        const char* shown;
    } cases[] = {
        {4380, 4504, "1234,57", "631,79", 4505, "R$ 779.988,98"}, // 779.988,9803
        {4488, 4489, "12,34", "5,67", 4451, "R$ 69,97"},          // 69,9678
        {4395, 4396, "10,25", "3,33", 4449, "R$ 34,13"},          // 34,1325
        {4387, 4388, "0,5", "0,01", 4447, "R$ 0,01"},             // 0,005
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.product);
        retype(ctl<QLineEdit>(3, c.area), QString::fromUtf8(c.areaText));
        leave(ctl<QLineEdit>(3, c.area));
        retype(ctl<QLineEdit>(3, c.unit), QString::fromUtf8(c.unitText));
        leave(ctl<QLineEdit>(3, c.unit));
        EXPECT_EQ(ctl<QLineEdit>(3, c.product)->text(), QString::fromUtf8(c.shown));
    }
    EXPECT_EQ(ctl<QLineEdit>(3, 4485)->text(), QStringLiteral("R$ 104,11"));
    // An amount typed with a third decimal is refused whole on leaving: the shown amount stays,
    // and the column keeps it exactly; one in centavos is taken.
    auto* valor = ctl<QLineEdit>(3, 4500);
    EXPECT_EQ(valor->text(), QStringLiteral("R$ 10,125"));
    retype(valor, QStringLiteral("110,125"));
    leave(valor);
    QCoreApplication::processEvents();
    EXPECT_EQ(valor->text(), QStringLiteral("R$ 10,125"));
    ASSERT_EQ(boxes->calls().size(), 1u);
    EXPECT_TRUE(boxes->calls().front().text.contains(QStringLiteral("\"Valor da avaliação (R$)\"")))
        << boxes->calls().front().text.toStdString();
    tab(0);
    EXPECT_DOUBLE_EQ(col(66).toDouble(), 779988.98);
    EXPECT_EQ(col(63).toDouble(), 10.125);
    tab(3);
    retype(valor, QStringLiteral("110,13"));
    leave(valor);
    EXPECT_EQ(valor->text(), QStringLiteral("R$ 110,13"));
    tab(0);
    EXPECT_DOUBLE_EQ(col(63).toDouble(), 110.13);
}

// Pages 5 and 6: page 5 is written only on "Fechar"; page 6 on leaving it; the 49-character columns.
TEST_F(FrmUPTest, Page5OnlyOnFecharPage6OnLeaving)
{
    open();
    tab(4);
    ctl<QCheckBox>(4, 4191)->click();
    retype(ctl<QLineEdit>(4, 4526), QStringLiteral("y = a + b.x"));
    tab(5);
    EXPECT_EQ(col(83).toInt(), 0);
    EXPECT_EQ(col(81).toString(), QString());
    retype(ctl<QLineEdit>(5, 4542), QString(60, u'o'));
    ctl<QCheckBox>(5, 4190)->click();
    tab(6);
    EXPECT_EQ(col(93).toString(), QString(49, u'o'));
    EXPECT_EQ(col(96).toInt(), 0);
    form->reject();
    EXPECT_EQ(col(83).toInt(), 0);

    form.reset();
    open();
    tab(4);
    ctl<QCheckBox>(4, 4191)->click();
    form->accept();
    EXPECT_EQ(col(83).toInt(), -1);
}

// Page 7: the signatories by Id, with their CPF and CREA, and the date with its time.
TEST_F(FrmUPTest, Page7Signatories)
{
    auto addProf = [&](const char* nome, const char* cpf, const char* crea, int categoria) {
        conn.execute(QStringLiteral("INSERT INTO TabAux_Profissionais (Nome, CPF, CREA, Categoria, Id_CNPJ) VALUES (?, ?, ?, ?, 0)"),
                     {QString::fromUtf8(nome), cpf ? QVariant(QString::fromUtf8(cpf)) : QVariant(), QString::fromUtf8(crea), categoria});
        return conn.lastInsertId();
    };
    const qint64 bruno = addProf("Bruno Lima de Albuquerque Cavalcanti Filho", "987.654.321/00", "CREA-SP 0601234567", 2);
    const qint64 ana = addProf("Ana Souza", nullptr, "CREA 2", 2);
    const qint64 carla = addProf("Carla Reis", "333.333.333-33", "CREA 3", 1);
    const QDateTime when(QDate(2026, 3, 14), QTime(15, 9, 26));
    set(99, when);
    struct Case {
        const char* name;
        QVariant rt, rl;
        const char* rtShown; // list text
        const char* rtCpf;
        const char* rtCrea;
        const char* rlCpf;
        QVariant rtStored, rlStored;
    };
    const Case cases[] = {
        // A new row: the first professional by name is preselected and stored, with the documents.
        {"new row", 0, 0, "Ana Souza", "", "CREA 2", "333.333.333-33", ana, carla},
        {"stored Id", bruno, carla, "Bruno Lima de Albuquerque Cavalcanti Filho", "987.654.321/00", "CREA-SP 0601234567",
         "333.333.333-33", bruno, carla},
        // A professional who left the category (or never was in it) is left as stored.
        {"changed category", carla, bruno, "", "", "", "", carla, bruno},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        set(100, c.rt);
        set(101, c.rl);
        open();
        tab(6);
        EXPECT_EQ(ctl<CDataComboBox>(6, 4040)->currentText(), QString::fromUtf8(c.rtShown));
        EXPECT_EQ(qobject_cast<QLineEdit*>(form->page(6)->control(4518))->text(), QString::fromUtf8(c.rtCpf));
        EXPECT_EQ(qobject_cast<QLineEdit*>(form->page(6)->control(4520))->text(), QString::fromUtf8(c.rtCrea));
        EXPECT_EQ(qobject_cast<QLineEdit*>(form->page(6)->control(4517))->text(), QString::fromUtf8(c.rlCpf));
        // The documents show whole.
        for (int id : {4518, 4520}) {
            auto* e = qobject_cast<QLineEdit*>(form->page(6)->control(id));
            EXPECT_LE(e->fontMetrics().horizontalAdvance(e->text()), e->contentsRect().width() - 8) << id;
        }
        form->accept();
        EXPECT_EQ(col(100).toLongLong(), c.rtStored.toLongLong());
        EXPECT_EQ(col(101).toLongLong(), c.rlStored.toLongLong());
        EXPECT_EQ(col(99).toDateTime(), when);
        form.reset();
    }
    // Choosing a professional shows the chosen one's documents; a NULL CPF shows empty.
    set(100, bruno);
    open();
    tab(6);
    auto* rt = ctl<CDataComboBox>(6, 4040);
    rt->setFocus();
    QTest::keyClick(rt, Qt::Key_Up);
    EXPECT_EQ(rt->currentText(), QStringLiteral("Ana Souza"));
    EXPECT_EQ(qobject_cast<QLineEdit*>(form->page(6)->control(4518))->text(), QString());
    EXPECT_EQ(qobject_cast<QLineEdit*>(form->page(6)->control(4520))->text(), QStringLiteral("CREA 2"));
    form->accept();
    EXPECT_EQ(col(100).toLongLong(), ana);
}

TEST_F(FrmUPTest, Page7EmptyCategoryLeavesTheColumn)
{
    set(100, 0);
    set(101, 0);
    open();
    tab(6);
    EXPECT_EQ(ctl<CDataComboBox>(6, 4040)->count(), 0);
    EXPECT_TRUE(boxes->calls().empty());
    form->accept();
    EXPECT_EQ(col(100).toInt(), 0);
    EXPECT_EQ(col(101).toInt(), 0);
}

// The form is not resizable, yet every text of its pages shows whole when texts are larger than
// its design assumed (a screen of more dots per inch, a wider face): it grows to what they need.
TEST_F(FrmUPTest, EveryTextShowsWholeAtLargerSizes)
{
    ASSERT_TRUE(kLargeScreen);
    open();
    quoraltest::cutTexts(form.get()); // settled
    const QSize opened = form->size();
    EXPECT_GE(opened.width(), 800);
    EXPECT_GE(opened.height(), 580);
    for (int i = 0; i < form->pageCount(); ++i)
        tab(i);
    quoraltest::cutTexts(form.get());
    EXPECT_EQ(form->size(), opened);
    quoraltest::enlargeTexts(form.get(), 1.3);
    for (int i = 0; i < form->pageCount(); ++i) {
        tab(i);
        QCoreApplication::processEvents();
        for (const QString& c : quoraltest::cutTexts(form.get()))
            ADD_FAILURE() << "page " << i + 1 << ": " << c.toStdString();
        quoraltest::screenshot(form.get(), QStringLiteral("laudo_maior_%1").arg(i + 1));
    }
    EXPECT_GT(form->width(), opened.width());
    EXPECT_EQ(form->minimumSize(), form->maximumSize());
}

// Under every look (its frames have wider margins, its lists wider arrows) the form takes, when
// it opens, the size its largest page needs, lists filled, and keeps it on every page: no page
// is cut and none moves the window's edges.
TEST_F(FrmUPTest, OneSizeOnEveryPageUnderEveryLook)
{
    for (const kit::LookInfo& look : kit::lookTable()) {
        SCOPED_TRACE(look.caption);
        ASSERT_TRUE(kit::applyLook(look.id));
        open();
        quoraltest::cutTexts(form.get()); // settled
        const QSize opened = form->size();
        EXPECT_EQ(form->minimumSize(), form->maximumSize());
        for (int i = 0; i < form->pageCount(); ++i) {
            SCOPED_TRACE(i + 1);
            forms::CTablePage* page = tab(i);
            for (const QString& c : quoraltest::cutTexts(form.get()))
                ADD_FAILURE() << c.toStdString();
            EXPECT_EQ(form->size(), opened);
            const QSize need = page->layout()->totalMinimumSize();
            EXPECT_TRUE(need.width() <= page->width() && need.height() <= page->height())
                << need.width() << "x" << need.height() << " in " << page->width() << "x" << page->height();
            for (QWidget* w : page->findChildren<QWidget*>())
                if (w->isVisibleTo(page) && !w->isWindow())
                    EXPECT_TRUE(page->rect().contains(QRect(w->mapTo(page, QPoint(0, 0)), w->size())))
                        << w->metaObject()->className() << " " << w->objectName().toStdString();
            if (look.id == kit::ID_LOOK_FIRST)
                quoraltest::screenshot(form.get(), QStringLiteral("laudo_aparencia_%1").arg(i + 1));
        }
        form->reject();
        form.reset();
    }
    kit::applyLook(kit::ID_LOOK_SYSTEM);
}

// A list on a page not yet shown that grows after the form opened (its width is fitted to its
// entries once the fill is over, which may come after the form was measured) grows the form at
// once: showing that page later moves no edge.
TEST_F(FrmUPTest, AListGrowingOnAHiddenPageGrowsTheFormAtOnce)
{
    open();
    quoraltest::cutTexts(form.get()); // settled
    const QSize opened = form->size();
    auto* list = ctl<CDataComboBox>(1, 4068);
    ASSERT_TRUE(list && !list->isVisible());
    list->addItem(QStringLiteral("Uma entrada de lista bem mais longa que todas as outras, a caber"));
    quoraltest::cutTexts(form.get());
    const QSize grown = form->size();
    EXPECT_GT(grown.width(), opened.width());
    for (int i = 0; i < form->pageCount(); ++i) {
        SCOPED_TRACE(i + 1);
        tab(i);
        for (const QString& c : quoraltest::cutTexts(form.get()))
            ADD_FAILURE() << c.toStdString();
        EXPECT_EQ(form->size(), grown);
    }
}

TEST_F(FrmUPTest, Screenshots)
{
    set(2, QStringLiteral("Banco Alfa S.A."));
    set(3, QStringLiteral("1234.5678.123456/1234.12.12.12"));
    set(63, 450000.0);
    open();
    for (int i = 0; i < form->pageCount(); ++i) {
        tab(i);
        quoraltest::screenshot(form.get(), QStringLiteral("laudo_%1").arg(i + 1));
        for (const QString& c : quoraltest::cutTexts(form.get()))
            ADD_FAILURE() << "page " << i + 1 << ": " << c.toStdString();
    }
}

