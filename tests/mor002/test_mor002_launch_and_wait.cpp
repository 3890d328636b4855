// One run of an item through MORKelvaneLaunchAndWait: restarts and their stop rules, the time limit, the
// execution log's two parts, the simple list of programs, the status and output kept for each launch, and a
// stop asked for from outside.
#include "DateTime.h"
#include "MOR002.h"
#include "Processes.h"
#include "RunFiles.h"
#include "RunRecords.h"
#include "RunStops.h"
#include "TestSupport.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <clocale>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <signal.h>
#include <sstream>
#include <thread>

using namespace kelvane;
namespace fs = std::filesystem;

namespace {

// Each test gets a fresh temporary folder that serves as the application folder, with the three
// subfolders the run uses created up front; every run is for item 7.
class LaunchAndWaitTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* folder : {"ExecProfiles", "ExecLogs", "InfiniteRestarts"})
            fs::create_directories(m_dir.file(folder));
        m_app = m_dir.path();
        // The job records each start and end with its arguments; "sleep N" makes it take N seconds.
        m_job = m_dir.file("job.sh");
        // Each start line ends with the time in seconds and nanoseconds, which the simple-list
        // test parses to order the launches. "sleep N" delays the end line; "unmark" deletes item
        // 7's restart marker while the launch is still running.
        test::writeScript(m_job, "echo \"start $* $(date +%s.%N)\" >> '" + m_dir.file("job.out") +
                                     "'\n[ \"$1\" = sleep ] && sleep \"$2\"\n[ \"$1\" = unmark ] && rm -f '" +
                                     runfiles::restartMarker(m_app, 7) + "'\necho \"end $(date +%s.%N)\" >> '" +
                                     m_dir.file("job.out") + "'");
    }

    // A profile as kelvane writes it for item 7, with `overrides`.
    void writeProfile(const std::map<std::string, std::string>& overrides) {
        // The defaults give one tracked launch without restarts, a list or a run-stop date. Tests
        // turn the time limit on by setting INFINIWAIT to 0 together with MAXRUNTIME.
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
        // An override replaces a default; a key not among the defaults is added.
        for (const auto& [k, v] : overrides)
            keys[k] = v;
        test::writeProfile(m_app, 7, keys);
        // The description file is written together with the profile; a finished run removes both.
        test::writeText(runfiles::description(m_app, 7), "NO DESCRIPTION");
    }
    // Restarts beyond the first launch happen only while this file exists.
    void mark() { test::writeText(runfiles::restartMarker(m_app, 7), ""); }
    // Returns the run's wall-clock seconds for the timing checks. The run must return 0 in every
    // test, even when the program fails, times out or is stopped.
    double run() {
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(MORKelvaneLaunchAndWait("7", m_app.c_str()), 0);
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    // Every line of item 7's log, the first part of a line still unfinished too.
    std::vector<std::string> logLines() { return test::executionLogLinesOf(runfiles::executionLog(m_app, 7), true); }
    static std::string field(const std::string& line, int n) { return executionLogField(line, n); }
    std::string jobOut() { return test::readTextIfAny(m_dir.file("job.out")); }

    // A shell script of the test's own; returns its path.
    std::string script(const std::string& name, const std::string& body) {
        const std::string path = m_dir.file(name);
        test::writeScript(path, body);
        return path;
    }
    // The folder of item 7's launch results, and the names of the files in it, sorted.
    std::string results() const { return runfiles::launchResultsFolder(runfiles::executionLog(m_app, 7)); }
    // Gives an empty set when no results folder was made, so untracked or refused runs compare
    // with {}.
    std::set<std::string> resultFiles() const {
        std::set<std::string> names;
        if (fs::exists(results()))
            for (const auto& entry : fs::directory_iterator(results()))
                names.insert(entry.path().filename().string());
        return names;
    }
    // The launch result name of each log line, as readers find them.
    std::vector<std::string> resultNames() { return launchResultNames(logLines(), results()); }
    std::string statusOf(const std::string& name) const {
        return test::readText(results() + "/" + name + kLaunchStatusSuffix);
    }
    std::string outputOf(const std::string& name) const {
        return test::readText(results() + "/" + name + kLaunchOutputSuffix);
    }
    // Removes the log and every kept result, so each case counts only its own lines and files.
    void clearRuns() {
        fs::remove(runfiles::executionLog(m_app, 7));
        fs::remove_all(results());
    }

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
    // With the marker, RESTARTS is the total number of launches; 1 and 0 both mean a single
    // launch.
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
            // Field 10 is the launch number, counting from 1; field 9 repeats RESTARTS.
            numbers.push_back(field(line, 10));
            EXPECT_EQ(field(line, 9), c.restarts);
            // Fields 26 and 27 flag an end by the time limit and by the run-stop date; neither
            // applies here.
            EXPECT_EQ(field(line, 26), "FALSE");
            EXPECT_EQ(field(line, 27), "FALSE");
            EXPECT_EQ(std::count(line.begin(), line.end(), '\x01'), 30) << "29 fields and the closing separator";
        }
        EXPECT_EQ(numbers, c.numbers);
    }
    // The last case's run has consumed its profile and description, as every run does.
    EXPECT_FALSE(fs::exists(runfiles::profile(m_app, 7))) << "a profile serves one run";
    EXPECT_FALSE(fs::exists(runfiles::description(m_app, 7)));
}

TEST_F(LaunchAndWaitTest, RemovingTheMarkerDuringALaunchEndsTheRestartsAfterIt) {
    mark();
    // INFINSTART 1 allows any number of restarts, but the job's "unmark" parameter deletes the
    // marker during the first launch. The 30-second delay would push the run past 10 s if a pause
    // still followed that launch.
    writeProfile({{"INFINSTART", "1"}, {"PARMS", "unmark "}, {"DELAYSECS", "30"}});
    EXPECT_LT(run(), 10.0) << "no pause after the last launch";
    ASSERT_EQ(logLines().size(), 1u);
}

TEST_F(LaunchAndWaitTest, APastRunStopDateEndsUnlimitedRestartsAfterOneLaunch) {
    mark();
    // A stop date already in the past: unlimited restarts still give one launch, and field 27
    // records why the series ended.
    writeProfile({{"INFINSTART", "1"}, {"RUNSTOP_ON", "1"}, {"RUNSTOP_DT", profileNumber(Now() - 1)}});
    run();
    const auto lines = logLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(field(lines[0], 27), "TRUE");
    EXPECT_EQ(field(lines[0], 26), "FALSE");
}

TEST_F(LaunchAndWaitTest, TheTimeLimitEndsTheProgramAndTheRestarts) {
    mark();
    // The job would sleep 37 s, and three launches are allowed with the marker present; the limit
    // of 1.9 s must end both.
    writeProfile({{"PARMS", "sleep 37"}, {"INFINIWAIT", "0"}, {"MAXRUNTIME", "1.9"}, {"RESTARTS", "3"}});
    EXPECT_LT(run(), 10.0);
    const auto lines = logLines();
    ASSERT_EQ(lines.size(), 1u) << "no restart after a timeout";
    // Field 8 holds the limit in milliseconds after truncation to whole seconds: 1.9 becomes 1,
    // which gives 1000.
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
    // Each case must still produce exactly one log line with all its separators. Untracked
    // launches are logged without waiting for the sleep 3 to end, and INFINIWAIT 0 without
    // MAXRUNTIME is a limit of 0, so sleep 30 is stopped at once.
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
    // logLines() now reads the last case's log: a time limit of 0 counts as a timeout.
    EXPECT_EQ(field(logLines()[0], 26), "TRUE");
}

TEST_F(LaunchAndWaitTest, TheLogKeepsItsMaximumNumberOfLines) {
    mark();
    // Five launches against a limit of 2 lines: trimming may leave one line over, but it must keep
    // the newest launch.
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
        // List programs carry no title, restart count or launch number of their own, and field 23
        // is FALSE for them.
        EXPECT_EQ(field(lines[i], 4), "NO TITLE SPECIFIED");
        EXPECT_EQ(field(lines[i], 9), "0");
        EXPECT_EQ(field(lines[i], 10), "0");
        EXPECT_EQ(field(lines[i], 23), "FALSE");
        EXPECT_EQ(field(lines[i], 2), "7_SRID-2026-12-13_09-00-00") << "the run's ids are kept";
    }
    // The third list line was built with empty parameters.
    EXPECT_EQ(field(lines[4], 7), "") << "no parameters reach the last program";
    // A list serves one run and is removed by it.
    EXPECT_FALSE(fs::exists(runfiles::simpleRunList(m_app, 7)));

    // Every program starts after the one before it has ended.
    std::vector<std::pair<double, double>> spans;
    std::istringstream out(jobOut());
    std::string word, ignored;
    double started = 0;
    // Each job.out line is "start" or "end" followed by text whose last blank-separated word is a
    // time; a start records its time and the next end closes a span. For "start sleep 1 1700.5",
    // rest is " sleep 1 1700.5" and the time read is 1700.5.
    while (out >> word) {
        std::string rest;
        std::getline(out, rest);
        const double at = std::stod(rest.substr(rest.find_last_of(' ') + 1));
        if (word == "start")
            started = at;
        else
            spans.emplace_back(started, at);
    }
    // Five spans for five launches; each must begin no earlier than the previous one ended.
    ASSERT_EQ(spans.size(), 5u);
    for (std::size_t i = 1; i < spans.size(); ++i)
        EXPECT_GE(spans[i].first, spans[i - 1].second);
}

// A path typed into the list's grid leaves the working folder empty: the program runs in its own folder with
// its parameters, in a list of either form; a program that cannot start is logged as not started, and says why.
TEST_F(LaunchAndWaitTest, SimpleListProgramsRunInTheirOwnFolderUnlessGivenOneAndFailuresSaySo) {
    // A folder name containing a blank and a dollar sign must reach pwd unchanged in where.out.
    const std::string tools = m_dir.file("tools $ dir");
    fs::create_directories(tools);
    const std::string where = tools + "/where.sh";
    test::writeScript(where, "echo \"$(pwd) [$*]\" >> '" + m_dir.file("where.out") + "'");
    const std::string id = "7_SRID-2026-12-13_09-00-00", log = runfiles::executionLog(m_app, 7);
    struct Program {
        std::string program, workingDirectory, parameters;
        std::string folder, status, why; // the folder it is started in; its status, and its output
    };
    // Expected behaviour: an empty working folder means the program's own folder; a given folder
    // is used as is; a relative name is looked up only in the given folder; a missing program or
    // folder is logged as not started, with its output telling why.
    const std::vector<Program> programs = {
        {where, "", "first one", tools, "exit 0", ""},
        {where, m_app, "second", m_app, "exit 0", ""},
        {"where.sh", m_app, "", m_app, "not started", "\"" + m_app + "/where.sh\" cannot be found"},
        {m_dir.file("missing.sh"), "", "x", m_dir.path(), "not started", "cannot be found"},
        {where, m_dir.file("gone"), "x", m_dir.file("gone"), "not started",
         "the working folder \"" + m_dir.file("gone") + "\" cannot be entered: No such file or directory"},
    };
    // The same programs are written once as records wrapped by runListText and once as plain
    // concatenated lines; both forms must be read alike.
    for (const bool current : {true, false}) {
        SCOPED_TRACE(current ? "a list of the current form" : "a list of the old form");
        clearRuns();
        fs::remove(m_dir.file("where.out"));
        writeProfile({{"SIMPLER_EX", "1"}});
        std::string list;
        for (const Program& p : programs)
            list += current ? simpleRunListRecord(id, log, p.program, "", p.workingDirectory, p.parameters)
                            : simpleRunListLine(id, log, p.program, "", p.workingDirectory, p.parameters);
        test::writeText(runfiles::simpleRunList(m_app, 7), current ? runListText(list) : list);
        run();

        const auto lines = logLines();
        // One line for the item's own launch, then one per program in list order.
        ASSERT_EQ(lines.size(), 1 + programs.size());
        std::string expected;
        for (std::size_t i = 0; i < programs.size(); ++i) {
            const Program& p = programs[i];
            SCOPED_TRACE(p.program + " in \"" + p.workingDirectory + "\"");
            const std::string& line = lines[i + 1];
            EXPECT_EQ(field(line, 5), p.program);
            EXPECT_EQ(field(line, 6), p.folder) << "the log shows the folder it was started in";
            EXPECT_EQ(field(line, 7), p.parameters);
            EXPECT_EQ(std::count(line.begin(), line.end(), '\x01'), 30) << "the line is whole";
            // List programs share launch number 0 and are told apart by their position, counted
            // from 1.
            const std::string name = id + "_0-" + std::to_string(i + 1);
            const std::string status = statusOf(name);
            // Only the status's first line is compared; its second line gives the output size.
            EXPECT_EQ(status.substr(0, status.find('\n')), p.status);
            EXPECT_NE(outputOf(name).find(p.why), std::string::npos) << outputOf(name);
            // Only the programs that started append to where.out, so the expected text grows in
            // list order.
            if (p.status == "exit 0")
                expected += p.folder + " [" + p.parameters + "]\n";
        }
        EXPECT_EQ(test::readText(m_dir.file("where.out")), expected);
        EXPECT_FALSE(fs::exists(runfiles::simpleRunList(m_app, 7)));
    }
}

TEST_F(LaunchAndWaitTest, ASimpleListThatCannotBeReadIsLoggedAndRunsNothing) {
    for (const bool folder : {true, false}) {
        SCOPED_TRACE(folder ? "a folder where the list should be" : "a damaged list");
        clearRuns();
        fs::remove_all(m_dir.file("OpLogs"));
        writeProfile({{"SIMPLER_EX", "1"}});
        const std::string path = runfiles::simpleRunList(m_app, 7);
        // First case: a folder in the list's place; second case: a valid record followed by a line
        // with two tab-separated fields instead of six.
        if (folder)
            fs::create_directories(path);
        else
            test::writeText(
                path, runListText(simpleRunListRecord("7_SRID-2026-12-13_09-00-00", "/a", m_job, "", m_app, "listed")) +
                          "only two\tfields\r\n");
        // An unreadable list must not hold up the run: the item launches once and the error goes
        // to the operations log.
        EXPECT_LT(run(), 20.0);
        EXPECT_EQ(logLines().size(), 1u) << "the item ran, none of the list";
        EXPECT_EQ(jobOut().find("listed"), std::string::npos);
        const std::string entry = test::readText(m_dir.file("OpLogs/OpLog1.txt"));
        EXPECT_NE(entry.find("MOR002^SimpleList^Item 7: the simple list of programs was not run, its file could "
                             "not be read: "),
                  std::string::npos)
            << entry;
        EXPECT_NE(entry.find(folder ? "Is a directory" : "its line 3 has 2 fields instead of 6"), std::string::npos)
            << entry;
        // The folder or damaged list is removed so the next case, and later checks, find no list.
        fs::remove_all(path);
    }
}

// A series without a delay never starts programs as fast as the machine can: untracked launches, and
// tracked ones that end at once (a program that fails at its start), are a second apart; a tracked program
// that ran that long already is restarted at once.
TEST_F(LaunchAndWaitTest, RestartsWithoutADelayPauseASecondUnlessTheProgramRanThatLong) {
    struct Case {
        const char* name;
        const char* track;
        const char* parameters;
        double minSeconds, maxSeconds;
    };
    // Three launches each time. Launches that end at once need two one-second pauses, so at least
    // 2 s; three launches of 1.2 s need 3.6 s with no pause added, which stays under 4.5 s.
    const Case cases[] = {
        {"untracked", "0", "quick", 2.0, 30.0},
        {"tracked, ending at once", "1", "quick", 2.0, 30.0},
        {"tracked, running 1.2 s", "1", "sleep 1.2", 3.6, 4.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(runfiles::executionLog(m_app, 7));
        mark();
        writeProfile(
            {{"RESTARTS", "3"}, {"TRACK_SCHEDULED_ITEM", c.track}, {"DELAYSECS", "0"}, {"PARMS", c.parameters}});
        const double seconds = run();
        EXPECT_GE(seconds, c.minSeconds);
        EXPECT_LT(seconds, c.maxSeconds);
        EXPECT_EQ(logLines().size(), 3u);
    }
}

TEST_F(LaunchAndWaitTest, ProfileNumbersReadTheSameUnderADecimalCommaLocale) {
    const char* saved = std::setlocale(LC_ALL, nullptr);
    const std::string keep = saved ? saved : "C";
    // Without this locale the test cannot show anything, so it is skipped rather than failed.
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8"))
        GTEST_SKIP() << "the de_DE.UTF-8 locale is not available";
    // "90.7" would read as 90,7 -> 90 either way; a stop time later today reads as midnight under a comma
    // locale, which would stop the series after its first launch.
    mark();
    // A stop date half a day ahead (in Now()'s units) must not be reached, so both allowed
    // launches happen.
    writeProfile({{"RESTARTS", "2"}, {"RUNSTOP_ON", "1"}, {"RUNSTOP_DT", profileNumber(Now() + 0.5)}});
    run();
    // The locale is restored before reading the log, so only the run itself used the comma locale.
    std::setlocale(LC_ALL, keep.c_str());
    const auto lines = logLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(field(lines[0], 27), "FALSE") << "the stop date was not reached";
    // Field 3 begins with the month as a three-letter English abbreviation, whatever the locale.
    const std::string month = field(lines[0], 3).substr(0, 3);
    EXPECT_NE(std::string("Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec").find(month), std::string::npos)
        << "English month names in the log: " << field(lines[0], 3);
}

TEST_F(LaunchAndWaitTest, EachTrackedLaunchKeepsItsStatusAndItsMergedOutput) {
    struct Case {
        const char* name;
        const char* body; // of the program's script
        std::map<std::string, std::string> keys;
        const char* status;
        const char* output;
        const char* timedOut;
    };
    // Standard output and standard error are merged into one file. The status text is the outcome
    // on its first line and "output N" on the second, where N counts all bytes the program wrote.
    const Case cases[] = {
        {"exit 0", "echo out\necho err >&2", {}, "exit 0", "out\nerr\n", "FALSE"},
        {"exit 3", "echo failing >&2\nexit 3", {}, "exit 3", "failing\n", "FALSE"},
        {"killed by a signal", "echo before\nkill -KILL $$\necho after", {}, "signal 9 (SIGKILL)", "before\n", "FALSE"},
        {"stopped at its time limit",
         "echo waiting\nsleep 31\necho after",
         {{"INFINIWAIT", "0"}, {"MAXRUNTIME", "1"}},
         "timed out",
         "waiting\n",
         "TRUE"},
        {"no command to start",
         "",
         {{"COMMAND", ""}},
         "not started",
         "Kelvane: the program was not started: no program was given\n",
         "FALSE"},
    };
    // Item 7's results folder is ExecLogs/7_runs; for another log file, ".runs" is appended to the
    // log's path.
    EXPECT_EQ(results(), m_app + "/ExecLogs/7_runs");
    EXPECT_EQ(runfiles::launchResultsFolder("/logs/other.txt"), "/logs/other.txt.runs");
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearRuns();
        // Each case writes its own script, and PARMS is emptied so the script gets no arguments;
        // the last case then overrides COMMAND with an empty one.
        std::map<std::string, std::string> keys = {{"COMMAND", script("case" + std::to_string(++n) + ".sh", c.body)},
                                                   {"PARMS", ""}};
        for (const auto& [k, v] : c.keys)
            keys[k] = v;
        writeProfile(keys);
        EXPECT_LT(run(), 20.0);
        const auto lines = logLines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(std::count(lines[0].begin(), lines[0].end(), '\x01'), 30) << "the log line keeps its 29 fields";
        EXPECT_EQ(field(lines[0], 26), c.timedOut);
        // The result name is the launch request id followed by "_" and the launch number.
        const std::string name = "7_SRID-2026-12-13_09-00-00_1";
        EXPECT_EQ(resultNames(), std::vector<std::string>{name});
        EXPECT_EQ(resultFiles(), (std::set<std::string>{name + ".out", name + ".status"}));
        EXPECT_EQ(statusOf(name), std::string(c.status) + "\noutput " + std::to_string(strlen(c.output)) + "\n");
        EXPECT_EQ(outputOf(name), c.output);
    }
}

// Kept output is capped at 65536 bytes, the end of the output, while the status still reports the
// full byte count. Eight MiB written with nobody reading must not block the program, and exactly
// 64 KiB must be kept whole.
TEST_F(LaunchAndWaitTest, OutputBeyond64KiBKeepsItsTailAndNeverHoldsTheProgram) {
    std::string lines;
    for (int i = 1; i <= 200000; ++i)
        lines += std::to_string(i) + "\n";
    struct Case {
        const char* name;
        const char* body;
        std::string written;
    };
    const Case cases[] = {
        {"lines, the last to standard error", "seq 1 200000\necho the end >&2", lines + "the end\n"},
        {"8 MiB that nobody reads while it is written", "head -c 8388608 /dev/zero", std::string(8388608, '\0')},
        {"exactly 64 KiB", "head -c 65536 /dev/zero | tr '\\0' x", std::string(65536, 'x')},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearRuns();
        writeProfile({{"COMMAND", script("big" + std::to_string(++n) + ".sh", c.body)}, {"PARMS", ""}});
        EXPECT_LT(run(), 60.0);
        const std::string name = "7_SRID-2026-12-13_09-00-00_1";
        EXPECT_EQ(statusOf(name), "exit 0\noutput " + std::to_string(c.written.size()) + "\n");
        const std::string kept = outputOf(name);
        // For 200000 lines the kept size is 65536; for the 64 KiB case it is the whole output.
        ASSERT_EQ(kept.size(), std::min<std::size_t>(c.written.size(), 65536));
        EXPECT_TRUE(kept == c.written.substr(c.written.size() - kept.size())) << "the end of the output is kept";
        // Only the .out and .status files remain once the launch has been recorded.
        EXPECT_EQ(resultFiles().size(), 2u) << "no part file is left";
    }
}

TEST_F(LaunchAndWaitTest, RestartsAndTheSimpleListEachKeepTheirOwnResults) {
    mark();
    const std::string exitWith = script("exit-with.sh", "echo \"exit with $1\"\nexit \"$1\"");
    // Item launches exit with 2 and list programs with 4, 5 and 6, so each result file shows which
    // launch wrote it.
    writeProfile({{"COMMAND", exitWith}, {"PARMS", "2"}, {"RESTARTS", "2"}, {"SIMPLER_EX", "1"}});
    std::string list;
    for (const char* code : {"4", "5", "6"})
        list += simpleRunListLine("7_SRID-2026-12-13_09-00-00", runfiles::executionLog(m_app, 7), exitWith, "", m_app,
                                  code);
    test::writeText(runfiles::simpleRunList(m_app, 7), list);
    run();

    const std::string id = "7_SRID-2026-12-13_09-00-00";
    // Restarts get _1 and _2, list programs _0-1 to _0-3; five launches give ten files.
    const std::vector<std::string> names = {id + "_1", id + "_2", id + "_0-1", id + "_0-2", id + "_0-3"};
    ASSERT_EQ(logLines().size(), 5u);
    EXPECT_EQ(resultNames(), names);
    const char* codes[] = {"2", "2", "4", "5", "6"};
    for (std::size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i]);
        const std::string output = std::string("exit with ") + codes[i] + "\n";
        EXPECT_EQ(statusOf(names[i]),
                  std::string("exit ") + codes[i] + "\noutput " + std::to_string(output.size()) + "\n");
        EXPECT_EQ(outputOf(names[i]), output);
    }
    EXPECT_EQ(resultFiles().size(), 10u);
}

TEST_F(LaunchAndWaitTest, UntrackedLaunchesKeepNothing) {
    mark();
    // Two untracked launches are logged, but no status or output is kept for them.
    writeProfile({{"TRACK_SCHEDULED_ITEM", "0"},
                  {"RESTARTS", "2"},
                  {"COMMAND", script("talk.sh", "echo talking")},
                  {"PARMS", ""}});
    run();
    EXPECT_EQ(logLines().size(), 2u);
    EXPECT_EQ(resultFiles(), std::set<std::string>{}) << "no status and no output for a launch nobody waits for";
}

TEST_F(LaunchAndWaitTest, TrimmingTheLogRemovesTheResultsOfTheLinesItDrops) {
    mark();
    writeProfile({{"RESTARTS", "5"}, {"MAX_LOG", "2"}});
    // Five launches against MAX_LOG 2 leave three lines; the result files must match exactly the
    // names of those lines.
    run();
    std::set<std::string> expected;
    for (const std::string& name : resultNames())
        expected.insert({name + ".out", name + ".status"});
    EXPECT_EQ(logLines().size(), 3u);
    EXPECT_EQ(resultFiles(), expected) << "exactly the files of the lines left";
    EXPECT_EQ(resultNames().back(), "7_SRID-2026-12-13_09-00-00_5");

    // The programs of a simple list share their launch number 0: the ones left keep their own results.
    clearRuns();
    // This script prints nothing, so every kept status reports output 0.
    const std::string exitWith = script("exit-with.sh", "exit \"$1\"");
    writeProfile({{"SIMPLER_EX", "1"}});
    std::string list;
    for (const char* code : {"4", "5", "6"})
        list += simpleRunListLine("7_SRID-2026-12-13_09-00-00", runfiles::executionLog(m_app, 7), exitWith, "", m_app,
                                  code);
    test::writeText(runfiles::simpleRunList(m_app, 7), list);
    run();
    ASSERT_EQ(logLines().size(), 4u);
    // Trimming to 2 lines drops the item's launch and the first list program, together with their
    // results.
    MORTrimLogLinesToMinimum(runfiles::executionLog(m_app, 7).c_str(), 2);
    const std::string id = "7_SRID-2026-12-13_09-00-00";
    EXPECT_EQ(resultNames(), (std::vector<std::string>{id + "_0-2", id + "_0-3"}));
    EXPECT_EQ(resultFiles(),
              (std::set<std::string>{id + "_0-2.out", id + "_0-2.status", id + "_0-3.out", id + "_0-3.status"}));
    EXPECT_EQ(statusOf(id + "_0-2"), "exit 5\noutput 0\n");
    EXPECT_EQ(statusOf(id + "_0-3"), "exit 6\noutput 0\n");
}

TEST_F(LaunchAndWaitTest, ALaunchRequestIdThatCouldActAsAPathNamesNoFile) {
    struct Case {
        std::string id;
        bool safe;
    };
    // Going by these cases, ids of up to 100 characters built from letters, digits, "_" and "-"
    // are accepted. Empty, blank, dot-only, longer ids, any slash, backslash, blank or tab,
    // "x.status" and bytes outside ASCII are refused.
    const Case cases[] = {
        {"7_SRID-2026-12-13_09-00-00", true},
        {"JOB-1_x", true},
        {std::string(100, 'a'), true},
        {std::string(101, 'a'), false},
        {"", false},
        {" ", false},
        {".", false},
        {"..", false},
        {"../../escaped", false},
        {"a/b", false},
        {"/tmp/x", false},
        {"a b", false},
        {"x.status", false},
        {"a\\b", false},
        {"tab\there", false},
        {"\xc3\xa4", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("id \"" + c.id + "\"");
        EXPECT_EQ(isSafeLaunchRequestId(c.id), c.safe);
        // A refused id gets no result name at all.
        EXPECT_EQ(launchResultName(c.id, 1).empty(), !c.safe);
    }
    EXPECT_EQ(launchResultName("id", 0), "") << "launch number 0 is a program of a simple list";
    // A list position is used only with launch number 0; with launch 2 the name is refused.
    EXPECT_EQ(launchResultName("id", 2, 1), "");
    EXPECT_EQ(launchResultName("id", 0, 3), "id_0-3");

    // A run whose id is refused still runs and logs, and writes nowhere else.
    writeProfile({{"LAUNCH REQUEST ID", "../../escaped"}, {"COMMAND", script("talk.sh", "echo talking")}});
    run();
    ASSERT_EQ(logLines().size(), 1u);
    EXPECT_EQ(field(logLines()[0], 2), "../../escaped");
    // The refused id still gets a log line, but its result name is empty and no file is written.
    EXPECT_EQ(resultNames(), std::vector<std::string>{""});
    EXPECT_EQ(resultFiles(), std::set<std::string>{});
    // The id would have led from ExecLogs/7_runs up into the application folder, which is the test's folder.
    for (const auto& entry : fs::recursive_directory_iterator(m_dir.path()))
        EXPECT_EQ(entry.path().filename().string().find("escaped"), std::string::npos) << entry.path();
}

namespace {

// The test plays the controller of item 7's run: it holds the run around MORKelvaneLaunchAndWait, as the
// controller does, so that a stop request reaches the run in this process.
class ControllerRole {
public:
    // XDG_RUNTIME_DIR is set before the hold is taken and unset only after the hold is released,
    // so the hold and the stop request both see the test folder.
    ControllerRole(const std::string& runtimeDir, const std::string& app) : m_app(app) {
        ::setenv("XDG_RUNTIME_DIR", runtimeDir.c_str(), 1);
        m_hold = ActiveRunHold(app, 7);
    }
    ~ControllerRole() {
        // The asker thread is joined before the hold is dropped, so a late request still finds it.
        if (m_asker.joinable())
            m_asker.join();
        // Assigning a default-constructed hold releases the one taken in the constructor.
        m_hold = ActiveRunHold();
        ::unsetenv("XDG_RUNTIME_DIR");
    }
    ControllerRole(const ControllerRole&) = delete;
    ControllerRole& operator=(const ControllerRole&) = delete;

    // Asks the run to stop after `delay`, as Stop Run does from kelvane.
    void requestStopAfter(std::chrono::milliseconds delay) {
        // The request is made on its own thread because run() blocks the test thread until the run
        // ends.
        m_asker = std::thread([this, delay] {
            std::this_thread::sleep_for(delay);
            // The count is atomic because it is written on the asker thread and read on the test
            // thread; it stays -1 until the request has been made.
            m_asked = RequestRunStop(m_app, 7);
        });
    }
    // How many runs the request reached.
    int asked() {
        // Joining first makes sure the request has been made and its count stored.
        if (m_asker.joinable())
            m_asker.join();
        return m_asked;
    }

private:
    std::string m_app;
    ActiveRunHold m_hold;
    std::thread m_asker;
    std::atomic<int> m_asked{-1};
};

} // namespace

TEST_F(LaunchAndWaitTest, AStopRequestEndsTheRunWithoutRestartsOrTheSimpleList) {
    const std::string stubborn = script("stubborn.sh", "trap '' TERM\nwhile :; do sleep 1; done");
    // The program ends on SIGTERM, a helper it started does not.
    const std::string leaving =
        script("leaving.sh", "sh -c 'trap \"\" TERM; while :; do sleep 1; done' stubborn-helper &\nwait");
    struct Case {
        const char* name;
        std::map<std::string, std::string> keys;
        const char* status;
        bool programEnded;
        double minSeconds, maxSeconds;
    };
    // The stop comes after 1 s, hence the 0.9 s minimum. In the second case the job has already
    // ended with exit 0, and the stop arrives during the 30 s delay before a restart.
    const Case cases[] = {
        {"a program that runs on", {{"PARMS", "sleep 43"}}, "stopped", false, 0.9, 5.0},
        {"the pause before a restart", {{"PARMS", "quick"}, {"DELAYSECS", "30"}}, "exit 0", true, 0.9, 5.0},
        // SIGTERM does nothing: SIGKILL follows five seconds later.
        {"a program that ignores SIGTERM", {{"COMMAND", stubborn}, {"PARMS", ""}}, "stopped", false, 5.5, 15.0},
        {"a helper of the program ignores SIGTERM", {{"COMMAND", leaving}, {"PARMS", ""}}, "stopped", false, 5.5, 15.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearRuns();
        fs::remove(m_dir.file("job.out"));
        mark();
        std::map<std::string, std::string> keys = {{"INFINSTART", "1"}, {"SIMPLER_EX", "1"}};
        // insert keeps existing keys, so INFINSTART and SIMPLER_EX stay set; the case keys are
        // added next to them.
        keys.insert(c.keys.begin(), c.keys.end());
        writeProfile(keys);
        test::writeText(runfiles::simpleRunList(m_app, 7),
                        simpleRunListLine("7_SRID-2026-12-13_09-00-00", runfiles::executionLog(m_app, 7), m_job, "",
                                          m_app, "listed"));
        // The hold is taken after the profile and list are written and before the run starts, so
        // the request finds a run in progress.
        ControllerRole controller(m_dir.path(), m_app);
        controller.requestStopAfter(std::chrono::seconds(1));
        const double seconds = run();
        EXPECT_EQ(controller.asked(), 1) << "the run was in progress when asked";
        EXPECT_GE(seconds, c.minSeconds);
        EXPECT_LT(seconds, c.maxSeconds);

        const auto lines = logLines();
        ASSERT_EQ(lines.size(), 1u) << "no restart after the stop, though the marker is there";
        EXPECT_EQ(std::count(lines[0].begin(), lines[0].end(), '\x01'), 30);
        EXPECT_EQ(field(lines[0], 10), "1");
        EXPECT_EQ(field(lines[0], 26), "FALSE") << "a stop is no timeout";
        const std::string name = "7_SRID-2026-12-13_09-00-00_1";
        EXPECT_EQ(resultNames(), std::vector<std::string>{name});
        // The job writes only to job.out, so each status reports 0 bytes of output.
        EXPECT_EQ(statusOf(name), launchStatusText(c.status, 0));
        EXPECT_EQ(jobOut().find("end") != std::string::npos, c.programEnded);
        EXPECT_EQ(jobOut().find("listed"), std::string::npos) << "the simple list is not run";
        EXPECT_FALSE(fs::exists(runfiles::simpleRunList(m_app, 7))) << "nor kept for a later run";
        EXPECT_TRUE(fs::exists(runfiles::restartMarker(m_app, 7))) << "the marker is not the stop's to remove";
    }
    // The program's whole process group is gone, its sleep included.
    EXPECT_TRUE(test::waitUntil([] { return std::system("pgrep -f '[s]leep 43' >/dev/null") != 0; }, 5000));
    // The helper ignored SIGTERM, so its disappearance shows SIGKILL reached it as well.
    EXPECT_TRUE(test::waitUntil([] { return std::system("pgrep -f '[s]tubborn-helper' >/dev/null") != 0; }, 5000));
}

TEST_F(LaunchAndWaitTest, AStopDuringTheSimpleListEndsIt) {
    writeProfile({{"SIMPLER_EX", "1"}});
    std::string list;
    // The first program sleeps 44 s, so a stop requested after 1 s arrives while the list is
    // running.
    for (const char* parameters : {"sleep 44", "second"})
        list += simpleRunListLine("7_SRID-2026-12-13_09-00-00", runfiles::executionLog(m_app, 7), m_job, "", m_app,
                                  parameters);
    test::writeText(runfiles::simpleRunList(m_app, 7), list);
    ControllerRole controller(m_dir.path(), m_app);
    controller.requestStopAfter(std::chrono::seconds(1));
    // The stop must end the run well before the first program's sleep of 44 s would.
    EXPECT_LT(run(), 10.0);
    EXPECT_EQ(controller.asked(), 1);

    const std::string id = "7_SRID-2026-12-13_09-00-00";
    ASSERT_EQ(logLines().size(), 2u) << "the item's launch and the first program of the list";
    EXPECT_EQ(resultNames(), (std::vector<std::string>{id + "_1", id + "_0-1"}));
    EXPECT_EQ(statusOf(id + "_1"), launchStatusText("exit 0", 0));
    EXPECT_EQ(statusOf(id + "_0-1"), launchStatusText("stopped", 0));
    EXPECT_EQ(jobOut().find("second"), std::string::npos) << "the programs after it are not run";
    EXPECT_FALSE(fs::exists(runfiles::simpleRunList(m_app, 7)));
}

TEST_F(LaunchAndWaitTest, AStopRequestedBeforeTheRunLaunchesNothing) {
    mark();
    writeProfile({{"INFINSTART", "1"}, {"SIMPLER_EX", "1"}});
    test::writeText(
        runfiles::simpleRunList(m_app, 7),
        simpleRunListLine("7_SRID-2026-12-13_09-00-00", runfiles::executionLog(m_app, 7), m_job, "", m_app, "listed"));
    ControllerRole controller(m_dir.path(), m_app);
    // The request reaches one run, although that run has not begun yet.
    ASSERT_EQ(RequestRunStop(m_app, 7), 1);
    EXPECT_LT(run(), 2.0);
    // Nothing is logged, started or kept, and both the list and the profile are consumed.
    EXPECT_EQ(logLines(), std::vector<std::string>{});
    EXPECT_EQ(jobOut(), "");
    EXPECT_EQ(resultFiles(), std::set<std::string>{});
    EXPECT_FALSE(fs::exists(runfiles::simpleRunList(m_app, 7)));
    EXPECT_FALSE(fs::exists(runfiles::profile(m_app, 7))) << "the profile served this run all the same";
}
