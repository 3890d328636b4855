// The log of avoided runs: trimming and deletion.
#include "AppFixture.h"
#include "AppPaths.h"
#include "logs/RunLogReport1.h"

#include <filesystem>

using namespace kelvane;
namespace fs = std::filesystem;

// Writes rows straight into the avoided-run table and reads back the titles of one item, so each
// test checks which rows survive.
class RunLogReportTest : public test::AppFolderTest {
protected:
    // Avoided runs in time order; the title tells them apart.
    void avoided(std::int32_t recNo, const std::string& title) {
        appendRow(RunLogs1Path(), {{"REC_NO", std::to_string(recNo)}, {"TITLE", title}});
    }
    // Parses the dump as CSV: the heading line is skipped, the first field of each line is taken
    // as REC_NO and the second as TITLE. Titles of matching rows come back in file order; for
    // example, the line "3,run 4,…" gives "run 4" when recNo is 3. It relies on REC_NO and TITLE
    // being the first two columns and on titles holding no comma.
    std::vector<std::string> titles(std::int32_t recNo) {
        std::vector<std::string> out;
        const std::string csv = dump(RunLogs1Path());
        std::size_t at = csv.find('\n') + 1;
        while (at < csv.size()) {
            const std::size_t end = csv.find('\n', at);
            const std::string line = csv.substr(at, end - at);
            const std::size_t comma = line.find(',');
            if (std::stoi(line.substr(0, comma)) == recNo)
                out.push_back(line.substr(comma + 1, line.find(',', comma + 1) - comma - 1));
            at = end + 1;
        }
        return out;
    }
};

// Five rows each for items 3 and 4, interleaved. With MAX_LOG 3, only item 3 loses rows, its
// oldest two. MAX_LOG 0 removes every row of item 3.
TEST_F(RunLogReportTest, TrimKeepsTheNewestRowsOfTheItemOnly) {
    for (int i = 1; i <= 5; ++i) {
        avoided(3, "run " + std::to_string(i));
        avoided(4, "other " + std::to_string(i));
    }
    TSchedRecord item = makeItem(3, "x");
    item.MAX_LOG = 3;
    TrimLogToMaxEntries(item);
    EXPECT_EQ(titles(3), (std::vector<std::string>{"run 3", "run 4", "run 5"}));
    EXPECT_EQ(titles(4).size(), 5u);

    item.MAX_LOG = 0;
    TrimLogToMaxEntries(item);
    EXPECT_TRUE(titles(3).empty());
}

// Both calls remove an item's rows, but only the purge must shrink the table file.
// DeleteRunLogFile removes both the item's log file and its avoided rows.
TEST_F(RunLogReportTest, DeletingAndPurging) {
    avoided(3, "a");
    avoided(4, "b");
    const auto size = fs::file_size(RunLogs1Path());
    DeleteAvoidedLogEntries(3);
    EXPECT_TRUE(titles(3).empty());
    PurgeAvoidedLogEntries(4);
    EXPECT_TRUE(titles(4).empty());
    EXPECT_LT(fs::file_size(RunLogs1Path()), size) << "a purge packs the table";

    avoided(5, "c");
    test::writeText(RunLogFilePath(5), "line\r\n");
    DeleteRunLogFile(5);
    EXPECT_FALSE(fs::exists(RunLogFilePath(5)));
    EXPECT_TRUE(titles(5).empty());
}

// With the table file removed, each trim writes an operation-log entry. The second entry must
// start at or after position 10, on the same line as the first.
TEST_F(RunLogReportTest, TrimFailuresAreWrittenToTheOperationLog) {
    fs::remove(RunLogs1Path());
    TrimLogToMaxEntries(makeItem(1, "x"));
    TrimLogToMaxEntries(makeItem(1, "x"));
    const std::string log = test::readText(OpLogPath());
    EXPECT_EQ(log.rfind("RunLogReport1^TrimLogToMaxEntries^DB Setup^Table file not found", 0), 0u) << log;
    EXPECT_EQ(log.find('\n'), std::string::npos) << "entries follow one another on one line";
    EXPECT_NE(log.find("RunLogReport1^TrimLogToMaxEntries", 10), std::string::npos);
}
