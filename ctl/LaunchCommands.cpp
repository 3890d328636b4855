// Runs and their logs: run, logs.
#include "AppPaths.h"
#include "CtlFrame.h"
#include "CtlLogin.h"
#include "MOR002.h"
#include "MORApolloHelpers.h"
#include "RunFiles.h"
#include "Words.h"
#include "dbf/FileIo.h"
#include "engine/ApplicationInfo.h"
#include "users/UserRights.h"

#include <ostream>

namespace kelvane::ctl {

namespace {

int runCommand(const Command& self, Context& ctx, const std::vector<std::string>& args) {
    expectArgs(self, args, 1, 1);
    const std::int32_t recNo = parseRecordNumber(args[0]);
    const TCurrentUser& user = loggedInUser(ctx);
    const TSchedRecord item = existingItem(recNo);
    if (auto refusal = AccessRefusal(user, ItemCommand::Test, item.AUTHOR))
        throw CommandError(*refusal);
    LaunchCheckReport report;
    bool running = false;
    if (!PrepareExecProfile(recNo, true, &report, &running)) {
        if (running)
            throw CommandError("item " + std::to_string(recNo) + " was not started: a run of it is still active");
        std::string why;
        for (const auto& reason : report.reasons)
            why += (why.empty() ? "" : "; ") + reason;
        throw CommandError("item " + std::to_string(recNo) + " was not started: " + why);
    }
    if (!StartPreparedRun(recNo, report))
        throw CommandError("the controller program is missing: " + runfiles::controllerProgram(AppDir()));
    ctx.out << "Started a test run of item " << recNo << " (" << item.TITLE << ")\n";
    return 0;
}

int logsCommand(const Command& self, Context& ctx, const std::vector<std::string>& argsIn) {
    std::vector<std::string> args = argsIn;
    bool avoided = false;
    if (!args.empty() && args.back() == "--avoided") {
        avoided = true;
        args.pop_back();
    }
    expectArgs(self, args, 1, 1);
    const std::int32_t recNo = parseRecordNumber(args[0]);
    const TCurrentUser& user = loggedInUser(ctx);
    const TSchedRecord item = existingItem(recNo);
    if (auto refusal = AccessRefusal(user, ItemCommand::ViewLogs, item.AUTHOR))
        throw CommandError(*refusal);
    if (!avoided) {
        std::string log;
        dbf::readFile(runfiles::executionLog(AppDir(), recNo), log);
        std::size_t start = 0;
        while (start < log.size()) {
            std::size_t end = log.find('\n', start);
            if (end == std::string::npos)
                end = log.size();
            const std::string line = log.substr(start, end - start);
            if (line.find(kLogSeparator) != std::string::npos) {
                for (int n = 1; n <= 29; ++n)
                    ctx.out << (n > 1 ? "\t" : "") << tabField(executionLogField(line, n));
                ctx.out << "\n";
            }
            start = end + 1;
        }
        return 0;
    }
    TMOR_Apollo handle(RunLogs1Path());
    TableOpen(handle);
    auto& t = handle.table();
    std::string header;
    for (const auto& f : t.fields())
        header += (header.empty() ? "" : "\t") + f.name;
    ctx.out << header << "\n";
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
        makeCommand("logs", "N [--avoided]",
                    "the execution log of item N (one launch per line, 29 tab-separated fields), or with "
                    "--avoided its runs avoided because a condition failed",
                    logsCommand),
    };
}

} // namespace kelvane::ctl
