#include "ArquivoBytes.h"

#include "TextoUtf8.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

std::wstring ErroSistema(const char* operacao, int err)
{
    return DeUtf8(std::string(operacao) + " failed with error " + std::to_string(err) + ": " + std::strerror(err));
}

bool LerArquivoBytes(const std::filesystem::path& path, std::vector<unsigned char>& bytes, std::wstring& erro)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        erro = ErroSistema("open", errno ? errno : ENOENT);
        return false;
    }
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) {
        erro = ErroSistema("read", errno ? errno : EIO);
        return false;
    }
    return true;
}
