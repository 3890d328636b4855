// The database primer: INITIAL.INI into the settings table, as a function, as kelvanectl seed and as dbseed.
#include "AppFolder.h"
#include "AppPaths.h"
#include "AppSecrets.h"
#include "CtlFixture.h"
#include "MORApolloHelpers.h"
#include "Processes.h"
#include "TestSupport.h"
#include "store/AppSettings.h"
#include "store/DatabasePrimer.h"
#include "users/UserMaintenance.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

using namespace kelvane;
namespace fs = std::filesystem;

namespace {

// Header line of every dump of the settings table; the expected dumps below are this line followed
// by the rows.
const std::string kHeader = "SECTION,ITEM,STRVAL\n";

// What a new installation's table holds once the primer has read the delivered INITIAL.INI.
const std::string kDeliveredRows = "OPTIONS,SchedExitConfirm,Y\n"
                                   "OPTIONS,NextRunDisplayFormat,3\n"
                                   "OPTIONS,DateAndClockDisplayOption,3\n"
                                   "OPTIONS,SkipLoginScreenWhenStarted,N\n"
                                   "OPTIONS,StartSchedInLockedMode,N\n"
                                   "OPTIONS,StartSchedMinimized,N\n"
                                   "OPTIONS,StartInStealth,N\n"
                                   "OPTIONS,L234I,Administrator\n"
                                   "OPTIONS,SchedulerRunAtPCStartup,FALSE\n"
                                   "MAIN WINDOW SORT,SortOrder,1\n"
                                   "MAIN WINDOW SORT,SuspendedItems,3\n"
                                   "MAIN WINDOW SORT,WillNotRunItems,3\n"
                                   "MAIN WINDOW SORT,RunOpenByUserReqOnly,3\n"
                                   "INSTALL OPTIONS,HelpFiles,Y\n"
                                   "INSTALL OPTIONS,AnimatedTutorial,N\n"
                                   "INSTALL OPTIONS,UsersGuideWord97,N\n"
                                   "PC SHUTDOWN,DateTime,\n"
                                   "PC STARTUP,DateTime,\n"
                                   "APPLICATION,Version,2.0\n"
                                   "APPLICATION,Path,\n"
                                   "OPERATING SYSTEM,OS_FOUND,Linux\n";

// Finds the PrimedSetting for an exact section and item pair. It throws instead of returning an
// end iterator, so a setting the primer skipped fails the test with its names in the message.
const PrimedSetting& primed(const PrimerResult& result, const std::string& section, const std::string& item) {
    const auto it = std::find_if(result.settings.begin(), result.settings.end(),
                                 [&](const PrimedSetting& s) { return s.section == section && s.item == item; });
    if (it == result.settings.end())
        throw std::runtime_error("not primed: " + section + "/" + item);
    return *it;
}

// Restarts each search one byte after the previous hit, so overlapping matches are counted too.
// For example, "aaa" holds "aa" twice.
std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

} // namespace

// Builds on test::KelvanectlTest, which provides the scratch folder m_dir and the ctl runner used
// below.
class DatabasePrimerTest : public test::KelvanectlTest {
protected:
    // Writes the text into the scratch folder and returns the path. Calls with the default name
    // overwrite the same file, so each case reads only its own text.
    std::string ini(const std::string& text, const std::string& name = "primer.ini") {
        const std::string path = m_dir.file(name);
        test::writeText(path, text);
        return path;
    }
    std::string setting(const std::string& section, const std::string& item) {
        std::string value = "<none>";
        GetSetting(section, item, value);
        return value;
    }
    // Fails the test with the primer's own message when PrimeAppSettings reports an error instead
    // of throwing.
    void prime(const std::string& path) {
        const PrimerResult result = PrimeAppSettings(path);
        ASSERT_FALSE(result.error) << result.error.value_or("");
    }
};

// The fixture's table starts with only its header, so every listed setting is appended: fromIni is
// true for each and rowsChanged is 0.
TEST_F(DatabasePrimerTest, TheDeliveredFileFillsANewTableInTheOrderOfTheList) {
    const PrimerResult result = PrimeAppSettings(InitialIniPath());
    ASSERT_FALSE(result.error) << result.error.value_or("");
    EXPECT_TRUE(result.iniFound);
    EXPECT_EQ(dump(AppSettingsPath()), kHeader + kDeliveredRows) << "CR LF line ends read, rows in list order";
    // The result holds exactly one entry per entry of primerSettings().
    ASSERT_EQ(result.settings.size(), primerSettings().size());
    for (const auto& s : result.settings) {
        EXPECT_TRUE(s.fromIni) << s.item;
        EXPECT_EQ(s.rowsChanged, 0u) << s.item << " is appended";
    }
}

// Administrator is used only when no L234I key exists in the OPTIONS section, and an empty value
// still counts as found. Section and key match without letter case, the value is trimmed, and the
// first of two keys wins.
TEST_F(DatabasePrimerTest, TheUserIdIsTheFilesOrElseAdministrator) {
    const struct {
        const char* name;
        const char* text;
        const char* expected;
        bool fromIni;
    } cases[] = {
        {"no such key", "[OPTIONS]\r\nSchedExitConfirm=Y\r\n", "Administrator", false},
        {"an empty file", "", "Administrator", false},
        {"the key in another section", "[MAIN WINDOW SORT]\nL234I=bob\n", "Administrator", false},
        {"an empty value is a value", "[OPTIONS]\nL234I=\n", "", true},
        {"names without letter case, the value trimmed", "[options]\n  l234i =  bob  \n", "bob", true},
        {"the first of two keys", "[OPTIONS]\nL234I=ann\nL234I=bob\n", "ann", true},
    };
    // Every case primes the same table one after another, so each run overwrites the value the
    // previous case left.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const PrimerResult result = PrimeAppSettings(ini(c.text));
        ASSERT_FALSE(result.error) << result.error.value_or("");
        EXPECT_EQ(setting("OPTIONS", "L234I"), c.expected);
        EXPECT_EQ(primed(result, "OPTIONS", "L234I").fromIni, c.fromIni);
    }
    // Only the first of the six runs appends the row; the later runs change it in place.
    EXPECT_EQ(occurrences(dump(AppSettingsPath()), "L234I"), 1u) << "later runs change the row the first one added";
}

// Table rows match on trimmed, case-sensitive names. The OPTIONS row and the padded one both get
// Y, while the lower-case row and the OTHER row are left alone. Because rows matched, nothing is
// appended.
TEST_F(DatabasePrimerTest, EveryRowOfASettingGetsTheValueAndOtherRowsAreLeft) {
    appendRow(AppSettingsPath(), {{"SECTION", "OPTIONS"}, {"ITEM", "StartInStealth"}, {"STRVAL", "N"}});
    appendRow(AppSettingsPath(), {{"SECTION", "options"}, {"ITEM", "StartInStealth"}, {"STRVAL", "N"}});
    appendRow(AppSettingsPath(), {{"SECTION", "OTHER"}, {"ITEM", "Key"}, {"STRVAL", "keep"}});
    // As another tool may have stored it; every reader of the settings finds it by its trimmed names.
    appendRow(AppSettingsPath(), {{"SECTION", "  OPTIONS"}, {"ITEM", "StartInStealth"}, {"STRVAL", "N"}});

    const PrimerResult result = PrimeAppSettings(ini("[OPTIONS]\nStartInStealth=Y\n"));
    ASSERT_FALSE(result.error) << result.error.value_or("");
    const std::string table = dump(AppSettingsPath());
    EXPECT_TRUE(table.starts_with(kHeader + "OPTIONS,StartInStealth,Y\n"
                                            "options,StartInStealth,N\n"
                                            "OTHER,Key,keep\n"
                                            "  OPTIONS,StartInStealth,Y\n"))
        << table;
    EXPECT_EQ(occurrences(table, "StartInStealth"), 3u) << "no row appended for it";
    // Two rows were changed: the plain OPTIONS row and the padded one.
    EXPECT_EQ(primed(result, "OPTIONS", "StartInStealth").rowsChanged, 2u);
    // GetOptions reads the last matching row, here the padded one, so it sees the primed value
    // too.
    EXPECT_EQ(GetOptions().StartInStealth, "Y") << "the last row, which the options record reads, has it too";
}

// A listed setting with no row is appended at the end, after the rows that were changed in place.
// Trace: with PC STARTUP deleted, PC SHUTDOWN's existing row changes (rowsChanged 1) and PC
// STARTUP is added (rowsChanged 0).
TEST_F(DatabasePrimerTest, ATableWithoutTheStartupRowGainsIt) {
    prime(InitialIniPath());
    {
        // The matching rows are marked deleted and the table packed, so the dump no longer
        // contains them.
        TMOR_Apollo handle(AppSettingsPath(), 0);
        TableOpen(handle);
        for (auto& t = handle.table(); !t.eof(); t.skip())
            if (t.getString("SECTION") == "PC STARTUP")
                t.markDeleted();
        TablePack(handle);
        TableClose(handle);
    }
    ASSERT_EQ(occurrences(dump(AppSettingsPath()), "PC STARTUP"), 0u);

    const PrimerResult result = PrimeAppSettings(ini("[PC STARTUP]\nDateTime=2026-05-01 08:00\n"));
    ASSERT_FALSE(result.error) << result.error.value_or("");
    const std::string table = dump(AppSettingsPath());
    // OS_FOUND is now empty because this file has no key for it. The rerun writes that setting's
    // default, which is empty, over the value the delivered file gave.
    EXPECT_TRUE(table.ends_with("OPERATING SYSTEM,OS_FOUND,\nPC STARTUP,DateTime,2026-05-01 08:00\n")) << table;
    EXPECT_EQ(occurrences(table, "PC STARTUP"), 1u);
    EXPECT_EQ(primed(result, "PC STARTUP", "DateTime").rowsChanged, 0u);
    EXPECT_EQ(primed(result, "PC SHUTDOWN", "DateTime").rowsChanged, 1u);
}

// A rerun writes every listed setting again. Keys in the file take its values and the others take
// their defaults, which are empty apart from L234I's Administrator. Earlier edits such as
// SortOrder 5 are therefore lost, while the unlisted L234P keeps its value.
TEST_F(DatabasePrimerTest, ARerunResetsTheListedSettingsAndKeepsTheOthers) {
    prime(InitialIniPath());
    PutSetting("OPTIONS", "SchedExitConfirm", "N");
    PutSetting("OPTIONS", "L234I", "bob");
    PutSetting("OPTIONS", "L234P", "hash");
    PutSetting("MAIN WINDOW SORT", "SortOrder", "5");

    prime(ini("[OPTIONS]\nSchedExitConfirm=Y\n"));
    EXPECT_EQ(dump(AppSettingsPath()), kHeader + "OPTIONS,SchedExitConfirm,Y\n"
                                                 "OPTIONS,NextRunDisplayFormat,\n"
                                                 "OPTIONS,DateAndClockDisplayOption,\n"
                                                 "OPTIONS,SkipLoginScreenWhenStarted,\n"
                                                 "OPTIONS,StartSchedInLockedMode,\n"
                                                 "OPTIONS,StartSchedMinimized,\n"
                                                 "OPTIONS,StartInStealth,\n"
                                                 "OPTIONS,L234I,Administrator\n"
                                                 "OPTIONS,SchedulerRunAtPCStartup,\n"
                                                 "MAIN WINDOW SORT,SortOrder,\n"
                                                 "MAIN WINDOW SORT,SuspendedItems,\n"
                                                 "MAIN WINDOW SORT,WillNotRunItems,\n"
                                                 "MAIN WINDOW SORT,RunOpenByUserReqOnly,\n"
                                                 "INSTALL OPTIONS,HelpFiles,\n"
                                                 "INSTALL OPTIONS,AnimatedTutorial,\n"
                                                 "INSTALL OPTIONS,UsersGuideWord97,\n"
                                                 "PC SHUTDOWN,DateTime,\n"
                                                 "PC STARTUP,DateTime,\n"
                                                 "APPLICATION,Version,\n"
                                                 "APPLICATION,Path,\n"
                                                 "OPERATING SYSTEM,OS_FOUND,\n"
                                                 "OPTIONS,L234P,hash\n");
}

// Under MissingIni::Refuse a missing path returns an error naming the path and an empty settings
// list, and the table is unchanged. In the default mode the same path behaves like an empty file:
// iniFound is false and the table comes out identical to priming an empty INI.
TEST_F(DatabasePrimerTest, AMissingFileReadsAsAnEmptyOneUnlessRefused) {
    prime(InitialIniPath());
    const std::string before = test::readText(AppSettingsPath());
    const std::string missing = m_dir.file("none.ini");

    const PrimerResult refused = PrimeAppSettings(missing, MissingIni::Refuse);
    ASSERT_TRUE(refused.error);
    EXPECT_NE(refused.error->find(missing), std::string::npos) << *refused.error;
    EXPECT_TRUE(refused.settings.empty());
    EXPECT_EQ(test::readText(AppSettingsPath()), before);

    const PrimerResult defaults = PrimeAppSettings(missing);
    ASSERT_FALSE(defaults.error) << defaults.error.value_or("");
    EXPECT_FALSE(defaults.iniFound);
    const std::string fromMissing = dump(AppSettingsPath());
    prime(ini(""));
    EXPECT_EQ(dump(AppSettingsPath()), fromMissing);
    EXPECT_EQ(setting("OPTIONS", "L234I"), "Administrator");
    EXPECT_EQ(setting("OPTIONS", "SchedExitConfirm"), "");
}

// Every value and the file itself are checked before any row is written. A too-long value, even
// the last one after values that fit, or an unreadable path, gives an error saying "no setting was
// changed", an empty settings list and an unchanged file.
TEST_F(DatabasePrimerTest, ARefusedRunLeavesTheTableByteForByte) {
    prime(InitialIniPath());
    PutSetting("OPTIONS", "L234P", "hash");
    const std::string before = test::readText(AppSettingsPath());
    std::string accents;
    for (int i = 0; i < 128; ++i)
        accents += "\xc3\xa9"; // 128 characters, 256 bytes

    // The limit counts bytes: the accented value is 128 characters long but 256 bytes, which is
    // over the 254 allowed.
    const struct {
        const char* name;
        std::string path;
        const char* message;
    } cases[] = {
        {"the last setting one byte too long, after values that fit",
         ini("[OPTIONS]\nSchedExitConfirm=N\n[OPERATING SYSTEM]\nOS_FOUND=" + std::string(255, 'x') + "\n", "long.ini"),
         "OPERATING SYSTEM/OS_FOUND is longer than the 254 bytes"},
        {"bytes count, not characters", ini("[APPLICATION]\nPath=" + accents + "\n", "accents.ini"),
         "APPLICATION/Path"},
        {"a path that cannot be read", ini("", "plain.ini") + "/INITIAL.INI", "plain.ini/INITIAL.INI"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const PrimerResult result = PrimeAppSettings(c.path);
        ASSERT_TRUE(result.error);
        EXPECT_NE(result.error->find(c.message), std::string::npos) << *result.error;
        EXPECT_NE(result.error->find("no setting was changed"), std::string::npos) << *result.error;
        EXPECT_TRUE(result.settings.empty());
        EXPECT_EQ(test::readText(AppSettingsPath()), before);
    }

    // The largest accepted value is exactly 254 bytes.
    prime(ini("[APPLICATION]\nPath=" + std::string(254, 'p') + "\n"));
    EXPECT_EQ(setting("APPLICATION", "Path").size(), 254u) << "a value that fits is kept whole";
}

// With no table file the primer throws EngineError instead of reporting through PrimerResult, and
// it does not create the file.
TEST_F(DatabasePrimerTest, WithoutTheTableTheEngineErrorIsThrown) {
    fs::remove(AppSettingsPath());
    EXPECT_THROW(PrimeAppSettings(InitialIniPath()), EngineError);
    EXPECT_FALSE(fs::exists(AppSettingsPath())) << "no table is made up";
}

// The seed command first requires a login and then the Administrator user; both refusals exit with
// 1 and leave the table at its header. Without a path argument it primes from InitialIniPath(),
// printing one line per setting and a summary.
TEST_F(DatabasePrimerTest, KelvanectlSeedIsForAdministratorAndSaysWhatItStored) {
    Result anonymous = ctl({"seed"});
    EXPECT_EQ(anonymous.status, 1);
    EXPECT_NE(anonymous.err.find("not logged in"), std::string::npos) << anonymous.err;
    ASSERT_FALSE(AddUser("bob", "pw", NewUserRights()));
    // The password is given through the environment for this one call and removed right after, so
    // later ctl calls run without it.
    setenv("KELVANE_PASSWORD", "pw", 1);
    Result bob = ctl({"--user", "bob", "seed"});
    unsetenv("KELVANE_PASSWORD");
    EXPECT_EQ(bob.status, 1);
    EXPECT_EQ(bob.err, "kelvanectl: only the user Administrator may fill the settings from an INI file\n");
    EXPECT_EQ(dump(AppSettingsPath()), kHeader);

    Result first = ctl({"--user", "Administrator", "seed"});
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(dump(AppSettingsPath()), kHeader + kDeliveredRows);
    EXPECT_NE(first.out.find("[OPTIONS] L234I=Administrator: added\n"), std::string::npos) << first.out;
    // 21 is the number of listed settings, and each is appended on the first run.
    EXPECT_TRUE(
        first.out.ends_with("21 settings stored from " + InitialIniPath() + ": 0 rows changed, 21 rows added\n"))
        << first.out;

    // Settings the file does not name are reported with "(default)"; each still changes its one
    // row, so all 21 count as changed.
    Result again = ctl({"--user", "Administrator", "seed", ini("[OPTIONS]\nSchedExitConfirm=N\n")});
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_NE(again.out.find("[OPTIONS] SchedExitConfirm=N: 1 row changed\n"), std::string::npos) << again.out;
    EXPECT_NE(again.out.find("[OPTIONS] L234I=Administrator (default): 1 row changed\n"), std::string::npos)
        << again.out;
    EXPECT_NE(again.out.find("[APPLICATION] Version= (default): 1 row changed\n"), std::string::npos) << again.out;
    EXPECT_TRUE(again.out.ends_with(": 21 rows changed, 0 rows added\n")) << again.out;

    const std::string before = test::readText(AppSettingsPath());
    // A misspelled path is refused with exit status 1 and the table is left unchanged, so the
    // command does not fall back to defaults the way the function's default mode does.
    Result typo = ctl({"--user", "Administrator", "seed", m_dir.file("INTIAL.INI")});
    EXPECT_EQ(typo.status, 1);
    EXPECT_NE(typo.err.find("There is no file " + m_dir.file("INTIAL.INI")), std::string::npos) << typo.err;
    EXPECT_EQ(test::readText(AppSettingsPath()), before);
    // More than one INI path is a usage error, status 2.
    EXPECT_EQ(ctl({"--user", "Administrator", "seed", "a.ini", "b.ini"}).status, 2);
}

TEST_F(DatabasePrimerTest, DbseedFillsItsFoldersTableWithoutADisplay) {
    // A folder whose tables are encrypted under a password of its own: dbseed must read its config.ini first.
    const std::string app = m_dir.file("own");
    fs::create_directories(app);
    test::writeText(app + "/config.ini", "[DATABASE]\r\nTABLE PASSWORD=not-the-delivered-one\r\n");
    installAppFolder(app, m_dir.path());
    // The table inside the new folder is the one the seed program is expected to fill.
    const std::string table = app + "/Database/AppSettings.dbf";
    // These variables are emptied so the child process has no display to connect to, and the seed
    // must still succeed.
    const std::vector<std::string> noDisplay = {"QT_QPA_PLATFORM=", "DISPLAY=", "WAYLAND_DISPLAY="};

    const std::string log = m_dir.file("dbseed.log");
    test::Child seed = test::spawn({test::binDir() + "/dbseed", app}, noDisplay, log);
    // The wait is bounded at 60000, and on failure the child's log is shown.
    ASSERT_EQ(seed.wait(60000), 0) << test::readText(log);
    // The folder's secrets are loaded before its table is dumped, since that table is encrypted
    // under the folder's own password.
    loadAppSecrets(app);
    EXPECT_EQ(dump(table), kHeader + kDeliveredRows);

    // With the table removed the program exits with 1 and prints a message prefixed "dbseed: ",
    // matching the primer's EngineError when the table is missing.
    fs::remove(table);
    const std::string failedLog = m_dir.file("failed.log");
    test::Child failed = test::spawn({test::binDir() + "/dbseed", app}, noDisplay, failedLog);
    EXPECT_EQ(failed.wait(60000), 1);
    EXPECT_NE(test::readText(failedLog).find("dbseed: "), std::string::npos) << test::readText(failedLog);

    // Without a folder argument the program exits with usage status 2.
    test::Child usage = test::spawn({test::binDir() + "/dbseed"}, noDisplay);
    EXPECT_EQ(usage.wait(60000), 2);
}
