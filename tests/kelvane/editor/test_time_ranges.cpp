// The time ranges of the "Time Range Exclusions" dialog and the rule of the seven day boxes.
#include "editor/ItemSave.h"
#include "editor/TimeRanges.h"

#include <gtest/gtest.h>

using namespace kelvane;

namespace {

// Builds a time-of-day value with no date part; seconds default to 0, so most test times fall on a
// whole minute.
TDateTime hm(int h, int m, int s = 0) {
    return EncodeTime(h, m, s);
}

// A record with all four range flags "N". It is the baseline for every test here, and
// ClearTimeRanges is expected to return a record equal to a fresh one of these.
TSchedRecord noRanges() {
    TSchedRecord r;
    r.TR_EXCLUE1 = r.TR_EXCLUE2 = r.TR_EXCLUE3 = r.TR_EXCLUE4 = "N";
    return r;
}

} // namespace

// Each case gives four dialog rows and the expected outcome. refusedRow is 1-based and is 0 when
// the rows are stored. In the case with two bad rows, row 1 (01:00 to 02:00) passes and rows 3 and
// 4 both have From after To, so row 3 is reported.
TEST(TimeRanges, StoreChecksEnabledRowsInOrderAndReplacesAllFour) {
    struct Case {
        const char* name;
        TimeRangeRows rows;
        bool stored;
        int refusedRow;
    };
    const Case cases[] = {
        {"From 13:00 To 13:00 is accepted", {{{true, hm(13, 0), hm(13, 0)}, {}, {}, {}}}, true, 0},
        {"From 14:00 To 13:00 is refused", {{{}, {true, hm(14, 0), hm(13, 0)}, {}, {}}}, false, 2},
        {"one minute short is refused", {{{true, hm(8, 1), hm(8, 0)}, {}, {}, {}}}, false, 1},
        {"a disabled row is not checked", {{{false, hm(14, 0), hm(13, 0)}, {}, {}, {}}}, true, 0},
        {"the first of two refused rows is named",
         {{{true, hm(1, 0), hm(2, 0)}, {}, {true, hm(5, 0), hm(4, 0)}, {true, hm(7, 0), hm(6, 0)}}},
         false,
         3},
        {"a whole day", {{{}, {}, {}, {true, hm(0, 0), hm(23, 59)}}}, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TSchedRecord r = noRanges();
        r.TR_EXCLU1F = hm(3, 0); // kept times of a disabled range, overwritten by the rows
        // A snapshot taken before the store, so a refused store can be checked for leaving every
        // field as it was: the store is all or nothing.
        const TSchedRecord before = r;
        const TimeRangeStoreResult result = StoreTimeRanges(r, c.rows);
        EXPECT_EQ(result.stored, c.stored);
        EXPECT_EQ(result.row, c.refusedRow);
        if (!c.stored) {
            EXPECT_EQ(result.message, "From time can not be later than To time.");
            // The control name carries the refused row number; for example, row 2 gives
            // "TimeFrom2".
            EXPECT_EQ(result.control, "TimeFrom" + std::to_string(c.refusedRow));
            EXPECT_EQ(r, before) << "nothing is stored";
            continue;
        }
        EXPECT_TRUE(result.message.empty());
        // Round trip: reading the record back must give each row's flag and both times. timeRange
        // takes the 1-based range number and holds the flag as "Y" or "N".
        const TimeRangeRows back = TimeRangesFromRecord(r);
        for (std::size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(back[i].enabled, c.rows[i].enabled) << "row " << i + 1;
            EXPECT_EQ(timeRange(r, static_cast<int>(i) + 1).enabled, c.rows[i].enabled ? "Y" : "N");
            EXPECT_DOUBLE_EQ(back[i].from, c.rows[i].from) << "row " << i + 1;
            EXPECT_DOUBLE_EQ(back[i].to, c.rows[i].to) << "row " << i + 1;
        }
        // Every stored case changes something: it either enables a row or replaces row 1's 03:00
        // From, so changed and the record's Changed counter are both expected.
        EXPECT_TRUE(result.changed);
        EXPECT_EQ(r.Changed, 1);
    }
}

// Times are compared to the minute. A stored From that carries a date and 20 seconds matches the
// picker's 09:30, so nothing is rewritten. Disabling a range afterwards flips only its flag.
TEST(TimeRanges, DisablingKeepsTheTimesAndReopeningChangesNothing) {
    TSchedRecord r = noRanges();
    r.TR_EXCLUE2 = "Y";
    // The whole number 46000 adds a date to the time-of-day fraction; the seconds make the stored
    // value differ from what a minute picker returns.
    r.TR_EXCLU2F = 46000 + hm(9, 30, 20); // a stored value with a date and seconds
    r.TR_EXCLU2T = hm(17, 0);

    TimeRangeRows rows = TimeRangesFromRecord(r);
    ASSERT_TRUE(rows[1].enabled);
    rows[1].from = hm(9, 30); // what a minute picker hands back
    TimeRangeStoreResult result = StoreTimeRanges(r, rows);
    EXPECT_TRUE(result.stored);
    // With no difference, the store succeeds but reports no change and leaves Changed at 0.
    EXPECT_FALSE(result.changed) << "OK on unchanged pickers";
    EXPECT_EQ(r.Changed, 0);
    EXPECT_DOUBLE_EQ(r.TR_EXCLU2F, 46000 + hm(9, 30, 20));

    rows[1].enabled = false;
    result = StoreTimeRanges(r, rows);
    EXPECT_TRUE(result.changed);
    EXPECT_EQ(r.TR_EXCLUE2, "N");
    EXPECT_DOUBLE_EQ(r.TR_EXCLU2F, 46000 + hm(9, 30, 20)) << "kept for the next time it is enabled";
    EXPECT_DOUBLE_EQ(r.TR_EXCLU2T, hm(17, 0));

    // The rows are read back with the kept times, and only the flag is set again, so re-enabling
    // restores "Y" with the old To time.
    rows = TimeRangesFromRecord(r);
    rows[1].enabled = true;
    EXPECT_TRUE(StoreTimeRanges(r, rows).stored);
    EXPECT_EQ(r.TR_EXCLUE2, "Y");
    EXPECT_DOUBLE_EQ(r.TR_EXCLU2T, hm(17, 0));
}

// The flag test is exact: lower case, empty and a trailing space all read as disabled.
TEST(TimeRanges, OnlyAnExactYEnablesARange) {
    TSchedRecord r = noRanges();
    r.TR_EXCLUE1 = "Y";
    r.TR_EXCLUE2 = "y";
    r.TR_EXCLUE3 = "";
    r.TR_EXCLUE4 = "Y ";
    const TimeRangeRows rows = TimeRangesFromRecord(r);
    EXPECT_TRUE(rows[0].enabled);
    EXPECT_FALSE(rows[1].enabled);
    EXPECT_FALSE(rows[2].enabled);
    EXPECT_FALSE(rows[3].enabled);
}

// ClearTimeRanges returns whether anything was removed. Clearing resets the flags and also the
// From and To times, even those of ranges that were disabled.
TEST(TimeRanges, ClearingForAnotherUnitRemovesEveryRange) {
    TSchedRecord r = noRanges();
    EXPECT_FALSE(ClearTimeRanges(r)) << "nothing to clear";
    r.TR_EXCLUE3 = "Y";
    r.TR_EXCLU3F = hm(1, 0);
    r.TR_EXCLU4T = hm(2, 0);
    EXPECT_TRUE(ClearTimeRanges(r));
    EXPECT_EQ(r, noRanges());
}

// Box 0 is Sunday and box 6 is Saturday. When the click leaves all seven checked, only the clicked
// box is unchecked and the message is returned; any other click leaves the boxes as they are.
TEST(DayBoxes, TheSeventhCheckedBoxIsUncheckedWithTheMessage) {
    struct Case {
        const char* name;
        std::array<bool, 7> boxes;
        int clicked;
        bool refused;
        std::array<bool, 7> after;
    };
    const std::array<bool, 7> all{true, true, true, true, true, true, true};
    const Case cases[] = {
        {"Saturday completes the week", all, 6, true, {true, true, true, true, true, true, false}},
        {"Sunday completes the week", all, 0, true, {false, true, true, true, true, true, true}},
        {"six days may be excluded",
         {true, true, true, false, true, true, true},
         2,
         false,
         {true, true, true, false, true, true, true}},
        {"unchecking a box", {false, false, false, false, false, false, false}, 3, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::array<bool, 7> boxes = c.boxes;
        const DayBoxCheck check = CheckNotAllDaysExcluded(boxes, c.clicked);
        EXPECT_EQ(check.allExcluded, c.refused);
        // The message is empty whenever the click is accepted.
        EXPECT_EQ(check.message, c.refused ? kAllDaysExcludedMessage : "");
        EXPECT_EQ(boxes, c.after);
    }
}
