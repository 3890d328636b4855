/*
 * Marks the runs of an item that are in progress and asks them to stop, using file locks in the
 * runtime folder's "runs" folder. A controller's ActiveRunHold creates "<recno>-<pid>" and holds
 * an exclusive flock on it for the whole run. Other processes find runs in progress by trying a
 * shared lock on each such file: a refused lock means a live holder. RequestRunStop creates
 * "<recno>-<pid>.stop" beside each held file, and the holder checks for its own stop file with
 * RunStopRequested. Release removes both files before dropping the lock.
 */
#include "RunStops.h"

#include "RuntimeDir.h"
#include "dbf/FileIo.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <stdexcept>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace kelvane {

namespace {

constexpr const char* kStopSuffix = ".stop";

// The "runs" folder; empty when it does not exist and `create` is false.
std::string runsFolder(const std::string& appDir, bool create) {
    // With create false, runtimeDirFor can still throw when an existing folder is not this user's.
    // RunStopRequested catches that; RequestRunStop and ActiveRunCount let it through.
    const std::string runtime = runtimeDirFor(appDir, create);
    const std::string dir = runtime + "/runs";
    if (create) {
        if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
            throw std::runtime_error("Cannot create the folder " + dir + ": " + std::strerror(errno));
    } else {
        struct stat st {};
        // lstat does not follow links, so a link named "runs" counts as no folder.
        if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
            return {};
    }
    return dir;
}

// For example, recNo 12 and pid 4711 give "12-4711", and its stop file is "12-4711.stop".
std::string runName(int recNo, pid_t pid) {
    return std::to_string(recNo) + "-" + std::to_string(pid);
}

// The names of the item's run files whose lock is held: runs in progress.
std::vector<std::string> activeRuns(const std::string& dir, int recNo) {
    std::vector<std::string> names;
    if (dir.empty())
        return names;
    DIR* d = ::opendir(dir.c_str());
    if (!d)
        return names;
    const std::string prefix = std::to_string(recNo) + "-";
    while (const dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        if (name.rfind(prefix, 0) != 0)
            continue;
        int pid = 0;
        const char* digits = name.c_str() + prefix.size();
        const char* end = name.c_str() + name.size();
        const auto res = std::from_chars(digits, end, pid);
        // The digits must run to the end of the name. "12-4711.stop" stops at "." and is skipped,
        // and "12-0" is rejected. "123-5" already failed the "12-" prefix.
        if (res.ec != std::errc() || res.ptr != end || pid <= 0)
            continue; // a stop file, or not ours
        // O_NOFOLLOW makes opening a link fail, so the entry is skipped.
        const int fd = ::open((dir + "/" + name).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0)
            continue;
        // A refused shared lock means someone holds the exclusive one. A file left by a dead
        // process locks freely and is not counted; close drops the shared lock at once.
        if (::flock(fd, LOCK_SH | LOCK_NB) != 0)
            names.push_back(name);
        ::close(fd);
    }
    ::closedir(d);
    return names;
}

} // namespace

ActiveRunHold::ActiveRunHold(const std::string& appDir, int recNo) {
    const std::string dir = runsFolder(appDir, true);
    const std::string path = dir + "/" + runName(recNo, ::getpid());
    // Left by an earlier process of this number: it was never meant for this run.
    ::unlink((path + kStopSuffix).c_str());
    // O_NOFOLLOW keeps the lock from being taken on a file a link points to.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        throw std::runtime_error("Cannot create " + path + ": " + std::strerror(errno));
    // Someone counting the runs holds a shared lock for a moment.
    for (int attempt = 0; attempt < 50; ++attempt) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            m_fd = fd;
            m_path = path;
            return;
        }
        ::usleep(2000);
    }
    ::close(fd);
    throw std::runtime_error("Cannot lock " + path);
}

ActiveRunHold::~ActiveRunHold() {
    release();
}

void ActiveRunHold::release() {
    if (m_fd < 0)
        return;
    // Removed while still locked, so that nobody takes the file for a run in progress afterwards.
    ::unlink((m_path + kStopSuffix).c_str());
    ::unlink(m_path.c_str());
    ::close(m_fd);
    m_fd = -1;
}

// other is left at -1, so its destructor and release do nothing and the files stay in place.
ActiveRunHold::ActiveRunHold(ActiveRunHold&& other) noexcept : m_fd(other.m_fd), m_path(std::move(other.m_path)) {
    other.m_fd = -1;
}

ActiveRunHold& ActiveRunHold::operator=(ActiveRunHold&& other) noexcept {
    if (this != &other) {
        // This object's own run files are removed and its lock dropped before it takes over the
        // other's.
        release();
        m_fd = other.m_fd;
        m_path = std::move(other.m_path);
        other.m_fd = -1;
    }
    return *this;
}

bool RunStopRequested(const std::string& appDir, int recNo) {
    try {
        const std::string dir = runsFolder(appDir, false);
        // Nothing is created just to ask. Any exception reads as "no stop requested".
        return !dir.empty() && dbf::fileExists(dir + "/" + runName(recNo, ::getpid()) + kStopSuffix);
    } catch (const std::exception&) {
        return false;
    }
}

int RequestRunStop(const std::string& appDir, int recNo, std::string* problem) {
    const std::string dir = runsFolder(appDir, false);
    int asked = 0;
    for (const auto& name : activeRuns(dir, recNo)) {
        const std::string path = dir + "/" + name + kStopSuffix;
        // Without O_EXCL, a stop file that already exists opens again and counts as asked.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd >= 0) {
            ::close(fd);
            ++asked;
        } else if (problem) {
            *problem = dbf::failureReason(dbf::systemError("Cannot create", path));
        }
    }
    return asked;
}

int ActiveRunCount(const std::string& appDir, int recNo) {
    // Only files whose lock is held are counted, so files left by dead processes never add to it.
    return static_cast<int>(activeRuns(runsFolder(appDir, false), recNo).size());
}

} // namespace kelvane
