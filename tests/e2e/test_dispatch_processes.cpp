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
    // kelvane in service mode with its clock at 08:59:50 tomorrow, running ten times faster.
    test::Child startAtTenToNine() {
        std::vector<std::string> environment = test::fastClockEnvironment(8, 59, 50);
        environment.insert(environment.end(), {"QT_QPA_PLATFORM=offscreen", "XDG_RUNTIME_DIR=" + m_dir.path(),
                                               "ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0"});
        return test::spawn({m_app + "/kelvane", "/D:" + m_app, "/S:Y"}, environment, m_dir.file("kelvane.log"));
    }
    std::string controllerLog() {
        return fs::exists(m_dir.file("controller.log")) ? test::readText(m_dir.file("controller.log")) : "";
    }
};

TEST_F(DispatchProcessTest, StartsTheControllerOnceInTheItemsMinute) {
    TSchedRecord nine = makeItem(1, "At nine");
    nine.O_DAY_TM = EncodeTime(9, 0);
    insertItem(nine);
    TSchedRecord busy = makeItem(2, "At nine, still running");
    busy.O_DAY_TM = EncodeTime(9, 0);
    busy.MULT_INST = false;
    insertItem(busy);
    TitleHold running(m_app, "MOR CONTROLLER ID: 2"); // a run of item 2 is still active

    test::Child kelvane = startAtTenToNine();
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
