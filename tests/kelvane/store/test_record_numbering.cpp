// Record numbers of new items, and duplication of an item.
#include "AppFixture.h"
#include "AppPaths.h"
#include "MORApolloHelpers.h"
#include "store/MORKelvaneDBTools.h"
#include "store/RecordNumbering.h"
#include "store/SchedItemInfo.h"
#include "utilities/ItemUtilities.h"

#include <filesystem>

using namespace kelvane;
namespace fs = std::filesystem;

class RecordNumberingTest : public test::AppFolderTest {};

TEST_F(RecordNumberingTest, NewNumbersFollowTheHighestItem) {
    EXPECT_EQ(IssueRecordNumber(), 1) << "an empty table";
    StoreNextRecNum(3); // smaller than what the table will hold
    for (int n : {1, 2, 7})
        insertItem(makeItem(n, "Item"));
    EXPECT_EQ(IssueRecordNumber(), 8);
    EXPECT_EQ(IssueRecordNumber(), 8) << "a promised number that was not saved is handed out again";
    StoreNextRecNum(8);
    EXPECT_EQ(dump(NextRecNumPath()), "REC_NO\n8\n");
}

TEST_F(RecordNumberingTest, CalibrationFailuresGoToTheOperationLog) {
    fs::remove(ScheduleTablePath());
    CalibrateNextRecNo();
    const std::string log = test::readText(OpLogPath());
    EXPECT_EQ(log.rfind("MORApolloHelpers^CalibrateNextRecNo^DB Setup^", 0), 0u) << log;
}

TEST_F(RecordNumberingTest, DuplicatingCopiesTheItemsRowsUnderTheNewNumber) {
    TSchedRecord item = makeItem(5, "Source");
    item.DESC = "old description";
    item.EXCLDTLIST = true;
    insertItem(item);
    insertItem(makeItem(6, "Other"));
    for (int i = 0; i < 12; ++i)
        appendRow(DatesToExcludeForRecNoPath(),
                  {{"REC_NO", "5"}, {"EXCLUDE_DT", std::to_string(46000 + i)}, {"DT_DESC", "day " + std::to_string(i)}});
    appendRow(DatesToExcludeForRecNoPath(), {{"REC_NO", "6"}, {"EXCLUDE_DT", "1"}});
    appendRow(SimplePrgmRunListPath(), {{"REC_NO", "5"}, {"FILE_PATH", "/bin/echo"}, {"TITLE", "after"}});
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
    EXPECT_EQ(test::readText(MessageFilePath(7)), "{\\rtf1 Hello}");
    EXPECT_EQ(dump(NextRecNumPath()), "REC_NO\n7\n");
    EXPECT_TRUE(fs::is_empty(DupAreaDir())) << "work copies are removed";

    EXPECT_EQ(DuplicateItem(6, ""), 8);
    EXPECT_FALSE(fs::exists(MessageFilePath(8))) << "no message file, none copied";
}
