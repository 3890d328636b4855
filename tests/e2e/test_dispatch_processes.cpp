// kelvane started shortly before an item's minute starts its controller exactly once in that minute, at a
// chosen clock time (libfaketime, ten times faster than real time).
#include "AppFixture.h"
#include "AppFolder.h"
#include "AppPaths.h"
#include "InstanceChannel.h"
#include "Processes.h"
#include "RuntimeDir.h"

#include <ctime>
#include <filesystem>

using namespace kelvane;
namespace fs = std::filesystem;

class DispatchProcessTest : public test::AppFolderTest {
protected:
    void SetUp() override {
        AppFolderTest::SetUp();
        if (!fs::exists(test::kFaketimeLibrary))
            GTEST_SKIP() << "libfaketime is not installed";
        installAppFolder(m_app, test::binDir());
        // A controller that only records when it was started and for what.
        test::writeText(m_app + "/MORSchedulerController",
                        "#!/bin/sh\necho \"$1 $(date +%H:%M:%S)\" >> '" + m_dir.file("controller.log") + "'\n");
        fs::permissions(m_app + "/MORSchedulerController", fs::perms::owner_all);
        ::setenv("XDG_RUNTIME_DIR", m_dir.path().c_str(), 1);
    }
    void TearDown() override {
        ::unsetenv("XDG_RUNTIME_DIR");
        AppFolderTest::TearDown();
    }
    // kelvane in service mode with its clock at 08:59:<second> tomorrow, running ten times faster.
    test::Child startBeforeNine(int second, const std::vector<std::string>& more = {}) {
        std::vector<std::string> environment = test::fastClockEnvironment(8, 59, second);
        environment.insert(environment.end(), {"QT_QPA_PLATFORM=offscreen", "XDG_RUNTIME_DIR=" + m_dir.path(),
                                               "ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0"});
        environment.insert(environment.end(), more.begin(), more.end());
        return test::spawn({m_app + "/kelvane", "/D:" + m_app, "/S:Y"}, environment, m_dir.file("kelvane.log"));
    }
    void addDaily(std::int32_t recNo, const std::string& title, int hour, int minute, bool several = true) {
        TSchedRecord r = makeItem(recNo, title);
        r.O_DAY_TM = EncodeTime(hour, minute);
        r.MULT_INST = several;
        insertItem(r);
    }
    std::string controllerLog() {
        return fs::exists(m_dir.file("controller.log")) ? test::readText(m_dir.file("controller.log")) : "";
    }
};

TEST_F(DispatchProcessTest, StartsTheControllerOnceInTheItemsMinute) {
    addDaily(1, "At nine", 9, 0);
    addDaily(2, "At nine, still running", 9, 0, false);
    TitleHold running(m_app, "MOR CONTROLLER ID: 2"); // a run of item 2 is still active

    test::Child kelvane = startBeforeNine(30); // half a minute ahead: a busy machine starts kelvane slowly
    // Ninety fake seconds pass in nine real ones.
    ASSERT_TRUE(test::waitUntil([&] { return !controllerLog().empty(); }, 30000))
        << test::readText(m_dir.file("kelvane.log"));
    test::waitUntil([] { return false; }, 9000); // the rest of the minute and a bit
    const std::string log = controllerLog();
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    EXPECT_EQ(log.substr(0, 8), "1 09:00:") << log;
    InstanceChannel::send(m_app, "2026");
    EXPECT_EQ(kelvane.wait(20000), 0);
}

TEST_F(DispatchProcessTest, ATableLockedAcrossTheMinuteNeitherStopsNorSilencesScheduling) {
    addDaily(1, "At nine", 9, 0);
    addDaily(2, "Two minutes later", 9, 2);
    test::Child kelvane = startBeforeNine(30, {"KELVANE_LOCK_TIMEOUT_MS=300"});
    test::waitUntil([] { return false; }, 1500); // started and listed
    // Another program holds the table of schedules from about 08:59:45 to 09:00:45.
    test::Child holder = test::spawn({"/usr/bin/flock", "-o", ScheduleTablePath(), "/bin/sleep", "600"});
    test::waitUntil([] { return false; }, 6000);
    holder.kill(SIGKILL);
    holder.wait(5000);

    ASSERT_TRUE(test::waitUntil([&] { return controllerLog().find("2 09:02:") != std::string::npos; }, 30000))
        << "scheduling resumed by itself\n"
        << controllerLog() << test::readText(m_dir.file("kelvane.log"));
    EXPECT_TRUE(kelvane.running());
    const std::string log = test::readText(m_dir.file("kelvane.log"));
    EXPECT_NE(log.find("Unable to access table of schedules"), std::string::npos) << log;
    EXPECT_NE(log.find("can be read again"), std::string::npos) << log;
    const std::string runs = controllerLog();
    EXPECT_LE(std::count(runs.begin(), runs.end(), '1'), 1) << runs;
    InstanceChannel::send(m_app, "2026");
    EXPECT_EQ(kelvane.wait(20000), 0);
}
