// Commands of the scheduling engine: list, next-run.
#include "AppPaths.h"
#include "CtlFrame.h"
#include "CtlLogin.h"
#include "Words.h"
#include "engine/ScheduleList.h"
#include "settings/DisplayFormats.h"
#include "store/AppSettings.h"
#include "store/SchedItemInfo.h"

#include <memory>
#include <ostream>

namespace kelvane::ctl {

namespace {

// Takes "--at TIME" out of the arguments and makes it the clock for the command.
std::unique_ptr<FixedClock> takeClock(std::vector<std::string>& args) {
    // Only the first "--at" is taken; the clock is installed globally, and the returned pointer
    // owns it for as long as the command runs.
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] != "--at")
            continue;
        // "--at" as the last word has no time after it and is refused before anything is read.
        if (i + 1 >= args.size())
            throw UsageError("--at needs a time: \"YYYY-MM-DD HH:MM:SS\"");
        TDateTime at = 0;
        if (!ParseIsoDateTime(args[i + 1], at))
            throw UsageError("not a time: \"" + args[i + 1] + "\" (expected \"YYYY-MM-DD HH:MM:SS\")");
        // Both words are removed, so expectArgs then counts only the command's own arguments.
        args.erase(args.begin() + static_cast<std::ptrdiff_t>(i), args.begin() + static_cast<std::ptrdiff_t>(i) + 2);
        auto clock = std::make_unique<FixedClock>(at);
        setClock(clock.get());
        return clock;
    }
    return nullptr;
}

// Declared before the clock in each command, so the global clock is unset on every exit, including
// an exception.
struct ClockReset {
    ~ClockReset() { setClock(nullptr); }
};

std::string row(const TSchedItemInfo& e) {
    // Six tab-separated fields; a next run of 0 gives an empty field instead of a date.
    return std::to_string(e.recNo) + "\t" + tabField(e.title) + "\t" + tabField(e.typeName) + "\t" +
           tabField(e.nextRunText) + "\t" + (e.nextRun == 0 ? std::string() : IsoDateTime(e.nextRun)) + "\t" +
           std::to_string(e.missedRuns);
}

int listCommand(const Command& self, Context& ctx, const std::vector<std::string>& argsIn) {
    std::vector<std::string> args = argsIn;
    ClockReset reset;
    const auto clock = takeClock(args);
    expectArgs(self, args, 0, 0);
    // Called only to require a valid login; its user is not used further.
    loggedInUser(ctx);
    ScheduleList list = PreparedScheduleList();
    const RefreshResult result = list.RefreshScheduleList(102);
    if (result.tableUnavailable)
        throw CommandError(kTableUnavailable);
    // Entries are numbered from 1 up to count().
    for (int i = 1; i <= list.count(); ++i)
        ctx.out << row(list.entry(i)) << "\n";
    // Items left out of the list are reported on err while the exit status stays 0.
    if (result.itemsNotShown > 0)
        ctx.err << "kelvanectl: " << result.itemsNotShown << " further item(s) are not in the list of 149\n";
    return 0;
}

int nextRunCommand(const Command& self, Context& ctx, const std::vector<std::string>& argsIn) {
    std::vector<std::string> args = argsIn;
    ClockReset reset;
    const auto clock = takeClock(args);
    expectArgs(self, args, 1, 1);
    const std::int32_t recNo = parseRecordNumber(args[0]);
    loggedInUser(ctx);
    // Existence is checked first, so an unknown number gets its own message rather than a failed
    // lookup in the list.
    if (!SchedItemExists(recNo))
        throw CommandError("there is no scheduled item with record number " + std::to_string(recNo));
    ScheduleList list = PreparedScheduleList();
    // The list holds only this item, and the refresh is limited to it.
    list.AddListEntry(recNo);
    if (list.RefreshScheduleList(109, {recNo}).tableUnavailable)
        throw CommandError(kTableUnavailable);
    const TSchedItemInfo& e = list.entry(list.FindListEntry(recNo));
    ctx.out << tabField(e.nextRunText) << "\t" << (e.nextRun == 0 ? std::string() : IsoDateTime(e.nextRun)) << "\n";
    return 0;
}

} // namespace

ScheduleList PreparedScheduleList() {
    const TRecSchedOptions options = GetOptions();
    // The display formats are set globally before the list is built, so the next-run texts follow
    // the stored options.
    SetDisplayFormats(options.NextRunDisplayOption, options.DateAndClockDisplayOption);
    ScheduleList list;
    list.sort = LoadSortSettings(ConfigIniPath());
    return list;
}

std::vector<Command> engineCommands() {
    return {
        makeCommand(
            "list", "[--at \"YYYY-MM-DD HH:MM:SS\"]",
            "the items in list order: record number, title, schedule type, next-run text, next run, missed runs "
            "(tab-separated), computed as at start-up at that time",
            listCommand),
        makeCommand("next-run", "N [--at \"YYYY-MM-DD HH:MM:SS\"]", "the next run of item N at that time",
                    nextRunCommand),
    };
}

} // namespace kelvane::ctl
