#include "GridColumn.h"

#include "framework/Numbers.h"

#include <QClipboard>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QMimeData>
#include <QPalette>
#include <QStyleOptionViewItem>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace kit {

Qt::Alignment gridAlignment(int align)
{
    switch (align) {
    case GridAlignCenter:
        return Qt::AlignHCenter | Qt::AlignVCenter;
    case GridAlignRight:
        return Qt::AlignRight | Qt::AlignVCenter;
    default:
        return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

void copyToClipboard(const QString& text)
{
    if (text.isEmpty())
        return;
    auto* mime = new QMimeData;
    mime->setText(text);
    QGuiApplication::clipboard()->setMimeData(mime);
}

QString joinTabSeparated(const std::vector<QStringList>& rows)
{
    qsizetype size = 0;
    for (const QStringList& row : rows)
        for (const QString& field : row)
            size += field.size() + 1;
    QString out;
    out.reserve(size + qsizetype(rows.size()));
    for (const QStringList& row : rows) {
        for (qsizetype i = 0; i < row.size(); ++i) {
            if (i > 0)
                out += u'\t';
            // A tab or line break inside a field would split it on the way back.
            QString field = row[i];
            field.replace(u'\t', u' ').replace(u'\n', u' ').replace(u'\r', u' ');
            out += field;
        }
        out += u'\n';
    }
    return out;
}

namespace {

// A spreadsheet quotes a cell that holds a tab, a line break or a quote ("..." with "" for a
// quote). A field that opens with a quote is such a cell when a lone quote closes it before a
// tab, a line break or the end; its text is put in `field` and the position after the closing
// quote returned. Otherwise -1: the quote is the field's own text.
qsizetype quotedField(const QString& text, qsizetype start, QString& field)
{
    QString out;
    const qsizetype n = text.size();
    for (qsizetype i = start + 1; i < n; ++i) {
        if (text[i] != u'"') {
            out += text[i];
            continue;
        }
        if (i + 1 < n && text[i + 1] == u'"') {
            out += u'"';
            ++i;
            continue;
        }
        const qsizetype next = i + 1;
        const bool closes = next == n || text[next] == u'\t' || text[next] == u'\n' ||
                            (text[next] == u'\r' && (next + 1 == n || text[next + 1] == u'\n'));
        if (!closes)
            return -1;
        field = std::move(out);
        return next;
    }
    return -1;
}

} // namespace

std::vector<QStringList> splitTabSeparated(const QString& text)
{
    std::vector<QStringList> rows;
    QStringList fields;
    const auto endRow = [&rows, &fields] {
        if (fields.size() > 1 && fields.back().isEmpty())
            fields.removeLast();
        rows.push_back(std::move(fields));
        fields = QStringList();
    };
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        QString field;
        qsizetype end = text[i] == u'"' ? quotedField(text, i, field) : -1;
        if (end < 0) {
            end = i;
            while (end < n && text[end] != u'\t' && text[end] != u'\n')
                ++end;
            field = text.mid(i, end - i);
            if (field.endsWith(u'\r') && (end == n || text[end] == u'\n'))
                field.chop(1);
        } else if (end < n && text[end] == u'\r') {
            ++end;
        }
        fields << field;
        if (end < n && text[end] == u'\t') {
            i = end + 1;
            if (i == n)
                fields << QString();
            continue;
        }
        endRow();
        i = end + 1;
    }
    if (!fields.isEmpty())
        endRow();
    return rows;
}

QString numberForClipboard(double value)
{
    if (!std::isfinite(value))
        return QStringLiteral("Erro");
    // The shortest plain form that reads back the same value ("300000", "0,000125"); the
    // shortest of all ("1e+300", "1,5e-20") only where the plain form would run past a number
    // anyone reads.
    constexpr std::ptrdiff_t kPlainLength = 24;
    char buffer[400];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    if (result.ec != std::errc() || result.ptr - buffer > kPlainLength)
        result = std::to_chars(buffer, buffer + sizeof buffer, value);
    QString text = QString::fromLatin1(buffer, result.ptr - buffer);
    text.replace(u'.', u',');
    return text;
}

std::optional<double> readGridNumber(const QString& text)
{
    if (auto value = fw::parseNumber(text))
        return value;
    return fw::parseNumber(text, QLocale::c());
}

std::optional<bool> readGridCheck(const QString& text)
{
    const QString t = text.trimmed().toLower();
    if (t == u"1" || t == u"sim" || t == u"s" || t == u"true" || t == u"verdadeiro" || t == u"x")
        return true;
    if (t == u"0" || t == u"não" || t == u"nao" || t == u"n" || t == u"false" || t == u"falso")
        return false;
    return std::nullopt;
}

namespace {

double luminance(const QColor& c)
{
    return 0.2126 * c.redF() + 0.7152 * c.greenF() + 0.0722 * c.blueF();
}

} // namespace

QColor gridTextColor(const QPalette& palette, const QColor& background)
{
    const QColor text = palette.color(QPalette::Text);
    if (!background.isValid())
        return text;
    const QColor base = palette.color(QPalette::Base);
    const double bg = luminance(background);
    return std::abs(luminance(text) - bg) >= std::abs(luminance(base) - bg) ? text : base;
}

QString cellTextShown(const QString& text, const QFontMetrics& metrics, const QSize& room)
{
    // Characters that surely reach past the room's width, on a line of average ones; and the lines
    // that fit in its height, with one more below, so that the last line seen is still elided as
    // one with more after it.
    const qsizetype guess = 2 * qsizetype(std::max(room.width(), 1) / std::max(metrics.averageCharWidth(), 1)) + 16;
    const int lines = std::max(room.height(), 1) / std::max(metrics.lineSpacing(), 1) + 2;
    if (text.size() <= guess)
        return text;
    const auto isBreak = [](QChar c) { return c == u'\n' || c == QChar::LineSeparator; };
    QString shown;
    qsizetype start = 0;
    for (int line = 0; line < lines && start <= text.size(); ++line) {
        qsizetype end = start;
        while (end < text.size() && !isBreak(text[end]))
            ++end;
        const QStringView whole = QStringView(text).mid(start, end - start);
        // The shortest doubling of the guess that is wider than the room; what lies past it is
        // never seen, and the line is still wider than the room, so that it is elided where it
        // was. A line that is still no wider after a few doublings is mostly characters of no
        // width (stacked accents, zero-width spaces): it is given whole, as the style would have
        // had it, rather than measured again and again.
        qsizetype keep = std::min(guess, whole.size());
        while (keep < whole.size() && metrics.horizontalAdvance(whole.left(keep).toString()) <= room.width())
            keep = keep >= 8 * guess ? whole.size() : std::min(2 * keep, whole.size());
        if (keep < whole.size() && whole[keep - 1].isHighSurrogate())
            ++keep;
        shown += whole.left(keep);
        if (end < text.size())
            shown += text[end];
        start = end + 1;
    }
    return shown;
}

void keepTextThatShows(QStyleOptionViewItem* option)
{
    if (option->textElideMode == Qt::ElideRight && !(option->features & QStyleOptionViewItem::WrapText))
        option->text = cellTextShown(option->text, option->fontMetrics, option->rect.size());
}

} // namespace kit
