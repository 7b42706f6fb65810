// The cell values of an OpenDocument spreadsheet, read here from its content part. The reading
// library is left the look of the cells: it does not count covered (merged) cells as columns, it
// misses currency, percentage, boolean and time values and formula results other than numbers,
// and keeps only the last paragraph of a text.
#include "Notation.h"
#include "Package.h"
#include "XmlScan.h"

#include <algorithm>
#include <optional>
#include <stdexcept>

namespace xls {

namespace {

// A count attribute ("table:number-columns-repeated"): at least 1, at most the sheet's size.
int repeatCount(std::string_view attrs, std::string_view name, int limit) {
    auto v = xmlAttribute(attrs, name);
    if (!v) return 1;
    long long n = 0;
    for (char c : *v) {
        if (c < '0' || c > '9') return 1;
        n = std::min<long long>(n * 10 + (c - '0'), limit);
    }
    return n < 1 ? 1 : int(n);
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

class ContentWalk {
public:
    ContentWalk(std::string_view doc, std::vector<OdsValue>& values) : m_doc(doc), m_scan(doc), m_values(values) {}

    std::string run() {
        m_out.reserve(m_doc.size() / 2);
        XmlNode n;
        while (m_scan.next(n)) {
            const bool open = n.type == XmlNode::Start || n.type == XmlNode::Empty;
            if (n.name == "table:table" && n.type != XmlNode::Text) {
                if (open && m_tableDepth == 0) {
                    ++m_sheet;
                    m_row = 0;
                }
                if (n.type == XmlNode::Start) ++m_tableDepth;
                else if (n.type == XmlNode::End && m_tableDepth > 0) --m_tableDepth;
                continue;
            }
            if (m_tableDepth != 1) continue;
            if (n.name == "table:table-row") {
                if (open) {
                    m_rowRepeat = repeatCount(n.attrs, "table:number-rows-repeated", kMaxRows);
                    m_col = 0;
                }
                if (n.type != XmlNode::Start) m_row = std::min<long long>(m_row + m_rowRepeat, kMaxRows);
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
    std::vector<OdsValue>& m_values;
    std::string m_out;
    std::size_t m_copied = 0;
    int m_tableDepth = 0, m_sheet = -1, m_rowRepeat = 1;
    long long m_row = 0, m_col = 0;

    // Text of a cell: paragraphs joined by line feeds, every space as written (the office suites
    // keep literal spaces, and write a run of them with <text:s>).
    std::string cellText() {
        std::string text;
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
            if (!inParagraph) continue;
            if (n.type == XmlNode::Text) {
                if (n.cdata) text.append(n.text);
                else appendXmlText(text, n.text);
            } else if (n.type == XmlNode::Empty) {
                if (n.name == "text:line-break") text += '\n';
                else if (n.name == "text:tab") text += '\t';
                else if (n.name == "text:s") text.append(std::size_t(repeatCount(n.attrs, "text:c", 32767)), ' ');
            }
        }
        return text;
    }

    void cell(const XmlNode& n) {
        m_out.append(m_doc.substr(m_copied, n.begin - m_copied));
        const int cols = repeatCount(n.attrs, "table:number-columns-repeated", kMaxCols);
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
        if (v.kind != Kind::Empty && v.sheet >= 0 && m_row < kMaxRows && m_col < kMaxCols) {
            v.rows = int(std::min<long long>(v.rows, kMaxRows - m_row));
            v.cols = int(std::min<long long>(v.cols, kMaxCols - m_col));
            m_values.push_back(std::move(v));
        }

        // Every cell, covered ones included, takes its column; the reader keeps its style.
        m_out += "<table:table-cell";
        forEachXmlAttribute(n.attrs, [&](std::string_view name, std::string_view, std::string_view whole) {
            if (!isValueAttribute(name)) m_out.append(whole);
        });
        m_out += "/>";
        m_col = std::min<long long>(m_col + cols, kMaxCols);
    }
};

}  // namespace

PreparedPackage prepareOds(std::string_view bytes, std::vector<OdsValue>& values) {
    ZipPackage zip(bytes);
    const ZipPackage::Part* content = zip.find("content.xml");
    if (!content) throw std::runtime_error("the package holds no content");
    const ZipPackage::Part* styles = zip.find("styles.xml");
    zip.checkUnpackedSize({content, styles});

    std::vector<ZipEntry> entries;
    {
        const std::string original = zip.unpack(*content);
        entries.push_back({"content.xml", ContentWalk(original, values).run(), std::nullopt});
    }
    if (styles) entries.push_back({"styles.xml", zip.unpack(*styles), styles->crc});
    return storePackage(entries);
}

}  // namespace xls
