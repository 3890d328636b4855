#include "ChildProcess.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kelvane {

namespace {

std::vector<char*> argumentsOf(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const auto& word : argv)
        args.push_back(const_cast<char*>(word.c_str()));
    args.push_back(nullptr);
    return args;
}

// In the child after fork: default signals, /dev/null for the standard streams, then exec. Never returns.
[[noreturn]] void execute(char* const* args, int failurePipe) {
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int sig : {SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGCHLD})
        ::signal(sig, SIG_DFL);
    const int null = ::open("/dev/null", O_RDWR);
    if (null >= 0) {
        ::dup2(null, 0);
        ::dup2(null, 1);
        ::dup2(null, 2);
        if (null > 2)
            ::close(null);
    }
    ::execvp(args[0], args);
    if (failurePipe >= 0) {
        const char failed = 1;
        [[maybe_unused]] const ssize_t n = ::write(failurePipe, &failed, 1);
    }
    ::_exit(127);
}

int waitFor(pid_t child) {
    int status = 0;
    while (::waitpid(child, &status, 0) < 0)
        if (errno != EINTR)
            return -1;
    return status;
}

} // namespace

int RunAndWait(const std::vector<std::string>& argv) {
    if (argv.empty())
        return -1;
    const std::vector<char*> args = argumentsOf(argv);
    const pid_t child = ::fork();
    if (child < 0)
        return -1;
    if (child == 0)
        execute(args.data(), -1);
    const int status = waitFor(child);
    return status >= 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool StartDetached(const std::vector<std::string>& argv) {
    if (argv.empty())
        return false;
    const std::vector<char*> args = argumentsOf(argv);
    // The program's exec closes the pipe; a failed exec writes a byte first. So the caller learns whether
    // the program runs without waiting for it.
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0)
        return false;
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        return false;
    }
    if (child == 0) {
        ::close(pipeFds[0]);
        // A second fork: the program is handed to init, so nobody has to wait for it.
        if (::fork() != 0)
            ::_exit(0);
        ::setsid();
        execute(args.data(), pipeFds[1]);
    }
    ::close(pipeFds[1]);
    waitFor(child);
    char failed = 0;
    ssize_t n;
    while ((n = ::read(pipeFds[0], &failed, 1)) < 0 && errno == EINTR) {
    }
    ::close(pipeFds[0]);
    return n == 0;
}

} // namespace kelvane
