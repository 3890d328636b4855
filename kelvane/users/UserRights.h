#pragma once

#include <array>
#include <optional>
#include <string>

namespace kelvane {

// The thirteen access rights, in the order of the UserIds table.
enum Right {
    LVL_AI_A, // add new items
    LVL_AI_D, // delete own items
    LVL_AI_T, // test own items
    LVL_AI_VS,
    LVL_AI_VD,
    LVL_AI_VL,
    LVL_AI_ED,
    LVL_OU_D, // delete other users' items
    LVL_OU_T,
    LVL_OU_VS,
    LVL_OU_VD,
    LVL_OU_VL,
    LVL_OU_ED,
    RightCount
};
using Rights = std::array<bool, RightCount>;
const std::array<const char*, RightCount>& rightColumns();

constexpr const char* kAdministrator = "Administrator";
constexpr std::size_t kUserIdLength = 35;

// The logged-in user. `password` is the stored form of the password (its hash, empty for none): the lock
// checks against it, and no password is ever kept in the clear.
struct TCurrentUser {
    std::string userId;
    std::string password;
    Rights rights{};
};

// The logged-in user of this process.
TCurrentUser& CurrentUser();

// Copies the first UserIds row whose USER_NAME equals `userId` exactly into `user` (id cut to 35
// characters); with no such row `user` is left unchanged. Returns whether a row matched.
bool LoadUserRights(const std::string& userId, TCurrentUser& user);
inline bool LoadUserRights(const std::string& userId) { return LoadUserRights(userId, CurrentUser()); }

// An item is the user's own when its AUTHOR equals the user id exactly.
bool IsOwnItem(const TCurrentUser& user, const std::string& author);

enum class ItemCommand { Add, ViewEdit, Delete, Test, ViewLogs };

// The message to show when the user may not run the command on an item of `author`; nullopt when allowed.
std::optional<std::string> AccessRefusal(const TCurrentUser& user, ItemCommand command, const std::string& author);
// The message shown when a command needs a selected item and none is selected.
std::string NoSelectionMessage(ItemCommand command);
// Whether the properties editor may change a new item (isNew) or an item of `author`.
bool MayEditItem(const TCurrentUser& user, bool isNew, const std::string& author);
// Whether the main window's panel shows an item's summary.
bool MayViewSummary(const TCurrentUser& user, const std::string& author);

} // namespace kelvane
