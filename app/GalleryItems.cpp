/*
 * Holds the data and the drawing of galleries for theme colours, standard and highlight colours,
 * fonts, table sizes and undo steps. Range-checked getters read the constant tables, the Add and
 * Fill functions turn them into items between beginUpdate and endUpdate, and the items paint
 * themselves from their id, caption or colour. The table cells and their label instead work out
 * their state at drawing time from the gallery's selected item, so they depend on its current
 * width. The undo gallery reports its selection through a label on the same bar that has the same
 * command id.
 */
#include "GalleryItems.h"

#include "widgets/CommandBarControls.h"

#include <QFontDatabase>
#include <QPainter>

#include <cstdlib>

namespace {

// Splits a 0xRRGGBB literal for RGBRef, so the tables do not depend on how a ColorRef orders its
// bytes: 0x1F497D gives 31, 73 and 125.
constexpr fw::ColorRef rgb(unsigned hex)
{
    return fw::RGBRef(int((hex >> 16) & 0xFF), int((hex >> 8) & 0xFF), int(hex & 0xFF));
}

QColor colorOf(unsigned hex)
{
    return fw::fromColorRef(rgb(hex));
}

// A colour's position is its role, the same index as in kRoleNames and in the gallery's columns;
// reordering one table alone would mislabel the swatches.
struct ColorSet {
    const char* name;
    unsigned colors[kThemeColorColumns];
};

// Background 1, Text 1, Background 2, Text 2, Accent 1 to 6.
constexpr ColorSet kColorSets[kThemeColorSets] = {
    {"Office", {0xFFFFFF, 0x000000, 0xEEECE1, 0x1F497D, 0x4F81BD, 0xC0504D, 0x9BBB59, 0x8064A2, 0x4BACC6, 0xF79646}},
    {"Grayscale", {0xFFFFFF, 0x000000, 0xF8F8F8, 0x000000, 0xDDDDDD, 0xB2B2B2, 0x969696, 0x808080, 0x5F5F5F, 0x4D4D4D}},
    {"Apex", {0xFFFFFF, 0x000000, 0xC9C2D1, 0x69676D, 0xCEB966, 0x9CB084, 0x6BB1C9, 0x6585CF, 0x7E6BC9, 0xA379BB}},
    {"Aspect", {0xFFFFFF, 0x000000, 0xE3DED1, 0x323232, 0xF07F09, 0x9F2936, 0x1B587C, 0x4E8542, 0x604878, 0xC19859}},
    {"Civic", {0xFFFFFF, 0x000000, 0xC5D1D7, 0x646B86, 0xD16349, 0xCCB400, 0x8CADAE, 0x8C7B70, 0x8FB08C, 0xD19049}},
    {"Concourse", {0xFFFFFF, 0x000000, 0xDEF5FA, 0x464646, 0x25A2BF, 0xDA1F28, 0xEB641B, 0x39639D, 0x474B78, 0x7D3C4A}},
    {"Currency", {0xFFFFFF, 0x000000, 0xD1E1E3, 0x4A606E, 0x79B5B0, 0xB4BC4C, 0xB77851, 0x776A5B, 0xB6AD76, 0x95AEB1}},
    {"Deluxe", {0xFFFFFF, 0x000000, 0xFFF9E5, 0x30356E, 0xCC4757, 0xFF6F61, 0xFF953E, 0xF8BD52, 0x46A6BD, 0x5488BC}},
};

// Only the first set names its colours.
constexpr const char* kColorNames[kThemeColorColumns] = {"White", "Black", "Tan", "Dark Blue", "Blue",
                                                         "Red", "Olive Green", "Purple", "Aqua", "Orange"};

constexpr const char* kRoleNames[kThemeColorColumns] = {"Background 1", "Text 1", "Background 2", "Text 2",
                                                        "Accent 1", "Accent 2", "Accent 3", "Accent 4",
                                                        "Accent 5", "Accent 6"};

// Per row, the tints of Background 1, Text 1, Background 2, Text 2 and the six accents.
constexpr int kTints[kTintRows][5] = {
    {0, 0, 0, 0, 0}, {-5, 50, -10, 80, 80}, {-15, 35, -25, 60, 60},
    {-25, 25, -50, 40, 40}, {-35, 15, -75, -25, -25}, {-50, 5, -90, -50, -50},
};

struct FontPair {
    const char* name;
    const char* heading;
    const char* body;
};

// Numbered apart from kColorSets, though both have kThemeColorSets rows: index 1 is "Grayscale"
// there and "Apex" here, so a colour set's number does not find the fonts of the same name.
constexpr FontPair kFontPairs[kThemeColorSets] = {
    {"Office", "Cambria", "Calibri"},
    {"Apex", "Arial", "Times New Roman"},
    {"Aspect", "Verdana", "Verdana"},
    {"Civic", "Georgia", "Georgia"},
    {"Concourse", "Eras Medium ITC", "Eras Medium ITC"},
    {"Currency", "Constantia", "Constantia"},
    {"Deluxe", "Corbel", "Corbel"},
    {"Equity", "Franklin Gothic Book", "Perpetua"},
};

struct NamedColor {
    unsigned rgb;
    const char* name;
};

constexpr NamedColor kStandardColors[] = {
    {0xC00000, "Dark Red"}, {0xFF0000, "Red"},        {0xFFC000, "Orange"}, {0xFFFF00, "Yellow"},
    {0x92D050, "Light Green"}, {0x00B050, "Green"},   {0x00B0F0, "Light Blue"}, {0x0070C0, "Blue"},
    {0x002060, "Dark Blue"}, {0x7030A0, "Purple"},
};

// The highlight colours show their name as a tip only.
constexpr NamedColor kHighlightColors[] = {
    {0xFFFF00, "Amarelo"},       {0x00FF00, "Verde Brilhante"}, {0x00FFFF, "Turquesa"},
    {0xFF00FF, "Rosa"},          {0x0000FF, "Azul"},            {0xFF0000, "Vermelho"},
    {0x000080, "Azul Escuro"},   {0x008080, "Azul-Petróleo"},   {0x008000, "Verde"},
    {0x800080, "Violeta"},       {0x800000, "Vermelho Escuro"}, {0x808000, "Amarelo Escuro"},
    {0x808080, "Cinza 50%"},     {0xC0C0C0, "Cinza 25%"},       {0x000000, "Preto"},
};

constexpr int kFontColorEdge = 17;
// Height of the painted colour alone; AddThemeColorItems adds the margins of the outer rows to it.
constexpr int kSwatchHeight = 13;

// A one-pixel pen makes drawRect reach one pixel past the width and height, so the rectangle is
// shrunk to keep the border inside r.
void frameRect(QPainter* p, const QRect& r, const QColor& c)
{
    p->setPen(c);
    p->setBrush(Qt::NoBrush);
    p->drawRect(r.adjusted(0, 0, -1, -1));
}

// The hot cell of a table gallery as 1-based column and row (0, 0 for none).
void hotCell(const kit::ControlGallery* gallery, int* column, int* row)
{
    *column = 0;
    *row = 0;
    const int hot = gallery->selectedItem();
    const int width = gallery->items() ? gallery->items()->itemSize().width() : 0;
    // Index 0 is not a cell, so it counts as no hot cell, like a negative selection. The width
    // test also keeps the division below from dividing by zero.
    if (hot <= 0 || width <= 0)
        return;
    // Cells per line, at least 1 even if the gallery is narrower than a cell. With 100 pixels and
    // cells of 20, n is 5 and item 7 falls in column 2, row 2.
    const int n = qMax(1, gallery->itemsRect().width() / width);
    *column = (hot - 1) % n + 1;
    *row = (hot - 1) / n + 1;
}

} // namespace

// --- Tables ---------------------------------------------------------------------------------

QString ThemeColorSetName(int set)
{
    return set >= 0 && set < kThemeColorSets ? QString::fromLatin1(kColorSets[set].name) : QString();
}

// An index out of range gives 0, which is also black, so the result alone does not tell a bad
// index from a real entry such as Text 1.
fw::ColorRef ThemeColor(int set, int column)
{
    if (set < 0 || set >= kThemeColorSets || column < 0 || column >= kThemeColorColumns)
        return 0;
    return rgb(kColorSets[set].colors[column]);
}

QString ThemeFontPairName(int pair)
{
    return pair >= 0 && pair < kThemeColorSets ? QString::fromLatin1(kFontPairs[pair].name) : QString();
}

QString ThemeHeadingFont(int pair)
{
    return pair >= 0 && pair < kThemeColorSets ? QString::fromLatin1(kFontPairs[pair].heading) : QString();
}

QString ThemeBodyFont(int pair)
{
    return pair >= 0 && pair < kThemeColorSets ? QString::fromLatin1(kFontPairs[pair].body) : QString();
}

int TintPercent(int row, int column)
{
    if (row < 0 || row >= kTintRows || column < 0 || column >= kThemeColorColumns)
        return 0;
    // The accents share the last column of kTints: column 7 in row 1 reads kTints[1][4], which is
    // 80.
    return kTints[row][qMin(column, 4)];
}

// --- Tints and captions ---------------------------------------------------------------------

fw::ColorRef LightenColor(fw::ColorRef color, int percent)
{
    // Moves the lightness part of the way to white and keeps hue and saturation: 0.4 with 80
    // percent becomes 0.4 + 0.6 * 0.8 = 0.88, and 100 percent gives white.
    float h, s, l;
    // A grey has no hue and comes back with -1, which fromHslF accepts, so greys pass through as
    // greys.
    fw::fromColorRef(color).getHslF(&h, &s, &l);
    l = l + (1.0f - l) * float(percent) / 100.0f;
    return fw::toColorRef(QColor::fromHslF(h, s, qBound(0.0f, l, 1.0f)));
}

// Expects a negative percentage: lightness 0.6 with -25 becomes 0.6 * 0.75 = 0.45. Below -100 the
// product would be negative, which the clamp turns into black.
fw::ColorRef DarkenColor(fw::ColorRef color, int percent)
{
    float h, s, l;
    fw::fromColorRef(color).getHslF(&h, &s, &l);
    l = l * (1.0f + float(percent) / 100.0f);
    return fw::toColorRef(QColor::fromHslF(h, s, qBound(0.0f, l, 1.0f)));
}

fw::ColorRef TintColor(fw::ColorRef color, int percent)
{
    // An untinted colour skips the trip through HSL, where rounding could shift it slightly; just
    // the bits above the 24 of the colour are dropped.
    if (percent == 0)
        return color & 0xFFFFFF;
    return percent > 0 ? LightenColor(color, percent) : DarkenColor(color, percent);
}

// Gives "Blue, Accent 1, Lighter 80%" for a named colour at 80, and "Text 2, Darker 25%" for an
// unnamed one at -25. A zero percentage adds no third part.
QString FormatColorCaption(const QString& colorName, const QString& role, int percent)
{
    QString caption;
    if (!colorName.isEmpty())
        caption = colorName + QStringLiteral(", ");
    caption += role;
    if (percent != 0)
        caption += QStringLiteral(", %1 %2%").arg(percent > 0 ? QStringLiteral("Lighter") : QStringLiteral("Darker"))
                       .arg(std::abs(percent));
    return caption;
}

// --- Fillers --------------------------------------------------------------------------------

void AddThemeColorItems(kit::GalleryItems* items, int set)
{
    if (!items || set < 0 || set >= kThemeColorSets)
        return;
    items->beginUpdate();
    // Items are added row by row, so roles line up in columns when the gallery places
    // kThemeColorColumns swatches on a line.
    for (int r = 0; r < kTintRows; ++r) {
        for (int c = 0; c < kThemeColorColumns; ++c) {
            const int tint = TintPercent(r, c);
            const fw::ColorRef color = TintColor(ThemeColor(set, c), tint);
            const QString name = set == 0 ? QString::fromLatin1(kColorNames[c]) : QString();
            // The untinted row stands alone with a margin on both sides; the tinted rows below
            // form one strip, with a margin above its first row and below its last.
            const bool top = r < 2;
            const bool bottom = r == 0 || r == kTintRows - 1;
            auto* item = new CGalleryItemFontColor(color, FormatColorCaption(name, QString::fromLatin1(kRoleNames[c]), tint),
                                                   top, bottom);
            // Row 0 is 13 + 2 + 2 = 17 high, row 1 and the last row 15, the rows between 13. The
            // item's draw leaves the same margins unpainted, so a change here must be matched
            // there.
            item->setSize(QSize(kFontColorEdge, kSwatchHeight + (top ? 2 : 0) + (bottom ? 2 : 0)));
            items->addItem(item);
        }
    }
    items->endUpdate();
}

void AddStandardColorItems(kit::GalleryItems* items)
{
    if (!items)
        return;
    items->beginUpdate();
    for (const NamedColor& c : kStandardColors)
        items->addItem(new CGalleryItemFontColor(rgb(c.rgb), QString::fromLatin1(c.name)));
    items->endUpdate();
}

void AddHighlightColorItems(kit::GalleryItems* items)
{
    if (!items)
        return;
    items->beginUpdate();
    for (const NamedColor& c : kHighlightColors) {
        auto* item = new CGalleryItemFontColor(rgb(c.rgb), QString());
        // Read as UTF-8, unlike the other name tables: the accent in "Azul-Petróleo" takes two
        // bytes, which Latin-1 would show as two characters.
        item->setToolTip(QString::fromUtf8(c.name));
        items->addItem(item);
    }
    items->endUpdate();
}

void AddFontFaceItems(kit::GalleryItems* items)
{
    AddFontFaceItems(items, QFontDatabase::families());
}

void AddFontFaceItems(kit::GalleryItems* items, const QStringList& families)
{
    if (!items)
        return;
    items->beginUpdate();
    items->addLabel(QStringLiteral("Recently Used Fonts"));
    items->addLabel(QStringLiteral("All Fonts"));
    // Index 1 starts as the "All Fonts" label. Inserting there pushes that label down, so the
    // usual faces land between the two labels, the last one met first: Arial then Tahoma in the
    // list shows Tahoma on top.
    for (const QString& family : families) {
        // The usual faces stand first, under "Recently Used Fonts".
        if (family == QLatin1String("Arial") || family == QLatin1String("Tahoma"))
            items->insertItem(1, new CGalleryItemFontFace(family));
        // Reached by the usual faces too, so they appear under both labels.
        items->addItem(new CGalleryItemFontFace(family));
    }
    items->endUpdate();
}

void FillFontColorItems(kit::GalleryItems* items, int set)
{
    if (!items)
        return;
    // The Add functions begin and end updates of their own inside this pair, so the calls nest.
    items->beginUpdate();
    // Makes a second call replace the swatches instead of appending to them. A set out of range
    // then leaves the "Theme Colors" label with no swatches under it.
    items->removeAll();
    items->addLabel(QStringLiteral("Theme Colors"));
    AddThemeColorItems(items, set);
    items->addLabel(QStringLiteral("Standard Colors"));
    AddStandardColorItems(items);
    items->endUpdate();
}

// --- Items ----------------------------------------------------------------------------------

CGalleryItemThemeColors::CGalleryItemThemeColors(int set, const QString& name) : kit::GalleryItem(set, name, name) {}

void CGalleryItemThemeColors::draw(QPainter* p, kit::ControlGallery* gallery, const QRect& rect,
                                   const kit::GalleryItemState& state)
{
    // The row's panel is drawn as if unchecked; the checked look goes on a smaller panel behind
    // the squares, so it does not cover the name.
    kit::GalleryItemState hot = state;
    hot.checked = false;
    const QColor text = gallery->drawItemPanel(p, rect, hot);
    const QRect area(rect.left() + 2, rect.top() + 2, 109, rect.height() - 4);
    if (state.checked && state.enabled) {
        kit::GalleryItemState checked;
        checked.checked = true;
        gallery->drawItemPanel(p, area, checked);
    }
    // Text 2, Background 2 and the six accents.
    const int side = rect.height() - 8;
    // The squares grow with the row while the frame stays 109 wide: at height 20 the side is 12
    // and eight squares with gaps of 1 take 103 pixels. A taller row needs a wider frame.
    int x = area.left() + 2;
    for (int c : {3, 2, 4, 5, 6, 7, 8, 9}) {
        const QRect square(x, area.top() + 2, side, side);
        // The item's id is the set number given to the constructor.
        p->fillRect(square, fw::fromColorRef(ThemeColor(id(), c)));
        frameRect(p, square, colorOf(0x868686));
        x += side + 1;
    }
    // frameRect has changed the pen, so the text colour returned by the panel is set again.
    p->setPen(text);
    p->setFont(gallery->font());
    const QRect label(rect.left() + 120, rect.top(), rect.width() - 120, rect.height());
    p->drawText(label, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                gallery->fontMetrics().elidedText(caption(), Qt::ElideRight, label.width()));
}

CGalleryItemThemeFonts::CGalleryItemThemeFonts(int pair, const QString& name) : kit::GalleryItem(pair, name, name) {}

void CGalleryItemThemeFonts::draw(QPainter* p, kit::ControlGallery* gallery, const QRect& rect,
                                  const kit::GalleryItemState& state)
{
    gallery->drawItemPanel(p, rect, state);
    const QRect box(rect.left() + 6, rect.top() + 6, 44, rect.height() - 12);
    frameRect(p, box, colorOf(0x616C81));
    frameRect(p, box.adjusted(1, 1, -1, -1), colorOf(0xFFFFFF));
    frameRect(p, box.adjusted(2, 2, -2, -2), colorOf(0xC3C8D5));
    p->fillRect(box.adjusted(3, 3, -3, -3), colorOf(0xF3F4F3));

    QFont heading(ThemeHeadingFont(id()));
    heading.setPointSize(13);
    QFont body(ThemeBodyFont(id()));
    body.setPointSize(12);
    p->setPen(Qt::black);
    // The lowest line for both letters. drawText takes a baseline point, so each font's descent is
    // subtracted and the two end level even when their descents differ.
    const int baseline = box.bottom() - 5;
    p->setFont(heading);
    p->drawText(QPoint(box.left() + 5, baseline - QFontMetrics(heading).descent()), QStringLiteral("A"));
    p->setFont(body);
    p->drawText(QPoint(box.left() + 20, baseline - QFontMetrics(body).descent()), QStringLiteral("a"));

    // The two names, each in its own face at the gallery's size.
    const int width = rect.right() - (rect.left() + 70);
    const struct {
        QString family;
        int y;
    } names[] = {{ThemeHeadingFont(id()), 17}, {ThemeBodyFont(id()), 37}};
    for (const auto& name : names) {
        QFont f(name.family);
        f.setPointSizeF(gallery->font().pointSizeF());
        const QFontMetrics fm(f);
        p->setFont(f);
        // name.y is the vertical middle of the line; half the ascent below it is the baseline that
        // roughly centres the letters.
        p->drawText(QPoint(rect.left() + 70, rect.top() + name.y + fm.ascent() / 2),
                    fm.elidedText(name.family, Qt::ElideRight, width));
    }
}

CGalleryItemTable::CGalleryItemTable(int cell) : kit::GalleryItem(cell) {}

void CGalleryItemTable::draw(QPainter* p, kit::ControlGallery* gallery, const QRect& rect, const kit::GalleryItemState&)
{
    hotCell(gallery, &m_nColumn, &m_nRow);
    const int width = gallery->items() ? gallery->items()->itemSize().width() : 0;
    // The same cells-per-line rule as in hotCell; if the two differed, the wrong cells would light
    // up.
    const int n = width > 0 ? qMax(1, gallery->itemsRect().width() / width) : 1;
    const int i = index();
    const int column = i > 0 ? (i - 1) % n + 1 : 0;
    const int row = i > 0 ? (i - 1) / n + 1 : 0;
    // Lights the rectangle from the first cell to the hot one. With the hot cell at column 3, row
    // 2, the cell at column 2, row 1 is lit and the one at column 4, row 1 is not. No hot cell
    // means 0, 0, and nothing lights.
    const bool lit = column >= 1 && row >= 1 && row <= m_nRow && column <= m_nColumn;
    const QRect cell = rect.adjusted(0, 0, -1, -1);
    if (lit) {
        frameRect(p, cell, colorOf(0xEF4810));
        frameRect(p, cell.adjusted(1, 1, -1, -1), colorOf(0xFFE294));
    } else {
        frameRect(p, cell.adjusted(1, 1, -1, -1), Qt::black);
    }
    p->fillRect(cell.adjusted(2, 2, -2, -2), gallery->palette().color(QPalette::Base));
}

CGalleryItemTableLabel::CGalleryItemTableLabel() : kit::GalleryItem(0, QStringLiteral("Inserir Tabela"))
{
    setLabel(true);
}

void CGalleryItemTableLabel::draw(QPainter* p, kit::ControlGallery* gallery, const QRect& rect,
                                  const kit::GalleryItemState& state)
{
    hotCell(gallery, &m_nColumns, &m_nRows);
    // Rows come first: a hot cell at column 3, row 2 reads "Tabela 2x3".
    setCaption(m_nRows > 0 && m_nColumns > 0 ? QStringLiteral("Tabela %1x%2").arg(m_nRows).arg(m_nColumns)
                                             : QStringLiteral("Inserir Tabela"));
    kit::GalleryItem::draw(p, gallery, rect, state);
}

// The colour itself is the id, so an id does not single out a swatch: Text 1 and Text 2 of
// "Grayscale" are both black and share one.
CGalleryItemFontColor::CGalleryItemFontColor(fw::ColorRef color, const QString& caption, bool topEdge, bool bottomEdge)
    : kit::GalleryItem(int(color & 0xFFFFFF), caption, caption), m_bTopEdge(topEdge), m_bBottomEdge(bottomEdge)
{
}

void CGalleryItemFontColor::draw(QPainter* p, kit::ControlGallery*, const QRect& rect, const kit::GalleryItemState& state)
{
    // The sides keep a gap of 2, but top and bottom do so just at a strip's ends, so stacked tints
    // touch and read as one column.
    QRect r = rect.adjusted(2, m_bTopEdge ? 2 : 0, -2, m_bBottomEdge ? -2 : 0);
    p->fillRect(r, fw::fromColorRef(color()));
    // Selection wins over the checked mark for the outer colour. The return skips the grey
    // outline, which would paint over this frame.
    if (state.selected || state.checked) {
        frameRect(p, r, colorOf(state.selected ? 0xF29436 : 0xEF4810));
        frameRect(p, r.adjusted(1, 1, -1, -1), colorOf(0xFFE294));
        return;
    }
    // The sides are drawn for each swatch and the ends just where the strip ends, which outlines
    // the whole column instead of its tints.
    p->setPen(colorOf(0xC5C5C5));
    p->drawLine(r.topLeft(), r.bottomLeft());
    p->drawLine(r.topRight(), r.bottomRight());
    if (m_bTopEdge)
        p->drawLine(r.topLeft(), r.topRight());
    if (m_bBottomEdge)
        p->drawLine(r.bottomLeft(), r.bottomRight());
}

CGalleryItemFontFace::CGalleryItemFontFace(const QString& family) : kit::GalleryItem(0, family)
{
    // The font goes along as the item's data; the id is 0 for each face and cannot tell them
    // apart.
    setData(QFont(family));
}

void CGalleryItemFontFace::draw(QPainter* p, kit::ControlGallery* gallery, const QRect& rect,
                                const kit::GalleryItemState& state)
{
    const QColor text = gallery->drawItemPanel(p, rect, state);
    // The caption is the family name, so the name is shown in the face it stands for.
    QFont face(caption());
    face.setPointSize(15);
    p->setFont(face);
    p->setPen(text);
    const QRect r = rect.adjusted(4, 0, -2, 0);
    p->drawText(r, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                QFontMetrics(face).elidedText(caption(), Qt::ElideRight, r.width()));
}

// --- Undo gallery ---------------------------------------------------------------------------

CControlGalleryUndo::CControlGalleryUndo(QWidget* parent) : kit::ControlGallery(parent) {}

CControlGalleryUndo* CControlGalleryUndo::Clone(QWidget* parent) const
{
    auto* copy = new CControlGalleryUndo(parent);
    // The copy needs the same command id: onSelectedItemChanged finds its label by it.
    copy->setCommand(commandId(), commandAction());
    copy->setItems(items());
    copy->setShowLabels(showLabels());
    copy->setPreferredSize(sizeHint());
    return copy;
}

// Looks among the bar's direct children for the label with this gallery's command id, updates the
// first one found and stops. Without a parent or such a label, nothing happens.
void CControlGalleryUndo::onSelectedItemChanged()
{
    QWidget* bar = parentWidget();
    if (!bar)
        return;
    for (QObject* child : bar->children()) {
        auto* label = qobject_cast<kit::ControlLabel*>(child);
        if (!label || label->commandId() != commandId())
            continue;
        // The selection counts from 0 and is negative for none: item 2 gives "Undo 3 Actions" and
        // -1 gives "Cancel".
        const int count = selectedItem() + 1;
        label->setText(count <= 0 ? QStringLiteral("Cancel") : QStringLiteral("Undo %1 Actions").arg(count));
        bar->update();
        return;
    }
}
