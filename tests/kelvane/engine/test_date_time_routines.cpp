// Schedule type names, calendar tests and the date lists' run-time operations.
#include "editor/DateLists.h"
#include "engine/DateTimeRoutines.h"

#include <gtest/gtest.h>

using namespace kelvane;

namespace {
// Builds a local date-time; omitted fields default to zero.
TDateTime at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    return EncodeDateTime({y, mo, d, h, mi, s, 0});
}
} // namespace

// Each type has two names, one for display and one for the editor, and the editor strings are
// compared with their spacing and punctuation exactly as given. Weekday 4 gives Wednesday for type
// 2. Type 67 is unknown: its display name is "Undefined Schedule Type" and its editor name is
// empty.
TEST(DateTimeRoutines, TypeNames) {
    struct Case {
        int type, weekday;
        const char* display;
        const char* editor;
    };
    for (const Case& c : {Case{0, 0, "Run Once On A Date And Time", "On A Date And Time"},
                          Case{2, 4, "Run Once Every Wednesday", "Every Sunday or Monday or Tuesday etc.)"},
                          Case{6, 0, "Every First Sunday Of Month", "Every First Sunday Of Month"},
                          Case{15, 0, "Every 2nd Tuesday Of Month", "Every Second Tuesday Of Month"},
                          Case{33, 0, "Every 4th Saturday Of Month", "Every Fourth Saturday Of Month"},
                          Case{40, 0, "Every Last Saturday Of Month", "Every Last Saturday Of Month"},
                          Case{45, 0, "Every 2nd Business Day Of Month", "Every 2nd  Business Day Of  Month"},
                          Case{46, 0, "Every 3rd Business Day Of Month", "Every 3rd Business Day Of  Month"},
                          Case{54, 0, "Every 11th Business Day Of Month", "Every 11th Business Day Of  Month"},
                          Case{63, 0, "Every 20th Business Day Of Month", "Every 20th Business Day Of  Month"},
                          Case{64, 0, "Every Last Business Day Of Month", "Every Last Business Day Of  Month"},
                          Case{65, 0, "Run\\Open By User Only", "Run\\Open By User Request Only"},
                          Case{67, 0, "Undefined Schedule Type", ""}}) {
        EXPECT_EQ(ScheduleTypeName(c.type, c.weekday), c.display);
        EXPECT_EQ(EditorTypeName(c.type), c.editor);
    }
    // Unit 1 gives minutes and unit 5 gives months; unit 6 is unknown and gives an empty name, as
    // does day 0.
    EXPECT_EQ(IntervalName(15, 1), "Every 15 minute(s)");
    EXPECT_EQ(IntervalName(2, 5), "Every 2 months(s)");
    EXPECT_EQ(IntervalName(2, 6), "");
    EXPECT_EQ(DayName(0), "");
}

TEST(DateTimeRoutines, CalendarTests) {
    // The date comes from the first argument and the time of day from the second, with the seconds
    // dropped: 07:45:59 becomes 07:45:00.
    EXPECT_EQ(IsoDateTime(CombineDateAndTime(at(2001, 3, 15, 10), at(1999, 1, 1, 7, 45, 59))), "2001-03-15 07:45:00");
    // The comparison works to the minute: 10:05:10 counts as on or after 10:05:50 because both
    // fall in the same minute, while 10:04:59 is before 10:05.
    EXPECT_TRUE(IsOnOrAfterMinute(at(2001, 1, 1, 10, 5, 10), at(2001, 1, 1, 10, 5, 50)));
    EXPECT_FALSE(IsOnOrAfterMinute(at(2001, 1, 1, 10, 4, 59), at(2001, 1, 1, 10, 5, 0)));
    // April has 30 days, so month day 31 counts as passed on every April day, even at 08:00,
    // before the 09:00 run time.
    for (int day = 1; day <= 30; ++day)
        EXPECT_TRUE(MonthDayHasPassed(31, at(1, 1, 1, 9), at(2026, 4, day, 8)));
    // On the day itself, 09:00 exactly has not passed; 09:01 has.
    EXPECT_FALSE(MonthDayHasPassed(15, at(1, 1, 1, 9), at(2026, 5, 15, 9)));
    EXPECT_TRUE(MonthDayHasPassed(15, at(1, 1, 1, 9), at(2026, 5, 15, 9, 1)));
    // February 2004 has 29 days, so each of the 23rd to the 29th is the last of its weekday. The
    // 22nd is a Sunday with the 29th still to come.
    for (int day = 23; day <= 29; ++day)
        EXPECT_EQ(IsNthWeekdayOfMonth(kLastWeek, DayOfWeek(at(2004, 2, day)), at(2004, 2, day)), true) << day;
    EXPECT_FALSE(IsNthWeekdayOfMonth(kLastWeek, DayOfWeek(at(2004, 2, 22)), at(2004, 2, 22)));
    // 3 January 2000 is a Monday and the first business day; 1 January 2000 is a Saturday.
    EXPECT_TRUE(IsNthBusinessDay(1, at(2000, 1, 3)));
    EXPECT_FALSE(IsNthBusinessDay(1, at(2000, 1, 1)));
    // The 30th and 31st are a weekend, so Friday the 29th is the last business day.
    EXPECT_TRUE(IsLastBusinessDay(at(2026, 5, 29))) << "May 2026 ends on a Sunday";
    EXPECT_FALSE(IsLastBusinessDay(at(2026, 5, 31)));
    // With an enabled 09:00 to 17:00 range, 17:00 is not outside, so the end is inclusive. A
    // disabled range ("N") counts every time as outside.
    EXPECT_FALSE(IsOutsideTimeRange("Y", at(1, 1, 1, 9), at(1, 1, 1, 17), at(2026, 1, 1, 17)));
    EXPECT_TRUE(IsOutsideTimeRange("N", at(1, 1, 1, 9), at(1, 1, 1, 17), at(2026, 1, 1, 12)));
    // With From after To, 12:00 is reported as not outside the range.
    EXPECT_FALSE(IsOutsideTimeRange("Y", at(1, 1, 1, 22), at(1, 1, 1, 2), at(2026, 1, 1, 12)))
        << "an unordered pair: 22:00 to 02:00 excludes 02:00 to 22:00";
    // A day string holding "17" excludes this Saturday; an empty string excludes none.
    EXPECT_TRUE(IsDayExcluded("17", at(2026, 12, 12))) << "a Saturday";
    EXPECT_FALSE(IsDayExcluded("", at(2026, 12, 12)));
    // The stamp uses fields without padding and ends with the milliseconds.
    EXPECT_EQ(DateTimeStampText(at(2000, 5, 10, 9, 5, 4)), "2000-5-10:9-5-4-0");
    // 2 December 2026 is the month's first Wednesday (weekday 4), and the time of day of the
    // argument is kept.
    EXPECT_EQ(IsoDateTime(FirstWeekdayInMonth(4, at(2026, 12, 13, 8, 30))), "2026-12-02 08:30:00");
}

// An entry in year kMonthDayYear matches its month and day in any year, and an entry in year
// kWholeMonthYear matches every day of its month. A full date matches only that year. With the
// list flag off, nothing is excluded.
TEST(DateLists, ExcludedDates) {
    TDatesArray dates{};
    dates[0] = at(kMonthDayYear, 12, 25);
    EXPECT_TRUE(IsDateExcluded(dates, true, at(2005, 12, 25)));
    EXPECT_FALSE(IsDateExcluded(dates, false, at(2005, 12, 25))) << "the list flag off";
    dates[0] = at(kWholeMonthYear, 12, 1);
    EXPECT_TRUE(IsDateExcluded(dates, true, at(2005, 12, 25)));
    dates[0] = at(2004, 12, 25);
    EXPECT_FALSE(IsDateExcluded(dates, true, at(2005, 12, 25)));
    dates[1] = 0;
    dates[2] = at(2005, 12, 25);
    // The scan stops at the first zero, so the entry after it is never seen.
    EXPECT_FALSE(IsDateExcluded(dates, true, at(2005, 12, 25))) << "the scan ends at the first 0";
    // The set is built from the same array and takes the whole day number as a long, together with
    // the month and day; it gives the same answer as the scan.
    const ExcludedDates set(dates);
    EXPECT_FALSE(set.excludes(static_cast<long>(at(2005, 12, 25)), 12, 25)) << "the set sees the same entries";
}

// An empty array gives kNoCustomDate. With a whole-March entry at 10:00: on 10 March at 10:30 the
// next run is the 11th; on 31 March it is 1 March of the next year; in February it is 1 March.
TEST(DateLists, NextCustomRunDate) {
    TDatesArray dates{};
    EXPECT_EQ(NextCustomRunDate(dates, at(2026, 3, 10, 10, 30)), kNoCustomDate);
    dates[0] = at(kWholeMonthYear, 3, 1, 10);
    EXPECT_EQ(IsoDateTime(NextCustomRunDate(dates, at(2026, 3, 10, 10, 30))), "2026-03-11 10:00:00");
    EXPECT_EQ(IsoDateTime(NextCustomRunDate(dates, at(2026, 3, 31, 10, 30))), "2027-03-01 10:00:00");
    EXPECT_EQ(IsoDateTime(NextCustomRunDate(dates, at(2026, 2, 10, 10, 30))), "2026-03-01 10:00:00");
    dates[0] = at(2026, 3, 10, 10, 30);
    // A specific date whose minute has already begun (10:30:20 against 10:30) gives no run.
    EXPECT_EQ(NextCustomRunDate(dates, at(2026, 3, 10, 10, 30, 20)), kNoCustomDate) << "a specific date in r's minute";
    dates[0] = at(kMonthDayYear, 3, 10, 10, 30);
    EXPECT_EQ(IsoDateTime(NextCustomRunDate(dates, at(2026, 3, 10, 10, 30))), "2026-03-10 10:30:00")
        << "a month-and-day entry equal to r is a candidate";
    dates[1] = at(2026, 3, 12, 8);
    // Across several entries, the earliest candidate is returned.
    EXPECT_EQ(IsoDateTime(NextCustomRunDate(dates, at(2026, 3, 11))), "2026-03-12 08:00:00") << "the smallest wins";
}

// A run earlier in the current minute has passed, and a run in the minute of the last dispatch has happened:
// an entry that repeats then gives its next occurrence, never a time before the question.
TEST(DateLists, NextCustomRunDateInAndAroundItsRunMinute) {
    // A zero ranAt stands for no dispatch; ranYesterday lies in the previous day's run minute and
    // must not affect today's.
    const TDateTime none = 0;
    const TDateTime ranAt = at(2026, 3, 10, 10, 0, 3);
    const TDateTime ranYesterday = at(2026, 3, 9, 10, 0, 4);
    struct Case {
        const char* name;
        TDateTime entry, asked, ranAt;
        const char* expected;
    };
    const TDateTime month = at(kWholeMonthYear, 3, 1, 10);
    const TDateTime monthDay = at(kMonthDayYear, 3, 10, 10);
    const TDateTime specific = at(2026, 3, 10, 10);
    // "at" asks at the first second of the run minute, "inside" asks 30 seconds into it, and
    // "dispatched" passes a ranAt within that minute. Only at the first second with no dispatch is
    // the run still due; every later point gives the next occurrence, or none for a specific date.
    for (const Case& c : {
             Case{"whole month, before", month, at(2026, 3, 10, 9, 59, 30), none, "2026-03-10 10:00:00"},
             Case{"whole month, before, ran yesterday", month, at(2026, 3, 10, 9, 59, 30), ranYesterday,
                  "2026-03-10 10:00:00"},
             Case{"whole month, at", month, at(2026, 3, 10, 10), none, "2026-03-10 10:00:00"},
             Case{"whole month, at, dispatched", month, at(2026, 3, 10, 10), at(2026, 3, 10, 10),
                  "2026-03-11 10:00:00"},
             Case{"whole month, inside", month, at(2026, 3, 10, 10, 0, 30), none, "2026-03-11 10:00:00"},
             Case{"whole month, inside, dispatched", month, at(2026, 3, 10, 10, 0, 30), ranAt, "2026-03-11 10:00:00"},
             Case{"whole month, after", month, at(2026, 3, 10, 10, 1), none, "2026-03-11 10:00:00"},
             Case{"whole month, inside, its last day", month, at(2026, 3, 31, 10, 0, 30), none, "2027-03-01 10:00:00"},
             Case{"month and day, before", monthDay, at(2026, 3, 10, 9, 59, 59), none, "2026-03-10 10:00:00"},
             Case{"month and day, at", monthDay, at(2026, 3, 10, 10), none, "2026-03-10 10:00:00"},
             Case{"month and day, inside", monthDay, at(2026, 3, 10, 10, 0, 30), none, "2027-03-10 10:00:00"},
             Case{"month and day, inside, dispatched", monthDay, at(2026, 3, 10, 10, 0, 30), ranAt,
                  "2027-03-10 10:00:00"},
             Case{"month and day, after", monthDay, at(2026, 3, 10, 10, 1), none, "2027-03-10 10:00:00"},
             Case{"specific, before", specific, at(2026, 3, 10, 9, 59, 59), none, "2026-03-10 10:00:00"},
             Case{"specific, at", specific, at(2026, 3, 10, 10), none, "2026-03-10 10:00:00"},
             Case{"specific, at, dispatched", specific, at(2026, 3, 10, 10), at(2026, 3, 10, 10), "none"},
             Case{"specific, inside", specific, at(2026, 3, 10, 10, 0, 30), none, "none"},
             Case{"specific, inside, dispatched", specific, at(2026, 3, 10, 10, 0, 30), ranAt, "none"},
             Case{"specific, after", specific, at(2026, 3, 10, 10, 1), none, "none"},
         }) {
        TDatesArray dates{};
        dates[0] = c.entry;
        const TDateTime next = NextCustomRunDate(dates, c.asked, c.ranAt);
        EXPECT_EQ(next == kNoCustomDate ? "none" : IsoDateTime(next), c.expected) << c.name;
        // This also holds for the "none" cases, so kNoCustomDate has to lie after every time asked
        // here.
        EXPECT_TRUE(next >= c.asked) << c.name << ": never a time before the question";
    }
}
