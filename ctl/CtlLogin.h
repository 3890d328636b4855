#pragma once

#include "CtlFrame.h"
#include "store/SchedRecord.h"
#include "users/UserRights.h"

namespace kelvane::ctl {

// The user a command runs as: --user with its password (checked as the login dialog checks it), or, when
// Kelvane starts without the login screen, the last user who logged in. Throws CommandError otherwise.
const TCurrentUser& loggedInUser(Context& ctx);
// Refuses unless the logged-in user is Administrator.
const TCurrentUser& administrator(Context& ctx);

// The item with this record number; CommandError when there is none.
TSchedRecord existingItem(std::int32_t recNo);
// The item when `user` may do `command` with it; CommandError with the refusal the windows give otherwise.
TSchedRecord permittedItem(const TCurrentUser& user, std::int32_t recNo, ItemCommand command);
// The item when `user` may also change it; CommandError with the item editor's view-only notice otherwise.
TSchedRecord editableItem(const TCurrentUser& user, std::int32_t recNo);

// A password read from a file (its first line), from an environment variable, or from the terminal without
// echo. Empty optional when none of them is available.
std::optional<std::string> readPassword(const std::string& file, const char* environment, const char* prompt);
// A new password for a user: --new-password-file FILE, KELVANE_NEW_PASSWORD, or asked twice on the terminal.
std::string readNewPassword(const std::string& file);

} // namespace kelvane::ctl
