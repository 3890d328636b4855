// The database primer from the command line: what dbseed does at installation, with a report of each value.
#include "AppPaths.h"
#include "CtlFrame.h"
#include "CtlLogin.h"
#include "InstanceChannel.h"
#include "engine/ItemCommands.h"
#include "store/DatabasePrimer.h"

#include <ostream>

namespace kelvane::ctl {

namespace {

int seedCommand(const Command& self, Context& ctx, const std::vector<std::string>& args) {
    expectArgs(self, args, 0, 1);
    // The primer also writes the last login's user id, which with a skipped login screen decides whom
    // kelvane and kelvanectl run as: only Administrator may set it this way.
    if (loggedInUser(ctx).userId != kAdministrator)
        throw CommandError("only the user Administrator may fill the settings from an INI file");
    const std::string path = args.empty() ? InitialIniPath() : args[0];
    // A mistyped name must not reset every setting to its default.
    const PrimerResult result = PrimeAppSettings(path, MissingIni::Refuse);
    if (result.error)
        throw CommandError(*result.error);
    std::size_t changed = 0, added = 0;
    for (const auto& s : result.settings) {
        ctx.out << "[" << s.section << "] " << s.item << "=" << s.value << (s.fromIni ? "" : " (default)") << ": ";
        if (s.rowsChanged == 0)
            ctx.out << "added\n";
        else
            ctx.out << std::to_string(s.rowsChanged) << (s.rowsChanged == 1 ? " row" : " rows") << " changed\n";
        changed += s.rowsChanged;
        added += s.rowsChanged == 0;
    }
    ctx.out << std::to_string(result.settings.size()) << " settings stored from " << path << ": "
            << std::to_string(changed) << " rows changed, " << std::to_string(added) << " rows added\n";
    // A running kelvane takes the exit question and the clock format from the table again.
    InstanceChannel::send(ctx.appDir, OptionsChangedMessage());
    return 0;
}

} // namespace

std::vector<Command> seedCommands() {
    return {makeCommand("seed", "[FILE]",
                        "fill the settings table from INITIAL.INI (or FILE) as the installation does; keys the "
                        "file lacks get their defaults",
                        seedCommand)};
}

} // namespace kelvane::ctl
