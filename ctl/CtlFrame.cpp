/*
 * Parses the kelvanectl command line, finds the named command in one table built from every
 * command group, and runs it with a Context holding the application folder, the two output streams
 * and the login options. runCtl reads leading "--" options, takes the next word as the command
 * name and hands every later word to the command unchanged. The folder is settled and its secrets
 * loaded only once a known command is about to run, so "--help" and "COMMAND --help" need no
 * folder. Errors become exit statuses printed as one line on err: UsageError gives 2, CommandError
 * and any other std::exception give 1. While runCtl runs, library messages reach err through a
 * StreamSink that is unset on every return.
 */
#include "CtlFrame.h"

#include "AppFolder.h"
#include "AppPaths.h"
#include "AppSecrets.h"
#include "MessageSink.h"
#include "dbf/FileIo.h"

#include <cstdlib>
#include <filesystem>
#include <ostream>

namespace kelvane::ctl {

namespace {

// kelvanectl in an application folder works on that folder; the packaged one (in /usr/lib/kelvane, not an
// application folder) on the user's folder that the desktop launcher prepares.
std::string defaultAppDir() {
    // The program's own folder wins when it holds a Database subfolder; the error_code overload
    // makes a missing or unreadable folder count as "not one" instead of throwing.
    const std::string own = ownProgramDir();
    std::error_code ec;
    if (std::filesystem::is_directory(own + "/Database", ec))
        return own;
    const char* data = std::getenv("XDG_DATA_HOME");
    // Only an absolute XDG_DATA_HOME counts, as the XDG base-directory rules require; a relative
    // value such as "data" falls through to HOME.
    if (data && data[0] == '/')
        return std::string(data) + "/kelvane";
    const char* home = std::getenv("HOME");
    // With HOME unset or empty the folder becomes relative to the working directory:
    // "./.local/share/kelvane".
    return std::string(home && *home ? home : ".") + "/.local/share/kelvane";
}

// Writes each information message as one line on the stream it references, so the stream must
// outlive the sink's registration.
class StreamSink : public MessageSink {
public:
    explicit StreamSink(std::ostream& err) : m_err(err) {}
    void information(const std::string& text) override { m_err << text << '\n'; }

private:
    std::ostream& m_err;
};

void printHelp(std::ostream& out) {
    out << "Usage: kelvanectl [--appdir DIR] COMMAND [ARGUMENTS...]\n"
           "Command-line companion of the Kelvane job scheduler.\n\n"
           "  --appdir DIR          the application folder (default: the folder of kelvanectl when it is one,\n"
           "                        else $XDG_DATA_HOME/kelvane, as an installed package keeps it)\n"
           "  --user ID             log in as this user; the password is read from the terminal without\n"
           "                        echo, from --password-file FILE or from KELVANE_PASSWORD\n"
           "  --password-file FILE  a file whose first line is the password\n"
           "  --help                this text; COMMAND --help shows the arguments of one command\n\n"
           "Without --user, commands run as the last user who logged in only when Kelvane is set to start\n"
           "without the login screen.\n\n"
           "Commands:\n";
    for (const auto& c : commands()) {
        std::string head = "  " + c.name + (c.usage.empty() ? "" : " " + c.usage);
        out << head;
        // Heads of up to 33 characters are padded so that every summary starts in column 35; e.g.
        // "  init DIR" is 10 characters and gets 24 spaces. Longer heads put the summary on the
        // next line, indented by 34 spaces.
        if (head.size() < 34)
            out << std::string(34 - head.size(), ' ');
        else
            out << "\n" << std::string(34, ' ');
        out << c.summary << "\n";
    }
    out << "\nExit status: 0 success, 1 refused or failed, 2 wrong usage.\n";
}

} // namespace

const std::vector<Command>& commands() {
    // Built once, on the first call, by moving each group's commands in; the order of the groups
    // is both the --help order and the order runCtl searches.
    static const std::vector<Command> all = [] {
        std::vector<Command> list;
        for (auto group : {installCommands, seedCommands, itemFileCommands, storeCommands, dateCommands,
                           settingsCommands, engineCommands, calendarCommands, reportCommands, launchCommands,
                           userCommands, shellCommands, serviceCommands, storageCommands})
            for (auto& c : group())
                list.push_back(std::move(c));
        return list;
    }();
    return all;
}

void expectArgs(const Command& command, const std::vector<std::string>& args, std::size_t min, std::size_t max) {
    // Both bounds are inclusive: min 1, max 1 accepts exactly one argument.
    if (args.size() < min || args.size() > max)
        throw UsageError("usage: kelvanectl " + command.name + (command.usage.empty() ? "" : " " + command.usage));
}

Command makeCommand(std::string name, std::string usage, std::string summary,
                    int (*body)(const Command&, Context&, const std::vector<std::string>&)) {
    Command command{std::move(name), std::move(usage), std::move(summary), nullptr};
    // The capture copies the command before run is assigned, so the body's `self` has name, usage
    // and summary but an empty run.
    command.run = [self = command, body](Context& ctx, const std::vector<std::string>& args) {
        return body(self, ctx, args);
    };
    return command;
}

std::int32_t parseRecordNumber(const std::string& text) {
    std::size_t used = 0;
    long value = 0;
    try {
        // stol throws on text without a leading number and on values beyond long; used is then
        // reset to 0 so that these cases fail the check below, like "12abc" (used 2 of 5), "0" or
        // "-3".
        value = std::stol(text, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    if (used != text.size() || value < 1 || value > 2147483647)
        throw UsageError("not a record number: \"" + text + "\"");
    return static_cast<std::int32_t>(value);
}

int runCtl(const std::vector<std::string>& argsIn, std::ostream& out, std::ostream& err) {
    StreamSink sink(err);
    setMessageSink(&sink);
    // Clears the sink on every way out of runCtl, exceptions included, so no pointer to the local
    // sink stays registered.
    struct RestoreSink {
        ~RestoreSink() { setMessageSink(nullptr); }
    } restore;

    std::vector<std::string> args = argsIn;
    std::string appDir, user, passwordFile;
    try {
        std::size_t i = 0;
        // Options are read only before the command name; an option needing a value that comes
        // last, such as a trailing "--user", ends as an unknown option.
        while (i < args.size() && args[i].rfind("--", 0) == 0) {
            if (args[i] == "--help") {
                printHelp(out);
                return 0;
            }
            if (args[i] == "--appdir" && i + 1 < args.size()) {
                appDir = args[i + 1];
                i += 2;
                continue;
            }
            if (args[i].rfind("--appdir=", 0) == 0) {
                appDir = args[i].substr(9);
                ++i;
                continue;
            }
            if ((args[i] == "--user" || args[i] == "--password-file") && i + 1 < args.size()) {
                (args[i] == "--user" ? user : passwordFile) = args[i + 1];
                i += 2;
                continue;
            }
            throw UsageError("unknown option " + args[i] + " (see kelvanectl --help)");
        }
        if (i >= args.size())
            throw UsageError("no command given (see kelvanectl --help)");
        const std::string name = args[i];
        // Everything after the name, words beginning with "--" included, belongs to the command.
        std::vector<std::string> rest(args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end());
        const Command* command = nullptr;
        // The search does not stop at a match, so of two commands with one name the later one
        // runs.
        for (const auto& c : commands())
            if (c.name == name)
                command = &c;
        if (!command)
            throw UsageError("unknown command \"" + name + "\" (see kelvanectl --help)");
        // Help for a command is given only for exactly "COMMAND --help"; it is printed before any
        // folder, secret or login is touched.
        if (rest.size() == 1 && rest[0] == "--help") {
            out << "Usage: kelvanectl " << command->name << (command->usage.empty() ? "" : " " + command->usage) << "\n"
                << command->summary << "\n";
            return 0;
        }
        if (appDir.empty())
            appDir = defaultAppDir();
        setAppDir(appDir);
        // The secrets are loaded from the folder just set, before the command runs, so a command
        // can read tables with them.
        loadAppSecrets(AppDir());
        Context context{AppDir(), out, err, user, passwordFile};
        return command->run(context, rest);
    } catch (const UsageError& e) {
        err << "kelvanectl: " << e.what() << "\n";
        return 2;
    } catch (const CommandError& e) {
        err << "kelvanectl: " << e.what() << "\n";
        return 1;
    } catch (const std::exception& e) {
        err << "kelvanectl: " << dbf::failureReason(e) << "\n"; // a full disk named as such
        return 1;
    }
}

} // namespace kelvane::ctl
