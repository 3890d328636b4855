/*
 * Decides which user a command runs as and hands out scheduled items only when that user may see
 * or change them, turning every refusal into a CommandError. A password comes from the first line
 * of a file, else from an environment variable, else from the controlling terminal with echo off.
 * loggedInUser writes the chosen user into the shared CurrentUser() object and returns it, so the
 * item checks and saves that follow work for that user. existingItem, permittedItem and
 * editableItem build on one another, each adding one check.
 */
#include "CtlLogin.h"

#include "AppSecrets.h"
#include "IniFile.h"
#include "dbf/FileIo.h"
#include "editor/EditorRules.h"
#include "store/AppSettings.h"
#include "store/SchedItemInfo.h"
#include "users/Login.h"
#include "users/UserMaintenance.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace kelvane::ctl {

namespace {

std::optional<std::string> readTerminal(const char* prompt) {
    // The terminal is opened directly rather than using stdin, so a password can be asked while
    // stdin carries an item file; an empty optional means no controlling terminal could be opened.
    int tty = ::open("/dev/tty", O_RDWR | O_CLOEXEC);
    if (tty < 0)
        return std::nullopt;
    termios saved{};
    // When tcgetattr fails the device is not a terminal, and the echo setting is left untouched.
    const bool isTerminal = ::tcgetattr(tty, &saved) == 0;
    if (isTerminal) {
        termios quiet = saved;
        // TCSAFLUSH also drops input typed before the prompt, so it cannot end up in the password.
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        ::tcsetattr(tty, TCSAFLUSH, &quiet);
    }
    (void)!::write(tty, prompt, std::strlen(prompt));
    std::string line;
    char c;
    // Reads byte by byte up to a line feed; end of input or a read error ends the line with what
    // was read so far, possibly nothing.
    while (::read(tty, &c, 1) == 1 && c != '\n')
        line += c;
    (void)!::write(tty, "\n", 1);
    if (isTerminal)
        ::tcsetattr(tty, TCSAFLUSH, &saved);
    ::close(tty);
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}

} // namespace

std::optional<std::string> readPassword(const std::string& file, const char* environment, const char* prompt) {
    if (!file.empty()) {
        std::string text;
        if (!dbf::readFile(file, text))
            throw CommandError("cannot read the password file " + file);
        // Without a line feed, find gives npos and the whole text is kept.
        text = text.substr(0, text.find('\n'));
        if (!text.empty() && text.back() == '\r')
            text.pop_back();
        return text;
    }
    // A variable that is set but empty yields an empty password rather than a terminal prompt.
    if (const char* value = std::getenv(environment))
        return std::string(value);
    return readTerminal(prompt);
}

std::string readNewPassword(const std::string& file) {
    // A file or the variable is present here, so readPassword returns a value or throws, and
    // dereferencing it is sound.
    if (!file.empty() || std::getenv("KELVANE_NEW_PASSWORD"))
        return *readPassword(file, "KELVANE_NEW_PASSWORD", "");
    auto first = readTerminal("New password: ");
    if (!first)
        throw CommandError("no new password given: use --new-password-file FILE or KELVANE_NEW_PASSWORD");
    auto second = readTerminal("New password confirmed: ");
    // A second read that gets no terminal compares unequal to the first value and is refused like
    // a mismatch.
    if (first != second)
        throw CommandError("the two new passwords differ; nothing was changed");
    return *first;
}

const TCurrentUser& loggedInUser(Context& ctx) {
    TCurrentUser& user = CurrentUser();
    if (!ctx.userOption.empty()) {
        if (!UserExists(ctx.userOption))
            throw CommandError("Invalid password, please try again.");
        // An account without a password needs none; otherwise ask for it.
        TCurrentUser probe;
        LoadUserRights(ctx.userOption, probe);
        std::string entered;
        // The password is asked for when the account has one, or when a source was given;
        // otherwise an empty password goes to CheckLogin.
        if (!probe.password.empty() || !ctx.passwordFile.empty() || std::getenv("KELVANE_PASSWORD")) {
            auto password = readPassword(ctx.passwordFile, "KELVANE_PASSWORD", "Password: ");
            if (!password)
                throw CommandError("no password given for " + ctx.userOption +
                                   ": use --password-file FILE or KELVANE_PASSWORD, or run from a terminal");
            entered = *password;
        }
        TCurrentUser login;
        if (!CheckLogin(ctx.userOption, entered, login))
            throw CommandError("Invalid password, please try again.");
        user = login;
    } else {
        const TRecSchedOptions options = GetOptions();
        if (options.SkipLoginScreenWhenStarted != "Y")
            throw CommandError("not logged in: give --user ID (the password is read from the terminal, from "
                               "--password-file FILE or from KELVANE_PASSWORD)");
        // As the start-up does without the login screen: the last user, with the rights stored for them.
        user = TCurrentUser{options.L234I.substr(0, kUserIdLength), options.L234P, {}};
        if (!options.L234I.empty())
            LoadUserRights(options.L234I, user);
    }
    return user;
}

TSchedRecord existingItem(std::int32_t recNo) {
    if (!SchedItemExists(recNo))
        throw CommandError("there is no scheduled item with record number " + std::to_string(recNo));
    TSchedRecord record;
    SchedItemGet(recNo, record);
    return record;
}

TSchedRecord permittedItem(const TCurrentUser& user, std::int32_t recNo, ItemCommand command) {
    TSchedRecord item = existingItem(recNo);
    // AccessRefusal returns the refusal text, or nothing when the command is allowed.
    if (auto refusal = AccessRefusal(user, command, item.AUTHOR))
        throw CommandError(*refusal);
    return item;
}

TSchedRecord editableItem(const TCurrentUser& user, std::int32_t recNo) {
    TSchedRecord item = permittedItem(user, recNo, ItemCommand::ViewEdit);
    if (!MayEditItem(user, false, item.AUTHOR))
        throw CommandError(kViewOnlyNotice);
    return item;
}

const TCurrentUser& administrator(Context& ctx) {
    const TCurrentUser& user = loggedInUser(ctx);
    // Only an exact match with kAdministrator passes; a successful login as any other user is
    // still refused.
    if (user.userId != kAdministrator)
        throw CommandError("only the user Administrator may maintain user ids");
    return user;
}

} // namespace kelvane::ctl
