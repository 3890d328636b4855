#pragma once

#include "MessageSink.h"

#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kelvane::test {

// A private temporary folder, removed with everything in it when the object goes, also after a failure.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return m_path; }
    std::string file(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

// Collects the information messages of window-free code while it lives.
class CapturedMessages : public MessageSink {
public:
    CapturedMessages();
    ~CapturedMessages() override;
    void information(const std::string& text) override { messages.push_back(text); }
    std::vector<std::string> messages;
};

// Puts environment variables back as they were now when the object goes, also after a failure; the test may
// change them meanwhile.
class ScopedEnvironment {
public:
    explicit ScopedEnvironment(std::initializer_list<const char*> names);
    ~ScopedEnvironment();
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    std::map<std::string, std::optional<std::string>> m_saved;
};

// One environment variable set to `value` (unset with nullptr) while the object lives, then put back.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const char* value);

private:
    ScopedEnvironment m_saved;
};

// systemctl replaced by a recorder of tests/tools while the object lives (record-command, which exits 0, at
// first; record-status exits with $KELVANE_RECORDER_STATUS), its calls written to `log`, the user's systemd
// units under `configHome`.
class SystemctlRecorder {
public:
    SystemctlRecorder(std::string log, const std::string& configHome);
    void use(const std::string& recorder);
    // The calls so far, one line each; forget() starts afresh.
    std::string recorded() const;
    void forget() const;

private:
    ScopedEnvironment m_saved{"KELVANE_SYSTEMCTL_COMMAND", "KELVANE_RECORDER_LOG", "KELVANE_RECORDER_STATUS",
                              "XDG_CONFIG_HOME"};
    std::string m_log;
};

std::string readText(const std::string& path);
// The file's text, or nothing when the file is not there (yet).
std::string readTextIfAny(const std::string& path);
void writeText(const std::string& path, const std::string& text);
// A shell script of the test's own at `path`: "#!/bin/sh", the body and a line end; only its owner may run it.
void writeScript(const std::string& path, const std::string& body);
std::string testData(const std::string& relative); // path under tests/data
std::string binDir();                              // folder of the built programs
std::string toolsDir();                            // tests/tools: the recorders that stand in for commands
// Runs a checking script of tests/tools with python3 (`arguments` as a shell reads them), as an outside reader
// of our files would read them; 0 when the check passed.
int runToolScript(const std::string& arguments);
// `text` as a JSON string, for the values those scripts compare with.
std::string jsonString(const std::string& text);

} // namespace kelvane::test
