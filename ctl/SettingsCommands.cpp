// The options and the main window's sort order, with the rules of their dialogs.
#include "AppPaths.h"
#include "CtlFrame.h"
#include "CtlLogin.h"
#include "InstanceChannel.h"
#include "engine/ItemCommands.h"
#include "engine/ScheduleList.h"
#include "settings/Options.h"

#include <ostream>

namespace kelvane::ctl {

namespace {

// Splits at the first '=', so "a=b=c" gives key "a" and value "b=c". An empty value passes, but an
// empty key is refused.
std::pair<std::string, std::string> keyValue(const std::string& arg) {
    const auto eq = arg.find('=');
    if (eq == std::string::npos || eq == 0)
        throw UsageError("expected KEY=VALUE, not \"" + arg + "\"");
    return {arg.substr(0, eq), arg.substr(eq + 1)};
}

bool yesNo(const std::string& key, const std::string& value) {
    // Only these exact upper-case words are accepted, so "y" or "true" is an error.
    if (value == "Y" || value == "TRUE")
        return true;
    if (value == "N" || value == "FALSE")
        return false;
    throw CommandError("The value \"" + value + "\" of " + key + " is not Y or N");
}

int number(const std::string& key, const std::string& value, int low, int high) {
    try {
        std::size_t used = 0;
        // used == value.size() refuses trailing text such as "3x". A non-number or an int overflow
        // throws and is folded into the same message, and "14" against a high of 13 gets it too.
        const int n = std::stoi(value, &used);
        if (used == value.size() && n >= low && n <= high)
            return n;
    } catch (const std::exception&) {
    }
    throw CommandError("The value \"" + value + "\" of " + key + " is not a number from " + std::to_string(low) +
                       " to " + std::to_string(high));
}

void printOptions(std::ostream& out, const TRecSchedOptions& o) {
    // Prints every key the command accepts, plus PCOperationRunAtPCStartup and L234I, which are
    // shown but cannot be set.
    out << "SchedExitConfirm=" << o.SchedExitConfirm << "\n"
        << "NextRunDisplayOption=" << o.NextRunDisplayOption << "\n"
        << "DateAndClockDisplayOption=" << o.DateAndClockDisplayOption << "\n"
        << "SkipLoginScreenWhenStarted=" << o.SkipLoginScreenWhenStarted << "\n"
        << "StartSchedInLockedMode=" << o.StartSchedInLockedMode << "\n"
        << "StartSchedMinimized=" << o.StartSchedMinimized << "\n"
        << "StartInStealth=" << o.StartInStealth << "\n"
        << "SchedulerRunAtPCStartup=" << o.SchedulerRunAtPCStartup << "\n"
        << "PCOperationRunAtPCStartup=" << o.PCOperationRunAtPCStartup << "\n"
        << "NotifyRunProblems=" << o.NotifyRunProblems << "\n"
        << "L234I=" << o.L234I << "\n";
}

// Without arguments prints the options; with KEY=VALUE pairs changes them as the Options dialog's OK does.
int optionsCommand(const Command&, Context& ctx, const std::vector<std::string>& args) {
    const TCurrentUser& user = loggedInUser(ctx);
    SyncRunAtPCStartup(ctx.appDir);
    if (args.empty()) {
        printOptions(ctx.out, GetOptions());
        return 0;
    }
    // Starts from the stored options, so keys not given keep their values. Pairs are applied in
    // order, so a repeated key takes its last value, and any bad pair throws before ApplyOptions.
    OptionsForm form = OptionsFormFrom(GetOptions());
    for (const auto& arg : args) {
        const auto [key, value] = keyValue(arg);
        if (key == "SchedExitConfirm")
            form.exitConfirm = yesNo(key, value);
        else if (key == "SkipLoginScreenWhenStarted")
            SetSkipLogin(form, yesNo(key, value));
        else if (key == "StartSchedInLockedMode")
            form.startLocked = yesNo(key, value);
        else if (key == "StartSchedMinimized")
            form.startMinimized = yesNo(key, value);
        else if (key == "StartInStealth")
            SetStartInStealth(form, yesNo(key, value));
        else if (key == "SchedulerRunAtPCStartup")
            form.runAtPCStartup = yesNo(key, value);
        else if (key == "NotifyRunProblems")
            form.notifyRunProblems = yesNo(key, value);
        else if (key == "NextRunDisplayOption")
            form.nextRunIndex = number(key, value, 0, 13);
        else if (key == "DateAndClockDisplayOption")
            form.clockIndex = number(key, value, 0, 14);
        else
            throw CommandError("Unknown option " + key);
    }
    std::string exitConfirm;
    // A running kelvane is told and the options are printed even when ApplyOptions reports a
    // problem. The problem is then thrown, so the exit is nonzero after the output.
    const auto problem = ApplyOptions(form, user, ctx.appDir, exitConfirm);
    InstanceChannel::send(ctx.appDir, OptionsChangedMessage());
    printOptions(ctx.out, GetOptions());
    if (problem)
        throw CommandError(*problem);
    return 0;
}

// Index i stands for the stored value i + 1: bottom 1, top 2, follow 3.
const char* const kPlacements[] = {"bottom", "top", "follow"};

int placement(const std::string& key, const std::string& value) {
    for (int i = 0; i < 3; ++i)
        if (value == kPlacements[i])
            return i + 1;
    throw CommandError("The value \"" + value + "\" of " + key + " is not bottom, top or follow");
}

// Without arguments prints the sort settings; with KEY=VALUE pairs stores them as the sort dialog's Apply.
int sortCommand(const Command&, Context& ctx, const std::vector<std::string>& args) {
    loggedInUser(ctx);
    const std::string config = ConfigIniPath();
    SortSettings s = LoadSortSettings(config);
    // Without arguments the loaded settings are printed unchanged, and nothing is saved or sent.
    if (!args.empty()) {
        for (const auto& arg : args) {
            const auto [key, value] = keyValue(arg);
            if (key == "order")
                s.order = number(key, value, 1, 6);
            else if (key == "ascending")
                s.ascending = yesNo(key, value);
            else if (key == "suspended")
                s.suspended = placement(key, value);
            else if (key == "will-not-run")
                s.willNotRun = placement(key, value);
            else if (key == "by-request")
                s.byUserRequest = placement(key, value);
            else
                throw CommandError("Unknown sort setting " + key);
        }
        // Saved only after every pair was valid; a running kelvane is then told to re-sort.
        SaveSortSettings(config, s);
        InstanceChannel::send(ctx.appDir, SortChangedMessage());
    }
    // Placements are printed as kPlacements[value - 1], which relies on the values 1 to 3 that
    // placement() produces.
    ctx.out << "order=" << s.order << "\nascending=" << (s.ascending ? "Y" : "N")
            << "\nsuspended=" << kPlacements[s.suspended - 1] << "\nwill-not-run=" << kPlacements[s.willNotRun - 1]
            << "\nby-request=" << kPlacements[s.byUserRequest - 1] << "\n";
    return 0;
}

} // namespace

std::vector<Command> settingsCommands() {
    return {
        makeCommand("options", "[KEY=VALUE...]",
                    "print the options, or change them as the Options dialog does (keys as printed; Y/N, format "
                    "indexes 0-13, clock 0-14)",
                    optionsCommand),
        makeCommand("sort", "[order=1-6] [ascending=Y|N] [suspended|will-not-run|by-request=top|bottom|follow]",
                    "print or change the main window's sort order", sortCommand),
    };
}

} // namespace kelvane::ctl
