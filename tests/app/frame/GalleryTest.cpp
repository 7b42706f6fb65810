// The ribbon's galleries: tints and captions of the theme colours, the colour set chosen in the
// theme gallery, the insert-table grid, the font faces and the undo gallery.

#include "GalleryItems.h"
#include "MainFrame.h"
#include "RibbonLayout.h"

#include "support/AppFixture.h"

#include "widgets/CommandBarControls.h"
#include "widgets/CommandBars.h"

#include <QAction>
#include <QColor>
#include <QImage>
#include <QPainter>

namespace {

using ShellGalleries = quoraltest::AppTest;

float lightness(fw::ColorRef c)
{
    return float(fw::fromColorRef(c).lightnessF());
}

QStringList captions(const kit::GalleryItems* items, int from, int count)
{
    QStringList list;
    for (int i = from; i < from + count && i < items->count(); ++i)
        list << items->item(i)->caption();
    return list;
}

// Draws the gallery (every item) as it would show.
void draw(kit::ControlGallery* gallery)
{
    QImage image(gallery->size(), QImage::Format_ARGB32);
    gallery->render(&image);
}

} // namespace

TEST_F(ShellGalleries, TintsAndCaptions)
{
    const fw::ColorRef black = 0x000000, white = 0xFFFFFF, blue = fw::RGBRef(0x4F, 0x81, 0xBD);
    EXPECT_EQ(TintColor(blue, 0), blue);
    EXPECT_NEAR(lightness(TintColor(black, 80)), 0.8f, 1.0f / 255);
    EXPECT_NEAR(lightness(TintColor(white, -50)), 0.5f, 1.0f / 255);
    // Hue and saturation stay.
    QColor lighter = fw::fromColorRef(TintColor(blue, 40));
    EXPECT_NEAR(lighter.hslHueF(), fw::fromColorRef(blue).hslHueF(), 0.01);
    EXPECT_GT(lighter.lightnessF(), fw::fromColorRef(blue).lightnessF());

    struct Case {
        const char* name;
        const char* role;
        int percent;
        const char* caption;
    };
    for (const Case& c : {Case{"White", "Background 1", -5, "White, Background 1, Darker 5%"},
                          Case{"", "Accent 1", 0, "Accent 1"}, Case{"", "Text 2", 80, "Text 2, Lighter 80%"},
                          Case{"Orange", "Accent 6", -50, "Orange, Accent 6, Darker 50%"}})
        EXPECT_EQ(FormatColorCaption(QString::fromLatin1(c.name), QString::fromLatin1(c.role), c.percent),
                  QString::fromLatin1(c.caption));

    // The theme block: sixty swatches, rows 0 and 5 standing apart at top and bottom.
    kit::GalleryItems items;
    AddThemeColorItems(&items, 0);
    ASSERT_EQ(items.count(), 60);
    EXPECT_EQ(items.item(10)->caption(), QStringLiteral("White, Background 1, Darker 5%"));
    EXPECT_EQ(items.item(0)->id(), int(white));
    const int heights[kTintRows] = {17, 15, 13, 13, 13, 15};
    for (int r = 0; r < kTintRows; ++r)
        EXPECT_EQ(items.sizeOf(items.item(r * 10)), QSize(17, heights[r])) << r;
}

// Choosing "Apex" in the theme-colour gallery refills the font colours with its set, without
// colour names, followed by the standard colours; the choice shows checked.
TEST_F(ShellGalleries, ThemeColorChoiceRefillsTheFontColors)
{
    auto* frame = new CMainFrame;
    ASSERT_EQ(frame->OnCreate(), 0);
    EXPECT_EQ(frame->m_pItemsThemeColors->count(), 9);
    EXPECT_EQ(frame->m_pItemsThemeFonts->count(), 9);
    EXPECT_EQ(frame->m_pItemsFontColor->count(), 72);
    EXPECT_EQ(frame->m_pItemsHighlightColor->count(), 15);
    EXPECT_EQ(frame->m_pItemsHighlightColor->item(0)->caption(), QString());
    EXPECT_EQ(frame->m_pItemsFontSize->count(), 16);
    EXPECT_EQ(frame->m_pItemsTable->count(), 81);

    kit::ControlGallery gallery;
    gallery.setItems(frame->m_pItemsThemeColors);
    gallery.setCommand(ribbon::ID_GALLERY_THEME_COLORS, app->action(ribbon::ID_GALLERY_THEME_COLORS));
    app->updateCommandUI();
    gallery.execute(3); // label, Office, Grayscale, Apex
    EXPECT_EQ(frame->m_nThemeColors, 2);
    const kit::GalleryItems* colors = frame->m_pItemsFontColor;
    ASSERT_EQ(colors->count(), 72);
    EXPECT_TRUE(colors->item(0)->isLabel());
    EXPECT_EQ(colors->item(0)->caption(), QStringLiteral("Theme Colors"));
    EXPECT_EQ(captions(colors, 1, 4),
              (QStringList{QStringLiteral("Background 1"), QStringLiteral("Text 1"), QStringLiteral("Background 2"),
                           QStringLiteral("Text 2")}));
    EXPECT_EQ(colors->item(11)->caption(), QStringLiteral("Background 1, Darker 5%"));
    EXPECT_EQ(colors->item(5)->id(), int(ThemeColor(2, 4)));
    EXPECT_EQ(colors->item(61)->caption(), QStringLiteral("Standard Colors"));
    EXPECT_EQ(colors->item(62)->caption(), QStringLiteral("Dark Red"));
    EXPECT_EQ(colors->item(62)->id(), int(fw::RGBRef(0xC0, 0, 0)));
    app->updateCommandUI();
    EXPECT_EQ(gallery.checkedItem(), 2);

    kit::ControlGallery fonts;
    fonts.setItems(frame->m_pItemsThemeFonts);
    fonts.setCommand(ribbon::ID_GALLERY_THEME_FONTS, app->action(ribbon::ID_GALLERY_THEME_FONTS));
    fonts.execute(8);
    EXPECT_EQ(frame->m_nThemeFonts, 7);
    EXPECT_EQ(fonts.selectedGalleryItem()->caption(), QStringLiteral("Equity"));
    delete frame;
}

// The insert-table grid, ten cells a row: the hot cell 24 (id 23) reads "Tabela 3x4" and lights
// rows 1 to 3, columns 1 to 4; nothing hot reads "Inserir Tabela" and lights nothing.
TEST_F(ShellGalleries, TableGridNamesAndLightsTheHotCell)
{
    kit::GalleryItems items;
    items.setItemSize(QSize(19, 19));
    items.setClipItems(false);
    auto* label = new CGalleryItemTableLabel;
    items.addItem(label);
    for (int cell = 0; cell < 80; ++cell)
        items.addItem(new CGalleryItemTable(cell));
    kit::ControlGallery gallery;
    gallery.setItems(&items);
    gallery.setShowScrollBar(false);
    gallery.resize(190, 175);
    gallery.show();
    ASSERT_EQ(gallery.itemsRect().width(), 190);

    struct Case {
        int hot;
        const char* caption;
        int rows;
        int columns;
    };
    for (const Case& c : {Case{24, "Tabela 3x4", 3, 4}, Case{1, "Tabela 1x1", 1, 1}, Case{80, "Tabela 8x10", 8, 10},
                          Case{-1, "Inserir Tabela", 0, 0}}) {
        SCOPED_TRACE(c.hot);
        gallery.setSelectedItem(c.hot);
        draw(&gallery);
        EXPECT_EQ(label->caption(), QString::fromLatin1(c.caption));
        EXPECT_EQ(label->m_nRows, c.rows);
        EXPECT_EQ(label->m_nColumns, c.columns);
    }

    // Lit cells carry the orange frame, the others none.
    gallery.setSelectedItem(24);
    QImage image(gallery.size(), QImage::Format_ARGB32);
    gallery.render(&image);
    auto framePixel = [&](int index) {
        const QRect r = gallery.itemRect(index);
        return image.pixelColor(r.topLeft());
    };
    const QColor orange = fw::fromColorRef(fw::RGBRef(0xEF, 0x48, 0x10));
    for (int index : {1, 4, 21, 24})
        EXPECT_EQ(framePixel(index), orange) << index;
    for (int index : {5, 31, 34, 80})
        EXPECT_NE(framePixel(index), orange) << index;
    auto* cell = static_cast<CGalleryItemTable*>(items.item(24));
    EXPECT_EQ(cell->m_nRow, 3);
    EXPECT_EQ(cell->m_nColumn, 4);
}

// "Arial" and "Tahoma" stand under "Recently Used Fonts", the later one first; every face is
// also under "All Fonts"; without either the first part stays empty.
TEST_F(ShellGalleries, FontFacesListTheUsualOnesFirst)
{
    kit::GalleryItems items;
    AddFontFaceItems(&items, {QStringLiteral("Tahoma"), QStringLiteral("Courier"), QStringLiteral("Arial")});
    EXPECT_EQ(captions(&items, 0, items.count()),
              (QStringList{QStringLiteral("Recently Used Fonts"), QStringLiteral("Arial"), QStringLiteral("Tahoma"),
                           QStringLiteral("All Fonts"), QStringLiteral("Tahoma"), QStringLiteral("Courier"),
                           QStringLiteral("Arial")}));
    EXPECT_EQ(items.item(5)->data().value<QFont>().family(), QStringLiteral("Courier"));

    kit::GalleryItems none;
    AddFontFaceItems(&none, {QStringLiteral("DejaVu Sans")});
    ASSERT_EQ(none.count(), 3);
    EXPECT_TRUE(none.item(0)->isLabel());
    EXPECT_TRUE(none.item(1)->isLabel());
}

// The undo gallery names the actions the hot item would undo in the label of its id beside it;
// without such a label nothing changes.
TEST_F(ShellGalleries, UndoGalleryNamesTheActionsInItsLabel)
{
    kit::GalleryItems items;
    for (int i = 0; i < 5; ++i)
        items.addItem(i, QStringLiteral("Ação %1").arg(i + 1));
    QWidget bar;
    auto* other = new kit::ControlLabel(&bar);
    other->setCommand(9999, nullptr);
    other->setText(QStringLiteral("outro"));
    auto* gallery = new CControlGalleryUndo(&bar);
    gallery->setCommand(500, nullptr);
    gallery->setItems(&items);
    gallery->setSelectedItem(2);
    EXPECT_EQ(other->text(), QStringLiteral("outro"));

    auto* label = new kit::ControlLabel(&bar);
    label->setCommand(500, nullptr);
    gallery->setSelectedItem(1);
    EXPECT_EQ(label->text(), QStringLiteral("Undo 2 Actions"));
    gallery->setSelectedItem(0);
    EXPECT_EQ(label->text(), QStringLiteral("Undo 1 Actions"));
    gallery->setSelectedItem(-1);
    EXPECT_EQ(label->text(), QStringLiteral("Cancel"));

    CControlGalleryUndo* copy = gallery->Clone(&bar);
    EXPECT_EQ(copy->items(), &items);
    EXPECT_EQ(copy->commandId(), 500);
    copy->setSelectedItem(4);
    EXPECT_EQ(label->text(), QStringLiteral("Undo 5 Actions"));
}
