#pragma once

#include <string>
#include <string_view>

namespace kelvane {

// Passwords are stored as Argon2id hashes of their first 15 characters; an empty stored value means "no
// password". A plain value found in a table (written by an older installation) is recognised as such.

std::string HashPassword(std::string_view password); // "" for an empty password
bool IsPasswordHash(std::string_view stored);
// True when `entered` is the stored password: it must equal the first 15 characters of the password, so a
// longer entry never matches. `storedIsPlain` tells the caller to replace a plain stored value by its hash.
bool PasswordMatches(std::string_view stored, std::string_view entered, bool* storedIsPlain = nullptr);
// The first 15 characters (not bytes) of a password.
std::string PasswordKey(std::string_view password);

} // namespace kelvane
