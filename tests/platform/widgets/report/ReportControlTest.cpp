// The report control over records the owner adds: sorting, filtering, selection, focus and
// keyboard, clicks and check boxes, copying, column layout and its saved state, header and
// footer rows.
#include "ReportFixture.h"

#include "widgets/ListHeader.h"
#include "widgets/ReportFieldChooser.h"
#include "support/Espera.h"
#include "support/Prazo.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cmath>

using namespace kit;
using namespace reporttest;

namespace {

// Amounts whose texts sort differently from their values.
std::unique_ptr<ReportControl> amounts(ReportTest&, std::unique_ptr<ReportControl> c)
{
    c->AddColumn(new ReportColumn(0, QStringLiteral("Imóvel"), 120));
    c->AddColumn(new ReportColumn(1, QStringLiteral("Preço"), 80))->SetAlignment(Qt::AlignRight);
    const std::pair<const char*, double> rows[] = {{"Casa Jardim", 1234.56}, {"Lote 7", 999.0},     {"Sala 12", 20.5},
                                                   {"Apto 31", 999.0},       {"Galpão", -1500.0}, {"Loja 2", 999.0}};
    for (const auto& [name, price] : rows) {
        auto* r = new ReportRecord;
        r->AddItem(new ReportRecordItemText(QString::fromUtf8(name)));
        r->AddItem(new ReportRecordItemDouble(price, 2));
        c->AddRecord(r);
    }
    c->Populate();
    return c;
}

// Orders by magnitude, as an owner's item class may.
class MagnitudeItem : public ReportRecordItemDouble {
public:
    using ReportRecordItemDouble::ReportRecordItemDouble;
    int Compare(const ReportColumn*, const ReportRecordItem* other) const override
    {
        const auto* o = dynamic_cast<const MagnitudeItem*>(other);
        if (!o)
            return 0;
        const double a = std::fabs(GetDoubleValue()), b = std::fabs(o->GetDoubleValue());
        return a < b ? -1 : (a > b ? 1 : 0);
    }
};

} // namespace

class KitReportControl : public ReportTest {};

// Every part's model stays consistent while rows are added, sorted, filtered, removed and
// cleared, with header and footer rows alongside.
TEST_F(KitReportControl, ModelsStayConsistentThroughEveryChange)
{
    auto c = makeControl();
    fillVariables(*c);
    c->GetHeaderRecords()->Add(variableRecord(sampleVariables()[0]));
    c->GetFooterRecords()->Add(new ReportRecord);
    c->ShowHeaderRows();
    c->ShowFooterRows();
    c->Populate();
    EXPECT_EQ(c->GetRows()->GetCount(), 6);
    EXPECT_EQ(c->GetHeaderRows()->GetCount(), 1);
    EXPECT_EQ(c->GetFooterRows()->GetCount(), 1);
    c->SortBy(c->GetColumns()->GetAt(2), true);
    c->SetFilterText(QStringLiteral("a"));
    c->GetRows()->GetAt(0)->SetSelected(true);
    EXPECT_TRUE(c->RemoveRecordEx(c->GetRows()->GetAt(0)->GetRecord()));
    c->GetColumns()->GetAt(3)->SetVisible(false);
    c->AddColumn(new ReportColumn(9, QStringLiteral("Extra"), 40));
    c->SetFilterText(QString());
    EXPECT_EQ(c->GetRows()->GetCount(), 5);
    c->ResetContent();
    EXPECT_EQ(c->GetRows()->GetCount(), 0);
    EXPECT_EQ(c->GetRecords()->GetCount(), 0);
}

// A click on a caption sorts by the values (never by the texts shown), then reverses; equal
// values keep the order the records were added in.
TEST_F(KitReportControl, HeaderClickSortsOnValues)
{
    auto c = amounts(*this, makeControl());
    QSignalSpy sorted(c.get(), &ReportControl::sortChanged);
    const int x = c->header()->sectionViewportPosition(1) + 10;
    QTest::mouseClick(c->header()->viewport(), Qt::LeftButton, {}, QPoint(x, 5));
    EXPECT_EQ(column(*c, 1), QStringList({"-1.500,00", "20,50", "999,00", "999,00", "999,00", "1.234,56"}));
    EXPECT_EQ(column(*c, 0).mid(2, 3), QStringList({"Lote 7", "Apto 31", "Loja 2"}));
    EXPECT_TRUE(c->header()->isSortIndicatorShown());
    QTest::mouseClick(c->header()->viewport(), Qt::LeftButton, {}, QPoint(x, 5));
    EXPECT_EQ(column(*c, 1).first(), QStringLiteral("1.234,56"));
    EXPECT_EQ(column(*c, 0).mid(1, 3), QStringList({"Lote 7", "Apto 31", "Loja 2"}));
    EXPECT_EQ(sorted.count(), 2);
    EXPECT_FALSE(c->GetColumns()->GetAt(1)->IsSortedIncreasing());

    // Sorting switched off for the header, or for the column: clicks leave the order alone.
    const QStringList before = column(*c, 0);
    c->GetReportHeader()->AllowColumnSort(false);
    QTest::mouseClick(c->header()->viewport(), Qt::LeftButton, {}, QPoint(10, 5));
    EXPECT_EQ(column(*c, 0), before);
    c->GetReportHeader()->AllowColumnSort(true);
    c->GetColumns()->GetAt(0)->SetSortable(false);
    QTest::mouseClick(c->header()->viewport(), Qt::LeftButton, {}, QPoint(10, 5));
    EXPECT_EQ(column(*c, 0), before);
    EXPECT_EQ(sorted.count(), 2);

    // New records added later are sorted in by Populate.
    auto* r = new ReportRecord;
    r->AddItem(new ReportRecordItemText(QStringLiteral("Cobertura")));
    r->AddItem(new ReportRecordItemDouble(5000.0, 2));
    c->AddRecord(r);
    c->Populate();
    EXPECT_EQ(column(*c, 0).first(), QStringLiteral("Cobertura"));
}

// An owner's item class decides the order of its column.
TEST_F(KitReportControl, OwnerItemsDecideTheOrder)
{
    auto c = makeControl();
    c->AddColumn(new ReportColumn(0, QStringLiteral("Resíduo"), 80));
    for (double v : {3.0, -5.0, 1.0, -2.0}) {
        auto* r = new ReportRecord;
        r->AddItem(new MagnitudeItem(v, 1));
        c->AddRecord(r);
    }
    c->GetColumns()->SetSortColumn(c->GetColumns()->GetAt(0), true);
    c->Populate();
    EXPECT_EQ(column(*c, 0), QStringList({"1,0", "-2,0", "3,0", "-5,0"}));
}

// The filter keeps the records with the text in a shown column, ignoring case and accents; the
// filter box applies what is typed and Esc clears it.
TEST_F(KitReportControl, FilterKeepsMatchingRows)
{
    auto c = makeControl();
    fillVariables(*c);
    ReportFilterEditControl edit;
    c->GetReportHeader()->SetFilterEditCtrl(&edit);
    QTest::keyClicks(&edit, QStringLiteral("AREA"));
    edit.applyFilter();
    EXPECT_EQ(column(*c, 2), QStringList({"Área privativa"}));
    c->SetFilterText(QStringLiteral("x½"));
    EXPECT_EQ(edit.text(), QStringLiteral("x½"));
    EXPECT_EQ(column(*c, 2), QStringList({"Distância ao centro"}));
    // Only shown columns count.
    c->GetColumns()->GetAt(3)->SetVisible(false);
    c->Populate();
    EXPECT_EQ(c->GetRows()->GetCount(), 0);
    edit.setFocus();
    QTest::keyClick(&edit, Qt::Key_Escape);
    EXPECT_TRUE(c->GetFilterText().isEmpty());
    EXPECT_EQ(c->GetRows()->GetCount(), 6);
}

// Selected rows come top to bottom whatever order they were picked in, and copy as lines of
// tab-separated cells of the shown columns, in the order shown.
TEST_F(KitReportControl, SelectionWalksTopToBottomAndCopies)
{
    auto c = amounts(*this, makeControl());
    QTest::mouseClick(c->viewport(), Qt::LeftButton, {}, cellCenter(*c, 3, 0));
    QTest::mouseClick(c->viewport(), Qt::LeftButton, Qt::ControlModifier, cellCenter(*c, 0, 0));
    QTest::mouseClick(c->viewport(), Qt::LeftButton, Qt::ControlModifier, cellCenter(*c, 5, 0));
    const ReportSelectedRows sel = c->GetSelectedRows();
    QList<int> walked;
    for (int pos = sel.GetFirstSelectedRowPosition(); pos >= 0;)
        walked << sel.GetNextSelectedRow(pos)->GetIndex();
    EXPECT_EQ(walked, QList<int>({0, 3, 5}));
    EXPECT_TRUE(c->GetRows()->GetAt(3)->IsSelected());
    EXPECT_FALSE(c->GetRows()->GetAt(1)->IsSelected());

    c->header()->moveSection(1, 0);
    c->setFocus();
    QTest::keyClick(c.get(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              QStringLiteral("1.234,56\tCasa Jardim\n999,00\tApto 31\n999,00\tLoja 2\n"));
    c->GetColumns()->GetAt(1)->SetVisible(false);
    EXPECT_EQ(c->GetSelectedRowsText(), QStringLiteral("Casa Jardim\nApto 31\nLoja 2\n"));
    // A tab or a line break inside a cell does not split it.
    static_cast<ReportRecordItemText*>(c->GetRows()->GetAt(0)->GetRecord()->GetItem(0))->SetValue(QStringLiteral("a\tb\nc"));
    EXPECT_TRUE(c->GetSelectedRowsText().startsWith(QStringLiteral("a b c\n")));
}

// Up and Down move the focused row; the key signal comes after the move, and the focused row
// shows the record that is on screen there, also after a sort.
TEST_F(KitReportControl, ArrowKeysMoveTheFocusedRowBeforeSignalling)
{
    auto c = amounts(*this, makeControl());
    QStringList seen;
    QObject::connect(c.get(), &ReportControl::keyDown, [&](int key) {
        if (key != Qt::Key_Up && key != Qt::Key_Down)
            return;
        ReportRow* row = c->GetFocusedRow();
        seen << (row ? row->GetRecord()->GetItem(0)->GetCaption() : QStringLiteral("-"));
    });
    QSignalSpy focused(c.get(), &ReportControl::focusedRowChanged);
    c->setFocus();
    QTest::mouseClick(c->viewport(), Qt::LeftButton, {}, cellCenter(*c, 0, 0));
    QTest::keyClick(c.get(), Qt::Key_Down);
    QTest::keyClick(c.get(), Qt::Key_Down);
    QTest::keyClick(c.get(), Qt::Key_Up);
    EXPECT_EQ(seen, QStringList({"Lote 7", "Sala 12", "Lote 7"}));
    EXPECT_EQ(focused.count(), 4);
    EXPECT_TRUE(c->GetRows()->GetAt(1)->IsFocused());

    c->SortBy(c->GetColumns()->GetAt(0), true);
    seen.clear();
    QTest::keyClick(c.get(), Qt::Key_Down);
    EXPECT_EQ(seen.size(), 1);
    EXPECT_EQ(seen[0], c->bodyModel()->index(c->GetFocusedRow()->GetIndex(), 0).data().toString());

    c->SetFocusedRow(c->GetRows()->GetAt(5));
    EXPECT_EQ(c->GetFocusedRow()->GetIndex(), 5);
    EXPECT_EQ(c->GetSelectedRows().GetCount(), 1);
}

// A click names its row and column; a click on a check box toggles it first, so the click
// handler reads the new state. Space does the same from the keyboard. Clicks on empty space
// name nothing.
TEST_F(KitReportControl, ClicksAndCheckBoxes)
{
    auto c = makeControl();
    fillVariables(*c);
    c->GetReportHeader()->SetAutoColumnSizing(false);
    c->GetColumns()->GetAt(0)->SetWidth(40);
    std::vector<std::pair<int, int>> clicks;
    std::vector<bool> stateAtClick;
    QObject::connect(c.get(), &ReportControl::itemClicked, [&](ReportRow* row, ReportColumn* col) {
        clicks.emplace_back(row->GetIndex(), col->GetItemIndex());
        stateAtClick.push_back(row->GetRecord()->GetItem(0)->IsChecked());
    });
    QSignalSpy checks(c.get(), &ReportControl::itemCheckChanged);

    QTest::mouseClick(c->viewport(), Qt::LeftButton, {}, cellCenter(*c, 1, 2));
    const QRect cell = c->visualRect(c->bodyModel()->index(2, 0));
    const int indicator = c->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, c.get());
    QTest::mouseClick(c->viewport(), Qt::LeftButton, {}, QPoint(cell.left() + 3 + indicator / 2, cell.center().y()));
    ASSERT_EQ(clicks.size(), 2u);
    EXPECT_EQ(clicks[0], std::make_pair(1, 2));
    EXPECT_EQ(clicks[1], std::make_pair(2, 0));
    EXPECT_TRUE(stateAtClick[1]); // "Vagas de garagem" was off
    EXPECT_EQ(checks.count(), 1);

    c->setFocus();
    QTest::keyClick(c.get(), Qt::Key_Space);
    EXPECT_FALSE(c->GetRows()->GetAt(2)->GetRecord()->GetItem(0)->IsChecked());
    EXPECT_EQ(checks.count(), 2);
    ASSERT_EQ(clicks.size(), 3u);
    EXPECT_EQ(clicks[2], std::make_pair(2, 0));

    // An item the owner made read-only keeps its state.
    c->GetRows()->GetAt(2)->GetRecord()->GetItem(0)->SetEditable(false);
    QTest::keyClick(c.get(), Qt::Key_Space);
    EXPECT_FALSE(c->GetRows()->GetAt(2)->GetRecord()->GetItem(0)->IsChecked());

    clicks.clear();
    QTest::mouseClick(c->viewport(), Qt::LeftButton, {}, QPoint(10, c->viewport()->height() - 4));
    EXPECT_TRUE(clicks.empty());
}

// An item changed after Populate shows the change without the owner asking for a redraw.
TEST_F(KitReportControl, ItemChangesShowByThemselves)
{
    auto c = makeControl();
    fillVariables(*c);
    QSignalSpy changed(c->bodyModel(), &QAbstractItemModel::dataChanged);
    auto* t = static_cast<ReportRecordItemDouble*>(c->GetRecords()->GetAt(0)->GetItem(5));
    t->SetValue(9.5);
    t->SetBold(true);
    EXPECT_EQ(changed.count(), 0);
    ASSERT_TRUE(quoraltest::ateQue([&] { return changed.count() == 1; }));
    EXPECT_EQ(c->bodyModel()->index(0, 5).data().toString(), QStringLiteral("9,50"));
    EXPECT_TRUE(c->bodyModel()->index(0, 5).data(Qt::FontRole).value<QFont>().bold());
    // Significance 35% is red, 30% exactly keeps the palette's colour; both are bold.
    EXPECT_EQ(c->bodyModel()->index(3, 6).data(Qt::ForegroundRole).value<QBrush>().color(), QColor(255, 0, 0));
    EXPECT_FALSE(c->bodyModel()->index(4, 6).data(Qt::ForegroundRole).isValid());
    EXPECT_TRUE(c->bodyModel()->index(4, 6).data(Qt::FontRole).value<QFont>().bold());

    // A caption, a tooltip and a background of the cell's own, then taken back: the value shows again.
    const QModelIndex cell = c->bodyModel()->index(0, 5);
    t->SetCaption(QStringLiteral("n/d"));
    t->SetTooltip(QStringLiteral("sem valor"));
    t->SetBackgroundColor(QColor(255, 255, 0));
    quoraltest::ateQue([&] { return cell.data().toString() == QStringLiteral("n/d"); });
    ASSERT_EQ(cell.data().toString(), QStringLiteral("n/d"));
    EXPECT_EQ(cell.data(Qt::ToolTipRole).toString(), QStringLiteral("sem valor"));
    EXPECT_EQ(cell.data(Qt::BackgroundRole).value<QBrush>().color(), QColor(255, 255, 0));
    t->SetCaption(QString());
    t->SetTooltip(QString());
    t->SetBackgroundColor(QColor());
    quoraltest::ateQue([&] { return cell.data().toString() == QStringLiteral("9,50"); });
    ASSERT_EQ(cell.data().toString(), QStringLiteral("9,50"));
    EXPECT_EQ(cell.data(Qt::ToolTipRole).toString(), QStringLiteral("9,50"));
    EXPECT_FALSE(cell.data(Qt::BackgroundRole).isValid());
    EXPECT_TRUE(t->GetCaptionText().isEmpty());
}

// With automatic sizing the columns share the width in proportion to their widths; a column the
// user widens takes from those after it. Without it, columns keep their widths and scroll.
TEST_F(KitReportControl, ColumnSizing)
{
    auto c = makeControl(QSize(640, 240));
    c->AddColumn(new ReportColumn(0, QStringLiteral("A"), 100));
    c->AddColumn(new ReportColumn(1, QStringLiteral("B"), 300));
    c->AddColumn(new ReportColumn(2, QStringLiteral("C"), 100));
    QHeaderView* h = c->header();
    const int width = c->viewport()->width();
    EXPECT_EQ(h->sectionSize(0) + h->sectionSize(1) + h->sectionSize(2), width);
    EXPECT_NEAR(h->sectionSize(1), 3 * h->sectionSize(0), 3);
    c->resize(900, 240);
    EXPECT_EQ(h->sectionSize(0) + h->sectionSize(1) + h->sectionSize(2), c->viewport()->width());
    h->resizeSection(0, h->sectionSize(0) + 90);
    EXPECT_EQ(h->sectionSize(0) + h->sectionSize(1) + h->sectionSize(2), c->viewport()->width());
    c->resize(640, 240);
    EXPECT_EQ(h->sectionSize(0) + h->sectionSize(1) + h->sectionSize(2), c->viewport()->width());

    c->GetReportHeader()->SetAutoColumnSizing(false);
    c->GetColumns()->GetAt(1)->SetWidth(900);
    EXPECT_EQ(h->sectionSize(1), 900);
    ASSERT_TRUE(quoraltest::ateQue([&] { return c->horizontalScrollBar()->maximum() > 0; }));
}

// The chooser lists every column with its check; unchecking hides the column, the last shown
// column cannot go, and the header's menu does the same.
TEST_F(KitReportControl, ColumnChooserAndHeaderMenu)
{
    auto c = makeControl();
    fillVariables(*c);
    ReportSubListControl list;
    c->GetReportHeader()->SetSubListCtrl(&list);
    ASSERT_EQ(list.count(), 9);
    EXPECT_EQ(list.item(2)->text(), QStringLiteral("Variáveis"));
    list.item(2)->setCheckState(Qt::Unchecked);
    EXPECT_FALSE(c->GetColumns()->GetAt(2)->IsVisible());
    EXPECT_TRUE(c->header()->isSectionHidden(2));
    c->header()->moveSection(c->header()->visualIndex(8), 0);
    EXPECT_EQ(list.item(0)->text(), QStringLiteral("Média"));

    std::unique_ptr<QMenu> menu(c->createHeaderMenu(8, nullptr));
    QAction* descending = nullptr;
    QAction* media = nullptr;
    for (QAction* a : menu->actions()) {
        if (a->text() == QStringLiteral("Ordenar em ordem decrescente"))
            descending = a;
        if (a->text() == QStringLiteral("Média"))
            media = a;
    }
    ASSERT_TRUE(descending && media);
    descending->trigger();
    EXPECT_EQ(column(*c, 8).first(), QStringLiteral("452.300,00"));
    media->trigger();
    EXPECT_FALSE(c->GetColumns()->GetAt(8)->IsVisible());
    EXPECT_EQ(list.item(0)->checkState(), Qt::Unchecked);

    for (int i = 0; i < 9; ++i)
        if (i != 4)
            c->GetColumns()->GetAt(i)->SetVisible(false);
    for (int i = 0; i < list.count(); ++i) {
        const bool last = list.item(i)->data(Qt::UserRole).toInt() == 4;
        EXPECT_EQ(list.item(i)->checkState() == Qt::Checked, last);
        EXPECT_EQ(bool(list.item(i)->flags() & Qt::ItemIsUserCheckable), !last);
    }
}

// The layout (order, widths, shown columns, sort) goes to the settings section "ReportControl"
// and comes back; a state saved for other columns, or damaged, is refused.
TEST_F(KitReportControl, LayoutRoundTripsThroughTheSettings)
{
    QByteArray saved;
    {
        auto c = amounts(*this, makeControl());
        c->GetReportHeader()->SetAutoColumnSizing(false);
        c->GetColumns()->GetAt(0)->SetWidth(210);
        c->header()->moveSection(1, 0);
        c->SortBy(c->GetColumns()->GetAt(1), false);
        EXPECT_TRUE(c->SaveState());
        saved = c->SerializeState();
    }
    EXPECT_EQ(fw::Profile::GetBinary(QStringLiteral("ReportControl"), QStringLiteral("State")), saved);

    auto c = makeControl();
    c->GetReportHeader()->SetAutoColumnSizing(false);
    c = amounts(*this, std::move(c));
    ASSERT_TRUE(c->LoadState());
    EXPECT_EQ(c->header()->sectionSize(0), 210);
    EXPECT_EQ(c->header()->logicalIndex(0), 1);
    EXPECT_EQ(c->GetColumns()->GetSortColumn(), c->GetColumns()->GetAt(1));
    EXPECT_EQ(column(*c, 1).first(), QStringLiteral("1.234,56"));

    auto other = makeControl();
    other->AddColumn(new ReportColumn(0, QStringLiteral("Imóvel"), 120));
    other->AddColumn(new ReportColumn(1, QStringLiteral("Valor"), 80));
    EXPECT_FALSE(other->RestoreState(saved));
    EXPECT_FALSE(c->RestoreState(saved.left(saved.size() / 2)));
    EXPECT_FALSE(c->RestoreState(QByteArray("lixo")));
    EXPECT_FALSE(other->LoadState(QStringLiteral("Inexistente")));
}

// Header rows sit between the caption row and the body, footer rows under the body, and both
// follow the body's columns.
TEST_F(KitReportControl, HeaderAndFooterRowsFrameTheBody)
{
    auto c = makeControl();
    fillVariables(*c);
    c->GetHeaderRecords()->Add(variableRecord(sampleVariables()[1]));
    auto* total = c->GetFooterRecords()->Add(new ReportRecord);
    for (int i = 0; i < 9; ++i)
        total->AddItem(new ReportRecordItemText(i == 2 ? QStringLiteral("Total") : QString()));
    c->ShowHeaderRows();
    c->ShowFooterRows();
    c->Populate();
    auto* top = c->findChild<QTableView*>(QStringLiteral("headerRows"));
    auto* bottom = c->findChild<QTableView*>(QStringLiteral("footerRows"));
    ASSERT_TRUE(top && bottom);
    EXPECT_TRUE(top->isVisible());
    EXPECT_TRUE(bottom->isVisible());
    const QRect body = c->viewport()->geometry();
    EXPECT_GE(top->geometry().top(), c->header()->geometry().bottom());
    EXPECT_LE(top->geometry().bottom(), body.top());
    EXPECT_GE(bottom->geometry().top(), body.bottom());
    c->header()->resizeSection(2, c->header()->sectionSize(2) + 30);
    EXPECT_EQ(top->horizontalHeader()->sectionSize(2), c->header()->sectionSize(2));
    EXPECT_EQ(bottom->horizontalHeader()->sectionSize(2), c->header()->sectionSize(2));
    EXPECT_TRUE(c->GetHeaderRows()->GetAt(0)->IsHeaderRow());
    EXPECT_TRUE(c->GetFooterRows()->GetAt(0)->IsFooterRow());
    quoraltest::screenshot(c.get(), QStringLiteral("report-header-footer-rows"));

    c->ShowHeaderRows(false);
    c->ShowFooterRows(false);
    EXPECT_FALSE(top->isVisible());
    EXPECT_EQ(c->viewport()->geometry().top(), c->header()->geometry().bottom() + 1);

    // Columns changed while the rows were away are the columns they come back with.
    c->header()->resizeSection(3, c->header()->sectionSize(3) + 40);
    c->header()->moveSection(c->header()->visualIndex(4), 0);
    c->ShowHeaderRows();
    ASSERT_TRUE(top->isVisible());
    for (int col = 0; col < c->header()->count(); ++col) {
        EXPECT_EQ(top->horizontalHeader()->sectionSize(col), c->header()->sectionSize(col)) << col;
        EXPECT_EQ(top->horizontalHeader()->visualIndex(col), c->header()->visualIndex(col)) << col;
    }
}

// Tab goes from the widget before the list to its header rows, then to its body, then on,
// whether the list was made inside its window or placed there after its rows were shown.
TEST_F(KitReportControl, TabReachesTheHeaderRowsBeforeTheBody)
{
    for (const bool madeInside : {true, false}) {
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* before = new QLineEdit(&window);
        layout->addWidget(before);
        auto* c = madeInside ? new ReportControl(&window) : new ReportControl;
        if (!madeInside) {
            fillVariables(*c);
            c->GetHeaderRecords()->Add(variableRecord(sampleVariables()[1]));
            c->ShowHeaderRows();
            c->Populate();
        }
        layout->addWidget(c);
        auto* after = new QPushButton(QStringLiteral("OK"), &window);
        layout->addWidget(after);
        if (madeInside) {
            fillVariables(*c);
            c->GetHeaderRecords()->Add(variableRecord(sampleVariables()[1]));
            c->ShowHeaderRows();
            c->Populate();
        }
        window.resize(820, 400);
        window.show();
        auto* top = c->findChild<QTableView*>(QStringLiteral("headerRows"));
        ASSERT_TRUE(top && top->isVisible());
        QList<QWidget*> order;
        for (QWidget* w = before; order.size() < 4; w = w->nextInFocusChain())
            if (w == before || w == top || w == c || w == after)
                order << w;
        EXPECT_EQ(order, (QList<QWidget*>{before, top, c, after})) << madeInside;
    }
}

// The variable list of a model as a user sees it, and under a dark palette.
TEST_F(KitReportControl, LooksRight)
{
    auto c = makeControl(QSize(820, 260));
    fillVariables(*c);
    c->SetFocusedRow(c->GetRows()->GetAt(1));
    quoraltest::screenshot(c.get(), QStringLiteral("report-variables"));
    QPalette dark;
    dark.setColor(QPalette::Base, QColor(0x26, 0x26, 0x26));
    dark.setColor(QPalette::AlternateBase, QColor(0x30, 0x30, 0x30));
    dark.setColor(QPalette::Text, QColor(0xe8, 0xe8, 0xe8));
    dark.setColor(QPalette::Window, QColor(0x33, 0x33, 0x33));
    dark.setColor(QPalette::WindowText, QColor(0xe8, 0xe8, 0xe8));
    dark.setColor(QPalette::Button, QColor(0x3a, 0x3a, 0x3a));
    dark.setColor(QPalette::ButtonText, QColor(0xe8, 0xe8, 0xe8));
    c->setPalette(dark);
    quoraltest::screenshot(c.get(), QStringLiteral("report-variables-dark"));
    EXPECT_EQ(c->bodyModel()->index(0, 2).data().toString(), QStringLiteral("Área privativa"));
}

// A right-aligned caption wider than its column ends in "…" on the right, in the report
// control and in every list given the kit's captions; cut on the left instead, "Significância"
// would read "ignificância".
TEST_F(KitReportControl, NarrowColumnCaptionsEndInAnEllipsis)
{
    auto c = makeControl(QSize(420, 160));
    c->AddColumn(new ReportColumn(0, QStringLiteral("Variáveis"), 90));
    c->AddColumn(new ReportColumn(1, QStringLiteral("Elasticidade"), 40))->SetAlignment(Qt::AlignRight);
    c->AddColumn(new ReportColumn(2, QStringLiteral("Fim"), 90));
    c->Populate();
    QTreeWidget lista;
    kit::UseListHeader(&lista);
    lista.setHeaderLabels({QStringLiteral("Variáveis"), QStringLiteral("Significância"), QStringLiteral("Fim")});
    lista.headerItem()->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    lista.setColumnWidth(0, 90);
    lista.setColumnWidth(1, 40);
    lista.resize(420, 160);
    lista.show();
    QApplication::processEvents();
    c->header()->resizeSection(1, 40);
    quoraltest::screenshot(c.get(), QStringLiteral("report-narrow-captions"));
    quoraltest::screenshot(&lista, QStringLiteral("list-narrow-captions"));
    for (QHeaderView* h : {c->header(), lista.header()}) {
        const QImage shot = h->grab().toImage();
        const QColor fundo = shot.pixelColor(h->sectionViewportPosition(2) + 60, h->height() / 2);
        // The first pixels of the narrow column hold no letter.
        const int esquerda = h->sectionViewportPosition(1);
        int tinta = 0;
        for (int x = esquerda + 1; x <= esquerda + 2; ++x)
            for (int y = 2; y < h->height() - 2; ++y)
                if (std::abs(shot.pixelColor(x, y).lightness() - fundo.lightness()) > 60)
                    ++tinta;
        EXPECT_EQ(tinta, 0);
    }
}
