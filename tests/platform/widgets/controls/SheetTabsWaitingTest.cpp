// Sheet tabs still waiting for the bar: every use must answer as a control whose tabs all are on it.
#include "ControlsFixture.h"

#include "widgets/SheetTabs.h"
#include "support/Prazo.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QTabBar>
#include <QToolButton>
#include <QWheelEvent>

#include <tuple>

using controlstest::ControlsTest;

namespace {

class KitControlsSheetTabsWaiting : public ControlsTest {};

QStringList folhas(int n)
{
    QStringList out;
    for (int i = 1; i <= n; ++i)
        out << QStringLiteral("Folha %1").arg(i);
    return out;
}

// All tabs on the bar: waits until the control has put them there.
void allOnBar(kit::SheetTabs& tabs)
{
    QTest::qWaitFor([&] { return tabs.tabBar()->count() >= tabs.GetItemCount(); }, quoraltest::limiteMs(2500));
}

// Tabs of these texts, each with a label of its own as its window.
std::vector<std::pair<QString, QWidget*>> labelled(const QStringList& texts)
{
    std::vector<std::pair<QString, QWidget*>> items;
    for (const QString& t : texts)
        items.emplace_back(t, new QLabel(t));
    return items;
}

// 200 tabs put in at once on a shown control `width` wide; with `full`, once all are on the bar.
void showMany(kit::SheetTabs& tabs, int width, bool full)
{
    tabs.resize(width, 200);
    tabs.InsertPendingItems(-1, folhas(200));
    tabs.show();
    if (full)
        allOnBar(tabs);
}

// Left/Right on the focused bar from the last tab on it go on to the next tab, as on a full bar.
TEST_F(KitControlsSheetTabsWaiting, RightKeyOnTheBarPassesTheLastTabOnIt)
{
    const auto right = [](kit::SheetTabs& tabs, bool wait) {
        showMany(tabs, 500, wait);
        tabs.SetCurSel(31);
        const bool waiting = tabs.tabBar()->count() < 200;
        QSignalSpy changed(&tabs, &kit::SheetTabs::currentChanged);
        QTest::keyClick(tabs.tabBar(), Qt::Key_Right);
        return std::make_tuple(waiting, tabs.GetCurSel(), changed.count());
    };
    kit::SheetTabs full, tabs;
    const auto expected = right(full, true);
    ASSERT_FALSE(std::get<0>(expected));
    EXPECT_EQ(std::get<1>(expected), 32);
    const auto got = right(tabs, false);
    ASSERT_TRUE(std::get<0>(got)) << "tabs still wait";
    EXPECT_EQ(std::get<1>(got), std::get<1>(expected));
    EXPECT_EQ(std::get<2>(got), std::get<2>(expected));
}

// The wheel over the bar moves or scrolls as on a full bar.
TEST_F(KitControlsSheetTabsWaiting, WheelOnTheBarPassesTheLastTabOnIt)
{
    const auto roll = [](kit::SheetTabs& tabs) {
        tabs.SetCurSel(31);
        QTabBar* bar = tabs.tabBar();
        const QPointF at = QPointF(bar->rect().center());
        QWheelEvent down(at, bar->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                         Qt::NoScrollPhase, false);
        QApplication::sendEvent(bar, &down);
        return tabs.GetCurSel();
    };
    kit::SheetTabs full;
    showMany(full, 500, true);
    ASSERT_EQ(full.tabBar()->count(), 200);
    const int expected = roll(full);

    kit::SheetTabs tabs;
    showMany(tabs, 500, false);
    ASSERT_LT(tabs.tabBar()->count(), 200) << "tabs still wait";
    EXPECT_EQ(roll(tabs), expected);
}

// The bar's right arrow scrolls on past the tabs put on it so far.
TEST_F(KitControlsSheetTabsWaiting, RightArrowScrollsPastTheTabsOnTheBar)
{
    const auto scroll = [](kit::SheetTabs& tabs) {
        auto* right = tabs.tabBar()->findChild<QToolButton*>(QStringLiteral("ScrollRightButton"));
        if (!right)
            return false;
        for (int i = 0; i < 40 && right->isEnabled(); ++i)
            right->click();
        return right->isEnabled();
    };
    kit::SheetTabs full;
    showMany(full, 300, true);
    const bool expected = scroll(full);

    kit::SheetTabs tabs;
    showMany(tabs, 300, false);
    ASSERT_LT(tabs.tabBar()->count(), 200) << "tabs still wait";
    EXPECT_EQ(scroll(tabs), expected) << "the right arrow stops at the last tab on the bar";
}

// A handler of the first tab's selection, made while many tabs go in at once on an empty control,
// finds that tab alone, as when the tabs go in one by one: the others are not there yet to read or
// rename, and every tab ends with its own text and window.
TEST_F(KitControlsSheetTabsWaiting, HandlerOfTheFirstSelectionSeesTheTabsAsOneByOne)
{
    const QStringList texts = folhas(100);
    const auto items = labelled(texts);
    kit::SheetTabs tabs;
    QString read = QStringLiteral("nada");
    int count = -1;
    bool once = false;
    QObject::connect(&tabs, &kit::SheetTabs::currentChanged, &tabs, [&](int index) {
        if (once || index != 0)
            return;
        once = true;
        count = tabs.GetItemCount();
        read = tabs.GetItemText(1);
        tabs.SetItemText(2, QStringLiteral("Renomeada"));
    });
    tabs.InsertItems(-1, items);
    allOnBar(tabs);
    ASSERT_EQ(tabs.tabBar()->count(), 100);
    EXPECT_EQ(count, 1);
    EXPECT_TRUE(read.isEmpty()) << read.toStdString();
    for (int i = 0; i < 100; ++i) {
        const QString want = texts[i];
        EXPECT_EQ(tabs.GetItemText(i), want) << i;
        EXPECT_EQ(tabs.tabBar()->tabText(i), want) << i;
        EXPECT_EQ(qobject_cast<QLabel*>(tabs.GetItemWindow(i))->text(), texts[i]) << i;
    }
}

TEST_F(KitControlsSheetTabsWaiting, HandlerOfTheFirstSelectionChoosesAnotherTab)
{
    kit::SheetTabs tabs;
    std::vector<int> said;
    QObject::connect(&tabs, &kit::SheetTabs::currentChanged, &tabs, [&](int index) {
        said.push_back(index);
        if (said.size() == 1)
            tabs.SetCurSel(5);
    });
    tabs.InsertPendingItems(-1, folhas(100));
    allOnBar(tabs);
    ASSERT_EQ(tabs.tabBar()->count(), 100);
    ASSERT_FALSE(said.empty());
    EXPECT_EQ(tabs.GetCurSel(), said.back()) << "the control says which tab it shows";
    EXPECT_TRUE(tabs.GetCurSel() == 0 || tabs.GetCurSel() == 5) << tabs.GetCurSel();
    EXPECT_EQ(tabs.tabBar()->tabText(tabs.GetCurSel()), QStringLiteral("Folha %1").arg(tabs.GetCurSel() + 1));
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(tabs.tabBar()->tabText(i), QStringLiteral("Folha %1").arg(i + 1)) << i;
}

TEST_F(KitControlsSheetTabsWaiting, HandlerOfTheFirstSelectionRemovesATab)
{
    const QStringList texts = folhas(100);
    const auto items = labelled(texts);
    kit::SheetTabs tabs;
    QWidget* removed = nullptr;
    QObject::connect(&tabs, &kit::SheetTabs::currentChanged, &tabs, [&](int index) {
        if (!removed && index == 0)
            removed = tabs.RemoveItem(tabs.GetItemCount() - 1);
    });
    tabs.InsertItems(-1, items);
    allOnBar(tabs);
    EXPECT_EQ(tabs.tabBar()->count(), tabs.GetItemCount());
    for (int i = 0; i < tabs.GetItemCount(); ++i) {
        auto* label = qobject_cast<QLabel*>(tabs.GetItemWindow(i));
        ASSERT_TRUE(label) << i;
        EXPECT_EQ(tabs.GetItemText(i), label->text()) << i;
        EXPECT_EQ(tabs.tabBar()->tabText(i), label->text()) << i;
    }
    delete removed;
}

// Every public use while tabs wait, and the signals, as on a control whose tabs went in one by one.
TEST_F(KitControlsSheetTabsWaiting, EveryUseWhileTabsWaitIsAsOneByOne)
{
    const QStringList texts = folhas(300);
    kit::SheetTabs ref, tabs;
    QSignalSpy refSaid(&ref, &kit::SheetTabs::currentChanged), said(&tabs, &kit::SheetTabs::currentChanged);
    ref.AddItem(QStringLiteral("Plan1"), new QLabel);
    tabs.AddItem(QStringLiteral("Plan1"), new QLabel);
    for (const QString& t : texts)
        ref.AddItem(t, new QLabel(t));
    tabs.InsertItems(-1, labelled(texts));
    ASSERT_LT(tabs.tabBar()->count(), 301);
    const auto same = [&](const char* step) {
        ASSERT_EQ(tabs.GetItemCount(), ref.GetItemCount()) << step;
        EXPECT_EQ(tabs.GetCurSel(), ref.GetCurSel()) << step;
        for (int i = -1; i <= ref.GetItemCount(); ++i) {
            ASSERT_EQ(tabs.GetItemText(i), ref.GetItemText(i)) << step << " " << i;
            auto* a = qobject_cast<QLabel*>(tabs.GetItemWindow(i));
            auto* b = qobject_cast<QLabel*>(ref.GetItemWindow(i));
            ASSERT_EQ(!a, !b) << step << " " << i;
            if (a) {
                ASSERT_EQ(a->text(), b->text()) << step << " " << i;
            }
        }
        ASSERT_EQ(said.count(), refSaid.count()) << step;
        for (int i = 0; i < said.count(); ++i)
            EXPECT_EQ(said.at(i).at(0), refSaid.at(i).at(0)) << step << " " << i;
    };
    same("inserted");
    for (auto* t : {&tabs, &ref}) t->SetItemText(250, QStringLiteral("Renomeada"));
    same("renamed");
    for (auto* t : {&tabs, &ref}) t->SetItemText(301, QStringLiteral("fora"));
    for (auto* t : {&tabs, &ref}) t->SetItemText(-1, QStringLiteral("fora"));
    same("renamed out of range");
    for (auto* t : {&tabs, &ref}) t->SetCurSel(-1);
    same("nothing chosen");
    for (auto* t : {&tabs, &ref}) t->SetCurSel(301);
    same("out of range chosen");
    tabs.InsertItems(-1, {{QStringLiteral("X"), new QLabel(QStringLiteral("X"))}});
    ref.AddItem(QStringLiteral("X"), new QLabel(QStringLiteral("X")));
    same("one more in bulk");
    for (auto* t : {&tabs, &ref}) t->InsertPendingItems(3, {QStringLiteral("A"), QStringLiteral("B")});
    same("pending in place");
    EXPECT_EQ(tabs.FindItem(tabs.GetItemWindow(280)), 280);
    for (auto* t : {&tabs, &ref}) delete t->SetItemWindow(290, new QLabel(QStringLiteral("nova")));
    same("window replaced");
    for (auto* t : {&tabs, &ref}) t->SetCurSel(290);
    same("chosen late");
    allOnBar(tabs);
    same("all on the bar");
}

// Waiting tabs chosen by Ctrl+PageDown from a window inside the control, as with all on the bar.
TEST_F(KitControlsSheetTabsWaiting, CtrlPageDownFromTheLastTabOnTheBar)
{
    const auto next = [](kit::SheetTabs& tabs, bool wait) {
        tabs.resize(500, 200);
        tabs.InsertItems(-1, labelled(folhas(200)));
        tabs.show();
        QApplication::setActiveWindow(&tabs);
        if (wait)
            allOnBar(tabs);
        tabs.SetCurSel(31);
        QWidget* w = tabs.GetItemWindow(31);
        w->setFocusPolicy(Qt::StrongFocus);
        w->setFocus();
        const bool waiting = tabs.tabBar()->count() < 200;
        QTest::keyClick(w, Qt::Key_PageDown, Qt::ControlModifier);
        return std::make_pair(waiting, tabs.GetCurSel());
    };
    kit::SheetTabs full, tabs;
    const auto expected = next(full, true);
    ASSERT_FALSE(expected.first);
    const auto got = next(tabs, false);
    ASSERT_TRUE(got.first) << "tabs still wait";
    EXPECT_EQ(got.second, expected.second);
}

// The control gone while its tabs wait: the timer does not outlive it. A twin made beside it, its
// tabs waiting as long, has them all on its bar once the gone one's timer would have run out.
TEST_F(KitControlsSheetTabsWaiting, DestroyedWhileTabsWait)
{
    kit::SheetTabs twin;
    twin.InsertPendingItems(-1, folhas(500));
    twin.show();
    QPointer<QLabel> kept;
    {
        auto* tabs = new kit::SheetTabs;
        tabs->InsertPendingItems(-1, folhas(500));
        kept = new QLabel;
        tabs->AddItem(QStringLiteral("x"), kept);
        tabs->show();
        delete tabs;
    }
    EXPECT_FALSE(kept);
    auto* tabs = new kit::SheetTabs;
    tabs->InsertPendingItems(-1, folhas(500));
    tabs->deleteLater();
    allOnBar(twin);
    EXPECT_EQ(twin.tabBar()->count(), 500);
}

} // namespace
