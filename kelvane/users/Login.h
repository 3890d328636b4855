#pragma once

#include "users/UserRights.h"

#include <string>
#include <vector>

namespace kelvane {

// Checks a login as the login dialog does: the user id exists, the entered password is its stored password
// (no password needs an empty entry), and the stored password is not the service-mode password. On success
// `user` is loaded with the user's rights and stored password; a password still stored in the clear is
// replaced by its hash. On failure `user` is left as it was.
bool CheckLogin(const std::string& userId, const std::string& entered, TCurrentUser& user);

// The user ids of UserIds in table order.
std::vector<std::string> UserIdList();

} // namespace kelvane
