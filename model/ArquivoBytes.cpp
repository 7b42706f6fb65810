#include "ArquivoBytes.h"

#include "TextoUtf8.h"

#include "platform/files/Links.h"
#include "platform/files/Reason.h"
#include "platform/files/Replace.h"
#include "platform/threads/Stop.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>

std::wstring ErroSistema(const char* operacao, int err)
{
    return DeUtf8(std::string(operacao) + " failed with error " + std::to_string(err) + ": " + std::strerror(err));
}

std::wstring CausaFalhaMotor(std::string_view ultimoErro)
{
    constexpr std::string_view dados = "os dados recebidos: ";
    if (ultimoErro.substr(0, dados.size()) == dados)
        ultimoErro.remove_prefix(dados.size());
    // The engine's own two words in English.
    if (ultimoErro == "out of memory")
        return L"falta memória para ler o arquivo";
    if (ultimoErro == "unexpected failure" || ultimoErro.empty())
        return L"falha inesperada do motor de planilhas";
    return DeUtf8(std::string(ultimoErro));
}

namespace {

bool lerBytes(const std::filesystem::path& path, std::vector<unsigned char>& bytes, std::wstring& erro)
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

}  // namespace

bool LerArquivoBytes(const std::filesystem::path& path, std::vector<unsigned char>& bytes, std::wstring& erro)
{
    // Read on a thread of its own: a file on a share that does not answer holds that thread, and
    // a job stopped meanwhile gives the reading up.
    struct Lido {
        bool ok = false;
        std::vector<unsigned char> bytes;
        std::wstring erro;
    };
    const auto lido = std::make_shared<Lido>();
    if (!thr::waitAside([path, lido](const std::function<bool()>&) { lido->ok = lerBytes(path, lido->bytes, lido->erro); })) {
        erro = L"a leitura do arquivo foi cancelada";
        return false;
    }
    bytes = std::move(lido->bytes);
    if (!lido->ok)
        erro = std::move(lido->erro);
    return lido->ok;
}

bool ResolverLinks(const std::filesystem::path& path, std::filesystem::path& alvo, std::wstring& erro)
{
    std::error_code ec;
    if (files::resolveLinks(path, alvo, ec))
        return true;
    erro = ErroSistema("readlink", ec.value());
    return false;
}

namespace {

bool gravarBytes(const std::filesystem::path& caminho, const std::vector<unsigned char>& bytes,
                 const std::function<bool()>& manter, std::wstring& erro, int& codigo)
{
    codigo = files::writeFile(
        caminho.string(), [&bytes](int fd, const std::string&) { return files::writeAll(fd, bytes.data(), bytes.size()); },
        manter);
    if (codigo == 0)
        return true;
    erro = L"O arquivo \"" + caminho.wstring() + L"\" não pôde ser gravado: " + DeUtf8(files::reasonOf(codigo)) + L".";
    return false;
}

}  // namespace

bool GravarArquivoBytes(const std::filesystem::path& caminho, const std::vector<unsigned char>& bytes,
                        std::wstring& erro)
{
    // Written on a thread of its own: a file on a share that stops answering holds that thread, and
    // a job stopped meanwhile gives the writing up; the old file is then put back once it ends.
    struct Gravado {
        bool ok = false;
        std::wstring erro;
        int codigo = 0;
    };
    const auto gravado = std::make_shared<Gravado>();
    const auto dados = std::make_shared<const std::vector<unsigned char>>(bytes);
    if (!thr::waitAside([caminho, dados, gravado](const std::function<bool()>& manter) {
            gravado->ok = gravarBytes(caminho, *dados, manter, gravado->erro, gravado->codigo);
        })) {
        erro = L"a gravação do arquivo foi cancelada";
        errno = ECANCELED;
        return false;
    }
    if (!gravado->ok) {
        erro = std::move(gravado->erro);
        errno = gravado->codigo;
    }
    return gravado->ok;
}
