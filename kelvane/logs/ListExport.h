#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kelvane {

class ScheduleList;

// The export request passed to the "Data Export Definition" dialog and completed by it.
struct TExportInfo {
    int format = 100;      // result: 0 FoxPro table, 1 delimited text file, 2 clipboard, 100 cancelled
    std::string fileName;  // empty for the clipboard, or when the file dialog was cancelled
    std::string delimiter; // one character
    std::string caption;   // the dialog's caption, set by the caller
    bool withQuotes = false;
    bool offerTable = false;
    bool offerText = false;
    bool offerClipboard = false;
};

constexpr int kExportTable = 0;
constexpr int kExportText = 1;
constexpr int kExportClipboard = 2;
constexpr int kExportCancelled = 100;

// The dialog's format list: the offered formats, always in the order table, text, clipboard.
struct ExportFormatEntry {
    int format;
    std::string name;
};
std::vector<ExportFormatEntry> OfferedExportFormats(const TExportInfo& request);
// The delimiter options are shown only for the text file and the clipboard.
bool ExportFormatUsesDelimiter(int format);

// The 33 entries of the delimiter list, in order; the last is "Tab".
const std::vector<std::string>& DelimiterEntries();
constexpr int kDefaultDelimiterEntry = 4; // the at sign
// The delimiter an entry stands for: "Tab" gives the tab character, any other entry itself.
std::string DelimiterOfEntry(const std::string& entry);

// The save-file dialog of a file format: its filter and default extension (empty for the clipboard).
struct ExportFileType {
    std::string filterName; // "Fox Pro File (*.DBF)"
    std::string pattern;    // "*.DBF"
    std::string defaultExtension;
};
ExportFileType ExportFileTypeOf(int format);

// The request as OK leaves it: the chosen format, its file (empty when the file dialog was cancelled, and
// for the clipboard), the delimiter of the chosen entry and the quotes option.
TExportInfo AcceptedExportRequest(TExportInfo request, int format, const std::string& fileName,
                                  const std::string& delimiterEntry, bool withQuotes);
// The request as Cancel leaves it: format 100, file name and delimiter empty.
TExportInfo CancelledExportRequest(TExportInfo request);

// One row of the main window's list as it is displayed.
struct ListExportRow {
    std::int32_t recNo = 0;
    std::string title, scheduleType, nextRun;
    bool operator==(const ListExportRow&) const = default;
};
// The rows of the in-memory schedule list in its displayed order.
std::vector<ListExportRow> ListExportRows(const ScheduleList& list);

constexpr const char* kListExportCaption = "Export Of Scheduled Item List";

// A cell of a delimited export (a text file or the clipboard) holds text or a number. A spreadsheet that
// opens the export runs a text that begins with =, +, - or @ as a formula, and one that begins with a tab or
// a carriage return may become one; such a text is written with a single quote in front, which spreadsheets
// take for "this is text". A number of a numeric column (digits, a sign and a decimal point) is written as
// it is, so -5 stays the number -5; anything else in such a column is text.
enum class ExportCell { Text, Number };
std::string SpreadsheetSafeCell(const std::string& value, ExportCell kind);

// One line per row, each ending CR LF: the record number and the three texts, separated by the delimiter,
// with no heading and no delimiter at the end. With quotes each text is enclosed in double quotes, its own
// double quotes doubled. Without quotes, a text that holds the delimiter or a line break, or begins with a
// double quote, is quoted all the same, so that a user's text never adds a column or a line. Texts are
// spreadsheet-safe cells.
std::string ListExportText(const std::vector<ListExportRow>& rows, const std::string& delimiter, bool withQuotes);

// What an export did, and the messages to show in information boxes, in order.
struct ListExportResult {
    bool written = false;
    std::vector<std::string> messages;
};
// Writes the text file, replacing it.
ListExportResult ExportListToText(const std::vector<ListExportRow>& rows, const std::string& fileName,
                                  const std::string& delimiter, bool withQuotes);
// Creates the plain FoxPro list table (REC_NO, TITLE, SCHEDTYPE, NEXTRUN), replacing the file, and appends
// one row per list row.
ListExportResult ExportListToTable(const std::vector<ListExportRow>& rows, const std::string& fileName);
// Carries out a completed request: cancelled, the clipboard or a blank file name do nothing.
ListExportResult ExportList(const std::vector<ListExportRow>& rows, const TExportInfo& request);

} // namespace kelvane
