// Whole runs across a daylight-saving change and across a stop of kelvane: the real kelvane in service mode
// with its clock put at a chosen moment and running ten times faster, the real controller and programs.
#include "AppPaths.h"
#include "KelvaneRuns.h"
#include "store/SchedItemInfo.h"

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <functional>

using namespace kelvane;
namespace fs = std::filesystem;

namespace {

class ClockChangeTest : public test::KelvaneRunTest {
protected:
    TSchedRecord item(std::int32_t recNo, const std::string& name) {
        TSchedRecord r = jobItem(recNo, name);
        r.SC_BG_DT = EncodeDateTime({2026, 1, 1, 0, 0, 0, 0});
        return r;
    }

    // kelvane in `zone` from the wall time given until `fakeSeconds` of its clock have passed, ten times
    // faster than real time; then the controllers still tracking finish.
    void runKelvane(const char* zone, TDateTime start, int fakeSeconds, int speed = 10,
                    const std::function<void()>& meanwhile = {}) {
        startKelvaneAt(start, zone, speed);
        if (meanwhile)
            meanwhile();
        runFor(fakeSeconds);
        ASSERT_EQ(stopKelvane(12), 0) << kelvaneLog();
        waitForControllers();
    }

    // The wall times at which each job started, in order.
    std::vector<std::string> starts(const std::string& name) {
        std::vector<std::string> times;
        const auto runs = jobRuns();
        if (const auto it = runs.find(name); it != runs.end())
            for (const test::JobRun& run : it->second)
                times.push_back(run.startedAt);
        return times;
    }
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
    ASSERT_EQ(dailyRuns.size(), 1u) << jobRecords();
    EXPECT_EQ(dailyRuns[0].substr(0, 16), "2026-03-29T03:00") << "the first minute after the gap";
    std::vector<std::string> quarterMinutes;
    for (const std::string& at : starts("quarter"))
        quarterMinutes.push_back(at.substr(11, 5) + at.substr(19));
    // 02:00 CET does not exist either: 01:45 CET + 15 minutes is 03:00 CEST.
    EXPECT_EQ(quarterMinutes, (std::vector<std::string>{"03:00+0200"})) << jobRecords();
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
    runKelvane("UTC", EncodeDateTime({2026, 12, 14, 9, 58, 0, 0}), 8 * 60, 10, [&] {
        // Once kelvane checks (before 10:00 even on a loaded machine), it does not run for four minutes, as on
        // a suspended machine.
        ASSERT_TRUE(test::waitUntil([&] { return fs::exists(lastCheck); }, 60000));
        m_kelvane.kill(SIGSTOP);
        test::waitUntil([] { return false; }, 24000);
        m_kelvane.kill(SIGCONT);
    });
    const std::vector<std::string> runs = starts("graced");
    ASSERT_EQ(runs.size(), 1u) << jobRecords();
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
    const std::string jobs = jobRecords();
    EXPECT_EQ(count(starts("daily"), "-0400"), 1) << jobs;
    EXPECT_EQ(count(starts("daily"), "-0500"), 0) << "not again an hour later\n" << jobs;
    // 01:30 and 01:45 EDT, then 01:00, 01:15 and 01:30 EST: one run every fifteen minutes of real time.
    EXPECT_EQ(count(starts("quarter"), "-0400"), 2) << jobs;
    EXPECT_EQ(count(starts("quarter"), "-0500"), 3) << jobs;
}
