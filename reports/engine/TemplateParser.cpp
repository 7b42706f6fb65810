/*
 * Turns template lines of the form keyword:parameters into the objects of a section.
 * ParseTemplateLines offers each line to one parser after another; the one that finds its keyword
 * splits the rest at the commas and reads the values by position. Missing or malformed values
 * count as empty or 0, not as errors, so a line whose keyword fits yields an object. Because the
 * separators cut the line first, object texts spell them as escapes, which Unescape turns back
 * afterwards.
 */
#include "TemplateParser.h"

#include "DrawGrid.h"
#include "DrawObject.h"

#include "framework/ProgramFolder.h"

#include <algorithm>
#include <climits>

namespace {

bool IsBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f';
}

// ASCII only: QChar::isDigit also accepts digits of other scripts, which GetIntParam could not
// convert by subtracting '0'.
bool IsDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// The parameter text after "keyword:", or nothing when the line is not of that keyword.
bool SplitLine(const QString& line, QLatin1String keyword, QString& params)
{
    // Exactly one colon is allowed, so a literal one in a text has to be escaped. The keyword is
    // compared whole, which keeps report_picture_gdi lines away from the report_picture parser.
    const QStringList pieces = SplitString(line, u':');
    if (pieces.size() != 2 || pieces.at(0) != keyword)
        return false;
    params = pieces.at(1);
    return true;
}

// Takes width, style and colour from three places starting at first. The flag is passed in because
// report_line has no place for one.
CBorderLine ReadLine(const QStringList& params, int first, int enabled)
{
    CBorderLine line;
    line.SetEnabled(enabled);
    line.SetWidth(GetDoubleParam(params, first));
    line.SetStyle(GetIntParam(params, first + 1));
    line.SetColor(static_cast<fw::ColorRef>(GetIntParam(params, first + 2)));
    return line;
}

std::unique_ptr<CDrawObject> ParseText(const QString& line, QLatin1String keyword, std::unique_ptr<CDrawObject> object)
{
    QString text;
    if (!SplitLine(line, keyword, text))
        return nullptr;
    const QStringList params = SplitString(text, u',');
    // The font and format values follow the common ones, from the face at parameter 7 to the
    // format at 14.
    const int i = ParseCommonParams(*object, params);
    object->SetFaceName(GetTextParam(params, i));
    object->SetFontSize(GetIntParam(params, i + 1));
    object->SetBold(GetIntParam(params, i + 2));
    object->SetItalic(GetIntParam(params, i + 3));
    object->SetUnderline(GetIntParam(params, i + 4));
    object->SetStrikeOut(GetIntParam(params, i + 5));
    object->SetTextColor(static_cast<fw::ColorRef>(GetIntParam(params, i + 6)));
    object->SetTextFormat(static_cast<unsigned>(GetIntParam(params, i + 7)));
    return object;
}

std::unique_ptr<CDrawObject> ParseShape(const QString& line, QLatin1String keyword, std::unique_ptr<CDrawObject> object)
{
    QString text;
    if (!SplitLine(line, keyword, text))
        return nullptr;
    const QStringList params = SplitString(text, u',');
    const int i = ParseCommonParams(*object, params);
    if (const int on = GetIntParam(params, i))
        object->SetBorder(ReadLine(params, i + 1, on));
    // The border keeps its places when its flag is 0, so the fill flag is parameter 11 either way.
    object->SetFill(GetIntParam(params, i + 4));
    if (object->GetFill())
        object->SetFillColor(static_cast<fw::ColorRef>(GetIntParam(params, i + 5)));
    return object;
}

std::unique_ptr<CDrawObject> ParseImage(const QString& line, QLatin1String keyword, std::unique_ptr<CDrawObject> object,
                                        const QString& folder)
{
    QString text;
    if (!SplitLine(line, keyword, text))
        return nullptr;
    // A closing semicolon would stick to the last parameter and, in a line ending with
    // "logo.bmp;", become part of the file name.
    while (text.endsWith(u';'))
        text.chop(1);
    const QStringList params = SplitString(text, u',');
    if (const int on = GetIntParam(params, 7))
        object->SetBorder(ReadLine(params, 8, on));
    object->SetRect(GetDoubleParam(params, 1), GetDoubleParam(params, 0), GetDoubleParam(params, 2),
                    GetDoubleParam(params, 3));
    object->SetName(GetTextParam(params, 5));
    // A name from the template stays inside the template's folder; one that leads out of it,
    // or any name when there is no folder, leaves the picture empty.
    const QString name = GetTextParam(params, 4);
    if (!name.isEmpty()) {
        const QString path = fw::PathInFolder(folder, name);
        if (!path.isEmpty())
            object->SetPictureFile(path);
    }
    return object;
}

} // namespace

QStringList SplitString(const QString& text, QChar separator)
{
    return text.split(separator, Qt::KeepEmptyParts);
}

void SplitString(const QString& text, QChar separator, QStringList& pieces)
{
    pieces = SplitString(text, separator);
}

QString GetTextParam(const QStringList& params, int index)
{
    return index >= 0 && index < params.size() ? params.at(index) : QString();
}

// Reads the longest number at the start and ignores the rest: " 1.5in" gives 1.5 and ".5" gives
// 0.5. A value out of range, such as 1e999, gives 0.
double GetDoubleParam(const QStringList& params, int index)
{
    const QString text = GetTextParam(params, index);
    int i = 0;
    const int n = static_cast<int>(text.size());
    while (i < n && IsBlank(text[i]))
        ++i;
    const int start = i;
    if (i < n && (text[i] == u'+' || text[i] == u'-'))
        ++i;
    int digits = 0;
    while (i < n && IsDigit(text[i]))
        ++i, ++digits;
    if (i < n && text[i] == u'.') {
        ++i;
        while (i < n && IsDigit(text[i]))
            ++i, ++digits;
    }
    if (digits == 0)
        return 0.0;
    int end = i;
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        int j = i + 1;
        if (j < n && (text[j] == u'+' || text[j] == u'-'))
            ++j;
        // The e counts only with a digit behind it: "3e2" is 300, but "3em" stays 3.
        if (j < n && IsDigit(text[j])) {
            while (j < n && IsDigit(text[j]))
                ++j;
            end = j;
        }
    }
    bool ok = false;
    const double value = QStringView(text).mid(start, end - start).toDouble(&ok); // C locale
    return ok ? value : 0.0;
}

// Reads leading digits only, so "12.7" gives 12. "4294967295" comes back as -1, which a caller's
// cast to unsigned restores; "9999999999" ends up at the same value.
int GetIntParam(const QStringList& params, int index)
{
    const QString text = GetTextParam(params, index);
    int i = 0;
    const int n = static_cast<int>(text.size());
    while (i < n && IsBlank(text[i]))
        ++i;
    bool negative = false;
    if (i < n && (text[i] == u'+' || text[i] == u'-'))
        negative = text[i++] == u'-';
    long long value = 0;
    // The cap after each digit keeps a long run from overflowing, yet lies above UINT_MAX, so the
    // clamp below still sees the number as too large.
    for (; i < n && IsDigit(text[i]); ++i)
        value = std::min<long long>(value * 10 + (text[i].unicode() - u'0'), 1LL << 32);
    if (negative)
        value = -value;
    // Colours and formats above INT_MAX wrap as the 32-bit values they were written as.
    return static_cast<int>(static_cast<unsigned>(std::clamp<long long>(value, INT_MIN, UINT_MAX)));
}

// Has to run after the split at the commas, or a decoded comma would act as a separator. No
// replacement contains a backslash, so none can form a new escape and their order does not matter.
QString Unescape(QString text)
{
    text.replace(QLatin1String("\\colon"), QLatin1String(":"));
    text.replace(QLatin1String("\\semicolon"), QLatin1String(";"));
    text.replace(QLatin1String("\\comma"), QLatin1String(","));
    text.replace(QLatin1String("\\newline"), QLatin1String("\r\n"));
    return text;
}

// Appends without clearing the list. Unlike CTextFile::ReadLines it drops empty lines, and it
// removes carriage returns wherever they stand.
void SplitTextLines(QStringView text, QStringList& lines)
{
    const qsizetype nul = text.indexOf(QChar(0));
    if (nul >= 0)
        text = text.left(nul);
    QString copy = text.toString();
    copy.remove(u'\r');
    for (const QString& line : copy.split(u'\n', Qt::SkipEmptyParts))
        lines.append(line);
}

// Reads parameters 0 to 5 and returns the index where those of the particular type begin, a fixed
// 7 however short the line is.
int ParseCommonParams(CDrawObject& object, const QStringList& params)
{
    // SetRect wants the top before the left, hence the swap: 1,2,5,3 means left 1, top 2, right 5
    // and bottom 3.
    object.SetRect(GetDoubleParam(params, 1), GetDoubleParam(params, 0), GetDoubleParam(params, 2),
                   GetDoubleParam(params, 3));
    object.SetText(Unescape(GetTextParam(params, 4)));
    object.SetName(Unescape(GetTextParam(params, 5)));
    return 7;
}

std::unique_ptr<CDrawObject> ParseBox(const QString& line)
{
    return ParseShape(line, QLatin1String("report_box"), std::make_unique<CDrawBox>());
}

std::unique_ptr<CDrawObject> ParseEllipse(const QString& line)
{
    return ParseShape(line, QLatin1String("report_ellipse"), std::make_unique<CDrawEllipse>());
}

std::unique_ptr<CDrawObject> ParseLine(const QString& line)
{
    QString text;
    if (!SplitLine(line, QLatin1String("report_line"), text))
        return nullptr;
    auto object = std::make_unique<CDrawLine>();
    const QStringList params = SplitString(text, u',');
    const int i = ParseCommonParams(*object, params);
    object->SetBorder(ReadLine(params, i, 0)); // a line is drawn whatever its flag
    return object;
}

std::unique_ptr<CDrawObject> ParseField(const QString& line)
{
    return ParseText(line, QLatin1String("report_field"), std::make_unique<CDrawField>());
}

std::unique_ptr<CDrawObject> ParseLabel(const QString& line)
{
    return ParseText(line, QLatin1String("report_label"), std::make_unique<CDrawLabel>());
}

std::unique_ptr<CDrawObject> ParsePictureGDI(const QString& line, const QString& folder)
{
    return ParseImage(line, QLatin1String("report_picture_gdi"), std::make_unique<CDrawPictureGDI>(), folder);
}

std::unique_ptr<CDrawObject> ParsePicture(const QString& line, const QString& folder)
{
    return ParseImage(line, QLatin1String("report_picture"), std::make_unique<CDrawPicture>(), folder);
}

std::unique_ptr<CDrawObject> ParseGrid(const QString& line)
{
    QString text;
    if (!SplitLine(line, QLatin1String("report_grid"), text))
        return nullptr;
    auto grid = std::make_unique<CDrawGrid>();
    const QStringList params = SplitString(text, u',');
    const int i = ParseCommonParams(*grid, params);
    // Border, vertical rule and horizontal rule each take four places (flag, width, style, colour)
    // from parameters 7, 11 and 15, used or not. Rows per inch follow at 19 and the columns at 20.
    if (const int on = GetIntParam(params, i))
        grid->SetBorder(ReadLine(params, i + 1, on));
    if (const int on = GetIntParam(params, i + 4))
        grid->SetVerticalRule(ReadLine(params, i + 5, on));
    if (const int on = GetIntParam(params, i + 8))
        grid->SetHorizontalRule(ReadLine(params, i + 9, on));
    grid->SetRowsPerInch(GetIntParam(params, i + 12));
    // Empty pieces are kept, so a missing column list still gives one column of width 0, and a "|"
    // at the end adds another.
    for (const QString& piece : SplitString(GetTextParam(params, i + 13), u'|')) {
        const QStringList fields = SplitString(piece, u'#');
        auto column = std::make_unique<CColumn>();
        column->SetWidth(GetDoubleParam(fields, 0));
        column->SetFaceName(GetTextParam(fields, 1));
        column->SetFontSize(GetIntParam(fields, 2));
        column->SetItalic(GetIntParam(fields, 3));
        column->SetBold(GetIntParam(fields, 5));
        column->SetStrikeOut(GetIntParam(fields, 6));
        column->SetReserved(GetIntParam(fields, 7));
        column->SetTextFormat(static_cast<unsigned>(GetIntParam(fields, 8)));
        column->SetName(GetTextParam(fields, 9));
        grid->AddColumn(std::move(column));
    }
    return grid;
}

// Line order becomes drawing order. Lines that fit no keyword, such as blank ones, are skipped
// silently. At most one parser accepts a line, so the order of the attempts does not affect the
// result.
void ParseTemplateLines(DrawObjectList& section, const QStringList& lines, const QString& folder)
{
    for (const QString& line : lines) {
        std::unique_ptr<CDrawObject> object = ParseBox(line);
        if (!object)
            object = ParseEllipse(line);
        if (!object)
            object = ParseGrid(line);
        if (!object)
            object = ParseLine(line);
        if (!object)
            object = ParsePictureGDI(line, folder);
        if (!object)
            object = ParsePicture(line, folder);
        if (!object)
            object = ParseField(line);
        if (!object)
            object = ParseLabel(line);
        if (object)
            section.push_back(std::move(object));
    }
}
