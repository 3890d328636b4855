// The run calendar: which days items run on, in agreement with the list, the missed-run count and the due
// check; bounded work for items that run every minute; daylight-saving changes; kelvanectl calendar.
#include "AppFixture.h"
#include "AppPaths.h"
#include "CtlFrame.h"
#include "editor/DateLists.h"
#include "engine/DueCheck.h"
#include "engine/MissedRuns.h"
#include "engine/RunCalendar.h"
#include "engine/ScheduleList.h"
#include "users/UserRights.h"

#include <algorithm>
#include <cstdlib>
#include <set>
#include <sstream>
#include <tuple>

using namespace kelvane;

namespace {

// Builds a TDateTime from calendar fields with zero milliseconds; the time defaults to midnight.
TDateTime at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    return EncodeDateTime({y, mo, d, h, mi, s, 0});
}

// "08:30 #2, 09:00 #1": a day's runs; "+" marks a run after which the item's later runs that day are not listed.
std::string describe(const std::vector<CalendarRun>& runs) {
    std::string text;
    for (const CalendarRun& r : runs)
        text += (text.empty() ? "" : ", ") + IsoDateTime(r.at).substr(11, 5) + " #" + std::to_string(r.recNo) +
                (r.moreThatDay ? "+" : "");
    return text;
}

// Collects one item's runs from every day of the calendar, in the order calendar.days yields them.
std::vector<CalendarRun> runsOf(const RunCalendar& calendar, std::int32_t recNo) {
    std::vector<CalendarRun> runs;
    for (const auto& [day, list] : calendar.days)
        for (const CalendarRun& r : list)
            if (r.recNo == recNo)
                runs.push_back(r);
    return runs;
}

// The daylight-saving test depends on the TZ setting of the process and is skipped unless it names
// Europe/Berlin.
bool inBerlin() {
    const char* zone = std::getenv("TZ");
    return zone && std::string(zone) == "Europe/Berlin";
}

} // namespace

class RunCalendarTest : public test::AppFolderTest {
protected:
    void SetUp() override {
        AppFolderTest::SetUp();
        // The fixture clock is installed through setClock, so the code under test sees this moment
        // as now.
        m_clock.set(at(2026, 12, 13, 10, 0, 20)); // a Sunday
        setClock(&m_clock);
    }
    TSchedRecord daily(std::int32_t recNo, const std::string& title, int hour, int minute = 0) {
        TSchedRecord r = makeItem(recNo, title);
        // Only the daily time is set here; the rest of the item comes from makeItem.
        r.O_DAY_TM = EncodeTime(hour, minute);
        return r;
    }
    TSchedRecord every(std::int32_t recNo, const std::string& title, int quantity, int unit) {
        TSchedRecord r = makeItem(recNo, title);
        // Type 5 is the interval schedule; the unit numbers match those of DetermineNextRun.
        r.TYP_SC = 5;
        r.TI_QTY = quantity;
        r.TI_UNIT = unit;
        return r;
    }
    void excludeDate(std::int32_t recNo, TDateTime date) {
        // The date is stored as the text of its TDateTime number, keyed by the item's record
        // number.
        appendRow(DatesToExcludeForRecNoPath(),
                  {{"REC_NO", std::to_string(recNo)}, {"EXCLUDE_DT", std::to_string(date)}});
    }
    FixedClock m_clock{0};
};

TEST_F(RunCalendarTest, TheDaysEachItemRunsOn) {
    insertItem(daily(1, "Nightly backup", 9));
    TSchedRecord weekly = makeItem(2, "Monday report");
    weekly.TYP_SC = 2;
    weekly.O_WK_DAY = 2;
    weekly.O_WK_TM = EncodeTime(8, 30);
    insertItem(weekly);
    TSchedRecord suspended = daily(3, "Suspended", 9);
    suspended.ACTIVE = false;
    insertItem(suspended);
    TSchedRecord onRequest = daily(4, "On request", 9);
    onRequest.TYP_SC = 65;
    insertItem(onRequest);
    TSchedRecord holidays = daily(5, "Not on Christmas Eve", 9);
    holidays.EXCLDTLIST = true;
    insertItem(holidays);
    excludeDate(5, at(2026, 12, 24));
    TSchedRecord monthly = makeItem(6, "On the 20th");
    monthly.TYP_SC = 3;
    monthly.O_MT_DAY = 20;
    monthly.O_MT_TM = EncodeTime(7, 0);
    insertItem(monthly);

    // The range ends at noon of the 31st, but the calendar widens it to whole days, as the next
    // checks show.
    const RunCalendar calendar = ComputeRunCalendar(at(2026, 12, 1), at(2026, 12, 31, 12), m_clock.now());
    ASSERT_FALSE(calendar.tableUnavailable);
    EXPECT_EQ(calendar.firstDay, at(2026, 12, 1));
    EXPECT_EQ(calendar.lastDay, at(2026, 12, 31)) << "whole days";
    struct Case {
        TDateTime day;
        const char* runs;
    };
    for (const Case& c :
         {Case{at(2026, 12, 12), ""}, // before now
          Case{at(2026, 12, 13), ""}, // today's 09:00 has passed
          Case{at(2026, 12, 14), "08:30 #2, 09:00 #1, 09:00 #5"},
          Case{at(2026, 12, 20, 15), "07:00 #6, 09:00 #1, 09:00 #5"}, Case{at(2026, 12, 24), "09:00 #1"},
          Case{at(2026, 12, 28), "08:30 #2, 09:00 #1, 09:00 #5"}, Case{at(2026, 12, 31), "09:00 #1, 09:00 #5"}}) {
        SCOPED_TRACE(IsoDateTime(c.day));
        EXPECT_EQ(describe(calendar.runsOn(c.day)), c.runs);
        EXPECT_EQ(calendar.hasRuns(c.day), *c.runs != '\0');
    }
    // 14 to 31 December is 18 days; #2 runs on the three Mondays 14, 21 and 28; #5 loses the 24th,
    // leaving 17.
    EXPECT_EQ(runsOf(calendar, 1).size(), 18u);
    EXPECT_EQ(runsOf(calendar, 2).size(), 3u);
    EXPECT_TRUE(runsOf(calendar, 3).empty()) << "suspended";
    EXPECT_TRUE(runsOf(calendar, 4).empty()) << "runs on request only";
    EXPECT_EQ(runsOf(calendar, 5).size(), 17u);
    EXPECT_EQ(runsOf(calendar, 1).front().title, "Nightly backup");
    EXPECT_TRUE(calendar.frequentItems.empty());
    // A first day after the last day gives a calendar without runs.
    EXPECT_TRUE(
        describe(ComputeRunCalendar(at(2026, 12, 31), at(2026, 12, 1), m_clock.now()).runsOn(at(2026, 12, 14))).empty())
        << "an empty range";
}

// Every kind of schedule: the first run is the list's next run, and the runs are those the missed-run count
// walks through.
TEST_F(RunCalendarTest, AgreesWithTheListAndTheMissedRunCount) {
    struct Case {
        const char* name;
        void (*adjust)(TSchedRecord&);
        // 0 means the case adds no entry to the custom-date list.
        TDateTime customEntry = 0;
    };
    const Case cases[] = {
        {"daily at 09:00", [](TSchedRecord&) {}},
        {"daily, not on Saturdays and Sundays", [](TSchedRecord& r) { r.O_DAY_EXCL = "17"; }},
        {"weekly on Wednesday at 18:15",
         [](TSchedRecord& r) {
             r.TYP_SC = 2;
             r.O_WK_DAY = 4;
             r.O_WK_TM = EncodeTime(18, 15);
         }},
        {"monthly on the 31st",
         [](TSchedRecord& r) {
             r.TYP_SC = 3;
             r.O_MT_DAY = 31;
             r.O_MT_TM = EncodeTime(6, 0);
         }},
        {"yearly on 1 January",
         [](TSchedRecord& r) {
             r.TYP_SC = 4;
             r.O_YR_MT = 1;
             r.O_YR_DAY = 1;
             r.O_YR_TM = EncodeTime(0, 5);
         }},
        {"every 2 hours, not from 12:00 to 13:59",
         [](TSchedRecord& r) {
             r.TYP_SC = 5;
             r.TI_QTY = 2;
             r.TI_UNIT = 2;
             r.TR_EXCLUE1 = "Y";
             r.TR_EXCLU1F = EncodeTime(12, 0);
             r.TR_EXCLU1T = EncodeTime(13, 59);
         }},
        {"every 3 days at 07:45",
         [](TSchedRecord& r) {
             r.TYP_SC = 5;
             r.TI_QTY = 3;
             r.TI_UNIT = 3;
             r.TI_TIME = EncodeTime(7, 45);
         }},
        {"the second Tuesday of the month",
         [](TSchedRecord& r) {
             r.TYP_SC = 6 + 7 + 2;
             r.LSTFRST_TM = EncodeTime(11, 0);
         }},
        {"the last business day of the month",
         [](TSchedRecord& r) {
             r.TYP_SC = 64;
             r.LSTFRST_TM = EncodeTime(17, 0);
         }},
        {"once on Christmas Eve",
         [](TSchedRecord& r) {
             r.TYP_SC = 0;
             r.O_DT_DT = EncodeDateTime({2026, 12, 24, 18, 0, 0, 0});
             // The item ends one day after its single run.
             r.SC_END_DT = r.O_DT_DT + 1;
         }},
        {"custom: every day of January at 08:00",
         [](TSchedRecord& r) {
             r.TYP_SC = 66;
             r.INCLDTLIST = true;
         },
         EncodeDateTime({kWholeMonthYear, 1, 1, 8, 0, 0, 0})},
    };
    std::int32_t recNo = 0;
    for (const Case& c : cases) {
        TSchedRecord r = makeItem(++recNo, c.name);
        c.adjust(r);
        insertItem(r);
        if (c.customEntry != 0)
            appendRow(DatesToIncludeForRecNoPath(),
                      {{"REC_NO", std::to_string(recNo)}, {"INCLUDE_DT", std::to_string(c.customEntry)}});
    }
    ScheduleList list;
    // Refreshing the list computes each entry's nextRun, which the first calendar run must match.
    ASSERT_FALSE(list.RefreshScheduleList(102).tableUnavailable);
    const TDateTime last = at(2027, 2, 10);
    const RunCalendar calendar = ComputeRunCalendar(at(2026, 12, 13), last, m_clock.now());
    recNo = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ++recNo;
        const auto runs = runsOf(calendar, recNo);
        ASSERT_FALSE(runs.empty());
        EXPECT_EQ(IsoDateTime(runs.front().at), IsoDateTime(list.entry(list.FindListEntry(recNo)).nextRun));
        // last + 1 moves the bound to the end of the last day, so the missed-run count covers the
        // same span as the calendar.
        EXPECT_EQ(static_cast<int>(runs.size()), ScheduledRunsBetween(recNo, m_clock.now(), last + 1).count);
    }
    EXPECT_TRUE(calendar.frequentItems.empty());
}

// The due check, run every ten seconds for an hour, starts exactly the runs the calendar lists; an item
// whose end falls between two runs starts once more, as the list shows that run, and not again.
TEST_F(RunCalendarTest, TheDueCheckStartsWhatTheCalendarLists) {
    TSchedRecord ending = every(1, "Every 10 minutes until 10:25", 10, 1);
    ending.SC_END_DT = at(2026, 12, 14, 10, 25);
    insertItem(ending);
    insertItem(daily(2, "At 10:35", 10, 35));
    insertItem(every(3, "Every 7 minutes", 7, 1));
    TSchedRecord suspended = every(4, "Suspended", 5, 1);
    suspended.ACTIVE = false;
    insertItem(suspended);

    // Checks a few seconds into each minute, as the timer meets them.
    const TDateTime start = at(2026, 12, 14, 9, 59, 53);
    // Starting at 09:59:53 with 10-second steps, the checks land at 3, 13, ... 53 seconds into
    // each minute.
    m_clock.set(start);
    std::set<std::pair<std::int32_t, std::string>> listed;
    const RunCalendar calendar = ComputeRunCalendar(start, start, start);
    for (const CalendarRun& r : calendar.runsOn(start))
        if (r.at < at(2026, 12, 14, 11))
            listed.insert({r.recNo, IsoDateTime(r.at).substr(11, 5)});

    ScheduleList list;
    list.RefreshScheduleList(102);
    DueCheckState state;
    std::set<std::pair<std::int32_t, std::string>> started;
    // Stepping through whole milliseconds keeps every check exactly ten seconds after the one
    // before.
    for (TDateTime t = start; t < at(2026, 12, 14, 11); t = FromTotalMilliseconds(TotalMilliseconds(t) + 10000)) {
        m_clock.set(t);
        // Each start is recorded as item and HH:MM, the same form as the listed runs.
        RunDueCheck(list, state, t, [&](std::int32_t n) { started.insert({n, IsoDateTime(t).substr(11, 5)}); });
    }
    EXPECT_EQ(started, listed);
    // The end at 10:25 falls between 10:20 and 10:30, so the 10:30 run is listed and then nothing
    // more.
    EXPECT_EQ(describe(runsOf(ComputeRunCalendar(start, start, start), 1)), "10:00 #1, 10:10 #1, 10:20 #1, 10:30 #1");
    // On the grid of its begin, 2026-01-01 09:00: 10:04, 10:11 ... 10:53.
    EXPECT_EQ(std::count_if(listed.begin(), listed.end(), [](const auto& run) { return run.first == 3; }), 8);
    EXPECT_EQ(listed.count({2, "10:35"}), 1u);
    // The suspended item is neither listed nor started.
    EXPECT_EQ(std::count_if(listed.begin(), listed.end(), [](const auto& run) { return run.first == 4; }), 0);
}

TEST_F(RunCalendarTest, TheRunAfterTheEndIsListedOnLaterPagesToo) {
    TSchedRecord ending = daily(1, "Until the 16th at noon", 9);
    ending.SC_END_DT = at(2026, 12, 16, 12);
    insertItem(ending);
    struct Case {
        TDateTime first, last;
        const char* runs;
    };
    for (const Case& c :
         {Case{at(2026, 12, 13), at(2026, 12, 31), "14, 15, 16, 17"}, Case{at(2026, 12, 17), at(2026, 12, 31), "17"},
          Case{at(2026, 12, 18), at(2026, 12, 31), ""}}) {
        SCOPED_TRACE(IsoDateTime(c.first));
        std::string days;
        for (const CalendarRun& r : runsOf(ComputeRunCalendar(c.first, c.last, m_clock.now()), 1))
            days += (days.empty() ? "" : ", ") + std::to_string(DecodeDateTime(r.at).day);
        EXPECT_EQ(days, c.runs);
    }
    // One minute after the end, no run is listed for the item.
    m_clock.set(at(2026, 12, 16, 12, 1));
    EXPECT_TRUE(runsOf(ComputeRunCalendar(at(2026, 12, 13), at(2026, 12, 31), m_clock.now()), 1).empty())
        << "once the end has passed the list shows WILL NOT RUN";
}

TEST_F(RunCalendarTest, ItemsThatRunEveryMinuteAreBoundedAndFlagged) {
    insertItem(every(1, "Every minute", 1, 1));
    insertItem(every(2, "Hourly", 1, 2));
    insertItem(daily(3, "Nightly backup", 9));
    RunCalendarLimits limits;
    // No more than 100 runs for an item in the whole range, and 10 for an item in one day.
    limits.runsPerItem = 100;
    limits.runsPerItemDay = 10;
    const RunCalendar calendar = ComputeRunCalendar(at(2026, 12, 14), at(2027, 1, 12), m_clock.now(), limits);
    const auto minutes = runsOf(calendar, 1);
    // The 30 days from 12-14 to 01-12: ten days of ten runs use up the 100. Each of the other 20
    // days then gets one run.
    EXPECT_EQ(minutes.size(), 100u + 20u) << "ten days of ten runs, then the first run of each of the other days";
    for (TDateTime day = at(2026, 12, 14); day <= at(2027, 1, 12); day += 1) {
        SCOPED_TRACE(IsoDateTime(day));
        const auto& runs = calendar.runsOn(day);
        const auto mine = std::count_if(runs.begin(), runs.end(), [](const CalendarRun& r) { return r.recNo == 1; });
        EXPECT_EQ(mine, day < at(2026, 12, 24) ? 10 : 1);
        const auto more = std::count_if(runs.begin(), runs.end(), [](const CalendarRun& r) { return r.moreThatDay; });
        // Both the every-minute item and the hourly item, with 24 runs against a limit of 10, are
        // cut short each day.
        EXPECT_EQ(more, 2) << "each of the two frequent items says it runs again that day";
    }
    ASSERT_EQ(calendar.frequentItems.size(), 2u);
    EXPECT_EQ(calendar.frequentItems[0].recNo, 1);
    EXPECT_EQ(calendar.frequentItems[1].title, "Hourly");
    // One run on each of the 30 days.
    EXPECT_EQ(runsOf(calendar, 3).size(), 30u) << "the daily item is listed in full";

    // The window's list of a day: one line for an item listed in part, one line for many runs, a line a run.
    const RunCalendar full = ComputeRunCalendar(at(2026, 12, 14), at(2026, 12, 14), m_clock.now());
    const auto lines = CalendarDayLines(full, at(2026, 12, 14));
    ASSERT_EQ(lines.size(), 3u);
    struct Line {
        std::int32_t recNo;
        const char* time;
        const char* title;
    };
    const Line expected[] = {{1, "from 12:00 am", "Every minute (more than 48 runs)"},
                             {2, "12:00 am - 11:00 pm", "Hourly (24 runs)"},
                             {3, "09:00 am", "Nightly backup"}};
    for (std::size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(lines[i].recNo, expected[i].recNo);
        EXPECT_EQ(lines[i].time, expected[i].time);
        EXPECT_EQ(lines[i].title, expected[i].title);
    }
    // With the default limits only the every-minute item is flagged; the hourly one is listed in
    // full.
    EXPECT_EQ(full.frequentItems.size(), 1u) << "24 hourly runs fit a day's limit";
}

TEST_F(RunCalendarTest, DaylightSavingChangesInBerlin) {
    if (!inBerlin())
        GTEST_SKIP() << "a time zone with daylight saving";
    insertItem(daily(1, "At half past two", 2, 30));
    insertItem(every(2, "Hourly", 1, 2));
    struct Case {
        TDateTime now, day;
        const char* daily;
        std::size_t hourly;
    };
    // 2026-03-29 and 2026-10-25 are the Berlin changes to and from summer time. The cases check
    // the day of each change, and for spring the days before and after.
    for (const Case& c : {Case{at(2026, 3, 27, 12), at(2026, 3, 28), "02:30 #1", 24},
                          // 02:00 to 02:59 do not exist: the daily run comes at 03:00, and the hour has one run
                          Case{at(2026, 3, 27, 12), at(2026, 3, 29), "03:00 #1", 23},
                          Case{at(2026, 3, 27, 12), at(2026, 3, 30), "02:30 #1", 24},
                          // 02:00 to 02:59 come twice: listed once
                          Case{at(2026, 10, 23, 12), at(2026, 10, 25), "02:30 #1", 24}}) {
        SCOPED_TRACE(IsoDateTime(c.day));
        m_clock.set(c.now);
        // The range takes in the day before and after, with now set before the day checked.
        const RunCalendar calendar = ComputeRunCalendar(c.day - 1, c.day + 1, c.now);
        std::vector<CalendarRun> runs = calendar.runsOn(c.day);
        std::vector<CalendarRun> hourly;
        // Separates the hourly item's runs from the daily one's.
        std::erase_if(runs, [&](const CalendarRun& r) {
            if (r.recNo == 2)
                hourly.push_back(r);
            return r.recNo == 2;
        });
        EXPECT_EQ(describe(runs), c.daily);
        EXPECT_EQ(hourly.size(), c.hourly);
        std::set<std::string> times;
        for (const CalendarRun& r : hourly)
            times.insert(IsoDateTime(r.at).substr(11, 5));
        // No two hourly runs share a wall-clock minute, which would be possible on the day the
        // clock goes back.
        EXPECT_EQ(times.size(), hourly.size()) << "one run a minute";
    }
}

TEST_F(RunCalendarTest, KelvanectlCalendar) {
    // The tab in the title is written out as the two characters backslash and t, so the
    // tab-separated columns stay intact.
    insertItem(daily(1, "Nightly\tbackup", 9));
    TSchedRecord suspended = daily(2, "Suspended", 9);
    suspended.ACTIVE = false;
    insertItem(suspended);
    insertItem(daily(3, "Early", 7, 5));
    auto run = [&](std::vector<std::string> args) {
        // Every call names the fixture's app folder, the administrator user and the calendar
        // command ahead of the test's arguments.
        args.insert(args.begin(), {"--appdir", m_app, "--user", kAdministrator, "calendar"});
        std::ostringstream out, err;
        const int status = ctl::runCtl(args, out, err);
        // The app folder is set back to the fixture's after each command.
        setAppDir(m_app);
        return std::make_tuple(status, out.str(), err.str());
    };
    const auto [status, out, err] = run({"--from", "2026-12-14", "--days", "2"});
    ASSERT_EQ(status, 0) << err;
    // The columns are date, time, record number and title, in time order within each day. The
    // suspended item 2 is absent.
    EXPECT_EQ(out, "2026-12-14\t07:05\t3\tEarly\n"
                   "2026-12-14\t09:00\t1\tNightly\\tbackup\n"
                   "2026-12-15\t07:05\t3\tEarly\n"
                   "2026-12-15\t09:00\t1\tNightly\\tbackup\n");
    // At 10:00:20 on the 13th both the 07:05 and 09:00 runs have passed.
    EXPECT_EQ(std::get<1>(run({"--days", "1"})), "") << "today from now: both runs have passed";
    const std::string month = std::get<1>(run({}));
    EXPECT_EQ(month.substr(0, 25), "2026-12-14\t07:05\t3\tEarly\n");
    // Without options the command lists 31 days from today. Today has no runs left, so the 30
    // later days give two lines each.
    EXPECT_EQ(std::count(month.begin(), month.end(), '\n'), 60) << "31 days from today: the last 30 with two runs";
    for (const std::vector<std::string>& wrong : {std::vector<std::string>{"--days", "0"},
                                                  {"--days", "3661"},
                                                  {"--days", "x"},
                                                  {"--from", "2026-13-01"},
                                                  {"--from", "2026-12-14 09:00"},
                                                  {"--from"},
                                                  {"extra"}}) {
        SCOPED_TRACE(wrong.front());
        EXPECT_EQ(std::get<0>(run(wrong)), 2);
    }
    insertItem(every(4, "Every minute", 1, 1));
    const auto [frequentStatus, frequentOut, frequentErr] = run({"--days", "2"});
    EXPECT_EQ(frequentStatus, 0);
    // The every-minute item still gives status 0, but a warning on stderr names it.
    EXPECT_NE(frequentErr.find("item 4 runs more often than listed"), std::string::npos) << frequentErr;
}
