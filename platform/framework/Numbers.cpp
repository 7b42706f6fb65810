#include "Numbers.h"

#include "Figures.h"
#include "MessageBox.h"

#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace fw {

namespace {

// Formats a plain number (ASCII digits, an optional leading minus, a point) with the locale's
// separators, rounding half away from zero on the decimal digits. Works on bytes and builds one
// string: display formatting runs for every painted cell and must stay cheap. False when the
// text is no plain number.
bool formatPlain(const char* text, qsizetype length, int decimals, const QLocale& locale, QString& out)
{
    qsizetype i = 0;
    const bool negative = length > 0 && text[0] == '-';
    if (negative)
        ++i;
    const qsizetype wholeStart = i;
    while (i < length && text[i] >= '0' && text[i] <= '9')
        ++i;
    const qsizetype wholeLength = i - wholeStart;
    qsizetype fractionStart = i, fractionLength = 0;
    if (i < length && text[i] == '.') {
        fractionStart = ++i;
        while (i < length && text[i] >= '0' && text[i] <= '9')
            ++i;
        fractionLength = i - fractionStart;
    }
    if (i != length || (wholeLength == 0 && fractionLength == 0))
        return false;
    if (decimals < 0)
        decimals = int(fractionLength);

    // The kept digits, whole part first, with one spare place in front for a carry.
    std::string digits(size_t(1 + wholeLength + decimals), '0');
    std::memcpy(digits.data() + 1, text + wholeStart, size_t(wholeLength));
    std::memcpy(digits.data() + 1 + wholeLength, text + fractionStart,
                size_t(std::min<qsizetype>(fractionLength, decimals)));
    if (fractionLength > decimals && text[fractionStart + decimals] >= '5') {
        qsizetype k = qsizetype(digits.size()) - 1;
        for (; digits[size_t(k)] == '9'; --k)
            digits[size_t(k)] = '0';
        ++digits[size_t(k)];
    }
    // Whole digits without leading zeros, at least one.
    size_t first = 0;
    const size_t wholeEnd = digits.size() - size_t(decimals);
    while (first + 1 < wholeEnd && digits[first] == '0')
        ++first;
    const bool zero = digits.find_first_not_of('0') == std::string::npos;

    const bool grouped = !(locale.numberOptions() & QLocale::OmitGroupSeparator);
    const QString groupSep = grouped ? locale.groupSeparator() : QString();
    const QString point = locale.decimalPoint();
    const size_t wholeDigits = wholeEnd - first;
    out.clear();
    out.reserve(qsizetype(wholeDigits + wholeDigits / 3 + size_t(decimals) + 3));
    if (negative && !zero)
        out += locale.negativeSign();
    for (size_t d = first; d < wholeEnd; ++d) {
        const size_t left = wholeEnd - d;
        if (d != first && left % 3 == 0)
            out += groupSep;
        out += QLatin1Char(digits[d]);
    }
    if (decimals > 0) {
        out += point;
        out += QLatin1StringView(digits.data() + wholeEnd, qsizetype(decimals));
    }
    return true;
}

} // namespace

QString formatNumberText(const QString& number, int decimals, const QLocale& locale)
{
    const QByteArray bytes = number.toLatin1();
    QString out;
    if (number.size() != bytes.size() || !formatPlain(bytes.constData(), bytes.size(), decimals, locale, out))
        return number;
    return out;
}

QString formatNumber(double value, int decimals, const QLocale& locale)
{
    if (!std::isfinite(value))
        return QStringLiteral("Erro");
    decimals = std::clamp(decimals, 0, 30);
    // Printed to the 15 significant digits a double holds faithfully (the C library's rounding
    // drops the binary value's own error: 2.675, stored as 2.67499999999999982, prints as
    // 2.67500000000000), and at least one digit past the decimals shown; then rounded half away
    // from zero on the decimal digits. So 2.675 shows as 2,68 as a user expects, while a figure
    // truly below a half, however near (-0.02234996 to four decimals), rounds toward zero.
    const int magnitude = value == 0 ? 0 : int(std::floor(std::log10(std::abs(value))));
    const int printed = std::clamp(std::max(decimals + 1, 14 - magnitude), 0, 340);
    char buffer[400];
    const int length = std::snprintf(buffer, sizeof buffer, "%.*f", printed, value);
    QString out;
    if (length <= 0 || length >= int(sizeof buffer) || !formatPlain(buffer, length, decimals, locale, out))
        return QString::number(value);
    return out;
}

namespace {

// The decimals that show a value's significant digits (as many as the column's decimals, up to
// four), at least the column's own.
int decimalsNeeded(double value, int decimals)
{
    if (!std::isfinite(value) || decimals == 0 || value == 0 || std::abs(value) >= 0.1)
        return decimals;
    const int digits = std::min(decimals, 4);
    const int magnitude = int(std::floor(std::log10(std::abs(value))));
    return std::max(decimals, digits - 1 - magnitude);
}

} // namespace

QString formatExponent(double value, int digits, const QLocale& locale)
{
    if (!std::isfinite(value))
        return formatNumber(value, 0, locale);
    if (value == 0)
        return QStringLiteral("0");
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*E", std::clamp(digits - 1, 0, 16), value);
    QString text = QString::fromLatin1(buffer);
    const qsizetype e = text.indexOf(u'E');
    QString mantissa = text.left(e);
    if (mantissa.contains(u'.')) {
        while (mantissa.endsWith(u'0'))
            mantissa.chop(1);
        if (mantissa.endsWith(u'.'))
            mantissa.chop(1);
    }
    mantissa.replace(u'.', locale.decimalPoint());
    if (mantissa.startsWith(u'-'))
        mantissa.replace(0, 1, locale.negativeSign());
    return mantissa + text.mid(e);
}

QString formatSignificant(double value, int decimals, const QLocale& locale)
{
    // The most decimals a figure shows before it turns to exponent notation.
    constexpr int kMostDecimals = 15;
    decimals = std::clamp(decimals, 0, 30);
    const int needed = decimalsNeeded(value, decimals);
    if (needed <= decimals)
        return formatNumber(value, decimals, locale);
    if (needed > kMostDecimals)
        return formatExponent(value, std::min(decimals, 4), locale);
    QString text = formatNumber(value, needed, locale);
    // Zeros past the column's decimals say nothing.
    for (int shown = needed; shown > decimals && text.endsWith(u'0'); --shown)
        text.chop(1);
    return text;
}

Digits columnDigits(const double* values, std::size_t count, int decimals)
{
    // Up to four decimals past the column's own a figure is about as wide as the column makes
    // room for; beyond them the column turns to exponent notation as a whole.
    constexpr int kMostExtraDecimals = 4;
    decimals = std::clamp(decimals, 0, 30);
    for (std::size_t i = 0; i < count; ++i)
        if (decimalsNeeded(values[i], decimals) > decimals + kMostExtraDecimals)
            return Digits::Exponent;
    return Digits::Significant;
}

double roundDecimals(double value, int decimals)
{
    if (!std::isfinite(value))
        return value;
    QLocale plain = QLocale::c();
    plain.setNumberOptions(QLocale::OmitGroupSeparator);
    bool ok = false;
    const double rounded = formatNumber(value, decimals, plain).toDouble(&ok);
    return ok ? rounded : value;
}

QString formatPattern(const QString& pattern, double value, const QLocale& locale)
{
    static const QString flagChars = QStringLiteral("-+ 0#");
    static const QString lengthChars = QStringLiteral("hlLqjzt");
    const QString erro = QStringLiteral("Erro");
    QString out;
    const int n = int(pattern.size());
    int i = 0;
    while (i < n) {
        const QChar c = pattern[i];
        if (c != u'%') {
            out += c;
            ++i;
            continue;
        }
        if (i + 1 < n && pattern[i + 1] == u'%') {
            out += u'%';
            i += 2;
            continue;
        }
        int j = i + 1;
        QString flags;
        while (j < n && flagChars.contains(pattern[j]))
            flags += pattern[j++];
        int width = 0;
        while (j < n && pattern[j].isDigit())
            width = width * 10 + pattern[j++].digitValue();
        int precision = -1;
        if (j < n && pattern[j] == u'.') {
            ++j;
            precision = 0;
            while (j < n && pattern[j].isDigit())
                precision = precision * 10 + pattern[j++].digitValue();
        }
        while (j < n && lengthChars.contains(pattern[j]))
            ++j;
        if (j >= n) {
            out += pattern.mid(i);
            break;
        }
        const char conv = char(pattern[j].toLatin1());
        QString piece;
        bool numeric = true;
        switch (conv) {
        case 'd':
        case 'i':
        case 'u': piece = std::isfinite(value) ? QString::number(qint64(std::llround(value))) : erro; break;
        case 'f':
        case 'F': piece = formatNumber(value, precision < 0 ? 6 : precision, locale); break;
        case 'e':
        case 'E':
        case 'g':
        case 'G': {
            if (!std::isfinite(value)) {
                piece = erro;
                break;
            }
            const QByteArray format = "%." + QByteArray::number(precision < 0 ? 6 : precision) + conv;
            piece = QString::asprintf(format.constData(), value);
            // A plain fixed text gets the grouping of every other number; an exponent keeps
            // its form with the locale's decimal mark.
            if (piece.contains(u'e', Qt::CaseInsensitive))
                piece.replace(u'.', locale.decimalPoint());
            else
                piece = formatNumberText(piece, -1, locale);
            break;
        }
        case 'x':
        case 'X':
        case 'o':
            piece = std::isfinite(value) ? QString::number(qint64(std::llround(value)), conv == 'o' ? 8 : 16) : erro;
            if (conv == 'X')
                piece = piece.toUpper();
            break;
        default:
            piece = pattern.mid(i, j - i + 1);
            numeric = false;
            break;
        }
        if (numeric && flags.contains(u'+') && value >= 0 && piece != erro)
            piece.prepend(u'+');
        if (piece.size() < width) {
            if (flags.contains(u'-'))
                piece = piece.leftJustified(width, u' ');
            else if (flags.contains(u'0') && numeric && piece != erro) {
                const bool sign = piece.startsWith(u'-') || piece.startsWith(u'+');
                piece.insert(sign ? 1 : 0, QString(width - piece.size(), u'0'));
            } else
                piece = piece.rightJustified(width, u' ');
        }
        out += piece;
        i = j + 1;
    }
    return out;
}

std::optional<double> parseNumber(const QString& text, const QLocale& locale)
{
    QString t = text.trimmed();
    if (t.startsWith(QStringLiteral("R$")))
        t = t.mid(2).trimmed();
    if (t.endsWith(u'%'))
        t = t.chopped(1).trimmed();
    if (t.isEmpty())
        return std::nullopt;

    const QString dec = locale.decimalPoint();
    const QString grp = locale.groupSeparator();
    QString sign;
    if (t.startsWith(u'-') || t.startsWith(u'+') || t.startsWith(locale.negativeSign())) {
        sign = t.startsWith(u'+') ? QString() : QStringLiteral("-");
        t = t.mid(1);
    }
    QString mantissa = t;
    QString exponent;
    const int e = t.indexOf(QRegularExpression(QStringLiteral("[eE]")));
    if (e >= 0) {
        mantissa = t.left(e);
        exponent = t.mid(e + 1);
        static const QRegularExpression expRe(QStringLiteral("^[+-]?[0-9]+$"));
        if (!expRe.match(exponent).hasMatch())
            return std::nullopt;
    }
    const int point = mantissa.indexOf(dec);
    QString whole = point >= 0 ? mantissa.left(point) : mantissa;
    const QString fraction = point >= 0 ? mantissa.mid(point + dec.size()) : QString();
    // Thousands separators are accepted only in their places: 1-3 digits, then groups of 3.
    if (!grp.isEmpty() && whole.contains(grp)) {
        const QStringList parts = whole.split(grp);
        if (parts.front().isEmpty() || parts.front().size() > 3)
            return std::nullopt;
        for (qsizetype i = 1; i < parts.size(); ++i)
            if (parts[i].size() != 3)
                return std::nullopt;
        whole = parts.join(QString());
    }
    static const QRegularExpression digits(QStringLiteral("^[0-9]*$"));
    if (!digits.match(whole).hasMatch() || !digits.match(fraction).hasMatch() || (whole.isEmpty() && fraction.isEmpty()))
        return std::nullopt;
    QString plain = sign + (whole.isEmpty() ? QStringLiteral("0") : whole);
    if (!fraction.isEmpty())
        plain += u'.' + fraction;
    if (!exponent.isEmpty())
        plain += u'e' + exponent;
    bool ok = false;
    const double v = plain.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

double leadingNumber(const QString& text, const QLocale& locale)
{
    const QString dec = QRegularExpression::escape(locale.decimalPoint());
    const QRegularExpression re(QStringLiteral("^\\s*([+-]?(?:[0-9]+(?:%1[0-9]*)?|%1[0-9]+)(?:[eE][+-]?[0-9]+)?)").arg(dec));
    const auto m = re.match(text);
    if (!m.hasMatch())
        return 0.0;
    QString plain = m.captured(1);
    plain.replace(locale.decimalPoint(), QStringLiteral("."));
    bool ok = false;
    const double v = plain.toDouble(&ok);
    return ok ? v : 0.0;
}

} // namespace fw

void FormatDouble(QString& out, double value, int decimals, fw::Digits digits)
{
    switch (digits) {
    case fw::Digits::Significant: out = fw::formatSignificant(value, decimals); break;
    case fw::Digits::Exponent: out = fw::formatExponent(value, std::clamp(decimals, 1, 4)); break;
    case fw::Digits::Decimals: out = fw::formatNumber(value, decimals); break;
    }
}

void FormatDoublePercent(QString& out, double value, int decimals, int percent, fw::Digits digits)
{
    FormatDouble(out, value, decimals, digits);
    if (percent == 1 && std::isfinite(value))
        out += u'%';
}

QString FormatLocaleNumber(const QString& number, int decimals)
{
    return fw::formatNumberText(number, decimals);
}

double TextToDouble(const QString& text, QChar grouping, const QLocale& locale)
{
    QString t = text;
    t.remove(u'R');
    t.remove(u'$');
    t.remove(grouping);
    return fw::leadingNumber(t, locale);
}

double TextToDouble(const QString& text, QChar grouping)
{
    return TextToDouble(text, grouping, fw::displayLocale());
}

int ShowLastError(const QString& operation)
{
    const int code = errno;
    if (code == 0)
        return 0;
    char buffer[256] = {};
    // The GNU variant returns the text, which may or may not be the buffer.
    const char* message = strerror_r(code, buffer, sizeof buffer);
    const QString text = QStringLiteral("%1 failed with error %2: %3\n")
                             .arg(operation)
                             .arg(code)
                             .arg(QString::fromLocal8Bit(message));
    fw::MessageBox(text, QStringLiteral("Error"), fw::MB_OK);
    return code;
}

QString ComErrorText(long code, const QString& message, const QString& source, const QString& description)
{
    // The format ends each field with its own full stop: a worded text's last one is not doubled.
    const auto semPonto = [](QString text) {
        if (text.endsWith(u'.') && !text.endsWith(QLatin1String("..")))
            text.chop(1);
        return text;
    };
    // The code is 32 bits wide: a failure's (negative) code is not widened to 16 digits.
    return QStringLiteral("Erro:%1.\nMensagem Erro:%2.\nFonte:%3.\nDescrição:%4.\n")
        .arg(QStringLiteral("%1").arg(static_cast<quint32>(code), 8, 16, QLatin1Char('0')), semPonto(message),
             source.isNull() ? QStringLiteral("(null)") : source,
             description.isNull() ? QStringLiteral("(null)") : semPonto(description));
}

void ShowComError(long code, const QString& message, const QString& source, const QString& description)
{
    fw::AfxMessageBox(ComErrorText(code, message, source, description), fw::MB_ICONSTOP);
}

CSplitPath::CSplitPath(const QString& path)
{
    const int slash = path.lastIndexOf(u'/');
    m_dir = path.left(slash + 1);
    const QString name = path.mid(slash + 1);
    const int dot = name.lastIndexOf(u'.');
    m_fname = dot >= 0 ? name.left(dot) : name;
    m_ext = dot >= 0 ? name.mid(dot) : QString();
}
