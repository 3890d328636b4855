/*
 * Computes the next run of one schedule item and fills its list entry with it. ComputeItemNextRun
 * reads the row and settles the suspended and user-decided cases; for other items,
 * ReadNextRunInput fills a TRecForNextRunCalc and DetermineNextRun picks a search by schedule
 * type. The searches are a day-by-day walk, a weekly stride, a month-by-month walk and the
 * interval grid. They share one Tests object for the now, begin and exclusion checks. Each stops
 * at lastDay, kDaysSearched days after the later of now and begin, and returns 0 when no candidate
 * passes.
 */
#include "DetermineNextRunLogic.h"

#include "IniFile.h"
#include "dbf/DbfTable.h"
#include "engine/DateTimeRoutines.h"
#include "engine/ScheduleList.h"
#include "settings/DisplayFormats.h"

#include <algorithm>
#include <cmath>

namespace kelvane {

namespace {

constexpr long long kMsPerMinute = 60000;
// 10 searched years of 366 days each, so 3660 days past the later of now and the schedule begin.
constexpr long kDaysSearched = kSearchYears * 366;
constexpr long kLastCalendarDay = 2958465; // 9999-12-31, the last day a date-time of the tables holds

// Whole minutes since 1899-12-30 00:00, as the date-time routines split a value (milliseconds rounded).
long long minuteNumber(TDateTime value) {
    const long long ms = TotalMilliseconds(value);
    // Floor division, so a value just before day 0 falls in the previous minute: ms = -1 gives -1,
    // not 0.
    return ms >= 0 ? ms / kMsPerMinute : -((-ms + kMsPerMinute - 1) / kMsPerMinute);
}
long dayOf(long long minute) {
    // The same floor division for days: minute -1 gives day -1, the last minute of the day before.
    return static_cast<long>(minute >= 0 ? minute / 1440 : -((-minute + 1439) / 1440));
}
int minuteOfDay(TDateTime value) {
    const DateParts p = DecodeDateTime(value);
    return p.hour * 60 + p.minute;
}
// Whole day plus the minute as a fraction of the day: day 45000 minute 90 gives 45000.0625, which
// is 01:30.
TDateTime fromMinuteNumber(long long minute) {
    const long day = dayOf(minute);
    return static_cast<double>(day) + static_cast<double>(minute - day * 1440LL) / 1440.0;
}

// The calendar of one day number.
struct Day {
    long number;
    int year, month, day, weekday;
};
// The weekday comes from DayOfWeek and is used as a digit by dayAllowed, so it is expected in 1 to
// 7.
Day calendar(long number) {
    const DateParts p = DecodeDateTime(static_cast<double>(number));
    return {number, p.year, p.month, p.day, DayOfWeek(static_cast<double>(number))};
}

// The tests shared by the types, on a candidate whose seconds are 0.
class Tests {
public:
    // m_excluded stays null when the item has no excluded-date list or none was supplied, and then
    // dateAllowed passes every date.
    Tests(const TRecForNextRunCalc& in, TDateTime now, const NextRunLists& lists)
        : m_in(in), m_nowMs(TotalMilliseconds(now)), m_beginMinute(minuteNumber(in.begin)),
          m_excluded(in.hasExcludedDates && lists.excluded ? lists.excluded : nullptr) {}

    // Compared in milliseconds, so the current minute fails once its start is behind now: at
    // 10:00:30 a 10:00 candidate is past.
    bool notPast(long long minute) const { return minute * kMsPerMinute >= m_nowMs; }
    bool afterBegin(long long minute) const { return minute >= m_beginMinute; }
    bool dateAllowed(const Day& d) const { return !m_excluded || !m_excluded->excludes(d.number, d.month, d.day); }
    bool dayAllowed(const Day& d) const {
        // An empty excludedDays never finds the digit, so every weekday passes; weekday 1 is
        // looked up as '1'.
        return m_in.excludedDays.find(static_cast<char>('0' + d.weekday)) == std::string::npos;
    }
    long long beginMinute() const { return m_beginMinute; }
    long long nowMs() const { return m_nowMs; }

private:
    // Held by reference: a Tests must not outlive the input it was built from.
    const TRecForNextRunCalc& m_in;
    long long m_nowMs;
    long long m_beginMinute;
    const ExcludedDates* m_excluded;
};

// Day-by-day search from the day of `now` at a fixed time of day, until `passes` accepts a day.
template <class Passes> TDateTime searchDays(long startDay, int timeOfDay, long lastDay, Passes passes) {
    // Both ends are inclusive; every day gets the same minute of day.
    for (long day = startDay; day <= lastDay; ++day) {
        const Day d = calendar(day);
        const long long minute = day * 1440LL + timeOfDay;
        if (passes(d, minute))
            return fromMinuteNumber(minute);
    }
    // 0 is the "no next run" value every search returns when nothing passes.
    return 0;
}

TDateTime monthly(const TRecForNextRunCalc& in, TDateTime now, const Tests& tests, long lastDay) {
    const DateParts n = DecodeDateTime(now);
    int year = n.year, month = n.month;
    // The && lets the month move on only when this month's day and time are gone, wrapping
    // December to January of the next year.
    if (MonthDayHasPassed(in.monthlyDay, in.monthlyTime, now) && ++month > 12) {
        month = 1;
        ++year;
    }
    const int time = minuteOfDay(in.monthlyTime);
    for (;;) {
        // A day the month lacks (31 in April, or 0 and below) skips that month and never moves to
        // another date.
        if (in.monthlyDay >= 1 && in.monthlyDay <= DaysInMonthOf(month, year)) {
            const long day = static_cast<long>(EncodeDate(year, month, in.monthlyDay));
            if (day > lastDay)
                return 0;
            const long long minute = day * 1440LL + time;
            const Day d = calendar(day);
            if (tests.notPast(minute) && tests.dateAllowed(d) && tests.afterBegin(minute))
                return fromMinuteNumber(minute);
        } else if (static_cast<long>(EncodeDate(year, month, 1)) > lastDay) {
            // A month that never has the day still ends the walk once its first day is past
            // lastDay.
            return 0;
        }
        if (++month > 12) {
            month = 1;
            ++year;
        }
    }
}

TDateTime interval(const TRecForNextRunCalc& in, TDateTime now, const Tests& tests, long lastDay) {
    // Minutes per unit 1 to 5; 40320 is 28 days. Index 0 is never read because the units are
    // checked first.
    static const long long unitMinutes[] = {0, 1, 60, 1440, 10080, 40320};
    if (in.intervalUnit < 1 || in.intervalUnit > 5 || in.intervalQuantity <= 0)
        return 0; // a grid without a step has no next point
    const long long step = in.intervalQuantity * unitMinutes[in.intervalUnit];
    // Day and week intervals keep the begin date but take their time of day from intervalTime; the
    // others start at begin itself.
    const TDateTime anchor =
        in.intervalUnit == 3 || in.intervalUnit == 4 ? CombineDateAndTime(in.begin, in.intervalTime) : in.begin;

    // True only when no enabled range holds the candidate.
    auto rangesAllowed = [&](TDateTime c) {
        for (const auto& r : in.ranges)
            if (!IsOutsideTimeRange(r.enabled, r.from, r.to, c))
                return false;
        return true;
    };
    // The first candidate is either the anchor itself (it may carry seconds) or a grid point.
    TDateTime first;
    if (anchor > now) {
        first = anchor;
    } else {
        const long long minutes = (TotalMilliseconds(now) - TotalMilliseconds(anchor)) / kMsPerMinute;
        // The last grid point at or before now: anchor 08:00, now 09:37:20, step 15 gives 97
        // minutes, 6 whole steps, so 09:30.
        first = fromMinuteNumber(minuteNumber(anchor) + (minutes / step) * step);
    }
    {
        // The first candidate gets the full tests with its seconds; in the example above 09:30 is
        // before now, so the walk starts at 09:45.
        const Day d = calendar(dayOf(minuteNumber(first)));
        if (IsOnOrAfterMinute(first, in.begin) && first >= now && rangesAllowed(first) && tests.dateAllowed(d) &&
            tests.dayAllowed(d))
            return first;
    }
    // From here every candidate is a whole minute on the anchor's grid; a failed test moves straight to the
    // first grid point that could pass it, which is where stepping one interval at a time would arrive.
    long long c = minuteNumber(first) + step;
    // Rounds c up to the first grid point at or after target, staying on the grid: c 600, target
    // 607, step 15 gives 615.
    auto atLeast = [&](long long target) {
        if (c < target)
            c += ((target - c + step - 1) / step) * step;
    };
    // A step longer than the years searched still reaches its next points: the grid is followed for at least
    // kIntervalPoints of them. Every pass below moves on by one step or more, so that bounds the search too.
    const long long limit =
        std::min(std::max((lastDay + 1) * 1440LL, c + kIntervalPoints * step), (kLastCalendarDay + 1) * 1440LL);
    // The walk covers the days up to lastDay, or kIntervalPoints steps when that reaches further,
    // but never past the last calendar day.
    while (c < limit) {
        const long day = dayOf(c);
        const Day d = calendar(day);
        // A whole excluded day is skipped at once: the next candidate is the first grid point of
        // the following day.
        if (!tests.dateAllowed(d) || !tests.dayAllowed(d)) {
            atLeast((day + 1) * 1440LL);
            continue;
        }
        if (!tests.afterBegin(c)) {
            atLeast(tests.beginMinute());
            continue;
        }
        if (!tests.notPast(c)) {
            // The ceiling of now in minutes: now 09:37:20 gives a target of 09:38.
            atLeast((tests.nowMs() + kMsPerMinute - 1) / kMsPerMinute);
            continue;
        }
        // The candidate's minute of the day, 0 to 1439.
        const int mod = static_cast<int>(c - day * 1440LL);
        bool inRange = false;
        for (const auto& r : in.ranges) {
            // Only an exact "Y" enables a range, as in IsOutsideTimeRange.
            if (r.enabled != "Y")
                continue;
            // from and to may come in either order; both ends belong to the range.
            const int lo = std::min(minuteOfDay(r.from), minuteOfDay(r.to));
            const int hi = std::max(minuteOfDay(r.from), minuteOfDay(r.to));
            if (mod >= lo && mod <= hi) {
                // Moves to the first grid point after the range: a 12:00 to 13:00 range gives a
                // target of 13:01.
                atLeast(day * 1440LL + hi + 1);
                inRange = true;
                break;
            }
        }
        if (!inRange)
            return fromMinuteNumber(c);
    }
    return 0;
}

} // namespace

// Dispatches on the type; each branch applies the Tests that fit it and returns 0 when nothing in
// the searched days passes.
TDateTime DetermineNextRun(const TRecForNextRunCalc& in, TDateTime now, const NextRunLists& lists) {
    const Tests tests(in, now, lists);
    const long nowDay = dayOf(minuteNumber(now));
    // Now on day 45000 and begin on day 45100 give lastDay 45100 + 3660 = 48760.
    const long lastDay = std::max(nowDay, dayOf(minuteNumber(in.begin))) + kDaysSearched;
    const int type = in.type;

    if (type == 0)
        return now > in.once || now < in.begin ? 0 : in.once;
    if (type == 1)
        return searchDays(nowDay, minuteOfDay(in.dailyTime), lastDay, [&](const Day& d, long long m) {
            return tests.notPast(m) && tests.dateAllowed(d) && tests.afterBegin(m) && tests.dayAllowed(d);
        });
    if (type == 2) {
        // Starts at the month's first matching weekday, which may be before today; notPast removes
        // the days already gone.
        const long first = static_cast<long>(std::floor(FirstWeekdayInMonth(in.weeklyDay, now)));
        const int time = minuteOfDay(in.weeklyTime);
        for (long day = first; day <= lastDay; day += 7) {
            const Day d = calendar(day);
            const long long m = day * 1440LL + time;
            if (tests.notPast(m) && d.weekday == in.weeklyDay && tests.dateAllowed(d) && tests.afterBegin(m))
                return fromMinuteNumber(m);
        }
        return 0;
    }
    if (type == 3)
        return monthly(in, now, tests, lastDay);
    if (type == 4)
        return searchDays(nowDay, minuteOfDay(in.yearlyTime), lastDay, [&](const Day& d, long long m) {
            return tests.notPast(m) && d.month == in.yearlyMonth && d.day == in.yearlyDay && tests.dateAllowed(d) &&
                   tests.afterBegin(m);
        });
    if (type == 5)
        return interval(in, now, tests, lastDay);
    if (type >= 6 && type <= 64) {
        auto pattern = [&](const Day& d) {
            const TDateTime date = static_cast<double>(d.number);
            // Types 6 to 40 are five blocks of seven weekdays: type 20 gives block 2, the third
            // week, weekday 1; type 34 gives block 4, the last week.
            if (type <= 40) {
                const int block = (type - 6) / 7;
                return IsNthWeekdayOfMonth(block == 4 ? kLastWeek : block + 1, (type - 6) % 7 + 1, date);
            }
            if (type == 41)
                return IsLastDayOfMonth(date);
            if (type == 42)
                return IsBusinessDay(date);
            if (type == 43)
                return IsWeekendDay(date);
            // Types 44 to 63 are business days 1 to 20 of the month; type 64 is the last business
            // day.
            if (type <= 63)
                return IsNthBusinessDay(type - 43, date);
            return IsLastBusinessDay(date);
        };
        return searchDays(nowDay, minuteOfDay(in.dayPatternTime), lastDay, [&](const Day& d, long long m) {
            return tests.notPast(m) && tests.dateAllowed(d) && pattern(d) && tests.afterBegin(m);
        });
    }
    // Without a custom list an empty array is searched; the last dispatch is passed on to the
    // custom search. Type 65 and unknown types reach the final 0.
    if (type == 66) {
        static const TDatesArray none{};
        return NextCustomRunDate(in.hasCustomDates && lists.custom ? *lists.custom : none, now, in.lastDispatch);
    }
    return 0;
}

// The pointers point into the snapshot, so it must outlive the returned lists.
NextRunLists NextRunListsOf(const TRecForNextRunCalc& in, DateListSnapshot& lists) {
    NextRunLists itemLists;
    if (in.hasExcludedDates)
        itemLists.excluded = &lists.excludedSet(in.recNo);
    if (in.type == 66 && in.hasCustomDates)
        itemLists.custom = &lists.custom(in.recNo);
    return itemLists;
}

void ReadNextRunInput(const dbf::Table& row, TRecForNextRunCalc& in) {
    in.recNo = static_cast<std::int32_t>(row.getInteger("REC_NO"));
    in.type = static_cast<std::int16_t>(row.getInteger("TYP_SC"));
    in.intervalQuantity = static_cast<std::int16_t>(row.getInteger("TI_QTY"));
    in.intervalUnit = static_cast<std::int16_t>(row.getInteger("TI_UNIT"));
    in.intervalTime = row.getDouble("TI_TIME");
    in.begin = row.getDouble("SC_BG_DT");
    in.end = row.getDouble("SC_END_DT");
    in.once = row.getDouble("O_DT_DT");
    const std::string excluded = row.getString("O_DAY_EXCL");
    // A blank column leaves excludedDays empty, so no weekday is excluded.
    if (!trimmed(excluded).empty())
        in.excludedDays = excluded;
    in.weeklyDay = static_cast<std::int16_t>(row.getInteger("O_WK_DAY"));
    in.weeklyTime = row.getDouble("O_WK_TM");
    in.monthlyDay = static_cast<std::int16_t>(row.getInteger("O_MT_DAY"));
    in.monthlyTime = row.getDouble("O_MT_TM");
    in.dailyTime = row.getDouble("O_DAY_TM");
    in.yearlyMonth = static_cast<std::int16_t>(row.getInteger("O_YR_MT"));
    in.yearlyDay = static_cast<std::int16_t>(row.getInteger("O_YR_DAY"));
    in.yearlyTime = row.getDouble("O_YR_TM");
    in.dayPatternTime = row.getDouble("LSTFRST_TM");
    // The four time ranges come from columns numbered 1 to 4, such as TR_EXCLUE1, TR_EXCLU1F and
    // TR_EXCLU1T.
    for (int i = 0; i < 4; ++i) {
        const std::string n = std::to_string(i + 1);
        in.ranges[i].enabled = row.getString("TR_EXCLUE" + n);
        in.ranges[i].from = row.getDouble("TR_EXCLU" + n + "F");
        in.ranges[i].to = row.getDouble("TR_EXCLU" + n + "T");
    }
    in.hasExcludedDates = row.getLogical("EXCLDTLIST");
    in.hasCustomDates = row.getLogical("INCLDTLIST");
}

void ComputeItemNextRun(const dbf::Table& row, TSchedItemInfo& e, TDateTime reference, int refreshCode,
                        DateListSnapshot& lists) {
    TRecForNextRunCalc in;
    e.title = row.getString("TITLE");
    e.recNo = static_cast<std::int32_t>(row.getInteger("REC_NO"));
    in.recNo = e.recNo;
    in.intervalQuantity = static_cast<std::int16_t>(row.getInteger("TI_QTY"));
    in.intervalUnit = static_cast<std::int16_t>(row.getInteger("TI_UNIT"));
    in.intervalTime = row.getDouble("TI_TIME");
    e.intervalQuantity = in.intervalQuantity;
    e.intervalUnit = in.intervalUnit;
    in.type = static_cast<std::int16_t>(row.getInteger("TYP_SC"));
    e.type = in.type;
    e.missedRuns = static_cast<std::int32_t>(row.getInteger("TTL_MISSED"));
    // Interval items are named by their step; all others by type and weekly day.
    e.typeName = in.type == 5 ? IntervalName(in.intervalQuantity, in.intervalUnit)
                              : ScheduleTypeName(in.type, static_cast<int>(row.getInteger("O_WK_DAY")));

    bool computed = true;
    if (row.getLogical("ACTIVE")) {
        e.activeFlag = "Y";
    } else {
        e.nextRunText = "SUSPENDED";
        e.activeFlag = "N";
        computed = false;
    }
    // Type 65 sets its own text even when the item is also suspended.
    if (in.type == 65) {
        e.nextRunText = "USER DECIDES";
        computed = false;
    }
    // Neither case reads the rest of the row; the entry gets no next run.
    if (!computed) {
        e.nextRun = 0;
        return;
    }
    ReadNextRunInput(row, in);
    e.graceFlag = row.getLogical("GDS_USED") ? 1 : 0;
    e.graceMinutes = static_cast<std::int16_t>(row.getInteger("GDSMINUTES"));
    // ReadNextRunInput does not read the last dispatch, so it is taken from the entry the list
    // already holds.
    in.lastDispatch = e.lastDispatch;

    if (in.end < reference) {
        e.nextRun = 0;
    } else if (refreshCode != 3) {
        e.nextRun = DetermineNextRun(in, Now(), NextRunListsOf(in, lists));
        // A run before the refresh time, or the custom search's no-date value, is shown as not
        // running.
        if (e.nextRun < reference || e.nextRun == kNoCustomDate)
            e.nextRunText = "WILL NOT RUN";
        else
            e.nextRunText = FormatDateTime(CurrentDisplayFormats().nextRun, e.nextRun);
    }
    // Any entry that ended before the refresh time shows this text, whatever its refresh code.
    if (in.end < reference)
        e.nextRunText = "WILL NOT RUN";
}

} // namespace kelvane
