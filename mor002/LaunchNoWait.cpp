// Launch without waiting.
#include "Guard.h"
#include "MOR002.h"
#include "StartRoutine.h"
#include "dbf/FileIo.h"

#include <algorithm>
#include <cstdlib>
#include <unistd.h>

using namespace kelvane::mor002;
using kelvane::configuredCommand;
using kelvane::splitWords;

extern "C" {

// Null arguments become empty strings; the launch is detached, so its result is dropped, nothing
// is left to reap and the caller always gets 0.
int MORLaunchNoWait(const char* file, const char* parameters, const char* workingDirectory, int showCommand) {
    return guarded(0, [&] {
        startProcess(file ? file : "", parameters ? parameters : "", workingDirectory ? workingDirectory : "",
                     showCommand, true);
        return 0;
    });
}

} // extern "C"

namespace {

// Keeps the text before the first LF minus trailing CR and blanks: "text/plain\r\n" gives
// "text/plain", and text without LF is kept whole.
std::string firstLine(std::string text) {
    text = text.substr(0, text.find('\n'));
    while (!text.empty() && (text.back() == '\r' || text.back() == ' '))
        text.pop_back();
    return text;
}

// The Exec= program of a desktop entry of the XDG data folders, found on PATH when it is a bare name.
std::string desktopProgram(const std::string& desktopId) {
    std::vector<std::string> folders;
    const char* home = std::getenv("XDG_DATA_HOME");
    const char* user = std::getenv("HOME");
    folders.push_back(home && *home ? home : std::string(user ? user : "") + "/.local/share");
    const char* dirs = std::getenv("XDG_DATA_DIRS");
    std::string list = dirs && *dirs ? dirs : "/usr/local/share:/usr/share";
    // The <= bound also visits the field after a trailing colon. Example:
    // "/usr/local/share:/usr/share" gives "/usr/local/share" (colon at 16), then "/usr/share" up
    // to size 27, and at becomes 28, which ends the loop.
    for (std::size_t at = 0; at <= list.size();) {
        const std::size_t end = std::min(list.find(':', at), list.size());
        folders.push_back(list.substr(at, end - at));
        at = end + 1;
    }
    for (const auto& folder : folders) {
        std::string entry;
        if (!kelvane::dbf::readFile(folder + "/applications/" + desktopId, entry))
            continue;
        // Only an Exec= that starts a line counts, the first one in the file wins, and the 6
        // characters skipped below are "\nExec=".
        const std::size_t exec = entry.find("\nExec=");
        if (exec == std::string::npos)
            continue;
        const auto words = splitWords(firstLine(entry.substr(exec + 6)));
        if (words.empty())
            continue;
        // A first word with a slash is returned as written; a bare name takes the first PATH entry
        // where it is executable.
        if (words[0].find('/') != std::string::npos)
            return words[0];
        std::string path = std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin";
        for (std::size_t at = 0; at <= path.size();) {
            const std::size_t end = std::min(path.find(':', at), path.size());
            const std::string candidate = path.substr(at, end - at) + "/" + words[0];
            if (::access(candidate.c_str(), X_OK) == 0)
                return candidate;
            at = end + 1;
        }
    }
    return {};
}

} // namespace

extern "C" {

int MORPrintNoWait(const char* file, const char* workingDirectory, char* errorText, int /*showCommand*/) {
    return guarded(1, [&] {
        if (!file || ::access(file, R_OK) != 0)
            return 1; // a missing file: the error text stays as it was
        std::vector<std::string> argv = configuredCommand("KELVANE_PRINT_COMMAND", "lp");
        if (argv.empty())
            return 1;
        argv.push_back(file);
        const int status = runAndWait(argv, workingDirectory ? workingDirectory : "", nullptr);
        // 127 is the exit status of a child that could not exec; the message's 69 characters leave
        // one byte of the 70-byte buffer spare.
        if (status == 127 && errorText)
            copyOut(errorText, 70, "There is no application associated with the given filename extension.", 69);
        return status == 0 ? 0 : 1;
    });
}

int ProgramForFile(const char* file, char* program, char* programFolder) {
    return guarded(0, [&] {
        // Cleared first, so every early return leaves both buffers empty.
        copyOut(program, 255, "", 0);
        copyOut(programFolder, 255, "", 0);
        if (!file)
            return 0;
        std::string type, desktop;
        // The file's MIME type, then the desktop entry id that handles it; a nonzero exit of
        // either query ends with empty buffers.
        if (runAndWait({"xdg-mime", "query", "filetype", file}, "", &type) != 0)
            return 0;
        if (runAndWait({"xdg-mime", "query", "default", firstLine(type)}, "", &desktop) != 0)
            return 0;
        const std::string path = desktopProgram(firstLine(desktop));
        copyOut(program, 255, path.data(), path.size());
        // "/usr/bin/gedit" gives "/usr/bin"; a path whose only slash is its first character keeps
        // "/" as its folder.
        const std::string folder = path.substr(0, path.find_last_of('/') == 0 ? 1 : path.find_last_of('/'));
        if (!path.empty())
            copyOut(programFolder, 255, folder.data(), folder.size());
        return 0;
    });
}

} // extern "C"
