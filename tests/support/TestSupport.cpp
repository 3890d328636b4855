/*
 * Provides test helpers that undo what they change: a temporary folder removed on destruction, a
 * message collector, and environment variables put back on destruction, on which SystemctlRecorder
 * builds. Plain helpers for files, paths, tool scripts and JSON strings follow.
 */
#include "TestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace kelvane::test {

namespace fs = std::filesystem;

TempDir::TempDir() {
    std::string base = fs::temp_directory_path().string() + "/kelvane-test-XXXXXX";
    // mkdtemp replaces the XXXXXX in place, so `base` becomes the folder's real name.
    if (!::mkdtemp(base.data()))
        throw std::runtime_error("cannot create a temporary folder");
    m_path = base;
}

TempDir::~TempDir() {
    std::error_code ec;
    fs::remove_all(m_path, ec);
}

CapturedMessages::CapturedMessages() {
    setMessageSink(this);
}
CapturedMessages::~CapturedMessages() {
    // This resets the sink to nullptr, not to any sink set before, so two live objects do not
    // nest.
    setMessageSink(nullptr);
}

ScopedEnvironment::ScopedEnvironment(std::initializer_list<const char*> names) {
    for (const char* name : names) {
        const char* value = std::getenv(name);
        // An unset variable is saved as nullopt, so the destructor unsets it again; a name given
        // twice is saved once.
        m_saved[name] = value ? std::optional<std::string>(value) : std::nullopt;
    }
}

ScopedEnvironment::~ScopedEnvironment() {
    for (const auto& [name, value] : m_saved)
        value ? ::setenv(name.c_str(), value->c_str(), 1) : ::unsetenv(name.c_str());
}

// m_saved is built before this body runs, so the old value is kept before setenv changes it.
ScopedVariable::ScopedVariable(const char* name, const char* value) : m_saved({name}) {
    value ? ::setenv(name, value, 1) : ::unsetenv(name);
}

// m_saved is declared before m_log, so the four variables are saved before this body sets them.
SystemctlRecorder::SystemctlRecorder(std::string log, const std::string& configHome) : m_log(std::move(log)) {
    use("record-command");
    ::setenv("KELVANE_RECORDER_LOG", m_log.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", configHome.c_str(), 1);
    ::unsetenv("KELVANE_RECORDER_STATUS");
}

void SystemctlRecorder::use(const std::string& recorder) {
    ::setenv("KELVANE_SYSTEMCTL_COMMAND", (toolsDir() + "/" + recorder).c_str(), 1);
}

std::string SystemctlRecorder::recorded() const {
    return readTextIfAny(m_log);
}

void SystemctlRecorder::forget() const {
    fs::remove(m_log);
}

namespace {

std::optional<std::string> textOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

std::string readText(const std::string& path) {
    std::optional<std::string> text = textOf(path);
    if (!text)
        throw std::runtime_error("cannot read " + path);
    return *text;
}

std::string readTextIfAny(const std::string& path) {
    return textOf(path).value_or(std::string());
}

void writeText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    // Checked after the write, so both a file that cannot be opened and a failed write throw.
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

void writeScript(const std::string& path, const std::string& body) {
    writeText(path, "#!/bin/sh\n" + body + "\n");
    fs::permissions(path, fs::perms::owner_all);
}

std::string testData(const std::string& relative) {
    const char* dir = std::getenv("KELVANE_TEST_DATA");
    return std::string(dir ? dir : "tests/data") + "/" + relative;
}

std::string binDir() {
    const char* dir = std::getenv("KELVANE_BIN_DIR");
    return dir ? dir : ".";
}

std::string toolsDir() {
    const char* dir = std::getenv("KELVANE_TEST_TOOLS");
    return dir ? dir : ".";
}

int runToolScript(const std::string& arguments) {
    // std::system returns the wait status, so 0 is a pass but other values are not plain exit
    // codes.
    return std::system(("/usr/bin/python3 " + toolsDir() + "/" + arguments).c_str());
}

std::string jsonString(const std::string& text) {
    std::string out = "\"";
    // Escapes only the double quote, backslash, tab, CR and LF; every other byte is copied as it
    // is.
    for (char c : text) {
        if (c == '\t' || c == '\r' || c == '\n') {
            out += c == '\t' ? "\\t" : c == '\r' ? "\\r" : "\\n";
            continue;
        }
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

} // namespace kelvane::test
