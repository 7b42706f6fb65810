/*
 * Turns a password into the text kept in the model file and later checks a typed one against it.
 * Storing draws a fresh salt and joins marker, count, salt and hash with '$'; checking reads the
 * count and salt back out and rebuilds the same text for comparison. Both paths go through comSal,
 * so a change of format there must be matched in the parsing.
 */
#include "SenhaModelo.h"

#include "TextoUtf8.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <stdexcept>

namespace {

constexpr wchar_t kMarcador[] = L"$vtq-pbkdf2-sha256$";
// Applies to new hashes; checking takes the count from the stored text, so changing it here leaves
// existing files readable.
constexpr int kIteracoes = 20000;
constexpr size_t kBytesSal = 16;
constexpr size_t kBytesHash = 32;  // one SHA-256 block

// PBKDF2-HMAC-SHA-256 of one output block.
std::string pbkdf2(const std::string& senha, const std::string& sal, int iteracoes)
{
    std::string out(kBytesHash, '\0');
    if (PKCS5_PBKDF2_HMAC(senha.data(), static_cast<int>(senha.size()),
                          reinterpret_cast<const unsigned char*>(sal.data()), static_cast<int>(sal.size()),
                          iteracoes, EVP_sha256(), static_cast<int>(out.size()),
                          reinterpret_cast<unsigned char*>(out.data())) != 1)
        throw std::runtime_error("PBKDF2 falhou");
    return out;
}

// High nibble first and in lower case, so byte 0xA7 gives "a7". deHex refuses upper case, so the
// two must stay in step.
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

// An odd length or a character outside 0-9 and a-f fails; empty text succeeds with an empty
// result. After a failure `out` may hold the bytes read so far.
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
    std::string out(kBytesHash, '\0');
    unsigned int n = 0;
    if (EVP_Digest(data.data(), data.size(), reinterpret_cast<unsigned char*>(out.data()), &n, EVP_sha256(),
                   nullptr) != 1 ||
        n != kBytesHash)
        throw std::runtime_error("SHA-256 falhou");
    return out;
}

bool SenhaEhHash(const std::wstring& armazenada)
{
    return armazenada.rfind(kMarcador, 0) == 0;
}

std::wstring SenhaParaArquivo(const std::wstring& senha)
{
    // Without this test, saving a second time would hash the hash and lock the user out.
    if (senha.empty() || SenhaEhHash(senha))
        return senha;
    std::string sal(kBytesSal, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(sal.data()), static_cast<int>(sal.size())) != 1)
        throw std::runtime_error("sem bytes aleatórios para o sal da senha");
    return comSal(senha, sal, kIteracoes);
}

bool ConferirSenha(const std::wstring& armazenada, const std::wstring& digitada)
{
    if (!SenhaEhHash(armazenada))
        return armazenada == digitada;
    // marker, iterations, salt, hash
    const std::wstring resto = armazenada.substr(std::wstring(kMarcador).size());
    // For "20000$ab12$..." p1 is 5 and p2 is 10, so the salt is the 4 characters from position 6.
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
    // The count sets how long the check takes, so a damaged one is bounded before any hashing
    // starts.
    if (iteracoes < 1 || iteracoes > 10'000'000 || !deHex(resto.substr(p1 + 1, p2 - p1 - 1), sal))
        return false;
    std::wstring esperado;
    try {
        esperado = comSal(digitada, sal, iteracoes);
    } catch (const std::runtime_error&) {
        return false;
    }
    // Compare without an early exit.
    if (esperado.size() != armazenada.size())
        return false;
    // A differing character leaves bits set in diff, so the loop runs its full length wherever the
    // mismatch lies.
    wchar_t diff = 0;
    for (size_t i = 0; i < esperado.size(); ++i)
        diff |= esperado[i] ^ armazenada[i];
    return diff == 0;
}
