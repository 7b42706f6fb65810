// A report control bound to a query of a real SQLite file: columns and typed rows from the
// fields, a shared cursor never left moved, large results shown at once and read in steps, and
// a new-record row written through the recordset.
#include "ReportFixture.h"

#include "../../database/TestDb.h"

#include "platform/database/Recordset.h"
#include "platform/threads/Threads.h"
#include "widgets/ReportBoundTable.h"

#include <QHeaderView>
#include <QSignalSpy>

using namespace kit;
using namespace reporttest;

namespace {

const char* kSchema =
    "CREATE TABLE TAB_Apartamentos (Id INTEGER PRIMARY KEY AUTOINCREMENT, Municipio VARCHAR(60) NOT NULL,"
    " Preco_total CURRENCY, Area_Privativa DOUBLE, Qtd_Quartos INTEGER, Cobertura YESNO, Data_Evento DATETIME);"
    "INSERT INTO TAB_Apartamentos (Municipio, Preco_total, Area_Privativa, Qtd_Quartos, Cobertura, Data_Evento) VALUES"
    " ('São Paulo', 350000, 85.5, 3, -1, '2023-05-07 00:00:00'),"
    " ('Campinas', 1234.56, 42.25, 1, 0, '2022-11-30 00:00:00'),"
    " ('Santos', 999, NULL, 2, 0, NULL),"
    " ('Niterói', NULL, 120, 4, 0, '2021-01-15 10:30:00'),"
    " ('Sorocaba', 20.5, 60, 2, -1, '2020-02-01 00:00:00');";

// The record list's control: the row above the list takes a new record, committed with Enter
// or when the focus moves down into the list.
class RecordsControl : public ReportControl {
public:
    int commits = 0;
    int refused = 0;

protected:
    void OnKeyDown(QKeyEvent* event) override
    {
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && focusedHeaderRecord())
            commit();
        ReportControl::OnKeyDown(event);
    }
    bool OnFocusChanging(ReportRow* newRow, ReportColumn* newColumn) override
    {
        ReportControl::OnFocusChanging(newRow, newColumn);
        if (focusedHeaderRecord() && !(newRow && newRow->IsHeaderRow()))
            commit();
        return true;
    }

private:
    ReportRecord* focusedHeaderRecord() const
    {
        ReportRow* row = GetFocusedRow();
        return row && row->IsHeaderRow() ? row->GetRecord() : nullptr;
    }
    void commit()
    {
        ReportRecord* record = focusedHeaderRecord();
        if (!GetDataManager()->AddRecord(record, true)) {
            ++refused;
            return;
        }
        ++commits;
        ReportRecord* fresh = GetDataManager()->CreateEmptyRecord();
        GetHeaderRecords()->RemoveAll();
        if (fresh)
            GetHeaderRecords()->Add(fresh);
        PopulateHeaderRows();
    }
};

class KitReportBind : public ReportTest {
protected:
    // Enter in a cell editor: the edit is stored once the event loop runs.
    static void finishEdit()
    {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCoreApplication::processEvents();
    }
    void SetUp() override
    {
        ReportTest::SetUp();
        conn = db.open();
    }
    std::shared_ptr<sql::Recordset> open(const QString& sqlText = QStringLiteral("SELECT * FROM TAB_Apartamentos"))
    {
        auto rs = std::make_shared<sql::Recordset>();
        rs->setCursorLocation(sql::adUseClient);
        rs->Open(sqlText, conn, sql::adOpenDynamic, sql::adLockOptimistic, sql::adCmdText);
        return rs;
    }
    int count(const QString& where = QString())
    {
        sql::Recordset rs;
        rs.Open(QStringLiteral("SELECT COUNT(*) AS n FROM TAB_Apartamentos ") + where, conn);
        return rs.value(0).toInt();
    }
    void addRows(int n)
    {
        conn.execute(QStringLiteral("WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM k WHERE i < %1) "
                                    "INSERT INTO TAB_Apartamentos (Municipio, Preco_total, Area_Privativa, Qtd_Quartos) "
                                    "SELECT 'Cidade ' || i, i * 1000.5, i % 300, i % 5 FROM k")
                         .arg(n));
    }

    TestDb db{QString::fromUtf8(kSchema)};
    sql::Connection conn;
};

} // namespace

// One column per field, captioned and indexed as the field; cells typed as their fields, shown
// in the Brazilian notation; item 0 of a record holds the Id as a whole number.
TEST_F(KitReportBind, FieldsBecomeColumnsAndRowsRecords)
{
    auto c = makeControl(QSize(900, 260));
    auto rs = open();
    c->GetDataManager()->SetDataSource(rs);
    ASSERT_TRUE(c->GetDataManager()->DataBind());
    ASSERT_EQ(c->GetColumns()->GetCount(), 7);
    EXPECT_EQ(c->GetColumns()->GetAt(1)->GetCaption(), QStringLiteral("Municipio"));
    EXPECT_EQ(c->GetColumns()->GetAt(6)->GetItemIndex(), 6);
    EXPECT_EQ(c->GetColumns()->FindByCaption(QStringLiteral("Preco_total"))->GetAlignment(), Qt::AlignRight);
    ASSERT_EQ(c->GetRows()->GetCount(), 5);
    QStringList first;
    for (int col = 0; col < 7; ++col)
        first << c->bodyModel()->index(0, col).data().toString();
    EXPECT_EQ(first, QStringList({"1", "São Paulo", "350.000,00", "85,5", "3", "Sim", "07/05/2023"}));
    EXPECT_EQ(c->bodyModel()->index(2, 3).data().toString(), QString());
    EXPECT_EQ(c->bodyModel()->index(3, 6).data().toString(), QStringLiteral("15/01/2021 10:30"));
    ReportRecord* r = c->GetRows()->GetAt(1)->GetRecord();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->GetItemCount(), 7);
    EXPECT_EQ(r->GetItem(7), nullptr);
    EXPECT_EQ(r->GetItem(5)->GetValue(), QVariant(false));
    EXPECT_EQ(r->GetItem(0)->GetValue().typeId(), QMetaType::Int);
    EXPECT_EQ(r->GetItem(0)->GetValue().toInt(), 2);
    EXPECT_EQ(r->GetItem(c->GetColumns()->FindByCaption(QStringLiteral("Municipio")))->GetCaption(), QStringLiteral("Campinas"));
    quoraltest::screenshot(c.get(), QStringLiteral("report-bound-query"));

    // Sorting a bound column goes by value: nulls, then 20,50 < 999,00 < 1.234,56 < 350.000,00.
    c->SortBy(c->GetColumns()->GetAt(2), true);
    EXPECT_EQ(column(*c, 2), QStringList({"", "20,50", "999,00", "1.234,56", "350.000,00"}));
    c->SortBy(c->GetColumns()->GetAt(1), true);
    EXPECT_EQ(column(*c, 1), QStringList({"Campinas", "Niterói", "Santos", "São Paulo", "Sorocaba"}));

    // The filter matches what the cells show: numbers in their notation, dates, yes/no.
    const struct {
        const char* text;
        QStringList towns;
    } filters[] = {
        {"niteroi", {"Niterói"}},
        {"1.234", {"Campinas"}},
        {"/2021", {"Niterói"}},
        {"sim", {"São Paulo", "Sorocaba"}},
        {"42,2", {"Campinas"}},
        {"xyz", {}},
    };
    for (const auto& f : filters) {
        c->SetFilterText(QString::fromUtf8(f.text));
        EXPECT_EQ(column(*c, 1), f.towns) << f.text;
    }
    c->SetFilterText(QString());
    EXPECT_EQ(c->GetRows()->GetCount(), 5);
}

// Binding and painting never leave the owner's cursor moved (a row, BOF or EOF), and a pending
// edit is neither stored nor lost: the bind is refused and the list keeps what it showed.
TEST_F(KitReportBind, TheSharedCursorStaysWhereTheOwnerLeftIt)
{
    auto c = makeControl();
    auto rs = open();
    c->GetDataManager()->SetDataSource(rs);

    rs->setAbsolutePosition(3);
    ASSERT_TRUE(c->GetDataManager()->DataBind());
    c->grab();
    EXPECT_EQ(rs->AbsolutePosition(), 3);
    EXPECT_EQ(c->GetRecords()->GetAt(4)->GetItem(1)->GetCaption(), QStringLiteral("Sorocaba"));
    EXPECT_EQ(rs->AbsolutePosition(), 3);

    rs->MoveFirst();
    rs->MovePrevious();
    ASSERT_TRUE(c->GetDataManager()->DataBind());
    EXPECT_TRUE(rs->BOF());
    rs->MoveLast();
    rs->MoveNext();
    ASSERT_TRUE(c->GetDataManager()->DataBind());
    EXPECT_TRUE(rs->EndOfFile());

    rs->MoveFirst();
    rs->setValue(QStringLiteral("Municipio"), QStringLiteral("Guarulhos"));
    EXPECT_FALSE(c->GetDataManager()->DataBind());
    EXPECT_EQ(rs->EditMode(), sql::adEditInProgress);
    EXPECT_EQ(count(QStringLiteral("WHERE Municipio = 'Guarulhos'")), 0);
    EXPECT_EQ(c->GetRows()->GetCount(), 5);
    rs->CancelUpdate();

    // Nothing to bind: no source, a closed one.
    ReportControl empty;
    EXPECT_FALSE(empty.GetDataManager()->DataBind());
    rs->Close();
    EXPECT_FALSE(c->GetDataManager()->DataBind());
}

// A large result shows every row at once. The rows bound are the recordset's as they stood: what
// the owner does with the recordset afterwards (an edit, a new row, a deletion, a Requery, a
// Close) changes neither the list nor its sorting until it binds again, and the recordset sees
// its own changes.
TEST_F(KitReportBind, BoundRowsStayAsTheRecordsetHadThem)
{
    addRows(4000);
    auto c = makeControl();
    auto rs = open(QStringLiteral("SELECT * FROM TAB_Apartamentos ORDER BY Id"));
    rs->setAbsolutePosition(10);
    c->GetDataManager()->SetDataSource(rs);
    ASSERT_TRUE(c->GetDataManager()->DataBind());
    EXPECT_EQ(c->GetRows()->GetCount(), 4005);
    EXPECT_EQ(c->bodyModel()->index(4004, 1).data().toString(), QStringLiteral("Cidade 4000"));
    EXPECT_EQ(c->GetRecords()->GetAt(3000)->GetItem(1)->GetCaption(), QStringLiteral("Cidade 2996"));
    EXPECT_EQ(rs->AbsolutePosition(), 10);

    rs->setAbsolutePosition(1);
    rs->setValue(QStringLiteral("Municipio"), QStringLiteral("Guarulhos"));
    rs->setValue(QStringLiteral("Data_Evento"), QDateTime(QDate(1999, 1, 2), QTime(0, 0)));
    rs->Update();
    rs->AddNew();
    rs->setValue(QStringLiteral("Municipio"), QStringLiteral("Nova"));
    rs->Update();
    rs->setAbsolutePosition(2);
    rs->Delete();
    EXPECT_EQ(rs->valueAt(1, 1).toString(), QStringLiteral("Guarulhos"));
    EXPECT_EQ(rs->RecordCount(), 4005);
    rs->Requery();
    EXPECT_EQ(rs->valueAt(1, 1).toString(), QStringLiteral("Guarulhos"));
    rs->Close();

    EXPECT_EQ(c->GetRows()->GetCount(), 4005);
    EXPECT_EQ(c->bodyModel()->index(0, 1).data().toString(), QStringLiteral("São Paulo"));
    EXPECT_EQ(c->bodyModel()->index(1, 1).data().toString(), QStringLiteral("Campinas"));
    EXPECT_EQ(c->bodyModel()->index(4004, 1).data().toString(), QStringLiteral("Cidade 4000"));
    c->SortBy(c->GetColumns()->GetAt(2), false);
    EXPECT_EQ(c->bodyModel()->index(0, 2).data().toString(), QStringLiteral("4.002.000,00"));
    // Dates sort as dates (the rows without one first), yes before no when descending.
    c->SortBy(c->GetColumns()->GetAt(6), false);
    EXPECT_EQ(column(*c, 6).mid(0, 4), QStringList({"07/05/2023", "30/11/2022", "15/01/2021 10:30", "01/02/2020"}));
    EXPECT_EQ(column(*c, 6).last(), QString());
    c->SortBy(c->GetColumns()->GetAt(5), false);
    EXPECT_EQ(column(*c, 5).mid(0, 3), QStringList({"Sim", "Sim", "Não"}));

    // Binding again reads the recordset as it stands now.
    rs->Open(QStringLiteral("SELECT * FROM TAB_Apartamentos ORDER BY Id"), conn, sql::adOpenDynamic, sql::adLockOptimistic,
             sql::adCmdText);
    ASSERT_TRUE(c->GetDataManager()->DataBind());
    ReportRecords* records = c->GetRecords();
    ASSERT_EQ(records->GetCount(), 4005);
    EXPECT_EQ(records->GetAt(0)->GetItem(1)->GetCaption(), QStringLiteral("Guarulhos"));
    EXPECT_EQ(records->GetAt(1)->GetItem(1)->GetCaption(), QStringLiteral("Santos"));
    EXPECT_EQ(records->GetAt(4004)->GetItem(1)->GetCaption(), QStringLiteral("Nova"));
}

// A list taller than the rows that size its columns shows its whole first screen at once, bound
// before or after it is shown.
TEST_F(KitReportBind, TallListShowsItsWholeFirstScreen)
{
    addRows(400);
    for (const bool shownFirst : {true, false}) {
        auto c = std::make_unique<ReportControl>();
        c->resize(700, 2400);
        if (shownFirst)
            c->show();
        c->GetDataManager()->SetDataSource(open());
        ASSERT_TRUE(c->GetDataManager()->DataBind());
        if (!shownFirst)
            c->show();
        c->grab();
        const int last = c->QTableView::rowAt(c->viewport()->height() - 1);
        ASSERT_GT(last, 70) << shownFirst;
        EXPECT_EQ(c->bodyModel()->index(last, 1).data().toString(), QStringLiteral("Cidade %1").arg(last - 4))
            << shownFirst;
    }
}

// A query without rows binds like any other: columns and no rows; keys and clicks find nothing.
TEST_F(KitReportBind, EmptyResultBindsLikeAnyOther)
{
    auto c = makeControl();
    c->GetDataManager()->SetDataSource(open(QStringLiteral("SELECT * FROM TAB_Apartamentos WHERE Id < 0")));
    ASSERT_TRUE(c->GetDataManager()->DataBind());
    EXPECT_EQ(c->GetColumns()->GetCount(), 7);
    EXPECT_EQ(c->GetRows()->GetCount(), 0);
    QSignalSpy keys(c.get(), &ReportControl::keyDown);
    QSignalSpy clicks(c.get(), &ReportControl::itemClicked);
    c->setFocus();
    QTest::keyClick(c.get(), Qt::Key_Down);
    QTest::mouseClick(c->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(keys.count(), 1);
    EXPECT_EQ(c->GetFocusedRow(), nullptr);
    EXPECT_EQ(clicks.count(), 0);
    EXPECT_TRUE(c->GetSelectedRowsText().isEmpty());
}

// The new-record row: typed values are written as a new row of the recordset (its Id read
// back) and shown last in the list, and a fresh empty row takes its place; a row the database
// refuses keeps its values and leaves no pending edit.
TEST_F(KitReportBind, NewRecordRowIsWrittenThroughTheRecordset)
{
    RecordsControl c;
    testers.push_back(quoraltest::attachModelTester(c.headerRowsModel()));
    c.resize(800, 300);
    showActive(&c);
    auto rs = open();
    c.GetDataManager()->SetDataSource(rs);
    ASSERT_TRUE(c.GetDataManager()->DataBind());
    c.GetReportHeader()->SetAutoColumnSizing(false);
    c.GetHeaderRecords()->RemoveAll();
    c.GetHeaderRecords()->Add(c.GetDataManager()->CreateEmptyRecord());
    c.ShowHeaderRows();
    c.HeaderRowsAllowEdit();
    c.PopulateHeaderRows();
    auto* top = c.findChild<QTableView*>(QStringLiteral("headerRows"));
    ASSERT_TRUE(top && top->isVisible());

    // Nothing typed: Municipio may not be empty, so the database refuses the row.
    top->setFocus();
    top->setCurrentIndex(top->model()->index(0, 1));
    QTest::keyClick(top, Qt::Key_Return);
    EXPECT_EQ(c.refused, 1);
    EXPECT_EQ(rs->EditMode(), sql::adEditNone);
    EXPECT_EQ(count(), 5);

    typeText(QStringLiteral("Jundiaí"));
    finishEdit();
    top->setCurrentIndex(top->model()->index(0, 3));
    typeText(QStringLiteral("1.250,5"));
    finishEdit();
    EXPECT_EQ(top->model()->index(0, 1).data().toString(), QStringLiteral("Jundiaí"));
    EXPECT_EQ(top->model()->index(0, 3).data().toString(), QStringLiteral("1.250,5"));
    top->setFocus();
    QTest::keyClick(top, Qt::Key_Return);
    EXPECT_EQ(c.commits, 1);
    EXPECT_EQ(count(QStringLiteral("WHERE Municipio = 'Jundiaí' AND Area_Privativa = 1250.5")), 1);
    ASSERT_EQ(c.GetRows()->GetCount(), 6);
    EXPECT_EQ(c.bodyModel()->index(5, 1).data().toString(), QStringLiteral("Jundiaí"));
    EXPECT_EQ(c.bodyModel()->index(5, 0).data().toString(), QStringLiteral("6"));
    // The new row holds what the database stored, field by field, as the recordset reads it.
    for (int f = 0; f < rs->fieldCount(); ++f) {
        const QVariant shown = c.GetRecords()->valueAt(5, f);
        const QVariant stored = rs->valueAt(rs->RecordCount(), f);
        EXPECT_EQ(shown, stored) << f;
        EXPECT_EQ(shown.typeId(), stored.typeId()) << f;
    }
    EXPECT_EQ(top->model()->index(0, 1).data().toString(), QString());
    EXPECT_EQ(rs->EditMode(), sql::adEditNone);

    // Typing, then moving down into the list commits as well.
    top->setFocus();
    top->setCurrentIndex(top->model()->index(0, 1));
    typeText(QStringLiteral("Bauru"));
    finishEdit();
    QTest::mouseClick(c.viewport(), Qt::LeftButton, {}, cellCenter(c, 0, 1));
    EXPECT_EQ(c.commits, 2);
    EXPECT_EQ(count(QStringLiteral("WHERE Municipio = 'Bauru'")), 1);
    EXPECT_EQ(c.GetRows()->GetCount(), 7);
    quoraltest::screenshot(&c, QStringLiteral("report-new-record-row"));
}

// Removing records, emptying the control, and binding the requeried recordset again.
TEST_F(KitReportBind, RemoveEmptyAndBindAgain)
{
    auto c = makeControl();
    auto rs = open();
    c->GetDataManager()->SetDataSource(rs);
    ASSERT_TRUE(c->GetDataManager()->DataBind());
    c->GetRows()->GetAt(1)->SetSelected(true);
    c->GetRows()->GetAt(3)->SetSelected(true);
    const ReportSelectedRows sel = c->GetSelectedRows();
    std::vector<ReportRecord*> doomed;
    for (ReportRow* row : sel)
        doomed.push_back(row->GetRecord());
    for (ReportRecord* r : doomed)
        EXPECT_TRUE(c->RemoveRecordEx(r));
    EXPECT_EQ(column(*c, 1), QStringList({"São Paulo", "Santos", "Sorocaba"}));
    EXPECT_EQ(c->GetRecords()->GetAt(2)->GetItem(1)->GetCaption(), QStringLiteral("Sorocaba"));

    // The layout the user gave the list survives binding the same query again.
    c->GetReportHeader()->SetAutoColumnSizing(false);
    c->GetColumns()->GetAt(1)->SetWidth(230);
    c->GetColumns()->GetAt(6)->SetVisible(false);
    c->SortBy(c->GetColumns()->GetAt(1), false);
    c->ResetContent();
    EXPECT_EQ(c->GetRows()->GetCount(), 0);
    conn.execute(QStringLiteral("INSERT INTO TAB_Apartamentos (Municipio) VALUES ('Osasco')"));
    rs->Requery();
    ASSERT_TRUE(c->GetDataManager()->DataBind());
    EXPECT_EQ(c->GetRows()->GetCount(), 6);
    EXPECT_EQ(column(*c, 1), QStringList({"Sorocaba", "São Paulo", "Santos", "Osasco", "Niterói", "Campinas"}));
    EXPECT_EQ(c->header()->sectionSize(1), 230);
    EXPECT_TRUE(c->header()->isSectionHidden(6));

    // Another query starts afresh.
    c->GetDataManager()->SetDataSource(open(QStringLiteral("SELECT Id, Municipio AS Cidade FROM TAB_Apartamentos")));
    ASSERT_TRUE(c->GetDataManager()->DataBind());
    EXPECT_EQ(c->GetColumns()->GetCount(), 2);
    EXPECT_EQ(c->GetColumns()->GetSortColumn(), nullptr);
    EXPECT_EQ(column(*c, 1).first(), QStringLiteral("São Paulo"));
    // The views hold as many rows and columns as the new query, whatever the old one had.
    EXPECT_EQ(c->verticalHeader()->count(), c->GetRows()->GetCount());
    EXPECT_EQ(c->header()->count(), 2);
}

// Binding another query lets go of the old rows without waiting for them: a recordset the owner
// still holds stays open and usable, one only the binding held is freed all the same.
TEST_F(KitReportBind, BindingAgainLetsGoOfTheOldRows)
{
    auto c = makeControl();
    auto kept = open();
    c->GetDataManager()->SetDataSource(kept);
    ASSERT_TRUE(c->GetDataManager()->DataBind());
    c->GetDataManager()->SetDataSource(open(QStringLiteral("SELECT Id, Municipio FROM TAB_Apartamentos")));
    ASSERT_TRUE(c->GetDataManager()->DataBind());
    std::weak_ptr<sql::Recordset> dropped = c->GetRecords()->boundTable()->recordset();
    c->GetDataManager()->SetDataSource(open(QStringLiteral("SELECT Municipio FROM TAB_Apartamentos ORDER BY Id")));
    ASSERT_TRUE(c->GetDataManager()->DataBind());
    thr::waitDetached();
    EXPECT_TRUE(dropped.expired());
    EXPECT_EQ(column(*c, 0).first(), QStringLiteral("São Paulo"));

    ASSERT_EQ(kept->State(), sql::adStateOpen);
    kept->MoveLast();
    EXPECT_EQ(kept->value(1).toString(), QStringLiteral("Sorocaba"));
    EXPECT_EQ(count(), 5);
}
