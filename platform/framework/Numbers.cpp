#include "Numbers.h"

#include "MessageBox.h"

#include <QRegularExpression>

#include <cerrno>
#include <cmath>
#include <cstring>

namespace fw {

namespace {

// Digits of a plain number text, split at the point.
struct PlainNumber {
    bool negative = false;
    QString whole;
    QString fraction;
};

std::optional<PlainNumber> splitPlain(const QString& text)
{
    static const QRegularExpression re(QStringLiteral("^(-?)([0-9]*)(?:\\.([0-9]*))?$"));
    const auto m = re.match(text);
    if (!m.hasMatch() || (m.capturedLength(2) == 0 && m.capturedLength(3) == 0))
        return std::nullopt;
    return PlainNumber{!m.captured(1).isEmpty(), m.captured(2), m.captured(3)};
}

// Rounds the digits half away from zero to the given decimals.
void roundDigits(PlainNumber& n, int decimals)
{
    if (n.fraction.size() <= decimals) {
        n.fraction = n.fraction.leftJustified(decimals, u'0');
        return;
    }
    const bool up = n.fraction.at(decimals) >= u'5';
    QString digits = n.whole + n.fraction.left(decimals);
    if (up) {
        int i = digits.size() - 1;
        for (; i >= 0; --i) {
            if (digits[i] == u'9') {
                digits[i] = u'0';
            } else {
                digits[i] = QChar(digits[i].unicode() + 1);
                break;
            }
        }
        if (i < 0)
            digits.prepend(u'1');
    }
    n.whole = digits.left(digits.size() - decimals);
    n.fraction = digits.right(decimals);
}

QString group(const QString& whole, const QString& separator)
{
    if (separator.isEmpty() || whole.size() <= 3)
        return whole;
    QString out;
    const int first = whole.size() % 3 == 0 ? 3 : whole.size() % 3;
    out += whole.left(first);
    for (int i = first; i < whole.size(); i += 3)
        out += separator + whole.mid(i, 3);
    return out;
}

} // namespace

QString formatNumberText(const QString& number, int decimals, const QLocale& locale)
{
    auto parsed = splitPlain(number);
    if (!parsed)
        return number;
    PlainNumber n = *parsed;
    if (decimals < 0)
        decimals = n.fraction.size();
    roundDigits(n, decimals);
    while (n.whole.size() > 1 && n.whole.front() == u'0')
        n.whole.remove(0, 1);
    if (n.whole.isEmpty())
        n.whole = QStringLiteral("0");
    const bool zero = !(n.whole + n.fraction).contains(QRegularExpression(QStringLiteral("[1-9]")));
    const bool grouped = !(locale.numberOptions() & QLocale::OmitGroupSeparator);
    QString out = group(n.whole, grouped ? locale.groupSeparator() : QString());
    if (decimals > 0)
        out += locale.decimalPoint() + n.fraction;
    if (n.negative && !zero)
        out.prepend(locale.negativeSign());
    return out;
}

QString formatNumber(double value, int decimals, const QLocale& locale)
{
    if (!std::isfinite(value))
        return QStringLiteral("Erro");
    decimals = std::max(decimals, 0);
    // Printed with at least six decimals (the C library's own rounding), then rounded on the
    // decimal digits, so 2.675 shows as 2,68 as a user expects.
    const QString plain = QString::asprintf("%.*f", std::max(decimals, 6), value);
    return formatNumberText(plain, decimals, locale);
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

void FormatDouble(QString& out, double value, int decimals)
{
    out = fw::formatNumber(value, decimals);
}

void FormatDoublePercent(QString& out, double value, int decimals, int percent)
{
    out = fw::formatNumber(value, decimals);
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

void ShowComError(long code, const QString& message, const QString& source, const QString& description)
{
    const QString text = QStringLiteral("Erro:%1.\nMensagem Erro:%2.\nFonte:%3.\nDescrição:%4.\n")
                             .arg(QString::asprintf("%08lx", static_cast<unsigned long>(code)), message,
                                  source.isNull() ? QStringLiteral("(null)") : source,
                                  description.isNull() ? QStringLiteral("(null)") : description);
    fw::AfxMessageBox(text, fw::MB_ICONSTOP);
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
