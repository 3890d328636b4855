#pragma once

#include <cstdint>
#include <string>

namespace kelvane {

// Logs that only ever grow by appends (the operation log) are rotated by size: once the file has reached its
// limit, it becomes "<file>.1", replacing the older one, and the next append starts a new file. So the log
// never holds more than about twice its limit, and the older entries stay readable in the one older file.

// The operation log's limit, and so at most about twice that on disk with its older file.
constexpr std::uint64_t kOperationLogLimit = 1024 * 1024;

// "<file>.1": where the rotation moves a full log.
std::string olderLogPath(const std::string& path);

// Rotates `path` when it holds `limit` bytes or more, under the lock its appends take (dbf::appendLocked), so
// that no append is lost or split: one waiting for the lock finds the file renamed and starts the new one.
// Returns true when it rotated; a missing file or one that cannot be renamed is left as it is.
bool rotateLogWhenFull(const std::string& path, std::uint64_t limit);

} // namespace kelvane
