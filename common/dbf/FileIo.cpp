#include "FileIo.h"

#include "EngineError.h"
#include "LockWait.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <time.h>
#include <unistd.h>

namespace kelvane::dbf {

namespace {

std::string parentDir(const std::string& path) {
    auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

} // namespace

EngineError systemError(const std::string& what, const std::string& path) {
    const int error = errno;
    return EngineError(what + " " + path + ": " + std::strerror(error), error, path);
}

std::string readAll(int fd, const std::string& path) {
    struct stat st {};
    if (fstat(fd, &st) != 0)
        throw systemError("Cannot read", path);
    std::string data;
    // Room to append rows and the end marker later without moving a large table in memory.
    data.reserve(static_cast<std::size_t>(st.st_size) + 65536);
    data.resize(static_cast<std::size_t>(st.st_size));
    std::size_t done = 0;
    while (done < data.size()) {
        ssize_t n = pread(fd, data.data() + done, data.size() - done, static_cast<off_t>(done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw systemError("Cannot read", path);
        }
        if (n == 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    data.resize(done);
    return data;
}

bool readFile(const std::string& path, std::string& out) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT)
            return false;
        throw systemError("Cannot open", path);
    }
    try {
        out = readAll(fd, path);
    } catch (...) {
        ::close(fd);
        throw;
    }
    ::close(fd);
    return true;
}

bool fileExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool writeAll(int fd, std::string_view data) {
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

namespace {

// Fills the new file `fd` (at `path`) with the pieces, sets its permissions and flushes it to disk. The
// descriptor is closed in every case and the file removed on failure; errors name `shownPath`.
void fillNewFile(int fd, const std::string& path, const std::string& shownPath,
                 const std::vector<std::string_view>& pieces, unsigned mode) {
    auto fail = [&](const char* what) {
        EngineError error = systemError(what, shownPath);
        ::close(fd);
        ::unlink(path.c_str());
        throw error;
    };
    for (std::string_view data : pieces)
        if (!writeAll(fd, data))
            fail("Cannot write");
    // fchmod because O_CREAT's mode passes through the umask (and mkstemp's is always 0600).
    if (::fchmod(fd, mode) != 0 || ::fdatasync(fd) != 0)
        fail("Cannot flush");
    if (::close(fd) != 0) {
        EngineError error = systemError("Cannot write", shownPath);
        ::unlink(path.c_str());
        throw error;
    }
}

// A new, empty file beside `path` under a name nobody knows in advance ("<path>.kvtmp-XXXXXX"), so that
// nothing planted beside the target can be written through.
int newFileBeside(const std::string& path, std::string& tempPath) {
    tempPath = path + ".kvtmp-XXXXXX";
    const int fd = ::mkostemp(tempPath.data(), O_CLOEXEC);
    if (fd < 0)
        throw systemError("Cannot write", path);
    return fd;
}

void replaceByNewFile(const std::string& temp, const std::string& path) {
    try {
        renameDurable(temp, path);
    } catch (...) {
        ::unlink(temp.c_str());
        throw;
    }
}

} // namespace

void writeDurable(const std::string& tempPath, std::string_view data, unsigned mode) {
    writeDurable(tempPath, std::vector<std::string_view>{data}, mode);
}

void writeDurable(const std::string& tempPath, const std::vector<std::string_view>& pieces, unsigned mode) {
    // Whatever is found under the name (a file left by a writer that died, or a link planted there) goes
    // first; the file is then made anew, never through a symbolic link, or not at all.
    ::unlink(tempPath.c_str());
    const int fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0)
        throw systemError("Cannot write", tempPath);
    fillNewFile(fd, tempPath, tempPath, pieces, mode);
}

void renameDurable(const std::string& from, const std::string& to) {
    if (::rename(from.c_str(), to.c_str()) != 0)
        throw systemError("Cannot replace", to);
    int dir = ::open(parentDir(to).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

void writeFileAtomically(const std::string& path, std::string_view data, unsigned mode) {
    std::string temp;
    const int fd = newFileBeside(path, temp);
    fillNewFile(fd, temp, path, {data}, mode);
    replaceByNewFile(temp, path);
}

void copyFileAtomically(const std::string& from, const std::string& to, unsigned mode) {
    struct Input {
        int fd;
        ~Input() {
            if (fd >= 0)
                ::close(fd);
        }
    } in{::open(from.c_str(), O_RDONLY | O_CLOEXEC)};
    if (in.fd < 0)
        throw systemError("Cannot read", from);
    std::string temp;
    const int out = newFileBeside(to, temp);
    auto fail = [&](EngineError error) {
        ::close(out);
        ::unlink(temp.c_str());
        throw error;
    };
    // In blocks: the programs copied this way are too large to hold whole.
    std::string block(1 << 20, '\0');
    for (;;) {
        const ssize_t n = ::read(in.fd, block.data(), block.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            fail(systemError("Cannot read", from));
        if (n == 0)
            break;
        if (!writeAll(out, std::string_view(block.data(), static_cast<std::size_t>(n))))
            fail(systemError("Cannot write", to));
    }
    fillNewFile(out, temp, to, {}, mode);
    replaceByNewFile(temp, to);
}

int openLockedForAppend(const std::string& path, bool create) {
    for (int attempt = 0; attempt < 50; ++attempt) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC | (create ? O_CREAT : 0), 0600);
        if (fd < 0)
            return -1;
        ::flock(fd, LOCK_EX);
        struct stat held {}, current {};
        if (::fstat(fd, &held) == 0 && ::stat(path.c_str(), &current) == 0 && held.st_ino == current.st_ino &&
            held.st_dev == current.st_dev)
            return fd;
        ::close(fd); // replaced by a trim while we waited: append to the new file
    }
    errno = EAGAIN;
    return -1;
}

void appendLocked(const std::string& path, std::string_view data) {
    const int fd = openLockedForAppend(path, true);
    if (fd < 0)
        throw systemError("Cannot open", path);
    struct stat before {};
    const bool sized = ::fstat(fd, &before) == 0;
    if (!writeAll(fd, data)) {
        EngineError error = systemError("Cannot write", path);
        // A part written before the disk filled up is cut off again: the file holds whole appends only.
        if (sized)
            (void)::ftruncate(fd, before.st_size);
        ::close(fd);
        throw error;
    }
    if (::close(fd) != 0)
        throw systemError("Cannot write", path);
}

std::string failureReason(const std::exception& error) {
    int number = 0;
    std::string path;
    if (const auto* engine = dynamic_cast<const EngineError*>(&error)) {
        number = engine->errorNumber();
        path = engine->path();
    } else if (const auto* fs = dynamic_cast<const std::filesystem::filesystem_error*>(&error)) {
        number = fs->code().category() == std::generic_category() || fs->code().category() == std::system_category()
                     ? fs->code().value()
                     : 0;
        path = fs->path1().string();
    }
    if (number == ENOSPC || number == EDQUOT) {
        const std::string where = path.empty() ? std::string() : " (" + parentDir(path) + ")";
        return (number == ENOSPC ? "the disk is full" : "the disk quota is used up") + where;
    }
    const std::string what = error.what();
    return what.empty() ? std::string("an unknown error") : what;
}

std::string saveFailureMessage(const std::string& subject, const std::exception& error) {
    if (dynamic_cast<const LockedError*>(&error))
        return "Record already in use!"; // another program holds the table: saving again may work
    return subject + " could not be saved: " + failureReason(error);
}

FileLock::~FileLock() {
    release();
}

void FileLock::release() {
    if (m_fd >= 0) {
        ::close(m_fd); // closing the descriptor drops the flock
        m_fd = -1;
    }
}

namespace {

void endLockWait(int) {} // only there to end a waiting flock with EINTR

// The signal a timer sends to end a lock wait at its deadline; no SA_RESTART, so the wait returns.
int lockWaitSignal() {
    static const int signal = [] {
        const int number = SIGRTMIN + 4;
        struct sigaction action {};
        action.sa_handler = endLockWait;
        sigemptyset(&action.sa_mask);
        ::sigaction(number, &action, nullptr);
        return number;
    }();
    return signal;
}

timespec asTimespec(std::chrono::nanoseconds d) {
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(d);
    return {static_cast<time_t>(seconds.count()), static_cast<long>((d - seconds).count())};
}

} // namespace

bool lockWithin(int fd, std::chrono::steady_clock::time_point deadline) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
        return true;
    if (errno != EWOULDBLOCK && errno != EINTR)
        throw EngineError(std::string("Cannot lock: ") + std::strerror(errno));
    sigevent event{};
    event.sigev_notify = SIGEV_THREAD_ID;
    event.sigev_signo = lockWaitSignal();
    event._sigev_un._tid = ::gettid();
    timer_t timer{};
    if (::timer_create(CLOCK_MONOTONIC, &event, &timer) != 0) {
        // No timer to end a wait: look again every few milliseconds.
        while (std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
                return true;
        }
        return false;
    }
    struct TimerGuard {
        timer_t timer;
        ~TimerGuard() { ::timer_delete(timer); }
    } guard{timer};
    for (;;) {
        const auto left = deadline - std::chrono::steady_clock::now();
        if (left <= std::chrono::nanoseconds::zero())
            return ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        // It fires at the deadline and then again every 50 ms, so a signal that came just before the wait
        // began cannot leave the wait without an end.
        itimerspec when{};
        when.it_value = asTimespec(std::max<std::chrono::nanoseconds>(left, std::chrono::microseconds(100)));
        when.it_interval = asTimespec(std::chrono::milliseconds(50));
        ::timer_settime(timer, 0, &when, nullptr);
        if (::flock(fd, LOCK_EX) == 0)
            return true;
        if (errno != EINTR)
            throw EngineError(std::string("Cannot lock: ") + std::strerror(errno));
    }
}

void FileLock::acquire(const std::string& path, std::chrono::milliseconds timeout) {
    release();
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        m_writable = true;
        int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
        if (fd < 0 && (errno == EACCES || errno == EROFS)) {
            m_writable = false;
            fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        }
        if (fd < 0) {
            if (errno == ENOENT)
                throw EngineError("Table file not found: " + path);
            throw systemError("Cannot open table", path);
        }
        bool locked = false;
        try {
            locked = lockWithin(fd, deadline);
        } catch (...) {
            ::close(fd);
            throw systemError("Cannot lock table", path);
        }
        if (!locked) {
            ::close(fd);
            throw LockedError("Table is locked by another program: " + path);
        }
        // The holder we waited for may have replaced the file by rename; then our lock is on a dead inode.
        struct stat held {}, current {};
        if (::fstat(fd, &held) == 0 && ::stat(path.c_str(), &current) == 0 && held.st_ino == current.st_ino &&
            held.st_dev == current.st_dev) {
            m_fd = fd;
            m_mode = held.st_mode & 07777;
            return;
        }
        ::close(fd);
        if (std::chrono::steady_clock::now() >= deadline)
            throw LockedError("Table is locked by another program: " + path);
    }
}

std::chrono::milliseconds lockTimeout() {
    if (const char* env = std::getenv("KELVANE_LOCK_TIMEOUT_MS")) {
        char* end = nullptr;
        long value = std::strtol(env, &end, 10);
        if (end != env && value >= 0)
            return std::chrono::milliseconds(value);
    }
    return std::chrono::milliseconds(5000);
}

} // namespace kelvane::dbf
