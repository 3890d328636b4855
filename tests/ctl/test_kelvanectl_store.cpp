// kelvanectl on items, settings and users, with its login.
#include "AppPaths.h"
#include "CtlFixture.h"
#include "store/AppSettings.h"
#include "store/MORKelvaneDBTools.h"
#include "store/SchedItemInfo.h"
#include "users/UserMaintenance.h"

#include <cstdlib>
#include <filesystem>

using namespace kelvane;
namespace fs = std::filesystem;

// Exercises the tool's commands on items, settings, options, sort and users through the fixture's
// ctl and admin helpers; the tests use admin for Administrator's commands. A login comes either
// from --user with KELVANE_PASSWORD, or, once SkipLoginScreenWhenStarted is Y, from the last login
// stored in OPTIONS L234I. Each command then checks the user's rights against the item's author.
// One test builds a second application folder by rerunning SetUp, makes the same changes there
// through the main window's library calls, and compares the tables. Status 1 marks a refusal and 2
// a usage error.
class KelvanectlStoreTest : public test::KelvanectlTest {};

TEST_F(KelvanectlStoreTest, CommandsNeedALogin) {
    insertItem(makeItem(1, "One"));
    Result refused = ctl({"show", "1"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("not logged in: give --user ID"), std::string::npos);

    EXPECT_EQ(admin({"setting", "put", "OPTIONS", "SkipLoginScreenWhenStarted", "Y"}).status, 0);
    // L234I cannot be set with setting put; the put is refused with status 1.
    EXPECT_EQ(admin({"setting", "put", "OPTIONS", "L234I", "Administrator"}).status, 1)
        << "L234I is written only by a login";
    EXPECT_EQ(admin({"setting", "get", "OPTIONS", "SkipLoginScreenWhenStarted"}).out, "Y\n");
    // With the login screen skipped, the tool falls back to the user in L234I, who is empty here
    // and so is refused.
    Result asLast = ctl({"show", "1"});
    EXPECT_EQ(asLast.status, 1) << "L234I is empty: the last user has no rights at all";
    EXPECT_NE(asLast.err.find("do not permit you to view records created by other user ids"), std::string::npos);

    // An unknown user id is refused with status 1 and the invalid-password message.
    Result wrong = ctl({"--user", "nobody", "options"});
    EXPECT_EQ(wrong.status, 1);
    EXPECT_NE(wrong.err.find("Invalid password, please try again."), std::string::npos);
}

TEST_F(KelvanectlStoreTest, ShowDeleteSuspendResume) {
    TSchedRecord item = makeItem(3, "Nightly backup");
    item.DESC = "two\nlines";
    insertItem(item);
    Result show = admin({"show", "3"});
    ASSERT_EQ(show.status, 0) << show.err;
    EXPECT_NE(show.out.find("TITLE=Nightly backup\n"), std::string::npos);
    // show prints one NAME=value line per column; a value holding a line break is quoted, with the
    // break escaped.
    EXPECT_NE(show.out.find("DESC=\"two\\nlines\"\n"), std::string::npos) << "line breaks escaped";
    EXPECT_NE(show.out.find("SC_BG_DT=2026-01-01 09:00\n"), std::string::npos);
    EXPECT_NE(show.out.find("O_DAY_TM=09:00\n"), std::string::npos);
    EXPECT_NE(show.out.find("ACTIVE=Y\n"), std::string::npos);
    // The expected count comes from scheduleColumns(), so a new column needs no change here.
    EXPECT_EQ(std::count(show.out.begin(), show.out.end(), '\n'), static_cast<long>(scheduleColumns().size()));

    EXPECT_EQ(admin({"suspend", "3"}).status, 0);
    TSchedRecord r;
    SchedItemGet(3, r);
    EXPECT_FALSE(r.ACTIVE);
    EXPECT_EQ(admin({"resume", "3"}).status, 0);
    SchedItemGet(3, r);
    EXPECT_TRUE(r.ACTIVE);

    // A missing item is a failure (1); a non-numeric record number is a usage error (2).
    EXPECT_EQ(admin({"delete", "9"}).status, 1);
    EXPECT_EQ(admin({"delete", "x"}).status, 2);
    EXPECT_EQ(admin({"delete", "3"}).status, 0);
    EXPECT_FALSE(SchedItemExists(3));
}

TEST_F(KelvanectlStoreTest, RightsAreTestedAgainstTheItemsAuthor) {
    // The user added here has the default rights of a new user: enough to show their own item but
    // not to delete someone else's.
    ASSERT_FALSE(AddUser("bob", "pw", NewUserRights()));
    insertItem(makeItem(1, "Bob's", "bob"));
    insertItem(makeItem(2, "Admin's"));
    setenv("KELVANE_PASSWORD", "pw", 1);
    EXPECT_EQ(ctl({"--user", "bob", "show", "1"}).status, 0);
    Result other = ctl({"--user", "bob", "delete", "2"});
    EXPECT_EQ(other.status, 1);
    EXPECT_EQ(other.err,
              "kelvanectl: Your current access rights do not permit you to delete scheduled items created by other "
              "user ids\n");
    EXPECT_TRUE(SchedItemExists(2));
    EXPECT_EQ(ctl({"--user", "bob", "users"}).status, 1) << "user maintenance is for Administrator only";
}

TEST_F(KelvanectlStoreTest, DuplicateAndDeleteGiveTheSameTablesAsTheMainWindow) {
    // Two identical folders: one changed through kelvanectl, one through the operations the main window calls.
    TSchedRecord item = makeItem(5, "Source");
    item.DESC = "panel text";
    // prepare inserts the same items and rows into whichever folder m_app points to, so both
    // folders start out identical.
    auto prepare = [&] {
        insertItem(item);
        insertItem(makeItem(6, "Gone"));
        appendRow(DatesToExcludeForRecNoPath(), {{"REC_NO", "5"}, {"EXCLUDE_DT", "46000"}});
        appendRow(RunLogs1Path(), {{"REC_NO", "6"}, {"TITLE", "avoided"}});
    };
    prepare();
    const std::string viaCtlApp = m_app;
    // duplicate prints the record number of the new copy.
    ASSERT_EQ(admin({"duplicate", "5"}).out, "7\n");
    ASSERT_EQ(admin({"delete", "6"}).status, 0);

    test::TempDir other;
    m_app = other.file("app");
    // Rerunning SetUp with m_app pointing at a fresh folder prepares the second application
    // folder.
    SetUp();
    prepare();
    // The same two changes, made through the main window's calls: DuplicateItem with the
    // description, then SchedItemDelete.
    DuplicateItem(5, "panel text");
    SchedItemDelete(6);
    // setAppDir switches folders before each dump, so each copy of a table is read from its own
    // folder.
    for (const auto& table : {"ScheduleTable.dbf", "NextRecNum.dbf", "DatesToExcludeForRecNo.dbf", "RunLogs1.dbf"}) {
        setAppDir(viaCtlApp);
        const std::string a = dump(databaseFile(table));
        setAppDir(m_app);
        EXPECT_EQ(a, dump(databaseFile(table))) << table;
    }
}

TEST_F(KelvanectlStoreTest, UserMaintenanceNeverShowsAPassword) {
    setenv("KELVANE_NEW_PASSWORD", "Top-Secret-42", 1);
    Result add = admin({"user", "add", "dave", "-LVL_AI_VD", "+LVL_OU_ED"});
    ASSERT_EQ(add.status, 0) << add.err;
    Result users = admin({"users"});
    EXPECT_NE(users.out.find("dave\tT\tT\tT\tT\tF\tT\tF\tF\tF\tT\tT\tF\tT\n"), std::string::npos) << users.out;
    // A duplicate user id, a change to Administrator's rights and the deletion of Administrator
    // are each refused with the dialog's message.
    EXPECT_EQ(admin({"user", "add", "dave"}).err,
              "kelvanectl: User ID already exists.  Choose a different value for User Id.\n");
    EXPECT_EQ(admin({"user", "rights", "Administrator", "-LVL_AI_A"}).err,
              "kelvanectl: Administrator Id Permissions May Not Be Changed.\n");
    EXPECT_EQ(admin({"user", "delete", "Administrator"}).err, "kelvanectl: The Administrator id can not be deleted.\n");
    setenv("KELVANE_PASSWORD", "Top-Secret-42", 1);
    EXPECT_EQ(ctl({"--user", "dave", "options"}).status, 0);

    // Nowhere in the clear: not in a table, the operation log, or any output.
    std::string everything = users.out + add.out + admin({"options"}).out + ctl({"dump", "UserIds"}).out;
    for (const auto& entry : fs::recursive_directory_iterator(m_app))
        if (entry.is_regular_file() && entry.path().filename() != "kelvanectl")
            everything += test::readText(entry.path().string());
    EXPECT_EQ(everything.find("Top-Secret"), std::string::npos);
    // The user table dump shows neither the password nor its hash.
    EXPECT_EQ(ctl({"dump", "UserIds"}).out.find("$argon2"), std::string::npos) << "nor its hash";
    unsetenv("KELVANE_PASSWORD"); // Administrator has no password: a password given for it is wrong
    EXPECT_EQ(admin({"user", "delete", "dave"}).status, 0);
}

TEST_F(KelvanectlStoreTest, OptionsAndSortFollowTheirDialogsRules) {
    ::setenv("XDG_CONFIG_HOME", (m_dir.path() + "/config").c_str(), 1);
    setenv("KELVANE_NEW_PASSWORD", "Top-Secret-42", 1);
    ASSERT_EQ(admin({"user", "add", "erin"}).status, 0);
    setenv("KELVANE_PASSWORD", "Top-Secret-42", 1);
    // Several options set in one call by a logged-in user other than Administrator.
    Result changed =
        ctl({"--user", "erin", "options", "StartInStealth=Y", "NextRunDisplayOption=9", "SchedulerRunAtPCStartup=N"});
    ASSERT_EQ(changed.status, 0) << changed.err;
    // Setting StartInStealth to Y also switches SkipLoginScreenWhenStarted to Y.
    EXPECT_NE(changed.out.find("SkipLoginScreenWhenStarted=Y\n"), std::string::npos) << "stealth needs a skipped login";
    EXPECT_NE(changed.out.find("L234I=erin\n"), std::string::npos) << "the user who set them is the last login";
    EXPECT_EQ(GetOptions().NextRunDisplayOption, 9);
    EXPECT_EQ(changed.out.find("Top-Secret"), std::string::npos);
    EXPECT_EQ(changed.out.find("$argon2"), std::string::npos);
    std::string l234p;
    GetSetting("OPTIONS", "L234P", l234p);
    EXPECT_EQ(l234p.rfind("$argon2id$", 0), 0u) << "stored as a hash";

    // Turning the skip off turns stealth off in turn.
    EXPECT_NE(ctl({"--user", "erin", "options", "SkipLoginScreenWhenStarted=N"}).out.find("StartInStealth=N\n"),
              std::string::npos);
    // An out-of-range number, a lower-case y and an unknown name are each refused with 1; an
    // argument without = is a usage error.
    EXPECT_EQ(ctl({"--user", "erin", "options", "NextRunDisplayOption=14"}).status, 1);
    EXPECT_EQ(ctl({"--user", "erin", "options", "StartInStealth=y"}).status, 1);
    EXPECT_EQ(ctl({"--user", "erin", "options", "Nonsense=1"}).status, 1);
    EXPECT_EQ(ctl({"--user", "erin", "options", "noequals"}).status, 2);

    const std::string before = test::readText(m_app + "/config.ini");
    // With no arguments, sort prints the five current settings.
    EXPECT_EQ(ctl({"--user", "erin", "sort"}).out,
              "order=1\nascending=Y\nsuspended=follow\nwill-not-run=follow\nby-request=follow\n");
    // Storing a value that is already set must leave config.ini byte for byte as it was.
    EXPECT_EQ(ctl({"--user", "erin", "sort", "order=1"}).status, 0);
    EXPECT_EQ(test::readText(m_app + "/config.ini"), before) << "the same settings leave config.ini alone";
    Result sorted = ctl({"--user", "erin", "sort", "order=4", "ascending=N", "suspended=top", "by-request=bottom"});
    EXPECT_EQ(sorted.out, "order=4\nascending=N\nsuspended=top\nwill-not-run=follow\nby-request=bottom\n");
    // order 7 and the position middle are outside their ranges and are refused.
    EXPECT_EQ(ctl({"--user", "erin", "sort", "order=7"}).status, 1);
    EXPECT_EQ(ctl({"--user", "erin", "sort", "suspended=middle"}).status, 1);

    // Stored values out of their range read as their defaults, with a warning; nothing is used as an index.
    test::writeText(m_app + "/config.ini",
                    "[MAIN SCREEN SORT]\r\nDISPLAY OF PROPERTIES SORTED=99\r\nSUSPENDED POSITION=-4\r\n"
                    "WILL NOT RUN POSITION=x\r\n");
    Result stored = ctl({"--user", "erin", "sort"});
    EXPECT_EQ(stored.status, 0);
    EXPECT_EQ(stored.out, "order=1\nascending=Y\nsuspended=follow\nwill-not-run=follow\nby-request=follow\n");
    // The fallback to the default is recorded in the operation log under the key's name.
    EXPECT_NE(test::readText(OpLogPath()).find("DISPLAY OF PROPERTIES SORTED"), std::string::npos);
    unsetenv("KELVANE_PASSWORD");
    unsetenv("XDG_CONFIG_HOME");
}
