#pragma once

#include <stdexcept>
#include <string>

namespace kelvane::dbf {

// The table engine's one error: a missing file or column, a locked file, a damaged table. The message
// always names the file concerned.
class EngineError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The engine's "locked file" error: another program held the table for longer than the open waits.
class LockedError : public EngineError {
public:
    using EngineError::EngineError;
};

} // namespace kelvane::dbf
