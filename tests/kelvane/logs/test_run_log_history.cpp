// The run log history: the view tables filled from the execution log and RunLogs1, their exports and reports.
#include "AppFixture.h"
#include "AppPaths.h"
#include "RunFiles.h"
#include "dbf/DbfTable.h"
#include "engine/LaunchChecks.h"
#include "logs/ListExport.h"
#include "logs/RunLogHistory.h"
#include "logs/RunLogReport1.h"
#include "settings/DisplayFormats.h"

#include <cstdlib>
#include <filesystem>

using namespace kelvane;
namespace fs = std::filesystem;

namespace {

// Item number 3, matching the "3_" prefix of the single run ID in startFields and the item SetUp
// inserts.
constexpr std::int32_t kItem = 3;

// The 24 start fields of one launch line in the execution log. Comparing with kFinishedRow, index
// 3 is the title, 4 the command, 5 the working folder, 6 the parameters, 18 to 21 the user drive
// and its free space, and 23 the file size. Index 12 appears in no view column.
std::array<std::string, 24> startFields(const std::string& title = "Nightly Backup",
                                        const std::string& command = "/bin/true") {
    return {"NA",
            "3_SRID-2026-03-01_09-00-00",
            "Mar 01, 2026 09:00:00 am",
            title,
            command,
            "/tmp",
            "-v",
            "60000",
            "1",
            "1",
            "Feb 01, 2026 08:00:00 am",
            "Feb 02, 2026 08:00:00 am",
            "Mar 01, 2026 08:59:00 am",
            "alice",
            "example.org",
            "1048576000",
            "1024000",
            "1000",
            "",
            "",
            "",
            "",
            "FALSE",
            "4096"};
}

// A complete launch: the start part followed by an end part holding the completion time, two FALSE
// flags, 1 minute and 65 seconds. A log built only from executionLogStartPart stands for a launch
// that is still running.
std::string finishedLaunch(const std::array<std::string, 24>& start = startFields()) {
    return executionLogStartPart(start) +
           executionLogEndPart({"Mar 01, 2026 09:01:05 am", "FALSE", "FALSE", "1", "65"});
}

// The attempted-view row expected from finishedLaunch(), in the column order of
// RunLogColumns(Attempted). Start fields are rearranged, for example the group and single run IDs
// move to columns 12 and 13. The four empty user drive fields become "NA", and the end part's
// flags land in the last two columns.
const RunLogRow kFinishedRow = {"Mar 01, 2026 09:00:00 am",
                                "Mar 01, 2026 09:01:05 am",
                                "1",
                                "65",
                                "FALSE",
                                "Nightly Backup",
                                "/bin/true",
                                "/tmp",
                                "-v",
                                "60000",
                                "1",
                                "1",
                                "NA",
                                "3_SRID-2026-03-01_09-00-00",
                                "Feb 01, 2026 08:00:00 am",
                                "Feb 02, 2026 08:00:00 am",
                                "4096",
                                "alice",
                                "example.org",
                                "1048576000",
                                "1024000",
                                "1000",
                                "NA",
                                "NA",
                                "NA",
                                "NA",
                                "FALSE",
                                "FALSE"};

// A launch with only a start part. The completion time, minutes, seconds, TIMEOUT and STOPDT
// (columns 1, 2, 3, 26 and 27) are empty, while TESTRUN at column 4 keeps "FALSE" because it comes
// from the start part.
RunLogRow runningRow() {
    RunLogRow row = kFinishedRow;
    for (int c : {1, 2, 3, 26, 27})
        row[c] = "";
    return row;
}

// Looks up a view column by its field name. ADD_FAILURE records the failure but lets the test
// continue, and returning 0 keeps the caller's row index in range.
std::size_t column(RunLogPage page, const std::string& field) {
    const auto& columns = RunLogColumns(page);
    for (std::size_t i = 0; i < columns.size(); ++i)
        if (field == columns[i].field)
            return i;
    ADD_FAILURE() << "no column " << field;
    return 0;
}

} // namespace

class RunLogHistoryTest : public test::AppFolderTest {
protected:
    void SetUp() override {
        // SetUp starts from AppFolderTest's own setup before changing the display formats and
        // inserting the item.
        AppFolderTest::SetUp();
        SetDisplayFormats(3, 3); // file dates as "mm/dd/yyyy hh:mm:ss am/pm"
        // The item must exist for the fills and RunLogItemSettings to find kItem.
        insertItem(makeItem(kItem, "Nightly Backup"));
    }

    // Replaces the item's whole execution log with the given text, so each test sees only the
    // launches it wrote.
    void writeLog(const std::string& text) { test::writeText(runfiles::executionLog(m_app, kItem), text); }

    // A row of RunLogs1 as the launch checks write it.
    void avoided(std::int32_t recNo, const std::string& command, bool predefined) {
        // A record number other than kItem produces a RunLogs1 row that belongs to another item.
        // The avoided view has to leave such rows out.
        TSchedRecord item = makeItem(recNo, "Nightly Backup");
        item.COMMAND = command;
        LaunchCheckReport c;
        // A failing check whose AND-list file is missing. In the view this gives F_AND_ME "FAIL"
        // and F_OR_MEN "NA", with the command and working folder both found ("TRUE").
        c.ok = false;
        c.commandFound = c.workingFolderFound = true;
        c.andResult = "FAIL";
        c.missingAndFile = "/data/ready.flag";
        c.account = "alice";
        c.computer = "example.org";
        // 14:05:09 is shown in the view as "Mar 01, 2026 02:05:09 pm", so the 24-hour to am/pm
        // conversion is covered.
        c.attempt = EncodeDateTime({2026, 3, 1, 14, 5, 9, 0});
        // Only a command that is a real file gets file dates, a size and a version. For the
        // predefined command these stay unset, and the view shows "NA" for the dates and 0 for the
        // size.
        if (!predefined) {
            c.file.created = EncodeDateTime({2026, 2, 1, 8, 0, 0, 0});
            c.file.lastWrite = EncodeDateTime({2026, 2, 2, 8, 0, 0, 0});
            c.file.size = 4096;
            c.version = "1.0";
        } else {
            c.version = "NA";
        }
        RecordAvoidedRun(item, false, c);
    }

    void fillBoth() {
        // The view tables have to exist before either fill. Each fill is expected to return
        // std::nullopt; any other value fails the test.
        ASSERT_TRUE(CreateRunLogViewTables());
        EXPECT_EQ(FillInvocationsAttempted(kItem), std::nullopt);
        EXPECT_EQ(FillInvocationsAvoided(kItem), std::nullopt);
    }

    // Reads the view table of one page back as rows of strings, in RunLogColumns order.
    RunLogRows view(RunLogPage page) { return ReadRunLogTable(page, RunLogViewPath(page)); }
};

TEST_F(RunLogHistoryTest, ViewTablesHaveTheirFieldsInOrder) {
    ASSERT_TRUE(CreateRunLogViewTables());
    struct Case {
        RunLogPage page;
        std::vector<std::string> fields;
    };
    // Each entry is "NAME type length" for one field, in table order. Every field is character
    // type except the avoided page's FILE_SIZE, which is numeric.
    const std::vector<Case> cases = {
        {RunLogPage::Attempted,
         {"LAUNCH_DT C 25",  "CMDCOMPL C 25",   "MINUTES C 12",  "SECONDS C 12",   "TESTRUN C 7",   "TITLE C 254",
          "CMDTORUN C 254",  "WRK_DIR C 254",   "PARMS C 254",   "MAXRUNTIM C 10", "RESTARTS C 10", "TTLLAUNCH C 10",
          "GRPRUN_ID C 38",  "SGLRUN_ID C 38",  "CREATEDT C 25", "MODIFYDT C 25",  "FILESIZE C 15", "ACCOUNT C 254",
          "DOMAIN C 254",    "FREEBYTES C 30",  "FREE_KB C 30",  "FREE_MEGS C 15", "DRIVE1 C 254",  "DR1_BYTFND C 30",
          "DR1_KB_FND C 30", "DR1_MG_FND C 15", "TIMEOUT C 6",   "STOPDT C 6"}},
        {RunLogPage::Avoided,
         {"RN_DATETM C 40",  "TITLE C 254",   "COMMAND C 254",  "PARMS C 128",    "WRK_DIR C 254",   "F_AND_ME C 6",
          "F_OR_MEN C 6",    "CMD_FOUND C 6", "WD_FOUND C 6",   "TEST C 6",       "FILE_CRDT C 40",  "FILE_WRDT C 40",
          "FILE_SIZE N 15",  "FILE_VER C 20", "MN_W_MEGS C 15", "W_DSK_PF C 6",   "W_BYT_FND C 20",  "W_KB_FND C 20",
          "W_MG_FND C 15",   "DRIVE1 C 254",  "MN_MG_DR1 C 15", "DR1_DSK_PF C 6", "DR1_BYTFND C 20", "DR1_KB_FND C 20",
          "DR1_MG_FND C 15", "ACCOUNT C 128", "COMPUTER C 128"}},
    };
    for (const auto& c : cases) {
        dbf::Table table(RunLogViewPath(c.page));
        table.open();
        // The view tables are written unencrypted, unlike other tables that may be encrypted on
        // disk.
        EXPECT_FALSE(table.encryptedOnDisk());
        std::vector<std::string> fields;
        for (const auto& f : table.fields()) {
            fields.push_back(f.name + " " + f.type + " " + std::to_string(f.length));
            // Every field has zero decimals, so the numeric FILE_SIZE holds whole numbers; the
            // table export test reads it back as 4096.
            EXPECT_EQ(f.decimals, 0u) << f.name;
        }
        EXPECT_EQ(fields, c.fields);
        // The column list has as many entries as the table has fields. That is what lets column()
        // give indexes valid both for view rows and for table field positions.
        EXPECT_EQ(RunLogColumns(c.page).size(), c.fields.size());
    }
}

TEST_F(RunLogHistoryTest, AttemptedViewHasOneRowPerLaunch) {
    // One finished launch followed by one still running, so the view must hold both rows in log
    // order.
    writeLog(finishedLaunch() + executionLogStartPart(startFields()));
    fillBoth();
    EXPECT_EQ(view(RunLogPage::Attempted), (RunLogRows{kFinishedRow, runningRow()}))
        << "a launch still running has empty completion columns";
    // The log is copied to a temporary file for reading. The copy is gone after the fill.
    EXPECT_FALSE(fs::exists(ExecLogsDir() + "/3_runlog-tbl.tmp")) << "the copy of the log is read and deleted";
    EXPECT_TRUE(fs::exists(TempRunLogForDupingPath()));
    // The duping table stays behind and holds the same rows as the view; exports read from it.
    EXPECT_EQ(ReadRunLogTable(RunLogPage::Attempted, TempRunLogForDupingPath()), view(RunLogPage::Attempted));
}

TEST_F(RunLogHistoryTest, LogLinesBecomeRowsByTheirRules) {
    auto drive = startFields();
    drive[18] = "/data"; // fields 19 to 22: the user drive and its free space
    // The user drive fields are "/data", 5000 bytes, 4 KB and an empty megs value. Only the empty
    // one should turn into "NA".
    drive[19] = "5000";
    drive[20] = "4";
    drive[21] = "";
    struct Case {
        const char* name;
        std::string log;
        std::vector<std::pair<std::string, std::string>> expected; // of the first row
        std::size_t rows;
    };
    // The cases cover a predefined command, where the title replaces the command and the size
    // becomes "NA"; partly filled drive fields; the skipped start field 13 (index 12); blank CRLF
    // lines between launches, which add no rows; and an empty log, which gives none.
    const std::vector<Case> cases = {
        {"a pre-defined command shows the title as command and NA as size",
         finishedLaunch(startFields("MOR-PRECMD-SHOW-MESSAGE", "/opt/kelvane/MorGenMsg")),
         {{"TITLE", "MOR-PRECMD-SHOW-MESSAGE"}, {"CMDTORUN", "MOR-PRECMD-SHOW-MESSAGE"}, {"FILESIZE", "NA"}},
         1},
        {"empty drive fields show NA, given ones stand",
         finishedLaunch(drive),
         {{"DRIVE1", "/data"}, {"DR1_BYTFND", "5000"}, {"DR1_KB_FND", "4"}, {"DR1_MG_FND", "NA"}},
         1},
        {"field 13 is not shown, the others are",
         finishedLaunch(),
         {{"CREATEDT", "Feb 01, 2026 08:00:00 am"}, {"MODIFYDT", "Feb 02, 2026 08:00:00 am"}},
         1},
        {"empty lines are no launches", "\r\n" + finishedLaunch() + "\r\n" + finishedLaunch(), {}, 2},
        {"an empty log has no rows", "", {}, 0},
    };
    for (const auto& c : cases) {
        // AttemptedRowsFromLog turns log text into rows directly, without creating or filling any
        // table.
        const RunLogRows rows = AttemptedRowsFromLog(c.log);
        // ASSERT_EQ ends the case loop on a wrong count, before rows[0] could be indexed. The
        // zero-row case has no expected fields, so it never indexes at all.
        ASSERT_EQ(rows.size(), c.rows) << c.name;
        for (const auto& [field, value] : c.expected)
            EXPECT_EQ(rows[0][column(RunLogPage::Attempted, field)], value) << c.name << ": " << field;
    }
}

TEST_F(RunLogHistoryTest, AvoidedViewHoldsTheItemsRowsOfRunLogs1) {
    // Two rows for kItem, the second with a predefined command, and one row for item 4 recorded
    // between them.
    avoided(kItem, "/bin/true", false);
    avoided(4, "/bin/true", false);
    avoided(kItem, "MOR-PRECMD-SHOW-MESSAGE", true);
    fillBoth();
    // PARMS and MN_W_MEGS are empty rather than "NA". The file dates use display format 3 from
    // SetUp ("02/01/2026 08:00:00 am"), unlike the attempted view, which copies the log's own date
    // text.
    const RunLogRow expected = {"Mar 01, 2026 02:05:09 pm",
                                "Nightly Backup",
                                "/bin/true",
                                "",
                                "/tmp",
                                "FAIL",
                                "NA",
                                "TRUE",
                                "TRUE",
                                "FALSE",
                                "02/01/2026 08:00:00 am",
                                "02/02/2026 08:00:00 am",
                                "4096",
                                "1.0",
                                "",
                                "PASS",
                                "NA",
                                "NA",
                                "NA",
                                "NA",
                                "NA",
                                "PASS",
                                "NA",
                                "NA",
                                "NA",
                                "alice",
                                "example.org"};
    const RunLogRows rows = view(RunLogPage::Avoided);
    // Only kItem's two rows remain, in the order they were recorded.
    ASSERT_EQ(rows.size(), 2u) << "the other item's row is not shown";
    EXPECT_EQ(rows[0], expected);
    const RunLogRow& predefined = rows[1];
    EXPECT_EQ(predefined[column(RunLogPage::Avoided, "CMD_FOUND")], "TRUE");
    EXPECT_EQ(predefined[column(RunLogPage::Avoided, "WD_FOUND")], "TRUE");
    EXPECT_EQ(predefined[column(RunLogPage::Avoided, "FILE_CRDT")], "NA");
    EXPECT_EQ(predefined[column(RunLogPage::Avoided, "FILE_WRDT")], "NA");
    // FILE_SIZE is a numeric field, so the predefined command's missing size is 0 and not "NA".
    EXPECT_EQ(predefined[column(RunLogPage::Avoided, "FILE_SIZE")], "0");

    // After the item's RunLogs1 rows are deleted, the tables are created again and only the
    // avoided page is refilled. Its view must be empty, so no rows are carried over from the
    // earlier fill.
    DeleteAvoidedLogEntries(kItem);
    ASSERT_TRUE(CreateRunLogViewTables());
    EXPECT_EQ(FillInvocationsAvoided(kItem), std::nullopt);
    EXPECT_TRUE(view(RunLogPage::Avoided).empty()) << "deleted rows are not shown, and the view starts anew";
}

TEST_F(RunLogHistoryTest, AnItemThatNeverRanShowsBothPagesEmpty) {
    fillBoth();
    EXPECT_TRUE(view(RunLogPage::Attempted).empty());
    EXPECT_TRUE(view(RunLogPage::Avoided).empty());
    // The duping table is created even with no launches, so an export has a table to read.
    EXPECT_TRUE(fs::exists(TempRunLogForDupingPath())) << "an export still has a table to read";
    const std::string headings = RunLogExportText(RunLogPage::Attempted, ",", false);
    // The first "\n" being the last character means the export is a single heading line.
    EXPECT_EQ(headings.find('\n'), headings.size() - 1) << "the heading line only";
}

TEST_F(RunLogHistoryTest, TextExportEndsEveryLineWithTheDelimiter) {
    writeLog(finishedLaunch() + executionLogStartPart(startFields()));
    fillBoth();
    const std::string path = m_dir.file("attempted.txt");
    TExportInfo request;
    request.format = kExportText;
    request.fileName = path;
    request.delimiter = ",";
    // A text export writes the file itself and reports success through outcome.message. It does
    // not go to the clipboard.
    const RunLogExportOutcome outcome = ExportRunLog(RunLogPage::Attempted, request);
    EXPECT_EQ(outcome.message, "Ascii File Created.  \n" + path);
    EXPECT_FALSE(outcome.toClipboard);
    // Values holding the delimiter are quoted, so that a date never splits into two columns; a text a
    // spreadsheet would run ("-v") is marked as text.
    EXPECT_EQ(test::readText(path),
              "Launch Time,Completion Time,Elapsed Minutes,Elapsed Seconds,Test Run,Title,Command To Run Or File To "
              "Open,Working Directory,Parameters Passed To Scheduled Item,Max Seconds,Requested Restarts,Total "
              "Launches,Group Run ID,Single Run ID,File Create Date,File Modify Date,File Size,Account or User,Domain "
              "or Computer Name,Free Bytes On Windows Drive,Free Kilobytes On Windows Drive,Free Megs On Windows "
              "Drive,Free User Drive Space Path,Free Bytes On User Drive,Free Kilobytes On User Drive,Free Megs On "
              "User Drive,Time Out Ocurred,Restart Stop Date Used,\r\n"
              "\"Mar 01, 2026 09:00:00 am\",\"Mar 01, 2026 09:01:05 am\",1,65,FALSE,Nightly Backup,/bin/true,/tmp,'-v,"
              "60000,1,1,NA,3_SRID-2026-03-01_09-00-00,\"Feb 01, 2026 08:00:00 am\",\"Feb 02, 2026 08:00:00 am\","
              "4096,alice,example.org,1048576000,1024000,1000,NA,NA,NA,NA,FALSE,FALSE,\r\n"
              "\"Mar 01, 2026 09:00:00 am\",,,,FALSE,Nightly Backup,/bin/true,/tmp,'-v,60000,1,1,NA,"
              "3_SRID-2026-03-01_09-00-00,\"Feb 01, 2026 08:00:00 am\",\"Feb 02, 2026 08:00:00 am\",4096,alice,"
              "example.org,1048576000,1024000,1000,NA,NA,NA,NA,,,\r\n");
}

TEST_F(RunLogHistoryTest, TextsASpreadsheetWouldRunAreExportedAsTextAndNumbersAsNumbers) {
    // The title starts with "=" and the command with "@". Together with "-v" and "+/mnt/free" this
    // covers each leading character that gets a "'" prefix in the view.
    auto start = startFields("=HYPERLINK(\"http://example.org\",\"x\")", "@SUM(1+1)");
    start[6] = "-v";
    start[18] = "+/mnt/free"; // the user drive's path
    writeLog(executionLogStartPart(start) +
             executionLogEndPart({"Mar 01, 2026 09:01:05 am", "FALSE", "FALSE", "-1", "-65"}));
    fillBoth();
    RunLogRow expected = kFinishedRow;
    expected[column(RunLogPage::Attempted, "TITLE")] = "'=HYPERLINK(\"http://example.org\",\"x\")";
    expected[column(RunLogPage::Attempted, "CMDTORUN")] = "'@SUM(1+1)";
    expected[column(RunLogPage::Attempted, "PARMS")] = "'-v";
    expected[column(RunLogPage::Attempted, "DRIVE1")] = "'+/mnt/free";
    expected[column(RunLogPage::Attempted, "MINUTES")] = "-1"; // a clock set back: a number all the same
    expected[column(RunLogPage::Attempted, "SECONDS")] = "-65";
    // Builds a JSON array of the cells, with no comma before the first one. The trailing "" stands
    // for the empty cell that follows the delimiter ending every line.
    auto json = [](const std::vector<std::string>& values) {
        std::string out = "[";
        for (const std::string& v : values)
            out += (out.size() > 1 ? "," : "") + test::jsonString(v);
        return out + ",\"\"]"; // each line ends with the delimiter
    };
    std::vector<std::string> headings;
    for (const auto& c : RunLogColumns(RunLogPage::Attempted))
        headings.push_back(c.heading);
    // The heading row and the one data row that the external check script should find in every
    // export written below.
    test::writeText(m_dir.file("expected.json"), "[" + json(headings) + "," + json(expected) + "]");
    // Three delimiters, each without and with quotes. "tab" is the name handed to the script; the
    // request itself gets a real tab character.
    for (const char* delimiter : {",", "tab", ";"}) {
        for (const bool quotes : {false, true}) {
            SCOPED_TRACE(std::string(delimiter) + (quotes ? " with quotes" : ""));
            const std::string path = m_dir.file("attempted.txt");
            TExportInfo request;
            request.format = kExportText;
            request.fileName = path;
            request.delimiter = std::string(delimiter) == "tab" ? "\t" : delimiter;
            request.withQuotes = quotes;
            ASSERT_EQ(ExportRunLog(RunLogPage::Attempted, request).message, "Ascii File Created.  \n" + path);
            EXPECT_EQ(
                test::runToolScript("csv_check.py " + path + " '" + delimiter + "' " + m_dir.file("expected.json")), 0);
            // The same request switched to the clipboard format, so both exports use the same
            // delimiter and quotes setting.
            request.format = kExportClipboard;
            std::string file = test::readText(path);
            // Erases the "\r" of each CRLF. After the erase, "at" points at the "\n", so the next
            // search goes on past it. The file then equals the clipboard text, which uses "\n"
            // line ends.
            for (std::size_t at = file.find("\r\n"); at != std::string::npos; at = file.find("\r\n", at))
                file.erase(at, 1);
            EXPECT_EQ(ExportRunLog(RunLogPage::Attempted, request).clipboardText, file)
                << "the clipboard holds the same cells";
        }
    }
}

TEST_F(RunLogHistoryTest, TextExportWithQuotesQuotesTextsButNotNumbers) {
    avoided(kItem, "/bin/true", false);
    fillBoth();
    // With quotes on, text cells are wrapped in quotes and numeric cells are not.
    const std::string text = RunLogExportText(RunLogPage::Avoided, "\t", true);
    const std::size_t headingEnd = text.find('\n');
    // rfind with a start position of 0 only matches at the beginning, so this checks the prefix of
    // the heading line.
    EXPECT_EQ(text.rfind("\"Attempted Launch Time\"\t\"Title\"\t\"Command To Run Or File To Open\"\t", 0), 0u);
    // Quotes inside a heading are doubled, so "AND" inside the heading becomes ""AND"" within the
    // quoted cell.
    EXPECT_NE(text.find("\"All Files In \"\"AND\"\" List Found\"\t"), std::string::npos);
    const std::string row = text.substr(headingEnd + 1);
    EXPECT_EQ(row.rfind("\"Mar 01, 2026 02:05:09 pm\"\t\"Nightly Backup\"\t\"/bin/true\"\t\"\"\t\"/tmp\"\t", 0), 0u)
        << row;
    // The numeric FILE_SIZE stays bare, while the version "1.0" that follows it is quoted as text.
    EXPECT_NE(row.find("\t4096\t\"1.0\"\t"), std::string::npos) << "the file size is a number";
    // The row ends with the delimiter and a plain "\n". RunLogExportText uses "\n" line ends, and
    // the file export above uses CRLF.
    const std::string end = "\"example.org\"\t\n";
    EXPECT_EQ(row.substr(row.size() - end.size()), end);
}

TEST_F(RunLogHistoryTest, TableExportIsAPlainCopyOfTheView) {
    avoided(kItem, "/bin/true", false);
    avoided(kItem, "MOR-PRECMD-SHOW-MESSAGE", true);
    fillBoth();
    const std::string path = m_dir.file("avoided.dbf");
    // A non-table file already at the target path. The export must replace it, because the table
    // is opened successfully from the same path afterwards.
    test::writeText(path, "an older file is replaced");
    TExportInfo request;
    request.format = kExportTable;
    request.fileName = path;
    const RunLogExportOutcome outcome = ExportRunLog(RunLogPage::Avoided, request);
    EXPECT_EQ(outcome.message, "The current scheduled item you are viewing has\nbeen saved as a FoxPro file at the "
                               "following\nlocation:\n\n" +
                                   path);

    dbf::Table table(path);
    table.open();
    table.goTop();
    EXPECT_FALSE(table.encryptedOnDisk());
    // The copy keeps all 27 avoided-view fields, with FILE_SIZE still numeric (read back as the
    // integer 4096).
    EXPECT_EQ(table.fields().size(), 27u);
    EXPECT_EQ(table.getString("RN_DATETM"), "Mar 01, 2026 02:05:09 pm");
    EXPECT_EQ(table.getInteger("FILE_SIZE"), 4096);
    // The second row is the predefined command, which keeps "NA" in its text date fields.
    table.skip();
    EXPECT_EQ(table.getString("COMMAND"), "MOR-PRECMD-SHOW-MESSAGE");
    EXPECT_EQ(table.getString("FILE_CRDT"), "NA");
    table.abandon();

    // An outside FoxPro reader gets the same rows.
    test::writeText(
        m_dir.file("expected.json"),
        "[{\"RN_DATETM\": \"Mar 01, 2026 02:05:09 pm\", \"TITLE\": \"Nightly Backup\", \"FILE_SIZE\": 4096, "
        "\"CMD_FOUND\": \"TRUE\", \"COMPUTER\": \"example.org\"}, {\"COMMAND\": "
        "\"MOR-PRECMD-SHOW-MESSAGE\", \"FILE_SIZE\": 0, \"FILE_WRDT\": \"NA\"}]");
    // dbfread_check.py is given the table and the expected JSON and must exit with 0. Each
    // expected object lists only some fields of its row.
    EXPECT_EQ(test::runToolScript("dbfread_check.py " + path + " " + m_dir.file("expected.json")), 0);
}

TEST_F(RunLogHistoryTest, ExportsThatWriteNothing) {
    writeLog(finishedLaunch());
    fillBoth();
    struct Case {
        const char* name;
        int format;
        std::string fileName;
    };
    // A cancelled format, an empty file name and a name of spaces only all end the export with an
    // empty message and no clipboard text. Only the cancelled case carries the path "out", and no
    // file may appear there.
    const std::vector<Case> cases = {
        {"cancelled", kExportCancelled, m_dir.file("out")},
        {"table with the file dialog cancelled", kExportTable, ""},
        {"table with a blank name", kExportTable, "   "},
        {"text with the file dialog cancelled", kExportText, ""},
    };
    for (const auto& c : cases) {
        TExportInfo request;
        request.format = c.format;
        request.fileName = c.fileName;
        request.delimiter = ",";
        const RunLogExportOutcome outcome = ExportRunLog(RunLogPage::Attempted, request);
        EXPECT_EQ(outcome.message, "") << c.name;
        EXPECT_FALSE(outcome.toClipboard) << c.name;
        EXPECT_FALSE(fs::exists(m_dir.file("out"))) << c.name;
    }
}

TEST_F(RunLogHistoryTest, ClipboardExportKeepsLineFeeds) {
    writeLog(finishedLaunch());
    avoided(kItem, "/bin/true", false);
    fillBoth();
    for (RunLogPage page : {RunLogPage::Attempted, RunLogPage::Avoided}) {
        TExportInfo request;
        request.format = kExportClipboard;
        // The clipboard export uses the request's delimiter and never asks for a file name.
        request.delimiter = "@";
        const RunLogExportOutcome outcome = ExportRunLog(page, request);
        EXPECT_TRUE(outcome.toClipboard);
        // The clipboard text is the unquoted export text for the same delimiter.
        EXPECT_EQ(outcome.clipboardText, RunLogExportText(page, "@", false));
        // No "\r" anywhere, so the lines end with "\n" only, unlike the file export.
        EXPECT_EQ(outcome.clipboardText.find('\r'), std::string::npos);
        // The message is built from the page caption followed by a fixed suffix.
        EXPECT_EQ(outcome.message, RunLogPageCaption(page) + " Log Is now in the clipboard");
    }
    EXPECT_EQ(RunLogExportCaption(RunLogPage::Attempted), "Export Of Invocations Attempted Log");
    EXPECT_EQ(RunLogExportCaption(RunLogPage::Avoided), "Export Of Invocations Avoided Log");
}

TEST_F(RunLogHistoryTest, FormattedReports) {
    writeLog(finishedLaunch());
    avoided(kItem, "/bin/true", false);
    fillBoth();
    // A fixed report time of 15:04:05, shown as "03:04:05 pm" in the attempted report and "03:04
    // pm" in the avoided one.
    const TDateTime now = EncodeDateTime({2026, 3, 2, 15, 4, 5, 0});
    const RunLogReport attempted =
        BuildRunLogReport(RunLogPage::Attempted, view(RunLogPage::Attempted), "Nightly Backup", now);
    EXPECT_EQ(attempted.description, "Kelvane Run Log Report");
    // A line of 60 dashes closes the header and each row's block.
    const std::string rule(60, '-');
    // The attempted report prints the view row's texts as stored, including "NA" for the empty
    // user drive. Minutes and seconds appear side by side as 1 and 65.
    EXPECT_EQ(RunLogReportText(attempted),
              "Log Report Of Invocations Attempted\n"
              "Title: Nightly Backup\n"
              "Report Date: Mar 02, 2026 03:04:05 pm\n" +
                  rule +
                  "\n"
                  "Group Run ID: NA Single Run ID: 3_SRID-2026-03-01_09-00-00\n"
                  "Start Time: Mar 01, 2026 09:00:00 am End Time: Mar 01, 2026 09:01:05 am Minutes: 1 Seconds: 65\n"
                  "Title: Nightly Backup\n"
                  "Scheduled Item: /bin/true\n"
                  "Parameters: -v\n"
                  "Working Directory: /tmp\n"
                  "Max Run Seconds: 60000 Max Restarts: 1 Restart Number: 1\n"
                  "Create Date: Feb 01, 2026 08:00:00 am Modify Date: Feb 02, 2026 08:00:00 am File Size: 4096\n"
                  "Account: alice Domain Or Computer Name: example.org\n"
                  "Free Disk Space On Windows Drive: 1048576000 Bytes 1024000 KB 1000 Megs\n"
                  "Free Disk Space On User Defined Drive: NA Bytes NA KB NA Megs\n"
                  "User Drive Path: NA\n"
                  "Time Out Ocurred: FALSE Restart Stop Date Used: FALSE Test Run: FALSE\n" +
                  rule + "\n");

    const RunLogReport avoidedReport =
        BuildRunLogReport(RunLogPage::Avoided, view(RunLogPage::Avoided), "Nightly Backup", now);
    const std::string text = RunLogReportText(avoidedReport);
    // The avoided report's header has its own title and a report date without seconds.
    EXPECT_EQ(text.rfind("Log Report Of Invocations Avoided Due To Failed Pre-Conditions\nTitle: Nightly Backup\n"
                         "Report Date: Mar 02, 2026 03:04 pm\n",
                         0),
              0u)
        << text;
    // The avoided block uses the display-format file dates and prints the size as "4096.00". The
    // PASS, FAIL, NA and TRUE texts come straight from the check columns of the view.
    for (const char* line :
         {"Attempted Start Time: Mar 01, 2026 02:05:09 pm\n",
          "Create Date: 02/01/2026 08:00:00 am Modify Date: 02/02/2026 08:00:00 am File Size: 4096.00\n",
          "Free Disk Space On User Defined Drive: NA Bytes: NA KB NA Megs\n",
          "Windows Drive Free Space Check: PASS Minimum Megs Required On Windows Drive: \n",
          "All Files In \"AND\" List Found: FAIL At Least 1 File Found In \"OR\" List: NA\n",
          "Directory For Scheduled Item Found: TRUE Working Directory For Scheduled Item Found: TRUE\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line;
    // One block for the one avoided row, made of 14 lines.
    EXPECT_EQ(avoidedReport.blocks.size(), 1u);
    EXPECT_EQ(avoidedReport.blocks[0].size(), 14u);
}

TEST_F(RunLogHistoryTest, CleanUpDeletesTheViewTablesAndCopies) {
    writeLog(finishedLaunch());
    fillBoth();
    // Deletes the two view tables and their duping copies, but not the execution log that filled
    // them.
    DeleteRunLogViewTables();
    for (const std::string& path :
         {TempRunsLogPath(), TempRunLogForDupingPath(), TempRunsAvoidedLogPath(), TempRunsAvoidedLogForDupingPath()})
        EXPECT_FALSE(fs::exists(path)) << path;
    EXPECT_TRUE(fs::exists(RunLogFilePath(kItem))) << "the logs themselves stay";
    // A second call with nothing left to delete must return normally.
    DeleteRunLogViewTables(); // nothing left to delete is no failure
}

TEST_F(RunLogHistoryTest, PageRowsForKelvanectlLeaveTheViewTablesAlone) {
    writeLog(finishedLaunch());
    avoided(kItem, "/bin/true", false);
    // RunLogPageRows builds rows straight from the item's logs, with no fill beforehand, and
    // leaves no temporary view table behind.
    EXPECT_EQ(RunLogPageRows(RunLogPage::Attempted, kItem), RunLogRows{kFinishedRow});
    const RunLogRows avoidedRows = RunLogPageRows(RunLogPage::Avoided, kItem);
    ASSERT_EQ(avoidedRows.size(), 1u);
    EXPECT_EQ(avoidedRows[0][0], "Mar 01, 2026 02:05:09 pm");
    // An item with no log entries gives no rows rather than an error.
    EXPECT_TRUE(RunLogPageRows(RunLogPage::Attempted, 99).empty());
    EXPECT_FALSE(fs::exists(TempRunsLogPath()));
    EXPECT_FALSE(fs::exists(TempRunsAvoidedLogPath()));

    // Once the view tables are filled, the rows from RunLogPageRows equal those read back from the
    // avoided view.
    fillBoth();
    EXPECT_EQ(RunLogPageRows(RunLogPage::Avoided, kItem), view(RunLogPage::Avoided));
}

TEST_F(RunLogHistoryTest, CurrentSettingsOfTheItem) {
    TSchedRecord item = makeItem(7, "Report");
    item.FILE_WRDT = EncodeDateTime({2026, 2, 2, 8, 0, 0, 0});
    item.FILE_VER = "2.1";
    item.FILE_SIZE = 12345;
    // An AUTH_DT of zero is shown as "NA" in the last settings line.
    item.AUTH_DT = 0;
    insertItem(item);
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"Title:", "Report"},
        {"Command:", "/bin/true"},
        {"File Modified Date:", "02/02/2026 08:00:00 am"},
        {"File Version:", "2.1"},
        {"File Size:", "12345"},
        {"Last Time Scheduled Item 's Properties Were Changed:", "NA"}};
    // Label and value pairs in a fixed order. The modified date uses display format 3, and the
    // file size is printed as a whole number.
    EXPECT_EQ(RunLogItemSettings(7), expected);
    // An item that does not exist still returns the labels, with an empty value in the first pair.
    EXPECT_EQ(RunLogItemSettings(99)[0].second, "") << "no item, no settings";
}
