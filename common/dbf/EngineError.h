#pragma once

#include <stdexcept>
#include <string>

namespace kelvane::dbf {

// The table engine's one error: a missing file or column, a locked file, a damaged table, a failed read or
// write. The message always names the file concerned; a failed system call also keeps its errno and file.
class EngineError : public std::runtime_error {
public:
    explicit EngineError(const std::string& message, int errorNumber = 0, std::string path = {})
        : std::runtime_error(message), m_errorNumber(errorNumber), m_path(std::move(path)) {}
    explicit EngineError(const char* message) : EngineError(std::string(message)) {}

    int errorNumber() const noexcept { return m_errorNumber; } // 0 when no system call failed
    const std::string& path() const noexcept { return m_path; }

private:
    int m_errorNumber = 0;
    std::string m_path;
};

// The engine's "locked file" error: another program held the table for longer than the open waits.
class LockedError : public EngineError {
public:
    using EngineError::EngineError;
};

} // namespace kelvane::dbf
