// Runs and their logs: run, stop, logs.
#include "AppPaths.h"
#include "CtlFrame.h"
#include "CtlLogin.h"
#include "MOR002.h"
#include "MORApolloHelpers.h"
#include "RunFiles.h"
#include "Words.h"
#include "engine/ApplicationInfo.h"
#include "engine/ItemCommands.h"
#include "logs/LaunchResults.h"
#include "users/UserRights.h"

#include <charconv>
#include <optional>
#include <ostream>
#include <string_view>

namespace kelvane::ctl {

namespace {

int runCommand(const Command& self, Context& ctx, const std::vector<std::string>& args) {
    expectArgs(self, args, 1, 1);
    const std::int32_t recNo = parseRecordNumber(args[0]);
    // permittedItem both checks the Test right and returns the item's record; its TITLE is printed
    // once the run has started.
    const TSchedRecord item = permittedItem(loggedInUser(ctx), recNo, ItemCommand::Test);
    LaunchCheckReport report;
    bool running = false;
    // When preparation declines, running is checked first, so an active run is reported on its own
    // rather than through the collected reasons.
    if (!PrepareExecProfile(recNo, true, &report, &running)) {
        if (running)
            throw CommandError("item " + std::to_string(recNo) + " was not started: a run of it is still active");
        std::string why;
        // Joins the reasons with "; ". For example, reasons {"A", "B"} give "A; B". An empty list
        // leaves the message ending after "was not started: ".
        for (const auto& reason : report.reasons)
            why += (why.empty() ? "" : "; ") + reason;
        throw CommandError("item " + std::to_string(recNo) + " was not started: " + why);
    }
    // Starting is a separate step from preparing and takes the same report. Its only failure
    // reported here is a missing controller program, and the path where it was expected goes into
    // the message.
    if (!StartPreparedRun(recNo, report))
        throw CommandError("the controller program is missing: " + runfiles::controllerProgram(AppDir()));
    ctx.out << "Started a test run of item " << recNo << " (" << item.TITLE << ")\n";
    return 0;
}

// Ends the running program of an item and its restarts, as the main window's Stop Run does, and waits for
// the run to end: the program gets five seconds after SIGTERM before it is killed.
int stopCommand(const Command& self, Context& ctx, const std::vector<std::string>& args) {
    expectArgs(self, args, 1, 1);
    const std::int32_t recNo = parseRecordNumber(args[0]);
    // A user who may start an item may stop it.
    const TCurrentUser& user = loggedInUser(ctx);
    permittedItem(user, recNo, ItemCommand::Test);
    // StopItemRun is given up to ten seconds to see the run end, and the logged-in user's id goes
    // with the request.
    const StopRunOutcome outcome = StopItemRun(recNo, user.userId, std::chrono::seconds(10));
    // asked == 0 means nothing was asked to stop, which is an error. Any other outcome is printed,
    // and the exit code tells a complete stop (0) from an incomplete one (1).
    if (outcome.asked == 0)
        throw CommandError(StopRunMessage(recNo, outcome));
    ctx.out << StopRunMessage(recNo, outcome) << "\n";
    return outcome.complete() ? 0 : 1; // success only for a stop that is done and recorded
}

// A whole decimal number of at most nine digits; -1 for anything else.
int launchNumberValue(std::string_view text) {
    int value = -1;
    // The nine-digit limit keeps the value below 1,000,000,000, within int, so from_chars cannot
    // overflow. For example, "007" gives 7, while "12a", "" and "1234567890" give -1.
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string_view::npos)
        return -1;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// The line of the launch named LAUNCH: its line number in the listing (from 1), or "<launch request id>:<launch
// number>" where that names one line.
std::size_t launchLine(const LaunchResults& results, std::int32_t recNo, const std::string& launch) {
    // Built up front because both forms of LAUNCH use the same not-found message.
    const std::string none = "item " + std::to_string(recNo) + " has no launch " + launch + " in its execution log";
    // rfind splits at the last colon, so an id that holds colons stays whole: "a:b:3" is request
    // id "a:b" with launch number 3.
    const std::size_t colon = launch.rfind(':');
    if (colon == std::string::npos) {
        const int line = launchNumberValue(launch);
        if (line < 0)
            throw UsageError("LAUNCH is a line number of the listing or <launch request id>:<launch number>: " +
                             launch);
        // A colon-free LAUNCH is a 1-based line number, so "3" selects index 2. "0" passes the
        // digit check but fails this range check, so it counts as a missing launch rather than a
        // usage error.
        if (line < 1 || static_cast<std::size_t>(line) > results.lines().size())
            throw CommandError(none);
        return static_cast<std::size_t>(line) - 1;
    }
    // The part after the colon must be digits: "x:" leaves an empty string, which gives -1 and a
    // usage error. An empty request id, as in ":3", is passed on as it is.
    const int number = launchNumberValue(std::string_view(launch).substr(colon + 1));
    if (number < 0)
        throw UsageError("LAUNCH is a line number of the listing or <launch request id>:<launch number>: " + launch);
    const auto lines = results.linesOfLaunch(launch.substr(0, colon), number);
    if (lines.empty())
        throw CommandError(none);
    // Several matching lines happen when the programs of a simple list share one request id and
    // launch number, so the caller must pick one by line number.
    if (lines.size() > 1)
        throw CommandError("launch " + launch + " names " + std::to_string(lines.size()) +
                           " lines (the programs of a simple list): name one by its line number");
    return lines.front();
}

int printLaunchOutput(Context& ctx, std::int32_t recNo, const std::string& launch) {
    // The execution log is read again on every call, and the line index found below refers to this
    // reading.
    const LaunchResults results(runfiles::executionLog(AppDir(), recNo));
    const std::size_t line = launchLine(results, recNo, launch);
    const auto output = results.output(line);
    // The output is optional and is absent for a launch whose output was not kept.
    if (!output)
        throw CommandError("no output was kept for launch " + launch + " of item " + std::to_string(recNo) +
                           " (only tracked launches keep theirs)");
    ctx.out << *output;
    const LaunchStatus status = results.status(line);
    // outputBytes counts everything the launch wrote. When it exceeds the kept text, only the tail
    // was kept, and the note goes to err so that out holds just the output. For example, 100000
    // written with 65536 kept prints the note.
    if (status.outputBytes > static_cast<long long>(output->size()))
        ctx.err << "kelvanectl: the launch wrote " << status.outputBytes << " bytes; the last " << output->size()
                << " are kept\n";
    return 0;
}

int logsCommand(const Command& self, Context& ctx, const std::vector<std::string>& argsIn) {
    std::vector<std::string> args;
    bool avoided = false;
    std::optional<std::string> launch;
    // Options may appear anywhere among the arguments, and everything else is positional. A second
    // --output replaces the first.
    for (std::size_t i = 0; i < argsIn.size(); ++i) {
        if (argsIn[i] == "--avoided") {
            avoided = true;
        } else if (argsIn[i] == "--output") {
            // ++i below consumes the value so it is not taken as N, and a trailing --output with
            // nothing after it is refused here.
            if (i + 1 >= argsIn.size())
                throw UsageError("--output needs a LAUNCH");
            launch = argsIn[++i];
        } else {
            args.push_back(argsIn[i]);
        }
    }
    expectArgs(self, args, 1, 1);
    // Checked after the argument count, so a wrong count is reported first.
    if (avoided && launch)
        throw UsageError("--avoided and --output do not go together");
    const std::int32_t recNo = parseRecordNumber(args[0]);
    // The ViewLogs right is needed for all three forms and is checked before any file is read.
    permittedItem(loggedInUser(ctx), recNo, ItemCommand::ViewLogs);
    if (launch)
        return printLaunchOutput(ctx, recNo, *launch);
    if (!avoided) {
        const LaunchResults results(runfiles::executionLog(AppDir(), recNo));
        for (std::size_t i = 0; i < results.lines().size(); ++i) {
            // The tab is written before every field but the first, so each line has 29 log fields
            // and then a 30th status column, with no leading tab.
            for (int n = 1; n <= 29; ++n)
                ctx.out << (n > 1 ? "\t" : "") << tabField(executionLogField(results.lines()[i], n));
            const LaunchStatus status = results.status(i);
            // An empty status prints "-", so the status column is never empty.
            ctx.out << "\t" << (status.text.empty() ? "-" : tabField(status.text)) << "\n";
        }
        return 0;
    }
    // --avoided reads one table holding every item's avoided runs. The header is printed even when
    // no row has this REC_NO.
    TMOR_Apollo handle(RunLogs1Path());
    TableOpen(handle);
    auto& t = handle.table();
    std::string header;
    for (const auto& f : t.fields())
        header += (header.empty() ? "" : "\t") + f.name;
    ctx.out << header << "\n";
    // Scans every record in table order and keeps only those whose REC_NO equals N.
    for (; !t.eof(); t.skip()) {
        if (t.getInteger("REC_NO") != recNo)
            continue;
        std::string row;
        for (const auto& f : t.fields()) {
            std::string value =
                f.type == 'N' && f.decimals > 0 ? IsoDateTime(t.getDouble(f.name)) : t.getString(f.name);
            if (f.name == "RN_DATETM" || f.name == "FILE_CRDT" || f.name == "FILE_WRDT")
                value = t.getDouble(f.name) == 0 ? "" : IsoDateTime(t.getDouble(f.name));
            row += (row.empty() ? "" : "\t") + tabField(value);
        }
        ctx.out << row << "\n";
    }
    TableClose(handle);
    return 0;
}

} // namespace

std::vector<Command> launchCommands() {
    return {
        makeCommand("run", "N", "start item N now as a test run (its next run stays as it is)", runCommand),
        makeCommand("stop", "N",
                    "stop the running program of item N (SIGTERM to its process group, SIGKILL five seconds later) "
                    "with its restarts and simple list; waits up to ten seconds for the run to end",
                    stopCommand),
        makeCommand(
            "logs", "N [--avoided | --output LAUNCH]",
            "the execution log of item N: one launch per line, its 29 fields and how it ended (exit N, "
            "signal N (NAME), timed out, stopped, not started, unknown; - when not recorded), tab-separated; with "
            "--output what launch LAUNCH wrote (its last 64 KiB), LAUNCH being its line number in that "
            "list or <launch request id>:<launch number>; with --avoided its runs avoided because a "
            "condition failed",
            logsCommand),
    };
}

} // namespace kelvane::ctl
