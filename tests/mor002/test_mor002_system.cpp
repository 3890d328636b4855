// MOR002 system information and date arithmetic.
#include "DateTime.h"
#include "MOR002.h"
#include "TestSupport.h"

#include <cstring>
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

using namespace kelvane;

// On Linux the version query answers 0, and the file version call answers 1 with the text "NA" in
// all four fields, whatever file it is given.
TEST(MOR002System, LinuxAnswersForTheWindowsQuestions) {
    EXPECT_EQ(MORGetOperatingSystemVer(), 0);
    char ver[20], product[255], productVer[255], company[255];
    EXPECT_EQ(MORGetFileVerInfo("/bin/sh", ver, product, productVer, company), 1);
    for (const char* s : {ver, product, productVer, company})
        EXPECT_STREQ(s, "NA");

    char account[255], domain[255];
    EXPECT_EQ(MORAcctAndDomainInUse(account, domain), 0);
    // The account must be the name of the effective user, as the password database gives it for
    // geteuid().
    EXPECT_STREQ(account, getpwuid(geteuid())->pw_name);
    // Only a non-empty domain is required, since its text depends on the machine.
    EXPECT_GT(std::strlen(domain), 0u);
    char user[255], computer[255];
    MORGetUserAndComputer(user, computer);
    EXPECT_STREQ(user, account);
    // The buffer starts zeroed and gethostname is given one byte less, so the name stays
    // terminated even when it is cut short.
    char host[256] = {};
    gethostname(host, sizeof(host) - 1);
    EXPECT_STREQ(computer, host) << "both names in full";
}

TEST(MOR002System, FreeSpaceInBytesKilobytesAndMegabytes) {
    long long bytes = 0, kb = 0, mb = 0;
    char tb[70], tk[70], tm[70];
    MORFreeSpaceOnWinDrive(&bytes, &kb, &mb, tb, tk, tm);
    // More than one megabyte is required, so that both divisions below give non-zero results worth
    // checking.
    ASSERT_GT(bytes, 1048576);
    // Kilobytes and megabytes are the byte count divided with integer truncation, not rounded.
    EXPECT_EQ(kb, bytes / 1024);
    EXPECT_EQ(mb, bytes / 1048576);
    EXPECT_EQ(std::string(tb), std::to_string(bytes));
    EXPECT_EQ(std::string(tm), std::to_string(mb));

    test::TempDir dir;
    MORFreeSpaceOnUserDrive(dir.path().c_str(), &bytes, &kb, &mb, tb, tk, tm);
    EXPECT_GT(bytes, 0) << "any folder measures the file system it lies on";
    // A folder that does not exist yields -1 bytes and the text "-1".
    MORFreeSpaceOnUserDrive("/no/such/folder", &bytes, &kb, &mb, tb, tk, tm);
    EXPECT_EQ(bytes, -1);
    EXPECT_STREQ(tb, "-1");
    EXPECT_STREQ(tk, "") << "below one kilobyte the kilobyte text stays empty";
    EXPECT_STREQ(tm, "");
    EXPECT_EQ(kb, 0);
}

TEST(MOR002System, DateTimeDifferences) {
    struct Case {
        DateParts from, to;
        int days, minutes, seconds;
    };
    // Each unit is the whole difference in that unit, truncated toward zero: 119 seconds give 1
    // minute and -119 give -1. The day count follows the change of calendar date, so 23:59 to
    // 00:01 the next day counts 1 day for 2 minutes.
    const Case cases[] = {
        {{2000, 6, 16, 10, 0, 0}, {2000, 6, 16, 10, 1, 59}, 0, 1, 119},
        {{2000, 6, 16, 23, 59, 0}, {2000, 6, 17, 0, 1, 0}, 1, 2, 120},
        {{2000, 6, 16, 10, 1, 59}, {2000, 6, 16, 10, 0, 0}, 0, -1, -119},
        {{2000, 6, 16, 10, 0, 0}, {2000, 6, 18, 10, 0, 30}, 2, 2880, 172830},
    };
    for (const auto& c : cases) {
        const double a = EncodeDateTime(c.from), b = EncodeDateTime(c.to);
        // The outputs start at 99, so a field the call leaves unwritten fails the comparison.
        int days = 99, minutes = 99, seconds = 99;
        DateTimeDiffUsingDoubles(&a, &b, &days, &minutes, &seconds);
        EXPECT_EQ(days, c.days);
        EXPECT_EQ(minutes, c.minutes);
        EXPECT_EQ(seconds, c.seconds);
    }
}

TEST(MOR002System, AddingMinutesDropsSeconds) {
    const double start = EncodeDateTime({2001, 3, 15, 14, 30, 45, 500});
    EXPECT_EQ(IsoDateTime(DateTimeAddMinutes(start, 15)), "2001-03-15 14:45:00");
    EXPECT_EQ(IsoDateTime(DateTimeAddMinutes(start, 600)), "2001-03-16 00:30:00");
    // Going back 870 minutes, which is 14.5 hours, from 14:30 lands exactly on midnight.
    EXPECT_EQ(IsoDateTime(DateTimeAddMinutes(start, -870)), "2001-03-15 00:00:00");
    // The seconds of the start are dropped before the minutes are added, so half a minute gives
    // 14:30:30 and not 14:31:15.5.
    EXPECT_EQ(IsoDateTime(DateTimeAddMinutes(start, 0.5)), "2001-03-15 14:30:30") << "fractional minutes";
}
