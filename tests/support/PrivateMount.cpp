/*
 * Mounts a small tmpfs over a test's folder inside a mount namespace that the whole process enters
 * once, on the first PrivateTmpfs. The constructor copies the folder's files aside, mounts, and
 * copies them back. Any failure is kept as the problem text and leaves nothing mounted. fill() and
 * release() then take and give back all free space through one filler file.
 */
#include "PrivateMount.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sched.h>
#include <string_view>
#include <sys/mount.h>
#include <unistd.h>

namespace kelvane::test {

namespace fs = std::filesystem;

namespace {

constexpr const char* kFiller = "/.filler";

// Moves this process into a mount namespace of its own, once; what it mounts then stays invisible outside.
const std::string& privateNamespaceProblem() {
    // This runs once per process. An empty text means the namespace is in place, and every later
    // object reuses the result.
    static const std::string problem = []() -> std::string {
        if (::unshare(CLONE_NEWNS) != 0)
            return std::string("no private mount namespace: ") + std::strerror(errno);
        // Without making / private again, mounts below it could still propagate to the host's
        // namespace.
        if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return std::string("mounts cannot be made private: ") + std::strerror(errno);
        return {};
    }();
    return problem;
}

} // namespace

PrivateTmpfs::PrivateTmpfs(std::string folder, std::size_t kilobytes, bool keepContent) : m_folder(std::move(folder)) {
    m_problem = privateNamespaceProblem();
    if (!m_problem.empty())
        return;
    std::error_code ec;
    fs::create_directories(m_folder, ec);
    const std::string aside = m_folder + ".before-mount";
    if (keepContent)
        fs::copy(m_folder, aside, fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
    // For example, 64 kilobytes gives "size=64k,mode=0700".
    const std::string options = "size=" + std::to_string(kilobytes) + "k,mode=0700";
    // The mount happens only when nothing has failed so far, so a failed copy aside leaves the
    // folder unmounted.
    if (!ec && ::mount("tmpfs", m_folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0)
        m_problem = std::string("tmpfs cannot be mounted: ") + std::strerror(errno);
    else if (ec)
        m_problem = "the folder cannot be copied aside: " + ec.message();
    else
        m_mounted = true;
    if (m_mounted && keepContent)
        fs::copy(aside, m_folder,
                 fs::copy_options::recursive | fs::copy_options::copy_symlinks | fs::copy_options::overwrite_existing,
                 ec);
    fs::remove_all(aside);
    // A failed copy back undoes the mount, so ok() is false and the folder shows its own files
    // again.
    if (ec && m_mounted) {
        m_problem = "the folder's files cannot be copied onto the tmpfs: " + ec.message();
        ::umount2(m_folder.c_str(), MNT_DETACH);
        m_mounted = false;
    }
}

PrivateTmpfs::~PrivateTmpfs() {
    if (m_mounted)
        ::umount2(m_folder.c_str(), MNT_DETACH);
}

void PrivateTmpfs::fill() {
    const int fd = ::open((m_folder + kFiller).c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    const std::string block(4096, 'x');
    // Appends 4096-byte blocks until write returns 0 or fails, which on the full tmpfs is when no
    // byte is left.
    while (::write(fd, block.data(), block.size()) > 0) {
    }
    ::close(fd);
}

void PrivateTmpfs::release() {
    ::unlink((m_folder + kFiller).c_str());
}

} // namespace kelvane::test
