// Launch and wait with tracking: one run of an item, with its restarts, its execution log and its simple
// list of programs.
#include "AppPaths.h"
#include "AppSecrets.h"
#include "CommandPath.h"
#include "DateTime.h"
#include "FileInfo.h"
#include "Guard.h"
#include "IniFile.h"
#include "InstanceChannel.h"
#include "ItemTotals.h"
#include "LogRotation.h"
#include "MOR002.h"
#include "RunFiles.h"
#include "RunStops.h"
#include "StartRoutine.h"
#include "Words.h"
#include "dbf/FileIo.h"

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <optional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace kelvane;
using namespace kelvane::mor002;

namespace {

// An entry of the operation log, on one line whatever it quotes.
void logOperation(const std::string& entry) {
    ::mkdir(std::filesystem::path(OpLogPath()).parent_path().c_str(), 0700); // the append creates only the file
    rotateLogWhenFull(OpLogPath(), kOperationLogLimit);
    MORStringAppendToFile(OpLogPath().c_str(), blankControlCharacters(entry).c_str());
}

// The writes that record a run's results (log lines, launch statuses, counts), kept in their order. A write
// the disk has no room for waits, and every later one behind it, so that the log keeps its order: the result
// is told at once on standard error and in the operation log, and the writes are tried again before each
// later one and at the end of the run, until there is room again. A write that fails otherwise is told and
// dropped.
class ResultWriter {
public:
    explicit ResultWriter(int recNo) : m_recNo(recNo) {}

    // `what` names the result for a person ("the end of launch 2 (exit 0) in <log>"), empty for a write that is
    // no record (a notice to kelvane); `write` throws on failure.
    void add(std::string what, std::function<void()> write) {
        m_pending.push_back({std::move(what), std::move(write)});
        flush();
    }
    // Tries the waiting writes in order; true when none is left.
    bool flush() {
        while (!m_pending.empty()) {
            Pending& next = m_pending.front();
            try {
                next.write();
            } catch (const std::exception& e) {
                if (!waitsForRoom(e)) {
                    tell(next, " was not recorded: " + dbf::failureReason(e));
                    m_pending.pop_front();
                    continue;
                }
                // Everything waiting is told once, so that each result is somewhere while the disk is full.
                for (Pending& waiting : m_pending)
                    if (!waiting.told) {
                        waiting.told = true;
                        tell(waiting,
                             " is not recorded yet (" + dbf::failureReason(e) + "); it is written once there is room");
                    }
                return false;
            }
            if (next.told)
                tell(next, " is recorded now");
            m_pending.pop_front();
        }
        return true;
    }
    // At the end of the run: tries again, at growing intervals, until everything is written or kRetryLimit
    // has passed; what is still waiting then is told as lost. (A stop asked for during the run does not cut
    // this short: the result of the stopped launch is among what waits.)
    void finish() {
        const auto until = std::chrono::steady_clock::now() + kRetryLimit;
        auto pause = std::chrono::milliseconds(250);
        while (!flush() && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(pause);
            pause = std::min<std::chrono::milliseconds>(pause * 2, std::chrono::seconds(10));
        }
        for (const Pending& lost : m_pending)
            tell(lost, " was not recorded: the disk stayed full");
        m_pending.clear();
    }
    bool idle() const { return m_pending.empty(); }

private:
    static constexpr auto kRetryLimit = std::chrono::minutes(10);
    struct Pending {
        std::string what;
        std::function<void()> write;
        bool told = false;
    };

    static bool waitsForRoom(const std::exception& e) {
        const auto* engine = dynamic_cast<const dbf::EngineError*>(&e);
        return engine && (engine->errorNumber() == ENOSPC || engine->errorNumber() == EDQUOT);
    }
    void tell(const Pending& about, const std::string& news) const {
        if (about.what.empty())
            return;
        const std::string line = "Item " + std::to_string(m_recNo) + ": " + about.what + news;
        std::fprintf(stderr, "MOR002: %s\n", blankControlCharacters(line).c_str());
        logOperation("MOR002^RunResults^" + line);
    }

    int m_recNo;
    std::deque<Pending> m_pending;
};

// A text-mode line appended to a run's log, as MORStringAppendToFile writes it.
void appendLogLine(const std::string& logFile, const std::string& text) {
    dbf::appendLocked(logFile, withCrLfLineEnds(text));
}

struct LaunchRecord {
    explicit LaunchRecord(int item) : recNo(item), results(item) {}
    std::string appDir;
    int recNo = 0;
    std::string jobStreamId, launchRequestId, title, command, workingDirectory, parameters;
    std::string profilePath, descriptionPath, restartMarkerPath;
    std::string timedOut = "FALSE", stopDateReached = "FALSE";
    std::string logFile, drive, driveBytes, driveKilobytes, driveMegabytes, testRun;
    long long maxRunMs = 0;
    TDateTime runStop = 0, start = 0, end = 0;
    int show = 4, maxLogLines = 0, requestedLaunches = 0, delaySeconds = 0, launchNumber = 0;
    int elapsedMinutes = 0, elapsedSeconds = 0;
    bool track = false, multipleInstances = false, stopAtDate = false, restartWithoutLimit = false;
    bool waitWithoutLimit = false, runSimpleList = false, started = false;
    bool stopped = false; // a stop was asked for: no further launch, no simple list
    ResultWriter results;

    bool stopRequested() {
        if (!stopped)
            stopped = RunStopRequested(appDir, recNo);
        return stopped;
    }
};

int integerValue(const std::string& text) {
    const std::string t = trimmed(text);
    try {
        return static_cast<int>(std::stol(t));
    } catch (const std::exception&) {
        return 0;
    }
}

// A number of the profile, "." as the decimal separator under every locale; 0 when there is none.
double numberValue(const std::string& text) {
    const std::string t = trimmed(text);
    double value = 0;
    const auto res = std::from_chars(t.data(), t.data() + t.size(), value);
    return res.ec == std::errc() && std::isfinite(value) ? value : 0;
}

std::string orBlank(const std::string& text) {
    return text.empty() ? std::string(" ") : text;
}

void readProfile(LaunchRecord& r, const std::string& appDir, int recNo) {
    r.profilePath = runfiles::profile(appDir, recNo);
    r.descriptionPath = runfiles::description(appDir, recNo);
    r.restartMarkerPath = runfiles::restartMarker(appDir, recNo);
    IniFile ini;
    try {
        ini.load(r.profilePath);
    } catch (const std::exception&) {
    }
    auto get = [&](const char* key, const char* fallback) { return ini.value(kProfileSection, key, fallback); };
    r.jobStreamId = orBlank(get("JOB STREAM ID", ""));
    r.launchRequestId = orBlank(get("LAUNCH REQUEST ID", ""));
    r.title = orBlank(get("TITLE", ""));
    r.command = orBlank(get("COMMAND", ""));
    r.workingDirectory = orBlank(get("WRK_DIR", ""));
    r.parameters = orBlank(get("PARMS", ""));
    const std::string show = get("SHOWOPTS", "4");
    r.show = show.empty() ? 4 : integerValue(show);
    r.waitWithoutLimit = profileBooleanValue(get("INFINIWAIT", "0"));
    r.maxLogLines = integerValue(get("MAX_LOG", "0"));
    r.logFile = get("LOG_FILE_NAME", "");
    const double seconds = numberValue(get("MAXRUNTIME", "0")); // "90.7" waits 90 seconds
    r.maxRunMs = static_cast<long long>(std::trunc(seconds)) * 1000;
    r.requestedLaunches = integerValue(get("RESTARTS", "0"));
    r.testRun = get("TEST RUN", "");
    r.restartWithoutLimit = profileBooleanValue(get("INFINSTART", "0"));
    r.stopAtDate = profileBooleanValue(get("RUNSTOP_ON", "0"));
    r.track = profileBooleanValue(get("TRACK_SCHEDULED_ITEM", "0"));
    r.multipleInstances = profileBooleanValue(get("MULTIPLE_INSTANCES_OK", "0"));
    r.runStop = numberValue(get("RUNSTOP_DT", "0"));
    r.delaySeconds = integerValue(get("DELAYSECS", "0"));
    r.runSimpleList = profileBooleanValue(get("SIMPLER_EX", "0"));
    r.drive = get("DRIVE1", "");
    // The profile serves one run only.
    ::unlink(r.profilePath.c_str());
    ::unlink(r.descriptionPath.c_str());
}

std::string fileStamp(std::time_t seconds) {
    const TDateTime value = DosDateTime(seconds);
    return value == 0 ? std::string(" ") : logStamp(value);
}

// Fields 1-24 of the launch's log line.
std::string startPart(const LaunchRecord& r) {
    struct statx st {};
    const bool exists = ::statx(AT_FDCWD, trimmed(r.command).c_str(), 0, STATX_BASIC_STATS | STATX_BTIME, &st) == 0 &&
                        S_ISREG(st.stx_mode);
    char account[255], domain[255];
    MORAcctAndDomainInUse(account, domain);
    long long bytes = 0, kb = 0, mb = 0;
    char wb[70], wk[70], wm[70];
    MORFreeSpaceOnWinDrive(&bytes, &kb, &mb, wb, wk, wm);
    const std::string jobStream = r.jobStreamId.size() > 1 ? trimmed(r.jobStreamId) : r.jobStreamId;
    const std::array<std::string, 24> fields = {
        jobStream,
        r.launchRequestId,
        logStamp(r.start),
        r.title,
        r.command,
        r.workingDirectory,
        r.parameters,
        std::to_string(r.maxRunMs),
        std::to_string(r.requestedLaunches),
        std::to_string(r.launchNumber),
        exists && (st.stx_mask & STATX_BTIME) ? fileStamp(st.stx_btime.tv_sec) : " ",
        exists ? fileStamp(st.stx_mtime.tv_sec) : " ",
        exists ? fileStamp(st.stx_atime.tv_sec) : " ",
        account,
        domain,
        wb,
        wk,
        wm,
        r.drive,
        r.driveBytes,
        r.driveKilobytes,
        r.driveMegabytes,
        r.testRun,
        exists ? std::to_string(st.stx_size) : "0",
    };
    return executionLogStartPart(fields);
}

void writeStartPart(LaunchRecord& r) {
    if (!trimmed(r.logFile).empty())
        r.results.add("the start of launch " + std::to_string(r.launchNumber) + " (" + logStamp(r.start) + ") in " +
                          r.logFile,
                      [file = r.logFile, line = startPart(r)] { appendLogLine(file, line); });
    r.started = false;
}

// `status`: how the launch ended, for a person told of a log line that could not be written. `lineStart`: the
// start part when it goes with the end part in the same append.
void writeEndPart(LaunchRecord& r, const std::string& status, const std::string& lineStart = {}) {
    const std::array<std::string, 5> fields = {logStamp(r.end), r.timedOut, r.stopDateReached,
                                               std::to_string(r.elapsedMinutes), std::to_string(r.elapsedSeconds)};
    if (!trimmed(r.logFile).empty())
        r.results.add(
            "the end of launch " + std::to_string(r.launchNumber) + " (" + logStamp(r.end) +
                (status.empty() ? std::string() : ", " + status) + ") in " + r.logFile,
            [file = r.logFile, line = lineStart + executionLogEndPart(fields)] { appendLogLine(file, line); });
}

struct Ended {
    bool timedOut = false; // ended at the time limit
    bool stopped = false;  // ended because a stop was asked for
    bool known = false;    // `status` holds the program's wait status
    int status = 0;
};

// Waits for a started program: without limit, or up to `limitMs`, or until a stop is asked for; then the
// program's process group gets SIGTERM, and SIGKILL five seconds later if it is still there.
Ended waitFor(pid_t pid, bool withoutLimit, long long limitMs, LaunchRecord& r) {
    Ended ended;
    if (pid <= 0)
        return ended; // nothing to wait for counts as finished
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    for (int round = 0;; ++round) {
        int status = 0;
        const pid_t w = ::waitpid(pid, &status, WNOHANG);
        if (w == pid) {
            ended.known = true;
            ended.status = status;
            return ended;
        }
        if (w < 0 && errno != EINTR)
            return ended;
        if (!withoutLimit && std::chrono::steady_clock::now() >= deadline) {
            ended.timedOut = true;
            break;
        }
        // A stop request is a file to look for: five times a second is soon enough.
        if (round % 10 == 0 && r.stopRequested()) {
            ended.stopped = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::kill(-pid, SIGTERM);
    // The whole group gets its grace: a member that outlives the program itself is killed with the rest.
    const auto grace = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    bool reaped = false;
    while (std::chrono::steady_clock::now() < grace) {
        if (!reaped && ::waitpid(pid, nullptr, WNOHANG) == pid)
            reaped = true;
        if (reaped && ::kill(-pid, 0) != 0)
            return ended; // the group is gone
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::kill(-pid, SIGKILL);
    if (!reaped)
        ::waitpid(pid, nullptr, 0);
    return ended;
}

// The status recorded for a launch: "exit N", "signal N (SIGNAME)", "timed out", "stopped", "not started",
// or "unknown" when its end could not be learnt.
std::string statusText(const Started& started, const Ended& ended) {
    if (started.pid <= 0)
        return "not started";
    if (ended.timedOut)
        return "timed out";
    if (ended.stopped)
        return "stopped";
    if (ended.known && WIFEXITED(ended.status))
        return "exit " + std::to_string(WEXITSTATUS(ended.status));
    if (ended.known && WIFSIGNALED(ended.status)) {
        const int signal = WTERMSIG(ended.status);
        const char* name = ::sigabbrev_np(signal); // fixed names, unlike the locale's strsignal texts
        return "signal " + std::to_string(signal) + (name ? std::string(" (SIG") + name + ")" : std::string());
    }
    return "unknown";
}

// The output and status files of one tracked launch. The program writes straight into the output file, so
// it never waits on a reader however much it writes; when it has ended the file is cut to its tail.
class LaunchCapture {
public:
    LaunchCapture(const std::string& logFile, const std::string& launchRequestId, int launchNumber, int listEntry) {
        const std::string name = launchResultName(launchRequestId, launchNumber, listEntry);
        if (name.empty() || trimmed(logFile).empty())
            return;
        const std::string folder = runfiles::launchResultsFolder(logFile);
        if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
            return;
        const std::string base = folder + "/" + name;
        // A name already taken belongs to another run of the item started within the same second: its files
        // stay that run's, and this launch records nothing.
        m_fd = ::open((base + kLaunchOutputSuffix).c_str(),
                      O_RDWR | O_APPEND | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (m_fd >= 0)
            m_base = base;
    }
    ~LaunchCapture() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    LaunchCapture(const LaunchCapture&) = delete;
    LaunchCapture& operator=(const LaunchCapture&) = delete;

    // Where the program's standard output and error go; -1 (to /dev/null) when nothing is captured.
    int output() const { return m_fd; }
    // The launch's name; empty when nothing is captured.
    std::string name() const { return m_fd >= 0 ? m_base.substr(m_base.rfind('/') + 1) : std::string(); }

    // Keeps the last kLaunchOutputLimit bytes of the output, then writes the status file, so that a status
    // on disk always comes with the launch's final output; both wait in `results` while the disk is full.
    void finish(const std::string& status, ResultWriter& results) {
        if (m_fd < 0)
            return;
        struct stat st {};
        const long long total = ::fstat(m_fd, &st) == 0 ? static_cast<long long>(st.st_size) : 0;
        results.add("the status of launch " + name() + " (" + status + ")", [base = m_base, status, total] {
            if (total > kLaunchOutputLimit)
                keepTail(base + kLaunchOutputSuffix, total);
            dbf::writeFileAtomically(base + kLaunchStatusSuffix, launchStatusText(status, total), 0600);
        });
    }

private:
    static void keepTail(const std::string& output, long long total) {
        const int fd = ::open(output.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            throw dbf::systemError("Cannot read", output);
        std::string tail(static_cast<std::size_t>(kLaunchOutputLimit), '\0');
        std::size_t done = 0;
        while (done < tail.size()) {
            const ssize_t n = ::pread(fd, tail.data() + done, tail.size() - done,
                                      static_cast<off_t>(total - kLaunchOutputLimit + static_cast<long long>(done)));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            done += static_cast<std::size_t>(n);
        }
        ::close(fd);
        tail.resize(done);
        // A new file renamed into place: a reader never meets a half-cut one.
        dbf::writeFileAtomically(output, tail, 0600);
    }

    int m_fd = -1;
    std::string m_base; // folder and launch name, without suffix
};

void measureElapsed(LaunchRecord& r) {
    int days = 0;
    DateTimeDiffUsingDoubles(&r.start, &r.end, &days, &r.elapsedMinutes, &r.elapsedSeconds);
}

bool markerExists(const LaunchRecord& r) {
    return dbf::fileExists(r.restartMarkerPath);
}

// After a tracked launch: the item's totals count it, and a running kelvane hears of its end (to show it,
// and to tell the user of a failure), once what came before is recorded. Neither may end the run.
void reportLaunch(LaunchRecord& r, const std::string& status, const std::string& launchName, bool counted) {
    if (counted)
        r.results.add(
            "the count of launch " + std::to_string(r.launchNumber) + " (" + status + ") in the totals",
            [recNo = r.recNo, good = status == "exit 0", start = r.start] { CountTrackedLaunch(recNo, good, start); });
    if (!launchName.empty())
        r.results.add({}, [appDir = r.appDir, line = launchEndedMessage(r.recNo, launchName)] {
            InstanceChannel::send(appDir, line);
        });
}

void itemRun(LaunchRecord& r) {
    r.launchNumber = 0;
    bool stop = r.stopRequested();
    while (!stop) {
        r.start = Now();
        r.started = true;
        if (!trimmed(r.drive).empty()) {
            long long bytes = 0, kb = 0, mb = 0;
            char db[70], dk[70], dm[70];
            MORFreeSpaceOnUserDrive(trimmed(r.drive).c_str(), &bytes, &kb, &mb, db, dk, dm);
            r.driveBytes = db, r.driveKilobytes = dk, r.driveMegabytes = dm;
        }
        ++r.launchNumber;
        if (!r.multipleInstances)
            writeStartPart(r);
        // Without tracking nobody waits for the program: it is started apart from this process, its output
        // goes to /dev/null and no status is recorded.
        std::optional<LaunchCapture> capture;
        if (r.track)
            capture.emplace(r.logFile, r.launchRequestId, r.launchNumber, 0);
        const Started started = startProcess(r.command, r.parameters, r.workingDirectory, r.show, !r.track,
                                             capture ? capture->output() : -1);
        std::string status;
        const auto launched = std::chrono::steady_clock::now();
        if (r.track) {
            const Ended ended = waitFor(started.pid, r.waitWithoutLimit, r.maxRunMs, r);
            if (ended.timedOut) {
                r.timedOut = "TRUE";
                stop = true;
            }
            status = statusText(started, ended);
            capture->finish(status, r.results);
        }
        if (r.stopRequested())
            stop = true;
        r.end = Now();
        measureElapsed(r);
        if (r.stopAtDate && !stop && Now() >= r.runStop) {
            stop = true;
            r.stopDateReached = "TRUE";
        }
        r.started = false;
        // Other runs of the item may append to the same log meanwhile: with several instances the whole line is
        // one append, so that neither they nor a reader ever meet half of it.
        writeEndPart(r, status, r.multipleInstances ? startPart(r) : std::string());
        // Counted and told once its log line is complete; a busy table delays neither the line nor its times.
        if (r.track)
            reportLaunch(r, status, capture->name(), true);
        if (!r.restartWithoutLimit && r.launchNumber >= r.requestedLaunches)
            stop = true;
        if ((r.restartWithoutLimit || r.requestedLaunches > 0) && !markerExists(r))
            stop = true;
        // Untracked launches do not wait for their program, and a tracked one may end at once (a program that
        // fails at its start): without a pause of at least a second a series would start programs, count them
        // and report them as fast as the machine can.
        const bool quick = std::chrono::steady_clock::now() - launched < std::chrono::seconds(1);
        const int pause = r.delaySeconds > 0 ? r.delaySeconds : (!r.track || quick ? 1 : 0);
        if (pause != 0 && !stop) {
            // The pause ends early when the restarts are ended meanwhile.
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(pause);
            while (std::chrono::steady_clock::now() < until && markerExists(r) && !r.stopRequested())
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            if (!markerExists(r) || r.stopped)
                stop = true;
        }
        if (r.results.idle()) // a trim needs room too, and must not cut lines still to come
            MORTrimLogLinesToMinimum(r.logFile.c_str(), r.maxLogLines);
    }
}

void simpleList(LaunchRecord& r, const std::string& appDir, int recNo) {
    const std::string path = runfiles::simpleRunList(appDir, recNo);
    RunListEntries<SimpleRunEntry> list;
    if (const auto text = readRunListFile(path, list.problem)) {
        list = readSimpleRunList(*text);
        if (!list.problem.empty())
            list.problem = path + ": " + list.problem;
    }
    if (!list.problem.empty()) {
        logOperation("MOR002^SimpleList^Item " + std::to_string(recNo) +
                     ": the simple list of programs was not run, its file could not be read: " + list.problem);
        ::unlink(path.c_str());
        return;
    }
    // Everything of the item's last launch is set back, but for its ids, its log and its drive.
    r.title = r.command = r.workingDirectory = r.parameters = "";
    r.testRun = r.timedOut = r.stopDateReached = "FALSE";
    r.maxRunMs = 0;
    r.runStop = r.start = r.end = 0;
    r.show = 4;
    r.requestedLaunches = r.delaySeconds = r.launchNumber = r.elapsedMinutes = r.elapsedSeconds = 0;
    r.track = r.waitWithoutLimit = true;
    r.multipleInstances = r.stopAtDate = r.restartWithoutLimit = r.runSimpleList = false;
    int listEntry = 0;
    for (const SimpleRunEntry& entry : list.entries) {
        if (r.stopRequested())
            break;
        // The log shows where the program ran: its own folder when the list gave none.
        const ProgramStart start = SimpleListProgramStart(entry.program, entry.workingDirectory);
        r.command = start.command;
        r.title = entry.title;
        r.workingDirectory = start.workingDirectory;
        r.parameters = trimmed(entry.parameters);
        r.start = Now();
        r.started = true;
        writeStartPart(r);
        LaunchCapture capture(r.logFile, r.launchRequestId, 0, ++listEntry);
        const Started started = startProcess(r.command, r.parameters, r.workingDirectory, 4, false, capture.output());
        const std::string status = statusText(started, waitFor(started.pid, true, 0, r));
        capture.finish(status, r.results);
        r.end = Now();
        measureElapsed(r);
        r.started = false;
        writeEndPart(r, status);
        reportLaunch(r, status, capture.name(), false);
    }
    ::unlink(path.c_str());
}

} // namespace

extern "C" {

int MORKelvaneLaunchAndWait(const char* recordNumber, const char* applicationDirectory) {
    return guarded(0, [&] {
        if (!recordNumber || !applicationDirectory)
            return 0;
        const int recNo = integerValue(recordNumber);
        // The totals are written through this library's own view of the application folder.
        setAppDir(applicationDirectory);
        loadAppSecrets(applicationDirectory);
        LaunchRecord record(recNo);
        record.appDir = applicationDirectory;
        readProfile(record, applicationDirectory, recNo);
        itemRun(record);
        if (record.runSimpleList && !record.stopped)
            simpleList(record, applicationDirectory, recNo);
        else if (record.stopped)
            ::unlink(runfiles::simpleRunList(applicationDirectory, recNo).c_str());
        // The run is over only once its results are recorded.
        record.results.finish();
        return 0;
    });
}

} // extern "C"
