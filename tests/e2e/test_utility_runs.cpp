// Whole runs of items whose utilities were defined through the editors' saves (here by item files, which
// call the same code): kelvane in service mode starts the real controller on a display of the test's own,
// which prints, checks monitored files, closes windows, shows a message, runs a simple list and passes the
// launch date on the command line.
#include "AppPaths.h"
#include "CtlFixture.h"
#include "KelvaneRuns.h"
#include "MOR002.h"
#include "RunFiles.h"
#include "RuntimeDir.h"
#include "logs/LaunchResults.h"
#include "users/UserRights.h"

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <sstream>

using namespace kelvane;
namespace fs = std::filesystem;

namespace {

class UtilityRunTest : public test::KelvaneRunTest {
protected:
    void SetUp() override {
        KelvaneRunTest::SetUp();
        m_args = m_dir.file("args.sh");
        // args.sh NAME ARGS...: records its arguments, one line per start.
        test::writeScript(m_args, "name=\"$1\"\nshift\necho \"$name [$*]\" >> '" + m_dir.file("args.out") + "'");
    }

    std::int32_t add(const std::string& itemFile) {
        test::writeText(m_dir.file("item.ini"), itemFile);
        const test::CtlResult added =
            test::runKelvanectl(m_app, {"--user", kAdministrator, "add", m_dir.file("item.ini")});
        EXPECT_EQ(added.status, 0) << added.err;
        return std::atoi(added.out.c_str());
    }
    static std::string dailyAtNine(const std::string& title, const std::string& command) {
        return "[ITEM]\nTITLE=" + title + "\nCOMMAND=" + command + "\nTYP_SC=1\nO_DAY_TM=09:00\nMULT_INST=N\n";
    }

    // Closes the windows of that exact title on the test's display, as a user would.
    void closeWindows(const std::string& title) {
        CloseRecord r;
        r.title = title;
        r.caseTitle = r.caseTask = r.caseFile = "Yes";
        r.matchTitle = r.matchTask = r.matchFile = "Exact";
        r.forceLevel = 0; // the window only: its program goes on
        test::writeText(m_dir.file("close-by-test.txt"), closeListRecord(r));
        MORCloseOtherApps(m_dir.file("close-by-test.txt").c_str());
    }

    // Windows of these titles on the test's display, mapped before it returns.
    test::Child startWindows(const std::vector<std::string>& titles) {
        std::vector<std::string> argv{X_WINDOWS_HELPER};
        argv.insert(argv.end(), titles.begin(), titles.end());
        test::Child windows = test::spawn(argv, {}, m_dir.file("windows.out"));
        EXPECT_TRUE(test::waitUntil([&] { return windowLog().find("ready") == 0; }, 10000));
        return windows;
    }
    std::string windowLog() { return test::readTextIfAny(m_dir.file("windows.out")); }

    // kelvane in service mode, its clock shortly before nine tomorrow and ten times faster, its windows and its
    // controllers' on the `platform` given ("QT_QPA_PLATFORM=...", "DISPLAY=..."), printing to the recorder.
    void startKelvane(std::vector<std::string> platform) {
        platform.push_back("KELVANE_RECORDER_LOG=" + m_recorder);
        ASSERT_NO_FATAL_FAILURE(startKelvaneBefore(9, 0, platform));
    }

    // The monitor run shows its report until it is closed; the report file lives as long as the window. The
    // report as it was shown, once the window is closed; empty when it never came.
    std::string changeReportOnceClosed(std::int32_t monitor) {
        const std::string report = runfiles::changeReport(m_app, monitor);
        if (!test::waitUntil([&] { return fs::exists(report) && fs::file_size(report) > 0; }, 120000)) {
            ADD_FAILURE() << "no change report: " << kelvaneLog();
            return {};
        }
        test::waitUntil([] { return false; }, 500); // the window maps after the report is written
        const std::string reported = test::readText(report);
        EXPECT_TRUE(test::waitUntil(
            [&] {
                closeWindows("Kelvane Notice Of Monitored Files That Have Changed");
                return !fs::exists(report);
            },
            30000))
            << "the report stays while its window is open";
        return reported;
    }

    // What the print command was handed, one line a request.
    std::vector<std::string> printRequests() {
        std::vector<std::string> lines;
        std::istringstream in(test::readTextIfAny(m_recorder));
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    std::string m_args;
    std::string m_recorder = m_dir.file("printed.log");
};

} // namespace

TEST_F(UtilityRunTest, UtilitiesDefinedInTheirEditorsDoTheirWorkWhenTheItemRuns) {
    test::PrivateDisplay display;
    ASSERT_TRUE(display.ok()) << "Xvfb did not start";

    const std::string folder = m_dir.file("to-print");
    fs::create_directories(folder + "/archive");
    for (const char* name : {"a.txt", "b.txt", ".hidden"})
        test::writeText(folder + "/" + name, name);
    test::writeText(folder + "/archive/old.txt", "old");
    const std::int32_t print =
        add(dailyAtNine("Print", "MOR-PRECMD-PRINT-DOCUMENT") + "[PRINT]\nDIR 2 " + folder + "\n");

    const std::string watched = m_dir.file("watched.txt"), still = m_dir.file("still.txt");
    test::writeText(watched, "before");
    test::writeText(still, "same");
    const std::int32_t monitor =
        add(dailyAtNine("Watch", "MOR-PRECMD-MONITOR-FILES") + "[MONITOR]\n" + watched + "\n" + still + "\n");
    test::writeText(watched, "after the list was saved");

    const std::int32_t close =
        add(dailyAtNine("Close", "MOR-PRECMD-CLOSE-APPLICATIONS") +
            "[CLOSE]\nAPP3_TITLE=note\nAPP3_CASE_TITLE=No\nAPP3_STR_TITLE=Partial\nAPP3_FORCE_LEVL=Low\n");
    const std::int32_t message =
        add(dailyAtNine("Message", "MOR-PRECMD-GENERAL-POPUP-MESSAGE") + "[POPUP_TEXT]\nTea at five\n");
    const std::int32_t listed =
        add(dailyAtNine("Listed", m_args) + "PARMS=listed\nWRK_DIR=" + m_dir.path() + "\n[PROGRAMS]\n" + m_args +
            "\tFirst\t" + m_dir.path() + "\tfirst one\n" + m_args + "\t\t" + m_dir.path() + "\tsecond\n");
    const std::int32_t dated = add(dailyAtNine("Dated", m_args) + "PARMS=dated\nWRK_DIR=" + m_dir.path() +
                                   "\n[SYSTEM_PARAMETERS]\nDATE_FORMAT=0\nTIME_FORMAT=2\nDELIMITER_CHARACTER=+\n");

    test::Child windows = startWindows({"Untitled - Notepad", "Calculator"});
    ASSERT_NO_FATAL_FAILURE(startKelvane({"QT_QPA_PLATFORM=xcb", "DISPLAY=" + display.name()}));

    const std::string reported = changeReportOnceClosed(monitor);
    EXPECT_NE(reported.find(watched), std::string::npos) << reported;
    EXPECT_EQ(reported.find(still), std::string::npos) << "an unchanged file is not reported";

    // The message shows until it is closed; its run is logged when MorGenMsg ends.
    const std::string messageLog = runfiles::executionLog(m_app, message);
    ASSERT_TRUE(test::waitUntil(
        [&] {
            closeWindows("Kelvane Scheduled Message");
            // The end part of the line is written when MorGenMsg has ended.
            const std::string line = test::readTextIfAny(messageLog);
            return std::count(line.begin(), line.end(), kLogSeparator) >= 29;
        },
        60000));

    ASSERT_TRUE(
        test::waitUntil([&] { return windowLog().find("closed Untitled - Notepad") != std::string::npos; }, 60000));
    ASSERT_TRUE(test::waitUntil(
        [&] {
            const std::string args = test::readTextIfAny(m_dir.file("args.out"));
            return args.find("second") != std::string::npos && args.find("dated") != std::string::npos;
        },
        60000));
    ASSERT_EQ(stopKelvane(), 0) << kelvaneLog();

    // Print: two copies of each of the three files of the folder; the subfolder is not printed.
    EXPECT_EQ(printRequests().size(), 6u) << test::readText(m_recorder);
    EXPECT_EQ(test::readText(m_recorder).find("archive"), std::string::npos);
    EXPECT_FALSE(fs::exists(runfiles::printList(m_app, print)));

    // Close: only the window whose title holds "note" in any case went.
    EXPECT_NE(windowLog().find("closed Untitled - Notepad"), std::string::npos) << windowLog();
    EXPECT_EQ(windowLog().find("closed Calculator"), std::string::npos) << windowLog();
    EXPECT_TRUE(fs::exists(runfiles::closeList(m_app, close)));

    // The simple list runs after its item, blank title logged as such; the date reaches the command line.
    const std::string args = test::readText(m_dir.file("args.out"));
    const std::size_t item = args.find("listed []"), first = args.find("first [one]"), second = args.find("second []");
    EXPECT_TRUE(item < first && first < second) << args;
    const std::string log = test::readText(runfiles::executionLog(m_app, listed));
    EXPECT_NE(log.find("NO TITLE SPECIFIED"), std::string::npos) << log;

    std::time_t tomorrow = std::time(nullptr) + 86400;
    std::tm tm{};
    localtime_r(&tomorrow, &tm);
    char date[16];
    std::strftime(date, sizeof date, "%Y-%m-%d", &tm);
    EXPECT_NE(args.find("dated [MORDT=" + std::string(date) + "+09:0"), std::string::npos) << args;
    (void)dated;
}

// File names with the characters the old run lists split at ("!", "^", "$"), and blanks, "%", "=" and a tab,
// print, are monitored and are closed as they were given.
TEST_F(UtilityRunTest, FileNamesOfAnyCharactersPrintAreMonitoredAndClosedAsGiven) {
    test::PrivateDisplay display;
    ASSERT_TRUE(display.ok()) << "Xvfb did not start";

    const std::string names = m_dir.file("names");
    const std::string folder = names + "/share $!^ 100%=x";
    fs::create_directories(folder);
    std::vector<std::string> files;
    for (const char* name :
         {"/srv$a$b.txt", "/!important^.txt", "/with  blanks .txt", "/100%.txt", "/%41.txt", "/key=value.txt"}) {
        files.push_back(names + name);
        test::writeText(files.back(), "before");
    }
    test::writeText(folder + "/in a $ folder!.txt", "x");
    std::string printed = "[PRINT]\n";
    for (const std::string& file : files)
        printed += "FILE 1 " + file + "\n";
    const std::int32_t print =
        add(dailyAtNine("Print", "MOR-PRECMD-PRINT-DOCUMENT") + printed + "DIR 1 " + folder + "\n");
    // A tab no editor lets through, in a row another program may have written.
    const std::string tabbed = names + "/tab\there.txt";
    test::writeText(tabbed, "x");
    appendRow(FilesToPrintPath(),
              {{"REC_NO", std::to_string(print)}, {"FILE_PATH", tabbed}, {"FILE_TYPE", "F"}, {"COPIES", "1"}});

    std::string monitored = "[MONITOR]\n";
    for (const std::string& file : files)
        monitored += file + "\n";
    const std::int32_t monitor = add(dailyAtNine("Watch", "MOR-PRECMD-MONITOR-FILES") + monitored);
    const std::vector<std::string> changed = {files[0], files[5]};
    for (const std::string& file : changed)
        test::writeText(file, "after the list was saved");

    const std::string odd = "Notes MOR_STR_TITLE=Partial $HOME !^ 100%";
    add(dailyAtNine("Close", "MOR-PRECMD-CLOSE-APPLICATIONS") + "[CLOSE]\nAPP1_TITLE=" + odd +
        "\nAPP1_CASE_TITLE=Yes\nAPP1_STR_TITLE=Exact\nAPP1_FORCE_LEVL=Low\n");

    test::Child windows = startWindows({odd, "Notes"});
    ASSERT_NO_FATAL_FAILURE(startKelvane({"QT_QPA_PLATFORM=xcb", "DISPLAY=" + display.name()}));

    const std::string reported = changeReportOnceClosed(monitor);
    for (const std::string& file : files) {
        const bool expected = std::find(changed.begin(), changed.end(), file) != changed.end();
        EXPECT_EQ(reported.find("File Name Found To Change: " + file + "\r") != std::string::npos, expected)
            << file << "\n"
            << reported;
    }

    const std::size_t requests = files.size() + 2;
    ASSERT_TRUE(test::waitUntil([&] { return printRequests().size() >= requests; }, 60000));
    ASSERT_TRUE(test::waitUntil([&] { return windowLog().find("closed " + odd + "\n") != std::string::npos; }, 60000));
    ASSERT_EQ(stopKelvane(), 0) << kelvaneLog();

    std::vector<std::string> expected;
    for (const std::string& file : files)
        expected.push_back("record-command [" + file + "]");
    expected.push_back("record-command [" + folder + "/in a $ folder!.txt]");
    expected.push_back("record-command [" + tabbed + "]");
    std::vector<std::string> got = printRequests();
    std::sort(expected.begin(), expected.end());
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, expected);
    EXPECT_FALSE(fs::exists(runfiles::printList(m_app, print))) << "the print run completed";
    EXPECT_EQ(windowLog().find("closed Notes\n"), std::string::npos) << "only the exact title went: " << windowLog();
}

// A program of a simple list typed without a working folder runs in its own folder with its parameters; one
// that cannot start is logged as failed. A list file that cannot be read fails its run: the controller logs
// it and ends with a failure status.
TEST_F(UtilityRunTest, SimpleListsRunInTheirFoldersAndAnUnreadableListFailsItsRun) {
    const std::string tools = m_dir.file("tools $ dir");
    fs::create_directories(tools);
    const std::string where = tools + "/where.sh";
    test::writeScript(where, "echo \"$(pwd) [$*]\" >> '" + m_dir.file("where.out") + "'");
    // As the list's grid gives them: a typed path with no working folder, a chosen program with one, a program
    // that is not there.
    const std::int32_t listed = add(dailyAtNine("Listed", m_args) + "PARMS=listed\nWRK_DIR=" + m_dir.path() +
                                    "\n[PROGRAMS]\n" + where + "\tTyped\t\town folder\n" + where + "\tChosen\t" +
                                    m_app + "\tgiven\n" + m_dir.file("missing.sh") + "\tMissing\t\tx\n");

    const std::string file = m_dir.file("report.txt");
    test::writeText(file, "x");
    const std::int32_t print =
        add(dailyAtNine("Print", "MOR-PRECMD-PRINT-DOCUMENT") + "[PRINT]\nFILE 1 " + file + "\n");
    // Something took the print list's place: it cannot be written, nor read.
    fs::create_directories(runfiles::printList(m_app, print));

    ASSERT_NO_FATAL_FAILURE(startKelvane({"QT_QPA_PLATFORM=offscreen"}));

    const std::string opLog = m_app + "/OpLogs/OpLog1.txt";
    auto text = test::readTextIfAny;
    const std::string failed = "MORSchedulerController^Run^Item " + std::to_string(print) + ": the run failed: ";
    ASSERT_TRUE(test::waitUntil([&] { return text(opLog).find(failed) != std::string::npos; }, 120000))
        << text(opLog) << kelvaneLog();
    const std::string log = runfiles::executionLog(m_app, listed);
    auto lines = [&] { return executionLogLines(text(log)); };
    ASSERT_TRUE(test::waitUntil(
        [&] {
            const auto l = lines();
            return l.size() == 4 && std::count(l[3].begin(), l[3].end(), kLogSeparator) == 30;
        },
        60000))
        << text(log);
    ASSERT_TRUE(
        test::waitUntil([&] { return !titleExists(m_app, "MOR CONTROLLER ID: " + std::to_string(print)); }, 30000))
        << "the failed run's controller ended";
    ASSERT_EQ(stopKelvane(), 0) << kelvaneLog();

    // The typed program ran in its own folder with its parameters, the chosen one in its working folder.
    EXPECT_EQ(text(m_dir.file("where.out")), tools + " [own folder]\n" + m_app + " [given]\n");
    const auto l = lines();
    EXPECT_EQ(executionLogField(l[1], 6), tools) << "the log says where it ran";
    EXPECT_EQ(executionLogField(l[1], 7), "own folder");
    EXPECT_EQ(executionLogField(l[2], 6), m_app);
    const std::string id = executionLogField(l[3], 2);
    const LaunchStatus missing = ReadLaunchStatus(log, launchResultName(id, 0, 3));
    EXPECT_EQ(missing.kind, LaunchStatus::Kind::NotStarted) << missing.text;
    EXPECT_TRUE(IsFailedLaunch(missing));
    EXPECT_NE(ReadLaunchOutput(log, launchResultName(id, 0, 3)).value_or("").find("cannot be found"),
              std::string::npos);

    // The print run failed and said why; nothing was printed, and its run is over.
    const std::string entries = text(opLog);
    EXPECT_NE(entries.find(failed + "Cannot read " + runfiles::printList(m_app, print) + ": Is a directory"),
              std::string::npos)
        << entries;
    EXPECT_EQ(text(m_recorder), "");
    EXPECT_FALSE(fs::exists(runfiles::profile(m_app, print)));

    // The controller itself, started on a monitor run whose list cannot be read, ends with a failure status.
    const int item = 77;
    test::writeText(runfiles::profile(m_app, item),
                    "[RECORD INFO]\r\nTITLE=Watch\r\nCOMMAND=MOR-PRECMD-MONITOR-FILES\r\n");
    fs::create_directories(runfiles::monitorList(m_app, item));
    test::Child controller = test::spawn({runfiles::controllerProgram(m_app), std::to_string(item), m_app},
                                         {"QT_QPA_PLATFORM=offscreen", "XDG_RUNTIME_DIR=" + m_dir.path(),
                                          "ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0"},
                                         m_dir.file("controller.log"));
    EXPECT_EQ(controller.wait(60000), 1) << test::readText(m_dir.file("controller.log"));
    EXPECT_NE(test::readText(m_dir.file("controller.log")).find("The run of item 77 failed: Cannot read"),
              std::string::npos)
        << test::readText(m_dir.file("controller.log"));
    EXPECT_NE(text(opLog).find("Item 77: the run failed: Cannot read " + runfiles::monitorList(m_app, item)),
              std::string::npos);
    EXPECT_FALSE(fs::exists(runfiles::profile(m_app, item)));
}
