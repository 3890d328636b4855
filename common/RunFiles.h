#pragma once

#include "DateTime.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelvane {

// The files that carry one run of an item from kelvane to the controller and MOR002, byte for byte. All
// text files end their lines with CR LF.

// Where they live, for item `recNo` of the application folder `appDir`.
namespace runfiles {
std::string profile(const std::string& appDir, int recNo);       // ExecProfiles/<recno>_EP.INI
std::string description(const std::string& appDir, int recNo);   // ExecProfiles/<recno>_EP_DESC.INI
std::string printList(const std::string& appDir, int recNo);     // ExecProfiles/<recno>_PRNLIST.TXT
std::string monitorList(const std::string& appDir, int recNo);   // ExecProfiles/<recno>_FILESMONITOR.TXT
std::string changeReport(const std::string& appDir, int recNo);  // ExecProfiles/<recno>_FILESCHANGED.TXT
std::string closeList(const std::string& appDir, int recNo);     // ExecProfiles/<recno>_AppsToCloseList.TXT
std::string simpleRunList(const std::string& appDir, int recNo); // ExecProfiles/<recno>_SIMPLE_RUN_LIST.TXT
std::string lastRunMarker(const std::string& appDir, int recNo); // ExecProfiles/<recno>_LastRunDatetime.txt
std::string executionLog(const std::string& appDir, int recNo);  // ExecLogs/<recno>_runlog.txt
std::string restartMarker(const std::string& appDir, int recNo); // InfiniteRestarts/<recno>_ContinueRestarts.cont
std::string controllerProgram(const std::string& appDir);        // MORSchedulerController
std::string popupProgram(const std::string& appDir);             // MorGenMsg
std::string messageFile(const std::string& appDir, int recNo);   // UserMsgFiles/<recno>.rtf
std::string operationLog(const std::string& appDir);             // OpLogs/OpLog1.txt
// The controller's parameters: the record number, a blank, the application folder quoted so that the word
// splitting of the start gives it back exactly, whatever characters it holds.
std::string controllerParameters(const std::string& appDir, int recNo);
} // namespace runfiles

constexpr const char* kProfileSection = "RECORD INFO";
// The keys of the execution profile in the order they are written.
const std::vector<std::string>& profileKeys();

// Value forms of the profile.
std::string profileBoolean(bool value);            // "1" / "0"
std::string profileNumber(double value);           // shortest decimal form, "." as the separator
bool profileBooleanValue(const std::string& text); // any non-zero integer counts as true
// The window show code written for the editor's display option ("0" -> 1, "1" -> 4, ... "5" -> 0, else "").
std::string showCodeFor(const std::string& displayOption);
// "2000-06-16_10-10-48": the stamp of the launch request and job stream ids.
std::string launchStamp(TDateTime value);
// "2000-06-19-09:05:am": the minute stamp of the last-run marker.
std::string minuteStamp(TDateTime value);
// "Jun 16, 2000 10:10:48 am": the date-time form of the execution log.
std::string logStamp(TDateTime value);

// A size as a plain decimal number.
std::string plainNumber(double value);

// The list files of a run (print, monitor, close and simple run lists). Kelvane writes each as the header
// line kRunListHeader, then one record a line ending CR LF: its fields separated by a tab, each field with
// "%", every control character (tab, CR and LF among them) and DEL written as "%" and two upper-case hex
// digits. Any byte string thus travels whole (a file name may hold any byte but "/" and NUL), an empty
// field stays a field, and nothing in a field can end it, its record or its line early.
constexpr const char* kRunListHeader = "KELVANE RUN LIST 2";
std::string runListField(std::string_view value);
// The value of an encoded field; nullopt for text this encoding never writes.
std::optional<std::string> runListFieldValue(std::string_view field);
// One record: the encoded fields joined by tabs, then CR LF.
std::string runListRecord(const std::vector<std::string>& fields);
// A whole list file: the header line and the records; empty without records (no list is written then).
std::string runListText(const std::string& records);

// Print list record: path, kind ("FILE" or "DIR"), copies.
std::string printListRecord(const std::string& path, const std::string& kind, long copies);
// Monitor list record of a file: path, "FILE", modified, created (list timestamp form), size.
std::string monitorListRecord(const std::string& path, TDateTime modified, TDateTime created, double size);
// One close-list record: the three texts, each with its case and match rule, and the force level.
struct CloseRecord {
    std::string title, caseTitle, matchTitle, task, caseTask, matchTask, file, caseFile, matchFile;
    int forceLevel = 1;
};
std::string closeListEntry(const CloseRecord& record);
// Simple run list record: launch request id, log path, program, title ("NO TITLE SPECIFIED" when blank, as
// the log shows it), working directory and parameters, both as they are (an empty one stays empty).
std::string simpleRunListRecord(const std::string& launchRequestId, const std::string& logPath,
                                const std::string& program, const std::string& title, const std::string& workingDir,
                                const std::string& parameters);

// The old form, without the header line, which kelvane wrote before and its readers still read: a kelvane
// that keeps running through an upgrade goes on writing it for the new controller and library. It cannot
// carry every name: the print and monitor lists split at every run of "!", "^" and "$", the simple run list
// at every run of the character 3, so that an empty field vanishes, and the close list knows a line by a
// key anywhere in it.
// Print list line: path!!^$FILE!!^$copies!!^$ (kind "FILE" or "DIR").
std::string printListLine(const std::string& path, const std::string& kind, long copies);
constexpr const char* kListDelimiters = "!!^$";
// Monitor list line of a file: path!!^$FILE!!^$modified!!^$created!!^$size!!^$ (list timestamp form).
std::string monitorListLine(const std::string& path, TDateTime modified, TDateTime created, double size);
// The twelve lines of one close-list record.
std::string closeListRecord(const CloseRecord& record);
// Simple run list line: the six fields, each followed by the character 3; blank title and parameters
// replaced so that no field vanishes (the working directory still can).
std::string simpleRunListLine(const std::string& launchRequestId, const std::string& logPath,
                              const std::string& program, const std::string& title, const std::string& workingDir,
                              const std::string& parameters);

// The text of a list file; nullopt when there is none. A file that is there but cannot be read, or is no
// regular file (a folder, a pipe that would hold the reader), gives nullopt with `problem` saying why.
std::optional<std::string> readRunListFile(const std::string& path, std::string& problem);

// The readers, of either form. A list of the current form that holds anything its writer never writes (a
// broken escape, a record with too few fields, a header of a newer form) gives its problem and no entries:
// a damaged list is not acted on in part.
template <class Entry> struct RunListEntries {
    std::vector<Entry> entries;
    std::string problem; // empty when the list was read
};
struct PrintListEntry {
    std::string path, kind, copies;
};
RunListEntries<PrintListEntry> readPrintList(const std::string& fileText);
struct MonitorListEntry {
    std::string path, kind, modified, created, size;
};
RunListEntries<MonitorListEntry> readMonitorList(const std::string& fileText);
// A force level the list does not give as 0 or 1 reads as -1.
RunListEntries<CloseRecord> readCloseList(const std::string& fileText);
struct SimpleRunEntry {
    std::string program, title, workingDirectory, parameters;
};
// In the old form a line with five fields lost its working directory (the only field its writer could leave
// empty), and parameters holding "NO PARMS SPECIFIED" are empty.
RunListEntries<SimpleRunEntry> readSimpleRunList(const std::string& fileText);
// One change-report entry: eight pieces separated by CR, then CR LF.
std::string changeReportEntry(const std::string& path, const std::string& beforeModified,
                              const std::string& afterModified, const std::string& beforeCreated,
                              const std::string& afterCreated, const std::string& beforeSize,
                              const std::string& afterSize);

// The execution log line: 29 fields, each preceded by the character 1; the start part holds fields 1-24,
// the end part fields 25-29 and the closing separator with the line end.
constexpr char kLogSeparator = '\x01';
std::string executionLogStartPart(const std::array<std::string, 24>& fields);
std::string executionLogEndPart(const std::array<std::string, 5>& fields);
// Field n (from 1) of a log line; empty when the line does not reach it.
std::string executionLogField(const std::string& line, int n);
// The lines of an execution log that hold a field separator, in order, each without its line end.
std::vector<std::string> executionLogLines(const std::string& logText);

// Launch results: for each tracked launch MOR002 keeps, in a folder beside the execution log, how it ended
// ("<name>.status") and the tail of its merged standard output and error ("<name>.out"). A launch is named
// "<launch request id>_<launch number>"; the programs of a simple list, whose launch number is 0, are named
// "<launch request id>_0-<k>" with k counting them from 1 within their run.
namespace runfiles {
// ExecLogs/<recno>_runs for ExecLogs/<recno>_runlog.txt; "<log>.runs" for a log named otherwise.
std::string launchResultsFolder(const std::string& executionLogPath);
} // namespace runfiles
constexpr const char* kLaunchStatusSuffix = ".status";
constexpr const char* kLaunchOutputSuffix = ".out";
constexpr long long kLaunchOutputLimit = 64 * 1024; // bytes of output kept: the end of it, where errors show
// Whether a launch request id may become part of a file name: 1 to 100 letters, digits, "_" and "-".
bool isSafeLaunchRequestId(const std::string& id);
// The launch's name (list entry k from 1 for a program of the simple list, else 0); empty when the id is not
// safe or the numbers make no name.
std::string launchResultName(const std::string& launchRequestId, int launchNumber, int listEntry = 0);
// The name of the launch of each log line (empty for a line that names none). A program of a simple list is
// told apart by its place among its run's lines of launch number 0, counted on from the first list entry
// whose files are still in `folder`: trimming the log removes the files of the lines it drops.
std::vector<std::string> launchResultNames(const std::vector<std::string>& logLines, const std::string& folder);
// The status file's text: the status on its first line, then "output <bytes written in all>".
std::string launchStatusText(const std::string& status, long long outputBytes);

// The message MOR002 sends to a running kelvane when a tracked launch has ended: "launch-ended <recno>
// <launch name>". Parsing gives back the two parts; false for any other line, or a name that is not a safe
// launch name.
std::string launchEndedMessage(int recNo, const std::string& launchName);
bool parseLaunchEndedMessage(const std::string& line, int& recNo, std::string& launchName);

} // namespace kelvane
