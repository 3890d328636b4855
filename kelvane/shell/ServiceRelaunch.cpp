/*
 * Builds systemctl command lines for the user unit, runs them through RunAndWait, and writes,
 * recognises and removes the unit file of one application folder. The folder is always brought to
 * one absolute spelling first, and execStartLine is shared by the unit text and by
 * ServiceUnitRunsFolder, so a unit written here is recognised later. Folders that cannot be
 * written into a unit are refused before any text is made. Install checks the old unit before
 * overwriting it; remove stops and disables before deleting.
 */
#include "ServiceRelaunch.h"

#include "Words.h"
#include "dbf/FileIo.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <pwd.h>
#include <unistd.h>

namespace kelvane {

namespace fs = std::filesystem;

namespace {

// With the default command, {"stop"} gives systemctl --user stop kelvane.service; the result is
// empty when the configured command is blank.
std::vector<std::string> userUnitCommand(std::initializer_list<const char*> verbs) {
    std::vector<std::string> arguments{"--user"};
    arguments.insert(arguments.end(), verbs.begin(), verbs.end());
    arguments.emplace_back(kServiceUnitName);
    return SystemctlWords(arguments);
}

// The same absolute spelling as the autostart entry's, so that both name a folder alike.
std::string absoluteFolder(const std::string& appDir) {
    std::error_code ec;
    // A relative folder is made absolute against the current folder, then symlinks along its
    // existing part are resolved; a failing step is skipped. For example, "app/" under /home/u
    // gives "/home/u/app".
    fs::path path = fs::absolute(appDir, ec);
    if (ec)
        path = appDir;
    const fs::path canonical = fs::weakly_canonical(path, ec);
    std::string text = (ec ? path : canonical).lexically_normal().string();
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

bool plainUnitCharacter(char c) {
    // The '\0' test matters: strchr also finds the string's terminator, so a NUL would otherwise
    // count as plain.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           (c != '\0' && std::strchr("/._-+,:=@", c) != nullptr);
}

// For "/opt/k" this is ExecStart=/opt/k/kelvane /D:/opt/k /S:Y; matching an installed unit depends
// on this text being built the same way both times.
std::string execStartLine(const std::string& folder) {
    return "ExecStart=" + UnitCommandWord(folder + "/kelvane", true) + " " + UnitCommandWord("/D:" + folder) + " /S:Y";
}

std::string homeFolder() {
    // HOME when set and non-empty, else the password entry of the effective user, else an empty
    // string.
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    const passwd* entry = ::getpwuid(::geteuid());
    return entry && entry->pw_dir ? entry->pw_dir : "";
}

} // namespace

std::vector<std::string> SystemctlWords(const std::vector<std::string>& arguments) {
    std::vector<std::string> words = configuredCommand("KELVANE_SYSTEMCTL_COMMAND", "systemctl");
    if (words.empty())
        return words; // a command of blanks runs nothing
    words.insert(words.end(), arguments.begin(), arguments.end());
    return words;
}

std::vector<std::string> ServiceStartWords() {
    return userUnitCommand({"start"});
}
std::vector<std::string> ServiceIsActiveWords() {
    return userUnitCommand({"is-active", "--quiet"});
}
std::vector<std::string> ServiceStopWords() {
    return userUnitCommand({"stop"});
}
std::vector<std::string> ServiceEnableWords() {
    return userUnitCommand({"enable"});
}
std::vector<std::string> ServiceDisableWords() {
    return userUnitCommand({"disable"});
}
std::vector<std::string> DaemonReloadWords() {
    return SystemctlWords({"--user", "daemon-reload"});
}

int StartService() {
    return RunAndWait(ServiceStartWords());
}

int StopService() {
    return RunAndWait(ServiceStopWords());
}

// With --quiet, systemctl reports through its exit status only, and 0 means active.
bool ServiceIsActive() {
    return RunAndWait(ServiceIsActiveWords()) == 0;
}

std::optional<std::string> ServiceFolderProblem(const std::string& appDir) {
    // The checks run on the absolute form, the spelling that would go into the unit.
    const std::string folder = absoluteFolder(appDir);
    if (containsControlCharacter(folder))
        return "The Kelvane service cannot run this application folder: its path holds a line break or another "
               "control character, which cannot be written into a unit file.";
    if (!isValidUtf8(folder))
        return "The Kelvane service cannot run this application folder: its path is not UTF-8, which systemd does "
               "not accept in a unit file.";
    if (folder.find_first_of("\"'\\") != std::string::npos)
        return "The Kelvane service cannot run " + folder +
               ": its path holds a quote or a backslash, which systemd does not accept in the path of a program.";
    return std::nullopt;
}

std::string UnitCommandWord(const std::string& word, bool program) {
    std::string escaped;
    // An empty word is quoted so that it still counts as a word.
    bool quoted = word.empty();
    for (char c : word) {
        if (!plainUnitCharacter(c))
            quoted = true;
        if (c == '\\' || c == '"')
            escaped += '\\';
        if (c == '%' || (c == '$' && !program))
            escaped += c;
        escaped += c;
    }
    // "/my dir/50%" holds a space and comes out quoted as "/my dir/50%%"; the argument "$X" comes
    // out quoted as "$$X", since '$' is not plain.
    return quoted ? "\"" + escaped + "\"" : escaped;
}

std::optional<std::string> ServiceUnitText(const std::string& appDir) {
    if (ServiceFolderProblem(appDir))
        return std::nullopt;
    const std::string folder = absoluteFolder(appDir);
    // "-" before the stop command: a kelvane that has already ended is no failure of the stop. KillMode=process:
    // the runs the scheduler started go on when it stops, as they do when it ends otherwise.
    return "# The Kelvane service. Written by `kelvanectl service install`, taken away by `kelvanectl service "
           "remove`.\n"
           "[Unit]\n"
           "Description=Kelvane job scheduler (service mode)\n"
           "\n"
           "[Service]\n"
           "Type=simple\n"
           // Off-screen whatever display the user manager knows: a service outlives the desktop session.
           "Environment=QT_QPA_PLATFORM=offscreen\n" +
           execStartLine(folder) + "\nExecStop=" + UnitCommandWord("-" + folder + "/kelvanectl", true) + " --appdir " +
           UnitCommandWord(folder) +
           " post 2026\n"
           "Restart=on-failure\n"
           "KillMode=process\n"
           "\n"
           "[Install]\n"
           "WantedBy=default.target\n";
}

std::string ServiceUnitPath() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is invalid by the base directory rules and is ignored.
    const std::string base = config && *config == '/' ? config : homeFolder() + "/.config";
    return base + "/systemd/user/" + kServiceUnitName;
}

bool ServiceUnitInstalled() {
    std::error_code ec;
    return fs::is_regular_file(ServiceUnitPath(), ec);
}

bool ServiceUnitRunsFolder(const std::string& appDir) {
    if (ServiceFolderProblem(appDir))
        return false;
    std::string text;
    try {
        // An unreadable or absent unit file, whether it is reported by false or by an exception,
        // counts as not running the folder.
        if (!dbf::readFile(ServiceUnitPath(), text))
            return false;
    } catch (const std::exception&) {
        return false;
    }
    const std::string line = execStartLine(absoluteFolder(appDir));
    // Each occurrence is tried in turn until one stands as a whole line: it starts the text or
    // follows a newline, and it ends the text or meets a newline or carriage return, so a line
    // with more arguments after /S:Y does not count.
    for (std::size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) {
        const bool lineStart = at == 0 || text[at - 1] == '\n';
        const std::size_t end = at + line.size();
        const bool lineEnd = end == text.size() || text[end] == '\n' || text[end] == '\r';
        if (lineStart && lineEnd)
            return true;
    }
    return false;
}

ServiceUnitChange InstallServiceUnit(const std::string& appDir) {
    ServiceUnitChange change;
    change.unitPath = ServiceUnitPath();
    if (auto problem = ServiceFolderProblem(appDir)) {
        change.error = problem;
        return change;
    }
    // This is decided before writing, because afterwards the file would name this folder.
    change.replacedOther = ServiceUnitInstalled() && !ServiceUnitRunsFolder(appDir);
    std::error_code ec;
    // Errors here are not reported; they are left to show up in the write below.
    fs::create_directories(fs::path(change.unitPath).parent_path(), ec);
    try {
        // ServiceUnitText has a value here because the same folder check passed above; 0644 lets
        // all read the file and only its owner write it.
        dbf::writeFileAtomically(change.unitPath, *ServiceUnitText(appDir), 0644);
    } catch (const std::exception& e) {
        change.error = e.what();
        return change;
    }
    // The reload runs only after a successful write, and its status is reported rather than
    // treated as an error.
    change.reloadStatus = RunAndWait(DaemonReloadWords());
    return change;
}

ServiceUnitChange RemoveServiceUnit() {
    ServiceUnitChange change;
    change.unitPath = ServiceUnitPath();
    change.wasInstalled = ServiceUnitInstalled();
    if (!change.wasInstalled)
        return change; // a kelvane.service found elsewhere is not ours to stop
    // The exit statuses of stop and disable are not checked; removal goes on either way.
    StopService();
    // Before the file goes: disable reads its [Install] section to know which links to take away.
    RunAndWait(ServiceDisableWords());
    // ENOENT counts as removed, since the file may have gone between the check and the unlink.
    if (::unlink(change.unitPath.c_str()) != 0 && errno != ENOENT) {
        change.error = "Cannot remove " + change.unitPath + ": " + std::strerror(errno);
        return change;
    }
    change.reloadStatus = RunAndWait(DaemonReloadWords());
    return change;
}

} // namespace kelvane
