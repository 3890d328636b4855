/*
 * Reads the status and output files kept for each launch in the results folder that belongs to an
 * execution log. ParseLaunchStatus reads the kind and number from a status file's first line, and
 * the byte count from an optional "output N" second line. LaunchResults reads the log once when it
 * is built and keeps its lines and each line's launch name. status and output then turn a line's
 * name into a file in that folder and read it again on every call. ReadLaunchStatus and
 * ReadLaunchOutput do the same for a name the caller gives, after checking it with plainName. A
 * missing or unreadable file gives Kind::None or nullopt.
 */
#include "LaunchResults.h"

#include "RunFiles.h"
#include "dbf/FileIo.h"

#include <charconv>
#include <fstream>
#include <string_view>

namespace kelvane {

namespace {

// The whole text is a decimal number that fits; nullopt otherwise.
template <class Number> std::optional<Number> wholeNumber(std::string_view text) {
    // from_chars takes no leading '+' or blank and must use up the whole text, so "12x", "+3" and
    // " 3" all give nullopt; a leading '-' is read, so "-1" gives -1.
    Number value{};
    const auto res = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || res.ec != std::errc() || res.ptr != text.data() + text.size())
        return std::nullopt;
    return value;
}

// A safe launch name: one file name of the results folder.
bool plainName(const std::string& name) {
    // Refuses "", "a/b", ".hidden" and "..", so a name cannot leave the results folder through a
    // slash or point at a dot entry.
    return !name.empty() && name.find('/') == std::string::npos && name[0] != '.';
}

// The status line without a line end.
std::string firstLine(const std::string& text, std::size_t& next) {
    // `next` is set past the '\n' so the caller can read the second line; with no '\n' it is
    // text.size(), and the rest is empty.
    const std::size_t end = text.find('\n');
    next = end == std::string::npos ? text.size() : end + 1;
    std::string line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}

} // namespace

LaunchStatus ParseLaunchStatus(const std::string& text) {
    LaunchStatus status;
    std::size_t next = 0;
    const std::string line = firstLine(text, next);
    const std::string_view view(line);
    if (line == "timed out") {
        status.kind = LaunchStatus::Kind::TimedOut;
    } else if (line == "stopped") {
        status.kind = LaunchStatus::Kind::Stopped;
    } else if (line == "not started") {
        status.kind = LaunchStatus::Kind::NotStarted;
    } else if (line == "unknown") {
        status.kind = LaunchStatus::Kind::Unknown;
    } else if (view.substr(0, 5) == "exit ") {
        const auto code = wholeNumber<int>(view.substr(5));
        if (!code)
            return {};
        status.kind = LaunchStatus::Kind::Exited;
        status.number = *code;
    } else if (view.substr(0, 7) == "signal ") {
        // For "signal 9 (SIGKILL)" only "9" before the first blank is read; "signal 9" with no
        // blank reads the whole rest.
        const std::string_view rest = view.substr(7);
        const auto signal = wholeNumber<int>(rest.substr(0, rest.find(' ')));
        if (!signal)
            return {};
        status.kind = LaunchStatus::Kind::Signalled;
        status.number = *signal;
    } else {
        // Any other first line gives the default status: None, empty text and outputBytes -1.
        return {};
    }
    status.text = line;
    std::size_t ignored = 0;
    // Only the second line is looked at: "output 70000" gives 70000, "output abc" gives -1, and a
    // missing line leaves -1.
    const std::string second = firstLine(text.substr(next), ignored);
    if (second.rfind("output ", 0) == 0)
        status.outputBytes = wholeNumber<long long>(std::string_view(second).substr(7)).value_or(-1);
    return status;
}

// exit 0, stopped and None give false; exit 3, any signal, timed out, not started and unknown give
// true.
bool IsFailedLaunch(const LaunchStatus& status) {
    using K = LaunchStatus::Kind;
    return status.kind != K::None && status.kind != K::Stopped && !(status.kind == K::Exited && status.number == 0);
}

LaunchStatus ReadLaunchStatus(const std::string& executionLogPath, const std::string& launchName) {
    if (!plainName(launchName))
        return {};
    const std::string file = runfiles::launchResultsFolder(executionLogPath) + "/" + launchName + kLaunchStatusSuffix;
    std::string text;
    // A readFile that returns false and one that throws are both taken as "no status recorded".
    try {
        if (!dbf::readFile(file, text))
            return {};
    } catch (const std::exception&) {
        return {};
    }
    return ParseLaunchStatus(text);
}

LaunchResults::LaunchResults(const std::string& executionLogPath)
    : m_folder(runfiles::launchResultsFolder(executionLogPath)) {
    std::string text;
    // This read is outside any try, so an exception from it leaves the constructor; a false return
    // leaves `text` empty, so the log has no lines.
    dbf::readFile(executionLogPath, text);
    m_lines = executionLogLines(text);
    m_names = launchResultNames(m_lines, m_folder);
}

std::string LaunchResults::path(std::size_t line, const char* suffix) const {
    // An empty path stands for "no file". The check on m_names' own size keeps a line past the
    // names, or one without a name, from forming a path.
    if (line >= m_names.size() || m_names[line].empty())
        return {};
    return m_folder + "/" + m_names[line] + suffix;
}

LaunchStatus LaunchResults::status(std::size_t line) const {
    const std::string file = path(line, kLaunchStatusSuffix);
    std::string text;
    try {
        if (file.empty() || !dbf::readFile(file, text))
            return {};
    } catch (const std::exception&) {
        return {}; // an unreadable status file records nothing
    }
    return ParseLaunchStatus(text);
}

namespace {

std::optional<std::string> outputTail(const std::string& file) {
    // Opening at the end (ate) lets tellg give the file size without reading it.
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    if (!in)
        return std::nullopt;
    // A launch still running has not been cut to its tail yet.
    const std::streamoff size = in.tellg();
    if (size < 0)
        return std::nullopt;
    // With a limit L, a file of L+100 bytes is read from offset 100, so only its last L bytes are
    // kept; a smaller file is read whole.
    const std::streamoff from = size > kLaunchOutputLimit ? size - kLaunchOutputLimit : 0;
    std::string text(static_cast<std::size_t>(size - from), '\0');
    in.seekg(from);
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    // Shrinks to what was actually read, in case the file got shorter between tellg and read.
    text.resize(static_cast<std::size_t>(in.gcount()));
    return text;
}

} // namespace

std::optional<std::string> LaunchResults::output(std::size_t line) const {
    const std::string file = path(line, kLaunchOutputSuffix);
    if (file.empty())
        return std::nullopt;
    return outputTail(file);
}

std::optional<std::string> ReadLaunchOutput(const std::string& executionLogPath, const std::string& launchName) {
    if (!plainName(launchName))
        return std::nullopt;
    return outputTail(runfiles::launchResultsFolder(executionLogPath) + "/" + launchName + kLaunchOutputSuffix);
}

std::optional<std::pair<std::size_t, LaunchStatus>> LaunchResults::lastResult() const {
    // Counts down from the last line; `i-- > 0` stops at once on an empty log. Each line costs one
    // status-file read until a recorded one is found.
    for (std::size_t i = m_lines.size(); i-- > 0;)
        if (LaunchStatus s = status(i); s.kind != LaunchStatus::Kind::None)
            return std::make_pair(i, s);
    return std::nullopt;
}

std::vector<std::size_t> LaunchResults::linesOfLaunch(const std::string& launchRequestId, int launchNumber) const {
    std::vector<std::size_t> found;
    const std::string number = std::to_string(launchNumber);
    // Fields 2 and 10 are compared exactly as text, so launch number 0 matches every line whose
    // field 10 is "0".
    for (std::size_t i = 0; i < m_lines.size(); ++i)
        if (executionLogField(m_lines[i], 2) == launchRequestId && executionLogField(m_lines[i], 10) == number)
            found.push_back(i);
    return found;
}

} // namespace kelvane
