/*
 * Writes one operation-log entry: it makes the folder, rotates the file past kOperationLogLimit,
 * then appends the entry under a lock with CR LF line ends. Any exception becomes the returned
 * reason.
 */
#include "OperationLog.h"

#include "AppPaths.h"
#include "LogRotation.h"
#include "Words.h"
#include "dbf/FileIo.h"

#include <filesystem>

namespace kelvane {

std::optional<std::string> WriteOperationLog(const std::string& entry) {
    try {
        std::error_code ec;
        std::filesystem::create_directories(appPath("OpLogs"), ec); // the append creates only the file
        rotateLogWhenFull(OpLogPath(), kOperationLogLimit);
        dbf::appendLocked(OpLogPath(), withCrLfLineEnds(entry));
        return std::nullopt;
    } catch (const std::exception& e) {
        return dbf::failureReason(e);
    }
}

std::optional<std::string> WriteOperationLog(const char* procedure, const char* step, const std::exception& failure) {
    // The three parts are joined with no separator, so the caller's texts must carry the ^ marks.
    return WriteOperationLog(std::string(procedure) + step + failure.what());
}

} // namespace kelvane
