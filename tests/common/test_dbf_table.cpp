// The FoxPro table engine: file layout, reading and writing, deleted rows, memos, encryption states,
// bulk copies, foreign tables and damaged files.
#include "MORApolloHelpers.h"
#include "TableDump.h"
#include "TestSupport.h"
#include "DateTime.h"
#include "dbf/DbfTable.h"
#include "dbf/TableCipher.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>

using namespace kelvane;
using kelvane::dbf::EngineError;
using kelvane::dbf::FieldSpec;
using kelvane::dbf::Table;
namespace fs = std::filesystem;

namespace {

// The sample covers the four kinds of column the engine writes: numbers with and without decimals,
// text, logical and memo.
const std::vector<FieldSpec> kSample = {
    {"REC_NO", 'N', 10, 0}, {"TITLE", 'C', 30, 0}, {"WHEN", 'N', 20, 10}, {"ACTIVE", 'L', 1, 0}, {"DESC", 'M', 10, 0},
};
// Each record is one deletion-flag byte plus the column widths: 1 + 10 + 30 + 20 + 1 + 10 = 72
// bytes.
constexpr std::size_t kSampleRecord = 1 + 10 + 30 + 20 + 1 + 10;
// A 32-byte file header, one 32-byte descriptor per column and a terminator byte: 32 + 160 + 1 =
// 193 bytes.
constexpr std::size_t kSampleHeader = 32 + 32 * 5 + 1;

struct SampleRow {
    int recNo;
    std::string title;
    double when;
    bool active;
    std::string desc;
};

// The rows mix UTF-8 text, an empty memo, a negative date-time and a memo longer than one memo
// block.
const std::vector<SampleRow> kRows = {
    {1, "Backup", 36703.75, true, "Nightly backup\r\nof the home folder"},
    {2, "Grüße aus Köln", 45000.1234567891, false, ""},
    {3, "Report", -2.5, true, "A memo that is longer than one sixty-four byte memo block of the FoxPro memo file."},
};

void writeSample(const std::string& path, const std::vector<SampleRow>& rows = kRows) {
    Table::create(path, kSample);
    Table t(path);
    t.open();
    for (const auto& r : rows) {
        t.appendBlank();
        t.replaceInteger("REC_NO", r.recNo);
        t.replaceString("TITLE", r.title);
        t.replaceDouble("WHEN", r.when);
        t.replaceLogical("ACTIVE", r.active);
        t.replaceString("DESC", r.desc);
        t.commit();
    }
    t.close();
}

// Collects REC_NO over the rows that goTop and skip reach, so deleted rows show up as missing
// numbers.
std::vector<int> visibleRecNos(Table& t) {
    std::vector<int> out;
    for (t.goTop(); !t.eof(); t.skip())
        out.push_back(static_cast<int>(t.getInteger("REC_NO")));
    return out;
}

struct FileStamp {
    std::string bytes;
    ino_t inode;
};
// The inode shows whether the file was replaced by a new one, even when the bytes come back the
// same.
FileStamp stamp(const std::string& path) {
    struct stat st {};
    ::stat(path.c_str(), &st);
    return {test::readText(path), st.st_ino};
}

} // namespace

TEST(DbfTable, WritesFoxProLayoutAndReadsEveryValueBack) {
    test::TempDir dir;
    const std::string path = dir.file("sample.dbf");
    writeSample(path);

    const std::string bytes = test::readText(path);
    // 193 + 3 × 72 + 1 = 410 bytes; the final byte is the 0x1A end-of-file marker.
    EXPECT_EQ(bytes.size(), kSampleHeader + kRows.size() * kSampleRecord + 1);
    EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 0xF5) << "a table with a memo column is marked FoxPro 2.x + memo";
    EXPECT_EQ(static_cast<unsigned char>(bytes[29]), 0) << "our tables hold UTF-8";
    EXPECT_EQ(bytes.back(), '\x1A');
    // The first record starts at byte 193 with its deletion flag, so REC_NO fills bytes 194 to
    // 203.
    EXPECT_EQ(bytes.substr(kSampleHeader + 1, 10), "         1") << "numbers are right-aligned text";
    EXPECT_TRUE(fs::exists(dir.file("sample.fpt")));

    Table t(path);
    t.open();
    std::size_t i = 0;
    for (t.goTop(); !t.eof(); t.skip(), ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(t.getInteger("REC_NO"), kRows[i].recNo);
        EXPECT_EQ(t.getString("TITLE"), kRows[i].title);
        // 45000.1234567891 returns rounded to the nearest millisecond, not with every stored
        // decimal.
        EXPECT_EQ(t.getDouble("WHEN"), RoundToMillisecond(kRows[i].when)) << "a date-time comes back at the millisecond";
        EXPECT_EQ(t.getLogical("active"), kRows[i].active) << "column names are matched without case";
        EXPECT_EQ(t.getMemo("DESC"), kRows[i].desc);
        EXPECT_EQ(t.memoEmpty("DESC"), kRows[i].desc.empty());
    }
    EXPECT_EQ(i, kRows.size());
    t.close();
}

TEST(DbfTable, TextKeepsLeadingBlanksAndIsCutWithoutSplittingCharacters) {
    test::TempDir dir;
    const std::string path = dir.file("t.dbf");
    Table::create(path, {{"NAME", 'C', 5, 0}});
    Table t(path);
    t.open();
    t.appendBlank();
    t.replaceString("NAME", "  ab  ");
    EXPECT_EQ(t.getString("NAME"), "  ab") << "trailing blanks are removed when read, leading ones kept";
    t.replaceString("NAME", "abcdé"); // é needs two bytes; only one is left
    EXPECT_EQ(t.getString("NAME"), "abcd");
    t.abandon();
}

TEST(DbfTable, MovementPassesOverDeletedRows) {
    test::TempDir dir;
    const std::string path = dir.file("t.dbf");
    Table::create(path, {{"REC_NO", 'N', 5, 0}});
    Table t(path);
    t.open();
    for (int n = 1; n <= 5; ++n) {
        t.appendBlank();
        t.replaceInteger("REC_NO", n);
    }
    for (t.goTop(); !t.eof(); t.skip())
        if (t.getInteger("REC_NO") % 2 == 0)
            t.markDeleted();
    // Rows 2 and 4 were marked deleted while the loop walked the table, and the loop still reached
    // every other row.
    EXPECT_EQ(visibleRecNos(t), (std::vector<int>{1, 3, 5}));
    t.goBottom();
    EXPECT_EQ(t.getInteger("REC_NO"), 5);
    // skip(-1) passes over deleted rows: from 5 it lands on 3. Stepping back from 1 sets bof and
    // leaves the table on row 1.
    t.skip(-1);
    EXPECT_EQ(t.getInteger("REC_NO"), 3);
    t.skip(-1);
    t.skip(-1);
    EXPECT_TRUE(t.bof());
    EXPECT_EQ(t.getInteger("REC_NO"), 1);
    t.close();

    Table again(path);
    again.open();
    EXPECT_EQ(visibleRecNos(again), (std::vector<int>{1, 3, 5})) << "deleted marks are stored";
    // physicalCount includes deleted rows; only pack removes them.
    EXPECT_EQ(again.physicalCount(), 5u) << "deleted rows stay in the file until a pack";
    for (again.goTop(); !again.eof(); again.skip())
        again.markDeleted();
    again.goTop();
    EXPECT_TRUE(again.eof()) << "a table whose rows are all deleted looks empty";
    again.abandon();
}

TEST(DbfTable, EmptyTableIsAtItsEndAtOnce) {
    test::TempDir dir;
    const std::string path = dir.file("t.dbf");
    Table::create(path, {{"REC_NO", 'N', 5, 0}});
    Table t(path);
    t.open();
    t.goTop();
    EXPECT_TRUE(t.eof());
    t.goBottom();
    EXPECT_TRUE(t.eof());
    // On an empty table eof holds after goBottom too, and a read raises instead of returning a
    // blank value.
    EXPECT_THROW(t.getInteger("REC_NO"), EngineError) << "no row to read";
    t.close();
}

TEST(DbfTable, PackRemovesDeletedRowsAndKeepsTheirNeighboursMemos) {
    test::TempDir dir;
    const std::string path = dir.file("sample.dbf");
    writeSample(path);
    const auto before = fs::file_size(path);
    const auto memoBefore = fs::file_size(dir.file("sample.fpt"));
    {
        Table t(path);
        t.open();
        t.goTop();
        t.markDeleted();
        t.pack();
        t.close();
    }
    // Packing the first of three rows shrinks the table by exactly one 72-byte record.
    EXPECT_EQ(fs::file_size(path), before - kSampleRecord);
    EXPECT_LT(fs::file_size(dir.file("sample.fpt")), memoBefore) << "the memo file is compacted too";
    Table t(path);
    t.open();
    EXPECT_EQ(visibleRecNos(t), (std::vector<int>{2, 3}));
    t.goBottom();
    // The last row still reads its own long memo after pack, so the memo pointers were rewritten
    // to fit the compacted memo file.
    EXPECT_EQ(t.getMemo("DESC"), kRows[2].desc);
    t.close();
}

TEST(DbfTable, RewritingAMemoRebuildsTheMemoFileWithoutItsOldText) {
    // A memo changed a hundred times, by turns long and short, leaves a memo file of the texts it holds now:
    // a rewrite builds the file anew instead of appending blocks. Encrypted tables too.
    for (const bool encrypted : {false, true}) {
        SCOPED_TRACE(encrypted ? "encrypted" : "plain");
        test::TempDir dir;
        const std::string path = dir.file("sample.dbf");
        writeSample(path);
        std::uintmax_t largest = 0;
        // The memo alternates between 10 and 2000 characters; largest takes the biggest memo file
        // of rounds 0 and 1, which cover one short and one long text.
        for (int round = 0; round < 100; ++round) {
            Table t(path);
            t.open();
            // The password is set before each write; on encrypted rounds the first encrypt seals
            // the table, and later rounds need it to open the table again.
            t.setPassword("pw");
            t.goBottom();
            t.replaceString("DESC", std::string(round % 2 ? 2000 : 10, static_cast<char>('a' + round % 26)));
            if (encrypted)
                t.encrypt();
            t.close();
            if (round < 2)
                largest = std::max(largest, fs::file_size(dir.file("sample.fpt")));
        }
        EXPECT_LE(fs::file_size(dir.file("sample.fpt")), largest) << "no memo block outlives its text";
        Table t(path);
        t.open();
        t.setPassword("pw");
        t.goBottom();
        // Round 99 is odd, so the memo holds 2000 characters of 'a' + 99 % 26, which is 'v'.
        EXPECT_EQ(t.getMemo("DESC"), std::string(2000, static_cast<char>('a' + 99 % 26)));
        t.abandon();
    }
}

TEST(DbfTable, EncryptionStateChangesOnlyWhenAsked) {
    test::TempDir dir;
    const std::string path = dir.file("sample.dbf");
    writeSample(path);
    const std::string plain = test::readText(path);
    ASSERT_FALSE(dbf::isEncrypted(plain));

    {
        Table t(path);
        t.open();
        t.setPassword("secret");
        t.encrypt();
        t.close();
    }
    EXPECT_TRUE(dbf::isEncrypted(test::readText(path)));
    EXPECT_TRUE(dbf::isEncrypted(test::readText(dir.file("sample.fpt"))));

    // Encrypting an encrypted table, or reading it, rewrites nothing.
    const FileStamp sealed = stamp(path);
    {
        Table t(path);
        t.open();
        t.setPassword("secret");
        EXPECT_EQ(visibleRecNos(t), (std::vector<int>{1, 2, 3}));
        t.encrypt();
        t.close();
    }
    // Equal bytes and the same inode together show that the file was neither rewritten nor
    // replaced.
    EXPECT_EQ(stamp(path).bytes, sealed.bytes);
    EXPECT_EQ(stamp(path).inode, sealed.inode);

    {
        Table t(path);
        t.open();
        // A wrong password is refused by setPassword itself, before any value is read.
        EXPECT_THROW(t.setPassword("wrong"), EngineError);
    }
    {
        Table t(path);
        t.open();
        EXPECT_THROW(t.getInteger("REC_NO"), EngineError) << "an encrypted table is unreadable without its password";
        t.abandon();
    }
    {
        Table t(path);
        t.open();
        t.setPassword("secret");
        t.decrypt();
        t.close();
    }
    // Comparison starts after the 32-byte file header; the column descriptors and every record
    // must match the original.
    EXPECT_EQ(test::readText(path).substr(32), plain.substr(32)) << "decrypting gives back the plain table";
}

TEST(DbfTable, NumbersThatDoNotFitAndUnknownColumnsAreRefused) {
    test::TempDir dir;
    const std::string path = dir.file("sample.dbf");
    writeSample(path);
    Table t(path);
    t.open();
    t.goTop();
    try {
        t.getInteger("NOPE");
        FAIL() << "a missing column must raise";
    } catch (const EngineError& e) {
        EXPECT_NE(std::string(e.what()).find("NOPE"), std::string::npos);
        EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << "the message names the file";
    }
    // 12345678901 has 11 digits and does not fit REC_NO's width of 10.
    EXPECT_THROW(t.replaceInteger("REC_NO", 12345678901LL), EngineError);
    // Reading a text column as logical and writing text into a number column both raise rather
    // than convert.
    EXPECT_THROW(t.getLogical("TITLE"), EngineError);
    EXPECT_THROW(t.replaceString("REC_NO", "twelve"), EngineError);
    t.abandon();
}

TEST(DbfTable, CopiesMatchingRowsAndAppendsAnotherTable) {
    test::TempDir dir;
    const std::string source = dir.file("source.dbf");
    writeSample(source, {{5, "a", 1, true, "memo a"}, {6, "b", 2, false, "memo b"}, {5, "c", 3, true, ""}});
    {
        Table t(source);
        t.open();
        // Two of the three rows have REC_NO 5, and copyRowsWhere returns the count it copied.
        EXPECT_EQ(t.copyRowsWhere(dir.file("copy.dbf"), "REC_NO", 5), 2u);
        t.close();
    }
    {
        Table copy(dir.file("copy.dbf"));
        copy.open();
        for (copy.goTop(); !copy.eof(); copy.skip())
            copy.replaceInteger("REC_NO", 9);
        copy.close();
    }
    Table t(source);
    t.open();
    ASSERT_TRUE(t.appendFrom(dir.file("copy.dbf")));
    // appendFrom adds the copied rows after the existing ones, in their order, with the REC_NO of
    // 9 they were given.
    EXPECT_EQ(visibleRecNos(t), (std::vector<int>{5, 6, 5, 9, 9}));
    t.goBottom();
    // The second-to-last row is the first copied row, and its memo came across with it.
    t.skip(-1);
    EXPECT_EQ(t.getString("TITLE"), "a");
    EXPECT_EQ(t.getMemo("DESC"), "memo a");
    // A missing source table gives false instead of an exception.
    EXPECT_FALSE(t.appendFrom(dir.file("missing.dbf")));
    t.close();
}

TEST(DbfTable, ReadsTablesOfOtherProgramsInTheirCodePage) {
    for (const std::string name : {"foxpro_memo_cp1252", "dbase3_cp437"}) {
        SCOPED_TRACE(name);
        test::TempDir dir;
        // Copies, since a table opened for writing may be rewritten.
        fs::copy(test::testData("foreign/" + name + ".dbf"), dir.file(name + ".dbf"));
        // Not every foreign table has a memo file, so the .fpt is copied only when one exists.
        if (fs::exists(test::testData("foreign/" + name + ".fpt")))
            fs::copy(test::testData("foreign/" + name + ".fpt"), dir.file(name + ".fpt"));
        std::ostringstream csv;
        // An empty password reads these tables as plain ones.
        dumpTableCsv(dir.file(name + ".dbf"), "", csv);
        EXPECT_EQ(csv.str(), test::readText(test::testData("foreign/" + name + ".csv")));
        EXPECT_EQ(test::readText(dir.file(name + ".dbf")), test::readText(test::testData("foreign/" + name + ".dbf")))
            << "reading changes nothing";
    }
}

TEST(DbfTable, WritesBackInTheTablesOwnCodePage) {
    test::TempDir dir;
    const std::string path = dir.file("t.dbf");
    fs::copy(test::testData("foreign/foxpro_memo_cp1252.dbf"), path);
    fs::copy(test::testData("foreign/foxpro_memo_cp1252.fpt"), dir.file("t.fpt"));
    {
        Table t(path);
        t.open();
        t.goTop();
        t.replaceString("NAME", "Crème brûlée");
        t.close();
    }
    const std::string bytes = test::readText(path);
    EXPECT_NE(bytes.find("Cr\xE8me br\xFBl\xE9" "e"), std::string::npos) << "stored as Windows-1252";
    Table t(path);
    t.open();
    t.goTop();
    EXPECT_EQ(t.getString("NAME"), "Crème brûlée");
    // Rewriting NAME leaves the memo of the same row as it was.
    EXPECT_EQ(t.getMemo("NOTES"), "first line\r\nsecond line");
    t.close();
}

// Damaged files: every case raises an error that names the file, and the files stay as they were.
struct DamageCase {
    // damage edits the in-memory copies of both files; removeMemo deletes the memo file instead of
    // writing it back.
    const char* name;
    void (*damage)(std::string& dbf, std::string& fpt);
    bool removeMemo;
    bool valueOnly = false; // found only when the value is read; the rest of the table may still be written
};

// Each case breaks one thing: the header, the record count, the header size, the record size, a
// column type, the column terminator, the table type byte, a memo pointer, memo length or memo
// file, or one stored number.
const DamageCase kDamage[] = {
    {"truncated header", [](std::string& d, std::string&) { d.resize(20); }, false},
    {"record count beyond the file", [](std::string& d, std::string&) { d[4] = '\x40'; d[5] = '\x42'; }, false},
    {"header size beyond the file", [](std::string& d, std::string&) { d[8] = '\xFF'; d[9] = '\x7F'; }, false},
    {"header size too small", [](std::string& d, std::string&) { d[8] = 40; d[9] = 0; }, false},
    {"record size that does not match the columns", [](std::string& d, std::string&) { d[10] += 3; }, false},
    {"unknown column type", [](std::string& d, std::string&) { d[32 + 32 + 11] = 'X'; }, false},
    {"column list without terminator",
     [](std::string& d, std::string&) { d[kSampleHeader - 1] = 'Z'; }, false},
    {"not a FoxPro table", [](std::string& d, std::string&) { d[0] = '\x30'; }, false},
    {"memo pointer past the end of the memo file",
     [](std::string& d, std::string&) { d.replace(kSampleHeader + kSampleRecord - 10, 10, "    999999"); }, false},
    {"memo text past the end of the memo file",
     [](std::string&, std::string& f) { f[512 + 4] = '\x7F'; }, false},
    {"memo file truncated", [](std::string&, std::string& f) { f.resize(100); }, false},
    {"memo file missing", [](std::string&, std::string&) {}, true},
    {"invalid memo pointer", [](std::string& d, std::string&) { d.replace(kSampleHeader + kSampleRecord - 10, 10, "      1x2 "); }, false},
    {"number column holding letters", [](std::string& d, std::string&) { d.replace(kSampleHeader + 1, 10, "    twelve"); }, false, true},
};

TEST(DbfTable, DamagedFilesRaiseAnErrorNamingTheFileAndWriteNothing) {
    for (const auto& c : kDamage) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        const std::string path = dir.file("sample.dbf");
        writeSample(path);
        std::string dbf = test::readText(path);
        std::string fpt = test::readText(dir.file("sample.fpt"));
        // Every case starts from a freshly written sample table, so no case depends on the damage
        // done by another.
        c.damage(dbf, fpt);
        test::writeText(path, dbf);
        if (c.removeMemo)
            fs::remove(dir.file("sample.fpt"));
        else
            test::writeText(dir.file("sample.fpt"), fpt);

        std::ostringstream out;
        try {
            dumpTableCsv(path, "", out);
            FAIL() << "a damaged table must raise";
        } catch (const EngineError& e) {
            const std::string message = e.what();
            // Memo faults may name the .fpt file instead of the table, so either path counts.
            EXPECT_TRUE(message.find(path) != std::string::npos || message.find(dir.file("sample.fpt")) != std::string::npos)
                << message;
        }
        // Letters in a number column raise only when that value is read, so the write check below
        // is skipped for that case.
        if (c.valueOnly)
            continue;
        // A write attempt through the handle fails the same way and leaves the bytes alone.
        try {
            // The write goes through the handle, as the application does; errors are swallowed
            // here because only the untouched bytes matter below.
            TMOR_Apollo handle(path, 3);
            TableOpen(handle);
            handle.table().replaceString("DESC", "new memo");
            TableClose(handle);
        } catch (const EngineError&) {
        }
        EXPECT_EQ(test::readText(path), dbf);
        if (!c.removeMemo) {
            EXPECT_EQ(test::readText(dir.file("sample.fpt")), fpt);
        }
        // The failed write must leave no temporary file ending in .kvtmp next to the table.
        EXPECT_FALSE(fs::exists(path + ".kvtmp"));
    }
}
