/*
 * Provides date and time helpers for schedules: display names for schedule types and intervals,
 * and tests of whether a moment matches a day rule, lies outside an exclusion range or falls on an
 * excluded weekday. The day rules are the nth weekday, the nth or last business day, the last day
 * of the month, weekdays and weekends. Weekdays are numbered 1 for Sunday through 7 for Saturday,
 * the numbering DayName uses and IsBusinessDay and IsWeekendDay assume. Types 6 to 40 pack an
 * ordinal week and a weekday, seven types per week, and types 44 to 63 stand for the 1st to 20th
 * business day.
 */
#include "DateTimeRoutines.h"

#include <cmath>
#include <fcntl.h>
#include <sys/stat.h>

namespace kelvane {

namespace {

const char* const kDays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
const char* const kOrdinalWords[] = {"First", "Second", "Third", "Fourth", "Last"};
const char* const kOrdinalShort[] = {"First", "2nd", "3rd", "4th", "Last"};

// The teens take "th", so 11 gives 11th and 113 gives 113th. Otherwise the last digit decides, so
// 21 gives 21st and 22 gives 22nd.
std::string ordinalSuffix(int n) {
    if (n % 100 >= 11 && n % 100 <= 13)
        return std::to_string(n) + "th";
    switch (n % 10) {
    case 1:
        return std::to_string(n) + "st";
    case 2:
        return std::to_string(n) + "nd";
    case 3:
        return std::to_string(n) + "rd";
    default:
        return std::to_string(n) + "th";
    }
}

// Returns minutes since midnight, ignoring seconds, so 14:05 gives 845.
int minuteOfDay(TDateTime value) {
    const DateParts p = DecodeDateTime(value);
    return p.hour * 60 + p.minute;
}

// The DOS date and time form counts seconds in steps of two.
} // namespace

std::string DayName(int weekday) {
    // A weekday out of range gives an empty string, which type 2 then puts into its name as it is.
    return weekday >= 1 && weekday <= 7 ? kDays[weekday - 1] : "";
}

std::string ScheduleTypeName(int type, int weekday) {
    if (type == 0)
        return "Run Once On A Date And Time";
    if (type == 1)
        return "Run Once Every Day";
    if (type == 2)
        return "Run Once Every " + DayName(weekday);
    if (type == 3)
        return "Run Once Every Month";
    if (type == 4)
        return "Run Once Every Year";
    if (type >= 6 && type <= 40) {
        // Type 6 is First Sunday, 12 is First Saturday and 13 is 2nd Sunday. Type 40 gives block 4
        // (Last) and kDays[6] (Saturday).
        const int block = (type - 6) / 7;
        return std::string("Every ") + kOrdinalShort[block] + " " + kDays[(type - 6) % 7] + " Of Month";
    }
    if (type == 41)
        return "Every Last Day Of Month";
    if (type == 42)
        return "Weekdays only";
    if (type == 43)
        return "Weekends only";
    // Type 44 gives 1st, 45 gives 2nd, and so on up to 63, which gives 20th Business Day.
    if (type >= 44 && type <= 63)
        return "Every " + ordinalSuffix(type - 43) + " Business Day Of Month";
    if (type == 64)
        return "Every Last Business Day Of Month";
    if (type == 65)
        return "Run\\Open By User Only";
    if (type == 66)
        return "Custom Dates To Run List";
    if (type == 5)
        return "At Time Intervals (minutes, hours, days, etc.)"; // the list shows the interval name instead
    return "Undefined Schedule Type";
}

// Unlike ScheduleTypeName, this returns an empty string for unknown types and uses the long
// ordinal words, so type 13 reads Every Second Sunday Of Month.
std::string EditorTypeName(int type) {
    switch (type) {
    case 0:
        return "On A Date And Time";
    case 1:
        return "Every Day";
    case 2:
        return "Every Sunday or Monday or Tuesday etc.)";
    case 3:
        return "Every Month";
    case 4:
        return "Every Year";
    case 5:
        return "At Time Intervals (minutes, hours, days, etc.)";
    case 41:
        return "Every Last Day Of Month";
    case 42:
        return "Weekdays Only (Monday through Friday)";
    case 43:
        return "Weekends Only (Saturday and Sunday)";
    case 44:
        return "Every 1st Business Day Of Month";
    case 45:
        return "Every 2nd  Business Day Of  Month";
    case 64:
        return "Every Last Business Day Of  Month";
    case 65:
        return "Run\\Open By User Request Only";
    case 66:
        return "Custom Dates To Run List";
    default:
        break;
    }
    if (type >= 6 && type <= 40)
        return std::string("Every ") + kOrdinalWords[(type - 6) / 7] + " " + kDays[(type - 6) % 7] + " Of Month";
    if (type >= 46 && type <= 63)
        return "Every " + ordinalSuffix(type - 43) + " Business Day Of  Month";
    return {};
}

std::string IntervalName(int quantity, int unit) {
    // Unit 1 is minutes and unit 5 is months. Quantity 15 with unit 2 gives "Every 15 hour(s)".
    static const char* const units[] = {" minute(s)", " hour(s)", " day(s)", " week(s)", " months(s)"};
    if (unit < 1 || unit > 5)
        return {};
    return "Every " + std::to_string(quantity) + units[unit - 1];
}

TDateTime CombineDateAndTime(TDateTime date, TDateTime time) {
    const DateParts d = DecodeDateTime(date);
    const DateParts t = DecodeDateTime(time);
    // Seconds and milliseconds are set to zero, so the result falls exactly on the minute.
    return EncodeDateTime({d.year, d.month, d.day, t.hour, t.minute, 0, 0});
}

// The fields are compared from year down to minute, and seconds are ignored. An equal minute
// counts as on or after, so 10:30:59 against 10:30:00 is true and 10:29 against 10:30 is false.
bool IsOnOrAfterMinute(TDateTime candidate, TDateTime reference) {
    const DateParts c = DecodeDateTime(candidate);
    const DateParts r = DecodeDateTime(reference);
    const int a[] = {c.year, c.month, c.day, c.hour, c.minute};
    const int b[] = {r.year, r.month, r.day, r.hour, r.minute};
    for (int i = 0; i < 5; ++i)
        if (a[i] != b[i])
            return a[i] > b[i];
    return true;
}

bool MonthDayHasPassed(int day, TDateTime time, TDateTime now) {
    const DateParts n = DecodeDateTime(now);
    // A day the current month lacks, such as 31 in April, counts as passed, and so does any
    // earlier day. On the day itself only a later minute counts, so 10:00 now against a 10:00 time
    // has not passed.
    if (DaysInMonthOf(n.month, n.year) < day || n.day > day)
        return true;
    return n.day == day && n.hour * 60 + n.minute > minuteOfDay(time);
}

TDateTime FirstWeekdayInMonth(int weekday, TDateTime dateTime) {
    const DateParts p = DecodeDateTime(dateTime);
    // The fraction becomes the time of day. fabs makes it positive when dateTime is negative.
    const TDateTime time = std::fabs(dateTime - std::trunc(dateTime));
    for (int day = 1; day <= 7; ++day) {
        const TDateTime date = EncodeDate(p.year, p.month, day);
        if (DayOfWeek(date) == weekday)
            return date + time;
    }
    return EncodeDate(p.year, p.month, 1) + time; // no such weekday: the first of the month
}

bool IsNthWeekdayOfMonth(int n, int weekday, TDateTime date) {
    if (DayOfWeek(date) != weekday)
        return false;
    const DateParts p = DecodeDateTime(date);
    // The last week is the final seven days of the month, so days 25 to 31 in a 31-day month.
    // Weeks 1 to 4 are days 1-7, 8-14, 15-21 and 22-28, so day 29 of a long month matches only
    // Last.
    if (n == kLastWeek) {
        const int last = DaysInMonth(p.month, p.year);
        return p.day >= last - 6 && p.day <= last;
    }
    return n >= 1 && n <= 4 && p.day >= (n - 1) * 7 + 1 && p.day <= n * 7;
}

bool IsLastDayOfMonth(TDateTime date) {
    const DateParts p = DecodeDateTime(date);
    return p.day == DaysInMonth(p.month, p.year);
}

bool IsBusinessDay(TDateTime date) {
    const int w = DayOfWeek(date);
    return w >= 2 && w <= 6;
}

bool IsWeekendDay(TDateTime date) {
    const int w = DayOfWeek(date);
    return w == 1 || w == 7;
}

bool IsNthBusinessDay(int n, TDateTime date) {
    const DateParts p = DecodeDateTime(date);
    // The nth business day cannot fall before day n, so those dates are rejected without counting.
    if (!IsBusinessDay(date) || p.day < n)
        return false;
    int count = 0;
    // This counts business days from the 1st through the date. In a month starting on a Saturday,
    // Monday the 3rd is the 1st business day.
    for (int day = 1; day <= p.day; ++day)
        if (IsBusinessDay(EncodeDate(p.year, p.month, day)))
            ++count;
    return count == n;
}

bool IsLastBusinessDay(TDateTime date) {
    if (!IsBusinessDay(date))
        return false;
    const DateParts p = DecodeDateTime(date);
    // The loop walks back from the month's end to the first business day it finds, and the date
    // matches only if it is that day.
    for (int day = DaysInMonth(p.month, p.year); day >= 1; --day)
        if (IsBusinessDay(EncodeDate(p.year, p.month, day)))
            return day == p.day;
    return false;
}

bool IsOutsideTimeRange(const std::string& enabled, TDateTime from, TDateTime to, TDateTime candidate) {
    if (enabled != "Y")
        return true;
    const TDateTime f = CombineDateAndTime(candidate, from);
    const TDateTime t = CombineDateAndTime(candidate, to);
    // A candidate on From, on To or between them is inside the range. When From is later than To,
    // the span between the two times is still inside, not the span across midnight. Only "Y"
    // enables a range; any other value puts every candidate outside.
    return (candidate > f && candidate > t) || (candidate < f && candidate < t);
}

bool IsDayExcluded(const std::string& excludedDays, TDateTime date) {
    // excludedDays holds weekday digits, so "17" excludes Sunday and Saturday.
    return excludedDays.find(static_cast<char>('0' + DayOfWeek(date))) != std::string::npos;
}

int DaysInMonth(int month, int year) {
    return DaysInMonthOf(month, year);
}

} // namespace kelvane
