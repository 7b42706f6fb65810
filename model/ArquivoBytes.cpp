#include "ArquivoBytes.h"

#include "TextoUtf8.h"

#include "platform/files/Links.h"
#include "platform/files/Reason.h"
#include "platform/files/Replace.h"
#include "platform/threads/Stop.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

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

bool lerBytes(const std::filesystem::path& path, std::vector<unsigned char>& bytes, std::wstring& erro,
              std::optional<files::Identity>& lido)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        erro = ErroSistema("open", errno);
        return false;
    }
    // Taken before the reading: a change while it reads counts as one after it.
    if (struct stat st; ::fstat(fd, &st) == 0)
        lido = files::identityOf(st);
    bytes.clear();
    unsigned char chunk[65536];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            erro = ErroSistema("read", errno);
            ::close(fd);
            return false;
        }
        if (n == 0)
            break;
        bytes.insert(bytes.end(), chunk, chunk + n);
    }
    ::close(fd);
    return true;
}

}  // namespace

bool LerArquivoBytes(const std::filesystem::path& path, std::vector<unsigned char>& bytes, std::wstring& erro,
                     files::Identity* lido)
{
    // Read on a thread of its own: a file on a share that does not answer holds that thread, and
    // a job stopped meanwhile gives the reading up.
    struct Lido {
        bool ok = false;
        std::vector<unsigned char> bytes;
        std::wstring erro;
        std::optional<files::Identity> arquivo;
    };
    const auto leitura = std::make_shared<Lido>();
    if (!thr::waitAside([path, leitura](const std::function<bool()>&) {
            leitura->ok = lerBytes(path, leitura->bytes, leitura->erro, leitura->arquivo);
        })) {
        erro = L"a leitura do arquivo foi cancelada";
        return false;
    }
    bytes = std::move(leitura->bytes);
    if (!leitura->ok)
        erro = std::move(leitura->erro);
    else if (lido && leitura->arquivo)
        *lido = *leitura->arquivo;
    return leitura->ok;
}

bool ResolverLinks(const std::filesystem::path& path, std::filesystem::path& alvo, std::wstring& erro)
{
    std::error_code ec;
    if (files::resolveLinks(path, alvo, ec))
        return true;
    erro = ErroSistema("readlink", ec.value());
    return false;
}

bool GravarArquivoBytes(const std::filesystem::path& caminho, std::vector<unsigned char> bytes,
                        std::wstring& erro, std::shared_ptr<files::SaveTurn> vez)
{
    // Written on a thread of its own: a file on a share that stops answering holds that thread, and
    // a job stopped meanwhile gives the writing up; the old file is then put back once it ends.
    const auto dados = std::make_shared<const std::vector<unsigned char>>(std::move(bytes));
    const int codigo = files::writeFileAside(
        caminho.string(), [dados](int fd, const std::string&) { return files::writeAll(fd, dados->data(), dados->size()); },
        std::move(vez));
    if (codigo == 0)
        return true;
    if (codigo == ECANCELED)
        erro = L"a gravação do arquivo foi cancelada";
    else
        erro = L"O arquivo \"" + caminho.wstring() + L"\" não pôde ser gravado: " + DeUtf8(files::reasonOf(codigo)) + L".";
    errno = codigo;
    return false;
}
