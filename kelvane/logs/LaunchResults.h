#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kelvane {

// How each tracked launch of an item ended and what it wrote, from the files MOR002 keeps beside the
// execution log (RunFiles.h says where). Only reads: a launch still running has its output so far and no
// status yet; an untracked launch, and one logged before these files were kept, has neither. The output
// kept is the last 64 KiB the program wrote to its standard output and error together, as bytes.

struct LaunchStatus {
    enum class Kind { None, Exited, Signalled, TimedOut, Stopped, NotStarted, Unknown };
    Kind kind = Kind::None; // None: no status was recorded
    int number = 0;         // the exit code, or the number of the signal that ended the program
    // As recorded and shown: "exit 3", "signal 9 (SIGKILL)", "timed out", "stopped" (by a user's request),
    // "not started" or "unknown"; empty for None.
    std::string text;
    long long outputBytes = -1; // what the program wrote in all (-1 unknown); above 64 KiB only the end is kept
};

// Reads a status file's text; Kind::None for a text that is not one.
LaunchStatus ParseLaunchStatus(const std::string& text);
// A launch that failed: any end but exit status 0 or a stop the user asked for (None is not a launch).
bool IsFailedLaunch(const LaunchStatus& status);
// The status of the launch named `launchName` (launchResultName) of the item whose log is at
// `executionLogPath`; Kind::None when none was recorded.
LaunchStatus ReadLaunchStatus(const std::string& executionLogPath, const std::string& launchName);
// What that launch wrote (its last 64 KiB); nullopt when nothing was kept for it.
std::optional<std::string> ReadLaunchOutput(const std::string& executionLogPath, const std::string& launchName);

class LaunchResults {
public:
    // Reads the execution log at `executionLogPath`; a missing log has no lines.
    explicit LaunchResults(const std::string& executionLogPath);

    // The log's lines, without line ends, in the order written: line i is lines()[i].
    const std::vector<std::string>& lines() const { return m_lines; }
    LaunchStatus status(std::size_t line) const;
    // The launch name of the line (launchResultName); empty when the line names none.
    std::string name(std::size_t line) const { return line < m_names.size() ? m_names[line] : std::string(); }
    // What the launch of the line wrote (its last 64 KiB); nullopt when nothing was kept for it.
    std::optional<std::string> output(std::size_t line) const;
    // The lines of the launch "<launch request id>:<launch number>" (several for the programs of a simple
    // list, whose launch number is 0).
    std::vector<std::size_t> linesOfLaunch(const std::string& launchRequestId, int launchNumber) const;
    // The last line with a recorded status, and that status; nullopt when no line has one.
    std::optional<std::pair<std::size_t, LaunchStatus>> lastResult() const;

private:
    std::string path(std::size_t line, const char* suffix) const;

    std::string m_folder;
    std::vector<std::string> m_lines;
    std::vector<std::string> m_names; // launch result name of each line, empty for none
};

} // namespace kelvane
