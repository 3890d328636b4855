/*
 * Decides whether the main window may close, builds its captions, and writes or removes the
 * desktop autostart entry of an application folder. The entry's file name comes from a hash of the
 * folder's absolute path, so AutostartEntryPath, AutostartEntryExists and SetRunAtPCStartup agree
 * because they share absoluteFolder. The entry's Exec line quotes both the KelvaneStart path and
 * the folder.
 */
#include "ShellRules.h"

#include "Words.h"
#include "dbf/EngineError.h"
#include "dbf/FileIo.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace kelvane {

ExitDecision ConfirmExit(SchedulerState state, bool serviceMode, bool locked, const std::string& exitConfirm) {
    // A non-Normal state or service mode refuses before the lock is looked at, so a locked service
    // window gets Refuse, not RefuseLocked; only "Y" asks, and any other setting allows.
    if (state != SchedulerState::Normal || serviceMode)
        return ExitDecision::Refuse;
    if (locked)
        return ExitDecision::RefuseLocked;
    return exitConfirm == "Y" ? ExitDecision::AskExitNotice : ExitDecision::Allow;
}

const char* LockedExitMessage() {
    return "Can not close Kelvane while it is locked. Press the lock button and supply a valid password to unlock "
           "Kelvane.";
}

std::string MainCaption(bool serviceMode) {
    // Gives "Kelvane  --  Desktop Job Scheduler", with "**" in place of "--" in service mode.
    return std::string("Kelvane  ") + (serviceMode ? "**" : "--") + "  Desktop Job Scheduler";
}

std::string ServiceCaption(std::string caption) {
    // Every "  --  " becomes "  **  "; the replacement has the same length, so searching on six
    // characters later skips it.
    for (std::size_t at = caption.find("  --  "); at != std::string::npos; at = caption.find("  --  ", at + 6))
        caption.replace(at, 6, "  **  ");
    return caption;
}

namespace {

std::string absoluteFolder(const std::string& appDir) {
    std::error_code ec;
    auto path = std::filesystem::weakly_canonical(std::filesystem::absolute(appDir, ec), ec);
    std::string text = (ec ? std::filesystem::absolute(appDir) : path).lexically_normal().string();
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

} // namespace

std::string AutostartEntryPath(const std::string& appDir) {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const char* home = std::getenv("HOME");
    // Any non-empty XDG_CONFIG_HOME is used; otherwise $HOME/.config, or "/.config" when HOME is
    // unset.
    const std::string base = config && *config ? config : std::string(home ? home : "") + "/.config";
    // One entry per application folder (FNV-1a of its absolute path), so that folders never share one.
    std::uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : absoluteFolder(appDir)) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    char name[64];
    // %016llx pads the hash to 16 hex digits, so every name is 37 characters long, within the
    // 64-byte buffer.
    std::snprintf(name, sizeof name, "KelvaneStart-%016llx.desktop", static_cast<unsigned long long>(hash));
    return base + "/autostart/" + name;
}

bool AutostartEntryExists(const std::string& appDir) {
    std::error_code ec;
    return std::filesystem::is_regular_file(AutostartEntryPath(appDir), ec);
}

namespace {

// A desktop entry's Exec= argument: quoted, with its reserved characters escaped; then the value as a
// whole escaped as every string of a desktop entry is (a backslash written twice once more).
std::string execArgument(const std::string& arg) {
    // For example, /a b$c becomes "/a b\$c" in quotes, and the second pass doubles that backslash
    // to "/a b\\$c"; a '%' is doubled so that it does not start a field code.
    std::string quoted = "\"";
    for (char c : arg) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted += '\\';
        if (c == '%')
            quoted += '%';
        quoted += c;
    }
    quoted += '"';
    std::string out;
    for (char c : quoted) {
        if (c == '\\')
            out += '\\';
        out += c;
    }
    return out;
}

} // namespace

bool SetRunAtPCStartup(const std::string& appDirectory, bool on) {
    const std::string path = AutostartEntryPath(appDirectory);
    const std::string appDir = absoluteFolder(appDirectory);
    if (on && containsControlCharacter(appDir))
        return false; // a line break would add lines to the entry
    if (!on)
        return ::unlink(path.c_str()) == 0 || errno == ENOENT;
    std::error_code ec;
    // Errors here are not reported; a missing folder shows up as a failed write below, which
    // returns false.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    const std::string entry = "[Desktop Entry]\nType=Application\nName=Kelvane\nComment=Desktop job scheduler\n"
                              "Exec=" +
                              execArgument(appDir + "/KelvaneStart") + " " + execArgument(appDir) +
                              " /S:N\nTerminal=false\nX-GNOME-Autostart-enabled=true\n";
    try {
        dbf::writeFileAtomically(path, entry, 0644);
        return true;
    } catch (const dbf::EngineError&) {
        return false;
    }
}

} // namespace kelvane
