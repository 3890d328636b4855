#pragma once

#include "MessageSink.h"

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

std::string readText(const std::string& path);
void writeText(const std::string& path, const std::string& text);
std::string testData(const std::string& relative); // path under tests/data
std::string binDir();                              // folder of the built programs
std::string toolsDir();                            // tests/tools: the recorders that stand in for commands

} // namespace kelvane::test
