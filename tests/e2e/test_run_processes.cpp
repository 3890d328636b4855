// Whole runs with real processes: kelvane (in service mode, its clock shortly before nine and ten times
// faster) starts the real controller, which runs items through MOR002 with their restarts, limits and lists.
#include "AppFixture.h"
#include "AppFolder.h"
#include "AppPaths.h"
#include "InstanceChannel.h"
#include "Processes.h"
#include "RunFiles.h"
#include "RuntimeDir.h"
#include "store/RestartMarker.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <ctime>
#include <filesystem>
#include <map>
#include <sstream>

using namespace kelvane;
namespace fs = std::filesystem;

namespace {

struct Span {
    double start = 0, end = 0;
};

class RunProcessTest : public test::AppFolderTest {
protected:
    void SetUp() override {
        AppFolderTest::SetUp();
        if (!fs::exists(test::kFaketimeLibrary))
            GTEST_SKIP() << "libfaketime is not installed";
        installAppFolder(m_app, test::binDir());
        ::setenv("XDG_RUNTIME_DIR", m_dir.path().c_str(), 1);
        // job.sh NAME [SECONDS] [unmark N]: records its start and end under its name.
        m_job = m_dir.file("job.sh");
        test::writeText(m_job,
                        "#!/bin/sh\necho \"$1 start $(date +%s.%N)\" >> '" + m_dir.file("jobs.out") +
                            "'\n[ -n \"$2\" ] && sleep \"$2\"\n[ \"$3\" = unmark ] && rm -f '" + m_app +
                            "/InfiniteRestarts/'\"$4\"'_ContinueRestarts.cont'\necho \"$1 end $(date +%s.%N)\" >> '" +
                            m_dir.file("jobs.out") + "'\n");
        fs::permissions(m_job, fs::perms::owner_all);
    }
    void TearDown() override {
        ::unsetenv("XDG_RUNTIME_DIR");
        AppFolderTest::TearDown();
    }

    TSchedRecord item(std::int32_t recNo, const std::string& name, const std::string& parameters = "") {
        TSchedRecord r = makeItem(recNo, name);
        r.COMMAND = m_job;
        r.PARMS = name + (parameters.empty() ? "" : " " + parameters);
        r.WRK_DIR = m_dir.path();
        r.INFINIWAIT = true;
        r.MULT_INST = false;
        return r;
    }

    // kelvane with its clock shortly before nine tomorrow, ten times faster, until 09:00 plus `secondsPastNine`
    // of its clock. It must be listening, and so checking, before nine: on a machine too busy to start it in
    // time it is killed before anything was due and started again further ahead.
    void runKelvane(int secondsPastNine) {
        test::Child kelvane;
        for (int ahead : {30, 120, 300}) {
            const int start = 9 * 3600 - ahead;
            std::vector<std::string> environment =
                test::fastClockEnvironment(start / 3600, start % 3600 / 60, start % 60);
            environment.insert(environment.end(), {"QT_QPA_PLATFORM=offscreen", "XDG_RUNTIME_DIR=" + m_dir.path(),
                                                   "ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0"});
            const auto spawned = std::chrono::steady_clock::now();
            kelvane = test::spawn({m_app + "/kelvane", "/D:" + m_app, "/S:Y"}, environment, m_dir.file("kelvane.log"));
            // Ten real seconds per hundred of its clock; ready five of its seconds before nine.
            if (test::waitUntil([&] { return fs::exists(InstanceChannel::socketPath(m_app)); }, (ahead - 5) * 100)) {
                const auto remaining = std::chrono::milliseconds((ahead + secondsPastNine) * 100) -
                                       (std::chrono::steady_clock::now() - spawned);
                test::waitUntil(
                    [&] { return !kelvane.running(); },
                    static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(remaining).count()));
                break;
            }
            kelvane.kill(SIGKILL);
            kelvane.wait(30000);
            fs::remove(InstanceChannel::socketPath(m_app)); // so that only the next one's socket counts
            ASSERT_NE(ahead, 300) << "kelvane did not start within thirty seconds";
        }
        InstanceChannel::send(m_app, "2026");
        ASSERT_EQ(kelvane.wait(30000), 0) << test::readText(m_dir.file("kelvane.log"));
        // Controllers still tracking finish on their own; wait for their titles to go.
        test::waitUntil(
            [&] {
                for (int n = 1; n <= 20; ++n)
                    if (titleExists(m_app, "MOR CONTROLLER ID: " + std::to_string(n)))
                        return false;
                return true;
            },
            60000);
    }

    // The complete lines of the item's execution log: a launch still running has written only the first part
    // of its line, without the line end.
    std::vector<std::string> logLines(std::int32_t recNo) {
        std::vector<std::string> lines;
        const std::string path = runfiles::executionLog(m_app, recNo);
        if (!fs::exists(path))
            return lines;
        const std::string text = test::readText(path);
        for (std::size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
            lines.push_back(text.substr(at, end - at));
        return lines;
    }
    std::vector<std::string> field(std::int32_t recNo, int n) {
        std::vector<std::string> values;
        for (const auto& line : logLines(recNo))
            values.push_back(executionLogField(line, n));
        return values;
    }
    std::map<std::string, std::vector<Span>> spans() {
        std::map<std::string, std::vector<Span>> result;
        std::istringstream in(fs::exists(m_dir.file("jobs.out")) ? test::readText(m_dir.file("jobs.out")) : "");
        std::string name, word;
        double at = 0;
        while (in >> name >> word >> at) {
            if (word == "start")
                result[name].push_back({at, 0});
            else if (!result[name].empty())
                result[name].back().end = at;
        }
        return result;
    }

    std::string m_job;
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
                                            {"FILE_PATH", m_job},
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
    auto runs = spans();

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
        const std::string text = fs::exists(path) ? test::readText(path) : std::string();
        halfLines += !text.empty() && text.back() != '\n' ? 1 : 0;
        if (std::count(text.begin(), text.end(), '\n') == 2)
            break;
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "both launches ran and were logged";
    }
    EXPECT_EQ(halfLines, 0);
    EXPECT_EQ(spans()["twice"].size(), 2u);
    EXPECT_EQ(field(10, 26), (std::vector<std::string>{"TRUE", "TRUE"})) << "each stopped at its limit of 2 s";
    for (const auto& line : logLines(10))
        EXPECT_EQ(line.find("Dez"), std::string::npos) << "run files are written the same under any locale: " << line;
}
