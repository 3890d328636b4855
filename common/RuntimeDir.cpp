#include "RuntimeDir.h"

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <pwd.h>
#include <stdexcept>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace kelvane {

namespace {

std::string hashOf(const std::string& text) {
    std::uint64_t h = 1469598103934665603ULL; // FNV-1a
    for (unsigned char c : text) {
        h ^= c;
        h *= 1099511628211ULL;
    }
    char buf[17];
    std::snprintf(buf, sizeof(buf), "%016llx", static_cast<unsigned long long>(h));
    return buf;
}

// A folder that is ours alone: a real folder (not a link), owned by this user, closed to everyone else.
void checkOwnFolder(const std::string& dir, const struct stat& st) {
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
        throw std::runtime_error("The runtime folder " + dir + " does not belong to this user");
    if ((st.st_mode & 077) != 0 && ::chmod(dir.c_str(), 0700) != 0)
        throw std::runtime_error("The runtime folder " + dir + " cannot be made private: " + std::strerror(errno));
}

void makePrivateDir(const std::string& dir) {
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
        throw std::runtime_error("Cannot create the runtime folder " + dir + ": " + std::strerror(errno));
    struct stat st {};
    if (::lstat(dir.c_str(), &st) != 0)
        throw std::runtime_error("Cannot create the runtime folder " + dir + ": " + std::strerror(errno));
    checkOwnFolder(dir, st);
}

// "MOR CONTROLLER ID: 12" -> "MOR%20CONTROLLER%20ID%3A%2012": one file name per title, nothing else.
std::string titleFile(const std::string& title) {
    std::string out;
    for (unsigned char c : title) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.') {
            out += static_cast<char>(c);
        } else {
            char buf[4];
            std::snprintf(buf, sizeof(buf), "%%%02X", c);
            out += buf;
        }
    }
    return out;
}

// An existing folder must be ours; a missing one is left missing.
void checkExistingDir(const std::string& dir) {
    struct stat st {};
    if (::lstat(dir.c_str(), &st) != 0)
        return;
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
        throw std::runtime_error("The runtime folder " + dir + " does not belong to this user");
}

// $XDG_RUNTIME_DIR when it is a private folder of this user (as the session manager makes it).
std::optional<std::string> sessionRuntimeFolder() {
    const char* xdg = std::getenv("XDG_RUNTIME_DIR");
    if (!xdg || xdg[0] != '/')
        return std::nullopt;
    struct stat st {};
    if (::stat(xdg, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & 022) != 0)
        return std::nullopt;
    return std::string(xdg);
}

// The user's own home: $HOME when it is this user's folder, else the home of the account.
std::string homeFolder() {
    struct stat st {};
    if (const char* home = std::getenv("HOME");
        home && home[0] == '/' && ::stat(home, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid())
        return home;
    std::vector<char> buffer(16384);
    passwd entry{}, *found = nullptr;
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir &&
        found->pw_dir[0] == '/')
        return found->pw_dir;
    throw std::runtime_error("No runtime folder: XDG_RUNTIME_DIR is not set and the user has no home folder");
}

// The folder that holds the runtime folders: $XDG_RUNTIME_DIR, else ~/.cache/kelvane/run. Never a folder of a
// name known in advance in a place others can write to (such as /tmp), which another user could make first
// and hold.
std::string runtimeBase(bool create) {
    if (auto session = sessionRuntimeFolder())
        return *session;
    const std::string cache = homeFolder() + "/.cache";
    const std::string kelvane = cache + "/kelvane", run = kelvane + "/run";
    if (create) {
        if (::mkdir(cache.c_str(), 0700) != 0 && errno != EEXIST)
            throw std::runtime_error("Cannot create the runtime folder " + cache + ": " + std::strerror(errno));
        makePrivateDir(kelvane);
        makePrivateDir(run);
    } else {
        checkExistingDir(kelvane);
        checkExistingDir(run);
    }
    return run;
}

std::string titlePath(const std::string& appDir, const std::string& title, bool create) {
    const std::string dir = runtimeDirFor(appDir, create) + "/titles";
    if (create)
        makePrivateDir(dir);
    else
        checkExistingDir(dir);
    return dir + "/" + titleFile(title);
}

} // namespace

std::string runtimeDirFor(const std::string& appDir, bool create) {
    std::error_code ec;
    std::string canonical = std::filesystem::weakly_canonical(appDir, ec).string();
    if (ec || canonical.empty())
        canonical = appDir;
    const std::string base = runtimeBase(create);
    const std::string dir = base + "/kelvane-" + hashOf(canonical);
    if (create)
        makePrivateDir(dir);
    else
        checkExistingDir(dir);
    return dir;
}

TitleHold::TitleHold(const std::string& appDir, const std::string& title) {
    int fd = ::open(titlePath(appDir, title, true).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    // A few tries: someone asking whether the title exists holds a shared lock for a moment.
    for (int attempt = 0; attempt < 50; ++attempt) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            m_fd = fd;
            return;
        }
        ::usleep(2000);
    }
    ::close(fd);
}

TitleHold::~TitleHold() {
    if (m_fd >= 0)
        ::close(m_fd);
}

TitleHold::TitleHold(TitleHold&& other) noexcept : m_fd(other.m_fd) {
    other.m_fd = -1;
}

TitleHold& TitleHold::operator=(TitleHold&& other) noexcept {
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = other.m_fd;
        other.m_fd = -1;
    }
    return *this;
}

bool titleExists(const std::string& appDir, const std::string& title) {
    // Asking leaves nothing behind: a folder that is not there holds no title.
    int fd = ::open(titlePath(appDir, title, false).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool free = ::flock(fd, LOCK_SH | LOCK_NB) == 0;
    ::close(fd);
    return !free;
}

} // namespace kelvane
