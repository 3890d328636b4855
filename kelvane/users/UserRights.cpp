/*
 * Holds the rights model: the column names of the thirteen rights, the process-wide current user,
 * loading a user's row from UserIds, and the checks that turn rights into allow or refuse. Each
 * own/other decision goes through IsOwnItem, an exact compare of the item's author with the user
 * id. It then reads either the own-item right or the other users' right.
 */
#include "UserRights.h"

#include "AppPaths.h"
#include "MORApolloHelpers.h"

namespace kelvane {

const std::array<const char*, RightCount>& rightColumns() {
    // Indexed by Right, so the order must match the enum and the table's columns.
    static const std::array<const char*, RightCount> names = {"LVL_AI_A",  "LVL_AI_D",  "LVL_AI_T", "LVL_AI_VS", "LVL_AI_VD",
                                                              "LVL_AI_VL", "LVL_AI_ED", "LVL_OU_D", "LVL_OU_T",  "LVL_OU_VS",
                                                              "LVL_OU_VD", "LVL_OU_VL", "LVL_OU_ED"};
    return names;
}

TCurrentUser& CurrentUser() {
    // A function-local static, created on the first call and shared by every later caller.
    static TCurrentUser user;
    return user;
}

bool LoadUserRights(const std::string& userId, TCurrentUser& user) {
    TMOR_Apollo handle(UserIdsPath());
    TableOpen(handle);
    bool found = false;
    for (auto& t = handle.table(); !t.eof(); t.skip()) {
        const std::string name = t.getString("USER_NAME");
        if (name != userId)
            continue;
        // substr keeps at most kUserIdLength bytes of the matched name; ids within that limit are
        // kept whole.
        user.userId = name.substr(0, kUserIdLength);
        user.password = t.getString("PWD");
        for (std::size_t i = 0; i < RightCount; ++i)
            user.rights[i] = t.getLogical(rightColumns()[i]);
        found = true;
        break;
    }
    TableClose(handle);
    return found;
}

bool IsOwnItem(const TCurrentUser& user, const std::string& author) { return author == user.userId; }

std::optional<std::string> AccessRefusal(const TCurrentUser& user, ItemCommand command, const std::string& author) {
    const bool own = IsOwnItem(user, author);
    // Picks the own-item right when the author is the user and the others' right otherwise. It
    // returns that side's message when the right is false.
    auto check = [&](Right ownRight, const char* ownMessage, Right otherRight,
                     const char* otherMessage) -> std::optional<std::string> {
        if (own)
            return user.rights[ownRight] ? std::nullopt : std::optional<std::string>(ownMessage);
        return user.rights[otherRight] ? std::nullopt : std::optional<std::string>(otherMessage);
    };
    switch (command) {
    case ItemCommand::Add:
        // Adding has no author, so only the add right counts.
        if (user.rights[LVL_AI_A])
            return std::nullopt;
        return "Your current access rights do not permit you add schedule items.";
    case ItemCommand::ViewEdit:
        return check(LVL_AI_VD, "Your current access rights do not permit you view records you created", LVL_OU_VD,
                     "Your current access rightrs do not permit you to view records created by other user ids");
    case ItemCommand::Delete:
        return check(LVL_AI_D, "Your current access rights do not permit you to delete scheduled items you created",
                     LVL_OU_D,
                     "Your current access rights do not permit you to delete scheduled items created by other user ids");
    case ItemCommand::Test:
        return check(LVL_AI_T, "Your current access rights do not permit you to test scheduled items you created",
                     LVL_OU_T,
                     "Your current access rightrs do not permit you to test scheduled items created by other user ids");
    case ItemCommand::ViewLogs:
        return check(LVL_AI_VL, "Your current access rights do not permit you view run logs for items you scheduled.",
                     LVL_OU_VL, "Your current access rightrs do not permit you to view run logs created by other user ids");
    }
    // Reached only for a value outside the enum, which is then allowed.
    return std::nullopt;
}

std::string NoSelectionMessage(ItemCommand command) {
    switch (command) {
    case ItemCommand::Delete:
        return "No entry is currently selected.  Please select an entry in the list by clicking on it before trying "
               "to delete it. ";
    case ItemCommand::ViewLogs:
        return "No entry is currently selected.  Please select an entry in the list by clicking on it before trying "
               "to view its logs. ";
    // Add, ViewEdit and Test share the view-or-edit wording.
    default:
        return "No entry is currently selected.  Please select an entry in the list by clicking on it before trying "
               "to view or edit it. ";
    }
}

bool MayEditItem(const TCurrentUser& user, bool isNew, const std::string& author) {
    // A new item counts as own. The user needs own Edit Details for it, and others' Edit Details
    // for anyone else's item.
    return isNew || IsOwnItem(user, author) ? user.rights[LVL_AI_ED] : user.rights[LVL_OU_ED];
}

bool MayViewSummary(const TCurrentUser& user, const std::string& author) {
    // Own items always show, whatever own View Summaries holds.
    return IsOwnItem(user, author) || user.rights[LVL_OU_VS];
}

} // namespace kelvane
