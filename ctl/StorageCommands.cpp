// What grows in the application folder, and its compaction: storage.
#include "CtlFrame.h"
#include "logs/StorageUse.h"

#include <ostream>

namespace kelvane::ctl {

namespace {

// A negative count prints as "-" instead of a number; BYTES and BOUND are printed as they come.
std::string count(long long value) {
    return value < 0 ? std::string("-") : std::to_string(value);
}

int storageCommand(const Command& self, Context& ctx, const std::vector<std::string>& args) {
    expectArgs(self, args, 0, 1);
    if (args.size() == 1 && args[0] != "--compact")
        throw UsageError("unknown argument \"" + args[0] + "\" (usage: kelvanectl storage [--compact])");
    // With --compact no table is listed: each done line goes to standard output and each problem
    // to standard error, and one problem makes the exit status 1.
    if (!args.empty()) {
        const CompactionReport report = CompactStorage();
        for (const auto& line : report.done)
            ctx.out << line << "\n";
        // Printed only when there is neither a done line nor a problem.
        if (report.done.empty() && report.problems.empty())
            ctx.out << "Nothing to compact\n";
        for (const auto& problem : report.problems)
            ctx.err << "kelvanectl: " << problem << "\n";
        return report.problems.empty() ? 0 : 1;
    }
    // A row that could not be counted is still printed; its problem goes to standard error and
    // makes the exit status 1 once the whole table is out.
    bool complete = true;
    ctx.out << "PATH\tBYTES\tLIVE\tDELETED\tBOUND\n";
    for (const StorageEntry& e : StorageUse()) {
        ctx.out << e.path << "\t" << e.bytes << "\t" << count(e.live) << "\t" << count(e.deleted) << "\t" << e.bound
                << "\n";
        if (!e.problem.empty()) {
            ctx.err << "kelvanectl: " << e.path << " could not be counted: " << e.problem << "\n";
            complete = false;
        }
    }
    return complete ? 0 : 1;
}

} // namespace

std::vector<Command> storageCommands() {
    return {makeCommand("storage", "[--compact]",
                        "the size of every table and log that grows, with its live and deleted rows or lines and "
                        "what bounds it; --compact packs the tables, trims the logs and rotates the operation log "
                        "now (safe while kelvane runs)",
                        storageCommand)};
}

} // namespace kelvane::ctl
