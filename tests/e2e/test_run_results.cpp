// What a run did, end to end: kelvane (its clock shortly before nine, ten times faster) starts items whose
// programs exit 0, exit 3, are killed by a signal and run past their time limit, one that restarts without
// limit until kelvanectl stops it, and one that its launch checks avoid. Each launch's status shows in
// `kelvanectl logs`, the item's totals follow, and every failure reaches the notification command.
#include "AppPaths.h"
#include "CtlFixture.h"
#include "KelvaneRuns.h"
#include "RunFiles.h"
#include "RunStops.h"
#include "store/AppSettings.h"
#include "store/RestartMarker.h"
#include "store/SchedItemInfo.h"

#include <filesystem>
#include <map>
#include <sstream>

using namespace kelvane;
namespace fs = std::filesystem;

namespace {

class RunResultTest : public test::KelvaneRunTest {
protected:
    TSchedRecord item(std::int32_t recNo, const std::string& name, const std::string& how) {
        TSchedRecord r = jobItem(recNo, name, how);
        r.MULT_INST = false;
        r.LOG_BAD = true;
        return r;
    }

    // kelvanectl as a user runs it; its standard output and error in `output`.
    int ctl(const std::vector<std::string>& args, std::string& output) {
        const test::ProgramRun run = test::runKelvanectlProgram(
            m_app, args, {"XDG_RUNTIME_DIR=" + m_dir.path(), "ASAN_OPTIONS=detect_leaks=0"}, m_dir.file("ctl.out"));
        output = run.output;
        return run.status;
    }
    // The status column (the last) of each launch `kelvanectl logs N` lists.
    std::vector<std::string> statuses(std::int32_t recNo) {
        std::string out;
        EXPECT_EQ(ctl({"logs", std::to_string(recNo)}, out), 0) << out;
        std::vector<std::string> result;
        std::istringstream in(out);
        for (std::string line; std::getline(in, line);)
            result.push_back(line.substr(line.rfind('\t') + 1));
        return result;
    }
    std::string notices() { return test::readTextIfAny(m_recorder); }

    std::string m_recorder;
};

} // namespace

TEST_F(RunResultTest, EachEndIsRecordedCountedAndToldAndAStopEndsARestartingRun) {
    insertItem(item(1, "good", ""));
    insertItem(item(2, "bad", "exit3"));
    insertItem(item(3, "killed", "kill"));
    TSchedRecord slow = item(4, "slow", "600");
    slow.INFINIWAIT = false;
    slow.MAXRUNTIME = 1;
    insertItem(slow);
    TSchedRecord endless = item(5, "endless", "600");
    endless.RSTART_EX = endless.INFINSTART = true;
    insertItem(endless);
    CreateRestartMarker(5);
    TSchedRecord missing = item(6, "missing", "");
    missing.COMMAND = m_dir.file("no-such-program");
    insertItem(missing);
    // The user asked to be told, and Kelvane starts without its login on a desktop (off-screen here).
    PutSetting("OPTIONS", "NotifyRunProblems", "Y");
    PutSetting("OPTIONS", "SkipLoginScreenWhenStarted", "Y");

    m_recorder = m_dir.file("notices.log");
    ASSERT_NO_FATAL_FAILURE(startKelvaneBefore(
        9, 0, {"KELVANE_NOTIFY_COMMAND=" + test::toolsDir() + "/record-command", "KELVANE_RECORDER_LOG=" + m_recorder},
        "/S:N"));

    ASSERT_TRUE(test::waitUntil([&] { return jobRecords().find("endless start") != std::string::npos; }, 120000))
        << kelvaneLog();
    std::string out;
    EXPECT_EQ(ctl({"stop", "5"}, out), 0) << out;
    EXPECT_EQ(out, "The run of item 5 was stopped.\n");
    EXPECT_EQ(ActiveRunCount(m_app, 5), 0);
    EXPECT_NE(ctl({"stop", "5"}, out), 0);
    EXPECT_NE(out.find("No run of item 5 is in progress."), std::string::npos) << out;

    ASSERT_TRUE(test::waitUntil([&] { return statuses(4) == std::vector<std::string>{"timed out"}; }, 60000));
    EXPECT_EQ(statuses(1), std::vector<std::string>{"exit 0"});
    EXPECT_EQ(statuses(2), std::vector<std::string>{"exit 3"});
    EXPECT_EQ(statuses(3), std::vector<std::string>{"signal 9 (SIGKILL)"});
    EXPECT_EQ(statuses(5), std::vector<std::string>{"stopped"}) << "one launch, and no restart after the stop";
    EXPECT_TRUE(RestartMarkerExists(5)) << "the item's next run restarts as before";
    EXPECT_EQ(ctl({"logs", "2", "--output", "1"}, out), 0);
    EXPECT_EQ(out, "bad says hello\nbad complains\n");

    struct Totals {
        std::int32_t execs, good, errors;
    };
    const std::map<std::int32_t, Totals> expected = {{1, {1, 1, 0}}, {2, {1, 0, 1}}, {3, {1, 0, 1}},
                                                     {4, {1, 0, 1}}, {5, {1, 0, 1}}, {6, {0, 0, 0}}};
    for (const auto& [recNo, totals] : expected) {
        TSchedRecord r;
        SchedItemGet(recNo, r);
        EXPECT_EQ(r.TTL_EXECS, totals.execs) << "item " << recNo;
        EXPECT_EQ(r.TTL_GOOD, totals.good) << "item " << recNo;
        EXPECT_EQ(r.TTL_ERRS, totals.errors) << "item " << recNo;
        if (totals.execs > 0) {
            EXPECT_EQ(DecodeDateTime(r.LST_RUN_DT).hour, 9) << "item " << recNo << " ran at nine";
        }
    }

    // Failures, the time-out and the avoided run were told; the good run and the stopped one were not.
    ASSERT_TRUE(test::waitUntil([&] { return notices().find("(item 6)") != std::string::npos; }, 30000)) << notices();
    const std::string told = notices();
    EXPECT_NE(told.find("record-command [--app-name=Kelvane] [--icon=dialog-error] [--] [Kelvane: a run of \"bad\" "
                        "(item 2) failed] [It ended with exit 3."),
              std::string::npos)
        << told;
    EXPECT_NE(told.find("[Kelvane: a run of \"killed\" (item 3) failed] [It ended with signal 9 (SIGKILL)."),
              std::string::npos)
        << told;
    EXPECT_NE(told.find("[Kelvane: a run of \"slow\" (item 4) timed out]"), std::string::npos) << told;
    EXPECT_NE(told.find("[Kelvane: a run of \"missing\" (item 6) was avoided]"), std::string::npos) << told;
    EXPECT_EQ(told.find("(item 1)"), std::string::npos) << told;
    EXPECT_EQ(told.find("(item 5)"), std::string::npos) << told;

    EXPECT_EQ(stopKelvane(), 0) << kelvaneLog();
}
