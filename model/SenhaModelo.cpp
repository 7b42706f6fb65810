#include "SenhaModelo.h"

#include "TextoUtf8.h"

#include <array>
#include <cstdint>
#include <random>
#include <sstream>

namespace {

constexpr wchar_t kMarcador[] = L"$vtq-pbkdf2-sha256$";
constexpr int kIteracoes = 20000;
constexpr size_t kBytesSal = 16;

constexpr std::array<uint32_t, 64> K = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

uint32_t rotr(uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

std::string hmac(const std::string& key0, const std::string& msg)
{
    std::string key = key0.size() > 64 ? Sha256(key0) : key0;
    key.resize(64, '\0');
    std::string ipad(64, '\0'), opad(64, '\0');
    for (int i = 0; i < 64; ++i) {
        ipad[i] = static_cast<char>(key[i] ^ 0x36);
        opad[i] = static_cast<char>(key[i] ^ 0x5c);
    }
    return Sha256(opad + Sha256(ipad + msg));
}

// PBKDF2-HMAC-SHA-256 with one output block.
std::string pbkdf2(const std::string& senha, const std::string& sal, int iteracoes)
{
    std::string u = hmac(senha, sal + std::string("\0\0\0\1", 4));
    std::string t = u;
    for (int i = 1; i < iteracoes; ++i) {
        u = hmac(senha, u);
        for (size_t k = 0; k < t.size(); ++k)
            t[k] = static_cast<char>(t[k] ^ u[k]);
    }
    return t;
}

std::wstring hex(const std::string& b)
{
    static const wchar_t d[] = L"0123456789abcdef";
    std::wstring s;
    for (unsigned char c : b) {
        s += d[c >> 4];
        s += d[c & 15];
    }
    return s;
}

bool deHex(const std::wstring& s, std::string& out)
{
    if (s.size() % 2)
        return false;
    out.clear();
    auto v = [](wchar_t c) -> int {
        if (c >= L'0' && c <= L'9') return c - L'0';
        if (c >= L'a' && c <= L'f') return c - L'a' + 10;
        return -1;
    };
    for (size_t i = 0; i < s.size(); i += 2) {
        const int a = v(s[i]), b = v(s[i + 1]);
        if (a < 0 || b < 0)
            return false;
        out += static_cast<char>(a * 16 + b);
    }
    return true;
}

std::wstring comSal(const std::wstring& senha, const std::string& sal, int iteracoes)
{
    return std::wstring(kMarcador) + std::to_wstring(iteracoes) + L"$" + hex(sal) + L"$" +
           hex(pbkdf2(ParaUtf8(senha), sal, iteracoes));
}

}  // namespace

std::string Sha256(const std::string& data)
{
    uint32_t h[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    std::string m = data;
    const uint64_t bits = static_cast<uint64_t>(data.size()) * 8;
    m += static_cast<char>(0x80);
    while (m.size() % 64 != 56)
        m += '\0';
    for (int i = 7; i >= 0; --i)
        m += static_cast<char>((bits >> (8 * i)) & 0xff);
    for (size_t off = 0; off < m.size(); off += 64) {
        uint32_t w[64];
        for (int i = 0; i < 16; ++i)
            w[i] = (uint32_t(uint8_t(m[off + 4 * i])) << 24) | (uint32_t(uint8_t(m[off + 4 * i + 1])) << 16) |
                   (uint32_t(uint8_t(m[off + 4 * i + 2])) << 8) | uint32_t(uint8_t(m[off + 4 * i + 3]));
        for (int i = 16; i < 64; ++i) {
            const uint32_t s0 = rotr(w[i - 15], 7) ^ rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
            const uint32_t s1 = rotr(w[i - 2], 17) ^ rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
            w[i] = w[i - 16] + s0 + w[i - 7] + s1;
        }
        uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4], f = h[5], g = h[6], hh = h[7];
        for (int i = 0; i < 64; ++i) {
            const uint32_t t1 = hh + (rotr(e, 6) ^ rotr(e, 11) ^ rotr(e, 25)) + ((e & f) ^ (~e & g)) + K[i] + w[i];
            const uint32_t t2 = (rotr(a, 2) ^ rotr(a, 13) ^ rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
            hh = g;
            g = f;
            f = e;
            e = d + t1;
            d = c;
            c = b;
            b = a;
            a = t1 + t2;
        }
        h[0] += a; h[1] += b; h[2] += c; h[3] += d; h[4] += e; h[5] += f; h[6] += g; h[7] += hh;
    }
    std::string out;
    for (uint32_t x : h)
        for (int i = 3; i >= 0; --i)
            out += static_cast<char>((x >> (8 * i)) & 0xff);
    return out;
}

bool SenhaEhHash(const std::wstring& armazenada)
{
    return armazenada.rfind(kMarcador, 0) == 0;
}

std::wstring SenhaParaArquivo(const std::wstring& senha)
{
    if (senha.empty() || SenhaEhHash(senha))
        return senha;
    std::random_device rd;
    std::string sal;
    for (size_t i = 0; i < kBytesSal; ++i)
        sal += static_cast<char>(rd() & 0xff);
    return comSal(senha, sal, kIteracoes);
}

bool ConferirSenha(const std::wstring& armazenada, const std::wstring& digitada)
{
    if (!SenhaEhHash(armazenada))
        return armazenada == digitada;
    // marker, iterations, salt, hash
    const std::wstring resto = armazenada.substr(std::wstring(kMarcador).size());
    const size_t p1 = resto.find(L'$');
    const size_t p2 = p1 == std::wstring::npos ? p1 : resto.find(L'$', p1 + 1);
    if (p2 == std::wstring::npos)
        return false;
    int iteracoes = 0;
    try {
        iteracoes = std::stoi(resto.substr(0, p1));
    } catch (...) {
        return false;
    }
    std::string sal;
    if (iteracoes < 1 || iteracoes > 10'000'000 || !deHex(resto.substr(p1 + 1, p2 - p1 - 1), sal))
        return false;
    const std::wstring esperado = comSal(digitada, sal, iteracoes);
    // Compare without an early exit.
    if (esperado.size() != armazenada.size())
        return false;
    wchar_t diff = 0;
    for (size_t i = 0; i < esperado.size(); ++i)
        diff |= esperado[i] ^ armazenada[i];
    return diff == 0;
}
