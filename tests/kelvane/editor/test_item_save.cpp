// Saving an item: the checks in their order with their texts, the removals, and the row written.
#include "AppFixture.h"
#include "AppPaths.h"
#include "Processes.h"
#include "dbf/DbfTable.h"
#include "editor/ItemSave.h"
#include "store/SchedItemInfo.h"
#include "users/UserRights.h"

#include <filesystem>
#include <functional>

using namespace kelvane;

namespace {
// Tests SaveScheduledItem, which checks an item's record and editor values in a fixed order, stops
// at the first refusal with a message and the control it concerns, and writes nothing until every
// check has passed. The tests cover how that save works with the tables around it: side lists are
// removed only after a successful write, revisions and the last-run date are kept, and stale or
// failed writes leave the table byte for byte as it was. The helpers CheckWeeklyIntervalExclusion,
// CheckTimeRanges, the excluded-day conversions and AbandonNewItem are tested on their own. at()
// builds a date-time with zero seconds, and kNow is a fixed clock passed to every save, so checks
// against the current time give the same result each run.
TDateTime at(int y, int mo, int d, int h = 0, int mi = 0) {
    return EncodeDateTime({y, mo, d, h, mi, 0, 0});
}
const TDateTime kNow = at(2026, 12, 13, 10, 0);
} // namespace

class ItemSaveTest : public test::AppFolderTest {
protected:
    // The save treats the kAdministrator name as the administrator; bob is a plain user who may
    // only change his own items.
    TCurrentUser admin{kAdministrator, "", {}};
    TCurrentUser bob{"bob", "", {}};

    // A new item that passes every check: daily at 09:00, /bin/true in /tmp.
    TSchedRecord fresh(std::int32_t recNo, EditorValues& v, const std::string& user = kAdministrator) {
        TSchedRecord r = NewItemRecord(recNo, user, kNow);
        // The editor values are derived from the new record in Add mode before the required boxes
        // are filled in. A test can then break either the record or the values.
        v = ValuesFromRecord(r, EditorMode::Add);
        v.title = "Item";
        v.command = "/bin/true";
        v.workingDirectory = "/tmp";
        v.periodTime = EncodeTime(9, 0);
        return r;
    }
    void sideRows(std::int32_t recNo) {
        // Adds one row to each of three side tables under the item's REC_NO, so removal tests can
        // count them afterwards.
        const std::string n = std::to_string(recNo);
        appendRow(FilesToMonitorPath(), {{"REC_NO", n}, {"FILE_PATH", "/m"}});
        appendRow(FilesToPrintPath(), {{"REC_NO", n}, {"FILE_PATH", "/p"}});
        appendRow(AppsToClosePath(), {{"REC_NO", n}, {"APP_NO", "1"}});
    }
};

TEST_F(ItemSaveTest, RefusalsInTheirOrderWithTheirTexts) {
    struct Case {
        const char* name;
        // A plain function pointer is enough here because no case lambda captures anything.
        void (*change)(TSchedRecord&, EditorValues&);
        std::string startOfMessage;
    };
    // The cases follow the order of the checks. Some cases break two checks at once: a missing
    // command together with a missing folder expects the folder message, and a once-item in the
    // past expects the begin-after-end refusal before the before-now one.
    const Case cases[] = {
        {"a line break in the title", [](TSchedRecord&, EditorValues& v) { v.title = "two\nlines"; },
         "The Title box holds a line break, a tab or another control character"},
        {"a tab in the parameters", [](TSchedRecord&, EditorValues& v) { v.parameters = "a\tb"; },
         "The Item Parameters box holds a line break"},
        {"a CR in the drive", [](TSchedRecord& r, EditorValues&) { r.DRIVE1 = "/mnt\rTITLE=x"; },
         "The Directory On Disk Drive To Perform Minimum Disk Space Check box holds a line break"},
        {"another user's item", [](TSchedRecord& r, EditorValues&) { r.AUTHOR = "alice"; },
         "Your user id, bob, does not have proper authority to modify this scheduled task.  Only the owner of user "
         "id alice may modify this scheduled task."},
        {"working folder missing", [](TSchedRecord&, EditorValues& v) { v.workingDirectory = "/no/such/folder"; },
         "The working directory you specified in the Working Directory box can not be found."},
        {"empty command", [](TSchedRecord&, EditorValues& v) { v.command.clear(); },
         "The file name you specified in the Run Command box can not be found."},
        {"command missing",
         [](TSchedRecord&, EditorValues& v) {
             // This program does not exist, but the folder message is expected instead, because
             // the folder check comes first.
             v.command = "/no/such/program";
             v.workingDirectory = "/also/missing"; // the folder is checked first
         },
         "The working directory you specified"},
        {"end before begin",
         [](TSchedRecord&, EditorValues& v) {
             v.neverEnds = false;
             v.beginDate = at(2027, 1, 10);
             v.endDate = at(2027, 1, 9);
         },
         "The end datetime you selected for when this schedule ends is before the scheduled begin date."},
        {"end before now",
         [](TSchedRecord&, EditorValues& v) {
             v.neverEnds = false;
             v.beginDate = at(2026, 1, 1);
             v.endDate = at(2026, 12, 1);
         },
         "The end datetime you selected for when this schedule ends is before the current datetime on your computer."},
        {"invalid utility", [](TSchedRecord&, EditorValues& v) { v.command = "MOR-PRECMD-FROBNICATE"; },
         "Invalid predefined command in the command box."},
        {"once two days in the past: begin after end first",
         [](TSchedRecord&, EditorValues& v) {
             // A once-item dated 2026-12-11, two days before kNow.
             v.typeIndex = 0;
             v.onceDate = at(2026, 12, 11, 9);
             v.onceTime = EncodeTime(9, 0);
         },
         "The begin datetime you selected for when this schedule begins is after the date you specified"},
        {"sound file missing", [](TSchedRecord&, EditorValues& v) { v.soundFile = "/no/chimes.wav"; },
         "The wav file you specified in the options panel can not be found."},
        {"once earlier today",
         [](TSchedRecord&, EditorValues& v) {
             // 09:30 on the day of kNow, which is 10:00, so this is only half an hour in the past.
             v.typeIndex = 0;
             v.onceDate = at(2026, 12, 13);
             v.onceTime = EncodeTime(9, 30);
         },
         "The date and time you selected to run your command is before the current date and time on your computer."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditorValues v;
        // Each case starts from a fresh item owned by bob and saved by bob, so the owner check
        // passes unless the case changes AUTHOR.
        TSchedRecord r = fresh(1, v, "bob");
        c.change(r, v);
        const SaveResult result = SaveScheduledItem(EditorMode::Add, 1, r, v, bob, kNow);
        EXPECT_FALSE(result.saved);
        // Only the start of the message is compared; the full texts go on with more detail.
        EXPECT_EQ(result.message.substr(0, c.startOfMessage.size()), c.startOfMessage);
        EXPECT_FALSE(SchedItemExists(1)) << "nothing written";
    }
    EditorValues v;
    TSchedRecord r = fresh(1, v);
    v.workingDirectory.clear();
    // An empty working folder is not checked for existence.
    EXPECT_TRUE(SaveScheduledItem(EditorMode::Add, 1, r, v, admin, kNow).saved) << "an empty working folder is fine";
}

TEST_F(ItemSaveTest, UtilityListsAreDroppedOnlyOnceTheItemIsSaved) {
    // These side rows exist for item 1 before any save, so their removal can be seen.
    sideRows(1);
    EditorValues v;
    TSchedRecord r = fresh(1, v);
    v.command = "MOR-PRECMD-PRINT-DOCUMENT";
    // The sound file fails a check after the command check, so this shows the removal waits for
    // the whole save to succeed.
    v.soundFile = "/no/chimes.wav"; // refused by a later step
    EXPECT_FALSE(SaveScheduledItem(EditorMode::Add, 1, r, v, admin, kNow).saved);
    EXPECT_EQ(countRows(FilesToMonitorPath(), 1), 1u) << "a refused save changes nothing";
    EXPECT_EQ(countRows(AppsToClosePath(), 1), 1u);
    v.soundFile.clear();
    EXPECT_TRUE(SaveScheduledItem(EditorMode::Add, 1, r, v, admin, kNow).saved);
    // The monitor and apps-to-close rows are dropped for this utility command, while its files to
    // print stay.
    EXPECT_EQ(countRows(FilesToMonitorPath(), 1), 0u);
    EXPECT_EQ(countRows(AppsToClosePath(), 1), 0u);
    EXPECT_EQ(countRows(FilesToPrintPath(), 1), 1u) << "a print item keeps its files to print";
}

TEST_F(ItemSaveTest, RevisionsLastRunAndAdministratorUpdates) {
    EditorValues v;
    // Item 4 is added by bob himself, so ADMIN_UPDT stays N on the first save.
    TSchedRecord r = fresh(4, v, "bob");
    ASSERT_TRUE(SaveScheduledItem(EditorMode::Add, 4, r, v, bob, kNow).saved);
    TSchedRecord saved;
    SchedItemGet(4, saved);
    EXPECT_EQ(saved.REV_NO, 1);
    // On a new item the last-run date is set to the begin date.
    EXPECT_EQ(saved.LST_RUN_DT, saved.SC_BG_DT);
    EXPECT_EQ(saved.ADMIN_UPDT, "N");
    EXPECT_EQ(saved.AUTHOR, "bob");
    EXPECT_EQ(dump(NextRecNumPath()), "REC_NO\n4\n") << "the number is taken for good";

    EditorValues again = ValuesFromRecord(saved, EditorMode::Edit);
    // One value fills both beginDate and beginTime; LST_RUN_DT below then follows the new begin,
    // 07:45 on 2026-12-20.
    again.beginDate = again.beginTime = at(2026, 12, 20, 7, 45);
    again.title = "Changed by the administrator";
    // The administrator editing bob's item raises REV_NO to 2 and sets ADMIN_UPDT to Y, while
    // AUTHOR stays bob.
    const SaveResult result = SaveScheduledItem(EditorMode::Edit, 4, saved, again, admin, kNow);
    ASSERT_TRUE(result.saved);
    EXPECT_EQ(result.refreshCode, 109);
    TSchedRecord second;
    SchedItemGet(4, second);
    EXPECT_EQ(second.REV_NO, 2);
    EXPECT_EQ(IsoDateTime(second.LST_RUN_DT), "2026-12-20 07:45:00");
    EXPECT_EQ(second.ADMIN_UPDT, "Y");
    EXPECT_EQ(second.AUTHOR, "bob") << "the creator stays";
}

TEST_F(ItemSaveTest, FixedDatesOfTheSpecialTypes) {
    // An exclude-date row for item 1 and EXCLDTLIST on the record are set so that their removal
    // can be seen for each special type.
    appendRow(DatesToExcludeForRecNoPath(), {{"REC_NO", "1"}, {"EXCLUDE_DT", "46000"}});
    // Types 0, 65 and 66 all drop the exclusion list. For 0 and 66 the given end date 2027-01-01
    // is replaced by 9999-12-01 and the begin date by kNow, while 65 keeps its own dates.
    for (int type : {0, 65, 66}) {
        SCOPED_TRACE(type);
        EditorValues v;
        TSchedRecord r = fresh(1, v);
        r.EXCLDTLIST = true;
        v.typeIndex = type;
        v.neverEnds = false;
        v.endDate = at(2027, 1, 1);
        v.onceDate = at(2026, 12, 20);
        v.onceTime = EncodeTime(12, 0);
        ASSERT_TRUE(SaveScheduledItem(EditorMode::Add, 1, r, v, admin, kNow).saved);
        TSchedRecord saved;
        SchedItemGet(1, saved);
        EXPECT_FALSE(saved.EXCLDTLIST);
        EXPECT_EQ(countRows(DatesToExcludeForRecNoPath(), 1), 0u);
        if (type != 65) {
            EXPECT_EQ(IsoDateTime(saved.SC_BG_DT), IsoDateTime(kNow));
            EXPECT_EQ(IsoDateTime(saved.SC_END_DT), "9999-12-01 00:00:00");
        }
        // The item is deleted so the next type can be added again as record 1.
        SchedItemDelete(1);
    }
}

TEST_F(ItemSaveTest, WeeklyIntervalRule) {
    const TDateTime monday = at(2026, 12, 14, 8);
    struct Case {
        IntervalUnitKind unit;
        int quantity;
        bool removed;
    };
    // Intervals of a whole number of weeks (14 days, 336 hours, 168 hours) remove the begin day's
    // exclusion. 10 days and 167 hours, one hour short of 7 days, keep it.
    for (const Case& c : {Case{IntervalUnitKind::Days, 14, true}, Case{IntervalUnitKind::Days, 10, false},
                          Case{IntervalUnitKind::Hours, 336, true}, Case{IntervalUnitKind::Hours, 167, false},
                          Case{IntervalUnitKind::Hours, 168, true}}) {
        std::array<bool, 7> days{};
        days[1] = true; // Monday
        days[6] = true; // Saturday
        // The check clears the begin weekday's box in the days array in place and returns
        // keep=false with a message when it does.
        const auto check = CheckWeeklyIntervalExclusion(c.unit, c.quantity, monday, days);
        EXPECT_EQ(!check.keep, c.removed) << c.quantity;
        EXPECT_EQ(!days[1], c.removed);
        // Saturday is not the begin day, so its exclusion is never touched.
        EXPECT_TRUE(days[6]);
        if (c.removed) {
            EXPECT_EQ(check.message, "Exclusion for Monday will be removed.\nThis is necessary because your interval\n"
                                     "is equal to 7 days and your Begin Schedule\nday of week is Monday.  This would "
                                     "result in\nyour schedule never running on Monday.");
        }
    }
}

TEST_F(ItemSaveTest, TimeRangesAndExcludedDays) {
    TSchedRecord r = NewItemRecord(1, kAdministrator, kNow);
    // The range enable flag is a "Y"/"N" string, and the rule below applies only while it is "Y".
    r.TR_EXCLUE2 = "Y";
    r.TR_EXCLU2F = EncodeTime(13, 0);
    r.TR_EXCLU2T = EncodeTime(13, 0);
    // CheckTimeRanges returns an empty optional when the ranges are fine, and otherwise the range
    // number with the message. From equal to To is allowed; only From later than To is refused.
    EXPECT_FALSE(CheckTimeRanges(r)) << "From 13:00 To 13:00 is accepted";
    r.TR_EXCLU2F = EncodeTime(14, 0);
    EXPECT_EQ(CheckTimeRanges(r)->first, 2);
    EXPECT_EQ(CheckTimeRanges(r)->second, "From time can not be later than To time.");
    r.TR_EXCLUE2 = "N";
    EXPECT_FALSE(CheckTimeRanges(r)) << "a disabled range keeps its times unchecked";
    // The text is one digit per excluded day and converts both ways, so "17" comes back unchanged.
    EXPECT_EQ(ExcludedDaysText(ExcludedDaysBoxes("17")), "17");
    // Boxes 0, 1 and 5 give "126", so each digit is the box index plus one.
    EXPECT_EQ(ExcludedDaysText({true, true, false, false, false, true, false}), "126");
    EXPECT_TRUE(AllDaysExcluded({true, true, true, true, true, true, true}));
    EXPECT_FALSE(AllDaysExcluded({true, true, true, true, true, true, false}));
}

TEST_F(ItemSaveTest, NewItemDefaultsAndAbandoning) {
    // 42 seconds are added so the next lines can show that the default run time is cut to the
    // minute.
    const TSchedRecord r = NewItemRecord(9, "bob", at(2026, 12, 13, 10, 17) + EncodeTime(0, 0, 42));
    EXPECT_EQ(r.TYP_SC, 1);
    EXPECT_EQ(r.MAX_LOG, 100);
    EXPECT_EQ(DecodeDateTime(r.SC_END_DT).year, 9999) << "Never Ends";
    EXPECT_EQ(IsoDateTime(r.O_DAY_TM).substr(11), "10:17:00") << "the time to the minute";
    EXPECT_EQ(r.AUTHOR, "bob");
    EXPECT_EQ(r.TST_RUN, "Y");
    EXPECT_TRUE(r.ACTIVE);

    sideRows(9);
    appendRow(ReqFilesExistAndPath(), {{"REC_NO", "9"}, {"FILE_PATH", "/x"}});
    test::writeText(MessageFilePath(9), "{\\rtf1 x}");
    // Only Add mode with the second argument false cleans up: the side rows, the required-files
    // rows and the message file of item 9.
    AbandonNewItem(EditorMode::Add, true, 9);
    EXPECT_EQ(countRows(ReqFilesExistAndPath(), 9), 1u) << "after a save attempt, nothing is cleaned";
    AbandonNewItem(EditorMode::Edit, false, 9);
    EXPECT_EQ(countRows(ReqFilesExistAndPath(), 9), 1u) << "an existing item is never cleaned";
    AbandonNewItem(EditorMode::Add, false, 9);
    EXPECT_EQ(countRows(ReqFilesExistAndPath(), 9), 0u);
    EXPECT_EQ(countRows(FilesToPrintPath(), 9), 0u);
    EXPECT_FALSE(std::filesystem::exists(MessageFilePath(9)));
}

TEST_F(ItemSaveTest, AStaleEditIsRefusedAndOtherWritersAreKept) {
    EditorValues v;
    TSchedRecord r = fresh(1, v);
    ASSERT_TRUE(SaveScheduledItem(EditorMode::Add, 1, r, v, admin, kNow).saved);
    TSchedRecord loaded;
    SchedItemGet(1, loaded);
    // Two editors read revision 1; the first saves, the second must not write back its stale columns.
    TSchedRecord first = loaded, second = loaded;
    EditorValues v1 = ValuesFromRecord(first, EditorMode::Edit), v2 = v1;
    v1.title = "First";
    // The save is given the record as it was read; it goes through because the stored row still
    // matches that record.
    ASSERT_TRUE(SaveScheduledItem(EditorMode::Edit, 1, first, v1, admin, kNow, &loaded).saved);
    v2.title = "Second";
    // The same record as read is passed again, but the stored row is now the first editor's save,
    // so this save is refused.
    const SaveResult stale = SaveScheduledItem(EditorMode::Edit, 1, second, v2, admin, kNow, &loaded);
    EXPECT_FALSE(stale.saved);
    EXPECT_NE(stale.message.find("changed by another user or program after you opened it"), std::string::npos);
    TSchedRecord stored;
    SchedItemGet(1, stored);
    EXPECT_EQ(stored.TITLE, "First");

    // Suspending and the launch's run count are not saves: an open editor keeps them.
    SchedItemSetActive(1, false);
    stored.TTLPRERUN = 4;
    SchedItemUpdateForLaunch(stored);
    TSchedRecord third = stored;
    third.ACTIVE = true; // as the editor read it before the suspend
    third.TTLPRERUN = 0;
    const TSchedRecord readBefore = third;
    EditorValues v3 = ValuesFromRecord(third, EditorMode::Edit);
    v3.title = "Third";
    // The save succeeds because ACTIVE and TTLPRERUN differing from the record as read do not
    // count as a change by another writer, and these columns are not written back.
    ASSERT_TRUE(SaveScheduledItem(EditorMode::Edit, 1, third, v3, admin, kNow, &readBefore).saved);
    SchedItemGet(1, stored);
    EXPECT_EQ(stored.TITLE, "Third");
    EXPECT_FALSE(stored.ACTIVE) << "the suspend made meanwhile stays";
    EXPECT_EQ(stored.TTLPRERUN, 4) << "the count made meanwhile stays";
}

TEST_F(ItemSaveTest, AFailedWriteChangesNothingAndSaysWhy) {
    EditorValues v;
    TSchedRecord r = fresh(1, v);
    ASSERT_TRUE(SaveScheduledItem(EditorMode::Add, 1, r, v, admin, kNow).saved);
    const std::string before = test::readText(ScheduleTablePath());
    TSchedRecord loaded;
    SchedItemGet(1, loaded);
    EditorValues edit = ValuesFromRecord(loaded, EditorMode::Edit);
    edit.title = "Changed";
    {
        // While the lock on the schedule table is held, the save fails with the in-use message
        // instead of waiting.
        test::LockHolder held(ScheduleTablePath());
        TSchedRecord w = loaded;
        const SaveResult locked = SaveScheduledItem(EditorMode::Edit, 1, w, edit, admin, kNow, &loaded);
        EXPECT_FALSE(locked.saved);
        EXPECT_EQ(locked.message, "Record already in use!");
    }
    // The whole table file is compared, so a partial write or a rewritten header would also show.
    EXPECT_EQ(test::readText(ScheduleTablePath()), before) << "byte for byte as it was";
    TSchedRecord w = loaded;
    w.FILE_SIZE = 1e30; // does not fit its column: the row fails half-way through its columns
    const SaveResult failed = SaveScheduledItem(EditorMode::Edit, 1, w, edit, admin, kNow, &loaded);
    EXPECT_FALSE(failed.saved);
    // The message names the column that failed.
    EXPECT_NE(failed.message.find("FILE_SIZE"), std::string::npos) << failed.message;
    EXPECT_EQ(test::readText(ScheduleTablePath()), before) << "no half-written row";
}

TEST_F(ItemSaveTest, TextLongerThanItsColumnAndTimeLimitsBeyondItAreRefused) {
    struct Case {
        std::function<void(EditorValues&)> change;
        const char* control;
        const char* start;
    };
    // 100 characters but 200 bytes, so the limit is counted in bytes and this title goes over its
    // 128.
    std::string accents;
    for (int i = 0; i < 100; ++i)
        accents += "\xC3\xA9"; // é: 100 characters, 200 bytes
    // Each case also names the editor control that the result must point to.
    for (const Case& c : {
             Case{[&](EditorValues& v) { v.title = accents; }, "EditTaskName",
                  "The text of the Title box takes more than the 128 bytes"},
             Case{[](EditorValues& v) { v.parameters = std::string(300, 'p'); }, "EditRunCommandParms",
                  "The text of the Item Parameters box takes more than the"},
             Case{[](EditorValues& v) { v.maxSecondsText = "99999999999"; }, "EditMaxSecondsAllowedToRun",
                  "The maximum seconds allowed for the item to run can be at most 2147483647."},
         }) {
        EditorValues v;
        TSchedRecord r = fresh(1, v);
        c.change(v);
        const SaveResult result = SaveScheduledItem(EditorMode::Add, 1, r, v, admin, kNow);
        EXPECT_FALSE(result.saved);
        EXPECT_EQ(result.message.rfind(c.start, 0), 0u) << result.message;
        EXPECT_EQ(result.control, c.control);
        // Like the other refusals, an over-long value writes no row.
        EXPECT_FALSE(SchedItemExists(1));
    }
}
