#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

namespace kelvane::dbf {

// Reads a whole file through an open descriptor; throws EngineError naming `path` on failure.
std::string readAll(int fd, const std::string& path);
// Reads a whole file by name; returns false when it does not exist, throws on other errors.
bool readFile(const std::string& path, std::string& out);
bool fileExists(const std::string& path);

// Writes `data` to `tempPath`, flushes it to disk and closes it, with the permissions `mode`.
void writeDurable(const std::string& tempPath, std::string_view data, unsigned mode);
// The same for a file made of several pieces, written one after the other.
void writeDurable(const std::string& tempPath, const std::vector<std::string_view>& pieces, unsigned mode);
// Renames and flushes the folder entry, so that the rename survives a power loss.
void renameDurable(const std::string& from, const std::string& to);
// Writes a file so that a crash leaves either its old or its new content.
void writeFileAtomically(const std::string& path, std::string_view data, unsigned mode = 0600);

// An exclusive advisory lock on a table file, held by an open descriptor. A file replaced by rename while
// we waited is noticed and the lock is taken on the new file instead.
class FileLock {
public:
    FileLock() = default;
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // Opens `path` (read-write when allowed, else read-only) and locks it; throws EngineError when the file
    // is missing, or when the lock is not had within `timeout` ("locked file").
    void acquire(const std::string& path, std::chrono::milliseconds timeout);
    void release();
    bool held() const { return m_fd >= 0; }
    int fd() const { return m_fd; }
    bool writable() const { return m_writable; }
    unsigned mode() const { return m_mode; }

private:
    int m_fd = -1;
    bool m_writable = false;
    unsigned m_mode = 0600;
};

// How long TableOpen waits for a lock; KELVANE_LOCK_TIMEOUT_MS overrides the default of five seconds.
std::chrono::milliseconds lockTimeout();

} // namespace kelvane::dbf
