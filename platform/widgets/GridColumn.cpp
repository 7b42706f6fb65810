#include "GridColumn.h"

#include "framework/Numbers.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QPalette>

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

std::vector<QStringList> splitTabSeparated(const QString& text)
{
    std::vector<QStringList> rows;
    QStringList lines = text.split(u'\n');
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    rows.reserve(size_t(lines.size()));
    for (QString line : lines) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        QStringList fields = line.split(u'\t');
        if (fields.size() > 1 && fields.back().isEmpty())
            fields.removeLast();
        rows.push_back(std::move(fields));
    }
    return rows;
}

QString numberForClipboard(double value)
{
    if (!std::isfinite(value))
        return QStringLiteral("Erro");
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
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

} // namespace kit
