/*
 * Reads RTF bytes into a QTextDocument in two passes. Parser walks the bytes once, with a stack
 * holding one State per open group, and gathers paragraphs, tables, page settings and fonts
 * without touching the document. Builder then replays those items through one text cursor as
 * blocks, lists, pictures and tables. Text flows from text() into m_runs and through
 * endParagraph() into an item or a table cell; cells reach the items by way of endRow() and
 * flushTable(). read() joins the passes and changes the document after the parse has returned Ok,
 * so input that fails to parse leaves the old contents in place.
 */
#include "RtfReader.h"

#include <algorithm>

#include "Formats.h"
#include "PageSetup.h"
#include "framework/Windows1252.h"

#include <QHash>
#include <QImage>
#include <QPageLayout>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>
#include <QUrl>

#include <variant>

namespace rtf {

namespace {

// ---- What the parser collects before the document is touched ----

struct ListInfo {
    // The kind decides which other fields Builder::list() looks at: a bullet uses bulletText and
    // indent, a numbered item uses style, start, prefix, suffix and indent. None ends the current
    // bullet list.
    enum Kind { None, Bullet, Numbered } kind = None;
    QTextListFormat::Style style = QTextListFormat::ListDisc;
    // The number the item has in the file. It is compared with the number an open list expects
    // next and does not set where a new list begins to count.
    int start = 1;
    int indent = 1;
    QString prefix;
    QString suffix = QStringLiteral(".");
    QString bulletText;
};

// A stretch of text in one character format, or a single picture. With image filled, text stays
// empty, and width and height are the size to show it at; text() opens a new run after a picture
// to keep it so.
struct Run {
    QString text;
    QTextCharFormat cf;
    QByteArray image; // png or jpeg bytes when the run is a picture
    double width = 0;
    double height = 0;
};

// A finished paragraph. cf is the character format in force where the paragraph ended and goes to
// the block itself, while the runs carry formats of their own.
struct Para {
    QTextBlockFormat bf;
    QTextCharFormat cf;
    ListInfo list;
    QList<Run> runs;
};

// One side of a cell. The width counts as zero while the style is BorderStyle_None, see
// cellFormat().
struct Border {
    double width = 0;
    QTextFrameFormat::BorderStyle style = QTextFrameFormat::BorderStyle_None;
    QColor color = Qt::black;
};

// right is the position of the cell's right edge in twips, not a width: Builder::table() subtracts
// the edge before it. mgf and vmgf mark the first cell of a horizontal or vertical merge, mrg and
// vmrg the cells that join it.
struct CellDef {
    int right = 0;
    Border borders[4]; // top, left, bottom, right
    QColor background;
    int shading = 0; // hundredths of a percent
    bool mgf = false, mrg = false, vmgf = false, vmrg = false;
};

// Collected from \trowd on. It stays in force after \row, so a row that brings no \trowd takes the
// definition of the row before it.
struct RowDef {
    QList<CellDef> cells;
    int gap = 0;
    bool header = false;
};

// cells has at least as many entries as def.cells, because endRow() pads it. It can have more, as
// the text may hold more \cell than the definition holds \cellx.
struct Row {
    RowDef def;
    QList<QList<Para>> cells;
};

// flushTable() passes on a table only if it has rows, which lets Builder::table() read
// rows.first() without a test.
struct Table {
    QList<Row> rows;
    QTextFormat section; // the section it starts, as a paragraph's block format holds it
};
using Item = std::variant<Para, Table>;

// What the characters and control words of a group are taken for. The value lives in State, so
// inner groups inherit it and it ends with its group; that is how Skip drops a whole subtree.
enum class Dest { Text, Skip, FontTable, ColorTable, Header, Footer, Pict, Pn, PnTextBefore, PnTextAfter };

// What a closing brace undoes. An opening brace copies the top entry and later changes hit the
// copy; endGroup() then hands the parts worth keeping, such as a list or a picture, to the
// outside. Whatever must outlive a group, like the collected runs, is a Parser member instead.
struct State {
    Dest dest = Dest::Text;
    QTextCharFormat cf;
    QTextBlockFormat bf;
    ListInfo list;
    bool inTable = false;
    int uc = 1;
    bool symbolFont = false;
    QString buffer;      // header, footer, list texts, font names
    // picture
    QByteArray hex;
    // Filled by \bin; endPicture() prefers it to hex.
    QByteArray binary;
    // Set by \pngblip and \jpegblip. A picture that names neither is dropped.
    bool pictKnown = false;
    // picw and pich are used as pixels, goalw and goalh as twips, scalex and scaley as percent.
    int picw = 0, pich = 0, goalw = 0, goalh = 0, scalex = 100, scaley = 100;
};

// Words that drop their whole group when they open it. pntext and listtext hold the written-out
// bullet or number: read as text, it would stand beside the marker that the Qt list draws.
const QSet<QByteArray>& skippedDestinations()
{
    static const QSet<QByteArray> s = {"stylesheet", "info", "pntext", "listtext", "listtable", "listoverridetable",
        "footnote", "annotation", "themedata", "colorschememapping", "latentstyles", "datastore", "xmlnstbl",
        "fldinst", "nonshppict", "rsidtbl", "generator", "ftnsep", "ftnsepc", "aftnsep", "aftnsepc", "txe", "tc",
        "xe", "revtbl", "filetbl", "objdata", "objclass", "nesttableprops", "mmathPr", "pgdsctbl", "userprops",
        "docvar", "bkmkstart", "bkmkend", "atnid", "atnauthor", "fchars", "lchars", "private", "shpinst"};
    return s;
}

// Made for one run(): the position and the collected state are not reset afterwards. The public
// fields are filled while parsing and are complete once run() has returned Ok.
class Parser {
public:
    Parser(QByteArrayView in) : m_in(in) {}

    // Splits the input into braces, control words and plain bytes. The brace that closes the first
    // group ends the parse with Ok, so a tail after it is not read; running out of bytes before
    // that gives Truncated.
    ReadStatus run()
    {
        if (m_in.size() > kMaxReadBytes)
            return ReadStatus::TooLarge;
        // The match is exact, so leading blanks or a byte order mark are refused. It also makes
        // sure a group is open before the first control word asks for top().
        if (!m_in.startsWith("{\\rtf"))
            return ReadStatus::NotRtf;
        while (m_pos < m_in.size()) {
            const char c = m_in[m_pos++];
            if (c == '{') {
                // Tested before the append. Each open group holds a State copy with its buffers,
                // so the limit also bounds memory.
                if (m_stack.size() >= kMaxGroupDepth)
                    return ReadStatus::TooDeep;
                m_stack.append(m_stack.isEmpty() ? State() : m_stack.last());
                m_skip = 0;
                m_groupStart = true;
                continue;
            }
            if (m_stack.isEmpty())
                continue; // bytes after the document
            if (c == '}') {
                endGroup();
                m_skip = 0;
                if (m_stack.isEmpty()) {
                    finishDocument();
                    return ReadStatus::Ok;
                }
                continue;
            }
            if (c == '\\') {
                if (!controlWord())
                    return ReadStatus::Truncated;
                continue;
            }
            // A plain byte, a line break included, ends the spot right after the brace where \*
            // and the skipped destinations are recognised.
            m_groupStart = false;
            // Raw line breaks only fold the file; paragraphs end at \par.
            if (c == '\r' || c == '\n')
                continue;
            // Comes before the skip count, so that a pending fallback cannot eat a hex digit and
            // shift the rest of the picture data.
            if (top().dest == Dest::Pict) {
                top().hex += c;
                continue;
            }
            if (m_skip > 0) {
                --m_skip;
                continue;
            }
            text(fw::fromWindows1252(QByteArrayView(&c, 1)).at(0));
        }
        return ReadStatus::Truncated;
    }

    // In document order, as flushTable() runs before the paragraph that follows a table is
    // appended.
    QList<Item> items;
    PageSetup page;
    QString defaultFont;
    QHash<int, QString> fonts;

private:
    State& top() { return m_stack.last(); }

    // Puts one decoded character where the current destination wants it. m_skip is not looked at
    // here: callers deal with it first.
    void text(QChar ch)
    {
        State& s = top();
        switch (s.dest) {
        case Dest::Text: {
            if (ch.unicode() < 0x20 && ch != QLatin1Char('\t') && ch.unicode() != 0x2028)
                return;
            QChar c = ch;
            if (s.symbolFont)
                c = symbolChar(c);
            // Equal formats share a run even across braces: "a{b}c" gives one run "abc", while
            // "a{\b b}c" gives three. Text must not join a picture's run, since Builder ignores
            // the text of a run that has an image.
            if (m_runs.isEmpty() || !m_runs.last().image.isEmpty() || m_runs.last().cf != s.cf)
                m_runs.append(Run {QString(), s.cf, {}, 0, 0});
            m_runs.last().text += c;
            break;
        }
        case Dest::FontTable:
            if (ch == QLatin1Char(';')) {
                // In {\f1 Arial;} the \f1 sets m_fontNumber, the letters gather in the buffer, and
                // the semicolon files the name under 1.
                fonts.insert(m_fontNumber, s.buffer.trimmed());
                s.buffer.clear();
            } else {
                s.buffer += ch;
            }
            break;
        case Dest::ColorTable:
            if (ch == QLatin1Char(';')) {
                // A semicolon closes an entry, and one without components becomes an invalid
                // QColor. From ";\red255\green0\blue0;" entry 0 is invalid and entry 1 is red. The
                // empty entry must be kept, or later indexes would shift.
                m_colors.append(m_colorSeen ? QColor(m_red, m_green, m_blue) : QColor());
                m_red = m_green = m_blue = 0;
                m_colorSeen = false;
            }
            break;
        case Dest::Header:
        case Dest::Footer:
        case Dest::PnTextBefore:
        case Dest::PnTextAfter:
            s.buffer += ch;
            break;
        default:
            break;
        }
    }

    // Greek letters of the Symbol font, which older files use for σ and the like.
    static QChar symbolChar(QChar c)
    {
        // Both tables are indexed by the distance from the first letter and need 26 entries in
        // this order: 's' is 18 places after 'a' and gives σ.
        static const char16_t lower[] = u"αβχδεφγηιϕκλμνοπθρστυϖωξψζ";
        static const char16_t upper[] = u"ΑΒΧΔΕΦΓΗΙϑΚΛΜΝΟΠΘΡΣΤΥςΩΞΨΖ";
        const char16_t u = c.unicode();
        if (u >= 'a' && u <= 'z')
            return QChar(lower[u - 'a']);
        if (u >= 'A' && u <= 'Z')
            return QChar(upper[u - 'A']);
        return c;
    }

    // Index 0 and indexes outside the table give an invalid QColor, which callers read as "no
    // colour set", so \cf0 returns to the default text colour.
    QColor color(int index) const { return index > 0 && index < m_colors.size() ? m_colors[index] : QColor(); }

    // Packs the collected runs with the current formats into a Para and sends it to the open cell
    // or to the items. With cellEnd the paragraphs gathered since the last \cell are closed as one
    // cell, even if \intbl was not given.
    void endParagraph(bool cellEnd)
    {
        State& s = top();
        Para p {s.bf, s.cf, s.list, m_runs};
        m_runs.clear();
        if (m_pageBreak) {
            // The flag is added to the policy, so one already set by \pagebb or for the break
            // after is kept.
            p.bf.setPageBreakPolicy(p.bf.pageBreakPolicy() | QTextFormat::PageBreak_AlwaysBefore);
            m_pageBreak = false;
        }
        // Outside a table the paragraph itself carries the start of the section. startSection()
        // clears pending, so later paragraphs of the section stay unmarked.
        if (m_section.pending && !s.inTable && !cellEnd)
            startSection(p.bf);
        // A section may start with a table: its first paragraph starts the section at the table.
        if (m_section.pending && (s.inTable || cellEnd) && m_table.rows.isEmpty() && m_rowCells.isEmpty()
            && m_cellParas.isEmpty())
            startSection(m_table.section);
        if (s.inTable || cellEnd) {
            m_cellParas.append(p);
            if (cellEnd) {
                m_rowCells.append(m_cellParas);
                m_cellParas.clear();
            }
            return;
        }
        // A paragraph outside the table is what ends it. The table has to go into the items first
        // to stay ahead of this paragraph.
        flushTable();
        items.append(p);
    }

    // Turns the gathered cells into a row of m_table, with a copy of the current row definition.
    void endRow()
    {
        // Paragraphs left without a closing \cell still make up the last cell.
        if (!m_cellParas.isEmpty()) {
            m_rowCells.append(m_cellParas);
            m_cellParas.clear();
        }
        Row row {m_rowDef, m_rowCells};
        m_rowCells.clear();
        // With three \cellx and two \cell, an empty third cell is added, so defined cells have an
        // entry in row.cells.
        while (row.cells.size() < row.def.cells.size())
            row.cells.append(QList<Para>());
        // A \row with neither definition nor contents leaves no row behind.
        if (!row.cells.isEmpty())
            m_table.rows.append(row);
    }

    // Closes the open table, first completing a row that lacks its \row. Without an open table it
    // adds nothing to the items, so it can be called before each paragraph.
    void flushTable()
    {
        if (!m_rowCells.isEmpty() || !m_cellParas.isEmpty())
            endRow();
        if (!m_table.rows.isEmpty())
            items.append(m_table);
        m_table = Table();
    }

    void finishDocument()
    {
        if (!m_runs.isEmpty())
            endParagraph(false);
        flushTable();
        // Looked up at the end because \deff stands in the file header ahead of the font table it
        // refers to.
        defaultFont = fonts.value(m_defaultFont);
    }

    // Takes the group off the stack and passes its result to the parent. Formatting is lost with
    // the popped State, which is what ends the bold in {\b word}. For the outermost group there is
    // no parent, hence the early return.
    void endGroup()
    {
        State s = m_stack.takeLast();
        if (m_stack.isEmpty())
            return;
        State& parent = top();
        switch (s.dest) {
        case Dest::Header:
        case Dest::Footer: {
            QString& target = s.dest == Dest::Header ? page.header : page.footer;
            // \par adds a line break to the header text, so a header ending in \par would
            // otherwise show an empty last line.
            while (s.buffer.endsWith(QLatin1Char('\n')))
                s.buffer.chop(1);
            if (target.isEmpty())
                target = s.buffer;
            break;
        }
        case Dest::Pn:
            // The list lands in the State around the \pn group and so covers the paragraphs ended
            // there until \pard resets it or that group closes.
            if (parent.dest == Dest::Text)
                parent.list = s.list;
            break;
        case Dest::PnTextBefore:
            if (parent.dest == Dest::Pn) {
                // Stored both ways because \pnlvlblt may come before or after the text;
                // Builder::list() picks one by the kind.
                parent.list.prefix = s.buffer;
                parent.list.bulletText = s.buffer;
            }
            break;
        case Dest::PnTextAfter:
            if (parent.dest == Dest::Pn)
                parent.list.suffix = s.buffer;
            break;
        case Dest::FontTable:
            // Catches a font entry whose name lacks the closing semicolon. After a semicolon the
            // buffer is empty and nothing is stored twice.
            if (parent.dest == Dest::FontTable && !s.buffer.trimmed().isEmpty())
                fonts.insert(m_fontNumber, s.buffer.trimmed());
            break;
        case Dest::Pict:
            // Only the outermost picture group delivers; a group nested in it has inherited
            // Dest::Pict and must not add the picture again.
            if (parent.dest != Dest::Pict)
                endPicture(s);
            break;
        default:
            break;
        }
    }

    // Adds the picture as a run of the surrounding paragraph. Pictures of an unnamed format,
    // pictures outside body text and bytes that QImage cannot decode are dropped without failing
    // the parse.
    void endPicture(const State& s)
    {
        if (!s.pictKnown || top().dest != Dest::Text)
            return;
        // fromHex() passes over characters that are not hex digits, so blanks between the digits
        // do no harm.
        const QByteArray bytes = s.binary.isEmpty() ? QByteArray::fromHex(s.hex) : s.binary;
        QImage probe;
        if (!probe.loadFromData(bytes))
            return;
        Run r;
        r.cf = top().cf;
        r.image = bytes;
        // The goal size wins, then the stated pixel size, then the size of the decoded image. The
        // scale is applied to whichever was taken: 200 pixels at \picscalex50 give 100.
        const double w = s.goalw > 0 ? twipsToPixels(s.goalw) : (s.picw > 0 ? s.picw : probe.width());
        const double h = s.goalh > 0 ? twipsToPixels(s.goalh) : (s.pich > 0 ? s.pich : probe.height());
        r.width = w * s.scalex / 100.0;
        r.height = h * s.scaley / 100.0;
        m_runs.append(r);
    }

    // Switches the current group to a new destination. The buffers are emptied because the State
    // was copied from the outer group and may have brought that group's text along.
    void setDest(const QByteArray& word)
    {
        State& s = top();
        if (word == "fonttbl")
            s.dest = Dest::FontTable;
        else if (word == "colortbl")
            s.dest = Dest::ColorTable;
        else if (word == "header" || word == "headerr" || word == "headerl" || word == "headerf")
            s.dest = Dest::Header, s.buffer.clear();
        else if (word == "footer" || word == "footerr" || word == "footerl" || word == "footerf")
            s.dest = Dest::Footer, s.buffer.clear();
        else if (word == "pict") {
            s.dest = Dest::Pict;
            s.hex.clear();
            s.binary.clear();
        } else if (word == "pn") {
            s.dest = Dest::Pn;
            // Starts from a decimal list, which the words inside the group may change. The suffix
            // is cleared so that the default "." appears only if \pntxta supplies it.
            s.list = ListInfo();
            s.list.kind = ListInfo::Numbered;
            s.list.style = QTextListFormat::ListDecimal;
            s.list.suffix.clear();
        } else if (word == "pntxtb")
            s.dest = Dest::PnTextBefore, s.buffer.clear();
        else if (word == "pntxta")
            s.dest = Dest::PnTextAfter, s.buffer.clear();
    }

    // Destinations that are still read when marked with \*. shppict, fldrslt, field and result
    // have no branch in setDest(): their contents are read under the destination of the group
    // around them.
    static bool isDestinationWord(const QByteArray& w)
    {
        static const QSet<QByteArray> d = {"fonttbl", "colortbl", "header", "headerr", "headerl", "headerf", "footer",
            "footerr", "footerl", "footerf", "pict", "pn", "pntxtb", "pntxta", "shppict", "fldrslt", "field", "result"};
        return d.contains(w);
    }

    // Reads one control word or symbol after the backslash; false when the input ends inside it.
    bool controlWord()
    {
        if (m_pos >= m_in.size())
            return false;
        // Saved and cleared at once, so it holds for the first word or symbol after a brace and
        // not for the next.
        const bool groupStart = m_groupStart;
        m_groupStart = false;
        const char c = m_in[m_pos];
        // The cast matters: bytes above 127 can be negative as char, which isalpha() does not
        // accept.
        if (!std::isalpha(uchar(c))) {
            ++m_pos;
            return controlSymbol(c, groupStart);
        }
        const qsizetype start = m_pos;
        while (m_pos < m_in.size() && std::isalpha(uchar(m_in[m_pos])) && m_pos - start < 32)
            ++m_pos;
        const QByteArray word = m_in.sliced(start, m_pos - start).toByteArray();
        bool hasParam = false;
        qint64 param = 0;
        bool negative = false;
        if (m_pos < m_in.size() && m_in[m_pos] == '-') {
            negative = true;
            ++m_pos;
        }
        const qsizetype digits = m_pos;
        // Ten digits cannot overflow the 64-bit value; the result is cut down to the int range
        // before apply() gets it.
        while (m_pos < m_in.size() && std::isdigit(uchar(m_in[m_pos])) && m_pos - digits < 10) {
            param = param * 10 + (m_in[m_pos] - '0');
            ++m_pos;
        }
        hasParam = m_pos > digits;
        if (negative)
            param = -param;
        // One space ends the control word and belongs to it; a second one is text.
        if (m_pos < m_in.size() && m_in[m_pos] == ' ')
            ++m_pos;
        // A complete file has at least a closing brace after its last word, so ending here means
        // that the input was cut off.
        if (m_pos >= m_in.size())
            return false;
        // The bytes after \bin are raw and may contain braces and backslashes. They are therefore
        // jumped over before the skip count and the destination are looked at, whether or not they
        // are wanted. A length beyond the remaining input counts as truncated.
        if (word == "bin") {
            if (param < 0 || param > m_in.size() - m_pos)
                return false;
            if (top().dest == Dest::Pict)
                top().binary = m_in.sliced(m_pos, param).toByteArray();
            m_pos += param;
            return true;
        }
        // Inside a fallback a control word counts as one character and has no effect. Picture
        // words are exempt, as they describe data rather than text.
        if (m_skip > 0 && top().dest != Dest::Pict) {
            --m_skip;
            return true;
        }
        // \* allows a reader to ignore a destination it does not know, so an unknown word here
        // drops the group with everything nested in it.
        if (m_starPending) {
            m_starPending = false;
            if (!isDestinationWord(word)) {
                top().dest = Dest::Skip;
                return true;
            }
        }
        if (top().dest == Dest::Skip)
            return true;
        // These words count only as the first in their group; elsewhere they reach apply() like
        // other words.
        if (groupStart && skippedDestinations().contains(word)) {
            top().dest = Dest::Skip;
            return true;
        }
        // Clamping keeps the conversion to int defined: \li9999999999 arrives as INT_MAX.
        apply(word, hasParam, int(qBound<qint64>(qint64(INT_MIN), param, qint64(INT_MAX))));
        return true;
    }

    // Handles a backslash followed by something other than a letter; the symbol has been consumed
    // already. False is returned just for a \' that lacks its two digits.
    bool controlSymbol(char c, bool groupStart)
    {
        switch (c) {
        case '*':
            if (groupStart)
                m_starPending = true;
            return true;
        case '\'': {
            if (m_pos + 2 > m_in.size())
                return false;
            bool ok = false;
            const int code = m_in.sliced(m_pos, 2).toByteArray().toInt(&ok, 16);
            // The two characters are consumed even if they are not hex or not wanted, otherwise
            // they would show up as text.
            m_pos += 2;
            if (!ok || top().dest == Dest::Pict || top().dest == Dest::Skip)
                return true;
            if (m_skip > 0) {
                // A \'hh escape is one fallback character, whatever its length in the file.
                --m_skip;
                return true;
            }
            const char b = char(code);
            text(fw::fromWindows1252(QByteArrayView(&b, 1)).at(0));
            return true;
        }
        case '\\':
        case '{':
        case '}':
            text(QLatin1Char(c));
            return true;
        case '~':
            text(QChar(0x00A0));
            return true;
        case '_':
            text(QLatin1Char('-'));
            return true;
        case '\r':
        case '\n':
            // A backslash at the end of a line means the same as \par.
            if (top().dest == Dest::Text)
                endParagraph(false);
            return true;
        default:
            return true; // \- (optional hyphen), \| and the rest
        }
    }

    // Applies a border word to the cell side chosen last by \clbrdrt and its kin. With no side
    // chosen the word is ignored, which keeps paragraph borders out of the cells.
    void border(const QByteArray& word, int param)
    {
        if (m_borderSide < 0)
            return;
        Border& b = m_cellDef.borders[m_borderSide];
        if (word == "brdrw")
            b.width = twipsToPixels(param);
        else if (word == "brdrcf")
            b.color = color(param).isValid() ? color(param) : QColor(Qt::black);
        else if (word == "brdrnone")
            b.style = QTextFrameFormat::BorderStyle_None, b.width = 0;
        else if (word == "brdrdb")
            b.style = QTextFrameFormat::BorderStyle_Double;
        else if (word == "brdrdot")
            b.style = QTextFrameFormat::BorderStyle_Dotted;
        else if (word == "brdrdash")
            b.style = QTextFrameFormat::BorderStyle_Dashed;
        else
            b.style = QTextFrameFormat::BorderStyle_Solid;
        // A style that comes before its width gets 15 twips for now, so that a border without
        // \brdrw is still visible. A later \brdrw replaces the value.
        if (b.style != QTextFrameFormat::BorderStyle_None && b.width <= 0 && word != "brdrw")
            b.width = twipsToPixels(15);
    }

    // Carries out one control word. Destination words come first, then the words of the current
    // special destination, each branch of which returns; the long chain below is thus reached by
    // body text alone.
    void apply(const QByteArray& w, bool hasParam, int p)
    {
        State& s = top();
        // A bare toggle switches on and a zero switches off: \b is bold, \b0 is not.
        const bool on = !hasParam || p != 0;
        if (isDestinationWord(w)) {
            setDest(w);
            return;
        }
        switch (s.dest) {
        case Dest::FontTable:
            if (w == "f")
                m_fontNumber = p;
            return;
        case Dest::ColorTable:
            // Marking the entry as seen tells a black one, \red0\green0\blue0, from an empty one.
            if (w == "red")
                m_red = qBound(0, p, 255), m_colorSeen = true;
            else if (w == "green")
                m_green = qBound(0, p, 255), m_colorSeen = true;
            else if (w == "blue")
                m_blue = qBound(0, p, 255), m_colorSeen = true;
            return;
        case Dest::Pict:
            if (w == "pngblip" || w == "jpegblip")
                s.pictKnown = true;
            else if (w == "picw")
                s.picw = p;
            else if (w == "pich")
                s.pich = p;
            else if (w == "picwgoal")
                s.goalw = p;
            else if (w == "pichgoal")
                s.goalh = p;
            else if (w == "picscalex")
                s.scalex = p > 0 ? p : 100;
            else if (w == "picscaley")
                s.scaley = p > 0 ? p : 100;
            return;
        case Dest::Pn:
            if (w == "pnlvlblt") {
                s.list.kind = ListInfo::Bullet;
                s.list.style = QTextListFormat::ListDisc;
            } else if (w == "pnlvlbody" || w == "pnlvl")
                s.list.kind = ListInfo::Numbered;
            else if (w == "pndec")
                s.list.style = QTextListFormat::ListDecimal;
            else if (w == "pnlcltr")
                s.list.style = QTextListFormat::ListLowerAlpha;
            else if (w == "pnucltr")
                s.list.style = QTextListFormat::ListUpperAlpha;
            else if (w == "pnlcrm")
                s.list.style = QTextListFormat::ListLowerRoman;
            else if (w == "pnucrm")
                s.list.style = QTextListFormat::ListUpperRoman;
            else if (w == "pnstart")
                s.list.start = p;
            else if (w == "pnindent")
                s.list.indent = qBound(1, (p + 300) / 600, 8);
            return;
        case Dest::Header:
        case Dest::Footer:
            if (w == "par")
                s.buffer += QLatin1Char('\n');
            else if (w == "tab")
                s.buffer += QLatin1Char('\t');
            else if (w == "u")
                unicode(p);
            return;
        case Dest::PnTextBefore:
        case Dest::PnTextAfter:
            if (w == "u")
                unicode(p);
            return;
        case Dest::Skip:
            return;
        case Dest::Text:
            break;
        }

        // document
        if (w == "deff") {
            m_defaultFont = p;
        } else if (w == "paperw") {
            page.paperWidth = p;
        } else if (w == "paperh") {
            page.paperHeight = p;
        } else if (w == "margl") {
            page.marginLeft = p;
        } else if (w == "margr") {
            page.marginRight = p;
        } else if (w == "margt") {
            page.marginTop = p;
        } else if (w == "margb") {
            page.marginBottom = p;
        } else if (w == "uc") {
            // Kept in the State, so a value set in a group ends with it. The bound keeps a wild
            // count from swallowing the text that follows.
            s.uc = qBound(0, p, 8);
        } else if (w == "u") {
            unicode(p);
        }
        // special characters
        else if (w == "par" || w == "nestcell") {
            endParagraph(false);
        } else if (w == "sect") {
            // Right after a table's last row, the break ends the table: no paragraph, nor an
            // empty row, stands between them.
            if (s.inTable && m_runs.isEmpty() && m_cellParas.isEmpty() && m_rowCells.isEmpty()) {
                flushTable();
                s.inTable = false;
            } else {
                endParagraph(false);
            }
            // Set after the old paragraph or table has been closed; set earlier, that one would
            // take the break meant for the next section.
            m_section.pending = true;
        }
        // section: its break and its paper
        else if (w == "sectd") {
            // The properties return to the defaults; the section starts at its break.
            Section fresh;
            // first and pending tell where the parser stands, not how the section looks, so they
            // survive the reset. Losing pending would leave the new section without its start.
            fresh.first = m_section.first;
            fresh.pending = m_section.pending;
            m_section = fresh;
        } else if (w == "sbknone") {
            m_section.newPage = false;
        } else if (w == "sbkpage" || w == "sbkcol" || w == "sbkeven" || w == "sbkodd") {
            m_section.newPage = true;
        } else if (w == "lndscpsxn") {
            m_section.landscape = m_section.given = true;
        } else if (w == "pgwsxn") {
            m_section.width = p;
            m_section.given = true;
        } else if (w == "pghsxn") {
            m_section.height = p;
            m_section.given = true;
        } else if (w == "cell") {
            endParagraph(true);
        } else if (w == "row") {
            endRow();
        } else if (w == "page") {
            // Text before the break is closed as a paragraph of its own: "A\page B\par" gives A,
            // then B with a page break before it.
            if (!m_runs.isEmpty())
                endParagraph(false);
            m_pageBreak = true;
        } else if (w == "line") {
            text(QChar(0x2028));
        } else if (w == "tab") {
            text(QLatin1Char('\t'));
        } else if (w == "emdash") {
            text(QChar(0x2014));
        } else if (w == "endash") {
            text(QChar(0x2013));
        } else if (w == "bullet") {
            text(QChar(0x2022));
        } else if (w == "lquote") {
            text(QChar(0x2018));
        } else if (w == "rquote") {
            text(QChar(0x2019));
        } else if (w == "ldblquote") {
            text(QChar(0x201C));
        } else if (w == "rdblquote") {
            text(QChar(0x201D));
        }
        // character
        else if (w == "plain") {
            s.cf = plainFormat();
            s.symbolFont = false;
        } else if (w == "f") {
            const QString name = fonts.value(p);
            // A number missing from the font table keeps the current family but still ends the
            // Symbol translation below.
            if (!name.isEmpty())
                s.cf.setFontFamilies(QStringList {name});
            s.symbolFont = name.compare(QLatin1String("Symbol"), Qt::CaseInsensitive) == 0;
        } else if (w == "fs") {
            // \fs counts half points: \fs24 is 12 points.
            if (p > 0)
                s.cf.setFontPointSize(p / 2.0);
        } else if (w == "b") {
            s.cf.setFontWeight(on ? QFont::Bold : QFont::Normal);
        } else if (w == "i") {
            s.cf.setFontItalic(on);
        } else if (w == "ul" || w == "uld" || w == "uldash" || w == "ulw" || w == "ulth" || w == "ulwave") {
            s.cf.setFontUnderline(on);
            // Double underline is a property of its own beside Qt's underline flag, so a change to
            // a single line has to remove it.
            s.cf.clearProperty(DoubleUnderline);
        } else if (w == "uldb") {
            s.cf.setFontUnderline(on);
            if (on)
                s.cf.setProperty(DoubleUnderline, true);
            else
                s.cf.clearProperty(DoubleUnderline);
        } else if (w == "ulnone") {
            s.cf.setFontUnderline(false);
            s.cf.clearProperty(DoubleUnderline);
        } else if (w == "strike" || w == "striked") {
            s.cf.setFontStrikeOut(on);
        } else if (w == "super" || (w == "up" && p > 0)) {
            s.cf.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
        } else if (w == "sub" || (w == "dn" && p > 0)) {
            s.cf.setVerticalAlignment(QTextCharFormat::AlignSubScript);
        } else if (w == "nosupersub") {
            s.cf.setVerticalAlignment(QTextCharFormat::AlignNormal);
        } else if (w == "cf") {
            if (const QColor c = color(p); c.isValid())
                s.cf.setForeground(c);
            else
                s.cf.clearForeground();
        } else if (w == "highlight" || w == "cb" || w == "chcbpat") {
            if (const QColor c = color(p); c.isValid() && p > 0)
                s.cf.setBackground(c);
            else
                s.cf.clearBackground();
        }
        // paragraph
        else if (w == "pard") {
            // Also takes the paragraph out of the table, so \intbl has to follow \pard to have
            // effect.
            s.bf = QTextBlockFormat();
            s.list = ListInfo();
            s.inTable = false;
            m_tabType = QTextOption::LeftTab;
            m_borderSide = -1;
        } else if (w == "intbl") {
            s.inTable = true;
        } else if (w == "ql") {
            s.bf.setAlignment(Qt::AlignLeft);
        } else if (w == "qc") {
            s.bf.setAlignment(Qt::AlignHCenter);
        } else if (w == "qr") {
            s.bf.setAlignment(Qt::AlignRight);
        } else if (w == "qj") {
            s.bf.setAlignment(Qt::AlignJustify);
        } else if (w == "li") {
            s.bf.setLeftMargin(twipsToPixels(p));
        } else if (w == "ri") {
            s.bf.setRightMargin(twipsToPixels(p));
        } else if (w == "fi") {
            s.bf.setTextIndent(twipsToPixels(p));
        } else if (w == "sb") {
            s.bf.setTopMargin(twipsToPixels(p));
        } else if (w == "sa") {
            s.bf.setBottomMargin(twipsToPixels(p));
        } else if (w == "sl") {
            // Kept for a following \slmult, which turns the same number into a proportion. The
            // sign picks the meaning here: negative is an exact height, positive a minimum.
            m_lineSpacing = p;
            if (p == 0)
                s.bf.setLineHeight(100, QTextBlockFormat::SingleHeight);
            else if (p < 0)
                s.bf.setLineHeight(twipsToPixels(-p), QTextBlockFormat::FixedHeight);
            else
                s.bf.setLineHeight(twipsToPixels(p), QTextBlockFormat::MinimumHeight);
        } else if (w == "slmult") {
            // 240 stands for single spacing, so dividing by 2.4 gives percent: \sl360\slmult1
            // becomes 150.
            if (p == 1 && m_lineSpacing > 0)
                s.bf.setLineHeight(m_lineSpacing / 2.4, QTextBlockFormat::ProportionalHeight);
        } else if (w == "pagebb") {
            s.bf.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        } else if (w == "tqr") {
            m_tabType = QTextOption::RightTab;
        } else if (w == "tqc") {
            m_tabType = QTextOption::CenterTab;
        } else if (w == "tqdec") {
            m_tabType = QTextOption::DelimiterTab;
        } else if (w == "tx" || w == "tb") {
            QList<QTextOption::Tab> tabs = s.bf.tabPositions();
            // The kind set by \tqr, \tqc or \tqdec serves one tab stop and then falls back to
            // left. Decimal tabs line up on a comma.
            tabs.append(QTextOption::Tab(twipsToPixels(p), m_tabType,
                m_tabType == QTextOption::DelimiterTab ? QLatin1Char(',') : QChar()));
            s.bf.setTabPositions(tabs);
            m_tabType = QTextOption::LeftTab;
        } else if (w == "ls") {
            // The list tables are skipped, so the look behind \ls is not known and a plain bullet
            // stands in. A list already described by \pn keeps its kind.
            if (s.list.kind == ListInfo::None)
                s.list.kind = ListInfo::Bullet;
        }
        // table rows and cells
        else if (w == "trowd") {
            // A half-finished cell definition is thrown away too, so nothing leaks into the first
            // cell of the new row.
            m_rowDef = RowDef();
            m_cellDef = CellDef();
            m_borderSide = -1;
        } else if (w == "trgaph") {
            m_rowDef.gap = qMax(0, p);
        } else if (w == "trhdr") {
            m_rowDef.header = true;
        } else if (w == "clmgf") {
            m_cellDef.mgf = true;
        } else if (w == "clmrg") {
            m_cellDef.mrg = true;
        } else if (w == "clvmgf") {
            m_cellDef.vmgf = true;
        } else if (w == "clvmrg") {
            m_cellDef.vmrg = true;
        } else if (w == "clbrdrt") {
            m_borderSide = 0;
        } else if (w == "clbrdrl") {
            m_borderSide = 1;
        } else if (w == "clbrdrb") {
            m_borderSide = 2;
        } else if (w == "clbrdrr") {
            m_borderSide = 3;
        } else if (w.startsWith("brdr")) {
            border(w, p);
        } else if (w == "brdrt" || w == "brdrl" || w == "brdrb" || w == "brdrr" || w == "box") {
            m_borderSide = -1; // paragraph borders are not kept
        } else if (w == "clcbpat") {
            m_cellDef.background = color(p);
        } else if (w == "clshdng") {
            m_cellDef.shading = qBound(0, p, 10000);
        } else if (w == "cellx") {
            m_cellDef.right = p;
            // \cellx comes last in a cell's definition: it stores what was collected and starts an
            // empty one for the next cell.
            m_rowDef.cells.append(m_cellDef);
            m_cellDef = CellDef();
            m_borderSide = -1;
        }
    }

    void unicode(int p)
    {
        const char16_t c = char16_t(p < 0 ? p + 65536 : p);
        m_skip = 0;
        text(QChar(c));
        m_skip = top().uc;
    }

    QTextCharFormat plainFormat() const
    {
        QTextCharFormat cf;
        const QString name = fonts.value(m_defaultFont);
        if (!name.isEmpty())
            cf.setFontFamilies(QStringList {name});
        cf.setFontPointSize(12);
        return cf;
    }

    // A view, not a copy: the caller's bytes must stay in place until run() has returned.
    QByteArrayView m_in;
    qsizetype m_pos = 0;
    QList<State> m_stack;
    bool m_groupStart = false;
    bool m_starPending = false;
    int m_skip = 0;
    int m_fontNumber = 0;
    int m_defaultFont = 0;
    QList<QColor> m_colors;
    int m_red = 0, m_green = 0, m_blue = 0;
    bool m_colorSeen = false;
    // Held outside the State because a paragraph's text usually spans groups that close before its
    // \par.
    QList<Run> m_runs;
    bool m_pageBreak = false;
    // The section whose first paragraph is still to come: its break and paper.
    struct Section {
        bool pending = true; // the first section starts with the first paragraph
        bool first = true;
        bool newPage = true;
        bool landscape = false;
        int width = 0, height = 0;
        bool given = false; // it states its own paper
    } m_section;

    // Writes the section's break and orientation into the format of its first paragraph or table.
    // The first section gets no break, since nothing precedes it, and gets an orientation only if
    // it states paper of its own.
    void startSection(QTextFormat& f)
    {
        if (!m_section.first && m_section.newPage)
            f.setProperty(QTextFormat::PageBreakPolicy,
                          f.intProperty(QTextFormat::PageBreakPolicy) | QTextFormat::PageBreak_AlwaysBefore);
        // A section stating no paper of its own lies as the document does.
        if (m_section.given || !m_section.first) {
            // Stated sizes decide first, then the landscape flag, then the document's paper. A
            // width of 15840 with a height of 12240 is landscape even without \lndscpsxn.
            const bool wide = m_section.width > 0 && m_section.height > 0 ? m_section.width > m_section.height
                              : m_section.given                              ? m_section.landscape
                                                                             : page.paperWidth > page.paperHeight;
            // Stored one higher than the Qt value, 1 for portrait and 2 for landscape, because
            // intProperty() returns 0 for a property that is not set.
            f.setProperty(SectionOrientation, 1 + int(wide ? QPageLayout::Landscape : QPageLayout::Portrait));
        }
        m_section.pending = false;
        m_section.first = false;
    }
    int m_lineSpacing = 0;
    QTextOption::TabType m_tabType = QTextOption::LeftTab;
    // Index into CellDef::borders, or -1 when border words are to be ignored.
    int m_borderSide = -1;
    CellDef m_cellDef;
    RowDef m_rowDef;
    // Paragraphs wait here until \cell, cells in m_rowCells until \row, and rows in m_table until
    // flushTable().
    QList<Para> m_cellParas;
    QList<QList<Para>> m_rowCells;
    Table m_table;
};

// ---- Building the document ----

class Builder {
public:
    // Expects an emptied document: m_fresh starts out true because the one block it still has is
    // filled rather than followed by a new one.
    explicit Builder(QTextDocument& doc) : m_doc(doc), m_cursor(&doc) {}

    // Runs as a single edit block, so Qt handles the change as a whole instead of after each
    // insertion.
    void build(const QList<Item>& items)
    {
        m_cursor.beginEditBlock();
        for (const Item& item : items) {
            if (const Para* p = std::get_if<Para>(&item))
                para(*p);
            else
                table(std::get<Table>(item));
        }
        m_cursor.endEditBlock();
    }

private:
    // Writes one paragraph at the cursor, in the body or in a cell. A block that Qt has already
    // made (at the document's start, in a new cell, after a table) is filled when m_fresh is set;
    // otherwise a new block is inserted. The format has to be in place before list() and the runs,
    // which work on the current block.
    void para(const Para& p)
    {
        const bool empty = std::all_of(p.runs.begin(), p.runs.end(),
                                       [](const Run& r) { return r.text.isEmpty() && r.image.isEmpty(); });
        if (m_afterTable && empty) {
            // The block right after a table ends it, and Qt lays it out beside the table while it
            // is empty: an empty paragraph there takes a block of its own.
            m_cellStart = QTextCharFormat();
            m_cursor.insertBlock(p.bf, p.cf);
        } else if (m_fresh) {
            m_cursor.setBlockFormat(p.bf);
            if (m_cellStart.isValid()) {
                // the first block's character format is the cell's own format
                QTextCharFormat merged = m_cellStart;
                QTextCharFormat mark = p.cf;
                // In the merge the mark's properties win, so its background is removed first; left
                // in, it would replace the cell's own fill.
                mark.clearBackground();
                merged.merge(mark);
                m_cursor.setBlockCharFormat(merged);
            } else {
                m_cursor.setBlockCharFormat(p.cf);
            }
            m_cellStart = QTextCharFormat();
        } else {
            m_cursor.insertBlock(p.bf, p.cf);
        }
        m_fresh = false;
        m_started = true;
        m_afterTable = false;
        list(p.list);
        for (const Run& r : p.runs) {
            if (r.image.isEmpty()) {
                m_cursor.insertText(r.text, r.cf);
                continue;
            }
            // The counter gives each picture its own name. The resource and the image format must
            // use the same one, as Qt finds the bytes through it.
            const QString name = QStringLiteral("rtf-image:%1").arg(++m_images);
            m_doc.addResource(QTextDocument::ImageResource, QUrl(name), r.image);
            QTextImageFormat f;
            f.setName(name);
            f.setWidth(r.width);
            f.setHeight(r.height);
            m_cursor.insertImage(f);
        }
    }

    // Puts the current block into a list. Bullets join the list directly before them, so a plain
    // paragraph ends it, while numbered lists stay open in m_numbered and can go on after other
    // text.
    void list(const ListInfo& info)
    {
        if (info.kind == ListInfo::None) {
            m_lastBullet = nullptr;
            return;
        }
        QTextListFormat lf;
        lf.setIndent(info.indent);
        if (info.kind == ListInfo::Bullet) {
            const QString t = info.bulletText.trimmed();
            lf.setStyle(t == QLatin1String("o") ? QTextListFormat::ListCircle
                    : t == QString(QChar(0xA7))  ? QTextListFormat::ListSquare
                                                 : QTextListFormat::ListDisc);
            // The comparison includes style and indent, so a change of level or symbol starts
            // another list.
            if (m_lastBullet && m_lastBullet->format() == lf) {
                m_lastBullet->add(m_cursor.block());
            } else {
                m_lastBullet = m_cursor.createList(lf);
            }
            return;
        }
        m_lastBullet = nullptr;
        lf.setStyle(info.style);
        lf.setNumberPrefix(info.prefix);
        lf.setNumberSuffix(info.suffix);
        // An item whose number follows an open list of the same look continues it.
        const QString key = QStringLiteral("%1|%2|%3|%4").arg(int(info.style)).arg(info.indent).arg(info.prefix, info.suffix);
        auto it = m_numbered.find(key);
        // A new list expects 2 next. An item with start 2 and the same key joins it and raises
        // that to 3; any other start opens a new list, which takes over the key.
        if (it != m_numbered.end() && it->next == info.start) {
            it->list->add(m_cursor.block());
            ++it->next;
            return;
        }
        // Qt lists count from 1; an outside list that starts elsewhere is renumbered.
        m_numbered.insert(key, {m_cursor.createList(lf), 2});
    }

    // Translates a cell definition into Qt's format. The borders are read in the order top, left,
    // bottom, right, the same order in which apply() sets m_borderSide.
    static QTextTableCellFormat cellFormat(const CellDef& d)
    {
        QTextTableCellFormat f;
        const Border& t = d.borders[0];
        const Border& l = d.borders[1];
        const Border& b = d.borders[2];
        const Border& r = d.borders[3];
        // A side without a style gets width 0 even if \brdrw gave one, so it takes no room.
        auto side = [](const Border& x, auto setWidth, auto setStyle, auto setBrush) {
            setWidth(x.style == QTextFrameFormat::BorderStyle_None ? 0.0 : x.width);
            setStyle(x.style);
            setBrush(QBrush(x.color));
        };
        side(t, [&](double w) { f.setTopBorder(w); }, [&](auto s) { f.setTopBorderStyle(s); }, [&](const QBrush& br) { f.setTopBorderBrush(br); });
        side(l, [&](double w) { f.setLeftBorder(w); }, [&](auto s) { f.setLeftBorderStyle(s); }, [&](const QBrush& br) { f.setLeftBorderBrush(br); });
        side(b, [&](double w) { f.setBottomBorder(w); }, [&](auto s) { f.setBottomBorderStyle(s); }, [&](const QBrush& br) { f.setBottomBorderBrush(br); });
        side(r, [&](double w) { f.setRightBorder(w); }, [&](auto s) { f.setRightBorderStyle(s); }, [&](const QBrush& br) { f.setRightBorderBrush(br); });
        QColor bg = d.background;
        if (d.shading > 0) {
            // Shading darkens the fill, or white if there is none: 2500 gives k = 0.25, and white
            // becomes a grey at 75 percent.
            const double k = d.shading / 10000.0;
            const QColor base = bg.isValid() ? bg : QColor(Qt::white);
            bg = QColor::fromRgbF(base.redF() * (1 - k), base.greenF() * (1 - k), base.blueF() * (1 - k));
        }
        if (bg.isValid())
            f.setBackground(bg);
        return f;
    }

    // Creates the table at the cursor, fills the cells, merges them, and leaves the cursor in the
    // block after it. The grid has as many columns as the row with the most defined cells needs.
    void table(const Table& t)
    {
        const QList<Row>& rows = t.rows;
        int widest = 0;
        for (int r = 1; r < rows.size(); ++r)
            if (rows[r].def.cells.size() > rows[widest].def.cells.size())
                widest = r;
        const int columns = qMax<int>(1, qMax(rows[widest].def.cells.size(), rows[widest].cells.size()));
        QTextTableFormat tf;
        tf.setBorderCollapse(true);
        tf.setBorder(0);
        tf.setCellSpacing(0);
        tf.setCellPadding(twipsToPixels(rows.first().def.gap));
        int header = 0;
        // Qt repeats rows counted from the top, so a header row below an ordinary one is not
        // counted.
        while (header < rows.size() && rows[header].def.header)
            ++header;
        tf.setHeaderRowCount(header);
        QList<QTextLength> widths;
        int left = 0;
        for (int c = 0; c < columns; ++c) {
            const QList<CellDef>& defs = rows[widest].def.cells;
            // Edges at 2000 and 5000 give widths of 2000 and 3000 twips. Columns without a
            // definition get 1440, and edges that run backwards are held to at least one twip.
            const int right = c < defs.size() ? defs[c].right : left + 1440;
            widths.append(QTextLength(QTextLength::FixedLength, twipsToPixels(qMax(1, right - left))));
            left = right;
        }
        tf.setColumnWidthConstraints(widths);
        // A text that starts with a table keeps an empty paragraph before it, which takes no
        // room: that paragraph starts the first section.
        QTextBlockFormat first = m_cursor.blockFormat();
        // A later table carries the section start in its own format. Copying only properties that
        // are present keeps an unset one from being written as an empty value.
        QTextFormat& start = m_started ? static_cast<QTextFormat&>(tf) : first;
        for (const int p : {int(SectionOrientation), int(QTextFormat::PageBreakPolicy)})
            if (t.section.hasProperty(p))
                start.setProperty(p, t.section.property(p));
        if (!m_started)
            m_cursor.setBlockFormat(first);
        m_started = true;
        m_afterTable = false;
        QTextTable* table = m_cursor.insertTable(rows.size(), columns, tf);
        for (int r = 0; r < rows.size(); ++r) {
            const Row& row = rows[r];
            for (int c = 0; c < columns; ++c) {
                QTextTableCell cell = table->cellAt(r, c);
                // This row is shorter than the grid. The mark tells a cell that the file does not
                // have from one that is merely empty.
                if (c >= row.def.cells.size() && c >= row.cells.size()) {
                    QTextTableCellFormat f;
                    f.setProperty(AbsentCell, true);
                    cell.setFormat(f);
                    continue;
                }
                if (c < row.def.cells.size())
                    cell.setFormat(cellFormat(row.def.cells[c]));
                // Follows setFormat(), so that the format remembered on the next line already
                // contains the cell's borders and fill.
                m_cursor = cell.firstCursorPosition();
                m_cellStart = cell.format();
                m_fresh = true;
                m_lastBullet = nullptr;
                if (c < row.cells.size())
                    for (const Para& p : row.cells[c])
                        para(p);
            }
        }
        // merges last, so that covered cells hold only their empty paragraph
        for (int r = 0; r < rows.size(); ++r) {
            const QList<CellDef>& defs = rows[r].def.cells;
            for (int c = 0; c < defs.size(); ++c) {
                int cs = 1, rs = 1;
                // Counts the cells that continue the merge: one mgf followed by two mrg gives cs =
                // 3. The vertical count goes down the same column index and stops at the first row
                // without vmrg.
                if (defs[c].mgf)
                    while (c + cs < defs.size() && defs[c + cs].mrg)
                        ++cs;
                if (defs[c].vmgf)
                    while (r + rs < rows.size() && c < rows[r + rs].def.cells.size() && rows[r + rs].def.cells[c].vmrg)
                        ++rs;
                if (cs > 1 || rs > 1)
                    table->mergeCells(r, c, rs, cs);
            }
        }
        // Qt keeps a block after each table. The cursor moves there from the last cell, and the
        // flags let the next paragraph use that block.
        m_cursor = table->lastCursorPosition();
        m_cursor.movePosition(QTextCursor::NextBlock);
        m_fresh = true;
        m_afterTable = true;
        m_cellStart = QTextCharFormat();
        m_lastBullet = nullptr;
    }

    // next is the number the following item must have to join. The list itself belongs to the
    // document.
    struct OpenList {
        QTextList* list;
        int next;
    };

    QTextDocument& m_doc;
    QTextCursor m_cursor;
    bool m_fresh = true;
    bool m_afterTable = false; // the cursor is in the (empty) block that ends a table
    bool m_started = false;    // a paragraph or table was built
    QTextCharFormat m_cellStart; // valid while the cursor waits in a cell's first block
    int m_images = 0;
    // Reset on entering a cell and after a table, so a bullet list does not reach across their
    // borders.
    QTextList* m_lastBullet = nullptr;
    QHash<QString, OpenList> m_numbered;
};

} // namespace

// Replaces the contents of doc with the parsed text. On a status other than Ok it returns before
// doc is touched.
ReadStatus read(QByteArrayView bytes, QTextDocument& doc)
{
    Parser parser(bytes);
    const ReadStatus status = parser.run();
    if (status != ReadStatus::Ok)
        return status;
    // Building is not recorded for undo, and switching undo off also clears the stack. The
    // caller's setting is put back at the end.
    const bool undo = doc.isUndoRedoEnabled();
    doc.setUndoRedoEnabled(false);
    doc.clear();
    if (!parser.defaultFont.isEmpty()) {
        QFont f = doc.defaultFont();
        f.setFamilies(QStringList {parser.defaultFont});
        doc.setDefaultFont(f);
    }
    setPageSetup(doc, parser.page);
    // Created after clear(), so its cursor starts in the single empty block that Builder relies
    // on.
    Builder(doc).build(parser.items);
    doc.setUndoRedoEnabled(undo);
    return ReadStatus::Ok;
}

} // namespace rtf
