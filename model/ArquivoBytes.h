// Whole-file reads and writes of the model's data files, with the system's reason on failure.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

// "<operation> failed with error <n>: <system text>".
std::wstring ErroSistema(const char* operacao, int err);

// The file's bytes; false, with the reason in `erro`, when it cannot be opened or read.
bool LerArquivoBytes(const std::filesystem::path& path, std::vector<unsigned char>& bytes, std::wstring& erro);

// Writes the bytes to a temporary file beside `path` and renames it over `path`
// (keeping an existing file's mode), so a failed write leaves the old file; false,
// with the reason in `erro`, on failure.
bool GravarArquivoBytes(const std::filesystem::path& path, const std::vector<unsigned char>& bytes, std::wstring& erro);
