// Legacy .xls workbooks encrypted with the password every program knows. A workbook whose structure
// is protected without a password is saved encrypted with RC4 under the fixed password
// "VelvetSweatshop" (Excel does so, and the office suites after it): it opens everywhere without a
// question, and is decrypted here the same way. A workbook under a password of its own's is not.
#include "Biff.h"

#include <array>
#include <optional>
#include <cstring>

namespace xls {

namespace {

// MD5 (RFC 1321), which the RC4 encryption of the format derives its keys with.
class Md5 {
public:
    void add(std::string_view data) {
        for (char c : data) {
            m_block[m_used++] = std::uint8_t(c);
            ++m_length;
            if (m_used == 64) {
                round();
                m_used = 0;
            }
        }
    }
    std::array<std::uint8_t, 16> finish() {
        const std::uint64_t bits = m_length * 8;
        add(std::string_view("\x80", 1));
        while (m_used != 56) add(std::string_view("\0", 1));
        for (int i = 0; i < 8; ++i) {
            m_block[m_used++] = std::uint8_t(bits >> (8 * i));
        }
        round();
        std::array<std::uint8_t, 16> out{};
        for (int i = 0; i < 4; ++i)
            for (int k = 0; k < 4; ++k) out[std::size_t(4 * i + k)] = std::uint8_t(m_state[std::size_t(i)] >> (8 * k));
        return out;
    }

private:
    std::array<std::uint32_t, 4> m_state{0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
    std::array<std::uint8_t, 64> m_block{};
    std::size_t m_used = 0;
    std::uint64_t m_length = 0;

    static std::uint32_t rotl(std::uint32_t x, int c) { return (x << c) | (x >> (32 - c)); }
    void round() {
        static const std::uint32_t k[64] = {
            0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
            0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
            0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
            0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
            0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
            0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
            0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
            0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};
        static const int r[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                                   5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                                   4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                                   6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};
        std::uint32_t w[16];
        for (int i = 0; i < 16; ++i)
            w[i] = std::uint32_t(m_block[std::size_t(4 * i)]) | std::uint32_t(m_block[std::size_t(4 * i + 1)]) << 8 |
                   std::uint32_t(m_block[std::size_t(4 * i + 2)]) << 16 | std::uint32_t(m_block[std::size_t(4 * i + 3)]) << 24;
        std::uint32_t a = m_state[0], b = m_state[1], c = m_state[2], d = m_state[3];
        for (int i = 0; i < 64; ++i) {
            std::uint32_t f;
            int g;
            if (i < 16) { f = (b & c) | (~b & d); g = i; }
            else if (i < 32) { f = (d & b) | (~d & c); g = (5 * i + 1) % 16; }
            else if (i < 48) { f = b ^ c ^ d; g = (3 * i + 5) % 16; }
            else { f = c ^ (b | ~d); g = (7 * i) % 16; }
            const std::uint32_t t = d;
            d = c;
            c = b;
            b = b + rotl(a + f + k[i] + w[g], r[i]);
            a = t;
        }
        m_state[0] += a;
        m_state[1] += b;
        m_state[2] += c;
        m_state[3] += d;
    }
};

std::array<std::uint8_t, 16> md5(std::string_view data) {
    Md5 h;
    h.add(data);
    return h.finish();
}

std::string_view bytesOf(const std::uint8_t* p, std::size_t n) { return {reinterpret_cast<const char*>(p), n}; }

// SHA-1, for the keys of the CryptoAPI form of the format's RC4 encryption.
std::array<std::uint8_t, 20> sha1(std::string_view data) {
    std::uint32_t h[5] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};
    std::string m(data);
    const std::uint64_t bits = std::uint64_t(data.size()) * 8;
    m += char(0x80);
    while (m.size() % 64 != 56) m += '\0';
    for (int i = 7; i >= 0; --i) m += char(std::uint8_t(bits >> (8 * i)));
    auto rotl = [](std::uint32_t x, int n) { return (x << n) | (x >> (32 - n)); };
    for (std::size_t chunk = 0; chunk < m.size(); chunk += 64) {
        std::uint32_t w[80];
        for (int i = 0; i < 16; ++i)
            w[i] = std::uint32_t(std::uint8_t(m[chunk + 4 * i])) << 24 | std::uint32_t(std::uint8_t(m[chunk + 4 * i + 1])) << 16 |
                   std::uint32_t(std::uint8_t(m[chunk + 4 * i + 2])) << 8 | std::uint32_t(std::uint8_t(m[chunk + 4 * i + 3]));
        for (int i = 16; i < 80; ++i) w[i] = rotl(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
        std::uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4];
        for (int i = 0; i < 80; ++i) {
            std::uint32_t f, k;
            if (i < 20) { f = (b & c) | (~b & d); k = 0x5A827999; }
            else if (i < 40) { f = b ^ c ^ d; k = 0x6ED9EBA1; }
            else if (i < 60) { f = (b & c) | (b & d) | (c & d); k = 0x8F1BBCDC; }
            else { f = b ^ c ^ d; k = 0xCA62C1D6; }
            const std::uint32_t t = rotl(a, 5) + f + e + k + w[i];
            e = d;
            d = c;
            c = rotl(b, 30);
            b = a;
            a = t;
        }
        h[0] += a; h[1] += b; h[2] += c; h[3] += d; h[4] += e;
    }
    std::array<std::uint8_t, 20> out{};
    for (int i = 0; i < 20; ++i) out[std::size_t(i)] = std::uint8_t(h[i / 4] >> (24 - 8 * (i % 4)));
    return out;
}

class Rc4 {
public:
    explicit Rc4(const std::array<std::uint8_t, 16>& key) {
        for (int i = 0; i < 256; ++i) m_s[std::size_t(i)] = std::uint8_t(i);
        std::uint8_t j = 0;
        for (int i = 0; i < 256; ++i) {
            j = std::uint8_t(j + m_s[std::size_t(i)] + key[std::size_t(i) % key.size()]);
            std::swap(m_s[std::size_t(i)], m_s[j]);
        }
    }
    std::uint8_t next() {
        m_i = std::uint8_t(m_i + 1);
        m_j = std::uint8_t(m_j + m_s[m_i]);
        std::swap(m_s[m_i], m_s[m_j]);
        return m_s[std::uint8_t(m_s[m_i] + m_s[m_j])];
    }

private:
    std::array<std::uint8_t, 256> m_s{};
    std::uint8_t m_i = 0, m_j = 0;
};

// The keys of the format's RC4 encryption: one for each block of 1 024 bytes of the stream.
class StreamKeys {
public:
    // The CryptoAPI form: a SHA-1 of the salt and the password, then one of it and the block's
    // number for each block; a key of 40 bits is its first five bytes, the rest zero.
    static StreamKeys cryptoApi(std::string_view password, std::string_view salt, std::uint32_t keyBits) {
        StreamKeys k;
        std::string input(salt);
        for (char c : password) {
            input += c;
            input += '\0';
        }
        k.m_sha = sha1(input);
        k.m_keyBytes = keyBits == 0 ? 5 : std::size_t(keyBits / 8);
        k.m_cryptoApi = true;
        return k;
    }
    bool usable() const { return !m_cryptoApi || (m_keyBytes >= 5 && m_keyBytes <= 16); }

    StreamKeys(std::string_view password, std::string_view salt) {
        std::string utf16;
        for (char c : password) {
            utf16 += c;
            utf16 += '\0';
        }
        const auto h0 = md5(utf16);
        std::string buffer;
        for (int i = 0; i < 16; ++i) {
            buffer.append(bytesOf(h0.data(), 5));
            buffer.append(salt);
        }
        const auto h1 = md5(buffer);
        std::memcpy(m_base.data(), h1.data(), 5);
    }
    Rc4 block(std::uint32_t n) const {
        if (m_cryptoApi) {
            std::string input(bytesOf(m_sha.data(), m_sha.size()));
            for (int i = 0; i < 4; ++i) input += char(std::uint8_t(n >> (8 * i)));
            const auto h = sha1(input);
            std::array<std::uint8_t, 16> key{};
            std::memcpy(key.data(), h.data(), m_keyBytes);
            return Rc4(key);
        }
        std::array<std::uint8_t, 9> input{};
        std::memcpy(input.data(), m_base.data(), 5);
        for (int i = 0; i < 4; ++i) input[std::size_t(5 + i)] = std::uint8_t(n >> (8 * i));
        return Rc4(md5(bytesOf(input.data(), input.size())));
    }

private:
    StreamKeys() = default;
    std::array<std::uint8_t, 5> m_base{};
    std::array<std::uint8_t, 20> m_sha{};
    std::size_t m_keyBytes = 5;
    bool m_cryptoApi = false;
};

constexpr std::size_t kBlock = 1024;

// The keystream at increasing offsets of the stream.
class KeyStream {
public:
    explicit KeyStream(const StreamKeys& keys) : m_keys(keys), m_rc4(keys.block(0)) {}
    std::uint8_t at(std::size_t offset) {
        const std::size_t block = offset / kBlock;
        if (block != m_block || offset < m_pos) {
            m_rc4 = m_keys.block(std::uint32_t(block));
            m_block = block;
            m_pos = block * kBlock;
        }
        while (m_pos < offset) {
            m_rc4.next();
            ++m_pos;
        }
        ++m_pos;
        return m_rc4.next();
    }

private:
    const StreamKeys& m_keys;
    Rc4 m_rc4;
    std::size_t m_block = 0, m_pos = 0;
};

// Records the format never encrypts: BOF, FILEPASS, USREXCL, FILELOCK, INTERFACEHDR, RRDINFO, RRDHEAD.
bool neverEncrypted(std::uint16_t type) {
    return type == 0x0809 || type == 0x002F || type == 0x0194 || type == 0x0195 || type == 0x00E1 ||
           type == 0x0196 || type == 0x0138;
}

}  // namespace

bool biffDecrypt(std::string& stream) {
    BiffRecord r;
    std::size_t at = 0;
    // FILEPASS follows the workbook's BOF, before any record that could be encrypted; a workbook
    // saved with a password to modify has its WRITEPROT between the two.
    for (int k = 0; k < 3 && biffRecordAt(stream, at, r); ++k, at = r.at + 4 + r.data.size())
        if (r.type == 0x002F || (k > 0 && r.type != 0x0086)) break;
    if (r.type != 0x002F) return false;
    const std::string_view fp = r.data;
    // RC4, of version 1.1 ("standard") or in its CryptoAPI form, with its salt and the verifier of
    // the password: only the password every program knows opens it here.
    if (fp.size() < 6 || le16(fp, 0) != 1) throw BiffPasswordError();
    const std::uint16_t major = le16(fp, 2), minor = le16(fp, 4);
    std::optional<StreamKeys> found;
    std::string verifier, hash;
    bool verified = false;
    if (fp.size() == 54 && major == 1 && minor == 1) {
        found.emplace("VelvetSweatshop", fp.substr(6, 16));
        Rc4 first = found->block(0);
        verifier = fp.substr(22, 16);
        hash = fp.substr(38, 16);
        for (char& c : verifier) c = char(std::uint8_t(c) ^ first.next());
        for (char& c : hash) c = char(std::uint8_t(c) ^ first.next());
        verified = bytesOf(md5(verifier).data(), 16) == hash;
    } else if (fp.size() >= 14 && (major == 2 || major == 3 || major == 4) && minor == 2) {
        const std::size_t headerSize = le32(fp, 10), v = 14 + headerSize;
        if (headerSize >= 32 && v + 60 <= fp.size() && le32(fp, 14 + 8) == 0x6801 && le32(fp, v) == 16 &&
            le32(fp, v + 36) == 20) {
            found.emplace(StreamKeys::cryptoApi("VelvetSweatshop", fp.substr(v + 4, 16), le32(fp, 14 + 16)));
            if (found->usable()) {
                Rc4 first = found->block(0);
                verifier = fp.substr(v + 20, 16);
                hash = fp.substr(v + 40, 20);
                for (char& c : verifier) c = char(std::uint8_t(c) ^ first.next());
                for (char& c : hash) c = char(std::uint8_t(c) ^ first.next());
                verified = bytesOf(sha1(verifier).data(), 20) == hash;
            }
        }
    }
    if (!verified) throw BiffPasswordError();
    const StreamKeys& keys = *found;

    // Every record after it: its header plain, its data encrypted at the data's place in the stream.
    KeyStream key(keys);
    for (at = r.at + 4 + r.data.size(); biffRecordAt(stream, at, r); at = r.at + 4 + r.data.size()) {
        if (neverEncrypted(r.type)) continue;
        std::size_t from = r.at + 4;
        if (r.type == 0x0085) from += 4;  // a sheet's place in the stream stays plain
        for (std::size_t i = from; i < r.at + 4 + r.data.size(); ++i)
            stream[i] = char(std::uint8_t(stream[i]) ^ key.at(i));
    }
    return true;
}

}  // namespace xls
