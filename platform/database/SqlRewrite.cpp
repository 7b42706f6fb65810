#include "SqlRewrite.h"

#include "Types.h"

#include <algorithm>
#include <vector>

namespace sql {

namespace {

bool isIdentChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

// End (exclusive) of the quoted text or name that opens at i with ', " or `; the quote doubled
// stands for itself. The rest of the text when it is never closed.
qsizetype quotedEnd(const QString& s, qsizetype i)
{
    const QChar q = s[i];
    const qsizetype n = s.size();
    qsizetype j = i + 1;
    while (j < n) {
        if (s[j] == q) {
            if (j + 1 < n && s[j + 1] == q) {
                j += 2;
                continue;
            }
            return j + 1;
        }
        ++j;
    }
    return n;
}

// End (exclusive) of the bracketed name that opens at i.
qsizetype bracketEnd(const QString& s, qsizetype i)
{
    const qsizetype j = s.indexOf(u']', i + 1);
    return j < 0 ? s.size() : j + 1;
}

// #m/d/yyyy[ h:mm[:ss] [AM|PM]]# or #yyyy-mm-dd[ ...]# as stored text; empty when not a date.
QString dateLiteral(const QString& body)
{
    const QDateTime dt = parseAccessDate(body);
    return dt.isValid() ? QLatin1Char('\'') + toDbDateTime(dt) + QLatin1Char('\'') : QString();
}

// --- RIGHT JOIN written lookup-first -------------------------------------------------------
//
// The Access texts name each lookup table first: "L RIGHT JOIN (X) ON c". SQLite runs that, but
// its planner cannot reorder a RIGHT JOIN and scans L against the whole of X, which grows with the
// square of the rows. "(X) LEFT JOIN L ON c" gives the same rows and lets it look L up by key.

struct Token {
    enum Kind { Word, Name, Text, Punct } kind;
    qsizetype start;
    qsizetype end;
};

std::vector<Token> lexSql(const QString& s)
{
    std::vector<Token> out;
    const qsizetype n = s.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = s[i];
        if (c.isSpace()) {
            ++i;
            continue;
        }
        const qsizetype start = i;
        if (c == u'\'' || c == u'"' || c == u'`') {
            i = quotedEnd(s, i);
            out.push_back({c == u'\'' ? Token::Text : Token::Name, start, i});
        } else if (c == u'[') {
            i = bracketEnd(s, i);
            out.push_back({Token::Name, start, i});
        } else if (isIdentChar(c)) {
            while (i < n && isIdentChar(s[i]))
                ++i;
            out.push_back({Token::Word, start, i});
        } else {
            ++i;
            out.push_back({Token::Punct, start, i});
        }
    }
    return out;
}

class JoinSwapper {
public:
    explicit JoinSwapper(const QString& s) : m_s(s), m_t(lexSql(s)) {}

    // The text with every RIGHT JOIN turned around; the text unchanged when a select list has a
    // bare "*", whose column order follows the order of the tables.
    QString run()
    {
        for (std::size_t k = 0; k < m_t.size(); ++k)
            if (isPunct(k, u'*') && !(k > 0 && isPunct(k - 1, u'.')) && (isPunct(k + 1, u',') || isWord(k + 1, "FROM")))
                return m_s;
        return m_s.left(m_t.empty() ? m_s.size() : m_t.front().start) + copy(0, m_t.size())
            + m_s.mid(m_t.empty() ? m_s.size() : m_t.back().end);
    }

private:
    const QString& m_s;
    std::vector<Token> m_t;

    QStringView text(std::size_t k) const { return QStringView(m_s).mid(m_t[k].start, m_t[k].end - m_t[k].start); }
    bool isPunct(std::size_t k, char16_t c) const
    {
        return k < m_t.size() && m_t[k].kind == Token::Punct && m_s[m_t[k].start] == c;
    }
    bool isWord(std::size_t k, const char* w) const
    {
        return k < m_t.size() && m_t[k].kind == Token::Word && text(k).compare(QLatin1String(w), Qt::CaseInsensitive) == 0;
    }
    // The blanks between token k-1 and token k.
    QString gap(std::size_t k) const
    {
        const qsizetype from = k == 0 ? m_t[k].start : m_t[k - 1].end;
        return m_s.mid(from, m_t[k].start - from);
    }
    // The text from the start of token a to the end of token b.
    QString span(std::size_t a, std::size_t b) const { return m_s.mid(m_t[a].start, m_t[b].end - m_t[a].start); }
    bool isKeyword(std::size_t k) const
    {
        static const char* const words[] = {"SELECT", "FROM", "WHERE", "GROUP", "ORDER", "HAVING", "UNION", "EXCEPT",
                                            "INTERSECT", "LIMIT", "JOIN", "INNER", "LEFT", "RIGHT", "FULL", "OUTER",
                                            "CROSS", "NATURAL", "ON", "USING", "AS", "AND", "OR", "NOT"};
        for (const char* w : words)
            if (isWord(k, w))
                return true;
        return false;
    }
    bool isTableName(std::size_t k) const
    {
        return k < m_t.size() && (m_t[k].kind == Token::Name || (m_t[k].kind == Token::Word && !isKeyword(k)));
    }
    // Index of the ")" that closes the "(" at k; m_t.size() when it is never closed.
    std::size_t closing(std::size_t k) const
    {
        int depth = 0;
        for (std::size_t j = k; j < m_t.size(); ++j) {
            if (isPunct(j, u'('))
                ++depth;
            else if (isPunct(j, u')') && --depth == 0)
                return j;
        }
        return m_t.size();
    }
    // Where an ON condition that starts at k ends (exclusive), within [k, end).
    std::size_t conditionEnd(std::size_t k, std::size_t end) const
    {
        for (std::size_t j = k; j < end; ++j) {
            if (isPunct(j, u'(')) {
                j = closing(j);
                continue;
            }
            if (isPunct(j, u')') || isPunct(j, u',') || isPunct(j, u';'))
                return j;
            for (const char* w : {"WHERE", "GROUP", "ORDER", "HAVING", "UNION", "EXCEPT", "INTERSECT", "LIMIT", "JOIN",
                                  "INNER", "CROSS", "NATURAL", "FULL", "OUTER"})
                if (isWord(j, w))
                    return j;
            if ((isWord(j, "LEFT") || isWord(j, "RIGHT")) && (isWord(j + 1, "JOIN") || isWord(j + 1, "OUTER")))
                return j;
        }
        return end;
    }

    // Tokens [b, e) with the blanks before each but the first; parentheses and FROM parts
    // inside have their joins turned around.
    QString copy(std::size_t b, std::size_t e) const
    {
        QString out;
        std::size_t k = b;
        while (k < e) {
            if (k > b)
                out += gap(k);
            if (isPunct(k, u'(')) {
                const std::size_t c = std::min(closing(k), e);
                out += u'(';
                if (k + 1 < c) {
                    out += gap(k + 1);
                    out += inner(k + 1, c);
                }
                if (c < e) {
                    out += gap(c);
                    out += u')';
                }
                k = c + 1;
                continue;
            }
            out += text(k);
            if (isWord(k, "FROM") && k + 1 < e) {
                std::size_t next = k + 1;
                QString chain;
                if (joinChain(k + 1, e, chain, next)) {
                    out += gap(k + 1);
                    out += chain;
                    k = next;
                    continue;
                }
            }
            ++k;
        }
        return out;
    }

    // The inside of a parenthesis: a join of its own, or anything else copied.
    QString inner(std::size_t b, std::size_t e) const
    {
        QString chain;
        std::size_t next = b;
        if (!joinChain(b, e, chain, next))
            return copy(b, e);
        return next < e ? chain + gap(next) + copy(next, e) : chain;
    }

    // One table or parenthesis of a FROM part, with an optional alias; false when [k] is neither.
    bool primary(std::size_t k, std::size_t e, QString& out, std::size_t& next) const
    {
        if (isPunct(k, u'(')) {
            const std::size_t c = closing(k);
            if (c >= e)
                return false;
            out = copy(k, c + 1);
            next = c + 1;
        } else if (isTableName(k) && k < e) {
            out = text(k).toString();
            next = k + 1;
        } else {
            return false;
        }
        if (isWord(next, "AS") && isTableName(next + 1) && next + 1 < e) {
            out += gap(next) + span(next, next + 1);
            next += 2;
        } else if (next < e && isTableName(next)) {
            out += gap(next) + span(next, next);
            next += 1;
        }
        return true;
    }

    // A join chain from k: first item, then "<join> item [ON condition]" repeated. Writes it with
    // each RIGHT JOIN turned into a LEFT JOIN with its sides swapped (what stands left of it in
    // parentheses), up to the first token that continues no join (next); false when no table or
    // parenthesis starts at k. Every token is written once, so nesting costs no repeated work.
    bool joinChain(std::size_t k, std::size_t e, QString& out, std::size_t& next) const
    {
        QString acc;
        std::size_t j = 0;
        if (!primary(k, e, acc, j))
            return false;
        bool single = true;
        while (j < e) {
            std::size_t p = j;
            bool right = false;
            if (isWord(p, "RIGHT")) {
                right = true;
                ++p;
                if (isWord(p, "OUTER"))
                    ++p;
            } else if (isWord(p, "LEFT") || isWord(p, "INNER") || isWord(p, "CROSS")) {
                ++p;
                if (isWord(p, "OUTER"))
                    ++p;
            }
            if (!isWord(p, "JOIN") || p >= e)
                break;
            QString item;
            std::size_t afterItem = 0;
            if (!primary(p + 1, e, item, afterItem))
                break;
            if (!isWord(afterItem, "ON") || afterItem >= e) {
                if (right)
                    break; // USING or no condition: this join and the rest left as written
                acc += gap(j) + span(j, p) + gap(p + 1) + item;
                j = afterItem;
                single = false;
                continue;
            }
            const std::size_t condEnd = conditionEnd(afterItem + 1, e);
            const QString cond = afterItem + 1 < condEnd ? gap(afterItem + 1) + copy(afterItem + 1, condEnd) : QString();
            if (right) {
                acc = item + QStringLiteral(" LEFT JOIN ") + (single ? acc : QLatin1Char('(') + acc + QLatin1Char(')'))
                    + QStringLiteral(" ON") + cond;
            } else {
                acc += gap(j) + span(j, p) + gap(p + 1) + item
                    + gap(afterItem) + span(afterItem, afterItem) + cond;
            }
            single = false;
            j = condEnd;
        }
        out = acc;
        next = j;
        return true;
    }
};

} // namespace

QString rewriteAccessSql(const QString& sqlText)
{
    return rewriteAccessForms(turnRightJoins(sqlText));
}

QString turnRightJoins(const QString& sqlText)
{
    if (!sqlText.contains(QLatin1String("right"), Qt::CaseInsensitive)
        || !sqlText.contains(QLatin1String("join"), Qt::CaseInsensitive))
        return sqlText;
    return JoinSwapper(sqlText).run();
}

QString rewriteAccessForms(const QString& s)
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
        if (c == u'\'' || c == u'"' || c == u'[') {
            // Quoted text or name, bracketed name: copied as it stands.
            const qsizetype j = c == u'[' ? bracketEnd(s, i) : quotedEnd(s, i);
            out += QStringView(s).mid(i, j - i);
            i = j;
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
