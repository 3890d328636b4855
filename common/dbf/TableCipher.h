#pragma once

#include <string>
#include <string_view>

namespace kelvane::dbf {

// Whole-file encryption at rest (XChaCha20-Poly1305, key derived from the table password). An encrypted
// file starts with a marker header, so a file's state can be told from its first bytes and decrypting a
// plain file or encrypting an encrypted one changes nothing.
bool isEncrypted(std::string_view fileBytes);
std::string encryptFile(std::string_view plain, const std::string& password);
// Throws EngineError naming `path` when the password is wrong or the file damaged.
std::string decryptFile(std::string_view sealed, const std::string& password, const std::string& path);

} // namespace kelvane::dbf
