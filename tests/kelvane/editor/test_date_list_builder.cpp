// The date-list builders without their windows: capacity, the one-year check, the per-item save and the
// libraries of named lists.
#include "AppFixture.h"
#include "AppPaths.h"
#include "Processes.h"
#include "dbf/DbfTable.h"
#include "editor/DateListBuilder.h"
#include "store/SchedItemInfo.h"

#include <cstdlib>

using namespace kelvane;
using Entries = std::vector<DatesListRec>;

namespace {

// Builds a specific-date entry with no time part, so it matches what an Exclude list stores for a
// plain day, for example in the round trip that SavingAnItemsListReplacesItsRowsOnly checks.
DatesListRec day(int y, int m, int d, const std::string& description = {}) {
    return {EncodeDate(y, m, d), description};
}
// Dereferences the optional without checking it, so it is only called with days that exist in
// every year; February 29 yields an empty optional, as EntriesAndTheirTexts shows.
DatesListRec monthDay(int m, int d) {
    return {*MonthDayEntry(m, d, 0), {}};
}
// A whole-month entry with no time, the form an Exclude list uses.
DatesListRec month(int m) {
    return {WholeMonthEntry(m, 0), {}};
}
// Returns every month except `left`; passing 0 removes none, since months run 1 to 12, and so
// gives all twelve.
Entries monthsExcept(int left) {
    Entries e;
    for (int m = 1; m <= 12; ++m)
        if (m != left)
            e.push_back(month(m));
    return e;
}
// Appends b after a, keeping order: monthsExcept(12) + monthDays(12, 1, 30) gives 11 whole months,
// then December 1 to 30, which is 41 entries.
Entries operator+(Entries a, const Entries& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
// Both ends are included: monthDays(12, 1, 30) gives 30 entries.
Entries monthDays(int m, int from, int to) {
    Entries e;
    for (int d = from; d <= to; ++d)
        e.push_back(monthDay(m, d));
    return e;
}

} // namespace

class DateListBuilderTest : public test::AppFolderTest {
protected:
    // The lock tests below expect a save to fail, not to wait, while a LockHolder holds one of its
    // tables, and this keeps that wait short.
    test::ScopedVariable m_lockTimeout{"KELVANE_LOCK_TIMEOUT_MS", "200"};

    // Joins the raw text of the library's three tables for one kind, so a single string comparison
    // can show that a failed save wrote to none of them.
    std::string libraryTables(DateListKind kind) {
        return kind == DateListKind::Exclude
                   ? test::readText(DatesToExcludeLibPath()) + test::readText(DatesToExcludeLibInfoPath()) +
                         test::readText(DatesToExcludeNextIDPath())
                   : test::readText(DatesToIncludeLibPath()) + test::readText(DatesToIncludeLibInfoPath()) +
                         test::readText(DatesToIncludeNextIDPath());
    }
};

// Exclude entries show no time. Include entries add a 12-hour time without seconds, so 14:05:33
// reads "02:05 pm".
TEST(DateListBuilder, EntriesAndTheirTexts) {
    const TDateTime time = EncodeTime(14, 5, 33);
    struct Case {
        const char* name;
        DateListKind kind;
        TDateTime value;
        std::string text;
    } cases[] = {
        {"specific exclude", DateListKind::Exclude, SpecificDateEntry(EncodeDate(2005, 12, 25), 0),
         "Dec 25, 2005, Sun"},
        {"month and day", DateListKind::Exclude, *MonthDayEntry(12, 25, 0), "Dec 25"},
        {"whole month", DateListKind::Exclude, WholeMonthEntry(3, 0), "Mar"},
        {"specific include, seconds dropped", DateListKind::Include, SpecificDateEntry(EncodeDate(2005, 12, 25), time),
         "Dec 25, 2005, Sun 02:05 pm"},
        {"month and day include", DateListKind::Include, *MonthDayEntry(1, 2, time), "Jan 02 02:05 pm"},
        {"whole month include", DateListKind::Include, WholeMonthEntry(7, time), "Jul 02:05 pm"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DateEntryText(c.kind, c.value), c.text) << c.name;
    EXPECT_EQ(ExcludeListLine({*MonthDayEntry(12, 25, 0), "Christmas"}), "Dec 25 > Christmas");
    // The seconds are dropped when the entry is built, not only when it is shown: 33 seconds
    // decode as 0.
    EXPECT_EQ(DecodeDateTime(SpecificDateEntry(EncodeDate(2005, 1, 1), time)).second, 0);
    EXPECT_FALSE(MonthDayEntry(2, 29, 0)) << "year 9999 has no February 29";
    EXPECT_TRUE(MonthDayEntry(2, 28, 0));
}

// The limit is 730 entries. 800 days from empty adds 730 and reports it once, 700 + 30 reaches 730
// exactly with no message, and a full list refuses even its first new day.
TEST(DateListBuilder, ARangeStopsAtTheLimitWithOneMessage) {
    struct Case {
        const char* name;
        std::size_t already;
        int days;
        std::optional<std::string> message;
        std::size_t count;
    } cases[] = {
        {"800 days into an empty list", 0, 800, kDateListFullMessage, 730},
        {"exactly fills", 700, 30, std::nullopt, 730},
        {"full before the first day", 730, 1, kDateListFullMessage, 730},
    };
    for (const auto& c : cases) {
        DatesList list;
        // add accepts the same date again and again, so duplicates count toward the limit.
        for (std::size_t i = 0; i < c.already; ++i)
            ASSERT_TRUE(list.add(EncodeDate(1990, 1, 1)));
        const TDateTime from = EncodeDate(2026, 1, 1);
        // The range is inclusive, so the last day is from + days - 1. For 30 days from January 1
        // that is January 30.
        EXPECT_EQ(list.addRange(DateListKind::Exclude, from, from + c.days - 1, 0), c.message) << c.name;
        EXPECT_EQ(list.count(), c.count) << c.name;
    }
    // A reversed range returns kRangeOrderMessage, adds nothing and leaves changed() false.
    DatesList list;
    EXPECT_EQ(list.addRange(DateListKind::Exclude, EncodeDate(2026, 1, 2), EncodeDate(2026, 1, 1), 0),
              std::optional<std::string>(kRangeOrderMessage));
    EXPECT_EQ(list.count(), 0u);
    EXPECT_FALSE(list.changed());
    // January 30 to February 1 gives 3 entries, each stamped with 9:15; the 20 seconds are
    // dropped.
    ASSERT_FALSE(
        list.addRange(DateListKind::Include, EncodeDate(2026, 1, 30), EncodeDate(2026, 2, 1), EncodeTime(9, 15, 20)));
    EXPECT_EQ(list.entries().back().date, EncodeDate(2026, 2, 1) + EncodeTime(9, 15));
    // Indexes follow the order of adding, so removing 0 and 2 drops January 30 and February 1 and
    // leaves January 31.
    list.remove({0, 2});
    EXPECT_EQ(list.entries(), (Entries{{EncodeDate(2026, 1, 31) + EncodeTime(9, 15), {}}}));
}

// The check fails once the entries cover every month and day of a year. 11 months plus December 1
// to 30 leaves December 31 free, so it passes. A dated December 31 covers that day and fails. A
// February 29 covers nothing, so February 28 stays free.
TEST(DateListBuilder, OneYearCheck) {
    struct Case {
        const char* name;
        Entries entries;
        bool passes;
    } cases[] = {
        {"twelve whole months", monthsExcept(0), false},
        {"one December day left", monthsExcept(12) + monthDays(12, 1, 30), true},
        {"every December day", monthsExcept(12) + monthDays(12, 1, 31), false},
        {"a specific date marks its month and day",
         monthsExcept(12) + monthDays(12, 1, 30) + Entries{day(2004, 12, 31)}, false},
        {"a month-and-day entry and a specific date of the same day count once",
         monthsExcept(12) + monthDays(12, 1, 30) + Entries{day(2005, 12, 30)}, true},
        {"February 29 marks no day", monthsExcept(2) + monthDays(2, 1, 27) + Entries{day(2004, 2, 29)}, true},
        {"empty", {}, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PassesOneYearCheck(c.entries), c.passes) << c.name;
}

// Item 9 has no schedule row, yet its save succeeds when the last argument is false. Its rows must
// then survive item 4's save.
TEST_F(DateListBuilderTest, SavingAnItemsListReplacesItsRowsOnly) {
    insertItem(makeItem(4, "Backup"));
    ASSERT_FALSE(SaveItemDates(DateListKind::Exclude, 9, {day(2030, 1, 1)}, false));
    const Entries dates = {day(2004, 2, 29, "leap day"), monthDay(12, 25), month(8)};
    EXPECT_EQ(SaveItemDates(DateListKind::Exclude, 4, dates, false), std::nullopt);
    EXPECT_EQ(LoadItemDates(DateListKind::Exclude, 4), dates);
    EXPECT_EQ(LoadItemDates(DateListKind::Exclude, 9), (Entries{day(2030, 1, 1)}));

    // Twelve whole months fail the one-year check, and the stored list stays as it was.
    EXPECT_EQ(SaveItemDates(DateListKind::Exclude, 4, monthsExcept(0), false),
              std::optional<std::string>(kOneYearMessage));
    EXPECT_EQ(LoadItemDates(DateListKind::Exclude, 4), dates) << "a refused list changes nothing";

    const Entries custom = {{SpecificDateEntry(EncodeDate(2030, 5, 1), EncodeTime(8, 0)), "first"}};
    // With true, the save also sets INCLDTLIST on the item's row. Saving an empty list the same
    // way clears it again.
    EXPECT_EQ(SaveItemDates(DateListKind::Include, 4, custom, true), std::nullopt);
    TSchedRecord r;
    SchedItemGet(4, r);
    EXPECT_TRUE(r.INCLDTLIST);
    EXPECT_FALSE(r.EXCLDTLIST) << "the exclude flag belongs to the editor's record";
    EXPECT_EQ(SaveItemDates(DateListKind::Include, 4, {}, true), std::nullopt);
    SchedItemGet(4, r);
    EXPECT_FALSE(r.INCLDTLIST);

    // Appends after the rows already saved and sets EXCLDTLIST.
    EXPECT_EQ(AppendItemDatesAndFlag(DateListKind::Exclude, 4, {day(2031, 3, 3)}), std::nullopt);
    EXPECT_EQ(LoadItemDates(DateListKind::Exclude, 4), dates + Entries{day(2031, 3, 3)});
    SchedItemGet(4, r);
    EXPECT_TRUE(r.EXCLDTLIST);
    // A description with a line break is refused.
    EXPECT_TRUE(SaveItemDates(DateListKind::Exclude, 4, {day(2031, 3, 3, "two\nlines")}, false));
}

TEST_F(DateListBuilderTest, ASaveIsAllOrNothing) {
    insertItem(makeItem(4, "Backup"));
    ASSERT_FALSE(SaveItemDates(DateListKind::Include, 4, {{EncodeDate(2030, 1, 1), "old"}}, true));
    const std::string datesBefore = test::readText(DatesToIncludeForRecNoPath());
    const std::string rowBefore = test::readText(ScheduleTablePath());
    {
        // With the schedule table held, the save must fail on that table first. Both files are
        // then compared byte for byte with their copies taken before.
        test::LockHolder held(ScheduleTablePath());
        const auto failed = SaveItemDates(DateListKind::Include, 4, {{EncodeDate(2031, 1, 1), "new"}}, true);
        ASSERT_TRUE(failed);
        EXPECT_NE(failed->find("ScheduleTable"), std::string::npos)
            << "the row is locked before the dates: " << *failed;
    }
    EXPECT_EQ(test::readText(DatesToIncludeForRecNoPath()), datesBefore);
    EXPECT_EQ(test::readText(ScheduleTablePath()), rowBefore);
    // The flag-setting save needs an existing item. For item 77 it fails and writes no date rows.
    EXPECT_TRUE(SaveItemDatesAndFlag(DateListKind::Exclude, 77, {day(2030, 1, 1)})) << "no such item";
    EXPECT_TRUE(LoadItemDates(DateListKind::Exclude, 77).empty());
}

// Both kinds start from the fixture's fresh folder, so each kind gives out its first ids as 1 and
// 2.
TEST_F(DateListBuilderTest, LibraryIdsAreNeverGivenOutTwice) {
    for (DateListKind kind : {DateListKind::Exclude, DateListKind::Include}) {
        RecTitleInfo holidays{"Holidays", "public", 0}, audits{"Audits", "", 0};
        ASSERT_EQ(SaveLibraryList(kind, holidays, {monthDay(12, 25), monthDay(1, 1)}), std::nullopt);
        ASSERT_EQ(SaveLibraryList(kind, audits, {day(2030, 6, 30)}), std::nullopt);
        EXPECT_EQ(holidays.listId, 1);
        EXPECT_EQ(audits.listId, 2);

        // Replacing by name keeps the id and replaces the entries; the next new list still gets a fresh id.
        RecTitleInfo again{"Holidays", "changed", 0};
        ASSERT_EQ(SaveLibraryListReplacingName(kind, again, {monthDay(7, 4)}), std::nullopt);
        EXPECT_EQ(again.listId, 1);
        EXPECT_EQ(LibraryEntries(kind, 1), (Entries{monthDay(7, 4)}));
        EXPECT_EQ(FindLibraryList(kind, "Holidays")->description, "changed");
        EXPECT_EQ(LibraryLists(kind).size(), 2u);

        // The highest id is deleted: it stays given out.
        ASSERT_EQ(DeleteLibraryList(kind, 2), std::nullopt);
        EXPECT_TRUE(LibraryEntries(kind, 2).empty());
        RecTitleInfo fresh{"Closures", "", 0};
        ASSERT_EQ(SaveLibraryList(kind, fresh, {month(8)}), std::nullopt);
        EXPECT_EQ(fresh.listId, 3);

        // A name of only spaces counts as missing.
        RecTitleInfo blank{"  ", "", 0};
        const std::string before = libraryTables(kind);
        EXPECT_EQ(SaveLibraryList(kind, blank, {}), std::optional<std::string>(kLibraryNameMissingMessage));
        {
            // Holding the list table makes the save fail. The snapshot taken before the blank-name
            // attempt must still match afterwards.
            test::LockHolder held(kind == DateListKind::Exclude ? DatesToExcludeLibPath() : DatesToIncludeLibPath());
            RecTitleInfo locked{"Locked", "", 0};
            EXPECT_TRUE(SaveLibraryList(kind, locked, {month(1)}));
        }
        EXPECT_EQ(libraryTables(kind), before) << "a failed save changes none of the three tables";
    }
}
