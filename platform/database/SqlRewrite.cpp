#include "SqlRewrite.h"

#include "Types.h"

#include <QDate>
#include <QStringList>
#include <QTime>

namespace sql {

namespace {

bool isIdentChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

// #m/d/yyyy[ h:mm[:ss] [AM|PM]]# or #yyyy-mm-dd[ ...]# as stored text; empty when not a date.
QString dateLiteral(const QString& body)
{
    QStringList parts = body.trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return QString();
    QDate date;
    if (parts[0].contains(u'/')) {
        const QStringList mdy = parts[0].split(u'/');
        if (mdy.size() != 3)
            return QString();
        bool ok1 = false, ok2 = false, ok3 = false;
        const int m = mdy[0].toInt(&ok1), d = mdy[1].toInt(&ok2);
        int y = mdy[2].toInt(&ok3);
        if (!ok1 || !ok2 || !ok3)
            return QString();
        if (mdy[2].size() <= 2)
            y += y < 30 ? 2000 : 1900;
        date = QDate(y, m, d);
    } else {
        date = QDate::fromString(parts[0], QStringLiteral("yyyy-MM-dd"));
    }
    if (!date.isValid())
        return QString();
    QTime time(0, 0);
    if (parts.size() > 1) {
        const QString t = parts[1];
        time = QTime::fromString(t, t.count(u':') == 2 ? QStringLiteral("h:m:s") : QStringLiteral("h:m"));
        if (!time.isValid())
            return QString();
        if (parts.size() > 2) {
            const QString ampm = parts[2].toUpper();
            if (ampm == QLatin1String("PM") && time.hour() < 12)
                time = time.addSecs(12 * 3600);
            else if (ampm == QLatin1String("AM") && time.hour() == 12)
                time = time.addSecs(-12 * 3600);
        }
    }
    return QLatin1Char('\'') + toDbDateTime(QDateTime(date, time)) + QLatin1Char('\'');
}

} // namespace

QString rewriteAccessSql(const QString& s)
{
    // Fast path: nothing Access-only can be there.
    bool maybe = false;
    for (QChar c : s) {
        if (c == u'!' || c == u'#' || c == u'&' || c == u'/') {
            maybe = true;
            break;
        }
    }
    if (!maybe) {
        if (!s.contains(QLatin1String("true"), Qt::CaseInsensitive) && !s.contains(QLatin1String("false"), Qt::CaseInsensitive)
            && !s.contains(QLatin1String("distinctrow"), Qt::CaseInsensitive)
            && !s.contains(QLatin1String("left"), Qt::CaseInsensitive)
            && !s.contains(QLatin1String("right"), Qt::CaseInsensitive))
            return s;
    }

    QString out;
    out.reserve(s.size() + 16);
    const qsizetype n = s.size();
    qsizetype i = 0;
    // The last non-blank token written, to recognise "= True" and a function call's name.
    QString lastOp;
    auto lastNonBlank = [&out]() -> QChar {
        for (qsizetype k = out.size() - 1; k >= 0; --k)
            if (!out[k].isSpace())
                return out[k];
        return QChar();
    };
    while (i < n) {
        const QChar c = s[i];
        if (c == u'\'' || c == u'"') {
            // Quoted text or name: copied as it stands.
            qsizetype j = i + 1;
            while (j < n) {
                if (s[j] == c) {
                    if (j + 1 < n && s[j + 1] == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            out += QStringView(s).mid(i, std::min(j + 1, n) - i);
            i = j + 1;
            lastOp.clear();
            continue;
        }
        if (c == u'[') {
            qsizetype j = s.indexOf(u']', i + 1);
            if (j < 0)
                j = n - 1;
            out += QStringView(s).mid(i, j - i + 1);
            i = j + 1;
            lastOp.clear();
            continue;
        }
        if (c == u'!') {
            const QChar prev = lastNonBlank();
            const QChar next = i + 1 < n ? s[i + 1] : QChar();
            if (next != u'=' && (prev == u']' || isIdentChar(prev)) && (next == u'[' || next.isLetter() || next == u'_')) {
                out += u'.';
                ++i;
                continue;
            }
        }
        if (c == u'#') {
            const qsizetype j = s.indexOf(u'#', i + 1);
            if (j > i) {
                const QString lit = dateLiteral(s.mid(i + 1, j - i - 1));
                if (!lit.isEmpty()) {
                    out += lit;
                    i = j + 1;
                    lastOp.clear();
                    continue;
                }
            }
        }
        if (c == u'/' && (i + 1 >= n || s[i + 1] != u'*') && lastNonBlank() != u'*') {
            // Access divides as floating point; SQLite would cut two integers.
            out += QLatin1String("*1.0/");
            ++i;
            lastOp.clear();
            continue;
        }
        if (c == u'&') {
            out += QLatin1String("||");
            ++i;
            lastOp.clear();
            continue;
        }
        if (c == u'=' || c == u'<' || c == u'>') {
            qsizetype j = i + 1;
            while (j < n && (s[j] == u'=' || s[j] == u'<' || s[j] == u'>'))
                ++j;
            lastOp = s.mid(i, j - i);
            out += lastOp;
            i = j;
            continue;
        }
        if (c.isLetter() || c == u'_') {
            qsizetype j = i + 1;
            while (j < n && isIdentChar(s[j]))
                ++j;
            const QString word = s.mid(i, j - i);
            const QChar prevChar = lastNonBlank();
            const bool qualified = prevChar == u'.'; // a column after "T."
            if (!qualified && (word.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0
                               || word.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
                && (lastOp == QLatin1String("=") || lastOp == QLatin1String("<>"))) {
                // Yes/no columns hold -1: compare with zero instead of with 1.
                const bool isTrue = word.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
                const bool equal = lastOp == QLatin1String("=");
                // Drop the operator just written and put the zero test in its place.
                qsizetype k = out.size();
                while (k > 0 && out[k - 1].isSpace())
                    --k;
                out.truncate(k - lastOp.size());
                out += (isTrue == equal) ? QLatin1String("<> 0") : QLatin1String("= 0");
                i = j;
                lastOp.clear();
                continue;
            }
            if (!qualified && word.compare(QLatin1String("DISTINCTROW"), Qt::CaseInsensitive) == 0) {
                out += QLatin1String("DISTINCT");
                i = j;
                lastOp.clear();
                continue;
            }
            if (!qualified
                && (word.compare(QLatin1String("Left"), Qt::CaseInsensitive) == 0
                    || word.compare(QLatin1String("Right"), Qt::CaseInsensitive) == 0)) {
                // Left( and Right( as functions; LEFT/RIGHT JOIN stay keywords.
                qsizetype k = j;
                while (k < n && s[k].isSpace())
                    ++k;
                if (k < n && s[k] == u'(') {
                    out += QLatin1String("acc_") + word.toLower();
                    i = j;
                    lastOp.clear();
                    continue;
                }
            }
            out += word;
            i = j;
            lastOp.clear();
            continue;
        }
        if (!c.isSpace())
            lastOp.clear();
        out += c;
        ++i;
    }
    return out;
}

} // namespace sql
