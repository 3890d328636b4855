// Record numbers of new items, and duplication of an item.
#include "AppFixture.h"
#include "AppPaths.h"
#include "MORApolloHelpers.h"
#include "Processes.h"
#include "dbf/TableCipher.h"
#include "store/MORKelvaneDBTools.h"
#include "store/RecordNumbering.h"
#include "store/SchedItemInfo.h"

#include <filesystem>

using namespace kelvane;
namespace fs = std::filesystem;

class RecordNumberingTest : public test::AppFolderTest {};

// IssueRecordNumber returns one above both the highest item and the stored number, and reserves
// it. ReleaseRecordNumber gives back only the most recently issued number. Trace: empty table
// gives 1, released and issued again gives 1; items 1, 2 and 7 give 8, then 9; releasing 8, which
// is not the last issued, lets 10 follow.
TEST_F(RecordNumberingTest, NewNumbersFollowTheHighestItemAndAreIssuedOnce) {
    EXPECT_EQ(IssueRecordNumber(), 1) << "an empty table";
    ReleaseRecordNumber(1);
    EXPECT_EQ(IssueRecordNumber(), 1) << "a cancelled new item gives its number back";
    for (int n : {1, 2, 7})
        insertItem(makeItem(n, "Item"));
    EXPECT_EQ(IssueRecordNumber(), 8) << "above the highest item, also when NextRecNum held less";
    EXPECT_EQ(IssueRecordNumber(), 9) << "a promised number is reserved";
    ReleaseRecordNumber(8);
    EXPECT_EQ(IssueRecordNumber(), 10) << "only the last number issued can go back";
    // Storing 4 below the stored 10 is ignored.
    StoreNextRecNum(4);
    EXPECT_EQ(dump(NextRecNumPath()), "REC_NO\n10\n") << "the stored number never goes down";
    CalibrateNextRecNo();
    EXPECT_EQ(dump(NextRecNumPath()), "REC_NO\n10\n") << "reserved numbers survive a calibration";
}

// A missing schedule table does not make CalibrateNextRecNo throw; it writes a '^'-separated line
// to the operation log. rfind with position 0 checks that the log starts with that line.
TEST_F(RecordNumberingTest, CalibrationFailuresGoToTheOperationLog) {
    fs::remove(ScheduleTablePath());
    CalibrateNextRecNo();
    const std::string log = test::readText(OpLogPath());
    EXPECT_EQ(log.rfind("MORApolloHelpers^CalibrateNextRecNo^DB Setup^", 0), 0u) << log;
}

// DuplicateItem issues the next number, 7 here because item 6 is the highest. It copies the
// schedule row under that number with the given description, along with the item's rows in the
// related tables and its message file, and the source keeps everything it had.
TEST_F(RecordNumberingTest, DuplicatingCopiesTheItemsRowsUnderTheNewNumber) {
    TSchedRecord item = makeItem(5, "Source");
    item.DESC = "old description";
    item.EXCLDTLIST = true;
    insertItem(item);
    insertItem(makeItem(6, "Other"));
    for (int i = 0; i < 12; ++i)
        appendRow(
            DatesToExcludeForRecNoPath(),
            {{"REC_NO", "5"}, {"EXCLUDE_DT", std::to_string(46000 + i)}, {"DT_DESC", "day " + std::to_string(i)}});
    appendRow(DatesToExcludeForRecNoPath(), {{"REC_NO", "6"}, {"EXCLUDE_DT", "1"}});
    appendRow(SimplePrgmRunListPath(), {{"REC_NO", "5"}, {"FILE_PATH", "/bin/echo"}, {"TITLE", "after"}});
    appendRow(MORParmDTPath(), {{"REC_NO", "5"}, {"DTFMT_VAL", "3"}, {"MOR_PARM", "MORDT=2026-12-14"}});
    test::writeText(MessageFilePath(5), "{\\rtf1 Hello}");

    const std::int32_t copy = DuplicateItem(5, "the panel's text");
    EXPECT_EQ(copy, 7);
    TSchedRecord read;
    SchedItemGet(7, read);
    TSchedRecord expected = item;
    expected.REC_NO = 7;
    expected.DESC = "the panel's text";
    EXPECT_EQ(read, expected);
    EXPECT_EQ(countRows(DatesToExcludeForRecNoPath(), 7), 12u);
    EXPECT_EQ(countRows(DatesToExcludeForRecNoPath(), 5), 12u) << "the source keeps its rows";
    EXPECT_EQ(countRows(SimplePrgmRunListPath(), 7), 1u);
    EXPECT_EQ(countRows(MORParmDTPath(), 7), 1u) << "the system parameters come along";
    EXPECT_EQ(test::readText(MessageFilePath(7)), "{\\rtf1 Hello}");
    // The stored next number equals the number just issued to the copy.
    EXPECT_EQ(dump(NextRecNumPath()), "REC_NO\n7\n");
    EXPECT_TRUE(fs::is_empty(DupAreaDir())) << "no work copies";
    for (const auto& table : duplicatedTables())
        EXPECT_TRUE(dbf::isEncrypted(test::readText(databaseFile(table)))) << table << " stays encrypted";

    // An item without a message file still duplicates, and no message file is created for the
    // copy.
    EXPECT_EQ(DuplicateItem(6, ""), 8);
    EXPECT_FALSE(fs::exists(MessageFilePath(8))) << "no message file, none copied";
}

// When a later table cannot be opened, DuplicateItem throws EngineError and undoes its work. The
// schedule table is byte-identical, and there are no rows or message file under 6.
TEST_F(RecordNumberingTest, AFailedDuplicationLeavesNothingBehind) {
    insertItem(makeItem(5, "Source"));
    appendRow(DatesToExcludeForRecNoPath(), {{"REC_NO", "5"}, {"EXCLUDE_DT", "46000"}});
    test::writeText(MessageFilePath(5), "{\\rtf1 Hello}");
    const std::string before = dump(ScheduleTablePath());
    {
        // The lock lasts until the end of this block, so the retry below runs with the table free.
        test::LockHolder held(MORParmDTPath()); // the last table of the duplication cannot be opened
        EXPECT_THROW(DuplicateItem(5, "copy"), EngineError);
    }
    EXPECT_EQ(dump(ScheduleTablePath()), before);
    EXPECT_EQ(countRows(DatesToExcludeForRecNoPath(), 6), 0u);
    EXPECT_FALSE(fs::exists(MessageFilePath(6)));
    // Nothing was written under the number: it is given out again.
    EXPECT_EQ(DuplicateItem(5, "copy"), 6);
    EXPECT_EQ(countRows(DatesToExcludeForRecNoPath(), 6), 1u);
}
