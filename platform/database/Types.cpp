/*
 * Turns values between the form SQLite keeps them in and the Qt types the program works with, and
 * compares texts without regard to case or accents. A column's declared type is first mapped to a
 * ColumnKind, which then steers toKind on reading and toStorage on writing. Reading goes from
 * strict to lenient: the exact stored form of a date or number is tried first, then the forms a
 * person might type, and a number or date that still cannot be read is passed on as stored. The
 * fold functions share one table built on first use, and the date reader keeps a small cache per
 * thread, so no call has to come before another.
 */
#include "Types.h"

#include "TwoDigitYears.h"

#include <QLocale>
#include <QRegularExpression>
#include <QStringList>
#include <QTimeZone>

#include <array>
#include <cmath>
#include <optional>

namespace sql {

// Matches by prefix, so a size or further words after the type do no harm: "varchar(50)" is Text.
// The order of the tests is part of the result: INTEGER2 has to be caught as SmallInt before the
// INT prefix would claim it. An empty or unknown type is Other, which toKind leaves unconverted.
ColumnKind kindOfDeclaredType(QStringView declared)
{
    const QString t = declared.trimmed().toString().toUpper();
    if (t.isEmpty())
        return ColumnKind::Other;
    auto starts = [&t](const char* p) { return t.startsWith(QLatin1String(p)); };
    if (starts("SMALLINT") || starts("SHORT") || starts("BYTE") || starts("TINYINT") || starts("INTEGER2"))
        return ColumnKind::SmallInt;
    if (starts("CURRENCY") || starts("MONEY"))
        return ColumnKind::Currency;
    if (starts("YESNO") || starts("BOOL") || starts("BIT") || starts("LOGICAL"))
        return ColumnKind::Bool;
    if (starts("DATE") || starts("TIMESTAMP") || starts("TIME"))
        return ColumnKind::DateTime;
    // The LONG prefix also catches LONGTEXT, LONGCHAR and LONGBINARY, which hold no numbers, so
    // they are sorted out here; the Text and Blob tests further down would never see them.
    if (starts("INT") || starts("LONG") || starts("COUNTER") || starts("AUTOINCREMENT") || starts("BIGINT")
        || starts("MEDIUMINT"))
        return t.startsWith(QLatin1String("LONGTEXT")) || t.startsWith(QLatin1String("LONGCHAR"))
            ? ColumnKind::Text
            : (t.startsWith(QLatin1String("LONGBINARY")) ? ColumnKind::Blob : ColumnKind::Integer);
    if (starts("REAL") || starts("DOUBLE") || starts("FLOAT") || starts("SINGLE") || starts("NUMERIC")
        || starts("DECIMAL"))
        return ColumnKind::Real;
    if (starts("TEXT") || starts("VARCHAR") || starts("CHAR") || starts("NVARCHAR") || starts("NCHAR")
        || starts("MEMO") || starts("CLOB") || starts("STRING") || starts("NTEXT"))
        return ColumnKind::Text;
    if (starts("BLOB") || starts("BINARY") || starts("VARBINARY") || starts("OLEOBJECT") || starts("IMAGE"))
        return ColumnKind::Blob;
    return ColumnKind::Other;
}

// Other gives an invalid QMetaType; toKind relies on that to return an untyped null for such
// columns.
QMetaType metaTypeOfKind(ColumnKind kind)
{
    switch (kind) {
    case ColumnKind::Integer:
    case ColumnKind::SmallInt: return QMetaType(QMetaType::Int);
    case ColumnKind::Real:
    case ColumnKind::Currency: return QMetaType(QMetaType::Double);
    case ColumnKind::Bool: return QMetaType(QMetaType::Bool);
    case ColumnKind::DateTime: return QMetaType(QMetaType::QDateTime);
    case ColumnKind::Text: return QMetaType(QMetaType::QString);
    case ColumnKind::Blob: return QMetaType(QMetaType::QByteArray);
    case ColumnKind::Other: break;
    }
    return QMetaType();
}

// The size in parentheses of a text type, with 0 meaning that none is declared: "VARCHAR(50)"
// gives 50, while "TEXT", "INT(4)" and anything that is not a positive whole number between the
// parentheses give 0.
int declaredTextSize(QStringView declared)
{
    if (kindOfDeclaredType(declared) != ColumnKind::Text)
        return 0;
    const qsizetype open = declared.indexOf(u'(');
    // Without a "(" open is -1 and this search starts at 0, which is harmless because both
    // positions are checked before the text is sliced.
    const qsizetype close = declared.indexOf(u')', open + 1);
    if (open < 0 || close < 0)
        return 0;
    bool ok = false;
    const int size = declared.sliced(open + 1, close - open - 1).trimmed().toInt(&ok);
    return ok && size > 0 ? size : 0;
}

// Fields of fixed width, largest unit first, make stored dates sort as text in order of time.
// Milliseconds and the time zone are not written. An invalid date gives a null QString.
QString toDbDateTime(const QDateTime& dt)
{
    if (!dt.isValid())
        return QString();
    return dt.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

QString toDbDate(const QDate& d)
{
    return d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

namespace {

// The number written with count digits from a place of the text; -1 when one of them is no digit.
int digitsAt(QStringView s, qsizetype at, int count)
{
    // There is no bounds check: the caller has to know that at + count lies within the text. Only
    // ASCII digits count.
    int n = 0;
    for (qsizetype i = at; i < at + count; ++i) {
        const char16_t c = s[i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        n = n * 10 + (c - u'0');
    }
    return n;
}

// The stored form itself, "yyyy-MM-dd" with " hh:mm:ss" or " hh:mm" after it, read digit by
// digit; nullopt for any other text (a fraction of a second, a date that does not exist), which
// the reading by format then decides.
std::optional<QDateTime> storedForm(QStringView s)
{
    // The length test has to come first, since the positions read below are all under 10.
    if (s.size() < 10 || s[4] != u'-' || s[7] != u'-')
        return std::nullopt;
    const int y = digitsAt(s, 0, 4), mo = digitsAt(s, 5, 2), d = digitsAt(s, 8, 2);
    // digitsAt reports a non-digit as -1, so y < 1 turns down both a bad year and the year 0.
    if (y < 1 || mo < 0 || d < 0)
        return std::nullopt;
    const QDate date(y, mo, d);
    if (!date.isValid())
        return std::nullopt;
    if (s.size() == 10)
        return QDateTime(date, QTime(0, 0));
    // The character at index 10 is not looked at, so "2024-03-01 14:05" and "2024-03-01T14:05"
    // read alike. What follows must be 5 or 8 characters long, and that test guards the indexing
    // of rest.
    const QStringView rest = s.mid(11);
    if ((rest.size() != 5 && rest.size() != 8) || rest[2] != u':' || (rest.size() == 8 && rest[5] != u':'))
        return std::nullopt;
    const int h = digitsAt(rest, 0, 2), m = digitsAt(rest, 3, 2), sec = rest.size() == 8 ? digitsAt(rest, 6, 2) : 0;
    if (h < 0 || h > 23 || m < 0 || m > 59 || sec < 0 || sec > 59)
        return std::nullopt;
    return QDateTime(date, QTime(h, m, sec));
}

// Takes text already trimmed. The digit-by-digit reading settles the common case; what is left for
// the slower part is mainly fractions of a second and zone suffixes. An invalid QDateTime means
// the text is not in a stored form.
QDateTime readDbDateTime(const QString& s)
{
    if (s.size() < 10)
        return QDateTime();
    if (std::optional<QDateTime> dt = storedForm(s))
        return *dt;
    const QDate date = QDate::fromString(s.left(10), QStringLiteral("yyyy-MM-dd"));
    if (!date.isValid())
        return QDateTime();
    QTime time(0, 0);
    int offset = 0; // seconds east of UTC that a suffix names
    if (s.size() > 10) {
        QString rest = s.mid(11);
        // A time may end in "Z" or "+hh:mm"/"-hh:mm", as SQLite's date functions read it: the
        // same instant as the time without it less the offset.
        if (rest.endsWith(u'Z') || rest.endsWith(u'z')) {
            rest.chop(1);
        } else if (rest.size() > 6 && (rest[rest.size() - 6] == u'+' || rest[rest.size() - 6] == u'-')) {
            // In "12:00:00+02:00" the sign stands six characters from the end. The length must
            // exceed 6 so that some time remains in front of the suffix.
            const QStringView zone = QStringView(rest).right(6);
            const int h = zone[3] == u':' ? digitsAt(zone, 1, 2) : -1, m = h >= 0 ? digitsAt(zone, 4, 2) : -1;
            if (h < 0 || h > 23 || m < 0 || m > 59)
                return QDateTime();
            // zone is a view into rest, so the sign and digits must be used before rest is
            // shortened. "+02:00" gives 7200 and "-03:00" gives -10800.
            offset = (zone[0] == u'-' ? -1 : 1) * (h * 3600 + m * 60);
            rest.chop(6);
        }
        const int dot = rest.indexOf(QLatin1Char('.'));
        int msec = 0;
        if (dot >= 0) {
            msec = qRound(rest.mid(dot).toDouble() * 1000.0);
            rest.truncate(dot);
        }
        time = QTime::fromString(rest, rest.size() > 5 ? QStringLiteral("hh:mm:ss") : QStringLiteral("hh:mm"));
        if (!time.isValid())
            return QDateTime();
        // A fraction such as .9996 rounds to 1000 ms; the cap at 999 keeps it within its second,
        // as 23:59:59 would otherwise wrap to 00:00:00 without the date moving on.
        time = time.addMSecs(std::min(msec, 999));
    }
    if (offset != 0) {
        // The subtraction is done in UTC, where no daylight saving change can shift it, and
        // carries into the date: 2024-03-01 01:00+02:00 becomes 2024-02-29 23:00. The resulting
        // date and time are then returned as a plain local QDateTime, like a text without a
        // suffix.
        const QDateTime utc = QDateTime(date, time, QTimeZone::utc()).addSecs(-offset);
        return QDateTime(utc.date(), utc.time());
    }
    return QDateTime(date, time);
}

} // namespace

QDateTime fromDbDateTime(QStringView text)
{
    // A column of dates repeats its values (the day of an inspection, of a sale), and a local
    // date and time costs a look at the time zone each time one is made: the last texts read on
    // this thread are kept with their dates.
    struct Slot {
        QString text;
        QDateTime value;
    };
    constexpr std::size_t kSlots = 256;
    // Each text has exactly one slot, chosen by its hash; another text with the same slot simply
    // replaces it. Being thread_local, the array needs no lock. Failed readings are kept too, as
    // invalid dates.
    thread_local std::array<Slot, kSlots> recent;
    const QStringView key = text.trimmed();
    Slot& slot = recent[qHash(key) % kSlots];
    if (slot.text.isNull() || slot.text != key) {
        // The text is stored first because readDbDateTime reads it from the slot.
        slot.text = key.toString();
        slot.value = readDbDateTime(slot.text);
    }
    return slot.value;
}

// Reads the inside of an Access #...# literal, where the month comes first: "7/3/24" is 3 July
// 2024. dateFromText reads slashes day first, so the two are not interchangeable. An invalid
// result tells the SQL rewrite that the text between the # signs is no date.
QDateTime parseAccessDate(QStringView body)
{
    const QStringList parts = body.trimmed().toString().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return QDateTime();
    QDate date;
    if (parts[0].contains(u'/')) {
        const QStringList mdy = parts[0].split(u'/');
        if (mdy.size() != 3)
            return QDateTime();
        bool ok1 = false, ok2 = false, ok3 = false;
        const int m = mdy[0].toInt(&ok1), d = mdy[1].toInt(&ok2);
        int y = mdy[2].toInt(&ok3);
        if (!ok1 || !ok2 || !ok3)
            return QDateTime();
        // The length of the text decides, not its value: "24" becomes 2024, but "0024" stays the
        // year 24.
        if (mdy[2].size() <= 2)
            y = yearOfTwoDigits(y);
        date = QDate(y, m, d);
    } else {
        date = QDate::fromString(parts[0], QStringLiteral("yyyy-MM-dd"));
    }
    if (!date.isValid())
        return QDateTime();
    QTime time(0, 0);
    if (parts.size() > 1) {
        const QString t = parts[1];
        time = QTime::fromString(t, t.count(u':') == 2 ? QStringLiteral("h:m:s") : QStringLiteral("h:m"));
        if (!time.isValid())
            return QDateTime();
        if (parts.size() > 2) {
            const QString ampm = parts[2].toUpper();
            // Hour 12 is the special case: 12:30 PM stays 12:30 and 12:30 AM becomes 00:30, while
            // 3:15 PM becomes 15:15.
            if (ampm == QLatin1String("PM") && time.hour() < 12)
                time = time.addSecs(12 * 3600);
            else if (ampm == QLatin1String("AM") && time.hour() == 12)
                time = time.addSecs(-12 * 3600);
        }
    }
    return QDateTime(date, time);
}

// The form with a decimal point is tried first and the Brazilian one only when that fails. So
// "12,5" is 12.5 and "1.234,56" is 1234.56, but "1.234" is read as 1.234, not as a grouped
// thousand.
std::optional<double> numberFromText(QStringView text)
{
    const QStringView t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    bool ok = false;
    double v = t.toDouble(&ok);
    if (!ok) {
        static const QLocale brazil(QLocale::Portuguese, QLocale::Brazil);
        v = brazil.toDouble(t, &ok);
    }
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

// The words are compared after foldKey, so entries in the list must be lower case and without
// accents. Other texts are true only when they read as a number other than zero: "-1" is true,
// "0", "não" and an empty text are false.
bool truthFromText(QStringView text)
{
    static const QStringList yes = {QStringLiteral("sim"), QStringLiteral("s"), QStringLiteral("verdadeiro"),
                                    QStringLiteral("true")};
    if (yes.contains(foldKey(text.trimmed())))
        return true;
    const std::optional<double> n = numberFromText(text);
    return n && *n != 0.0;
}

// Tries the stored form first, which also covers fractions and zone suffixes that the pattern
// below does not accept. The pattern adds typed dates, day first ("01/03/2024" is 1 March), and
// ISO dates with single digits ("2024-3-1").
QDateTime dateFromText(QStringView text)
{
    const QDateTime stored = fromDbDateTime(text);
    if (stored.isValid())
        return stored;
    static const QRegularExpression re(QStringLiteral(
        R"(^\s*(?:(\d{1,2})[/.](\d{1,2})[/.](\d{4})|(\d{4})-(\d{1,2})-(\d{1,2}))(?:[ T]+(\d{1,2}):(\d{2})(?::(\d{2}))?)?\s*$)"));
    const QRegularExpressionMatch m = re.match(text.toString());
    if (!m.hasMatch())
        return QDateTime();
    // Groups 1 to 3 hold day, month and year, groups 4 to 6 year, month and day; group 4 is filled
    // only by the second form. A group that took no part reads as 0, so a missing time means
    // midnight.
    const bool iso = m.capturedLength(4) > 0;
    auto part = [&m](int i) { return m.capturedLength(i) > 0 ? m.capturedView(i).toInt() : 0; };
    const QDate date(part(iso ? 4 : 3), part(iso ? 5 : 2), part(iso ? 6 : 1));
    const QTime time(part(7), part(8), part(9));
    if (!date.isValid() || !time.isValid())
        return QDateTime();
    return QDateTime(date, time);
}

// From storage form to the type of the column. A null keeps the column's type, so callers can
// still ask the QVariant what it would hold. A text that does not read as the number or date its
// column expects comes back unchanged instead of turning into 0 or an empty date.
QVariant toKind(const QVariant& stored, ColumnKind kind)
{
    const QMetaType type = metaTypeOfKind(kind);
    if (stored.isNull())
        return type.isValid() ? QVariant(type) : QVariant();
    if (stored.typeId() == QMetaType::QString
        && (kind == ColumnKind::Integer || kind == ColumnKind::SmallInt || kind == ColumnKind::Real
            || kind == ColumnKind::Currency)) {
        // A number another program wrote as text reads as its writer meant it ("12,5").
        const std::optional<double> n = numberFromText(stored.toString());
        // The second call gets a double, not a text, so the recursion ends after one step.
        return n ? toKind(QVariant(*n), kind) : stored;
    }
    switch (kind) {
    case ColumnKind::Integer: {
        bool ok = false;
        const qint64 v = stored.toLongLong(&ok);
        if (!ok) {
            const double d = stored.toDouble(&ok);
            if (ok)
                return QVariant(static_cast<int>(std::llround(d)));
            return stored;
        }
        // Values that fit are given as int, the type metaTypeOfKind names; larger ones stay qint64
        // so that no digits are lost.
        if (v >= INT32_MIN && v <= INT32_MAX)
            return QVariant(static_cast<int>(v));
        return QVariant(v);
    }
    case ColumnKind::SmallInt: {
        bool ok = false;
        const qint64 v = stored.toLongLong(&ok);
        return ok ? QVariant(static_cast<int>(v)) : stored;
    }
    case ColumnKind::Real:
    case ColumnKind::Currency: {
        bool ok = false;
        const double v = stored.toDouble(&ok);
        return ok ? QVariant(v) : stored;
    }
    case ColumnKind::Bool:
        if (stored.typeId() == QMetaType::QString)
            return QVariant(truthFromText(stored.toString()));
        // Any number other than zero is a yes, so -1 and a 1 written by another program read
        // alike.
        return QVariant(stored.toDouble() != 0.0);
    case ColumnKind::DateTime: {
        if (stored.typeId() == QMetaType::QDateTime)
            return stored;
        const QDateTime dt = dateFromText(stored.toString());
        return dt.isValid() ? QVariant(dt) : stored;
    }
    case ColumnKind::Text:
        if (stored.typeId() == QMetaType::Double) {
            // Numbers written into text columns read back without a trailing ".0".
            const double d = stored.toDouble();
            // 17 significant digits are enough to tell any two doubles apart; 5.0 gives "5".
            return QVariant(QString::number(d, 'g', 17));
        }
        return QVariant(stored.toString());
    case ColumnKind::Blob: return QVariant(stored.toByteArray());
    case ColumnKind::Other: break;
    }
    return stored;
}

// From a program value to what is written. Booleans in yes/no and whole-number columns become -1
// or 0, the convention that the rewritten "= True" test (<> 0) also works with. Null and invalid
// values both become a plain null.
QVariant toStorage(const QVariant& value, ColumnKind kind)
{
    if (value.isNull() || !value.isValid())
        return QVariant();
    switch (kind) {
    case ColumnKind::Bool: {
        if (value.typeId() == QMetaType::Bool)
            return QVariant(value.toBool() ? -1 : 0);
        if (value.typeId() == QMetaType::QString) {
            const QString s = value.toString().trimmed();
            if (s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
                return QVariant(-1);
            if (s.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0 || s.isEmpty())
                return QVariant(0);
        }
        return QVariant(value.toDouble() != 0.0 ? -1 : 0);
    }
    case ColumnKind::DateTime:
        if (value.typeId() == QMetaType::QDateTime)
            return toDbDateTime(value.toDateTime());
        // A bare date gets midnight added, so it has the same width as the other dates in the
        // column and sorts and compares with them as text.
        if (value.typeId() == QMetaType::QDate)
            return toDbDateTime(QDateTime(value.toDate(), QTime(0, 0)));
        return value;
    case ColumnKind::Currency: {
        bool ok = false;
        const double d = value.toDouble(&ok);
        // Currency keeps four decimals: 12.34567 is scaled to 123456.7, rounded to 123457 and
        // stored as 12.3457.
        return ok ? QVariant(std::round(d * 10000.0) / 10000.0) : value;
    }
    case ColumnKind::Integer:
    case ColumnKind::SmallInt:
        if (value.typeId() == QMetaType::Bool)
            return QVariant(value.toBool() ? -1 : 0);
        return value;
    default: break;
    }
    if (value.typeId() == QMetaType::Bool)
        return QVariant(value.toBool() ? -1 : 0);
    return value;
}

namespace {

// Fold table for U+0000..U+024F (Latin-1 and Latin Extended-A/B); beyond it decomposition is
// computed on the fly.
struct FoldTable {
    std::array<char16_t, 0x250> map{};
    FoldTable()
    {
        for (char16_t c = 0; c < map.size(); ++c)
            map[c] = compute(c);
    }
    // Takes the first character of the decomposition, the base letter, and folds its case: "Ç"
    // splits into C and a cedilla and ends as "c". Characters with other decomposition tags, such
    // as the superscript "ª", are not split. One unit in always gives one unit out.
    static char16_t compute(char16_t c)
    {
        QChar ch(c);
        if (ch.decompositionTag() == QChar::Canonical || ch.decompositionTag() == QChar::Compat) {
            const QString dec = ch.decomposition();
            if (!dec.isEmpty())
                ch = dec.at(0);
        }
        return ch.toCaseFolded().unicode();
    }
};

const FoldTable& foldTable()
{
    // A function-local static is built once, on first use, even when several threads arrive
    // together.
    static const FoldTable table;
    return table;
}

// Has to agree with FoldTable::compute for every character; the ASCII branch and the table are
// only shortcuts to the same answer.
inline char16_t foldChar(char16_t c, const FoldTable& t)
{
    if (c < 0x80)
        return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
    if (c < t.map.size())
        return t.map[c];
    return FoldTable::compute(c);
}

// Marks that follow their letter as separate characters. Skipping them makes "e" plus U+0301 fold
// to the same key as the single character "é".
inline bool isCombining(char16_t c)
{
    return c >= 0x0300 && c <= 0x036F;
}

} // namespace

// "São" gives "sao", whether its accent is composed or separate. The key can be shorter than the
// text, so positions in one do not carry over to the other.
QString foldKey(QStringView text)
{
    const FoldTable& t = foldTable();
    QString out;
    out.reserve(text.size());
    for (QChar ch : text) {
        const char16_t c = ch.unicode();
        if (isCombining(c))
            continue;
        out.append(QChar(foldChar(c, t)));
    }
    return out;
}

// Gives the order that comparing the two foldKey results unit by unit would give, without building
// either string.
int foldCompare(QStringView a, QStringView b)
{
    const FoldTable& t = foldTable();
    qsizetype i = 0, j = 0;
    const qsizetype n = a.size(), m = b.size();
    while (true) {
        // Marks are skipped before the test for the end; otherwise a trailing mark would make one
        // text count as longer than its equal.
        while (i < n && isCombining(a[i].unicode()))
            ++i;
        while (j < m && isCombining(b[j].unicode()))
            ++j;
        // Both at the end gives 0, only a at the end 0 - 1 = -1, only b at the end 1, so a prefix
        // sorts first.
        if (i == n || j == m)
            return (i == n ? 0 : 1) - (j == m ? 0 : 1);
        const char16_t x = foldChar(a[i].unicode(), t);
        const char16_t y = foldChar(b[j].unicode(), t);
        if (x != y)
            return x < y ? -1 : 1;
        ++i;
        ++j;
    }
}

// The plain comparison breaks ties, so 0 is returned only for identical texts and the order does
// not depend on how rows arrive: "acao" and "ação" stay next to each other, with "acao" first.
int collateCompare(QStringView a, QStringView b)
{
    if (const int folded = foldCompare(a, b))
        return folded;
    const int plain = a.compare(b);
    return plain < 0 ? -1 : (plain > 0 ? 1 : 0);
}

// Matches the whole text and takes the SQL wildcards (% and _) and the Access ones (* and ?)
// alike. There is no escape character, so a wildcard cannot be asked for literally.
bool foldLike(QStringView text, QStringView pattern)
{
    const QString a = foldKey(text);
    const QString p = foldKey(pattern);
    qsizetype i = 0, j = 0, starJ = -1, starI = 0;
    while (i < a.size()) {
        if (j < p.size()) {
            const QChar pc = p[j];
            if (pc == u'%' || pc == u'*') {
                // Remembers the latest star and where its match began, with the star first taken
                // as empty. Only the latest one is needed: whatever an earlier star could take in,
                // this one can as well.
                starJ = j++;
                starI = i;
                continue;
            }
            if (pc == u'_' || pc == u'?' || pc == a[i]) {
                ++i;
                ++j;
                continue;
            }
        }
        if (starJ < 0)
            return false;
        // On a mismatch the star takes in one more character and matching resumes just behind it.
        // With "banana" and "*na", the first "na" leaves text over, so the star grows until the
        // last "na" ends both.
        j = starJ + 1;
        i = ++starI;
    }
    // The text is used up; what remains of the pattern matches only if it is all stars. An empty
    // text thus matches "" and "*" but not "?".
    while (j < p.size() && (p[j] == u'%' || p[j] == u'*'))
        ++j;
    return j == p.size();
}

} // namespace sql
