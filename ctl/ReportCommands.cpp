// Commands of the reports and exports of scheduled items: report, export-list.
#include "AppPaths.h"
#include "CtlFrame.h"
#include "CtlLogin.h"
#include "engine/ScheduleList.h"
#include "logs/GeneralReport.h"
#include "logs/ListExport.h"
#include "store/SchedItemInfo.h"

#include <algorithm>
#include <cctype>
#include <ostream>

namespace kelvane::ctl {

namespace {

// The list as kelvane shows it (as `list` prints it), all items reloaded.
std::vector<ListExportRow> displayedRows() {
    // Every item is reloaded before rows are built, so the export matches what `list` prints now.
    // An unavailable table stops the command instead of exporting an empty list.
    ScheduleList list = PreparedScheduleList();
    if (list.RefreshScheduleList(102).tableUnavailable)
        throw CommandError(kTableUnavailable);
    return ListExportRows(list);
}

std::string withLineFeeds(std::string text) {
    std::string out;
    out.reserve(text.size());
    // Drops a CR only when an LF follows it, so a lone CR or a final CR stays. For example,
    // "a\r\nb\r" becomes "a\nb\r".
    for (std::size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n'))
            out += text[i];
    return out;
}

std::string oneLine(std::string text) {
    // Each LF becomes a space, so "x\ny" becomes "x y", keeping a failure message on one line.
    std::replace(text.begin(), text.end(), '\n', ' ');
    return text;
}

int reportCommand(const Command& self, Context& ctx, const std::vector<std::string>& args) {
    expectArgs(self, args, 0, 1);
    // Without an argument the report covers all items through kAllItems. A given number must name
    // an existing item, which is checked before any report is written.
    const std::int32_t recNo = args.empty() ? kAllItems : parseRecordNumber(args[0]);
    // Called only for its login check; any logged-in user may produce the report.
    loggedInUser(ctx);
    if (recNo != kAllItems && !SchedItemExists(recNo))
        throw CommandError("there is no scheduled item with record number " + std::to_string(recNo));
    const GeneralReport report = WriteGeneralReport(recNo);
    // The report text is printed even when the file could not be written, in which case the reason
    // goes to err and the exit code is 1.
    ctx.out << withLineFeeds(report.text);
    if (report.fileWritten)
        return 0;
    ctx.err << "kelvanectl: the report file " << GeneralReportPath() << " could not be written: " << report.problem
            << "\n";
    return 1;
}

// The delimiter of --delimiter: one of the export dialog's entries, "tab" for the tab character.
std::string delimiterArgument(const std::string& value) {
    std::string lower = value;
    // "tab" is matched in any letter case, while every other entry must match exactly.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    if (lower == "tab")
        return "\t";
    const auto& entries = DelimiterEntries();
    if (value != "Tab" && std::find(entries.begin(), entries.end(), value) != entries.end())
        return DelimiterOfEntry(value);
    std::string allowed;
    for (const auto& entry : entries)
        allowed += entry == "Tab" ? std::string(" tab") : " " + entry;
    throw UsageError("not a delimiter: \"" + value + "\" (one of:" + allowed + ")");
}

int exportListCommand(const Command& self, Context& ctx, const std::vector<std::string>& args) {
    TExportInfo request;
    request.delimiter = DelimiterEntries()[kDefaultDelimiterEntry];
    std::string format;
    bool textOptions = false;
    std::vector<std::string> files;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // An option that needs a value but comes last has no value here, so it falls to the "--"
        // branch and gives the usage error.
        const bool hasValue = i + 1 < args.size();
        if (a == "--format" && hasValue) {
            format = args[++i];
        } else if (a == "--delimiter" && hasValue) {
            request.delimiter = delimiterArgument(args[++i]);
            // textOptions records that a text-only option was given, even one equal to the
            // default, so dbf can refuse it below.
            textOptions = true;
        } else if (a == "--quotes") {
            request.withQuotes = true;
            textOptions = true;
        } else if (a.rfind("--", 0) == 0) {
            throw UsageError("usage: kelvanectl " + self.name + " " + self.usage);
        } else {
            files.push_back(a);
        }
    }
    if (format == "txt")
        request.format = kExportText;
    else if (format == "dbf")
        request.format = kExportTable;
    else
        throw UsageError("usage: kelvanectl " + self.name + " " + self.usage);
    // Exactly one FILE is allowed, and it must not be only spaces and tabs.
    if (files.size() != 1 || files[0].find_first_not_of(" \t") == std::string::npos)
        throw UsageError("usage: kelvanectl " + self.name + " " + self.usage);
    if (request.format == kExportTable && textOptions)
        throw UsageError("--delimiter and --quotes apply to --format txt only");
    request.fileName = files[0];
    // The login comes after every argument check, so usage errors are reported without one.
    loggedInUser(ctx);
    const ListExportResult result = ExportList(displayedRows(), request);
    const auto& messages = result.messages;
    if (result.written) {
        for (const auto& message : messages)
            ctx.out << message << "\n";
        return 0;
    }
    // The last message says what failed; those before it what was done on the way.
    for (std::size_t i = 0; i + 1 < messages.size(); ++i)
        ctx.out << messages[i] << "\n";
    throw CommandError(messages.empty() ? std::string("nothing exported") : oneLine(messages.back()));
}

} // namespace

std::vector<Command> reportCommands() {
    return {
        makeCommand("report", "[N]",
                    "the general report of item N, or of all items; also written to Reports/MainReport1.txt "
                    "(CR LF line ends there)",
                    reportCommand),
        makeCommand("export-list", "--format txt|dbf [--delimiter C|tab] [--quotes] FILE",
                    "export the list in list order (as `list` prints it) to a delimited text file (delimiter "
                    "\"@\" unless given) or a FoxPro table",
                    exportListCommand),
    };
}

} // namespace kelvane::ctl
