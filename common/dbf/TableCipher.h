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

// The same, without copying large tables: an encrypted file is decrypted where it lies in `bytes`, and the
// plain content is then bytes[offset, offset + size). A plain file gives offset 0 and its whole size.
void decryptInPlace(std::string& bytes, std::size_t& offset, std::size_t& size, const std::string& password,
                    const std::string& path);
// Encrypts `data` where it lies; the file is then `head` + data + `tail`.
struct SealedParts {
    std::string head;
    std::string tail;
};
SealedParts encryptInPlace(char* data, std::size_t size, const std::string& password);

} // namespace kelvane::dbf
