// The general report of scheduled items and the export of the displayed list.
#include "AppFixture.h"
#include "AppPaths.h"
#include "dbf/DbfTable.h"
#include "engine/ScheduleList.h"
#include "logs/GeneralReport.h"
#include "logs/ListExport.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>

using namespace kelvane;
namespace fs = std::filesystem;

namespace {

// Builds a TDateTime with zero seconds and milliseconds, and the hour and minute default to
// midnight; for example, at(2026, 3, 5) is midnight on March 5, which the report prints as NA for
// a file's create date.
TDateTime at(int y, int mo, int d, int h = 0, int mi = 0) {
    return EncodeDateTime({y, mo, d, h, mi, 0, 0});
}

// Splits only at CR LF pairs, so a bare LF stays inside its line; "a\r\nb\r\n" gives {"a", "b"},
// "a\r\nb" gives the same, and an empty text gives no lines.
std::vector<std::string> crLfLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t from = 0;
    // Each search after the first starts just past the previous CR LF, so pieces never overlap.
    for (std::size_t pos = text.find("\r\n"); pos != std::string::npos; pos = text.find("\r\n", from)) {
        lines.push_back(text.substr(from, pos - from));
        from = pos + 2;
    }
    // A text that ends in CR LF leaves from at its end, so no empty last line is added; the final
    // CR LF must be checked separately.
    if (from < text.size())
        lines.push_back(text.substr(from));
    return lines;
}

// Reports whether any LF lacks a CR right before it; an LF at index 0 counts as bare because
// nothing precedes it.
bool hasBareLineFeed(const std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r'))
            return true;
    return false;
}

// Sixty equals signs, the rule line that frames the heading and closes each block in the expected
// output.
const std::string kRule(60, '=');

} // namespace

// Fixture whose clock is fixed, so the date and time in the report heading are the same on every
// run.
class GeneralReportTest : public test::AppFolderTest {
protected:
    void SetUp() override {
        // The base setup runs first, and then the clock is replaced.
        AppFolderTest::SetUp();
        // The address of the member clock is passed, so the clock lives exactly as long as the
        // fixture.
        setClock(&m_clock);
    }
    // An item with a value in every property the report shows.
    TSchedRecord fullItem(std::int32_t recNo, const std::string& title) {
        // Starts from makeItem's defaults, which supply the command, working directory and
        // schedule lines in the expected block, and then fills every property the report prints.
        TSchedRecord item = makeItem(recNo, title);
        item.PARMS = "--all";
        // A bare LF in the description, which the report must turn into CR LF.
        item.DESC = "Nightly copy\nof the data";
        // A midnight create date, which the first test expects to be shown as NA.
        item.FILE_CRDT = at(2026, 3, 5);
        item.FILE_WRDT = at(2026, 3, 5, 14, 7);
        item.FILE_VER = "1.2.3";
        // A size beyond the 32-bit range; it must print as 15000000000, with no exponent and no
        // decimals.
        item.FILE_SIZE = 15000000000.0;
        item.DOCUMENT = "/home/u/readme.txt";
        item.CONFIRM = true;
        item.WAV_FILE = "/snd/ding.wav";
        // Mode "a" prints as playing after the file runs, and "b" prints as playing before.
        item.WAV_PLAY = "a";
        item.LOG_OK = true;
        item.LOG_MSF = true;
        item.AUTH_DT = at(2026, 1, 1, 8, 30);
        item.PREC_EXIST = true;
        item.MAX_PRUNS = 3;
        item.MN_W_MEGS = "500";
        item.DRIVE1 = "/data";
        item.MN_MG_DR1 = "200";
        // Code "5" prints as running hidden with no window.
        item.SHOWOPTS = "5";
        item.MAXRUNTIME = 3600;
        item.RESTARTS = 2;
        item.DELAYSECS = 30;
        item.RUNSTOP_ON = true;
        // The same instant as FILE_WRDT, yet this line uses the 12-hour form "Mar 05,2026 02:07
        // pm" while the modify date uses "March 05, 2026 14:07".
        item.RUNSTOP_DT = at(2026, 3, 5, 14, 7);
        return item;
    }
    // The fixed time December 13, 2026 at 10:05 becomes the heading line "December 13, 2026  10:05
    // am".
    FixedClock m_clock{at(2026, 12, 13, 10, 5)};
};

TEST_F(GeneralReportTest, OneItemGivesTheHeadingAndExactlyItsBlock) {
    // Item 3 goes in first, so the report for 12 must pick its item by record number rather than
    // take the first row.
    insertItem(fullItem(3, "Other"));
    insertItem(fullItem(12, "Backup"));
    // The result carries both the report text and whether the file was written.
    const GeneralReport report = WriteGeneralReport(12);
    ASSERT_TRUE(report.fileWritten);
    const std::vector<std::string> expected = {
        kRule,
        "GENERAL REPORT OF SCHEDULED ITEMS",
        "December 13, 2026  10:05 am",
        kRule,
        "RECORD NUMBER:      12",
        "TITLE:              Backup",
        "COMMAND:            /bin/true",
        "COMMAND PARMS:      --all",
        "WORKING DIRECTORY:  /tmp",
        "DESCRIPTION:        Nightly copy",
        "of the data",
        "FILE CREATE DATE:   NA",
        "FILE MODIFY DATE:   March 05, 2026 14:07",
        "FILE VERSION:       1.2.3",
        "FILE SIZE:          15000000000",
        "SCHEDULE TYPE:      Run Once Every Day",
        "SCHEDULE BEGIN DATE:January 01, 2026 09:00",
        "SCHEDULE END DATE:  December 01, 9999 00:00",
        "ASSOCIATED DOC:     /home/u/readme.txt",
        "CONFIRM BEFORE RUN: True",
        "NAME OF WAVE FILE:  /snd/ding.wav",
        "WHEN WAV FILE PLAYS:Play wave file after file runs or opens",
        "MAXIMUM LOG ENTRIES:100",
        "LOG SUCCESS STARTS: True",
        "LOG FAILED STARTS:  False",
        "LOG IF PRE CONDITION REQUIRED FILES MISSING: True",
        "AUTHOR OF SCHEDULE: Administrator",
        "SCHEDULE CREATED:   January 01, 2026 08:30",
        "PRE CONDITIONS:     True",
        "MAX ALLOWED PRE COND RUNS: 3",
        "MIN MEGS REQUIRED ON WINDOWS DRIVE: 500",
        "USER DRIVE PATH WHERE MIN MEGS SPECIFIED: /data",
        "MIN MEGS REQUIRED ON USER DRIVE PATH: 200",
        "HOW TO DISPLAY ITEM WHEN RUN: Do Not Display Window.  Run Hidden",
        "MAX SECONDS ALLOWED TO RUN: 3600",
        "TRACK ITEM FROM START TO FINISH OF RUN: True",
        "INFINITELY RESTART ITEM AS IT FINISHES: False",
        "MAX TIMES TO RESTART ITEM AS IT FINISHES: 2",
        "SECOND TO DELAY BETWEEN RESTARTS: 30",
        "DATE AND TIME TO STOP RESTARTS: Mar 05,2026 02:07 pm",
        "ALLOW MULTIPLE INSTANCES TO BE LAUNCHED: True",
        "USE GRACE DELAY STARTUPS (GDS): True",
        "A SIMPLE RUN LIST EXISTS: False",
        "",
        kRule,
    };
    // The expected layout is four heading lines, then the item's lines, then one empty line and
    // the closing rule.
    EXPECT_EQ(crLfLines(report.text), expected);
    // crLfLines drops the final CR LF, so the ending is checked here on its own.
    EXPECT_EQ(report.text.substr(report.text.size() - 2), "\r\n");
    EXPECT_FALSE(hasBareLineFeed(report.text)) << "every line feed written as CR LF, the description's too";
    // The file on disk must match the returned text byte for byte.
    EXPECT_EQ(test::readText(GeneralReportPath()), report.text);
    // The report always goes to the same file name under the app folder's Reports directory.
    EXPECT_EQ(GeneralReportPath(), m_app + "/Reports/MainReport1.txt");
}

TEST_F(GeneralReportTest, AllItemsGiveOneBlockPerPositiveNumberInTableOrder) {
    // Item 12 is inserted before item 3 so the report's order can be shown to follow the table
    // rather than the numbers.
    const TSchedRecord twelve = fullItem(12, "Backup");
    const TSchedRecord three = makeItem(3, "Report");
    insertItem(twelve);
    // Record numbers 0 and -4 must not appear in the report of all items.
    insertItem(makeItem(0, "Zero"));
    insertItem(makeItem(-4, "Negative"));
    insertItem(three);
    const GeneralReport report = WriteGeneralReport(kAllItems);
    // The whole report is the heading plus each block, joined with nothing in between, so any
    // spacing between blocks comes from the blocks themselves.
    EXPECT_EQ(report.text,
              GeneralReportHeading(m_clock.now()) + GeneralReportBlock(twelve) + GeneralReportBlock(three));
    EXPECT_EQ(test::readText(GeneralReportPath()), report.text);
}

TEST_F(GeneralReportTest, EachReportReplacesTheLastOne) {
    insertItem(makeItem(3, "Report"));
    insertItem(makeItem(12, "Backup"));
    // The first report is written only so that the second one has something to replace.
    WriteGeneralReport(3);
    const GeneralReport second = WriteGeneralReport(12);
    const std::string file = test::readText(GeneralReportPath());
    EXPECT_EQ(file, second.text);
    // No trace of item 3's block may remain in the file.
    EXPECT_EQ(file.find("RECORD NUMBER:      3\r\n"), std::string::npos);
    // Equal line-feed counts show the file is neither the old report with the new one appended nor
    // a new report followed by an old tail.
    EXPECT_EQ(std::count(file.begin(), file.end(), '\n'), std::count(second.text.begin(), second.text.end(), '\n'));

    // An unknown number gives the heading alone.
    EXPECT_EQ(WriteGeneralReport(99).text, GeneralReportHeading(m_clock.now()));
}

TEST_F(GeneralReportTest, AReportFileThatCannotBeWrittenStillGivesTheReport) {
    insertItem(makeItem(3, "Report"));
    // Removing the whole Reports directory clears any earlier report file.
    fs::remove_all(ReportsDir());
    fs::create_directories(GeneralReportPath() + "/in-the-way"); // a folder where the file belongs
    const GeneralReport report = WriteGeneralReport(3);
    // The failed write is reported through the flag, and the text is still built in full.
    EXPECT_FALSE(report.fileWritten);
    EXPECT_EQ(report.text, GeneralReportHeading(m_clock.now()) + GeneralReportBlock(makeItem(3, "Report")));
}

TEST_F(GeneralReportTest, ValuesOfTheBlock) {
    // Each case changes one property of a full item and names the exact line that must then appear
    // in the block.
    struct Case {
        const char* name;
        std::function<void(TSchedRecord&)> change;
        std::string line;
    };
    // Returns a change that sets both the wave file and its play mode together.
    const auto wave = [](std::string file, std::string play) {
        return [=](TSchedRecord& r) {
            r.WAV_FILE = file;
            r.WAV_PLAY = play;
        };
    };
    // Returns a change that sets the schedule type, quantity, unit and weekday; the cases show
    // that type 5 with 15 and unit 1 prints "Every 15 minute(s)", and that type 2 with weekday 2
    // prints Monday.
    const auto type = [](int typeNumber, int quantity, int unit, int weekday) {
        return [=](TSchedRecord& r) {
            r.TYP_SC = typeNumber;
            r.TI_QTY = quantity;
            r.TI_UNIT = unit;
            r.O_WK_DAY = weekday;
        };
    };
    // From these cases: a blank or all-space wave file empties the play line whatever the mode,
    // SHOWOPTS is trimmed before matching, unknown codes are echoed as they are, zero limits print
    // "Not specified", and a size of 0 still prints 0.
    const std::vector<Case> cases = {
        {"file created at midnight", [](TSchedRecord& r) { r.FILE_CRDT = at(2026, 3, 5); }, "FILE CREATE DATE:   NA"},
        {"no file creation date", [](TSchedRecord& r) { r.FILE_CRDT = 0; }, "FILE CREATE DATE:   NA"},
        {"no file modify date", [](TSchedRecord& r) { r.FILE_WRDT = 0; }, "FILE MODIFY DATE:   NA"},
        {"file modified at 20:00", [](TSchedRecord& r) { r.FILE_WRDT = at(2026, 3, 5, 20, 0); },
         "FILE MODIFY DATE:   March 05, 2026 20:00"},
        {"no wave file", wave("", "a"), "WHEN WAV FILE PLAYS:"},
        {"blank wave file", wave("   ", "b"), "WHEN WAV FILE PLAYS:"},
        {"wave before", wave("/snd/a.wav", "b"), "WHEN WAV FILE PLAYS:Play wave file before file runs or opens"},
        {"wave other", wave("/snd/a.wav", "x"), "WHEN WAV FILE PLAYS:x"},
        {"display blank", [](TSchedRecord& r) { r.SHOWOPTS = ""; }, "HOW TO DISPLAY ITEM WHEN RUN: Not specified"},
        {"display 0", [](TSchedRecord& r) { r.SHOWOPTS = "0"; },
         "HOW TO DISPLAY ITEM WHEN RUN: Display As A Normal Active Window"},
        {"display 3", [](TSchedRecord& r) { r.SHOWOPTS = " 3 "; },
         "HOW TO DISPLAY ITEM WHEN RUN: Display As A Minimized Non Active Window"},
        {"display other", [](TSchedRecord& r) { r.SHOWOPTS = "7"; }, "HOW TO DISPLAY ITEM WHEN RUN: 7"},
        {"pre-condition runs 0", [](TSchedRecord& r) { r.MAX_PRUNS = 0; },
         "MAX ALLOWED PRE COND RUNS: As many as possible"},
        {"windows megs 0", [](TSchedRecord& r) { r.MN_W_MEGS = "0"; },
         "MIN MEGS REQUIRED ON WINDOWS DRIVE: No minimum spcecified"},
        {"windows megs blank", [](TSchedRecord& r) { r.MN_W_MEGS = " "; },
         "MIN MEGS REQUIRED ON WINDOWS DRIVE: No minimum spcecified"},
        {"no drive path", [](TSchedRecord& r) { r.DRIVE1 = ""; },
         "USER DRIVE PATH WHERE MIN MEGS SPECIFIED: Not specified"},
        {"no drive megs", [](TSchedRecord& r) { r.MN_MG_DR1 = ""; },
         "MIN MEGS REQUIRED ON USER DRIVE PATH: Not specified"},
        {"no time limit", [](TSchedRecord& r) { r.MAXRUNTIME = 0; }, "MAX SECONDS ALLOWED TO RUN: Not specified"},
        {"no restarts", [](TSchedRecord& r) { r.RESTARTS = 0; },
         "MAX TIMES TO RESTART ITEM AS IT FINISHES: Not specified"},
        {"no delay", [](TSchedRecord& r) { r.DELAYSECS = 0; }, "SECOND TO DELAY BETWEEN RESTARTS: Not specified"},
        {"restarts not stopped", [](TSchedRecord& r) { r.RUNSTOP_ON = false; },
         "DATE AND TIME TO STOP RESTARTS: Not specified"},
        {"restarts stop in the morning", [](TSchedRecord& r) { r.RUNSTOP_DT = at(2027, 11, 2, 0, 30); },
         "DATE AND TIME TO STOP RESTARTS: Nov 02,2027 12:30 am"},
        {"fractional size", [](TSchedRecord& r) { r.FILE_SIZE = 1234.5; }, "FILE SIZE:          1234.5"},
        {"no size", [](TSchedRecord& r) { r.FILE_SIZE = 0; }, "FILE SIZE:          0"},
        {"interval type", type(5, 15, 1, 0), "SCHEDULE TYPE:      Every 15 minute(s)"},
        {"weekly type", type(2, 0, 0, 2), "SCHEDULE TYPE:      Run Once Every Monday"},
        {"user request type", [](TSchedRecord& r) { r.TYP_SC = 65; }, "SCHEDULE TYPE:      Run\\Open By User Only"},
        {"title trimmed", [](TSchedRecord& r) { r.TITLE = "  Spaced  "; }, "TITLE:              Spaced"},
        {"no description", [](TSchedRecord& r) { r.DESC = ""; }, "DESCRIPTION:        "},
        {"logs off", [](TSchedRecord& r) { r.LOG_OK = false; }, "LOG SUCCESS STARTS: False"},
    };
    for (const auto& c : cases) {
        // Every case starts from a fresh full item, so changes never carry over from one case to
        // the next.
        TSchedRecord item = fullItem(7, "Case");
        c.change(item);
        // The block is built directly, with no heading, clock or file involved.
        const std::vector<std::string> lines = crLfLines(GeneralReportBlock(item));
        // The match is against whole lines, so a line with extra trailing text does not count.
        EXPECT_NE(std::find(lines.begin(), lines.end(), c.line), lines.end()) << c.name << ": " << c.line;
    }
}

TEST_F(GeneralReportTest, ADescriptionKeepsItsLineBreaksAsCrLf) {
    TSchedRecord item = fullItem(7, "Case");
    // Both LF and CR LF descriptions must come out with the same CR LF text.
    for (const std::string desc : {"one\ntwo\n", "one\r\ntwo\r\n"}) {
        item.DESC = desc;
        const std::string block = GeneralReportBlock(item);
        // The description's own trailing break plus the end of the DESCRIPTION line give one empty
        // line before the next label.
        EXPECT_NE(block.find("DESCRIPTION:        one\r\ntwo\r\n\r\nFILE CREATE DATE:"), std::string::npos) << block;
        EXPECT_FALSE(hasBareLineFeed(block));
        // An existing CR must not get a second CR in front of it.
        EXPECT_EQ(block.find("\r\r"), std::string::npos);
    }
}

// ---- the export of the displayed list ----

class ListExportTest : public test::AppFolderTest {
protected:
    // The last row has an empty title and an empty next run, to show how empty fields are written.
    const std::vector<ListExportRow> m_rows = {
        {12, "Backup", "Run Once Every Day", "Dec 14, 2026 09:00 am"},
        {3, "Report", "Every 15 minute(s)", "Dec 13, 2026 10:15 am"},
        {145, "", "Weekdays only", ""},
    };
    // Builds a request that offers the table and text formats and uses a comma with quotes; the
    // caller chooses the format and the file.
    TExportInfo request(int format, const std::string& file) {
        TExportInfo r;
        r.caption = kListExportCaption;
        r.offerTable = r.offerText = true;
        r.format = format;
        r.fileName = file;
        r.delimiter = ",";
        r.withQuotes = true;
        return r;
    }
};

TEST_F(ListExportTest, TextLines) {
    // Each case gives rows, a delimiter and a quote setting, and the exact text expected.
    struct Case {
        const char* name;
        std::vector<ListExportRow> rows;
        std::string delimiter;
        bool quotes;
        std::string expected;
    };
    // From these cases: the record number is never quoted, quotes=true wraps every text field, and
    // without quotes a field is wrapped only when it holds the delimiter, a line break or a
    // leading quote, with inner quotes doubled once wrapped. Each row ends in CR LF, while a line
    // break inside a title stays a bare LF inside its quotes.
    const std::vector<Case> cases = {
        {"comma with quotes", m_rows, ",", true,
         "12,\"Backup\",\"Run Once Every Day\",\"Dec 14, 2026 09:00 am\"\r\n"
         "3,\"Report\",\"Every 15 minute(s)\",\"Dec 13, 2026 10:15 am\"\r\n"
         "145,\"\",\"Weekdays only\",\"\"\r\n"},
        {"tab without quotes", m_rows, "\t", false,
         "12\tBackup\tRun Once Every Day\tDec 14, 2026 09:00 am\r\n"
         "3\tReport\tEvery 15 minute(s)\tDec 13, 2026 10:15 am\r\n"
         "145\t\tWeekdays only\t\r\n"},
        {"at sign without quotes", {m_rows[0]}, "@", false, "12@Backup@Run Once Every Day@Dec 14, 2026 09:00 am\r\n"},
        {"a text holding the delimiter is quoted",
         {m_rows[0]},
         ",",
         false,
         "12,Backup,Run Once Every Day,\"Dec 14, 2026 09:00 am\"\r\n"},
        {"quotes and a line break in a title",
         {{7, "Say \"hi\"\nnow", "Weekdays only", "x"}},
         "@",
         true,
         "7@\"Say \"\"hi\"\"\nnow\"@\"Weekdays only\"@\"x\"\r\n"},
        {"the same without quotes",
         {{7, "Say \"hi\"\nnow", "Weekdays only", "x"}},
         "@",
         false,
         "7@\"Say \"\"hi\"\"\nnow\"@Weekdays only@x\r\n"},
        {"quotes inside a text stay bare, a leading one is quoted",
         {{8, "Report, \"daily\"", "Weekdays only", "\"x"}},
         "@",
         false,
         "8@Report, \"daily\"@Weekdays only@\"\"\"x\"\r\n"},
        {"no rows", {}, ",", true, ""},
    };
    // ListExportText is called without any file, so these cases check the text alone.
    for (const auto& c : cases)
        EXPECT_EQ(ListExportText(c.rows, c.delimiter, c.quotes), c.expected) << c.name;
}

TEST(SpreadsheetSafeCell, TextThatASpreadsheetWouldRunGetsAQuoteAndNumbersStayNumbers) {
    // Each case gives an input value, its kind, and the exact text that must be written.
    struct Case {
        const char* value;
        ExportCell kind;
        const char* written;
    };
    // From these cases: text starting with =, +, -, @, a tab or a CR gets a leading apostrophe,
    // while a leading space or apostrophe is left alone. A number keeps its form only when it is a
    // plain signed decimal with digits after any point, or when its first character starts no
    // formula (as with NA); otherwise it gets the apostrophe too.
    const Case cases[] = {
        {"=1+2", ExportCell::Text, "'=1+2"},
        {"+SUM(A1:A9)", ExportCell::Text, "'+SUM(A1:A9)"},
        {"-2+3+cmd|' /C calc'!A0", ExportCell::Text, "'-2+3+cmd|' /C calc'!A0"},
        {"@SUM(1+1)", ExportCell::Text, "'@SUM(1+1)"},
        {"\t=1+2", ExportCell::Text, "'\t=1+2"},
        {"\r=1+2", ExportCell::Text, "'\r=1+2"},
        {"-5", ExportCell::Text, "'-5"}, // a title is text, whatever it looks like
        {"-v", ExportCell::Text, "'-v"},
        {"a=b", ExportCell::Text, "a=b"},
        {" =1", ExportCell::Text, " =1"},
        {"'quoted", ExportCell::Text, "'quoted"},
        {"", ExportCell::Text, ""},
        {"-5", ExportCell::Number, "-5"},
        {"+5", ExportCell::Number, "+5"},
        {"-1.25", ExportCell::Number, "-1.25"},
        {"4096", ExportCell::Number, "4096"},
        {"NA", ExportCell::Number, "NA"},
        {"-", ExportCell::Number, "'-"},
        {"-1.", ExportCell::Number, "'-1."},
        {"-1e5", ExportCell::Number, "'-1e5"},
        {"--5", ExportCell::Number, "'--5"},
        {"-5+cmd", ExportCell::Number, "'-5+cmd"},
        {"=5", ExportCell::Number, "'=5"},
    };
    // The value is streamed on failure so the failing case can be seen.
    for (const Case& c : cases)
        EXPECT_EQ(SpreadsheetSafeCell(c.value, c.kind), c.written) << c.value;
}

TEST_F(ListExportTest, TitlesASpreadsheetWouldRunReadBackAsTextUnderEveryDelimiter) {
    // Every title but the last starts with a character a spreadsheet treats as a formula; the last
    // is a plain title for comparison.
    const std::vector<std::string> titles = {"=1+2",    "+SUM(A1:A9)",         "-2+3+cmd|' /C calc'!A0",
                                             "@SUM(1)", "\t=HYPERLINK(\"x\")", "\r=1",
                                             "-5",      "=a,\"b\"\nc",         "Backup"};
    std::vector<ListExportRow> rows;
    std::string expected = "[";
    for (std::size_t i = 0; i < titles.size(); ++i) {
        // The next run "-" is text and must come back as "'-", as the expected JSON shows.
        rows.push_back({static_cast<std::int32_t>(i + 1), titles[i], "Run Once Every Day", "-"});
        // Only the plain title is expected back unchanged; every other title should read back with
        // a leading apostrophe.
        const std::string shown = titles[i] == "Backup" ? titles[i] : "'" + titles[i];
        // The checker gets every cell as a JSON string, including the record number, such as "1".
        expected += std::string(i ? "," : "") + "[\"" + std::to_string(i + 1) + "\"," + test::jsonString(shown) +
                    ",\"Run Once Every Day\",\"'-\"]";
    }
    // The expected JSON is written once and reused for every delimiter and quote setting.
    test::writeText(m_dir.file("expected.json"), expected + "]");
    // The apostrophe and the equals sign are included as delimiters because they are also the
    // prefix character and a formula start.
    for (const char* delimiter : {",", "tab", ";", "'", "@", "="}) {
        for (const bool quotes : {false, true}) {
            SCOPED_TRACE(std::string(delimiter) + (quotes ? " with quotes" : ""));
            const std::string file = m_dir.file("list.TXT");
            // The name "tab" is handed to the checker as it is, while the export receives a real
            // tab character.
            const std::string d = std::string(delimiter) == "tab" ? "\t" : delimiter;
            ASSERT_TRUE(ExportListToText(rows, file, d, quotes).written);
            // A single-quote delimiter is passed inside the shell's single quotes as '\'' so the
            // command line stays well formed; exit code 0 means the script read back the expected
            // cells.
            EXPECT_EQ(test::runToolScript("csv_check.py " + file + " '" + (d == "'" ? "'\\''" : delimiter) + "' " +
                                          m_dir.file("expected.json")),
                      0);
        }
    }
    // Without quotes, the prefixed title needs no quoting when it holds no comma.
    EXPECT_EQ(ListExportText({{7, "=1+2", "Weekdays only", "x"}}, ",", false), "7,'=1+2,Weekdays only,x\r\n");
    // The apostrophe is added before the quoting decision, so "=1,2" holds the comma and is
    // written as the quoted "'=1,2".
    EXPECT_EQ(ListExportText({{7, "=1,2", "Weekdays only", "x"}}, ",", false), "7,\"'=1,2\",Weekdays only,x\r\n");
}

TEST_F(ListExportTest, DelimiterAndFormatEntries) {
    const auto& entries = DelimiterEntries();
    // 32 single-character entries followed by the word Tab.
    ASSERT_EQ(entries.size(), 33u);
    std::string characters;
    // Stops one short of the end so that only the single characters are joined.
    for (std::size_t i = 0; i + 1 < entries.size(); ++i)
        characters += entries[i];
    EXPECT_EQ(characters, ",`~!@#$%^&*()_-+=|\\[{]};:'\"<.>/?");
    EXPECT_EQ(entries.back(), "Tab");
    // The default entry index points at the at sign.
    EXPECT_EQ(entries[kDefaultDelimiterEntry], "@");
    // Only the word Tab is mapped to a different text; a character entry maps to itself.
    EXPECT_EQ(DelimiterOfEntry("Tab"), "\t");
    EXPECT_EQ(DelimiterOfEntry(";"), ";");

    TExportInfo offer;
    // The offered formats come back in table, text, clipboard order.
    offer.offerTable = offer.offerText = offer.offerClipboard = true;
    std::vector<std::string> names;
    for (const auto& entry : OfferedExportFormats(offer))
        names.push_back(entry.name);
    EXPECT_EQ(names, (std::vector<std::string>{"FoxPro File (.DBF)", "Delimited AScii Text File (.TXT)",
                                               "Windows Clipboard (copy\\paste actions)"}));
    // Once the table is not offered, the first entry is the text format.
    offer.offerTable = false;
    EXPECT_EQ(OfferedExportFormats(offer).front().format, kExportText) << "the format comes from the entry";
    // Only the table format ignores the delimiter.
    EXPECT_FALSE(ExportFormatUsesDelimiter(kExportTable));
    EXPECT_TRUE(ExportFormatUsesDelimiter(kExportText));
    EXPECT_TRUE(ExportFormatUsesDelimiter(kExportClipboard));
    // The default extensions carry no leading dot.
    EXPECT_EQ(ExportFileTypeOf(kExportTable).filterName, "Fox Pro File (*.DBF)");
    EXPECT_EQ(ExportFileTypeOf(kExportTable).defaultExtension, "DBF");
    EXPECT_EQ(ExportFileTypeOf(kExportText).filterName, "Ascii Text File (*.TXT)");
    EXPECT_EQ(ExportFileTypeOf(kExportText).defaultExtension, "TXT");
}

TEST_F(ListExportTest, TheDialogsOutcomes) {
    // The start request is marked cancelled so that every field set below is shown to come from
    // the accepted values.
    TExportInfo start = request(kExportCancelled, "");
    start.offerClipboard = true;
    // The delimiter is given as a dialog entry, and "Tab" becomes a tab character.
    const TExportInfo text = AcceptedExportRequest(start, kExportText, "/tmp/a.TXT", "Tab", false);
    EXPECT_EQ(text.format, kExportText);
    EXPECT_EQ(text.fileName, "/tmp/a.TXT");
    EXPECT_EQ(text.delimiter, "\t");
    EXPECT_FALSE(text.withQuotes);
    EXPECT_EQ(text.caption, kListExportCaption);
    // A clipboard choice clears the file name even though one was given.
    const TExportInfo clipboard = AcceptedExportRequest(start, kExportClipboard, "/tmp/ignored", "@", true);
    EXPECT_EQ(clipboard.format, kExportClipboard);
    EXPECT_EQ(clipboard.fileName, "");
    EXPECT_EQ(clipboard.delimiter, "@");
    // Cancelling clears the format, file and delimiter but keeps what was offered.
    const TExportInfo cancelled = CancelledExportRequest(text);
    EXPECT_EQ(cancelled.format, kExportCancelled);
    EXPECT_EQ(cancelled.fileName, "");
    EXPECT_EQ(cancelled.delimiter, "");
    EXPECT_TRUE(cancelled.offerClipboard);
}

TEST_F(ListExportTest, ListRowsFollowTheDisplayedOrder) {
    ScheduleList list;
    // Entry 1 is the first added, so entry(1) is record 12 and entry(2) is record 3.
    list.AddListEntry(12);
    list.AddListEntry(3);
    list.entry(1).title = "Backup";
    list.entry(1).typeName = "Run Once Every Day";
    list.entry(1).nextRunText = "Dec 14, 2026 09:00 am";
    list.entry(2).title = "Report";
    list.entry(2).typeName = "Every 15 minute(s)";
    list.entry(2).nextRunText = "Dec 13, 2026 10:15 am";
    // The rows follow the list's order (12, then 3) and not the numeric order of the records.
    EXPECT_EQ(ListExportRows(list), (std::vector<ListExportRow>{m_rows[0], m_rows[1]}));
    EXPECT_TRUE(ListExportRows(ScheduleList()).empty());
}

TEST_F(ListExportTest, TextFileReplacedWithItsMessage) {
    const std::string file = m_dir.file("list.TXT");
    // A longer old content must not leave a tail after the shorter export.
    test::writeText(file, "an older and much longer content that must not survive\r\n");
    const ListExportResult result = ExportList(m_rows, request(kExportText, file));
    EXPECT_TRUE(result.written);
    // The message puts a line break between its text and the path.
    EXPECT_EQ(result.messages, (std::vector<std::string>{"Ascii File Created.  \n" + file}));
    EXPECT_EQ(test::readText(file), ListExportText(m_rows, ",", true));

    // A missing parent directory makes the write fail.
    const ListExportResult failed = ExportList(m_rows, request(kExportText, m_dir.file("missing/list.TXT")));
    EXPECT_FALSE(failed.written);
    ASSERT_EQ(failed.messages.size(), 1u);
    // rfind with position 0 checks only whether the message starts with this prefix.
    EXPECT_EQ(failed.messages[0].rfind("Ascii File Not Created.  \n", 0), 0u) << failed.messages[0];
}

TEST_F(ListExportTest, NothingHappensWithoutAFileOrWhenCancelled) {
    const std::string file = m_dir.file("never.TXT");
    TExportInfo cancelled = CancelledExportRequest(request(kExportText, file));
    // An empty name, an all-space name, a cancelled request and the clipboard format each give no
    // file and no message.
    for (const TExportInfo& r :
         {request(kExportText, ""), request(kExportTable, "   "), cancelled, request(kExportClipboard, file)}) {
        const ListExportResult result = ExportList(m_rows, r);
        EXPECT_FALSE(result.written);
        EXPECT_TRUE(result.messages.empty());
    }
    EXPECT_FALSE(fs::exists(file));
    // Counting the entries of the test folder shows that no other file or folder was created.
    EXPECT_EQ(std::distance(fs::directory_iterator(m_dir.path()), fs::directory_iterator()), 1)
        << "the app folder alone";
}

class ListTableExportTest : public ListExportTest {
protected:
    // The rows cover non-ASCII text with a comma and quotes, empty fields, the largest 32-bit
    // record number, and texts of exactly 128, 254 and 60 characters, the widths of the table's
    // fields.
    const std::vector<ListExportRow> m_tableRows = {
        {7, "Backup", "Run Once Every Day", "Dec 14, 2026 09:00 am"},
        {12, "Grüße, \"quoted\"", "Every 15 minute(s)", "Dec 13, 2026 10:15 am"},
        {345, "", "Weekdays only", ""},
        {2147483647, std::string(128, 'T'), std::string(254, 'S'), std::string(60, 'N')},
    };
    // Writes the table rows and checks both success messages; it uses EXPECT, so the path is
    // returned even after a failure.
    std::string exported() {
        const std::string file = m_dir.file("list.DBF");
        const ListExportResult result = ExportList(m_tableRows, request(kExportTable, file));
        EXPECT_TRUE(result.written);
        EXPECT_EQ(result.messages,
                  (std::vector<std::string>{"Create succceeded for table " + file, "FoxPro .DBF File Created"}));
        return file;
    }
};

TEST_F(ListTableExportTest, ReadBackWithOurEngine) {
    const std::string file = m_dir.file("list.DBF");
    // An older table in its place is replaced, rows and all.
    ExportList({{1, "Old", "Old", "Old"},
                {2, "Old", "Old", "Old"},
                {3, "Old", "Old", "Old"},
                {4, "Old", "Old", "Old"},
                {5, "Old", "Old", "Old"}},
               request(kExportTable, file));
    EXPECT_EQ(exported(), file);
    EXPECT_EQ(test::readText(file)[0], '\x03') << "a FoxPro table without memo file";
    // The table is read back through the project's own dbf engine.
    dbf::Table t(file);
    t.open();
    EXPECT_FALSE(t.encryptedOnDisk());
    // REC_NO is 10 wide, just enough for 2147483647, which has 10 digits.
    const std::vector<dbf::FieldSpec> expectedFields = {
        {"REC_NO", 'N', 10, 0}, {"TITLE", 'C', 128, 0}, {"SCHEDTYPE", 'C', 254, 0}, {"NEXTRUN", 'C', 60, 0}};
    const auto fields = t.fieldSpecs();
    ASSERT_EQ(fields.size(), expectedFields.size());
    for (std::size_t i = 0; i < fields.size(); ++i) {
        EXPECT_EQ(fields[i].name, expectedFields[i].name);
        EXPECT_EQ(fields[i].type, expectedFields[i].type);
        EXPECT_EQ(fields[i].length, expectedFields[i].length);
        EXPECT_EQ(fields[i].decimals, expectedFields[i].decimals);
    }
    std::vector<ListExportRow> rows;
    // Reads the rows in stored order from the top until end of file.
    for (t.goTop(); !t.eof(); t.skip())
        rows.push_back({static_cast<std::int32_t>(t.getInteger("REC_NO")), t.getString("TITLE"),
                        t.getString("SCHEDTYPE"), t.getString("NEXTRUN")});
    t.abandon();
    // Exact equality shows that no text was padded, cut or changed in encoding.
    EXPECT_EQ(rows, m_tableRows);
}

TEST_F(ListTableExportTest, ReadBackWithAnOutsideReader) {
    // The test is skipped, not failed, when the Python dbfread module cannot be imported.
    if (std::system("/usr/bin/python3 -c 'import dbfread' 2>/dev/null") != 0)
        GTEST_SKIP() << "python3-dbfread is not installed";
    const std::string file = exported();
    std::string json = "[";
    for (const auto& r : m_tableRows)
        json += std::string(json.size() > 1 ? "," : "") + "{\"REC_NO\":" + std::to_string(r.recNo) +
                ",\"TITLE\":" + test::jsonString(r.title) + ",\"SCHEDTYPE\":" + test::jsonString(r.scheduleType) +
                ",\"NEXTRUN\":" + test::jsonString(r.nextRun) + "}";
    test::writeText(m_dir.file("expected.json"), json + "]");
    // The outside reader's script exits with 0 when every record matches the JSON.
    EXPECT_EQ(test::runToolScript("dbfread_check.py " + file + " " + m_dir.file("expected.json")), 0);
}

TEST_F(ListTableExportTest, ATableThatCannotBeCreatedEndsTheExport) {
    const std::string file = m_dir.file("missing/list.DBF");
    // The parent directory does not exist, so creating the table fails.
    const ListExportResult result = ExportList(m_tableRows, request(kExportTable, file));
    EXPECT_FALSE(result.written);
    // A single failure message, with no created message after it.
    EXPECT_EQ(result.messages, (std::vector<std::string>{"Create failed for table " + file}));
    // No partial table is left at the path.
    EXPECT_FALSE(fs::exists(file));
}
