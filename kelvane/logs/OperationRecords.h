#pragma once

#include "DateTime.h"

#include <string>
#include <vector>

namespace kelvane {

// The scheduler's own operation records (table SchedOperation): one row per run of kelvane, completed
// at its orderly end.

// How many runs the table keeps: the oldest rows beyond these are deleted at each start.
constexpr std::size_t kOperationRecordsKept = 1000;

// Appends the start row (start time, its text, account and domain) and returns the start time, which
// identifies the row at the end; rows older than the newest kOperationRecordsKept are deleted. Failures are
// swallowed; 0 is returned then.
TDateTime RecordRunStart();
// Completes the row of the run that started at `start`: end time, its text and the running time.
void RecordRunEnd(TDateTime start);
// "2 hr, 5 min, 7 sec", "1 min and 5 sec", "59 sec", or "Possible Abrupt Shutdown" when the end lies before
// the start; "0 sec" when either time is 0.
std::string RunningTimeText(TDateTime start, TDateTime end);
// Packs ScheduleTable; false when that fails.
bool PackScheduleTable();

struct OperationRecord {
    std::string onText, offText, elapsed, account, domain;
    double on = 0, off = 0;
};
std::vector<OperationRecord> ReadOperationRecords();

} // namespace kelvane
