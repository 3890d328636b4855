// The system's date-time double: calendar conversions and the format notation.
#include "DateTime.h"

#include <gtest/gtest.h>

using namespace kelvane;

TEST(DateTime, DaysSince1899AndBack) {
    // Dates count days from 30 Dec 1899 and the fraction is the time of day: 26 Jun 2000 is day
    // 36703, and 18:00 adds 0.75.
    EXPECT_EQ(EncodeDate(1899, 12, 30), 0.0);
    EXPECT_EQ(EncodeDate(2000, 6, 26) + EncodeTime(18, 0), 36703.75);
    EXPECT_EQ(EncodeDate(9999, 12, 31), 2958465.0);
    const DateParts p = DecodeDateTime(36703.75);
    EXPECT_EQ((std::array{p.year, p.month, p.day, p.hour, p.minute}), (std::array{2000, 6, 26, 18, 0}));
    // EncodeDate(1899, 12, 29) is -1, so the value is -1.25; its hour comes out as 6, not 18, so
    // the fraction's absolute value is read as the time.
    EXPECT_EQ(DecodeDateTime(EncodeDate(1899, 12, 29) - 0.25).hour, 6) << "days before the epoch count forward";
    // DayOfWeek numbers Sunday as 1 through Saturday as 7.
    EXPECT_EQ(DayOfWeek(EncodeDate(2000, 1, 1)), 7) << "a Saturday";
    EXPECT_EQ(DayOfWeek(EncodeDate(1998, 5, 31)), 1) << "a Sunday";
    // A tiny amount past 23:59:59.999 must not round up into the next minute or day.
    EXPECT_EQ(DecodeDateTime(EncodeTime(23, 59, 59, 999) + 0.0000000001).second, 59);
    EXPECT_EQ(DaysInMonthOf(2, 2004), 29);
    // 1900 is divisible by 100 but not by 400, so it is not a leap year.
    EXPECT_EQ(DaysInMonthOf(2, 1900), 28);
}

TEST(DateTime, FormatNotation) {
    const double sample = EncodeDateTime({1998, 5, 31, 13, 35, 7});
    struct Case {
        const char* format;
        const char* expected;
    };
    // The tokens are read by context: mm after hh means minutes and mm elsewhere means month, nn
    // is always minutes, and yyyyy is still the four-digit year. Upper-case tokens give the same
    // values, with AM/PM in upper case.
    for (const Case& c : {Case{"mmm dd, yyyy hh:mm:ss am/pm", "May 31, 1998 01:35:07 pm"},
                          Case{"ddd, mmm d, yyyy hh:mm am/pm", "Sun, May 31, 1998 01:35 pm"},
                          Case{"mm/dd/yyyy hh:mm am/pm", "05/31/1998 01:35 pm"},
                          Case{"yyyy.mm.dd hh:mm", "1998.05.31 13:35"},
                          Case{"mmmm dd, yyyyy hh:mm", "May 31, 1998 13:35"},
                          Case{"yymmddhhnn", "9805311335"},
                          Case{"hhyymmddnn", "1398053135"},
                          Case{"MMM DD,YYYY HH:MM AM/PM", "May 31,1998 01:35 PM"},
                          Case{"dddd mmmm", "Sunday May"},
                          Case{"hh:mm_am/pm", "01:35_pm"}}) {
        EXPECT_EQ(FormatDateTime(c.format, sample), c.expected) << c.format;
    }
    // Midnight shows as 12 am, not 00; noon shows as 12 pm.
    EXPECT_EQ(FormatDateTime("hh:mm am/pm", EncodeTime(0, 5)), "12:05 am") << "12 at midnight";
    EXPECT_EQ(FormatDateTime("hh:mm am/pm", EncodeTime(12, 0)), "12:00 pm") << "12 at noon";
}

TEST(DateTime, LocalClockAndIsoText) {
    setenv("TZ", "Europe/Berlin", 1);
    tzset();
    const std::time_t summer = 1719835200; // 2024-07-01 12:00:00 UTC
    // Berlin is UTC+2 in summer, so 12:00 UTC becomes 14:00 local time, and converting back gives
    // the same time_t.
    EXPECT_EQ(IsoDateTime(FromUnixTime(summer)), "2024-07-01 14:00:00");
    EXPECT_EQ(ToUnixTime(FromUnixTime(summer)), summer);
    setenv("TZ", "UTC", 1);
    tzset();
    double parsed = 0;
    EXPECT_TRUE(ParseIsoDateTime("2026-12-13 09:30", parsed));
    EXPECT_EQ(IsoDateTime(parsed), "2026-12-13 09:30:00");
    // The parser rejects an impossible day, hour 24, another field order, an hour without its
    // leading zero and empty text.
    for (const char* bad : {"2026-02-30", "2026-12-13 24:00", "13.12.2026", "2026-12-13 9:30", ""})
        EXPECT_FALSE(ParseIsoDateTime(bad, parsed)) << bad;
}
