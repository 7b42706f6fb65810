// Sections, their order and pages, the sharing of grid rows, lookups by name and the loaders.

#include "reports/engine/DrawGrid.h"
#include "reports/engine/ReportGenerator.h"

#include "framework/FileDialog.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QString Label(const QString& name)
{
    return QStringLiteral("report_label:1,1,2,2,%1,%1,0,Arial,100").arg(name);
}

// A grid named `name` holding `perPage` rows a page (rows per inch = perPage over one inch).
QString Grid(const QString& name, int perPage)
{
    return QStringLiteral("report_grid:1,1,7,2,,%1,0,0,0,0,0,0,0,0,0,0,0,0,0,%2,0#Arial#90").arg(name).arg(perPage);
}

QStringList Rows(int n)
{
    QStringList rows;
    for (int i = 0; i < n; ++i)
        rows << QString::number(i);
    return rows;
}

const CDrawGrid* GridOf(const CReportGenerator& report, int section, const QString& name = QStringLiteral("g"))
{
    return static_cast<const CDrawGrid*>(report.FindObject(name, section));
}

std::vector<std::pair<int, int>> Pages(CReportGenerator& report)
{
    std::vector<std::pair<int, int>> pages;
    for (const auto& s : report.GetSections())
        pages.emplace_back(s->m_nFirstPage, s->m_nLastPage);
    return pages;
}

} // namespace

TEST(ReportGenerator, SectionsKeepFirstBodyAndLastOrder)
{
    CReportGenerator report;
    EXPECT_TRUE(report.LoadFromArray({Label("a")}, CReportGenerator::kBody));
    EXPECT_TRUE(report.LoadFromArray({Label("b")}, CReportGenerator::kLastPage));
    EXPECT_TRUE(report.LoadFromArray({Label("c")}, CReportGenerator::kBody));
    EXPECT_TRUE(report.LoadFromArray({Label("d")}, CReportGenerator::kFirstPage));
    EXPECT_TRUE(report.LoadFromArray({Label("e")}, CReportGenerator::kBody));
    // A second first or last page is refused and changes nothing.
    EXPECT_FALSE(report.LoadFromArray({Label("x")}, CReportGenerator::kFirstPage));
    EXPECT_FALSE(report.LoadFromArray({Label("y")}, CReportGenerator::kLastPage));
    // A template of unrecognised lines gives no section.
    EXPECT_FALSE(report.LoadFromArray({QStringLiteral("nada:1"), QString()}, CReportGenerator::kBody));

    ASSERT_EQ(report.GetSectionCount(), 5);
    QStringList order;
    for (int s = 0; s < report.GetSectionCount(); ++s)
        order << report.GetObjectName(0, s);
    EXPECT_EQ(order, (QStringList{"d", "a", "c", "e", "b"}));
    EXPECT_EQ(report.Paginate(), 5);
    EXPECT_EQ(Pages(report), (std::vector<std::pair<int, int>>{{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}}));
}

TEST(ReportGenerator, LookupsByName)
{
    CReportGenerator report;
    ASSERT_TRUE(report.LoadFromArray({Label("a"), QStringLiteral("report_field:1,1,2,2,,f,0"), Grid("g", 4)},
                                     CReportGenerator::kBody));
    ASSERT_TRUE(report.LoadFromArray({QStringLiteral("report_field:1,1,2,2,,f,0"), Label("b")}, CReportGenerator::kBody));

    EXPECT_EQ(report.GetObjectCount(0), 3);
    EXPECT_EQ(report.GetObjectCount(2), 0);
    EXPECT_EQ(report.GetObjectName(3, 0), QString());
    EXPECT_EQ(report.GetObjectName(0, -1), QString());
    EXPECT_EQ(report.GetObjectType(QStringLiteral("b")), CDrawObject::kLabel);
    EXPECT_EQ(report.GetObjectType(QStringLiteral("b"), 0), 0);
    EXPECT_EQ(report.GetObjectType(QStringLiteral("b"), -2), 0);
    EXPECT_EQ(report.GetObjectType(QStringLiteral("B")), 0); // case matters
    EXPECT_EQ(report.GetGridColumnCount(QStringLiteral("g")), 1);
    EXPECT_EQ(report.GetGridColumnCount(QStringLiteral("a")), -1);

    // The first of two same-named fields takes the text unless a section is named; labels keep theirs.
    report.SetFieldText(QStringLiteral("f"), QStringLiteral("um"));
    report.SetFieldText(QStringLiteral("f"), QStringLiteral("dois"), 1);
    report.SetFieldText(QStringLiteral("a"), QStringLiteral("nunca"));
    EXPECT_EQ(report.FindObject(QStringLiteral("f"), 0)->GetText(), QStringLiteral("um"));
    EXPECT_EQ(report.FindObject(QStringLiteral("f"), 1)->GetText(), QStringLiteral("dois"));
    EXPECT_EQ(report.FindObject(QStringLiteral("a"))->GetText(), QStringLiteral("a"));

    // ClearData empties field texts and grid rows and keeps the sections; RemoveAll empties all.
    ASSERT_TRUE(report.FillGrid(QStringLiteral("g"), Rows(3)));
    report.ClearData();
    EXPECT_EQ(report.FindObject(QStringLiteral("f"))->GetText(), QString());
    EXPECT_EQ(report.FindObject(QStringLiteral("a"))->GetText(), QStringLiteral("a"));
    EXPECT_TRUE(GridOf(report, 0)->GetRows().isEmpty());

    std::unique_ptr<CDrawObject> extra = std::make_unique<CDrawLabel>();
    EXPECT_FALSE(report.AddObject(extra, 5));
    EXPECT_NE(extra, nullptr); // refused: still the caller's
    EXPECT_TRUE(report.AddObject(extra, 1));
    EXPECT_EQ(report.GetObjectCount(1), 3);

    report.SetTitle(QStringLiteral("Laudo"));
    EXPECT_EQ(report.GetSectionCount(), 2);
    report.SetTitle(QStringLiteral("Outro")); // a second title starts over
    EXPECT_EQ(report.GetSectionCount(), 0);
    EXPECT_EQ(report.GetTitle(), QStringLiteral("Outro"));
}

// Rows shared among a first-page, body and last-page grid of one name, and the pages that follow.
TEST(ReportGenerator, FillGridSharesRowsAndPaginates)
{
    struct Case {
        int first, body, last; // rows per page; -1: no grid of that name there
        int rows;
        bool ok;
        int toFirst, toBody, toLast;
        int pages;
    };
    const Case cases[] = {
        {10, 30, 20, 75, true, 10, 60, 5, 4},
        {10, 30, 20, 70, true, 10, 60, 0, 3}, // last page left empty: not printed
        {10, 30, 20, 5, true, 5, 0, 0, 1},    // body left empty: not printed either
        {-1, 30, 20, 95, true, 0, 90, 5, 4},
        {-1, 30, 20, 10, true, 0, 0, 10, 1},
        {-1, -1, 20, 15, true, 0, 0, 15, 2},  // no body grid: all fit on the last page
        {-1, -1, 20, 25, false, 0, 0, 0, 0},  // they do not: stops at the first body row
        {-1, 24, -1, 50, true, 0, 50, 0, 3},
        {-1, 0, 20, 25, false, 0, 0, 0, 0},   // a grid of no rows a page takes none
        {5, 0, -1, 3, true, 3, 0, 0, 2},      // and does not keep its section from printing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << "/" << c.body << "/" << c.last << " rows " << c.rows);
        CReportGenerator report;
        if (c.first >= 0) {
            ASSERT_TRUE(report.LoadFromArray({Grid("g", c.first)}, CReportGenerator::kFirstPage));
        }
        ASSERT_TRUE(report.LoadFromArray({c.body >= 0 ? Grid("g", c.body) : Label("corpo")}, CReportGenerator::kBody));
        if (c.last >= 0) {
            ASSERT_TRUE(report.LoadFromArray({Grid("g", c.last)}, CReportGenerator::kLastPage));
        }
        EXPECT_EQ(report.FillGrid(QStringLiteral("g"), Rows(c.rows)), c.ok);
        const int bodyIndex = c.first >= 0 ? 1 : 0;
        const CDrawGrid* first = c.first >= 0 ? GridOf(report, 0) : nullptr;
        const CDrawGrid* body = c.body >= 0 ? GridOf(report, bodyIndex) : nullptr;
        const CDrawGrid* last = c.last >= 0 ? GridOf(report, report.GetSectionCount() - 1) : nullptr;
        EXPECT_EQ(first ? first->GetRows().size() : 0, c.toFirst);
        EXPECT_EQ(body ? body->GetRows().size() : 0, c.toBody);
        EXPECT_EQ(last ? last->GetRows().size() : 0, c.toLast);
        if (last && c.toLast > 0) {
            EXPECT_EQ(last->GetRows().front(), QString::number(c.rows - c.toLast));
        }
        if (c.ok) {
            EXPECT_EQ(report.Paginate(), c.pages);
        }
    }
}

// A body section takes the pages its longest grid needs; its grids count pages from its first.
TEST(ReportGenerator, BodyGridsSpanPagesFromTheirBase)
{
    CReportGenerator report;
    ASSERT_TRUE(report.LoadFromArray({Label("capa")}, CReportGenerator::kFirstPage));
    ASSERT_TRUE(report.LoadFromArray({Label("intro")}, CReportGenerator::kBody));
    ASSERT_TRUE(report.LoadFromArray({Grid("g", 24), Grid("h", 10)}, CReportGenerator::kBody));
    ASSERT_TRUE(report.FillGrid(QStringLiteral("g"), Rows(50)));
    EXPECT_EQ(report.Paginate(), 2); // a grid still without rows keeps its section back
    ASSERT_TRUE(report.FillGrid(QStringLiteral("h"), Rows(41)));
    EXPECT_EQ(report.Paginate(), 7); // the smaller grid needs five pages
    EXPECT_EQ(Pages(report), (std::vector<std::pair<int, int>>{{1, 1}, {2, 2}, {3, 7}}));
    EXPECT_EQ(GridOf(report, 2)->GetPageBase(), 3);
    EXPECT_EQ(report.FindSectionForPage(5), report.GetSections()[2].get());
    EXPECT_EQ(report.FindSectionForPage(8), nullptr);
}

TEST(ReportGenerator, LoadersReadFilesTextAndDevices)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Windows-1252 with CR LF: "Pág." keeps its accent.
    const QString path = dir.filePath(QStringLiteral("pag1.rpt"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("report_label:1,1,7,2,P\xe1g. [%page%],rodape,0,Arial,100\r\n\r\nlixo\r\n"
                "report_field:1,2,7,3,,campo,0,Arial,100\r\n");
    }
    CReportGenerator report;
    ASSERT_TRUE(report.LoadFromPath(path, CReportGenerator::kBody));
    EXPECT_EQ(report.GetObjectCount(0), 2);
    EXPECT_EQ(report.FindObject(QStringLiteral("rodape"))->GetText(), QStringLiteral("Pág. [%page%]"));

    // An unreadable file leaves the reader's error text; other failures leave none.
    EXPECT_FALSE(report.LoadFromPath(dir.filePath(QStringLiteral("sumido.rpt")), CReportGenerator::kBody));
    EXPECT_FALSE(report.GetErrorText().isEmpty());
    EXPECT_FALSE(report.LoadFromText(u"nada", CReportGenerator::kBody));
    EXPECT_TRUE(report.GetErrorText().isEmpty());

    // Templates are capped at 1 MiB.
    const QString big = dir.filePath(QStringLiteral("grande.rpt"));
    {
        QFile f(big);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Label("a").toLatin1() + "\n");
        f.write(QByteArray(CTextFile::kMaxTemplateBytes, ' '));
    }
    EXPECT_FALSE(report.LoadFromPath(big, CReportGenerator::kBody));
    EXPECT_EQ(report.GetSectionCount(), 1);

    // In memory: UTF-16 up to its first NUL, from the device's current position.
    const QString text = Label("x") + QStringLiteral("\r\n") + Label("y") + QChar(0) + Label("z");
    QByteArray bytes("lixo");
    bytes.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    QBuffer buffer(&bytes);
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    buffer.seek(4);
    ASSERT_TRUE(report.LoadFromFile(buffer, CReportGenerator::kBody));
    EXPECT_EQ(report.GetObjectCount(1), 2);
    QBuffer empty;
    ASSERT_TRUE(empty.open(QIODevice::ReadOnly));
    EXPECT_FALSE(report.LoadFromFile(empty, CReportGenerator::kBody));
    EXPECT_FALSE(report.LoadFromResource(9999, CReportGenerator::kBody));

    // An empty path asks for the file; cancelling loads nothing.
    fw::FileDialogResponder files;
    files.cancel().answer(path);
    EXPECT_FALSE(report.Load(QString()));
    EXPECT_TRUE(report.Load(QString()));
    EXPECT_EQ(report.GetSectionCount(), 3);
}
