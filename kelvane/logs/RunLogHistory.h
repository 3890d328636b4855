#pragma once

#include "DateTime.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kelvane {

struct TExportInfo;

// The run log history of one item: its execution log ("Invocations Attempted") and its RunLogs1 rows
// ("Invocations Avoided"), copied into the view tables under Database/Temp for showing, into export copies
// beside them for exporting, and deleted with all four when the history closes. The view tables are plain
// FoxPro tables; the logs themselves are only read.

enum class RunLogPage { Attempted, Avoided };

// One column of a page: the view table's field, its width in characters, the grid heading and the grid
// width in pixels (0: the grid's default).
struct RunLogColumn {
    const char* field;
    char type;
    int width;
    const char* heading;
    int gridWidth;
};
// The page's columns in field order: 28 for Invocations Attempted, 27 for Invocations Avoided.
const std::vector<RunLogColumn>& RunLogColumns(RunLogPage page);
// "Invocations Attempted" / "Invocations Avoided".
std::string RunLogPageCaption(RunLogPage page);
std::string RunLogViewPath(RunLogPage page);
std::string RunLogExportCopyPath(RunLogPage page);

// A page's rows, each holding the values of RunLogColumns(page) in order, as text.
using RunLogRow = std::vector<std::string>;
using RunLogRows = std::vector<RunLogRow>;

// Creates both view tables anew, replacing existing files. A failure is shown through the message sink
// ("Create failed" / "Create failed for table <path>") and gives false.
bool CreateRunLogViewTables();
// Deletes both view tables and both export copies where they exist.
void DeleteRunLogViewTables();

// Fills the Invocations Attempted view from a copy of the item's execution log and makes its export copy.
// A missing log leaves the view empty. Returns the message to show, if any.
std::optional<std::string> FillInvocationsAttempted(std::int32_t recNo);
// Fills the Invocations Avoided view from the item's RunLogs1 rows and makes its export copy; a row that
// cannot be copied is skipped. Returns the message to show, if any.
std::optional<std::string> FillInvocationsAvoided(std::int32_t recNo);

// The visible rows of a view table or an export copy; none when the file does not exist.
RunLogRows ReadRunLogTable(RunLogPage page, const std::string& path);

// The rows a page shows for the item, straight from the logs, without touching the view tables (for
// kelvanectl, which may run while the history is open in kelvane).
RunLogRows RunLogPageRows(RunLogPage page, std::int32_t recNo);
// The Invocations Attempted rows of an execution log's text: one per line holding a field separator.
RunLogRows AttemptedRowsFromLog(const std::string& logText);

// How each launch of the item's execution log ended, in the order of the Invocations Attempted rows: the
// recorded status ("exit 3", "timed out", ...), or "" when none was recorded (an untracked launch, one still
// running, or one logged before results were kept), with the launch's name, which finds its output later
// however the log has grown or been trimmed meanwhile.
struct AttemptedResult {
    std::string status;
    std::string launch;
};
std::vector<AttemptedResult> AttemptedResults(std::int32_t recNo);
// What that launch wrote, its last 64 KiB; nullopt when nothing was kept for it.
std::optional<std::string> AttemptedOutput(std::int32_t recNo, const std::string& launch);

// "Current Settings For Scheduled Item": label and value, in display order.
std::vector<std::pair<std::string, std::string>> RunLogItemSettings(std::int32_t recNo);

// The export text of a page: the headings, then one line per row of its export copy (none when the copy is
// missing), every value followed by the delimiter and every line by a line feed. With quotes, each heading
// and each text value is enclosed in double quotes (inner ones doubled); numbers stay bare. A text holding
// the delimiter, a double quote or a line break is quoted in any case. Values are spreadsheet-safe cells
// (SpreadsheetSafeCell): the columns of counts, sizes and free space hold numbers, the others text.
std::string RunLogExportText(RunLogPage page, const std::string& delimiter, bool withQuotes);

// What an export left to the window: the message for an information box (empty: none), and the text to
// put on the clipboard when the clipboard was chosen.
struct RunLogExportOutcome {
    std::string message;
    bool toClipboard = false;
    std::string clipboardText;
};
// Carries out the export chosen in the export definition dialog: a delimited text file (CR LF line ends),
// a copy of the page's export copy as a FoxPro table, or the clipboard text. Cancelled or a blank file
// name: nothing.
RunLogExportOutcome ExportRunLog(RunLogPage page, const TExportInfo& request);
// "Export Of Invocations Attempted Log" / "Export Of Invocations Avoided Log".
std::string RunLogExportCaption(RunLogPage page);

// The formatted report of a page, as the print preview lays it out: a page header (heading, the item
// title, the report date), then one block of lines per row; a rule follows the header and every block.
struct RunLogReportPiece {
    std::string text;
    bool label = false; // fixed text of the report; otherwise a value of the row
};
using RunLogReportLine = std::vector<RunLogReportPiece>;
struct RunLogReport {
    std::string description; // the print job's name
    std::string heading;
    std::string title;
    std::string reportDate;
    std::vector<std::vector<RunLogReportLine>> blocks;
};
RunLogReport BuildRunLogReport(RunLogPage page, const RunLogRows& rows, const std::string& title, TDateTime now);
// The report as plain lines, pieces joined by one blank, rules as a line of "-".
std::string RunLogReportText(const RunLogReport& report);

} // namespace kelvane
