#pragma once

#include "users/UserRights.h"

#include <optional>
#include <string>
#include <vector>

namespace kelvane {

// The rules of the "User Id Maintenance" dialog, without the dialog.

struct UserEntry {
    std::string userId;
    Rights rights{};
};
// Every user in table order; passwords are never handed out.
std::vector<UserEntry> ListUsers();

// The rights a new user starts with: all seven own-item rights, and of the others only View Summaries.
Rights NewUserRights();
// After one box changed: clearing View Details clears Edit Details, setting Edit Details sets View Details.
void ApplyRightRules(Rights& rights, Right changed);

// Why a text cannot be a user id (empty, blanks at either end, more than 35 characters, control
// characters), or nothing. Ids are compared exactly as stored, so an id is taken only as it will be stored.
std::optional<std::string> UserIdProblem(const std::string& userId);
// Why a text cannot be a user's password (the service-mode password is reserved), or nothing.
std::optional<std::string> NewPasswordProblem(const std::string& password);

// Adds a user; "User ID already exists.  Choose a different value for User Id." when the id is taken. The
// test and the new row happen under one lock of UserIds.
std::optional<std::string> AddUser(const std::string& userId, const std::string& password, const Rights& rights);
// Saves a user: a new password when one is given, and the rights unless the user is Administrator, whose
// rights never change. Returns false when there is no such user; throws std::invalid_argument with the
// message of NewPasswordProblem for a password that cannot be taken.
bool SaveUser(const std::string& userId, const std::optional<std::string>& newPassword, const Rights& rights);
// Sets a user's password ("" removes it) and returns its stored form, the hash ("" for none).
std::string SetUserPassword(const std::string& userId, const std::string& password);
// Deletes the first row of the user; "The Administrator id can not be deleted." for Administrator.
// The user's items keep their AUTHOR.
std::optional<std::string> DeleteUser(const std::string& userId);
// The question of the dialog "Confirm Deletion Of User Id".
std::string UserDeletionQuestion(const std::string& userId);
bool UserExists(const std::string& userId);

} // namespace kelvane
