#include "FileIo.h"

#include "EngineError.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace kelvane::dbf {

namespace {

std::string sysError(const std::string& what, const std::string& path) {
    return what + " " + path + ": " + std::strerror(errno);
}

std::string parentDir(const std::string& path) {
    auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

} // namespace

std::string readAll(int fd, const std::string& path) {
    struct stat st {};
    if (fstat(fd, &st) != 0)
        throw EngineError(sysError("Cannot read", path));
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
            throw EngineError(sysError("Cannot read", path));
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
        throw EngineError(sysError("Cannot open", path));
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

void writeDurable(const std::string& tempPath, std::string_view data, unsigned mode) {
    writeDurable(tempPath, std::vector<std::string_view>{data}, mode);
}

void writeDurable(const std::string& tempPath, const std::vector<std::string_view>& pieces, unsigned mode) {
    int fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (fd < 0)
        throw EngineError(sysError("Cannot write", tempPath));
    auto fail = [&](const char* what) {
        std::string msg = sysError(what, tempPath);
        ::close(fd);
        ::unlink(tempPath.c_str());
        throw EngineError(msg);
    };
    for (std::string_view data : pieces) {
        std::size_t done = 0;
        while (done < data.size()) {
            ssize_t n = ::write(fd, data.data() + done, data.size() - done);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                fail("Cannot write");
            }
            done += static_cast<std::size_t>(n);
        }
    }
    // fchmod because O_CREAT's mode passes through the umask and an existing temp keeps its old mode.
    if (::fchmod(fd, mode) != 0 || ::fdatasync(fd) != 0)
        fail("Cannot flush");
    ::close(fd);
}

void renameDurable(const std::string& from, const std::string& to) {
    if (::rename(from.c_str(), to.c_str()) != 0)
        throw EngineError(sysError("Cannot replace", to));
    int dir = ::open(parentDir(to).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

void writeFileAtomically(const std::string& path, std::string_view data, unsigned mode) {
    const std::string temp = path + ".kvtmp";
    writeDurable(temp, data, mode);
    try {
        renameDurable(temp, path);
    } catch (...) {
        ::unlink(temp.c_str());
        throw;
    }
}

FileLock::~FileLock() { release(); }

void FileLock::release() {
    if (m_fd >= 0) {
        ::close(m_fd); // closing the descriptor drops the flock
        m_fd = -1;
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
            throw EngineError(sysError("Cannot open table", path));
        }
        bool locked = false;
        for (;;) {
            if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
                locked = true;
                break;
            }
            if (errno != EWOULDBLOCK && errno != EINTR) {
                std::string msg = sysError("Cannot lock table", path);
                ::close(fd);
                throw EngineError(msg);
            }
            if (std::chrono::steady_clock::now() >= deadline)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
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
