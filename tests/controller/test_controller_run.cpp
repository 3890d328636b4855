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

// Each test gets its own temporary application folder, and recorder.log inside it is where the
// recording program named in the power and print variables writes one line per call, so a test
// reads back exactly the calls its own code made.
class ControllerRunTest : public ::testing::Test {
protected:
    // SetUp fails on the two environment checks before the test body can run, so no test calls
    // RunPowerCommand or PrintFromList unless both variables name the record-command program.
    void SetUp() override {
        // Never the real power or print command.
        const char* power = std::getenv("KELVANE_POWER_COMMAND");
        const char* print = std::getenv("KELVANE_PRINT_COMMAND");
        ASSERT_TRUE(power && std::string(power).find("record-command") != std::string::npos);
        ASSERT_TRUE(print && std::string(print).find("record-command") != std::string::npos);
        // Tests pass the temporary folder itself as the application folder to every runfiles path
        // helper.
        m_app = m_dir.path();
        fs::create_directories(m_dir.file("ExecProfiles"));
        ::setenv("KELVANE_RECORDER_LOG", m_dir.file("recorder.log").c_str(), 1);
    }
    // Unsetting the log variable keeps a later test in the same process from writing into a folder
    // that TempDir has already removed.
    void TearDown() override { ::unsetenv("KELVANE_RECORDER_LOG"); }
    // Reads as empty when nothing wrote the log, which is how the tests assert that no command
    // ran.
    std::string recorded() { return test::readTextIfAny(m_dir.file("recorder.log")); }
    // Replaces item 4's profile outright, with the section header and CRLF line ends, so each call
    // starts from only the keys given.
    void writeProfile(const std::string& body) {
        test::writeText(runfiles::profile(m_app, 4), "[RECORD INFO]\r\n" + body);
    }

    test::TempDir m_dir;
    std::string m_app;
};

} // namespace

// With no profile every value reads as the text MISSING, and that text dispatches to
// CommandKind::Missing rather than being run as a program.
TEST_F(ControllerRunTest, ProfileValuesAreMissingUnlessGiven) {
    ControllerProfile absent = ReadControllerProfile(m_app, 4);
    EXPECT_EQ(absent.command, "MISSING");
    EXPECT_FALSE(absent.soundGiven());
    EXPECT_FALSE(absent.mustConfirm());
    EXPECT_EQ(CommandKindOf(absent.command), CommandKind::Missing);

    // The sound path is trimmed of its surrounding blanks, WAV PLAY=a means the sound does not
    // play before the run, CONFIRM=Yes asks for confirmation, and an absent WRK_DIR still reads as
    // MISSING.
    writeProfile("TITLE=Backup\r\nCOMMAND=/bin/true\r\nWAV FILE=  /tmp/ring.wav  \r\nWAV PLAY=a\r\nCONFIRM=Yes\r\n"
                 "DESC_SIZE=9\r\n");
    const ControllerProfile p = ReadControllerProfile(m_app, 4);
    EXPECT_EQ(p.title, "Backup");
    EXPECT_EQ(p.wavFile, "/tmp/ring.wav");
    EXPECT_TRUE(p.soundGiven());
    EXPECT_FALSE(p.playBefore());
    EXPECT_TRUE(p.mustConfirm());
    EXPECT_EQ(p.workingDirectory, "MISSING");

    // An empty WAV FILE counts as no sound, CONFIRM=NO asks nothing, and WAV PLAY=b plays the
    // sound before the run.
    writeProfile("WAV FILE=\r\nCONFIRM=NO\r\nWAV PLAY=b\r\n");
    const ControllerProfile q = ReadControllerProfile(m_app, 4);
    EXPECT_FALSE(q.soundGiven());
    EXPECT_FALSE(q.mustConfirm());
    EXPECT_TRUE(q.playBefore());
}

// The file holds 14 bytes ("two" 3, LF 1, "lines" 5, CRLF 2, "end" 3), so size "14" reads it
// whole; a lone LF becomes CRLF and an existing CRLF is not doubled.
TEST_F(ControllerRunTest, TheDescriptionIsReadWithCrLfLineEnds) {
    test::writeText(runfiles::description(m_app, 4), "two\nlines\r\nend");
    EXPECT_EQ(ReadDescription(m_app, 4, "14"), "two\r\nlines\r\nend");
    // A size that is no number, the MISSING marker, or an absent description file each give an
    // empty description.
    EXPECT_EQ(ReadDescription(m_app, 4, "fourteen"), "");
    EXPECT_EQ(ReadDescription(m_app, 4, "MISSING"), "");
    EXPECT_EQ(ReadDescription(m_app, 5, "14"), "") << "no description file";
}

// Only the exact upper-case tokens listed select a special kind; a lower-case copy, a leading
// blank, or an unlisted MOR-PRECMD token is run as an ordinary command.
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

// Each power kind maps to poweroff or reboot, and the forced variants add -i; after the call the
// profile is gone.
TEST_F(ControllerRunTest, PowerCommandsReachThePowerCommandAndConsumeTheProfile) {
    const std::pair<CommandKind, const char*> cases[] = {
        {CommandKind::Shutdown, "record-command [poweroff]\n"},
        {CommandKind::ShutdownForce, "record-command [poweroff] [-i]\n"},
        {CommandKind::Restart, "record-command [reboot]\n"},
        {CommandKind::RestartForce, "record-command [reboot] [-i]\n"},
    };
    // Both family values must produce identical arguments for every kind.
    for (int family : {1000, 2000}) {
        for (const auto& [kind, expected] : cases) {
            // The log is removed and the profile rewritten on each pass because RunPowerCommand
            // deletes the profile and the check expects exactly one recorded line.
            fs::remove(m_dir.file("recorder.log"));
            writeProfile("COMMAND=x\r\n");
            RunPowerCommand(kind, family, m_app, 4);
            EXPECT_EQ(recorded(), expected) << family;
            EXPECT_FALSE(fs::exists(runfiles::profile(m_app, 4)));
        }
    }
}

// The DIR entry has copies 2 and three plain files, giving 3 × 2 = 6 requests; the FILE entry with
// copies 0 and the entry of type OTHER add none.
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
    // Only the folder's own files count: archive/old.txt is never requested, while .hidden is.
    EXPECT_EQ(log.find("archive"), std::string::npos) << "subfolders are not printed";
    EXPECT_NE(log.find(".hidden"), std::string::npos) << "hidden files are";
    // A completed run deletes the print list.
    EXPECT_FALSE(fs::exists(runfiles::printList(m_app, 4)));
}

// The middle line carries "two" as its copies field, so the run stops there after the first line's
// single request, never reaches the third line, and leaves the list in place.
TEST_F(ControllerRunTest, ACopiesValueThatIsNoNumberEndsThePrintRunAndKeepsTheList) {
    test::writeText(m_dir.file("one.txt"), "x");
    test::writeText(runfiles::printList(m_app, 4), printListLine(m_dir.file("one.txt"), "FILE", 1) +
                                                       m_dir.file("one.txt") + "!!^$FILE!!^$two!!^$\r\n" +
                                                       printListLine(m_dir.file("one.txt"), "FILE", 1));
    const PrintOutcome outcome = PrintFromList(m_app, 4);
    EXPECT_FALSE(outcome.completed);
    EXPECT_EQ(outcome.requests, 1);
    EXPECT_TRUE(fs::exists(runfiles::printList(m_app, 4)));
    // Item 5 has no list, so nothing is printed.
    EXPECT_EQ(PrintFromList(m_app, 5).requests, 0) << "no list, nothing printed";
}

// Three files are recorded with their current details, then touched.txt grows from 5 to 7 bytes
// and gone.txt is deleted, so exactly two entries count as changed.
TEST_F(ControllerRunTest, TheMonitorRunReportsChangedAndVanishedFiles) {
    const std::string same = m_dir.file("same.txt"), touched = m_dir.file("touched.txt"), gone = m_dir.file("gone.txt");
    for (const auto& path : {same, touched, gone})
        test::writeText(path, "12345");
    std::string list;
    for (const auto& path : {same, touched, gone}) {
        TFileInfoRecord info;
        GetFileInfo(path, info);
        // Building each line from GetFileInfo's own values makes same.txt match exactly when it is
        // checked later.
        list += monitorListLine(path, info.lastWrite, info.created, info.size);
    }
    // The folder entry with type DIR and fixed old times is not counted among the changed entries,
    // since the expected total stays at 2.
    list += m_dir.path() + "!!^$DIR!!^$FILE!!^$1/1/2000 1:00 am!!^$1/1/2000 1:00 am!!^$0!!^$\r\n";
    test::writeText(runfiles::monitorList(m_app, 4), list);
    test::writeText(touched, "1234567");
    fs::remove(gone);

    int faults = 0;
    // The callback counts faults; none are expected for these inputs.
    const MonitorOutcome outcome = CheckMonitoredFiles(m_app, 4, [&] { ++faults; });
    EXPECT_EQ(outcome.changed, 2);
    EXPECT_EQ(faults, 0);
    EXPECT_FALSE(fs::exists(runfiles::monitorList(m_app, 4)));
    // The report file separates lines with a bare CR and ends each entry with a row of 47 '='
    // followed by CRLF.
    const std::string report = test::readText(outcome.reportPath);
    const std::string rule(47, '=');
    EXPECT_EQ(report.find(same), std::string::npos);
    const std::size_t first = report.find("File Name Found To Change: " + touched + "\r");
    ASSERT_NE(first, std::string::npos) << report;
    EXPECT_NE(report.find("\rBefore File Size:       5\rAfter File Size:        7\r" + rule + "\r\n"),
              std::string::npos);
    EXPECT_NE(report.find("File Name Found To Change: " + gone + "\r"), std::string::npos);
    // A vanished file is still reported, with an after-size of 0.
    EXPECT_NE(report.find("\rAfter File Size:        0\r" + rule + "\r\n"), std::string::npos)
        << "a vanished file reads as size 0";

    // ChangeReportText removes every CR, leaving LF-ended lines: 8 lines for each of the two files
    // gives the expected 16.
    const std::string text = ChangeReportText(outcome.reportPath);
    EXPECT_EQ(text.find('\r'), std::string::npos);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 16) << "eight lines per file";

    // With nothing changed there is nothing to report.
    test::writeText(runfiles::monitorList(m_app, 4), "");
    // An empty list, checked with an empty callback, reports no change.
    EXPECT_EQ(CheckMonitoredFiles(m_app, 4, {}).changed, 0);
}

// File names with the characters the old lists split at, and others a name may hold.
TEST_F(ControllerRunTest, EveryFileNamePrintsAndIsMonitoredAsGiven) {
    // The folder and file names hold $, !, ^, %, =, doubled blanks, a tab and a non-ASCII name
    // with a stray byte; every one must reach the print command and the monitor unchanged.
    const std::string folder = m_dir.file("share$ !^ 100%=x");
    fs::create_directories(folder);
    const std::vector<std::string> names = {"a$b.txt", "!important^.txt", "with  blanks .txt", "100%.txt",
                                            "%41.txt", "key=value.txt",   "tab\there.txt",     "Übung\xff.txt"};
    std::string list, expected;
    for (const std::string& name : names) {
        test::writeText(m_dir.file(name), "x");
        list += printListRecord(m_dir.file(name), "FILE", 1);
        // The expected log lists each file in list order, then the folder's single file, one
        // record-command line each.
        expected += "record-command [" + m_dir.file(name) + "]\n";
    }
    test::writeText(folder + "/in a $ folder!.txt", "x");
    list += printListRecord(folder, "DIR", 1);
    expected += "record-command [" + folder + "/in a $ folder!.txt]\n";
    test::writeText(runfiles::printList(m_app, 4), runListText(list));
    const PrintOutcome printed = PrintFromList(m_app, 4);
    EXPECT_TRUE(printed.completed);
    EXPECT_EQ(printed.problem, "");
    EXPECT_EQ(recorded(), expected);
    EXPECT_FALSE(fs::exists(runfiles::printList(m_app, 4)));

    std::string monitored;
    for (const std::string& name : names) {
        TFileInfoRecord info;
        GetFileInfo(m_dir.file(name), info);
        monitored += monitorListRecord(m_dir.file(name), info.lastWrite, info.created, info.size);
    }
    test::writeText(runfiles::monitorList(m_app, 4), runListText(monitored));
    // a$b.txt and the tab name are rewritten from 1 byte to 7 bytes, so only those two should be
    // reported.
    for (const std::string& name : {names[0], names[6]})
        test::writeText(m_dir.file(name), "changed");
    const MonitorOutcome outcome = CheckMonitoredFiles(m_app, 4, {});
    EXPECT_EQ(outcome.problem, "");
    EXPECT_EQ(outcome.changed, 2) << "the others are found unchanged under their own names";
    const std::string report = test::readText(outcome.reportPath);
    for (const std::string& name : {names[0], names[6]})
        EXPECT_NE(report.find("File Name Found To Change: " + m_dir.file(name) + "\r"), std::string::npos) << report;
}

// A list path that is a folder, or a list with an unreadable line, must fail with a message that
// names the path and the cause, leave the list in place and record no command.
TEST_F(ControllerRunTest, AListThatCannotBeReadFailsTheRunWithoutActingOnIt) {
    test::writeText(m_dir.file("one.txt"), "x");
    // A valid record followed by a hand-written line that runListText did not produce.
    const std::string damaged = runListText(printListRecord(m_dir.file("one.txt"), "FILE", 1)) + "/x\t%zz\t1\r\n";
    struct Case {
        const char* name;
        std::string list; // a folder where the list should be, or a damaged list's text
        bool folder;
        const char* problem;
    };
    const Case cases[] = {
        {"print list, a folder", runfiles::printList(m_app, 4), true, "Is a directory"},
        {"print list, damaged", damaged, false, "its line 3 is not a record of a run list"},
        {"monitor list, a folder", runfiles::monitorList(m_app, 4), true, "Is a directory"},
        {"close list, a folder", runfiles::closeList(m_app, 4), true, "Is a directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string problem, path;
        if (c.folder) {
            path = c.list;
            fs::create_directories(path);
        } else {
            path = runfiles::printList(m_app, 4);
            test::writeText(path, c.list);
        }
        // Each case is routed by its path; the damaged case writes to the print list path, so it
        // goes through PrintFromList.
        if (path == runfiles::printList(m_app, 4)) {
            const PrintOutcome outcome = PrintFromList(m_app, 4);
            EXPECT_FALSE(outcome.completed);
            EXPECT_EQ(outcome.requests, 0);
            problem = outcome.problem;
        } else if (path == runfiles::monitorList(m_app, 4)) {
            const MonitorOutcome outcome = CheckMonitoredFiles(m_app, 4, {});
            EXPECT_EQ(outcome.changed, 0);
            problem = outcome.problem;
        } else {
            // CloseApplications returns its problem text directly instead of an outcome struct.
            problem = CloseApplications(m_app, 4);
        }
        EXPECT_NE(problem.find(path), std::string::npos) << problem;
        EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
        EXPECT_TRUE(fs::exists(path)) << "the list stays as it was found";
        EXPECT_EQ(recorded(), "") << "nothing was printed";
        // The list or folder is removed so the next case starts without it.
        fs::remove_all(path);
    }

    // The line break inside the message is written as a blank, and both items go to the one
    // operation log of the application folder with nothing between the entries.
    RecordRunFailure(m_app, 4, "The print list /x\n/y cannot be read: Is a directory");
    RecordRunFailure(m_app, 5, "second");
    EXPECT_EQ(test::readText(runfiles::operationLog(m_app)),
              "MORSchedulerController^Run^Item 4: the run failed: The print list /x /y cannot be read: Is a directory"
              "MORSchedulerController^Run^Item 5: the run failed: second")
        << "one entry each, without line breaks, as every writer of the operation log writes them";
}

// A missing working folder gives a message naming both the path and the item title; a path of only
// blanks is no problem and leaves the current folder unchanged.
TEST_F(ControllerRunTest, AWorkingFolderThatIsGoneStopsTheRun) {
    const fs::path before = fs::current_path();
    const auto problem = EnterWorkingDirectory(m_dir.file("gone"), "Nightly");
    ASSERT_TRUE(problem.has_value());
    EXPECT_NE(problem->find(m_dir.file("gone")), std::string::npos);
    EXPECT_NE(problem->find("Nightly"), std::string::npos);
    EXPECT_FALSE(EnterWorkingDirectory("   ", "Nightly").has_value());
    EXPECT_EQ(fs::current_path(), before);
    // Surrounding blanks are trimmed before the folder is entered, and it really becomes the
    // process's current folder, which is why the test restores it.
    EXPECT_FALSE(EnterWorkingDirectory(" " + m_app + " ", "Nightly").has_value());
    EXPECT_EQ(fs::current_path(), fs::path(m_app));
    fs::current_path(before);
}

// PreparePopupProfile rewrites the profile so the item runs MorGenMsg from the application folder
// with the item number as its parameter; MAX_LOG is left as it was and the current folder becomes
// the application folder.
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

// Opening the file is all that is checked: a four-byte file passes, while a missing path or a
// folder fails.
TEST_F(ControllerRunTest, SoundsNeedAReadableFile) {
    test::writeText(m_dir.file("ring.wav"), "RIFF");
    EXPECT_TRUE(SoundFileOpens(m_dir.file("ring.wav")));
    EXPECT_FALSE(SoundFileOpens(m_dir.file("none.wav")));
    EXPECT_FALSE(SoundFileOpens(m_app));
    EXPECT_EQ(SoundProblemMessage("/tmp/x.wav"),
              "Problem playing sound ( /tmp/x.wav) file.  PC is not setup to play sound files or file is missing.");
    // The player's argument list ends with the sound path.
    const auto argv = SoundPlayerCommand("/tmp/x.wav");
    EXPECT_EQ(argv.back(), "/tmp/x.wav");
}
