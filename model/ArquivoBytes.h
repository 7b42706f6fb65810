// Whole-file reads and writes of the model's data files, with the system's reason on failure.
#pragma once

#include <filesystem>
#include <memory>
#include <string_view>
#include <string>
#include <vector>

namespace files {
struct Identity;
class SaveTurn;
}

// "<operation> failed with error <n>: <system text>".
std::wstring ErroSistema(const char* operacao, int err);

// The file's bytes; false, with the reason in `erro`, when it cannot be opened or read. `lido`, when
// given, receives which file was read, as its descriptor tells it.
bool LerArquivoBytes(const std::filesystem::path& path, std::vector<unsigned char>& bytes, std::wstring& erro,
                     files::Identity* lido = nullptr);

// The file a path names once its symbolic links are followed (the path itself when it is no
// link, also when the file does not exist yet); false, with the reason, for a loop of links.
bool ResolverLinks(const std::filesystem::path& path, std::filesystem::path& alvo, std::wstring& erro);

// Writes the bytes to a temporary file beside the file `path` names (through its links) and
// renames it over that file (keeping an existing file's mode), so a failed write leaves the
// old file and a link stays a link; false on failure, with the message that names the file and
// says why in `erro` and the system's error number in errno. With `vez`, the save's turn at the file
// (files::SaveTurn), the file is replaced only while it is the one the save checked, and the turn is
// held until the writing has ended (also one given up).
bool GravarArquivoBytes(const std::filesystem::path& path, std::vector<unsigned char> bytes, std::wstring& erro,
                        std::shared_ptr<files::SaveTurn> vez = {});

// Why the spreadsheet engine could not open the bytes it was given (its last error, without its
// own name for the bytes), for a failure that is no fault of the file's: the reader program
// refused by the system, memory short.
std::wstring CausaFalhaMotor(std::string_view ultimoErro);

