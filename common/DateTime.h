#pragma once

#include <ctime>
#include <string>
#include <string_view>

namespace kelvane {

// A date and time as the whole system stores it: days since 1899-12-30, the time of day as the fraction,
// in local time. Before 1899-12-30 the day part is negative and the fraction still counts forward.
using TDateTime = double;

struct DateParts {
    int year = 1899, month = 12, day = 30;
    int hour = 0, minute = 0, second = 0, millisecond = 0;
};

constexpr TDateTime kMinutesPerDay = 1440.0;
constexpr TDateTime kSecondsPerDay = 86400.0;

bool IsLeapYear(int year);
int DaysInMonthOf(int month, int year);
TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeTime(int hour, int minute, int second = 0, int millisecond = 0);
TDateTime EncodeDateTime(const DateParts& parts);
// Splits a date-time; the time is rounded to the millisecond.
DateParts DecodeDateTime(TDateTime value);
// 1 = Sunday ... 7 = Saturday.
int DayOfWeek(TDateTime value);
TDateTime DateOf(TDateTime value);
// Whole milliseconds since 1899-12-30 00:00, the time rounded as DecodeDateTime rounds it.
long long TotalMilliseconds(TDateTime value);
TDateTime FromTotalMilliseconds(long long ms);
// The nearest whole millisecond, as EncodeDateTime would give it: stored values come back equal.
TDateTime RoundToMillisecond(TDateTime value);

// Conversions to and from the system's clock, in the local time zone.
TDateTime FromUnixTime(std::time_t seconds, long nanoseconds = 0);
std::time_t ToUnixTime(TDateTime value);

// The clock of the process. Tests and `kelvanectl --at` replace it; everything else asks Now().
class Clock {
public:
    virtual ~Clock() = default;
    virtual TDateTime now() const = 0;
    // Seconds since the epoch: real time, which daylight-saving changes do not move. By default taken back
    // from now() (ambiguous in the hour a fall-back change repeats).
    virtual double unixNow() const;
};
Clock& systemClock();
void setClock(const Clock* clock); // nullptr restores the system clock
TDateTime Now();
double UnixNow();

// Daylight-saving changes in the local time zone: whether a wall-clock minute exists (the hour a
// spring-forward change skips does not), the first minute that exists after a skipped one, and the wall time
// the same moment of real time has when a skipped time is taken as the time before the change.
bool WallTimeExists(TDateTime value);
TDateTime FirstWallMinuteAfterGap(TDateTime value);
TDateTime NormalizedWallTime(TDateTime value);

class FixedClock : public Clock {
public:
    explicit FixedClock(TDateTime value) : m_value(value) {}
    TDateTime now() const override { return m_value; }
    void set(TDateTime value) { m_value = value; }

private:
    TDateTime m_value;
};

// Formats in the system's notation: d dd ddd dddd, m mm mmm mmmm, yy yyyy, h hh, n nn, s ss, zzz, am/pm;
// "m"/"mm" right after "h"/"hh" (or after "h:"/"hh:") are minutes; "/" and ":" print the locale's date and
// time separators; text in double or single quotes prints as it is. Letters match without case; "am/pm"
// prints in the case it is written. Month and day names come from the locale (nl_langinfo).
std::string FormatDateTime(std::string_view format, TDateTime value);
// The same with English names and the separators as written, whatever the locale: for files and logs.
std::string FormatDateTimeInvariant(std::string_view format, TDateTime value);

// Parses "YYYY-MM-DD", "YYYY-MM-DD HH:MM" or "YYYY-MM-DD HH:MM:SS" (digits only, years 1 to 9999); false
// when the text is none of them or names no real date or time.
bool ParseIsoDateTime(std::string_view text, TDateTime& out);
// "YYYY-MM-DD HH:MM:SS" (seconds always shown).
std::string IsoDateTime(TDateTime value);

} // namespace kelvane
