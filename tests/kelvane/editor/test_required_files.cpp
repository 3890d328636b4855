// Pre-conditions of an item: its lists of files that must exist, stored all or nothing, and the rules of the
// minimum free disk space.
#include "AppFixture.h"
#include "AppPaths.h"
#include "Processes.h"
#include "dbf/DbfTable.h"
#include "editor/FreeSpace.h"
#include "editor/ItemFile.h"
#include "editor/RequiredFiles.h"

#include <cstdlib>

using namespace kelvane;
using Paths = std::vector<std::string>;

namespace {
const std::string kControl =
    "holds a line break, a tab or another control character, which a path of this list cannot keep";
}

// Fixture on test::AppFolderTest whose helpers write rows straight into the two tables and read
// them back, so a test can set up a list without going through the code it checks.
class RequiredFilesTest : public test::AppFolderTest {
protected:
    // Appends a raw row with no check on the path, so a test can interleave items (7, 8, 7) and
    // see whether the code under test keeps each item's order and leaves other items alone.
    void addPath(const std::string& table, int recNo, const std::string& path) {
        appendRow(table, {{"REC_NO", std::to_string(recNo)}, {"FILE_PATH", path}});
    }
    // Both tables as they are on disk, byte for byte.
    std::string tables() { return test::readText(ReqFilesExistAndPath()) + test::readText(ReqFilesExistORPath()); }
    // Pads both lists with empty cells to kMaxRequiredFiles, as the dialog's grid holds them;
    // {"/or/one"} becomes that path followed by blank cells up to the limit.
    RequiredFilesValues values(const Paths& andPaths, const Paths& orPaths) {
        RequiredFilesValues v;
        v.andSlots = andPaths;
        v.orSlots = orPaths;
        v.andSlots.resize(kMaxRequiredFiles);
        v.orSlots.resize(kMaxRequiredFiles);
        return v;
    }
};

// A null pointer for a list means that list is not touched, while a pointer to an empty vector
// clears it; both cases appear below.
TEST_F(RequiredFilesTest, ReplacingAListKeepsItsOrderAndLeavesOtherItemsAlone) {
    addPath(ReqFilesExistAndPath(), 7, "/old/one");
    addPath(ReqFilesExistAndPath(), 8, "/other/item");
    addPath(ReqFilesExistAndPath(), 7, "/old/two");
    addPath(ReqFilesExistORPath(), 7, "/or/kept");
    const Paths given{"/z/last first", "   ", "  /lead/blanks", "/a"};
    // Success is an empty result; a refusal comes back as the message text that later tests
    // compare.
    ASSERT_FALSE(ReplaceRequiredFiles(7, &given, nullptr));
    // The blank "   " is dropped, but "  /lead/blanks" keeps its leading blanks, so only paths
    // made of nothing but blanks count as empty.
    EXPECT_EQ(ReadRequiredFiles(RequiredList::And, 7), (Paths{"/z/last first", "  /lead/blanks", "/a"}))
        << "in the given order, blank paths dropped, leading blanks kept";
    EXPECT_EQ(ReadRequiredFiles(RequiredList::And, 8), (Paths{"/other/item"}));
    EXPECT_EQ(ReadRequiredFiles(RequiredList::Or, 7), (Paths{"/or/kept"})) << "a list not given stays";
    // Counting raw rows shows the old rows for item 7 were deleted from the table, not just
    // skipped when read.
    EXPECT_EQ(countRows(ReqFilesExistAndPath(), 7), 3u) << "the old rows are gone, not only hidden";

    const Paths none;
    // Empty lists given for both sides remove every row of item 7 from both tables, while item 8's
    // interleaved row survives.
    ASSERT_FALSE(ReplaceRequiredFiles(7, &none, &none));
    EXPECT_EQ(countRows(ReqFilesExistAndPath(), 7), 0u);
    EXPECT_EQ(countRows(ReqFilesExistORPath(), 7), 0u);
    EXPECT_EQ(ReadRequiredFiles(RequiredList::And, 8), (Paths{"/other/item"}));
}

// Each refusal below is checked against a byte-for-byte snapshot of both tables, so neither list
// may be written when the other one fails.
TEST_F(RequiredFilesTest, AReplacementIsAllOrNothing) {
    addPath(ReqFilesExistAndPath(), 7, "/and/old");
    addPath(ReqFilesExistORPath(), 7, "/or/old");
    const std::string before = tables();
    const Paths andPaths{"/and/new"};

    const Paths badOr{"/fine", "/bad\tpath"};
    // The AND list is valid, yet nothing is written; paths count from 1, so "/bad\tpath", the
    // second entry, is "Path 2".
    EXPECT_EQ(ReplaceRequiredFiles(7, &andPaths, &badOr), "Path 2 of the OR list " + kControl + ".");
    EXPECT_EQ(tables(), before) << "a refusal changes neither list";

    Paths tooMany(kMaxRequiredFiles + 1, "/f");
    // kMaxRequiredFiles + 1 paths give 256, one over the 255 a list may hold.
    EXPECT_EQ(ReplaceRequiredFiles(7, &andPaths, &tooMany), "The OR list holds 256 paths; a list holds at most 255.");
    EXPECT_EQ(tables(), before);

    const Paths orPaths{"/or/new"};
    {
        // The lock lives only for this block; while it is held, the replace returns the lock
        // message rather than writing one table alone.
        test::LockHolder held(ReqFilesExistORPath()); // another writer holds the OR list
        EXPECT_EQ(ReplaceRequiredFiles(7, &andPaths, &orPaths), "Record already in use!");
    }
    // Even the AND table, which was free to write, is unchanged on disk.
    EXPECT_EQ(tables(), before) << "the AND list, already rewritten in memory, is not written alone";
    EXPECT_EQ(ReadRequiredFiles(RequiredList::And, 7), (Paths{"/and/old"}));

    // Once the lock is released, the same call succeeds, so the refused attempt left nothing
    // behind that blocks it.
    ASSERT_FALSE(ReplaceRequiredFiles(7, &andPaths, &orPaths));
    EXPECT_EQ(ReadRequiredFiles(RequiredList::And, 7), andPaths);
    EXPECT_EQ(ReadRequiredFiles(RequiredList::Or, 7), orPaths);
}

// RequiredPathProblem returns nullopt for an accepted path, or the tail of the refusal message
// that callers put after their own wording.
TEST(RequiredPaths, WhatTheListsRefuse) {
    struct Case {
        const char* name;
        std::string path;
        std::optional<std::string> problem;
    };
    // Length limit traced: "/" plus 253 x is 254 bytes and passes, while "/" plus 254 x is 255
    // bytes and is refused; DEL (0x7f) counts as a control character, and a lone 0xe9 byte is not
    // valid UTF-8.
    const Case cases[] = {
        {"a plain path", "/data/in.csv", std::nullopt},
        {"leading blanks", "   /data/in.csv", std::nullopt},
        {"the widest path", "/" + std::string(253, 'x'), std::nullopt},
        {"a path one byte too long", "/" + std::string(254, 'x'),
         "is longer than the 254 bytes a path of this list can hold"},
        {"a line feed", "/a\nTITLE=x", kControl},
        {"a carriage return", "/a\r", kControl},
        {"a tab", "/a\tb", kControl},
        {"DEL", "/a\x7f", kControl},
        {"not UTF-8", "/caf\xe9", "is not UTF-8 text"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RequiredPathProblem(c.path), c.problem) << c.name;
}

// Saving the dialog turns each list's emptiness into the FEXIST_AND and FEXIST_OR flags, copies
// deleteOr into DEL_OR_F, and sets PREC_EXIST when either list has a path.
TEST_F(RequiredFilesTest, SavingTheDialogSetsTheFlagsAsTheListsAre) {
    TSchedRecord r = makeItem(7, "Needs files");
    RequiredFilesValues v = values({"", "/and/one", "  ", "  /and/two"}, {"/or/one"});
    v.deleteOr = true;
    ASSERT_FALSE(SaveRequiredFiles(7, v, r));
    EXPECT_TRUE(r.FEXIST_AND);
    EXPECT_TRUE(r.FEXIST_OR);
    EXPECT_FALSE(r.DEL_AND_F);
    EXPECT_TRUE(r.DEL_OR_F);
    EXPECT_TRUE(r.PREC_EXIST);
    EXPECT_EQ(r.Changed, 1);
    // The blank cells "" and "  " are dropped, so the stored list is compact and keeps "
    // /and/two" with its blanks.
    EXPECT_EQ(ReadRequiredFiles(RequiredList::And, 7), (Paths{"/and/one", "  /and/two"}));

    RequiredFilesValues loaded;
    // Loading pads the compacted list back to kMaxRequiredFiles cells, so "  /and/two" moves from
    // cell 3 to cell 1 and the cells after it are empty.
    ASSERT_FALSE(LoadRequiredFilesValues(7, r, loaded));
    EXPECT_EQ(loaded.andSlots.size(), kMaxRequiredFiles);
    EXPECT_EQ(loaded.andSlots[1], "  /and/two");
    EXPECT_EQ(loaded.andSlots[2], "");
    EXPECT_TRUE(loaded.deleteOr);

    // Only blank cells: no flag, no row.
    r.Changed = 0;
    // Cells holding only blanks clear the flags and delete the rows; Changed turns to 1 because
    // flags that were set are now cleared.
    ASSERT_FALSE(SaveRequiredFiles(7, values({"   "}, {""}), r));
    EXPECT_FALSE(r.FEXIST_AND);
    EXPECT_FALSE(r.FEXIST_OR);
    EXPECT_FALSE(r.PREC_EXIST);
    EXPECT_EQ(r.Changed, 1);
    EXPECT_EQ(countRows(ReqFilesExistAndPath(), 7), 0u);
    EXPECT_EQ(countRows(ReqFilesExistORPath(), 7), 0u);

    r.Changed = 0;
    // Saving empty lists when the flags are already clear leaves Changed at 0, so Changed is set
    // only when the save alters something.
    ASSERT_FALSE(SaveRequiredFiles(7, values({}, {}), r));
    EXPECT_EQ(r.Changed, 0) << "nothing changed";
}

// The message counts grid rows from 1, including blank cells: "/two\nlines" sits after an empty
// cell and is reported as row 3.
TEST_F(RequiredFilesTest, ARefusedSaveNamesTheListAndTheRowAndChangesNothing) {
    TSchedRecord r = makeItem(7, "Needs files");
    addPath(ReqFilesExistORPath(), 7, "/or/old");
    const std::string before = tables();
    const TSchedRecord unchanged = r;
    EXPECT_EQ(SaveRequiredFiles(7, values({"/fine"}, {"/ok", "", "/two\nlines"}), r),
              "The path in row 3 of Required Files Using OR " + kControl + ".  Please correct it before saving.");
    // The whole record is compared, so a refusal must not touch any flag or Changed.
    EXPECT_EQ(r, unchanged);
    EXPECT_EQ(tables(), before);
}

// Removing a row shifts the non-blank cells after it up and fills the end with empty cells,
// keeping the grid's size; blank cells before the row stay where they are.
TEST_F(RequiredFilesTest, DeleteMovesTheFollowingPathsUp) {
    struct Case {
        const char* name;
        Paths cells;
        std::size_t row;
        Paths expected;
    };
    // First case traced: removing "b" from {"a","b","","c",""} leaves "c" as the only later path,
    // so it moves to cell 1 and the other three cells are empty; a row past the end leaves the
    // cells unchanged.
    const Case cases[] = {
        {"a middle row", {"a", "b", "", "c", ""}, 1, {"a", "c", "", "", ""}},
        {"blank rows before it stay", {"", "a", "b", " ", "c"}, 1, {"", "b", "c", "", ""}},
        {"the first row", {"a", "", "b"}, 0, {"b", "", ""}},
        {"a row beyond the grid", {"a"}, 3, {"a"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RemoveRequiredFileSlot(c.cells, c.row), c.expected) << c.name;
}

// AcceptMinFreeDiskSpace trims each box, then refuses a folder without megabytes, megabytes
// without a folder, anything but digits, or more than 18 digits; a refusal names the box to focus.
TEST(FreeSpace, TheDialogsRules) {
    struct Case {
        const char* name;
        const char* windows;
        const char* directory;
        const char* directoryMegabytes;
        std::optional<std::string> message;
        std::optional<FreeSpaceField> field;
    };
    const Case cases[] = {
        {"nothing", "", "", "", std::nullopt, std::nullopt},
        {"the system drive alone", " 500 ", "", "", std::nullopt, std::nullopt},
        {"a folder with its megabytes", "", " /mnt/data ", "20", std::nullopt, std::nullopt},
        {"a folder without megabytes", "", "/mnt/data", " ", kDirectoryNeedsMegabytesMessage,
         FreeSpaceField::DirectoryMegabytes},
        {"megabytes without a folder", "", "", "20", kMegabytesNeedDirectoryMessage, FreeSpaceField::Directory},
        {"pasted letters", "12a", "", "", kOnlyNumbersMessage, FreeSpaceField::WindowsMegabytes},
        {"a sign", "", "/mnt", "-5", kOnlyNumbersMessage, FreeSpaceField::DirectoryMegabytes},
        {"19 digits", "1234567890123456789", "", "", "A minimum of free megabytes may have at most 18 digits.",
         FreeSpaceField::WindowsMegabytes},
        {"a line break in the folder", "", "/mnt\nDRIVE1=x", "5",
         "The Directory On Disk Drive To Perform Minimum Disk Space Check box holds a line break, a tab or another "
         "control character, which it cannot keep.  Please remove it.",
         FreeSpaceField::Directory},
    };
    for (const Case& c : cases) {
        // Positional fields: Windows megabytes, folder, folder megabytes, then the accepted and
        // anyGiven flags, both starting at 0.
        TMinFreeDiskSpaceInfo info{c.windows, c.directory, c.directoryMegabytes, 0, 0};
        const TMinFreeDiskSpaceInfo before = info;
        const auto refusal = AcceptMinFreeDiskSpace(info);
        EXPECT_EQ(refusal.has_value(), c.message.has_value()) << c.name;
        // On a refusal, accepted stays 0 and the boxes keep their untrimmed text.
        if (refusal && c.message) {
            EXPECT_EQ(refusal->message, *c.message) << c.name;
            EXPECT_EQ(refusal->field, c.field) << c.name;
            EXPECT_EQ(info.accepted, 0) << c.name;
            EXPECT_EQ(info.windowsMegabytes, before.windowsMegabytes) << c.name;
        }
    }

    // Accepting stores the trimmed text back into info and sets accepted and anyGiven to 1.
    TMinFreeDiskSpaceInfo info{" 500 ", " /mnt/data ", "20 ", 0, 0};
    ASSERT_FALSE(AcceptMinFreeDiskSpace(info));
    EXPECT_EQ(info.windowsMegabytes, "500");
    EXPECT_EQ(info.directory, "/mnt/data");
    EXPECT_EQ(info.directoryMegabytes, "20");
    EXPECT_EQ(info.accepted, 1);
    EXPECT_EQ(info.anyGiven, 1);
    TSchedRecord r;
    // Copies the three values into MN_W_MEGS, DRIVE1 and MN_MG_DR1 and marks the record changed.
    MinFreeDiskSpaceToRecord(info, r);
    EXPECT_EQ(r.MN_W_MEGS, "500");
    EXPECT_EQ(r.DRIVE1, "/mnt/data");
    EXPECT_EQ(r.MN_MG_DR1, "20");
    EXPECT_EQ(r.Changed, 1);
    EXPECT_TRUE(MinFreeDiskSpaceGiven(r));

    // With accepted at 0 the record stays equal to a default one, even though a Windows value was
    // typed.
    TMinFreeDiskSpaceInfo cancelled{"1", "", "", 0, 0};
    TSchedRecord untouched;
    MinFreeDiskSpaceToRecord(cancelled, untouched);
    EXPECT_EQ(untouched, TSchedRecord{}) << "a dialog not accepted changes nothing";

    // All boxes empty is accepted, with anyGiven left at 0.
    TMinFreeDiskSpaceInfo empty{"", "", "", 0, 0};
    ASSERT_FALSE(AcceptMinFreeDiskSpace(empty));
    EXPECT_EQ(empty.anyGiven, 0);
}

TEST(FreeSpace, ShownValuesAndKeys) {
    // A stored "0" is shown as an empty box, the same as no value.
    EXPECT_EQ(MegabytesShown("0"), "");
    EXPECT_EQ(MegabytesShown("10"), "10");
    EXPECT_EQ(MegabytesShown(""), "");
    EXPECT_TRUE(MegabyteKeyAccepted(MegabyteKey::Digit));
    EXPECT_TRUE(MegabyteKeyAccepted(MegabyteKey::Editing));
    EXPECT_TRUE(MegabyteKeyAccepted(MegabyteKey::NoText));
    // Keypad digits are refused even though they type digits; only the main digit keys, editing
    // keys and keys that type no text pass.
    EXPECT_FALSE(MegabyteKeyAccepted(MegabyteKey::KeypadDigit)) << "the keypad is refused like a letter";
    EXPECT_FALSE(MegabyteKeyAccepted(MegabyteKey::OtherText));
    EXPECT_TRUE(IsMegabyteText(""));
    // IsMegabyteText allows empty text and up to 18 digits but, unlike AcceptMinFreeDiskSpace, no
    // blanks.
    EXPECT_TRUE(IsMegabyteText("123456789012345678"));
    EXPECT_FALSE(IsMegabyteText("1234567890123456789"));
    EXPECT_FALSE(IsMegabyteText(" 5"));
}

// Section names match whatever their case, CRLF and LF both end lines, and blank lines are
// skipped; each path line, including one with "=" or a leading ";", is kept as written.
TEST(ItemFileLists, SectionsOfAnItemFile) {
    ItemFileLists lists;
    ASSERT_FALSE(
        ParseItemFileLists("[ITEM]\r\nTITLE=x\r\n[required_and]\r\n/a=b\r\n\r\n  /lead\r\n;not a comment\r\n", lists));
    ASSERT_TRUE(lists.requiredAnd);
    EXPECT_EQ(*lists.requiredAnd, (Paths{"/a=b", "  /lead", ";not a comment"}));
    EXPECT_FALSE(lists.requiredOr) << "an absent section leaves that list alone";

    // Reusing lists shows each parse resets both fields: requiredAnd, set by the previous parse,
    // is absent again.
    ASSERT_FALSE(ParseItemFileLists("[ITEM]\n[REQUIRED_OR]\n\n", lists));
    EXPECT_FALSE(lists.requiredAnd);
    ASSERT_TRUE(lists.requiredOr);
    EXPECT_TRUE(lists.requiredOr->empty()) << "present but empty: the list is cleared";

    struct Case {
        std::string text;
        std::string message;
    };
    // Line numbers count from the first line of the text, section headers included; a second
    // section of the same name, in any case, is refused.
    const Case cases[] = {
        {"[ITEM]\n[REQUIRED_OR]\n/a\n/b\tc\n", "The path on line 4 of section [REQUIRED_OR] " + kControl},
        {"[REQUIRED_AND]\n/caf\xe9\n", "The path on line 2 of section [REQUIRED_AND] is not UTF-8 text"},
        {"[REQUIRED_AND]\n/a\n[ITEM]\n[Required_And]\n/b\n",
         "The item file has a second [REQUIRED_AND] section, on line 4"},
    };
    for (const Case& c : cases) {
        // A fresh ItemFileLists per case shows a refusal fills in nothing, not even a section read
        // before the faulty line.
        ItemFileLists untouched;
        EXPECT_EQ(ParseItemFileLists(c.text, untouched), c.message);
        EXPECT_FALSE(untouched.requiredAnd);
    }
    std::string full = "[REQUIRED_AND]\n";
    for (std::size_t i = 0; i <= kMaxRequiredFiles; ++i)
        full += "/f" + std::to_string(i) + "\n";
    EXPECT_EQ(ParseItemFileLists(full, lists),
              "The path on line 257 of section [REQUIRED_AND] is one too many: a list holds at most 255 paths");
}
