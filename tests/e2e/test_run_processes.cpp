// Whole runs with real processes: kelvane (in service mode, its clock shortly before nine and ten times
// faster) starts the real controller, which runs items through MOR002 with their restarts, limits and lists.
#include "AppPaths.h"
#include "KelvaneRuns.h"
#include "RunFiles.h"
#include "RunRecords.h"
#include "store/RestartMarker.h"

#include <algorithm>
#include <chrono>
#include <filesystem>

using namespace kelvane;
namespace fs = std::filesystem;

namespace {

class RunProcessTest : public test::KelvaneRunTest {
protected:
    TSchedRecord item(std::int32_t recNo, const std::string& name, const std::string& parameters = "") {
        TSchedRecord r = jobItem(recNo, name, parameters);
        r.MULT_INST = false;
        return r;
    }

    // kelvane with its clock shortly before nine tomorrow, ten times faster, until 09:00 plus `secondsPastNine`
    // of its clock; then the controllers still tracking finish.
    void runKelvane(int secondsPastNine) {
        ASSERT_NO_FATAL_FAILURE(startKelvaneBefore(9, 0));
        runUntil(9, secondsPastNine / 60, secondsPastNine % 60);
        ASSERT_EQ(stopKelvane(), 0) << kelvaneLog();
        waitForControllers();
    }

    // The complete lines of the item's execution log.
    std::vector<std::string> logLines(std::int32_t recNo) {
        return test::executionLogLinesOf(runfiles::executionLog(m_app, recNo));
    }
    std::vector<std::string> field(std::int32_t recNo, int n) {
        std::vector<std::string> values;
        for (const auto& line : logLines(recNo))
            values.push_back(executionLogField(line, n));
        return values;
    }
};

} // namespace

TEST_F(RunProcessTest, ItemsRunWithTheirRestartsLimitsAndLists) {
    insertItem(item(1, "once", "20"));
    insertItem(item(2, "side", "20"));

    TSchedRecord three = item(3, "thrice");
    three.RSTART_EX = true;
    three.RESTARTS = 3;
    insertItem(three);
    CreateRestartMarker(3);

    TSchedRecord stopped = item(4, "unmarked", "1 unmark 4");
    stopped.RSTART_EX = stopped.INFINSTART = true;
    insertItem(stopped);
    CreateRestartMarker(4);

    TSchedRecord past = item(5, "pastStop");
    past.RSTART_EX = past.INFINSTART = past.RUNSTOP_ON = true;
    past.RUNSTOP_DT = EncodeDate(2026, 1, 1);
    insertItem(past);
    CreateRestartMarker(5);

    TSchedRecord limited = item(6, "limited", "600");
    limited.INFINIWAIT = false;
    // Five seconds of its fast clock: half a real second, time enough for the job to record its start on a
    // busy machine.
    limited.MAXRUNTIME = 5;
    insertItem(limited);

    TSchedRecord listed = item(7, "listed");
    listed.SIMPLER_EX = true;
    insertItem(listed);
    for (const char* name : {"first", "second", "third"})
        appendRow(SimplePrgmRunListPath(), {{"REC_NO", "7"},
                                            {"FILE_PATH", job()},
                                            {"TITLE", name},
                                            {"WRK_DIR", m_dir.path()},
                                            {"PARMS", std::string(name) + " 5"}});

    // Due every minute, still running when due again: the second run is refused; with several runs
    // allowed, it starts.
    for (auto [recNo, many] : {std::pair{8, false}, std::pair{9, true}}) {
        // Seventy seconds: past the next minute, and ended well before the one after, even on a busy machine.
        TSchedRecord minutely = item(recNo, many ? "many" : "single", "70");
        minutely.TYP_SC = 5;
        minutely.TI_QTY = 1;
        minutely.TI_UNIT = 1;
        minutely.MULT_INST = many;
        insertItem(minutely);
    }

    runKelvane(140); // until 09:02:20
    auto runs = jobRuns();

    EXPECT_EQ(field(1, 10), (std::vector<std::string>{"1"})) << "an item due at nine runs once";
    ASSERT_EQ(runs["once"].size(), 1u);
    ASSERT_EQ(runs["side"].size(), 1u);
    EXPECT_LT(runs["side"][0].start, runs["once"][0].end) << "two items run side by side";
    EXPECT_LT(runs["once"][0].start, runs["side"][0].end);

    EXPECT_EQ(field(3, 10), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(field(4, 10), (std::vector<std::string>{"1"})) << "the marker went during the first launch";
    EXPECT_EQ(field(5, 27), (std::vector<std::string>{"TRUE"}));
    EXPECT_EQ(field(6, 26), (std::vector<std::string>{"TRUE"}));
    EXPECT_EQ(runs["limited"].size(), 1u);
    EXPECT_EQ(runs["limited"][0].end, 0) << "stopped at its time limit";

    EXPECT_EQ(field(7, 10), (std::vector<std::string>{"1", "0", "0", "0"}));
    EXPECT_EQ(field(7, 4), (std::vector<std::string>{"listed", "first", "second", "third"}));
    ASSERT_EQ(runs["first"].size(), 1u);
    ASSERT_EQ(runs["second"].size(), 1u);
    ASSERT_EQ(runs["third"].size(), 1u);
    EXPECT_GE(runs["first"][0].start, runs["listed"][0].end);
    EXPECT_GE(runs["second"][0].start, runs["first"][0].end);
    EXPECT_GE(runs["third"][0].start, runs["second"][0].end);

    EXPECT_EQ(runs["single"].size(), 2u) << "09:00 and 09:02; 09:01 was refused while the first run went on";
    // A busy machine may take kelvane past 09:03 before it reads the request to end.
    EXPECT_GE(runs["many"].size(), 3u) << "09:00, 09:01 and 09:02";
}

TEST_F(RunProcessTest, TwoLaunchesASecondApartUnderADecimalCommaLocaleBothRunWithTheirLimit) {
    TSchedRecord twice = item(10, "twice", "600");
    twice.INFINIWAIT = false;
    twice.MAXRUNTIME = 2;
    twice.MULT_INST = true;
    insertItem(twice);
    // Started as a user with a German locale would start them: numbers there are written 1,5.
    const std::vector<std::string> environment = {"LC_ALL=de_DE.UTF-8", "XDG_RUNTIME_DIR=" + m_dir.path(),
                                                  "QT_QPA_PLATFORM=offscreen",
                                                  "ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0"};
    const std::vector<std::string> run = {
        test::binDir() + "/kelvanectl", "--appdir", m_app, "--user", "Administrator", "run", "10"};
    test::Child first = test::spawn(run, environment, m_dir.file("first.log"));
    ASSERT_EQ(first.wait(30000), 0) << test::readText(m_dir.file("first.log"));
    // A run is refused while the profile of the one before has not been read: the second follows that event.
    ASSERT_TRUE(test::waitUntil([&] { return !fs::exists(runfiles::profile(m_app, 10)); }, 60000))
        << "the first run read its profile";
    test::Child second = test::spawn(run, environment, m_dir.file("second.log"));
    ASSERT_EQ(second.wait(30000), 0) << test::readText(m_dir.file("second.log"));

    // Both runs append to one log, and each line is written in one go: a reader looking as often as it can,
    // until both lines are there, never finds the log ending inside a line.
    int halfLines = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    for (const std::string path = runfiles::executionLog(m_app, 10);;) {
        const std::string text = test::readTextIfAny(path);
        halfLines += !text.empty() && text.back() != '\n' ? 1 : 0;
        if (std::count(text.begin(), text.end(), '\n') == 2)
            break;
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "both launches ran and were logged";
    }
    EXPECT_EQ(halfLines, 0);
    EXPECT_EQ(jobRuns()["twice"].size(), 2u);
    EXPECT_EQ(field(10, 26), (std::vector<std::string>{"TRUE", "TRUE"})) << "each stopped at its limit of 2 s";
    for (const auto& line : logLines(10))
        EXPECT_EQ(line.find("Dez"), std::string::npos) << "run files are written the same under any locale: " << line;
}
