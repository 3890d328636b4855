#pragma once

#include "engine/LaunchChecks.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kelvane {

// Telling the user of a run that went wrong: a launch that failed or timed out, or a run that the launch
// checks avoided. With the option NotifyRunProblems set, a desktop notification is shown through the
// notification command (KELVANE_NOTIFY_COMMAND, default "notify-send", which speaks the freedesktop
// notification protocol over D-Bus); in service mode, where no desktop is there to show it, the same line
// goes to standard error, which the systemd journal keeps.

struct RunNotice {
    std::string summary; // one line
    std::string body;    // one line
};

// The notice for the launch `launchName` of item `recNo` when it failed (IsFailedLaunch); nullopt when it
// did not, or when nothing was recorded for it.
std::optional<RunNotice> LaunchProblemNotice(std::int32_t recNo, const std::string& launchName);
// The notice for a run of the item that was not started, with the checks' reasons.
RunNotice AvoidedRunNotice(std::int32_t recNo, const std::string& title, const LaunchCheckReport& report);

// The line of standard error: "<summary>: <body>" (the summary begins with "Kelvane: "), with every control
// character a blank, so that no text of an item can start a line of its own in the journal.
std::string RunNoticeLine(const RunNotice& notice);
// The notification command's words: the command, the application name and icon, "--", the summary and the
// body (with &, < and > escaped, as notification servers read markup there).
std::vector<std::string> RunNoticeCommand(const RunNotice& notice);

// At most one notice per item a minute: a program that fails over and over (a restart series of a program
// that cannot start) must not bury the desktop in notices. The notices held back are counted, and the next
// notice of the item says how many there were.
class RunNoticeThrottle {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::seconds kInterval{60};
    // The notice to send now, or nullopt when one of the item was sent less than a minute ago.
    std::optional<RunNotice> admit(std::int32_t recNo, RunNotice notice, Clock::time_point now);

private:
    struct Sent {
        Clock::time_point at;
        int heldBack = 0;
    };
    std::map<std::int32_t, Sent> m_sent;
};

// Sends the notice when the option is set. Never throws; a command that cannot be started is noted in the
// operation log.
void SendRunNotice(const RunNotice& notice, bool serviceMode);

} // namespace kelvane
