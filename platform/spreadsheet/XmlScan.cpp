/*
 * Splits XML into tags and text in one forward pass, and converts text between its escaped and
 * plain forms. The scanner holds just a position in the caller's buffer, and its nodes are views
 * into that buffer, which must outlive them. Text and attribute values come out as written, so a
 * caller passes them through xmlText or appendXmlText to resolve entities, except CDATA content,
 * which is already literal. Nesting is not checked: a caller that needs depth follows the Start
 * and End nodes itself.
 */
#include "XmlScan.h"

#include <cstring>

namespace xls {

bool XmlScanner::next(XmlNode& node) {
    const std::size_t n = m_doc.size();
    while (m_pos < n) {
        // Cleared on each turn, so nothing of an earlier node or a skipped comment shows in this
        // one.
        node = XmlNode{};
        node.begin = m_pos;
        // Blanks between tags come out as Text too, and a comment or CDATA section splits a run,
        // so one element's text may take several nodes.
        if (m_doc[m_pos] != '<') {
            const void* lt = std::memchr(m_doc.data() + m_pos, '<', n - m_pos);
            const std::size_t end = lt ? std::size_t(static_cast<const char*>(lt) - m_doc.data()) : n;
            node.type = XmlNode::Text;
            node.text = m_doc.substr(m_pos, end - m_pos);
            node.end = m_pos = end;
            return true;
        }
        const std::string_view rest = m_doc.substr(m_pos);
        // Without its closing mark, the construct runs to the end of the document and the loop
        // ends.
        auto skipPast = [&](std::string_view close) {
            const std::size_t at = m_doc.find(close, m_pos);
            m_pos = at == std::string_view::npos ? n : at + close.size();
        };
        // Comments and CDATA must be tested before the general "<!" case, which would stop at the
        // first '>' inside them.
        if (rest.substr(0, 4) == "<!--") {
            skipPast("-->");
            continue;
        }
        if (rest.substr(0, 9) == "<![CDATA[") {
            const std::size_t at = m_doc.find("]]>", m_pos + 9);
            // The position stays at the cut construct, so calling again returns false again.
            if (at == std::string_view::npos) return false;
            node.type = XmlNode::Text;
            node.cdata = true;
            node.text = m_doc.substr(m_pos + 9, at - m_pos - 9);
            node.end = m_pos = at + 3;
            return true;
        }
        if (rest.substr(0, 2) == "<?") {
            skipPast("?>");
            continue;
        }
        if (rest.substr(0, 2) == "<!") {
            skipPast(">");
            continue;
        }
        if (rest.substr(0, 2) == "</") {
            const std::size_t gt = m_doc.find('>', m_pos);
            if (gt == std::string_view::npos) return false;
            std::string_view name = m_doc.substr(m_pos + 2, gt - m_pos - 2);
            while (!name.empty() && (name.back() == ' ' || name.back() == '\t' || name.back() == '\r' || name.back() == '\n'))
                name.remove_suffix(1);
            node.type = XmlNode::End;
            node.name = name;
            node.end = m_pos = gt + 1;
            return true;
        }
        // A start or empty tag: the name, then attributes up to a '>' outside quotes.
        std::size_t i = m_pos + 1;
        while (i < n && m_doc[i] != ' ' && m_doc[i] != '\t' && m_doc[i] != '\r' && m_doc[i] != '\n' && m_doc[i] != '>' &&
               m_doc[i] != '/')
            ++i;
        node.name = m_doc.substr(m_pos + 1, i - m_pos - 1);
        const std::size_t attrsBegin = i;
        char quote = 0;
        // A '>' inside a quoted value does not end the tag.
        while (i < n && (quote || m_doc[i] != '>')) {
            if (quote) {
                if (m_doc[i] == quote) quote = 0;
            } else if (m_doc[i] == '"' || m_doc[i] == '\'') {
                quote = m_doc[i];
            }
            ++i;
        }
        if (i >= n) return false;
        // The closing slash was scanned as attribute text and is cut off below: for "<a/>" at 0,
        // attrsBegin is 2 and i is 3, leaving length 0.
        const bool empty = i > attrsBegin && m_doc[i - 1] == '/';
        node.type = empty ? XmlNode::Empty : XmlNode::Start;
        node.attrs = m_doc.substr(attrsBegin, i - attrsBegin - (empty ? 1 : 0));
        node.end = m_pos = i + 1;
        return true;
    }
    return false;
}

std::optional<std::string_view> xmlAttribute(std::string_view attrs, std::string_view name) {
    std::optional<std::string_view> found;
    forEachXmlAttribute(attrs, [&](std::string_view n, std::string_view v, std::string_view) {
        // The first of duplicate names wins. An attribute written as "" gives an empty view, not
        // nullopt.
        if (!found && n == name) found = v;
    });
    return found;
}

namespace {

// The caller has ruled out surrogates and values above 0x10FFFF. Example: 0xE9 becomes the bytes
// C3 A9.
void appendUtf8(std::string& out, unsigned long cp) {
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

}  // namespace

// Resolved output is not scanned again: "&amp;lt;" gives "&lt;". `raw` must not view `out`, whose
// storage may move.
void appendXmlText(std::string& out, std::string_view raw) {
    std::size_t i = 0;
    while (i < raw.size()) {
        const std::size_t amp = raw.find('&', i);
        if (amp == std::string_view::npos) {
            out.append(raw.substr(i));
            return;
        }
        out.append(raw.substr(i, amp - i));
        const std::size_t semi = raw.find(';', amp);
        // An empty view matches no case below, so the ampersand stays as written.
        const std::string_view entity =
            semi == std::string_view::npos || semi - amp > 12 ? std::string_view() : raw.substr(amp + 1, semi - amp - 1);
        char plain = 0;
        if (entity == "lt") plain = '<';
        else if (entity == "gt") plain = '>';
        else if (entity == "amp") plain = '&';
        else if (entity == "quot") plain = '"';
        else if (entity == "apos") plain = '\'';
        if (plain) {
            out += plain;
            i = semi + 1;
            continue;
        }
        if (entity.size() > 1 && entity[0] == '#') {
            const bool hex = entity[1] == 'x' || entity[1] == 'X';
            unsigned long cp = 0;
            bool ok = entity.size() > (hex ? 2u : 1u);
            for (std::size_t k = hex ? 2 : 1; ok && k < entity.size(); ++k) {
                const char c = entity[k];
                int d = c >= '0' && c <= '9' ? c - '0'
                        : hex && c >= 'a' && c <= 'f' ? c - 'a' + 10
                        : hex && c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
                if (d < 0) ok = false;
                else cp = cp * (hex ? 16 : 10) + unsigned(d);
                // Checked at each digit, so a long number cannot overflow cp.
                if (cp > 0x10FFFF) ok = false;
            }
            if (ok && cp != 0 && !(cp >= 0xD800 && cp <= 0xDFFF)) {
                appendUtf8(out, cp);
                i = semi + 1;
                continue;
            }
        }
        out += '&';  // not an entity: kept as written
        // Only the ampersand is consumed: "&&lt;" gives "&<".
        i = amp + 1;
    }
}

std::string xmlText(std::string_view raw) {
    std::string out;
    appendXmlText(out, raw);
    return out;
}

std::string xmlEscape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '&': out += "&amp;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        // Written as references because an XML parser turns literal line breaks and tabs in
        // attribute values into spaces.
        case '\n': out += "&#10;"; break;
        case '\r': out += "&#13;"; break;
        case '\t': out += "&#9;"; break;
        default: out += c;
        }
    }
    return out;
}

}  // namespace xls
