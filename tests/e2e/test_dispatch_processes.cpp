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
        if (!fs::exists(kFaketime))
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
        const std::time_t now = std::time(nullptr);
        std::time_t target = now + 86400;
        std::tm tm{};
        localtime_r(&target, &tm);
        tm.tm_hour = 8;
        tm.tm_min = 59;
        tm.tm_sec = 50;
        target = std::mktime(&tm);
        return test::spawn({m_app + "/kelvane", "/D:" + m_app, "/S:Y"},
                           {"LD_PRELOAD=" + std::string(kFaketime),
                            "FAKETIME=+" + std::to_string(target - now) + "s x10", "QT_QPA_PLATFORM=offscreen",
                            "XDG_RUNTIME_DIR=" + m_dir.path(), "ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0"},
                           m_dir.file("kelvane.log"));
    }
    std::string controllerLog() {
        return fs::exists(m_dir.file("controller.log")) ? test::readText(m_dir.file("controller.log")) : "";
    }
    static constexpr const char* kFaketime = "/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1";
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
