// The next run of every schedule type, with the edge cases of the rules, and the interval search against
// a literal step-by-step reading of the rules.
#include "MOR002.h"
#include "editor/DateLists.h"
#include "engine/DateTimeRoutines.h"
#include "engine/DetermineNextRunLogic.h"

#include <cmath>
#include <gtest/gtest.h>
#include <random>

using namespace kelvane;

namespace {

// Builds a TDateTime from calendar fields with zero milliseconds; the hour, minute and second
// default to midnight.
TDateTime at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    return EncodeDateTime({y, mo, d, h, mi, s, 0});
}
TDateTime time(int h, int mi) {
    return EncodeTime(h, mi);
}

// Runs DetermineNextRun and returns its answer as text: "none" for 0, "9999-12-31" for
// kNoCustomDate, otherwise "YYYY-MM-DD HH:MM". Only the first 16 characters of the ISO form are
// kept, so the expectations compare to the minute. A null excluded list becomes an empty
// ExcludedDates set, and the custom list is passed through even when null.
std::string next(const TRecForNextRunCalc& in, TDateTime now, const TDatesArray* excluded = nullptr,
                 const TDatesArray* custom = nullptr) {
    ExcludedDates set = excluded ? ExcludedDates(*excluded) : ExcludedDates();
    NextRunLists lists{&set, custom};
    const TDateTime result = DetermineNextRun(in, now, lists);
    return result == 0 ? "none" : result == kNoCustomDate ? "9999-12-31" : IsoDateTime(result).substr(0, 16);
}

// The begin of 2000-01-01 and end of 9999-12-01 lie far outside every date the tests ask about, so
// neither limits a run unless a test sets it.
TRecForNextRunCalc item(int type) {
    TRecForNextRunCalc in;
    in.type = static_cast<std::int16_t>(type);
    in.begin = at(2000, 1, 1);
    in.end = at(9999, 12, 1);
    return in;
}

// Type 5 is the interval schedule. The begin is also the anchor of the grid of runs.
TRecForNextRunCalc intervalItem(int quantity, int unit, TDateTime begin) {
    TRecForNextRunCalc in = item(5);
    in.intervalQuantity = static_cast<std::int16_t>(quantity);
    in.intervalUnit = static_cast<std::int16_t>(unit);
    in.begin = begin;
    return in;
}

} // namespace

TEST(NextRun, OnceDailyWeeklyMonthlyYearly) {
    TRecForNextRunCalc once = item(0);
    once.once = at(2026, 12, 13, 9);
    EXPECT_EQ(next(once, at(2026, 12, 13, 8)), "2026-12-13 09:00");
    // At 09:00:01 the 09:00 run is one second in the past, so nothing remains for a single run.
    EXPECT_EQ(next(once, at(2026, 12, 13, 9, 0, 1)), "none") << "once at a time already past";
    once.begin = at(2026, 12, 13, 8, 30);
    EXPECT_EQ(next(once, at(2026, 12, 13, 8)), "none") << "before its begin";

    TRecForNextRunCalc daily = item(1);
    daily.dailyTime = time(9, 0);
    EXPECT_EQ(next(daily, at(2026, 12, 14, 9, 0, 0)), "2026-12-14 09:00");
    // The run time is compared by the second: at 09:00:00 today's run still counts, and at
    // 09:00:30 it does not.
    EXPECT_EQ(next(daily, at(2026, 12, 14, 9, 0, 30)), "2026-12-15 09:00");
    // The digits are weekdays, 1 for Sunday and 7 for Saturday. This skips Saturday 12th and
    // Sunday 13th, so the next run is Monday 14th.
    daily.excludedDays = "17";
    EXPECT_EQ(next(daily, at(2026, 12, 11, 10)), "2026-12-14 09:00") << "Friday after its time: next Monday";
    // The begin falls on Sunday the 20th, which is an excluded day, so the first run is Monday the
    // 21st.
    daily.begin = at(2026, 12, 20, 9, 0, 59);
    EXPECT_EQ(next(daily, at(2026, 12, 11, 10)), "2026-12-21 09:00") << "the begin counts by its minute";

    TRecForNextRunCalc weekly = item(2);
    weekly.weeklyDay = 4; // Wednesday
    weekly.weeklyTime = time(10, 0);
    // 2026-12-16 is a Wednesday, and at 10:00:05 its run has passed, so the next run is a week
    // later.
    EXPECT_EQ(next(weekly, at(2026, 12, 16, 10, 0, 5)), "2026-12-23 10:00");
    EXPECT_EQ(next(weekly, at(2026, 12, 16, 9, 59)), "2026-12-16 10:00");
    weekly.weeklyDay = 0;
    EXPECT_EQ(next(weekly, at(2026, 12, 16, 9)), "none") << "no such weekday, no run, no endless search";

    TRecForNextRunCalc monthly = item(3);
    monthly.monthlyDay = 31;
    monthly.monthlyTime = time(8, 0);
    // April has no 31st, so the month is skipped rather than clamped to its last day, and May 31
    // follows.
    EXPECT_EQ(next(monthly, at(2026, 4, 5, 12)), "2026-05-31 08:00");
    monthly.monthlyDay = 15;
    EXPECT_EQ(next(monthly, at(2026, 12, 20, 12)), "2027-01-15 08:00");
    EXPECT_EQ(next(monthly, at(2026, 12, 15, 8)), "2026-12-15 08:00");

    TRecForNextRunCalc yearly = item(4);
    yearly.yearlyMonth = 2;
    yearly.yearlyDay = 29;
    yearly.yearlyTime = time(6, 0);
    // 2027 has no 29 February, so the next run falls in the leap year 2028.
    EXPECT_EQ(next(yearly, at(2027, 3, 1)), "2028-02-29 06:00");
}

TEST(NextRun, Intervals) {
    TRecForNextRunCalc every15 = intervalItem(15, 1, at(2026, 12, 13, 8, 7));
    // Grid 08:07 + 15k minutes: 09:52 has passed at 10:00:10, so 10:07.
    EXPECT_EQ(next(every15, at(2026, 12, 13, 10, 0, 10)), "2026-12-13 10:07");
    EXPECT_EQ(next(every15, at(2026, 12, 13, 7, 0)), "2026-12-13 08:07") << "the anchor itself while still ahead";

    TRecForNextRunCalc every30 = intervalItem(30, 1, at(2026, 12, 13, 11, 30));
    every30.ranges[0] = {"Y", time(12, 0), time(13, 0)};
    // 11:30 has passed by ten seconds. 12:00, 12:30 and 13:00 fall inside the range 12:00 to
    // 13:00, so 13:30 is next.
    EXPECT_EQ(next(every30, at(2026, 12, 13, 11, 30, 10)), "2026-12-13 13:30") << "12:00 to 13:00, bounds included";

    TRecForNextRunCalc everyTwoDays = intervalItem(2, 3, at(2026, 3, 1, 14));
    everyTwoDays.intervalTime = time(6, 0);
    // With a day unit the anchor is the begin's date at intervalTime, 03-01 06:00. That is before
    // the begin at 14:00, so the next grid point, 03-03 06:00, is the first run.
    EXPECT_EQ(next(everyTwoDays, at(2026, 3, 1, 10)), "2026-03-03 06:00");

    TRecForNextRunCalc weeks = intervalItem(2, 4, at(2026, 12, 1, 9));
    weeks.intervalTime = time(7, 30);
    // Anchor 12-01 07:30, then every 14 days: 12-15 07:30 is the first point after 12-09.
    EXPECT_EQ(next(weeks, at(2026, 12, 9)), "2026-12-15 07:30");

    TRecForNextRunCalc fourWeeks = intervalItem(1, 5, at(2026, 1, 1, 9, 15, 40));
    // 28-day steps from 01-01: 01-29 has passed on 02-01, so 02-26.
    EXPECT_EQ(next(fourWeeks, at(2026, 2, 1)), "2026-02-26 09:15") << "unit 5 is four weeks; seconds dropped";

    TRecForNextRunCalc hourly = intervalItem(1, 2, at(2026, 12, 13, 0, 20));
    hourly.excludedDays = "1"; // Sunday
    // 2026-12-13 is a Sunday, so every hourly point that day is skipped and the next run is Monday
    // 00:20.
    EXPECT_EQ(next(hourly, at(2026, 12, 13, 9)), "2026-12-14 00:20") << "a Sunday is skipped whole";

    TRecForNextRunCalc everything = intervalItem(1, 1, at(2020, 1, 1));
    everything.ranges[0] = {"Y", time(0, 0), time(11, 59)};
    everything.ranges[1] = {"Y", time(12, 0), time(23, 59)};
    // The two ranges together cover every minute of the day, so no grid point can qualify.
    EXPECT_EQ(next(everything, at(2026, 12, 13)), "none") << "every minute excluded: no run, found at once";
    // A quantity of 0 gives a zero step, and the answer is no run.
    EXPECT_EQ(next(intervalItem(0, 1, at(2026, 1, 1)), at(2026, 12, 13)), "none");
    EXPECT_EQ(next(intervalItem(5, 9, at(2026, 1, 1)), at(2026, 12, 13)), "none") << "a unit outside 1 to 5";
}

// Steps as long as an item file allows (365 units; unit 5 is four weeks, 28 years at the most) keep their next
// run: the next point of the grid, by arithmetic, however far beyond the years that other types search.
TEST(NextRun, LongIntervalStepsKeepTheirNextRun) {
    const TDateTime begin = at(2000, 1, 3, 10, 15);
    // Minutes per interval unit, indexed by unit number 1 to 5; 40320 minutes is 28 days.
    const double unitMinutes[] = {0, 1, 60, 1440, 10080, 40320};
    int longerThanTheSearch = 0;
    // Asked just after the first run, and years later between two points.
    for (const TDateTime now : {at(2000, 1, 3, 10, 15, 30), at(2026, 12, 13, 9, 0, 30)}) {
        for (int unit = 1; unit <= 5; ++unit) {
            for (int quantity : {1, 7, 100, 130, 131, 200, 364, 365}) {
                SCOPED_TRACE("asked " + IsoDateTime(now) + ", unit " + std::to_string(unit) + ", quantity " +
                             std::to_string(quantity));
                TRecForNextRunCalc in = intervalItem(quantity, unit, begin);
                // The time 10:15 matches the begin's time, so the day and week anchors coincide
                // with the begin.
                in.intervalTime = time(10, 15);
                // The grid from the begin, on wall times, and its first point at or after now.
                const double step = quantity * unitMinutes[unit];
                const double minutesSince = (now - begin) * kMinutesPerDay;
                // The first grid point at or after now is begin + ceil(minutesSince / step) ×
                // step. The 1e-9 keeps a quotient that floating error pushes just above a whole
                // number from rounding up one step too far. Example: quantity 1, unit 1, asked at
                // 10:15:30: minutesSince is 0.5, ceil gives 1, so 10:16.
                const TDateTime expected = DateTimeAddMinutes(begin, std::ceil(minutesSince / step - 1e-9) * step);
                // This counts the cases whose answer lies beyond kSearchYears × 366 days. The
                // check at the end requires at least one, so the test covers answers found by
                // arithmetic beyond that horizon.
                longerThanTheSearch += expected - now > kSearchYears * 366 ? 1 : 0;
                EXPECT_EQ(next(in, now), IsoDateTime(expected).substr(0, 16));

                // The next point excluded by date: the one after it.
                TDatesArray excluded{};
                excluded[0] = DateOf(expected);
                // The excluded list is only consulted when this flag is set.
                in.hasExcludedDates = true;
                const TDateTime after = DateTimeAddMinutes(expected, step);
                // This is only checked when the following point is on another date; a following
                // point on the same date would be excluded too.
                if (DateOf(after) != DateOf(expected))
                    EXPECT_EQ(next(in, now, &excluded), IsoDateTime(after).substr(0, 16)) << "its date excluded";
            }
        }
    }
    EXPECT_GT(longerThanTheSearch, 0) << "some steps reach beyond the years searched";

    // A grid that never leaves an excluded weekday still ends its search, without a run.
    TRecForNextRunCalc sevenDays = intervalItem(7, 3, begin);
    sevenDays.intervalTime = time(10, 15);
    // A 7-day grid stays on the begin's weekday. Excluding that weekday leaves no point that can
    // qualify, so the search must stop with "none".
    sevenDays.excludedDays = std::to_string(DayOfWeek(begin));
    EXPECT_EQ(next(sevenDays, at(2026, 12, 13, 9)), "none");
    // A step of 365 × 28 days from 9990 reaches beyond year 9999, past both the calendar and the
    // item's end.
    TRecForNextRunCalc lastDays = intervalItem(365, 5, at(9990, 1, 1));
    EXPECT_EQ(next(lastDays, at(9990, 1, 2)), "none") << "no point before the calendar ends";
}

TEST(NextRun, DayPatterns) {
    struct Case {
        int type;
        TDateTime now;
        const char* expected;
    };
    for (const Case& c : {
             // As these cases show, the type encodes ordinal and weekday: 6 + 7 × (ordinal − 1) +
             // days after Sunday, so 15 is the second Tuesday and 34 to 40 are the last Sunday to
             // the last Saturday. 41 to 43 are the last day, weekdays and weekends, and 44 to 63
             // are the first to the twentieth business day, with 64 the last business day.
             Case{13 + 2, at(2026, 12, 1), "2026-12-08 18:00"}, // second Tuesday
             Case{6, at(2026, 12, 13), "2027-01-03 18:00"},     // first Sunday
             Case{40, at(2026, 12, 1), "2026-12-26 18:00"},     // last Saturday
             Case{34, at(2027, 2, 1), "2027-02-28 18:00"},      // last Sunday of a February
             Case{41, at(2028, 2, 3), "2028-02-29 18:00"},      // last day of a leap February
             Case{42, at(2026, 12, 12), "2026-12-14 18:00"},    // weekdays, from a Saturday
             Case{43, at(2026, 12, 14), "2026-12-19 18:00"},    // weekends, from a Monday
             Case{44, at(2026, 12, 2), "2027-01-01 18:00"},     // first business day
             Case{63, at(2026, 12, 1), "2026-12-28 18:00"},     // twentieth business day
             Case{64, at(2026, 5, 2), "2026-05-29 18:00"},      // last business day of a month ending on Sunday
         }) {
        TRecForNextRunCalc in = item(c.type);
        in.dayPatternTime = time(18, 0);
        EXPECT_EQ(next(in, c.now), c.expected) << "type " << c.type;
    }
    TRecForNextRunCalc twentieth = item(63);
    twentieth.dayPatternTime = time(18, 0);
    // February 2027 starts on a Monday and has exactly four weeks, so its twentieth business day
    // is its last, Friday the 26th.
    EXPECT_EQ(next(twentieth, at(2027, 2, 1)), "2027-02-26 18:00") << "a February has exactly 20 business days";
}

TEST(NextRun, ExcludedDatesAndCustomDates) {
    TDatesArray excluded{};
    // An entry in year kMonthDayYear repeats on that month and day every year.
    excluded[0] = at(kMonthDayYear, 12, 25);
    excluded[1] = at(2026, 12, 24);
    TRecForNextRunCalc daily = item(1);
    daily.dailyTime = time(9, 0);
    daily.hasExcludedDates = true;
    // The 24th is excluded by its exact date and the 25th by the yearly entry, so the 26th.
    EXPECT_EQ(next(daily, at(2026, 12, 24, 8), &excluded), "2026-12-26 09:00");
    EXPECT_EQ(next(daily, at(2031, 12, 25, 8), &excluded), "2031-12-26 09:00") << "year 9999 means every year";
    daily.hasExcludedDates = false;
    // With the flag cleared, the passed list is ignored.
    EXPECT_EQ(next(daily, at(2026, 12, 24, 8), &excluded), "2026-12-24 09:00") << "without the list flag";

    TDatesArray custom{};
    custom[0] = at(2026, 1, 5, 9);
    TRecForNextRunCalc list = item(66);
    list.hasCustomDates = true;
    // A custom-date item whose dates have all passed returns kNoCustomDate, which is rendered as
    // "9999-12-31".
    EXPECT_EQ(next(list, at(2026, 12, 13), nullptr, &custom), "9999-12-31") << "every date past";
    custom[1] = at(kMonthDayYear, 1, 5, 9);
    // The yearly entry for January 5 gives the next year's 5th.
    EXPECT_EQ(next(list, at(2026, 12, 13), nullptr, &custom), "2027-01-05 09:00");
    list.hasCustomDates = false;
    EXPECT_EQ(next(list, at(2026, 12, 13), nullptr, &custom), "9999-12-31");
    // An unknown type yields 0, shown as "none".
    EXPECT_EQ(next(item(99), at(2026, 12, 13)), "none");
}

namespace {

// The interval rule read literally: start on the grid, then one interval at a time.
TDateTime literalInterval(const TRecForNextRunCalc& in, TDateTime now, const TDatesArray& excluded, long maxSteps) {
    // The same per-unit minute table as in the test above, indexed by intervalUnit.
    static const double unitMinutes[] = {0, 1, 60, 1440, 10080, 40320};
    const double s = in.intervalQuantity * unitMinutes[in.intervalUnit];
    // Day and week units anchor at the begin's date with intervalTime; the other units anchor at
    // the begin itself.
    const TDateTime anchor =
        in.intervalUnit == 3 || in.intervalUnit == 4 ? CombineDateAndTime(in.begin, in.intervalTime) : in.begin;
    TDateTime c = anchor;
    // When the anchor is not after now, the start jumps forward by whole steps, using the minute
    // count DateTimeDiffUsingDoubles reports, and floor keeps it at or before now.
    if (anchor <= now) {
        int days = 0, minutes = 0, seconds = 0;
        DateTimeDiffUsingDoubles(&anchor, &now, &days, &minutes, &seconds);
        c = DateTimeAddMinutes(anchor, std::floor(minutes / s) * s);
    }
    for (long step = 0; step < maxSteps; ++step) {
        // A point qualifies when it is on or after the begin by the minute, not before now, and on
        // neither an excluded date nor an excluded weekday. It must also lie outside every enabled
        // time range.
        bool ok = IsOnOrAfterMinute(c, in.begin) && c >= now && !IsDateExcluded(excluded, in.hasExcludedDates, c) &&
                  !IsDayExcluded(in.excludedDays, c);
        for (const auto& r : in.ranges)
            ok = ok && IsOutsideTimeRange(r.enabled, r.from, r.to, c);
        if (ok)
            return c;
        c = DateTimeAddMinutes(c, s);
    }
    return -1; // not decided within the steps: no comparison
}

} // namespace

TEST(NextRun, IntervalSearchArrivesWhereSteppingArrives) {
    // A fixed seed makes the 400 rounds repeat exactly.
    std::mt19937 random(20261213);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    int compared = 0;
    for (int round = 0; round < 400; ++round) {
        // Units 1 to 4 only. The quantity goes up to 90 for minutes and up to 6 for the longer
        // units.
        const int unit = pick(1, 4);
        TRecForNextRunCalc in = intervalItem(pick(1, unit == 1 ? 90 : 6), unit,
                                             at(2026, pick(1, 12), pick(1, 28), pick(0, 23), pick(0, 59), pick(0, 59)));
        in.intervalTime = time(pick(0, 23), pick(0, 59));
        std::string days;
        for (char d = '1'; d <= '7'; ++d)
            if (pick(0, 4) == 0)
                days += d;
        // If all seven weekdays were drawn, every day would be excluded, so no exclusion is set in
        // that case.
        if (days.size() < 7)
            in.excludedDays = days;
        for (auto& r : in.ranges)
            if (pick(0, 2) == 0)
                r = {"Y", time(pick(0, 23), pick(0, 59)), time(pick(0, 23), pick(0, 59))};
        TDatesArray excluded{};
        in.hasExcludedDates = pick(0, 1) == 1;
        for (int i = 0; i < pick(0, 20); ++i)
            excluded[i] = pick(0, 5) == 0 ? at(kMonthDayYear, pick(1, 12), pick(1, 28))
                                          : at(2026 + pick(0, 1), pick(1, 12), pick(1, 28));
        // A time near the begin, so that stepping decides within a bounded number of steps.
        const TDateTime now = in.begin + pick(-3, 40) + EncodeTime(pick(0, 23), pick(0, 59), pick(0, 59));
        const TDateTime literal = literalInterval(in, now, excluded, 20000);
        // This round is skipped when literal stepping does not decide within 20000 steps.
        if (literal < 0)
            continue;
        ++compared;
        ExcludedDates set(excluded);
        NextRunLists lists{&set, nullptr};
        EXPECT_EQ(IsoDateTime(DetermineNextRun(in, now, lists)), IsoDateTime(literal)) << "round " << round;
    }
    // This requires most rounds to be compared, so skipped rounds cannot hollow out the test.
    EXPECT_GT(compared, 250);
}
