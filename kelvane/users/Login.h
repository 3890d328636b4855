#pragma once

#include "users/UserRights.h"

#include <optional>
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

constexpr const char* kInvalidLogin = "Invalid password, please try again.";
constexpr const char* kNewPasswordsDiffer =
    "You have provided a new password but did not retype it in the Confirm Password box.  Please provide new "
    "passwords in both the New Password box and the New Password Confirmed box. ";
constexpr const char* kUserTableMissing =
    "Unable to access table of login information.  Table might be missing.  Kelvane can not continue.";
constexpr const char* kSchedulerDisabled = "Severe System Problem.  Scheduler Is Disabled.";

// What the login dialog holds when OK is pressed.
struct LoginForm {
    std::string userId, password;
    bool removePassword = false;
    std::string newPassword, newPasswordConfirmed;
    bool showAgain = true; // "Show this login screen again next time"
};
enum class LoginResult {
    Invalid,   // the message is shown, nothing changed
    StaysOpen, // logged in, but the new passwords differ: the message is shown and the dialog stays open
    Done,      // logged in; the dialog closes with OK
};
struct LoginOutcome {
    LoginResult result = LoginResult::Invalid;
    std::string message;
};
// The login dialog's OK: checks the login, changes or removes the user's password as asked, and stores the
// last login ("L234I", "L234P" as a hash) and "SkipLoginScreenWhenStarted". Throws the engine's error when
// UserIds cannot be opened.
LoginOutcome SubmitLogin(const LoginForm& form, TCurrentUser& user);

// Whether start-up shows the login dialog: not in service mode, and not when the login screen is skipped.
bool LoginDialogAtStart(const std::string& skipLoginScreen, bool serviceMode);
// Whether the "&Administration" menu is usable for the user.
bool AdministrationAllowed(const TCurrentUser& user);

// The lock dialog: the password the user logged in with locks and unlocks the main window.
constexpr const char* kLockRefused = "Invalid password.  Please enter the password you logged in with.";
constexpr const char* kUnlockRefused = "Invalid password.  Please use the password you logged in with.";
constexpr const char* kStatusLocked = "Kelvane is currently locked";
constexpr const char* kStatusNotLocked = "Kelvane is currently not locked";
constexpr const char* kStatusUnlocked = "Kelvane is currently unlocked";
// nullopt when `entered` is the user's password; otherwise the message for locking or unlocking.
std::optional<std::string> CheckLockPassword(bool locking, const TCurrentUser& user, const std::string& entered);

} // namespace kelvane
