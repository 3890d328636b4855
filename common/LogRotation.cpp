#include "LogRotation.h"

#include "dbf/FileIo.h"

#include <sys/stat.h>
#include <unistd.h>

namespace kelvane {

std::string olderLogPath(const std::string& path) {
    return path + ".1";
}

bool rotateLogWhenFull(const std::string& path, std::uint64_t limit) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || static_cast<std::uint64_t>(st.st_size) < limit)
        return false; // the common case decides without taking the lock
    const int fd = dbf::openLockedForAppend(path, false);
    if (fd < 0)
        return false;
    bool rotated = false;
    try {
        // Again under the lock: another writer may have rotated it meanwhile.
        if (::fstat(fd, &st) == 0 && static_cast<std::uint64_t>(st.st_size) >= limit) {
            dbf::renameDurable(path, olderLogPath(path));
            rotated = true;
        }
    } catch (const std::exception&) {
        rotated = false; // the log goes on growing rather than losing an entry
    }
    ::close(fd);
    return rotated;
}

} // namespace kelvane
