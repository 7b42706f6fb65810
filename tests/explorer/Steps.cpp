/*
 * Writes a step as one line of six tab-separated fields and reads such lines back. Tabs, line
 * breaks and backslashes in the target, label and text are escaped before the join and restored
 * only after the split, so a tab inside one of them is not taken for a separator. Reading a file
 * parses each line to decide whether it is kept.
 */
#include "Steps.h"

#include <QFile>
#include <QTextStream>

namespace explorer {

namespace {

QString escape(const QString& s)
{
    QString out;
    out.reserve(s.size());
    for (QChar c : s) {
        if (c == u'\\')
            out += QStringLiteral("\\\\");
        else if (c == u'\t')
            out += QStringLiteral("\\t");
        else if (c == u'\n')
            out += QStringLiteral("\\n");
        else if (c == u'\r')
            out += QStringLiteral("\\r");
        else
            out += c;
    }
    return out;
}

QString unescape(const QString& s)
{
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        // A backslash that ends the string has nothing to escape and is kept. Before an unknown
        // letter it is dropped: \x gives x.
        if (s[i] != u'\\' || i + 1 == s.size()) {
            out += s[i];
            continue;
        }
        const QChar n = s[++i];
        out += n == u't' ? QChar(u'\t') : n == u'n' ? QChar(u'\n') : n == u'r' ? QChar(u'\r') : n;
    }
    return out;
}

} // namespace

QString Step::toLine() const
{
    return QStringList{kind, escape(target), escape(label), QString::number(a), QString::number(b), escape(text)}.join(
        u'\t');
}

bool Step::fromLine(const QString& line, Step& step)
{
    const QStringList f = line.split(u'\t');
    if (f.size() != 6 || f[0].isEmpty())
        return false;
    step.kind = f[0];
    step.target = unescape(f[1]);
    step.label = unescape(f[2]);
    step.a = f[3].toInt();
    step.b = f[4].toInt();
    step.text = unescape(f[5]);
    return true;
}

QStringList readSteps(const QString& path)
{
    QStringList lines;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return lines;
    QTextStream in(&f);
    in.setEncoding(QStringConverter::Utf8);
    while (!in.atEnd()) {
        const QString line = in.readLine();
        Step s;
        // The parsed step serves only as a test: the line itself is returned, still escaped, and
        // malformed lines are skipped.
        if (Step::fromLine(line, s))
            lines << line;
    }
    return lines;
}

} // namespace explorer
