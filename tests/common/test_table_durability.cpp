// A table rewrite survives a crash at any point, and writers in different processes lose nothing.
#include "MORApolloHelpers.h"
#include "TestSupport.h"
#include "dbf/DbfTable.h"
#include "dbf/Transaction.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <random>
#include <sys/file.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace kelvane;
using kelvane::dbf::Table;
namespace fs = std::filesystem;

namespace {

// Two 10-digit numeric fields and a memo field ('M'). The crash stages below treat the memo file
// and the table as separately replaced files.
const std::vector<dbf::FieldSpec> kFields = {{"REC_NO", 'N', 10, 0}, {"GEN", 'N', 10, 0}, {"DESC", 'M', 10, 0}};
constexpr int kRows = 200;

// Every row holds the generation number, and its memo says so: a torn table shows mixed generations.
void writeGeneration(const std::string& path, int generation) {
    Table t(path);
    t.open();
    // Only a new, empty table gets its 200 rows, with REC_NO 0 to 199. Later calls rewrite those
    // same rows.
    if (t.physicalCount() == 0)
        for (int i = 0; i < kRows; ++i) {
            t.appendBlank();
            t.replaceInteger("REC_NO", i);
        }
    for (t.goTop(); !t.eof(); t.skip()) {
        t.replaceInteger("GEN", generation);
        t.replaceString("DESC", "generation " + std::to_string(generation) + " row " +
                                    std::to_string(t.getInteger("REC_NO")) + std::string(100, '.'));
    }
    t.close();
}

// The generation that every row agrees on; fails the test when rows disagree or a memo is torn.
int readGeneration(const std::string& path) {
    Table t(path);
    t.open();
    // The generation starts at -1 and is taken from the first row. If rows 0 to 99 say 2 and rows
    // 100 to 199 say 1, the check fails at row 100. An empty table returns -1 and fails the row
    // count.
    int generation = -1, rows = 0;
    for (t.goTop(); !t.eof(); t.skip(), ++rows) {
        const int g = static_cast<int>(t.getInteger("GEN"));
        if (generation == -1)
            generation = g;
        EXPECT_EQ(g, generation);
        EXPECT_EQ(t.getMemo("DESC"), "generation " + std::to_string(g) + " row " +
                                         std::to_string(t.getInteger("REC_NO")) + std::string(100, '.'));
    }
    EXPECT_EQ(rows, kRows);
    t.close();
    return generation;
}

// Set only in forked children, just before the commit hook is installed, so the hook never
// compares against a null stage.
const char* g_dieAt = nullptr;
// _exit skips destructors and atexit handlers, so the commit is cut off as in a crash. Exit status
// 0 tells the parent the stage was reached.
void dieAtStage(const char* stage) {
    if (std::string_view(stage) == g_dieAt)
        ::_exit(0);
}

// Writes a generation into two tables and a plain file in one transaction.
void writeGenerationTogether(const std::string& folder, int generation) {
    dbf::Transaction transaction(folder);
    // Both tables are filled before the one commit. Generation 2, for example, also writes marker
    // "2" and removes "gone1", which the nullopt entry asks for.
    Table a(folder + "/a.dbf"), b(folder + "/b.dbf");
    for (Table* t : {&a, &b}) {
        t->open();
        if (t->physicalCount() == 0)
            for (int i = 0; i < kRows; ++i) {
                t->appendBlank();
                t->replaceInteger("REC_NO", i);
            }
        for (t->goTop(); !t->eof(); t->skip()) {
            t->replaceInteger("GEN", generation);
            t->replaceString("DESC", "generation " + std::to_string(generation) + " row " +
                                         std::to_string(t->getInteger("REC_NO")) + std::string(100, '.'));
        }
    }
    transaction.commit({&a, &b}, {{folder + "/marker", std::to_string(generation)},
                                  {folder + "/gone" + std::to_string(generation - 1), std::nullopt}});
}

// Starts a child that writes generation after generation from `first` on, and kills it at a random moment.
void killAWriterAtRandom(std::mt19937& random, int first, const std::function<void(int)>& write) {
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0)
        for (int g = first;; ++g)
            write(g);
    std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(500, 20000)(random)));
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
}

std::string fileText(const std::string& path) {
    std::string text;
    // A missing or unreadable file becomes "(none)", so it never equals a generation number.
    return dbf::readFile(path, text) ? text : "(none)";
}

} // namespace

TEST(TableDurability, ATransactionKilledAtAnyStepLeavesAllTablesOldOrAllNew) {
    struct Case {
        const char* stage;
        int expected; // generation found afterwards: 1 old, 2 new
    };
    // Killed once the tables are staged, the old generation 1 must remain. Killed at "committed"
    // or later, the new generation 2 must win.
    for (const Case& c : {Case{"transaction-table-staged", 1}, Case{"transaction-committed", 2},
                          Case{"transaction-file-replaced", 2}}) {
        SCOPED_TRACE(c.stage);
        test::TempDir dir;
        Table::create(dir.file("a.dbf"), kFields);
        Table::create(dir.file("b.dbf"), kFields);
        writeGenerationTogether(dir.path(), 1);
        { std::ofstream(dir.file("gone1")) << "to be removed"; }
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            g_dieAt = c.stage;
            dbf::testing::setCommitHook(dieAtStage);
            writeGenerationTogether(dir.path(), 2);
            ::_exit(3); // never reached: the hook ends the process
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        // Exit status 0 means the hook fired. The child's _exit(3) would mean the stage was never
        // reached.
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        // A reader of one table finishes its part; the next transaction (or start-up) finishes the rest.
        EXPECT_EQ(readGeneration(dir.file("b.dbf")), c.expected);
        // Finishes what the killed commit left before a.dbf, the marker and gone1 are checked.
        dbf::RecoverTransactions(dir.path());
        EXPECT_EQ(readGeneration(dir.file("a.dbf")), c.expected);
        EXPECT_EQ(fileText(dir.file("marker")), std::to_string(c.expected));
        EXPECT_EQ(fs::exists(dir.file("gone1")), c.expected == 1);
        // The transaction lock file is the only file whose name may still contain ".kv". Any other
        // is a leftover of the interrupted commit.
        for (const auto& entry : fs::directory_iterator(dir.path()))
            EXPECT_TRUE(entry.path().filename() == "kvtx.lock" ||
                        entry.path().string().find(".kv") == std::string::npos)
                << "left behind: " << entry.path();
    }
}

TEST(TableDurability, KillingATransactionAtRandomNeverSplitsItsTables) {
    test::TempDir dir;
    Table::create(dir.file("a.dbf"), kFields);
    Table::create(dir.file("b.dbf"), kFields);
    writeGenerationTogether(dir.path(), 0);
    // A fixed seed makes the kill moments repeat from run to run. Each writer starts one past the
    // last generation read.
    std::mt19937 random(7);
    int last = 0;
    for (int round = 0; round < 25; ++round) {
        killAWriterAtRandom(random, last + 1, [&](int g) { writeGenerationTogether(dir.path(), g); });
        const int a = readGeneration(dir.file("a.dbf"));
        // Both tables must show the same generation after every kill.
        EXPECT_EQ(readGeneration(dir.file("b.dbf")), a) << "round " << round;
        EXPECT_GE(a, last) << "a committed generation never goes back";
        last = a;
    }
}

TEST(TableDurability, CrashAtEveryStepOfARewriteLeavesOldOrNewTable) {
    struct Case {
        const char* stage;
        int expected; // generation found afterwards: 1 old, 2 new
    };
    // Both staging stages must leave the old table. Once the memo file is replaced, the table must
    // read as the new generation.
    for (const Case& c : {Case{"memo-staged", 1}, Case{"both-staged", 1}, Case{"memo-replaced", 2}, Case{"done", 2}}) {
        SCOPED_TRACE(c.stage);
        test::TempDir dir;
        const std::string path = dir.file("t.dbf");
        Table::create(path, kFields);
        writeGeneration(path, 1);
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            g_dieAt = c.stage;
            dbf::testing::setCommitHook(dieAtStage);
            writeGeneration(path, 2);
            ::_exit(3); // never reached: the hook ends the process
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        EXPECT_EQ(readGeneration(path), c.expected);
        // No ".kv" file may remain here at all, since no transaction lock is involved.
        for (const auto& entry : fs::directory_iterator(dir.path()))
            EXPECT_EQ(entry.path().string().find(".kv"), std::string::npos)
                << "left behind: " << entry.path() << " (an open cleans up interrupted commits)";
    }
}

TEST(TableDurability, KillingAWriterAtRandomNeverTearsTheTable) {
    test::TempDir dir;
    const std::string path = dir.file("t.dbf");
    Table::create(path, kFields);
    writeGeneration(path, 0);
    // Same as the transaction case, for one table. Generations may only move forward between
    // rounds.
    std::mt19937 random(42);
    int last = 0;
    for (int round = 0; round < 25; ++round) {
        killAWriterAtRandom(random, last + 1, [&](int g) { writeGeneration(path, g); });
        const int g = readGeneration(path);
        EXPECT_GE(g, last) << "a committed generation never goes back";
        last = g;
    }
}

namespace {

// Appends row `seq` of item 1, keeps the item's newest ten rows and packs once the deleted ones outnumber the
// live ones, in one open, as the log of avoided runs is written and trimmed.
void appendTrimmed(const std::string& path, int seq) {
    // The 3 and 0 passed to TMOR_Apollo in these tests are used as given.
    TMOR_Apollo handle(path, 3);
    TableOpen(handle);
    auto& t = handle.table();
    t.replaceInteger("REC_NO", 1);
    t.replaceInteger("GEN", seq);
    t.replaceString("DESC", "row " + std::to_string(seq));
    t.commit();
    // The predicate limits trimming to item 1, so item 2's rows are never deleted.
    DeleteAllButNewest(t, 10, [](const Table& row) { return row.getInteger("REC_NO") == 1; });
    TablePackWhenMostlyDeleted(handle);
    TableClose(handle);
}

} // namespace

TEST(TableDurability, KillingATrimmingAndPackingWriterAtRandomKeepsEveryCommittedRow) {
    test::TempDir dir;
    const std::string path = dir.file("t.dbf");
    Table::create(path, kFields);
    // Five rows of item 2, with GEN 0 to 4. Every round expects them intact and in this order.
    for (int other = 0; other < 5; ++other) { // another item's rows, written before and never trimmed
        TMOR_Apollo handle(path, 3);
        TableOpen(handle);
        handle.table().replaceInteger("REC_NO", 2);
        handle.table().replaceInteger("GEN", other);
        handle.table().replaceString("DESC", "other " + std::to_string(other));
        TableClose(handle);
    }
    std::mt19937 random(11);
    int newest = 0;
    for (int round = 0; round < 25; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // The writer tells each commit through a pipe; it is killed at a random moment after its first one,
        // so every round moves on however busy the machine is.
        int committed[2];
        // The child writes each committed seq into the pipe.
        ASSERT_EQ(::pipe(committed), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (int seq = newest + 1;; ++seq) {
                appendTrimmed(path, seq);
                (void)!::write(committed[1], &seq, sizeof seq);
            }
        }
        ::close(committed[1]);
        int seq = 0;
        // Blocks until the child's first commit. The parent has closed its write end, so a child
        // dying before any commit makes read return 0 and fail rather than hang.
        ASSERT_EQ(::read(committed[0], &seq, sizeof seq), static_cast<ssize_t>(sizeof seq));
        std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 8000)(random)));
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        ::close(committed[0]);
        TMOR_Apollo handle(path, 0);
        TableOpen(handle);
        auto& t = handle.table();
        std::vector<int> mine, others;
        for (; !t.eof(); t.skip()) {
            const int gen = static_cast<int>(t.getInteger("GEN"));
            const bool item = t.getInteger("REC_NO") == 1;
            (item ? mine : others).push_back(gen);
            EXPECT_EQ(t.getMemo("DESC"), (item ? "row " : "other ") + std::to_string(gen)) << "a torn memo";
        }
        // Counted before abandon, while the table is still open.
        const std::size_t physical = t.physicalCount(), deleted = t.deletedCount();
        handle.table().abandon();
        EXPECT_EQ(others, (std::vector<int>{0, 1, 2, 3, 4}));
        ASSERT_FALSE(mine.empty());
        // The newest kept row may not be older than last round's newest or the seq the pipe
        // reported as committed.
        EXPECT_GE(mine.back(), std::max(newest, seq)) << "a committed row never goes";
        // The item keeps min(newest, 10) rows: newest 4 keeps rows 1 to 4, and newest 37 keeps
        // rows 28 to 37.
        EXPECT_EQ(mine.size(), static_cast<std::size_t>(std::min(mine.back(), 10)));
        for (std::size_t i = 1; i < mine.size(); ++i)
            EXPECT_EQ(mine[i], mine[i - 1] + 1) << "the newest rows, each in its place";
        // This is the packing rule: deleted rows never outnumber live ones. For example, 30
        // physical rows may hold at most 15 deleted.
        EXPECT_LE(deleted, physical - deleted) << "the file holds at most twice its live rows";
        newest = mine.back();
    }
    EXPECT_GT(newest, 10) << "the writers got far enough to trim and pack";
}

TEST(TableDurability, TwoProcessesWritingOneAfterTheOtherLoseNothing) {
    test::TempDir dir;
    const std::string path = dir.file("t.dbf");
    // Writers are numbered 1 and 2 and run at the same time, each committing 60 rows one open at a
    // time.
    Table::create(path, {{"WRITER", 'N', 2, 0}, {"SEQ", 'N', 5, 0}});
    constexpr int kEach = 60;
    std::vector<pid_t> children;
    for (int writer = 1; writer <= 2; ++writer) {
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (int seq = 0; seq < kEach; ++seq) {
                TMOR_Apollo handle(path, 3);
                TableOpen(handle);
                handle.table().replaceInteger("WRITER", writer);
                handle.table().replaceInteger("SEQ", seq);
                handle.table().commit();
                TableClose(handle);
            }
            ::_exit(0);
        }
        children.push_back(child);
    }
    for (pid_t child : children) {
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    TMOR_Apollo handle(path, 0);
    TableOpen(handle);
    // Indexed by WRITER. Slot 0 stays unused.
    std::vector<std::vector<int>> seen(3);
    for (auto& t = handle.table(); !t.eof(); t.skip())
        seen[t.getInteger("WRITER")].push_back(static_cast<int>(t.getInteger("SEQ")));
    TableClose(handle);
    for (int writer = 1; writer <= 2; ++writer) {
        ASSERT_EQ(seen[writer].size(), static_cast<std::size_t>(kEach)) << "writer " << writer;
        for (int seq = 0; seq < kEach; ++seq)
            EXPECT_EQ(seen[writer][seq], seq) << "each writer's rows arrive in order";
    }
}

// The child keeps the table open and pauses. The pipe makes the parent try only after the child's
// open has finished.
TEST(TableDurability, ALockNotHadInTimeIsTheLockedFileError) {
    test::TempDir dir;
    const std::string path = dir.file("t.dbf");
    Table::create(path, kFields);
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        Table holder(path);
        holder.open();
        char c = 1;
        (void)!::write(ready[1], &c, 1);
        ::pause();
        ::_exit(0);
    }
    char c;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    Table t(path);
    {
        // Shortens the lock wait to 200 ms for this scope only, so the blocked open fails quickly
        // with a message naming the lock.
        test::ScopedVariable lockTimeout("KELVANE_LOCK_TIMEOUT_MS", "200");
        try {
            t.open();
            ADD_FAILURE() << "the lock is held by the other process";
        } catch (const dbf::EngineError& e) {
            EXPECT_NE(std::string(e.what()).find("locked"), std::string::npos) << e.what();
        }
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    // Killing the holder releases its lock, so this open must succeed without waiting out the
    // timeout.
    t.open(); // freed at once when its holder dies
    t.close();
}

TEST(TableDurability, AWriterIsNotStarvedByProgramsThatTakeTheLockOneAfterTheOther) {
    test::TempDir dir;
    const std::string path = dir.file("t.dbf");
    Table::create(path, kFields);
    // Two programs that hand the lock to each other without a gap, as busy listings do.
    std::vector<pid_t> pollers;
    for (int i = 0; i < 2; ++i) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Each poller takes an exclusive flock on the table file, holds it 2 ms and releases
            // it, in a loop with no pause between.
            const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
            for (;;) {
                ::flock(fd, LOCK_EX);
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                ::flock(fd, LOCK_UN);
            }
        }
        pollers.push_back(child);
    }
    int had = 0;
    {
        // Each open may wait up to 5 s. A caught LockedError counts as a timed-out wait, and all
        // 10 attempts must get the lock.
        test::ScopedVariable lockTimeout("KELVANE_LOCK_TIMEOUT_MS", "5000");
        for (int attempt = 0; attempt < 10; ++attempt) {
            Table t(path);
            try {
                t.open();
                ++had;
                t.abandon();
            } catch (const dbf::LockedError&) {
            }
        }
    }
    for (pid_t child : pollers) {
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
    }
    EXPECT_EQ(had, 10) << "every wait ends with the lock, none with the lock timeout";
}

TEST(TableDurability, ATransactionTakesOnlyTablesOfItsFolderAndAJournalOfAVanishedFolderStopsNothing) {
    test::TempDir dir;
    fs::create_directories(dir.file("other"));
    Table::create(dir.file("a.dbf"), kFields);
    Table::create(dir.file("b.dbf"), kFields);
    Table::create(dir.file("other/b.dbf"), kFields);
    {
        // The transaction is bound to dir. Committing a table from dir/other must throw and write
        // nothing there.
        dbf::Transaction transaction(dir.path());
        Table b(dir.file("other/b.dbf"));
        b.open();
        b.appendBlank();
        EXPECT_THROW(transaction.commit({&b}), EngineError);
    }
    Table written(dir.file("other/b.dbf"));
    written.open();
    EXPECT_EQ(written.physicalCount(), 0u) << "nothing written";
    written.abandon();
    // A writer killed after its commit, whose staged files went with their folder: the next transaction
    // finishes what is there and goes on.
    test::writeText(dir.file("kvtx.journal"), std::string("KVTX1") + '\0' + 'R' + dir.file("gone/x.dbf.kvtx") + '\0' +
                                                  dir.file("gone/x.dbf") + '\0');
    // The next transaction must get past that record and commit. Afterwards the journal must be
    // gone.
    EXPECT_NO_THROW(writeGenerationTogether(dir.path(), 1));
    EXPECT_FALSE(fs::exists(dir.file("kvtx.journal")));
}
