/*
 * Builds the notices for a launch of an item that failed and for a run that its launch checks
 * avoided, limits how often each item's notices reach the user, and delivers them.
 * LaunchProblemNotice reads the launch's recorded status from the item's execution log, and
 * AvoidedRunNotice takes the checks' reasons. A caller passes each notice through
 * RunNoticeThrottle::admit, which keeps per item the time of the last notice let through and how
 * many were held back since. SendRunNotice does nothing unless NotifyRunProblems is "Y", writes
 * one line to standard error in service mode or starts the notification command otherwise, and
 * catches standard exceptions so that a notice never stops its caller.
 */
#include "RunNotices.h"

#include "AppPaths.h"
#include "ChildProcess.h"
#include "IniFile.h"
#include "RunFiles.h"
#include "Words.h"
#include "logs/LaunchResults.h"
#include "logs/OperationLog.h"
#include "store/AppSettings.h"
#include "store/SchedItemInfo.h"

#include <cstdio>
#include <cstdlib>

namespace kelvane {

namespace {

// Only &, < and > are replaced, in one pass, so an entity it has just added is not escaped again:
// "a<b & c" becomes "a&lt;b &amp; c". Quotes are left as they are.
std::string escapedMarkup(const std::string& text) {
    std::string out;
    for (const char c : text) {
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else
            out += c;
    }
    return out;
}

std::string itemTitle(std::int32_t recNo) {
    TSchedRecord record;
    // A failed lookup is swallowed here; the REC_NO check below then decides whether the title
    // read back can be used.
    try {
        SchedItemGet(recNo, record);
    } catch (const std::exception&) {
    }
    // Only a record that carries the asked REC_NO supplies the title; otherwise the empty string
    // makes named fall back to the number alone.
    return record.REC_NO == recNo ? trimmed(record.TITLE) : std::string();
}

// Title "Backup" with recNo 7 gives "\"Backup\" (item 7)"; an empty title gives "item 7".
std::string named(const std::string& title, std::int32_t recNo) {
    if (title.empty())
        return "item " + std::to_string(recNo); // deleted meanwhile, or untitled
    return "\"" + title + "\" (item " + std::to_string(recNo) + ")";
}

std::vector<std::string> notifyProgram() {
    return configuredCommand("KELVANE_NOTIFY_COMMAND", "notify-send");
}

} // namespace

std::optional<RunNotice> LaunchProblemNotice(std::int32_t recNo, const std::string& launchName) {
    const LaunchStatus status = ReadLaunchStatus(runfiles::executionLog(AppDir(), recNo), launchName);
    if (!IsFailedLaunch(status))
        return std::nullopt;
    // A launch name containing "_0-" changes only the wording, to "a program of the simple list
    // of".
    const bool listProgram = launchName.find("_0-") != std::string::npos;
    const std::string what = listProgram ? "a program of the simple list of " : "a run of ";
    RunNotice notice;
    const std::string title = named(itemTitle(recNo), recNo);
    // TimedOut and NotStarted get fixed bodies; every other failed kind quotes status.text and
    // points the user to the logs command for the output.
    switch (status.kind) {
    case LaunchStatus::Kind::TimedOut:
        notice.summary = "Kelvane: " + what + title + " timed out";
        notice.body = "It ran longer than its time limit and was ended.";
        break;
    case LaunchStatus::Kind::NotStarted:
        notice.summary = "Kelvane: " + what + title + " could not be started";
        notice.body = "Its program could not be started.";
        break;
    default:
        notice.summary = "Kelvane: " + what + title + " failed";
        notice.body =
            "It ended with " + status.text + ".  kelvanectl logs " + std::to_string(recNo) + " shows its output.";
        break;
    }
    return notice;
}

RunNotice AvoidedRunNotice(std::int32_t recNo, const std::string& title, const LaunchCheckReport& report) {
    RunNotice notice;
    notice.summary = "Kelvane: a run of " + named(trimmed(title), recNo) + " was avoided";
    std::string reasons;
    // Reasons are joined with "; ", so {"disk full", "host down"} gives "It was not started: disk
    // full; host down.".
    for (const auto& reason : report.reasons)
        reasons += (reasons.empty() ? "" : "; ") + reason;
    notice.body = reasons.empty() ? "Its launch checks did not pass." : "It was not started: " + reasons + ".";
    return notice;
}

// The first notice of an item always passes. A notice of the same item within kInterval of the
// last one let through is dropped and counted. Example: sent at 0 s, notices at 20 s and 45 s are
// held back (heldBack 2), and the one at 70 s passes with "2 more notices of this item ... were
// not shown." appended. Held-back notices do not move the window.
std::optional<RunNotice> RunNoticeThrottle::admit(std::int32_t recNo, RunNotice notice, Clock::time_point now) {
    const auto found = m_sent.find(recNo);
    if (found != m_sent.end() && now - found->second.at < kInterval) {
        ++found->second.heldBack;
        return std::nullopt;
    }
    if (found != m_sent.end() && found->second.heldBack > 0) {
        const int held = found->second.heldBack;
        notice.body += "  " + std::to_string(held) + " more " + (held == 1 ? "notice" : "notices") +
                       " of this item in the minute before were not shown.";
    }
    // Restarts the item's window at now and resets its held-back count to zero.
    m_sent[recNo] = Sent{now, 0};
    return notice;
}

std::string RunNoticeLine(const RunNotice& notice) {
    return blankControlCharacters(notice.summary + ": " + notice.body);
}

std::vector<std::string> RunNoticeCommand(const RunNotice& notice) {
    std::vector<std::string> words = notifyProgram();
    words.insert(words.end(),
                 {"--app-name=Kelvane", "--icon=dialog-error", "--", blankControlCharacters(notice.summary),
                  escapedMarkup(blankControlCharacters(notice.body))});
    return words;
}

void SendRunNotice(const RunNotice& notice, bool serviceMode) {
    try {
        if (GetOptions().NotifyRunProblems != "Y")
            return;
        if (serviceMode) {
            // The stream is flushed at once, so the line is out before the caller goes on.
            std::fprintf(stderr, "%s\n", RunNoticeLine(notice).c_str());
            std::fflush(stderr);
            return;
        }
        const std::vector<std::string> words = RunNoticeCommand(notice);
        // A command that cannot be started is only logged, with its first word and the notice
        // line; nothing is retried.
        if (!StartDetached(words))
            WriteOperationLog("RunNotices^SendRunNotice^The notification command " + words.front() +
                              " could not be started: " + RunNoticeLine(notice));
    } catch (const std::exception& e) {
        WriteOperationLog("RunNotices^SendRunNotice", "^Sending A Notice^", e);
    }
}

} // namespace kelvane
