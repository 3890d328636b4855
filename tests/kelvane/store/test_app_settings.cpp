// The settings table and the options record.
#include "AppFixture.h"
#include "AppPaths.h"
#include "store/AppSettings.h"

using namespace kelvane;

class AppSettingsTest : public test::AppFolderTest {};

TEST_F(AppSettingsTest, AnEmptyTableGivesTheDefaultsAndTheFirstPutAddsTenRows) {
    EXPECT_EQ(GetOptions(), TRecSchedOptions{});
    TRecSchedOptions o;
    o.StartInStealth = "Y";
    o.NextRunDisplayOption = 7;
    o.L234I = "bob";
    PutOptions(o);
    EXPECT_EQ(GetOptions(), o);
    const std::string table = dump(AppSettingsPath());
    EXPECT_EQ(std::count(table.begin(), table.end(), '\n'), 11) << table;
    EXPECT_EQ(table.find("PCOperationRunAtPCStartup"), std::string::npos) << "never written";
}

TEST_F(AppSettingsTest, FirstRowForOneSettingLastRowForTheRecord) {
    AddSetting("OPTIONS", "StartInStealth", "N");
    AddSetting("OPTIONS", "StartInStealth", "Y");
    EXPECT_EQ(GetOptions().StartInStealth, "Y");
    std::string value = "default";
    GetSetting("OPTIONS", "StartInStealth", value);
    EXPECT_EQ(value, "N");
    PutSetting("OPTIONS", "StartInStealth", "X");
    EXPECT_EQ(dump(AppSettingsPath()),
              "SECTION,ITEM,STRVAL\nOPTIONS,StartInStealth,X\nOPTIONS,StartInStealth,Y\n")
        << "only the first row changes";
}

TEST_F(AppSettingsTest, NamesAreExactAndSectionsTrimmedWhenAdded) {
    AddSetting(" OPTIONS ", " L234I ", " spaced ");
    std::string value = "none";
    GetSetting("OPTIONS", "L234I", value);
    EXPECT_EQ(value, " spaced") << "the value as given, trailing blanks gone with the engine's read";
    value = "none";
    GetSetting("options", "L234I", value);
    EXPECT_EQ(value, "none") << "case-sensitive";
    PutSetting("MAIN", "Key", "1");
    value.clear();
    GetSetting("MAIN", "Key", value);
    EXPECT_EQ(value, "1") << "a missing setting is added";
}

TEST_F(AppSettingsTest, ADisplayOptionThatIsNoNumberFallsBackToThree) {
    AddSetting("OPTIONS", "NextRunDisplayOption", "12");
    AddSetting("OPTIONS", "DateAndClockDisplayOption", "twelve");
    const TRecSchedOptions o = GetOptions();
    EXPECT_EQ(o.NextRunDisplayOption, 12);
    EXPECT_EQ(o.DateAndClockDisplayOption, 3);
}
