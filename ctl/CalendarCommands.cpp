// Commands of the run calendar: calendar.
#include "CtlFrame.h"
#include "CtlLogin.h"
#include "Words.h"
#include "engine/RunCalendar.h"
#include "engine/ScheduleList.h"

#include <charconv>
#include <optional>
#include <ostream>

namespace kelvane::ctl {

namespace {

// Used when --days is absent: a month of runs from the start day.
constexpr int kDefaultDays = 31;
// Ten years: as far as a next run is looked for.
constexpr int kMaxDays = 3660;

// Takes "NAME VALUE" out of the arguments; nullopt when the option is not there.
std::optional<std::string> takeOption(std::vector<std::string>& args, const char* name) {
    // Only the first occurrence is taken; a repeated option stays in args for the argument-count
    // check.
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] != name)
            continue;
        // A name given as the last argument has no value and is a usage error.
        if (i + 1 >= args.size())
            throw UsageError(std::string(name) + " needs a value");
        std::string value = args[i + 1];
        // The name and its value are both removed, so later parsing sees only positional
        // arguments.
        args.erase(args.begin() + static_cast<std::ptrdiff_t>(i), args.begin() + static_cast<std::ptrdiff_t>(i) + 2);
        return value;
    }
    return std::nullopt;
}

TDateTime parseDay(const std::string& text) {
    TDateTime day = 0;
    // Exactly ten characters, so a date with a time part is rejected even if it parses.
    if (text.size() != 10 || !ParseIsoDateTime(text, day))
        throw UsageError("not a date: \"" + text + "\" (expected YYYY-MM-DD)");
    return day;
}

int parseDays(const std::string& text) {
    int days = 0;
    const auto res = std::from_chars(text.data(), text.data() + text.size(), days);
    // The whole text must be digits: "7x" stops at 'x', the end-pointer check fails, and the text
    // is rejected; the value must also be in 1..3660.
    if (text.empty() || res.ec != std::errc() || res.ptr != text.data() + text.size() || days < 1 || days > kMaxDays)
        throw UsageError("not a number of days from 1 to " + std::to_string(kMaxDays) + ": \"" + text + "\"");
    return days;
}

int calendarCommand(const Command& self, Context& ctx, const std::vector<std::string>& argsIn) {
    std::vector<std::string> args = argsIn;
    // Options are taken out before the argument count is checked, so any leftover word is an
    // error.
    const auto fromText = takeOption(args, "--from");
    const auto daysText = takeOption(args, "--days");
    expectArgs(self, args, 0, 0);
    const TDateTime now = Now();
    // Without --from, the start is the start of the current day.
    const TDateTime from = fromText ? parseDay(*fromText) : DateOf(now);
    const int days = daysText ? parseDays(*daysText) : kDefaultDays;
    loggedInUser(ctx);
    // The end day is inclusive: from the 1st with 31 days ends on the 31st, hence the minus one.
    const RunCalendar calendar = ComputeRunCalendar(from, from + days - 1, now);
    if (calendar.tableUnavailable)
        throw CommandError(kTableUnavailable);
    for (const auto& [day, runs] : calendar.days)
        for (const CalendarRun& run : runs) {
            const std::string at = IsoDateTime(run.at);
            // The first ten characters of the ISO text are the date, and the five after the
            // separator are hours and minutes.
            ctx.out << at.substr(0, 10) << "\t" << at.substr(11, 5) << "\t" << run.recNo << "\t" << tabField(run.title)
                    << "\n";
        }
    // These warnings go to stderr and leave the exit status at 0.
    for (const CalendarItem& item : calendar.frequentItems)
        ctx.err << "kelvanectl: item " << item.recNo << " runs more often than listed: on some days only its first "
                << "runs are shown\n";
    return 0;
}

} // namespace

std::vector<Command> calendarCommands() {
    return {
        makeCommand("calendar", "[--from YYYY-MM-DD] [--days N]",
                    "the runs to come on N days (31 unless given) from that day (today unless given): date, time, "
                    "record number, title (tab-separated), as the calendar window shows them",
                    calendarCommand),
    };
}

} // namespace kelvane::ctl
