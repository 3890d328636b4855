// The schedule list: refreshes, entry operations, colours and sorting, over real ScheduleTable rows.
#include "AppFixture.h"
#include "AppPaths.h"
#include "IniFile.h"
#include "Processes.h"
#include "Words.h"
#include "dbf/DbfTable.h"
#include "editor/DateLists.h"
#include "engine/ScheduleList.h"
#include "store/SchedItemInfo.h"

#include <cstdlib>
#include <filesystem>

using namespace kelvane;

namespace {
// Builds a local date-time from calendar parts with the milliseconds at zero.
TDateTime at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    return EncodeDateTime({y, mo, d, h, mi, s, 0});
}
} // namespace

class ScheduleListTest : public test::AppFolderTest {
protected:
    // Every list in these tests is computed at this fixed moment unless a test moves the clock.
    void SetUp() override {
        AppFolderTest::SetUp();
        m_clock.set(at(2026, 12, 13, 10, 0, 20)); // a Sunday
        setClock(&m_clock);
    }
    // A daily item at the given whole hour, keeping the type makeItem leaves, which the list names
    // "Run Once Every Day".
    TSchedRecord daily(std::int32_t recNo, const std::string& title, int hour) {
        TSchedRecord r = makeItem(recNo, title);
        r.O_DAY_TM = EncodeTime(hour, 0);
        return r;
    }
    // Entries are numbered from 1; the end marker after count() is left out.
    std::vector<std::int32_t> order(const ScheduleList& list) {
        std::vector<std::int32_t> out;
        for (int i = 1; i <= list.count(); ++i)
            out.push_back(list.entry(i).recNo);
        return out;
    }
    // Given its moment in SetUp before any test reads it.
    FixedClock m_clock{0};
};

// Item 0 is stored but never listed, and the six real items keep record-number order.
TEST_F(ScheduleListTest, StatesAndColours) {
    insertItem(daily(1, "Daily", 9));
    TSchedRecord suspended = daily(2, "Suspended", 9);
    suspended.ACTIVE = false;
    insertItem(suspended);
    TSchedRecord byUser = daily(3, "On request", 9);
    byUser.TYP_SC = 65;
    insertItem(byUser);
    TSchedRecord ended = daily(4, "Ended", 9);
    ended.SC_END_DT = at(2026, 12, 12);
    insertItem(ended);
    TSchedRecord lastTime = daily(5, "Once more", 23);
    lastTime.SC_END_DT = at(2026, 12, 13, 18); // ends later today; the run after the end still stands
    insertItem(lastTime);
    TSchedRecord once = daily(6, "Once", 9);
    once.TYP_SC = 0;
    once.O_DT_DT = at(2026, 12, 1, 9);
    insertItem(once);
    insertItem(daily(0, "Not an item", 9));

    ScheduleList list;
    ASSERT_FALSE(list.RefreshScheduleList(102).tableUnavailable);
    ASSERT_EQ(order(list), (std::vector<std::int32_t>{1, 2, 3, 4, 5, 6}));
    struct Expect {
        const char* text;
        RowColour colour;
        TDateTime nextRun;
    };
    // At 10:00:20 the 09:00 run has passed, so item 1 comes tomorrow; the once item of 1 December
    // lies in the past and shows WILL NOT RUN with a next run of 0, like the ended item.
    const Expect expected[] = {{"12/14/2026 09:00 am", RowColour::White, at(2026, 12, 14, 9)},
                               {"SUSPENDED", RowColour::Yellow, 0},
                               {"USER DECIDES", RowColour::Lime, 0},
                               {"WILL NOT RUN", RowColour::Aqua, 0},
                               {"12/13/2026 11:00 pm", RowColour::White, at(2026, 12, 13, 23)},
                               {"WILL NOT RUN", RowColour::Aqua, 0}};
    for (int i = 1; i <= 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(list.entry(i).nextRunText, expected[i - 1].text);
        EXPECT_EQ(list.colour(i), expected[i - 1].colour);
        EXPECT_EQ(list.entry(i).nextRun, expected[i - 1].nextRun);
    }
    EXPECT_EQ(list.entry(1).typeName, "Run Once Every Day");
    EXPECT_EQ(list.entry(7).recNo, -1) << "the end marker";
    EXPECT_EQ(list.colour(7), RowColour::White);
}

TEST_F(ScheduleListTest, EntryOperations) {
    ScheduleList list;
    list.RefreshScheduleList(102);
    EXPECT_EQ(list.count(), 0);
    EXPECT_EQ(list.entry(1).recNo, -1) << "an empty table: the end marker in entry 1";
    for (int n = 1; n <= 5; ++n)
        insertItem(daily(n, "Item " + std::to_string(n), 9 + n));
    list.RefreshScheduleList(102);
    // Removing an entry closes the gap, which moves the end marker from entry 6 to entry 5.
    list.RemoveListEntry(3);
    EXPECT_EQ(order(list), (std::vector<std::int32_t>{1, 2, 4, 5}));
    EXPECT_EQ(list.entry(5).recNo, -1);

    // The copy is appended as item 9 after the last entry, before any sort.
    list.CopyListEntry(2, 9);
    EXPECT_EQ(order(list), (std::vector<std::int32_t>{1, 2, 4, 5, 9}));
    EXPECT_EQ(list.entry(5).nextRunText, list.entry(2).nextRunText) << "the copy shows the source's next run";
    list.sort.order = 3; // by schedule type, then next run
    // Items 2 and 9 run at 11:00 today, item 4 at 13:00 and item 5 at 14:00, while item 1's 10:00
    // has passed, so item 1 sorts last with tomorrow's run.
    list.SortScheduleList();
    EXPECT_EQ(order(list), (std::vector<std::int32_t>{2, 9, 4, 5, 1}))
        << "then takes its sorted place: same type, so by next run (item 1's is tomorrow), then record number";

    // Suspend and resume, as the main window does them.
    SchedItemSetActive(4, false);
    // Code 106 refreshes only the items listed with it, here item 4.
    list.RefreshScheduleList(106, {4});
    EXPECT_EQ(list.colour(list.FindListEntry(4)), RowColour::Yellow);
    SchedItemSetActive(4, true);
    list.RefreshScheduleList(106, {4});
    EXPECT_EQ(list.colour(list.FindListEntry(4)), RowColour::White);
    // Resumed at 10:00:20, item 4's 13:00 today is still ahead.
    EXPECT_EQ(list.entry(list.FindListEntry(4)).nextRunText, "12/13/2026 01:00 pm");

    insertItem(daily(12, "New", 9));
    // Code 108 with a record number the list lacks adds an entry for it.
    list.RefreshScheduleList(108, {12});
    EXPECT_NE(list.FindListEntry(12), -1) << "a saved new item gets its entry";
    TSchedRecord changed;
    SchedItemGet(12, changed);
    EXPECT_EQ(list.RefreshScheduleList(7).itemsNotShown, 0) << "an unknown code does nothing";
}

// Asked at 10:00:30 about a custom date of 10:00: a start, a resume or an edit in that minute, after a
// dispatch in it or without one, shows the next occurrence, never "WILL NOT RUN" for an item that will run.
TEST_F(ScheduleListTest, CustomDatesInTheirOwnRunMinute) {
    struct Case {
        const char* name;
        TDateTime entry;
        const char* text;
    };
    // Each round deletes the previous round's item (record 0 on the first round), so only one
    // custom item exists at a time.
    std::int32_t recNo = 0;
    for (const Case& c : {Case{"every day of December", at(kWholeMonthYear, 12, 1, 10), "12/14/2026 10:00 am"},
                          Case{"every 13 December", at(kMonthDayYear, 12, 13, 10), "12/13/2027 10:00 am"},
                          Case{"13 December 2026 only", at(2026, 12, 13, 10), "WILL NOT RUN"}}) {
        SCOPED_TRACE(c.name);
        SchedItemDelete(recNo);
        TSchedRecord custom = makeItem(++recNo, "Custom");
        custom.TYP_SC = 66;
        custom.INCLDTLIST = true;
        insertItem(custom);
        appendRow(DatesToIncludeForRecNoPath(),
                  {{"REC_NO", std::to_string(recNo)}, {"INCLUDE_DT", std::to_string(c.entry)}});
        // Thirty seconds into the minute of the custom date, with today's 10:00 already under way.
        m_clock.set(at(2026, 12, 13, 10, 0, 30));
        ScheduleList list;
        list.RefreshScheduleList(102);
        auto shown = [&] { return list.entry(list.FindListEntry(recNo)).nextRunText; };
        EXPECT_EQ(shown(), c.text) << "loaded in the minute";
        SchedItemSetActive(recNo, false);
        list.RefreshScheduleList(106, {recNo});
        SchedItemSetActive(recNo, true);
        list.RefreshScheduleList(106, {recNo});
        EXPECT_EQ(shown(), c.text) << "resumed in the minute";
        // Dispatched and then edited at the very start of the minute: the run has happened all the same.
        m_clock.set(at(2026, 12, 13, 10));
        // The entry's last dispatch is set directly to the start of the minute before the refresh
        // with code 109.
        list.entry(list.FindListEntry(recNo)).lastDispatch = at(2026, 12, 13, 10);
        list.RefreshScheduleList(109, {recNo});
        EXPECT_EQ(shown(), c.text) << "edited in the minute it was dispatched in";
    }
}

// The expected dates lie quantity × 7 days after the begin for unit 4 and quantity × 28 days for
// unit 5: 365 × 7 = 2555 days gives 11 December 2033, 365 × 28 = 10220 days gives 6 December 2054,
// and 131 × 28 = 3668 days gives 28 December 2036.
TEST_F(ScheduleListTest, LongIntervalStepsShowTheirNextRun) {
    struct Case {
        int quantity, unit;
        const char* text;
    };
    std::int32_t recNo = 0;
    for (const Case& c : {Case{365, 4, "12/11/2033 10:00 am"}, Case{365, 5, "12/06/2054 10:00 am"},
                          Case{131, 5, "12/28/2036 10:00 am"}}) {
        SCOPED_TRACE(c.text);
        SchedItemDelete(recNo);
        TSchedRecord r = makeItem(++recNo, "Long steps");
        r.TYP_SC = 5;
        r.TI_QTY = c.quantity;
        r.TI_UNIT = c.unit;
        r.TI_TIME = EncodeTime(10, 0);
        r.SC_BG_DT = at(2026, 12, 13, 10); // ran a few seconds ago
        insertItem(r);
        ScheduleList list;
        list.RefreshScheduleList(102);
        EXPECT_EQ(list.entry(1).nextRunText, c.text);
    }
}

TEST_F(ScheduleListTest, AFullListSaysHowManyItemsItCannotShow) {
    // Stores two more items than kMaxItems; the two left over are reported rather than shown, and
    // the last slot holds the end marker.
    for (int n = 1; n <= ScheduleList::kMaxItems + 2; ++n)
        insertItem(daily(n, "Item", 9));
    ScheduleList list;
    EXPECT_EQ(list.RefreshScheduleList(102).itemsNotShown, 2);
    EXPECT_EQ(list.count(), ScheduleList::kMaxItems);
    EXPECT_EQ(list.entry(ScheduleList::kEntries - 1).recNo, -1);
}

TEST_F(ScheduleListTest, AMissingTableStopsTheList) {
    // With the table file gone, the refresh reports tableUnavailable.
    std::filesystem::remove(ScheduleTablePath());
    ScheduleList list;
    EXPECT_TRUE(list.RefreshScheduleList(102).tableUnavailable);
}

TEST_F(ScheduleListTest, AListTableHeldByAnotherWriterKeepsEveryNextRun) {
    insertItem(daily(1, "Daily", 9));
    ScheduleList list;
    ASSERT_FALSE(list.RefreshScheduleList(102).tableUnavailable);
    const TDateTime next = list.entry(1).nextRun;
    ASSERT_EQ(next, at(2026, 12, 14, 9));
    // Each date table in turn is held by another writer during the refreshes, and its lock is
    // released at the end of each round.
    for (const std::string& held : {DatesToExcludeForRecNoPath(), DatesToIncludeForRecNoPath()}) {
        SCOPED_TRACE(held);
        test::LockHolder table(held); // a writer saving an item's dates
        // A refresh with code 101 and one with code 109 for item 1 both report the table
        // unavailable, yet keep the next run from before.
        for (int code : {101, 109}) {
            EXPECT_TRUE(list.RefreshScheduleList(code, {1}).tableUnavailable) << "tried again at the next check";
            EXPECT_EQ(list.entry(1).nextRun, next) << "never a next run of 0 that does not come due";
        }
    }
    // With no lock left, the refresh succeeds and keeps the same next run.
    EXPECT_FALSE(list.RefreshScheduleList(101).tableUnavailable);
    EXPECT_EQ(list.entry(1).nextRun, next);
}

TEST_F(ScheduleListTest, SortOrdersAndPlacements) {
    // Each item runs once at `when` with type 0 unless another type is given, and begins on 1
    // January 2026.
    auto add = [&](std::int32_t n, const std::string& title, TDateTime when, bool active = true, int type = 0) {
        TSchedRecord r = makeItem(n, title);
        r.TYP_SC = type;
        r.O_DT_DT = when;
        r.SC_BG_DT = at(2026, 1, 1);
        r.ACTIVE = active;
        insertItem(r);
    };
    add(1, "beta", at(1999, 1, 2, 10), true); // past: WILL NOT RUN
    add(2, "Alpha", at(2026, 12, 14, 9));
    add(3, "alpha", at(2026, 12, 13, 23, 59));
    add(4, "gamma", at(2026, 12, 15, 8, 30), false); // SUSPENDED
    add(5, "delta", at(2026, 12, 20, 8, 0), true, 65);
    add(10, "epsilon", at(2026, 12, 16, 8, 15));
    ScheduleList list;
    struct Case {
        SortSettings s;
        std::vector<std::int32_t> expected;
    };
    for (const Case& c : {
             Case{{1, true, 3, 3, 3}, {1, 2, 3, 4, 5, 10}}, Case{{1, false, 3, 3, 3}, {10, 5, 4, 3, 2, 1}},
             Case{{2, true, 3, 3, 3}, {3, 2, 1, 5, 10, 4}},  // titles equal but for case: next run decides
             Case{{4, true, 3, 3, 3}, {3, 2, 10, 1, 4, 5}},  // a next run of 0 formats as year 99: last
             Case{{5, true, 3, 3, 3}, {1, 4, 5, 10, 2, 3}},  // by hour first: 0 is hour 00
             Case{{1, true, 2, 1, 3}, {4, 2, 3, 5, 10, 1}},  // suspended on top, will-not-run at the bottom
             Case{{1, true, 2, 3, 2}, {5, 4, 1, 2, 3, 10}},  // user-decides above suspended, both on top
             Case{{1, false, 2, 1, 3}, {4, 10, 5, 3, 2, 1}}, // descending keeps the top and the bottom
         }) {
        // Each case refreshes with code 102, so the list is rebuilt in the new order.
        list.sort = c.s;
        list.RefreshScheduleList(102);
        EXPECT_EQ(order(list), c.expected) << "order " << c.s.order << (c.s.ascending ? " up" : " down");
    }
}

TEST_F(ScheduleListTest, TitlesCompareFieldByFieldWithoutCase) {
    auto add = [&](std::int32_t n, const std::string& title, TDateTime when) {
        TSchedRecord r = makeItem(n, title);
        r.TYP_SC = 0;
        r.O_DT_DT = when;
        r.SC_BG_DT = at(2026, 1, 1);
        insertItem(r);
    };
    // A title that is a prefix of another comes first; equal titles (but for case, in any script) go by
    // their next run as a date-time, then by record number.
    add(1, "Job5", at(2026, 12, 14, 9));
    add(2, "Job1", at(2026, 12, 14, 9));
    add(3, "job", at(2027, 1, 2, 9));
    add(4, "JOB", at(2026, 12, 31, 9));
    add(5, "ÄPFEL", at(2026, 12, 20, 9));
    add(6, "äpfel", at(2026, 12, 19, 9));
    add(7, "Zeta", at(2026, 12, 14, 9));
    add(8, "job", at(2027, 1, 2, 9));
    ScheduleList list;
    list.sort = {2, true, 3, 3, 3};
    list.RefreshScheduleList(102);
    // JOB comes before job because of its earlier next run; items 3 and 8 tie on title and run, so
    // record number decides; Job1 comes before Job5, then Zeta, then the two ÄPFEL titles, with
    // äpfel's earlier run first.
    EXPECT_EQ(order(list), (std::vector<std::int32_t>{4, 3, 8, 2, 1, 7, 6, 5}));
    list.sort.ascending = false;
    // Descending reverses every tie-break as well, record numbers included, so item 8 comes before
    // item 3.
    list.SortScheduleList();
    EXPECT_EQ(order(list), (std::vector<std::int32_t>{5, 6, 7, 1, 2, 8, 3, 4}));
    // Case folding covers Greek as well as German letters.
    EXPECT_EQ(foldCase("ÄPFEL Σ"), foldCase("äpfel σ"));
}

TEST_F(ScheduleListTest, SortSettingsLiveInConfigIni) {
    // A config.ini without the section loads as the default settings.
    EXPECT_EQ(LoadSortSettings(ConfigIniPath()), SortSettings{});
    const std::string before = test::readText(ConfigIniPath());
    SaveSortSettings(ConfigIniPath(), SortSettings{});
    EXPECT_EQ(test::readText(ConfigIniPath()), before) << "applying without changes leaves config.ini as it was";
    SortSettings s{5, false, 2, 1, 2};
    SaveSortSettings(ConfigIniPath(), s);
    EXPECT_EQ(LoadSortSettings(ConfigIniPath()), s);
    // Only ASENDING is written, so the order, which is absent, loads as 1.
    test::writeText(ConfigIniPath(), "[MAIN SCREEN SORT]\r\nASENDING=7\r\n");
    EXPECT_TRUE(LoadSortSettings(ConfigIniPath()).ascending) << "any non-zero number is ascending";
    EXPECT_EQ(LoadSortSettings(ConfigIniPath()).order, 1);
}

TEST_F(ScheduleListTest, SpringForwardInBerlin) {
    // Needs TZ set to Europe/Berlin and skips otherwise.
    if (std::string(std::getenv("TZ") ? std::getenv("TZ") : "") != "Europe/Berlin")
        GTEST_SKIP() << "a time zone with daylight saving";
    insertItem(daily(1, "At half past two", 2));
    TSchedRecord r;
    SchedItemGet(1, r);
    r.O_DAY_TM = EncodeTime(2, 30);
    // 02:30 does not exist on 2026-03-29: the clock goes from 01:59:59 to 03:00:00.
    m_clock.set(FromUnixTime(1774745999)); // 2026-03-29 00:59:59 UTC
    // At UTC+1, 00:59:59 UTC reads 01:59:59; one second later the offset is UTC+2 and the wall
    // clock reads 03:00:00.
    EXPECT_EQ(IsoDateTime(m_clock.now()), "2026-03-29 01:59:59");
    m_clock.set(FromUnixTime(1774746000));
    EXPECT_EQ(IsoDateTime(m_clock.now()), "2026-03-29 03:00:00") << "the local clock jumps an hour";
}
