// The cell values of an OpenDocument spreadsheet, read here from its content part. The reading
// library is left the look of the cells: it does not count covered (merged) cells as columns, it
// misses currency, percentage, boolean and time values and formula results other than numbers,
// merges and hidden sheets, and keeps only the last paragraph of a text.
#include "Notation.h"
#include "Package.h"
#include "XmlScan.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>

namespace xls {

namespace {

// A count as written ("table:number-columns-repeated"): at least 1, at most `limit` (at least 1).
int countValue(std::string_view v, long long limit) {
    long long n = 0;
    for (char c : v) {
        if (c < '0' || c > '9') return 1;
        n = std::min<long long>(n * 10 + (c - '0'), limit);
    }
    return n < 1 ? 1 : int(n);
}

int repeatCount(std::string_view attrs, std::string_view name, long long limit) {
    auto v = xmlAttribute(attrs, name);
    return v ? countValue(*v, limit) : 1;
}

// The counts of a table's elements that make the reading library repeat work: each is cut to what
// the sheet holds from where the element stands, so that a count of billions costs nothing.
bool isCountAttribute(std::string_view name) {
    return name == "table:number-columns-repeated" || name == "table:number-rows-repeated" ||
           name == "table:number-columns-spanned" || name == "table:number-rows-spanned" ||
           name == "table:number-matrix-columns-spanned" || name == "table:number-matrix-rows-spanned";
}

// An ISO 8601 duration ("PT12H30M00S", "-P1DT2H") in days.
std::optional<double> durationValue(std::string_view s) {
    bool negative = false;
    if (!s.empty() && s[0] == '-') {
        negative = true;
        s.remove_prefix(1);
    }
    if (s.empty() || s[0] != 'P') return std::nullopt;
    s.remove_prefix(1);
    double seconds = 0;
    bool time = false, any = false;
    while (!s.empty()) {
        if (s[0] == 'T') {
            time = true;
            s.remove_prefix(1);
            continue;
        }
        std::size_t i = 0;
        while (i < s.size() && ((s[i] >= '0' && s[i] <= '9') || s[i] == '.' || s[i] == ',')) ++i;
        if (i == 0 || i == s.size()) return std::nullopt;
        std::string number(s.substr(0, i));
        for (char& c : number)
            if (c == ',') c = '.';
        auto v = parseNumber(number);
        if (!v) return std::nullopt;
        const char unit = s[i];
        s.remove_prefix(i + 1);
        any = true;
        if (!time && unit == 'D') seconds += *v * 86400;
        else if (!time && unit == 'W') seconds += *v * 7 * 86400;
        else if (time && unit == 'H') seconds += *v * 3600;
        else if (time && unit == 'M') seconds += *v * 60;
        else if (time && unit == 'S') seconds += *v;
        else return std::nullopt;  // years and months have no fixed length
    }
    if (!any) return std::nullopt;
    return (negative ? -seconds : seconds) / 86400.0;
}

// The value attributes of a cell; the reading library gets the cell without them.
bool isValueAttribute(std::string_view name) {
    return name == "office:value-type" || name == "office:value" || name == "office:date-value" ||
           name == "office:time-value" || name == "office:boolean-value" || name == "office:string-value" ||
           name == "office:currency" || name == "table:formula" || name == "calcext:value-type";
}

// Elements inside a cell whose text is not the cell's: notes, drawings and their frames.
bool isForeignContent(std::string_view name) {
    return name == "office:annotation" || name == "office:annotation-end" || name.substr(0, 5) == "draw:" ||
           name.substr(0, 4) == "svg:" || name.substr(0, 5) == "dr3d:" || name.substr(0, 6) == "chart:";
}

bool isParagraph(std::string_view name) { return name == "text:p" || name == "text:h"; }

// The name of a table in which the suite keeps the values of another document that formulas refer
// to: the document's address in quotes, '#' and the sheet's name ("'file:///dados/fonte.ods'#Vendas").
// No sheet of a workbook can be named so: a sheet's name never starts with an apostrophe.
bool isLinkCache(std::string_view name) { return name.size() > 3 && name.front() == '\'' && name.find("'#") != std::string_view::npos; }

class ContentWalk {
public:
    ContentWalk(std::string_view doc, OdsContent& content) : m_doc(doc), m_scan(doc), m_content(content) {}

    std::string run() {
        m_out.reserve(m_doc.size() / 2);
        XmlNode n;
        while (m_scan.next(n)) {
            const bool open = n.type == XmlNode::Start || n.type == XmlNode::Empty;
            if (m_tableDepth == 0 && open && strayStyle(n)) {
                leaveOutElement(n);
                continue;
            }
            if (m_tableDepth == 0 && open) automaticStyle(n);
            if (n.name == "table:table" && n.type != XmlNode::Text) {
                if (open && m_tableDepth == 0) {
                    // A table the reading library is not to see is left out, whole.
                    if (isLinkCache(xmlText(xmlAttribute(n.attrs, "table:name").value_or("")))) {
                        leaveOutElement(n);
                        continue;
                    }
                    ++m_sheet;
                    m_row = 0;
                    m_columns = 0;
                    const auto style = xmlAttribute(n.attrs, "table:style-name");
                    m_content.hidden.push_back(style && m_hiddenStyles.count(xmlText(*style)));
                }
                if (n.type == XmlNode::Start) ++m_tableDepth;
                else if (n.type == XmlNode::End && m_tableDepth > 0) --m_tableDepth;
                continue;
            }
            if (m_tableDepth != 1) continue;
            if (n.name == "table:table-row") {
                if (open) beginRow(n);
                if (n.type != XmlNode::Start) endRow(n);
                continue;
            }
            // Anything but cells in a row goes to the reading library with the row.
            if (m_inRow && open && n.name != "table:table-cell" && n.name != "table:covered-table-cell") m_rowPlain = false;
            if (open && n.name == "table:table-column") {
                const long long at = m_columns;
                m_columns = std::min<long long>(m_columns + repeatCount(n.attrs, "table:number-columns-repeated",
                                                                        room(kMaxCols, m_columns)),
                                                kMaxCols);
                copyTag(n, at);
                continue;
            }
            if (open && (n.name == "table:table-cell" || n.name == "table:covered-table-cell")) cell(n);
        }
        m_out.append(m_doc.substr(m_copied));
        return std::move(m_out);
    }

private:
    std::string_view m_doc;
    XmlScanner m_scan;
    OdsContent& m_content;
    std::vector<OdsValue>& m_values = m_content.values;
    std::string m_out;
    std::set<std::string> m_hiddenStyles;  // table styles that hide their tables
    std::string m_style;  // the automatic style of tables being read
    std::string m_rowStyle;  // the automatic style of rows being read
    std::map<std::string, std::optional<std::string>, std::less<>> m_rowHeights;  // automatic row styles: their heights
    std::map<std::string, std::uint32_t, std::less<>> m_lengths;  // the heights given so far, by their index
    std::string m_family;  // the family of the style being read
    // The row being read: where it begins in the copy, its style, whether it holds nothing but its
    // style so far, and the columns of cells with no look of their own not yet passed on.
    bool m_inRow = false, m_rowPlain = false;
    std::size_t m_rowOut = 0;
    std::string m_rowStyleName;
    long long m_bare = 0;
    // The rows not passed on that end the copy so far, as one repeated empty row.
    std::size_t m_plainRowsAt = std::string::npos, m_plainRowsEnd = std::string::npos;
    long long m_plainRows = 0;
    std::size_t m_copied = 0;
    int m_tableDepth = 0, m_sheet = -1, m_rowRepeat = 1;
    long long m_row = 0, m_col = 0;
    long long m_columns = 0;  // columns the table's column elements have given so far
    std::size_t m_spaces = 0;  // spaces that space counts gave so far

    // A run of spaces written as its count. Counts of every cell together may give a few times
    // the document's size, no more: a file of kilobytes cannot ask for gigabytes of texts.
    void spaces(std::string& text, std::size_t n) {
        m_spaces += n;
        if (m_spaces > (std::size_t(16) << 20) + 8 * m_doc.size())
            throw std::runtime_error("seus textos pedem mais espaços do que o arquivo pode conter");
        text.append(n, ' ');
    }

    static long long room(long long size, long long at) { return std::max(1LL, size - at); }

    // The automatic styles of tables and rows, before the tables: those that hide their tables,
    // and the heights of rows.
    void automaticStyle(const XmlNode& n) {
        if (n.name == "style:style") {
            const std::string_view family = xmlAttribute(n.attrs, "style:family").value_or("");
            const std::string name = xmlText(xmlAttribute(n.attrs, "style:name").value_or(""));
            m_style = family == "table" ? name : std::string();
            m_rowStyle = family == "table-row" ? name : std::string();
            if (!m_rowStyle.empty()) m_rowHeights.emplace(m_rowStyle, std::nullopt);
        } else if (n.name == "style:table-properties" && !m_style.empty() &&
                   xmlAttribute(n.attrs, "table:display").value_or("") == "false") {
            m_hiddenStyles.insert(m_style);
        } else if (n.name == "style:table-row-properties" && !m_rowStyle.empty()) {
            if (const auto height = xmlAttribute(n.attrs, "style:row-height")) m_rowHeights[m_rowStyle] = xmlText(*height);
        }
    }

    // Copies the document up to `at`; text of blanks alone (between rows) is left out.
    void copyUpTo(std::size_t at) {
        const std::string_view text = m_doc.substr(m_copied, at - m_copied);
        if (text.find_first_not_of(" \t\r\n") != std::string_view::npos) m_out.append(text);
        m_copied = at;
    }

    void beginRow(const XmlNode& n) {
        m_rowRepeat = repeatCount(n.attrs, "table:number-rows-repeated", room(kMaxRows, m_row));
        m_col = 0;
        m_bare = 0;
        m_inRow = n.type == XmlNode::Start;
        copyUpTo(n.begin);
        m_rowOut = m_out.size();
        // A row whose style is an automatic one of its document and that says nothing else may be
        // kept from the reading library, its height given here.
        m_rowPlain = true;
        m_rowStyleName.clear();
        forEachXmlAttribute(n.attrs, [&](std::string_view name, std::string_view value, std::string_view) {
            if (name == "table:style-name") m_rowStyleName = xmlText(value);
            else if (name != "table:number-rows-repeated") m_rowPlain = false;
        });
        if (!m_rowStyleName.empty() && !m_rowHeights.count(m_rowStyleName)) m_rowPlain = false;
        copyTag(n, m_col);
    }

    void endRow(const XmlNode& n) {
        const long long first = m_row;
        m_row = std::min<long long>(m_row + m_rowRepeat, kMaxRows);
        m_inRow = false;
        // Cells with no look of their own at the end of a row are not passed on.
        m_bare = 0;
        if (!m_rowPlain) return;
        // Nothing of the row but its height: given here, as the library sets it (on the first
        // row of a repeat), and the row goes to the library as an empty one, joined to the empty
        // rows just before it.
        const auto height = m_rowHeights.find(m_rowStyleName);
        if (height != m_rowHeights.end() && height->second && m_sheet >= 0 && first < kMaxRows) {
            const auto length = m_lengths.emplace(*height->second, std::uint32_t(m_lengths.size())).first;
            if (length->second == m_content.lengths.size()) m_content.lengths.push_back(*height->second);
            m_content.heights.push_back({m_sheet, int(first), length->second});
        }
        m_out.resize(m_rowOut);
        m_copied = n.end;
        if (m_out.size() == m_plainRowsEnd) {
            m_out.resize(m_plainRowsAt);
            m_plainRows = std::min<long long>(m_plainRows + m_rowRepeat, kMaxRows);
        } else {
            m_plainRowsAt = m_out.size();
            m_plainRows = m_rowRepeat;
        }
        m_out.append("<table:table-row table:number-rows-repeated=\"").append(std::to_string(m_plainRows)).append("\"/>");
        m_plainRowsEnd = m_out.size();
    }

    // Whether a cell has no look of its own once its value is taken out: nothing but values and a
    // repeat count.
    static bool bareCell(std::string_view attrs) {
        bool bare = true;
        forEachXmlAttribute(attrs, [&](std::string_view name, std::string_view, std::string_view) {
            if (!isValueAttribute(name) && name != "table:number-columns-repeated") bare = false;
        });
        return bare;
    }

    // A style the reading library cannot take: one that names no family, or properties of tables,
    // rows, columns or cells in a style of another family. A damaged document may hold them, and
    // the library follows a style that is not there. What it cannot take is left out.
    bool strayStyle(const XmlNode& n) {
        if (n.name == "style:style" || n.name == "style:default-style") {
            m_family = std::string(xmlAttribute(n.attrs, "style:family").value_or(""));
            return m_family.empty();
        }
        static const std::pair<std::string_view, std::string_view> owners[] = {
            {"style:table-properties", "table"},
            {"style:table-column-properties", "table-column"},
            {"style:table-row-properties", "table-row"},
            {"style:table-cell-properties", "table-cell"},
        };
        for (const auto& [properties, family] : owners)
            if (n.name == properties) return m_family != family;
        return false;
    }

    // An element left out of the copy, with all it holds.
    void leaveOutElement(const XmlNode& element) {
        m_out.append(m_doc.substr(m_copied, element.begin - m_copied));
        std::size_t end = element.end;
        if (element.type == XmlNode::Start) {
            int depth = 1;
            XmlNode n;
            while (depth > 0 && m_scan.next(n)) {
                if (n.type == XmlNode::Start) ++depth;
                else if (n.type == XmlNode::End) --depth;
                end = n.end;
            }
        }
        m_copied = end;
    }

    // Appends attributes of a tag as the reading library gets them: counts cut to the room the sheet
    // has from the element's row and `col`, cell values left out when `values` is false.
    void appendAttributes(std::string_view attrs, long long col, bool values) {
        forEachXmlAttribute(attrs, [&](std::string_view name, std::string_view value, std::string_view whole) {
            if (!values && isValueAttribute(name)) return;
            if (!isCountAttribute(name)) {
                m_out.append(whole);
                return;
            }
            const bool rows = name.find("-rows-") != std::string_view::npos;
            const int n = countValue(value, rows ? room(kMaxRows, m_row) : room(kMaxCols, col));
            m_out.append(" ").append(name).append("=\"").append(std::to_string(n)).append("\"");
        });
    }

    // Copies a start or empty tag with its counts cut (see appendAttributes).
    void copyTag(const XmlNode& n, long long col) {
        if (n.attrs.find("table:number-") == std::string_view::npos) return;
        m_out.append(m_doc.substr(m_copied, n.begin - m_copied));
        m_out.append("<").append(n.name);
        appendAttributes(n.attrs, col, true);
        m_out.append(n.type == XmlNode::Empty ? "/>" : ">");
        m_copied = n.end;
    }

    // Text of a cell: paragraphs joined by line feeds, every space as written (the office suites
    // keep literal spaces, and write a run of them with <text:s>). What passes the longest text a
    // cell holds is not gathered: a few bytes of spaces counts can ask for gigabytes.
    std::string cellText() {
        std::string text;
        constexpr std::size_t kRoom = kMaxTextChars * 4 + 4;  // more bytes than the longest text takes
        int depth = 1, foreign = 0, paragraphs = 0, inParagraph = 0;
        XmlNode n;
        while (depth > 0 && m_scan.next(n)) {
            if (n.type == XmlNode::Start) ++depth;
            else if (n.type == XmlNode::End) --depth;
            if (depth == 0) break;
            if (foreign) {
                if (n.type == XmlNode::Start) ++foreign;
                else if (n.type == XmlNode::End) --foreign;
                continue;
            }
            if (n.type != XmlNode::Text && isForeignContent(n.name)) {
                if (n.type == XmlNode::Start) foreign = 1;
                continue;
            }
            if (n.type != XmlNode::Text && isParagraph(n.name)) {
                if (n.type != XmlNode::End && paragraphs++) text += '\n';
                if (n.type == XmlNode::Start) ++inParagraph;
                if (n.type == XmlNode::End) --inParagraph;
                continue;
            }
            if (!inParagraph || text.size() >= kRoom) continue;
            if (n.type == XmlNode::Text) {
                if (n.cdata) text.append(n.text);
                else appendXmlText(text, n.text);
                if (text.size() > kRoom) text.resize(kRoom);
            } else if (n.type == XmlNode::Empty) {
                if (n.name == "text:line-break") text += '\n';
                else if (n.name == "text:tab") text += '\t';
                else if (n.name == "text:s") spaces(text, std::size_t(repeatCount(n.attrs, "text:c", kMaxTextChars)));
            }
        }
        return std::string(keptText(text));
    }

    void cell(const XmlNode& n) {
        m_out.append(m_doc.substr(m_copied, n.begin - m_copied));
        const int cols = repeatCount(n.attrs, "table:number-columns-repeated", room(kMaxCols, m_col));
        std::string text = n.type == XmlNode::Start ? cellText() : std::string();
        m_copied = m_scan.position();

        OdsValue v;
        v.sheet = m_sheet;
        v.row = int(m_row);
        v.col = int(m_col);
        v.rows = m_rowRepeat;
        v.cols = cols;
        auto attr = [&](std::string_view name) { return xmlText(xmlAttribute(n.attrs, name).value_or("")); };
        const std::string type = attr("office:value-type");
        if (attr("calcext:value-type") == "error") {
            // A formula whose result is an error shows the error's text.
            v.kind = Kind::Error;
            v.text = std::move(text);
        } else if (type == "float" || type == "currency" || type == "percentage") {
            if (auto x = parseNumber(attr("office:value"))) {
                v.kind = Kind::Number;
                v.number = *x;
            }
        } else if (type == "date") {
            std::string unheld;
            if (auto x = parseIsoDateTime(attr("office:date-value"), &unheld)) {
                v.kind = Kind::Date;
                v.number = *x;
            } else if (!unheld.empty()) {
                // A date that no serial holds reads as the text the office suite shows for it.
                v.kind = Kind::Text;
                v.text = text.empty() ? std::move(unheld) : std::move(text);
            }
        } else if (type == "time") {
            // A time of day, or a duration, as a fraction of a day.
            if (auto x = durationValue(attr("office:time-value"))) {
                v.kind = Kind::Date;
                v.number = *x;
            }
        } else if (type == "boolean") {
            const std::string b = attr("office:boolean-value");
            if (b == "true" || b == "1" || b == "false" || b == "0") {
                v.kind = Kind::Bool;
                v.number = b == "true" || b == "1" ? 1 : 0;
            }
        } else {
            // A text, with the value a formula stored when there is one.
            if (auto s = xmlAttribute(n.attrs, "office:string-value")) text = xmlText(*s);
            if (!text.empty()) {
                v.kind = Kind::Text;
                v.text = std::move(text);
            }
        }
        const int spannedCols = repeatCount(n.attrs, "table:number-columns-spanned", room(kMaxCols, m_col));
        const int spannedRows = repeatCount(n.attrs, "table:number-rows-spanned", room(kMaxRows, m_row));
        if ((spannedCols > 1 || spannedRows > 1) && n.name == "table:table-cell" && v.sheet >= 0 && m_row < kMaxRows &&
            m_col < kMaxCols) {
            const int r = int(m_row) + 1, c = int(m_col) + 1;
            m_content.merges.push_back({v.sheet, Merge{r, c, r + spannedRows - 1, c + spannedCols - 1}});
        }
        if (v.kind != Kind::Empty && v.sheet >= 0 && m_row < kMaxRows && m_col < kMaxCols) {
            v.rows = int(std::min<long long>(v.rows, kMaxRows - m_row));
            v.cols = int(std::min<long long>(v.cols, kMaxCols - m_col));
            m_values.push_back(std::move(v));
        }

        // Every cell, covered ones included, takes its column; the reader keeps its style. Cells with
        // no look of their own go on as one repeated cell before the next that has one, or not at
        // all at the end of their row.
        if (bareCell(n.attrs)) {
            m_bare += cols;
        } else {
            m_rowPlain = false;
            if (m_bare > 0) {
                m_out.append("<table:table-cell table:number-columns-repeated=\"")
                    .append(std::to_string(std::min<long long>(m_bare, kMaxCols)))
                    .append("\"/>");
                m_bare = 0;
            }
            m_out += "<table:table-cell";
            appendAttributes(n.attrs, m_col, false);
            m_out += "/>";
        }
        m_col = std::min<long long>(m_col + cols, kMaxCols);
    }
};

// The parts the manifest lists as encrypted. A document saved under a password encrypts its
// content and styles; one whose macro library alone has a password encrypts only that library.
std::set<std::string> encryptedParts(std::string_view manifest) {
    std::set<std::string> parts;
    XmlScanner scan(manifest);
    XmlNode n;
    std::string entry;
    while (scan.next(n)) {
        if (n.type == XmlNode::Text) continue;
        if (n.name == "manifest:file-entry") {
            entry = n.type == XmlNode::Start ? xmlText(xmlAttribute(n.attrs, "manifest:full-path").value_or("")) : "";
            if (entry.starts_with("./")) entry.erase(0, 2);
        } else if (n.name == "manifest:encryption-data" && n.type != XmlNode::End && !entry.empty()) {
            parts.insert(entry);
        }
    }
    return parts;
}

}  // namespace

PreparedPackage prepareOds(std::string_view bytes, OdsContent& out) {
    ZipPackage zip(bytes);
    const ZipPackage::Part* content = zip.find("content.xml");
    // Protected is a document whose sheets cannot be read without the password: its content or
    // styles encrypted, or the whole package sealed in one encrypted part (no content.xml at all).
    if (const ZipPackage::Part* manifest = zip.find("META-INF/manifest.xml")) {
        zip.checkUnpackedSize({manifest});
        const std::set<std::string> encrypted = encryptedParts(zip.unpack(*manifest));
        if (encrypted.count("content.xml") || encrypted.count("styles.xml") || (!content && !encrypted.empty()))
            throw PasswordError("ela está protegida por senha");
    }
    if (!content) throw std::runtime_error("o pacote não contém o conteúdo das planilhas (content.xml)");
    const ZipPackage::Part* styles = zip.find("styles.xml");
    zip.checkUnpackedSize({content, styles});

    std::vector<ZipEntry> entries;
    {
        const std::string original = zip.unpack(*content);
        entries.push_back({"content.xml", ContentWalk(original, out).run(), std::nullopt});
    }
    if (styles) entries.push_back({"styles.xml", zip.unpack(*styles), styles->crc});
    return storePackage(entries);
}

}  // namespace xls
