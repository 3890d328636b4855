#include "StartRoutine.h"

#include "CommandPath.h"
#include "IniFile.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kelvane::mor002 {

std::string documentOpener() {
    const char* opener = std::getenv("KELVANE_OPEN_COMMAND");
    return opener && *opener ? opener : "xdg-open";
}

namespace {

// Why a child could not become the program: the step that failed and its errno, sent to the parent through
// a pipe that closes by itself when the program starts.
struct StartFailure {
    int step = 0; // 1: entering the working folder, 2: starting the program
    int error = 0;
};

// Runs in the child after fork: never returns. `output` and `errors`, when not -1, receive standard output
// and standard error. With `searchPath` a bare name is looked up on PATH (the system's own tools); an item's
// program never is. `report`, when not -1, hears of a failure before the child ends.
[[noreturn]] void execChild(const std::vector<std::string>& argv, const std::string& workingDirectory, int output,
                            int errors, bool searchPath, int report = -1) {
    ::setpgid(0, 0);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int sig : {SIGPIPE, SIGINT, SIGTERM, SIGCHLD, SIGHUP})
        ::signal(sig, SIG_DFL);
    // A descriptor among 0-2 (the caller had closed its own) would be replaced by /dev/null below.
    if (output >= 0 && output <= 2)
        output = ::fcntl(output, F_DUPFD_CLOEXEC, 3);
    if (errors >= 0 && errors <= 2)
        errors = ::fcntl(errors, F_DUPFD_CLOEXEC, 3);
    if (report >= 0 && report <= 2)
        report = ::fcntl(report, F_DUPFD_CLOEXEC, 3);
    auto fail = [report](int step, int status) {
        if (report >= 0) {
            const StartFailure failure{step, errno};
            [[maybe_unused]] const ssize_t n = ::write(report, &failure, sizeof failure);
        }
        ::_exit(status);
    };
    int null = ::open("/dev/null", O_RDWR);
    if (null >= 0) {
        ::dup2(null, 0);
        ::dup2(null, 1);
        ::dup2(null, 2);
        if (output >= 0)
            ::dup2(output, 1);
        if (errors >= 0)
            ::dup2(errors, 2);
        if (null > 2)
            ::close(null);
    }
    if (!workingDirectory.empty() && ::chdir(workingDirectory.c_str()) != 0)
        fail(1, 126);
    std::vector<char*> args;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    if (searchPath)
        ::execvp(args[0], args.data());
    else
        ::execv(args[0], args.data()); // no fallback to /bin/sh for a file the kernel cannot run
    fail(2, 127);
}

// Tells a tracked launch's output why its program was not started, so that its result says so.
void tellOutput(int output, const std::string& why) {
    if (output < 0)
        return;
    const std::string line = "Kelvane: the program was not started: " + why + "\n";
    [[maybe_unused]] const ssize_t n = ::write(output, line.data(), line.size());
}

std::string quoted(const std::string& text) {
    return "\"" + text + "\"";
}

} // namespace

Started startProcess(const std::string& file, const std::string& parameters, const std::string& workingDirectory,
                     int /*showCommand: windows of other programs are theirs to place*/, bool detached, int output) {
    Started started;
    const std::string wd = trimmed(workingDirectory);
    const std::string command = ResolveCommandPath(file, wd);
    if (command.empty()) {
        tellOutput(output, "no program was given");
        return started;
    }
    struct stat st {};
    if (::stat(command.c_str(), &st) != 0) {
        tellOutput(output, quoted(command) + " cannot be found: " + std::strerror(errno));
        return started;
    }
    std::vector<std::string> argv;
    const bool program = IsProgramFile(command);
    if (program) {
        argv.push_back(command);
        for (auto& word : splitWords(parameters))
            argv.push_back(std::move(word));
    } else {
        argv = splitWords(documentOpener());
        if (argv.empty())
            return started;
        argv.push_back(command);
    }

    // A launch that is waited for learns whether its program started: a child that cannot enter the working
    // folder or start the program is no launch of it.
    int report[2] = {-1, -1};
    if (!detached && ::pipe2(report, O_CLOEXEC) != 0)
        return started;
    pid_t child = ::fork();
    if (child < 0) {
        for (int fd : report)
            if (fd >= 0)
                ::close(fd);
        return started;
    }
    if (child == 0) {
        if (detached) {
            // A second fork: the program is handed to init, so nobody has to wait for it.
            pid_t grandchild = ::fork();
            if (grandchild != 0)
                ::_exit(grandchild < 0 ? 1 : 0);
        }
        if (report[0] >= 0)
            ::close(report[0]);
        execChild(argv, wd, output, output, !program, report[1]);
    }
    if (detached) {
        int status = 0;
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        return started;
    }
    ::setpgid(child, child); // also in the parent, so the group exists before we signal it
    ::close(report[1]);
    StartFailure failure;
    ssize_t n = 0;
    while ((n = ::read(report[0], &failure, sizeof failure)) < 0 && errno == EINTR) {
    }
    ::close(report[0]);
    if (n == static_cast<ssize_t>(sizeof failure)) {
        while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
        }
        tellOutput(output, failure.step == 1 ? "the working folder " + quoted(wd) +
                                                   " cannot be entered: " + std::strerror(failure.error)
                                             : quoted(argv[0]) + " cannot be started: " + std::strerror(failure.error));
        return started;
    }
    started.pid = child;
    return started;
}

} // namespace kelvane::mor002

namespace kelvane::mor002 {

int runAndWait(const std::vector<std::string>& argv, const std::string& workingDirectory, std::string* output) {
    if (argv.empty())
        return -1;
    int pipeFds[2] = {-1, -1};
    if (output && ::pipe2(pipeFds, O_CLOEXEC) != 0)
        return -1;
    const pid_t child = ::fork();
    if (child < 0)
        return -1;
    if (child == 0)
        execChild(argv, trimmed(workingDirectory), output ? pipeFds[1] : -1, -1, true);
    if (output) {
        ::close(pipeFds[1]);
        char buf[4096];
        for (ssize_t n; (n = ::read(pipeFds[0], buf, sizeof(buf))) != 0;) {
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                break;
            }
            output->append(buf, static_cast<std::size_t>(n));
        }
        ::close(pipeFds[0]);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0)
        if (errno != EINTR)
            return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace kelvane::mor002
