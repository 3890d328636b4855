#pragma once

#include "EngineError.h"

#include <chrono>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

namespace kelvane::dbf {

// The error of the system call on `path` that just failed: "<what> <path>: <strerror>", keeping errno.
EngineError systemError(const std::string& what, const std::string& path);

// Reads a whole file through an open descriptor; throws EngineError naming `path` on failure.
std::string readAll(int fd, const std::string& path);
// Reads a whole file by name; returns false when it does not exist, throws on other errors.
bool readFile(const std::string& path, std::string& out);
bool fileExists(const std::string& path);

// Writes all of `data` to the descriptor (again after EINTR or a short write); false, with errno set, when a
// write fails.
bool writeAll(int fd, std::string_view data);
// Writes `data` to `tempPath`, flushes it to disk and closes it, with the permissions `mode`. Whatever was
// under that name before is removed, and the file is created exclusively, never through a symbolic link.
void writeDurable(const std::string& tempPath, std::string_view data, unsigned mode);
// The same for a file made of several pieces, written one after the other.
void writeDurable(const std::string& tempPath, const std::vector<std::string_view>& pieces, unsigned mode);
// Renames and flushes the folder entry, so that the rename survives a power loss.
void renameDurable(const std::string& from, const std::string& to);
// Writes a file so that a crash leaves either its old or its new content: a new file of a name not known in
// advance is made exclusively beside `path`, flushed, and renamed over it.
void writeFileAtomically(const std::string& path, std::string_view data, unsigned mode = 0600);
// The same for a copy of the file `from`.
void copyFileAtomically(const std::string& from, const std::string& to, unsigned mode);

// Opens `path` for appending (created with mode 0600 when `create`) under an exclusive lock, held until the
// descriptor is closed, so that writers of one file never interleave; a file replaced by rename while we
// waited is opened anew. -1 (errno set) when it cannot be opened.
int openLockedForAppend(const std::string& path, bool create);
// Appends `data` under that lock. A failed append (a full disk) is cut off again, so that the file only ever
// holds whole appends; throws EngineError.
void appendLocked(const std::string& path, std::string_view data);

// Why an operation on files or tables failed, for a person: "the disk is full (<folder>)" when the file system
// had no room left (or the user's quota was used up), else the error's own message, which names the file and
// the system's reason.
std::string failureReason(const std::exception& error);
// The message of a save that failed: "Record already in use!" when another program holds the table (saving
// again may work), else "<subject> could not be saved: <failureReason>".
std::string saveFailureMessage(const std::string& subject, const std::exception& error);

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
