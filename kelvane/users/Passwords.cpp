/*
 * Hashes and verifies passwords in libsodium's Argon2id string format. Length is counted in UTF-8
 * characters by skipping continuation bytes. Only the first 15 characters of a password are
 * hashed, and verification refuses longer entries.
 */
#include "Passwords.h"

#include <cstdlib>
#include <mutex>
#include <sodium.h>
#include <stdexcept>

namespace kelvane {

namespace {

constexpr std::size_t kPasswordCharacters = 15;

void initSodium() {
    static std::once_flag once;
    // call_once leaves the flag unset when the lambda throws, so a failed init is retried on the
    // next call.
    std::call_once(once, [] {
        if (sodium_init() < 0)
            throw std::runtime_error("Cannot initialise the password library");
    });
}

std::size_t utf8Characters(std::string_view s) {
    std::size_t n = 0;
    for (char c : s)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            ++n;
    return n;
}

} // namespace

std::string PasswordKey(std::string_view password) {
    std::size_t chars = 0, i = 0;
    // Breaks on the 16th lead byte, so i ends just past the 15th character and its continuation
    // bytes; a 17-letter ASCII password keeps 15 bytes.
    for (; i < password.size(); ++i) {
        if ((static_cast<unsigned char>(password[i]) & 0xC0) != 0x80 && ++chars > kPasswordCharacters)
            break;
    }
    return std::string(password.substr(0, i));
}

std::string HashPassword(std::string_view password) {
    if (password.empty())
        return {};
    initSodium();
    const std::string key = PasswordKey(password);
    char hash[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(hash, key.data(), key.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw std::runtime_error("Not enough memory to protect the password");
    return hash;
}

bool IsPasswordHash(std::string_view stored) { return stored.rfind("$argon2id$", 0) == 0; }

bool PasswordMatches(std::string_view stored, std::string_view entered, bool* storedIsPlain) {
    if (storedIsPlain)
        *storedIsPlain = false;
    if (stored.empty())
        return entered.empty();
    if (entered.empty() || utf8Characters(entered) > kPasswordCharacters)
        return false;
    if (!IsPasswordHash(stored)) {
        if (storedIsPlain)
            *storedIsPlain = true;
        // A plain stored value is cut to its key the same way a hash is made, so the entry must
        // equal its first 15 characters.
        return PasswordKey(stored) == entered;
    }
    initSodium();
    const std::string hash(stored);
    return crypto_pwhash_str_verify(hash.c_str(), entered.data(), entered.size()) == 0;
}

} // namespace kelvane
