#include "Package.h"

#include "Notation.h"
#include "XlsxCells.h"
#include "XmlScan.h"

#include "platform/threads/Threads.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>

namespace xls {

namespace {

// Deflate turns at most about 1032 bytes into one; a part that claims more is damaged.
constexpr std::uint64_t kMaxDeflateRatio = 1032;

std::uint16_t le16(std::string_view b, std::uint64_t at) {
    return std::uint16_t(std::uint8_t(b[at]) | std::uint8_t(b[at + 1]) << 8);
}
std::uint32_t le32(std::string_view b, std::uint64_t at) { return le16(b, at) | std::uint32_t(le16(b, at + 2)) << 16; }
std::uint64_t le64(std::string_view b, std::uint64_t at) { return le32(b, at) | std::uint64_t(le32(b, at + 4)) << 32; }

[[noreturn]] void damaged(const std::string& why) { throw std::runtime_error("o pacote está danificado: " + why); }

[[noreturn]] void tooLarge() {
    throw std::runtime_error("o pacote se descompacta em mais de " + std::to_string(kMaxUnpackedSize >> 20) +
                             " MB, grande demais para uma pasta de trabalho");
}

void put16(std::string& s, unsigned v) {
    s += char(v & 0xFF);
    s += char((v >> 8) & 0xFF);
}
void put32(std::string& s, unsigned long v) {
    put16(s, unsigned(v & 0xFFFF));
    put16(s, unsigned((v >> 16) & 0xFFFF));
}

std::uint32_t crcOf(std::string_view data) {
    uLong crc = crc32(0L, Z_NULL, 0);
    for (std::size_t done = 0; done < data.size();) {
        const uInt n = uInt(std::min<std::size_t>(data.size() - done, UINT_MAX));
        crc = crc32(crc, reinterpret_cast<const Bytef*>(data.data() + done), n);
        done += n;
    }
    return std::uint32_t(crc);
}

std::string deflateRaw(std::string_view in) {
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

// A package being written: either gathered in a string, or kept as pieces (large data by reference,
// to data that outlives it) and written to its file at the end, never copied into one place.
class PackageOut {
public:
    explicit PackageOut(std::string* into = nullptr) : m_into(into) {}
    std::uint64_t size() const { return m_into ? m_into->size() : m_size; }
    void copy(std::string s) {
        if (m_into) return m_into->append(s), void();
        m_size += s.size();
        m_views.push_back(m_owned.emplace_back(std::move(s)));
    }
    void refer(std::string_view v) {
        if (m_into) return m_into->append(v), void();
        m_size += v.size();
        m_views.push_back(v);
    }
    // Keeps the text as long as the output, to refer to.
    std::string_view keep(std::string s) { return m_owned.emplace_back(std::move(s)); }
    // Writes the pieces to the file at path, replacing what it held.
    void writeTo(const std::string& path) const {
        const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        if (fd < 0) throw std::runtime_error("cannot write " + path);
        bool ok = true;
        for (std::string_view v : m_views)
            for (std::size_t at = 0; ok && at < v.size();) {
                const ssize_t n = ::write(fd, v.data() + at, v.size() - at);
                if (n < 0 && errno == EINTR) continue;
                if (n <= 0) ok = false;
                else at += std::size_t(n);
            }
        if (::close(fd) != 0) ok = false;
        if (!ok) throw std::runtime_error("cannot write " + path);
    }

private:
    std::string* m_into;
    std::deque<std::string> m_owned;
    std::vector<std::string_view> m_views;
    std::uint64_t m_size = 0;
};

// Appends one part, packed already (method 0 stored, 8 deflated), to a package being written: its
// local header and data to `out`, its directory entry to `central`.
// `owned`, when given, holds the data, which the output then keeps.
void appendPacked(PackageOut& out, std::string& central, const std::string& name,
                  const std::vector<std::string_view>& pieces, unsigned method, std::uint32_t crc, std::uint64_t size,
                  std::string* owned = nullptr) {
    const unsigned dosTime = 0, dosDate = (1 << 5) | 1;  // 1980-01-01
    std::uint64_t packedSize = 0;
    for (std::string_view p : pieces) packedSize += p.size();
    if (out.size() > 0xFFFFFFF0ul || size > 0xFFFFFFF0ul || packedSize > 0xFFFFFFF0ul)
        throw std::runtime_error("the package is too large");
    const unsigned long offset = out.size();
    std::string local;
    for (std::string* s : {&local, &central}) {
        const bool dir = s == &central;
        put32(*s, dir ? 0x02014b50 : 0x04034b50);
        if (dir) put16(*s, 20);
        put16(*s, 20);
        put16(*s, 0x0800);  // names in UTF-8
        put16(*s, method);
        put16(*s, dosTime);
        put16(*s, dosDate);
        put32(*s, crc);
        put32(*s, packedSize);
        put32(*s, size);
        put16(*s, unsigned(name.size()));
        put16(*s, 0);
        if (dir) {
            put16(*s, 0);
            put16(*s, 0);
            put16(*s, 0);
            put32(*s, 0);
            put32(*s, offset);
        }
        *s += name;
    }
    out.copy(std::move(local));
    if (owned) out.copy(std::move(*owned));
    else
        for (std::string_view p : pieces) out.refer(p);
}

// Appends one part, stored or deflated here.
void appendPart(PackageOut& out, std::string& central, const std::string& name, std::string_view data,
                bool stored, std::uint32_t crc) {
    if (stored) return appendPacked(out, central, name, {data}, 0, crc, data.size());
    std::string packed = deflateRaw(data);
    appendPacked(out, central, name, {packed}, 8, crc, data.size(), &packed);
}

void finishPackage(PackageOut& out, const std::string& central, std::size_t count) {
    std::string end = central;
    const unsigned long cdOffset = out.size();
    put32(end, 0x06054b50);
    put16(end, 0);
    put16(end, 0);
    put16(end, unsigned(count));
    put16(end, unsigned(count));
    put32(end, central.size());
    put32(end, cdOffset);
    put16(end, 0);
    out.copy(std::move(end));
}

}  // namespace

ZipPackage::ZipPackage(std::string_view bytes) : m_bytes(bytes) {
    const std::uint64_t size = bytes.size();
    if (size < 22) damaged("é curto demais");
    // The end record lies within the last 64 KB (it may carry a comment); searched from the end.
    std::uint64_t eocd = size;
    for (std::uint64_t i = size - 22 + 1; i-- > 0 && size - i <= 22 + 0xFFFF;)
        if (le32(bytes, i) == 0x06054b50) {
            eocd = i;
            break;
        }
    if (eocd == size) damaged("não tem diretório");
    std::uint64_t count = le16(bytes, eocd + 10), cdSize = le32(bytes, eocd + 12), cdOffset = le32(bytes, eocd + 16);
    if (count == 0xFFFF || cdSize == 0xFFFFFFFF || cdOffset == 0xFFFFFFFF) {
        if (eocd < 20 || le32(bytes, eocd - 20) != 0x07064b50) damaged("seu diretório está quebrado");
        const std::uint64_t z = le64(bytes, eocd - 20 + 8);
        if (z > size - 56 || le32(bytes, z) != 0x06064b50) damaged("seu diretório está quebrado");
        count = le64(bytes, z + 32);
        cdSize = le64(bytes, z + 40);
        cdOffset = le64(bytes, z + 48);
    }
    if (cdOffset > size || cdSize > size - cdOffset) damaged("seu diretório fica fora do arquivo");
    if (count > cdSize / 46) damaged("seu diretório está incompleto");
    m_parts.reserve(std::size_t(count));
    const std::uint64_t end = cdOffset + cdSize;
    std::uint64_t p = cdOffset;
    for (std::uint64_t k = 0; k < count; ++k) {
        if (end - p < 46 || le32(bytes, p) != 0x02014b50) damaged("seu diretório está quebrado");
        Part part;
        part.flags = le16(bytes, p + 8);
        part.method = le16(bytes, p + 10);
        part.crc = le32(bytes, p + 16);
        part.packedSize = le32(bytes, p + 20);
        part.size = le32(bytes, p + 24);
        const std::uint64_t nameLen = le16(bytes, p + 28), extraLen = le16(bytes, p + 30), commentLen = le16(bytes, p + 32);
        std::uint64_t local = le32(bytes, p + 42);
        if (end - p - 46 < nameLen + extraLen + commentLen) damaged("seu diretório está quebrado");
        part.name = bytes.substr(p + 46, nameLen);
        // Sizes beyond 4 GB stand in an extra field.
        for (std::uint64_t q = p + 46 + nameLen, qEnd = q + extraLen; qEnd - q >= 4;) {
            const std::uint16_t id = le16(bytes, q), len = le16(bytes, q + 2);
            if (qEnd - q - 4 < len) break;
            if (id == 1) {
                std::uint64_t r = q + 4, rEnd = r + len;
                for (std::uint64_t* v : {&part.size, &part.packedSize, &local})
                    if (*v == 0xFFFFFFFF && rEnd - r >= 8) {
                        *v = le64(bytes, r);
                        r += 8;
                    }
            }
            q += 4 + len;
        }
        // Its own header, under its own name: a header of another part would give that part's data.
        if (local > size || size - local < 30 || le32(bytes, local) != 0x04034b50 ||
            bytes.substr(local + 30, le16(bytes, local + 26)) != part.name)
            damaged("a parte " + part.name + " não tem cabeçalho próprio");
        const std::uint64_t data = local + 30 + le16(bytes, local + 26) + le16(bytes, local + 28);
        if (data > size || part.packedSize > size - data) damaged("a parte " + part.name + " fica fora do arquivo");
        if (part.method == 0 && part.size != part.packedSize) damaged("a parte " + part.name + " declara dois tamanhos");
        if (part.method == 8 && part.size / kMaxDeflateRatio > part.packedSize)
            damaged("a parte " + part.name + " declara mais do que seus dados compactados podem conter");
        part.dataOffset = data;
        m_parts.push_back(std::move(part));
        p += 46 + nameLen + extraLen + commentLen;
    }
}

const ZipPackage::Part* ZipPackage::find(std::string_view name) const {
    for (const Part& p : m_parts)
        if (p.name == name) return &p;
    return nullptr;
}

void ZipPackage::checkUnpackedSize(const std::vector<const Part*>& parts) const {
    std::uint64_t total = m_unpacked;
    for (const Part* p : parts)
        if (p) {
            if (p->size > kMaxUnpackedSize - std::min(total, kMaxUnpackedSize)) tooLarge();
            total += p->size;
        }
}

std::string ZipPackage::unpack(const Part& part) {
    std::string out;
    unpackSlices(part, [&](std::string_view slice) {
        if (out.empty()) out.reserve(std::size_t(part.size));  // its size is checked by now
        out.append(slice);
        return true;
    });
    return out;
}

bool ZipPackage::unpackSlices(const Part& part, const std::function<bool(std::string_view)>& take) {
    if (part.flags & 1) throw std::runtime_error("o pacote está criptografado");
    checkUnpackedSize({&part});
    const std::string_view packed = m_bytes.substr(part.dataOffset, part.packedSize);
    constexpr std::size_t kSlice = 1 << 20;
    uLong crc = crc32(0L, Z_NULL, 0);
    std::uint64_t total = 0;
    if (part.method == 0) {
        for (std::size_t at = 0; at < packed.size(); at += kSlice) {
            const std::string_view slice = packed.substr(at, kSlice);
            crc = crc32(crc, reinterpret_cast<const Bytef*>(slice.data()), uInt(slice.size()));
            if (!take(slice)) return false;
        }
        total = packed.size();
    } else if (part.method == 8) {
        std::string out(kSlice, '\0');
        z_stream z{};
        if (inflateInit2(&z, -15) != Z_OK) throw std::runtime_error("não foi possível começar a descompactar o pacote");
        struct End {
            z_stream& z;
            ~End() { inflateEnd(&z); }
        } end{z};
        std::size_t fed = 0;
        int rc = Z_OK;
        for (;;) {
            if (z.avail_in == 0 && fed < packed.size()) {
                z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data() + fed));
                z.avail_in = uInt(std::min<std::size_t>(packed.size() - fed, UINT_MAX));
                fed += z.avail_in;
            }
            z.next_out = reinterpret_cast<Bytef*>(out.data());
            z.avail_out = uInt(out.size());
            rc = inflate(&z, Z_NO_FLUSH);
            const std::size_t got = out.size() - z.avail_out;
            total += got;
            if (total > part.size) damaged("a parte " + part.name + " se descompacta em mais do que declara");
            if (got) {
                crc = crc32(crc, reinterpret_cast<const Bytef*>(out.data()), uInt(got));
                if (!take(std::string_view(out.data(), got))) return false;
            }
            if (rc != Z_OK) break;
            if (got == 0 && z.avail_in == 0 && fed >= packed.size()) break;  // the data ends early
        }
        if (rc != Z_STREAM_END) damaged("a parte " + part.name + " não pode ser descompactada");
        if (total != part.size) damaged("a parte " + part.name + " se descompacta em menos do que declara");
    } else {
        throw std::runtime_error("a parte " + part.name + " do pacote está compactada por um método que o programa não lê");
    }
    if (std::uint32_t(crc) != part.crc) damaged("a parte " + part.name + " não confere com sua soma de verificação");
    m_unpacked += part.size;
    return true;
}

std::string_view PreparedPackage::part(std::string_view name) const {
    auto it = parts.find(name);
    if (it == parts.end()) return {};
    return std::string_view(bytes).substr(it->second.first, it->second.second);
}

PreparedPackage storePackage(std::vector<ZipEntry>& entries) {
    PreparedPackage pkg;
    std::size_t total = 22;
    for (const ZipEntry& e : entries) total += 30 + 46 + 2 * e.name.size() + e.data.size();
    pkg.bytes.reserve(total);
    std::string central;
    PackageOut out(&pkg.bytes);
    for (ZipEntry& e : entries) {
        const std::size_t at = pkg.bytes.size() + 30 + e.name.size();
        appendPart(out, central, e.name, e.data, true, e.crc ? *e.crc : crcOf(e.data));
        pkg.parts[e.name] = {at, e.data.size()};
        std::string().swap(e.data);
    }
    finishPackage(out, central, entries.size());
    return pkg;
}

namespace {

struct Relationship {
    std::string id, type, target;
    bool external = false;
};

std::vector<Relationship> relationships(std::string_view xml) {
    std::vector<Relationship> out;
    XmlScanner scan(xml);
    XmlNode n;
    while (scan.next(n)) {
        if ((n.type != XmlNode::Start && n.type != XmlNode::Empty) || n.name.substr(n.name.rfind(':') + 1) != "Relationship")
            continue;
        Relationship r;
        r.id = xmlText(xmlAttribute(n.attrs, "Id").value_or(""));
        r.type = xmlText(xmlAttribute(n.attrs, "Type").value_or(""));
        r.target = xmlText(xmlAttribute(n.attrs, "Target").value_or(""));
        r.external = xmlAttribute(n.attrs, "TargetMode").value_or("") == "External";
        out.push_back(std::move(r));
    }
    return out;
}

std::string_view typeName(std::string_view type) { return type.substr(type.rfind('/') + 1); }

std::string folderOf(std::string_view part) {
    const auto slash = part.rfind('/');
    return slash == std::string_view::npos ? std::string() : std::string(part.substr(0, slash + 1));
}

// The part a relationship target names: absolute from the package root, or relative to the folder
// of the part that holds the relationship.
std::string resolvePart(const std::string& folder, std::string_view target) {
    std::string path = target.substr(0, 1) == "/" ? std::string(target.substr(1)) : folder + std::string(target);
    std::vector<std::string> segments;
    std::size_t s = 0;
    for (std::size_t i = 0; i <= path.size(); ++i)
        if (i == path.size() || path[i] == '/') {
            const std::string seg = path.substr(s, i - s);
            if (seg == "..") {
                if (!segments.empty()) segments.pop_back();
            } else if (!seg.empty() && seg != ".") {
                segments.push_back(seg);
            }
            s = i + 1;
        }
    std::string out;
    for (const std::string& seg : segments) out += (out.empty() ? "" : "/") + seg;
    return out;
}

std::string relationshipsOf(std::string_view part) {
    const auto slash = part.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? part : part.substr(slash + 1);
    return folderOf(part) + "_rels/" + std::string(name) + ".rels";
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

std::string relationshipsXml(const std::vector<Relationship>& rels, const std::string& folder) {
    std::string x = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<Relationships "
                    "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    for (const Relationship& r : rels)
        x += "<Relationship Id=\"" + xmlEscape(r.id) + "\" Type=\"" + xmlEscape(r.type) + "\" Target=\"" +
             xmlEscape(relativeTo(folder, r.target)) + "\"/>";
    return x + "</Relationships>";
}

// Drops the phonetic readings ("<rPh>...</rPh>") of texts: readers take their text for the cell's.
bool dropPhoneticRuns(std::string& x) {
    if (x.find("<rPh") == std::string::npos) return false;
    std::string out;
    out.reserve(x.size());
    std::size_t pos = 0;
    for (;;) {
        std::size_t at = x.find("<rPh", pos);
        while (at != std::string::npos && at + 4 < x.size() && x[at + 4] != ' ' && x[at + 4] != '>' && x[at + 4] != '/')
            at = x.find("<rPh", at + 4);
        if (at == std::string::npos) break;
        const std::size_t tagEnd = x.find('>', at);
        if (tagEnd == std::string::npos) break;
        std::size_t end = x[tagEnd - 1] == '/' ? tagEnd + 1 : x.find("</rPh>", tagEnd);
        if (end == std::string::npos) break;
        if (x[tagEnd - 1] != '/') end += 6;
        out.append(x, pos, at - pos);
        pos = end;
    }
    out.append(x, pos, std::string::npos);
    x = std::move(out);
    return true;
}

// A tag's name without its namespace prefix.
std::string_view localName(std::string_view qualified) {
    const auto colon = qualified.rfind(':');
    return colon == std::string_view::npos ? qualified : qualified.substr(colon + 1);
}

// Moves the inline strings of a sheet into the shared table (whose texts are `shared`, counted
// from `base`); the reader takes shared strings only. Each cell of kind "inlineStr", however its
// tags are written (prefixed, quoted either way, empty), becomes a shared text in its place; the
// texts are kept escaped as in the file, phonetic runs left out.
bool shareInlineStrings(std::string& x, std::vector<std::string>& shared, std::size_t base) {
    std::string out;
    std::size_t copied = 0;
    bool changed = false;
    XmlScanner scan(x);
    XmlNode n;
    while (scan.next(n)) {
        if ((n.type != XmlNode::Start && n.type != XmlNode::Empty) || localName(n.name) != "c") continue;
        const auto kind = xmlAttribute(n.attrs, "t");
        if (!kind || *kind != "inlineStr") continue;
        const std::string_view prefix = n.name.substr(0, n.name.size() - 1);  // "x:" of "x:c", or none
        std::string cell = "<" + std::string(n.name), plain = cell;
        forEachXmlAttribute(n.attrs, [&](std::string_view name, std::string_view, std::string_view whole) {
            cell += name == "t" ? std::string_view(" t=\"s\"") : whole;
            if (name != "t") plain += whole;
        });
        cell += ">";
        plain += ">";
        std::string text, others;
        std::size_t cellEnd = n.end;
        if (n.type == XmlNode::Start) {
            // The cell's children: the inline text is taken, any other child kept as it is.
            int depth = 0, inText = 0, phonetic = 0;
            std::size_t otherFrom = std::string::npos;
            bool inInline = false;
            XmlNode c;
            while (scan.next(c)) {
                if (c.type == XmlNode::End && depth == 0) {  // the cell's end
                    cellEnd = c.end;
                    break;
                }
                const std::string_view local = localName(c.name);
                if (depth == 0 && c.type != XmlNode::Text) {
                    inInline = local == "is";
                    if (!inInline && c.type != XmlNode::End && local != "v") otherFrom = c.begin;
                }
                if (inInline) {
                    if (c.type == XmlNode::Start && local == "rPh") ++phonetic;
                    else if (c.type == XmlNode::End && local == "rPh") --phonetic;
                    else if (c.type == XmlNode::Start && local == "t") ++inText;
                    else if (c.type == XmlNode::End && local == "t") --inText;
                    else if (c.type == XmlNode::Text && inText > 0 && phonetic == 0)
                        text += c.cdata ? xmlEscape(c.text) : std::string(c.text);
                }
                if (c.type == XmlNode::Start) ++depth;
                else if (c.type == XmlNode::End) --depth;
                if (depth == 0 && c.type != XmlNode::Text) {
                    if (!inInline && otherFrom != std::string::npos) others.append(x, otherFrom, c.end - otherFrom);
                    otherFrom = std::string::npos;
                    inInline = false;
                }
            }
        }
        out.append(x, copied, n.begin - copied);
        if (text.empty()) {
            // No text is an empty cell (with its style): the reading library keeps no empty item
            // in the shared table, so one would number every later text wrong.
            out += plain;
            out += others;
        } else {
            out += cell;
            out += others;
            out.append("<").append(prefix).append("v>").append(std::to_string(base + shared.size()));
            out.append("</").append(prefix).append("v>");
            shared.push_back(std::move(text));
        }
        out.append("</").append(n.name).append(">");
        copied = cellEnd;
        changed = true;
    }
    if (changed) {
        out.append(x, copied, std::string::npos);
        x = std::move(out);
    }
    return changed;
}

// The items of a shared text table: how many it holds, the namespace prefix of its tags, and where
// its end tag begins (npos when it has none).
struct SharedTable {
    std::size_t items = 0;
    std::string prefix;
    std::size_t end = std::string::npos;
};

SharedTable sharedTableOf(std::string_view sst) {
    SharedTable t;
    XmlScanner scan(sst);
    XmlNode n;
    int depth = 0;
    while (scan.next(n)) {
        if (n.type == XmlNode::Text) continue;
        if (depth == 0 && n.type != XmlNode::End) t.prefix = std::string(n.name.substr(0, n.name.size() - localName(n.name).size()));
        if (depth == 1 && n.type != XmlNode::End && localName(n.name) == "si") ++t.items;
        if (n.type == XmlNode::Start) ++depth;
        else if (n.type == XmlNode::End && --depth == 0) t.end = n.begin;
    }
    return t;
}

// A whole number as written, at most `limit`; nullopt when it is none.
std::optional<long long> wholeNumber(std::string_view v, long long limit) {
    if (v.empty()) return std::nullopt;
    long long n = 0;
    for (char c : v) {
        if (c < '0' || c > '9') return std::nullopt;
        n = std::min<long long>(n * 10 + (c - '0'), limit);
    }
    return n;
}

// The column formats ("<col min= max=>") of a sheet part as the reading library gets them: each
// within the sheet and over columns that no format before it covers. The library sets each column
// of a format one by one, so that a format over 2^31 columns, or thousands over every column, would
// keep it busy for minutes. True when the part changed.
bool boundColumnFormats(std::string& x) {
    const std::size_t cells = std::min(x.find("sheetData"), x.size());  // the formats come before the cells
    if (x.find("col ", 0) >= cells) return false;
    std::string out;
    std::size_t copied = 0;
    long long covered = 0;  // the columns the formats so far reach
    XmlScanner scan(std::string_view(x).substr(0, cells));
    XmlNode n;
    while (scan.next(n)) {
        if ((n.type != XmlNode::Start && n.type != XmlNode::Empty) || n.name.substr(n.name.rfind(':') + 1) != "col") continue;
        const auto first = wholeNumber(xmlAttribute(n.attrs, "min").value_or(""), kMaxCols + 1LL);
        const auto last = wholeNumber(xmlAttribute(n.attrs, "max").value_or(""), kMaxCols + 1LL);
        if (!first || !last) continue;
        const long long from = std::max(*first, covered + 1), to = std::min<long long>(*last, kMaxCols);
        if (from == *first && to == *last && from >= 1) {
            covered = std::max(covered, to);
            continue;
        }
        out.append(x, copied, n.begin - copied);
        copied = n.end;
        if (from > to && n.type == XmlNode::Empty) continue;  // nothing left of it
        // One that has content goes on: it keeps one column already set.
        const long long lo = from > to ? std::max(covered, 1LL) : from, hi = from > to ? lo : to;
        covered = std::max(covered, hi);
        out.append("<").append(n.name);
        forEachXmlAttribute(n.attrs, [&](std::string_view name, std::string_view, std::string_view whole) {
            if (name == "min") out.append(" min=\"").append(std::to_string(lo)).append("\"");
            else if (name == "max") out.append(" max=\"").append(std::to_string(hi)).append("\"");
            else out.append(whole);
        });
        out.append(n.type == XmlNode::Empty ? "/>" : ">");
    }
    if (copied == 0) return false;
    out.append(x, copied, std::string::npos);
    x = std::move(out);
    return true;
}

// The conditional formats of a sheet part left out for the reading library, which refuses every
// one of them, those of sound workbooks included (its reader of them takes the first element it
// reads for a misplaced one). The program shows no conditional format. True when the part changed.
bool dropConditionalFormats(std::string& x) {
    if (x.find("conditionalFormatting") == std::string::npos) return false;
    std::string out;
    std::size_t copied = 0;
    XmlScanner scan(x);
    XmlNode n;
    while (scan.next(n)) {
        if ((n.type != XmlNode::Start && n.type != XmlNode::Empty) ||
            n.name.substr(n.name.rfind(':') + 1) != "conditionalFormatting")
            continue;
        out.append(x, copied, n.begin - copied);
        copied = n.end;
        for (int depth = n.type == XmlNode::Start ? 1 : 0; depth > 0 && scan.next(n);) {
            if (n.type == XmlNode::Start) ++depth;
            else if (n.type == XmlNode::End) --depth;
            copied = n.end;
        }
    }
    if (copied == 0) return false;
    out.append(x, copied, std::string::npos);
    x = std::move(out);
    return true;
}


}  // namespace

PreparedPackage prepareXlsx(std::string_view bytes) {
    ZipPackage zip(bytes);
    auto read = [&](const std::string& name) -> std::optional<std::string> {
        const ZipPackage::Part* p = zip.find(name);
        if (!p) return std::nullopt;
        return zip.unpack(*p);
    };

    // The package's relationships name the workbook, and the workbook's its sheets, shared
    // strings and styles: the parts the reader takes. Others (pictures, pivot caches, printer
    // settings, macros) are left packed.
    std::string workbook = "xl/workbook.xml";
    Relationship office{"rId1", "http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument", {}};
    if (auto rels = read("_rels/.rels"))
        for (const Relationship& r : relationships(*rels))
            if (!r.external && typeName(r.type) == "officeDocument") {
                workbook = resolvePart("", r.target);
                office = r;
                break;
            }
    office.target = workbook;
    const ZipPackage::Part* workbookPart = zip.find(workbook);
    if (!workbookPart) throw std::runtime_error("o pacote não contém uma pasta de trabalho");
    const std::string folder = folderOf(workbook);

    std::vector<Relationship> kept;
    std::vector<const ZipPackage::Part*> toRead{workbookPart, zip.find("[Content_Types].xml")};
    if (auto rels = read(relationshipsOf(workbook)))
        for (Relationship r : relationships(*rels)) {
            const std::string_view type = typeName(r.type);
            if (r.external || (type != "worksheet" && type != "sharedStrings" && type != "styles")) continue;
            r.target = resolvePart(folder, r.target);
            const ZipPackage::Part* p = zip.find(r.target);
            if (!p) continue;
            if (std::find(toRead.begin(), toRead.end(), p) == toRead.end()) toRead.push_back(p);
            kept.push_back(std::move(r));
        }
    zip.checkUnpackedSize(toRead);

    // A sheet of plain values is read as it is unpacked; the reading library gets it without its
    // cells. Any other part is unpacked whole.
    std::map<std::string, Sheet, std::less<>> plainCells;
    std::vector<ZipEntry> parts;
    for (const ZipPackage::Part* p : toRead) {
        if (!p) continue;
        const bool worksheet = std::any_of(kept.begin(), kept.end(), [&](const Relationship& r) {
            return r.target == p->name && typeName(r.type) == "worksheet";
        });
        if (worksheet) {
            Sheet cells;
            // A cell takes about half as many bytes in memory as in the file's text, which deflate
            // packs to a tenth or so: the size a part declares is trusted that far, no further.
            cells.arena->expect(std::size_t(std::min(p->size / 2, p->packedSize * 16)));
            PlainSheetReader reader(cells);
            std::string stripped;
            if (zip.unpackSlices(*p, [&](std::string_view slice) { return reader.feed(slice); }) &&
                reader.finish(stripped)) {
                boundColumnFormats(stripped);
                dropConditionalFormats(stripped);
                parts.push_back({p->name, std::move(stripped), std::nullopt});
                plainCells.emplace(p->name, std::move(cells));
                continue;
            }
            std::string whole = zip.unpack(*p);
            const bool bounded = boundColumnFormats(whole);
            const bool dropped = dropConditionalFormats(whole);
            parts.push_back({p->name, std::move(whole),
                             bounded || dropped ? std::nullopt : std::optional<std::uint32_t>(p->crc)});
            continue;
        }
        parts.push_back({p->name, zip.unpack(*p), p->crc});
    }
    auto partNamed = [&](std::string_view name) -> ZipEntry* {
        for (ZipEntry& p : parts)
            if (p.name == name) return &p;
        return nullptr;
    };
    ZipEntry* table = nullptr;
    for (const Relationship& r : kept) {
        ZipEntry* p = partNamed(r.target);
        const std::string_view type = typeName(r.type);
        if (type == "sharedStrings") {
            table = p;
            if (dropPhoneticRuns(p->data)) p->crc.reset();
        } else if (type == "styles" && p->data.find("<u/>") != std::string::npos) {
            // A single underline is written without its value, which the reader does not take.
            for (auto at = p->data.find("<u/>"); at != std::string::npos; at = p->data.find("<u/>", at))
                p->data.replace(at, 4, "<u val=\"single\"/>");
            p->crc.reset();
        }
    }

    const SharedTable sharedTable = table ? sharedTableOf(table->data) : SharedTable{};
    const std::size_t base = sharedTable.items;
    std::vector<std::string> added;
    for (const Relationship& r : kept)
        if (typeName(r.type) == "worksheet" && !plainCells.count(r.target)) {
            ZipEntry* p = partNamed(r.target);
            if (p->data.find("inlineStr") != std::string::npos && shareInlineStrings(p->data, added, base))
                p->crc.reset();
        }
    if (!added.empty()) {
        std::string items;
        const std::string& px = sharedTable.prefix;
        for (const std::string& t : added)
            items += "<" + px + "si><" + px + "t xml:space=\"preserve\">" + t + "</" + px + "t></" + px + "si>";
        if (table) {
            if (sharedTable.end == std::string::npos)
                throw std::runtime_error("a tabela de textos compartilhados está quebrada");
            table->data.insert(sharedTable.end, items);
            table->crc.reset();
        } else {
            const std::string name = folder + "sharedStrings.xml";
            parts.push_back({name,
                             "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<sst "
                             "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">" + items + "</sst>",
                             std::nullopt});
            kept.push_back({"rIdSharedStrings",
                            "http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings", name});
            if (ZipEntry* types = partNamed("[Content_Types].xml")) {
                auto end = types->data.rfind("</Types>");
                if (end != std::string::npos) {
                    types->data.insert(end, "<Override PartName=\"/" + name + "\" ContentType=\"application/"
                                            "vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml\"/>");
                    types->crc.reset();
                }
            }
        }
    }
    parts.push_back({"_rels/.rels", relationshipsXml({office}, ""), std::nullopt});
    parts.push_back({relationshipsOf(workbook), relationshipsXml(kept, folder), std::nullopt});

    // The worksheets in workbook order, by the relationship each names.
    std::vector<std::pair<std::string, std::string>> sheets;
    std::vector<std::string> hiddenSheets;
    std::map<std::string, std::string> sheetOfPart;
    {
        XmlScanner scan(partNamed(workbook)->data);
        XmlNode n;
        while (scan.next(n)) {
            if ((n.type != XmlNode::Start && n.type != XmlNode::Empty) || n.name.substr(n.name.rfind(':') + 1) != "sheet")
                continue;
            std::string name, id;
            bool hidden = false;
            forEachXmlAttribute(n.attrs, [&](std::string_view a, std::string_view v, std::string_view) {
                if (a == "name") name = xmlText(v);
                else if (a == "state") hidden = v == "hidden" || v == "veryHidden";
                else if (a.size() > 3 && a.substr(a.size() - 3) == ":id") id = xmlText(v);
            });
            if (hidden) hiddenSheets.push_back(name);
            for (const Relationship& r : kept)
                if (r.id == id && typeName(r.type) == "worksheet") {
                    // Each sheet has a part of its own: one part read for many sheets would cost
                    // its reading as many times.
                    if (auto [it, fresh] = sheetOfPart.try_emplace(r.target, name); !fresh)
                        throw std::runtime_error("as planilhas \"" + it->second + "\" e \"" + name +
                                                 "\" apontam para a mesma parte (" + r.target + ")");
                    sheets.emplace_back(name, r.target);
                }
        }
    }

    PreparedPackage pkg = storePackage(parts);
    pkg.workbook = workbook;
    for (const Relationship& r : kept)
        if (typeName(r.type) == "styles") pkg.styles = r.target;
    pkg.sheets = std::move(sheets);
    pkg.hiddenSheets = std::move(hiddenSheets);
    pkg.plainCells = std::move(plainCells);
    return pkg;
}

char* shortestNumber(double v, char (&buf)[32], bool& beyond16) {
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    int digits = 0, significant = 0;
    for (const char* p = buf; p < r.ptr && *p != 'e'; ++p) {
        if (*p < '0' || *p > '9') continue;
        if (digits == 0 && *p == '0') continue;
        ++digits;
        // Trailing zeros of an integer mantissa ("12300") are no significant digits either.
        if (*p != '0') significant = digits;
    }
    beyond16 = significant > 16;
    return r.ptr;
}

bool needsExactText(double v, std::string& text) {
    if (!std::isfinite(v)) return false;
    char buf[32];
    bool beyond16 = false;
    char* end = shortestNumber(v, buf, beyond16);
    if (beyond16) text.assign(buf, end);
    return beyond16;
}

namespace {

// Memory for a large output, grown in place without copying; in large pages once it passes one.
class GrowingBuffer {
public:
    GrowingBuffer() = default;
    GrowingBuffer(const GrowingBuffer&) = delete;
    GrowingBuffer& operator=(const GrowingBuffer&) = delete;
    ~GrowingBuffer() {
        if (m_data) munmap(m_data, m_capacity);
    }
    char* data() const { return m_data; }
    std::size_t size() const { return m_size; }
    std::size_t capacity() const { return m_capacity; }
    void grow(std::size_t by) { m_size += by; }
    // Room for `more` bytes past the end.
    void reserve(std::size_t more) {
        if (m_capacity - m_size >= more) return;
        constexpr std::size_t kPage = 4096, kLargePage = std::size_t(2) << 20;
        std::size_t want = std::max({m_size + more, m_capacity * 2, std::size_t(64) << 10});
        want = (want + kPage - 1) & ~(kPage - 1);
        if (want >= kLargePage) want = (want + kLargePage - 1) & ~(kLargePage - 1);
        void* p = m_data ? mremap(m_data, m_capacity, want, MREMAP_MAYMOVE)
                         : mmap(nullptr, want, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED) throw std::bad_alloc();
        m_data = static_cast<char*>(p);
        m_capacity = want;
        if (want >= kLargePage) madvise(m_data, m_capacity, MADV_HUGEPAGE);
    }

private:
    char* m_data = nullptr;
    std::size_t m_size = 0, m_capacity = 0;
};

}  // namespace

struct DeflatePiece::State {
    z_stream z{};
    GrowingBuffer packed;
    std::uint32_t crc = std::uint32_t(crc32(0L, Z_NULL, 0));
    std::uint64_t size = 0;
    // The slice handed to the thread, and the thread's state.
    std::thread worker;
    std::mutex m;
    std::condition_variable cv;
    std::string slice;
    bool busy = false, stop = false;
    std::exception_ptr error;

    // Deflated straight into the output, which grows as needed.
    void deflateSlice(const std::string& text, int flush) {
        crc = std::uint32_t(crc32(crc, reinterpret_cast<const Bytef*>(text.data()), uInt(text.size())));
        size += text.size();
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
        z.avail_in = uInt(text.size());
        for (;;) {
            packed.reserve(deflateBound(&z, z.avail_in) + 64);
            const std::size_t room = std::min<std::size_t>(packed.capacity() - packed.size(), UINT_MAX);
            z.next_out = reinterpret_cast<Bytef*>(packed.data() + packed.size());
            z.avail_out = uInt(room);
            const int rc = deflate(&z, flush);
            if (rc == Z_STREAM_ERROR) throw std::runtime_error("cannot compress a package part");
            packed.grow(room - z.avail_out);
            if (z.avail_in == 0 && z.avail_out != 0 && (flush != Z_FINISH || rc == Z_STREAM_END)) break;
        }
    }
    void run() {
        std::unique_lock<std::mutex> lock(m);
        for (;;) {
            cv.wait(lock, [&] { return busy || stop; });
            if (!busy) return;
            lock.unlock();
            try {
                deflateSlice(slice, Z_NO_FLUSH);
            } catch (...) {
                error = std::current_exception();
            }
            lock.lock();
            busy = false;
            cv.notify_all();
        }
    }
    // Waits until the thread has deflated what it was handed; rethrows its failure.
    void idle() {
        std::unique_lock<std::mutex> lock(m);
        cv.wait(lock, [&] { return !busy; });
        if (error) std::rethrow_exception(std::exchange(error, nullptr));
    }
};

DeflatePiece::DeflatePiece(int level) : m_state(std::make_unique<State>()) {
    if (deflateInit2(&m_state->z, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        m_state.reset();
        throw std::runtime_error("cannot start compression");
    }
}

DeflatePiece::DeflatePiece(DeflatePiece&& o) noexcept = default;

DeflatePiece::~DeflatePiece() {
    if (!m_state) return;
    if (m_state->worker.joinable()) {
        {
            std::lock_guard<std::mutex> lock(m_state->m);
            m_state->stop = true;
        }
        m_state->cv.notify_all();
        m_state->worker.join();
    }
    deflateEnd(&m_state->z);
}

void DeflatePiece::pack(Step step) {
    State& st = *m_state;
    if (step == More) {
        // The thread takes this slice while the next one is written.
        st.idle();
        if (!st.worker.joinable() && !thr::tryStart(st.worker, [&st] { st.run(); })) {
            // No thread to be had: deflated here, as the last slice is.
            st.deflateSlice(m_text, Z_NO_FLUSH);
            m_text.clear();
            return;
        }
        {
            std::lock_guard<std::mutex> lock(st.m);
            std::swap(st.slice, m_text);
            st.busy = true;
        }
        st.cv.notify_all();
        m_text.clear();
        return;
    }
    st.idle();
    // A piece that others follow ends on a byte boundary with a block that is not the last.
    st.deflateSlice(m_text, step == Last ? Z_FINISH : Z_SYNC_FLUSH);
    m_text.clear();
}

std::string_view DeflatePiece::packed() const { return {m_state->packed.data(), m_state->packed.size()}; }
std::uint32_t DeflatePiece::crc() const { return m_state->crc; }
std::uint64_t DeflatePiece::size() const { return m_state->size; }

std::uint64_t DeflatePiece::packedSize() const { return m_state->packed.size(); }

namespace {

// Puts the exact texts into the number cells of a sheet the library wrote (cells in the order
// they were written, so one pass matches them up).
std::string withExactNumbers(const std::string& x, const std::vector<ExactNumber>& list) {
    std::string out;
    out.reserve(x.size() + list.size() * 4);
    std::size_t pos = 0, copied = 0, k = 0;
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
    return out;
}

// Appends the library's sheet x with its (empty or row-only) <sheetData> replaced by `sheetData`,
// deflated: the text before it and after it are deflated here, and the three pieces joined.
void appendWithSheetData(PackageOut& out, std::string& central, const std::string& name, const std::string& x,
                         const DeflatePiece& sheetData) {
    const auto at = x.find("<sheetData");
    if (at == std::string::npos) throw std::runtime_error("the written sheet has no cell data");
    std::size_t end;
    if (x.compare(at, 12, "<sheetData/>") == 0) {
        end = at + 12;
    } else {
        end = x.find("</sheetData>", at);
        if (end == std::string::npos) throw std::runtime_error("the written sheet has no cell data");
        end += 12;
    }
    DeflatePiece before(3), after(3);
    before.text().assign(x, 0, at);
    before.pack(DeflatePiece::End);
    after.text().assign(x, end, std::string::npos);
    after.pack(DeflatePiece::Last);
    uLong crc = crc32_combine(before.crc(), sheetData.crc(), z_off_t(sheetData.size()));
    crc = crc32_combine(crc, after.crc(), z_off_t(after.size()));
    const std::vector<std::string_view> pieces{out.keep(std::string(before.packed())), sheetData.packed(),
                                               out.keep(std::string(after.packed()))};
    appendPacked(out, central, name, pieces, 8, std::uint32_t(crc), before.size() + sheetData.size() + after.size());
}

}  // namespace

void completeWrittenPackage(const std::string& path, const std::vector<SheetPatch>& sheets,
                            const DeflatePiece* sharedStrings, std::string* into) {
    bool any = sharedStrings != nullptr;
    for (const SheetPatch& p : sheets) any = any || p.own || !p.exact.empty();
    if (!any) {
        if (into) *into = readFileBytes(path);
        return;
    }
    const std::string bytes = readFileBytes(path);
    ZipPackage zip(bytes);
    if (into) {
        // Room for the whole package at once: grown by doubling, a package of many megabytes would
        // be copied again and again into fresh memory.
        std::uint64_t room = bytes.size() + 4096;
        for (const SheetPatch& p : sheets) room += p.sheetData.packedSize();
        if (sharedStrings) room += sharedStrings->packedSize();
        into->reserve(into->size() + room);
    }
    PackageOut out(into);
    std::string central;
    for (const ZipPackage::Part& part : zip.parts()) {
        const SheetPatch* patch = nullptr;
        for (const SheetPatch& p : sheets)
            if (p.part == part.name && (p.own || !p.exact.empty())) patch = &p;
        if (sharedStrings && part.name == "xl/sharedStrings.xml") {
            appendPacked(out, central, part.name, {sharedStrings->packed()}, 8, sharedStrings->crc(),
                         sharedStrings->size());
            continue;
        }
        if (!patch) {
            appendPacked(out, central, part.name,
                         {std::string_view(bytes).substr(std::size_t(part.dataOffset), std::size_t(part.packedSize))},
                         part.method, part.crc, part.size);
            continue;
        }
        const std::string x = zip.unpack(part);
        if (patch->own) {
            appendWithSheetData(out, central, part.name, x, patch->sheetData);
        } else {
            const std::string data = withExactNumbers(x, patch->exact);
            appendPart(out, central, part.name, data, false, crcOf(data));
        }
    }
    finishPackage(out, central, zip.parts().size());
    if (!into) out.writeTo(path);
}

}  // namespace xls
