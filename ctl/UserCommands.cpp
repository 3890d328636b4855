// Maintenance of user ids, for the user Administrator: users, user add|passwd|rights|delete.
#include "CtlFrame.h"
#include "Words.h"
#include "CtlLogin.h"
#include "IniFile.h"
#include "users/UserMaintenance.h"

#include <ostream>

namespace kelvane::ctl {

namespace {

// Takes "--name VALUE" out of the arguments.
std::string takeOption(std::vector<std::string>& args, const std::string& name) {
    // Only the first occurrence with a value after it is taken; a name in last place has no value
    // and stays. For "add bob --new-password-file p.txt" the result is "p.txt" and the arguments
    // become "add bob". Without the option an empty string comes back.
    for (std::size_t i = 0; i + 1 < args.size(); ++i)
        if (args[i] == name) {
            std::string value = args[i + 1];
            args.erase(args.begin() + static_cast<std::ptrdiff_t>(i), args.begin() + static_cast<std::ptrdiff_t>(i) + 2);
            return value;
        }
    return {};
}

// "+LVL_OU_D" grants a right, "-LVL_AI_T" takes it away; the dialog's check-box rules follow each change.
void applyRightTokens(Rights& rights, const std::vector<std::string>& tokens) {
    // Tokens are applied left to right, each followed by the right rules, so a later token or its
    // rules can change what an earlier one set.
    for (const auto& token : tokens) {
        if (token.size() < 2 || (token[0] != '+' && token[0] != '-'))
            throw UsageError("a right is given as +NAME or -NAME, for example +LVL_OU_VD: \"" + token + "\"");
        int found = -1;
        // Names match ignoring case, so "+lvl_ou_d" grants LVL_OU_D; the sign alone decides the
        // value.
        for (std::size_t i = 0; i < RightCount; ++i)
            if (equalsNoCase(rightColumns()[i], token.substr(1)))
                found = static_cast<int>(i);
        if (found < 0)
            throw UsageError("unknown right \"" + token.substr(1) + "\"");
        rights[found] = token[0] == '+';
        ApplyRightRules(rights, static_cast<Right>(found));
    }
}

void printUsers(std::ostream& out) {
    out << "USER_NAME";
    for (const char* right : rightColumns())
        out << "\t" << right;
    out << "\n";
    for (const auto& user : ListUsers()) {
        out << tabField(user.userId);
        // One T or F per entry of the user's rights, after the tab-safe user id.
        for (bool granted : user.rights)
            out << "\t" << (granted ? "T" : "F");
        out << "\n";
    }
}

int usersCommand(const Command& self, Context& ctx, const std::vector<std::string>& args) {
    expectArgs(self, args, 0, 0);
    // administrator(ctx) runs before anything is listed.
    administrator(ctx);
    printUsers(ctx.out);
    return 0;
}

std::optional<UserEntry> findUser(const std::string& id) {
    // Exact, case-sensitive match on the user id; nullopt when no user has it.
    for (auto& user : ListUsers())
        if (user.userId == id)
            return user;
    return std::nullopt;
}

int userCommand(const Command& self, Context& ctx, const std::vector<std::string>& argsIn) {
    std::vector<std::string> args = argsIn;
    // The option is removed first, so it may stand anywhere among the arguments; the rights and
    // delete actions take it out but do not use it.
    const std::string passwordFile = takeOption(args, "--new-password-file");
    if (args.size() < 2)
        throw UsageError("usage: kelvanectl " + self.name + " " + self.usage);
    const std::string action = args[0];
    const std::string id = args[1];
    const std::vector<std::string> rest(args.begin() + 2, args.end());
    administrator(ctx);

    if (action == "add") {
        // Checks run in this order: the id's form, the right tokens, whether the id exists, and
        // only then is the new password read, so a bad id or right never asks for one.
        if (auto problem = UserIdProblem(id))
            throw CommandError(*problem);
        Rights rights = NewUserRights();
        applyRightTokens(rights, rest);
        if (UserExists(id))
            throw CommandError("User ID already exists.  Choose a different value for User Id.");
        if (auto refusal = AddUser(id, readNewPassword(passwordFile), rights))
            throw CommandError(*refusal);
        ctx.out << "Added user " << id << "\n";
        return 0;
    }
    // Every action but add needs an existing user, so an unknown action on a missing id reports
    // the missing user.
    auto user = findUser(id);
    if (!user)
        throw CommandError("there is no user id " + id);
    if (action == "passwd") {
        if (!rest.empty())
            throw UsageError("usage: kelvanectl user passwd ID [--new-password-file FILE]");
        // An invalid_argument from SaveUser becomes a CommandError with its text.
        try {
            SaveUser(id, readNewPassword(passwordFile), user->rights);
        } catch (const std::invalid_argument& e) {
            throw CommandError(e.what());
        }
        ctx.out << "Changed the password of " << id << "\n";
        return 0;
    }
    if (action == "rights") {
        // The Administrator id keeps its rights whatever the tokens say.
        if (id == kAdministrator)
            throw CommandError("Administrator Id Permissions May Not Be Changed.");
        applyRightTokens(user->rights, rest);
        // No password is passed, only the changed rights.
        SaveUser(id, std::nullopt, user->rights);
        ctx.out << "Changed the rights of " << id << "\n";
        return 0;
    }
    if (action == "delete") {
        if (!rest.empty())
            throw UsageError("usage: kelvanectl user delete ID");
        if (auto refusal = DeleteUser(id))
            throw CommandError(*refusal);
        ctx.out << "Deleted user " << id << " (their items keep their author)\n";
        return 0;
    }
    throw UsageError("usage: kelvanectl " + self.name + " " + self.usage);
}

} // namespace

std::vector<Command> userCommands() {
    return {
        makeCommand("users", "", "list the user ids and their rights (never passwords)", usersCommand),
        makeCommand("user",
                    "add ID [+RIGHT|-RIGHT...] | passwd ID | rights ID +RIGHT|-RIGHT... | delete ID "
                    "[--new-password-file FILE]",
                    "maintain user ids (Administrator only); a new password is read from --new-password-file, "
                    "KELVANE_NEW_PASSWORD or the terminal",
                    userCommand),
    };
}

} // namespace kelvane::ctl
