// The walker of runs against the real due check: for every schedule type, with ends before, at, between and
// after runs, the due check run every ten seconds starts exactly what the walker lists; the calendar (first
// and later pages) and the count of missed runs list the same.
#include "AppFixture.h"
#include "AppPaths.h"
#include "MORApolloHelpers.h"
#include "editor/DateLists.h"
#include "engine/DueCheck.h"
#include "engine/MissedRuns.h"
#include "engine/RunCalendar.h"
#include "engine/RunWalker.h"
#include "engine/ScheduleList.h"
#include "store/ItemRows.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <iterator>
#include <map>

using namespace kelvane;
namespace fs = std::filesystem;

namespace {

// Builds a local date-time from calendar parts with the milliseconds at zero; hour, minute and
// second default to midnight.
TDateTime at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    return EncodeDateTime({y, mo, d, h, mi, s, 0});
}

// Works in whole milliseconds, so plusSeconds(run, -60) moves exactly one minute: the seconds are
// rounded to the nearest millisecond before they are added to the total.
TDateTime plusSeconds(TDateTime t, double seconds) {
    return FromTotalMilliseconds(TotalMilliseconds(t) + std::llround(seconds * 1000));
}

// Drops the remainder below a whole minute of milliseconds, so 10:00:30.150 becomes 10:00:00; the
// due check's starts and the walker's runs are compared at this grain.
TDateTime minuteOf(TDateTime t) {
    const long long ms = TotalMilliseconds(t);
    return FromTotalMilliseconds(ms - ms % 60000);
}

// Joins the starts with ", ", each cut to its first 16 characters of ISO text such as "2026-12-14
// 10:00", so two lists compare as plain strings down to the minute and a failure prints both.
std::string text(const std::vector<TDateTime>& starts) {
    std::string out;
    for (TDateTime s : starts)
        out += (out.empty() ? "" : ", ") + IsoDateTime(s).substr(0, 16);
    return out;
}

// The timer's clock: real seconds since the epoch; the wall time follows the time zone.
class TimerClock : public Clock {
public:
    // Splits the real seconds into whole seconds and nanoseconds, so a check at 100.15 s becomes
    // second 100 plus 150000000 ns, then converts them to local wall time.
    TDateTime now() const override {
        const double whole = std::floor(m_real);
        return FromUnixTime(static_cast<std::time_t>(whole), std::lround((m_real - whole) * 1e9));
    }
    // The real seconds as they stand, with no time zone applied, so a daylight saving change never
    // moves this value.
    double unixNow() const override { return m_real; }
    // Advanced only by runDueCheck, in steps of ten seconds or in the day, hour and minute jumps
    // over idle spans.
    double m_real = 0;
};

// The local offset from UTC in seconds at a real time, with the fraction dropped; two calls that
// return different values mean a daylight saving change lies between them.
long utcOffset(double real) {
    const auto seconds = static_cast<std::time_t>(real);
    std::tm parts{};
    localtime_r(&seconds, &parts);
    return parts.tm_gmtoff;
}

// The starts as a list of distinct minutes in order, and whether a minute came twice: only an interval of
// minutes or hours in the hour a fall-back change repeats starts in the same wall minute again.
std::vector<TDateTime> distinct(const std::vector<TDateTime>& starts, bool& repeated) {
    std::vector<TDateTime> sorted = starts;
    std::sort(sorted.begin(), sorted.end());
    // std::unique only removes equal neighbours, hence the sort first; a shorter result means some
    // minute came at least twice, so 01:00, 01:15, 01:15 gives two minutes and repeated = true.
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    repeated = sorted.size() != starts.size();
    return sorted;
}

// Samples the offset an hour apart across the span and answers true as soon as the offset an hour
// later is smaller, which is how a fall-back change shows.
bool fallBackBetween(TDateTime from, TDateTime to) {
    for (double real = static_cast<double>(ToUnixTime(from)); real < static_cast<double>(ToUnixTime(to)); real += 3600)
        if (utcOffset(real + 3600) < utcOffset(real))
            return true;
    return false;
}

// Keeps, in their order, the starts at or after `from`: the form that the later calendar page and
// the missed-run count are compared with.
std::vector<TDateTime> after(const std::vector<TDateTime>& starts, TDateTime from) {
    std::vector<TDateTime> out;
    std::copy_if(starts.begin(), starts.end(), std::back_inserter(out), [&](TDateTime s) { return s >= from; });
    return out;
}

// Collects one item's run times from every day of the calendar, leaving out those at or after
// `to`.
std::vector<TDateTime> calendarRuns(const RunCalendar& calendar, std::int32_t recNo, TDateTime to) {
    std::vector<TDateTime> runs;
    for (const auto& [day, list] : calendar.days)
        for (const CalendarRun& r : list)
            if (r.recNo == recNo && r.at < to)
                runs.push_back(r.at);
    return runs;
}

// One schedule: the item's settings, its date lists and the span the due check runs over.
struct Schedule {
    std::string name;
    // Applied over the record makeItem builds, so a schedule only names the fields it changes.
    std::function<void(TSchedRecord&)> set;
    TDateTime from, to;      // the list is loaded at `from`
    // Checked against the walker's list for item 1 before any variant is built; 0 where the
    // schedule is expected to list no run at all.
    std::size_t atLeast = 2; // starts of the item that never ends
    // Written to the include and exclude tables by insert, which also sets the item's list flags
    // from whether each list is empty.
    std::vector<TDateTime> include = {}, exclude = {};
};

std::vector<Schedule> schedules() {
    // Most spans begin 20 seconds into a minute, so the first check falls at 30.15 seconds past
    // it; each span is long enough to reach at least `atLeast` runs.
    std::vector<Schedule> all = {
        {"once",
         [](TSchedRecord& r) {
             r.TYP_SC = 0;
             r.O_DT_DT = at(2026, 12, 15, 10);
             r.SC_BG_DT = at(2026, 12, 14, 10);
         },
         at(2026, 12, 14, 14, 0, 20), at(2026, 12, 17), 1},
        // The list computes no next run before the begin, and nothing computes it again.
        {"once, the list loaded before its begin",
         [](TSchedRecord& r) {
             r.TYP_SC = 0;
             r.O_DT_DT = at(2026, 12, 15, 10);
             r.SC_BG_DT = at(2026, 12, 15, 9);
         },
         at(2026, 12, 14, 14, 0, 20), at(2026, 12, 17), 0},
        {"daily at 09:00", [](TSchedRecord& r) { r.O_DAY_TM = EncodeTime(9, 0); }, at(2026, 12, 13, 10, 0, 20),
         at(2026, 12, 20)},
        {"daily at 02:30, not on Saturdays nor on 31 March",
         [](TSchedRecord& r) {
             r.O_DAY_TM = EncodeTime(2, 30);
             r.O_DAY_EXCL = "7";
         },
         at(2026, 3, 25, 12, 0, 20),
         at(2026, 4, 3),
         2,
         {},
         {at(2026, 3, 31)}},
        {"weekly on Sunday at 02:30",
         [](TSchedRecord& r) {
             r.TYP_SC = 2;
             r.O_WK_DAY = 1;
             r.O_WK_TM = EncodeTime(2, 30);
         },
         at(2026, 3, 10, 8, 0, 20), at(2026, 4, 20)},
        {"monthly on the 31st at 06:00",
         [](TSchedRecord& r) {
             r.TYP_SC = 3;
             r.O_MT_DAY = 31;
             r.O_MT_TM = EncodeTime(6, 0);
         },
         at(2026, 12, 1, 8, 0, 20), at(2027, 6, 1)},
        {"monthly on the 29th at 02:30",
         [](TSchedRecord& r) {
             r.TYP_SC = 3;
             r.O_MT_DAY = 29;
             r.O_MT_TM = EncodeTime(2, 30);
         },
         at(2026, 1, 5, 8, 0, 20), at(2026, 5, 5)},
        {"yearly on 29 February",
         [](TSchedRecord& r) {
             r.TYP_SC = 4;
             r.O_YR_MT = 2;
             r.O_YR_DAY = 29;
             r.O_YR_TM = EncodeTime(12, 0);
         },
         at(2026, 6, 1, 8, 0, 20), at(2032, 6, 1)},
        {"yearly on 1 January, not in 2028",
         [](TSchedRecord& r) {
             r.TYP_SC = 4;
             r.O_YR_MT = 1;
             r.O_YR_DAY = 1;
             r.O_YR_TM = EncodeTime(0, 5);
         },
         at(2026, 12, 1, 8, 0, 20),
         at(2030, 2, 1),
         2,
         {},
         {at(2028, 1, 1)}},
        {"every 7 minutes, not from 11:00 to 11:30",
         [](TSchedRecord& r) {
             r.TYP_SC = 5;
             r.TI_QTY = 7;
             r.TI_UNIT = 1;
             r.TR_EXCLUE1 = "Y";
             r.TR_EXCLU1F = EncodeTime(11, 0);
             r.TR_EXCLU1T = EncodeTime(11, 30);
         },
         at(2026, 12, 14, 9, 59, 53), at(2026, 12, 14, 13)},
        {"every 15 minutes over the spring-forward night",
         [](TSchedRecord& r) {
             r.TYP_SC = 5;
             r.TI_QTY = 15;
             r.TI_UNIT = 1;
         },
         at(2026, 3, 29, 0, 0, 20), at(2026, 3, 29, 5)},
        {"every 15 minutes over the fall-back night",
         [](TSchedRecord& r) {
             r.TYP_SC = 5;
             r.TI_QTY = 15;
             r.TI_UNIT = 1;
         },
         at(2026, 10, 25, 0, 0, 20), at(2026, 10, 25, 5)},
        {"hourly over the fall-back night",
         [](TSchedRecord& r) {
             r.TYP_SC = 5;
             r.TI_QTY = 1;
             r.TI_UNIT = 2;
         },
         at(2026, 10, 24, 20, 0, 20), at(2026, 10, 25, 12)},
        {"every 2 hours, not from 12:00 to 13:59 nor on Sundays",
         [](TSchedRecord& r) {
             r.TYP_SC = 5;
             r.TI_QTY = 2;
             r.TI_UNIT = 2;
             r.O_DAY_EXCL = "1";
             r.TR_EXCLUE2 = "Y";
             r.TR_EXCLU2F = EncodeTime(12, 0);
             r.TR_EXCLU2T = EncodeTime(13, 59);
         },
         at(2026, 10, 24, 8, 0, 20), at(2026, 10, 28)},
        {"every 3 days at 07:45",
         [](TSchedRecord& r) {
             r.TYP_SC = 5;
             r.TI_QTY = 3;
             r.TI_UNIT = 3;
             r.TI_TIME = EncodeTime(7, 45);
         },
         at(2026, 12, 1, 8, 0, 20), at(2027, 1, 10)},
        {"every 2 weeks at 02:30 from Sunday 1 March",
         [](TSchedRecord& r) {
             r.TYP_SC = 5;
             r.TI_QTY = 2;
             r.TI_UNIT = 4;
             r.TI_TIME = EncodeTime(2, 30);
             r.SC_BG_DT = at(2026, 3, 1, 0, 0);
         },
         at(2026, 2, 20, 8, 0, 20), at(2026, 5, 1)},
        {"every four weeks from 5 January",
         [](TSchedRecord& r) {
             r.TYP_SC = 5;
             r.TI_QTY = 1;
             r.TI_UNIT = 5;
             r.SC_BG_DT = at(2026, 1, 5, 8, 0);
         },
         at(2026, 1, 1, 8, 0, 20), at(2026, 7, 1)},
        {"run on request only", [](TSchedRecord& r) { r.TYP_SC = 65; }, at(2026, 12, 14, 8, 0, 20), at(2026, 12, 20),
         0},
        {"custom dates: one day, every 24 December, all January",
         [](TSchedRecord& r) { r.TYP_SC = 66; },
         at(2026, 12, 10, 8, 0, 20),
         at(2027, 1, 5),
         2,
         {at(2026, 12, 12, 8, 15), EncodeDateTime({kMonthDayYear, 12, 24, 18, 0, 0, 0}),
          EncodeDateTime({kWholeMonthYear, 1, 1, 7, 30, 0, 0})}},
    };
    // The day patterns at 02:30, over the spring-forward change of 2027 (Sunday 28 March).
    for (int type = 6; type <= 64; ++type)
        all.push_back({"day pattern " + std::to_string(type),
                       [type](TSchedRecord& r) {
                           // Both time fields get 02:30, so whichever of them a type reads falls
                           // in the hour the clocks skip.
                           r.TYP_SC = type;
                           r.LSTFRST_TM = r.BUSDAY_DT = EncodeTime(2, 30);
                       },
                       at(2027, 1, 10, 12, 0, 20), at(2027, 5, 10)});
    return all;
}

} // namespace

// Runs each schedule's items through the walker, the due check, the calendar and the missed-run
// count, over real tables in the app folder.
class RunWalkerTest : public test::AppFolderTest {
protected:
    void TearDown() override {
        // Clears the installed clock so no later test is left holding a pointer to a clock that
        // has gone out of scope.
        setClock(nullptr);
        AppFolderTest::TearDown();
    }

    // Applies the schedule's settings first and then `adjust`, so a variant's end date and active
    // flag win over anything the schedule set; the record is stored before its date rows are
    // appended.
    void insert(std::int32_t recNo, const Schedule& s, const std::function<void(TSchedRecord&)>& adjust = {}) {
        TSchedRecord r = makeItem(recNo, s.name);
        s.set(r);
        r.INCLDTLIST = !s.include.empty();
        r.EXCLDTLIST = !s.exclude.empty();
        if (adjust)
            adjust(r);
        insertItem(r);
        // Ten decimals of a day keep the time to well under a millisecond: 1e-10 day is about 8.6
        // microseconds.
        auto value = [](TDateTime t) {
            char text[40];
            std::snprintf(text, sizeof text, "%.10f", t);
            return std::string(text);
        };
        for (TDateTime date : s.include)
            appendRow(DatesToIncludeForRecNoPath(), {{"REC_NO", std::to_string(recNo)}, {"INCLUDE_DT", value(date)}});
        for (TDateTime date : s.exclude)
            appendRow(DatesToExcludeForRecNoPath(), {{"REC_NO", std::to_string(recNo)}, {"EXCLUDE_DT", value(date)}});
        // Only items with date rows are remembered, because clear deletes dates by record number.
        if (r.INCLDTLIST || r.EXCLDTLIST)
            m_listed.push_back(recNo);
    }

    // The walker's starts of item `recNo` over the schedule's span, the list loaded at its start.
    RunList walk(std::int32_t recNo, const Schedule& s) {
        // Reads the item back from the table, so the walker sees the item as stored, end date and
        // active flag included; the table is closed again before the walk.
        ScheduledItem item;
        {
            TMOR_Apollo handle(ScheduleTablePath(), 0);
            TableOpen(handle);
            EXPECT_TRUE(SeekItemRow(handle.table(), recNo));
            item = ReadScheduledItem(handle.table());
            TableClose(handle);
        }
        DateListSnapshot lists;
        // The walk begins at the list's load time, matching the due check's list, which is loaded
        // at `from`.
        return RunsBetween(item, NextRunListsOf(item.schedule, lists), s.from, s.to, WalkStart::ListLoaded);
    }

    // Removes the items of the schedule before, their date lists and their run markers.
    void clear() {
        // Every row is marked deleted and then packed away, which leaves an empty table for the
        // next schedule's items 1 and up.
        TMOR_Apollo handle(ScheduleTablePath());
        TableOpen(handle);
        for (auto& t = handle.table(); !t.eof(); t.skip())
            t.markDeleted();
        TablePack(handle);
        TableClose(handle);
        for (std::int32_t recNo : m_listed) {
            DeleteExcludedDatesForItem(recNo);
            DeleteCustomRunDatesForItem(recNo);
        }
        m_listed.clear();
        // Every file in ExecProfiles is removed, so no marker left by an earlier schedule's runs
        // carries over.
        for (const auto& marker : fs::directory_iterator(m_app + "/ExecProfiles"))
            fs::remove(marker.path());
    }

    // Loads the list at `from` and runs the due check from there to `to` as the timer does, 150 ms after every
    // tenth second of real time. Checks that find no entry due in their minute change nothing but the time of
    // the last check: where the next run of every entry lies more than a minute ahead and the clock's offset
    // stays, the clock passes over them and the state takes the time the last of them would leave. Returns the
    // minutes each item was started in, as often as it was started.
    std::map<std::int32_t, std::vector<TDateTime>> runDueCheck(TDateTime from, TDateTime to) {
        TimerClock clock;
        setClock(&clock);
        // The clock starts at `from`, milliseconds included, which is the moment the list is
        // loaded.
        clock.m_real = static_cast<double>(ToUnixTime(from)) + DecodeDateTime(from).millisecond / 1000.0;
        ScheduleList list;
        EXPECT_FALSE(list.RefreshScheduleList(102).tableUnavailable);
        DueCheckState state;
        std::map<std::int32_t, std::vector<TDateTime>> started;
        const double end = static_cast<double>(ToUnixTime(to));
        // Moves to the next whole ten seconds plus 0.15: a start of 14:00:20 gives a first check
        // at 14:00:30.15.
        clock.m_real = std::floor(clock.m_real / 10) * 10 + 10.15;
        while (clock.m_real < end) {
            // The earliest due time among active entries that have a next run; 0 means nothing is
            // due.
            TDateTime nextDue = 0;
            for (int i = 1; i <= list.count(); ++i) {
                const TSchedItemInfo& e = list.entry(i);
                if (e.activeFlag == "Y" && e.nextRun != 0) {
                    const TDateTime due = DueTimeOf(e.nextRun, e.type, e.intervalUnit);
                    nextDue = nextDue == 0 ? due : std::min(nextDue, due);
                }
            }
            bool passed = false;
            // Jumps a day, then an hour, then a minute while the target stays before `end`, keeps
            // the current UTC offset and, 70 seconds on, is still before nextDue. With nextDue at
            // 09:00 tomorrow and the clock at 10:00:30.15, no day jump fits, the hour jumps reach
            // 08:00:30.15 and the minute jumps 08:58:30.15, because one more would give 09:00:40.
            // The first check never jumps, since lastCheckReal is still 0.
            for (const double step : {86400.0, 3600.0, 60.0}) {
                auto idle = [&](double real) {
                    const TDateTime wall = FromUnixTime(static_cast<std::time_t>(real + 70));
                    return real < end && utcOffset(clock.m_real) == utcOffset(real) && (nextDue == 0 || wall < nextDue);
                };
                while (state.lastCheckReal != 0 && idle(clock.m_real + step)) {
                    clock.m_real += step;
                    passed = true;
                }
            }
            if (clock.m_real >= end)
                break;
            if (passed) {
                // After a jump, the state is set as if a check had run ten seconds earlier at .150
                // of its second, so RunDueCheck finds no gap and reports no late or missed run.
                state.lastCheckReal = clock.m_real - 10;
                state.lastCheckTime =
                    FromUnixTime(static_cast<std::time_t>(std::floor(state.lastCheckReal)), 150000000);
            }
            const DueCheckResult r = RunDueCheck(list, state, clock.now(), clock.m_real,
                                                 [&](std::int32_t n) { started[n].push_back(minuteOf(clock.now())); });
            // Each check follows the one before by ten seconds, real or set by a jump, so none may
            // be late or count a missed run.
            EXPECT_FALSE(r.late);
            EXPECT_EQ(r.missedRuns, 0);
            clock.m_real += 10;
        }
        setClock(nullptr);
        return started;
    }

    // Record numbers whose date rows clear must delete.
    std::vector<std::int32_t> m_listed;
};

TEST_F(RunWalkerTest, StartsWhatTheDueCheckStartsForEveryScheduleTypeAndEnd) {
    for (const Schedule& s : schedules()) {
        SCOPED_TRACE(s.name);
        clear();
        // Where the runs of the item that never ends fall (the due check confirms them below).
        insert(1, s);
        // Walked while item 1 is the only row in the table, before the variants are inserted.
        const std::vector<TDateTime> runs = walk(1, s).starts;
        ASSERT_GE(runs.size(), s.atLeast) << text(runs);

        struct Variant {
            std::string name;
            TDateTime end;
            bool active = true;
        };
        // Variant i becomes record number i + 1, so the first one, which never ends, is item 1
        // inserted above.
        std::vector<Variant> variants = {{"never ends", EncodeDate(9999, 12, 1)},
                                         {"suspended", EncodeDate(9999, 12, 1), false},
                                         {"ended the day before the list was loaded", s.from - 1},
                                         {"ends in the minute the list is loaded", minuteOf(s.from)}};
        if (!runs.empty()) {
            // Takes the second run where there are two or more, else the first, so the ends placed
            // around it come after an earlier run has already fallen due.
            const std::size_t k = runs.size() > 1 ? 1 : 0;
            const TDateTime run = runs[k];
            variants.push_back({"ends at a run", run});
            variants.push_back({"ends a minute before a run", plusSeconds(run, -60)});
            variants.push_back({"ends a minute after a run", plusSeconds(run, 60)});
            variants.push_back({"ends 30 seconds into a run's minute", plusSeconds(run, 30)});
            if (k + 1 < runs.size())
                variants.push_back({"ends between two runs", minuteOf(run + (runs[k + 1] - run) / 2)});
        }
        // Starts from 1 because item 1 is already stored.
        for (std::size_t i = 1; i < variants.size(); ++i)
            insert(static_cast<std::int32_t>(i + 1), s, [&](TSchedRecord& r) {
                r.SC_END_DT = variants[i].end;
                r.ACTIVE = variants[i].active;
            });

        auto started = runDueCheck(s.from, s.to);
        // Limits large enough that every item's runs are listed one by one, as the empty
        // frequentItems check right after expects.
        const RunCalendarLimits everyRun{1000000, 1000000};
        const RunCalendar calendar = ComputeRunCalendar(s.from, s.to, s.from, everyRun);
        ASSERT_FALSE(calendar.tableUnavailable);
        EXPECT_TRUE(calendar.frequentItems.empty());
        // The day after the chosen run, so the later page drops that run and all before it; with
        // no runs, the page starts at `from`.
        const TDateTime laterPage = runs.empty() ? s.from : DateOf(runs[runs.size() > 1 ? 1 : 0]) + 1;
        const RunCalendar later = ComputeRunCalendar(laterPage, s.to, s.from, everyRun);
        // Missed runs are counted from the chosen run itself, so that run is among them.
        const TDateTime missedFrom = runs.empty() ? s.from : runs[runs.size() > 1 ? 1 : 0];

        for (std::size_t i = 0; i < variants.size(); ++i) {
            SCOPED_TRACE(variants[i].name);
            const auto recNo = static_cast<std::int32_t>(i + 1);
            bool repeated = false;
            const std::vector<TDateTime> due = distinct(started[recNo], repeated);
            // The same minute may come twice only when the span crosses a fall-back change.
            EXPECT_TRUE(!repeated || fallBackBetween(s.from, s.to)) << text(started[recNo]);

            const RunList walked = walk(recNo, s);
            EXPECT_TRUE(walked.complete);
            EXPECT_EQ(text(walked.starts), text(due)) << "the walker, the list loaded at the start";
            EXPECT_EQ(text(calendarRuns(calendar, recNo, s.to)), text(due)) << "the calendar";
            EXPECT_EQ(text(calendarRuns(later, recNo, s.to)), text(after(due, laterPage)))
                << "the calendar from " << IsoDateTime(laterPage);
            const std::vector<TDateTime> missed = after(due, missedFrom);
            const ScheduledRuns counted = ScheduledRunsBetween(recNo, missedFrom, s.to);
            // The count must equal the due check's starts from missedFrom on, and the latest
            // counted run must be the last of them.
            EXPECT_EQ(counted.count, static_cast<int>(missed.size()))
                << "runs missed from " << IsoDateTime(missedFrom) << ": " << text(missed);
            if (!missed.empty()) {
                EXPECT_EQ(IsoDateTime(counted.latest), IsoDateTime(missed.back()));
            }
        }
    }
}
