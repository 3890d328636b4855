/*
 * Builds the paths of a scheduled item's side files from the program folder and its record number,
 * and writes and reads the text of those files. Run lists have an older delimiter form and a
 * current form: a header line, then one tab-separated, percent-escaped record per line. Each
 * reader goes through readList, which tries the current form with currentRecords and otherwise
 * parses line by line, reporting trouble in the result's problem text instead of throwing.
 * Execution log lines are cut into fields by their separator, and launchResultNames turns them, in
 * file order, into the launch result names that launch-ended messages carry.
 */
#include "RunFiles.h"

#include "FileInfo.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <string_view>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace kelvane {

namespace runfiles {

namespace {
// Gives "<appDir>/<folder>/<recNo><suffix>"; for example "/opt/k", "ExecProfiles", 12, "_EP.INI"
// gives "/opt/k/ExecProfiles/12_EP.INI".
std::string in(const std::string& appDir, const char* folder, int recNo, const char* suffix) {
    return appDir + "/" + folder + "/" + std::to_string(recNo) + suffix;
}
} // namespace

std::string profile(const std::string& a, int r) {
    return in(a, "ExecProfiles", r, "_EP.INI");
}
std::string description(const std::string& a, int r) {
    return in(a, "ExecProfiles", r, "_EP_DESC.INI");
}
std::string printList(const std::string& a, int r) {
    return in(a, "ExecProfiles", r, "_PRNLIST.TXT");
}
std::string monitorList(const std::string& a, int r) {
    return in(a, "ExecProfiles", r, "_FILESMONITOR.TXT");
}
std::string changeReport(const std::string& a, int r) {
    return in(a, "ExecProfiles", r, "_FILESCHANGED.TXT");
}
std::string closeList(const std::string& a, int r) {
    return in(a, "ExecProfiles", r, "_AppsToCloseList.TXT");
}
std::string simpleRunList(const std::string& a, int r) {
    return in(a, "ExecProfiles", r, "_SIMPLE_RUN_LIST.TXT");
}
std::string lastRunMarker(const std::string& a, int r) {
    return in(a, "ExecProfiles", r, "_LastRunDatetime.txt");
}
std::string executionLog(const std::string& a, int r) {
    return in(a, "ExecLogs", r, "_runlog.txt");
}
std::string restartMarker(const std::string& a, int r) {
    return in(a, "InfiniteRestarts", r, "_ContinueRestarts.cont");
}
std::string controllerProgram(const std::string& appDir) {
    return appDir + "/MORSchedulerController";
}
std::string popupProgram(const std::string& appDir) {
    return appDir + "/MorGenMsg";
}
std::string messageFile(const std::string& a, int r) {
    return in(a, "UserMsgFiles", r, ".rtf");
}
std::string operationLog(const std::string& appDir) {
    return appDir + "/OpLogs/OpLog1.txt";
}
std::string controllerParameters(const std::string& appDir, int recNo) {
    // In double quotes the word splitting of the start takes a backslash before " \ $ ` as the character
    // itself, so escaping those four gives every folder name back exactly.
    std::string quoted = "\"";
    for (char c : appDir) {
        if (c == '"' || c == '\\' || c == '$' || c == '`')
            quoted += '\\';
        quoted += c;
    }
    // For recNo 5 and the folder /opt/a"b this gives 5 "/opt/a\"b", the record number first and
    // the folder as one quoted word.
    return std::to_string(recNo) + " " + quoted + "\"";
}

// "/x/ExecLogs/7_runlog.txt" gives "/x/ExecLogs/7_runs". Any other name, including one that is
// exactly "_runlog.txt", gets ".runs" appended.
std::string launchResultsFolder(const std::string& executionLogPath) {
    const std::string suffix = "_runlog.txt";
    if (executionLogPath.size() > suffix.size() &&
        executionLogPath.compare(executionLogPath.size() - suffix.size(), suffix.size(), suffix) == 0)
        return executionLogPath.substr(0, executionLogPath.size() - suffix.size()) + "_runs";
    return executionLogPath + ".runs";
}

} // namespace runfiles

// Built on first use and kept for the program's lifetime, so callers may hold the returned
// reference.
const std::vector<std::string>& profileKeys() {
    static const std::vector<std::string> keys = {"JOB STREAM ID",
                                                  "LAUNCH REQUEST ID",
                                                  "REC_NO",
                                                  "TITLE",
                                                  "COMMAND",
                                                  "PARMS",
                                                  "WRK_DIR",
                                                  "WAV FILE",
                                                  "WAV PLAY",
                                                  "MAX_LOG",
                                                  "LOG_FILE_NAME",
                                                  "SHOWOPTS",
                                                  "MAXRUNTIME",
                                                  "INFINIWAIT",
                                                  "INFINSTART",
                                                  "RESTARTS",
                                                  "DELAYSECS",
                                                  "RUNSTOP_ON",
                                                  "RUNSTOP_DT",
                                                  "TEST RUN",
                                                  "TRACK_SCHEDULED_ITEM",
                                                  "MULTIPLE_INSTANCES_OK",
                                                  "SIMPLER_EX",
                                                  "EXCLUDE TIME1 ENABLED",
                                                  "EXCLUDE TIME1 FROM",
                                                  "EXCLUDE TIME1 TO",
                                                  "EXCLUDE TIME2 ENABLED",
                                                  "EXCLUDE TIME2 FROM",
                                                  "EXCLUDE TIME2 TO",
                                                  "EXCLUDE TIME3 ENABLED",
                                                  "EXCLUDE TIME3 FROM",
                                                  "EXCLUDE TIME3 TO",
                                                  "EXCLUDE TIME4 ENABLED",
                                                  "EXCLUDE TIME4 FROM",
                                                  "EXCLUDE TIME4 TO",
                                                  "DRIVE1",
                                                  "MN_MG_DR1",
                                                  "CONFIRM",
                                                  "DESC_SIZE"};
    return keys;
}

std::string profileBoolean(bool value) {
    return value ? "1" : "0";
}

// std::to_chars without a format gives the shortest text that reads back as the same double, for
// example "0.5" or "120".
std::string profileNumber(double value) {
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof(buf), value);
    return std::string(buf, res.ptr);
}

// The text must start with an integer, so "1abc" and "-3" count as true, while "", " 1" and "yes"
// count as false.
bool profileBooleanValue(const std::string& text) {
    long long v = 0;
    auto res = std::from_chars(text.data(), text.data() + text.size(), v);
    return res.ec == std::errc() && v != 0;
}

// A single digit 0 to 5 picks the entry at that position, so "3" gives "7". Anything else, such as
// "6", "12" or "", gives an empty string.
std::string showCodeFor(const std::string& option) {
    static const char* const codes[] = {"1", "4", "2", "7", "3", "0"};
    if (option.size() == 1 && option[0] >= '0' && option[0] <= '5')
        return codes[option[0] - '0'];
    return {};
}

std::string launchStamp(TDateTime value) {
    return FormatDateTimeInvariant("yyyy-mm-dd_hh-nn-ss", value);
}

std::string minuteStamp(TDateTime value) {
    return FormatDateTimeInvariant("yyyy-mm-dd-hh:mm:am/pm", value);
}

std::string logStamp(TDateTime value) {
    return FormatDateTimeInvariant("mmm dd, yyyy hh:mm:ss am/pm", value);
}

// An old-form print list line: the delimiters follow every field, the last one included, and the
// line ends in CR LF.
std::string printListLine(const std::string& path, const std::string& kind, long copies) {
    return path + kListDelimiters + kind + kListDelimiters + std::to_string(copies) + kListDelimiters + "\r\n";
}

// Fixed notation with no decimals, so 1234.6 gives "1235". The 400-byte buffer holds the largest
// double written out in full, and a failed conversion gives "0".
std::string plainNumber(double value) {
    char buf[400];
    auto res = std::to_chars(buf, buf + sizeof(buf), value, std::chars_format::fixed, 0);
    return res.ec == std::errc() ? std::string(buf, res.ptr) : std::string("0");
}

std::string monitorListLine(const std::string& path, TDateTime modified, TDateTime created, double size) {
    return path + kListDelimiters + "FILE" + kListDelimiters + DateTimeStampText(modified) + kListDelimiters +
           DateTimeStampText(created) + kListDelimiters + plainNumber(size) + kListDelimiters + "\r\n";
}

// An old-form close list record: one KEY=value line per field between the start and end lines, in
// the order readCloseList's old-form parser looks for them.
std::string closeListRecord(const CloseRecord& r) {
    return "MOR_START_OF_RECORD\r\nMOR_TITLE=" + r.title + "\r\nMOR_CASE_TITLE=" + r.caseTitle +
           "\r\nMOR_STR_TITLE=" + r.matchTitle + "\r\nMOR_TASK_NAME=" + r.task + "\r\nMOR_CASE_TASK=" + r.caseTask +
           "\r\nMOR_STR_TASK=" + r.matchTask + "\r\nMOR_APP_FILE=" + r.file + "\r\nMOQ_CASE_APP=" + r.caseFile +
           "\r\nMOR_STR_APP=" + r.matchFile + "\r\nMOR_FORCE_LEVEL=" + std::to_string(r.forceLevel) +
           "\r\nMOR_END_OF_RECORD\r\n";
}

std::string simpleRunListLine(const std::string& launchRequestId, const std::string& logPath,
                              const std::string& program, const std::string& title, const std::string& workingDir,
                              const std::string& parameters) {
    // A title or parameters of only blanks, or empty, is written as a placeholder, so neither
    // field is empty in the file.
    const std::string fields[] = {
        launchRequestId, logPath,
        program,         title.find_first_not_of(' ') == std::string::npos ? "NO TITLE SPECIFIED" : title,
        workingDir,      parameters.find_first_not_of(' ') == std::string::npos ? "NO PARMS SPECIFIED" : parameters};
    std::string line;
    for (const auto& f : fields)
        line += f + '\x03';
    return line + "\r\n";
}

namespace {

// Bytes below 0x20 and DEL: runListField escapes these, and runListFieldValue refuses them
// unescaped.
bool isControl(unsigned char c) {
    return c < 0x20 || c == 0x7f;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// The lines of a file without their line ends (LF or CR LF); a last line without one counts.
std::vector<std::string> textLines(const std::string& text) {
    std::vector<std::string> lines;
    // "a\r\nb" gives {"a", "b"} and "a\n" gives only {"a"}, because the loop stops when at reaches
    // the end; an empty text gives no lines.
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(at, end - at);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(std::move(line));
        // Skipping the '\n' itself; when no '\n' was found, this moves past the end and ends the
        // loop.
        at = end + 1;
    }
    return lines;
}

// Splits at every run of the separator characters; empty fields vanish.
std::vector<std::string> splitAtRuns(const std::string& line, std::string_view separators) {
    std::vector<std::string> fields;
    std::size_t at = 0;
    // With "," as the separator, "a,,b," gives {"a", "b"}.
    while (at < line.size()) {
        at = line.find_first_not_of(separators, at);
        if (at == std::string::npos)
            break;
        std::size_t end = line.find_first_of(separators, at);
        if (end == std::string::npos)
            end = line.size();
        fields.push_back(line.substr(at, end - at));
        at = end;
    }
    return fields;
}

// The records of a list file of the current form, each with at least `fields` fields; nullopt for a file of
// the old form.
std::optional<RunListEntries<std::vector<std::string>>> currentRecords(const std::vector<std::string>& lines,
                                                                       std::size_t fields) {
    const std::string_view header(kRunListHeader);
    // The header up to and including its last blank, so a header with a different version after
    // that blank is still known as one.
    const std::string_view prefix = header.substr(0, header.rfind(' ') + 1);
    if (lines.empty() || lines[0].rfind(prefix, 0) != 0)
        return std::nullopt;
    RunListEntries<std::vector<std::string>> read;
    const std::string version = lines[0].substr(prefix.size());
    // A known prefix with an all-digit version other than the current one is a newer or older
    // form. That returns a problem and no entries, instead of being parsed as old lines.
    if (lines[0] != header) {
        if (version.empty() || version.find_first_not_of("0123456789") != std::string::npos)
            return std::nullopt; // a line of the old form that happens to begin alike
        read.problem = "it is of the form " + version + ", which this version of Kelvane does not know";
        return read;
    }
    for (std::size_t n = 1; n < lines.size(); ++n) {
        if (lines[n].empty())
            continue;
        std::vector<std::string> record;
        for (std::size_t at = 0;;) {
            const std::size_t tab = lines[n].find('\t', at);
            // When no tab is left, tab is npos and the substring runs to the end of the line.
            const auto value = runListFieldValue(std::string_view(lines[n]).substr(at, tab - at));
            if (!value) {
                read.problem = "its line " + std::to_string(n + 1) + " is not a record of a run list";
                read.entries.clear();
                return read;
            }
            record.push_back(*value);
            if (tab == std::string::npos)
                break;
            at = tab + 1;
        }
        // A record with more fields than asked for is kept. One with fewer fails the whole file,
        // as a bad field does.
        if (record.size() < fields) {
            read.problem = "its line " + std::to_string(n + 1) + " has " + std::to_string(record.size()) +
                           " fields instead of " + std::to_string(fields);
            read.entries.clear();
            return read;
        }
        read.entries.push_back(std::move(record));
    }
    return read;
}

// Reads a list of either form: `fromRecord` makes an entry of a current record, `fromOldLine` of a line of
// the old form (nullopt skips the line).
template <class Entry, class FromRecord, class FromOldLine>
RunListEntries<Entry> readList(const std::string& fileText, std::size_t fields, FromRecord fromRecord,
                               FromOldLine fromOldLine) {
    RunListEntries<Entry> read;
    const std::vector<std::string> lines = textLines(fileText);
    // In the current form the problem passes through with the converted entries, and those are
    // empty whenever a problem was found.
    if (auto records = currentRecords(lines, fields)) {
        read.problem = records->problem;
        for (const auto& record : records->entries)
            read.entries.push_back(fromRecord(record));
        return read;
    }
    // Old form: each line goes to fromOldLine in order, which lets that parser carry state from
    // line to line.
    for (const std::string& line : lines)
        if (auto entry = fromOldLine(line))
            read.entries.push_back(std::move(*entry));
    return read;
}

std::string nth(const std::vector<std::string>& fields, std::size_t n) {
    return n < fields.size() ? fields[n] : std::string();
}

// Only "0" and "1" are levels; any other text, including "", gives -1.
int forceLevelValue(const std::string& text) {
    return text == "0" ? 0 : text == "1" ? 1 : -1;
}

std::string blankTitle(const std::string& title) {
    return title.find_first_not_of(' ') == std::string::npos ? "NO TITLE SPECIFIED" : title;
}

} // namespace

// Percent signs and control bytes become "%" and two uppercase hex digits, so "a\tb%" gives
// "a%09b%25". With no tab or line end left inside a field, each record stays on one line. Bytes
// from 0x80 up pass through unchanged.
std::string runListField(std::string_view value) {
    static const char digits[] = "0123456789ABCDEF";
    std::string field;
    field.reserve(value.size());
    for (const char c : value) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == '%' || isControl(byte)) {
            field += '%';
            field += digits[byte >> 4];
            field += digits[byte & 0xf];
        } else {
            field += c;
        }
    }
    return field;
}

// Undoes runListField; lowercase hex digits are taken too. A raw control byte, or a "%" not
// followed by two hex digits, as in "%4" or "%G1", makes the field unreadable.
std::optional<std::string> runListFieldValue(std::string_view field) {
    std::string value;
    value.reserve(field.size());
    for (std::size_t i = 0; i < field.size(); ++i) {
        const auto byte = static_cast<unsigned char>(field[i]);
        if (isControl(byte))
            return std::nullopt;
        if (byte != '%') {
            value += field[i];
            continue;
        }
        // The index check leaves room for both digits, and the low digit is read only once the
        // high one is valid.
        const int high = i + 2 < field.size() ? hexDigit(field[i + 1]) : -1;
        const int low = high >= 0 ? hexDigit(field[i + 2]) : -1;
        if (low < 0)
            return std::nullopt;
        value += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return value;
}

// Fields joined by tabs and ended with CR LF. An empty field list gives a bare CR LF, which
// currentRecords skips as an empty line.
std::string runListRecord(const std::vector<std::string>& fields) {
    std::string record;
    for (std::size_t i = 0; i < fields.size(); ++i)
        record += (i == 0 ? "" : "\t") + runListField(fields[i]);
    return record + "\r\n";
}

// A list with no records is written as empty text without a header, which the readers take as an
// old-form file with no entries.
std::string runListText(const std::string& records) {
    return records.empty() ? std::string() : std::string(kRunListHeader) + "\r\n" + records;
}

std::string printListRecord(const std::string& path, const std::string& kind, long copies) {
    return runListRecord({path, kind, std::to_string(copies)});
}

std::string monitorListRecord(const std::string& path, TDateTime modified, TDateTime created, double size) {
    return runListRecord({path, "FILE", DateTimeStampText(modified), DateTimeStampText(created), plainNumber(size)});
}

std::string closeListEntry(const CloseRecord& r) {
    return runListRecord({r.title, r.caseTitle, r.matchTitle, r.task, r.caseTask, r.matchTask, r.file, r.caseFile,
                          r.matchFile, std::to_string(r.forceLevel)});
}

std::string simpleRunListRecord(const std::string& launchRequestId, const std::string& logPath,
                                const std::string& program, const std::string& title, const std::string& workingDir,
                                const std::string& parameters) {
    return runListRecord({launchRequestId, logPath, program, blankTitle(title), workingDir, parameters});
}

// A missing file gives nullopt and leaves problem untouched. Any other failure gives nullopt with
// problem set, so a caller tells the two apart by the problem text.
std::optional<std::string> readRunListFile(const std::string& path, std::string& problem) {
    auto fail = [&](int error) {
        problem = "Cannot read " + path + ": " + std::strerror(error);
        return std::nullopt;
    };
    // O_NONBLOCK keeps the open from waiting on a FIFO, which the regular-file check below then
    // turns away.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return errno == ENOENT ? std::nullopt : fail(errno);
    // Closes the descriptor on every return path below.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return fail(errno);
    // A folder is reported with EISDIR's text; any other kind of file that is not a regular file
    // is reported with EINVAL's.
    if (!S_ISREG(st.st_mode))
        return fail(S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
    std::string text;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        // A read interrupted by a signal is retried instead of failing.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return fail(errno);
        if (n == 0)
            return text;
        text.append(buffer, static_cast<std::size_t>(n));
    }
}

RunListEntries<PrintListEntry> readPrintList(const std::string& fileText) {
    return readList<PrintListEntry>(
        fileText, 3,
        [](const auto& f) {
            return PrintListEntry{f[0], f[1], f[2]};
        },
        [](const std::string& line) -> std::optional<PrintListEntry> {
            if (line.empty())
                return std::nullopt;
            // Old form: fields at runs of the list delimiters. Missing fields become empty, so a
            // line with only a path gives {path, "", ""}.
            const auto t = splitAtRuns(line, kListDelimiters);
            return PrintListEntry{nth(t, 0), nth(t, 1), nth(t, 2)};
        });
}

RunListEntries<MonitorListEntry> readMonitorList(const std::string& fileText) {
    return readList<MonitorListEntry>(
        fileText, 5,
        [](const auto& f) {
            return MonitorListEntry{f[0], f[1], f[2], f[3], f[4]};
        },
        [](const std::string& line) -> std::optional<MonitorListEntry> {
            const auto t = splitAtRuns(line, kListDelimiters);
            return MonitorListEntry{nth(t, 0), nth(t, 1), nth(t, 2), nth(t, 3), nth(t, 4)};
        });
}

RunListEntries<CloseRecord> readCloseList(const std::string& fileText) {
    // The old form: a line is known by the key it holds anywhere, its value is what follows the first "=",
    // and a record is acted on at its end line with the values met so far, earlier records' included.
    CloseRecord running;
    // -1 until a MOR_FORCE_LEVEL line sets it, the same value forceLevelValue gives for unknown
    // text.
    running.forceLevel = -1;
    return readList<CloseRecord>(
        fileText, 10,
        [](const auto& f) {
            return CloseRecord{f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7], f[8], forceLevelValue(f[9])};
        },
        [&running](const std::string& line) -> std::optional<CloseRecord> {
            // The first key of this table that a line holds wins, so a line holding two keys sets
            // only the earlier one.
            static const std::pair<const char*, std::string CloseRecord::*> keys[] = {
                {"MOR_CASE_TITLE=", &CloseRecord::caseTitle}, {"MOR_STR_TITLE=", &CloseRecord::matchTitle},
                {"MOR_TITLE=", &CloseRecord::title},          {"MOR_TASK_NAME=", &CloseRecord::task},
                {"MOR_CASE_TASK=", &CloseRecord::caseTask},   {"MOR_STR_TASK=", &CloseRecord::matchTask},
                {"MOR_APP_FILE=", &CloseRecord::file},        {"MOQ_CASE_APP=", &CloseRecord::caseFile},
                {"MOR_STR_APP=", &CloseRecord::matchFile},
            };
            const auto eq = line.find('=');
            // Everything after the first "=", so "MOR_TITLE=a=b" gives "a=b".
            const std::string value = eq == std::string::npos ? std::string() : line.substr(eq + 1);
            for (const auto& [key, field] : keys)
                if (line.find(key) != std::string::npos) {
                    running.*field = value;
                    return std::nullopt;
                }
            if (line.find("MOR_FORCE_LEVEL=") != std::string::npos) {
                running.forceLevel = forceLevelValue(value);
                return std::nullopt;
            }
            // The returned record is a copy, and running keeps its values for the next record.
            // Start lines and unknown lines change nothing.
            if (line.find("MOR_END_OF_RECORD") != std::string::npos)
                return running;
            return std::nullopt;
        });
}

RunListEntries<SimpleRunEntry> readSimpleRunList(const std::string& fileText) {
    return readList<SimpleRunEntry>(
        fileText, 6,
        [](const auto& f) {
            // The current form keeps six fields, but the entry takes only the last four; the
            // launch request id and log path are left out.
            return SimpleRunEntry{f[2], f[3], f[4], f[5]};
        },
        [](const std::string& line) -> std::optional<SimpleRunEntry> {
            if (line.empty())
                return std::nullopt;
            std::vector<std::string> f = splitAtRuns(line, "\x03");
            // Runs of \x03 collapse empty fields. A five-field line is read as one with an empty
            // working folder, the only field whose placeholder is not written.
            if (f.size() == 5)
                f.insert(f.begin() + 4, std::string());
            const std::string parameters = nth(f, 5);
            // The parameters placeholder is turned back into an empty string, but the title
            // placeholder is kept as it stands.
            return SimpleRunEntry{nth(f, 2), nth(f, 3), nth(f, 4),
                                  parameters.find("NO PARMS SPECIFIED") != std::string::npos ? "" : parameters};
        });
}

std::string changeReportEntry(const std::string& path, const std::string& beforeModified,
                              const std::string& afterModified, const std::string& beforeCreated,
                              const std::string& afterCreated, const std::string& beforeSize,
                              const std::string& afterSize) {
    const std::string pieces[] = {
        "File Name Found To Change: " + path,       "Before Modify Datetime: " + beforeModified,
        "After Modify Datetime:  " + afterModified, "Before Create Datetime: " + beforeCreated,
        "After Create  Datetime: " + afterCreated,  "Before File Size:       " + beforeSize,
        "After File Size:        " + afterSize,     std::string(47, '=')};
    std::string entry;
    // The eight lines are split by a lone CR; only the last, the 47-character rule, ends in CR LF.
    for (std::size_t i = 0; i < 8; ++i)
        entry += pieces[i] + (i + 1 < 8 ? "\r" : "\r\n");
    return entry;
}

// Each field is preceded by the separator, so the part begins with one, and a line's fields count
// from the text before its first separator.
std::string executionLogStartPart(const std::array<std::string, 24>& fields) {
    std::string part;
    for (const auto& f : fields)
        part += kLogSeparator + f;
    return part;
}

// Like the start part, plus a closing separator and CR LF after the last field.
std::string executionLogEndPart(const std::array<std::string, 5>& fields) {
    std::string part;
    for (const auto& f : fields)
        part += kLogSeparator + f;
    return part + kLogSeparator + "\r\n";
}

// Field 0 is the text before the first separator, and field n the text after the nth. A line with
// fewer separators gives "", and trailing CR and LF are cut off.
std::string executionLogField(const std::string& line, int n) {
    std::size_t at = std::string::npos, from = 0;
    for (int k = 0; k < n; ++k) {
        at = line.find(kLogSeparator, from);
        if (at == std::string::npos)
            return {};
        // The search resumes one character past the separator just found.
        from = at + 1;
    }
    std::size_t end = line.find(kLogSeparator, from);
    if (end == std::string::npos)
        end = line.size();
    std::string field = line.substr(from, end - from);
    while (!field.empty() && (field.back() == '\r' || field.back() == '\n'))
        field.pop_back();
    return field;
}

// Only lines holding the separator are kept, which drops empty lines and any other text in the
// log.
std::vector<std::string> executionLogLines(const std::string& logText) {
    std::vector<std::string> lines;
    for (std::string& line : textLines(logText))
        if (line.find(kLogSeparator) != std::string::npos)
            lines.push_back(std::move(line));
    return lines;
}

// Only 1 to 100 ASCII letters, digits, '_' and '-', so no '/', '.' or blank can reach the file
// names made from the id.
bool isSafeLaunchRequestId(const std::string& id) {
    if (id.empty() || id.size() > 100)
        return false;
    for (char c : id) {
        const bool allowed =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
        if (!allowed)
            return false;
    }
    return true;
}

// Exactly one of the two numbers must be positive and neither may be negative. For id "ab", (3, 0)
// gives "ab_3" and (0, 2) gives "ab_0-2", while (0, 0), (3, 2) or a bad id gives "".
std::string launchResultName(const std::string& launchRequestId, int launchNumber, int listEntry) {
    if (!isSafeLaunchRequestId(launchRequestId) || launchNumber < 0 || listEntry < 0 ||
        (launchNumber == 0) != (listEntry > 0))
        return {};
    if (listEntry > 0)
        return launchRequestId + "_0-" + std::to_string(listEntry);
    return launchRequestId + "_" + std::to_string(launchNumber);
}

namespace {

// A decimal number of at most nine digits; -1 for anything else.
int smallNumber(std::string_view text) {
    // Nine digits at most, so the value always fits in an int. from_chars must use up the whole
    // text, so "12x" gives -1.
    if (text.empty() || text.size() > 9)
        return -1;
    int value = 0;
    const auto res = std::from_chars(text.data(), text.data() + text.size(), value);
    return res.ec == std::errc() && res.ptr == text.data() + text.size() ? value : -1;
}

// The lowest list entry k of each launch request id that has a "<id>_0-<k>" file in the folder.
std::map<std::string, int> firstListEntries(const std::string& folder) {
    std::map<std::string, int> first;
    std::error_code ec;
    // A folder that cannot be opened or read stops the loop, leaving the entries found so far.
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        const std::size_t dot = name.find('.');
        // The suffix starts at the first '.', so "ab_0-2.x.y" is compared as ".x.y".
        const std::string_view suffix = dot == std::string::npos ? "" : std::string_view(name).substr(dot);
        if (suffix != kLaunchStatusSuffix && suffix != kLaunchOutputSuffix)
            continue;
        const std::string stem = name.substr(0, dot);
        // The last "_0-" splits id from number, so an id may contain "_0-" itself.
        const std::size_t mark = stem.rfind("_0-");
        if (mark == std::string::npos)
            continue;
        const std::string id = stem.substr(0, mark);
        const int k = smallNumber(std::string_view(stem).substr(mark + 3));
        if (k < 1 || !isSafeLaunchRequestId(id))
            continue;
        // Keeps the smallest k per id: with "ab_0-3" and "ab_0-2" files present, ab maps to 2.
        auto [at, inserted] = first.emplace(id, k);
        if (!inserted && k < at->second)
            at->second = k;
    }
    return first;
}

} // namespace

// Gives one name per log line, in the same order, with "" where no name can be made.
std::vector<std::string> launchResultNames(const std::vector<std::string>& logLines, const std::string& folder) {
    std::vector<std::string> names;
    names.reserve(logLines.size());
    std::map<std::string, int> first;
    bool listed = false;
    std::map<std::string, int> seen; // list entries met so far, by launch request id
    for (const std::string& line : logLines) {
        // Field 2 holds the launch request id and field 10 the launch number.
        const std::string id = executionLogField(line, 2);
        const int number = smallNumber(executionLogField(line, 10));
        // A positive number names a launch of the item. A missing or unreadable number gives ""
        // without looking at the id.
        if (number != 0) {
            names.push_back(number > 0 ? launchResultName(id, number) : std::string());
            continue;
        }
        if (!isSafeLaunchRequestId(id)) {
            names.emplace_back();
            continue;
        }
        // The folder is read at most once, and only when a line for a simple-list program appears.
        if (!listed) {
            first = firstListEntries(folder);
            listed = true;
        }
        const auto known = first.find(id);
        // List entries of an id are numbered upward from the lowest k already in the folder, or
        // from 1 if there is none. With an "ab_0-4" file present, two such lines for ab give
        // "ab_0-4" and then "ab_0-5".
        const int k = (known == first.end() ? 1 : known->second) + seen[id]++;
        names.push_back(launchResultName(id, 0, k));
    }
    return names;
}

// The status on its first line and the output byte count on a second, as "output 120".
std::string launchStatusText(const std::string& status, long long outputBytes) {
    return status + "\noutput " + std::to_string(outputBytes) + "\n";
}

namespace {
constexpr std::string_view kLaunchEnded = "launch-ended ";
}

// For record 12 and launch "ab_3" this gives "launch-ended 12 ab_3".
std::string launchEndedMessage(int recNo, const std::string& launchName) {
    return std::string(kLaunchEnded) + std::to_string(recNo) + " " + launchName;
}

// Sets recNo and launchName only on success, leaving them unchanged when the line is refused.
bool parseLaunchEndedMessage(const std::string& line, int& recNo, std::string& launchName) {
    if (line.rfind(kLaunchEnded, 0) != 0)
        return false;
    const std::string rest = line.substr(kLaunchEnded.size());
    const auto blank = rest.find(' ');
    if (blank == std::string::npos)
        return false;
    int n = 0;
    const auto res = std::from_chars(rest.data(), rest.data() + blank, n);
    // The record number must fill everything up to the blank and be positive, so "launch-ended 0
    // ab_3" and "launch-ended 1x ab_3" are refused.
    if (res.ec != std::errc() || res.ptr != rest.data() + blank || n <= 0)
        return false;
    const std::string name = rest.substr(blank + 1);
    // Only a name that launchResultName could have made: "<id>_<n>" or "<id>_0-<k>".
    const auto underscore = name.rfind('_');
    if (underscore == std::string::npos || underscore == 0 || !isSafeLaunchRequestId(name.substr(0, underscore)))
        return false;
    // "<n>" for a launch of the item, "0-<k>" for a program of its simple list, without leading zeros.
    std::string number = name.substr(underscore + 1);
    // The last '_' separates the id, so "my_job_0-2" has the id "my_job" and the number "0-2",
    // which is checked here as "2".
    if (number.rfind("0-", 0) == 0)
        number = number.substr(2);
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos ||
        (number.size() > 1 && number[0] == '0'))
        return false;
    recNo = n;
    launchName = name;
    return true;
}

} // namespace kelvane
