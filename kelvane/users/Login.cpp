#include "Login.h"

#include "AppPaths.h"
#include "AppSecrets.h"
#include "MORApolloHelpers.h"
#include "users/Passwords.h"

namespace kelvane {

bool CheckLogin(const std::string& userId, const std::string& entered, TCurrentUser& user) {
    bool valid = false;
    {
        TMOR_Apollo handle(UserIdsPath());
        TableOpen(handle);
        auto& t = handle.table();
        while (!t.eof() && t.getString("USER_NAME") != userId)
            t.skip();
        if (!t.eof()) {
            const std::string stored = t.getString("PWD");
            bool plain = false;
            valid = PasswordMatches(stored, entered, &plain) && !PasswordMatches(stored, serviceModePassword());
            if (valid && plain) {
                t.edit();
                t.replaceString("PWD", HashPassword(entered));
                t.commit();
            }
        }
        TableClose(handle);
    }
    return valid && LoadUserRights(userId, user);
}

std::vector<std::string> UserIdList() {
    std::vector<std::string> ids;
    TMOR_Apollo handle(UserIdsPath());
    TableOpen(handle);
    for (auto& t = handle.table(); !t.eof(); t.skip())
        ids.push_back(t.getString("USER_NAME"));
    TableClose(handle);
    return ids;
}

} // namespace kelvane
