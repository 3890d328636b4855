// Whole runs across a daylight-saving change and across a stop of kelvane: the real kelvane in service mode
// with its clock put at a chosen moment and running ten times faster, the real controller and programs.
#include "AppFixture.h"
#include "AppFolder.h"
#include "AppPaths.h"
#include "InstanceChannel.h"
#include "Processes.h"
#include "RuntimeDir.h"
#include "store/SchedItemInfo.h"

#include <algorithm>
#include <csignal>
#include <ctime>
#include <filesystem>
#include <functional>
#include <sstream>

using namespace kelvane;
namespace fs = std::filesystem;

namespace {

class ClockChangeTest : public test::AppFolderTest {
protected:
    void SetUp() override {
        AppFolderTest::SetUp();
        if (!fs::exists(test::kFaketimeLibrary))
            GTEST_SKIP() << "libfaketime is not installed";
        installAppFolder(m_app, test::binDir());
        ::setenv("XDG_RUNTIME_DIR", m_dir.path().c_str(), 1);
        // job.sh NAME: records its name and the wall time it started at.
        m_job = m_dir.file("job.sh");
        test::writeText(m_job,
                        "#!/bin/sh\necho \"$1 $(date +%Y-%m-%dT%H:%M:%S%z)\" >> '" + m_dir.file("jobs.out") + "'\n");
        fs::permissions(m_job, fs::perms::owner_all);
    }
    void TearDown() override {
        ::unsetenv("XDG_RUNTIME_DIR");
        AppFolderTest::TearDown();
    }

    TSchedRecord item(std::int32_t recNo, const std::string& name) {
        TSchedRecord r = makeItem(recNo, name);
        r.COMMAND = m_job;
        r.PARMS = name;
        r.WRK_DIR = m_dir.path();
        r.INFINIWAIT = true;
        r.SC_BG_DT = EncodeDateTime({2026, 1, 1, 0, 0, 0, 0});
        return r;
    }

    // kelvane in `zone` from the wall time given until `fakeSeconds` of its clock have passed, ten times
    // faster than real time.
    void runKelvane(const char* zone, TDateTime start, int fakeSeconds, int speed = 10,
                    const std::function<void(test::Child&)>& meanwhile = {}) {
        const char* old = std::getenv("TZ");
        const std::string before = old ? old : "UTC";
        ::setenv("TZ", zone, 1);
        ::tzset();
        const long long offset = static_cast<long long>(ToUnixTime(start)) - std::time(nullptr);
        ::setenv("TZ", before.c_str(), 1);
        ::tzset();
        const std::vector<std::string> environment{"LD_PRELOAD=" + std::string(test::kFaketimeLibrary),
                                                   "FAKETIME=" + std::string(offset >= 0 ? "+" : "") +
                                                       std::to_string(offset) + "s x" + std::to_string(speed),
                                                   "TZ=" + std::string(zone),
                                                   "QT_QPA_PLATFORM=offscreen",
                                                   "XDG_RUNTIME_DIR=" + m_dir.path(),
                                                   "ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0"};
        test::Child kelvane =
            test::spawn({m_app + "/kelvane", "/D:" + m_app, "/S:Y"}, environment, m_dir.file("kelvane.log"));
        if (meanwhile)
            meanwhile(kelvane);
        test::waitUntil([&] { return !kelvane.running(); }, fakeSeconds * 1000 / speed);
        // A busy kelvane (a fast clock on a loaded machine) may miss a message; ask until it ends.
        int status = -1;
        for (int attempt = 0; attempt < 12 && status < 0; ++attempt) {
            InstanceChannel::send(m_app, "2026");
            status = kelvane.wait(5000);
        }
        ASSERT_EQ(status, 0) << test::readText(m_dir.file("kelvane.log"));
        test::waitUntil([] { return false; }, 1500); // the last programs write their line
    }

    // The wall times at which each job started, in order.
    std::vector<std::string> starts(const std::string& name) {
        std::vector<std::string> times;
        std::istringstream in(fs::exists(m_dir.file("jobs.out")) ? test::readText(m_dir.file("jobs.out")) : "");
        std::string job, at;
        while (in >> job >> at)
            if (job == name)
                times.push_back(at);
        return times;
    }

    std::string m_job;
};

} // namespace

TEST_F(ClockChangeTest, ASkippedHourRunsItsItemOnceAtTheFirstMinuteAfterIt) {
    TSchedRecord daily = item(1, "daily");
    daily.O_DAY_TM = EncodeTime(2, 30);
    insertItem(daily);
    TSchedRecord quarter = item(2, "quarter");
    quarter.TYP_SC = 5;
    quarter.TI_QTY = 15;
    quarter.TI_UNIT = 1;
    insertItem(quarter);

    // 01:57 CET to 03:02 CEST: five minutes of real time.
    runKelvane("Europe/Berlin", EncodeDateTime({2026, 3, 29, 1, 57, 0, 0}), 5 * 60);
    const std::vector<std::string> dailyRuns = starts("daily");
    ASSERT_EQ(dailyRuns.size(), 1u) << test::readText(m_dir.file("jobs.out"));
    EXPECT_EQ(dailyRuns[0].substr(0, 16), "2026-03-29T03:00") << "the first minute after the gap";
    std::vector<std::string> quarterMinutes;
    for (const std::string& at : starts("quarter"))
        quarterMinutes.push_back(at.substr(11, 5) + at.substr(19));
    // 02:00 CET does not exist either: 01:45 CET + 15 minutes is 03:00 CEST.
    EXPECT_EQ(quarterMinutes, (std::vector<std::string>{"03:00+0200"})) << test::readText(m_dir.file("jobs.out"));
}

TEST_F(ClockChangeTest, RunsMissedWhileKelvaneWasStoppedAreCountedOrMadeUp) {
    TSchedRecord persistent = item(1, "persistent");
    persistent.O_DAY_TM = EncodeTime(10, 0);
    persistent.GDSMINUTES = 180;
    insertItem(persistent);
    TSchedRecord plain = item(2, "plain");
    plain.O_DAY_TM = EncodeTime(10, 0);
    insertItem(plain);

    runKelvane("UTC", EncodeDateTime({2026, 12, 14, 9, 29, 0, 0}), 90); // stopped at 09:30
    EXPECT_TRUE(starts("persistent").empty());
    runKelvane("UTC", EncodeDateTime({2026, 12, 14, 11, 30, 0, 0}), 60); // two hours later
    const std::vector<std::string> made = starts("persistent");
    ASSERT_EQ(made.size(), 1u) << "made up once, at the start";
    EXPECT_EQ(made[0].substr(0, 15), "2026-12-14T11:3");
    EXPECT_TRUE(starts("plain").empty());
    TSchedRecord r;
    SchedItemGet(2, r);
    EXPECT_EQ(r.TTL_MISSED, 1) << "the run kelvane was not there for";
    SchedItemGet(1, r);
    EXPECT_EQ(r.TTL_MISSED, 0);
}

TEST_F(ClockChangeTest, AMachineSuspendedAcrossTheDueMinuteStillRunsTheItemThroughItsGraceWindow) {
    TSchedRecord daily = item(1, "graced");
    daily.O_DAY_TM = EncodeTime(10, 0);
    insertItem(daily);
    const std::string lastCheck = m_app + "/OpLogs/LastDueCheck.txt";
    runKelvane("UTC", EncodeDateTime({2026, 12, 14, 9, 58, 0, 0}), 8 * 60, 10, [&](test::Child& kelvane) {
        // Once kelvane checks (before 10:00 even on a loaded machine), it does not run for four minutes, as on
        // a suspended machine.
        ASSERT_TRUE(test::waitUntil([&] { return fs::exists(lastCheck); }, 60000));
        kelvane.kill(SIGSTOP);
        test::waitUntil([] { return false; }, 24000);
        kelvane.kill(SIGCONT);
    });
    const std::vector<std::string> runs = starts("graced");
    ASSERT_EQ(runs.size(), 1u) << test::readText(m_dir.file("jobs.out"));
    EXPECT_EQ(runs[0].substr(0, 15), "2026-12-14T10:0");
    EXPECT_GE(runs[0].substr(14, 2), "02") << "started after the machine woke";
}

TEST_F(ClockChangeTest, TheRepeatedHourRunsNothingTwiceAndIntervalsGoOnInRealTime) {
    TSchedRecord daily = item(1, "daily");
    daily.O_DAY_TM = EncodeTime(1, 30);
    insertItem(daily);
    TSchedRecord quarter = item(2, "quarter");
    quarter.TYP_SC = 5;
    quarter.TI_QTY = 15;
    quarter.TI_UNIT = 1;
    insertItem(quarter);

    // 01:20 EDT (early enough for a slow start at this speed) to 01:34 EST: seventy-four minutes of real time,
    // sixty times faster.
    runKelvane("America/New_York", EncodeDateTime({2026, 11, 1, 1, 20, 0, 0}), 74 * 60, 60);
    // How many runs before and after the change, up to 01:34 EST (kelvane may go on a little longer before it
    // ends; at this speed a program starts up to a minute after its due minute).
    auto count = [](const std::vector<std::string>& runs, const char* offset) {
        return std::count_if(runs.begin(), runs.end(), [&](const std::string& at) {
            return at.substr(19) == offset && (std::string(offset) == "-0400" || at.substr(11, 5) < "01:34");
        });
    };
    const std::string jobs = test::readText(m_dir.file("jobs.out"));
    EXPECT_EQ(count(starts("daily"), "-0400"), 1) << jobs;
    EXPECT_EQ(count(starts("daily"), "-0500"), 0) << "not again an hour later\n" << jobs;
    // 01:30 and 01:45 EDT, then 01:00, 01:15 and 01:30 EST: one run every fifteen minutes of real time.
    EXPECT_EQ(count(starts("quarter"), "-0400"), 2) << jobs;
    EXPECT_EQ(count(starts("quarter"), "-0500"), 3) << jobs;
}
