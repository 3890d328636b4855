#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <stdexcept>
#include <string>
#include <vector>

namespace kelvane {
class ScheduleList;
}

namespace kelvane::ctl {

// A wrong command line: exit status 2.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A refused or failed command: exit status 1 with the message on one line.
class CommandError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct Context {
    std::string appDir;
    std::ostream& out;
    std::ostream& err;
    std::string userOption;   // --user ID
    std::string passwordFile; // --password-file FILE
};

struct Command {
    std::string name;
    std::string usage;   // arguments after the command name
    std::string summary; // one line for --help
    std::function<int(Context&, const std::vector<std::string>& args)> run;
};

// Runs `kelvanectl [--appdir DIR] COMMAND ARGS...` (args without the program name); returns the exit status.
int runCtl(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// Every command of the program, in the order --help lists them.
const std::vector<Command>& commands();

// Command groups; each lives in its own source file.
std::vector<Command> installCommands();
std::vector<Command> seedCommands();
std::vector<Command> serviceCommands();
std::vector<Command> storeCommands();
std::vector<Command> dateCommands();
std::vector<Command> userCommands();
std::vector<Command> shellCommands();
std::vector<Command> reportCommands();
// The schedule list as kelvane keeps it: display formats from the options, sort settings from config.ini.
ScheduleList PreparedScheduleList();
std::vector<Command> engineCommands();
std::vector<Command> calendarCommands();
std::vector<Command> itemFileCommands();
std::vector<Command> launchCommands();
std::vector<Command> settingsCommands();
std::vector<Command> storageCommands();

// Builds a command whose body also receives its own description (for usage messages).
Command makeCommand(std::string name, std::string usage, std::string summary,
                    int (*body)(const Command&, Context&, const std::vector<std::string>&));

// Parses a record number argument; UsageError when it is not a whole number above 0.
std::int32_t parseRecordNumber(const std::string& text);

// Throws UsageError unless `args` has between min and max entries.
void expectArgs(const Command& command, const std::vector<std::string>& args, std::size_t min, std::size_t max);

} // namespace kelvane::ctl
