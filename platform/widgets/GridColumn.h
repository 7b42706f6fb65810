#pragma once
// What the record grid and the cell grid share: how a column is described, cell ranges, the
// alignment codes owners keep per column, and the small text helpers of copy and paste.

#include <QColor>
#include <QIcon>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class QFontMetrics;
class QPalette;
class QStyleOptionViewItem;

namespace kit {

// Alignment codes as owners store them per column: 0 left, 1 centred, 2 right.
enum GridAlign : int { GridAlignLeft = 0, GridAlignCenter = 1, GridAlignRight = 2 };

// The Qt alignment of a code, vertically centred; an unknown code aligns left.
Qt::Alignment gridAlignment(int align);

// What a cell of a column holds.
enum class GridCellKind {
    Text,    // a text
    Real,    // a double, shown with the column's decimals
    Integer, // a whole number
    Check,   // a tick box
    Combo,   // a position in the column's list of choices (-1 none)
};

struct GridColumn {
    QString heading;
    QIcon icon;            // drawn in the heading, before its text
    int width = 80;        // pixels
    GridCellKind kind = GridCellKind::Text;
    int align = GridAlignLeft;
    int headingAlign = GridAlignCenter;
    int decimals = 2;      // Real columns
    QStringList options;   // Combo columns
    int textLimit = 0;     // most characters a text cell takes from the user; 0 for no limit
    bool readOnly = false;
    QColor background;     // invalid: the grid's own
    bool headingLook = false; // drawn in the headings' colours (a row-number column, say)
};

// One cell of a grid; -1 for none.
struct CellId {
    int row = -1;
    int column = -1;

    CellId() = default;
    CellId(int r, int c) : row(r), column(c) {}
    bool isValid() const { return row >= 0 && column >= 0; }
    bool operator==(const CellId&) const = default;
};

// A block of cells, both corners included; -1 everywhere for none.
struct CellRange {
    int top = -1;
    int left = -1;
    int bottom = -1;
    int right = -1;

    CellRange() = default;
    CellRange(int t, int l, int b, int r) : top(t), left(l), bottom(b), right(r) {}
    bool isValid() const { return top >= 0 && left >= 0 && bottom >= top && right >= left; }
    bool contains(int row, int column) const
    {
        return isValid() && row >= top && row <= bottom && column >= left && column <= right;
    }
    bool operator==(const CellRange&) const = default;
};

// Tab-separated text as the clipboard carries it: rows end with "\n", fields are split by "\t".
QString joinTabSeparated(const std::vector<QStringList>& rows);
// Puts a grid's selection text on the clipboard (nothing when empty).
void copyToClipboard(const QString& text);
// Splits clipboard text into rows of fields. A line ending after the last row adds no row,
// a tab at the end of a line adds no field, and "\r" of Windows line ends is dropped. A cell a
// spreadsheet quoted ("a\nb", with "" for a quote) is one field, tabs and line breaks and all.
std::vector<QStringList> splitTabSeparated(const QString& text);

// A number as copied to the clipboard: every digit it needs to read back the same value, with
// the display's decimal comma and no grouping ("1234,5", "-0,001", "300000"); in exponent form
// only for a magnitude whose plain form would be very long ("1e+300").
QString numberForClipboard(double value);
// A number the user typed or pasted: the display notation with or without grouping
// ("1.234,5", "1234,5"), else the C notation ("1234.5"); nothing when it is no number.
std::optional<double> readGridNumber(const QString& text);
// A tick typed or pasted: 1/0, sim/não, s/n, true/false, verdadeiro/falso, x; nothing otherwise.
std::optional<bool> readGridCheck(const QString& text);

// The text colour of a cell whose background an owner chose: the palette's text colour when it
// reads on that background, else the palette's base colour (dark looks on a light cell).
QColor gridTextColor(const QPalette& palette, const QColor& background);

// What of a cell's text can show in `room` when the text is elided at its right and not wrapped:
// the text itself when short; otherwise each line cut where it is already wider than the room, and
// the lines past the room's height left out, so that it is drawn as the whole text would be.
QString cellTextShown(const QString& text, const QFontMetrics& metrics, const QSize& room);
// Before a cell is painted: the style lays the whole text out at every painting, and a cell of
// thousands of characters took milliseconds, a screen of them seconds. Where the text is elided at
// its right and not wrapped, only what can show is left in the option.
void keepTextThatShows(QStyleOptionViewItem* option);

} // namespace kit
