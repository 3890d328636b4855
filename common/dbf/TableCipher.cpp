/*
 * Seals a table file with XChaCha20-Poly1305 as the magic marker, a random nonce, the ciphertext
 * and the tag, and opens it again. The magic is passed as associated data, so a changed marker
 * makes decryption fail as a wrong password would. encryptInPlace and decryptInPlace work in the
 * caller's buffer, and encryptFile and decryptFile wrap them with one copy each. Both directions
 * call initSodium first and take their key from deriveKey, which keeps the key of the last
 * password seen.
 */
#include "TableCipher.h"

#include "EngineError.h"

#include <array>
#include <cstring>
#include <mutex>
#include <sodium.h>

namespace kelvane::dbf {

namespace {

// "KELVANE" + SUB + format version + 3 reserved bytes: never the first bytes of a dBase/FoxPro file.
constexpr unsigned char kMagic[12] = {'K', 'E', 'L', 'V', 'A', 'N', 'E', 0x1A, 1, 0, 0, 0};
constexpr std::size_t kNonceSize = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
// The nonce is 24 bytes, so the header is 12 + 24 = 36 bytes, and a sealed file is that header,
// the plain bytes and a 16-byte tag.
constexpr std::size_t kHeaderSize = sizeof(kMagic) + kNonceSize;

using Key = std::array<unsigned char, crypto_aead_xchacha20poly1305_ietf_KEYBYTES>;

// If sodium_init fails, the throw leaves the once_flag unset, so a later call tries the setup
// again.
void initSodium() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (sodium_init() < 0)
            throw EngineError("Cannot initialise the encryption library");
    });
}

// A fast keyed hash, not a password hash: the table password is a shared setting, and every table
// operation derives the key, so a deliberately slow derivation would only slow the scheduler down.
Key deriveKey(const std::string& password) {
    // The cache holds one password at a time and is shared by every thread, hence the mutex; a
    // different password recomputes the key and replaces it.
    static std::mutex mutex;
    static std::string cachedPassword;
    static Key cachedKey{};
    static bool cached = false;
    std::lock_guard lock(mutex);
    if (!cached || cachedPassword != password) {
        static constexpr unsigned char context[] = "kelvane table key v1";
        // The password is the hashed input and the fixed context string is the hash key; sizeof
        // minus one leaves out the string's terminating NUL.
        crypto_generichash(cachedKey.data(), cachedKey.size(), reinterpret_cast<const unsigned char*>(password.data()),
                           password.size(), context, sizeof(context) - 1);
        cachedPassword = password;
        cached = true;
    }
    return cachedKey;
}

} // namespace

bool isEncrypted(std::string_view fileBytes) {
    // Only the first 12 bytes are compared, and anything shorter counts as plain.
    return fileBytes.size() >= sizeof(kMagic) && std::memcmp(fileBytes.data(), kMagic, sizeof(kMagic)) == 0;
}

SealedParts encryptInPlace(char* data, std::size_t size, const std::string& password) {
    initSodium();
    const Key key = deriveKey(password);
    SealedParts parts;
    parts.head.assign(kHeaderSize, '\0');
    parts.tail.assign(crypto_aead_xchacha20poly1305_ietf_ABYTES, '\0');
    auto* head = reinterpret_cast<unsigned char*>(parts.head.data());
    std::memcpy(head, kMagic, sizeof(kMagic));
    // Every call draws a fresh nonce, so sealing the same content twice gives different files.
    randombytes_buf(head + sizeof(kMagic), kNonceSize);
    auto* bytes = reinterpret_cast<unsigned char*>(data);
    // Detached mode in place: the file is magic, nonce, ciphertext and tag, as combined mode would write it.
    crypto_aead_xchacha20poly1305_ietf_encrypt_detached(bytes, reinterpret_cast<unsigned char*>(parts.tail.data()),
                                                        nullptr, bytes, size, head, sizeof(kMagic), nullptr,
                                                        head + sizeof(kMagic), key.data());
    return parts;
}

void decryptInPlace(std::string& sealed, std::size_t& offset, std::size_t& size, const std::string& password,
                    const std::string& path) {
    // Plain content passes through whole, so a table written before encryption was set still
    // reads.
    if (!isEncrypted(sealed)) {
        offset = 0;
        size = sealed.size();
        return;
    }
    constexpr std::size_t tagSize = crypto_aead_xchacha20poly1305_ietf_ABYTES;
    // The shortest valid sealed file is 36 + 16 = 52 bytes, which holds an empty table.
    if (sealed.size() < kHeaderSize + tagSize)
        throw EngineError("Encrypted table file is truncated: " + path);
    initSodium();
    const Key key = deriveKey(password);
    auto* bytes = reinterpret_cast<unsigned char*>(sealed.data());
    // For example, a 1000-byte sealed file holds 1000 - 52 = 948 plain bytes, starting at offset
    // 36.
    const std::size_t length = sealed.size() - kHeaderSize - tagSize;
    if (crypto_aead_xchacha20poly1305_ietf_decrypt_detached(bytes + kHeaderSize, nullptr, bytes + kHeaderSize, length,
                                                            bytes + kHeaderSize + length, bytes, sizeof(kMagic),
                                                            bytes + sizeof(kMagic), key.data()) != 0)
        throw EngineError("Cannot decrypt table file (wrong table password or damaged file): " + path);
    offset = kHeaderSize;
    size = length;
}

std::string encryptFile(std::string_view plain, const std::string& password) {
    // Sealed input is returned unchanged instead of being sealed a second time.
    if (isEncrypted(plain))
        return std::string(plain);
    std::string body(plain);
    SealedParts parts = encryptInPlace(body.data(), body.size(), password);
    return parts.head + body + parts.tail;
}

std::string decryptFile(std::string_view sealed, const std::string& password, const std::string& path) {
    std::string bytes(sealed);
    std::size_t offset = 0, size = 0;
    decryptInPlace(bytes, offset, size, password, path);
    return bytes.substr(offset, size);
}

} // namespace kelvane::dbf
