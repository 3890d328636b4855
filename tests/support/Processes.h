#pragma once

#include "TestSupport.h"

#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace kelvane::test {

// A program started by a test; killed when the object goes, so a failed test leaves no process behind.
class Child {
public:
    Child() = default;
    explicit Child(pid_t pid) : m_pid(pid) {}
    ~Child();
    Child(Child&& other) noexcept : m_pid(other.m_pid) { other.m_pid = -1; }
    Child& operator=(Child&& other) noexcept;

    pid_t pid() const { return m_pid; }
    bool running();
    // The exit status, or -1 when it did not end within the time.
    int wait(int timeoutMs);
    void kill(int signal);

private:
    pid_t m_pid = -1;
    int m_status = 0;
};

// Starts a program with the test's environment plus `env` ("NAME=value"); output goes to `logFile`.
Child spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env = {},
            const std::string& logFile = "/dev/null");
bool waitUntil(const std::function<bool()>& condition, int timeoutMs);

// Another program holding the lock of a table (a child process with the file locked), until the object goes.
// Meanwhile the lock waits of this process end after a fifth of a second (KELVANE_LOCK_TIMEOUT_MS).
class LockHolder {
public:
    explicit LockHolder(const std::string& tablePath);
    ~LockHolder();
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;

private:
    ScopedVariable m_timeout{"KELVANE_LOCK_TIMEOUT_MS", "200"};
    Child m_child;
    int m_release = -1;
};

// An Xvfb display of the test's own; DISPLAY points at it while the object lives.
class PrivateDisplay {
public:
    PrivateDisplay();
    ~PrivateDisplay();
    bool ok() const { return !m_display.empty(); }
    const std::string& name() const { return m_display; }

private:
    Child m_server;
    std::string m_display;
};

} // namespace kelvane::test
