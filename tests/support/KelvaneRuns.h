#pragma once

#include "AppFixture.h"
#include "DateTime.h"
#include "Processes.h"

#include <chrono>
#include <ctime>
#include <map>
#include <string>
#include <vector>

namespace kelvane::test {

// libfaketime, with which the end-to-end runs start kelvane at a chosen clock time.
constexpr const char* kFaketimeLibrary = "/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1";

// One start of the job script as it recorded it: seconds since the epoch at its start and at its end (0 when it
// did not end), and the wall time of its start with the zone's offset ("2026-03-29T03:00:00+0200").
struct JobRun {
    double start = 0, end = 0;
    std::string startedAt;
};

// The built programs in the test's application folder, and a runtime folder of the test's own
// (XDG_RUNTIME_DIR, in this process and in the programs it starts).
class ProgramsFolderTest : public AppFolderTest {
protected:
    void SetUp() override;
    void TearDown() override;
};

// Whole runs with the real programs: a job script that records its starts and ends, and kelvane started with a
// fast clock under libfaketime (the test is skipped without it).
class KelvaneRunTest : public ProgramsFolderTest {
protected:
    void SetUp() override;

    // job.sh NAME [HOW] [unmark N]: records "NAME start", says "NAME says hello" on its output and "NAME
    // complains" on its error output, then does as HOW says (a number: sleeps that many seconds; exit3: exits
    // with status 3; kill: kills itself), removes item N's restart marker when asked to, and records "NAME end".
    const std::string& job() const { return m_job; }
    // An item that runs the job script as NAME with `arguments`, in the test's folder, waited for until it ends.
    TSchedRecord jobItem(std::int32_t recNo, const std::string& name, const std::string& arguments = "");
    // The job script's records as written so far, and the runs of each name in order.
    std::string jobRecords() const;
    std::map<std::string, std::vector<JobRun>> jobRuns() const;

    // Starts kelvane (in service mode unless `mode` says otherwise) with its clock shortly before hour:minute
    // tomorrow, ten times faster than real time; `environment` ("NAME=value") comes on top of the off-screen
    // platform and the test's runtime folder. It must be listening, and so checking, five of its seconds before
    // that minute: on a machine too busy to start it in time it is killed before anything was due and started
    // again further ahead (half a minute, then two, then five minutes). The programs it starts share its clock.
    void startKelvaneBefore(int hour, int minute, const std::vector<std::string>& environment = {},
                            const std::string& mode = "/S:Y");
    // Starts kelvane in service mode with its clock at the wall time `start` in `zone`, `speed` times faster
    // than real time, ready or not.
    void startKelvaneAt(TDateTime start, const std::string& zone, int speed);
    // Lets kelvane run until its clock shows hour:minute:second tomorrow (in its zone), or for `fakeSeconds` more
    // of its clock, or until it ends.
    void runUntil(int hour, int minute, int second);
    void runFor(int fakeSeconds);
    // Asks kelvane to end (message 2026) and returns its exit status, -1 when it did not end. With more than one
    // attempt it asks again every five seconds: a kelvane kept busy by a fast clock may miss a message.
    int stopKelvane(int attempts = 1);
    // Waits until no controller runs for items 1 to 99 (runs still tracking their program finish on their own).
    bool waitForControllers(int timeoutMs = 60000);
    // What kelvane wrote on its outputs.
    std::string kelvaneLog() const;

    Child m_kelvane;

private:
    void spawnKelvane(std::time_t clock, int speed, const std::string& zone,
                      const std::vector<std::string>& environment, const std::string& mode);
    // Real milliseconds until kelvane's clock shows `clock`.
    long long realMillisecondsUntil(std::time_t clock) const;

    std::string m_job;
    std::time_t m_clockAtStart = 0;
    std::chrono::steady_clock::time_point m_startedAt;
    int m_speed = 10;
    std::string m_zone;
};

} // namespace kelvane::test
