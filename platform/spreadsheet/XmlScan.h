// A forward scanner over the XML parts of workbook packages: tags and text in document order,
// without building a tree, for the passes that mend what the reading library misreads.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace xls {

struct XmlNode {
    enum Type { Start, End, Empty, Text };
    Type type = Text;
    std::string_view name;   // qualified name of a tag
    std::string_view attrs;  // attribute text of a start or empty tag, as written
    std::string_view text;   // text as written (entities unresolved); CDATA content as is
    bool cdata = false;
    std::size_t begin = 0, end = 0;  // the node's bytes in the document
};

class XmlScanner {
public:
    explicit XmlScanner(std::string_view doc) : m_doc(doc) {}
    // The next tag or text; comments, processing instructions and declarations are passed over.
    // False at the end of the document (a tag cut short ends it too).
    bool next(XmlNode& node);
    std::size_t position() const { return m_pos; }

private:
    std::string_view m_doc;
    std::size_t m_pos = 0;
};

// Calls f(name, value) for each attribute of a tag's attribute text; `value` is as written and
// `whole` spans the attribute with its leading blanks.
template <class F>
void forEachXmlAttribute(std::string_view attrs, F&& f) {
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    const std::size_t n = attrs.size();
    std::size_t i = 0;
    while (i < n) {
        const std::size_t start = i;
        while (i < n && blank(attrs[i])) ++i;
        const std::size_t nameBegin = i;
        while (i < n && !blank(attrs[i]) && attrs[i] != '=') ++i;
        const std::string_view name = attrs.substr(nameBegin, i - nameBegin);
        while (i < n && blank(attrs[i])) ++i;
        if (i >= n || attrs[i] != '=') continue;
        ++i;
        while (i < n && blank(attrs[i])) ++i;
        if (i >= n || (attrs[i] != '"' && attrs[i] != '\'')) continue;
        const char quote = attrs[i++];
        const std::size_t valueBegin = i;
        while (i < n && attrs[i] != quote) ++i;
        const std::string_view value = attrs.substr(valueBegin, i - valueBegin);
        if (i < n) ++i;
        if (!name.empty()) f(name, value, attrs.substr(start, i - start));
    }
}

// The value of attribute `name` as written; nullopt when absent.
std::optional<std::string_view> xmlAttribute(std::string_view attrs, std::string_view name);

// Appends text with the predefined entities and character references resolved.
void appendXmlText(std::string& out, std::string_view raw);
std::string xmlText(std::string_view raw);
// Text made safe for element content and attribute values.
std::string xmlEscape(std::string_view text);

}  // namespace xls
