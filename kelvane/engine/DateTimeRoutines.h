#pragma once

#include "DateTime.h"
#include "FileInfo.h"

#include <string>

namespace kelvane {

// Unit DateTimeRoutines: the names of the schedule types and the calendar tests the next-run computation
// is built on. Weekdays are 1 = Sunday to 7 = Saturday.

constexpr int kScheduleTypes = 67; // TYP_SC 0 to 66

// The "Schedule Type" column of the main window and the reports ("Undefined Schedule Type" outside 0-66).
std::string ScheduleTypeName(int type, int weekday);
// The editor's list entry of a type (with its double blanks, as the list shows them).
std::string EditorTypeName(int type);
// "Every 15 minute(s)" and the like; empty for a unit outside 1 to 5.
std::string IntervalName(int quantity, int unit);
std::string DayName(int weekday);

// The date of `date` with the hour and minute of `time`; seconds and milliseconds 0.
TDateTime CombineDateAndTime(TDateTime date, TDateTime time);
// The candidate's year, month, day, hour and minute are not before the reference's (seconds ignored).
bool IsOnOrAfterMinute(TDateTime candidate, TDateTime reference);
// Day `day` at `time` is no longer ahead in the current month of `now`.
bool MonthDayHasPassed(int day, TDateTime time, TDateTime now);
// The first date of the month of `dateTime` with that weekday, carrying its time of day.
TDateTime FirstWeekdayInMonth(int weekday, TDateTime dateTime);
// n = 1 to 4, or 5 for the last week (the last seven days of the month).
constexpr int kLastWeek = 5;
bool IsNthWeekdayOfMonth(int n, int weekday, TDateTime date);
bool IsLastDayOfMonth(TDateTime date);
bool IsBusinessDay(TDateTime date);
bool IsWeekendDay(TDateTime date);
bool IsNthBusinessDay(int n, TDateTime date);
bool IsLastBusinessDay(TDateTime date);
// True unless `enabled` is exactly "Y" and the candidate lies between (or on) the two times of its own day.
bool IsOutsideTimeRange(const std::string& enabled, TDateTime from, TDateTime to, TDateTime candidate);
// The date's weekday digit occurs in the excluded-days text.
bool IsDayExcluded(const std::string& excludedDays, TDateTime date);
int DaysInMonth(int month, int year);
} // namespace kelvane
