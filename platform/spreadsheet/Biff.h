// The pieces of a legacy .xls workbook (BIFF5 and BIFF8): the compound file that holds its
// records, the records themselves and the texts they store.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace xls {

// A workbook whose bytes contradict themselves; the message says what is wrong.
class BiffError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A workbook encrypted under a password other than the default one, or in a way not read here.
class BiffPasswordError : public BiffError {
public:
    BiffPasswordError() : BiffError("ela está protegida por senha") {}
};

// A compound file that holds no workbook but an Office Open XML package (.xlsx) encrypted under a
// password, as the suites save one with a password.
class EncryptedPackageError : public BiffPasswordError {};

// The workbook stream of a compound file: "Workbook" (BIFF8), else "Book" (BIFF5). Every chain and
// size is checked against the file. Throws BiffError, EncryptedPackageError for an encrypted package.
std::string biffWorkbookStream(std::string_view file);

struct BiffRecord {
    std::uint16_t type = 0;
    std::size_t at = 0;  // of its header in the stream
    std::string_view data;
};

// The record at `at`; false at the end of the stream or at a record cut short.
bool biffRecordAt(std::string_view stream, std::size_t at, BiffRecord& r);

inline std::uint16_t le16(std::string_view b, std::size_t at) {
    return std::uint16_t(std::uint8_t(b[at]) | std::uint8_t(b[at + 1]) << 8);
}
inline std::uint32_t le32(std::string_view b, std::size_t at) {
    return le16(b, at) | std::uint32_t(le16(b, at + 2)) << 16;
}

// The characters of one-byte texts (BIFF5) in the workbook's code page, as UTF-8.
class BiffCodePage {
public:
    explicit BiffCodePage(int codePage = 1252);
    ~BiffCodePage();
    BiffCodePage(const BiffCodePage&) = delete;
    BiffCodePage& operator=(const BiffCodePage&) = delete;
    std::string utf8(std::string_view bytes) const;

private:
    void* m_converter = nullptr;  // iconv's; null: Latin-1
};

// Reads values and texts across a record and the CONTINUE records after it: a text that does not
// fit in one record goes on in the next, which starts with its own option byte (BIFF8).
class BiffCursor {
public:
    explicit BiffCursor(std::vector<std::string_view> parts) : m_parts(std::move(parts)) {}
    bool atEnd() const;
    std::uint8_t u8();
    std::uint16_t u16();
    std::uint32_t u32();
    void skip(std::size_t n);
    // A BIFF8 text of `chars` characters: its option byte, its formatting runs and phonetic data
    // (passed over), the characters in one or two bytes each.
    std::string unicode(std::size_t chars);
    // A BIFF5 text of `n` bytes.
    std::string bytes(std::size_t n, const BiffCodePage& page);

private:
    std::vector<std::string_view> m_parts;
    std::size_t m_part = 0, m_pos = 0;
};

// Decrypts in place a workbook stream that its FILEPASS record says is encrypted with the password
// every program knows, which protecting a workbook's structure without a password gives; false when
// it is not encrypted. Throws BiffError when another password protects it.
bool biffDecrypt(std::string& stream);

// The text of a cell error code ("#DIV/0!" for 0x07).
const char* xlsErrorText(std::uint8_t code);

}  // namespace xls
