// The due check every ten seconds: once per minute, the grace start after a late check, a moved clock.
#include "AppFixture.h"
#include "AppPaths.h"
#include "Processes.h"
#include "MORApolloHelpers.h"
#include "RunFiles.h"
#include "editor/DateLists.h"
#include "engine/DueCheck.h"
#include "engine/MissedRuns.h"
#include "store/SchedItemInfo.h"

#include <filesystem>

using namespace kelvane;
namespace fs = std::filesystem;

namespace {
// Every time in these tests falls on 14 December 2026, the day after the calendar window's Sunday.
TDateTime at(int h, int mi, int s) {
    return EncodeDateTime({2026, 12, 14, h, mi, s, 0});
}
} // namespace

class DueCheckTest : public test::AppFolderTest {
protected:
    // The base fixture prepares the application folder first; then the test's fixed clock is
    // installed.
    void SetUp() override {
        AppFolderTest::SetUp();
        setClock(&m_clock);
    }
    // Adds a daily item at the given time. Grace is on by default; active = false makes it
    // suspended.
    void daily(std::int32_t recNo, int hour, int minute, bool grace = true, bool active = true) {
        TSchedRecord r = makeItem(recNo, "Item " + std::to_string(recNo));
        r.O_DAY_TM = EncodeTime(hour, minute);
        r.GDS_USED = grace;
        r.ACTIVE = active;
        insertItem(r);
    }
    // Loads the list as the start-up does at `start`, then checks at each of `times`.
    std::vector<std::int32_t> checks(TDateTime start, std::initializer_list<TDateTime> times) {
        // The clock is set before the refresh, so next runs are computed from the start time. Each
        // check then sets the clock to the same time it passes, so code that reads the clock and
        // code that uses the argument agree. m_last keeps the final result for the test to
        // inspect.
        m_clock.set(start);
        m_list.RefreshScheduleList(102);
        std::vector<std::int32_t> started;
        for (TDateTime t : times) {
            m_clock.set(t);
            m_last = RunDueCheck(m_list, m_state, t, [&](std::int32_t n) { started.push_back(n); });
        }
        return started;
    }
    // Starts at time 0; each test sets the time it needs.
    FixedClock m_clock{0};
    ScheduleList m_list;
    DueCheckState m_state;
    DueCheckResult m_last;
};

// Six of the seven checks fall in the 09:00 minute, yet the item starts once. lastDispatch records
// the check time, 09:00:03, not the scheduled minute.
TEST_F(DueCheckTest, AnItemStartsOnceInItsMinute) {
    daily(1, 9, 0);
    EXPECT_EQ(checks(at(8, 59, 50), {at(8, 59, 53), at(9, 0, 3), at(9, 0, 13), at(9, 0, 23), at(9, 0, 33), at(9, 0, 43),
                                     at(9, 0, 53)}),
              (std::vector<std::int32_t>{1}));
    EXPECT_EQ(test::readText(runfiles::lastRunMarker(m_app, 1)), "2026-12-14-09:00:am\r\n");
    EXPECT_EQ(IsoDateTime(m_list.entry(1).nextRun), "2026-12-15 09:00:00") << "its next run moved on";
    EXPECT_EQ(IsoDateTime(m_list.entry(1).lastDispatch), "2026-12-14 09:00:03");
}

TEST_F(DueCheckTest, TheMarkerAloneStopsASecondStartInTheMinute) {
    daily(1, 9, 0);
    checks(at(8, 59, 50), {at(9, 0, 3)});
    // Putting nextRun back on 09:00 leaves only the run marker written at 09:00:03 to stop the
    // start at 09:00:13.
    m_list.entry(1).nextRun = at(9, 0, 0); // as if the refresh had not moved it on
    EXPECT_TRUE(RunDueCheck(m_list, m_state, at(9, 0, 13), [](std::int32_t) {}).dispatched.empty());
}

// Item 1 (graced, 09:00) is 3 minutes 20 seconds late, within the five minutes. Item 2 has no
// grace. Item 3 (graced, 08:56) is 7 minutes 20 seconds late. The gap since the 08:55 check makes
// the check late, and the whole list is recomputed to the next day.
TEST_F(DueCheckTest, AfterSleepingGraceStartsRunsMissedByUpToFiveMinutes) {
    daily(1, 9, 0, true);
    daily(2, 9, 0, false);
    daily(3, 8, 56, true);
    m_clock.set(at(8, 50, 0));
    m_list.RefreshScheduleList(102);
    RunDueCheck(m_list, m_state, at(8, 55, 0), [](std::int32_t) {});
    std::vector<std::int32_t> started;
    m_clock.set(at(9, 3, 20));
    const DueCheckResult woke =
        RunDueCheck(m_list, m_state, at(9, 3, 20), [&](std::int32_t n) { started.push_back(n); });
    EXPECT_TRUE(woke.late);
    EXPECT_EQ(started, (std::vector<std::int32_t>{1})) << "graced: 3 minutes; not graced; 7 minutes ago";
    EXPECT_FALSE(fs::exists(runfiles::lastRunMarker(m_app, 1))) << "a grace start leaves the marker alone";
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(IsoDateTime(m_list.entry(m_list.FindListEntry(i)).nextRun).substr(0, 10), "2026-12-15")
            << "the whole list was computed anew";
}

// The item repeats every 2 minutes from 08:00. The check at 09:01:10 is late after the one at
// 08:58:30, and the 09:00 run it passed over is not started.
TEST_F(DueCheckTest, ShortIntervalsAreNeverGraced) {
    TSchedRecord every2 = makeItem(1, "Every 2 minutes");
    every2.TYP_SC = 5;
    every2.TI_QTY = 2;
    every2.TI_UNIT = 1;
    every2.SC_BG_DT = at(8, 0, 0);
    insertItem(every2);
    m_clock.set(at(8, 58, 30));
    m_list.RefreshScheduleList(102);
    RunDueCheck(m_list, m_state, at(8, 58, 30), [](std::int32_t) {});
    std::vector<std::int32_t> started;
    RunDueCheck(m_list, m_state, at(9, 1, 10), [&](std::int32_t n) { started.push_back(n); });
    EXPECT_TRUE(started.empty());
}

// Setting the clock from 09:00:05 back to 08:00:05 counts as a late check and removes the run
// markers. Item 2's 08:30 run, which had moved on to the next day, becomes due again today.
TEST_F(DueCheckTest, TheClockSetBackDeletesTheMarkersAndReloads) {
    daily(1, 9, 0);
    daily(2, 8, 30);
    checks(at(8, 59, 55), {at(9, 0, 5)});
    ASSERT_TRUE(fs::exists(runfiles::lastRunMarker(m_app, 1)));
    m_clock.set(at(8, 0, 5));
    const DueCheckResult back = RunDueCheck(m_list, m_state, at(8, 0, 5), [](std::int32_t) {});
    EXPECT_TRUE(back.late);
    EXPECT_TRUE(back.markersDeleted);
    EXPECT_FALSE(fs::exists(runfiles::lastRunMarker(m_app, 1)));
    EXPECT_EQ(IsoDateTime(m_list.entry(m_list.FindListEntry(2)).nextRun), "2026-12-14 08:30:00")
        << "computed from the new time";
}

// A fresh DueCheckState has no earlier check, so the first check is not late. The suspended item
// is not started even with nextRun forced onto the current minute.
TEST_F(DueCheckTest, FirstChecksAreNeverLateAndSuspendedItemsNeverStart) {
    daily(1, 9, 0, true, false);
    m_clock.set(at(9, 0, 1));
    m_list.RefreshScheduleList(102);
    m_list.entry(1).nextRun = at(9, 0, 0);
    const DueCheckResult first = RunDueCheck(m_list, m_state, at(9, 0, 1), [](std::int32_t) {});
    EXPECT_FALSE(first.late);
    EXPECT_TRUE(first.dispatched.empty()) << "suspended";
}

// The launch for item 2 throws. The check catches it, still tries item 3, moves every entry on,
// records the check time and writes the error to the operations log as "^"-separated fields.
TEST_F(DueCheckTest, AFailedLaunchNeverStopsTheCheck) {
    for (int n = 1; n <= 3; ++n)
        daily(n, 9, 0);
    m_clock.set(at(8, 59, 50));
    m_list.RefreshScheduleList(102);
    std::vector<std::int32_t> tried;
    m_clock.set(at(9, 0, 3));
    const DueCheckResult result = RunDueCheck(m_list, m_state, at(9, 0, 3), [&](std::int32_t n) {
        tried.push_back(n);
        if (n == 2)
            throw EngineError("Table is locked by another program: ScheduleTable.dbf");
    });
    EXPECT_EQ(tried, (std::vector<std::int32_t>{1, 2, 3})) << "the items after the failed one still ran";
    for (int n = 1; n <= 3; ++n)
        EXPECT_EQ(IsoDateTime(m_list.entry(m_list.FindListEntry(n)).nextRun), "2026-12-15 09:00:00")
            << "every queued entry moved on, item " << n;
    EXPECT_EQ(m_state.lastCheckTime, at(9, 0, 3));
    EXPECT_NE(test::readText(OpLogPath())
                  .find("ApplicationInfo^LaunchController^Controller Launch Of Item 2^Table is "
                        "locked"),
              std::string::npos);
}

TEST_F(DueCheckTest, AnUnreadableTableIsTriedAgainAndTheListReloadedWhenItIsBack) {
    daily(1, 9, 0);
    daily(2, 9, 2);
    m_clock.set(at(8, 59, 50));
    m_list.RefreshScheduleList(102);
    std::vector<std::int32_t> started;
    auto launch = [&](std::int32_t n) { started.push_back(n); };
    {
        // The table is locked only inside this block; the lock is released when the holder goes
        // out of scope.
        test::LockHolder held(ScheduleTablePath()); // another program holds the table across the due minute
        m_clock.set(at(9, 0, 3));
        const DueCheckResult due = RunDueCheck(m_list, m_state, at(9, 0, 3), launch);
        EXPECT_TRUE(due.refresh.tableUnavailable);
        // While the table cannot be read, reloadPending stays set and each check tries the reload
        // again, keeping both entries.
        EXPECT_TRUE(m_state.reloadPending);
        m_clock.set(at(9, 0, 13));
        EXPECT_TRUE(RunDueCheck(m_list, m_state, at(9, 0, 13), launch).refresh.tableUnavailable) << "still held";
        EXPECT_EQ(m_list.count(), 2) << "a failed reload keeps the list";
    }
    m_clock.set(at(9, 1, 3));
    // The first check after the lock is gone reloads the list and clears the pending flag. The
    // 09:00 minute has passed by then, so item 1 moves on to the next day.
    const DueCheckResult back = RunDueCheck(m_list, m_state, at(9, 1, 3), launch);
    EXPECT_TRUE(back.reloaded);
    EXPECT_FALSE(m_state.reloadPending);
    EXPECT_EQ(IsoDateTime(m_list.entry(m_list.FindListEntry(1)).nextRun), "2026-12-15 09:00:00")
        << "no entry stays on a minute that has passed";
    m_clock.set(at(9, 2, 3));
    RunDueCheck(m_list, m_state, at(9, 2, 3), launch);
    // Item 2's 09:02 run starts at the 09:02:03 check without any other call.
    EXPECT_EQ(started, (std::vector<std::int32_t>{1, 2})) << "the check goes on by itself";
}

TEST_F(DueCheckTest, CustomDateItemsKeepRunningAfterARun) {
    struct Case {
        const char* name;
        TDateTime entry;
        const char* next;
    };
    // Type 66 with INCLDTLIST takes its run dates from a row keyed by REC_NO in the include-dates
    // table. A new list and state are made for each case so nothing carries over.
    std::int32_t number = 0;
    for (const Case& c :
         {Case{"whole December at 09:00", EncodeDateTime({kWholeMonthYear, 12, 1, 9, 0, 0, 0}), "2026-12-15 09:00:00"},
          Case{"every 14 December at 09:00", EncodeDateTime({kMonthDayYear, 12, 14, 9, 0, 0, 0}),
               "2027-12-14 09:00:00"}}) {
        SCOPED_TRACE(c.name);
        // An item of its own per case: the minute's run markers of the case before stay.
        const std::int32_t recNo = ++number;
        SchedItemDelete(recNo - 1);
        TSchedRecord custom = makeItem(recNo, "Custom");
        custom.TYP_SC = 66;
        custom.INCLDTLIST = true;
        insertItem(custom);
        appendRow(DatesToIncludeForRecNoPath(),
                  {{"REC_NO", std::to_string(recNo)}, {"INCLUDE_DT", std::to_string(c.entry)}});
        m_list = ScheduleList{};
        m_state = DueCheckState{};
        // The item starts at 09:00:03 and not again at 09:00:13; its next run is the next day for
        // the whole-month entry and the next year for the month-and-day entry.
        EXPECT_EQ(checks(at(8, 59, 50), {at(9, 0, 3), at(9, 0, 13)}), (std::vector<std::int32_t>{recNo}));
        EXPECT_EQ(IsoDateTime(m_list.entry(1).nextRun), c.next);
        m_clock.set(at(9, 0, 40));
        // A reload 40 seconds into the minute that ran still gives the later date, not 09:00
        // again.
        m_list.RefreshScheduleList(104); // a reload in the minute that ran keeps it done
        EXPECT_EQ(IsoDateTime(m_list.entry(1).nextRun), c.next);
    }
}

namespace {

// A clock that runs in real time; its wall time follows the time zone, daylight-saving changes included.
class RealTimeClock : public Clock {
public:
    // now converts the Unix seconds to local wall time; tests move time forward by changing
    // m_seconds directly.
    TDateTime now() const override { return FromUnixTime(static_cast<std::time_t>(m_seconds)); }
    double unixNow() const override { return m_seconds; }
    double m_seconds = 0;
};

// The process's time zone for one test.
class ZoneScope {
public:
    // Keeps the current TZ, sets the new zone and calls tzset so the C library's conversions use
    // it. If TZ was unset, the destructor sets "UTC" instead of removing it.
    explicit ZoneScope(const char* zone) {
        if (const char* old = std::getenv("TZ"))
            m_old = old;
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    ~ZoneScope() {
        ::setenv("TZ", m_old.c_str(), 1);
        ::tzset();
    }

private:
    std::string m_old = "UTC";
};

// Converts a local wall time in the current zone to Unix seconds, so it has to be called while the
// wanted ZoneScope is active.
double realTimeOf(int y, int mo, int d, int h, int mi) {
    return static_cast<double>(ToUnixTime(EncodeDateTime({y, mo, d, h, mi, 0, 0})));
}

} // namespace

class DaylightSavingTest : public test::AppFolderTest {};

// The daily time falls in the hour that the change skips or repeats. In spring, a skipped 02:30 is
// expected to run at 03:00. In autumn, a repeated 02:30 (01:30 in New York) runs only once. The
// UTC cases have no change.
TEST_F(DaylightSavingTest, ChangesOfTheClockHourNeitherSkipNorDoubleARun) {
    struct Case {
        const char* zone;
        int year, month, day;
        int dailyHour, dailyMinute; // inside the hour the change skips or repeats
        int ranAtHour, ranAtMinute; // where the daily run is expected (wall time)
    };
    const Case cases[] = {
        {"Europe/Berlin", 2026, 3, 29, 2, 30, 3, 0},
        {"Europe/Berlin", 2026, 10, 25, 2, 30, 2, 30},
        {"America/New_York", 2026, 3, 8, 2, 30, 3, 0},
        {"America/New_York", 2026, 11, 1, 1, 30, 1, 30},
        {"UTC", 2026, 3, 29, 2, 30, 2, 30},
        {"UTC", 2026, 10, 25, 2, 30, 2, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " " + std::to_string(c.month) + "/" + std::to_string(c.day));
        ZoneScope zone(c.zone);
        RealTimeClock clock;
        setClock(&clock);
        // Removes the items of the case before and then the run markers in ExecProfiles, so an
        // earlier case cannot block a start.
        for (std::int32_t n : {1, 2})
            SchedItemDelete(n);
        TSchedRecord daily = makeItem(1, "Daily");
        daily.O_DAY_TM = EncodeTime(c.dailyHour, c.dailyMinute);
        insertItem(daily);
        TSchedRecord quarter = makeItem(2, "Every 15 minutes");
        quarter.TYP_SC = 5;
        quarter.TI_QTY = 15;
        quarter.TI_UNIT = 1;
        quarter.SC_BG_DT = EncodeDateTime({2026, 1, 1, 0, 0, 0, 0});
        insertItem(quarter);
        for (const auto& marker : fs::directory_iterator(m_app + "/ExecProfiles"))
            fs::remove(marker.path());

        // Checks every ten seconds of real time from midnight to five in the morning.
        clock.m_seconds = realTimeOf(c.year, c.month, c.day, 0, 0) + 3;
        ScheduleList list;
        list.RefreshScheduleList(102);
        DueCheckState state;
        std::vector<double> quarterRuns;
        std::vector<TDateTime> dailyRuns;
        const double end = realTimeOf(c.year, c.month, c.day, 5, 0);
        bool zoneChanged = false;
        for (; clock.m_seconds < end; clock.m_seconds += 10) {
            // This form of the check takes both the wall time and the Unix seconds. The daily run
            // is recorded in wall time and the quarter-hour runs in real seconds.
            const DueCheckResult r = RunDueCheck(list, state, clock.now(), clock.m_seconds, [&](std::int32_t n) {
                if (n == 1)
                    dailyRuns.push_back(clock.now());
                else
                    quarterRuns.push_back(clock.m_seconds);
            });
            // The checks are always ten real seconds apart, so an hour's jump in wall time must
            // not count as a late check, delete markers or count missed runs.
            EXPECT_FALSE(r.late) << "a daylight-saving change is no late check";
            EXPECT_FALSE(r.markersDeleted);
            EXPECT_EQ(r.missedRuns, 0);
            zoneChanged = zoneChanged || r.zoneChanged;
        }
        // At least one check reports a zone change on each day that has one, and none does in UTC.
        EXPECT_EQ(zoneChanged, std::string(c.zone) != "UTC");
        ASSERT_EQ(dailyRuns.size(), 1u) << "once on the day of the change";
        const DateParts ran = DecodeDateTime(dailyRuns[0]);
        EXPECT_EQ(ran.hour * 60 + ran.minute, c.ranAtHour * 60 + c.ranAtMinute);
        // Five hours of wall time are four, five or six of real time; a run every 900 real seconds.
        ASSERT_GE(quarterRuns.size(), 2u);
        for (std::size_t i = 1; i < quarterRuns.size(); ++i)
            EXPECT_NEAR(quarterRuns[i] - quarterRuns[i - 1], 900, 10) << "run " << i;
        // The count is the real span divided by 900, within one. For example, Berlin in spring has
        // 4 real hours, 14400 seconds, which gives 16 runs.
        EXPECT_NEAR(quarterRuns.size(), (end - realTimeOf(c.year, c.month, c.day, 0, 0)) / 900, 1);
        setClock(nullptr);
    }
}

// Two-hourly runs from 01:30 across Berlin's autumn change are checked over 8 real hours.
// Consecutive runs must be at least two hours apart, less one ten-second check step.
TEST_F(DaylightSavingTest, LongIntervalsNeverRunSoonerThanTheirStepAndSkippedTimesAreNotMissedRuns) {
    ZoneScope zone("Europe/Berlin");
    RealTimeClock clock;
    setClock(&clock);
    TSchedRecord twoHours = makeItem(1, "Every 2 hours");
    twoHours.TYP_SC = 5;
    twoHours.TI_QTY = 2;
    twoHours.TI_UNIT = 2;
    twoHours.SC_BG_DT = EncodeDateTime({2026, 1, 1, 1, 30, 0, 0});
    insertItem(twoHours);
    clock.m_seconds = realTimeOf(2026, 10, 25, 0, 0) + 3;
    ScheduleList list;
    list.RefreshScheduleList(102);
    DueCheckState state;
    std::vector<double> runs;
    for (const double end = clock.m_seconds + 8 * 3600; clock.m_seconds < end; clock.m_seconds += 10)
        RunDueCheck(list, state, clock.now(), clock.m_seconds, [&](std::int32_t) { runs.push_back(clock.m_seconds); });
    ASSERT_GE(runs.size(), 3u);
    for (std::size_t i = 1; i < runs.size(); ++i)
        EXPECT_GE(runs[i] - runs[i - 1], 2 * 3600 - 10) << "run " << i << " came too soon";

    // Kelvane was stopped across the spring-forward change: the skipped hour holds no missed runs.
    SchedItemDelete(1);
    TSchedRecord quarter = makeItem(2, "Every 15 minutes");
    quarter.TYP_SC = 5;
    quarter.TI_QTY = 15;
    quarter.TI_UNIT = 1;
    quarter.GDS_USED = false;
    quarter.SC_BG_DT = EncodeDateTime({2026, 1, 1, 0, 0, 0, 0});
    insertItem(quarter);
    clock.m_seconds = realTimeOf(2026, 3, 29, 3, 10) + 30;
    ScheduleList restarted;
    restarted.RefreshScheduleList(102);
    DueCheckState fresh;
    // previousRunLastCheck gives the last check of the earlier process in Unix seconds. The first
    // check counts the runs that fell between it and now; with grace off, that run is not started.
    fresh.previousRunLastCheck = realTimeOf(2026, 3, 29, 1, 50);
    const DueCheckResult first = RunDueCheck(restarted, fresh, clock.now(), clock.m_seconds, [](std::int32_t) {});
    EXPECT_EQ(first.missedRuns, 1) << "only 03:00 CEST, fifteen minutes after 01:45 CET, passed in real time";
    setClock(nullptr);
}

// The three items keep the default daily time; the comments below take their run as 09:00. Only
// item 1 logs failed starts, and only item 2 has a 30-minute grace window; item 3 has none.
TEST_F(DaylightSavingTest, MissedRunsAreCountedAndMadeUpWithinTheGraceWindow) {
    ZoneScope zone("UTC");
    RealTimeClock clock;
    setClock(&clock);
    TSchedRecord narrow = makeItem(1, "Five minutes of grace");
    narrow.LOG_BAD = true;
    insertItem(narrow);
    TSchedRecord wide = makeItem(2, "Half an hour of grace");
    wide.GDSMINUTES = 30;
    insertItem(wide);
    TSchedRecord none = makeItem(3, "No grace");
    none.GDS_USED = false;
    insertItem(none);

    // The PC sleeps from 08:50 to 09:20: the 09:00 runs were missed.
    clock.m_seconds = realTimeOf(2026, 12, 14, 8, 50);
    ScheduleList list;
    list.RefreshScheduleList(102);
    DueCheckState state;
    RunDueCheck(list, state, clock.now(), clock.m_seconds, [](std::int32_t) {});
    clock.m_seconds = realTimeOf(2026, 12, 14, 9, 20) + 5;
    std::vector<std::int32_t> started;
    const DueCheckResult woke =
        RunDueCheck(list, state, clock.now(), clock.m_seconds, [&](std::int32_t n) { started.push_back(n); });
    EXPECT_TRUE(woke.late);
    EXPECT_EQ(started, (std::vector<std::int32_t>{2})) << "20 minutes late: only within a 30-minute window";
    // Items 1 and 3 are counted as missed, both in the record's TTL_MISSED and in the list entry
    // at once. Item 2 was made up, so it counts none.
    EXPECT_EQ(woke.missedRuns, 2);
    TSchedRecord r;
    for (const auto& [recNo, missed] : {std::pair{1, 1}, std::pair{2, 0}, std::pair{3, 1}}) {
        SchedItemGet(recNo, r);
        EXPECT_EQ(r.TTL_MISSED, missed) << "item " << recNo;
        EXPECT_EQ(list.entry(list.FindListEntry(recNo)).missedRuns, missed) << "the list shows it at once";
    }
    EXPECT_EQ(countRows(RunLogs1Path(), 1), 1u) << "an item that logs failed starts records the missed run";

    // Kelvane stops at 10:30 and starts again at 11:30 the next day: one run of each item fell between.
    clock.m_seconds = realTimeOf(2026, 12, 15, 11, 30) + 5;
    ScheduleList restarted;
    restarted.RefreshScheduleList(102);
    DueCheckState fresh;
    fresh.previousRunLastCheck = realTimeOf(2026, 12, 14, 10, 30);
    TSchedRecord persistent = makeItem(4, "Three hours of grace");
    persistent.GDSMINUTES = 180;
    insertItem(persistent);
    restarted.RefreshScheduleList(102);
    started.clear();
    const DueCheckResult first =
        RunDueCheck(restarted, fresh, clock.now(), clock.m_seconds, [&](std::int32_t n) { started.push_back(n); });
    EXPECT_FALSE(first.late) << "the first check of a run is never late";
    // Item 4's 180-minute window covers the 2 hours 30 minutes, so it is made up and not counted,
    // while item 1's total rises from 1 to 2.
    EXPECT_EQ(started, (std::vector<std::int32_t>{4})) << "09:00 was two and a half hours ago: within 180 minutes";
    SchedItemGet(1, r);
    EXPECT_EQ(r.TTL_MISSED, 2);
    SchedItemGet(4, r);
    EXPECT_EQ(r.TTL_MISSED, 0);
    setClock(nullptr);
}

TEST_F(DaylightSavingTest, TheLastCheckTimeIsKeptOncePerMinute) {
    EXPECT_FALSE(LoadLastDueCheck());
    // The fraction of a second is dropped when the value is stored.
    StoreLastDueCheck(1797238800.7);
    EXPECT_EQ(LoadLastDueCheck(), std::optional<double>(1797238800));
    ScheduleList list;
    DueCheckState state;
    std::vector<double> stored;
    // The callback records each value the check stores. 1797238800 is a whole minute, so
    // 1797238810 and 1797238859 share its minute and 1797238861 opens the next: only the first
    // check of each minute stores its time.
    state.storeLastCheck = [&](double t) { stored.push_back(t); };
    for (double t : {1797238800.0, 1797238810.0, 1797238859.0, 1797238861.0})
        RunDueCheck(list, state, FromUnixTime(static_cast<std::time_t>(t)), t, [](std::int32_t) {});
    EXPECT_EQ(stored, (std::vector<double>{1797238800.0, 1797238861.0}));
}
