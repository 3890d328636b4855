// kelvane started shortly before an item's minute starts its controller exactly once in that minute, at a
// chosen clock time (libfaketime, ten times faster than real time).
#include "AppPaths.h"
#include "KelvaneRuns.h"
#include "RuntimeDir.h"

#include <algorithm>
#include <csignal>

using namespace kelvane;

class DispatchProcessTest : public test::KelvaneRunTest {
protected:
    void SetUp() override {
        KelvaneRunTest::SetUp();
        if (IsSkipped())
            return;
        // A controller that only records when it was started and for what.
        test::writeScript(m_app + "/MORSchedulerController",
                          "echo \"$1 $(date +%H:%M:%S)\" >> '" + m_dir.file("controller.log") + "'");
    }
    void addDaily(std::int32_t recNo, const std::string& title, int hour, int minute, bool several = true) {
        TSchedRecord r = makeItem(recNo, title);
        r.O_DAY_TM = EncodeTime(hour, minute);
        r.MULT_INST = several;
        insertItem(r);
    }
    std::string controllerLog() { return test::readTextIfAny(m_dir.file("controller.log")); }
};

TEST_F(DispatchProcessTest, StartsTheControllerOnceInTheItemsMinute) {
    addDaily(1, "At nine", 9, 0);
    addDaily(2, "At nine, still running", 9, 0, false);
    TitleHold running(m_app, "MOR CONTROLLER ID: 2"); // a run of item 2 is still active

    ASSERT_NO_FATAL_FAILURE(startKelvaneBefore(9, 0));
    ASSERT_TRUE(test::waitUntil([&] { return !controllerLog().empty(); }, 30000)) << kelvaneLog();
    runUntil(9, 1, 30); // the rest of the minute and a bit
    const std::string log = controllerLog();
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    EXPECT_EQ(log.substr(0, 8), "1 09:00:") << log;
    EXPECT_EQ(stopKelvane(), 0);
}

TEST_F(DispatchProcessTest, ATableLockedAcrossTheMinuteNeitherStopsNorSilencesScheduling) {
    addDaily(1, "At nine", 9, 0);
    addDaily(2, "Two minutes later", 9, 2);
    ASSERT_NO_FATAL_FAILURE(startKelvaneBefore(9, 0, {"KELVANE_LOCK_TIMEOUT_MS=300"}));
    // Another program holds the table of schedules from about 08:59:45 to 09:00:45.
    runUntil(8, 59, 45);
    test::Child holder = test::spawn({"/usr/bin/flock", "-o", ScheduleTablePath(), "/bin/sleep", "600"});
    runUntil(9, 0, 45);
    holder.kill(SIGKILL);
    holder.wait(5000);

    ASSERT_TRUE(test::waitUntil([&] { return controllerLog().find("2 09:02:") != std::string::npos; }, 30000))
        << "scheduling resumed by itself\n"
        << controllerLog() << kelvaneLog();
    EXPECT_TRUE(m_kelvane.running());
    const std::string log = kelvaneLog();
    EXPECT_NE(log.find("Unable to access table of schedules"), std::string::npos) << log;
    EXPECT_NE(log.find("can be read again"), std::string::npos) << log;
    const std::string runs = controllerLog();
    EXPECT_LE(std::count(runs.begin(), runs.end(), '1'), 1) << runs;
    EXPECT_EQ(stopKelvane(), 0);
}
