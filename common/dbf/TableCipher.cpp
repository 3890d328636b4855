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
constexpr std::size_t kHeaderSize = sizeof(kMagic) + kNonceSize;

using Key = std::array<unsigned char, crypto_aead_xchacha20poly1305_ietf_KEYBYTES>;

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
    static std::mutex mutex;
    static std::string cachedPassword;
    static Key cachedKey{};
    static bool cached = false;
    std::lock_guard lock(mutex);
    if (!cached || cachedPassword != password) {
        static constexpr unsigned char context[] = "kelvane table key v1";
        crypto_generichash(cachedKey.data(), cachedKey.size(), reinterpret_cast<const unsigned char*>(password.data()),
                           password.size(), context, sizeof(context) - 1);
        cachedPassword = password;
        cached = true;
    }
    return cachedKey;
}

} // namespace

bool isEncrypted(std::string_view fileBytes) {
    return fileBytes.size() >= sizeof(kMagic) && std::memcmp(fileBytes.data(), kMagic, sizeof(kMagic)) == 0;
}

std::string encryptFile(std::string_view plain, const std::string& password) {
    if (isEncrypted(plain))
        return std::string(plain);
    initSodium();
    const Key key = deriveKey(password);
    std::string out(kHeaderSize + plain.size() + crypto_aead_xchacha20poly1305_ietf_ABYTES, '\0');
    auto* bytes = reinterpret_cast<unsigned char*>(out.data());
    std::memcpy(bytes, kMagic, sizeof(kMagic));
    randombytes_buf(bytes + sizeof(kMagic), kNonceSize);
    unsigned long long cipherLength = 0;
    crypto_aead_xchacha20poly1305_ietf_encrypt(bytes + kHeaderSize, &cipherLength,
                                               reinterpret_cast<const unsigned char*>(plain.data()), plain.size(),
                                               bytes, sizeof(kMagic), nullptr, bytes + sizeof(kMagic), key.data());
    out.resize(kHeaderSize + cipherLength);
    return out;
}

std::string decryptFile(std::string_view sealed, const std::string& password, const std::string& path) {
    if (!isEncrypted(sealed))
        return std::string(sealed);
    if (sealed.size() < kHeaderSize + crypto_aead_xchacha20poly1305_ietf_ABYTES)
        throw EngineError("Encrypted table file is truncated: " + path);
    initSodium();
    const Key key = deriveKey(password);
    const auto* bytes = reinterpret_cast<const unsigned char*>(sealed.data());
    std::string out(sealed.size() - kHeaderSize, '\0');
    unsigned long long plainLength = 0;
    if (crypto_aead_xchacha20poly1305_ietf_decrypt(reinterpret_cast<unsigned char*>(out.data()), &plainLength, nullptr,
                                                   bytes + kHeaderSize, sealed.size() - kHeaderSize, bytes,
                                                   sizeof(kMagic), bytes + sizeof(kMagic), key.data()) != 0)
        throw EngineError("Cannot decrypt table file (wrong table password or damaged file): " + path);
    out.resize(plainLength);
    return out;
}

} // namespace kelvane::dbf
