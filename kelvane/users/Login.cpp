/*
 * Checks logins and lock entries against the UserIds table. CheckLogin verifies the entry,
 * rehashes a plain stored password, then fills the user through LoadUserRights. SubmitLogin wraps
 * it with the dialog's password change or removal and the saved settings. The user's password
 * field keeps the stored form, which CheckLockPassword later verifies against.
 */
#include "Login.h"

#include "AppPaths.h"
#include "AppSecrets.h"
#include "MORApolloHelpers.h"
#include "store/AppSettings.h"
#include "users/Passwords.h"
#include "users/UserMaintenance.h"

namespace kelvane {

bool CheckLogin(const std::string& userId, const std::string& entered, TCurrentUser& user) {
    bool valid = false;
    {
        // The inner scope ends handle before LoadUserRights opens UserIds again, so a rehash
        // committed below is what the user receives.
        TMOR_Apollo handle(UserIdsPath());
        TableOpen(handle);
        auto& t = handle.table();
        while (!t.eof() && t.getString("USER_NAME") != userId)
            t.skip();
        if (!t.eof()) {
            const std::string stored = t.getString("PWD");
            bool plain = false;
            // A row whose stored password also matches the service-mode password is refused, even
            // when the entry is right.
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

LoginOutcome SubmitLogin(const LoginForm& form, TCurrentUser& user) {
    // Works on a copy, so an invalid login leaves the caller's user untouched.
    TCurrentUser loggedIn = user;
    if (!CheckLogin(form.userId, form.password, loggedIn))
        return {LoginResult::Invalid, kInvalidLogin};

    LoginOutcome outcome{LoginResult::Done, {}};
    // Removing wins over any new password typed, and a change starts as soon as either new box is
    // filled.
    if (form.removePassword) {
        SetUserPassword(form.userId, "");
        loggedIn.password.clear();
    } else if (!form.newPassword.empty() || !form.newPasswordConfirmed.empty()) {
        if (form.newPassword != form.newPasswordConfirmed) {
            outcome = {LoginResult::StaysOpen, kNewPasswordsDiffer};
        } else if (auto problem = NewPasswordProblem(form.newPassword)) {
            outcome = {LoginResult::StaysOpen, *problem};
        } else {
            loggedIn.password = SetUserPassword(form.userId, form.newPassword);
        }
    }
    // The login stands even when the new password is refused, so the user and last-login settings
    // are still written. Only Done saves the skip choice.
    user = loggedIn;
    PutSetting("OPTIONS", "L234I", user.userId);
    PutSetting("OPTIONS", "L234P", user.password);
    if (outcome.result == LoginResult::Done)
        PutSetting("OPTIONS", "SkipLoginScreenWhenStarted", form.showAgain ? "N" : "Y");
    return outcome;
}

bool LoginDialogAtStart(const std::string& skipLoginScreen, bool serviceMode) {
    return !serviceMode && skipLoginScreen != "Y";
}

bool AdministrationAllowed(const TCurrentUser& user) {
    return user.userId == kAdministrator;
}

std::optional<std::string> CheckLockPassword(bool locking, const TCurrentUser& user, const std::string& entered) {
    if (PasswordMatches(user.password, entered))
        return std::nullopt;
    return std::string(locking ? kLockRefused : kUnlockRefused);
}

} // namespace kelvane
