// Sheet tabs under a view: tabs with their windows, insertion in place, selection and keys.
#include "ControlsFixture.h"

#include "widgets/SheetTabs.h"
#include "support/Prazo.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLayout>
#include <QPainter>
#include <QPointer>
#include <QSignalSpy>
#include <QTabBar>
#include <QTableWidget>
#include <QToolButton>

using controlstest::ControlsTest;

namespace {

class KitControlsSheetTabs : public ControlsTest {};

QStringList tabTexts(const kit::SheetTabs& tabs)
{
    QStringList out;
    for (int i = 0; i < tabs.GetItemCount(); ++i)
        out << tabs.GetItemText(i);
    return out;
}

TEST_F(KitControlsSheetTabs, TabsAddedAfterTheLayoutRanStillShowTheirBar)
{
    kit::SheetTabs tabs;
    tabs.resize(400, 300);
    tabs.layout()->activate(); // laid out with no tab yet, as a window built before its sheets
    tabs.AddItem(QStringLiteral("Plan1"), new QLabel(QStringLiteral("1")));
    tabs.AddItem(QStringLiteral("Plan2"), new QLabel(QStringLiteral("2")));
    tabs.show();
    QCoreApplication::processEvents();
    EXPECT_GT(tabs.tabBar()->height(), 0);
    EXPECT_GE(tabs.tabBar()->height(), tabs.tabBar()->sizeHint().height());
}

TEST_F(KitControlsSheetTabs, TabsInsertedInPlaceShowTheirWindows)
{
    kit::SheetTabs tabs;
    tabs.resize(400, 300);
    QSignalSpy changed(&tabs, &kit::SheetTabs::currentChanged);
    auto* regressao = new QLabel(QStringLiteral("Resíduos Regressão"));
    auto* cook = new QLabel(QStringLiteral("Distância de Cook"));
    auto* rna = new QLabel(QStringLiteral("Resíduos RNA"));
    auto* dea = new QLabel(QStringLiteral("Resíduos DEA"));
    EXPECT_EQ(tabs.AddItem(regressao->text(), regressao), 0);
    EXPECT_EQ(tabs.AddItem(cook->text(), cook), 1);
    EXPECT_EQ(tabs.InsertItem(2, rna->text(), rna), 2);
    EXPECT_EQ(tabs.InsertItem(2, dea->text(), dea), 2);
    EXPECT_EQ(tabTexts(tabs), (QStringList{QStringLiteral("Resíduos Regressão"), QStringLiteral("Distância de Cook"),
                                           QStringLiteral("Resíduos DEA"), QStringLiteral("Resíduos RNA")}));
    EXPECT_EQ(tabs.GetItemWindow(2), dea);
    EXPECT_EQ(tabs.FindItem(rna), 3);
    EXPECT_EQ(tabs.GetCurSel(), 0);
    EXPECT_EQ(changed.count(), 1) << "the first tab selected itself";
    EXPECT_EQ(regressao->parentWidget()->parentWidget(), &tabs);

    showAndFocus(&tabs);
    EXPECT_TRUE(regressao->isVisible());
    tabs.SetCurSel(3);
    EXPECT_TRUE(rna->isVisible());
    EXPECT_FALSE(regressao->isVisible());
    EXPECT_EQ(changed.last().at(0).toInt(), 3);
    EXPECT_GT(tabs.tabBar()->mapTo(&tabs, QPoint(0, 0)).y(), rna->mapTo(&tabs, QPoint(0, 0)).y()) << "tabs at the bottom";
    tabs.SetCurSel(9);
    EXPECT_EQ(tabs.GetCurSel(), 3) << "an index out of range is ignored";
}

// Many tabs at once, into an empty bar and before a selected tab: the same tabs, order, windows,
// selection and signals as one by one, every tab shown and laid out on the bar.
TEST_F(KitControlsSheetTabs, ManyTabsInsertedAtOnceAreAsOneByOne)
{
    kit::SheetTabs tabs;
    tabs.resize(600, 300);
    QSignalSpy changed(&tabs, &kit::SheetTabs::currentChanged);
    std::vector<std::pair<QString, QWidget*>> many;
    for (int i = 1; i <= 1000; ++i)
        many.emplace_back(QStringLiteral("Plan%1").arg(i), new QLabel(QString::number(i)));
    EXPECT_EQ(tabs.InsertItems(-1, many), 0);
    ASSERT_EQ(tabs.GetItemCount(), 1000);
    EXPECT_EQ(tabs.GetCurSel(), 0);
    EXPECT_EQ(changed.count(), 1) << "the first tab selected itself";
    tabs.SetCurSel(500);
    auto* a = new QLabel(QStringLiteral("A"));
    auto* b = new QLabel(QStringLiteral("B"));
    EXPECT_EQ(tabs.InsertItems(10, {{QStringLiteral("A"), a}, {QStringLiteral("B"), b}, {QStringLiteral("nada"), nullptr}}), 10);
    ASSERT_EQ(tabs.GetItemCount(), 1002);
    EXPECT_EQ(tabs.GetItemText(9), QStringLiteral("Plan10"));
    EXPECT_EQ(tabs.GetItemText(10), QStringLiteral("A"));
    EXPECT_EQ(tabs.GetItemWindow(11), b);
    EXPECT_EQ(tabs.GetItemText(12), QStringLiteral("Plan11"));
    EXPECT_EQ(tabs.GetItemText(1001), QStringLiteral("Plan1000"));
    EXPECT_EQ(tabs.GetCurSel(), 502) << "the selected tab moved with its place";
    EXPECT_EQ(tabs.GetItemWindow(502), many[500].second);
    showAndFocus(&tabs);
    for (int i = 0; i < tabs.GetItemCount(); ++i) {
        ASSERT_TRUE(tabs.tabBar()->isTabVisible(i)) << i;
        ASSERT_GT(tabs.tabBar()->tabRect(i).width(), 0) << i;
    }
    EXPECT_TRUE(many[500].second->isVisible());
}

// Tabs whose windows come when first shown: no window until the owner gives one as the tab is
// selected, which then shows; the tabs are removed and cleared as the others.
TEST_F(KitControlsSheetTabs, PendingTabsGetTheirWindowsWhenFirstShown)
{
    kit::SheetTabs tabs;
    tabs.resize(400, 300);
    auto* first = new QLabel(QStringLiteral("1"));
    tabs.AddItem(QStringLiteral("Plan1"), first);
    EXPECT_EQ(tabs.InsertPendingItems(-1, {QStringLiteral("Plan2"), QStringLiteral("Plan3"), QStringLiteral("Plan4")}), 1);
    ASSERT_EQ(tabs.GetItemCount(), 4);
    EXPECT_EQ(tabs.GetItemText(3), QStringLiteral("Plan4"));
    EXPECT_EQ(tabs.GetItemWindow(2), nullptr);
    std::vector<QLabel*> made;
    QObject::connect(&tabs, &kit::SheetTabs::currentChanged, &tabs, [&](int index) {
        if (index >= 0 && !tabs.GetItemWindow(index)) {
            made.push_back(new QLabel(tabs.GetItemText(index)));
            EXPECT_EQ(tabs.SetItemWindow(index, made.back()), nullptr) << "a pending tab had no window to give back";
        }
    });
    showAndFocus(&tabs);
    EXPECT_TRUE(first->isVisible());
    tabs.SetCurSel(2);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(tabs.GetItemWindow(2), made[0]);
    EXPECT_TRUE(made[0]->isVisible()) << "the selected tab's new window shows";
    EXPECT_FALSE(first->isVisible());
    tabs.SetCurSel(0);
    tabs.SetCurSel(2);
    EXPECT_EQ(made.size(), 1u) << "a window is made once";
    EXPECT_EQ(tabs.RemoveItem(3), nullptr) << "a pending tab hands back no window";
    EXPECT_EQ(tabs.GetItemCount(), 3);
    tabs.DeleteAllItems();
    EXPECT_EQ(tabs.GetItemCount(), 0);
}

// A workbook's thousand tabs put at the end: the control answers for all of them at once, their
// texts included, while the bar takes them in parts once the first ones show; choosing, renaming,
// removing or clearing in the meantime goes as if they all were on it.
TEST_F(KitControlsSheetTabs, ManyTabsAtTheEndGoOnTheBarInParts)
{
    QStringList texts;
    for (int i = 1; i <= 1000; ++i)
        texts << QStringLiteral("Folha %1").arg(i);
    kit::SheetTabs tabs;
    tabs.resize(500, 300);
    QSignalSpy changed(&tabs, &kit::SheetTabs::currentChanged);
    tabs.AddItem(QStringLiteral("Plan1"), new QLabel(QStringLiteral("1")));
    EXPECT_EQ(tabs.InsertPendingItems(-1, texts), 1);
    ASSERT_EQ(tabs.GetItemCount(), 1001);
    EXPECT_LT(tabs.tabBar()->count(), 1001) << "the rest go on the bar later";
    EXPECT_EQ(tabs.GetItemText(1000), QStringLiteral("Folha 1000"));
    tabs.SetItemText(900, QStringLiteral("Renomeada"));
    EXPECT_EQ(tabs.GetItemText(900), QStringLiteral("Renomeada"));
    showAndFocus(&tabs);
    QTest::qWaitFor([&] { return tabs.tabBar()->count() == 1001; }, quoraltest::limiteMs(5000));
    ASSERT_EQ(tabs.tabBar()->count(), 1001);
    for (int i = 1; i <= 1000; ++i)
        ASSERT_EQ(tabs.tabBar()->tabText(i), i == 900 ? QStringLiteral("Renomeada") : texts[i - 1]) << i;
    EXPECT_EQ(tabs.GetCurSel(), 0);
    EXPECT_EQ(changed.count(), 1);

    // Chosen before it is on the bar, a tab is put on it at once with all those before it.
    kit::SheetTabs other;
    other.InsertPendingItems(-1, texts);
    other.SetCurSel(700);
    EXPECT_EQ(other.GetCurSel(), 700);
    EXPECT_EQ(other.tabBar()->tabText(700), QStringLiteral("Folha 701"));
    // A tab removed or put in place, the tabs cleared: as if they all were on the bar.
    kit::SheetTabs third;
    third.InsertPendingItems(-1, texts);
    EXPECT_EQ(third.RemoveItem(998), nullptr);
    EXPECT_EQ(third.GetItemCount(), 999);
    EXPECT_EQ(third.GetItemText(998), QStringLiteral("Folha 1000"));
    EXPECT_EQ(third.InsertItem(5, QStringLiteral("Nova"), new QLabel), 5);
    EXPECT_EQ(third.GetItemText(6), QStringLiteral("Folha 6"));
    third.InsertPendingItems(-1, texts);
    third.DeleteAllItems();
    EXPECT_EQ(third.GetItemCount(), 0);
    EXPECT_EQ(third.tabBar()->count(), 0);
    // Nothing of the cleared tabs comes later: the tabs put in next are all the bar ever shows.
    const QStringList next = {QStringLiteral("Nova 1"), QStringLiteral("Nova 2"), QStringLiteral("Nova 3")};
    third.InsertPendingItems(-1, next);
    QStringList shown;
    const auto onBar = [&] {
        shown.clear();
        for (int i = 0; i < third.tabBar()->count(); ++i)
            shown << third.tabBar()->tabText(i);
        return shown;
    };
    QTest::qWaitFor([&] { return third.tabBar()->count() >= next.size(); }, quoraltest::limiteMs(5000));
    EXPECT_EQ(onBar(), next) << "nothing comes after the tabs were cleared";
    EXPECT_EQ(third.GetItemCount(), next.size());
}

TEST_F(KitControlsSheetTabs, KeysMoveBetweenTabsAndRemovedWindowsLive)
{
    kit::SheetTabs tabs;
    auto* plan1 = new QTableWidget(5, 3);
    auto* plan2 = new QTableWidget(5, 3);
    tabs.AddItem(QStringLiteral("Plan1"), plan1);
    tabs.AddItem(QStringLiteral("Plan2"), plan2);
    showAndFocus(&tabs);
    plan1->setFocus();
    QTest::keyClick(plan1, Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(tabs.GetCurSel(), 1);
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &tabs, Qt::Key_PageDown,
                    Qt::ControlModifier);
    EXPECT_EQ(tabs.GetCurSel(), 1) << "no tab past the last";
    QTest::keyClick(&tabs, Qt::Key_PageUp, Qt::ControlModifier);
    EXPECT_EQ(tabs.GetCurSel(), 0);

    QPointer<QWidget> kept = plan1;
    QWidget* removed = tabs.RemoveItem(0);
    EXPECT_EQ(removed, plan1);
    EXPECT_EQ(removed->parentWidget(), nullptr);
    EXPECT_EQ(tabs.GetCurSel(), 0);
    EXPECT_EQ(tabs.GetItemWindow(0), plan2);
    delete removed;

    QPointer<QWidget> second = plan2;
    QSignalSpy changed(&tabs, &kit::SheetTabs::currentChanged);
    tabs.DeleteAllItems();
    EXPECT_EQ(tabs.GetItemCount(), 0);
    EXPECT_EQ(tabs.GetCurSel(), -1);
    EXPECT_TRUE(second) << "windows outlive their tabs";
    EXPECT_EQ(changed.last().at(0).toInt(), -1);
}

// The bar paints as the toolkit's own bar does, though it describes to the style only the tabs in
// view: the same pixels with tabs that fit and tabs past its end, scrolled to a selected tab at the
// end, right to left, and under a style sheet with rules for the tabs.
TEST_F(KitControlsSheetTabs, TheBarPaintsAsTheToolkitsBar)
{
    QStringList few{QStringLiteral("Plan1"), QStringLiteral("Área útil"), QStringLiteral("Resíduos RNA")};
    QStringList many;
    for (int i = 1; i <= 300; ++i)
        many << QStringLiteral("Folha %1").arg(i);
    const QString rules = QStringLiteral("QTabBar::tab { background: #dde; color: #123; border: 1px solid #889; "
                                         "padding: 4px 11px; } QTabBar::tab:selected { background: white; }");
    // Rules that size a tab by its state or place.
    const QString bold = QStringLiteral("QTabBar::tab { padding: 4px 8px; } QTabBar::tab:selected { font-weight: bold; }");
    const QString wide = QStringLiteral("QTabBar::tab { padding: 4px 8px; } QTabBar::tab:selected { padding: 4px 30px; } "
                                        "QTabBar::tab:first { margin-left: 25px; }");
    const struct {
        const char* what;
        QStringList texts;
        int selected;
        QString sheet;
        Qt::LayoutDirection direction;
    } cases[] = {
        {"a few tabs", few, 0, QString(), Qt::LeftToRight},
        {"a few tabs, the middle one selected", few, 1, QString(), Qt::LeftToRight},
        {"tabs past the bar's end", many, 0, QString(), Qt::LeftToRight},
        {"scrolled to a tab near the end", many, 296, QString(), Qt::LeftToRight},
        {"scrolled to a tab in the middle", many, 150, QString(), Qt::LeftToRight},
        {"right to left, scrolled", many, 150, QString(), Qt::RightToLeft},
        {"a few tabs under a style sheet", few, 2, rules, Qt::LeftToRight},
        {"tabs past the end under a style sheet", many, 150, rules, Qt::LeftToRight},
        {"the selected tab bold", few, 2, bold, Qt::LeftToRight},
        {"the selected and the first tabs wider", many, 3, wide, Qt::LeftToRight},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        kit::SheetTabs tabs;
        std::vector<std::pair<QString, QWidget*>> items;
        for (const QString& text : c.texts)
            items.emplace_back(text, new QLabel(text));
        tabs.InsertItems(-1, items);
        tabs.SetCurSel(c.selected);
        QTabBar* ours = tabs.tabBar();
        QWidget host;
        auto* theirs = new QTabBar(&host);
        theirs->setShape(ours->shape());
        theirs->setDrawBase(ours->drawBase());
        theirs->setExpanding(ours->expanding());
        theirs->setUsesScrollButtons(ours->usesScrollButtons());
        theirs->setElideMode(ours->elideMode());
        theirs->setDocumentMode(ours->documentMode());
        for (const QString& text : c.texts)
            theirs->addTab(text);
        theirs->setCurrentIndex(c.selected);
        for (QWidget* w : {static_cast<QWidget*>(&tabs), &host}) {
            w->setStyleSheet(c.sheet);
            w->setLayoutDirection(c.direction);
            w->resize(420, 200);
            w->show();
        }
        theirs->setGeometry(0, 0, 420, ours->height());
        QCoreApplication::processEvents();
        ASSERT_EQ(ours->size(), theirs->size());
        EXPECT_EQ(ours->tabRect(c.selected), theirs->tabRect(c.selected));
        QImage mine = ours->grab().toImage(), toolkit = theirs->grab().toImage();
        if (c.direction == Qt::RightToLeft) {
            // Right to left, the toolkit's arrow buttons themselves differ by a few pixels as
            // placed in this test's two windows (with the toolkit's own painting too): they are
            // left out.
            for (QImage* image : {&mine, &toolkit}) {
                QPainter blank(image);
                for (const QToolButton* button : theirs->findChildren<QToolButton*>())
                    if (button->isVisible())
                        blank.fillRect(button->geometry(), Qt::black);
            }
        }
        EXPECT_EQ(mine, toolkit);
        if (c.direction == Qt::RightToLeft)
            continue;
        // Another tab selected: laid out and painted again as the toolkit's (a look may size the
        // selected tab apart).
        for (QTabBar* bar : {ours, theirs})
            bar->setCurrentIndex(1);
        QCoreApplication::processEvents();
        for (int i : {0, 1, 2})
            EXPECT_EQ(ours->tabRect(i), theirs->tabRect(i)) << i;
        EXPECT_EQ(ours->grab().toImage(), theirs->grab().toImage()) << "another tab selected";
    }
}

TEST_F(KitControlsSheetTabs, Screenshot)
{
    kit::SheetTabs tabs;
    for (const char* name : {"Amostra", "Projeções"}) {
        auto* grid = new QTableWidget(12, 4);
        grid->setHorizontalHeaderLabels({QStringLiteral("Área"), QStringLiteral("Valor"), QStringLiteral("Bairro"),
                                         QStringLiteral("Vagas")});
        tabs.AddItem(QString::fromUtf8(name), grid);
    }
    quoraltest::screenshot(&tabs, QStringLiteral("kit-controls-sheettabs"), QSize(480, 260));
}

} // namespace
