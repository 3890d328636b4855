// Several kelvanectl processes writing the same tables at once.
#include "AppFixture.h"
#include "AppPaths.h"
#include "MORApolloHelpers.h"
#include "Processes.h"
#include "TableLayouts.h"
#include "editor/DateListBuilder.h"
#include "editor/RequiredFiles.h"
#include "store/SchedItemInfo.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>

using namespace kelvane;

namespace {

// One spawned kelvanectl call: its kind, the title its item file carries, the file its output goes
// to, and the child process.
struct Call {
    std::string kind; // add, duplicate or edit
    std::string title;
    std::string log;
    test::Child child;
};

} // namespace

// Fixture whose tests run several kelvanectl processes on the same app folder and then check the
// stored tables.
class StoreProcessesTest : public test::AppFolderTest {
protected:
    // The visible rows of every table of the Database folder; each table must open and read whole.
    std::map<std::string, std::string> everyTable() {
        // The key is the table's file name, so a whole map compares every delivered table at once.
        std::map<std::string, std::string> rows;
        for (const auto& layout : deliveredTables())
            rows[layout.file] = dump(databaseFile(layout.file));
        return rows;
    }
    // Rows appended to several tables and deleted again, unpacked: work for a compaction.
    void leaveDeletedRows() {
        // Five tables, each given three rows that are appended and deleted again.
        for (const std::string& table : {ScheduleTablePath(), RunLogs1Path(), ReqFilesExistAndPath(),
                                         DatesToExcludeForRecNoPath(), SchedOperationPath()}) {
            TMOR_Apollo handle(table, 0);
            TableOpen(handle);
            auto& t = handle.table();
            // Deleted rows are not visible rows, so everyTable() is unchanged while a compaction
            // still has work to do.
            for (int i = 0; i < 3; ++i) {
                t.appendBlank();
                // REC_NO is set only in tables that have that field.
                if (t.hasField("REC_NO"))
                    t.replaceInteger("REC_NO", 99);
                t.markDeleted();
            }
            TableClose(handle);
        }
    }
    std::size_t deletedRows(const std::string& table) {
        TMOR_Apollo handle(table, 0);
        TableOpen(handle);
        // The count is read before the handle is abandoned rather than closed with TableClose.
        const std::size_t deleted = handle.table().deletedCount();
        handle.table().abandon();
        return deleted;
    }
};

TEST_F(StoreProcessesTest, ParallelAddsDuplicatesAndEditsKeepEveryItemAndEveryUpdate) {
    // Item 1 is the one every duplicate copies and every edit changes.
    TSchedRecord first = makeItem(1, "Original");
    first.COMMAND = "/bin/true";
    insertItem(first);
    TSchedRecord before;
    // Kept for its REV_NO, to be compared with the count of edits that landed.
    SchedItemGet(1, before);

    const std::string ctl = test::binDir() + "/kelvanectl";
    std::vector<Call> calls;
    // k % 3 gives four adds, four duplicates and four edits; every call is spawned before any is
    // waited on, so they overlap.
    for (int k = 0; k < 12; ++k) {
        Call c;
        c.kind = k % 3 == 0 ? "add" : k % 3 == 1 ? "duplicate" : "edit";
        c.title = c.kind + " " + std::to_string(k);
        c.log = m_dir.file("call" + std::to_string(k) + ".log");
        const std::string file = m_dir.file("item" + std::to_string(k) + ".ini");
        // Each item file carries its own title, so an add's printed number can be matched to the
        // item it stored.
        test::writeText(file, "[ITEM]\nTITLE=" + c.title + "\nCOMMAND=/bin/true\n");
        std::vector<std::string> argv = {ctl, "--appdir", m_app, "--user", "Administrator", c.kind};
        if (c.kind == "add")
            argv.push_back(file);
        else if (c.kind == "duplicate")
            argv.push_back("1");
        else
            argv.insert(argv.end(), {"1", file});
        calls.push_back(std::move(c));
        // Spawned only after the Call is in the vector, so the child is held by the vector's
        // element.
        calls.back().child = test::spawn(argv, {}, calls.back().log);
    }

    std::set<std::int32_t> numbers;
    int edits = 0;
    for (Call& c : calls) {
        // Each call gets up to 60 s.
        const int status = c.child.wait(60000);
        const std::string out = test::readText(c.log);
        SCOPED_TRACE(c.title + ": " + out);
        if (c.kind == "edit") {
            // An edit either lands or is refused because another writer changed the item first.
            if (status == 0)
                ++edits;
            else
                EXPECT_NE(out.find("changed by another user or program"), std::string::npos);
            // An edit prints no new number, so it is not counted below.
            continue;
        }
        ASSERT_EQ(status, 0);
        // Adds and duplicates print the number of the item they stored.
        const std::int32_t recNo = std::stoi(out);
        EXPECT_TRUE(numbers.insert(recNo).second) << "number " << recNo << " printed twice";
        TSchedRecord item;
        SchedItemGet(recNo, item);
        EXPECT_EQ(item.REC_NO, recNo);
        if (c.kind == "add")
            EXPECT_EQ(item.TITLE, c.title) << "the printed number is the item that printed it";
        else
            EXPECT_EQ(item.COMMAND, "/bin/true");
    }
    // Four adds plus four duplicates give eight distinct numbers, none of them 1.
    EXPECT_EQ(numbers.size(), 8u);
    EXPECT_EQ(numbers.count(1), 0u);
    // Eight new items plus item 1 make nine.
    EXPECT_EQ(SchedItemNumbers().size(), 9u) << "every item stored once";

    TSchedRecord after;
    SchedItemGet(1, after);
    EXPECT_GE(edits, 1);
    // Only edits that ended with status 0 count: with, say, three landed edits REV_NO must be
    // exactly three above its value before.
    EXPECT_EQ(after.REV_NO, before.REV_NO + edits) << "every edit that said it was saved is in the revision count";
    // Whichever edit landed last, item 1 now carries one of the edit titles.
    EXPECT_EQ(after.TITLE.rfind("edit ", 0), 0u) << after.TITLE;
}

TEST_F(StoreProcessesTest, AnAddKilledAtAnyMomentLeavesWholeItemsOrNone) {
    const std::string ctl = test::binDir() + "/kelvanectl";
    test::writeText(m_dir.file("item.ini"), "[ITEM]\nTITLE=Killed or whole\nCOMMAND=/bin/true\nDESC=\"two\\nlines\"\n"
                                            "[REQUIRED_AND]\n/tmp/must-exist\n[EXCLUDE_DATES]\n2027-01-01\n");
    // A fixed seed makes the kill moments the same from run to run.
    std::srand(20261213);
    for (int round = 0; round < 15; ++round) {
        test::Child add =
            test::spawn({ctl, "--appdir", m_app, "--user", "Administrator", "add", m_dir.file("item.ini")});
        // A predicate that never holds turns waitUntil into a pause of 0 to 399 ms.
        test::waitUntil([] { return false; }, std::rand() % 400);
        add.kill(SIGKILL);
        // The status is ignored: the add may have ended before the kill or been cut off by it.
        add.wait(10000);
    }
    // Whatever was killed where, every stored item is whole, and a later add still gets a new number.
    const auto numbers = SchedItemNumbers();
    for (const std::int32_t recNo : numbers) {
        TSchedRecord item;
        SchedItemGet(recNo, item);
        EXPECT_EQ(item.TITLE, "Killed or whole");
        EXPECT_EQ(item.DESC, "two\nlines");
        // An item never runs without the pre-conditions it was given.
        EXPECT_TRUE(item.FEXIST_AND && item.EXCLDTLIST);
        EXPECT_EQ(ReadRequiredFiles(RequiredList::And, recNo), std::vector<std::string>{"/tmp/must-exist"});
        EXPECT_EQ(LoadItemDates(DateListKind::Exclude, recNo).size(), 1u);
    }
    test::Child last = test::spawn({ctl, "--appdir", m_app, "--user", "Administrator", "add", m_dir.file("item.ini")},
                                   {}, m_dir.file("last.log"));
    ASSERT_EQ(last.wait(30000), 0) << test::readText(m_dir.file("last.log"));
    const std::int32_t recNo = std::stoi(test::readText(m_dir.file("last.log")));
    // The new number is none of the survivors'.
    EXPECT_EQ(std::count(numbers.begin(), numbers.end(), recNo), 0);
    EXPECT_EQ(SchedItemNumbers().size(), numbers.size() + 1);
}

TEST_F(StoreProcessesTest, ListingsAndDateListSavesNeverWaitEachOtherOut) {
    // Each takes the schedule table before the dates table: neither waits for the other's lock timeout.
    TSchedRecord item = makeItem(1, "Dated");
    item.COMMAND = "/bin/true";
    insertItem(item);
    const std::string ctl = test::binDir() + "/kelvanectl --appdir " + m_app + " --user Administrator ";
    test::writeText(m_dir.file("a.ini"), "[ITEM]\n[EXCLUDE_DATES]\n2027-01-01\n");
    test::writeText(m_dir.file("b.ini"), "[ITEM]\n[EXCLUDE_DATES]\n2027-02-01\n2027-02-02\n");
    const std::string failures = m_dir.file("failures.log");
    // Each loop runs its command twelve times and appends the number of any failed iteration to
    // the failures file, so no file means no failure.
    auto loop = [&](const std::string& body) {
        return test::spawn(
            {"/bin/sh", "-c",
             "for i in 1 2 3 4 5 6 7 8 9 10 11 12; do " + body + " || echo \"$i\" >>" + failures + "; done"},
            {"KELVANE_LOCK_TIMEOUT_MS=3000"}, m_dir.file("loops.log"));
    };
    std::vector<test::Child> loops;
    loops.push_back(loop(ctl + "list >/dev/null"));
    loops.push_back(loop(ctl + "list >/dev/null"));
    // Each iteration saves one date and then two; the last save leaves the two of b.ini.
    loops.push_back(loop(ctl + "edit 1 " + m_dir.file("a.ini") + " && " + ctl + "edit 1 " + m_dir.file("b.ini")));
    for (auto& l : loops)
        ASSERT_EQ(l.wait(600000), 0);
    EXPECT_FALSE(std::filesystem::exists(failures))
        << test::readText(failures) << test::readText(m_dir.file("loops.log"));
    TSchedRecord after;
    SchedItemGet(1, after);
    EXPECT_TRUE(after.EXCLDTLIST);
    EXPECT_EQ(LoadItemDates(DateListKind::Exclude, 1).size(), 2u);
}

TEST_F(StoreProcessesTest, ACompactionKilledAtAnyMomentLeavesEveryTableReadableAndEveryRowInPlace) {
    // Five items, each with a memo, a required-file row and a run-log row, so compaction has memo
    // and child tables to keep.
    for (std::int32_t recNo = 1; recNo <= 5; ++recNo) {
        TSchedRecord item = makeItem(recNo, "Item " + std::to_string(recNo));
        item.DESC = "memo of item " + std::to_string(recNo);
        insertItem(item);
        appendRow(ReqFilesExistAndPath(), {{"REC_NO", std::to_string(recNo)}, {"FILE_PATH", "/tmp/needed"}});
        appendRow(RunLogs1Path(), {{"REC_NO", std::to_string(recNo)}, {"TITLE", "avoided"}});
    }
    const auto before = everyTable();
    const std::string ctl = test::binDir() + "/kelvanectl";
    std::srand(20261214);
    for (int round = 0; round < 12; ++round) {
        // Every round adds three deleted rows to each of the five tables and kills the compaction
        // 0 to 599 ms after its start.
        leaveDeletedRows();
        test::Child compact = test::spawn({ctl, "--appdir", m_app, "storage", "--compact"});
        test::waitUntil([] { return false; }, std::rand() % 600);
        compact.kill(SIGKILL);
        compact.wait(10000);
        // After each kill every table must still open and show exactly its rows from before.
        ASSERT_EQ(everyTable(), before) << "round " << round;
    }
    test::Child last = test::spawn({ctl, "--appdir", m_app, "storage", "--compact"}, {}, m_dir.file("last.log"));
    ASSERT_EQ(last.wait(60000), 0) << test::readText(m_dir.file("last.log"));
    EXPECT_EQ(everyTable(), before);
    // A compaction that completes leaves no deleted row in any delivered table.
    for (const auto& layout : deliveredTables())
        EXPECT_EQ(deletedRows(databaseFile(layout.file)), 0u) << layout.file;
}

TEST_F(StoreProcessesTest, AvoidedRunsAndCompactionsKilledAtAnyMomentKeepTheNewestRowsOfTheLog) {
    TSchedRecord item = makeItem(1, "Avoided");
    // The program does not exist, so each run is avoided and logged; MAX_LOG 5 keeps the item's
    // newest five rows.
    item.COMMAND = "/no/such/program";
    item.LOG_BAD = true;
    item.MAX_LOG = 5;
    insertItem(item);
    // Rows of another item, which trimming item 1's log must leave alone.
    for (int i = 0; i < 3; ++i)
        appendRow(RunLogs1Path(), {{"REC_NO", "2"}, {"TITLE", "other " + std::to_string(i)}});
    const std::string ctl = test::binDir() + "/kelvanectl";
    std::srand(20261215);
    for (int round = 0; round < 15; ++round) {
        test::Child run = test::spawn({ctl, "--appdir", m_app, "--user", "Administrator", "run", "1"});
        test::Child compact = test::spawn({ctl, "--appdir", m_app, "storage", "--compact"});
        test::waitUntil([] { return false; }, std::rand() % 500);
        run.kill(SIGKILL);
        // The compaction is killed only in odd rounds; in even rounds it may finish within the 30
        // s wait.
        if (round % 2)
            compact.kill(SIGKILL);
        run.wait(10000);
        compact.wait(30000);
    }
    // Whatever a kill cut short, at most one row beyond MAX_LOG waits for the next trim.
    EXPECT_LE(countRows(RunLogs1Path(), 1), 6u);
    // Runs that end: the last one's row is the newest, and the log holds exactly the item's newest rows.
    TDateTime started = 0;
    // Five whole runs, each ending with status 1 because the run is avoided; started holds the
    // time just before the last one.
    for (int run = 0; run < 5; ++run) {
        started = Now();
        test::Child last =
            test::spawn({ctl, "--appdir", m_app, "--user", "Administrator", "run", "1"}, {}, m_dir.file("run.log"));
        ASSERT_EQ(last.wait(60000), 1) << test::readText(m_dir.file("run.log"));
    }
    TMOR_Apollo handle(RunLogs1Path(), 0);
    TableOpen(handle);
    auto& t = handle.table();
    std::vector<double> mine;
    std::vector<std::string> others;
    for (; !t.eof(); t.skip()) {
        if (t.getInteger("REC_NO") == 1)
            mine.push_back(t.getDouble("RN_DATETM"));
        else
            others.push_back(t.getString("TITLE"));
    }
    // Deleted rows may remain in the file, but no more of them than visible rows.
    EXPECT_LE(t.deletedCount(), t.physicalCount() - t.deletedCount());
    handle.table().abandon();
    EXPECT_EQ(others, (std::vector<std::string>{"other 0", "other 1", "other 2"}));
    ASSERT_EQ(mine.size(), 5u);
    // 1.0 / 86400 is one second in day units, allowing that much slack between started and the
    // row's time.
    EXPECT_GE(mine.back(), started - 1.0 / 86400) << "the last run's row is the newest";
    EXPECT_TRUE(std::is_sorted(mine.begin(), mine.end())) << "rows stay in the order they were written";
    TSchedRecord after;
    SchedItemGet(1, after);
    EXPECT_EQ(after.TITLE, "Avoided");
}
