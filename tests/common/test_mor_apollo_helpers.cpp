// The table handle: open states and start positions, encryption at close, pack, table creation messages.
#include "MORApolloHelpers.h"
#include "TestSupport.h"
#include "dbf/TableCipher.h"

#include <filesystem>
#include <gtest/gtest.h>

using namespace kelvane;
namespace fs = std::filesystem;

namespace {

// Builds a plain table with a numeric REC_NO and a text NOTE field. It appends one blank row per
// given number in the order given, then closes the table so the file is complete before any handle
// opens it.
std::string makeTable(const test::TempDir& dir, std::initializer_list<int> recNos) {
    const std::string path = dir.file("t.dbf");
    dbf::Table::create(path, {{"REC_NO", 'N', 10, 0}, {"NOTE", 'C', 20, 0}});
    dbf::Table t(path);
    t.open();
    for (int n : recNos) {
        t.appendBlank();
        t.replaceInteger("REC_NO", n);
    }
    t.close();
    return path;
}

} // namespace

// State 1 with start 0 keeps three rows with the first current. State 0 with start position 5,
// past the three rows, ends on the last row, 3. State 3 adds a row, giving four rows with REC_NO
// 0.
TEST(MORApolloHelpers, OpenPositionsAsAsked) {
    test::TempDir dir;
    const std::string path = makeTable(dir, {1, 2, 3});
    struct Case {
        int openState, startPosition;
        std::size_t physicalRows;
        int current;
    };
    for (const Case& c : {Case{1, 0, 3, 1}, Case{0, 5, 3, 3}, Case{3, 0, 4, 0}}) {
        // Packs both numbers into one trace label, e.g. state 3 with start 0 shows as 30.
        SCOPED_TRACE(c.openState * 10 + c.startPosition);
        TMOR_Apollo h(path, c.openState);
        h.StartPosition = c.startPosition;
        TableOpen(h);
        EXPECT_EQ(h.table().physicalCount(), c.physicalRows);
        EXPECT_EQ(h.table().getInteger("REC_NO"), c.current) << "state 3 appends a blank row and makes it current";
        // abandon drops the open table without writing, so the row appended under state 3 never
        // reaches the file.
        h.table().abandon(); // keep the table as it was for the next case
    }
}

TEST(MORApolloHelpers, PlainTableIsEncryptedAtCloseUnlessKeptDecrypted) {
    test::TempDir dir;
    const std::string path = makeTable(dir, {7});
    // The table starts plain, so this first open must succeed without decrypting anything.
    ASSERT_FALSE(dbf::isEncrypted(test::readText(path)));
    {
        TMOR_Apollo h(path);
        TableOpen(h);
        EXPECT_EQ(h.table().getInteger("REC_NO"), 7) << "a never encrypted table opens";
        // An ordinary TableClose encrypts the file, as the following check shows.
        TableClose(h);
    }
    EXPECT_TRUE(dbf::isEncrypted(test::readText(path)));
    {
        TMOR_Apollo h(path);
        // With KeepDecrypted set, the encrypted table is opened and written back plain at close.
        h.KeepDecrypted = true;
        TableOpen(h);
        TableClose(h);
    }
    EXPECT_FALSE(dbf::isEncrypted(test::readText(path))) << "readable without the password";
    {
        TMOR_Apollo h(path);
        TableOpen(h);
        // The edit changes only the open copy; because TableClose never runs, leaving the scope
        // must not write it.
        h.table().edit();
        h.table().replaceInteger("REC_NO", 8);
    } // left without TableClose, as by an operation that failed: nothing is written
    EXPECT_FALSE(dbf::isEncrypted(test::readText(path)));
    {
        TMOR_Apollo h(path);
        TableOpen(h);
        EXPECT_EQ(h.table().getInteger("REC_NO"), 7) << "the change was dropped";
        TableClose(h);
    }
    EXPECT_TRUE(dbf::isEncrypted(test::readText(path))) << "the next ordinary close encrypts it again";
}

TEST(MORApolloHelpers, ScanByRecordNumberPassesOverDeletedRows) {
    test::TempDir dir;
    const std::string path = makeTable(dir, {4, 5, 6});
    {
        TMOR_Apollo h(path);
        TableOpen(h);
        auto& t = h.table();
        // Skips from the first row to the one holding 5 and marks it deleted; TableClose then
        // keeps the mark in the file.
        while (!t.eof() && t.getInteger("REC_NO") != 5)
            t.skip();
        t.markDeleted();
        TableClose(h);
    }
    TMOR_Apollo h(path);
    TableOpen(h);
    bool found = false;
    // A plain skip loop from the start must never stop on the row marked deleted.
    for (auto& t = h.table(); !t.eof(); t.skip())
        found = found || t.getInteger("REC_NO") == 5;
    EXPECT_FALSE(found);
    TableClose(h);
}

TEST(MORApolloHelpers, PackShrinksTheFileAndKeepsTheHandleForClose) {
    test::TempDir dir;
    const std::string path = makeTable(dir, {1, 2});
    {
        TMOR_Apollo h(path);
        TableOpen(h);
        h.table().markDeleted();
        TableClose(h);
    }
    const auto before = fs::file_size(path);
    TMOR_Apollo h(path);
    // TablePack opens the table itself, drops the deleted row so one physical row is left, and
    // keeps the handle open so TableClose still works. The smaller file afterwards shows the row
    // was removed on disk.
    TablePack(h);
    EXPECT_EQ(h.table().physicalCount(), 1u);
    TableClose(h);
    EXPECT_LT(fs::file_size(path), before);
}

TEST(MORApolloHelpers, EmptyTableNameAndCreationFailuresShowTheirMessages) {
    test::TempDir dir;
    test::CapturedMessages captured;
    // A name of only blanks counts as missing. TableOpen shows a message instead of throwing and
    // leaves Table empty, so later table() calls throw EngineError.
    TMOR_Apollo h("   ");
    TableOpen(h);
    EXPECT_FALSE(h.Table);
    EXPECT_THROW(h.table(), dbf::EngineError) << "the caller's following calls fail";

    std::unique_ptr<TableDefinition> def;
    // An empty file name makes CreateTableFile fail at once.
    EXPECT_FALSE(CreateTableFile("", 2, def));
    ASSERT_TRUE(CreateTableFile(dir.file("new.dbf"), 2, def));
    // defineField takes its two numbers in the opposite order to the field specs given to
    // dbf::Table::create above.
    def->defineField("REC_NO", 'N', 0, 10);
    // 'Q' is not an accepted field type, so FinishTableFile fails, yet it still releases def and
    // leaves it null.
    def->defineField("BAD", 'Q', 0, 3);
    EXPECT_FALSE(FinishTableFile(def, dir.file("new.dbf")));
    EXPECT_FALSE(def) << "the definition is freed either way";
    // Three messages are expected in all, from the failed open and the two failed creation steps.
    EXPECT_EQ(captured.messages, (std::vector<std::string>{"Can not create dataset because table name is missing.",
                                                           "Create failed",
                                                           "Create failed for table " + dir.file("new.dbf")}));

    ASSERT_TRUE(CreateTableFile(dir.file("view.dbf"), 2, def));
    def->defineField("LAUNCH_DT", 'C', 0, 25);
    def->defineField("FILE_SIZE", 'N', 0, 15);
    // The creation steps write the table plain, not encrypted.
    EXPECT_TRUE(FinishTableFile(def, dir.file("view.dbf")));
    EXPECT_FALSE(dbf::isEncrypted(test::readText(dir.file("view.dbf")))) << "created tables are plain";
}

TEST(MORApolloHelpers, OpeningATableTwiceInOneProgramFailsAtOnce) {
    test::TempDir dir;
    const std::string path = makeTable(dir, {1});
    TMOR_Apollo first(path);
    TableOpen(first);
    TMOR_Apollo second(path);
    // A second handle on a table this process already holds throws EngineError rather than
    // blocking on the process's own lock.
    EXPECT_THROW(TableOpen(second), dbf::EngineError) << "instead of waiting for our own lock";
}
