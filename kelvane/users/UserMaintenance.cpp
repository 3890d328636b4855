/*
 * Applies the user-maintenance rules to the UserIds table: listing users, default rights, checks
 * on ids and passwords, and adding, saving, re-passwording and deleting rows. Each operation opens
 * the table, finds the row by an exact USER_NAME scan, changes it and closes the table. Passwords
 * are hashed before the table is opened. Rights go column by column in rightColumns order.
 */
#include "UserMaintenance.h"

#include "AppPaths.h"
#include "AppSecrets.h"
#include "IniFile.h"
#include "MORApolloHelpers.h"
#include "TableLayouts.h"
#include "Words.h"
#include "users/Passwords.h"

#include <stdexcept>

namespace kelvane {

namespace {

// Scans forward from the current row, so callers call it right after TableOpen. It stops on the
// first exact match.
bool seekUser(dbf::Table& t, const std::string& userId) {
    while (!t.eof() && t.getString("USER_NAME") != userId)
        t.skip();
    return !t.eof();
}

void writeRights(dbf::Table& t, const Rights& rights) {
    for (std::size_t i = 0; i < RightCount; ++i)
        t.replaceLogical(rightColumns()[i], rights[i]);
}

} // namespace

std::vector<UserEntry> ListUsers() {
    std::vector<UserEntry> users;
    TMOR_Apollo handle(UserIdsPath());
    TableOpen(handle);
    for (auto& t = handle.table(); !t.eof(); t.skip()) {
        UserEntry entry;
        entry.userId = t.getString("USER_NAME");
        for (std::size_t i = 0; i < RightCount; ++i)
            entry.rights[i] = t.getLogical(rightColumns()[i]);
        users.push_back(std::move(entry));
    }
    TableClose(handle);
    return users;
}

Rights NewUserRights() {
    Rights r{};
    // Rights starts all false, so only these seven own-item rights and View Summaries of others
    // end up set.
    for (Right own : {LVL_AI_A, LVL_AI_D, LVL_AI_T, LVL_AI_VS, LVL_AI_VD, LVL_AI_VL, LVL_AI_ED})
        r[own] = true;
    r[LVL_OU_VS] = true;
    return r;
}

void ApplyRightRules(Rights& rights, Right changed) {
    // Only the pair of the box that changed is adjusted: unchecking own View Details clears own
    // Edit Details, and checking own Edit Details sets own View Details. The others-items pair
    // works the same way.
    if (changed == LVL_AI_VD && !rights[LVL_AI_VD])
        rights[LVL_AI_ED] = false;
    if (changed == LVL_AI_ED && rights[LVL_AI_ED])
        rights[LVL_AI_VD] = true;
    if (changed == LVL_OU_VD && !rights[LVL_OU_VD])
        rights[LVL_OU_ED] = false;
    if (changed == LVL_OU_ED && rights[LVL_OU_ED])
        rights[LVL_OU_VD] = true;
}

bool UserExists(const std::string& userId) {
    TMOR_Apollo handle(UserIdsPath());
    TableOpen(handle);
    const bool found = seekUser(handle.table(), userId);
    TableClose(handle);
    return found;
}

std::optional<std::string> UserIdProblem(const std::string& userId) {
    // An all-blank id fails here, before the blank-at-the-ends test.
    if (trimmed(userId).empty())
        return std::string("A user id can not be empty.");
    if (userId.front() == ' ' || userId.back() == ' ' || trimmed(userId) != userId)
        return std::string("A user id can not begin or end with a blank.");
    if (containsControlCharacter(userId) || !isValidUtf8(userId))
        return std::string("A user id can not hold control characters.");
    // Counts lead bytes only, after the UTF-8 check, so a two-byte letter counts once. 35 two-byte
    // letters pass here yet take 70 bytes for the width test below.
    std::size_t characters = 0;
    for (unsigned char c : userId)
        characters += (c & 0xC0) != 0x80;
    if (characters > kUserIdLength)
        return "A user id can hold at most " + std::to_string(kUserIdLength) + " characters.";
    // The column holds UTF-8 bytes: an id cut there could never log in again.
    if (userId.size() > static_cast<std::size_t>(widths::UserId))
        return "This user id is too long: its letters take more than the " + std::to_string(widths::UserId) +
               " bytes a user id is stored in.";
    return std::nullopt;
}

// substr cuts both sides at 15 bytes, and an empty password is always accepted.
std::optional<std::string> NewPasswordProblem(const std::string& password) {
    // Only the first 15 characters of a password count.
    if (!password.empty() && password.substr(0, 15) == serviceModePassword().substr(0, 15))
        return std::string("This password is reserved for Kelvane's service mode.  Choose a different password.");
    return std::nullopt;
}

std::optional<std::string> AddUser(const std::string& userId, const std::string& password, const Rights& rights) {
    if (auto problem = UserIdProblem(userId))
        return problem;
    if (auto problem = NewPasswordProblem(password))
        return problem;
    const std::string hash = HashPassword(password); // before the table is opened: hashing takes a moment
    TMOR_Apollo handle(UserIdsPath(), 0);
    TableOpen(handle);
    auto& t = handle.table();
    if (seekUser(t, userId))
        return "User ID already exists.  Choose a different value for User Id.";
    // appendBlank adds an empty row that the following replacements fill, and commit writes it.
    t.appendBlank();
    t.replaceString("USER_NAME", userId);
    t.replaceString("PWD", hash);
    writeRights(t, rights);
    t.commit();
    TableClose(handle);
    return std::nullopt;
}

bool SaveUser(const std::string& userId, const std::optional<std::string>& newPassword, const Rights& rights) {
    const std::string& id = userId; // compared as stored
    if (newPassword)
        if (auto problem = NewPasswordProblem(*newPassword))
            throw std::invalid_argument(*problem);
    // The password is checked before hashing. An empty new password hashes to an empty string,
    // which removes it.
    const std::string hash = newPassword ? HashPassword(*newPassword) : std::string();
    TMOR_Apollo handle(UserIdsPath());
    TableOpen(handle);
    auto& t = handle.table();
    const bool found = seekUser(t, id);
    if (found) {
        t.edit();
        if (newPassword)
            t.replaceString("PWD", hash);
        // Administrator's rights columns are never rewritten, whatever rights are passed.
        if (id != kAdministrator)
            writeRights(t, rights);
        t.commit();
    }
    TableClose(handle);
    return found;
}

std::string SetUserPassword(const std::string& userId, const std::string& password) {
    // The hash is made and returned even when no row matches, so the caller gets the stored form
    // either way.
    const std::string hash = HashPassword(password);
    TMOR_Apollo handle(UserIdsPath());
    TableOpen(handle);
    auto& t = handle.table();
    if (seekUser(t, userId)) {
        t.edit();
        t.replaceString("PWD", hash);
        t.commit();
    }
    TableClose(handle);
    return hash;
}

std::optional<std::string> DeleteUser(const std::string& userId) {
    if (userId == kAdministrator)
        return "The Administrator id can not be deleted.";
    TMOR_Apollo handle(UserIdsPath());
    TableOpen(handle);
    auto& t = handle.table();
    // Only the first matching row is marked deleted, and TablePack runs only when a row matched. A
    // missing id still returns nullopt.
    if (seekUser(t, userId)) {
        t.markDeleted();
        TablePack(handle);
    }
    TableClose(handle);
    return std::nullopt;
}

std::string UserDeletionQuestion(const std::string& userId) {
    // Two \r on each side set the id apart from the surrounding text.
    return "You have requested to delete the the following user id: \r\r" + userId + "\r\rIs this correct?";
}

} // namespace kelvane
