/*
 * Converts between the system's day-count date-times and calendar parts, Unix time and text.
 * Calendar parts go through daysFromCivil and civilFromDays, shifted by the day number of
 * 1970-01-01. The fraction becomes whole milliseconds with a rounding that carries into the next
 * day; Decode, TotalMilliseconds and RoundToMillisecond share that rule, so stored values survive
 * a round trip. Unix conversions use localtime_r and mktime in the local zone, and the
 * daylight-saving helpers probe the zone by round-tripping minutes through them. Now and UnixNow
 * read a replaceable process-wide clock, and the formatters take separators and names from the
 * locale unless asked for the invariant form.
 */
#include "DateTime.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <langinfo.h>

namespace kelvane {

namespace {

constexpr long long kMsPerDay = 86400000LL;
constexpr long kDaysFrom1970To1899 = 25569; // 1970-01-01 is day 25569

// Days since 1970-01-01 for a civil date (proleptic Gregorian; Howard Hinnant's algorithm).
long daysFromCivil(int y, int m, int d) {
    // Counting years from March puts the leap day last, so January and February belong to the year
    // before. Traced for 1970-03-01: era 4, yoe 370, doy 0, doe 135139, result 59, which is 31 +
    // 28 days.
    y -= m <= 2;
    const long era = (y >= 0 ? y : y - 399) / 400;
    const long yoe = y - era * 400;
    const long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// Inverse of daysFromCivil. 59 gives era 4, doe 135139, yoe 370, doy 0 and mp 0, so day 1, month
// 3, year 1970. mp counts months from March, which is why months 1 and 2 add one back to the year.
void civilFromDays(long z, int& y, int& m, int& d) {
    z += 719468;
    const long era = (z >= 0 ? z : z - 146096) / 146097;
    const long doe = z - era * 146097;
    const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

// now() is local wall time from CLOCK_REALTIME, while unixNow() reads the same clock directly and
// so avoids the repeated-hour ambiguity of the base class's default.
class SystemClock : public Clock {
public:
    TDateTime now() const override {
        timespec ts{};
        clock_gettime(CLOCK_REALTIME, &ts);
        return FromUnixTime(ts.tv_sec, ts.tv_nsec);
    }
    double unixNow() const override {
        timespec ts{};
        clock_gettime(CLOCK_REALTIME, &ts);
        return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
    }
};

SystemClock g_systemClock;
// Now and UnixNow dispatch through this pointer; setClock swaps it, and a null argument puts back
// the system clock.
const Clock* g_clock = &g_systemClock;

std::string langinfo(nl_item item, const char* fallback) {
    // An item the locale lacks can come back empty, so empty and null both yield the fallback.
    const char* s = nl_langinfo(item);
    return s && *s ? std::string(s) : std::string(fallback);
}

// The first character of the locale format that is neither part of a % conversion nor
// alphanumeric. "%d/%m/%y" skips "%d" and gives '/', and "%H:%M:%S" gives ':'. A format without
// such a character gives the fallback.
char separatorOf(nl_item format, char fallback) {
    const std::string f = langinfo(format, "");
    for (std::size_t i = 0; i < f.size(); ++i) {
        if (f[i] == '%') {
            ++i;
            continue;
        }
        if (!std::isalnum(static_cast<unsigned char>(f[i])))
            return f[i];
    }
    return fallback;
}

std::string twoDigits(int v) {
    char buf[16];
    std::snprintf(buf, sizeof(buf), "%02d", v);
    return buf;
}

// Length of the run of letter `lower` at `at`, ignoring case: in "ddMM" it is 2 at index 0 and 2
// at index 2.
std::size_t countRun(std::string_view f, std::size_t at, char lower) {
    std::size_t n = 0;
    while (at + n < f.size() && std::tolower(static_cast<unsigned char>(f[at + n])) == lower)
        ++n;
    return n;
}

// `word` must be lower case, since only the text is folded; false when the word would run past the
// end.
bool startsWithNoCase(std::string_view text, std::size_t at, std::string_view word) {
    if (at + word.size() > text.size())
        return false;
    for (std::size_t i = 0; i < word.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[at + i])) != word[i])
            return false;
    return true;
}

} // namespace

bool IsLeapYear(int year) {
    // A century year is leap only when divisible by 400: 1900 is not, 2000 is.
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonthOf(int month, int year) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // A month outside 1 to 12 gives 0, which no day number passes in a "d > DaysInMonthOf" check.
    if (month < 1 || month > 12)
        return 0;
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

TDateTime EncodeDate(int year, int month, int day) {
    // 1970-01-01 gives 0 + 25569 = 25569; 1899-12-30 gives -25569 + 25569 = 0.
    return static_cast<TDateTime>(daysFromCivil(year, month, day) + kDaysFrom1970To1899);
}

TDateTime EncodeTime(int hour, int minute, int second, int millisecond) {
    // Milliseconds of the day over milliseconds per day: 12:00:00.000 is 43200000 / 86400000 =
    // 0.5. Fields are not range-checked, so hour 24 gives a whole day.
    return (((hour * 60.0 + minute) * 60.0 + second) * 1000.0 + millisecond) / static_cast<double>(kMsPerDay);
}

// For a day before 1899-12-30 the time is subtracted: day -1 at 06:00 is stored as -1.25, which
// DecodeDateTime reads back as day -1 and fraction 0.25.
TDateTime EncodeDateTime(const DateParts& p) {
    const TDateTime date = EncodeDate(p.year, p.month, p.day);
    const TDateTime time = EncodeTime(p.hour, p.minute, p.second, p.millisecond);
    return date >= 0 ? date + time : date - time; // negative days keep a forward-counting fraction
}

// Rounds the fraction's magnitude to whole milliseconds. A fraction that rounds up to a full day
// carries into the day count, so a value a hair under 45001 gives 45001 days and 0 ms, not
// 86400000 ms.
long long TotalMilliseconds(TDateTime value) {
    const double whole = std::trunc(value);
    long long ms = std::llround(std::fabs(value - whole) * static_cast<double>(kMsPerDay));
    long long day = static_cast<long long>(whole);
    if (ms >= kMsPerDay) {
        ms -= kMsPerDay;
        day += value >= 0 ? 1 : -1;
    }
    return day * kMsPerDay + (value >= 0 || day == 0 ? ms : -ms);
}

TDateTime RoundToMillisecond(TDateTime value) {
    // NaN and infinities have no day and millisecond split, so they pass through unchanged.
    if (!std::isfinite(value))
        return value;
    const double whole = std::trunc(value);
    long long ms = std::llround(std::fabs(value - whole) * static_cast<double>(kMsPerDay));
    double day = whole;
    if (ms >= kMsPerDay) {
        ms -= kMsPerDay;
        day += value >= 0 ? 1 : -1;
    }
    // The same sum as EncodeDateTime, so that an encoded time compares equal to its read-back value.
    const double time = static_cast<double>(ms) / static_cast<double>(kMsPerDay);
    return value >= 0 ? day + time : day - time;
}

TDateTime FromTotalMilliseconds(long long ms) {
    // Whole days and the remainder are converted separately so the day part stays exact; 129600000
    // ms gives 1 + 43200000 / 86400000 = 1.5.
    const long long day = ms / kMsPerDay;
    const long long rest = ms % kMsPerDay;
    return static_cast<double>(day) + static_cast<double>(rest) / static_cast<double>(kMsPerDay);
}

// Rounds and carries as TotalMilliseconds does, then hands the day count minus 25569 to
// civilFromDays. The milliseconds split as 3600000 per hour, 60000 per minute and 1000 per second.
DateParts DecodeDateTime(TDateTime value) {
    const double whole = std::trunc(value);
    long long ms = std::llround(std::fabs(value - whole) * static_cast<double>(kMsPerDay));
    long day = static_cast<long>(whole);
    if (ms >= kMsPerDay) {
        ms -= kMsPerDay;
        day += value >= 0 ? 1 : -1;
    }
    DateParts p;
    civilFromDays(day - kDaysFrom1970To1899, p.year, p.month, p.day);
    p.hour = static_cast<int>(ms / 3600000);
    p.minute = static_cast<int>(ms / 60000 % 60);
    p.second = static_cast<int>(ms / 1000 % 60);
    p.millisecond = static_cast<int>(ms % 1000);
    return p;
}

int DayOfWeek(TDateTime value) {
    const DateParts p = DecodeDateTime(value);
    const long days = daysFromCivil(p.year, p.month, p.day); // 1970-01-01 was a Thursday
    // Day 0 gives (0 + 7 + 4) % 7 + 1 = 5, Thursday; adding 7 first lifts the negative remainder
    // of earlier days back into range.
    return static_cast<int>(((days % 7) + 7 + 4) % 7) + 1;
}

TDateTime DateOf(TDateTime value) {
    // Re-encodes only the calendar parts, which also drops the time from a negative value.
    const DateParts p = DecodeDateTime(value);
    return EncodeDate(p.year, p.month, p.day);
}

TDateTime FromUnixTime(std::time_t seconds, long nanoseconds) {
    std::tm tm{};
    // localtime_r applies the local zone and daylight saving. Nanoseconds are truncated, not
    // rounded: 999999999 ns gives 999 ms.
    localtime_r(&seconds, &tm);
    DateParts p{tm.tm_year + 1900,
                tm.tm_mon + 1,
                tm.tm_mday,
                tm.tm_hour,
                tm.tm_min,
                tm.tm_sec,
                static_cast<int>(nanoseconds / 1000000)};
    return EncodeDateTime(p);
}

std::time_t ToUnixTime(TDateTime value) {
    const DateParts p = DecodeDateTime(value);
    std::tm tm{};
    tm.tm_year = p.year - 1900;
    tm.tm_mon = p.month - 1;
    tm.tm_mday = p.day;
    tm.tm_hour = p.hour;
    tm.tm_min = p.minute;
    tm.tm_sec = p.second;
    // -1 lets mktime decide whether daylight saving is in force; milliseconds are dropped.
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

Clock& systemClock() {
    return g_systemClock;
}
void setClock(const Clock* clock) {
    g_clock = clock ? clock : &g_systemClock;
}
// A replacement set through setClock changes both Now and UnixNow, and it only needs now(),
// because unixNow has a default.
TDateTime Now() {
    return g_clock->now();
}

double UnixNow() {
    return g_clock->unixNow();
}

double Clock::unixNow() const {
    const TDateTime value = now();
    // Whole seconds through mktime plus the decoded milliseconds, so 250 ms adds 0.25.
    return static_cast<double>(ToUnixTime(value)) + static_cast<double>(DecodeDateTime(value).millisecond) / 1000.0;
}

bool WallTimeExists(TDateTime value) {
    // A minute exists when a round trip through mktime and localtime_r gives back the same date,
    // hour and minute. Seconds are not compared, so every second of an existing minute passes.
    const DateParts p = DecodeDateTime(value);
    const DateParts back = DecodeDateTime(FromUnixTime(ToUnixTime(value)));
    return p.year == back.year && p.month == back.month && p.day == back.day && p.hour == back.hour &&
           p.minute == back.minute;
}

TDateTime FirstWallMinuteAfterGap(TDateTime value) {
    const DateParts p = DecodeDateTime(value);
    // Truncates to the minute, then steps 60000 ms at a time. With a one-hour skip at 02:00, 02:30
    // steps on until 03:00.
    TDateTime minute = EncodeDateTime({p.year, p.month, p.day, p.hour, p.minute, 0, 0});
    // No zone skips more than a day; a value that exists is its own answer.
    for (int i = 0; i < 1440 && !WallTimeExists(minute); ++i)
        minute = FromTotalMilliseconds(TotalMilliseconds(minute) + 60000);
    return minute;
}

TDateTime NormalizedWallTime(TDateTime value) {
    if (WallTimeExists(value))
        return value;
    // The real moment a skipped wall time stands for, counted with the offset in force before the change.
    const long long ms = TotalMilliseconds(value);
    // Steps back from the value's minute to the last minute before the gap, then adds the time
    // elapsed since it. With a one-hour skip at 02:00, 02:30 goes back to 01:59, 31 minutes are
    // added to that real moment, and the result reads 03:30.
    long long before = ms - ms % 60000;
    for (int i = 0; i < 1440 && !WallTimeExists(FromTotalMilliseconds(before)); ++i)
        before -= 60000;
    // The fraction of a second is carried as nanoseconds, so the value's milliseconds survive the
    // way back.
    const double real = static_cast<double>(ToUnixTime(FromTotalMilliseconds(before))) + (ms - before) / 1000.0;
    const auto seconds = static_cast<std::time_t>(real);
    return FromUnixTime(seconds, static_cast<long>((real - static_cast<double>(seconds)) * 1e9));
}

namespace {

std::string formatDateTime(std::string_view f, TDateTime value, bool invariant) {
    // Locale items and English names are indexed by month - 1 and by DayOfWeek - 1, so the day
    // tables start with Sunday.
    static const nl_item kAbMon[] = {ABMON_1, ABMON_2, ABMON_3, ABMON_4,  ABMON_5,  ABMON_6,
                                     ABMON_7, ABMON_8, ABMON_9, ABMON_10, ABMON_11, ABMON_12};
    static const nl_item kMon[] = {MON_1, MON_2, MON_3, MON_4,  MON_5,  MON_6,
                                   MON_7, MON_8, MON_9, MON_10, MON_11, MON_12};
    static const nl_item kAbDay[] = {ABDAY_1, ABDAY_2, ABDAY_3, ABDAY_4, ABDAY_5, ABDAY_6, ABDAY_7};
    static const nl_item kDay[] = {DAY_1, DAY_2, DAY_3, DAY_4, DAY_5, DAY_6, DAY_7};
    static const char* kEnAbMon[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    static const char* kEnMon[] = {"January", "February", "March",     "April",   "May",      "June",
                                   "July",    "August",   "September", "October", "November", "December"};
    static const char* kEnAbDay[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* kEnDay[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

    const DateParts p = DecodeDateTime(value);
    const int weekday = DayOfWeek(value);
    // A 12-hour clock when the format holds am/pm anywhere.
    bool twelveHour = false;
    // The whole format is scanned first because hours printed before the am/pm marker must already
    // be on the 12-hour clock.
    for (std::size_t i = 0; i < f.size(); ++i)
        if (startsWithNoCase(f, i, "am/pm") || startsWithNoCase(f, i, "a/p"))
            twelveHour = true;
    // Hours 0 and 12 both print as 12; hour 13 prints as 1.
    const int hour = twelveHour ? (p.hour % 12 == 0 ? 12 : p.hour % 12) : p.hour;

    std::string out;
    bool afterHour = false; // an "m" run right after hours (and an optional ':') means minutes
    std::size_t i = 0;
    while (i < f.size()) {
        const char c = f[i];
        const char lc = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // Quoted text is copied without its quotes, and an unclosed quote copies the rest of the
        // format.
        if (c == '"' || c == '\'') {
            const std::size_t end = f.find(c, i + 1);
            out += f.substr(i + 1, end == std::string_view::npos ? std::string_view::npos : end - i - 1);
            i = end == std::string_view::npos ? f.size() : end + 1;
            continue;
        }
        if (startsWithNoCase(f, i, "am/pm")) {
            // Only the marker's first letter sets the case: "AM/PM" and "Am/pm" print upper case,
            // "am/pm" lower.
            const bool upper = std::isupper(static_cast<unsigned char>(c));
            out += p.hour < 12 ? (upper ? "AM" : "am") : (upper ? "PM" : "pm");
            i += 5;
            continue;
        }
        if (startsWithNoCase(f, i, "a/p")) {
            const bool upper = std::isupper(static_cast<unsigned char>(c));
            out += p.hour < 12 ? (upper ? "A" : "a") : (upper ? "P" : "p");
            i += 3;
            continue;
        }
        // A format letter consumes its whole run through the i += n at the loop's end; any other
        // character goes to the default branch, one at a time.
        std::size_t n = lc == 'd' || lc == 'm' || lc == 'y' || lc == 'h' || lc == 'n' || lc == 's' || lc == 'z'
                            ? countRun(f, i, lc)
                            : 0;
        switch (lc) {
        case 'd':
            // One d is the bare day and two pad it; three give the abbreviated weekday, and four
            // or more the full name.
            if (n == 1)
                out += std::to_string(p.day);
            else if (n == 2)
                out += twoDigits(p.day);
            else if (n == 3)
                out += (invariant ? kEnAbDay[weekday - 1] : langinfo(kAbDay[weekday - 1], kEnAbDay[weekday - 1]));
            else
                out += (invariant ? kEnDay[weekday - 1] : langinfo(kDay[weekday - 1], kEnDay[weekday - 1]));
            afterHour = false;
            break;
        case 'm':
            // After hours, m and mm are minutes; mmm or longer is still a month name.
            if (afterHour && n <= 2) {
                out += n == 1 ? std::to_string(p.minute) : twoDigits(p.minute);
            } else if (n == 1) {
                out += std::to_string(p.month);
            } else if (n == 2) {
                out += twoDigits(p.month);
            } else if (n == 3) {
                out += (invariant ? kEnAbMon[p.month - 1] : langinfo(kAbMon[p.month - 1], kEnAbMon[p.month - 1]));
            } else {
                out += (invariant ? kEnMon[p.month - 1] : langinfo(kMon[p.month - 1], kEnMon[p.month - 1]));
            }
            afterHour = false;
            break;
        case 'y':
            // One or two y give the year modulo 100, padded: year 1905 prints "05". Three or more
            // give four digits.
            if (n <= 2)
                out += twoDigits(p.year % 100);
            else {
                char buf[16];
                std::snprintf(buf, sizeof(buf), "%04d", p.year);
                out += buf;
            }
            afterHour = false;
            break;
        case 'h':
            // This branch advances i itself and continues. It can also consume one ':' and leaves
            // afterHour set, so a following "mm" prints minutes.
            out += n == 1 ? std::to_string(hour) : twoDigits(hour);
            afterHour = true;
            i += n;
            if (i < f.size() && f[i] == ':') { // "hh:mm": the separator belongs to the time
                out += (invariant ? ':' : separatorOf(T_FMT, ':'));
                ++i;
            }
            continue;
        case 'n':
            out += n == 1 ? std::to_string(p.minute) : twoDigits(p.minute);
            afterHour = false;
            break;
        case 's':
            out += n == 1 ? std::to_string(p.second) : twoDigits(p.second);
            afterHour = false;
            break;
        case 'z': {
            char buf[8];
            std::snprintf(buf, sizeof(buf), "%03d", p.millisecond);
            // Three or more z pad to three digits (7 ms gives "007"); z or zz print the bare
            // number.
            out += n >= 3 ? buf : std::to_string(p.millisecond);
            afterHour = false;
            break;
        }
        default:
            // A '/' or a ':' not taken by the hour branch prints the locale's separator. A blank
            // keeps afterHour, so "h mm" still prints minutes.
            if (c == '/')
                out += (invariant ? '/' : separatorOf(D_FMT, '/'));
            else if (c == ':')
                out += (invariant ? ':' : separatorOf(T_FMT, ':'));
            else
                out += c;
            if (c != ' ')
                afterHour = false;
            // A literal character is consumed one at a time.
            n = 1;
        }
        i += n;
    }
    return out;
}

} // namespace

std::string FormatDateTime(std::string_view format, TDateTime value) {
    return formatDateTime(format, value, false);
}

std::string FormatDateTimeInvariant(std::string_view format, TDateTime value) {
    return formatDateTime(format, value, true);
}

bool ParseIsoDateTime(std::string_view t, TDateTime& out) {
    // Digits exactly where the form has them: no signs, blanks or short fields ("+1", " 5", "-0").
    static constexpr std::string_view kForm = "dddd-dd-dd dd:dd:dd";
    // Only the three lengths pass, which also keeps every index within the 19 characters of kForm.
    if (t.size() != 10 && t.size() != 16 && t.size() != 19)
        return false;
    for (std::size_t i = 0; i < t.size(); ++i)
        if (kForm[i] == 'd' ? (t[i] < '0' || t[i] > '9') : t[i] != kForm[i])
            return false;
    auto number = [&](std::size_t at, std::size_t n) {
        int v = 0;
        for (std::size_t i = at; i < at + n; ++i)
            v = v * 10 + (t[i] - '0');
        return v;
    };
    const int y = number(0, 4), mo = number(5, 2), d = number(8, 2);
    const int h = t.size() > 10 ? number(11, 2) : 0, mi = t.size() > 10 ? number(14, 2) : 0;
    const int s = t.size() > 16 ? number(17, 2) : 0;
    // Rejects month 13, a February 29 outside a leap year, hour 24 and year 0000.
    if (y < 1 || mo < 1 || mo > 12 || d < 1 || d > DaysInMonthOf(mo, y) || h > 23 || mi > 59 || s > 59)
        return false;
    out = EncodeDateTime(DateParts{y, mo, d, h, mi, s, 0});
    return true;
}

std::string IsoDateTime(TDateTime value) {
    // Decoding rounds to the millisecond and the printout drops the milliseconds. 12:00:00.999
    // prints as 12:00:00, while a value within half a millisecond of the next second prints that
    // second.
    const DateParts p = DecodeDateTime(value);
    char buf[40];
    std::snprintf(buf, sizeof(buf), "%04d-%02d-%02d %02d:%02d:%02d", p.year, p.month, p.day, p.hour, p.minute,
                  p.second);
    return buf;
}

} // namespace kelvane
