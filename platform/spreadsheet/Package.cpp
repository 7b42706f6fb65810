#include "Package.h"

#include "Notation.h"
#include "WorkbookModel.h"

#include <orcus/zip_archive.hpp>
#include <orcus/zip_archive_stream.hpp>
#include <zlib.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <stdexcept>

namespace xls {

namespace {

void put16(std::string& s, unsigned v) {
    s += char(v & 0xFF);
    s += char((v >> 8) & 0xFF);
}
void put32(std::string& s, unsigned long v) {
    put16(s, unsigned(v & 0xFFFF));
    put16(s, unsigned((v >> 16) & 0xFFFF));
}

std::string deflateRaw(const std::string& in) {
    z_stream z{};
    // A fast level: parts are rebuilt only to mend them, and the files stay about as small.
    if (deflateInit2(&z, 3, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("cannot start compression");
    std::string out(deflateBound(&z, uLong(in.size())), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    z.avail_in = uInt(in.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    int rc = deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    if (rc != Z_STREAM_END) throw std::runtime_error("cannot compress a package part");
    return out;
}

// Relative path from folder `base` ("xl/" or "") to part `target` ("xl/worksheets/sheet1.xml").
std::string relativeTo(const std::string& base, const std::string& target) {
    auto split = [](const std::string& p) {
        std::vector<std::string> parts;
        std::size_t s = 0;
        for (std::size_t i = 0; i <= p.size(); ++i)
            if (i == p.size() || p[i] == '/') {
                if (i > s) parts.push_back(p.substr(s, i - s));
                s = i + 1;
            }
        return parts;
    };
    auto b = split(base), t = split(target);
    std::size_t common = 0;
    while (common < b.size() && common + 1 < t.size() && b[common] == t[common]) ++common;
    std::string out;
    for (std::size_t i = common; i < b.size(); ++i) out += "../";
    for (std::size_t i = common; i < t.size(); ++i) out += (i > common ? "/" : "") + t[i];
    return out;
}

}  // namespace

std::vector<ZipEntry> readZip(const std::string& bytes) {
    orcus::zip_archive_stream_blob stream(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    orcus::zip_archive archive(&stream);
    archive.load();
    std::vector<ZipEntry> entries;
    std::vector<unsigned char> buf;
    for (std::size_t i = 0; i < archive.get_file_entry_count(); ++i) {
        std::string name(archive.get_file_entry_name(i));
        buf.clear();
        if (!archive.read_file_entry(name, buf)) throw std::runtime_error("cannot read the package part " + name);
        if (!buf.empty() && buf.back() == 0) buf.pop_back();  // the reader ends every part with a NUL
        entries.push_back({name, std::string(buf.begin(), buf.end())});
    }
    return entries;
}

std::string writeZip(const std::vector<ZipEntry>& entries) {
    std::string out, central;
    const unsigned dosTime = 0, dosDate = (1 << 5) | 1;  // 1980-01-01
    for (const ZipEntry& e : entries) {
        std::string packed = deflateRaw(e.data);
        unsigned long crc = crc32(0L, reinterpret_cast<const Bytef*>(e.data.data()), uInt(e.data.size()));
        if (out.size() > 0xFFFFFFF0ul || e.data.size() > 0xFFFFFFF0ul) throw std::runtime_error("the package is too large");
        unsigned long offset = out.size();
        put32(out, 0x04034b50);
        put16(out, 20);
        put16(out, 0x0800);  // names in UTF-8
        put16(out, 8);
        put16(out, dosTime);
        put16(out, dosDate);
        put32(out, crc);
        put32(out, packed.size());
        put32(out, e.data.size());
        put16(out, unsigned(e.name.size()));
        put16(out, 0);
        out += e.name;
        out += packed;

        put32(central, 0x02014b50);
        put16(central, 20);
        put16(central, 20);
        put16(central, 0x0800);
        put16(central, 8);
        put16(central, dosTime);
        put16(central, dosDate);
        put32(central, crc);
        put32(central, packed.size());
        put32(central, e.data.size());
        put16(central, unsigned(e.name.size()));
        put16(central, 0);
        put16(central, 0);
        put16(central, 0);
        put16(central, 0);
        put32(central, 0);
        put32(central, offset);
        central += e.name;
    }
    unsigned long cdOffset = out.size();
    out += central;
    put32(out, 0x06054b50);
    put16(out, 0);
    put16(out, 0);
    put16(out, unsigned(entries.size()));
    put16(out, unsigned(entries.size()));
    put32(out, central.size());
    put32(out, cdOffset);
    put16(out, 0);
    return out;
}

namespace {

bool endsWith(std::string_view s, std::string_view tail) {
    return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

bool isWorksheetPart(std::string_view name) {
    return name.substr(0, 14) == "xl/worksheets/" && endsWith(name, ".xml") && name.find('/', 14) == std::string_view::npos;
}

void makeTargetsRelative(ZipEntry& e) {
    // "xl/_rels/workbook.xml.rels" describes "xl/workbook.xml": targets are relative to "xl/".
    auto r = e.name.rfind("_rels/");
    if (r == std::string::npos) return;
    std::string base = e.name.substr(0, r);
    std::string out;
    std::size_t pos = 0;
    const std::string key = "Target=\"/";
    for (;;) {
        auto at = e.data.find(key, pos);
        if (at == std::string::npos) break;
        auto end = e.data.find('"', at + key.size());
        if (end == std::string::npos) break;
        out.append(e.data, pos, at + 8 - pos);
        out += relativeTo(base, e.data.substr(at + key.size(), end - at - key.size()));
        pos = end;
    }
    if (pos) {
        out.append(e.data, pos, std::string::npos);
        e.data = std::move(out);
    }
}

// The text of an inline string "<is>...</is>": its <t> parts joined, still escaped as in the file.
std::string inlineText(std::string_view is) {
    std::string text;
    std::size_t pos = 0;
    for (;;) {
        auto t = is.find("<t", pos);
        if (t == std::string_view::npos) break;
        if (t + 2 < is.size() && is[t + 2] != '>' && is[t + 2] != ' ') { pos = t + 2; continue; }
        auto open = is.find('>', t);
        if (open == std::string_view::npos) break;
        if (is[open - 1] == '/') { pos = open + 1; continue; }  // <t/>
        auto close = is.find("</t>", open);
        if (close == std::string_view::npos) break;
        text.append(is.substr(open + 1, close - open - 1));
        pos = close + 4;
    }
    return text;
}

// Moves the inline strings of a sheet into the shared table (whose texts are `shared`, counted
// from `base`); the reader takes shared strings only.
bool shareInlineStrings(ZipEntry& sheet, std::vector<std::string>& shared, std::size_t base) {
    const std::string& x = sheet.data;
    std::string out;
    std::size_t pos = 0, copied = 0;
    bool changed = false;
    for (;;) {
        auto attr = x.find("t=\"inlineStr\"", pos);
        if (attr == std::string::npos) break;
        auto is = x.find("<is>", attr), isEnd = x.find("</is>", attr), tagEnd = x.find('>', attr);
        if (is == std::string::npos || isEnd == std::string::npos || tagEnd == std::string::npos || is < tagEnd) break;
        out.append(x, copied, attr - copied);
        out += "t=\"s\"";
        out.append(x, attr + 13, is - attr - 13);
        out += "<v>" + std::to_string(base + shared.size()) + "</v>";
        shared.push_back(inlineText(std::string_view(x).substr(is + 4, isEnd - is - 4)));
        copied = pos = isEnd + 5;
        changed = true;
    }
    if (changed) {
        out.append(x, copied, std::string::npos);
        sheet.data = std::move(out);
    }
    return changed;
}

std::size_t countOf(const std::string& s, std::string_view what) {
    std::size_t n = 0;
    for (auto p = s.find(what); p != std::string::npos; p = s.find(what, p + what.size())) ++n;
    return n;
}

}  // namespace

std::string prepareXlsx(const std::string& bytes) {
    // Only the small relationship parts and the sheets are looked at; the package is rebuilt only
    // when there is something to mend.
    bool mend = false;
    try {
        orcus::zip_archive_stream_blob stream(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        orcus::zip_archive archive(&stream);
        archive.load();
        std::vector<unsigned char> buf;
        for (std::size_t i = 0; i < archive.get_file_entry_count() && !mend; ++i) {
            std::string_view name = archive.get_file_entry_name(i);
            bool rels = endsWith(name, ".rels"), styles = name == "xl/styles.xml";
            if (!rels && !styles && !isWorksheetPart(name)) continue;
            buf.clear();
            if (!archive.read_file_entry(name, buf)) continue;
            std::string_view data(reinterpret_cast<const char*>(buf.data()), buf.size());
            mend = data.find(rels ? "Target=\"/" : styles ? "<u/>" : "t=\"inlineStr\"") != std::string_view::npos;
        }
    } catch (...) {
        return bytes;  // the reader reports what is wrong with the package
    }
    if (!mend) return bytes;

    std::vector<ZipEntry> entries = readZip(bytes);
    for (ZipEntry& e : entries) {
        if (endsWith(e.name, ".rels")) makeTargetsRelative(e);
        if (e.name == "xl/styles.xml") {
            // A single underline is written without its value, which the reader does not take.
            for (auto p = e.data.find("<u/>"); p != std::string::npos; p = e.data.find("<u/>", p))
                e.data.replace(p, 4, "<u val=\"single\"/>");
        }
    }

    ZipEntry* table = nullptr;
    for (ZipEntry& e : entries)
        if (e.name == "xl/sharedStrings.xml") table = &e;
    std::size_t base = table ? countOf(table->data, "<si>") + countOf(table->data, "<si ") : 0;
    std::vector<std::string> added;
    for (ZipEntry& e : entries)
        if (isWorksheetPart(e.name)) shareInlineStrings(e, added, base);
    if (!added.empty()) {
        std::string items;
        for (const std::string& t : added) items += "<si><t xml:space=\"preserve\">" + t + "</t></si>";
        if (table) {
            auto end = table->data.rfind("</sst>");
            if (end == std::string::npos) throw std::runtime_error("the shared string table is broken");
            table->data.insert(end, items);
        } else {
            entries.push_back({"xl/sharedStrings.xml",
                               "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<sst "
                               "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">" + items + "</sst>"});
            for (ZipEntry& e : entries) {
                if (e.name == "[Content_Types].xml") {
                    auto end = e.data.rfind("</Types>");
                    if (end != std::string::npos)
                        e.data.insert(end, "<Override PartName=\"/xl/sharedStrings.xml\" ContentType=\"application/"
                                           "vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml\"/>");
                } else if (e.name == "xl/_rels/workbook.xml.rels") {
                    auto end = e.data.rfind("</Relationships>");
                    if (end != std::string::npos)
                        e.data.insert(end, "<Relationship Id=\"rIdSharedStrings\" Type=\"http://schemas.openxmlformats."
                                           "org/officeDocument/2006/relationships/sharedStrings\" "
                                           "Target=\"sharedStrings.xml\"/>");
                }
            }
        }
    }
    return writeZip(entries);
}

bool needsExactText(double v, std::string& text) {
    if (!std::isfinite(v)) return false;
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    int digits = 0, significant = 0;
    for (const char* p = buf; p < r.ptr && *p != 'e'; ++p) {
        if (*p < '0' || *p > '9') continue;
        if (digits == 0 && *p == '0') continue;
        ++digits;
        // Trailing zeros of an integer mantissa ("12300") are no significant digits either.
        if (*p != '0') significant = digits;
    }
    if (significant <= 16) return false;
    text.assign(buf, r.ptr);
    return true;
}

void writeExactNumbers(const std::string& path, const std::vector<std::vector<ExactNumber>>& sheets) {
    std::vector<ZipEntry> entries = readZip(readFileBytes(path));
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        const auto& list = sheets[i];
        if (list.empty()) continue;
        const std::string name = "xl/worksheets/sheet" + std::to_string(i + 1) + ".xml";
        for (ZipEntry& e : entries) {
            if (e.name != name) continue;
            const std::string& x = e.data;
            std::string out;
            out.reserve(x.size() + list.size() * 4);
            std::size_t pos = 0, copied = 0, k = 0;
            // Cells come in the order they were written, so one pass matches them up.
            while (k < list.size()) {
                auto at = x.find("<c r=\"", pos);
                if (at == std::string::npos) break;
                auto q = x.find('"', at + 6);
                if (q == std::string::npos) break;
                pos = q;
                auto cell = parseRange(std::string_view(x).substr(at + 6, q - at - 6));
                if (!cell || cell->r1 != list[k].row || cell->c1 != list[k].col) continue;
                const std::string& text = list[k++].text;
                auto end = x.find("</c>", q), v = x.find("<v>", q), ve = x.find("</v>", q);
                if (end == std::string::npos || v == std::string::npos || ve == std::string::npos || ve > end) continue;
                out.append(x, copied, v + 3 - copied);
                out += text;
                copied = ve;
                pos = ve;
            }
            out.append(x, copied, std::string::npos);
            e.data = std::move(out);
        }
    }
    std::string packed = writeZip(entries);
    std::ofstream outFile(path, std::ios::binary | std::ios::trunc);
    if (!outFile.write(packed.data(), std::streamsize(packed.size())) || !outFile.flush())
        throw std::runtime_error("cannot write " + path);
}

}  // namespace xls
