// Reading, changing and deleting scheduled items.
#include "AppFixture.h"
#include "AppPaths.h"
#include "MORApolloHelpers.h"
#include "logs/RunLogReport1.h"
#include "store/RestartMarker.h"
#include "store/SchedItemInfo.h"

#include <filesystem>

using namespace kelvane;
namespace fs = std::filesystem;

class SchedItemInfoTest : public test::AppFolderTest {};

// Item 3 is inserted first, so the read must select by number rather than take the first row. The
// multi-line description and the time column must also survive the round trip.
TEST_F(SchedItemInfoTest, ReadsAnItemWhole) {
    TSchedRecord item = makeItem(4, "Backup");
    item.DESC = "Line one\nline two";
    item.O_DAY_EXCL = "17";
    item.TR_EXCLUE2 = "Y";
    item.TR_EXCLU2F = EncodeTime(12, 0);
    item.GDSMINUTES = 7;
    insertItem(makeItem(3, "Other"));
    insertItem(item);
    TSchedRecord read;
    SchedItemGet(4, read);
    EXPECT_EQ(read, item);
}

// For a number with no row, SchedItemGet leaves every field alone except REC_NO, which ends at the
// last number its scan read (2 here). SchedItemGetDocument leaves its out-parameter unchanged.
TEST_F(SchedItemInfoTest, AMissingNumberLeavesTheRecordExceptItsNumber) {
    insertItem(makeItem(1, "One"));
    insertItem(makeItem(2, "Two"));
    TSchedRecord record = makeItem(50, "Kept");
    const TSchedRecord before = record;
    SchedItemGet(9, record);
    EXPECT_EQ(record.REC_NO, 2) << "the last number read";
    record.REC_NO = before.REC_NO;
    EXPECT_EQ(record, before);

    std::string document = "unchanged";
    SchedItemGetDocument(9, document);
    EXPECT_EQ(document, "unchanged");
}

// Rows numbered zero or below are left out of SchedItemNumbers, SchedItemExists and SchedItemGet.
TEST_F(SchedItemInfoTest, RowsWithoutAPositiveNumberAreNeverItems) {
    insertItem(makeItem(0, "Zero"));
    insertItem(makeItem(-3, "Negative"));
    insertItem(makeItem(5, "Five"));
    EXPECT_EQ(SchedItemNumbers(), (std::vector<std::int32_t>{5}));
    EXPECT_FALSE(SchedItemExists(0));
    EXPECT_FALSE(SchedItemExists(-3));
    TSchedRecord record;
    SchedItemGet(0, record);
    // SchedItemGet(0) must not load the row stored under 0.
    EXPECT_NE(record.TITLE, "Zero");
}

// Writing every column in scheduleColumns() back from a loaded record must reproduce the inserted
// item. This shows that the load fills each column the save writes, including the counters and
// flags set here.
TEST_F(SchedItemInfoTest, SavingALoadedRecordBackKeepsTheCarriedColumns) {
    TSchedRecord item = makeItem(8, "Carried");
    item.WINEXIST = item.FEXISTNAND = item.FEXISTNOR = true;
    item.TTL_EXECS = 11;
    item.TTL_MISSED = 12;
    item.TTL_GOOD = 13;
    item.TTL_ERRS = 14;
    item.REC_STAT = 3;
    item.TYP_JOB = 2;
    insertItem(item);
    TSchedRecord loaded;
    SchedItemGet(8, loaded);
    {
        // The row written back column by column, as the item's save does.
        TMOR_Apollo handle(ScheduleTablePath());
        TableOpen(handle);
        for (const auto& column : scheduleColumns())
            writeScheduleColumn(handle.table(), column, loaded);
        TableClose(handle);
    }
    TSchedRecord again;
    SchedItemGet(8, again);
    EXPECT_EQ(again, item);
}

// SchedItemSetActive writes only ACTIVE. SchedItemUpdateForLaunch writes the run counter but not
// the changed TITLE.
TEST_F(SchedItemInfoTest, SetActiveAndUpdateForLaunchChangeOneColumn) {
    insertItem(makeItem(2, "Two"));
    SchedItemSetActive(2, false);
    TSchedRecord r;
    SchedItemGet(2, r);
    EXPECT_FALSE(r.ACTIVE);
    r.TTLPRERUN = 3;
    r.TITLE = "not written";
    SchedItemUpdateForLaunch(r);
    TSchedRecord again;
    SchedItemGet(2, again);
    EXPECT_EQ(again.TTLPRERUN, 3);
    EXPECT_EQ(again.TITLE, "Two");
}

// Deleting item 6 removes its rows from nine related tables, along with its restart marker,
// message file, run log file and the four email files named by its number. The schedule table is
// packed, while the files-to-monitor rows stay and item 7 keeps everything.
TEST_F(SchedItemInfoTest, DeletingAnItemRemovesEverythingThatBelongsToItButItsMonitoredFiles) {
    for (std::int32_t n : {6, 7}) {
        insertItem(makeItem(n, "Item " + std::to_string(n)));
        const std::string rec = std::to_string(n);
        appendRow(RunLogs1Path(), {{"REC_NO", rec}, {"TITLE", "avoided"}});
        appendRow(ReqFilesExistAndPath(), {{"REC_NO", rec}, {"FILE_PATH", "/a"}});
        appendRow(ReqFilesExistORPath(), {{"REC_NO", rec}, {"FILE_PATH", "/b"}});
        appendRow(FilesToPrintPath(), {{"REC_NO", rec}, {"FILE_PATH", "/c"}, {"FILE_TYPE", "F"}, {"COPIES", "1"}});
        appendRow(MORParmDTPath(), {{"REC_NO", rec}, {"DT_FORMAT", "yyyy"}});
        appendRow(AppsToClosePath(), {{"REC_NO", rec}, {"APP_NO", "1"}});
        appendRow(DatesToExcludeForRecNoPath(), {{"REC_NO", rec}, {"EXCLUDE_DT", "40000"}});
        appendRow(DatesToIncludeForRecNoPath(), {{"REC_NO", rec}, {"INCLUDE_DT", "40000"}});
        appendRow(SimplePrgmRunListPath(), {{"REC_NO", rec}, {"FILE_PATH", "/bin/true"}});
        appendRow(FilesToMonitorPath(), {{"REC_NO", rec}, {"FILE_PATH", "/d"}, {"FILE_TYPE", "F"}});
        CreateRestartMarker(n);
        test::writeText(MessageFilePath(n), "{\\rtf1 hello}");
        test::writeText(RunLogFilePath(n), "a log line\r\n");
        for (const char* suffix : {"_PRecep.DBF", "_CC.DBF", "_BCC.DBF", "_ATT.DBF"})
            test::writeText(EmailDir() + "/" + rec + suffix, "x");
    }
    // The file size before deletion shows the schedule table was packed, not just marked.
    const auto sizeBefore = fs::file_size(ScheduleTablePath());

    SchedItemDelete(6);

    EXPECT_EQ(SchedItemNumbers(), (std::vector<std::int32_t>{7}));
    EXPECT_LT(fs::file_size(ScheduleTablePath()), sizeBefore) << "packed at once";
    for (const auto& table : {RunLogs1Path(), ReqFilesExistAndPath(), ReqFilesExistORPath(), FilesToPrintPath(),
                              MORParmDTPath(), AppsToClosePath(), DatesToExcludeForRecNoPath(),
                              DatesToIncludeForRecNoPath(), SimplePrgmRunListPath()}) {
        EXPECT_EQ(countRows(table, 6), 0u) << table;
        EXPECT_EQ(countRows(table, 7), 1u) << table << ": other items keep theirs";
    }
    EXPECT_EQ(countRows(FilesToMonitorPath(), 6), 1u) << "the files-to-monitor rows stay";
    EXPECT_FALSE(RestartMarkerExists(6));
    EXPECT_FALSE(fs::exists(MessageFilePath(6)));
    EXPECT_FALSE(fs::exists(RunLogFilePath(6)));
    EXPECT_FALSE(fs::exists(EmailDir() + "/6_CC.DBF"));
    EXPECT_TRUE(RestartMarkerExists(7));
    EXPECT_TRUE(fs::exists(MessageFilePath(7)));
    EXPECT_TRUE(fs::exists(EmailDir() + "/7_ATT.DBF"));
}

// EndRestarts returns false when there is no marker. With a marker it removes it and clears the
// four restart columns, leaving the other columns, such as TITLE, as they were.
TEST_F(SchedItemInfoTest, EndRestartsClearsTheRowOnceTheMarkerIsGone) {
    TSchedRecord item = makeItem(3, "Restarting");
    item.RSTART_EX = item.INFINSTART = true;
    item.RESTARTS = 4;
    item.DELAYSECS = 30;
    insertItem(item);
    EXPECT_FALSE(EndRestarts(3)) << "no marker, nothing to end";
    CreateRestartMarker(3);
    CreateRestartMarker(3); // creating it twice is harmless
    ASSERT_TRUE(RestartMarkerExists(3));
    EXPECT_TRUE(EndRestarts(3));
    EXPECT_FALSE(RestartMarkerExists(3));
    TSchedRecord r;
    SchedItemGet(3, r);
    EXPECT_FALSE(r.RSTART_EX);
    EXPECT_FALSE(r.INFINSTART);
    EXPECT_EQ(r.RESTARTS, 0);
    EXPECT_EQ(r.DELAYSECS, 0);
    EXPECT_EQ(r.TITLE, "Restarting");
}
