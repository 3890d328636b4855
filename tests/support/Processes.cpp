/*
 * Starts and watches child processes for tests. Child owns one pid, reaps it through running() and
 * kills it when destroyed. spawn forks and execs into a Child, and waitUntil polls a condition.
 * PrivateDisplay builds on these to run an Xvfb server on a free display number, and LockHolder to
 * keep a child holding a table's flock until the holder goes.
 */
#include "Processes.h"

#include "TestSupport.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <stdexcept>
#include <sys/file.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace kelvane::test {

Child::~Child() {
    if (m_pid > 0 && running()) {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
    }
}

// Swapping hands the old pid to `other`, whose destructor then kills it; m_status stays with this
// object.
Child& Child::operator=(Child&& other) noexcept {
    std::swap(m_pid, other.m_pid);
    return *this;
}

bool Child::running() {
    if (m_pid <= 0)
        return false;
    int status = 0;
    const pid_t r = ::waitpid(m_pid, &status, WNOHANG);
    if (r == m_pid) {
        // For example, pid 1234 becomes -1235: never positive, so kill() and the destructor leave
        // it alone, and -m_pid - 1 gives 1234 back.
        m_pid = -m_pid - 1; // reaped; keep a value for messages
        m_status = status;
        return false;
    }
    // 0 means still running; -1 (waitpid failed) also reports not running but keeps the pid.
    return r == 0;
}

int Child::wait(int timeoutMs) {
    if (!waitUntil([this] { return !running(); }, timeoutMs))
        return -1;
    // The exit code is returned as it is, or 128 plus the signal for a killed process, so SIGKILL
    // (9) gives 137.
    return WIFEXITED(m_status) ? WEXITSTATUS(m_status) : 128 + WTERMSIG(m_status);
}

void Child::kill(int signal) {
    if (m_pid > 0)
        ::kill(m_pid, signal);
}

Child spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env, const std::string& logFile) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        for (const auto& e : env)
            ::putenv(const_cast<char*>(e.c_str()));
        const int out = ::open(logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (out >= 0) {
            ::dup2(out, 1);
            ::dup2(out, 2);
        }
        std::vector<char*> args;
        for (const auto& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        // execv does not search PATH, so argv[0] must be the program's path; a failed exec ends
        // the child with 127.
        args.push_back(nullptr);
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    return Child(pid);
}

bool waitUntil(const std::function<bool()>& condition, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // Polls every 20 ms; with a timeout of 0 the condition is still checked once.
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

namespace {

bool lockHolderAlive(int display) {
    std::string text;
    try {
        text = readText("/tmp/.X" + std::to_string(display) + "-lock");
    } catch (const std::exception&) {
        return false;
    }
    const long pid = std::strtol(text.c_str(), nullptr, 10);
    // EPERM also means a process of that pid exists, only one of another user.
    return pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM);
}

} // namespace

PrivateDisplay::PrivateDisplay() {
    // Tries :87 to :199 and stops at the first display whose server starts and stays up.
    for (int n = 87; n < 200 && m_display.empty(); ++n) {
        // A lock whose server is gone is Xvfb's to clear; one of a live server makes it exit at once.
        if (std::filesystem::exists("/tmp/.X" + std::to_string(n) + "-lock") && lockHolderAlive(n))
            continue;
        const std::string name = ":" + std::to_string(n);
        // Assigning a new Child hands any earlier attempt's server to the temporary, whose
        // destructor kills and reaps it.
        m_server = spawn({"/usr/bin/Xvfb", name, "-nolisten", "tcp", "-screen", "0", "640x480x24"});
        if (waitUntil(
                [&] { return std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(n)) || !m_server.running(); },
                10000) &&
            m_server.running())
            m_display = name;
    }
    if (!m_display.empty())
        ::setenv("DISPLAY", m_display.c_str(), 1);
}

PrivateDisplay::~PrivateDisplay() {
    ::unsetenv("DISPLAY");
    // Asked to end, Xvfb removes its lock and socket; killed, it would leave them to block later tests.
    if (m_server.running()) {
        m_server.kill(SIGTERM);
        if (m_server.wait(5000) < 0)
            m_server.kill(SIGKILL);
    }
}

LockHolder::LockHolder(const std::string& tablePath) {
    int ready[2], release[2];
    if (::pipe(ready) != 0 || ::pipe(release) != 0)
        throw std::runtime_error("no pipe for the lock holder");
    const pid_t pid = ::fork();
    // In the child: lock the table, report on `ready`, then block until `release` reaches end of
    // file.
    if (pid == 0) {
        ::close(ready[0]);
        ::close(release[1]);
        const int fd = ::open(tablePath.c_str(), O_RDWR | O_CLOEXEC);
        if (fd < 0 || ::flock(fd, LOCK_EX) != 0)
            ::_exit(1);
        (void)!::write(ready[1], "1", 1);
        char c;
        (void)!::read(release[0], &c, 1); // until the test lets go
        ::_exit(0);
    }
    ::close(ready[1]);
    ::close(release[0]);
    m_child = Child(pid);
    m_release = release[1];
    char c = 0;
    // Reading 0 bytes means the child exited without the lock; the parent's own ready[1] was
    // closed above so that this end of file can arrive.
    const bool held = ::read(ready[0], &c, 1) == 1; // the child holds the lock now
    ::close(ready[0]);
    if (!held)
        throw std::runtime_error("the lock holder could not lock " + tablePath);
}

// Closing the write end gives the child end of file, so it exits and the lock goes; if it does not
// end within 10 s, m_child's destructor kills it.
LockHolder::~LockHolder() {
    ::close(m_release);
    m_child.wait(10000);
}

} // namespace kelvane::test
