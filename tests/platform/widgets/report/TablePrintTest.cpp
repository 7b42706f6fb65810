// How a table prints on pages: every caption and value whole inside its own column, a smaller
// type for a table a little too wide, pages across led by the rows' key for one much too wide,
// and a word wider than its column broken rather than cut.
#include "ReportFixture.h"

#include "widgets/TablePrint.h"

#include "platform/threads/Stop.h"

#include <QStandardItemModel>

#include <map>

using namespace kit;
using namespace reporttest;

namespace {

struct Table {
    const char* name;
    int columns;
    QString (*value)(int row, int column);
    bool checkFirst; // a leading column of check boxes without text
    int pagesAcross; // 1, or more than 1 (any)
    bool smaller;    // printed in a smaller type than the list's
};

QString shortValue(int row, int column)
{
    return QStringLiteral("%1,%2").arg(row * 10 + column).arg(column);
}

QString addressValue(int row, int column)
{
    return column == 1 ? QStringLiteral("Duque de Caxias %1").arg(row) : QStringLiteral("Valor %1.%2").arg(row).arg(column);
}

QString longWord(int row, int column)
{
    return column == 1 && row == 0 ? QString(160, u'x') + QStringLiteral("fim") : QStringLiteral("curto %1").arg(row);
}

// The texts a page shows, with the area each takes.
struct Drawn {
    QString text;
    QRectF box;
};

} // namespace

TEST(KitTablePrint, EveryCaptionAndValuePrintsWholeInItsColumn)
{
    const Table tables[] = {
        {"cabe", 3, shortValue, false, 1, false},
        // Eleven columns of "Duque de Caxias n" and "Valor r.c" do not fit A4 at 9 points, but
        // do a little smaller.
        {"um pouco larga", 11, addressValue, false, 1, true},
        {"muito larga", 40, addressValue, true, 2, false},
        {"palavra longa", 3, longWord, false, 1, false},
    };
    for (const Table& t : tables) {
        SCOPED_TRACE(t.name);
        QStandardItemModel model(8, t.columns);
        std::vector<PrintColumn> columns;
        QStringList expected;
        for (int c = 0; c < t.columns; ++c) {
            const QString caption = c == 0 && t.checkFirst ? QStringLiteral("Habilitar") : QStringLiteral("Coluna de número %1").arg(c);
            columns.push_back({c, caption, Qt::AlignRight, QIcon(), 40});
            expected << caption.split(u' ');
            for (int r = 0; r < model.rowCount(); ++r) {
                auto* item = new QStandardItem;
                if (c == 0 && t.checkFirst) {
                    item->setCheckable(true);
                    item->setCheckState(r % 2 ? Qt::Checked : Qt::Unchecked);
                } else {
                    item->setText(t.value(r, c));
                    item->setTextAlignment(c % 2 ? Qt::AlignLeft : Qt::AlignRight);
                    expected << item->text().split(u' ');
                }
                model.setItem(r, c, item);
            }
        }
        TablePrint table;
        table.setColumns(columns);
        table.setRows({{&model, false}});
        QFont font = QApplication::font();
        font.setPointSizeF(9);
        table.setFont(font);
        table.setRepeatKeyColumn(true);
        RecordedPage page;
        const QRectF area(236, 236, 2480 - 2 * 236, 3508 - 2 * 236); // 20 mm margins
        const int pages = table.layout(&page, area);
        ASSERT_GE(pages, 1);
        if (t.smaller) {
            EXPECT_LT(table.printedFont().pointSizeF(), 9);
            EXPECT_GE(table.printedFont().pointSizeF(), 9 * 0.7);
        } else {
            EXPECT_DOUBLE_EQ(table.printedFont().pointSizeF(), 9);
        }
        const QFontMetricsF fm(table.printedFont(), &page);
        QStringList printed;
        int across = 0;
        for (int p = 1; p <= pages; ++p) {
            if (table.pageRows(p).first == 0)
                ++across;
            const std::size_t before = page.engine.texts.size();
            QPainter painter(&page);
            table.printPage(painter, p);
            painter.end();
            std::vector<Drawn> drawn;
            for (std::size_t i = before; i < page.engine.texts.size(); ++i) {
                const auto& d = page.engine.texts[i];
                drawn.push_back({d.text, QRectF(d.at.x(), d.at.y() - fm.ascent(), d.width, fm.height())});
                printed << d.text.split(u' ', Qt::SkipEmptyParts);
            }
            for (std::size_t i = 0; i < drawn.size(); ++i) {
                EXPECT_GE(drawn[i].box.left(), area.left() - 0.5) << drawn[i].text.toStdString();
                EXPECT_LE(drawn[i].box.right(), area.right() + 0.5) << drawn[i].text.toStdString();
                for (std::size_t j = i + 1; j < drawn.size(); ++j)
                    EXPECT_FALSE(drawn[i].box.adjusted(0, 1, 0, -1).intersects(drawn[j].box.adjusted(0, 1, 0, -1)))
                        << drawn[i].text.toStdString() << " / " << drawn[j].text.toStdString();
            }
            // Each page across starts with the rows' key: the first column that shows a text.
            const std::vector<int> shown = table.pageColumns(p);
            ASSERT_FALSE(shown.empty());
            if (t.pagesAcross > 1 && table.pageRows(p).first == 0 && p > 1) {
                EXPECT_EQ(shown.front(), t.checkFirst ? 1 : 0);
            }
        }
        if (t.pagesAcross > 1)
            EXPECT_GT(across, 1);
        else
            EXPECT_EQ(across, 1);
        // Every word whole, as often as the table holds it; a word wider than its column prints
        // as its pieces, one after the other.
        std::map<QString, int> need, have;
        for (const QString& word : expected)
            ++need[word];
        for (const QString& word : printed)
            ++have[word];
        for (const auto& [word, count] : need) {
            if (word.size() > 100)
                EXPECT_TRUE(printed.join(QString()).contains(word));
            else
                EXPECT_GE(have[word], count) << word.toStdString();
        }
    }
}

// Laid out for a job that was stopped, a long table is given up (no page); for one that goes on,
// it is the table laid out outside any job.
TEST(KitTablePrint, AStoppedJobGivesALongLayoutUp)
{
    QStandardItemModel model(5000, 2);
    for (int r = 0; r < model.rowCount(); ++r)
        for (int c = 0; c < 2; ++c)
            model.setItem(r, c, new QStandardItem(shortValue(r, c)));
    TablePrint table;
    table.setColumns({{0, QStringLiteral("Código")}, {1, QStringLiteral("Valor")}});
    table.setRows({{&model, false}});
    RecordedPage page;
    const QRectF area(236, 236, 2480 - 2 * 236, 3508 - 2 * 236);
    const int whole = table.layout(&page, area);
    ASSERT_GT(whole, 1);
    int asked = 0;
    {
        const thr::StopScope going([&] {
            ++asked;
            return false;
        });
        EXPECT_EQ(table.layout(&page, area), whole);
    }
    EXPECT_GT(asked, 0);
    {
        const thr::StopScope stopped([] { return true; });
        EXPECT_EQ(table.layout(&page, area), 0);
        EXPECT_EQ(table.pageCount(), 0);
    }
    EXPECT_EQ(table.layout(&page, area), whole);
}
