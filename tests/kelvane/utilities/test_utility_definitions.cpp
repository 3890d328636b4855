// The definitions of the built-in utilities, the simple list of programs and the system parameters: what
// each editor's save stores, what the run files made from it hold, and the grids' row moves.
#include "AppFixture.h"
#include "AppPaths.h"
#include "Processes.h"
#include "RunFiles.h"
#include "dbf/DbfTable.h"
#include "engine/RunListWriters.h"
#include "store/SchedItemInfo.h"
#include "utilities/AppsToClose.h"
#include "utilities/FilesToMonitor.h"
#include "utilities/FilesToPrint.h"
#include "utilities/GridRows.h"
#include "utilities/PopupMessage.h"
#include "utilities/SimpleRunList.h"
#include "utilities/SystemParameters.h"

#include <filesystem>

using namespace kelvane;
namespace fs = std::filesystem;

// Each test runs in the application folder that test::AppFolderTest prepares; the empty subclass
// only names the suite.
class UtilityDefinitionsTest : public test::AppFolderTest {};

// Saves print entries for item 4 while a row for item 9 already exists, to show that the save only
// touches item 4's rows.
TEST_F(UtilityDefinitionsTest, FilesToPrintAreStoredFilesFirstAndWrittenToThePrintList) {
    appendRow(FilesToPrintPath(), {{"REC_NO", "9"}, {"FILE_PATH", "/other/item"}, {"FILE_TYPE", "F"}, {"COPIES", "1"}});
    PrintLists lists;
    // The folder row with an empty path is dropped.
    lists.folders = {{"/data/folder", "2"}, {"", ""}, {"/data/second", "1"}};
    // The path of blanks is dropped even though it has a quantity of 4. " 3 " is trimmed to 3, and
    // the empty quantity of a.txt is stored as 0, which sets zeroQuantity.
    lists.files = {{"/data/a.txt", ""}, {"  ", "4"}, {"/data/b.txt", " 3 "}};
    const PrintSaveResult saved = SaveFilesToPrint(4, lists);
    ASSERT_FALSE(saved.message) << *saved.message;
    EXPECT_TRUE(saved.zeroQuantity) << "a blank quantity counts as 0 and asks the caution";

    const PrintLists loaded = LoadFilesToPrint(4);
    ASSERT_EQ(loaded.files.size(), 2u);
    EXPECT_EQ(loaded.files[0].path, "/data/a.txt");
    EXPECT_EQ(loaded.files[0].quantity, "0");
    EXPECT_EQ(loaded.files[1].quantity, "3");
    ASSERT_EQ(loaded.folders.size(), 2u);
    EXPECT_EQ(loaded.folders[1].path, "/data/second");
    EXPECT_EQ(countRows(FilesToPrintPath(), 9), 1u) << "other items keep their rows";

    // The print list holds both files before both folders, each group in the order it was entered,
    // with its FILE or DIR kind and copy count.
    CreateTextPrintFileList(4);
    EXPECT_EQ(test::readText(runfiles::printList(m_app, 4)),
              runListText(printListRecord("/data/a.txt", "FILE", 0) + printListRecord("/data/b.txt", "FILE", 3) +
                          printListRecord("/data/folder", "DIR", 2) + printListRecord("/data/second", "DIR", 1)))
        << "file lines come before folder lines";

    // A refusal names the row and leaves the table byte for byte.
    const std::string before = test::readText(FilesToPrintPath());
    // Three refusals: a quantity that is not a number, 100000 (one above the 99999 limit), and a
    // path with a line break. Each list holds a single entry, so every message names row 1.
    for (const auto& [entry, message] :
         {std::pair{PrintEntry{"/x", "two"}, "Row 1 of \"Files To Print\": the quantity \"two\" is not a whole number "
                                             "from 0 to 99999."},
          std::pair{PrintEntry{"/x", "100000"}, "Row 1 of \"Files To Print\": the quantity \"100000\" is not a whole "
                                                "number from 0 to 99999."},
          std::pair{PrintEntry{"/x\ny", "1"}, "Row 1 of \"Files To Print\": the path holds a line break, a tab or "
                                              "another control character, which it cannot keep."}}) {
        PrintLists bad;
        bad.files = {entry};
        EXPECT_EQ(SaveFilesToPrint(4, bad).message, std::optional<std::string>(message));
    }
    // None of the refused saves touched the table.
    EXPECT_EQ(test::readText(FilesToPrintPath()), before);
}

// Stores a 5-byte file, a blank path and a path that does not exist for item 3. The blank path is
// dropped, leaving two rows.
TEST_F(UtilityDefinitionsTest, MonitoredFilesRecordTheirFileAsItIsWhenSaved) {
    const std::string file = m_dir.file("watched.txt");
    test::writeText(file, "12345");
    ASSERT_FALSE(SaveFilesToMonitor(3, {file, "", m_dir.file("missing.txt")}));
    const std::vector<MonitorEntry> rows = LoadFilesToMonitor(3);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].path, file);
    EXPECT_EQ(rows[0].size, 5);
    EXPECT_GT(rows[0].modified, 0);
    EXPECT_EQ(rows[1].size, 0) << "a missing file is kept with nothing recorded";
    EXPECT_EQ(rows[1].modified, 0);

    // 13:05:06 is shown on the 12-hour clock as 01:05:06 pm, with a zero-padded day.
    EXPECT_EQ(MonitorDateText(EncodeDate(2026, 3, 4) + EncodeTime(13, 5, 6)), "Mar 04, 2026 01:05:06 pm");
    // A stored time of 0 (nothing recorded) shows as empty text.
    EXPECT_EQ(MonitorDateText(0), "");

    // Each run-list record carries the modified and created times and the size from the saved row.
    // The missing file gets zeros.
    CreateMonitorFileList(3);
    EXPECT_EQ(test::readText(runfiles::monitorList(m_app, 3)),
              runListText(monitorListRecord(file, rows[0].modified, rows[0].created, 5) +
                          monitorListRecord(m_dir.file("missing.txt"), 0, 0, 0)));
}

// Loading item 2 with nothing stored gives default rows: case Yes, match Exact, force level 1
// (Medium).
TEST_F(UtilityDefinitionsTest, ApplicationsToCloseAlwaysKeepFiveRows) {
    AppsToCloseList apps = LoadAppsToClose(2);
    for (const AppToClose& a : apps) {
        EXPECT_TRUE(a.titleCase && a.titleExact && a.taskCase && a.taskExact) << "Yes and Exact";
        EXPECT_EQ(a.forceLevel, 1) << "Medium";
    }
    apps[2].title = "note";
    apps[2].titleCase = false;
    apps[2].titleExact = false;
    apps[2].forceLevel = 0;
    ASSERT_FALSE(SaveAppsToClose(2, apps));
    // A second save of the same five rows still leaves five, so saving replaces the rows rather
    // than adding to them.
    ASSERT_FALSE(SaveAppsToClose(2, apps)) << "saving again replaces the rows";
    EXPECT_EQ(countRows(AppsToClosePath(), 2), 5u);
    const AppsToCloseList loaded = LoadAppsToClose(2);
    EXPECT_EQ(loaded[2].title, "note");
    EXPECT_FALSE(loaded[2].titleCase || loaded[2].titleExact);
    EXPECT_EQ(loaded[2].forceLevel, 0);
    EXPECT_EQ(loaded[0].title, "");

    CreateTextAppsToCloseList(2);
    const std::string list = test::readText(runfiles::closeList(m_app, 2));
    // Title case off and inexact matching are written as "No" and "Partial". The task columns keep
    // their defaults, "Yes" and "Exact".
    CloseRecord third{"note", "No", "Partial", "", "Yes", "Exact", "", "Yes", "Exact", 0};
    // rfind at position 0 checks only whether the list starts with the header.
    EXPECT_EQ(list.rfind(kRunListHeader, 0), 0u) << list;
    EXPECT_NE(list.find(closeListEntry(third)), std::string::npos) << list;

    // Index 4 is the fifth row, so the message names "Application 5".
    apps[4].task = "tab\there";
    EXPECT_EQ(SaveAppsToClose(2, apps),
              std::optional<std::string>("\"Application 5\": the text in the task list holds a line break, a tab or "
                                         "another control character, which it cannot keep."));
}

// Item 6 already exists, so an Edit save sets its SIMPLER_EX flag in the stored record.
TEST_F(UtilityDefinitionsTest, TheSimpleListSetsTheFlagOfAnExistingItemAtOnce) {
    insertItem(makeItem(6, "After"));
    // The second row has a title but no path, so it is dropped, leaving two programs.
    const std::vector<SimpleProgram> programs{
        {"/bin/one", "First", "-a b", "/bin/"}, {"", "ignored", "", ""}, {"/bin/two", "", "", ""}};
    SimpleListSaveResult saved = SaveSimpleRunList(6, programs, EditorMode::Edit);
    ASSERT_FALSE(saved.message) << *saved.message;
    EXPECT_TRUE(saved.hasPrograms);
    const std::vector<SimpleProgram> loaded = LoadSimpleRunList(6);
    ASSERT_EQ(loaded.size(), 2u);
    EXPECT_EQ(loaded[0].parameters, "-a b");
    EXPECT_EQ(loaded[0].workingDir, "/bin/");
    EXPECT_EQ(loaded[1].path, "/bin/two");
    TSchedRecord r;
    SchedItemGet(6, r);
    EXPECT_TRUE(r.SIMPLER_EX);

    // Saving an empty list clears the flag.
    saved = SaveSimpleRunList(6, {}, EditorMode::Edit);
    EXPECT_FALSE(saved.hasPrograms);
    SchedItemGet(6, r);
    EXPECT_FALSE(r.SIMPLER_EX) << "an emptied list is no longer run";

    // A new item takes the flag with its own save; its row does not exist yet.
    saved = SaveSimpleRunList(7, programs, EditorMode::Add);
    EXPECT_FALSE(saved.message);
    EXPECT_EQ(countRows(SimplePrgmRunListPath(), 7), 2u);

    // The run file keeps an empty working directory and empty parameters in their places.
    CreateSimpleRunList(7, "7_SRID-x", "/a/7_runlog.txt");
    const auto written = readSimpleRunList(test::readText(runfiles::simpleRunList(m_app, 7)));
    EXPECT_EQ(written.problem, "");
    ASSERT_EQ(written.entries.size(), 2u);
    EXPECT_EQ(written.entries[0].workingDirectory, "/bin/");
    EXPECT_EQ(written.entries[0].parameters, "-a b");
    EXPECT_EQ(written.entries[1].program, "/bin/two");
    EXPECT_EQ(written.entries[1].title, "NO TITLE SPECIFIED");
    EXPECT_EQ(written.entries[1].workingDirectory, "");
    EXPECT_EQ(written.entries[1].parameters, "");
    // Item 6's list is empty now, so no run file appears for it.
    CreateSimpleRunList(6, "6_SRID-x", "/a/6_runlog.txt");
    EXPECT_FALSE(fs::exists(runfiles::simpleRunList(m_app, 6))) << "an empty list writes no file";

    // 129 bytes is one over the 128-byte limit on the title.
    EXPECT_EQ(SaveSimpleRunList(6, {{"/bin/x", std::string(129, 't'), "", ""}}, EditorMode::Edit).message,
              std::optional<std::string>("Row 1: the title is longer than the 128 bytes it can hold."));
    // The folder keeps its trailing slash.
    EXPECT_EQ(ProgramFolderText("/usr/bin/env"), "/usr/bin/");
    EXPECT_EQ(TestRunProgram({m_dir.file("nothing-here"), "", "", ""}),
              std::optional<std::string>("The program \"" + m_dir.file("nothing-here") + "\" was not found."));
}

// "Test Run" starts a program where its run would: a typed path without a working folder in its own folder.
TEST_F(UtilityDefinitionsTest, ATestRunStartsTheProgramWhereItsRunWould) {
    // The folder name holds a space and a dollar sign, so the run can only land there if the path
    // reaches the program unchanged.
    const std::string tools = m_dir.file("tools $ dir");
    fs::create_directories(tools);
    const std::string script = tools + "/where-am-i";
    // The script writes its working folder into the file named by its first parameter (the
    // marker).
    test::writeScript(script, "pwd > \"$1\"");
    // Two cases: an empty working folder must run the script in its own folder, and a given folder
    // must be used as it is.
    for (const auto& [workingDir, ranIn] : {std::pair{std::string(), tools}, std::pair{m_app, m_app}}) {
        SCOPED_TRACE("working folder \"" + workingDir + "\"");
        const std::string marker = m_dir.file("marker.txt");
        // The marker is removed first, so a file left from the previous case cannot pass the wait.
        fs::remove(marker);
        ASSERT_EQ(TestRunProgram({script, "", marker, workingDir}), std::nullopt);
        // TestRunProgram can return before the script has written anything. The wait therefore
        // lasts up to 10000 ms, for a marker that exists and is not empty.
        ASSERT_TRUE(test::waitUntil([&] { return fs::exists(marker) && fs::file_size(marker) > 0; }, 10000));
        // Compared with the canonical path, so a temporary folder reached through a symlink still
        // matches the folder the script reports.
        EXPECT_EQ(test::readText(marker), fs::canonical(ranIn).string() + "\n");
    }
}

TEST_F(UtilityDefinitionsTest, SystemParameterFormatsAreBuiltFromTheChoices) {
    struct Case {
        const char* name;
        SystemParameterChoice choice;
        const char* format;
        const char* parameter;
        // The parameter field is the sample shown in the editor, for 1998-05-31 13:35. Without the
        // prefix it starts with "xMORDT=". The atLaunch field carries "MORDT=" only when the
        // prefix is on.
        const char* atLaunch; // 2000-06-16 10:10 (a Friday), 13:35 for the afternoon case
    };
    // Builds a choice that is always passed, from the date, time and delimiter switches and their
    // list indices.
    auto choice = [](bool date, int d, bool time, int t, bool delimiter, int l, bool prefix) {
        SystemParameterChoice c;
        c.pass = true;
        c.date = date, c.dateIndex = d, c.time = time, c.timeIndex = t, c.delimiter = delimiter;
        c.delimiterIndex = l, c.prefix = prefix;
        return c;
    };
    const Case cases[] = {
        {"the defaults", choice(true, 0, true, 0, true, 0, true), "yyyy-mm-dd+hh:mm_am/pm", "MORDT=1998-05-31+01:35_PM",
         "MORDT=2000-06-16+10:10_am"},
        {"date, delimiter and 24-hour time", choice(true, 0, true, 2, true, 0, true), "yyyy-mm-dd+hh:mm",
         "MORDT=1998-05-31+13:35", "MORDT=2000-06-16+10:10"},
        {"date only, eight digits, no prefix", choice(true, 2, false, 0, true, 0, false), "yyyymmdd", "xMORDT=19980531",
         "20000616"},
        {"time only on the 12-hour clock", choice(false, 0, true, 0, true, 3, true), "hh:mm_am/pm", "MORDT=01:35_PM",
         "MORDT=10:10_am"},
        {"without the delimiter", choice(true, 9, true, 1, false, 4, false), "mmmddyyyyhh:mmam/pm",
         "xMORDT=May31199801:35PM", "Jun16200010:10am"},
        {"day names follow their sample", choice(true, 13, false, 0, false, 0, false), "dddmmmddyyyy",
         "xMORDT=SunMay311998", "FriJun162000"},
        {"the day, not a fixed 31", choice(true, 22, true, 2, true, 5, false), "ddd-yyyy-mm-dd!hh:mm",
         "xMORDT=Sun-1998-05-31!13:35", "Fri-2000-06-16!10:10"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SystemParameterChoice ch = c.choice;
        // SettleDelimiter runs before each build, as the editor would, so a case can turn the
        // delimiter off through its other choices.
        SettleDelimiter(ch);
        const SystemParameterBuild b = BuildSystemParameter(ch, {});
        EXPECT_EQ(b.format, c.format);
        EXPECT_EQ(b.parameter, c.parameter);
        // The format is applied to the launch time. The prefix is added only when the choice keeps
        // it.
        const std::string text = FormatDateTimeInvariant(b.format, EncodeDate(2000, 6, 16) + EncodeTime(10, 10));
        EXPECT_EQ((ch.prefix ? "MORDT=" : "") + text, c.atLaunch);
    }

    SystemParameterChoice c = choice(false, 3, true, 2, true, 2, true);
    SettleDelimiter(c);
    EXPECT_FALSE(c.delimiter) << "clearing the date clears the delimiter";
    c.delimiter = true;
    // Date index 1 without time gives the sample "1998.05.31", which the next build falls back to.
    const SystemParameterBuild previous = BuildSystemParameter(choice(true, 1, false, 0, false, 0, true), {});
    // With neither date nor time chosen, the build returns the sample of the previous build
    // unchanged.
    c.date = c.time = false;
    EXPECT_EQ(BuildSystemParameter(c, previous).sample, "1998.05.31") << "with neither, the last build stays";
    ResetSystemParameterDefaults(c);
    EXPECT_TRUE(c.date && c.time && c.delimiter && c.pass && c.prefix);
    EXPECT_EQ(c.dateIndex + c.timeIndex + c.delimiterIndex, 0);
}

// Saves item 5 to pass the eight-digit date without time or prefix. The save runs twice to show
// the item still keeps one row.
TEST_F(UtilityDefinitionsTest, SavingSystemParametersKeepsOneRowAndTheFlag) {
    TSchedRecord working = makeItem(5, "Dated");
    std::string shown;
    SystemParameterChoice c;
    c.pass = true;
    c.dateIndex = 2;
    c.time = false;
    c.prefix = false;
    ASSERT_FALSE(SaveSystemParameters(5, c, working, shown));
    ASSERT_FALSE(SaveSystemParameters(5, c, working, shown));
    EXPECT_EQ(shown, "xMORDT=19980531");
    // The save sets the flag on the record passed in, and reports the shown text through shown.
    EXPECT_TRUE(working.KVSYSPARMS);
    EXPECT_EQ(countRows(MORParmDTPath(), 5), 1u);
    EXPECT_EQ(StoredSystemParameter(5), "xMORDT=19980531");
    const SystemParameterChoice loaded = LoadSystemParameters(5);
    EXPECT_TRUE(loaded.pass && loaded.date && !loaded.time && !loaded.delimiter && !loaded.prefix);
    EXPECT_EQ(loaded.dateIndex, 2);

    // With date and time both off there is nothing to pass, so the save is refused and the stored
    // row stays.
    c.date = false;
    EXPECT_EQ(SaveSystemParameters(5, c, working, shown), std::optional<std::string>(kNothingToPassMessage));
    EXPECT_EQ(countRows(MORParmDTPath(), 5), 1u) << "a refusal changes nothing";

    // Turning passing off removes the row, clears the flag and empties the shown text.
    c.pass = false;
    ASSERT_FALSE(SaveSystemParameters(5, c, working, shown));
    EXPECT_EQ(shown, "");
    EXPECT_FALSE(working.KVSYSPARMS);
    EXPECT_EQ(countRows(MORParmDTPath(), 5), 0u);
    EXPECT_EQ(SystemParameterText(5), "") << "the next launch gets only the item's own parameters";
}

TEST_F(UtilityDefinitionsTest, PopUpMessagesAreWrittenWholeAndPlainTextBecomesRichText) {
    // Item 8 has no message file yet, so reading gives no value.
    EXPECT_FALSE(ReadMessageFile(8));
    ASSERT_FALSE(WriteMessageFile(8, "{\\rtf1 one}"));
    EXPECT_EQ(ReadMessageFile(8), std::optional<std::string>("{\\rtf1 one}"));
    // The file is readable and writable by its owner only (0600), with no group or other bits.
    EXPECT_EQ(fs::status(MessageFilePath(8)).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    const std::string rtf = PlainTextToRtf("Tea {at} 5\\6\nGrüße 😀");
    EXPECT_TRUE(LooksLikeRtf(rtf));
    EXPECT_NE(rtf.find("Tea \\{at\\} 5\\\\6\\par\nGr\\u252?\\u223?e \\u-10179?\\u-8704?"), std::string::npos) << rtf;
}

// A row counts as filled when its path is not empty. Each call returns the row the selection
// should be on afterwards.
TEST(GridRows, MovesAndDeletesKeepTheGridsRows) {
    using Rows = std::vector<std::string>;
    auto hasPath = [](const std::string& s) { return !s.empty(); };
    Rows rows{"a", "b", "c", "", ""};
    // Row 2 ("c") is the last filled row, so it cannot move below into the blank rows.
    EXPECT_EQ(MoveGridRowDown(rows, 2, hasPath), 2u) << "the last row with a path stays";
    EXPECT_EQ(MoveGridRowDown(rows, 0, hasPath), 1u);
    EXPECT_EQ(rows, (Rows{"b", "a", "c", "", ""}));
    EXPECT_EQ(MoveGridRowUp(rows, 0), 0u) << "the first row stays";
    // Moving row 2 ("a") up swaps it with "c", so b,a,c becomes b,c,a and the selection follows to
    // 1.
    EXPECT_EQ(MoveGridRowUp(rows, 2), 1u);
    EXPECT_EQ(rows, (Rows{"b", "c", "a", "", ""}));
    rows = {"a", "", "b", "c", ""};
    // Deleting "b" at row 2 also removes the blank row at 1 and pads the end, keeping five rows.
    // Row 2 is then blank, so the selection moves to row 1, which now holds "c".
    EXPECT_EQ(DeleteGridRow(rows, 2, hasPath), 1u) << "the row it was on is blank now";
    EXPECT_EQ(rows, (Rows{"a", "c", "", "", ""})) << "blank rows go with the deleted one";
    // With "c" gone only "a" is left, so the selection goes back to row 0.
    EXPECT_EQ(DeleteGridRow(rows, 1, hasPath), 0u) << "the selection stays on a row with a path";
    EXPECT_EQ(rows, (Rows{"a", "", "", "", ""}));
}
