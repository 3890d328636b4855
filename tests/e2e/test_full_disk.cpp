// A full disk, on a small tmpfs of the test's own: saves say that the disk is full and change nothing,
// kelvanectl fails where its write failed, and a run that ends meanwhile keeps its result until there is room.
#include "AppPaths.h"
#include "CtlFixture.h"
#include "MOR002.h"
#include "PrivateMount.h"
#include "Processes.h"
#include "RunFiles.h"
#include "RunRecords.h"
#include "RunStops.h"
#include "dbf/FileIo.h"
#include "editor/DateListBuilder.h"
#include "editor/ItemSave.h"
#include "editor/RequiredFiles.h"
#include "logs/GeneralReport.h"
#include "logs/LaunchResults.h"
#include "store/RecordNumbering.h"
#include "store/SchedItemInfo.h"
#include "users/UserRights.h"
#include "utilities/FilesToMonitor.h"
#include "utilities/SimpleRunList.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <map>
#include <unistd.h>

using namespace kelvane;
namespace fs = std::filesystem;

namespace {

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// The tables of a folder, byte for byte, and whether anything of a write was left beside them.
std::map<std::string, std::string> tablesIn(const std::string& folder) {
    // Each table file is read whole, so comparing two snapshots of the map catches any byte
    // changed, any table added and any table removed.
    std::map<std::string, std::string> tables;
    for (const auto& e : fs::directory_iterator(folder)) {
        const std::string name = e.path().filename().string();
        // Only .dbf and .fpt files are taken; files left by an interrupted write are not part of
        // the snapshot, and leftovers() checks for them separately.
        if (name.ends_with(".dbf") || name.ends_with(".fpt"))
            tables[name] = test::readText(e.path().string());
    }
    return tables;
}

std::vector<std::string> leftovers(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) {
        const std::string name = e.path().filename().string();
        if (contains(name, ".kvtmp") || name.ends_with(".kvtx") || name.ends_with(".kvcommit") ||
            name == "kvtx.journal")
            names.push_back(name);
    }
    return names;
}

} // namespace

// Each test mounts a small private tmpfs over one folder, fills it, checks what the code does with
// no room, then releases the space and checks that the same work succeeds. XDG_RUNTIME_DIR is set
// to the test's temporary folder for the whole test, and ctl passes the same value to every
// kelvanectl it runs.
class FullDiskTest : public test::AppFolderTest {
protected:
    void SetUp() override {
        // The base SetUp runs first because m_dir, used on the next line, comes from it.
        AppFolderTest::SetUp();
        ::setenv("XDG_RUNTIME_DIR", m_dir.path().c_str(), 1);
    }
    void TearDown() override {
        ::unsetenv("XDG_RUNTIME_DIR");
        AppFolderTest::TearDown();
    }

    // Runs kelvanectl on m_app and writes its output to ctl.log. The result holds the exit status
    // and the output that the cases compare against.
    test::ProgramRun ctl(const std::vector<std::string>& args) {
        return test::runKelvanectlProgram(m_app, args, {"XDG_RUNTIME_DIR=" + m_dir.path()}, m_dir.file("ctl.log"));
    }

    // A run of item 7 as its controller starts it, in a process of its own whose standard error goes to `err`.
    test::Child launchAndWait(const std::string& err) {
        const std::string job = m_dir.file("job.sh");
        // The job appends "ran" to job.out, which shows that the command ran even while its
        // execution log cannot be written.
        test::writeScript(job, "echo ran >> '" + m_dir.file("job.out") + "'");
        // The profile is written as a controller would write it: MOR002 is run for item 7 with its
        // launch request, a restart count of 0 and its log set to the item's execution log.
        test::writeProfile(m_app, 7,
                           {{"JOB STREAM ID", "NA"},
                            {"LAUNCH REQUEST ID", "7_SRID-2026-12-13_09-00-00"},
                            {"TITLE", "Job"},
                            {"COMMAND", job},
                            {"WRK_DIR", m_dir.path()},
                            {"MAX_LOG", "100"},
                            {"LOG_FILE_NAME", runfiles::executionLog(m_app, 7)},
                            {"SHOWOPTS", "0"},
                            {"INFINIWAIT", "1"},
                            {"RESTARTS", "0"},
                            {"TRACK_SCHEDULED_ITEM", "1"}});
        // The launch runs in a forked child so the test can see it still running while it waits
        // for room. Its exit status is 0 only if MORKelvaneLaunchAndWait returned 0, and _exit
        // skips the child's copy of the test's cleanup.
        const pid_t pid = ::fork();
        if (pid == 0) {
            // dup2 makes descriptor 2 without close-on-exec, so the redirected standard error
            // survives even though the opened descriptor carries O_CLOEXEC.
            const int fd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
            ::dup2(fd, 2);
            ::_exit(MORKelvaneLaunchAndWait("7", m_app.c_str()) == 0 ? 0 : 1);
        }
        return test::Child(pid);
    }
};

TEST_F(FullDiskTest, SavesOnAFullDiskSaySoAndChangeNothing) {
    insertItem(makeItem(1, "Item"));
    // If the private mount cannot be made on this machine, the test is skipped, not failed.
    test::PrivateTmpfs database(DatabaseDir(), 4096);
    if (!database.ok())
        GTEST_SKIP() << database.why();
    const std::string full = "the disk is full (" + DatabaseDir() + ")";
    const std::vector<std::string> paths{"/etc/hostname"};
    struct Case {
        const char* name;
        std::function<std::optional<std::string>()> save;
        std::string failure;
    };
    // Each case returns nullopt when its save succeeds or the message it would show when it fails.
    // The message must match exactly, folder name included.
    const Case cases[] = {
        {"files to monitor", [&] { return SaveFilesToMonitor(1, paths); },
         "The files to monitor could not be saved: " + full},
        {"files that must exist", [&] { return ReplaceRequiredFiles(1, &paths, nullptr); },
         "The lists of files that must exist could not be saved: " + full},
        {"dates to exclude",
         [] {
             return SaveItemDates(DateListKind::Exclude, 1, {{EncodeDate(2027, 1, 4), "holiday"}}, true);
         },
         "The list of dates could not be saved: " + full},
        {"simple list of programs",
         [] {
             return SaveSimpleRunList(1, {{"/bin/true", "True", "", "/tmp"}}, EditorMode::Edit).message;
         },
         "The simple list of programs could not be saved: " + full},
        {"scheduled item",
         [] {
             // The item is loaded, its title is changed, and it is saved in Edit mode as the
             // administrator. A failure yields the message of the SaveResult.
             TSchedRecord loaded;
             SchedItemGet(1, loaded);
             EditorValues values = ValuesFromRecord(loaded, EditorMode::Edit);
             values.title += " changed";
             TSchedRecord working = loaded;
             const TCurrentUser admin{kAdministrator, "", {}};
             const SaveResult result =
                 SaveScheduledItem(EditorMode::Edit, 1, working, values, admin, EncodeDate(2026, 12, 13), &loaded);
             return result.saved ? std::nullopt : std::optional<std::string>(result.message);
         },
         "The scheduled item could not be saved: " + full},
        {"record number",
         []() -> std::optional<std::string> {
             // IssueRecordNumber returns 0 on failure. The last captured message is then the
             // failure text, and "no message" makes a silent failure fail the comparison.
             test::CapturedMessages shown;
             if (IssueRecordNumber() != 0)
                 return std::nullopt;
             return shown.messages.empty() ? std::string("no message") : shown.messages.back();
         },
         "A record number for the new item could not be reserved: " + full},
    };
    // The snapshot is taken again for each case, because the successful save that ends each case
    // changes the tables the next case starts from.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto before = tablesIn(DatabaseDir());
        database.fill();
        EXPECT_EQ(c.save(), c.failure);
        EXPECT_EQ(tablesIn(DatabaseDir()), before) << "a failed save changes no table";
        EXPECT_EQ(leftovers(DatabaseDir()), std::vector<std::string>{});
        database.release();
        EXPECT_EQ(c.save(), std::nullopt) << "with room again the same save works";
    }
}

TEST_F(FullDiskTest, KelvanectlFailsNamingTheFullDiskWhereItsWriteFailed) {
    insertItem(makeItem(1, "Item"));
    const std::string item = m_dir.file("item.ini");
    test::writeText(item, "[ITEM]\nTITLE=Renamed\n");
    struct Case {
        const char* name;
        std::string folder;
        std::vector<std::string> args;
        std::string failure;
    };
    // The item case checks only the start of the message, up to the folder name.
    const Case cases[] = {
        // Where the save fails first (its working copy, or the tables) is the save's business.
        {"an item's save", DatabaseDir(), {"edit", "1", item}, "the disk is full (" + DatabaseDir()},
        {"the report file",
         ReportsDir(),
         {"report"},
         "the report file " + GeneralReportPath() + " could not be written: the disk is full (" + ReportsDir() + ")"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case mounts its own tmpfs inside the loop, over the folder that its command writes
        // to.
        test::PrivateTmpfs disk(c.folder, 4096);
        if (!disk.ok())
            GTEST_SKIP() << disk.why();
        disk.fill();
        const test::ProgramRun failed = ctl(c.args);
        EXPECT_EQ(failed.status, 1) << failed.output;
        EXPECT_TRUE(contains(failed.output, c.failure)) << failed.output;
        // A full disk must not be reported as a record lock conflict.
        EXPECT_FALSE(contains(failed.output, "Record already in use!")) << failed.output;
        disk.release();
        // After release the same command must exit 0, which shows the failure came from the lack
        // of room alone.
        const test::ProgramRun done = ctl(c.args);
        EXPECT_EQ(done.status, 0) << done.output;
    }
}

TEST_F(FullDiskTest, AStopTheOperationLogCannotRecordIsNoSuccess) {
    insertItem(makeItem(5, "Running"));
    test::PrivateTmpfs opLogs(fs::path(OpLogPath()).parent_path().string(), 256);
    if (!opLogs.ok())
        GTEST_SKIP() << opLogs.why();
    opLogs.fill();
    // The run is held in an optional so the test can end it with reset at the moment it chooses.
    std::optional<ActiveRunHold> run(std::in_place, m_app, 5); // a run of item 5 in progress, held by the test
    const std::string log = m_dir.file("stop.log");
    test::Child stop =
        test::spawn({test::binDir() + "/kelvanectl", "--appdir", m_app, "--user", "Administrator", "stop", "5"},
                    {"XDG_RUNTIME_DIR=" + m_dir.path()}, log);
    // The stop is requested before the run ends, so kelvanectl sees the run end as asked and then
    // fails only on writing the operation log.
    ASSERT_TRUE(test::waitUntil([&] { return RunStopRequested(m_app, 5); }, 60000)) << test::readTextIfAny(log);
    run.reset(); // the run ends as asked
    // Exit status 1 means a stop the operation log could not record counts as a failure.
    EXPECT_EQ(stop.wait(60000), 1) << test::readTextIfAny(log);
    EXPECT_TRUE(
        contains(test::readTextIfAny(log), "The run of item 5 was stopped.  The operation log could not record the "
                                           "stop: the disk is full (" +
                                               fs::path(OpLogPath()).parent_path().string() + ")\n"))
        << test::readTextIfAny(log);
}

TEST_F(FullDiskTest, ARunThatEndsWhileTheDiskIsFullKeepsItsResult) {
    insertItem(makeItem(7, "Job"));
    // Only the execution log folder is filled here. The operation log still has room and must get
    // the notice.
    test::PrivateTmpfs logs(ExecLogsDir(), 256);
    if (!logs.ok())
        GTEST_SKIP() << logs.why();
    logs.fill();
    const std::string err = m_dir.file("run.err");
    test::Child run = launchAndWait(err);

    // Told at once, on standard error and in the operation log, while the run waits for room.
    ASSERT_TRUE(test::waitUntil(
        [&] {
            return contains(test::readTextIfAny(err), "MOR002: Item 7: the end of launch 1 (") &&
                   contains(test::readTextIfAny(OpLogPath()), "MOR002^RunResults^Item 7: the end of launch 1 (");
        },
        60000))
        << test::readTextIfAny(err);
    EXPECT_EQ(test::readText(m_dir.file("job.out")), "ran\n");
    const std::string told = test::readTextIfAny(err);
    EXPECT_TRUE(contains(told, ", exit 0) in " + runfiles::executionLog(m_app, 7) +
                                   " is not recorded yet (the disk "
                                   "is full (" +
                                   ExecLogsDir() + ")); it is written once there is room"))
        << told;
    // No partial line may be left in the execution log while there is no room.
    EXPECT_EQ(test::readTextIfAny(runfiles::executionLog(m_app, 7)), "") << "no line is written in part";
    EXPECT_TRUE(run.running());

    logs.release();
    // Once room is freed, the waiting run writes its line and exits 0.
    ASSERT_EQ(run.wait(120000), 0) << test::readTextIfAny(err);
    // Exactly one result line with status "exit 0" means the delayed write was neither lost nor
    // repeated.
    const LaunchResults results(runfiles::executionLog(m_app, 7));
    ASSERT_EQ(results.lines().size(), 1u) << test::readTextIfAny(runfiles::executionLog(m_app, 7));
    EXPECT_EQ(results.status(0).text, "exit 0");
    TSchedRecord item;
    SchedItemGet(7, item);
    EXPECT_EQ(item.TTL_EXECS, 1) << "the count waited for the log line and was made";
    EXPECT_TRUE(contains(test::readTextIfAny(err), "the end of launch 1 (")) << test::readTextIfAny(err);
    EXPECT_TRUE(contains(test::readTextIfAny(err), "is recorded now")) << test::readTextIfAny(err);
}

TEST_F(FullDiskTest, AnAppendCutShortByAFullDiskIsTakenBackWhole) {
    const std::string folder = m_dir.file("small");
    // This tmpfs is mounted over a new folder of the test's own, not over a folder of the
    // application.
    test::PrivateTmpfs disk(folder, 64, false);
    if (!disk.ok())
        GTEST_SKIP() << disk.why();
    const std::string log = folder + "/log.txt", report = folder + "/report.txt";
    const std::string lines(4000, 'a'); // most of a page: the next append has room for a part only
    test::writeText(log, lines);
    test::writeText(report, "old");
    disk.fill();
    // appendLocked must throw an EngineError carrying ENOSPC. Returning normally fails the test.
    try {
        dbf::appendLocked(log, std::string(500, 'b'));
        FAIL() << "the append found room";
    } catch (const dbf::EngineError& e) {
        EXPECT_EQ(e.errorNumber(), ENOSPC) << e.what();
    }
    // The log must hold exactly its old content, with no partial 'b' bytes.
    EXPECT_EQ(test::readText(log), lines);
    // An atomic write that does not fit must throw and leave the old file content in place.
    EXPECT_THROW(dbf::writeFileAtomically(report, std::string(8192, 'r')), dbf::EngineError);
    EXPECT_EQ(test::readText(report), "old");
    EXPECT_EQ(leftovers(folder), std::vector<std::string>{});
    disk.release();
    // After release the same append succeeds and the file is exactly the old text followed by the
    // 500 new bytes.
    dbf::appendLocked(log, std::string(500, 'b'));
    EXPECT_EQ(test::readText(log), lines + std::string(500, 'b'));
}
