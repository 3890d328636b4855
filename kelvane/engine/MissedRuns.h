#pragma once

#include "DateTime.h"

#include <cstdint>
#include <optional>

namespace kelvane {

// Runs an item's schedule had while nothing started them: the PC slept, the checks were late, or kelvane was
// not running. They are counted in the item's TTL_MISSED and, for items that log failed starts, written to the
// log of avoided runs.

struct ScheduledRuns {
    int count = 0;
    TDateTime latest = 0; // the last of them
};

// The runs the due check, running since before `from`, would have started at or after `from` and before
// `to` (the first run at or after the item's end included); none when the item cannot be read, is suspended
// or runs on request only. At most `limit` are counted (a long stop of an item due every minute is counted up
// to about a week), so that a check stays short.
ScheduledRuns ScheduledRunsBetween(std::int32_t recNo, TDateTime from, TDateTime to, int limit = 10000);

// Adds `count` to the item's TTL_MISSED under the table's lock and, when it logs failed starts, writes one
// row of the avoided-runs log at `latest`. Failures go to the operation log.
void RecordMissedRuns(std::int32_t recNo, int count, TDateTime latest);

// The item's grace window in minutes: its GDSMINUTES from 1 to 1440, else the five minutes of old.
int GraceWindowMinutes(int graceMinutes);
constexpr int kDefaultGraceMinutes = 5;
constexpr int kMaxGraceMinutes = 1440;

// The real time of the last due check, kept across restarts (OpLogs/LastDueCheck.txt); nullopt when none is
// known.
std::optional<double> LoadLastDueCheck();
void StoreLastDueCheck(double unixSeconds);

} // namespace kelvane
