// The settings table and the options record.
#include "AppFixture.h"
#include "AppPaths.h"
#include "MORApolloHelpers.h"
#include "TestSupport.h"
#include "store/AppSettings.h"

#include <stdexcept>

using namespace kelvane;

class AppSettingsTest : public test::AppFolderTest {};

// An empty table must read back as a default-constructed TRecSchedOptions. The first PutOptions
// then writes one row for each field the record stores, which here is eleven rows.
TEST_F(AppSettingsTest, AnEmptyTableGivesTheDefaultsAndTheFirstPutAddsElevenRows) {
    EXPECT_EQ(GetOptions(), TRecSchedOptions{});
    TRecSchedOptions o;
    o.StartInStealth = "Y";
    o.NextRunDisplayOption = 7;
    o.L234I = "bob";
    o.NotifyRunProblems = "Y";
    PutOptions(o);
    EXPECT_EQ(GetOptions(), o);
    const std::string table = dump(AppSettingsPath());
    // dump ends every line, the header included, with '\n', so twelve newlines mean the header
    // plus eleven setting rows.
    EXPECT_EQ(std::count(table.begin(), table.end(), '\n'), 12) << table;
    // PutOptions writes no row under this item name, so the field is absent from the dump even
    // after a full put.
    EXPECT_EQ(table.find("PCOperationRunAtPCStartup"), std::string::npos) << "never written";
}

// Duplicate rows resolve differently by path: GetOptions takes the last matching row and
// GetSetting takes the first. Trace: rows N then Y give a record with Y and a single read of N.
// PutSetting then leaves one row holding X.
TEST_F(AppSettingsTest, AWriteTakesEffectForEveryReaderAndTidiesDuplicates) {
    AddSetting("OPTIONS", "StartInStealth", "N");
    AddSetting("OPTIONS", "StartInStealth", "Y");
    AddSetting("OPTIONS", "L234I", "bob");
    EXPECT_EQ(GetOptions().StartInStealth, "Y") << "the record: the last row decides";
    std::string value = "default";
    GetSetting("OPTIONS", "StartInStealth", value);
    EXPECT_EQ(value, "N") << "one setting: the first row";
    PutSetting("OPTIONS", "StartInStealth", "X");
    // The X sits where the first StartInStealth row was, ahead of L234I, and the later Y row is
    // gone.
    EXPECT_EQ(dump(AppSettingsPath()), "SECTION,ITEM,STRVAL\nOPTIONS,StartInStealth,X\nOPTIONS,L234I,bob\n");
    EXPECT_EQ(GetOptions().StartInStealth, "X");

    // A duplicate added after a put again becomes the value the record reads, because it is the
    // last row. PutOptions must still leave the record reading back its own value.
    AddSetting("OPTIONS", "L234I", "eve");
    TRecSchedOptions o = GetOptions();
    EXPECT_EQ(o.L234I, "eve");
    o.L234I = "ann";
    PutOptions(o);
    EXPECT_EQ(GetOptions().L234I, "ann");
}

// Both stored names and given names are trimmed before they are compared, so a padded row is found
// and updated in place rather than joined by a second row.
TEST_F(AppSettingsTest, NamesCompareTrimmedOnEveryPath) {
    // A row as another tool may have stored it, with blanks around its names.
    {
        // The row goes in through the engine handle rather than AddSetting, so its leading blanks
        // reach the file untrimmed.
        TMOR_Apollo handle(AppSettingsPath(), 3);
        TableOpen(handle);
        auto& t = handle.table();
        t.replaceString("SECTION", "  OPTIONS");
        t.replaceString("ITEM", "  StartInStealth");
        t.replaceString("STRVAL", "Y");
        t.commit();
        TableClose(handle);
    }
    EXPECT_EQ(GetOptions().StartInStealth, "Y");
    std::string value = "none";
    GetSetting("OPTIONS", "StartInStealth", value);
    EXPECT_EQ(value, "Y");
    // Blanks on either side of the given names still match the padded row. The dump below shows
    // that the padded names are kept and only STRVAL changes.
    PutSetting(" OPTIONS ", "StartInStealth ", "N");
    EXPECT_EQ(GetOptions().StartInStealth, "N");
    EXPECT_EQ(dump(AppSettingsPath()), "SECTION,ITEM,STRVAL\n  OPTIONS,  StartInStealth,N\n")
        << "the row reading uses is the row written; no second row";
}

// Both PutSetting and PutOptions check the length before anything is written. A 300-byte value
// throws std::invalid_argument naming the item, and the file's bytes stay the same.
TEST_F(AppSettingsTest, AValueLongerThanItsColumnIsRefusedWithNothingWritten) {
    PutSetting("OPTIONS", "L234I", "bob");
    const std::string before = test::readText(AppSettingsPath());
    const std::string tooLong(300, 'x');
    try {
        PutSetting("OPTIONS", "L234I", tooLong);
        FAIL() << "a long value was written";
    } catch (const std::invalid_argument& e) {
        EXPECT_NE(std::string(e.what()).find("L234I"), std::string::npos) << e.what();
    }
    TRecSchedOptions o = GetOptions();
    o.StartInStealth = "Y";
    o.L234I = tooLong;
    // The record carries a valid StartInStealth change beside the long value. The byte compare
    // that follows shows that even the valid field was not written.
    EXPECT_THROW(PutOptions(o), std::invalid_argument);
    EXPECT_EQ(test::readText(AppSettingsPath()), before);
    // 254 bytes is accepted and read back whole, so the limit lies between 254 and 300 bytes.
    PutSetting("OPTIONS", "L234I", std::string(254, 'e'));
    std::string value;
    GetSetting("OPTIONS", "L234I", value);
    EXPECT_EQ(value.size(), 254u) << "a value that fits is kept whole";
}

TEST_F(AppSettingsTest, NamesAreExactButForBlanks) {
    AddSetting(" OPTIONS ", " L234I ", " spaced ");
    std::string value = "none";
    GetSetting("OPTIONS", "L234I", value);
    EXPECT_EQ(value, " spaced") << "the value as given, trailing blanks gone with the engine's read";
    value = "none";
    // No row matches the lower-case section, and GetSetting leaves the out-parameter untouched, so
    // "none" remains.
    GetSetting("options", "L234I", value);
    EXPECT_EQ(value, "none") << "case-sensitive";
    // PutSetting on a section and item with no row appends one.
    PutSetting("MAIN", "Key", "1");
    value.clear();
    GetSetting("MAIN", "Key", value);
    EXPECT_EQ(value, "1") << "a missing setting is added";
}

// A display option that parses as a number is taken as it is, and one that does not parse becomes
// 3. Trace: "12" gives 12, "twelve" gives 3.
TEST_F(AppSettingsTest, ADisplayOptionThatIsNoNumberFallsBackToThree) {
    AddSetting("OPTIONS", "NextRunDisplayOption", "12");
    AddSetting("OPTIONS", "DateAndClockDisplayOption", "twelve");
    const TRecSchedOptions o = GetOptions();
    EXPECT_EQ(o.NextRunDisplayOption, 12);
    EXPECT_EQ(o.DateAndClockDisplayOption, 3);
}
