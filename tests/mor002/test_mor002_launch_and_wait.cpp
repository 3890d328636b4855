// One run of an item through MORKelvaneLaunchAndWait: restarts and their stop rules, the time limit, the
// execution log's two parts, and the simple list of programs.
#include "DateTime.h"
#include "MOR002.h"
#include "Processes.h"
#include "RunFiles.h"
#include "TestSupport.h"

#include <chrono>
#include <clocale>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <signal.h>
#include <sstream>

using namespace kelvane;
namespace fs = std::filesystem;

namespace {

class LaunchAndWaitTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* folder : {"ExecProfiles", "ExecLogs", "InfiniteRestarts"})
            fs::create_directories(m_dir.file(folder));
        m_app = m_dir.path();
        // The job records each start and end with its arguments; "sleep N" makes it take N seconds.
        m_job = m_dir.file("job.sh");
        test::writeText(m_job, "#!/bin/sh\necho \"start $* $(date +%s.%N)\" >> '" + m_dir.file("job.out") +
                                   "'\n[ \"$1\" = sleep ] && sleep \"$2\"\n[ \"$1\" = unmark ] && rm -f '" +
                                   runfiles::restartMarker(m_app, 7) + "'\necho \"end $(date +%s.%N)\" >> '" +
                                   m_dir.file("job.out") + "'\n");
        fs::permissions(m_job, fs::perms::owner_all);
    }

    // A profile as kelvane writes it for item 7, with `overrides`.
    void writeProfile(const std::map<std::string, std::string>& overrides) {
        std::map<std::string, std::string> keys = {{"JOB STREAM ID", "NA"},
                                                   {"LAUNCH REQUEST ID", "7_SRID-2026-12-13_09-00-00"},
                                                   {"TITLE", "Job"},
                                                   {"COMMAND", m_job},
                                                   {"PARMS", "quick "},
                                                   {"WRK_DIR", m_app},
                                                   {"MAX_LOG", "100"},
                                                   {"LOG_FILE_NAME", runfiles::executionLog(m_app, 7)},
                                                   {"SHOWOPTS", "0"},
                                                   {"MAXRUNTIME", "0"},
                                                   {"INFINIWAIT", "1"},
                                                   {"INFINSTART", "0"},
                                                   {"RESTARTS", "0"},
                                                   {"DELAYSECS", "0"},
                                                   {"RUNSTOP_ON", "0"},
                                                   {"RUNSTOP_DT", "0"},
                                                   {"TEST RUN", "FALSE"},
                                                   {"TRACK_SCHEDULED_ITEM", "1"},
                                                   {"MULTIPLE_INSTANCES_OK", "0"},
                                                   {"SIMPLER_EX", "0"},
                                                   {"DRIVE1", ""}};
        for (const auto& [k, v] : overrides)
            keys[k] = v;
        std::string text = "[RECORD INFO]\r\n";
        for (const auto& [k, v] : keys)
            text += k + "=" + v + "\r\n";
        test::writeText(runfiles::profile(m_app, 7), text);
        test::writeText(runfiles::description(m_app, 7), "NO DESCRIPTION");
    }
    void mark() { test::writeText(runfiles::restartMarker(m_app, 7), ""); }
    double run() {
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(MORKelvaneLaunchAndWait("7", m_app.c_str()), 0);
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    std::vector<std::string> logLines() {
        std::vector<std::string> lines;
        const std::string path = runfiles::executionLog(m_app, 7);
        if (!fs::exists(path))
            return lines;
        const std::string text = test::readText(path);
        for (std::size_t at = 0; at < text.size();) {
            const std::size_t end = text.find("\r\n", at);
            lines.push_back(text.substr(at, end - at));
            at = end == std::string::npos ? text.size() : end + 2;
        }
        return lines;
    }
    static std::string field(const std::string& line, int n) { return executionLogField(line, n); }
    std::string jobOut() { return fs::exists(m_dir.file("job.out")) ? test::readText(m_dir.file("job.out")) : ""; }

    test::TempDir m_dir;
    std::string m_app, m_job;
};

} // namespace

TEST_F(LaunchAndWaitTest, RestartsGiveTheRequestedNumberOfLaunchesWhileTheMarkerExists) {
    struct Case {
        const char* restarts;
        bool marker;
        std::vector<std::string> numbers;
    };
    const Case cases[] = {
        {"3", true, {"1", "2", "3"}}, // three launches in all, not four
        {"3", false, {"1"}},          // without the marker the restarts end after the first launch
        {"1", true, {"1"}},
        {"0", true, {"1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("RESTARTS ") + c.restarts + (c.marker ? " with marker" : " without marker"));
        fs::remove(runfiles::executionLog(m_app, 7));
        fs::remove(runfiles::restartMarker(m_app, 7));
        if (c.marker)
            mark();
        writeProfile({{"RESTARTS", c.restarts}});
        run();
        std::vector<std::string> numbers;
        for (const std::string& line : logLines()) {
            numbers.push_back(field(line, 10));
            EXPECT_EQ(field(line, 9), c.restarts);
            EXPECT_EQ(field(line, 26), "FALSE");
            EXPECT_EQ(field(line, 27), "FALSE");
            EXPECT_EQ(std::count(line.begin(), line.end(), '\x01'), 30) << "29 fields and the closing separator";
        }
        EXPECT_EQ(numbers, c.numbers);
    }
    EXPECT_FALSE(fs::exists(runfiles::profile(m_app, 7))) << "a profile serves one run";
    EXPECT_FALSE(fs::exists(runfiles::description(m_app, 7)));
}

TEST_F(LaunchAndWaitTest, RemovingTheMarkerDuringALaunchEndsTheRestartsAfterIt) {
    mark();
    writeProfile({{"INFINSTART", "1"}, {"PARMS", "unmark "}, {"DELAYSECS", "30"}});
    EXPECT_LT(run(), 10.0) << "no pause after the last launch";
    ASSERT_EQ(logLines().size(), 1u);
}

TEST_F(LaunchAndWaitTest, APastRunStopDateEndsUnlimitedRestartsAfterOneLaunch) {
    mark();
    writeProfile({{"INFINSTART", "1"}, {"RUNSTOP_ON", "1"}, {"RUNSTOP_DT", profileNumber(Now() - 1)}});
    run();
    const auto lines = logLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(field(lines[0], 27), "TRUE");
    EXPECT_EQ(field(lines[0], 26), "FALSE");
}

TEST_F(LaunchAndWaitTest, TheTimeLimitEndsTheProgramAndTheRestarts) {
    mark();
    writeProfile({{"PARMS", "sleep 37"}, {"INFINIWAIT", "0"}, {"MAXRUNTIME", "1.9"}, {"RESTARTS", "3"}});
    EXPECT_LT(run(), 10.0);
    const auto lines = logLines();
    ASSERT_EQ(lines.size(), 1u) << "no restart after a timeout";
    EXPECT_EQ(field(lines[0], 8), "1000") << "1.9 seconds count as 1";
    EXPECT_EQ(field(lines[0], 26), "TRUE");
    EXPECT_EQ(jobOut().find("end"), std::string::npos) << "the program was stopped before its end";
    // The program's whole process group is gone, its sleep included.
    EXPECT_TRUE(test::waitUntil([] { return std::system("pgrep -f '[s]leep 37' >/dev/null") != 0; }, 5000));
}

TEST_F(LaunchAndWaitTest, LogLinesAreWholeWhateverTheLaunchDoes) {
    struct Case {
        const char* name;
        std::map<std::string, std::string> keys;
        double maxSeconds;
    };
    const Case cases[] = {
        {"untracked: logged as ended at once", {{"TRACK_SCHEDULED_ITEM", "0"}, {"PARMS", "sleep 3"}}, 2.0},
        {"a command that cannot start", {{"COMMAND", "/no/such/program"}}, 2.0},
        {"several runs allowed: both parts after the wait", {{"MULTIPLE_INSTANCES_OK", "1"}}, 5.0},
        {"time limit 0: stopped at once", {{"INFINIWAIT", "0"}, {"PARMS", "sleep 30"}}, 5.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(runfiles::executionLog(m_app, 7));
        writeProfile(c.keys);
        EXPECT_LT(run(), c.maxSeconds);
        const auto lines = logLines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(std::count(lines[0].begin(), lines[0].end(), '\x01'), 30);
        EXPECT_EQ(field(lines[0], 4), "Job");
        EXPECT_EQ(field(lines[0], 10), "1");
    }
    EXPECT_EQ(field(logLines()[0], 26), "TRUE");
}

TEST_F(LaunchAndWaitTest, TheLogKeepsItsMaximumNumberOfLines) {
    mark();
    writeProfile({{"RESTARTS", "5"}, {"MAX_LOG", "2"}});
    run();
    const auto lines = logLines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_LE(lines.size(), 3u); // one line too many is left alone
    EXPECT_EQ(field(lines.back(), 10), "5");
}

TEST_F(LaunchAndWaitTest, TheSimpleListRunsAfterTheItemOneProgramAfterTheOther) {
    mark();
    writeProfile({{"RESTARTS", "2"}, {"SIMPLER_EX", "1"}, {"TEST RUN", "TRUE"}});
    std::string list;
    for (const char* parameters : {"sleep 1", "sleep 1", ""})
        list += simpleRunListLine("7_SRID-2026-12-13_09-00-00", runfiles::executionLog(m_app, 7), m_job, "", m_app,
                                  parameters);
    test::writeText(runfiles::simpleRunList(m_app, 7), list);
    run();

    const auto lines = logLines();
    ASSERT_EQ(lines.size(), 5u);
    for (std::size_t i = 2; i < 5; ++i) {
        EXPECT_EQ(field(lines[i], 4), "NO TITLE SPECIFIED");
        EXPECT_EQ(field(lines[i], 9), "0");
        EXPECT_EQ(field(lines[i], 10), "0");
        EXPECT_EQ(field(lines[i], 23), "FALSE");
        EXPECT_EQ(field(lines[i], 2), "7_SRID-2026-12-13_09-00-00") << "the run's ids are kept";
    }
    EXPECT_EQ(field(lines[4], 7), "") << "no parameters reach the last program";
    EXPECT_FALSE(fs::exists(runfiles::simpleRunList(m_app, 7)));

    // Every program starts after the one before it has ended.
    std::vector<std::pair<double, double>> spans;
    std::istringstream out(jobOut());
    std::string word, ignored;
    double started = 0;
    while (out >> word) {
        std::string rest;
        std::getline(out, rest);
        const double at = std::stod(rest.substr(rest.find_last_of(' ') + 1));
        if (word == "start")
            started = at;
        else
            spans.emplace_back(started, at);
    }
    ASSERT_EQ(spans.size(), 5u);
    for (std::size_t i = 1; i < spans.size(); ++i)
        EXPECT_GE(spans[i].first, spans[i - 1].second);
}

TEST_F(LaunchAndWaitTest, UntrackedRestartsWithoutADelayStillPauseASecond) {
    mark();
    writeProfile({{"RESTARTS", "3"}, {"TRACK_SCHEDULED_ITEM", "0"}, {"DELAYSECS", "0"}});
    EXPECT_GE(run(), 2.0) << "three launches, a second apart";
    EXPECT_EQ(logLines().size(), 3u);
    mark();
    writeProfile({{"RESTARTS", "3"}, {"TRACK_SCHEDULED_ITEM", "1"}, {"DELAYSECS", "0"}});
    fs::remove(runfiles::executionLog(m_app, 7));
    EXPECT_LT(run(), 2.0) << "a tracked series waits for its program instead";
}

TEST_F(LaunchAndWaitTest, ProfileNumbersReadTheSameUnderADecimalCommaLocale) {
    const char* saved = std::setlocale(LC_ALL, nullptr);
    const std::string keep = saved ? saved : "C";
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8"))
        GTEST_SKIP() << "the de_DE.UTF-8 locale is not available";
    // "90.7" would read as 90,7 -> 90 either way; a stop time later today reads as midnight under a comma
    // locale, which would stop the series after its first launch.
    mark();
    writeProfile({{"RESTARTS", "2"}, {"RUNSTOP_ON", "1"}, {"RUNSTOP_DT", profileNumber(Now() + 0.5)}});
    run();
    std::setlocale(LC_ALL, keep.c_str());
    const auto lines = logLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(field(lines[0], 27), "FALSE") << "the stop date was not reached";
    const std::string month = field(lines[0], 3).substr(0, 3);
    EXPECT_NE(std::string("Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec").find(month), std::string::npos)
        << "English month names in the log: " << field(lines[0], 3);
}
