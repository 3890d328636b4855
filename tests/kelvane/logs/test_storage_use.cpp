// What grows with use stays bounded: avoided runs, kelvane's runs, the operation log, execution logs and their
// launch results, the editors' working copies; and the compaction on request.
#include "AppFixture.h"
#include "AppPaths.h"
#include "LogRotation.h"
#include "MORApolloHelpers.h"
#include "RunFiles.h"
#include "dbf/FileIo.h"
#include "engine/LaunchChecks.h"
#include "logs/OperationLog.h"
#include "logs/OperationRecords.h"
#include "logs/RunLogReport1.h"
#include "logs/StorageUse.h"
#include "store/ItemDraft.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

using namespace kelvane;
namespace fs = std::filesystem;

namespace {

// Row counts of one table: physical counts every row in the file, including those marked deleted,
// so live rows are physical minus deleted.
struct Rows {
    std::size_t physical = 0, deleted = 0;
};

// Opens the table only to read its two counts, then abandons the handle instead of closing it, as
// nothing was changed.
Rows rowsOf(const std::string& table) {
    TMOR_Apollo handle(table, 0);
    TableOpen(handle);
    Rows rows{handle.table().physicalCount(), handle.table().deletedCount()};
    handle.table().abandon();
    return rows;
}

// Returns the first entry whose path matches, or nullptr when none does; the pointer points into
// the vector and lives only as long as it.
const StorageEntry* entryOf(const std::vector<StorageEntry>& entries, const std::string& path) {
    const auto it = std::find_if(entries.begin(), entries.end(), [&](const StorageEntry& e) { return e.path == path; });
    return it == entries.end() ? nullptr : &*it;
}

// A launch's line of an execution log, named "<recNo>_SRID-<k>_1".
std::string launchLine(std::int32_t recNo, int k) {
    // Of the 24 start fields only three are set; field 1 is the launch id, so recNo 2 and k 8 give
    // "2_SRID-8", whose result file below is "2_SRID-8_1.status".
    std::array<std::string, 24> start{};
    start[1] = std::to_string(recNo) + "_SRID-" + std::to_string(k);
    start[2] = "Dec 13, 2026 09:00:00 am";
    start[9] = "1";
    return executionLogStartPart(start) + executionLogEndPart({"Dec 13, 2026 09:00:02 am", "FALSE", "FALSE", "0", "2"});
}

// A pid that no process has any more.
pid_t endedPid() {
    // The child exits at once and the parent waits for it, so the child is reaped and its pid
    // names no running process afterwards.
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

} // namespace

class StorageUseTest : public test::AppFolderTest {
protected:
    // The command path does not exist, so every launch check of this item fails; LOG_BAD makes
    // each such run leave a row, and MAX_LOG caps how many of them stay.
    TSchedRecord failingItem(std::int32_t recNo, std::int32_t maxLog) {
        TSchedRecord r = makeItem(recNo, "Avoided " + std::to_string(recNo));
        r.COMMAND = "/no/such/program";
        r.LOG_BAD = true;
        r.MAX_LOG = maxLog;
        return r;
    }
    // One due run of the item that its missing command avoids, checked and logged as a launch does.
    void avoidedRun(TSchedRecord& item) {
        LaunchCheckReport report;
        ASSERT_FALSE(CheckLaunchConditions(item, false, &report));
    }
};

// Each pass gives the item a different record number (10, 13, 20), so the passes do not share
// rows; MAX_LOG 0 means none of the item's rows may stay.
TEST_F(StorageUseTest, AvoidedRunsKeepTheLogWithinTwiceItsLiveRows) {
    for (const std::int32_t maxLog : {0, 3, 10}) {
        SCOPED_TRACE("MAX_LOG " + std::to_string(maxLog));
        // Five rows of item 2 go in before any of the item's rows, so trimming the oldest rows
        // must still pick only the item's own.
        for (int i = 0; i < 5; ++i) // another item's rows, older than every row of the item
            appendRow(RunLogs1Path(), {{"REC_NO", "2"}, {"TITLE", "other " + std::to_string(i)}});
        TSchedRecord item = failingItem(10 + maxLog, maxLog);
        insertItem(item);
        std::uintmax_t sizeAfter50 = 0;
        for (int run = 1; run <= 150; ++run) {
            avoidedRun(item);
            const Rows rows = rowsOf(RunLogs1Path());
            const std::size_t live = rows.physical - rows.deleted;
            // Live rows are the other item's five plus the item's newest, capped at MAX_LOG: with
            // MAX_LOG 3, run 7 gives 5 + 3 = 8.
            ASSERT_EQ(live, 5 + static_cast<std::size_t>(std::min(run, maxLog))) << "run " << run;
            // Trimmed rows are only marked deleted, so this fails unless the file is packed once
            // the deleted rows would outnumber the live ones.
            ASSERT_LE(rows.deleted, live) << "run " << run << ": the trimmed rows leave the file";
            if (run == 50)
                sizeAfter50 = fs::file_size(RunLogs1Path());
        }
        // Between run 50 and run 150 the file may at most double, so its size stays bounded
        // however many runs follow.
        EXPECT_LE(fs::file_size(RunLogs1Path()), 2 * sizeAfter50);
        EXPECT_EQ(countRows(RunLogs1Path(), 2), 5u) << "the other item's rows stay";
        // Both items' rows are purged so the next pass again starts with exactly the five rows it
        // adds for item 2.
        PurgeAvoidedLogEntries(2);
        PurgeAvoidedLogEntries(item.REC_NO);
    }
}

TEST_F(StorageUseTest, KelvaneKeepsTheRecordsOfItsNewestRuns) {
    {
        TMOR_Apollo handle(SchedOperationPath(), 0);
        TableOpen(handle);
        // Fills the operation table to exactly its kept count, oldest first, with ON_DT 40000,
        // 40001 and so on.
        for (std::size_t i = 0; i < kOperationRecordsKept; ++i) {
            handle.table().appendBlank();
            handle.table().replaceDouble("ON_DT", 40000.0 + static_cast<double>(i));
        }
        TableClose(handle);
    }
    const auto full = fs::file_size(SchedOperationPath());
    TDateTime last = 0;
    // Each start adds one record to a full table, so each start must drop the oldest one.
    for (int start = 0; start < 30; ++start)
        last = RecordRunStart();
    ASSERT_NE(last, 0);
    const Rows rows = rowsOf(SchedOperationPath());
    EXPECT_EQ(rows.physical - rows.deleted, kOperationRecordsKept);
    EXPECT_LE(rows.deleted, kOperationRecordsKept);
    EXPECT_LE(fs::file_size(SchedOperationPath()), 2 * full);
    const auto records = ReadOperationRecords();
    ASSERT_EQ(records.size(), kOperationRecordsKept);
    // Thirty starts drop the thirty oldest filled rows, 40000 to 40029, so the oldest one left is
    // 40030.
    EXPECT_DOUBLE_EQ(records.front().on, 40030.0) << "the oldest runs went first";
    EXPECT_NEAR(records.back().on, last, 1e-6);
}

TEST_F(StorageUseTest, TheOperationLogIsRotatedAtItsLimitAndBothFilesStayReadable) {
    const std::string older = olderLogPath(OpLogPath());
    // One byte short of the limit, so the next write still goes into this file even though it
    // takes the file past the limit.
    test::writeText(OpLogPath(), std::string(kOperationLogLimit - 1, 'a'));
    EXPECT_FALSE(WriteOperationLog("Unit^One^first"));
    EXPECT_FALSE(fs::exists(older)) << "below the limit nothing moves";
    // Now the file is at or over the limit, so this write first moves the whole file to the older
    // path and then starts a new log.
    EXPECT_FALSE(WriteOperationLog("Unit^Two^second"));
    EXPECT_EQ(test::readText(OpLogPath()), "Unit^Two^second");
    EXPECT_EQ(test::readText(older), std::string(kOperationLogLimit - 1, 'a') + "Unit^One^first")
        << "the full log becomes the older file, whole";

    // A file of exactly the limit counts as full and is rotated on the next write.
    test::writeText(OpLogPath(), std::string(kOperationLogLimit, 'b'));
    EXPECT_FALSE(WriteOperationLog("Unit^Three^third"));
    EXPECT_EQ(test::readText(OpLogPath()), "Unit^Three^third");
    EXPECT_EQ(fs::file_size(older), kOperationLogLimit) << "one older file only: the previous one is replaced";
}

TEST_F(StorageUseTest, WritersRotatingTogetherKeepEveryEntryWholeAndInOrder) {
    // Four processes append numbered entries to one small log, each rotating it first, as the operation log's
    // writers (kelvane, the controllers, MOR002) do.
    const std::string log = m_dir.file("small.log");
    // Each entry is "<w:k" plus 40 dots and ">", at most 47 bytes, so 1200 entries are about 55 KB
    // and force many rotations of a 4096-byte log.
    constexpr std::uint64_t kLimit = 4096;
    constexpr int kWriters = 4, kEntries = 300;
    std::vector<pid_t> writers;
    for (int w = 0; w < kWriters; ++w) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (int k = 0; k < kEntries; ++k) {
                // The rotation and the append are two separate steps, so another writer may append
                // in between; each entry must still land whole.
                rotateLogWhenFull(log, kLimit);
                dbf::appendLocked(log, "<" + std::to_string(w) + ":" + std::to_string(k) + std::string(40, '.') + ">");
            }
            ::_exit(0);
        }
        writers.push_back(child);
    }
    for (pid_t child : writers) {
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    // The older file followed by the current one gives the entries in the order they were written.
    const std::string text = test::readText(olderLogPath(log)) + test::readText(log);
    // Both files together hold at most twice the limit, plus 64 bytes of slack, which is room for
    // about one more entry.
    EXPECT_LE(text.size(), 2 * kLimit + 64);
    std::set<std::string> seen;
    std::vector<int> lastOf(kWriters, -1);
    for (std::size_t at = 0; at < text.size();) {
        // Each entry must start right after the previous one's '>'; a torn or interleaved entry
        // fails here.
        ASSERT_EQ(text[at], '<') << "an entry split at " << at;
        const std::size_t end = text.find('>', at);
        ASSERT_NE(end, std::string::npos);
        const std::string entry = text.substr(at + 1, end - at - 1);
        // stoi reads only the leading digits: for "3:12...." the first call gives writer 3, and
        // the call after the ':' gives entry 12.
        const int w = std::stoi(entry), k = std::stoi(entry.substr(entry.find(':') + 1));
        // Rotation drops old entries, so a writer's numbers only need to rise, not be consecutive.
        EXPECT_GT(k, lastOf[w]) << "a writer's entries stay in order";
        lastOf[w] = k;
        at = end + 1;
    }
    EXPECT_NE(std::find(lastOf.begin(), lastOf.end(), kEntries - 1), lastOf.end()) << "the last entry written is kept";
}

TEST_F(StorageUseTest, CompactionPacksTrimsRotatesAndRemovesWhatNothingUses) {
    // Tables with deleted rows: RunLogs1 short of its pack, the schedule table with an item deleted by hand.
    insertItem(makeItem(1, "Kept"));
    TSchedRecord logged = makeItem(2, "Logged");
    logged.MAX_LOG = 3;
    insertItem(logged);
    insertItem(makeItem(3, "Deleted"));
    // The first two rows belong to item 3 and the other four to item 1.
    for (int i = 0; i < 6; ++i)
        appendRow(RunLogs1Path(), {{"REC_NO", i < 2 ? "3" : "1"}, {"TITLE", "row " + std::to_string(i)}});
    // Marks item 3's two rows as deleted without packing, which gives the 2 deleted rows checked
    // below.
    DeleteAvoidedLogEntries(3);
    {
        // Deletes item 3's row straight in the table, so compaction meets a deleted row that
        // nothing else has packed.
        TMOR_Apollo handle(ScheduleTablePath(), 0);
        TableOpen(handle);
        SeekItemRow(handle.table(), 3);
        handle.table().markDeleted();
        TableClose(handle);
    }
    ASSERT_EQ(rowsOf(RunLogs1Path()).deleted, 2u);
    // Dumps from before compaction; packing must leave the live contents exactly as they are.
    const std::string runLogsBefore = dump(RunLogs1Path()), scheduleBefore = dump(ScheduleTablePath());

    // Item 2's execution log of ten launches with their results, one result no line names (old), and one of a
    // launch whose line may still come (new).
    const std::string log = runfiles::executionLog(m_app, 2);
    const std::string results = runfiles::launchResultsFolder(log);
    fs::create_directories(results);
    std::string text;
    for (int k = 1; k <= 10; ++k) {
        text += launchLine(2, k);
        test::writeText(results + "/2_SRID-" + std::to_string(k) + "_1.status", launchStatusText("exit 0", 0));
    }
    test::writeText(log, text);
    // This result is dated an hour back and the next one is fresh; neither is named by any log
    // line, and only the old one may be removed.
    test::writeText(results + "/2_SRID-old_1.out", "left by a killed run");
    fs::last_write_time(results + "/2_SRID-old_1.out", fs::file_time_type::clock::now() - std::chrono::hours(1));
    test::writeText(results + "/2_SRID-new_1.out", "a launch still starting");

    test::writeText(OpLogPath(), std::string(kOperationLogLimit, 'x'));
    // The orphan copy is named after a pid that has ended; the open one is named after this
    // process's parent, which is still running.
    const std::string orphan = DatabaseTempDir() + "/Draft-" + std::to_string(endedPid()) + "-abcdef";
    const std::string open = DatabaseTempDir() + "/Draft-" + std::to_string(::getppid()) + "-ghijkl";
    fs::create_directories(orphan);
    fs::create_directories(open);

    const CompactionReport report = CompactStorage();
    // The message reads front() only when the check fails, and then the list cannot be empty.
    EXPECT_TRUE(report.problems.empty()) << report.problems.front();
    std::string done;
    for (const auto& line : report.done)
        done += line + "\n";
    // Each expected line is searched for anywhere in the report, so neither the order nor any
    // extra lines matter.
    for (const char* expected :
         {"Database/RunLogs1.dbf: packed, 2 deleted rows removed", "Database/ScheduleTable.dbf: packed, 1 deleted",
          "ExecLogs/2_runlog.txt: trimmed to its newest 3 lines",
          "ExecLogs/2_runs: 1 files of launches no log line names removed",
          "OpLogs/OpLog1.txt: rotated to OpLog1.txt.1", "Database/Temp: 1 working copies of ended editors removed"})
        EXPECT_NE(done.find(expected), std::string::npos) << expected << "\nin:\n" << done;

    EXPECT_EQ(rowsOf(RunLogs1Path()).deleted, 0u);
    EXPECT_EQ(rowsOf(ScheduleTablePath()).deleted, 0u);
    EXPECT_EQ(dump(RunLogs1Path()), runLogsBefore) << "only deleted rows left";
    EXPECT_EQ(dump(ScheduleTablePath()), scheduleBefore);
    EXPECT_EQ(executionLogLines(test::readText(log)).size(), 3u);
    std::set<std::string> left;
    for (const auto& entry : fs::directory_iterator(results))
        left.insert(entry.path().filename().string());
    EXPECT_EQ(left, (std::set<std::string>{"2_SRID-8_1.status", "2_SRID-9_1.status", "2_SRID-10_1.status",
                                           "2_SRID-new_1.out"}));
    EXPECT_EQ(fs::file_size(olderLogPath(OpLogPath())), kOperationLogLimit);
    EXPECT_FALSE(fs::exists(orphan));
    EXPECT_TRUE(fs::exists(open)) << "the copy of an editor whose program runs stays";

    // A second compaction straight after the first finds nothing left to do.
    const CompactionReport again = CompactStorage();
    EXPECT_TRUE(again.done.empty()) << again.done.front();
}

TEST_F(StorageUseTest, TheStorageListNamesEachTableAndLogWithItsRowsAndBound) {
    insertItem(makeItem(1, "Kept"));
    for (int i = 0; i < 3; ++i)
        appendRow(RunLogs1Path(), {{"REC_NO", "1"}, {"TITLE", "row"}});
    {
        // Marks deleted the row the handle stands on after opening, which leaves 2 live rows and 1
        // deleted.
        TMOR_Apollo handle(RunLogs1Path(), 0);
        TableOpen(handle);
        handle.table().markDeleted();
        TableClose(handle);
    }
    // Two launch lines, so the execution log has 2 live lines.
    test::writeText(runfiles::executionLog(m_app, 1), launchLine(1, 1) + launchLine(1, 2));
    test::writeText(OpLogPath(), "entry");
    const auto entries = StorageUse();

    const StorageEntry* runLogs = entryOf(entries, "Database/RunLogs1.dbf");
    ASSERT_TRUE(runLogs);
    EXPECT_EQ(runLogs->live, 2);
    EXPECT_EQ(runLogs->deleted, 1);
    EXPECT_EQ(runLogs->bytes, fs::file_size(RunLogs1Path()));
    EXPECT_NE(runLogs->bound.find("MAX_LOG"), std::string::npos);
    const StorageEntry* schedule = entryOf(entries, "Database/ScheduleTable.dbf");
    ASSERT_TRUE(schedule);
    EXPECT_EQ(schedule->bytes,
              fs::file_size(ScheduleTablePath()) + fs::file_size(dbf::Table::memoPathFor(ScheduleTablePath())))
        << "a table counts with its memo file";
    const StorageEntry* execLog = entryOf(entries, "ExecLogs/1_runlog.txt");
    ASSERT_TRUE(execLog);
    EXPECT_EQ(execLog->live, 2);
    EXPECT_EQ(execLog->bound, "MAX_LOG 100 lines, trimmed after each launch");
    const StorageEntry* opLog = entryOf(entries, "OpLogs/OpLog1.txt");
    ASSERT_TRUE(opLog);
    // "entry" is 5 bytes long.
    EXPECT_EQ(opLog->bytes, 5u);
    EXPECT_TRUE(entryOf(entries, "OpLogs/OpLog1.txt.1")) << "the older file is listed even before the first rotation";
    EXPECT_TRUE(entryOf(entries, "Database/Temp"));
    for (const auto& e : entries)
        EXPECT_TRUE(e.problem.empty()) << e.path << ": " << e.problem;
}
