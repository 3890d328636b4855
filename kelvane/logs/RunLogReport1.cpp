#include "RunLogReport1.h"

#include "AppPaths.h"
#include "MORApolloHelpers.h"
#include "RunFiles.h"
#include "logs/OperationLog.h"
#include "store/ItemRows.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace kelvane {

namespace {
constexpr const char* kTrim = "RunLogReport1^TrimLogToMaxEntries";
}

void TrimLogToMaxEntries(const TSchedRecord& record) {
    TMOR_Apollo handle(RunLogs1Path());
    handle.StartPosition = 5;
    try {
        TableOpen(handle);
    } catch (const std::exception& e) {
        WriteOperationLog(kTrim, "^DB Setup^", e);
        return;
    }
    try {
        // From the newest row backwards: the item's first MAX_LOG rows met are kept.
        DeleteAllButNewest(handle.table(), static_cast<std::size_t>(std::max(record.MAX_LOG, 0)),
                           [&record](const dbf::Table& t) { return t.getInteger("REC_NO") == record.REC_NO; });
        // The trimmed rows leave the file under the same lock once they outnumber the live ones, so the
        // table stays within twice its live rows however many runs were avoided.
        TablePackWhenMostlyDeleted(handle);
    } catch (const std::exception& e) {
        WriteOperationLog(kTrim, "^Performing Log Trim Action^", e);
    }
    try {
        TableClose(handle);
    } catch (const std::exception& e) {
        WriteOperationLog(kTrim, "^Freeing Table before exit^", e);
    }
}

void DeleteAvoidedLogEntries(std::int32_t recNo) {
    deleteItemRows(RunLogs1Path(), recNo, false);
}

void PurgeAvoidedLogEntries(std::int32_t recNo) {
    deleteItemRows(RunLogs1Path(), recNo, true);
}

std::string RunLogFilePath(std::int32_t recNo) {
    return ExecLogsDir() + "/" + std::to_string(recNo) + "_runlog.txt";
}

void DeleteRunLogFile(std::int32_t recNo) {
    deleteFileIfExists(RunLogFilePath(recNo));
    // Every line of the log is gone, so are the launch results kept beside it.
    std::error_code ec;
    std::filesystem::remove_all(runfiles::launchResultsFolder(RunLogFilePath(recNo)), ec);
    DeleteAvoidedLogEntries(recNo);
}

} // namespace kelvane
