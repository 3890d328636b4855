// The shell without its window: command line, start-up checks, exit rules, operation records, autostart
// entry and the private message channel.
#include "AppFixture.h"
#include "AppFolder.h"
#include "AppPaths.h"
#include "InstanceChannel.h"
#include "MORApolloHelpers.h"
#include "RuntimeDir.h"
#include "TableLayouts.h"
#include "logs/OperationRecords.h"
#include "shell/CommandLine.h"
#include "shell/CommandStates.h"
#include "shell/ShellRules.h"
#include "shell/StartupChecks.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace kelvane;
namespace fs = std::filesystem;

// Uses the application folder m_app and temporary folder m_dir of test::AppFolderTest.
class ShellLogicTest : public test::AppFolderTest {};

// The empty kelvane file is what makes m_app count as found. The cases show that a trailing slash
// is dropped, PRIOR_SERVICE counts even with blanks around it, and no arguments means the current
// directory. When the named folder lacks kelvane, a current directory that has it is used instead.
// If neither has it, found is false and appDir keeps the named folder.
TEST_F(ShellLogicTest, CommandLine) {
    test::writeText(m_app + "/kelvane", "");
    struct Case {
        std::vector<std::string> args;
        std::string cwd;
        bool found;
        std::string appDir;
        bool service, restart;
    };
    const std::string elsewhere = m_dir.file("elsewhere");
    fs::create_directories(elsewhere);
    for (const Case& c :
         {Case{{"/D:" + m_app, "/S:N"}, "/", true, m_app, false, false},
          Case{{"/D:" + m_app + "/", "/S:Y", "PRIOR_SERVICE"}, "/", true, m_app, true, true},
          Case{{"/D:" + m_app, "/S:N", "  PRIOR_SERVICE  "}, "/", true, m_app, false, true},
          Case{{"/D:" + m_app}, "/", true, m_app, false, false}, Case{{}, m_app, true, m_app, false, false},
          Case{{"/D:" + elsewhere, "/S:Y"}, m_app, true, m_app, true, false},
          Case{{"/D:" + elsewhere}, elsewhere, false, elsewhere, false, false}}) {
        CommandLine line;
        EXPECT_EQ(ReadCommandLine(c.args, c.cwd, line), c.found);
        EXPECT_EQ(line.appDir, c.appDir);
        EXPECT_EQ(line.serviceMode, c.service);
        EXPECT_EQ(line.restartServiceOnExit, c.restart);
    }
}

// Plain files in the work folders are deleted, but subfolders and their contents remain. The exec
// logs folder is not a work folder, and a missing work folder is not recreated.
TEST_F(ShellLogicTest, WorkFoldersLoseTheirFilesButKeepTheirSubFolders) {
    test::writeText(ExecProfilesDir() + "/12_EP.INI", "x");
    test::writeText(ReportsDir() + "/MainReport1.txt", "x");
    fs::create_directories(ExecProfilesDir() + "/sub");
    test::writeText(ExecProfilesDir() + "/sub/kept.txt", "x");
    test::writeText(ExecLogsDir() + "/12_runlog.txt", "x");
    EmptyWorkFolders();
    EXPECT_FALSE(fs::exists(ExecProfilesDir() + "/12_EP.INI"));
    EXPECT_FALSE(fs::exists(ReportsDir() + "/MainReport1.txt"));
    EXPECT_TRUE(fs::exists(ExecProfilesDir() + "/sub/kept.txt"));
    EXPECT_TRUE(fs::exists(ExecLogsDir() + "/12_runlog.txt")) << "not a work folder";
    fs::remove_all(PreCmdsWorkAreaDir());
    EmptyWorkFolders();
    EXPECT_FALSE(fs::exists(PreCmdsWorkAreaDir())) << "a missing work folder is not created";
}

// While controller holds the title for item 12, files whose names begin with exactly 12_ survive.
// Files beginning 120_, 3_ or x12_ are deleted, so the number must match the whole prefix.
TEST_F(ShellLogicTest, FilesOfRunsStillInProgressSurviveARestart) {
    setenv("XDG_RUNTIME_DIR", m_dir.path().c_str(), 1);
    for (const char* name : {"12_EP.INI", "12_PRNLIST.TXT", "120_EP.INI", "3_EP.INI", "x12_EP.INI"})
        test::writeText(ExecProfilesDir() + "/" + name, "x");
    {
        TitleHold controller(m_app, "MOR CONTROLLER ID: 12"); // item 12's run goes on while kelvane restarts
        EmptyWorkFolders();
    }
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(ExecProfilesDir()))
        left.push_back(e.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"12_EP.INI", "12_PRNLIST.TXT"}));
    unsetenv("XDG_RUNTIME_DIR");
}

// No message means every file is present. Otherwise only the first missing file is named, with
// database files checked before the help file and the help file before config.ini. Two database
// files are removed but only ScheduleTable.fpt is reported, so it is checked first.
TEST_F(ShellLogicTest, StartupChecksReportTheFirstMissingFileOnly) {
    EXPECT_FALSE(CheckDatabaseFiles());
    fs::remove(databaseFile("FilesToMonitor.dbf"));
    fs::remove(databaseFile("ScheduleTable.fpt"));
    EXPECT_EQ(CheckDatabaseFiles().value_or(""), "Kelvane is unable to start for the following reason:\nThe following "
                                                 "database file is missing:  \n" +
                                                     databaseFile("ScheduleTable.fpt"));
    fs::remove(ScheduleTablePath()); // a table without its memo file is not repaired; start it anew
    // Rebuilds the whole folder, so that only the file removed next is missing.
    installAppFolder(m_app, m_dir.path());
    fs::remove(HelpFilePath());
    EXPECT_EQ(CheckDatabaseFiles().value_or(""), "Kelvane is unable to start for the following reason:\nThe following "
                                                 "help file is missing:  \n" +
                                                     HelpFilePath());
    installAppFolder(m_app, m_dir.path());
    fs::remove(ConfigIniPath());
    EXPECT_EQ(CheckDatabaseFiles().value_or(""), "Kelvane is unable to start for the following reason:\nThe following "
                                                 "configuration file is missing:  \n" +
                                                     m_app + "/config.ini");
}

TEST_F(ShellLogicTest, ScheduleTableOfAnOlderFormatIsRefused) {
    EXPECT_FALSE(CheckScheduleTableFormat());
    // Dropping the last field of the delivered layout and recreating the table gives an older
    // layout. rfind with position 0 checks that the message begins with the fixed first line.
    auto fields = findDeliveredTable("ScheduleTable.dbf")->fields;
    fields.pop_back(); // STATUSFILE
    dbf::Table::create(ScheduleTablePath(), fields);
    EXPECT_EQ(CheckScheduleTableFormat().value_or("").rfind("Incorrect schedule table format detected.\n", 0), 0u);
}

// Refusal is checked in this order: Starting or Disabled state, then service mode (silently), then
// the lock, which gives its own decision. After that, only exactly "Y" asks for the exit notice;
// any other value allows the exit.
TEST_F(ShellLogicTest, CloseRequests) {
    using S = SchedulerState;
    EXPECT_EQ(ConfirmExit(S::Starting, false, false, "N"), ExitDecision::Refuse);
    EXPECT_EQ(ConfirmExit(S::Disabled, false, false, "N"), ExitDecision::Refuse);
    EXPECT_EQ(ConfirmExit(S::Normal, true, false, "N"), ExitDecision::Refuse) << "service mode: silently";
    EXPECT_EQ(ConfirmExit(S::Normal, false, true, "N"), ExitDecision::RefuseLocked);
    EXPECT_EQ(ConfirmExit(S::Normal, false, false, "Y"), ExitDecision::AskExitNotice);
    EXPECT_EQ(ConfirmExit(S::Normal, false, false, "y"), ExitDecision::Allow) << "only exactly Y asks";
    // ServiceCaption turns each "--" separator into "**", and MainCaption chooses between the two
    // by its flag.
    EXPECT_EQ(ServiceCaption("Kelvane  --  Desktop  --  Job"), "Kelvane  **  Desktop  **  Job");
    EXPECT_EQ(MainCaption(false).rfind("Kelvane  --  ", 0), 0u);
    EXPECT_EQ(MainCaption(true).rfind("Kelvane  **  ", 0), 0u);
}

// With nothing selected, only administration is enabled. A selected item enables its four item
// commands, and stopRun follows the item's stopEnabled. A lock removes stopRun and administration
// and clears unlocked. Administration is given to kAdministrator only; another user loses it.
TEST(CommandStatesTest, FollowTheSelectionTheLockAndTheUser) {
    SelectedItemInfo none;
    SelectedItemInfo running;
    running.hasItem = running.docEnabled = running.customDatesEnabled = running.endRestartsEnabled = true;
    running.stopEnabled = true;
    const TCurrentUser administrator{kAdministrator, "", {}};
    const TCurrentUser bob{"bob", "", {}};
    struct Case {
        const char* name;
        const SelectedItemInfo& selected;
        bool locked;
        const TCurrentUser& user;
        CommandStates expected;
    };
    const CommandStates item{.itemCommands = true, .documentation = true, .customDates = true, .endRestarts = true};
    CommandStates itemRunning = item;
    itemRunning.stopRun = true;
    CommandStates all = itemRunning;
    all.administration = true;
    CommandStates locked = item;
    locked.unlocked = false;
    const Case cases[] = {
        {"nothing selected", none, false, administrator, {.administration = true}},
        {"a running item", running, false, administrator, all},
        {"locked: no stop, no menus", running, true, administrator, locked},
        {"administration for the Administrator only", running, false, bob, itemRunning},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MainCommandStates(c.selected, c.locked, c.user), c.expected) << c.name;
}

// Under a minute shows seconds only, under an hour "min and sec", and above that hours with
// commas. An end before the start gives the shutdown text, and a zero start gives "0 sec".
TEST_F(ShellLogicTest, RunningTimeTexts) {
    const double start = EncodeDateTime({2026, 12, 13, 8, 0, 0});
    auto after = [&](int h, int m, int s) { return start + EncodeTime(h, m, s); };
    EXPECT_EQ(RunningTimeText(start, after(0, 0, 59)), "59 sec");
    EXPECT_EQ(RunningTimeText(start, after(0, 1, 5)), "1 min and 5 sec");
    EXPECT_EQ(RunningTimeText(start, after(1, 1, 30)), "1 hr, 1 min, 30 sec");
    EXPECT_EQ(RunningTimeText(start, after(2, 5, 7)), "2 hr, 5 min, 7 sec");
    EXPECT_EQ(RunningTimeText(start, start - EncodeTime(1, 0, 0)), "Possible Abrupt Shutdown");
    EXPECT_EQ(RunningTimeText(0, start), "0 sec");
}

TEST_F(ShellLogicTest, OperationRecordsOfAnOrderlyRunAndOfAKilledOne) {
    // Each RecordRunStart appends a row. RecordRunEnd closes the row whose start equals its
    // argument exactly, so two starts 0.6 s apart in one second stay separate. The second row ends
    // 29.3 s after its start and shows "29 sec", dropping the fraction; the first row stays open
    // with off 0 and empty text.
    FixedClock clock(EncodeDateTime({2026, 12, 13, 8, 0, 0}) + EncodeTime(0, 0, 0, 100));
    setClock(&clock);
    const TDateTime killed = RecordRunStart(); // never completed: a run that was killed
    clock.set(EncodeDateTime({2026, 12, 13, 8, 0, 0}) + EncodeTime(0, 0, 0, 700));
    const TDateTime sameSecond = RecordRunStart();
    clock.set(EncodeDateTime({2026, 12, 13, 8, 0, 30}));
    RecordRunEnd(sameSecond);
    EXPECT_EQ(ReadOperationRecords()[0].offText, "") << "a run started in the same second is another run";
    clock.set(EncodeDateTime({2026, 12, 13, 9, 0, 0}));
    const TDateTime start = RecordRunStart();
    clock.set(EncodeDateTime({2026, 12, 13, 11, 5, 7}));
    RecordRunEnd(start);
    const auto rows = ReadOperationRecords();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].onText, "Dec 13, 2026 08:00:00 am");
    EXPECT_EQ(rows[0].offText, "");
    EXPECT_EQ(rows[0].off, 0);
    EXPECT_EQ(rows[1].elapsed, "29 sec");
    EXPECT_EQ(rows[2].onText, "Dec 13, 2026 09:00:00 am");
    EXPECT_EQ(rows[2].offText, "Dec 13, 2026 11:05:07 am");
    EXPECT_EQ(rows[2].elapsed, "2 hr, 5 min, 7 sec");
    EXPECT_FALSE(rows[2].account.empty());
    (void)killed;
}

// Entries go under XDG_CONFIG_HOME/autostart, one file per folder, and the Exec line quotes both
// KelvaneStart's path and the folder. A trailing slash names the same entry. Removing a missing
// entry still returns true.
TEST_F(ShellLogicTest, AutostartEntryPerApplicationFolder) {
    setenv("XDG_CONFIG_HOME", m_dir.file("config").c_str(), 1);
    const std::string a = "/opt/my apps/kelvane", b = m_dir.file("b");
    fs::create_directories(b);
    ASSERT_TRUE(SetRunAtPCStartup(a, true));
    const std::string entry = test::readText(AutostartEntryPath(a));
    EXPECT_EQ(fs::path(AutostartEntryPath(a)).parent_path(), m_dir.file("config") + "/autostart");
    EXPECT_NE(entry.find("Exec=\"/opt/my apps/kelvane/KelvaneStart\" \"/opt/my apps/kelvane\" /S:N\n"),
              std::string::npos)
        << entry;
    EXPECT_NE(AutostartEntryPath(a), AutostartEntryPath(b)) << "each folder has its own entry";
    EXPECT_EQ(AutostartEntryPath(a + "/"), AutostartEntryPath(a));

    // A relative folder is written as its absolute path, and names the same entry.
    const fs::path before = fs::current_path();
    fs::current_path(m_dir.path());
    ASSERT_TRUE(SetRunAtPCStartup("b", true));
    fs::current_path(before);
    EXPECT_NE(test::readText(AutostartEntryPath(b)).find("Exec=\"" + b + "/KelvaneStart\" \"" + b + "\""),
              std::string::npos);
    EXPECT_TRUE(AutostartEntryExists(b));

    EXPECT_TRUE(SetRunAtPCStartup(b, false));
    EXPECT_FALSE(AutostartEntryExists(b));
    EXPECT_TRUE(AutostartEntryExists(a)) << "removing B's entry leaves A's";
    EXPECT_TRUE(SetRunAtPCStartup("/x", false)) << "nothing to remove is no failure";
    unsetenv("XDG_CONFIG_HOME");
}

// acquire succeeds for only one instance per folder. send delivers whole messages that receive
// returns in order. Sending to a folder where nothing runs fails with a readable error.
TEST_F(ShellLogicTest, OneInstancePerFolderAndMessagesFromTheUserOnly) {
    setenv("XDG_RUNTIME_DIR", m_dir.path().c_str(), 1);
    InstanceChannel first(m_app);
    ASSERT_TRUE(first.acquire());
    ASSERT_GE(first.listen(), 0);
    InstanceChannel second(m_app);
    EXPECT_FALSE(second.acquire()) << "a second start finds the first";

    ASSERT_TRUE(InstanceChannel::send(m_app, "mor-kelvane"));
    ASSERT_TRUE(InstanceChannel::send(m_app, "2028"));
    EXPECT_EQ(first.receive(), (std::vector<std::string>{"mor-kelvane", "2028"}));

    std::string error;
    EXPECT_FALSE(InstanceChannel::send(m_dir.file("other"), "2028", &error));
    EXPECT_EQ(error, "Kelvane is not running for " + m_dir.file("other"));

    // Runs only as root, which is needed to switch users. The folders and the socket are opened up
    // so that only the peer check can turn the other user away.
    if (::geteuid() == 0) {
        // A process of another user, even where the folder's permissions would let it reach the socket.
        const std::string socket = InstanceChannel::socketPath(m_app);
        ::chmod(m_dir.path().c_str(), 0755);
        ::chmod(fs::path(socket).parent_path().c_str(), 0777);
        ::chmod(socket.c_str(), 0666);
        // The child switches to another group and user id, connects, writes and exits. Its status,
        // 2 for a failed switch and 1 for a failed connect, tells the parent which step failed.
        // _exit skips the test process's exit handlers in the child.
        pid_t child = ::fork();
        if (child == 0) {
            if (::setgid(65534) != 0 || ::setuid(65534) != 0)
                ::_exit(2);
            sockaddr_un addr{};
            addr.sun_family = AF_UNIX;
            // addr was zero-filled and at most size-1 bytes are copied, so sun_path stays
            // terminated.
            std::strncpy(addr.sun_path, socket.c_str(), sizeof(addr.sun_path) - 1);
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0)
                ::_exit(1);
            (void)!::write(fd, "2026\n", 5);
            ::_exit(0);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_EQ(WEXITSTATUS(status), 0) << "the other user could connect";
        // The connection succeeded, yet the message is dropped and counted in refusedPeers, so the
        // channel checks who the peer is rather than relying on file permissions.
        EXPECT_TRUE(first.receive().empty()) << "but its message is not read";
        EXPECT_EQ(first.refusedPeers(), 1);
    }
    unsetenv("XDG_RUNTIME_DIR");
}
