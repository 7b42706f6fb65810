// Why a file could not be written, in the user's words. Header only, for the same reason as
// Replace.h.
#pragma once

#include "platform/files/Identity.h"
#include "platform/files/ReadOnly.h"

#include <cerrno>
#include <string>

namespace files {

// The reason of a failed file step as a Portuguese clause ("o disco está cheio"), in UTF-8.
inline std::string reasonOf(int err)
{
    switch (err) {
    case ENOSPC:
    case EDQUOT: return "o disco está cheio";
    case EIO: return "houve um erro de leitura ou gravação no disco";
    case EROFS: return "o disco só pode ser lido, não alterado";
    case EACCES:
    case EPERM: return "não há permissão para gravar na pasta ou no arquivo";
    case ENOENT: return "a pasta não existe";
    case ENOTDIR: return "uma parte do caminho é um arquivo, não uma pasta";
    case EISDIR: return "o nome é de uma pasta";
    case ENAMETOOLONG: return "o nome do arquivo é longo demais";
    case EFBIG: return "o arquivo é grande demais para o disco";
    case EEXIST: return "outro usuário ou programa gravou um arquivo com este nome";
    case ECANCELED: return "a gravação foi cancelada";
    case ENOMEM: return "faltou memória";
    case ELOOP: return "os atalhos do nome formam um ciclo";
    case kReadOnlyFile: return "o arquivo só pode ser lido, não alterado";
    case kChangedSinceCheck: return "outro usuário ou programa alterou o arquivo durante esta gravação";
    default: return "o sistema recusou a gravação (erro " + std::to_string(err) + ")";
    }
}

} // namespace files
