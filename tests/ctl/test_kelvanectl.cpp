// The command-line frame: options, exit statuses, init and dump, in-process and as the real program.
#include "CtlFixture.h"

#include <array>
#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/wait.h>

using namespace kelvane;
namespace fs = std::filesystem;

namespace {

using Result = test::CtlResult;

// Runs the command line through the shell with stderr merged into stdout and reads everything in
// 512-byte chunks; err is left empty, so callers check out only.
Result runProgram(const std::string& commandLine) {
    std::string line = commandLine + " 2>&1";
    FILE* pipe = ::popen(line.c_str(), "r");
    std::string output;
    std::array<char, 512> buf;
    while (std::size_t n = std::fread(buf.data(), 1, buf.size(), pipe))
        output.append(buf.data(), n);
    int status = ::pclose(pipe);
    // WEXITSTATUS takes the program's exit code from the status that pclose returns.
    return {WEXITSTATUS(status), output, {}};
}

} // namespace

// Every usage error exits with 2 and puts its message on stderr, while --help exits with 0 and
// lists the commands on stdout.
TEST(Kelvanectl, UsageErrorsExitWithTwo) {
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    for (const Case& c :
         {Case{{}, "no command given"}, Case{{"frobnicate"}, "unknown command \"frobnicate\""},
          Case{{"--verbose", "dump", "x"}, "unknown option --verbose"}, Case{{"dump"}, "usage: kelvanectl dump TABLE"},
          Case{{"init", "a", "b"}, "usage: kelvanectl init DIR"}}) {
        Result r = test::runKelvanectl(c.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
    Result help = test::runKelvanectl({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("init DIR"), std::string::npos);
    EXPECT_NE(help.out.find("dump TABLE"), std::string::npos);
}

// After init, each .dbf file in Database must dump by its stem name with status 0 and some output.
TEST(Kelvanectl, InitThenDumpEveryTable) {
    test::TempDir dir;
    const std::string app = dir.file("app");
    Result init = test::runKelvanectl({"init", app});
    ASSERT_EQ(init.status, 0) << init.err;
    EXPECT_NE(init.out.find("Application folder " + app), std::string::npos);

    for (const auto& entry : fs::directory_iterator(app + "/Database")) {
        if (entry.path().extension() != ".dbf")
            continue;
        SCOPED_TRACE(entry.path().filename());
        Result dump = test::runKelvanectl({"--appdir", app, "dump", entry.path().stem().string()});
        EXPECT_EQ(dump.status, 0) << dump.err;
        EXPECT_FALSE(dump.out.empty());
    }
    Result users = test::runKelvanectl({"--appdir=" + app, "dump", "userids"});
    // The first output line is the column header, so the check skips to the first row; "userids"
    // is given in lower case.
    EXPECT_EQ(users.out.substr(users.out.find('\n') + 1), "Administrator,,T,T,T,T,T,T,T,T,T,T,T,T,T\n")
        << "names are found without regard to letter case";

    // An unknown table exits with 1, not the usage status 2.
    Result missing = test::runKelvanectl({"--appdir", app, "dump", "NoSuchTable"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("no such table"), std::string::npos);
}

// Init tightens an existing 0755 folder to 0700, leaves its files without group or other bits, and
// primes 21 settings.
TEST(Kelvanectl, InitMakesAnExistingFolderPrivate) {
    test::TempDir dir;
    const std::string app = dir.file("shared");
    fs::create_directories(app);
    fs::permissions(app, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                             fs::perms::others_exec);
    Result init = test::runKelvanectl({"init", app});
    ASSERT_EQ(init.status, 0) << init.err;
    EXPECT_EQ(fs::status(app).permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_NE(init.out.find("it is now private to you (mode 0700)"), std::string::npos) << init.out;
    for (const char* file : {"/config.ini", "/Database/ScheduleTable.dbf", "/OpLogs/OpLog1.txt"})
        EXPECT_EQ(fs::status(app + file).permissions() & (fs::perms::group_all | fs::perms::others_all),
                  fs::perms::none)
            << file;
    EXPECT_NE(init.out.find("Settings primed from INITIAL.INI: 21 values"), std::string::npos) << init.out;
    Result settings = test::runKelvanectl({"dump", app + "/Database/AppSettings.dbf"});
    EXPECT_NE(settings.out.find("OPTIONS,L234I,Administrator\n"), std::string::npos) << settings.out;

    // A second run primes nothing: the settings made since stay.
    Result put = test::runKelvanectl(
        {"--appdir", app, "--user", "Administrator", "setting", "put", "OPTIONS", "SchedExitConfirm", "N"});
    ASSERT_EQ(put.status, 0) << put.err;
    Result again = test::runKelvanectl({"init", app});
    EXPECT_EQ(again.out.find("private"), std::string::npos) << "said only when it changed something";
    EXPECT_EQ(again.out.find("primed"), std::string::npos) << again.out;
    EXPECT_NE(test::runKelvanectl({"dump", app + "/Database/AppSettings.dbf"}).out.find("OPTIONS,SchedExitConfirm,N\n"),
              std::string::npos);
}

// A path to another folder's table is opened with that folder's own table password even when
// --appdir names a different folder.
TEST(Kelvanectl, DumpReadsATableOfAnotherFolderByPath) {
    test::TempDir dir;
    ASSERT_EQ(test::runKelvanectl({"init", dir.file("one")}).status, 0);
    // A table of a folder with its own table password, named by path from elsewhere.
    fs::create_directories(dir.file("two"));
    test::writeText(dir.file("two/config.ini"), "[DATABASE]\r\nTABLE PASSWORD=other\r\n");
    ASSERT_EQ(test::runKelvanectl({"init", dir.file("two")}).status, 0);
    Result r = test::runKelvanectl({"--appdir", dir.file("one"), "dump", dir.file("two/Database/NextRecNum.dbf")});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "REC_NO\n0\n");

    // A file that is no table exits with 1 and a single error line naming its path.
    test::writeText(dir.file("broken.dbf"), "not a table at all, just some text");
    Result broken = test::runKelvanectl({"--appdir", dir.file("one"), "dump", dir.file("broken.dbf")});
    EXPECT_EQ(broken.status, 1);
    EXPECT_NE(broken.err.find(dir.file("broken.dbf")), std::string::npos) << broken.err;
    EXPECT_EQ(std::count(broken.err.begin(), broken.err.end(), '\n'), 1) << "one line";
}

// Runs the built program itself: init copies it into the new folder, and that copy works on its
// own folder when no --appdir is given.
TEST(Kelvanectl, TheProgramCopiesItselfIntoTheFolderAndDefaultsToIt) {
    test::TempDir dir;
    const std::string app = dir.file("app");
    Result init = runProgram(test::binDir() + "/kelvanectl init " + app);
    ASSERT_EQ(init.status, 0) << init.out;
    ASSERT_TRUE(fs::exists(app + "/kelvanectl"));
    Result dump = runProgram(app + "/kelvanectl dump NextRecNum");
    EXPECT_EQ(dump.status, 0);
    EXPECT_EQ(dump.out, "REC_NO\n0\n") << "without --appdir the program's own folder is used";
    // An unknown command still exits with 2 from the copied program.
    EXPECT_EQ(runProgram(app + "/kelvanectl nonsense").status, 2);
}

// The next-run time shows day and month names in the user's locale, while the ISO column and
// exported item files stay the same in every locale.
TEST(Kelvanectl, DatesOnScreenFollowTheUsersLocaleAndFilesDoNot) {
    test::TempDir dir;
    const std::string app = dir.file("app");
    ASSERT_EQ(test::runKelvanectl({"init", app}).status, 0);
    const std::string ctl = test::binDir() + "/kelvanectl --appdir " + app + " --user Administrator ";
    test::writeText(dir.file("item.ini"), "[ITEM]\nTITLE=Daily\nCOMMAND=/bin/true\nO_DAY_TM=10:07\n");
    ASSERT_EQ(runProgram(ctl + "add " + dir.file("item.ini")).status, 0);
    ASSERT_EQ(runProgram(ctl + "options NextRunDisplayOption=0").status, 0);
    const std::string nextRun = "next-run 1 --at '2026-12-14 10:00:10'";
    // From 10:00:10 on the given day, the daily 10:07 time is the next run on that same day.
    EXPECT_EQ(runProgram("LC_ALL=C " + ctl + nextRun).out, "Mon, Dec 14, 2026 10:07 am\t2026-12-14 10:07:00\n");
    const Result german = runProgram("LC_ALL=de_DE.UTF-8 " + ctl + nextRun);
    // If the German run still prints English day names, the locale is not installed, so the test
    // is skipped instead of failing.
    if (german.out.find("Mon,") != std::string::npos)
        GTEST_SKIP() << "the de_DE.UTF-8 locale is not available here";
    EXPECT_EQ(german.out, "Mo, Dez 14, 2026 10:07 am\t2026-12-14 10:07:00\n");
    const Result exported = runProgram("LC_ALL=de_DE.UTF-8 " + ctl + "export 1");
    EXPECT_NE(exported.out.find("O_DAY_TM=10:07\n"), std::string::npos) << exported.out;
    EXPECT_EQ(exported.out.find("Dez"), std::string::npos) << "files stay locale-free";
}

// kelvanectl outside an application folder (as the package installs it) works on the user's folder.
TEST(Kelvanectl, WithoutAnApplicationFolderOfItsOwnItUsesTheUsersDataFolder) {
    // XDG_DATA_HOME points at the temporary folder and the folder is initialised as its kelvane
    // subfolder, so a later command without --appdir must find the settings there.
    test::TempDir dir;
    test::ScopedVariable dataHome("XDG_DATA_HOME", dir.path().c_str());
    ASSERT_EQ(test::runKelvanectl({"init", dir.file("kelvane")}).status, 0);
    Result listed = test::runKelvanectl({"--user", "Administrator", "setting", "get", "OPTIONS", "L234I"});
    EXPECT_EQ(listed.status, 0) << listed.err;
    EXPECT_EQ(listed.out, "Administrator\n");
}
