#pragma once

#include "DateTime.h"
#include "engine/ScheduleList.h"

#include <functional>
#include <optional>
#include <vector>

namespace kelvane {

// The due check that runs every ten seconds: an item is due in the minute of its next run and starts once in
// that minute (its last-run marker holds the minute); after a late check, items with the grace flag whose
// run was missed within their grace window (GDSMINUTES, five minutes by default) start at once. The started
// items' next runs are computed anew, and after a late check the whole list is.
//
// Time between checks is measured in real time, so a daylight-saving change is not a late check and keeps
// the markers; only a real clock change or sleep does. A next run in the hour a spring-forward change skips
// is due at the first minute after the gap (an interval of minutes or hours: at the same moment of real
// time); when a fall-back change repeats an hour, intervals of minutes or hours go on by real time while
// other items, whose next run has moved on, do not run twice.
//
// Runs that nothing started (a late check, or kelvane not running: the last check time is kept across
// restarts) are counted in the item's TTL_MISSED; one within the grace window of a graced item is made up.
//
// A launch that fails never stops the check: the failure goes to the operation log and the next queued item
// is launched. A schedule table that cannot be read makes the check reload the whole list at each following
// check until it can, so no entry stays on a minute that has passed.
struct DueCheckState {
    TDateTime lastCheckTime = 0; // 0 before the first check
    double lastCheckReal = 0;    // the same moment in real time (seconds since the epoch)
    bool reloadPending = false;  // a refresh failed: the next check reloads the whole list first
    // The real time of the last check of kelvane's previous run, for the first check of this one.
    std::optional<double> previousRunLastCheck;
    // Keeps the last check time across restarts (once a minute); none in tests that do not want it.
    std::function<void(double)> storeLastCheck;
};

struct DueCheckResult {
    std::vector<std::int32_t> dispatched;
    bool late = false;
    bool markersDeleted = false;
    bool zoneChanged = false; // the wall clock moved by a daylight-saving change
    bool reloaded = false;    // a pending reload succeeded: the table is back
    int missedRuns = 0;       // runs counted as missed by this check
    RefreshResult refresh;
};

DueCheckResult RunDueCheck(ScheduleList& list, DueCheckState& state, TDateTime now, double realNow,
                           const std::function<void(std::int32_t)>& launch);
// With the real time taken back from `now` (tests that do not cross a daylight-saving change).
DueCheckResult RunDueCheck(ScheduleList& list, DueCheckState& state, TDateTime now,
                           const std::function<void(std::int32_t)>& launch);

} // namespace kelvane
