// The controller's rules without its window: the profile as it reads it, the command dispatch table, the
// power requests, and the print and monitor runs.
#include "ControllerRun.h"
#include "FileInfo.h"
#include "IniFile.h"
#include "RunFiles.h"
#include "TestSupport.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace kelvane;
using namespace kelvane::controller;
namespace fs = std::filesystem;

namespace {

class ControllerRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Never the real power or print command.
        const char* power = std::getenv("KELVANE_POWER_COMMAND");
        const char* print = std::getenv("KELVANE_PRINT_COMMAND");
        ASSERT_TRUE(power && std::string(power).find("record-command") != std::string::npos);
        ASSERT_TRUE(print && std::string(print).find("record-command") != std::string::npos);
        m_app = m_dir.path();
        fs::create_directories(m_dir.file("ExecProfiles"));
        ::setenv("KELVANE_RECORDER_LOG", m_dir.file("recorder.log").c_str(), 1);
    }
    void TearDown() override { ::unsetenv("KELVANE_RECORDER_LOG"); }
    std::string recorded() {
        return fs::exists(m_dir.file("recorder.log")) ? test::readText(m_dir.file("recorder.log")) : "";
    }
    void writeProfile(const std::string& body) {
        test::writeText(runfiles::profile(m_app, 4), "[RECORD INFO]\r\n" + body);
    }

    test::TempDir m_dir;
    std::string m_app;
};

} // namespace

TEST_F(ControllerRunTest, ProfileValuesAreMissingUnlessGiven) {
    ControllerProfile absent = ReadControllerProfile(m_app, 4);
    EXPECT_EQ(absent.command, "MISSING");
    EXPECT_FALSE(absent.soundGiven());
    EXPECT_FALSE(absent.mustConfirm());
    EXPECT_EQ(CommandKindOf(absent.command), CommandKind::Missing);

    writeProfile("TITLE=Backup\r\nCOMMAND=/bin/true\r\nWAV FILE=  /tmp/ring.wav  \r\nWAV PLAY=a\r\nCONFIRM=Yes\r\n"
                 "DESC_SIZE=9\r\n");
    const ControllerProfile p = ReadControllerProfile(m_app, 4);
    EXPECT_EQ(p.title, "Backup");
    EXPECT_EQ(p.wavFile, "/tmp/ring.wav");
    EXPECT_TRUE(p.soundGiven());
    EXPECT_FALSE(p.playBefore());
    EXPECT_TRUE(p.mustConfirm());
    EXPECT_EQ(p.workingDirectory, "MISSING");

    writeProfile("WAV FILE=\r\nCONFIRM=NO\r\nWAV PLAY=b\r\n");
    const ControllerProfile q = ReadControllerProfile(m_app, 4);
    EXPECT_FALSE(q.soundGiven());
    EXPECT_FALSE(q.mustConfirm());
    EXPECT_TRUE(q.playBefore());
}

TEST_F(ControllerRunTest, TheDescriptionIsReadWithCrLfLineEnds) {
    test::writeText(runfiles::description(m_app, 4), "two\nlines\r\nend");
    EXPECT_EQ(ReadDescription(m_app, 4, "14"), "two\r\nlines\r\nend");
    EXPECT_EQ(ReadDescription(m_app, 4, "fourteen"), "");
    EXPECT_EQ(ReadDescription(m_app, 4, "MISSING"), "");
    EXPECT_EQ(ReadDescription(m_app, 5, "14"), "") << "no description file";
}

TEST_F(ControllerRunTest, CommandsAreComparedExactly) {
    const std::pair<const char*, CommandKind> cases[] = {
        {"MOR-PRECMD-SHUTDOWN-PC", CommandKind::Shutdown},
        {"MOR-PRECMD-SHUTDOWN-PC-FORCE", CommandKind::ShutdownForce},
        {"MOR-PRECMD-RESTART-PC", CommandKind::Restart},
        {"MOR-PRECMD-RESTART-PC-FORCE", CommandKind::RestartForce},
        {"MOR-PRECMD-GENERAL-POPUP-MESSAGE", CommandKind::Popup},
        {"MOR-PRECMD-PRINT-DOCUMENT", CommandKind::Print},
        {"MOR-PRECMD-MONITOR-FILES", CommandKind::Monitor},
        {"MOR-PRECMD-CLOSE-APPLICATIONS", CommandKind::CloseApps},
        {"MISSING", CommandKind::Missing},
        {"mor-precmd-restart-pc", CommandKind::Ordinary},
        {"MOR-PRECMD-PLAY-SOUND-FILE-LIST", CommandKind::Ordinary},
        {" MOR-PRECMD-RESTART-PC", CommandKind::Ordinary},
        {"/usr/bin/backup", CommandKind::Ordinary},
    };
    for (const auto& [command, kind] : cases)
        EXPECT_EQ(CommandKindOf(command), kind) << command;
}

TEST_F(ControllerRunTest, PowerCommandsReachThePowerCommandAndConsumeTheProfile) {
    const std::pair<CommandKind, const char*> cases[] = {
        {CommandKind::Shutdown, "record-command [poweroff]\n"},
        {CommandKind::ShutdownForce, "record-command [poweroff] [-i]\n"},
        {CommandKind::Restart, "record-command [reboot]\n"},
        {CommandKind::RestartForce, "record-command [reboot] [-i]\n"},
    };
    for (int family : {1000, 2000}) {
        for (const auto& [kind, expected] : cases) {
            fs::remove(m_dir.file("recorder.log"));
            writeProfile("COMMAND=x\r\n");
            RunPowerCommand(kind, family, m_app, 4);
            EXPECT_EQ(recorded(), expected) << family;
            EXPECT_FALSE(fs::exists(runfiles::profile(m_app, 4)));
        }
    }
}

TEST_F(ControllerRunTest, ThePrintRunMakesOneRequestPerCopyOfEveryFile) {
    const std::string folder = m_dir.file("letters");
    fs::create_directories(folder + "/archive");
    for (const char* name : {"a.txt", "b.txt", ".hidden"})
        test::writeText(folder + "/" + name, "x");
    test::writeText(folder + "/archive/old.txt", "x");
    test::writeText(m_dir.file("single.txt"), "x");
    test::writeText(runfiles::printList(m_app, 4), printListLine(folder, "DIR", 2) +
                                                       printListLine(m_dir.file("single.txt"), "FILE", 0) +
                                                       printListLine(m_dir.file("single.txt"), "OTHER", 3));
    const PrintOutcome outcome = PrintFromList(m_app, 4);
    EXPECT_TRUE(outcome.completed);
    EXPECT_EQ(outcome.requests, 6);
    const std::string log = recorded();
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 6) << log;
    EXPECT_EQ(log.find("archive"), std::string::npos) << "subfolders are not printed";
    EXPECT_NE(log.find(".hidden"), std::string::npos) << "hidden files are";
    EXPECT_FALSE(fs::exists(runfiles::printList(m_app, 4)));
}

TEST_F(ControllerRunTest, ACopiesValueThatIsNoNumberEndsThePrintRunAndKeepsTheList) {
    test::writeText(m_dir.file("one.txt"), "x");
    test::writeText(runfiles::printList(m_app, 4), printListLine(m_dir.file("one.txt"), "FILE", 1) +
                                                       m_dir.file("one.txt") + "!!^$FILE!!^$two!!^$\r\n" +
                                                       printListLine(m_dir.file("one.txt"), "FILE", 1));
    const PrintOutcome outcome = PrintFromList(m_app, 4);
    EXPECT_FALSE(outcome.completed);
    EXPECT_EQ(outcome.requests, 1);
    EXPECT_TRUE(fs::exists(runfiles::printList(m_app, 4)));
    EXPECT_EQ(PrintFromList(m_app, 5).requests, 0) << "no list, nothing printed";
}

TEST_F(ControllerRunTest, TheMonitorRunReportsChangedAndVanishedFiles) {
    const std::string same = m_dir.file("same.txt"), touched = m_dir.file("touched.txt"), gone = m_dir.file("gone.txt");
    for (const auto& path : {same, touched, gone})
        test::writeText(path, "12345");
    std::string list;
    for (const auto& path : {same, touched, gone}) {
        TFileInfoRecord info;
        GetFileInfo(path, info);
        list += monitorListLine(path, info.lastWrite, info.created, info.size);
    }
    list += m_dir.path() + "!!^$DIR!!^$FILE!!^$1/1/2000 1:00 am!!^$1/1/2000 1:00 am!!^$0!!^$\r\n";
    test::writeText(runfiles::monitorList(m_app, 4), list);
    test::writeText(touched, "1234567");
    fs::remove(gone);

    int faults = 0;
    const MonitorOutcome outcome = CheckMonitoredFiles(m_app, 4, [&] { ++faults; });
    EXPECT_EQ(outcome.changed, 2);
    EXPECT_EQ(faults, 0);
    EXPECT_FALSE(fs::exists(runfiles::monitorList(m_app, 4)));
    const std::string report = test::readText(outcome.reportPath);
    const std::string rule(47, '=');
    EXPECT_EQ(report.find(same), std::string::npos);
    const std::size_t first = report.find("File Name Found To Change: " + touched + "\r");
    ASSERT_NE(first, std::string::npos) << report;
    EXPECT_NE(report.find("\rBefore File Size:       5\rAfter File Size:        7\r" + rule + "\r\n"),
              std::string::npos);
    EXPECT_NE(report.find("File Name Found To Change: " + gone + "\r"), std::string::npos);
    EXPECT_NE(report.find("\rAfter File Size:        0\r" + rule + "\r\n"), std::string::npos)
        << "a vanished file reads as size 0";

    const std::string text = ChangeReportText(outcome.reportPath);
    EXPECT_EQ(text.find('\r'), std::string::npos);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 16) << "eight lines per file";

    // With nothing changed there is nothing to report.
    test::writeText(runfiles::monitorList(m_app, 4), "");
    EXPECT_EQ(CheckMonitoredFiles(m_app, 4, {}).changed, 0);
}

TEST_F(ControllerRunTest, AWorkingFolderThatIsGoneStopsTheRun) {
    const fs::path before = fs::current_path();
    const auto problem = EnterWorkingDirectory(m_dir.file("gone"), "Nightly");
    ASSERT_TRUE(problem.has_value());
    EXPECT_NE(problem->find(m_dir.file("gone")), std::string::npos);
    EXPECT_NE(problem->find("Nightly"), std::string::npos);
    EXPECT_FALSE(EnterWorkingDirectory("   ", "Nightly").has_value());
    EXPECT_EQ(fs::current_path(), before);
    EXPECT_FALSE(EnterWorkingDirectory(" " + m_app + " ", "Nightly").has_value());
    EXPECT_EQ(fs::current_path(), fs::path(m_app));
    fs::current_path(before);
}

TEST_F(ControllerRunTest, APopUpMessageRunsMorGenMsgInTheApplicationFolder) {
    const fs::path before = fs::current_path();
    writeProfile("TITLE=Reminder\r\nCOMMAND=MOR-PRECMD-GENERAL-POPUP-MESSAGE\r\nPARMS= \r\nWRK_DIR=" + m_app +
                 "/PreCmdsWorkArea\r\nMAX_LOG=5\r\n");
    PreparePopupProfile(m_app, 4);
    IniFile ini;
    ini.load(runfiles::profile(m_app, 4));
    EXPECT_EQ(ini.value("RECORD INFO", "COMMAND", ""), m_app + "/MorGenMsg");
    EXPECT_EQ(ini.value("RECORD INFO", "PARMS", ""), "4");
    EXPECT_EQ(ini.value("RECORD INFO", "WRK_DIR", ""), m_app);
    EXPECT_EQ(ini.value("RECORD INFO", "MAX_LOG", ""), "5");
    EXPECT_EQ(fs::current_path(), fs::path(m_app));
    fs::current_path(before);
}

TEST_F(ControllerRunTest, SoundsNeedAReadableFile) {
    test::writeText(m_dir.file("ring.wav"), "RIFF");
    EXPECT_TRUE(SoundFileOpens(m_dir.file("ring.wav")));
    EXPECT_FALSE(SoundFileOpens(m_dir.file("none.wav")));
    EXPECT_FALSE(SoundFileOpens(m_app));
    EXPECT_EQ(SoundProblemMessage("/tmp/x.wav"),
              "Problem playing sound ( /tmp/x.wav) file.  PC is not setup to play sound files or file is missing.");
    const auto argv = SoundPlayerCommand("/tmp/x.wav");
    EXPECT_EQ(argv.back(), "/tmp/x.wav");
}
