#include "Biff.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <cstring>
#include <stdexcept>
#include <string_view>

namespace xls {

namespace {

constexpr std::size_t kMaxTextChars = 32767;  // the engine's longest text

std::uint16_t le16(std::string_view b, std::size_t at) {
    return std::uint16_t(std::uint8_t(b[at]) | std::uint8_t(b[at + 1]) << 8);
}
std::uint32_t le32(std::string_view b, std::size_t at) { return le16(b, at) | std::uint32_t(le16(b, at + 2)) << 16; }

class Broken : public std::runtime_error {
public:
    Broken() : std::runtime_error("broken") {}
};

// A stream of the compound file (the container of .xls workbooks): its bytes, and where each of
// them lies in the file, so that it can be changed in place.
class CompoundStream {
public:
    CompoundStream(std::string_view file, const char* name) : m_file(file) {
        if (file.size() < 512 || std::memcmp(file.data(), "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) != 0) throw Broken();
        const unsigned shift = le16(file, 30);
        if (shift != 9 && shift != 12) throw Broken();
        m_sectorSize = std::size_t(1) << shift;
        if (file.size() < m_sectorSize) throw Broken();
        m_sectors = (file.size() - m_sectorSize + m_sectorSize - 1) / m_sectorSize;
        const bool version3 = le16(file, 26) == 3;

        // The allocation table: its sectors are listed in the header, then in a chain of its own.
        std::vector<std::uint32_t> fatSectors;
        for (std::size_t i = 0; i < 109; ++i) {
            const std::uint32_t s = le32(file, 76 + 4 * i);
            if (s >= 0xFFFFFFFA) break;
            fatSectors.push_back(s);
        }
        std::uint32_t difat = le32(file, 68);
        for (std::size_t guard = 0; difat < 0xFFFFFFFA && guard < m_sectors; ++guard) {
            const std::size_t at = offset(difat);
            for (std::size_t i = 0; i + 1 < m_sectorSize / 4; ++i) {
                const std::uint32_t s = le32(file, at + 4 * i);
                if (s < 0xFFFFFFFA) fatSectors.push_back(s);
            }
            difat = le32(file, at + m_sectorSize - 4);
        }
        if (fatSectors.size() > m_sectors) throw Broken();
        for (std::uint32_t s : fatSectors) {
            const std::size_t at = offset(s);
            for (std::size_t i = 0; i < m_sectorSize / 4; ++i) m_fat.push_back(le32(file, at + 4 * i));
        }

        // The directory: 128-byte entries; the first is the root, which holds the small-stream area.
        const std::string dir = readSectors(chain(m_fat, le32(file, 48)));
        std::uint32_t start = 0;
        std::uint64_t size = 0;
        bool found = false;
        std::uint32_t rootStart = 0;
        std::uint64_t rootSize = 0;
        for (std::size_t e = 0; e + 128 <= dir.size(); e += 128) {
            const std::string_view entry(dir.data() + e, 128);
            const std::uint8_t type = std::uint8_t(entry[66]);
            std::uint64_t entrySize = le32(entry, 120) | (version3 ? 0 : std::uint64_t(le32(entry, 124)) << 32);
            if (type == 5 && e == 0) {
                rootStart = le32(entry, 116);
                rootSize = entrySize;
            }
            if (type != 2 || found) continue;
            const std::size_t nameBytes = std::min<std::size_t>(le16(entry, 64), 64);
            std::string entryName;
            for (std::size_t i = 0; i + 1 < nameBytes; i += 2) {
                const std::uint16_t c = le16(entry, i);
                if (c == 0) break;
                entryName += c < 128 ? char(std::tolower(int(c))) : '?';
            }
            if (entryName == name) {
                start = le32(entry, 116);
                size = entrySize;
                found = true;
            }
        }
        if (!found || size > file.size() * 2) throw Broken();

        if (size < le32(file, 56)) {
            // A small stream lies in 64-byte pieces of the root's area, chained by the small table.
            const std::vector<std::uint32_t> area = chain(m_fat, rootStart);
            std::vector<std::uint32_t> miniFat;
            {
                const std::string table = readSectors(chain(m_fat, le32(file, 60)));
                for (std::size_t i = 0; i + 4 <= table.size(); i += 4) miniFat.push_back(le32(table, i));
            }
            const std::size_t piece = std::size_t(1) << le16(file, 32);
            if (piece == 0 || piece > m_sectorSize || rootSize > area.size() * m_sectorSize) throw Broken();
            for (std::uint32_t m : chain(miniFat, start, rootSize / piece + 1)) {
                const std::size_t inArea = std::size_t(m) * piece;
                if (inArea / m_sectorSize >= area.size()) throw Broken();
                m_pieces.push_back(offset(area[inArea / m_sectorSize]) + inArea % m_sectorSize);
            }
            m_pieceSize = piece;
        } else {
            for (std::uint32_t s : chain(m_fat, start)) m_pieces.push_back(offset(s));
            m_pieceSize = m_sectorSize;
        }
        if (std::uint64_t(m_pieces.size()) * m_pieceSize < size) throw Broken();
        m_bytes.reserve(m_pieces.size() * m_pieceSize);
        for (std::size_t at : m_pieces) m_bytes.append(m_file.substr(at, m_pieceSize));
        m_bytes.resize(std::size_t(size));
    }

    const std::string& bytes() const { return m_bytes; }
    // Where byte `at` of the stream lies in the file.
    std::size_t fileOffset(std::size_t at) const { return m_pieces[at / m_pieceSize] + at % m_pieceSize; }

private:
    std::string_view m_file;
    std::size_t m_sectorSize = 512, m_sectors = 0, m_pieceSize = 512;
    std::vector<std::uint32_t> m_fat;
    std::vector<std::size_t> m_pieces;
    std::string m_bytes;

    std::size_t offset(std::uint32_t sector) const {
        if (sector >= m_sectors) throw Broken();
        const std::size_t at = (std::size_t(sector) + 1) * m_sectorSize;
        if (at + m_sectorSize > m_file.size()) throw Broken();
        return at;
    }
    std::vector<std::uint32_t> chain(const std::vector<std::uint32_t>& table, std::uint32_t start,
                                     std::size_t limit = 0) const {
        std::vector<std::uint32_t> out;
        if (!limit) limit = table.size();
        for (std::uint32_t s = start; s != 0xFFFFFFFE; s = table[s]) {
            if (s >= table.size() || out.size() >= limit) throw Broken();  // a loop or a broken link
            out.push_back(s);
        }
        return out;
    }
    std::string readSectors(const std::vector<std::uint32_t>& sectors) const {
        std::string out;
        out.reserve(sectors.size() * m_sectorSize);
        for (std::uint32_t s : sectors) out.append(m_file.substr(offset(s), m_sectorSize));
        return out;
    }
};

struct Record {
    std::uint16_t type;
    std::size_t at;  // of its header in the stream
    std::string_view data;
};

// The record at `at`; false at the end of the stream or at a record cut short.
bool recordAt(std::string_view stream, std::size_t at, Record& r) {
    if (at + 4 > stream.size()) return false;
    const std::size_t len = le16(stream, at + 2);
    if (at + 4 + len > stream.size()) return false;
    r = {le16(stream, at), at, stream.substr(at + 4, len)};
    return true;
}

void appendUtf8(std::string& out, std::uint32_t cp) {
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

// The shared text table: a record and the continuation records after it. Each text's characters
// may go on in the next record, which then starts with a byte telling their width again.
class SharedTexts {
public:
    explicit SharedTexts(std::vector<std::string_view> parts) : m_parts(std::move(parts)) {}

    // All texts; `tooLong` tells whether one of them fills more than two records.
    std::vector<std::string> read(bool& tooLong) {
        tooLong = false;
        if (m_parts.empty() || m_parts[0].size() < 8) throw Broken();
        const std::uint32_t count = le32(m_parts[0], 4);
        m_pos = 8;
        std::vector<std::string> texts;
        texts.reserve(std::min<std::uint32_t>(count, 1 << 20));
        for (std::uint32_t k = 0; k < count && !atEnd(); ++k) {
            const std::size_t first = m_part;
            std::uint32_t chars = u16();
            const std::uint8_t flags = u8();
            const std::uint32_t runs = flags & 0x08 ? u16() : 0;
            const std::uint32_t extra = flags & 0x04 ? u32() : 0;
            bool wide = flags & 0x01;
            std::u16string units;
            units.reserve(chars);
            while (chars > 0) {
                if (m_part >= m_parts.size()) throw Broken();
                if (m_pos >= m_parts[m_part].size()) {
                    if (++m_part >= m_parts.size() || m_parts[m_part].empty()) throw Broken();
                    wide = m_parts[m_part][0] & 0x01;
                    m_pos = 1;
                }
                const std::string_view p = m_parts[m_part];
                const std::size_t room = (p.size() - m_pos) / (wide ? 2 : 1);
                if (room == 0) throw Broken();
                const std::size_t take = std::min<std::size_t>(room, chars);
                for (std::size_t i = 0; i < take; ++i) {
                    units += wide ? char16_t(le16(p, m_pos)) : char16_t(std::uint8_t(p[m_pos]));
                    m_pos += wide ? 2 : 1;
                }
                chars -= std::uint32_t(take);
            }
            if (m_part >= first + 2) tooLong = true;
            skip(std::size_t(runs) * 4 + extra);
            texts.push_back(utf8(units));
        }
        return texts;
    }

private:
    std::vector<std::string_view> m_parts;
    std::size_t m_part = 0, m_pos = 0;

    bool atEnd() const {
        return m_part >= m_parts.size() || (m_part + 1 == m_parts.size() && m_pos >= m_parts[m_part].size());
    }
    std::uint8_t u8() {
        while (m_part < m_parts.size() && m_pos >= m_parts[m_part].size()) {
            ++m_part;
            m_pos = 0;
        }
        if (m_part >= m_parts.size()) throw Broken();
        return std::uint8_t(m_parts[m_part][m_pos++]);
    }
    std::uint16_t u16() { return std::uint16_t(u8() | u8() << 8); }
    std::uint32_t u32() { return u16() | std::uint32_t(u16()) << 16; }
    void skip(std::size_t n) {
        while (n > 0 && m_part < m_parts.size()) {
            if (m_pos >= m_parts[m_part].size()) {
                if (++m_part >= m_parts.size()) return;
                m_pos = 0;
            }
            const std::size_t k = std::min(n, m_parts[m_part].size() - m_pos);
            m_pos += k;
            n -= k;
        }
    }
    static std::string utf8(const std::u16string& units) {
        std::string out;
        out.reserve(units.size());
        std::size_t chars = 0;
        for (std::size_t i = 0; i < units.size() && chars < kMaxTextChars; ++i, ++chars) {
            std::uint32_t cp = units[i];
            if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF)
                cp = 0x10000 + ((cp - 0xD800) << 10) + (units[++i] - 0xDC00);
            else if (cp >= 0xD800 && cp <= 0xDFFF)
                cp = 0xFFFD;
            appendUtf8(out, cp);
        }
        return out;
    }
};

std::string sheetName(std::string_view data, bool biff8) {
    if (data.size() < 8) return {};
    const std::size_t chars = std::uint8_t(data[6]);
    std::string out;
    if (!biff8) {
        for (std::size_t i = 0; i < chars && 7 + i < data.size(); ++i) appendUtf8(out, std::uint8_t(data[7 + i]));
        return out;
    }
    const bool wide = data[7] & 0x01;
    for (std::size_t i = 0; i < chars; ++i) {
        const std::size_t at = 8 + i * (wide ? 2 : 1);
        if (at + (wide ? 2 : 1) > data.size()) break;
        appendUtf8(out, wide ? le16(data, at) : std::uint8_t(data[at]));
    }
    return out;
}

constexpr std::uint16_t kBof = 0x0809, kEof = 0x000A, kFilePass = 0x002F, kSheet = 0x0085, kSst = 0x00FC,
                        kContinue = 0x003C, kLabelSst = 0x00FD, kBoolErr = 0x0205;
// A record type the reading library passes over, given to the records it must not see.
constexpr std::uint16_t kIgnored = 0x00FF;

}  // namespace

const char* xlsErrorText(std::uint8_t code) {
    switch (code) {
    case 0x00: return "#NULL!";
    case 0x07: return "#DIV/0!";
    case 0x0F: return "#VALUE!";
    case 0x17: return "#REF!";
    case 0x1D: return "#NAME?";
    case 0x24: return "#NUM!";
    case 0x2A: return "#N/A";
    default: return "#VALUE!";
    }
}

XlsExtras readXlsExtras(const std::string& bytes) {
    XlsExtras x;
    try {
        std::unique_ptr<CompoundStream> stream;
        bool biff8 = true;
        try {
            stream = std::make_unique<CompoundStream>(bytes, "workbook");
        } catch (const Broken&) {
            stream = std::make_unique<CompoundStream>(bytes, "book");
            biff8 = false;
        }
        const std::string_view s = stream->bytes();
        Record r{};
        if (!recordAt(s, 0, r) || r.type != kBof || r.data.size() < 2) return {};
        biff8 = le16(r.data, 0) == 0x0600;

        // The workbook's own records: the sheets and the shared text table.
        std::vector<std::size_t> sheetStarts;
        std::vector<std::string_view> table;
        std::size_t tableAt = 0;
        bool inTable = false;
        for (std::size_t at = r.at + 4 + r.data.size(); recordAt(s, at, r); at = r.at + 4 + r.data.size()) {
            if (inTable && r.type == kContinue) {
                table.push_back(r.data);
                continue;
            }
            inTable = false;
            if (r.type == kEof) break;
            if (r.type == kFilePass) return {};  // encrypted: the reader refuses it
            if (r.type == kSheet && r.data.size() >= 8) {
                sheetStarts.push_back(le32(r.data, 0));
                x.sheetNames.push_back(sheetName(r.data, biff8));
            } else if (r.type == kSst && biff8 && table.empty()) {
                tableAt = r.at;
                table.push_back(r.data);
                inTable = true;
            }
        }

        bool tooLong = false;
        std::vector<std::string> texts;
        if (!table.empty()) {
            try {
                texts = SharedTexts(table).read(tooLong);
            } catch (const Broken&) {
                tooLong = false;  // left to the reader
            }
        }
        std::vector<std::size_t> sharedRecords;
        for (std::size_t k = 0; k < sheetStarts.size(); ++k) {
            std::size_t at = sheetStarts[k];
            if (!recordAt(s, at, r) || r.type != kBof) continue;
            // Charts inside a sheet bring sub-streams of their own.
            for (int depth = 0; recordAt(s, at, r); at = r.at + 4 + r.data.size()) {
                if (r.type == kBof) ++depth;
                else if (r.type == kEof && --depth == 0) break;
                if (depth != 1) continue;
                if (r.type == kBoolErr && r.data.size() >= 8) {
                    x.flags.push_back({int(k), le16(r.data, 0), le16(r.data, 2), r.data[7] != 0, std::uint8_t(r.data[6])});
                } else if (r.type == kLabelSst && r.data.size() >= 10 && tooLong) {
                    x.sharedCells.push_back({int(k), le16(r.data, 0), le16(r.data, 2), le32(r.data, 6)});
                    sharedRecords.push_back(r.at);
                }
            }
        }
        if (tooLong) {
            // The reading library gets the workbook without the table and the cells that use it.
            x.hidden = bytes;
            auto retype = [&](std::size_t at) {
                x.hidden[stream->fileOffset(at)] = char(kIgnored & 0xFF);
                x.hidden[stream->fileOffset(at + 1)] = char(kIgnored >> 8);
            };
            retype(tableAt);
            for (std::size_t at : sharedRecords) retype(at);
            x.texts = std::move(texts);
        }
    } catch (const Broken&) {
        return {};
    } catch (const std::out_of_range&) {
        return {};
    }
    return x;
}

}  // namespace xls
