// How the model password is kept in the model file.
//
// The file holds a salted, iterated hash (PBKDF2-HMAC-SHA-256) behind a marker,
// never the password itself. A value without the marker is a password written
// in the clear by an older file; it still opens the model. The hash only
// guards the lock: the file's contents are not encrypted. The hashing is OpenSSL's (libcrypto).
#pragma once

#include <string>

// The form to store for `senha`: empty for no password, unchanged when it is
// already a stored hash, else a new salted hash.
std::wstring SenhaParaArquivo(const std::wstring& senha);

bool SenhaEhHash(const std::wstring& armazenada);

// True when `digitada` is the password of the stored value (hash or legacy
// clear text; case-sensitive).
bool ConferirSenha(const std::wstring& armazenada, const std::wstring& digitada);

// SHA-256 of a byte string, as 32 bytes.
std::string Sha256(const std::string& data);
