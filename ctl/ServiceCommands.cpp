// The Kelvane service as a systemd user unit: service install|remove|status|start.
#include "CtlFrame.h"
#include "CtlLogin.h"
#include "shell/ServiceRelaunch.h"
#include "users/UserRights.h"

#include <filesystem>
#include <ostream>

namespace kelvane::ctl {

namespace {

std::string usage(const Command& self) {
    return "usage: kelvanectl " + self.name + " " + self.usage;
}

// A unit that runs the scheduler with every right decides what runs on this account: an administrative act.
void requireAdministrator(Context& ctx) {
    if (loggedInUser(ctx).userId != kAdministrator)
        throw CommandError("only the user Administrator may install or remove the Kelvane service");
}

// Runs after the unit file was already changed. A nonzero reload status fails the command anyway,
// and the message asks for the reload by hand.
void reloaded(const ServiceUnitChange& change) {
    if (change.reloadStatus != 0)
        throw CommandError(change.unitPath + " was changed, but `systemctl --user daemon-reload` failed (status " +
                           std::to_string(change.reloadStatus) + "); run it before using the service");
}

// Steps in order: the right, a regular file kelvane in the folder, writing the unit, the reload
// check, then the optional enable. A failed enable leaves the unit installed and reloaded.
int install(Context& ctx, bool enable) {
    requireAdministrator(ctx);
    std::error_code ec;
    // The error_code overload keeps a filesystem error from throwing, and any such error counts as
    // no program.
    if (!std::filesystem::is_regular_file(ctx.appDir + "/kelvane", ec))
        throw CommandError("there is no program kelvane in " + ctx.appDir);
    const ServiceUnitChange change = InstallServiceUnit(ctx.appDir);
    if (change.error)
        throw CommandError(*change.error);
    ctx.out << "Installed " << change.unitPath << "\n";
    if (change.replacedOther)
        ctx.out << "It replaces the unit of another application folder.\n";
    reloaded(change);
    if (enable) {
        if (const int status = RunAndWait(ServiceEnableWords()); status != 0)
            throw CommandError("`systemctl --user enable kelvane.service` failed (status " + std::to_string(status) +
                               ")");
        ctx.out << "Enabled: the service starts when you log in.\n";
    }
    return 0;
}

int remove(Context& ctx) {
    requireAdministrator(ctx);
    const ServiceUnitChange change = RemoveServiceUnit();
    if (change.error)
        throw CommandError(*change.error);
    // Removing an absent unit is not an error: the path is printed and 0 returned without a
    // reload.
    if (!change.wasInstalled) {
        ctx.out << "Not installed: " << change.unitPath << "\n";
        return 0;
    }
    ctx.out << "Removed " << change.unitPath << "\n";
    reloaded(change);
    return 0;
}

// Needs no login and no right; it only reads the unit's state and whether the service is active.
int status(Context& ctx) {
    ctx.out << "Unit file: " << ServiceUnitPath();
    if (!ServiceUnitInstalled())
        ctx.out << " (not installed)\n";
    else if (ServiceUnitRunsFolder(ctx.appDir))
        ctx.out << " (runs this application folder)\n";
    else
        ctx.out << " (runs another application folder)\n";
    ctx.out << "Service: " << (ServiceIsActive() ? "active" : "not active") << "\n";
    return 0;
}

// What KVSrvrReStart does on Yes, for a terminal; the failure is told here, as nobody else would.
int start(Context& ctx) {
    // Needs no login. The hint to install is added only when the unit file is absent.
    if (const int status = StartService(); status != 0)
        throw CommandError("`systemctl --user start kelvane.service` failed (status " + std::to_string(status) + ")" +
                           (ServiceUnitInstalled() ? "" : "; the unit is not installed (service install)"));
    ctx.out << "Started kelvane.service\n";
    return 0;
}

int serviceCommand(const Command& self, Context& ctx, const std::vector<std::string>& args) {
    if (args.empty())
        throw UsageError(usage(self));
    const std::string& action = args[0];
    // "install" accepts only "--enable" as a second word. "install a b" fails this size test and
    // then reaches the usage error below, as does "status x".
    if (action == "install" && args.size() <= 2) {
        if (args.size() == 2 && args[1] != "--enable")
            throw UsageError(usage(self));
        return install(ctx, args.size() == 2);
    }
    if (args.size() != 1)
        throw UsageError(usage(self));
    if (action == "remove")
        return remove(ctx);
    if (action == "status")
        return status(ctx);
    if (action == "start")
        return start(ctx);
    throw UsageError(usage(self));
}

} // namespace

std::vector<Command> serviceCommands() {
    return {makeCommand("service", "install [--enable] | remove | status | start",
                        "the Kelvane service (a systemd user unit running kelvane of this folder in service mode): "
                        "install or remove it (Administrator only), show whether it runs, start it",
                        serviceCommand)};
}

} // namespace kelvane::ctl
