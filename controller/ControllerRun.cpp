/*
 * Carries out the steps of one scheduled-item run without any window. The item's profile is read
 * into a ControllerProfile where every absent value is "MISSING", and its command text is mapped
 * to a CommandKind; the power actions, printing, file monitoring, closing of applications and the
 * hand-over to the launcher are done through the MOR functions. The list utilities share one
 * pattern: readRunListFile, parse, and on damage return the reason from damaged() with the list
 * left on disk, otherwise act and then delete the list. RecordRunFailure appends a failed run to
 * the operation log and swallows its own errors.
 */
#include "ControllerRun.h"

#include "DateTime.h"
#include "FileInfo.h"
#include "IniFile.h"
#include "LogRotation.h"
#include "MOR002.h"
#include "RunFiles.h"
#include "Words.h"
#include "dbf/FileIo.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <unistd.h>

namespace fs = std::filesystem;

namespace kelvane::controller {

namespace {

// "The print list <path> cannot be read: <why>" for a list that was read but is damaged.
std::string damaged(const char* list, const std::string& path, const std::string& why) {
    return std::string("The ") + list + " " + path + " cannot be read: " + why;
}

// Trims, then accepts an optional leading '+' or '-' and digits with nothing after them. For
// example " +12 " gives 12 and "-3" gives -3, while "12x", "+" alone or a value beyond the range
// of long gives nullopt.
std::optional<long> wholeNumber(const std::string& text) {
    const std::string t = trimmed(text);
    long value = 0;
    const char* begin = t.data() + (t.size() > 1 && t[0] == '+' ? 1 : 0);
    const auto res = std::from_chars(begin, t.data() + t.size(), value);
    if (t.empty() || res.ec != std::errc() || res.ptr != t.data() + t.size())
        return std::nullopt;
    return value;
}

// A count of zero or less makes no request. Each attempt is counted whatever it leaves in the
// error buffer, which is not read.
void printCopies(const std::string& file, long copies, int& requests) {
    for (long copy = 0; copy < copies; ++copy) {
        char error[250] = {};
        MORPrintNoWait(file.c_str(), "", error, 12);
        ++requests;
    }
}

// A failed unlink is ignored, so a list that cannot be removed stays on disk.
void removeFile(const std::string& path) {
    ::unlink(path.c_str());
}

} // namespace

std::string ControllerCaption(const std::string& recordNumber) {
    return "MOR CONTROLLER ID: " + trimmed(recordNumber);
}

ControllerProfile ReadControllerProfile(const std::string& appDir, int recNo) {
    ControllerProfile p;
    IniFile ini;
    try {
        // A profile that cannot be loaded gives the all-"MISSING" defaults rather than an error.
        ini.load(runfiles::profile(appDir, recNo));
    } catch (const std::exception&) {
        return p; // unreadable reads as absent
    }
    auto get = [&](const char* key) { return ini.value(kProfileSection, key, kMissing); };
    p.title = get("TITLE");
    p.command = get("COMMAND");
    p.parameters = get("PARMS");
    p.workingDirectory = get("WRK_DIR");
    // Only the sound file name is trimmed; the other values are kept as stored.
    p.wavFile = trimmed(get("WAV FILE"));
    p.wavPlay = get("WAV PLAY");
    p.confirm = get("CONFIRM");
    p.descSize = get("DESC_SIZE");
    return p;
}

std::string ReadDescription(const std::string& appDir, int recNo, const std::string& descSize) {
    const std::string path = runfiles::description(appDir, recNo);
    // DESC_SIZE must only be a whole number; the buffer is sized from the file's real size.
    if (descSize == kMissing || !dbf::fileExists(path) || !wholeNumber(descSize))
        return {};
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec)
        return {};
    // Every line end as CR LF, as the description box shows it: room for a CR before every byte.
    std::string text(static_cast<std::size_t>(size) * 2 + 1, '\0');
    MORFileToStringWithCRLF(path.c_str(), text.data(), static_cast<int>(text.size()));
    // The text is cut at the first NUL, which drops the unused part of the buffer.
    text.resize(std::strlen(text.c_str()));
    return text;
}

CommandKind CommandKindOf(const std::string& command) {
    // The match is exact and case-sensitive: "MISSING" gives Missing, and any other text is an
    // Ordinary command.
    static const std::pair<const char*, CommandKind> kinds[] = {
        {"MOR-PRECMD-SHUTDOWN-PC", CommandKind::Shutdown},
        {"MOR-PRECMD-SHUTDOWN-PC-FORCE", CommandKind::ShutdownForce},
        {"MOR-PRECMD-RESTART-PC", CommandKind::Restart},
        {"MOR-PRECMD-RESTART-PC-FORCE", CommandKind::RestartForce},
        {"MOR-PRECMD-GENERAL-POPUP-MESSAGE", CommandKind::Popup},
        {"MOR-PRECMD-PRINT-DOCUMENT", CommandKind::Print},
        {"MOR-PRECMD-MONITOR-FILES", CommandKind::Monitor},
        {"MOR-PRECMD-CLOSE-APPLICATIONS", CommandKind::CloseApps},
        {kMissing, CommandKind::Missing},
    };
    for (const auto& [text, kind] : kinds)
        if (command == text)
            return kind;
    return CommandKind::Ordinary;
}

void RunPowerCommand(CommandKind kind, int osFamily, const std::string& appDir, int recNo) {
    // The profile is removed for every kind, including those the switch below does nothing for.
    DeleteProfile(appDir, recNo);
    const bool first = osFamily == 2000;
    switch (kind) {
    case CommandKind::Shutdown:
        first ? MORPCShutdownPowerOff() : MORPCShutdownPowerOff_NT();
        break;
    case CommandKind::ShutdownForce:
        first ? MORPCShutdownPowerOffForce() : MORPCShutdownPowerOff_NTForce();
        break;
    case CommandKind::Restart:
        first ? MORPCReboot() : MORPCRestart_NT();
        break;
    case CommandKind::RestartForce:
        first ? MORPCRebootForce() : MORPCRestart_NTForce();
        break;
    default:
        break;
    }
}

std::optional<std::string> EnterWorkingDirectory(const std::string& folder, const std::string& title) {
    const std::string dir = trimmed(folder);
    if (dir.empty())
        return std::nullopt;
    if (::chdir(dir.c_str()) == 0)
        return std::nullopt;
    // The system's error text explains the failure, and "\r\r" splits the message into paragraphs
    // in the dialog.
    return "The working directory \"" + dir + "\" of the scheduled item \"" + title +
           "\" cannot be made current: " + std::strerror(errno) + ".\r\rThe item was not run.";
}

void PreparePopupProfile(const std::string& appDir, int recNo) {
    // The application folder becomes current before the profile is rewritten; a failed load or
    // save throws out of here as well.
    if (::chdir(appDir.c_str()) != 0)
        throw std::runtime_error("cannot enter " + appDir);
    const std::string path = runfiles::profile(appDir, recNo);
    IniFile ini;
    ini.load(path);
    ini.setValue(kProfileSection, "COMMAND", runfiles::popupProgram(appDir));
    ini.setValue(kProfileSection, "PARMS", std::to_string(recNo));
    ini.setValue(kProfileSection, "WRK_DIR", appDir);
    ini.save(path, 0600);
}

void LaunchAndWait(const std::string& appDir, int recNo) {
    MORKelvaneLaunchAndWait(std::to_string(recNo).c_str(), appDir.c_str());
}

PrintOutcome PrintFromList(const std::string& appDir, int recNo) {
    PrintOutcome outcome;
    const std::string listPath = runfiles::printList(appDir, recNo);
    // No text means there is nothing to print, and completed stays false with `problem` as
    // readRunListFile left it.
    const std::optional<std::string> text = readRunListFile(listPath, outcome.problem);
    if (!text)
        return outcome;
    const RunListEntries<PrintListEntry> list = readPrintList(*text);
    if (!list.problem.empty()) {
        outcome.problem = damaged("print list", listPath, list.problem);
        return outcome;
    }
    for (const PrintListEntry& entry : list.entries) {
        // Entries before a bad copies value are already printed and the list stays, so a later run
        // of the same list prints them again.
        const std::optional<long> copies = wholeNumber(entry.copies);
        if (!copies)
            return outcome; // the run stops at this line; the list stays for the next preparation to replace
        // Entries of any kind other than FILE or DIR are skipped.
        if (entry.kind == "FILE") {
            printCopies(entry.path, *copies, outcome.requests);
        } else if (entry.kind == "DIR") {
            // Files of the folder itself, hidden ones included; subfolders are not entered.
            std::vector<std::string> files;
            std::error_code ec;
            // An error ends the listing, but the files gathered before it are still printed.
            for (fs::directory_iterator it(entry.path, ec), end; !ec && it != end; it.increment(ec))
                if (it->is_regular_file(ec))
                    files.push_back(it->path().string());
            // Sorted by full path, so copies go out in name order whatever order the folder gives.
            std::sort(files.begin(), files.end());
            for (const std::string& file : files)
                printCopies(file, *copies, outcome.requests);
        }
    }
    removeFile(listPath);
    outcome.completed = true;
    return outcome;
}

MonitorOutcome CheckMonitoredFiles(const std::string& appDir, int recNo, const std::function<void()>& fault) {
    MonitorOutcome outcome;
    outcome.reportPath = runfiles::changeReport(appDir, recNo);
    // The report is emptied at the start, before the list is read, so an earlier report never
    // survives a run.
    std::ofstream report(outcome.reportPath, std::ios::binary | std::ios::trunc);
    const std::string listPath = runfiles::monitorList(appDir, recNo);
    const std::optional<std::string> text = readRunListFile(listPath, outcome.problem);
    // Unlike printing, only a problem stops here: a list that gives no text and no problem is read
    // as an empty list.
    if (!outcome.problem.empty())
        return outcome;
    const RunListEntries<MonitorListEntry> list = readMonitorList(text.value_or(""));
    if (!list.problem.empty()) {
        outcome.problem = damaged("monitor list", listPath, list.problem);
        return outcome;
    }
    for (const MonitorListEntry& entry : list.entries) {
        try {
            if (entry.kind != "FILE")
                continue;
            TFileInfoRecord now; // a file that is gone keeps these unset values
            GetFileInfo(entry.path, now);
            const std::string afterModified = DateTimeStampText(now.lastWrite);
            const std::string afterCreated = DateTimeStampText(now.created);
            const std::string afterSize = plainNumber(now.size);
            // The three values are compared as text against those recorded in the list; any one
            // differing reports the file.
            if (afterModified == entry.modified && afterCreated == entry.created && afterSize == entry.size)
                continue;
            report << changeReportEntry(entry.path, entry.modified, afterModified, entry.created, afterCreated,
                                        entry.size, afterSize);
            report.flush();
            // A write failure goes to the catch below, so the file is not counted, `fault` is
            // told, and the next entry is still checked.
            if (!report)
                throw std::runtime_error("cannot write the change report");
            ++outcome.changed;
        } catch (const std::exception&) {
            if (fault)
                fault();
        }
    }
    // The list is removed even when some files could not be checked.
    removeFile(listPath);
    return outcome;
}

std::string ChangeReportText(const std::string& reportPath) {
    std::string text;
    try {
        dbf::readFile(reportPath, text);
    } catch (const std::exception&) {
        return {};
    }
    std::string out;
    // CR LF and a lone CR both become one LF; for example "a\r\nb\rc" becomes "a\nb\nc".
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            out += '\n';
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string ChangeReportPrintTitle() {
    return "Kelvane Notice Of Files That Have Changed.  " + FormatDateTime("mmm dd, yyyy hh:nn", Now());
}

std::string CloseApplications(const std::string& appDir, int recNo) {
    const std::string listPath = runfiles::closeList(appDir, recNo);
    std::string problem;
    // Read here too, since MOR002 cannot tell its caller that a list was unreadable.
    if (const auto text = readRunListFile(listPath, problem)) {
        const RunListEntries<CloseRecord> list = readCloseList(*text);
        if (!list.problem.empty())
            return damaged("close list", listPath, list.problem);
        MORCloseOtherApps(listPath.c_str());
    }
    // Empty after a successful close, and also when readRunListFile gives no text without naming a
    // problem.
    return problem;
}

void DeleteProfile(const std::string& appDir, int recNo) {
    removeFile(runfiles::profile(appDir, recNo));
}

void RecordRunFailure(const std::string& appDir, int recNo, const std::string& problem) {
    try {
        const std::string log = runfiles::operationLog(appDir);
        std::error_code ec;
        // Errors are ignored here; a folder that is still missing makes the append fail, and this
        // function swallows that.
        fs::create_directories(fs::path(log).parent_path(), ec); // the append creates only the file
        rotateLogWhenFull(log, kOperationLogLimit);
        // Control characters are blanked so that a problem quoting line breaks still takes one log
        // line.
        const std::string entry = blankControlCharacters("MORSchedulerController^Run^Item " + std::to_string(recNo) +
                                                         ": the run failed: " + problem);
        MORStringAppendToFile(log.c_str(), entry.c_str());
    } catch (const std::exception&) {
        // Nothing is left to tell: the caller shows the problem and ends with a failure status.
    }
}

} // namespace kelvane::controller
