#pragma once

#include "store/SchedRecord.h"

#include <string>

namespace kelvane {

// Unit RunLogReport1, the log of avoided runs (RunLogs1) and the execution log files.

// Keeps the item's MAX_LOG newest RunLogs1 rows and deletes its older ones; other items' rows are not
// touched. The table is packed in the same open when its deleted rows outnumber its live ones. Failures go to
// the operation log, never to the caller.
void TrimLogToMaxEntries(const TSchedRecord& record);
// Deletes the item's RunLogs1 rows (the table is packed only when its deleted rows outnumber its live ones).
void DeleteAvoidedLogEntries(std::int32_t recNo);
// Deletes the item's RunLogs1 rows and packs the table.
void PurgeAvoidedLogEntries(std::int32_t recNo);
// Deletes ExecLogs/<recno>_runlog.txt where it exists with the results of its launches (ExecLogs/<recno>_runs),
// then the item's RunLogs1 rows.
void DeleteRunLogFile(std::int32_t recNo);
std::string RunLogFilePath(std::int32_t recNo);

} // namespace kelvane
