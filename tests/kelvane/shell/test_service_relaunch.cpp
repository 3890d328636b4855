// The Kelvane service as a systemd user unit: the unit's text, its installation, the systemctl calls (made to
// a recorder, never to systemd), and KelvaneStart giving way to a running service.
#include "Processes.h"
#include "TestSupport.h"
#include "shell/ServiceRelaunch.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <optional>

using namespace kelvane;
namespace fs = std::filesystem;

// Each test gets a fresh temporary folder, saves HOME and sends systemctl calls to a recorder
// whose log the tests compare. Members are built in declaration order and destroyed in reverse, so
// m_dir exists before m_systemctl uses it, and HOME is restored after the other two are gone.
class ServiceRelaunchTest : public ::testing::Test {
protected:
    // InstallWritesTheUnitAndReloads expects ServiceUnitPath to lie in this folder, so the config
    // folder handed to the recorder decides where units go in these tests.
    std::string unitDir() const { return m_dir.file("config") + "/systemd/user"; }

    test::ScopedEnvironment m_home{"HOME"}; // put back as it was afterwards
    test::TempDir m_dir;
    // Declared after m_dir because its initializer calls m_dir.file. The log and the config folder
    // both live inside the temporary folder.
    test::SystemctlRecorder m_systemctl{m_dir.file("systemctl.log"), m_dir.file("config")};
};

// The dialog text is pinned byte for byte, including the two trailing line breaks. The unit name
// is the last word of every command list and the file name of every unit path below.
TEST_F(ServiceRelaunchTest, TheQuestionAndTheCaption) {
    EXPECT_STREQ(kServiceRestartQuestion, "Kelvane was running as a Service\nbefore you brought up the graphical "
                                          "interface.\n\nDo you want to restart it as a service again?\n\n");
    EXPECT_STREQ(kServiceRelaunchTitle, "Kelvane Service Relaunch");
    EXPECT_STREQ(kServiceUnitName, "kelvane.service");
}

// KELVANE_SYSTEMCTL_COMMAND replaces the systemctl program and may carry options of its own.
// Single quotes keep a path with a blank as one word. --user comes after the command's words and
// before the verb.
TEST_F(ServiceRelaunchTest, CommandWordsComeFromTheReplaceableCommand) {
    ::setenv("KELVANE_SYSTEMCTL_COMMAND", "'/opt/my tools/fake ctl' --no-ask-password", 1);
    using Words = std::vector<std::string>;
    // The quoted path becomes one word without its quotes, followed by the extra option and then
    // --user.
    const Words head{"/opt/my tools/fake ctl", "--no-ask-password", "--user"};
    // Builds an expected list by appending a verb and its arguments to the shared prefix.
    auto with = [&](Words tail) {
        Words all = head;
        all.insert(all.end(), tail.begin(), tail.end());
        return all;
    };
    EXPECT_EQ(ServiceStartWords(), with({"start", "kelvane.service"}));
    EXPECT_EQ(ServiceIsActiveWords(), with({"is-active", "--quiet", "kelvane.service"}));
    EXPECT_EQ(ServiceStopWords(), with({"stop", "kelvane.service"}));
    EXPECT_EQ(ServiceEnableWords(), with({"enable", "kelvane.service"}));
    EXPECT_EQ(ServiceDisableWords(), with({"disable", "kelvane.service"}));
    EXPECT_EQ(DaemonReloadWords(), with({"daemon-reload"}));

    ::unsetenv("KELVANE_SYSTEMCTL_COMMAND"); // only looked at here, never run
    // Once the variable is unset, the words fall back to plain systemctl.
    EXPECT_EQ(ServiceStartWords(), (Words{"systemctl", "--user", "start", "kelvane.service"}));
    ::setenv("KELVANE_SYSTEMCTL_COMMAND", "   ", 1);
    // A value made only of blanks gives no words at all; it does not fall back to systemctl.
    EXPECT_TRUE(ServiceStartWords().empty()) << "a command of blanks runs nothing";
    // With no words to run, StartService returns -1, the same value RunAndWait gives for an empty
    // argv below.
    EXPECT_EQ(StartService(), -1);
}

// The recorder starts out as record-command, which exits 0. Each call is logged as the program's
// file name followed by each word in brackets.
TEST_F(ServiceRelaunchTest, StartStopAndIsActiveAreRecorded) {
    EXPECT_EQ(StartService(), 0);
    EXPECT_EQ(StopService(), 0);
    EXPECT_EQ(m_systemctl.recorded(), "record-command [--user] [start] [kelvane.service]\n"
                                      "record-command [--user] [stop] [kelvane.service]\n");

    // forget clears the log so that only the calls below are compared. use switches to
    // record-status, which exits with the status given in KELVANE_RECORDER_STATUS.
    m_systemctl.forget();
    m_systemctl.use("record-status");
    struct Case {
        const char* status;
        bool active;
    };
    // is-active --quiet answers by exit status alone: 0 means active, and any other status, such
    // as 3 or 4 here, means not active.
    for (const Case& c : {Case{"0", true}, Case{"3", false}, Case{"4", false}}) {
        ::setenv("KELVANE_RECORDER_STATUS", c.status, 1);
        EXPECT_EQ(ServiceIsActive(), c.active) << "is-active exit status " << c.status;
    }
    // One line per ServiceIsActive call: each check makes exactly one is-active call and never
    // retries.
    EXPECT_EQ(m_systemctl.recorded(), "record-status [--user] [is-active] [--quiet] [kelvane.service]\n"
                                      "record-status [--user] [is-active] [--quiet] [kelvane.service]\n"
                                      "record-status [--user] [is-active] [--quiet] [kelvane.service]\n");
    ::setenv("KELVANE_RECORDER_STATUS", "5", 1);
    // StartService passes a nonzero exit status through unchanged instead of mapping it to -1.
    EXPECT_EQ(StartService(), 5) << "a failed start is its exit status, nothing thrown";
}

// RunAndWait runs argv directly, waits for it and turns the way it ended into one int.
TEST_F(ServiceRelaunchTest, RunAndWaitGivesTheExitStatusWithoutAShell) {
    struct Case {
        const char* name;
        std::vector<std::string> argv;
        int status;
    };
    for (const Case& c : {
             // The cases give these results: a normal exit returns its code, a death by signal
             // returns -1, a program that cannot be executed returns 127, and an empty argv
             // returns -1 without starting anything. The /proc check confirms that all three
             // standard streams of the child are /dev/null. The $HOME case passes only if the word
             // reaches $1 without any shell expanding it.
             Case{"exit status", {"/bin/sh", "-c", "exit 7"}, 7},
             Case{"standard input, output and error are /dev/null",
                  {"/bin/sh", "-c",
                   "for fd in 0 1 2; do test \"$(readlink /proc/$$/fd/$fd)\" = /dev/null || exit 1; done"},
                  0},
             Case{"ended by a signal", {"/bin/sh", "-c", "kill -TERM $$"}, -1},
             Case{"no such program", {"/nonexistent/kelvane-systemctl"}, 127},
             Case{"no shell between: a word is passed as it stands",
                  {"/bin/sh", "-c", "test \"$1\" = '$HOME'", "sh", "$HOME"},
                  0},
             Case{"nothing to run", {}, -1},
         })
        EXPECT_EQ(RunAndWait(c.argv), c.status) << c.name;
}

// UnitCommandWord prepares one word for an ExecStart or ExecStop line. Words made only of the
// characters seen in the first two cases stay bare. Anything else, including the empty word, is
// put in double quotes, with quotes and backslashes escaped. Percent is doubled in every word.
// Dollar is doubled only when program is false: "$HOME" as an argument becomes "$$HOME", while a
// program path keeps its single $.
TEST_F(ServiceRelaunchTest, CommandWordsAreQuotedForUnitFiles) {
    struct Case {
        const char* word;
        bool program;
        const char* expected;
    };
    for (const Case& c : {
             Case{"/opt/kelvane", false, "/opt/kelvane"},
             Case{"/D:/opt/kelvane-2.0_x,y+z=@", false, "/D:/opt/kelvane-2.0_x,y+z=@"},
             Case{"/opt/my apps", false, "\"/opt/my apps\""},
             Case{"say \"hi\"", false, "\"say \\\"hi\\\"\""},
             Case{"back\\slash", false, "\"back\\\\slash\""},
             Case{"100%", false, "\"100%%\""},
             Case{"%h", true, "\"%%h\""},
             Case{"$HOME", false, "\"$$HOME\""},
             Case{"${HOME}", false, "\"$${HOME}\""},
             Case{"/opt/a$b/kelvane", true, "\"/opt/a$b/kelvane\""}, // a program's path is not expanded
             Case{";", false, "\";\""},
             Case{"it's", false, "\"it's\""},
             Case{"", false, "\"\""},
         })
        EXPECT_EQ(UnitCommandWord(c.word, c.program), c.expected) << c.word;
}

// The trailing slash is dropped, so /D: and --appdir read /opt/kelvane and both programs sit
// directly in it. The leading '-' on ExecStop tells systemd to ignore a failing stop command.
// QT_QPA_PLATFORM=offscreen lets Qt run without a display.
TEST_F(ServiceRelaunchTest, UnitTextOfAPlainFolder) {
    EXPECT_EQ(ServiceUnitText("/opt/kelvane/"),
              "# The Kelvane service. Written by `kelvanectl service install`, taken away by `kelvanectl service "
              "remove`.\n"
              "[Unit]\n"
              "Description=Kelvane job scheduler (service mode)\n"
              "\n"
              "[Service]\n"
              "Type=simple\n"
              "Environment=QT_QPA_PLATFORM=offscreen\n"
              "ExecStart=/opt/kelvane/kelvane /D:/opt/kelvane /S:Y\n"
              "ExecStop=-/opt/kelvane/kelvanectl --appdir /opt/kelvane post 2026\n"
              "Restart=on-failure\n"
              "KillMode=process\n"
              "\n"
              "[Install]\n"
              "WantedBy=default.target\n");
}

// The program paths double % but keep $ as it is. The /D: and --appdir arguments double both. The
// '-' of ExecStop ends up inside the quotes, ahead of the path.
TEST_F(ServiceRelaunchTest, UnitTextOfAFolderWithBlanksPercentAndDollar) {
    const auto text = ServiceUnitText("/kelvane test/my apps 100% $HOME");
    // ASSERT stops the test here, so *text below is never read from an empty optional.
    ASSERT_TRUE(text);
    EXPECT_NE(text->find("\nExecStart=\"/kelvane test/my apps 100%% $HOME/kelvane\" "
                         "\"/D:/kelvane test/my apps 100%% $$HOME\" /S:Y\n"),
              std::string::npos)
        << *text;
    EXPECT_NE(text->find("\nExecStop=\"-/kelvane test/my apps 100%% $HOME/kelvanectl\" "
                         "--appdir \"/kelvane test/my apps 100%% $$HOME\" post 2026\n"),
              std::string::npos)
        << *text;
}

// A relative folder is resolved against the current directory. The test changes into the temporary
// folder and changes back before any assertion can end the test early, so later tests do not start
// in the wrong directory.
TEST_F(ServiceRelaunchTest, ARelativeFolderIsWrittenAbsolute) {
    const fs::path before = fs::current_path();
    fs::create_directories(m_dir.file("app"));
    fs::current_path(m_dir.path());
    const auto text = ServiceUnitText("app");
    fs::current_path(before);
    // The expected folder is canonical, so the unit must name the resolved path with any links
    // followed.
    const std::string app = fs::canonical(m_dir.file("app")).string();
    ASSERT_TRUE(text);
    EXPECT_NE(text->find("\nExecStart=" + app + "/kelvane /D:" + app + " /S:Y\n"), std::string::npos) << *text;
}

// ServiceFolderProblem refuses control characters, quotes, backslashes and invalid UTF-8, and
// returns a one-line reason. Each entry point taking a folder must refuse the same folder with
// that same reason and must touch neither the unit file nor systemctl. The first case shows why: a
// line break would let the folder add a directive to the unit.
TEST_F(ServiceRelaunchTest, FoldersThatWouldBreakTheUnitAreRefused) {
    struct Case {
        const char* name;
        std::string folder;
        const char* because;
    };
    for (const Case& c : {
             Case{"a line break adds a directive", "/opt/x\nExecStartPre=/bin/rm -rf /home", "control character"},
             Case{"a carriage return", "/opt/x\ry", "control character"},
             Case{"a tab", "/opt/x\ty", "control character"},
             Case{"a double quote", "/opt/say \"hi\"", "quote or a backslash"},
             Case{"a single quote", "/opt/o'brien", "quote or a backslash"},
             Case{"a backslash", "/opt/back\\slash", "quote or a backslash"},
             Case{"not UTF-8", "/opt/caf\xe9", "not UTF-8"},
         }) {
        // Names the case in every failure reported from this loop iteration.
        SCOPED_TRACE(c.name);
        const auto problem = ServiceFolderProblem(c.folder);
        ASSERT_TRUE(problem);
        EXPECT_NE(problem->find(c.because), std::string::npos) << *problem;
        // The reason is shown as one line, so it must not contain a line break itself.
        EXPECT_EQ(problem->find('\n'), std::string::npos) << "one line";
        EXPECT_FALSE(ServiceUnitText(c.folder));
        const ServiceUnitChange change = InstallServiceUnit(c.folder);
        // InstallServiceUnit reports exactly the string that ServiceFolderProblem produced.
        EXPECT_EQ(change.error, problem);
        EXPECT_FALSE(fs::exists(ServiceUnitPath()));
        EXPECT_FALSE(ServiceUnitRunsFolder(c.folder));
    }
    EXPECT_EQ(m_systemctl.recorded(), "") << "nothing reaches systemctl";
    // Blanks, percent, dollar, brackets, braces, ampersand, tilde, hash and semicolon are all
    // accepted, because quoting can carry them into the unit.
    EXPECT_FALSE(ServiceFolderProblem("/opt/my apps 100% $HOME (x86) [1] {2} & ~ #3 ;"));
}

// Installing writes the unit text with mode 0644 and then runs only daemon-reload; it neither
// enables nor starts the service. ServiceUnitRunsFolder matches the installed unit's folder,
// ignores a trailing slash, and matches neither a parent folder nor a name that merely begins the
// same.
TEST_F(ServiceRelaunchTest, InstallWritesTheUnitAndReloads) {
    EXPECT_EQ(ServiceUnitPath(), unitDir() + "/kelvane.service");
    EXPECT_FALSE(ServiceUnitInstalled());
    const std::string app = m_dir.file("my apps/kelvane 100%");
    fs::create_directories(app);

    const ServiceUnitChange change = InstallServiceUnit(app);
    EXPECT_FALSE(change.error) << *change.error;
    EXPECT_EQ(change.unitPath, unitDir() + "/kelvane.service");
    EXPECT_FALSE(change.replacedOther);
    EXPECT_EQ(change.reloadStatus, 0);
    EXPECT_EQ(test::readText(change.unitPath), *ServiceUnitText(app));
    EXPECT_EQ(fs::status(change.unitPath).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
    EXPECT_EQ(m_systemctl.recorded(), "record-command [--user] [daemon-reload]\n");
    EXPECT_TRUE(ServiceUnitInstalled());
    EXPECT_TRUE(ServiceUnitRunsFolder(app));
    EXPECT_TRUE(ServiceUnitRunsFolder(app + "/"));
    EXPECT_FALSE(ServiceUnitRunsFolder(m_dir.file("my apps")));
    EXPECT_FALSE(ServiceUnitRunsFolder(app + " 2"));

    // replacedOther is set only when the existing unit ran a different folder; reinstalling for
    // the same folder does not set it.
    EXPECT_FALSE(InstallServiceUnit(app).replacedOther) << "installing again for the same folder";
    const ServiceUnitChange other = InstallServiceUnit(m_dir.file("other"));
    EXPECT_TRUE(other.replacedOther);
    EXPECT_FALSE(ServiceUnitRunsFolder(app));
    EXPECT_TRUE(ServiceUnitRunsFolder(m_dir.file("other")));
}

// A failed daemon-reload is not an error: the unit file is kept and reloadStatus carries the
// reload's exit status.
TEST_F(ServiceRelaunchTest, AFailedReloadIsReported) {
    m_systemctl.use("record-status");
    ::setenv("KELVANE_RECORDER_STATUS", "1", 1);
    const ServiceUnitChange change = InstallServiceUnit(m_dir.file("app"));
    EXPECT_FALSE(change.error);
    EXPECT_EQ(change.reloadStatus, 1);
    EXPECT_TRUE(ServiceUnitInstalled()) << "the file stays; the caller tells the user to reload";
}

// Removal runs stop and disable, deletes the file, then reloads, in that order. With no unit file
// at ServiceUnitPath it reports wasInstalled false and calls nothing.
TEST_F(ServiceRelaunchTest, RemoveStopsDisablesDeletesAndReloads) {
    ASSERT_FALSE(InstallServiceUnit(m_dir.file("app")).error);
    m_systemctl.forget();
    const ServiceUnitChange change = RemoveServiceUnit();
    EXPECT_FALSE(change.error);
    EXPECT_TRUE(change.wasInstalled);
    EXPECT_EQ(change.reloadStatus, 0);
    EXPECT_FALSE(fs::exists(change.unitPath));
    EXPECT_EQ(m_systemctl.recorded(), "record-command [--user] [stop] [kelvane.service]\n"
                                      "record-command [--user] [disable] [kelvane.service]\n"
                                      "record-command [--user] [daemon-reload]\n");

    m_systemctl.forget();
    const ServiceUnitChange again = RemoveServiceUnit();
    EXPECT_FALSE(again.error);
    EXPECT_FALSE(again.wasInstalled);
    EXPECT_EQ(m_systemctl.recorded(), "") << "a kelvane.service found elsewhere is left alone";
}

// HOME is overwritten here and restored by the fixture's m_home. In all three cases, whether
// XDG_CONFIG_HOME is unset, empty or relative, the path falls back to HOME/.config.
TEST_F(ServiceRelaunchTest, TheUnitFolderFollowsTheBaseDirectoryRules) {
    ::setenv("HOME", m_dir.file("home").c_str(), 1);
    ::unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(ServiceUnitPath(), m_dir.file("home") + "/.config/systemd/user/kelvane.service");
    ::setenv("XDG_CONFIG_HOME", "", 1);
    EXPECT_EQ(ServiceUnitPath(), m_dir.file("home") + "/.config/systemd/user/kelvane.service");
    ::setenv("XDG_CONFIG_HOME", "relative/config", 1);
    EXPECT_EQ(ServiceUnitPath(), m_dir.file("home") + "/.config/systemd/user/kelvane.service")
        << "a relative XDG_CONFIG_HOME is ignored";
}

// KelvaneStart, the autostart launcher, with a stand-in kelvane that records how it was started.
class KelvaneStartTest : public ServiceRelaunchTest {
protected:
    // The app folder's kelvane is a copy of record-command that only the owner can run, so each
    // start of kelvane adds a line to the same log as the systemctl calls.
    void SetUp() override {
        ServiceRelaunchTest::SetUp();
        m_app = m_dir.file("app");
        fs::create_directories(m_app);
        fs::copy_file(test::toolsDir() + "/record-command", m_app + "/kelvane");
        fs::permissions(m_app + "/kelvane", fs::perms::owner_all);
    }
    // Puts the path of the built KelvaneStart in front of args and returns RunAndWait's status.
    int start(std::vector<std::string> args) {
        args.insert(args.begin(), test::binDir() + "/KelvaneStart");
        return RunAndWait(args);
    }
    std::string m_app;
};

// The unit runs this folder and is active, so KelvaneStart asks is-active, stops the service and
// starts kelvane interactively. It appends PRIOR_SERVICE, which ReadCommandLine turns into
// restartServiceOnExit.
TEST_F(KelvaneStartTest, ARunningServiceOfTheFolderGivesWay) {
    ASSERT_FALSE(InstallServiceUnit(m_app).error);
    m_systemctl.forget();
    m_systemctl.use("record-status");
    ::setenv("KELVANE_RECORDER_STATUS", "0", 1);
    EXPECT_EQ(start({m_app, "/S:N"}), 0);
    EXPECT_EQ(m_systemctl.recorded(), "record-status [--user] [is-active] [--quiet] [kelvane.service]\n"
                                      "record-status [--user] [stop] [kelvane.service]\n"
                                      "kelvane [/D:" +
                                          m_app + "] [/S:N] [PRIOR_SERVICE]\n");
}

// Status 3 from is-active means inactive, so nothing is stopped. A missing /S: switch is passed on
// as /S:N, and PRIOR_SERVICE is not added.
TEST_F(KelvaneStartTest, WithoutARunningServiceKelvaneStartsPlainly) {
    ASSERT_FALSE(InstallServiceUnit(m_app).error);
    m_systemctl.forget();
    m_systemctl.use("record-status");
    ::setenv("KELVANE_RECORDER_STATUS", "3", 1);
    EXPECT_EQ(start({m_app}), 0);
    EXPECT_EQ(m_systemctl.recorded(), "record-status [--user] [is-active] [--quiet] [kelvane.service]\n"
                                      "kelvane [/D:" +
                                          m_app + "] [/S:N]\n");
}

// In all three parts systemctl is not even asked: when no unit is installed, when the unit runs
// another folder, and when the start is already in service mode.
TEST_F(KelvaneStartTest, TheServiceOfAnotherFolderAndServiceModeAreLeftAlone) {
    m_systemctl.use("record-status");
    ::setenv("KELVANE_RECORDER_STATUS", "0", 1);
    EXPECT_EQ(start({m_app, "/S:N"}), 0);
    EXPECT_EQ(m_systemctl.recorded(), "kelvane [/D:" + m_app + "] [/S:N]\n") << "no unit installed";

    ASSERT_FALSE(InstallServiceUnit(m_dir.file("other")).error);
    m_systemctl.forget();
    EXPECT_EQ(start({m_app, "/S:N"}), 0);
    EXPECT_EQ(m_systemctl.recorded(), "kelvane [/D:" + m_app + "] [/S:N]\n") << "the unit runs another folder";

    ASSERT_FALSE(InstallServiceUnit(m_app).error);
    m_systemctl.forget();
    EXPECT_EQ(start({m_app, "/S:Y"}), 0);
    EXPECT_EQ(m_systemctl.recorded(), "kelvane [/D:" + m_app + "] [/S:Y]\n")
        << "a start in service mode replaces nothing";
}

// The installed `kelvane`: the launcher in bin/ (and `kelvane` a link to it), the programs in lib/kelvane. Its
// kelvanectl stands in for the real one: it records the call and prepares a folder whose KelvaneStart is the
// real one and whose kelvane records how it was started. No display is needed: nothing shows a window.
class LauncherTest : public ServiceRelaunchTest {
protected:
    // Lays out usr/bin with the launch script and a kelvane symbolic link to it, and
    // usr/lib/kelvane with a script kelvanectl. The script logs each call, accepts only init,
    // refuses any folder outside the test folder, and fills the folder with itself, a recording
    // kelvane and a link to the built KelvaneStart.
    void SetUp() override {
        ServiceRelaunchTest::SetUp();
        const std::string bin = m_dir.file("usr/bin"), lib = m_dir.file("usr/lib/kelvane");
        fs::create_directories(bin);
        fs::create_directories(lib);
        fs::copy_file(test::toolsDir() + "/../../data/desktop/kelvane-launch", bin + "/kelvane-launch");
        fs::create_symlink("kelvane-launch", bin + "/kelvane");
        m_kelvane = bin + "/kelvane";
        test::writeText(lib + "/kelvanectl",
                        "#!/bin/sh\n"
                        "printf 'kelvanectl [%s] [%s]\\n' \"$1\" \"$2\" >> \"$KELVANE_RECORDER_LOG\"\n"
                        "[ \"$1\" = init ] || exit 1\n"
                        // Whatever the launcher takes for a folder, nothing is made outside the test's folder.
                        "case $2 in '" +
                            m_dir.path() +
                            "'/*) ;; *) exit 1 ;; esac\n"
                            "mkdir -p \"$2\" && cp \"$0\" \"$2/kelvanectl\" && cp '" +
                            test::toolsDir() + "/record-command' \"$2/kelvane\" && ln -sf '" + test::binDir() +
                            "/KelvaneStart' \"$2/KelvaneStart\"\n");
        // owner_all makes the written script executable.
        fs::permissions(lib + "/kelvanectl", fs::perms::owner_all);
        ::setenv("KELVANE_PROGRAM_DIR", lib.c_str(), 1);
        ::setenv("HOME", m_home.c_str(), 1);
        // With no display variables, the launcher cannot see a display. With XDG_DATA_HOME unset,
        // the user's folder falls under HOME/.local/share/kelvane, as the cases expect.
        for (const char* name : {"XDG_DATA_HOME", "DISPLAY", "WAYLAND_DISPLAY"})
            ::unsetenv(name);
    }
    // Runs the installed kelvane with `args` in the test's folder; its exit status.
    int kelvane(const std::vector<std::string>& args) {
        std::vector<std::string> argv{m_kelvane};
        argv.insert(argv.end(), args.begin(), args.end());
        // Removes the previous run's output so output() never shows stale text.
        fs::remove(m_output);
        const fs::path before = fs::current_path();
        // The launcher runs from the test folder, so /D:other resolves there. The old directory is
        // restored right after spawning, before the wait.
        fs::current_path(m_dir.path());
        test::Child child = test::spawn(argv, {}, m_output);
        fs::current_path(before);
        return child.wait(60000);
    }
    std::string output() const { return test::readTextIfAny(m_output); }

    // Saves these variables before SetUp changes them and puts them back when the test ends.
    test::ScopedEnvironment m_launcherEnvironment{"KELVANE_PROGRAM_DIR", "XDG_DATA_HOME", "DISPLAY", "WAYLAND_DISPLAY"};
    std::string m_kelvane;
    std::string m_home = m_dir.file("home");
    std::string m_output = m_dir.file("output.txt");
};

TEST_F(LauncherTest, TakesTheSwitchesOfItsManualPage) {
    const std::string mine = m_home + "/.local/share/kelvane", other = m_dir.file("other");
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string started;
    };
    // The cases run in order and share state. The first init creates the user's folder, so the
    // next case finds it ready and only kelvane is logged; the same happens for other after its
    // first init. A bare folder argument counts as /D:.
    const Case cases[] = {
        {"service mode in the user's folder",
         {"/S:Y"},
         "kelvanectl [init] [" + mine + "]\nkelvane [/D:" + mine + "] [/S:Y]\n"},
        {"again: the folder is ready", {"/S:Y"}, "kelvane [/D:" + mine + "] [/S:Y]\n"},
        {"no switches: interactive in the user's folder", {}, "kelvane [/D:" + mine + "] [/S:N]\n"},
        {"a folder and service mode",
         {"/D:" + other, "/S:Y"},
         "kelvanectl [init] [" + other + "]\nkelvane [/D:" + other + "] [/S:Y]\n"},
        {"in any order", {"/S:N", "/D:" + other}, "kelvane [/D:" + other + "] [/S:N]\n"},
        {"a plain folder", {other}, "kelvane [/D:" + other + "] [/S:N]\n"},
        {"a folder relative to the current one", {"/D:other", "/S:Y"}, "kelvane [/D:" + other + "] [/S:Y]\n"},
        {"after a service",
         {"/D:" + other, "/S:N", "PRIOR_SERVICE"},
         "kelvane [/D:" + other + "] [/S:N] [PRIOR_SERVICE]\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_systemctl.forget();
        EXPECT_EQ(kelvane(c.args), 0) << output();
        EXPECT_EQ(m_systemctl.recorded(), c.started);
    }
}

// --help exits 0 and prints the usage. A bad, empty or repeated switch, or a second folder, exits
// 2 with the usage. Arguments are checked before anything is prepared, so nothing is logged and
// the home folder is never created.
TEST_F(LauncherTest, SaysHowItIsUsedAndRefusesWhatItDoesNotKnow) {
    m_systemctl.forget();
    EXPECT_EQ(kelvane({"--help"}), 0);
    EXPECT_NE(output().find("usage: kelvane [/D:FOLDER] [/S:Y|/S:N] [PRIOR_SERVICE]\n"), std::string::npos) << output();
    EXPECT_NE(output().find("/S:Y           service mode"), std::string::npos);
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"/S:X"}, {"/S:"}, {"-x"}, {"/D:"}, {"/S:Y", "/S:N"}, {"/D:a", "b"}}) {
        SCOPED_TRACE(args.front());
        EXPECT_EQ(kelvane(args), 2);
        EXPECT_NE(output().find("usage: kelvane"), std::string::npos) << output();
    }
    EXPECT_EQ(m_systemctl.recorded(), "") << "nothing is prepared or started";
    EXPECT_FALSE(fs::exists(m_home));
}
