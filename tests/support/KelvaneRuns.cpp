/*
 * Fixtures for end-to-end runs of the built programs. ProgramsFolderTest installs them in the
 * application folder and gives the test its own runtime folder, and KelvaneRunTest writes a job
 * script that appends its starts and ends to jobs.out. spawnKelvane starts kelvane under
 * libfaketime, offset to a chosen clock and sped up, and it records the start clock, speed, zone
 * and real start time. realMillisecondsUntil, runUntil and runFor depend on those, so a start must
 * come before them. jobRuns reads the script's records back as runs per name.
 */
#include "KelvaneRuns.h"

#include "AppFolder.h"
#include "InstanceChannel.h"
#include "RuntimeDir.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace kelvane::test {

namespace fs = std::filesystem;

namespace {

// Seconds since the epoch of a wall time in `zone` (the test's own when empty).
std::time_t unixTimeIn(const std::string& zone, TDateTime wallTime) {
    if (zone.empty())
        return ToUnixTime(wallTime);
    std::time_t seconds = 0;
    {
        // TZ is changed only inside this scope, and tzset is called again after it, so later
        // local-time conversions use the test's own zone.
        ScopedVariable tz("TZ", zone.c_str());
        ::tzset();
        seconds = ToUnixTime(wallTime);
    }
    ::tzset();
    return seconds;
}

TDateTime tomorrowAt(int hour, int minute, int second) {
    // Tomorrow's date comes from now plus 86400 seconds; the time of day is then added to its
    // midnight.
    return DateOf(FromUnixTime(std::time(nullptr) + 86400)) + EncodeTime(hour, minute, second);
}

} // namespace

void ProgramsFolderTest::SetUp() {
    AppFolderTest::SetUp();
    // Installed again from the build folder, so that the built programs are in the application
    // folder.
    installAppFolder(m_app, binDir());
    ::setenv("XDG_RUNTIME_DIR", m_dir.path().c_str(), 1);
}

void ProgramsFolderTest::TearDown() {
    ::unsetenv("XDG_RUNTIME_DIR");
    AppFolderTest::TearDown();
}

void KelvaneRunTest::SetUp() {
    ProgramsFolderTest::SetUp();
    if (!fs::exists(kFaketimeLibrary))
        GTEST_SKIP() << "libfaketime is not installed";
    m_job = m_dir.file("job.sh");
    // One `date` for both forms of the time: the moment, and the wall time with its zone's offset.
    writeScript(m_job, "record() { echo \"$1 $2 $(date '+%s.%N %Y-%m-%dT%H:%M:%S%z')\" >> '" + m_dir.file("jobs.out") +
                           "'; }\n"
                           "record \"$1\" start\n"
                           "echo \"$1 says hello\"\n"
                           "echo \"$1 complains\" >&2\n"
                           "case \"$2\" in\n"
                           "  '') ;;\n"
                           "  exit3) exit 3 ;;\n"
                           "  kill) kill -9 $$ ;;\n"
                           "  *) sleep \"$2\" ;;\n"
                           "esac\n"
                           "[ \"$3\" = unmark ] && rm -f '" +
                           m_app + "/InfiniteRestarts/'\"$4\"'_ContinueRestarts.cont'\n" + "record \"$1\" end");
}

TSchedRecord KelvaneRunTest::jobItem(std::int32_t recNo, const std::string& name, const std::string& arguments) {
    TSchedRecord r = makeItem(recNo, name);
    r.COMMAND = m_job;
    // The name comes first, then any arguments: name "A" with arguments "5" gives "A 5", and the
    // job sleeps five seconds.
    r.PARMS = name + (arguments.empty() ? "" : " " + arguments);
    r.WRK_DIR = m_dir.path();
    r.INFINIWAIT = true;
    return r;
}

std::string KelvaneRunTest::jobRecords() const {
    return readTextIfAny(m_dir.file("jobs.out"));
}

std::map<std::string, std::vector<JobRun>> KelvaneRunTest::jobRuns() const {
    std::map<std::string, std::vector<JobRun>> runs;
    std::istringstream in(jobRecords());
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        std::string name, word, wallTime;
        double at = 0;
        // Lines that do not hold a name, a word, a number and a wall time are skipped.
        if (!(fields >> name >> word >> at >> wallTime))
            continue;
        // An end is given to the latest run of its name; an end with no earlier start is dropped.
        if (word == "start")
            runs[name].push_back({at, 0, wallTime});
        else if (!runs[name].empty())
            runs[name].back().end = at;
    }
    return runs;
}

void KelvaneRunTest::spawnKelvane(std::time_t clock, int speed, const std::string& zone,
                                  const std::vector<std::string>& more, const std::string& mode) {
    // The fake clock runs this many seconds from the real one: a clock 100 seconds ahead with
    // speed 10 gives "FAKETIME=+100s x10"; a negative offset carries its own minus sign.
    const long long offset = static_cast<long long>(clock) - std::time(nullptr);
    std::vector<std::string> environment = {
        "QT_QPA_PLATFORM=offscreen", "XDG_RUNTIME_DIR=" + m_dir.path(),
        "ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0", "LD_PRELOAD=" + std::string(kFaketimeLibrary),
        "FAKETIME=" + std::string(offset >= 0 ? "+" : "") + std::to_string(offset) + "s x" + std::to_string(speed)};
    if (!zone.empty())
        environment.push_back("TZ=" + zone);
    environment.insert(environment.end(), more.begin(), more.end());
    m_clockAtStart = clock;
    m_speed = speed;
    m_zone = zone;
    m_startedAt = std::chrono::steady_clock::now();
    // The application folder is given through "/D:" and the mode follows as its own argument.
    m_kelvane = spawn({m_app + "/kelvane", "/D:" + m_app, mode}, environment, m_dir.file("kelvane.log"));
}

long long KelvaneRunTest::realMillisecondsUntil(std::time_t clock) const {
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - m_startedAt);
    // Fake seconds from the start clock, divided by the speed and less the real time already
    // spent: 30 fake seconds at speed 10 are 3000 ms, and after 1200 ms this gives 1800. The
    // result is negative once that clock time has passed.
    return static_cast<long long>(clock - m_clockAtStart) * 1000 / m_speed - elapsed.count();
}

void KelvaneRunTest::startKelvaneBefore(int hour, int minute, const std::vector<std::string>& environment,
                                        const std::string& mode) {
    const std::time_t due = ToUnixTime(tomorrowAt(hour, minute, 0));
    // Each try starts the clock further ahead of the due minute: 30, 120, then 300 seconds.
    for (int ahead : {30, 120, 300}) {
        spawnKelvane(due - ahead, 10, {}, environment, mode);
        // The socket must appear before kelvane's clock is five seconds short of the due minute; a
        // time already past gives a budget of 0.
        const auto budget = std::max(0LL, realMillisecondsUntil(due - 5));
        if (waitUntil([&] { return fs::exists(InstanceChannel::socketPath(m_app)); }, static_cast<int>(budget)))
            return;
        m_kelvane.kill(SIGKILL);
        m_kelvane.wait(30000);
        fs::remove(InstanceChannel::socketPath(m_app)); // so that only the next one's socket counts
    }
    FAIL() << "kelvane was not listening in time, even five minutes of its clock ahead\n" << kelvaneLog();
}

void KelvaneRunTest::startKelvaneAt(TDateTime start, const std::string& zone, int speed) {
    spawnKelvane(unixTimeIn(zone, start), speed, zone, {}, "/S:Y");
}

void KelvaneRunTest::runUntil(int hour, int minute, int second) {
    // The target is read in kelvane's zone; a time already past gives no wait.
    const auto remaining = std::max(0LL, realMillisecondsUntil(unixTimeIn(m_zone, tomorrowAt(hour, minute, second))));
    waitUntil([&] { return !m_kelvane.running(); }, static_cast<int>(remaining));
}

void KelvaneRunTest::runFor(int fakeSeconds) {
    // The fake seconds become real milliseconds: 60 at speed 10 wait at most 6000 ms.
    waitUntil([&] { return !m_kelvane.running(); }, fakeSeconds * 1000 / m_speed);
}

int KelvaneRunTest::stopKelvane(int attempts) {
    int status = -1;
    for (int attempt = 0; attempt < attempts && status < 0; ++attempt) {
        InstanceChannel::send(m_app, "2026");
        // A single attempt waits up to 30 seconds; with several attempts each waits 5 seconds.
        status = m_kelvane.wait(attempts == 1 ? 30000 : 5000);
    }
    return status;
}

bool KelvaneRunTest::waitForControllers(int timeoutMs) {
    return waitUntil(
        [&] {
            // A controller counts as running while its title for that item number exists; the wait
            // ends only when none of items 1 to 99 has one.
            for (int n = 1; n <= 99; ++n)
                if (titleExists(m_app, "MOR CONTROLLER ID: " + std::to_string(n)))
                    return false;
            return true;
        },
        timeoutMs);
}

std::string KelvaneRunTest::kelvaneLog() const {
    return readTextIfAny(m_dir.file("kelvane.log"));
}

} // namespace kelvane::test
