// Launch-time checks, the execution profile and the controller start.
#include "AppFixture.h"
#include "AppPaths.h"
#include "IniFile.h"
#include "MORApolloHelpers.h"
#include "Processes.h"
#include "RunFiles.h"
#include "RuntimeDir.h"
#include "engine/ApplicationInfo.h"
#include "engine/LaunchChecks.h"
#include "logs/RunLogReport1.h"
#include "store/SchedItemInfo.h"

#include <chrono>
#include <filesystem>
#include <sys/stat.h>
#include <thread>

using namespace kelvane;
namespace fs = std::filesystem;

// Each test runs in a temporary application folder with the clock fixed at 2000-06-16 10:10:48.
// That moment shows up in request IDs such as 12_SRID-2000-06-16_10-10-48. It also appears as the
// avoided-run time 36693.4241666667, whose fraction is 36648 of the 86400 seconds in a day.
class LaunchTest : public test::AppFolderTest {
protected:
    // The clock is set before any launch runs. XDG_RUNTIME_DIR points into the temporary folder,
    // so whatever the launch code keeps under the runtime directory is removed with the folder.
    void SetUp() override {
        AppFolderTest::SetUp();
        m_clock.set(EncodeDateTime({2000, 6, 16, 10, 10, 48, 0}));
        setClock(&m_clock);
        ::setenv("XDG_RUNTIME_DIR", m_dir.path().c_str(), 1);
    }
    // The variable is unset before the base teardown removes the folder it names, so later tests
    // never inherit a path that no longer exists.
    void TearDown() override {
        ::unsetenv("XDG_RUNTIME_DIR");
        AppFolderTest::TearDown();
    }
    // The base record that every test adjusts. MAX_LOG=10 is the value the exact profile text
    // below expects.
    TSchedRecord item(std::int32_t recNo) {
        TSchedRecord r = makeItem(recNo, "Nightly backup");
        r.LOG_BAD = true;
        r.MAX_LOG = 10;
        return r;
    }
    // The RunLogs1 rows of an item, as kelvanectl dump prints them.
    std::string avoided() { return dump(RunLogs1Path()); }
    // The clock starts at 0 and only gets its real time in SetUp, before any test body runs.
    FixedClock m_clock{0};
};

// The whole profile is compared as text. Lines end in CR LF, PARMS gains a trailing space, the
// blanks around WAV FILE are dropped, and the profile must be readable by its owner only (mode
// 0600).
TEST_F(LaunchTest, TheProfileByteForByte) {
    TSchedRecord r = item(12);
    r.PARMS = "--all";
    r.WAV_FILE = " /sounds/bell.wav ";
    r.SHOWOPTS = " 3 ";
    r.MAXRUNTIME = 90;
    r.RESTARTS = 3;
    r.DELAYSECS = 5;
    r.RUNSTOP_ON = true;
    // 18:00 is three quarters of a day, hence the .75 in RUNSTOP_DT=36703.75, ten days after the
    // clock's 36693.
    r.RUNSTOP_DT = EncodeDateTime({2000, 6, 26, 18, 0, 0, 0});
    r.TR_EXCLUE2 = "Y";
    // Times are written as fractions of a day: 12:00 becomes 0.5 and 13:00 becomes 13/24 =
    // 0.5416666666666666.
    r.TR_EXCLU2F = EncodeTime(12, 0);
    r.TR_EXCLU2T = EncodeTime(13, 0);
    r.CONFIRM = true;
    insertItem(r);
    // The second argument false is not a test run and gives TEST RUN=FALSE. DESC_SIZE=14 is the
    // length of the text "NO DESCRIPTION" written when the item has none.
    ASSERT_TRUE(PrepareExecProfile(12, false));
    const std::string log = m_app + "/ExecLogs/12_runlog.txt";
    EXPECT_EQ(
        test::readText(runfiles::profile(m_app, 12)),
        "[RECORD INFO]\r\nJOB STREAM ID=NA\r\nLAUNCH REQUEST ID=12_SRID-2000-06-16_10-10-48\r\nREC_NO=12\r\n"
        "TITLE=Nightly backup\r\nCOMMAND=/bin/true\r\nPARMS=--all \r\nWRK_DIR=/tmp\r\nWAV FILE=/sounds/bell.wav\r\n"
        "WAV PLAY=b\r\nMAX_LOG=10\r\nLOG_FILE_NAME=" +
            log +
            "\r\nSHOWOPTS=7\r\nMAXRUNTIME=90\r\n"
            "INFINIWAIT=0\r\nINFINSTART=0\r\nRESTARTS=3\r\nDELAYSECS=5\r\nRUNSTOP_ON=1\r\nRUNSTOP_DT=36703.75\r\n"
            "TEST RUN=FALSE\r\nTRACK_SCHEDULED_ITEM=1\r\nMULTIPLE_INSTANCES_OK=1\r\nSIMPLER_EX=0\r\n"
            "EXCLUDE TIME1 ENABLED=N\r\nEXCLUDE TIME1 FROM=0\r\nEXCLUDE TIME1 TO=0\r\nEXCLUDE TIME2 ENABLED=Y\r\n"
            "EXCLUDE TIME2 FROM=0.5\r\nEXCLUDE TIME2 TO=0.5416666666666666\r\nEXCLUDE TIME3 ENABLED=N\r\n"
            "EXCLUDE TIME3 FROM=0\r\nEXCLUDE TIME3 TO=0\r\nEXCLUDE TIME4 ENABLED=N\r\nEXCLUDE TIME4 FROM=0\r\n"
            "EXCLUDE TIME4 TO=0\r\nDRIVE1=\r\nMN_MG_DR1=\r\nCONFIRM=Yes\r\nDESC_SIZE=14\r\n");
    EXPECT_EQ(test::readText(runfiles::description(m_app, 12)), "NO DESCRIPTION");
    // Zero-initialised, so a failed stat leaves mode 0 and fails the check instead of reading
    // junk.
    struct stat st {};
    ::stat(runfiles::profile(m_app, 12).c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// With a test run (true), this command gets a JOB STREAM ID built like the request ID but with
// JSID. Because KVSYSPARMS is set, PARMS is rebuilt from the MORParmDT row, so its stored date is
// replaced by the clock's 2000-06-16 10:10 in that row's DT_FORMAT.
TEST_F(LaunchTest, DescriptionSystemParametersAndJobStream) {
    TSchedRecord r = item(4);
    r.DESC = "Line one\nLine two";
    r.KVSYSPARMS = true;
    r.COMMAND = "MOR-PRECMD-RUN-MULTIPLE-SCHEDULED-ITEMS-IN-SEQUENCE";
    insertItem(r);
    appendRow(MORParmDTPath(),
              {{"REC_NO", "4"}, {"DT_FORMAT", "yyyy-mm-dd+hh:mm"}, {"MOR_PARM", "MORDT=1998-05-31+13:35"}});
    ASSERT_TRUE(PrepareExecProfile(4, true));
    IniFile ini;
    ini.load(runfiles::profile(m_app, 4));
    EXPECT_EQ(ini.value("RECORD INFO", "JOB STREAM ID", ""), "4_JSID-2000-06-16_10-10-48");
    EXPECT_EQ(ini.value("RECORD INFO", "PARMS", "?"), "MORDT=2000-06-16+10:10");
    EXPECT_EQ(ini.value("RECORD INFO", "TEST RUN", ""), "TRUE");
    // "Line one" plus CR LF plus "Line two" is 8 + 2 + 8 = 18 characters.
    EXPECT_EQ(ini.value("RECORD INFO", "DESC_SIZE", ""), "18") << "as written: the line end is a CR LF";
    EXPECT_EQ(test::readText(runfiles::description(m_app, 4)), "Line one\r\nLine two");
}

// An empty or missing working folder refuses the launch before any file is written and adds a
// RunLogs1 row. In that row the third flag after the time turns to T for a test run.
TEST_F(LaunchTest, AMissingWorkingFolderIsLoggedAsAnAvoidedRun) {
    TSchedRecord r = item(3);
    r.WRK_DIR = "";
    insertItem(r);
    EXPECT_FALSE(PrepareExecProfile(3, false));
    EXPECT_FALSE(fs::exists(runfiles::profile(m_app, 3))) << "nothing is written";
    const std::string rows = avoided();
    EXPECT_NE(rows.find("\n3,Nightly backup,/bin/true,,,36693.4241666667,T,F,F,NA,,NA,"), std::string::npos) << rows;
    r.WRK_DIR = "/no/such/folder";
    // The item is deleted and inserted again to store the changed record under the same number.
    SchedItemDelete(3);
    insertItem(r);
    EXPECT_FALSE(PrepareExecProfile(3, true));
    EXPECT_NE(avoided().find(",/no/such/folder,36693.4241666667,T,F,T,"), std::string::npos) << "a test run is marked";
}

// A predefined command skips the working-folder check, so the empty WRK_DIR does not cause the
// refusal. The free-space demand in MN_W_MEGS does, reported as windowsResult FAIL and carried
// into the avoided-run row.
TEST_F(LaunchTest, PredefinedCommandsSkipTheFileChecks) {
    TSchedRecord r = item(5);
    r.COMMAND = "MOR-PRECMD-SHUTDOWN-PC";
    r.WRK_DIR = "";
    r.MN_W_MEGS = "999999999999"; // more than any disk has, so the run is avoided and logged
    insertItem(r);
    LaunchCheckReport report;
    EXPECT_FALSE(PrepareExecProfile(5, false, &report));
    EXPECT_EQ(report.windowsResult, "FAIL");
    const std::string rows = avoided();
    EXPECT_NE(rows.find(",T,T,F,NA,,NA,0,0,0,NA,999999999999,"), std::string::npos) << rows;
    EXPECT_NE(rows.find(",FAIL,NA,NA,NA,NA,NA,PASS,"), std::string::npos) << "no second drive: NA" << rows;
}

// With MAX_PRUNS=3, TTLPRERUN rises on each attempt, even one refused for a missing file, and
// stops at 3. Attempt 1 lacks the trigger, attempts 2 and 3 start, and attempt 4 finds no allowed
// runs left, so started ends at 2.
TEST_F(LaunchTest, RunsWhilePreConditionsExistAreCounted) {
    TSchedRecord r = item(6);
    r.PREC_EXIST = r.FEXIST_AND = true;
    r.MAX_PRUNS = 3;
    insertItem(r);
    appendRow(ReqFilesExistAndPath(), {{"REC_NO", "6"}, {"FILE_PATH", m_dir.file("trigger")}});
    int started = 0;
    for (int attempt = 1; attempt <= 4; ++attempt) {
        if (attempt == 2)
            test::writeText(m_dir.file("trigger"), "go");
        started += PrepareExecProfile(6, false);
        // Without the removal, the next attempt would find an unread profile and wait or refuse,
        // as ALaunchWaitsForThePreviousProfileToBeRead shows.
        fs::remove(runfiles::profile(m_app, 6)); // read by its controller
        TSchedRecord now;
        SchedItemGet(6, now);
        EXPECT_EQ(now.TTLPRERUN, std::min(attempt, 3)) << "attempt " << attempt << ", also when a file was missing";
    }
    EXPECT_EQ(started, 2) << "the first lacked its file, the fourth its allowed runs";
    // MAX_PRUNS=0 sets no limit: five attempts count five.
    r.MAX_PRUNS = 0;
    SchedItemDelete(6);
    insertItem(r);
    for (int attempt = 0; attempt < 5; ++attempt) {
        PrepareExecProfile(6, false);
        fs::remove(runfiles::profile(m_app, 6));
    }
    TSchedRecord unlimited;
    SchedItemGet(6, unlimited);
    EXPECT_EQ(unlimited.TTLPRERUN, 5);

    // Two launches that read the item before either counted: only one takes the last allowed run.
    r.MAX_PRUNS = 1;
    // Dropping the file requirement leaves the run count as the only condition.
    r.FEXIST_AND = false;
    SchedItemDelete(6);
    insertItem(r);
    // Both copies hold TTLPRERUN 0. The second check must refuse, so the count has to be taken
    // from the stored record, not the caller's copy, or both launches would take the one allowed
    // run.
    TSchedRecord first, second;
    SchedItemGet(6, first);
    SchedItemGet(6, second);
    EXPECT_TRUE(CheckLaunchConditions(first, false));
    EXPECT_FALSE(CheckLaunchConditions(second, false));
    SchedItemGet(6, unlimited);
    EXPECT_EQ(unlimited.TTLPRERUN, 1);
}

// Of a, b and c only b exists. The AND check fails, reports c, the later missing file, in place of
// a, and returns the found files through the optional vector.
TEST_F(LaunchTest, RequiredFileLists) {
    TSchedRecord r = item(7);
    r.PREC_EXIST = r.FEXIST_AND = true;
    r.DEL_AND_F = true;
    insertItem(r);
    for (const char* name : {"a", "b", "c"})
        appendRow(ReqFilesExistAndPath(), {{"REC_NO", "7"}, {"FILE_PATH", m_dir.file(name)}});
    test::writeText(m_dir.file("b"), "x");
    std::string missing;
    std::vector<std::string> found;
    EXPECT_FALSE(FilesMustExistANDFound(7, missing, &found));
    EXPECT_EQ(missing, m_dir.file("c")) << "the later of two missing files";
    EXPECT_EQ(found, std::vector<std::string>{m_dir.file("b")});
    // DEL_AND_F asks for the found files to be deleted, but only for a run that starts, so b
    // survives this refusal.
    EXPECT_FALSE(PrepareExecProfile(7, false));
    EXPECT_TRUE(fs::exists(m_dir.file("b"))) << "a run that does not start deletes nothing";

    for (const char* name : {"x", "y", "z"})
        appendRow(ReqFilesExistORPath(), {{"REC_NO", "7"}, {"FILE_PATH", m_dir.file(name)}});
    test::writeText(m_dir.file("y"), "x");
    // One of x, y and z is enough for the OR list.
    EXPECT_TRUE(FilesMustExistORFound(7));
    // Record 99 has no rows: an empty AND list is met, an empty OR list is not.
    EXPECT_TRUE(FilesMustExistANDFound(99, missing)) << "no list passes";
    EXPECT_FALSE(FilesMustExistORFound(99)) << "no list fails";
}

// MULT_INST=false, so a held controller title for item 17 refuses the launch. The OR file y has to
// survive every step until the controller really starts.
TEST_F(LaunchTest, RequiredFilesAreDeletedOnlyWhenTheRunStarts) {
    TSchedRecord r = item(17);
    r.PREC_EXIST = r.FEXIST_OR = true;
    r.DEL_OR_F = true;
    r.MULT_INST = false;
    insertItem(r);
    for (const char* name : {"x", "y", "z"})
        appendRow(ReqFilesExistORPath(), {{"REC_NO", "17"}, {"FILE_PATH", m_dir.file(name)}});
    test::writeText(m_dir.file("y"), "x");
    {
        TitleHold controller(m_app, "MOR CONTROLLER ID: 17");
        EXPECT_FALSE(PrepareExecProfile(17, false)) << "a run of the item is active";
        EXPECT_TRUE(fs::exists(m_dir.file("y"))) << "refused as already running: nothing deleted";
    }
    LaunchCheckReport report;
    EXPECT_TRUE(PrepareExecProfile(17, false, &report));
    EXPECT_TRUE(fs::exists(m_dir.file("y"))) << "prepared, not started yet";
    // Without a controller program the start fails and removes the prepared profile as well.
    EXPECT_FALSE(StartPreparedRun(17, report)) << "no controller program";
    EXPECT_TRUE(fs::exists(m_dir.file("y"))) << "a run that could not start deletes nothing";
    EXPECT_FALSE(fs::exists(runfiles::profile(m_app, 17))) << "nor leaves its profile behind";
    test::writeScript(runfiles::controllerProgram(m_app), "exit 0");
    // LaunchController returns 0 once the controller script exists. Only then is y deleted.
    EXPECT_EQ(LaunchController(17, false), 0);
    EXPECT_FALSE(fs::exists(m_dir.file("y"))) << "deleted as the run starts";
}

// The profile is backdated two minutes, and this age is enough for a new launch to treat it as
// abandoned. The new launch replaces it and logs "Abandoned Profile" instead of refusing.
TEST_F(LaunchTest, AProfileNobodyReadsNeverHoldsUpTheItem) {
    insertItem(item(19));
    ASSERT_TRUE(PrepareExecProfile(19, false));
    const std::string profile = runfiles::profile(m_app, 19);
    // The controller of that launch ended before reading it (a declined confirmation, say), a while ago.
    fs::last_write_time(profile, fs::file_time_type::clock::now() - std::chrono::minutes(2));
    EXPECT_TRUE(PrepareExecProfile(19, false)) << "replaced, where a profile a controller still reads would refuse";
    EXPECT_NE(test::readText(OpLogPath()).find("Abandoned Profile^Item 19"), std::string::npos);
}

TEST_F(LaunchTest, ALaunchWaitsForThePreviousProfileToBeRead) {
    TSchedRecord r = item(18);
    insertItem(r);
    ASSERT_TRUE(PrepareExecProfile(18, false));
    const std::string profile = runfiles::profile(m_app, 18);
    const std::string first = test::readText(profile);
    // The profile is removed after 300 ms, so the second PrepareExecProfile call must wait for a
    // profile still present rather than refuse at once.
    std::thread controller([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        fs::remove(profile);
    });
    EXPECT_TRUE(PrepareExecProfile(18, false)) << "the first profile was read while the second launch waited";
    controller.join();

    LaunchCheckReport report;
    // This time nothing removes the waiting profile. The launch gives up with exactly one reason,
    // logs "Launch Refused" and adds an avoided-runs row.
    EXPECT_FALSE(PrepareExecProfile(18, false, &report)) << "nobody reads the second profile";
    ASSERT_EQ(report.reasons.size(), 1u);
    EXPECT_NE(report.reasons[0].find("has not been read yet"), std::string::npos);
    EXPECT_NE(test::readText(OpLogPath()).find("Launch Refused^Item 18"), std::string::npos);
    EXPECT_NE(avoided().find("\n18,Nightly backup,"), std::string::npos) << "an avoided-runs row";
    // The first 40 characters end just before the launch request ID, and the fixed clock keeps
    // that prefix the same in both profiles.
    EXPECT_EQ(test::readText(profile).substr(0, 40), first.substr(0, 40)) << "the waiting profile was kept";
}

// The optional running output tells a refusal caused by an active run apart from the others. No
// profile is written in that case.
TEST_F(LaunchTest, AnActiveRunOfTheItemRefusesAnother) {
    TSchedRecord r = item(8);
    r.MULT_INST = false;
    insertItem(r);
    {
        TitleHold controller(m_app, "MOR CONTROLLER ID: 8");
        ASSERT_TRUE(controller.held());
        bool running = false;
        EXPECT_FALSE(PrepareExecProfile(8, false, nullptr, &running));
        EXPECT_TRUE(running);
        EXPECT_FALSE(fs::exists(runfiles::profile(m_app, 8)));
    }
    EXPECT_TRUE(PrepareExecProfile(8, false)) << "free again once the controller has gone";
}

// With no controller program LaunchController returns 1 and logs the attempt. The script then
// records its arguments and its working folder: record number and app folder as arguments, app
// folder as the current directory.
TEST_F(LaunchTest, TheControllerIsStartedWithTheRecordNumberAndTheFolder) {
    insertItem(item(9));
    EXPECT_EQ(LaunchController(9, false), 1) << "no controller program";
    EXPECT_NE(test::readText(OpLogPath()).find("ApplicationInfo^LaunchController^Controller Launch^"),
              std::string::npos);
    const std::string out = m_dir.file("controller.args");
    test::writeScript(m_app + "/MORSchedulerController", "printf '%s|' \"$@\" > " + out + "\npwd >> " + out);
    EXPECT_EQ(LaunchController(9, false), 0);
    // printf writes without a newline and pwd ends with one, so a newline in the file shows that
    // both writes are done. The controller runs on its own, hence the wait of up to 5000 ms.
    ASSERT_TRUE(
        test::waitUntil([&] { return fs::exists(out) && test::readText(out).find('\n') != std::string::npos; }, 5000));
    EXPECT_EQ(test::readText(out), "9|" + m_app + "|" + m_app + "\n");
}
