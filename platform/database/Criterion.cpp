/*
 * Turns the text of a recordset criterion into a tree of Node objects and tests rows against that
 * tree. The Parser constructor splits the whole text into tokens; parseAll then walks them by
 * recursive descent, resolving field names to indexes through the caller's fieldOf. evaluate walks
 * the finished tree for one row and fetches cells through valueOf, so one parse can serve many
 * rows. Errors in the text surface while parsing, through fail. compareValues orders two cells
 * without a tree, but shares the number helpers with the criterion tests.
 */
#include "Criterion.h"

#include "Error.h"
#include "Types.h"

namespace sql::criterion {

namespace {

// A name is held without its brackets and a text without its quotes. number is set for Number
// tokens only, and a default Token is the End that closes the list.
struct Token {
    enum Type { End, Name, Number, Text, Date, Op, LParen, RParen };
    Type type = End;
    QString text;
    double number = 0;
};

// Both strings go in through one arg call, so a "%2" typed inside the criterion is not taken for a
// placeholder. parseLiteral relies on the noreturn mark: it ends in this call with no value to
// return.
[[noreturn]] void fail(const QString& text, const QString& why)
{
    throw Error(ADO_E_ARGUMENT, QStringLiteral("Bad criterion \"%1\": %2.").arg(text, why),
                QStringLiteral("Quoral.Recordset"));
}

class Parser {
public:
    // The text is copied but fieldOf is held by reference, so the function must outlive the
    // parser.
    Parser(const QString& text, const std::function<int(const QString&)>& fieldOf) : m_text(text), m_fieldOf(fieldOf)
    {
        tokenize();
    }

    std::unique_ptr<Node> parseAll()
    {
        auto n = parseOr();
        // A complete expression may still leave tokens behind: "A = 1 2" parses up to 1, and the
        // leftover 2 is refused here instead of being ignored.
        if (peek().type != Token::End)
            fail(m_text, QStringLiteral("unexpected \"%1\"").arg(peek().text));
        return n;
    }

private:
    void tokenize()
    {
        const QString& s = m_text;
        qsizetype i = 0;
        while (i < s.size()) {
            const QChar c = s[i];
            if (c.isSpace()) {
                ++i;
                continue;
            }
            Token t;
            if (c == u'(') {
                t.type = Token::LParen;
                t.text = c;
                ++i;
            } else if (c == u')') {
                t.type = Token::RParen;
                t.text = c;
                ++i;
            } else if (c == u'[') {
                // Brackets let a name hold spaces or signs: [Valor Total] becomes the name Valor
                // Total. The first "]" ends it; there is no escape for one.
                const qsizetype e = s.indexOf(u']', i + 1);
                if (e < 0)
                    fail(s, QStringLiteral("unclosed ["));
                t.type = Token::Name;
                t.text = s.mid(i + 1, e - i - 1);
                i = e + 1;
            } else if (c == u'\'' || c == u'"') {
                const QChar q = c;
                QString v;
                ++i;
                bool closed = false;
                while (i < s.size()) {
                    // A doubled quote stands for one quote inside the text, so 'a''b' gives a'b.
                    // Only the quote that opened the text counts; the other kind is an ordinary
                    // character.
                    if (s[i] == q) {
                        if (i + 1 < s.size() && s[i + 1] == q) {
                            v += q;
                            i += 2;
                            continue;
                        }
                        ++i;
                        closed = true;
                        break;
                    }
                    v += s[i++];
                }
                if (!closed)
                    fail(s, QStringLiteral("unclosed text"));
                t.type = Token::Text;
                t.text = v;
            } else if (c == u'#') {
                const qsizetype e = s.indexOf(u'#', i + 1);
                if (e < 0)
                    fail(s, QStringLiteral("unclosed date"));
                t.type = Token::Date;
                t.text = s.mid(i + 1, e - i - 1);
                i = e + 1;
            } else if (c == u'<' || c == u'>' || c == u'=' || c == u'!') {
                t.type = Token::Op;
                t.text = c;
                ++i;
                // Takes the longer operator first, or "<=" would split into "<" and "=". Pairs
                // such as "==" and a lone "!" also pass here; parseComparison refuses them as
                // unknown operators.
                if (i < s.size() && (s[i] == u'=' || (c == u'<' && s[i] == u'>'))) {
                    t.text += s[i];
                    ++i;
                }
            } else if (c.isDigit() || c == u'.'
                       || ((c == u'-' || c == u'+') && i + 1 < s.size() && (s[i + 1].isDigit() || s[i + 1] == u'.'))) {
                qsizetype j = i + 1;
                while (j < s.size() && (s[j].isDigit() || s[j] == u'.' || s[j] == u'e' || s[j] == u'E'))
                    ++j;
                bool ok = false;
                t.type = Token::Number;
                t.text = s.mid(i, j - i);
                t.number = t.text.toDouble(&ok);
                if (!ok)
                    fail(s, QStringLiteral("bad number %1").arg(t.text));
                i = j;
            } else if (c.isLetter() || c == u'_') {
                // A dot belongs to the name, so Table.Field stays one token for fieldIndex to
                // split. Words such as AND and NULL come out as names too; isWord tells them apart
                // later.
                qsizetype j = i + 1;
                while (j < s.size() && (s[j].isLetterOrNumber() || s[j] == u'_' || s[j] == u'.'))
                    ++j;
                t.type = Token::Name;
                t.text = s.mid(i, j - i);
                i = j;
            } else {
                fail(s, QStringLiteral("unexpected character %1").arg(c));
            }
            m_tokens.push_back(t);
        }
        // The closing End token keeps peek and next valid for an empty text and at the end of any
        // other.
        m_tokens.push_back(Token{});
    }

    const Token& peek() const { return m_tokens[m_pos]; }
    // Never moves past the closing End, so reading on at the end of the text yields End again and
    // the caller reports what it expected.
    Token next() { return m_tokens[m_pos < m_tokens.size() - 1 ? m_pos++ : m_pos]; }
    bool isWord(const Token& t, const char* w) const
    {
        return t.type == Token::Name && t.text.compare(QLatin1String(w), Qt::CaseInsensitive) == 0;
    }
    // Consumes the token only on a match, so callers can try one word after another.
    bool acceptWord(const char* w)
    {
        if (isWord(peek(), w)) {
            ++m_pos;
            return true;
        }
        return false;
    }

    // AND is parsed one level below and so binds tighter: "a=1 OR b=2 AND c=3" becomes Or(a=1,
    // And(b=2, c=3)). Repeated ORs nest to the left, which gives every Or node exactly the two
    // children that evaluate reads.
    std::unique_ptr<Node> parseOr()
    {
        auto left = parseAnd();
        while (acceptWord("OR")) {
            auto n = std::make_unique<Node>();
            n->kind = Node::Or;
            n->children.push_back(std::move(left));
            n->children.push_back(parseAnd());
            left = std::move(n);
        }
        return left;
    }

    std::unique_ptr<Node> parseAnd()
    {
        auto left = parseUnary();
        while (acceptWord("AND")) {
            auto n = std::make_unique<Node>();
            n->kind = Node::And;
            n->children.push_back(std::move(left));
            n->children.push_back(parseUnary());
            left = std::move(n);
        }
        return left;
    }

    // NOT covers just the next unary term: "NOT a=1 AND b=2" is And(Not(a=1), b=2). A parenthesis
    // starts again at parseOr, so any expression may stand inside it.
    std::unique_ptr<Node> parseUnary()
    {
        if (acceptWord("NOT")) {
            auto n = std::make_unique<Node>();
            n->kind = Node::Not;
            n->children.push_back(parseUnary());
            return n;
        }
        if (peek().type == Token::LParen) {
            ++m_pos;
            auto n = parseOr();
            if (next().type != Token::RParen)
                fail(m_text, QStringLiteral("missing )"));
            return n;
        }
        return parseComparison();
    }

    int fieldIndex(const QString& name)
    {
        // The full name is tried first because a result column may itself be named "Table.Field";
        // only when that is unknown does the part after the last dot count.
        int f = m_fieldOf(name);
        if (f < 0) {
            // "Table.Field" names the field of the recordset.
            const qsizetype dot = name.lastIndexOf(u'.');
            if (dot >= 0)
                f = m_fieldOf(name.mid(dot + 1));
        }
        if (f < 0)
            fail(m_text, QStringLiteral("no field %1").arg(name));
        return f;
    }

    QVariant parseLiteral()
    {
        const Token t = next();
        switch (t.type) {
        case Token::Number: return QVariant(t.number);
        case Token::Text: return QVariant(t.text);
        case Token::Date: {
            const QDateTime dt = parseAccessDate(t.text);
            if (!dt.isValid())
                fail(m_text, QStringLiteral("bad date #%1#").arg(t.text));
            return QVariant(dt);
        }
        case Token::Name:
            // True is -1 as in Access, the same value numberOf gives a bool cell, so the two
            // compare equal.
            if (isWord(t, "TRUE"))
                return QVariant(-1.0);
            if (isWord(t, "FALSE"))
                return QVariant(0.0);
            if (isWord(t, "NULL"))
                return QVariant();
            break;
        default: break;
        }
        fail(m_text, QStringLiteral("a value was expected"));
    }

    std::unique_ptr<Node> parseComparison()
    {
        const Token f = next();
        if (f.type != Token::Name)
            fail(m_text, QStringLiteral("a field name was expected"));
        auto n = std::make_unique<Node>();
        n->field = fieldIndex(f.text);
        if (acceptWord("IS")) {
            n->kind = Node::IsNull;
            n->negate = acceptWord("NOT");
            if (!acceptWord("NULL"))
                fail(m_text, QStringLiteral("NULL was expected"));
            return n;
        }
        if (acceptWord("NOT")) {
            if (!acceptWord("LIKE"))
                fail(m_text, QStringLiteral("LIKE was expected"));
            n->kind = Node::Like;
            n->negate = true;
            // The pattern is kept as text even when written as a number: LIKE 12 holds the pattern
            // "12".
            n->literal = parseLiteral().toString();
            return n;
        }
        if (acceptWord("LIKE")) {
            n->kind = Node::Like;
            n->literal = parseLiteral().toString();
            return n;
        }
        const Token op = next();
        if (op.type != Token::Op)
            fail(m_text, QStringLiteral("an operator was expected"));
        n->kind = Node::Compare;
        if (op.text == QLatin1String("="))
            n->op = Node::Eq;
        else if (op.text == QLatin1String("<>") || op.text == QLatin1String("!="))
            n->op = Node::Ne;
        else if (op.text == QLatin1String("<"))
            n->op = Node::Lt;
        else if (op.text == QLatin1String("<="))
            n->op = Node::Le;
        else if (op.text == QLatin1String(">"))
            n->op = Node::Gt;
        else if (op.text == QLatin1String(">="))
            n->op = Node::Ge;
        else
            fail(m_text, QStringLiteral("unknown operator %1").arg(op.text));
        n->literal = parseLiteral();
        // A Compare node is false for a null cell, so a null literal has to become an IsNull test.
        // "<> Null" sets negate and then matches the cells that hold a value.
        if (n->literal.isNull()) {
            // "= Null" as ADO filters write it.
            if (n->op != Node::Eq && n->op != Node::Ne)
                fail(m_text, QStringLiteral("Null compares only with = or <>"));
            n->kind = Node::IsNull;
            n->negate = n->op == Node::Ne;
        }
        return n;
    }

    QString m_text;
    const std::function<int(const QString&)>& m_fieldOf;
    std::vector<Token> m_tokens;
    std::size_t m_pos = 0;
};

// Goes by the variant's type alone: a text of digits is no number here, and compareWith converts
// such texts itself.
bool isNumber(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Double:
    case QMetaType::Bool:
    case QMetaType::UInt:
    case QMetaType::ULongLong: return true;
    default: return false;
    }
}

// QVariant would turn true into 1; Access counts it as -1, so true also sorts before false.
double numberOf(const QVariant& v)
{
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? -1.0 : 0.0;
    return v.toDouble();
}

// Keeps fractions significant: a difference of 0.5 gives 1, where a cast to int would give 0 and
// report equality.
int sign(double d)
{
    return d < 0 ? -1 : (d > 0 ? 1 : 0);
}

// Compares a field value with a literal; returns false through ok when they cannot be compared.
int compareWith(const QVariant& cell, const QVariant& lit, bool& ok)
{
    ok = true;
    // The literal's type picks the comparison. Against a date, a cell that is not a date is read
    // from its stored text form, and one that cannot be read so is not comparable.
    if (lit.typeId() == QMetaType::QDateTime) {
        QDateTime c = cell.typeId() == QMetaType::QDateTime ? cell.toDateTime() : fromDbDateTime(cell.toString());
        if (!c.isValid()) {
            ok = false;
            return 0;
        }
        return c < lit.toDateTime() ? -1 : (c > lit.toDateTime() ? 1 : 0);
    }
    if (lit.typeId() == QMetaType::Double) {
        if (isNumber(cell))
            return sign(numberOf(cell) - lit.toDouble());
        // A text cell that reads as a number compares by value, so "10" is above 9; any other text
        // is compared with the number's text form.
        bool isNum = false;
        const double c = cell.toString().trimmed().toDouble(&isNum);
        if (isNum)
            return sign(c - lit.toDouble());
        return foldCompare(cell.toString(), lit.toString());
    }
    // Text literal.
    if (isNumber(cell)) {
        // A number cell needs a literal that reads as a number: 7 equals '007', while 7 against
        // 'abc' is not comparable.
        bool isNum = false;
        const double l = lit.toString().trimmed().toDouble(&isNum);
        if (isNum)
            return sign(numberOf(cell) - l);
        ok = false;
        return 0;
    }
    if (cell.typeId() == QMetaType::QDateTime) {
        const QDateTime l = fromDbDateTime(lit.toString());
        if (!l.isValid()) {
            ok = false;
            return 0;
        }
        const QDateTime c = cell.toDateTime();
        return c < l ? -1 : (c > l ? 1 : 0);
    }
    return foldCompare(cell.toString(), lit.toString());
}

} // namespace

// The tree holds field indexes, not names, so it fits only rows whose fields keep the order
// fieldOf knew.
std::unique_ptr<Node> parse(const QString& text, const std::function<int(const QString&)>& fieldOf)
{
    Parser p(text, fieldOf);
    return p.parseAll();
}

// Logic is two-valued: a comparison with a null cell is false, not unknown, so "NOT a=1" holds for
// a row where a is null. And and Or stop early and may leave the right side's cells unread.
bool evaluate(const Node& node, const std::function<QVariant(int)>& valueOf)
{
    switch (node.kind) {
    case Node::And: return evaluate(*node.children[0], valueOf) && evaluate(*node.children[1], valueOf);
    case Node::Or: return evaluate(*node.children[0], valueOf) || evaluate(*node.children[1], valueOf);
    case Node::Not: return !evaluate(*node.children[0], valueOf);
    case Node::IsNull: return valueOf(node.field).isNull() != node.negate;
    case Node::Like: {
        const QVariant v = valueOf(node.field);
        // Comes before negate is applied, so a null cell matches neither LIKE nor NOT LIKE.
        if (v.isNull())
            return false;
        const QString text = v.typeId() == QMetaType::QDateTime ? toDbDateTime(v.toDateTime()) : v.toString();
        return foldLike(text, node.literal.toString()) != node.negate;
    }
    case Node::Compare: {
        const QVariant v = valueOf(node.field);
        if (v.isNull())
            return false;
        bool ok = true;
        const int c = compareWith(v, node.literal, ok);
        // Values that cannot be compared count as different: a cell of 5 passes "<> 'abc'" and
        // fails every other operator.
        if (!ok)
            return node.op == Node::Ne;
        switch (node.op) {
        case Node::Eq: return c == 0;
        case Node::Ne: return c != 0;
        case Node::Lt: return c < 0;
        case Node::Le: return c <= 0;
        case Node::Gt: return c > 0;
        case Node::Ge: return c >= 0;
        }
    }
    }
    return false;
}

int compareValues(const QVariant& a, const QVariant& b)
{
    const bool an = a.isNull(), bn = b.isNull();
    // Two nulls are equal, which a sort needs for a consistent order.
    if (an || bn)
        return an == bn ? 0 : (an ? -1 : 1);
    // Both sides must be numbers; a number beside a text is compared as text further down.
    if (isNumber(a) && isNumber(b))
        return sign(numberOf(a) - numberOf(b));
    if (a.typeId() == QMetaType::QDateTime && b.typeId() == QMetaType::QDateTime)
        return a.toDateTime() < b.toDateTime() ? -1 : (a.toDateTime() > b.toDateTime() ? 1 : 0);
    return foldCompare(a.toString(), b.toString());
}

} // namespace sql::criterion
