#include "widgets/Markup.h"

#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QTextLayout>
#include <QXmlStreamReader>

#include <cmath>
#include <limits>
#include <optional>

namespace kit {

namespace markup {

namespace {

constexpr qreal kUnbounded = 1.0e7; // a line width no text reaches
const qreal kInfinity = std::numeric_limits<qreal>::infinity();

struct Thickness {
    qreal l = 0, t = 0, r = 0, b = 0;
    qreal h() const { return l + r; }
    qreal v() const { return t + b; }
};

enum class HAlign { Stretch, Left, Center, Right };
enum class VAlign { Stretch, Top, Center, Bottom };

std::optional<qreal> number(const QString& text)
{
    bool ok = false;
    const qreal v = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(v) ? std::optional<qreal>(v) : std::nullopt;
}

std::optional<QColor> color(const QString& text)
{
    const QString t = text.trimmed();
    if (t.compare(QStringLiteral("Transparent"), Qt::CaseInsensitive) == 0)
        return QColor(Qt::transparent);
    QColor c = QColor::fromString(t.startsWith(u'#') ? t : t.toLower());
    return c.isValid() ? std::optional<QColor>(c) : std::nullopt;
}

Thickness thickness(const QString& text)
{
    const QStringList parts = text.split(QRegularExpression(QStringLiteral("[,\\s]+")), Qt::SkipEmptyParts);
    std::vector<qreal> v;
    for (const QString& p : parts)
        v.push_back(std::max<qreal>(0, number(p).value_or(0)));
    if (v.size() == 1)
        return {v[0], v[0], v[0], v[0]};
    if (v.size() == 2)
        return {v[0], v[1], v[0], v[1]};
    if (v.size() == 4)
        return {v[0], v[1], v[2], v[3]};
    return {};
}

} // namespace

// Text properties set on an element and inherited by the text inside it.
struct TextProps {
    std::optional<QString> family;
    std::optional<qreal> sizePx;
    std::optional<int> weight;
    std::optional<bool> italic;
    std::optional<bool> underline;
    std::optional<bool> strike;
    std::optional<QColor> fg;
    std::optional<QColor> bg;

    void read(const QXmlStreamAttributes& a)
    {
        if (a.hasAttribute(QStringLiteral("FontFamily")))
            family = a.value(QStringLiteral("FontFamily")).toString().trimmed();
        if (auto v = number(a.value(QStringLiteral("FontSize")).toString()); v && *v > 0)
            sizePx = std::min<qreal>(*v, 400);
        if (a.hasAttribute(QStringLiteral("FontWeight"))) {
            const QString w = a.value(QStringLiteral("FontWeight")).toString().trimmed().toLower();
            if (w == u"bold" || w == u"extrabold" || w == u"ultrabold" || w == u"black" || w == u"heavy")
                weight = QFont::Bold;
            else if (w == u"semibold" || w == u"demibold")
                weight = QFont::DemiBold;
            else if (w == u"light" || w == u"thin" || w == u"extralight" || w == u"ultralight")
                weight = QFont::Light;
            else
                weight = QFont::Normal;
        }
        if (a.hasAttribute(QStringLiteral("FontStyle"))) {
            const QString s = a.value(QStringLiteral("FontStyle")).toString().trimmed().toLower();
            italic = s == u"italic" || s == u"oblique";
        }
        if (a.hasAttribute(QStringLiteral("TextDecorations"))) {
            const QString d = a.value(QStringLiteral("TextDecorations")).toString().toLower();
            underline = d.contains(QStringLiteral("underline"));
            strike = d.contains(QStringLiteral("strikethrough"));
        }
        if (auto c = color(a.value(QStringLiteral("Foreground")).toString()))
            fg = c;
        if (auto c = color(a.value(QStringLiteral("Background")).toString()))
            bg = c;
    }

    QFont font(const QFont& base) const
    {
        QFont f = base;
        if (family && !family->isEmpty())
            f.setFamily(*family);
        if (sizePx)
            f.setPointSizeF(*sizePx * 72.0 / 96.0);
        if (weight)
            f.setWeight(QFont::Weight(*weight));
        if (italic)
            f.setItalic(*italic);
        if (underline)
            f.setUnderline(*underline);
        if (strike)
            f.setStrikeOut(*strike);
        return f;
    }
};

struct Context {
    QFont base;
    bool wrapDefault;
};

struct PaintContext {
    const QPalette& palette;
    QPalette::ColorRole role;
};

struct Element {
    TextProps props;
    Thickness margin;
    HAlign hAlign = HAlign::Stretch;
    VAlign vAlign = VAlign::Stretch;
    qreal width = -1;
    qreal height = -1;
    qreal minWidth = 0;
    qreal minHeight = 0;
    QRectF box; // where it was arranged, margin excluded

    virtual ~Element() = default;

    void readLayout(const QXmlStreamAttributes& a)
    {
        if (a.hasAttribute(QStringLiteral("Margin")))
            margin = thickness(a.value(QStringLiteral("Margin")).toString());
        if (auto v = number(a.value(QStringLiteral("Width")).toString()); v && *v >= 0)
            width = *v;
        if (auto v = number(a.value(QStringLiteral("Height")).toString()); v && *v >= 0)
            height = *v;
        if (auto v = number(a.value(QStringLiteral("MinWidth")).toString()); v && *v >= 0)
            minWidth = *v;
        if (auto v = number(a.value(QStringLiteral("MinHeight")).toString()); v && *v >= 0)
            minHeight = *v;
        const QString h = a.value(QStringLiteral("HorizontalAlignment")).toString().trimmed().toLower();
        hAlign = h == u"left" ? HAlign::Left : h == u"center" ? HAlign::Center : h == u"right" ? HAlign::Right : HAlign::Stretch;
        const QString v = a.value(QStringLiteral("VerticalAlignment")).toString().trimmed().toLower();
        vAlign = v == u"top" ? VAlign::Top : v == u"center" ? VAlign::Center : v == u"bottom" ? VAlign::Bottom : VAlign::Stretch;
    }

    // The size wanted, margins included; avail < 0 means no limit.
    QSizeF measure(qreal avail, const Context& c)
    {
        qreal inner = avail < 0 ? -1 : std::max<qreal>(0, avail - margin.h());
        if (width >= 0)
            inner = width;
        QSizeF s = measureContent(inner, c);
        if (width >= 0)
            s.setWidth(width);
        if (height >= 0)
            s.setHeight(height);
        s = s.expandedTo(QSizeF(minWidth, minHeight));
        return s + QSizeF(margin.h(), margin.v());
    }

    void arrange(const QRectF& slot, const Context& c)
    {
        const QRectF r = slot.adjusted(margin.l, margin.t, -margin.r, -margin.b);
        qreal w = r.width();
        if (width >= 0)
            w = width;
        else if (hAlign != HAlign::Stretch)
            w = std::min(r.width(), std::max(minWidth, measureContent(r.width(), c).width()));
        w = std::max<qreal>(0, w);
        qreal h = r.height();
        if (height >= 0)
            h = height;
        else if (vAlign != VAlign::Stretch)
            h = std::min(r.height(), std::max(minHeight, measureContent(w, c).height()));
        h = std::max<qreal>(0, h);
        qreal x = r.left();
        if (hAlign == HAlign::Center)
            x += (r.width() - w) / 2;
        else if (hAlign == HAlign::Right)
            x = r.right() - w;
        qreal y = r.top();
        if (vAlign == VAlign::Center)
            y += (r.height() - h) / 2;
        else if (vAlign == VAlign::Bottom)
            y = r.bottom() - h;
        box = QRectF(x, y, w, h);
        arrangeContent(box, c);
    }

    virtual QSizeF measureContent(qreal avail, const Context& c) = 0;
    virtual void arrangeContent(const QRectF& box, const Context& c) = 0;
    virtual void paint(QPainter& p, const PaintContext& c) const = 0;
    virtual void collectLinks(std::vector<Markup::Link>&) const {}
    virtual void plainText(QString& out) const = 0;
};

struct Segment {
    QString text;
    TextProps props;
    int link = -1;
    bool lineBreak = false;
};

struct TextElement : Element {
    std::vector<Segment> segments;
    std::vector<QString> linkTargets;
    Qt::Alignment textAlign = Qt::AlignLeft;
    std::optional<bool> wrap;
    Thickness padding;
    std::optional<QColor> background;
    bool plain = false; // plain text: blanks kept as they are

    // Built for one base font.
    QString builtFor;
    QString text;
    QList<QTextLayout::FormatRange> formats;
    struct LinkRange {
        int start;
        int length;
        int link;
        bool ownColor;
    };
    std::vector<LinkRange> linkRanges;
    QTextLayout layout;
    qreal naturalWidth = 0;

    void finish()
    {
        if (plain)
            return;
        // Blanks as the language has them: runs of white space are one blank, none at the
        // start or end of a line.
        static const QRegularExpression blanks(QStringLiteral("\\s+"));
        bool atLineStart = true;
        bool prevSpace = false;
        Segment* lastText = nullptr;
        auto trimLast = [&lastText] {
            if (lastText && lastText->text.endsWith(u' '))
                lastText->text.chop(1);
        };
        for (Segment& s : segments) {
            if (s.lineBreak) {
                trimLast();
                atLineStart = true;
                prevSpace = false;
                lastText = nullptr;
                continue;
            }
            QString t = s.text;
            t.replace(blanks, QStringLiteral(" "));
            if ((atLineStart || prevSpace) && t.startsWith(u' '))
                t.remove(0, 1);
            s.text = t;
            if (!t.isEmpty()) {
                atLineStart = false;
                prevSpace = t.endsWith(u' ');
                lastText = &s;
            }
        }
        trimLast();
    }

    void build(const Context& c)
    {
        const QString key = c.base.toString();
        if (key == builtFor)
            return;
        builtFor = key;
        text.clear();
        formats.clear();
        linkRanges.clear();
        const QFont blockFont = props.font(c.base);
        for (const Segment& s : segments) {
            if (s.lineBreak) {
                text += QChar::LineSeparator;
                continue;
            }
            if (s.text.isEmpty())
                continue;
            QString t = s.text;
            if (plain)
                t.replace(u'\n', QChar::LineSeparator);
            const int start = int(text.size());
            text += t;
            QTextCharFormat f;
            QFont font = s.props.font(c.base);
            if (s.link >= 0 && !s.props.underline)
                font.setUnderline(true);
            f.setFont(font);
            if (s.props.fg)
                f.setForeground(*s.props.fg);
            if (s.props.bg)
                f.setBackground(*s.props.bg);
            formats.push_back({start, int(t.size()), f});
            if (s.link >= 0)
                linkRanges.push_back({start, int(t.size()), s.link, s.props.fg.has_value()});
        }
        layout.setFont(blockFont);
        layout.setText(text);
        layout.setFormats(formats);
    }

    // Breaks the lines for the width; returns the height. Lines start at x 0, y 0.
    qreal breakLines(qreal lineWidth, bool wrapping)
    {
        QTextOption option;
        option.setWrapMode(wrapping ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
        if (textAlign & Qt::AlignJustify)
            option.setAlignment(Qt::AlignJustify);
        layout.setTextOption(option);
        layout.beginLayout();
        qreal y = 0;
        naturalWidth = 0;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(wrapping ? std::max<qreal>(1, lineWidth) : kUnbounded);
            line.setPosition(QPointF(0, y));
            y += line.height();
            naturalWidth = std::max(naturalWidth, line.naturalTextWidth());
        }
        layout.endLayout();
        if (text.isEmpty())
            y = QFontMetricsF(layout.font()).height();
        return y;
    }

    bool wraps(const Context& c) const { return wrap.value_or(c.wrapDefault); }

    QSizeF measureContent(qreal avail, const Context& c) override
    {
        build(c);
        const qreal w = avail < 0 ? -1 : std::max<qreal>(0, avail - padding.h());
        const qreal h = breakLines(w, wraps(c) && w >= 0);
        return QSizeF(std::ceil(naturalWidth) + padding.h(), std::ceil(h) + padding.v());
    }

    void arrangeContent(const QRectF& b, const Context& c) override
    {
        build(c);
        const QRectF area = b.adjusted(padding.l, padding.t, -padding.r, -padding.b);
        breakLines(area.width(), wraps(c));
        for (int i = 0; i < layout.lineCount(); ++i) {
            QTextLine line = layout.lineAt(i);
            qreal x = area.left();
            const qreal free = area.width() - line.naturalTextWidth();
            if (!(textAlign & Qt::AlignJustify)) {
                if (textAlign & Qt::AlignHCenter)
                    x += free / 2;
                else if (textAlign & Qt::AlignRight)
                    x += free;
            }
            line.setPosition(QPointF(x, area.top() + line.y()));
        }
    }

    void paint(QPainter& p, const PaintContext& c) const override
    {
        if (background)
            p.fillRect(box, *background);
        p.setPen(props.fg ? *props.fg : c.palette.color(c.role));
        // Links without a colour of their own take the look's link colour.
        QList<QTextLayout::FormatRange> overlays;
        for (const LinkRange& r : linkRanges) {
            if (r.ownColor)
                continue;
            QTextCharFormat f;
            f.setForeground(c.palette.color(QPalette::Link));
            overlays.push_back({r.start, r.length, f});
        }
        p.save();
        p.setClipRect(box.adjusted(-1, -1, 1, 1), Qt::IntersectClip);
        layout.draw(&p, QPointF(0, 0), overlays);
        p.restore();
    }

    void collectLinks(std::vector<Markup::Link>& out) const override
    {
        for (size_t id = 0; id < linkTargets.size(); ++id) {
            Markup::Link link{linkTargets[id], {}};
            for (int i = 0; i < layout.lineCount(); ++i) {
                const QTextLine line = layout.lineAt(i);
                const int lineStart = line.textStart();
                const int lineEnd = lineStart + line.textLength();
                for (const LinkRange& r : linkRanges) {
                    if (r.link != int(id))
                        continue;
                    const int from = std::max(lineStart, r.start);
                    const int to = std::min(lineEnd, r.start + r.length);
                    if (from >= to)
                        continue;
                    const qreal x1 = line.cursorToX(from);
                    const qreal x2 = line.cursorToX(to);
                    const QRectF rect(std::min(x1, x2), line.y(), std::fabs(x2 - x1), line.height());
                    link.boxes.push_back(rect.intersected(box).toAlignedRect());
                }
            }
            out.push_back(std::move(link));
        }
    }

    void plainText(QString& out) const override
    {
        for (const Segment& s : segments)
            out += s.lineBreak ? QStringLiteral("\n") : s.text;
    }
};

struct BorderElement : Element {
    std::unique_ptr<Element> child;
    std::optional<QColor> brush;
    std::optional<QColor> background;
    Thickness border;
    Thickness padding;
    qreal radius = 0;

    QSizeF measureContent(qreal avail, const Context& c) override
    {
        const qreal extraW = border.h() + padding.h();
        const qreal extraH = border.v() + padding.v();
        QSizeF s;
        if (child)
            s = child->measure(avail < 0 ? -1 : std::max<qreal>(0, avail - extraW), c);
        return s + QSizeF(extraW, extraH);
    }

    void arrangeContent(const QRectF& b, const Context& c) override
    {
        if (child)
            child->arrange(b.adjusted(border.l + padding.l, border.t + padding.t, -border.r - padding.r,
                                      -border.b - padding.b),
                           c);
    }

    void paint(QPainter& p, const PaintContext& c) const override
    {
        QPainterPath outer;
        outer.addRoundedRect(box, radius, radius);
        if (background)
            p.fillPath(outer, *background);
        if (brush && (border.h() > 0 || border.v() > 0)) {
            QPainterPath inner;
            const QRectF in = box.adjusted(border.l, border.t, -border.r, -border.b);
            inner.addRoundedRect(in, std::max<qreal>(0, radius - border.l), std::max<qreal>(0, radius - border.t));
            p.fillPath(outer.subtracted(inner), *brush);
        }
        if (child)
            child->paint(p, c);
    }

    void collectLinks(std::vector<Markup::Link>& out) const override
    {
        if (child)
            child->collectLinks(out);
    }

    void plainText(QString& out) const override
    {
        if (child)
            child->plainText(out);
    }
};

// Children one under another (a Border or the root that was given more than one).
struct StackElement : Element {
    std::vector<std::unique_ptr<Element>> children;

    QSizeF measureContent(qreal avail, const Context& c) override
    {
        QSizeF total;
        for (auto& e : children) {
            const QSizeF s = e->measure(avail, c);
            total.setWidth(std::max(total.width(), s.width()));
            total.setHeight(total.height() + s.height());
        }
        return total;
    }

    void arrangeContent(const QRectF& b, const Context& c) override
    {
        qreal y = b.top();
        for (auto& e : children) {
            const qreal h = e->measure(b.width(), c).height();
            e->arrange(QRectF(b.left(), y, b.width(), h), c);
            y += h;
        }
    }

    void paint(QPainter& p, const PaintContext& c) const override
    {
        for (const auto& e : children)
            e->paint(p, c);
    }

    void collectLinks(std::vector<Markup::Link>& out) const override
    {
        for (const auto& e : children)
            e->collectLinks(out);
    }

    void plainText(QString& out) const override
    {
        for (size_t i = 0; i < children.size(); ++i) {
            if (i > 0)
                out += u'\n';
            children[i]->plainText(out);
        }
    }
};

struct GridElement : Element {
    struct Definition {
        enum Kind { Auto, Pixel, Star } kind = Star;
        qreal value = 1;
        qreal min = 0;
        qreal max = kInfinity;
        qreal clamp(qreal v) const { return std::clamp(v, min, std::max(min, max)); }
    };
    struct Cell {
        std::unique_ptr<Element> element;
        int column = 0;
        int row = 0;
        int columnSpan = 1;
        int rowSpan = 1;
    };
    std::vector<Definition> columns;
    std::vector<Definition> rows;
    std::vector<Cell> cells;

    static Definition definition(const QString& size, const QString& min, const QString& max)
    {
        Definition d;
        const QString s = size.trimmed();
        if (s.compare(QStringLiteral("Auto"), Qt::CaseInsensitive) == 0) {
            d.kind = Definition::Auto;
        } else if (s.endsWith(u'*')) {
            d.kind = Definition::Star;
            d.value = s.size() == 1 ? 1.0 : std::max<qreal>(0, number(s.chopped(1)).value_or(1));
        } else if (auto v = number(s)) {
            d.kind = Definition::Pixel;
            d.value = std::max<qreal>(0, *v);
        }
        d.min = std::max<qreal>(0, number(min).value_or(0));
        d.max = number(max).value_or(kInfinity);
        return d;
    }

    std::vector<Definition> defs(const std::vector<Definition>& given) const
    {
        return given.empty() ? std::vector<Definition>{Definition{}} : given;
    }

    int clampIndex(int i, size_t n) const { return std::clamp(i, 0, int(n) - 1); }

    // Column widths for the available width (no limit when avail < 0): fixed columns take their
    // width, automatic and star columns their content, and star columns share what is left.
    std::vector<qreal> columnWidths(qreal avail, const Context& c)
    {
        const auto cols = defs(columns);
        std::vector<qreal> w(cols.size(), 0);
        for (size_t i = 0; i < cols.size(); ++i)
            if (cols[i].kind == Definition::Pixel)
                w[i] = cols[i].value;
        for (Cell& cell : cells) {
            const int i = clampIndex(cell.column, cols.size());
            if (cell.columnSpan == 1 && cols[size_t(i)].kind != Definition::Pixel)
                w[size_t(i)] = std::max(w[size_t(i)], cell.element->measure(-1, c).width());
        }
        for (size_t i = 0; i < cols.size(); ++i)
            w[i] = cols[i].clamp(w[i]);
        if (avail >= 0) {
            qreal fixed = 0;
            qreal stars = 0;
            for (size_t i = 0; i < cols.size(); ++i) {
                if (cols[i].kind == Definition::Star)
                    stars += cols[i].value;
                else
                    fixed += w[i];
            }
            if (stars > 0) {
                const qreal left = std::max<qreal>(0, avail - fixed);
                for (size_t i = 0; i < cols.size(); ++i)
                    if (cols[i].kind == Definition::Star)
                        w[i] = cols[i].clamp(left * cols[i].value / stars);
            }
        }
        return w;
    }

    qreal spanWidth(const std::vector<qreal>& w, const Cell& cell) const
    {
        const int first = clampIndex(cell.column, w.size());
        const int last = clampIndex(cell.column + cell.columnSpan - 1, w.size());
        qreal total = 0;
        for (int i = first; i <= last; ++i)
            total += w[size_t(i)];
        return total;
    }

    std::vector<qreal> rowHeights(const std::vector<qreal>& colW, qreal avail, const Context& c)
    {
        const auto rws = defs(rows);
        std::vector<qreal> h(rws.size(), 0);
        for (size_t i = 0; i < rws.size(); ++i)
            if (rws[i].kind == Definition::Pixel)
                h[i] = rws[i].value;
        for (Cell& cell : cells) {
            const int i = clampIndex(cell.row, rws.size());
            if (cell.rowSpan == 1 && rws[size_t(i)].kind != Definition::Pixel)
                h[size_t(i)] = std::max(h[size_t(i)], cell.element->measure(spanWidth(colW, cell), c).height());
        }
        for (size_t i = 0; i < rws.size(); ++i)
            h[i] = rws[i].clamp(h[i]);
        if (avail >= 0) {
            qreal fixed = 0;
            qreal stars = 0;
            for (size_t i = 0; i < rws.size(); ++i) {
                if (rws[i].kind == Definition::Star)
                    stars += rws[i].value;
                else
                    fixed += h[i];
            }
            const qreal left = avail - fixed;
            if (stars > 0 && left > 0) {
                for (size_t i = 0; i < rws.size(); ++i)
                    if (rws[i].kind == Definition::Star)
                        h[i] = rws[i].clamp(std::max(h[i], left * rws[i].value / stars));
            }
        }
        return h;
    }

    QSizeF measureContent(qreal avail, const Context& c) override
    {
        const auto w = columnWidths(avail, c);
        const auto h = rowHeights(w, -1, c);
        qreal tw = 0;
        qreal th = 0;
        for (qreal x : w)
            tw += x;
        for (qreal y : h)
            th += y;
        return QSizeF(tw, th);
    }

    void arrangeContent(const QRectF& b, const Context& c) override
    {
        const auto w = columnWidths(b.width(), c);
        const auto h = rowHeights(w, b.height(), c);
        for (Cell& cell : cells) {
            const int col = clampIndex(cell.column, w.size());
            const int row = clampIndex(cell.row, h.size());
            qreal x = b.left();
            for (int i = 0; i < col; ++i)
                x += w[size_t(i)];
            qreal y = b.top();
            for (int i = 0; i < row; ++i)
                y += h[size_t(i)];
            const int lastRow = clampIndex(cell.row + cell.rowSpan - 1, h.size());
            qreal height = 0;
            for (int i = row; i <= lastRow; ++i)
                height += h[size_t(i)];
            cell.element->arrange(QRectF(x, y, spanWidth(w, cell), height), c);
        }
    }

    void paint(QPainter& p, const PaintContext& c) const override
    {
        for (const Cell& cell : cells)
            cell.element->paint(p, c);
    }

    void collectLinks(std::vector<Markup::Link>& out) const override
    {
        for (const Cell& cell : cells)
            cell.element->collectLinks(out);
    }

    void plainText(QString& out) const override
    {
        for (size_t i = 0; i < cells.size(); ++i) {
            if (i > 0)
                out += u'\t';
            cells[i].element->plainText(out);
        }
    }
};

namespace {

bool isInline(QStringView name)
{
    return name == u"Run" || name == u"Bold" || name == u"Italic" || name == u"Hyperlink" || name == u"LineBreak";
}

class Parser {
public:
    explicit Parser(const QString& source) : m_source(source), m_reader(source) {}

    std::unique_ptr<Element> parse()
    {
        std::vector<std::unique_ptr<Element>> roots;
        while (!m_failed) {
            const auto t = next();
            if (t == QXmlStreamReader::StartElement)
                roots.push_back(block(TextProps{}));
            else if (t == QXmlStreamReader::Characters && !m_reader.isWhitespace())
                m_failed = true;
            else if (t == QXmlStreamReader::EndDocument)
                break;
        }
        if (m_failed || m_reader.hasError() || roots.empty())
            return nullptr;
        return std::move(roots.front());
    }

private:
    QXmlStreamReader::TokenType next()
    {
        m_before = m_reader.characterOffset();
        const auto t = m_reader.readNext();
        // Nothing is declared or expanded: a document type or an unknown entity ends the reading.
        if (t == QXmlStreamReader::DTD || t == QXmlStreamReader::EntityReference || t == QXmlStreamReader::Invalid
            || m_reader.hasError())
            m_failed = true;
        return t;
    }

    // The element the reader stands on, as it was written; the reader moves past its end.
    QString literal()
    {
        // The reader stands just past the start tag's ">"; no "<" lies inside a tag, so the tag
        // starts at the last "<name" before that.
        const qint64 afterTag = m_reader.characterOffset();
        const qint64 found = m_source.lastIndexOf(u'<' + m_reader.qualifiedName().toString(), afterTag - 1);
        const qint64 start = found >= 0 ? found : m_before;
        m_reader.skipCurrentElement();
        if (m_reader.hasError())
            m_failed = true;
        return m_source.mid(start, m_reader.characterOffset() - start);
    }

    std::unique_ptr<Element> literalBlock(const TextProps& props)
    {
        auto e = std::make_unique<TextElement>();
        e->props = props;
        e->segments.push_back({literal(), props, -1, false});
        e->finish();
        return e;
    }

    std::unique_ptr<Element> textBlock(const QString& text, const TextProps& props)
    {
        auto e = std::make_unique<TextElement>();
        e->props = props;
        e->segments.push_back({text, props, -1, false});
        e->finish();
        return e;
    }

    // The reader stands on a start element.
    std::unique_ptr<Element> block(const TextProps& inherited)
    {
        const QString name = m_reader.name().toString();
        const QXmlStreamAttributes a = m_reader.attributes();
        TextProps props = inherited;
        if (name == u"TextBlock" || name == u"Border" || name == u"Grid" || isInline(name))
            props.read(a);
        std::unique_ptr<Element> e;
        if (name == u"TextBlock") {
            auto t = std::make_unique<TextElement>();
            t->props = props;
            const QString align = a.value(QStringLiteral("TextAlignment")).toString().trimmed().toLower();
            t->textAlign = align == u"center" ? Qt::AlignHCenter
                : align == u"right"            ? Qt::AlignRight
                : align == u"justify"          ? Qt::AlignJustify
                                               : Qt::AlignLeft;
            if (a.hasAttribute(QStringLiteral("TextWrapping")))
                t->wrap = a.value(QStringLiteral("TextWrapping")).toString().trimmed().toLower() != u"nowrap";
            t->padding = thickness(a.value(QStringLiteral("Padding")).toString());
            t->background = props.bg;
            t->props.bg.reset(); // the block paints it once, not each run
            inlines(t.get(), t->props, -1);
            t->finish();
            e = std::move(t);
        } else if (name == u"Border") {
            auto b = std::make_unique<BorderElement>();
            b->props = props;
            b->brush = color(a.value(QStringLiteral("BorderBrush")).toString());
            b->background = props.bg;
            b->props.bg.reset();
            b->border = thickness(a.value(QStringLiteral("BorderThickness")).toString());
            b->padding = thickness(a.value(QStringLiteral("Padding")).toString());
            b->radius = std::max<qreal>(0, number(a.value(QStringLiteral("CornerRadius")).toString()).value_or(0));
            auto children = blockChildren(b->props);
            if (children.size() == 1) {
                b->child = std::move(children.front());
            } else if (!children.empty()) {
                auto stack = std::make_unique<StackElement>();
                stack->children = std::move(children);
                b->child = std::move(stack);
            }
            e = std::move(b);
        } else if (name == u"Grid") {
            e = grid(props);
        } else if (isInline(name)) {
            // Text outside a text block makes a block of its own.
            auto t = std::make_unique<TextElement>();
            t->props = inherited;
            inlineElement(t.get(), inherited, -1);
            t->finish();
            return t;
        } else {
            return literalBlock(inherited);
        }
        e->readLayout(a);
        return e;
    }

    std::vector<std::unique_ptr<Element>> blockChildren(const TextProps& props)
    {
        std::vector<std::unique_ptr<Element>> out;
        while (!m_failed) {
            const auto t = next();
            if (t == QXmlStreamReader::StartElement)
                out.push_back(block(props));
            else if (t == QXmlStreamReader::Characters && !m_reader.isWhitespace())
                out.push_back(textBlock(m_reader.text().toString(), props));
            else if (t == QXmlStreamReader::EndElement || t == QXmlStreamReader::EndDocument)
                break;
        }
        return out;
    }

    std::unique_ptr<Element> grid(const TextProps& props)
    {
        auto g = std::make_unique<GridElement>();
        g->props = props;
        while (!m_failed) {
            const auto t = next();
            if (t == QXmlStreamReader::EndElement || t == QXmlStreamReader::EndDocument)
                break;
            if (t == QXmlStreamReader::Characters && !m_reader.isWhitespace()) {
                g->cells.push_back({textBlock(m_reader.text().toString(), props)});
                continue;
            }
            if (t != QXmlStreamReader::StartElement)
                continue;
            const QString name = m_reader.name().toString();
            if (name == u"Grid.ColumnDefinitions" || name == u"Grid.RowDefinitions") {
                const bool isColumns = name == u"Grid.ColumnDefinitions";
                definitions(isColumns ? g->columns : g->rows, isColumns);
                continue;
            }
            const QXmlStreamAttributes a = m_reader.attributes();
            GridElement::Cell cell;
            cell.column = int(number(a.value(QStringLiteral("Grid.Column")).toString()).value_or(0));
            cell.row = int(number(a.value(QStringLiteral("Grid.Row")).toString()).value_or(0));
            cell.columnSpan = std::max(1, int(number(a.value(QStringLiteral("Grid.ColumnSpan")).toString()).value_or(1)));
            cell.rowSpan = std::max(1, int(number(a.value(QStringLiteral("Grid.RowSpan")).toString()).value_or(1)));
            cell.element = block(props);
            g->cells.push_back(std::move(cell));
        }
        return g;
    }

    void definitions(std::vector<GridElement::Definition>& out, bool columns)
    {
        const QString wanted = columns ? QStringLiteral("ColumnDefinition") : QStringLiteral("RowDefinition");
        const QString size = columns ? QStringLiteral("Width") : QStringLiteral("Height");
        const QString min = columns ? QStringLiteral("MinWidth") : QStringLiteral("MinHeight");
        const QString max = columns ? QStringLiteral("MaxWidth") : QStringLiteral("MaxHeight");
        while (!m_failed) {
            const auto t = next();
            if (t == QXmlStreamReader::EndElement || t == QXmlStreamReader::EndDocument)
                break;
            if (t != QXmlStreamReader::StartElement)
                continue;
            if (m_reader.name() == wanted) {
                const QXmlStreamAttributes a = m_reader.attributes();
                out.push_back(GridElement::definition(a.hasAttribute(size) ? a.value(size).toString() : QStringLiteral("*"),
                                                      a.value(min).toString(), a.value(max).toString()));
            }
            m_reader.skipCurrentElement();
        }
    }

    // Reads the content of the element the reader stands in, up to its end, as text.
    void inlines(TextElement* block, const TextProps& props, int link)
    {
        while (!m_failed) {
            const auto t = next();
            if (t == QXmlStreamReader::EndElement || t == QXmlStreamReader::EndDocument)
                break;
            if (t == QXmlStreamReader::Characters)
                block->segments.push_back({m_reader.text().toString(), props, link, false});
            else if (t == QXmlStreamReader::StartElement)
                inlineElement(block, props, link);
        }
    }

    // The reader stands on the start of an element inside a text.
    void inlineElement(TextElement* block, const TextProps& inherited, int link)
    {
        const QString name = m_reader.name().toString();
        const QXmlStreamAttributes a = m_reader.attributes();
        if (!isInline(name)) {
            block->segments.push_back({literal(), inherited, link, false});
            return;
        }
        if (name == u"LineBreak") {
            block->segments.push_back({QString(), inherited, link, true});
            m_reader.skipCurrentElement();
            return;
        }
        TextProps props = inherited;
        if (name == u"Bold")
            props.weight = QFont::Bold;
        else if (name == u"Italic")
            props.italic = true;
        props.read(a);
        if (name == u"Hyperlink") {
            QString target = a.value(QStringLiteral("NavigateUri")).toString();
            if (target.isEmpty())
                target = a.value(QStringLiteral("Tag")).toString();
            const int id = int(block->linkTargets.size());
            block->linkTargets.push_back(target);
            const size_t first = block->segments.size();
            inlines(block, props, id);
            if (target.isEmpty()) {
                // A link without a target names itself by its text.
                QString text;
                for (size_t i = first; i < block->segments.size(); ++i)
                    text += block->segments[i].text;
                block->linkTargets[size_t(id)] = text.simplified();
            }
            return;
        }
        if (name == u"Run" && a.hasAttribute(QStringLiteral("Text")))
            block->segments.push_back({a.value(QStringLiteral("Text")).toString(), props, link, false});
        inlines(block, props, link);
    }

    const QString& m_source;
    QXmlStreamReader m_reader;
    qint64 m_before = 0;
    bool m_failed = false;
};

std::unique_ptr<Element> plainElement(const QString& text)
{
    auto e = std::make_unique<TextElement>();
    e->plain = true;
    e->segments.push_back({text, TextProps{}, -1, false});
    return e;
}

} // namespace

} // namespace markup

using namespace markup;

Markup::Markup() = default;

Markup::Markup(const QString& source)
{
    setSource(source);
}

Markup::Markup(const Markup& other) : m_wrapByDefault(other.m_wrapByDefault)
{
    setSource(other.m_source);
}

Markup& Markup::operator=(const Markup& other)
{
    if (this != &other) {
        m_wrapByDefault = other.m_wrapByDefault;
        setSource(other.m_source);
    }
    return *this;
}

Markup::Markup(Markup&&) noexcept = default;
Markup& Markup::operator=(Markup&&) noexcept = default;
Markup::~Markup() = default;

void Markup::setSource(const QString& source)
{
    m_source = source;
    m_laidRect = QRect();
    m_laidFont.clear();
    m_measuredWidth = -2;
    m_markup = false;
    m_root.reset();
    if (source.trimmed().isEmpty())
        return;
    if (source.trimmed().startsWith(u'<')) {
        m_root = Parser(source).parse();
        m_markup = m_root != nullptr;
    }
    if (!m_root)
        m_root = plainElement(source);
}

QString Markup::toPlainText() const
{
    QString out;
    if (m_root)
        m_root->plainText(out);
    return out;
}

QSize Markup::desiredSize(int width, const QFont& font) const
{
    if (!m_root)
        return QSize(0, 0);
    const int w = std::max(width, -1);
    const QString key = font.toString();
    if (w == m_measuredWidth && key == m_measuredFont && m_wrapByDefault == m_measuredWrap)
        return m_measured;
    m_laidRect = QRect(); // measuring breaks lines anew
    const Context c{font, m_wrapByDefault};
    const QSizeF s = m_root->measure(w, c);
    m_measured = QSize(int(std::ceil(s.width())), int(std::ceil(s.height())));
    m_measuredWidth = w;
    m_measuredFont = key;
    m_measuredWrap = m_wrapByDefault;
    return m_measured;
}

void Markup::layout(const QRect& rect, const QFont& font) const
{
    const QString key = font.toString();
    if (rect == m_laidRect && key == m_laidFont && m_laidWrap == m_wrapByDefault)
        return;
    const Context c{font, m_wrapByDefault};
    m_root->arrange(QRectF(rect), c);
    m_laidRect = rect;
    m_laidFont = key;
    m_laidWrap = m_wrapByDefault;
}

void Markup::render(QPainter* painter, const QRect& rect, const QFont& font, const QPalette& palette,
                    QPalette::ColorRole textRole) const
{
    if (!m_root || !painter)
        return;
    layout(rect, font);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    m_root->paint(*painter, PaintContext{palette, textRole});
    painter->restore();
}

std::vector<Markup::Link> Markup::links(const QRect& rect, const QFont& font) const
{
    std::vector<Link> out;
    if (!m_root)
        return out;
    layout(rect, font);
    m_root->collectLinks(out);
    return out;
}

QString Markup::linkAt(const QRect& rect, const QFont& font, const QPoint& pos) const
{
    for (const Link& link : links(rect, font))
        for (const QRect& box : link.boxes)
            if (box.contains(pos))
                return link.target;
    return QString();
}

} // namespace kit
