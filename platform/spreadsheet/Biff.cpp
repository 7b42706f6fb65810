/*
 * Gets the workbook stream out of an .xls container and decodes the values in its records.
 * CompoundFile follows the container's sector chains and copies the named stream into one string,
 * which biffRecordAt() then splits into records. BiffCursor reads numbers and texts across the
 * parts of a record as if they were one, and texts leave as UTF-8, through BiffCodePage when they
 * are stored in one-byte characters. Broken chains and reads past the end throw BiffError, while
 * biffRecordAt() just returns false when no whole record is left.
 */
#include "Biff.h"

#include "Notation.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace xls {

namespace {

[[noreturn]] void damaged() { throw BiffError("seu conteúdo está danificado"); }

// The compound file (the container of .xls workbooks): sectors chained by an allocation table, a
// directory of named streams, and small streams kept in 64-byte pieces of the root's area.
class CompoundFile {
public:
    // Keeps only a view of the file, so the bytes must outlive this object. The allocation table
    // has to be complete before the last step, since the directory is itself a chain of sectors.
    explicit CompoundFile(std::string_view file) : m_file(file) {
        // The 512 bytes cover the whole fixed header, so the header reads below stay in range.
        if (file.size() < 512 || std::memcmp(file.data(), "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) != 0) damaged();
        // The sector size is stored as a power of two: 9 gives 512 bytes, 12 gives 4096.
        const unsigned shift = le16(file, 30);
        if (shift != 9 && shift != 12) damaged();
        m_sectorSize = std::size_t(1) << shift;
        if (file.size() < m_sectorSize) damaged();
        // The header takes up the first sector's space and is not counted. A partial sector at the
        // end is counted, but offset() refuses it.
        m_sectors = (file.size() - m_sectorSize + m_sectorSize - 1) / m_sectorSize;
        m_version3 = le16(file, 26) == 3;

        // The allocation table: its sectors are listed in the header, then in a chain of its own.
        std::vector<std::uint32_t> fatSectors;
        for (std::size_t i = 0; i < 109; ++i) {
            const std::uint32_t s = le32(file, 76 + 4 * i);
            // Values from 0xFFFFFFFA up are markers, not sector numbers, and end the list.
            if (s >= 0xFFFFFFFA) break;
            fatSectors.push_back(s);
        }
        std::uint32_t difat = le32(file, 68);
        // The guard stops a chain that loops back on itself after as many steps as the file has
        // sectors.
        for (std::size_t guard = 0; difat < 0xFFFFFFFA && guard < m_sectors; ++guard) {
            const std::size_t at = offset(difat);
            // The last entry of each such sector links to the next one: with 512 bytes, 127
            // entries are used and the link is at byte 508.
            for (std::size_t i = 0; i + 1 < m_sectorSize / 4; ++i) {
                const std::uint32_t s = le32(file, at + 4 * i);
                if (s < 0xFFFFFFFA) fatSectors.push_back(s);
            }
            difat = le32(file, at + m_sectorSize - 4);
        }
        // More table sectors than the file has sectors means that some repeat. Checked before they
        // are read, which also bounds the size of m_fat.
        if (fatSectors.size() > m_sectors) damaged();
        for (std::uint32_t s : fatSectors) {
            const std::size_t at = offset(s);
            for (std::size_t i = 0; i < m_sectorSize / 4; ++i) m_fat.push_back(le32(file, at + 4 * i));
        }
        m_directory = readSectors(chain(m_fat, le32(file, 48)));
    }

    // The stream of that name (compared without regard to ASCII case); false when there is none.
    bool stream(std::string_view name, std::string& out) const {
        // The name must be passed in lower case, as only the directory's side is lowered. The scan
        // also picks up the root entry, whose sectors hold the small streams.
        std::uint32_t start = 0, rootStart = 0;
        std::uint64_t size = 0, rootSize = 0;
        bool found = false;
        for (std::size_t e = 0; e + 128 <= m_directory.size(); e += 128) {
            const std::string_view entry(m_directory.data() + e, 128);
            const std::uint8_t type = std::uint8_t(entry[66]);
            // Version 3 files use only the lower 32 bits of the size, so the upper half is ignored
            // there.
            const std::uint64_t entrySize = le32(entry, 120) | (m_version3 ? 0 : std::uint64_t(le32(entry, 124)) << 32);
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
                // A character outside ASCII becomes a question mark, which keeps it from matching
                // any of the names asked for.
                entryName += c < 128 ? char(std::tolower(int(c))) : '?';
            }
            if (entryName == name) {
                start = le32(entry, 116);
                size = entrySize;
                found = true;
            }
        }
        if (!found) return false;
        // Rejects an impossible size before any memory is set aside for it.
        if (size > m_file.size()) damaged();

        std::vector<std::size_t> pieces;
        std::size_t pieceSize = m_sectorSize;
        if (size < le32(m_file, 56)) {
            // A small stream lies in pieces of the root's area, chained by the small table.
            const std::vector<std::uint32_t> area = chain(m_fat, rootStart);
            std::vector<std::uint32_t> miniFat;
            {
                const std::string table = readSectors(chain(m_fat, le32(m_file, 60)));
                for (std::size_t i = 0; i + 4 <= table.size(); i += 4) miniFat.push_back(le32(table, i));
            }
            pieceSize = std::size_t(1) << std::min<unsigned>(le16(m_file, 32), 16);
            // The piece size is a power of two no larger than a sector, so a piece never runs
            // across two sectors.
            if (pieceSize > m_sectorSize || rootSize > area.size() * m_sectorSize) damaged();
            // The limit follows from the stream's size: 100 bytes in pieces of 64 allow two. A
            // longer chain is treated as damage.
            for (std::uint32_t m : chain(miniFat, start, std::size_t(size / pieceSize + 1))) {
                // The area is scattered over the file, so a piece is found through its sector:
                // piece 9 of 64 bytes starts at byte 576 of the area, which is byte 64 of its
                // second 512-byte sector.
                const std::size_t inArea = std::size_t(m) * pieceSize;
                if (inArea / m_sectorSize >= area.size()) damaged();
                pieces.push_back(offset(area[inArea / m_sectorSize]) + inArea % m_sectorSize);
            }
        } else {
            for (std::uint32_t s : chain(m_fat, start)) pieces.push_back(offset(s));
        }
        // The chain must cover the stated size, so the resize below only ever cuts off padding.
        if (std::uint64_t(pieces.size()) * pieceSize < size) damaged();
        out.clear();
        out.reserve(pieces.size() * pieceSize);
        for (std::size_t at : pieces) out.append(m_file.substr(at, pieceSize));
        out.resize(std::size_t(size));
        return true;
    }

private:
    std::string_view m_file;
    std::size_t m_sectorSize = 512, m_sectors = 0;
    bool m_version3 = true;
    // Entry i holds the number of the sector that follows sector i.
    std::vector<std::uint32_t> m_fat;
    std::string m_directory;

    // Gives a sector's place in the file, one sector further on because the header comes first.
    // The whole sector is known to lie inside the file on return, so callers can read it without
    // checks of their own.
    std::size_t offset(std::uint32_t sector) const {
        if (sector >= m_sectors) damaged();
        const std::size_t at = (std::size_t(sector) + 1) * m_sectorSize;
        if (at + m_sectorSize > m_file.size()) damaged();
        return at;
    }
    // Follows links up to the end marker 0xFFFFFFFE; a start that is already the marker gives an
    // empty chain. Without a limit the table's size is used, since a chain longer than that must
    // visit some entry twice.
    std::vector<std::uint32_t> chain(const std::vector<std::uint32_t>& table, std::uint32_t start,
                                     std::size_t limit = 0) const {
        std::vector<std::uint32_t> out;
        if (!limit) limit = table.size();
        for (std::uint32_t s = start; s != 0xFFFFFFFE; s = table[s]) {
            if (s >= table.size() || out.size() >= limit) damaged();  // a loop or a broken link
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

// Packs a code point into one to four bytes: U+20AC becomes E2 82 AC.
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

std::string utf8(const std::u16string& units) {
    std::string out;
    out.reserve(units.size());
    // A text is kept to a character past what a cell holds (see keptText), never cut between the
    // halves of a character.
    const std::size_t kept = std::min(units.size(), kMaxTextChars + 2);
    for (std::size_t i = 0; i < kept; ++i) {
        std::uint32_t cp = units[i];
        // Joins the two halves of a surrogate pair: D83D and DE00 give U+1F600. A half without its
        // partner becomes the replacement character.
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
            // The pair's second half lies beyond the cut, so the first is dropped as well.
            if (i + 1 == kept) break;
            cp = 0x10000 + ((cp - 0xD800) << 10) + (units[++i] - 0xDC00);
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD;
        }
        appendUtf8(out, cp);
    }
    return out;
}

}  // namespace

std::string biffWorkbookStream(std::string_view file) {
    CompoundFile cf(file);
    std::string out;
    if (cf.stream("workbook", out) || cf.stream("book", out)) return out;
    // An encrypted package gets an exception type of its own, so that callers can tell it from a
    // file that holds no workbook.
    if (cf.stream("encryptioninfo", out) && cf.stream("encryptedpackage", out)) throw EncryptedPackageError();
    throw BiffError("o arquivo não guarda uma pasta de trabalho");
}

// A record is a two-byte type, a two-byte length and that many bytes of data; one at 10 with
// length 6 is followed by the next at 20. When the stream ends before the record does, r is left
// untouched.
bool biffRecordAt(std::string_view stream, std::size_t at, BiffRecord& r) {
    if (at + 4 > stream.size()) return false;
    const std::size_t len = le16(stream, at + 2);
    if (at + 4 + len > stream.size()) return false;
    r = {le16(stream, at), at, stream.substr(at + 4, len)};
    return true;
}

BiffCodePage::BiffCodePage(int codePage) {
    // 367 is plain ASCII, 10000 and 32768 the Macintosh set, 1252 the Western Windows set (also
    // what a missing or two-byte code page means for one-byte texts).
    const std::string name = codePage == 367 ? "ASCII"
                             : codePage == 10000 || codePage == 32768 ? "MACINTOSH"
                             : "CP" + std::to_string(codePage == 1200 ? 1252 : codePage);
    iconv_t cd = iconv_open("UTF-8", name.c_str());
    // A code page that iconv does not know is read as 1252. If that fails too, m_converter is not
    // set and utf8() does without iconv.
    if (cd == iconv_t(-1)) cd = iconv_open("UTF-8", "CP1252");
    if (cd != iconv_t(-1)) m_converter = cd;
}

BiffCodePage::~BiffCodePage() {
    if (m_converter) iconv_close(iconv_t(m_converter));
}

std::string BiffCodePage::utf8(std::string_view bytes) const {
    std::string out;
    if (!m_converter) {
        // Without a converter each byte's value is taken as the code point, so E9 becomes é.
        for (unsigned char c : bytes) appendUtf8(out, c);
        return out;
    }
    iconv_t cd = iconv_t(m_converter);
    // Puts the shared converter back in its starting state, so that nothing left over from an
    // earlier text affects this one.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    // No UTF-8 character takes more than four bytes, so four for each input byte plus a few spare
    // is enough room.
    out.resize(bytes.size() * 4 + 4);
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size(), outLeft = out.size();
    char* o = out.data();
    while (inLeft > 0) {
        if (iconv(cd, &in, &inLeft, &o, &outLeft) != std::size_t(-1)) break;
        // Only a bad or incomplete sequence is skipped over; any other error ends the loop,
        // keeping what has been converted.
        if ((errno != EILSEQ && errno != EINVAL) || outLeft < 3) break;
        // A byte the code page does not define: the replacement character.
        ++in;
        --inLeft;
        std::memcpy(o, "\xEF\xBF\xBD", 3);
        o += 3;
        outLeft -= 3;
    }
    out.resize(out.size() - outLeft);
    return out;
}

// Empty parts do not count as data, so a cursor with nothing but those ahead is at the end. m_pos
// applies to the current part only.
bool BiffCursor::atEnd() const {
    for (std::size_t p = m_part; p < m_parts.size(); ++p)
        if ((p == m_part ? m_pos : 0) < m_parts[p].size()) return false;
    return true;
}

// Moves on over finished and empty parts, so a number may begin in one part and end in the next.
// Reading past the last part throws.
std::uint8_t BiffCursor::u8() {
    while (m_part < m_parts.size() && m_pos >= m_parts[m_part].size()) {
        ++m_part;
        m_pos = 0;
    }
    if (m_part >= m_parts.size()) damaged();
    return std::uint8_t(m_parts[m_part][m_pos++]);
}

std::uint16_t BiffCursor::u16() {
    // Read in a statement of its own so that the low byte surely comes first: 34 12 gives 0x1234.
    const std::uint8_t lo = u8();
    return std::uint16_t(lo | u8() << 8);
}

std::uint32_t BiffCursor::u32() {
    const std::uint16_t lo = u16();
    return lo | std::uint32_t(u16()) << 16;
}

void BiffCursor::skip(std::size_t n) {
    while (n > 0) {
        if (m_part >= m_parts.size()) damaged();
        if (m_pos >= m_parts[m_part].size()) {
            ++m_part;
            m_pos = 0;
            continue;
        }
        const std::size_t k = std::min(n, m_parts[m_part].size() - m_pos);
        m_pos += k;
        n -= k;
    }
}

// The count is in UTF-16 units, not bytes. The option byte tells whether they are stored in one or
// two bytes, and whether formatting runs and phonetic data follow the characters; their sizes come
// before the text.
std::string BiffCursor::unicode(std::size_t chars) {
    const std::uint8_t flags = u8();
    const std::size_t runs = flags & 0x08 ? u16() : 0;
    const std::size_t phonetic = flags & 0x04 ? u32() : 0;
    bool wide = flags & 0x01;
    std::u16string units;
    units.reserve(std::min<std::size_t>(chars, kMaxTextChars));
    while (chars > 0) {
        if (m_part >= m_parts.size()) damaged();
        // Tested here and not left to u8(), which would cross into the next part unnoticed and
        // take its option byte for a character. The width may change at this point, in the middle
        // of a text.
        if (m_pos >= m_parts[m_part].size()) {
            // The characters go on in the next record, behind an option byte of their own.
            if (++m_part >= m_parts.size() || m_parts[m_part].empty()) damaged();
            wide = m_parts[m_part][0] & 0x01;
            m_pos = 1;
            continue;
        }
        const std::string_view p = m_parts[m_part];
        const std::size_t room = (p.size() - m_pos) / (wide ? 2 : 1);
        // A two-byte character may not be split between parts: a single byte left over counts as
        // damage.
        if (room == 0) damaged();
        const std::size_t take = std::min(room, chars);
        for (std::size_t i = 0; i < take; ++i) {
            units += wide ? char16_t(le16(p, m_pos)) : char16_t(std::uint8_t(p[m_pos]));
            m_pos += wide ? 2 : 1;
        }
        chars -= take;
    }
    // Steps over the data behind the text, four bytes for each run, so that the cursor stands at
    // the next field. Two runs and 10 phonetic bytes make 18.
    skip(runs * 4 + phonetic);
    return utf8(units);
}

std::string BiffCursor::bytes(std::size_t n, const BiffCodePage& page) {
    std::string raw;
    raw.reserve(std::min<std::size_t>(n, kMaxTextChars));
    for (std::size_t i = 0; i < n; ++i) {
        const char c = char(u8());
        // Bytes past the limit are still read, only not kept, so the cursor ends up behind the
        // text however long it is.
        if (raw.size() < kMaxTextChars) raw += c;
    }
    return page.utf8(raw);
}

// A code outside the list is shown as #VALUE!, so the result is never null.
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

}  // namespace xls
