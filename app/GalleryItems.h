#pragma once
// The items of the ribbon's galleries: theme colour sets and font pairs, font and highlight
// colours, font faces and the insert-table grid, each drawing itself; the functions that fill
// the collections; and the undo gallery. The rich-text view reads the items' ids (colours), the
// captions (face names, sizes) and the table label's row and column counts.

#include "framework/Colors.h"
#include "widgets/Gallery.h"
#include "widgets/GalleryControl.h"

#include <QStringList>

// A theme's colour set, 0 to 7 ("Office", "Grayscale", "Apex" ...).
class CGalleryItemThemeColors : public kit::GalleryItem {
public:
    CGalleryItemThemeColors(int set, const QString& name);
    void draw(QPainter* painter, kit::ControlGallery* gallery, const QRect& rect,
              const kit::GalleryItemState& state) override;
};

// A theme's heading and body fonts, 0 to 7 ("Office", "Apex" ... "Equity").
class CGalleryItemThemeFonts : public kit::GalleryItem {
public:
    CGalleryItemThemeFonts(int pair, const QString& name);
    void draw(QPainter* painter, kit::ControlGallery* gallery, const QRect& rect,
              const kit::GalleryItemState& state) override;
};

// A cell of the insert-table grid (id 0 to 79), lit from the first cell to the hot one.
class CGalleryItemTable : public kit::GalleryItem {
public:
    explicit CGalleryItemTable(int cell);
    void draw(QPainter* painter, kit::ControlGallery* gallery, const QRect& rect,
              const kit::GalleryItemState& state) override;
    // The hot cell at the last draw (1-based; 0 when none).
    int m_nColumn = 0;
    int m_nRow = 0;
};

// The label over the table grid: "Tabela <rows>x<columns>" of the hot cell, else "Inserir
// Tabela". The counts stay from the last draw.
class CGalleryItemTableLabel : public kit::GalleryItem {
public:
    CGalleryItemTableLabel();
    void draw(QPainter* painter, kit::ControlGallery* gallery, const QRect& rect,
              const kit::GalleryItemState& state) override;
    int m_nColumns = 0;
    int m_nRows = 0;
};

// A colour swatch; its id is the colour (0x00BBGGRR). The edges say where a swatch of the
// theme block stands apart from its neighbours above or below.
class CGalleryItemFontColor : public kit::GalleryItem {
public:
    CGalleryItemFontColor(fw::ColorRef color, const QString& caption, bool topEdge = true, bool bottomEdge = true);
    void draw(QPainter* painter, kit::ControlGallery* gallery, const QRect& rect,
              const kit::GalleryItemState& state) override;
    fw::ColorRef color() const { return fw::ColorRef(id()); }
    bool m_bTopEdge;
    bool m_bBottomEdge;
};

// A font face drawn in itself; the caption is the face name, the data its QFont.
class CGalleryItemFontFace : public kit::GalleryItem {
public:
    explicit CGalleryItemFontFace(const QString& family);
    void draw(QPainter* painter, kit::ControlGallery* gallery, const QRect& rect,
              const kit::GalleryItemState& state) override;
};

// A gallery of undo steps whose hot item names, in the label of the same id beside it on its
// bar, how many actions would be undone.
class CControlGalleryUndo : public kit::ControlGallery {
    Q_OBJECT
public:
    explicit CControlGalleryUndo(QWidget* parent = nullptr);
    // A new undo gallery showing what this one shows.
    CControlGalleryUndo* Clone(QWidget* parent = nullptr) const;

protected:
    void onSelectedItemChanged() override;
};

// The theme colour sets and font pairs.
inline constexpr int kThemeColorSets = 8;
inline constexpr int kThemeColorColumns = 10;
inline constexpr int kTintRows = 6;
QString ThemeColorSetName(int set);
fw::ColorRef ThemeColor(int set, int column);
QString ThemeFontPairName(int pair);
QString ThemeHeadingFont(int pair);
QString ThemeBodyFont(int pair);
int TintPercent(int row, int column);

// Fillers of the collections.
void AddThemeColorItems(kit::GalleryItems* items, int set);
void AddStandardColorItems(kit::GalleryItems* items);
void AddHighlightColorItems(kit::GalleryItems* items);
void AddFontFaceItems(kit::GalleryItems* items);
void AddFontFaceItems(kit::GalleryItems* items, const QStringList& families);
// The font-colour collection: "Theme Colors" of the set, then "Standard Colors".
void FillFontColorItems(kit::GalleryItems* items, int set);

// Lightness moved towards white (positive percentage) or black (negative); 0 keeps the colour.
fw::ColorRef TintColor(fw::ColorRef color, int percent);
fw::ColorRef LightenColor(fw::ColorRef color, int percent);
fw::ColorRef DarkenColor(fw::ColorRef color, int percent);
// "White, Background 1, Darker 5%": the colour's name (when it has one), the role, the tint.
QString FormatColorCaption(const QString& colorName, const QString& role, int percent);
