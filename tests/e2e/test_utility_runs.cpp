// Whole runs of items whose utilities were defined through the editors' saves (here by item files, which
// call the same code): kelvane in service mode starts the real controller on a display of the test's own,
// which prints, checks monitored files, closes windows, shows a message, runs a simple list and passes the
// launch date on the command line.
#include "AppFixture.h"
#include "AppFolder.h"
#include "AppPaths.h"
#include "CtlFrame.h"
#include "InstanceChannel.h"
#include "MOR002.h"
#include "Processes.h"
#include "RunFiles.h"
#include "RuntimeDir.h"
#include "users/UserRights.h"

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <sstream>

using namespace kelvane;
namespace fs = std::filesystem;

namespace {

class UtilityRunTest : public test::AppFolderTest {
protected:
    void SetUp() override {
        AppFolderTest::SetUp();
        if (!fs::exists(test::kFaketimeLibrary))
            GTEST_SKIP() << "libfaketime is not installed";
        installAppFolder(m_app, test::binDir());
        ::setenv("XDG_RUNTIME_DIR", m_dir.path().c_str(), 1);
        m_args = m_dir.file("args.sh");
        // args.sh NAME ARGS...: records its arguments, one line per start.
        test::writeText(m_args,
                        "#!/bin/sh\nname=\"$1\"\nshift\necho \"$name [$*]\" >> '" + m_dir.file("args.out") + "'\n");
        fs::permissions(m_args, fs::perms::owner_all);
    }
    void TearDown() override {
        ::unsetenv("XDG_RUNTIME_DIR");
        AppFolderTest::TearDown();
    }

    std::int32_t add(const std::string& itemFile) {
        test::writeText(m_dir.file("item.ini"), itemFile);
        std::vector<std::string> args{"--appdir", m_app, "--user", kAdministrator, "add", m_dir.file("item.ini")};
        std::ostringstream out, err;
        const int status = ctl::runCtl(args, out, err);
        setAppDir(m_app);
        EXPECT_EQ(status, 0) << err.str();
        return std::atoi(out.str().c_str());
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

    std::string m_args;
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

    const std::string windowsOut = m_dir.file("windows.out");
    test::Child windows = test::spawn({X_WINDOWS_HELPER, "Untitled - Notepad", "Calculator"}, {}, windowsOut);
    auto windowLog = [&] { return fs::exists(windowsOut) ? test::readText(windowsOut) : std::string(); };
    ASSERT_TRUE(test::waitUntil([&] { return windowLog().find("ready") == 0; }, 10000));

    const std::string recorder = m_dir.file("printed.log");
    std::vector<std::string> environment = test::fastClockEnvironment(8, 59, 30);
    environment.insert(environment.end(),
                       {"QT_QPA_PLATFORM=xcb", "DISPLAY=" + display.name(), "XDG_RUNTIME_DIR=" + m_dir.path(),
                        "KELVANE_RECORDER_LOG=" + recorder, "ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0"});
    test::Child kelvane =
        test::spawn({m_app + "/kelvane", "/D:" + m_app, "/S:Y"}, environment, m_dir.file("kelvane.log"));

    // The monitor run shows its report until it is closed; the report file lives as long as the window.
    const std::string report = runfiles::changeReport(m_app, monitor);
    ASSERT_TRUE(test::waitUntil([&] { return fs::exists(report) && fs::file_size(report) > 0; }, 120000))
        << test::readText(m_dir.file("kelvane.log"));
    test::waitUntil([] { return false; }, 500); // the window maps after the report is written
    const std::string reported = test::readText(report);
    EXPECT_NE(reported.find(watched), std::string::npos) << reported;
    EXPECT_EQ(reported.find(still), std::string::npos) << "an unchanged file is not reported";
    ASSERT_TRUE(test::waitUntil(
        [&] {
            closeWindows("Kelvane Notice Of Monitored Files That Have Changed");
            return !fs::exists(report);
        },
        30000))
        << "the report stays while its window is open";

    // The message shows until it is closed; its run is logged when MorGenMsg ends.
    const std::string messageLog = runfiles::executionLog(m_app, message);
    ASSERT_TRUE(test::waitUntil(
        [&] {
            closeWindows("Kelvane Scheduled Message");
            // The end part of the line is written when MorGenMsg has ended.
            const std::string line = fs::exists(messageLog) ? test::readText(messageLog) : "";
            return std::count(line.begin(), line.end(), kLogSeparator) >= 29;
        },
        60000));

    ASSERT_TRUE(
        test::waitUntil([&] { return windowLog().find("closed Untitled - Notepad") != std::string::npos; }, 60000));
    ASSERT_TRUE(test::waitUntil(
        [&] {
            const std::string args = fs::exists(m_dir.file("args.out")) ? test::readText(m_dir.file("args.out")) : "";
            return args.find("second") != std::string::npos && args.find("dated") != std::string::npos;
        },
        60000));
    InstanceChannel::send(m_app, "2026");
    ASSERT_EQ(kelvane.wait(30000), 0) << test::readText(m_dir.file("kelvane.log"));

    // Print: two copies of each of the three files of the folder; the subfolder is not printed.
    std::istringstream printed(fs::exists(recorder) ? test::readText(recorder) : "");
    std::vector<std::string> requests;
    for (std::string line; std::getline(printed, line);)
        requests.push_back(line);
    EXPECT_EQ(requests.size(), 6u) << test::readText(recorder);
    EXPECT_EQ(test::readText(recorder).find("archive"), std::string::npos);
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
