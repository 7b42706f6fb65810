#pragma once
// Markup texts: a small XAML-like language for coloured, aligned texts in labels, list entries
// and tips.
//
//   <Border BorderBrush='Green' BorderThickness='1'><TextBlock TextAlignment='Center'
//       Foreground='Green'>0,9731</TextBlock></Border>
//
// Elements: Border (BorderBrush, BorderThickness, Background, Padding, CornerRadius), TextBlock
// (TextAlignment, TextWrapping, Padding, Background and the text properties), Run (Text and the
// text properties), Bold, Italic, LineBreak, Hyperlink (NavigateUri, Tag) and Grid
// (Grid.ColumnDefinitions / ColumnDefinition Width MinWidth MaxWidth, Grid.RowDefinitions /
// RowDefinition Height MinHeight MaxHeight; Grid.Column, Grid.Row, Grid.ColumnSpan and
// Grid.RowSpan on the children). Every element takes Margin, Width, Height, MinWidth, MinHeight,
// HorizontalAlignment and VerticalAlignment; text properties are Foreground, Background,
// FontFamily, FontSize (pixels), FontWeight, FontStyle and TextDecorations. Sizes are pixels.
//
// Parsing is safe: the text is only read, never executed; nothing is loaded from anywhere. An
// element of another name shows as the text it was written with; a text that is not
// well-formed markup (or holds a document type declaration) shows as plain text, as does a text
// that does not start with "<". So a message always shows, whatever was formatted into it.

#include <QFont>
#include <QPalette>
#include <QRect>
#include <QString>

#include <memory>
#include <vector>

class QPainter;

namespace kit {

namespace markup {
struct Element;
}

class Markup {
public:
    Markup();
    explicit Markup(const QString& source);
    Markup(const Markup& other);
    Markup& operator=(const Markup& other);
    Markup(Markup&&) noexcept;
    Markup& operator=(Markup&&) noexcept;
    ~Markup();

    void setSource(const QString& source);
    const QString& source() const { return m_source; }
    bool isEmpty() const { return !m_root; }
    // The text was read as markup (false: it shows as plain text).
    bool isMarkup() const { return m_markup; }
    // The text a reader sees, without any markup.
    QString toPlainText() const;

    // Text blocks that say nothing about wrapping wrap at the width they get (labels) or keep
    // to one line (list entries, which is the language's own rule).
    void setWrapByDefault(bool wrap) { m_wrapByDefault = wrap; }

    // The size the content wants within the width (no limit when width < 0).
    QSize desiredSize(int width, const QFont& font) const;
    // Lays the content out in the rectangle and draws it; text without a colour of its own takes
    // the palette's role (WindowText on dialogs, Text on lists).
    void render(QPainter* painter, const QRect& rect, const QFont& font, const QPalette& palette,
                QPalette::ColorRole textRole = QPalette::WindowText) const;

    struct Link {
        QString target;
        std::vector<QRect> boxes; // one per line the link covers
    };
    // The links as they lie when the content is laid out in the rectangle, in reading order.
    std::vector<Link> links(const QRect& rect, const QFont& font) const;
    // The target of the link under the point; empty when none.
    QString linkAt(const QRect& rect, const QFont& font, const QPoint& pos) const;

private:
    void layout(const QRect& rect, const QFont& font) const;

    QString m_source;
    std::unique_ptr<markup::Element> m_root;
    bool m_markup = false;
    bool m_wrapByDefault = true;
    // What the tree was last laid out for (layout is kept until one of them changes).
    mutable QRect m_laidRect;
    mutable QString m_laidFont;
    mutable bool m_laidWrap = true;
    // The last size measured (lists ask for it over and over).
    mutable int m_measuredWidth = -2;
    mutable QString m_measuredFont;
    mutable bool m_measuredWrap = true;
    mutable QSize m_measured;
};

} // namespace kit
