/*
 * Backs the export dialog and carries out the export of the main list. The dialog helpers turn the
 * request's offer flags into a format list, delimiter entries into characters and formats into
 * save-dialog filters. OK and Cancel each become a completed TExportInfo. ListExportRows copies
 * the schedule list into rows. ExportList sends a completed request to the delimited-text writer
 * or the FoxPro table writer. Each writer catches its exceptions and returns a written flag and
 * the messages to show, in order. Every text cell goes through SpreadsheetSafeCell first and then
 * through the quoting rule.
 */
#include "ListExport.h"

#include "MORApolloHelpers.h"
#include "dbf/FileIo.h"
#include "engine/ScheduleList.h"

#include <string_view>

namespace kelvane {

namespace {

// Without quotes a text is written as it is unless it would add a column or a line, or would read as quoted.
bool needsQuotes(const std::string& text, const std::string& delimiter) {
    // With delimiter ",", "a,b" is quoted, and so is any text that starts with '"' or holds CR or
    // LF; an empty delimiter never forces quotes.
    return text.find_first_of("\r\n") != std::string::npos || (!text.empty() && text.front() == '"') ||
           (!delimiter.empty() && text.find(delimiter) != std::string::npos);
}

std::string quoted(const std::string& text) {
    // Each double quote is doubled: he said "hi" becomes "he said ""hi""".
    std::string out = "\"";
    for (char c : text) {
        if (c == '"')
            out += '"';
        out += c;
    }
    return out + "\"";
}

std::string field(const std::string& value, const std::string& delimiter, bool withQuotes) {
    // The safety prefix is added before quoting, so it lands inside the quotes: "=1+1" becomes
    // "'=1+1", then "\"'=1+1\"". Every field here is Text, so a title "-5" also gets the prefix.
    const std::string text = SpreadsheetSafeCell(value, ExportCell::Text);
    return withQuotes || needsQuotes(text, delimiter) ? quoted(text) : text;
}

// An optional sign, digits, and a decimal point with digits after it.
bool isPlainNumber(const std::string& text) {
    // Skips at most one sign. "-5" and "+3.25" pass; "5.", ".5", "-" and "1e3" fail.
    std::size_t i = text.empty() || (text[0] != '-' && text[0] != '+') ? 0 : 1;
    const std::size_t digits = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9')
        ++i;
    if (i == digits)
        return false;
    if (i < text.size() && text[i] == '.') {
        const std::size_t fraction = ++i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9')
            ++i;
        if (i == fraction)
            return false;
    }
    return i == text.size();
}

ListExportResult failed(std::string message) {
    return {false, {std::move(message)}};
}

} // namespace

std::string SpreadsheetSafeCell(const std::string& value, ExportCell kind) {
    // Only the first character counts: "a=b" and "" pass unchanged.
    if (value.empty() || std::string_view("=+-@\t\r").find(value.front()) == std::string_view::npos)
        return value;
    // A plain number in a Number cell keeps its leading sign, so "-5" stays "-5"; as Text it would
    // become "'-5".
    if (kind == ExportCell::Number && isPlainNumber(value))
        return value;
    return "'" + value;
}

std::vector<ExportFormatEntry> OfferedExportFormats(const TExportInfo& request) {
    std::vector<ExportFormatEntry> entries;
    // The order is fixed whatever the flags; no flag set gives an empty list.
    if (request.offerTable)
        entries.push_back({kExportTable, "FoxPro File (.DBF)"});
    if (request.offerText)
        entries.push_back({kExportText, "Delimited AScii Text File (.TXT)"});
    if (request.offerClipboard)
        entries.push_back({kExportClipboard, "Windows Clipboard (copy\\paste actions)"});
    return entries;
}

bool ExportFormatUsesDelimiter(int format) {
    return format == kExportText || format == kExportClipboard;
}

const std::vector<std::string>& DelimiterEntries() {
    // Built once, on first call. There are 33 entries, and index 4 is "@", the default entry.
    static const std::vector<std::string> entries = {",", "`", "~", "!", "@",  "#", "$", "%",  "^", "&", "*",
                                                     "(", ")", "_", "-", "+",  "=", "|", "\\", "[", "{", "]",
                                                     "}", ";", ":", "'", "\"", "<", ".", ">",  "/", "?", "Tab"};
    return entries;
}

std::string DelimiterOfEntry(const std::string& entry) {
    return entry == "Tab" ? std::string("\t") : entry;
}

ExportFileType ExportFileTypeOf(int format) {
    if (format == kExportTable)
        return {"Fox Pro File (*.DBF)", "*.DBF", "DBF"};
    if (format == kExportText)
        return {"Ascii Text File (*.TXT)", "*.TXT", "TXT"};
    // The clipboard and any unknown format get empty filter, pattern and extension.
    return {};
}

TExportInfo AcceptedExportRequest(TExportInfo request, int format, const std::string& fileName,
                                  const std::string& delimiterEntry, bool withQuotes) {
    request.withQuotes = withQuotes;
    request.format = format;
    // The clipboard never keeps a file name, so ExportList's blank-name check makes it do nothing.
    request.fileName = format == kExportClipboard ? std::string() : fileName;
    request.delimiter = DelimiterOfEntry(delimiterEntry);
    return request;
}

TExportInfo CancelledExportRequest(TExportInfo request) {
    // Caption, quote option and offer flags are left as the caller set them.
    request.format = kExportCancelled;
    request.fileName.clear();
    request.delimiter.clear();
    return request;
}

std::vector<ListExportRow> ListExportRows(const ScheduleList& list) {
    std::vector<ListExportRow> rows;
    // Schedule list entries are numbered from 1 to count() inclusive.
    for (int i = 1; i <= list.count(); ++i) {
        const TSchedItemInfo& e = list.entry(i);
        rows.push_back({e.recNo, e.title, e.typeName, e.nextRunText});
    }
    return rows;
}

std::string ListExportText(const std::vector<ListExportRow>& rows, const std::string& delimiter, bool withQuotes) {
    std::string text;
    for (const auto& row : rows)
        text += std::to_string(row.recNo) + delimiter + field(row.title, delimiter, withQuotes) + delimiter +
                field(row.scheduleType, delimiter, withQuotes) + delimiter + field(row.nextRun, delimiter, withQuotes) +
                "\r\n";
    return text;
}

ListExportResult ExportListToText(const std::vector<ListExportRow>& rows, const std::string& fileName,
                                  const std::string& delimiter, bool withQuotes) {
    try {
        // The whole text is built in memory and then written in one atomic replace with mode 0600.
        // A failure names the exception's message.
        dbf::writeFileAtomically(fileName, ListExportText(rows, delimiter, withQuotes), 0600);
    } catch (const std::exception& e) {
        return failed("Ascii File Not Created.  \n" + std::string(e.what()));
    }
    return {true, {"Ascii File Created.  \n" + fileName}};
}

ListExportResult ExportListToTable(const std::vector<ListExportRow>& rows, const std::string& fileName) {
    // The engine's own create, so that its refusal becomes our message rather than one shown on the way.
    try {
        dbf::Table::create(
            fileName,
            {{"REC_NO", 'N', 10, 0}, {"TITLE", 'C', 128, 0}, {"SCHEDTYPE", 'C', 254, 0}, {"NEXTRUN", 'C', 60, 0}});
    } catch (const std::exception&) {
        return failed("Create failed for table " + fileName);
    }
    // The create message stays even if filling the table fails, so the user sees it before the
    // failure; `written` is set only after the close.
    ListExportResult result{false, {"Create succceeded for table " + fileName}};
    try {
        TMOR_Apollo handle(fileName, 0);
        handle.KeepDecrypted = true; // the user's file: any FoxPro reader must open it
        TableOpen(handle);
        auto& t = handle.table();
        // Each row is appended blank and then filled field by field. Any exception ends the loop
        // and returns the two messages.
        for (const auto& row : rows) {
            t.appendBlank();
            t.replaceInteger("REC_NO", row.recNo);
            t.replaceString("TITLE", row.title);
            t.replaceString("SCHEDTYPE", row.scheduleType);
            t.replaceString("NEXTRUN", row.nextRun);
        }
        TableClose(handle);
    } catch (const std::exception& e) {
        result.messages.push_back("FoxPro .DBF File Not Created.  \n" + std::string(e.what()));
        return result;
    }
    result.written = true;
    result.messages.push_back("FoxPro .DBF File Created");
    return result;
}

ListExportResult ExportList(const std::vector<ListExportRow>& rows, const TExportInfo& request) {
    // An empty name, or one of only blanks and tabs, gives {false, {}}: nothing written, nothing
    // to show.
    if (request.fileName.find_first_not_of(" \t") == std::string::npos)
        return {};
    if (request.format == kExportText)
        return ExportListToText(rows, request.fileName, request.delimiter, request.withQuotes);
    if (request.format == kExportTable)
        return ExportListToTable(rows, request.fileName);
    // The clipboard, cancelled and unknown formats write nothing and show no message.
    return {};
}

} // namespace kelvane
