/*
 * Builds the two pages of an item's run log history: Invocations Attempted from the text of its
 * execution log, and Invocations Avoided from the RunLogs1 rows whose REC_NO matches the item. The
 * fill functions write those rows into plain view tables and then copy each view to its export
 * copy. Export and report code reads rows back from that copy, or straight from the logs. Each
 * page is described by one column list, and that list's order fixes the position of every value in
 * a row, so field lookups by name and row indices must stay in step. Exports produce delimited
 * text, a copied FoxPro table or clipboard text, and the report pairs fixed labels with row
 * values.
 */
#include "RunLogHistory.h"

#include "AppPaths.h"
#include "IniFile.h"
#include "MORApolloHelpers.h"
#include "RunFiles.h"
#include "dbf/FileIo.h"
#include "logs/LaunchResults.h"
#include "logs/ListExport.h"
#include "logs/RunLogReport1.h"
#include "settings/DisplayFormats.h"
#include "store/ItemRows.h"
#include "store/SchedItemInfo.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <iterator>
#include <map>

namespace kelvane {

namespace fs = std::filesystem;

namespace {

// FoxPro 2.x character columns hold at most 254 characters; the wider texts of the logs are cut there.
constexpr int kWide = 254;

// Order matters: kAttemptedLogField pairs with these columns by position, and
// AttemptedRowsFromLog, columnIndex and BuildRunLogReport all rely on it. Every column is 'C', so
// each execution log field is stored as text.
const std::vector<RunLogColumn> kAttempted = {
    {"LAUNCH_DT", 'C', 25, "Launch Time", 0},
    {"CMDCOMPL", 'C', 25, "Completion Time", 0},
    {"MINUTES", 'C', 12, "Elapsed Minutes", 0},
    {"SECONDS", 'C', 12, "Elapsed Seconds", 0},
    {"TESTRUN", 'C', 7, "Test Run", 0},
    {"TITLE", 'C', kWide, "Title", 220},
    {"CMDTORUN", 'C', kWide, "Command To Run Or File To Open", 300},
    {"WRK_DIR", 'C', kWide, "Working Directory", 220},
    {"PARMS", 'C', kWide, "Parameters Passed To Scheduled Item", 177},
    {"MAXRUNTIM", 'C', 10, "Max Seconds", 0},
    {"RESTARTS", 'C', 10, "Requested Restarts", 0},
    {"TTLLAUNCH", 'C', 10, "Total Launches", 0},
    {"GRPRUN_ID", 'C', 38, "Group Run ID", 0},
    {"SGLRUN_ID", 'C', 38, "Single Run ID", 0},
    {"CREATEDT", 'C', 25, "File Create Date", 0},
    {"MODIFYDT", 'C', 25, "File Modify Date", 0},
    {"FILESIZE", 'C', 15, "File Size", 99},
    {"ACCOUNT", 'C', kWide, "Account or User", 177},
    {"DOMAIN", 'C', kWide, "Domain or Computer Name", 177},
    {"FREEBYTES", 'C', 30, "Free Bytes On Windows Drive", 130},
    {"FREE_KB", 'C', 30, "Free Kilobytes On Windows Drive", 100},
    {"FREE_MEGS", 'C', 15, "Free Megs On Windows Drive", 100},
    {"DRIVE1", 'C', kWide, "Free User Drive Space Path", 310},
    {"DR1_BYTFND", 'C', 30, "Free Bytes On User Drive", 100},
    {"DR1_KB_FND", 'C', 30, "Free Kilobytes On User Drive", 100},
    {"DR1_MG_FND", 'C', 15, "Free Megs On User Drive", 100},
    {"TIMEOUT", 'C', 6, "Time Out Ocurred", 70},
    {"STOPDT", 'C', 6, "Restart Stop Date Used", 70},
};
// The execution log field of each column above, in the same order.
constexpr int kAttemptedLogField[] = {3,  25, 28, 29, 23, 4,  5,  6,  7,  8,  9,  10, 1,  2,
                                      11, 12, 24, 14, 15, 16, 17, 18, 19, 20, 21, 22, 26, 27};
// The count is written out rather than taken from kAttempted, so adding a column to one list
// without the other means changing this number too.
static_assert(std::size(kAttemptedLogField) == 28);

// The order here is the order in which avoidedRow emits values. FILE_SIZE is the only 'N' column,
// so the quote option never encloses it in export text.
const std::vector<RunLogColumn> kAvoided = {
    {"RN_DATETM", 'C', 40, "Attempted Launch Time", 160},
    {"TITLE", 'C', kWide, "Title", 270},
    {"COMMAND", 'C', kWide, "Command To Run Or File To Open", 310},
    {"PARMS", 'C', 128, "Parameters Passed To Scheduled Item", 310},
    {"WRK_DIR", 'C', kWide, "Working Directory", 310},
    {"F_AND_ME", 'C', 6, "All Files In \"AND\" List Found", 100},
    {"F_OR_MEN", 'C', 6, "1 File In \"OR\" List Found", 100},
    {"CMD_FOUND", 'C', 6, "Command File Found", 0},
    {"WD_FOUND", 'C', 6, "Working Directory Found", 0},
    {"TEST", 'C', 6, "Test Run", 0},
    {"FILE_CRDT", 'C', 40, "File Create Date", 0},
    {"FILE_WRDT", 'C', 40, "File Modify Date", 0},
    {"FILE_SIZE", 'N', 15, "File Size", 0},
    {"FILE_VER", 'C', 20, "File Version", 0},
    {"MN_W_MEGS", 'C', 15, "Min Required Megs On Win Drive", 100},
    {"W_DSK_PF", 'C', 6, "Check Of Win Drive", 100},
    {"W_BYT_FND", 'C', 20, "Free Bytes On Win Drive", 100},
    {"W_KB_FND", 'C', 20, "Free KB On Win Drive", 100},
    {"W_MG_FND", 'C', 15, "Free Megs On Win Drive", 100},
    {"DRIVE1", 'C', kWide, "Free User Drive Space Path", 310},
    {"MN_MG_DR1", 'C', 15, "Min Required Megs On User Drive", 100},
    {"DR1_DSK_PF", 'C', 6, "Check Of User Drive", 100},
    {"DR1_BYTFND", 'C', 20, "Free Bytes On User Drive", 100},
    {"DR1_KB_FND", 'C', 20, "Free Kilobytes On User Drive", 100},
    {"DR1_MG_FND", 'C', 15, "Free Megs On User Drive", 100},
    {"ACCOUNT", 'C', 128, "Account Or User", 150},
    {"COMPUTER", 'C', 128, "Domain Or Computer", 150},
};

// Returned when the execution log cannot be copied or read; writeView errors bring their own text
// instead.
constexpr const char* kLogProblem =
    "A problem was encountered while trying to view the log file.  Try viewing it again";

// Only a blank or whitespace-only value becomes "NA"; any other value is returned untrimmed, e.g.
// " 12" stays " 12".
std::string orNA(const std::string& s) {
    return trimmed(s).empty() ? std::string("NA") : s;
}

// The view tables and their copies are plain files: TableClose must not encrypt them.
struct PlainTable : TMOR_Apollo {
    explicit PlainTable(std::string path) : TMOR_Apollo(std::move(path), 0) { KeepDecrypted = true; }
};

// A file copy that replaces its target whole: a reader never meets half a table.
void copyReplacing(const std::string& from, const std::string& to) {
    // The whole file is read into memory, and a failed read becomes an EngineError so that callers
    // report one message.
    std::string data;
    if (!dbf::readFile(from, data))
        throw EngineError("Table file not found: " + from);
    dbf::writeFileAtomically(to, data);
}

// The copy of the execution log, gone when the page is filled whatever happened meanwhile.
struct LogCopy {
    std::string path;
    ~LogCopy() { deleteFileIfExists(path); }
};

// Appends the rows to an empty view table; a row that does not fit is dropped again.
void writeView(RunLogPage page, const RunLogRows& rows) {
    // Each row must hold one value per column in the page's order, as AttemptedRowsFromLog and
    // avoidedRow build them.
    const auto& columns = RunLogColumns(page);
    PlainTable handle(RunLogViewPath(page));
    TableOpen(handle);
    auto& t = handle.table();
    for (const auto& row : rows) {
        // The blank record is appended before any field is set, so a failing replaceString leaves
        // a record that markDeleted can flag, and the loop moves on to the next row.
        t.appendBlank();
        try {
            for (std::size_t c = 0; c < columns.size(); ++c)
                t.replaceString(columns[c].field, row[c]);
            t.commit();
        } catch (const std::exception&) {
            t.markDeleted();
        }
    }
    TableClose(handle);
}

// The export copy is made even from an empty view, so that an export always has a table to read.
void makeExportCopy(RunLogPage page, std::optional<std::string>& message) {
    try {
        // Both fill functions call this after writeView, so the copy mirrors the view as it was
        // just written.
        copyReplacing(RunLogViewPath(page), RunLogExportCopyPath(page));
    } catch (const std::exception& e) {
        // An earlier message wins; a copy error is reported only when nothing else went wrong.
        if (!message)
            message = e.what();
    }
}

// A value of 0 means no date and yields "NA".
std::string formattedOrNA(const char* format, TDateTime value) {
    // Into a file: English names and the separators as written, whatever the user's locale.
    return value == 0 ? std::string("NA") : FormatDateTimeInvariant(format, value);
}

// Values are gathered by field name and then emitted in kAvoided order. Each of the 27 columns
// gets exactly one map entry, so v.at finds every field.
RunLogRow avoidedRow(const dbf::Table& t) {
    // Logical fields are shown as "TRUE" or "FALSE".
    auto yes = [&](const char* f) { return std::string(t.getLogical(f) ? "TRUE" : "FALSE"); };
    const std::string& clock = CurrentDisplayFormats().dateClock;
    std::map<std::string, std::string> v;
    for (const char* f :
         {"TITLE", "COMMAND", "PARMS", "WRK_DIR", "F_AND_ME", "F_OR_MEN", "FILE_VER", "MN_W_MEGS", "W_BYT_FND",
          "W_KB_FND", "W_MG_FND", "W_DSK_PF", "DRIVE1", "DR1_DSK_PF", "ACCOUNT", "COMPUTER"})
        v[f] = t.getString(f);
    // The attempted launch time uses kStampFormat, while the file dates below use the user's
    // dateClock display format. Both are written in the invariant form.
    v["RN_DATETM"] = formattedOrNA(kStampFormat, t.getDouble("RN_DATETM"));
    for (const char* f : {"CMD_FOUND", "WD_FOUND", "TEST"})
        v[f] = yes(f);
    v["FILE_CRDT"] = formattedOrNA(clock.c_str(), t.getDouble("FILE_CRDT"));
    v["FILE_WRDT"] = formattedOrNA(clock.c_str(), t.getDouble("FILE_WRDT"));
    v["FILE_SIZE"] = plainNumber(t.getDouble("FILE_SIZE"));
    // Only the user drive figures become "NA" when blank; the Windows drive figures stay as
    // stored.
    for (const char* f : {"DR1_BYTFND", "DR1_KB_FND", "MN_MG_DR1", "DR1_MG_FND"})
        v[f] = orNA(t.getString(f));
    RunLogRow row;
    for (const auto& column : kAvoided)
        row.push_back(v.at(column.field));
    return row;
}

// Scans the whole RunLogs1 table and keeps, in table order, every row whose REC_NO equals recNo.
RunLogRows avoidedRows(std::int32_t recNo) {
    RunLogRows rows;
    TMOR_Apollo handle(RunLogs1Path(), 0);
    TableOpen(handle);
    for (auto& t = handle.table(); !t.eof(); t.skip()) {
        // The try covers both reading REC_NO and building the row, so one bad record never ends
        // the scan.
        try {
            if (t.getInteger("REC_NO") == recNo)
                rows.push_back(avoidedRow(t));
        } catch (const std::exception&) {
            // a row that cannot be read is left out of the view
        }
    }
    TableClose(handle);
    return rows;
}

// A text holding the delimiter, a double quote or a line break is quoted whatever the option says, so that
// no value adds a column or a line.
std::string exportValue(const std::string& s, const std::string& delimiter, bool quote) {
    // Examples with delimiter ",": a,b becomes "a,b" and say "hi" becomes "say ""hi""". An empty
    // delimiter never forces quoting on its own.
    quote = quote || (!delimiter.empty() && s.find(delimiter) != std::string::npos) ||
            s.find_first_of("\"\r\n") != std::string::npos;
    if (!quote)
        return s;
    std::string out = "\"";
    for (char c : s) {
        if (c == '"')
            out += '"';
        out += c;
    }
    return out + "\"";
}

// Text columns that hold the numbers of the log as it wrote them; the rest of the text columns hold text.
bool holdsNumbers(const RunLogColumn& column) {
    // These text columns are passed to SpreadsheetSafeCell as ExportCell::Number; any 'N' column
    // counts as well.
    static constexpr std::string_view kNumberTexts[] = {
        "MINUTES",   "SECONDS",   "MAXRUNTIM",  "RESTARTS",   "TTLLAUNCH", "FILESIZE",
        "FREEBYTES", "FREE_KB",   "FREE_MEGS",  "W_BYT_FND",  "W_KB_FND",  "W_MG_FND",
        "MN_W_MEGS", "MN_MG_DR1", "DR1_BYTFND", "DR1_KB_FND", "DR1_MG_FND"};
    return column.type == 'N' ||
           std::find(std::begin(kNumberTexts), std::end(kNumberTexts), column.field) != std::end(kNumberTexts);
}

// Returns columns.size() when the field is absent; callers pass only fields of the page.
std::size_t columnIndex(RunLogPage page, std::string_view field) {
    const auto& columns = RunLogColumns(page);
    for (std::size_t i = 0; i < columns.size(); ++i)
        if (field == columns[i].field)
            return i;
    return columns.size();
}

// Every '\n' gets a '\r' in front of it; the reserve allows for about one line break per 32
// characters.
std::string withCrLf(const std::string& text) {
    std::string out;
    out.reserve(text.size() + text.size() / 32);
    for (char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

// The whole trimmed text must parse as a number, otherwise it comes back unchanged: "NA" stays
// "NA" and "1234.5" becomes "1234.50".
std::string twoDecimals(const std::string& text) {
    const std::string t = trimmed(text);
    double value = 0;
    auto res = std::from_chars(t.data(), t.data() + t.size(), value);
    if (res.ec != std::errc() || res.ptr != t.data() + t.size())
        return text;
    char buf[64];
    auto out = std::to_chars(buf, buf + sizeof(buf), value, std::chars_format::fixed, 2);
    return std::string(buf, out.ptr);
}

} // namespace

const std::vector<RunLogColumn>& RunLogColumns(RunLogPage page) {
    return page == RunLogPage::Attempted ? kAttempted : kAvoided;
}

std::string RunLogPageCaption(RunLogPage page) {
    return page == RunLogPage::Attempted ? "Invocations Attempted" : "Invocations Avoided";
}

std::string RunLogViewPath(RunLogPage page) {
    return page == RunLogPage::Attempted ? TempRunsLogPath() : TempRunsAvoidedLogPath();
}

std::string RunLogExportCopyPath(RunLogPage page) {
    return page == RunLogPage::Attempted ? TempRunLogForDupingPath() : TempRunsAvoidedLogForDupingPath();
}

// Both pages are tried even when the first fails, and the result is false if either fails.
bool CreateRunLogViewTables() {
    bool ok = true;
    for (RunLogPage page : {RunLogPage::Attempted, RunLogPage::Avoided}) {
        const std::string path = RunLogViewPath(page);
        const auto& columns = RunLogColumns(page);
        std::unique_ptr<TableDefinition> table;
        if (!CreateTableFile(path, static_cast<int>(columns.size()), table)) {
            ok = false;
            continue;
        }
        for (const auto& c : columns)
            table->defineField(c.field, c.type, 0, c.width);
        // FinishTableFile is called before ok is tested, so it still runs after an earlier page
        // failed.
        ok = FinishTableFile(table, path) && ok;
    }
    return ok;
}

void DeleteRunLogViewTables() {
    for (const std::string& path :
         {TempRunsLogPath(), TempRunLogForDupingPath(), TempRunsAvoidedLogPath(), TempRunsAvoidedLogForDupingPath()})
        deleteFileIfExists(path);
}

// Copies the log, parses the copy into the view table, then always makes the export copy. A
// missing log skips the parsing, so the export copy is taken from the view as it stands.
std::optional<std::string> FillInvocationsAttempted(std::int32_t recNo) {
    std::optional<std::string> message;
    const std::string log = RunLogFilePath(recNo);
    std::error_code ec;
    // The error_code overload is used, so a failed existence check counts as no log rather than
    // throwing.
    if (fs::exists(log, ec)) {
        // A run that ends meanwhile appends to the log itself, never to the copy read here.
        LogCopy copy{ExecLogsDir() + "/" + std::to_string(recNo) + "_runlog-tbl.tmp"};
        std::string text;
        bool read = false;
        try {
            // Made beside its name and renamed over it, so a link planted under that name is never followed.
            dbf::copyFileAtomically(log, copy.path, 0600);
            read = dbf::readFile(copy.path, text);
        } catch (const std::exception&) {
            read = false; // an older copy left behind is not read instead
        }
        if (!read) {
            // An unreadable log leaves the view untouched and reports kLogProblem.
            message = kLogProblem;
        } else {
            try {
                writeView(RunLogPage::Attempted, AttemptedRowsFromLog(text));
            } catch (const std::exception& e) {
                message = e.what();
            }
        }
    }
    makeExportCopy(RunLogPage::Attempted, message);
    return message;
}

// Errors from opening RunLogs1 or the view table become the message; unreadable rows are already
// dropped inside avoidedRows.
std::optional<std::string> FillInvocationsAvoided(std::int32_t recNo) {
    std::optional<std::string> message;
    try {
        writeView(RunLogPage::Avoided, avoidedRows(recNo));
    } catch (const std::exception& e) {
        message = e.what();
    }
    makeExportCopy(RunLogPage::Avoided, message);
    return message;
}

// Values are returned as stored, padding included; RunLogExportText trims them. A failed existence
// check counts as no file.
RunLogRows ReadRunLogTable(RunLogPage page, const std::string& path) {
    RunLogRows rows;
    std::error_code ec;
    if (!fs::exists(path, ec))
        return rows;
    const auto& columns = RunLogColumns(page);
    PlainTable handle(path);
    TableOpen(handle);
    for (auto& t = handle.table(); !t.eof(); t.skip()) {
        RunLogRow row;
        for (const auto& c : columns)
            row.push_back(t.getString(c.field));
        rows.push_back(std::move(row));
    }
    TableClose(handle);
    return rows;
}

// Splits on '\n' and reads the last line even without a newline after it. Each line holding
// kLogSeparator becomes one row, with its fields taken by kAttemptedLogField.
RunLogRows AttemptedRowsFromLog(const std::string& logText) {
    RunLogRows rows;
    std::size_t start = 0;
    while (start < logText.size()) {
        std::size_t end = logText.find('\n', start);
        if (end == std::string::npos)
            end = logText.size();
        const std::string line = logText.substr(start, end - start);
        start = end + 1;
        if (line.find(kLogSeparator) == std::string::npos)
            continue; // an empty line is no launch
        RunLogRow row;
        for (int n : kAttemptedLogField)
            row.push_back(executionLogField(line, n));
        // Field 4 also fills TITLE. When it contains "MOR-PRECMD", CMDTORUN shows the same text
        // and FILESIZE becomes "NA".
        const std::string title = executionLogField(line, 4);
        if (title.find("MOR-PRECMD") != std::string::npos) {
            row[columnIndex(RunLogPage::Attempted, "CMDTORUN")] = title;
            row[columnIndex(RunLogPage::Attempted, "FILESIZE")] = "NA";
        }
        // Blank user drive values become "NA", as avoidedRow does for the other page.
        for (const char* f : {"DRIVE1", "DR1_BYTFND", "DR1_KB_FND", "DR1_MG_FND"}) {
            std::string& value = row[columnIndex(RunLogPage::Attempted, f)];
            value = orNA(value);
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

// One entry per line of LaunchResults, with the status text and the launch name taken at the same
// index.
std::vector<AttemptedResult> AttemptedResults(std::int32_t recNo) {
    const LaunchResults results(RunLogFilePath(recNo));
    std::vector<AttemptedResult> rows;
    for (std::size_t i = 0; i < results.lines().size(); ++i)
        rows.push_back({results.status(i).text, results.name(i)});
    return rows;
}

std::optional<std::string> AttemptedOutput(std::int32_t recNo, const std::string& launch) {
    return ReadLaunchOutput(RunLogFilePath(recNo), launch);
}

// Reads the log directly, not the copy or view table. The text starts empty, so a log that yields
// no text gives no rows.
RunLogRows RunLogPageRows(RunLogPage page, std::int32_t recNo) {
    if (page == RunLogPage::Avoided)
        return avoidedRows(recNo);
    std::string text;
    dbf::readFile(RunLogFilePath(recNo), text);
    return AttemptedRowsFromLog(text);
}

// Dates of 0 show "NA". The other dates use the user's display format through FormatDateTime, not
// the invariant form used inside the view tables.
std::vector<std::pair<std::string, std::string>> RunLogItemSettings(std::int32_t recNo) {
    TSchedRecord r; // stays empty when no row holds the number
    try {
        SchedItemGetLogInfo(recNo, r);
    } catch (const std::exception&) {
        // The record is reset so that values filled before the failure are not shown.
        r = TSchedRecord{}; // an unreadable table shows empty settings
    }
    auto date = [](TDateTime value) {
        return value == 0 ? std::string("NA") : FormatDateTime(CurrentDisplayFormats().dateClock, value);
    };
    return {{"Title:", r.TITLE},
            {"Command:", r.COMMAND},
            {"File Modified Date:", date(r.FILE_WRDT)},
            {"File Version:", r.FILE_VER},
            {"File Size:", plainNumber(r.FILE_SIZE)},
            {"Last Time Scheduled Item 's Properties Were Changed:", date(r.AUTH_DT)}};
}

// Every heading and value is followed by the delimiter, the last included, so each line ends with
// one. Values are trimmed, made spreadsheet-safe, then quoted. With "," and quotes, a title row
// gives "Backup", while FILE_SIZE gives 1024, bare.
std::string RunLogExportText(RunLogPage page, const std::string& delimiter, bool withQuotes) {
    const auto& columns = RunLogColumns(page);
    std::string text;
    for (const auto& c : columns)
        text += exportValue(c.heading, delimiter, withQuotes) + delimiter;
    text += '\n';
    for (const auto& row : ReadRunLogTable(page, RunLogExportCopyPath(page))) {
        for (std::size_t i = 0; i < columns.size(); ++i) {
            const std::string value =
                SpreadsheetSafeCell(trimmed(row[i]), holdsNumbers(columns[i]) ? ExportCell::Number : ExportCell::Text);
            text += exportValue(value, delimiter, withQuotes && columns[i].type == 'C') + delimiter;
        }
        text += '\n';
    }
    return text;
}

std::string RunLogExportCaption(RunLogPage page) {
    return "Export Of " + RunLogPageCaption(page) + " Log";
}

// The trimmed name is used only for the blank check; the name as given is what gets written.
// Failures become message text rather than exceptions.
RunLogExportOutcome ExportRunLog(RunLogPage page, const TExportInfo& request) {
    RunLogExportOutcome out;
    const std::string file = trimmed(request.fileName);
    switch (request.format) {
    case kExportText:
        if (file.empty())
            return out;
        try {
            dbf::writeFileAtomically(request.fileName,
                                     withCrLf(RunLogExportText(page, request.delimiter, request.withQuotes)));
            out.message = "Ascii File Created.  \n" + request.fileName;
        } catch (const std::exception& e) {
            out.message = "The file could not be created:\n\n" + request.fileName + "\n\n" + e.what();
        }
        return out;
    case kExportTable:
        if (file.empty())
            return out;
        try {
            // Copies the export copy's bytes as they are, so the saved file is the FoxPro table
            // itself.
            copyReplacing(RunLogExportCopyPath(page), request.fileName);
            out.message = "The current scheduled item you are viewing has\nbeen saved as a FoxPro file at the "
                          "following\nlocation:\n\n" +
                          request.fileName;
        } catch (const std::exception& e) {
            out.message = "The FoxPro file could not be created:\n\n" + request.fileName + "\n\n" + e.what();
        }
        return out;
    case kExportClipboard:
        out.toClipboard = true;
        out.clipboardText = RunLogExportText(page, request.delimiter, request.withQuotes);
        out.message = RunLogPageCaption(page) + " Log Is now in the clipboard";
        return out;
    // Any other format leaves an empty outcome: no message and no clipboard text.
    default:
        return out;
    }
}

// Builds one block per row, and within it one line per spec entry. Pieces at even positions are
// labels; those at odd positions are field names looked up with columnIndex, and row.at throws
// when the index falls outside the row.
RunLogReport BuildRunLogReport(RunLogPage page, const RunLogRows& rows, const std::string& title, TDateTime now) {
    RunLogReport report;
    report.title = title;
    const bool attempted = page == RunLogPage::Attempted;
    report.description =
        attempted ? "Kelvane Run Log Report" : "Log Report Of Invocations Avoided Due To Failed Pre-Conditions";
    report.heading = attempted ? "Log Report Of Invocations Attempted"
                               : "Log Report Of Invocations Avoided Due To Failed Pre-Conditions";
    // The attempted page dates its report with kStampFormat; the avoided page uses a fixed 12-hour
    // format.
    report.reportDate = FormatDateTime(attempted ? kStampFormat : "mmm dd, yyyy hh:mm am/pm", now);

    // Each line alternates a fixed text and a field of the row, beginning with a fixed text.
    using Spec = std::vector<std::vector<const char*>>;
    static const Spec attemptedLines = {
        {"Group Run ID:", "GRPRUN_ID", "Single Run ID:", "SGLRUN_ID"},
        {"Start Time:", "LAUNCH_DT", "End Time:", "CMDCOMPL", "Minutes:", "MINUTES", "Seconds:", "SECONDS"},
        {"Title:", "TITLE"},
        {"Scheduled Item:", "CMDTORUN"},
        {"Parameters:", "PARMS"},
        {"Working Directory:", "WRK_DIR"},
        {"Max Run Seconds:", "MAXRUNTIM", "Max Restarts:", "RESTARTS", "Restart Number:", "TTLLAUNCH"},
        {"Create Date:", "CREATEDT", "Modify Date:", "MODIFYDT", "File Size:", "FILESIZE"},
        {"Account:", "ACCOUNT", "Domain Or Computer Name:", "DOMAIN"},
        {"Free Disk Space On Windows Drive:", "FREEBYTES", "Bytes", "FREE_KB", "KB", "FREE_MEGS", "Megs"},
        {"Free Disk Space On User Defined Drive:", "DR1_BYTFND", "Bytes", "DR1_KB_FND", "KB", "DR1_MG_FND", "Megs"},
        {"User Drive Path:", "DRIVE1"},
        {"Time Out Ocurred:", "TIMEOUT", "Restart Stop Date Used:", "STOPDT", "Test Run:", "TESTRUN"},
    };
    static const Spec avoidedLines = {
        {"Attempted Start Time:", "RN_DATETM"},
        {"Title:", "TITLE"},
        {"Scheduled Item:", "COMMAND"},
        {"Parameters:", "PARMS"},
        {"Working Directory:", "WRK_DIR"},
        {"Create Date:", "FILE_CRDT", "Modify Date:", "FILE_WRDT", "File Size:", "FILE_SIZE"},
        {"Account:", "ACCOUNT", "Domain Or Computer Name:", "COMPUTER"},
        {"Free Disk Space On Windows Drive:", "W_BYT_FND", "Bytes", "W_KB_FND", "KB", "W_MG_FND", "Megs"},
        {"Free Disk Space On User Defined Drive:", "DR1_BYTFND", "Bytes:", "DR1_KB_FND", "KB", "DR1_MG_FND", "Megs"},
        {"User Drive Path:", "DRIVE1"},
        {"Windows Drive Free Space Check:", "W_DSK_PF", "Minimum Megs Required On Windows Drive:", "MN_W_MEGS"},
        {"User Drive Free Space Check:", "DR1_DSK_PF", "Minimum Megs Required On User Drive:", "MN_MG_DR1"},
        {"All Files In \"AND\" List Found:", "F_AND_ME", "At Least 1 File Found In \"OR\" List:", "F_OR_MEN"},
        {"Directory For Scheduled Item Found:", "CMD_FOUND", "Working Directory For Scheduled Item Found:", "WD_FOUND"},
    };
    const Spec& lines = attempted ? attemptedLines : avoidedLines;
    for (const auto& row : rows) {
        std::vector<RunLogReportLine> block;
        for (const auto& spec : lines) {
            RunLogReportLine line;
            for (std::size_t i = 0; i < spec.size(); ++i) {
                // For {"Title:", "TITLE"}, "Title:" becomes a label piece and the row's TITLE
                // value follows it as a value piece.
                if (i % 2 == 0) {
                    line.push_back({spec[i], true});
                    continue;
                }
                std::string value = row.at(columnIndex(page, spec[i]));
                // Only the avoided page's numeric FILE_SIZE is shown with two decimals.
                if (!attempted && std::string_view(spec[i]) == "FILE_SIZE")
                    value = twoDecimals(value);
                line.push_back({value, false});
            }
            block.push_back(std::move(line));
        }
        report.blocks.push_back(std::move(block));
    }
    return report;
}

// Joins the pieces with one space: "Title:" and "Backup" give "Title: Backup". An empty first
// piece adds no space before the next. The rule is 60 dashes.
std::string RunLogReportText(const RunLogReport& report) {
    const std::string rule(60, '-');
    std::string text =
        report.heading + "\nTitle: " + report.title + "\nReport Date: " + report.reportDate + "\n" + rule + "\n";
    for (const auto& block : report.blocks) {
        for (const auto& line : block) {
            std::string out;
            for (const auto& piece : line)
                out += (out.empty() ? "" : " ") + piece.text;
            text += out + "\n";
        }
        text += rule + "\n";
    }
    return text;
}

} // namespace kelvane
