// The icon table: every command the ribbon, its image strips and the tool bars show has a
// picture at 16 and 32 pixels, built into the program.
#include "widgets/Icons.h"

#include "support/Screenshot.h"

#include <QImage>
#include <QListWidget>
#include <QPixmap>
#include <QSet>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The ribbon: tabs, groups' controls, popups, quick-access bar, system menu, options menu,
// mini toolbar, context menu, and the commands of every image strip.
const int kRibbonIds[] = {
    // image strips
    57600, 57601, 57602, 57603, 57604, 57637, 57636, 57606, 57607, 57609, 387, 389, 57648, 57649, 392, 34206, 34205,
    34209, 34200, 34090, 34063, 34060, 34062, 34046, 34041, 34040, 34042, 34043, 233, 34097, 34096, 34093, 34095,
    34109, 34113, 32565, 34116, 34215, 34133, 6374, 34099, 34061, 32567, 32514, 32643, 330, 333, 421, 423, 414, 417,
    427, 32641, 34092, 32623, 32644, 32592, 32547, 32642, 416, 57635, 57634, 57643, 57644, 57664, 57665, 32940,
    34207, 34208, 34216, 34211, 34213, 34210, 34212, 34214, 34204, 57605, 34115, 57612, 32519, 383, 57641, 6017,
    34030, 34094, 2042, 2044, 6377, 34000, 34001, 34005, 34002, 34003, 34004, 2048, 6370, 6381, 34006, 2049, 2050,
    6378, 6379, 34015, 34023, 34017, 34014, 34018, 6380, 691,
    // controls and popups of the tabs that no strip holds
    57639, 6368, 6373, 6369, 6372, 500, 32844, 9948, 6024, 9949, 53694, 6376, 6366, 6367, 59393, 32605, 35000, 441,
    34098,
    // system menu, options menu, tab row, context menu
    32799, 32881, 6382, 6383, 6384, 6385, 6386, 6387, 6388, 6389, 6390, 32900, 32901, 32902, 32903, 32905, 32926,
    32594, 32595, 35001, 293, 32838, 34034, 32775,
};

// Tool bars, task panel, table tree, panes and dialog buttons the windows name.
const int kToolBarIds[] = {
    9501, 9502, 32568,                                                                // record grid
    334,                                                                              // model grid
    2074, 32549, 32550, 329,                                                          // filter grid
    32500, 32501, 32502, 32503, 32504, 32505, 32506, 32507, 32508, 32509, 32510, 32511, 32512, // record forms
    32573, 32572, 32574, 32575, 32616, 32618, 32617,                                  // record-list dialogs
    34080, 34024, 34021, 34026, 34022, 34027, 34025, 34028, 34029, 6292, 6291,        // model windows
    138, 139, 140, 141, 142, 143, 149, 151, 146, 147, 150, 190, 188, 238,             // tables
    144, 145, 148, 191, 189,                                                          // task-panel items
    100, 294, 6022, 6023, 34103, 6092, 6393,                                          // windows and panes
    6007, 6008, 6099, 310, 6102, 227, 229,                                            // dialog buttons
};

// A picture of the size asked for that shows something.
void expectPicture(const QIcon& icon, int size, const std::string& what)
{
    const QPixmap pixmap = icon.pixmap(QSize(size, size));
    ASSERT_FALSE(pixmap.isNull()) << what << " at " << size;
    EXPECT_EQ(pixmap.size(), QSize(size, size)) << what;
    const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    int opaque = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            opaque += qAlpha(image.pixel(x, y)) > 128;
    EXPECT_GT(opaque, size) << what << " at " << size << " is nearly empty";
}

void expectIcon(int id)
{
    const std::string what = "id " + std::to_string(id);
    EXPECT_FALSE(kit::iconName(id).isEmpty()) << what;
    const QIcon icon = kit::commandIcon(id);
    ASSERT_FALSE(icon.isNull()) << what;
    const QList<QSize> sizes = icon.availableSizes();
    EXPECT_TRUE(sizes.contains(QSize(16, 16)) && sizes.contains(QSize(32, 32))) << what << " lacks a native size";
    expectPicture(icon, 16, what);
    expectPicture(icon, 32, what);
}

} // namespace

TEST(KitIcons, EveryRibbonAndStripCommandHasAPictureAt16And32)
{
    for (int id : kRibbonIds)
        expectIcon(id);
}

TEST(KitIcons, ToolBarsPanesAndTablesHaveAPicture)
{
    for (int id : kToolBarIds)
        expectIcon(id);
}

TEST(KitIcons, EveryRowOfTheTableIsShippedAndNamedOnce)
{
    const QList<int> ids = kit::iconIds();
    ASSERT_FALSE(ids.isEmpty());
    EXPECT_EQ(QSet<int>(ids.begin(), ids.end()).size(), ids.size()) << "an id has two rows";
    for (int id : ids)
        expectIcon(id);

    // A sheet of them all, for a person to judge whether each picture means its command.
    QListWidget sheet;
    sheet.setViewMode(QListView::IconMode);
    sheet.setIconSize(QSize(32, 32));
    sheet.setGridSize(QSize(120, 64));
    sheet.setWordWrap(true);
    QList<int> sorted = ids;
    std::sort(sorted.begin(), sorted.end());
    for (int id : sorted)
        sheet.addItem(new QListWidgetItem(kit::commandIcon(id), QStringLiteral("%1 %2").arg(id).arg(kit::iconName(id))));
    quoraltest::screenshot(&sheet, QStringLiteral("icons-table"), QSize(1500, 64 * (int(sorted.size()) / 12 + 1) + 8));
}

TEST(KitIcons, ImageListsOfVariableKindsAndSheetPages)
{
    // Kinds 1 to 8 are images 0 to 7; images 11 and 14 are the green and blue checks that head
    // the two check columns.
    for (int index : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 14}) {
        const QIcon icon = kit::imageListIcon(6293, index);
        ASSERT_FALSE(icon.isNull()) << index;
        expectPicture(icon, 16, "image " + std::to_string(index));
    }
    EXPECT_NE(kit::imageListIconName(6293, 11), kit::imageListIconName(6293, 14));
    QSet<QString> kinds;
    for (int index = 0; index < 8; ++index)
        kinds.insert(kit::imageListIconName(6293, index));
    EXPECT_EQ(kinds.size(), 8) << "two variable kinds look alike";

    // The four page headers of the model property sheet.
    QSet<QString> pages;
    for (int index = 0; index < 4; ++index) {
        const QIcon icon = kit::imageListIcon(6339, index);
        ASSERT_FALSE(icon.isNull()) << index;
        expectPicture(icon, 32, "page " + std::to_string(index));
        pages.insert(kit::imageListIconName(6339, index));
    }
    EXPECT_EQ(pages.size(), 4);
}

TEST(KitIcons, SharedPictures)
{
    // The adherence analysis shows the frequency chart's picture.
    EXPECT_EQ(kit::iconName(34204), kit::iconName(34090));
    // A task-panel item shows the picture of its icon resource: (item id, resource).
    const int items[][2] = {{138, 138}, {139, 139}, {144, 149}, {145, 151}, {148, 150}, {191, 190}, {189, 188}};
    for (const auto& item : items)
        EXPECT_EQ(kit::iconName(item[0]), kit::iconName(item[1])) << item[0];
}

TEST(KitIcons, UnknownIdsGiveNothing)
{
    for (int id : {0, -1, 1, 99999, 57666}) {
        EXPECT_TRUE(kit::commandIcon(id).isNull()) << id;
        EXPECT_TRUE(kit::iconName(id).isEmpty()) << id;
    }
    EXPECT_TRUE(kit::imageListIcon(6293, 10).isNull());
    EXPECT_TRUE(kit::imageListIcon(6293, -1).isNull());
    EXPECT_TRUE(kit::imageListIcon(57603, 0).isNull());
    EXPECT_TRUE(kit::imageListIconName(6293, 15).isEmpty());
}
