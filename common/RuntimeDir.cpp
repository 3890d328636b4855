#include "RuntimeDir.h"

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <stdexcept>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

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

void makePrivateDir(const std::string& dir) {
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
        throw std::runtime_error("Cannot create the runtime folder " + dir + ": " + std::strerror(errno));
    struct stat st {};
    if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
        throw std::runtime_error("The runtime folder " + dir + " does not belong to this user");
    if ((st.st_mode & 077) != 0)
        ::chmod(dir.c_str(), 0700);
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
    std::string base;
    if (const char* xdg = std::getenv("XDG_RUNTIME_DIR"); xdg && *xdg) {
        base = xdg;
    } else {
        base = "/tmp/kelvane-runtime-" + std::to_string(::geteuid());
        if (create)
            makePrivateDir(base);
        else
            checkExistingDir(base);
    }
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
