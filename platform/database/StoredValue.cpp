#include "StoredValue.h"

#include <QDateTime>

#include <sqlite3.h>

#include <charconv>
#include <cmath>
#include <optional>
#include <string>

namespace sql {

StoredValue StoredValue::text(const QString& s)
{
    StoredValue v;
    v.cls = Text;
    v.bytes = s.toUtf8();
    return v;
}

StoredValue StoredValue::of(const QVariant& value)
{
    StoredValue v;
    if (value.isNull() || !value.isValid())
        return v;
    switch (value.typeId()) {
    case QMetaType::Bool:
        v.cls = Integer;
        v.integer = value.toBool() ? -1 : 0;
        return v;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        v.cls = Integer;
        v.integer = value.toLongLong();
        return v;
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        v.cls = Integer;
        v.integer = static_cast<qint64>(value.toULongLong());
        return v;
    case QMetaType::Double:
    case QMetaType::Float:
        v.cls = Real;
        v.real = value.toDouble();
        return v;
    case QMetaType::QDateTime: return text(toDbDateTime(value.toDateTime()));
    case QMetaType::QDate: return text(toDbDate(value.toDate()));
    case QMetaType::QByteArray:
        v.cls = Blob;
        v.bytes = value.toByteArray();
        return v;
    default: return text(value.toString());
    }
}

QVariant StoredValue::toVariant() const
{
    switch (cls) {
    case Null: return QVariant();
    case Integer:
        if (integer >= INT32_MIN && integer <= INT32_MAX)
            return QVariant(int(integer));
        return QVariant(integer);
    case Real: return QVariant(real);
    case Text: return QVariant(QString::fromUtf8(bytes));
    case Blob: return QVariant(bytes);
    }
    return QVariant();
}

bool operator==(const StoredValue& a, const StoredValue& b)
{
    if (a.cls != b.cls)
        return false;
    switch (a.cls) {
    case StoredValue::Null: return true;
    case StoredValue::Integer: return a.integer == b.integer;
    case StoredValue::Real: return a.real == b.real || (std::isnan(a.real) && std::isnan(b.real));
    case StoredValue::Text:
    case StoredValue::Blob: return a.bytes == b.bytes;
    }
    return false;
}

namespace {

bool nothing(const StoredValue& v)
{
    return v.cls == StoredValue::Null || (v.cls == StoredValue::Text && v.bytes.isEmpty());
}

bool numeric(const StoredValue& v)
{
    return v.cls == StoredValue::Integer || v.cls == StoredValue::Real;
}

// A real to 15 significant digits, correctly rounded.
std::string textForm(double v)
{
    char buf[32];
    const auto end = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 15).ptr;
    return std::string(buf, end);
}

// A real as SQLite writes it as text, by its own formatter: it rounds some values to 15 digits
// otherwise than textForm does (-82227.89813682565 as -82227.8981368257).
std::string sqliteTextForm(double v)
{
    char buf[48];
    sqlite3_snprintf(int(sizeof buf), buf, "%!.15g", v);
    return std::string(buf);
}

// Two reals are one stored value when they agree to the 15 significant digits that SQLite's text
// form keeps: another program that rewrites a row through that form (0.1 + 0.2 becomes 0.3)
// changes no number. Any change made by a value, however small in the digits shown, still counts.
bool sameReal(double a, double b)
{
    if (a == b || (std::isnan(a) && std::isnan(b)))
        return true;
    if (!std::isfinite(a) || !std::isfinite(b))
        return false;
    return textForm(a) == textForm(b) || sqliteTextForm(a) == sqliteTextForm(b);
}

bool sameNumber(const StoredValue& a, const StoredValue& b)
{
    if (a.cls == StoredValue::Integer && b.cls == StoredValue::Integer)
        return a.integer == b.integer;
    if (a.cls == StoredValue::Real && b.cls == StoredValue::Real)
        return sameReal(a.real, b.real);
    const qint64 i = a.cls == StoredValue::Integer ? a.integer : b.integer;
    const double r = a.cls == StoredValue::Real ? a.real : b.real;
    // Equal as numbers, not only once both are rounded to a double; a real that reads back as the
    // whole number through the text form too (3.0000000000000004 becomes 3).
    if (r == double(i) && std::fabs(r) < 9.2e18 && qint64(r) == i)
        return true;
    return std::fabs(double(i)) < 1e15 && sameReal(r, double(i));
}

bool truth(const StoredValue& v)
{
    if (v.cls == StoredValue::Text)
        return truthFromText(QString::fromUtf8(v.bytes));
    return v.cls == StoredValue::Integer ? v.integer != 0 : v.real != 0.0;
}

// A number another program wrote as text in a column of numbers is that number, as the forms
// read it ("12,5" shows as 12.5 does).
StoredValue asNumber(const StoredValue& v, ColumnKind kind)
{
    if (v.cls != StoredValue::Text
        || (kind != ColumnKind::Integer && kind != ColumnKind::SmallInt && kind != ColumnKind::Real
            && kind != ColumnKind::Currency))
        return v;
    const std::optional<double> n = numberFromText(QString::fromUtf8(v.bytes));
    if (!n)
        return v;
    StoredValue r;
    r.cls = StoredValue::Real;
    r.real = *n;
    return r;
}

} // namespace

bool sameForUser(const StoredValue& x, const StoredValue& y, ColumnKind kind)
{
    if (kind == ColumnKind::Bool) {
        // A yes/no shows only whether it is true, a text too ("Sim"); NULL and '' show as no.
        const bool nx = nothing(x), ny = nothing(y);
        const auto readable = [](const StoredValue& v) {
            return v.cls != StoredValue::Blob && (v.cls != StoredValue::Text || v.bytes.isValidUtf8());
        };
        if (readable(x) && readable(y))
            return (!nx && truth(x)) == (!ny && truth(y));
    }
    const StoredValue a = asNumber(x, kind), b = asNumber(y, kind);
    if (nothing(a) || nothing(b))
        return nothing(a) && nothing(b);
    if (numeric(a) && numeric(b))
        return sameNumber(a, b);
    if (a.cls != b.cls)
        return false;
    if (a.bytes == b.bytes)
        return true;
    if (kind == ColumnKind::DateTime && a.cls == StoredValue::Text) {
        // The same instant written in another form of the date, as the forms read it ("01/03/2024").
        const QDateTime da = dateFromText(QString::fromUtf8(a.bytes));
        const QDateTime db = dateFromText(QString::fromUtf8(b.bytes));
        return da.isValid() && db.isValid() && da == db && a.bytes.isValidUtf8() && b.bytes.isValidUtf8();
    }
    return false;
}

QString describe(const StoredValue& v)
{
    switch (v.cls) {
    case StoredValue::Null: return QStringLiteral("NULL");
    case StoredValue::Integer: return QString::number(v.integer);
    case StoredValue::Real: {
        QString t = QString::number(v.real, 'g', 17);
        if (!t.contains(u'.') && !t.contains(u'e') && !t.contains(u'n'))
            t += QStringLiteral(".0");
        return t;
    }
    case StoredValue::Text: {
        if (v.bytes.isValidUtf8())
            return u'\'' + QString::fromUtf8(v.bytes) + u'\'';
        QString out = QStringLiteral("'");
        for (char c : v.bytes) {
            const auto u = static_cast<unsigned char>(c);
            out += u < 0x80 ? QString(QChar(u)) : QStringLiteral("\\x%1").arg(u, 2, 16, QLatin1Char('0'));
        }
        return out + u'\'';
    }
    case StoredValue::Blob: return QStringLiteral("X'%1'").arg(QString::fromLatin1(v.bytes.toHex()));
    }
    return QString();
}

} // namespace sql
