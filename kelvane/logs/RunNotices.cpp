#include "RunNotices.h"

#include "AppPaths.h"
#include "IniFile.h"
#include "RunFiles.h"
#include "Words.h"
#include "logs/LaunchResults.h"
#include "logs/OperationLog.h"
#include "store/AppSettings.h"
#include "store/SchedItemInfo.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kelvane {

namespace {

std::string oneLine(const std::string& text) {
    std::string out = text;
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            c = ' ';
    return out;
}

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
    try {
        SchedItemGet(recNo, record);
    } catch (const std::exception&) {
    }
    return record.REC_NO == recNo ? trimmed(record.TITLE) : std::string();
}

std::string named(const std::string& title, std::int32_t recNo) {
    if (title.empty())
        return "item " + std::to_string(recNo); // deleted meanwhile, or untitled
    return "\"" + title + "\" (item " + std::to_string(recNo) + ")";
}

std::vector<std::string> notifyProgram() {
    const char* configured = std::getenv("KELVANE_NOTIFY_COMMAND");
    return splitWords(configured && *configured ? configured : "notify-send");
}

bool onPath(const std::string& program) {
    if (program.find('/') != std::string::npos)
        return ::access(program.c_str(), X_OK) == 0;
    const char* env = std::getenv("PATH");
    const std::string path = env ? env : "/usr/bin:/bin";
    for (std::size_t at = 0; at <= path.size();) {
        std::size_t end = path.find(':', at);
        if (end == std::string::npos)
            end = path.size();
        const std::string dir = path.substr(at, end - at);
        if (!dir.empty() && ::access((dir + "/" + program).c_str(), X_OK) == 0)
            return true;
        at = end + 1;
    }
    return false;
}

// Starts the command apart from this process (nothing is left to reap), its input and output /dev/null.
bool startDetached(const std::vector<std::string>& words) {
    std::vector<char*> argv;
    for (const auto& w : words)
        argv.push_back(const_cast<char*>(w.c_str()));
    argv.push_back(nullptr);
    const pid_t child = ::fork();
    if (child < 0)
        return false;
    if (child == 0) {
        if (::fork() != 0)
            ::_exit(0);
        ::setsid();
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        const int null = ::open("/dev/null", O_RDWR);
        if (null >= 0) {
            ::dup2(null, 0);
            ::dup2(null, 1);
            ::dup2(null, 2);
        }
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return true;
}

} // namespace

std::optional<RunNotice> LaunchProblemNotice(std::int32_t recNo, const std::string& launchName) {
    const LaunchStatus status = ReadLaunchStatus(runfiles::executionLog(AppDir(), recNo), launchName);
    if (!IsFailedLaunch(status))
        return std::nullopt;
    const bool listProgram = launchName.find("_0-") != std::string::npos;
    const std::string what = listProgram ? "a program of the simple list of " : "a run of ";
    RunNotice notice;
    const std::string title = named(itemTitle(recNo), recNo);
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
    for (const auto& reason : report.reasons)
        reasons += (reasons.empty() ? "" : "; ") + reason;
    notice.body = reasons.empty() ? "Its launch checks did not pass." : "It was not started: " + reasons + ".";
    return notice;
}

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
    m_sent[recNo] = Sent{now, 0};
    return notice;
}

std::string RunNoticeLine(const RunNotice& notice) {
    return oneLine(notice.summary + ": " + notice.body);
}

std::vector<std::string> RunNoticeCommand(const RunNotice& notice) {
    std::vector<std::string> words = notifyProgram();
    words.insert(words.end(), {"--app-name=Kelvane", "--icon=dialog-error", "--", oneLine(notice.summary),
                               escapedMarkup(oneLine(notice.body))});
    return words;
}

void SendRunNotice(const RunNotice& notice, bool serviceMode) {
    try {
        if (GetOptions().NotifyRunProblems != "Y")
            return;
        if (serviceMode) {
            std::fprintf(stderr, "%s\n", RunNoticeLine(notice).c_str());
            std::fflush(stderr);
            return;
        }
        const std::vector<std::string> words = RunNoticeCommand(notice);
        if (!onPath(words.front()) || !startDetached(words))
            WriteOperationLog("RunNotices^SendRunNotice^The notification command " + words.front() +
                              " could not be started: " + RunNoticeLine(notice));
    } catch (const std::exception& e) {
        WriteOperationLog("RunNotices^SendRunNotice", "^Sending A Notice^", e);
    }
}

} // namespace kelvane
