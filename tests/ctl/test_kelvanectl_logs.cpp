// kelvanectl logs: the execution log with each launch's status, and the output of one launch, from real
// runs of real programs through MOR002; kelvanectl storage on those logs.
#include "AppPaths.h"
#include "CtlFixture.h"
#include "MOR002.h"
#include "MORApolloHelpers.h"
#include "Processes.h"
#include "RunFiles.h"
#include "RunRecords.h"
#include "users/UserMaintenance.h"
#include "users/UserRights.h"

#include <filesystem>
#include <map>

using namespace kelvane;
namespace fs = std::filesystem;

namespace {

// Runs a script through MOR002 three times in SetUp, so item 5's execution log ends up with five
// lines. The tests then check what the tool reports about those lines: the log with a status
// column appended, the kept output of one launch picked by line number or by run id, the rights
// needed to read either, the removal of results along with the item, and the storage listing and
// its compaction. Exit status 0 means success, 1 a refusal or failure, and 2 a usage error.
constexpr const char* kFirstRun = "5_SRID-2026-12-13_10-00-00";
constexpr const char* kSecondRun = "5_SRID-2026-12-13_10-05-00";

} // namespace

class KelvanectlLogsTest : public test::KelvanectlTest {
protected:
    // Writes an executable script into the test's temporary folder and returns its path, for use
    // as a COMMAND or as a program of the simple list.
    std::string script(const std::string& name, const std::string& body) {
        const std::string path = m_dir.file(name);
        test::writeScript(path, body);
        return path;
    }
    // One run of item 5 as the controller hands it to MOR002, with the profile's `keys` over tracked defaults.
    void runItem(const std::map<std::string, std::string>& keys) {
        // The entries in keys replace these defaults one by one. MAX_LOG 100 keeps all five lines
        // until a test lowers it, and TRACK_SCHEDULED_ITEM 1 is what gives a launch a stored
        // status and output.
        std::map<std::string, std::string> all = {
            {"JOB STREAM ID", "NA"}, {"TITLE", "Job"},
            {"PARMS", ""},           {"WRK_DIR", m_app},
            {"MAX_LOG", "100"},      {"LOG_FILE_NAME", runfiles::executionLog(m_app, 5)},
            {"INFINIWAIT", "1"},     {"TRACK_SCHEDULED_ITEM", "1"}};
        for (const auto& [k, v] : keys)
            all[k] = v;
        // The profile is rewritten on every call, so each launch sees only its own keys and
        // nothing carries over from the previous run.
        test::writeProfile(m_app, 5, all);
        // The launch is waited for, so its log line and results are on disk before the next run or
        // the test body reads them.
        ASSERT_EQ(MORKelvaneLaunchAndWait("5", m_app.c_str()), 0);
    }
    void SetUp() override {
        KelvanectlTest::SetUp();
        insertItem(makeItem(5, "Job"));
        // Line 1: exit 0 with more output than is kept; line 2: exit 3; lines 3 and 4: the two programs of the
        // second run's simple list; line 5: untracked.
        runItem({{"LAUNCH REQUEST ID", kFirstRun}, {"COMMAND", script("many.sh", "seq 1 20000\necho done >&2")}});
        const std::string list = script("list.sh", "echo \"list $1\"\nexit \"$1\"");
        // The simple run list has to exist before the second run, whose SIMPLER_EX key adds these
        // two programs as log lines of their own under the same run id.
        test::writeText(runfiles::simpleRunList(m_app, 5),
                        simpleRunListLine(kSecondRun, runfiles::executionLog(m_app, 5), list, "", m_app, "0") +
                            simpleRunListLine(kSecondRun, runfiles::executionLog(m_app, 5), list, "", m_app, "7"));
        runItem({{"LAUNCH REQUEST ID", kSecondRun},
                 {"COMMAND", script("fail.sh", "echo oops >&2\nexit 3")},
                 {"SIMPLER_EX", "1"}});
        // An untracked run still adds a log line, but keeps no status and no output.
        runItem({{"LAUNCH REQUEST ID", "5_SRID-2026-12-13_10-10-00"},
                 {"COMMAND", script("quiet.sh", "echo unheard")},
                 {"TRACK_SCHEDULED_ITEM", "0"}});
        // The expected text is 20000 numbered lines and then the standard-error line: 9×2 + 90×3 +
        // 900×4 + 9000×5 + 10001×6 + 5 = 108899 bytes, more than the 65536 that are kept.
        m_many.clear();
        for (int i = 1; i <= 20000; ++i)
            m_many += std::to_string(i) + "\n";
        m_many += "done\n";
    }
    std::string m_many; // what the first launch wrote
};

TEST_F(KelvanectlLogsTest, EveryLineEndsWithItsLaunchStatus) {
    const Result logs = admin({"logs", "5"});
    ASSERT_EQ(logs.status, 0) << logs.err;
    const auto lines = test::splitOn(logs.out, '\n');
    ASSERT_EQ(lines.size(), 5u) << logs.out;
    // The statuses follow SetUp line by line: 0 and 3 from the two commands, 0 and 7 from the two
    // list.sh programs, and "-" for the untracked run.
    const std::vector<std::string> statuses = {"exit 0", "exit 3", "exit 0", "exit 7", "-"};
    for (std::size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(lines[i]);
        const auto columns = test::splitOn(lines[i], '\t');
        ASSERT_EQ(columns.size(), 30u) << "the 29 fields of the log, then the status";
        EXPECT_EQ(columns[29], statuses[i]);
    }
    EXPECT_EQ(test::splitOn(lines[1], '\t')[1], kSecondRun);
    EXPECT_EQ(test::splitOn(lines[2], '\t')[9], "0") << "a program of the simple list";
}

// LAUNCH is either a 1-based line number or a run id with a suffix after a colon, matched against
// that run's lines. When the suffix fits two lines, as ":0" does for both simple-list programs,
// the command refuses rather than pick one.
TEST_F(KelvanectlLogsTest, OutputOfOneLaunch) {
    struct Case {
        std::string launch;
        int status;
        std::string out;
        std::string err; // a part of standard error
    };
    // The kept output is the tail: of 108899 bytes written, the first 43363 are dropped, and the
    // message names the full size.
    const std::string kept = m_many.substr(m_many.size() - 65536);
    const Case cases[] = {
        {"1", 0, kept, "the launch wrote " + std::to_string(m_many.size()) + " bytes; the last 65536 are kept"},
        {std::string(kFirstRun) + ":1", 0, kept, "the last 65536 are kept"},
        {"2", 0, "oops\n", ""},
        {std::string(kSecondRun) + ":1", 0, "oops\n", ""},
        {"3", 0, "list 0\n", ""},
        {"4", 0, "list 7\n", ""},
        {"5", 1, "", "no output was kept for launch 5 of item 5"},
        {std::string(kSecondRun) + ":0", 1, "", "names 2 lines (the programs of a simple list)"},
        {"6", 1, "", "item 5 has no launch 6"},
        {"0", 1, "", "item 5 has no launch 0"},
        {std::string(kFirstRun) + ":2", 1, "", "has no launch"},
        {"../../ExecLogs/5_runs/5_SRID-2026-12-13_10-00-00_1:1", 1, "", "has no launch"},
        {"x", 2, "", "LAUNCH is a line number"},
        {"1:x", 2, "", "LAUNCH is a line number"},
        {"-1", 2, "", "LAUNCH is a line number"},
    };
    // The output is compared with == so that a mismatch prints only its size instead of up to 64
    // KiB of text.
    for (const Case& c : cases) {
        SCOPED_TRACE("--output " + c.launch);
        const Result result = admin({"logs", "5", "--output", c.launch});
        EXPECT_EQ(result.status, c.status) << result.err;
        EXPECT_TRUE(result.out == c.out) << result.out.size() << " bytes";
        // An empty expected error requires standard error to be empty; otherwise only that part of
        // the message has to appear.
        if (c.err.empty())
            EXPECT_EQ(result.err, "");
        else
            EXPECT_NE(result.err.find(c.err), std::string::npos) << result.err;
    }
    // --output without a value, and --output combined with --avoided, are both usage errors.
    EXPECT_EQ(admin({"logs", "5", "--output"}).status, 2);
    EXPECT_EQ(admin({"logs", "5", "--avoided", "--output", "1"}).status, 2);
}

TEST_F(KelvanectlLogsTest, OutputNeedsTheRightsOfTheLog) {
    // A false result from AddUser counts as success; the new user has no rights at all.
    ASSERT_FALSE(AddUser("carol", "", Rights{}));
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"logs", "5"}, std::vector<std::string>{"logs", "5", "--output", "1"}}) {
        const Result refused = ctl("carol", args);
        EXPECT_EQ(refused.status, 1);
        EXPECT_EQ(refused.out, "");
        EXPECT_EQ(refused.err, "kelvanectl: Your current access rightrs do not permit you to view run logs created by "
                               "other user ids\n");
    }
}

// The results folder is checked to be non-empty first, so its absence afterwards shows that delete
// removed it.
TEST_F(KelvanectlLogsTest, DeletingTheItemRemovesItsLaunchResults) {
    const std::string results = runfiles::launchResultsFolder(runfiles::executionLog(m_app, 5));
    ASSERT_FALSE(fs::is_empty(results));
    ASSERT_EQ(admin({"delete", "5"}).status, 0);
    EXPECT_FALSE(fs::exists(runfiles::executionLog(m_app, 5)));
    EXPECT_FALSE(fs::exists(results));
}

TEST_F(KelvanectlLogsTest, StorageListsWhatGrowsAndCompactsItOnRequest) {
    // Two rows for item 5 are appended and one of them is then marked deleted, which gives LIVE 1
    // and DELETED 1 below.
    appendRow(RunLogs1Path(), {{"REC_NO", "5"}, {"TITLE", "avoided"}});
    appendRow(RunLogs1Path(), {{"REC_NO", "5"}, {"TITLE", "avoided again"}});
    {
        TMOR_Apollo handle(RunLogs1Path(), 0);
        TableOpen(handle);
        handle.table().markDeleted();
        TableClose(handle);
    }
    const Result listed = admin({"storage"});
    ASSERT_EQ(listed.status, 0) << listed.err;
    const auto lines = test::splitOn(listed.out, '\n');
    EXPECT_EQ(lines.front(), "PATH\tBYTES\tLIVE\tDELETED\tBOUND");
    // Matches the path followed by a tab, so a longer path with the same start never counts. An
    // empty vector means there is no such row.
    auto row = [&lines](const std::string& path) {
        for (const auto& line : lines)
            if (line.rfind(path + "\t", 0) == 0)
                return test::splitOn(line, '\t');
        return std::vector<std::string>{};
    };
    const auto runLogs = row("Database/RunLogs1.dbf");
    ASSERT_EQ(runLogs.size(), 5u) << listed.out;
    EXPECT_EQ(runLogs[1], std::to_string(fs::file_size(RunLogs1Path())));
    EXPECT_EQ((std::vector<std::string>{runLogs[2], runLogs[3]}), (std::vector<std::string>{"1", "1"}));
    // A text log counts its lines as live, five here. The results folder holds two entries for
    // each of the four tracked lines: 4 × 2 = 8.
    EXPECT_EQ(row("ExecLogs/5_runlog.txt")[2], "5");
    EXPECT_EQ(row("ExecLogs/5_runs")[2], "8") << "the status and output of four tracked launches";
    // A text file has no deleted rows, so that column reads "-".
    EXPECT_EQ(row("OpLogs/OpLog1.txt.1")[3], "-");

    // The item now keeps two lines: a compaction does at once what its next launch would.
    ASSERT_TRUE(EditItemRow(5, [](dbf::Table& t) { t.replaceInteger("MAX_LOG", 2); }));
    const Result compacted = ctl(kAdministrator, {"storage", "--compact"});
    ASSERT_EQ(compacted.status, 0) << compacted.err;
    EXPECT_NE(compacted.out.find("Database/RunLogs1.dbf: packed, 1 deleted rows removed"), std::string::npos)
        << compacted.out;
    EXPECT_NE(compacted.out.find("ExecLogs/5_runlog.txt: trimmed to its newest 2 lines"), std::string::npos)
        << compacted.out;
    EXPECT_EQ(admin({"logs", "5"}).out.find(kFirstRun), std::string::npos) << "the oldest launches are gone";
    const std::string results = runfiles::launchResultsFolder(runfiles::executionLog(m_app, 5));
    EXPECT_EQ(std::distance(fs::directory_iterator(results), fs::directory_iterator()), 2)
        << "only the results of the lines left: the last program of the simple list";
    EXPECT_EQ(admin({"storage", "--compact"}).out, "Nothing to compact\n");

    {
        // While the table is locked, storage still lists the other files, but exits 1 and names
        // the one it could not count.
        test::LockHolder busy(RunLogs1Path());
        const Result held = admin({"storage"});
        EXPECT_EQ(held.status, 1);
        EXPECT_NE(held.err.find("Database/RunLogs1.dbf could not be counted"), std::string::npos) << held.err;
        EXPECT_NE(held.out.find("Database/ScheduleTable.dbf\t"), std::string::npos) << "the others are listed";
    }
    // --now is not an option of storage, so it is a usage error.
    EXPECT_EQ(admin({"storage", "--now"}).status, 2);
}
