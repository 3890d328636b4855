#pragma once

#include "DateTime.h"
#include "engine/ScheduleList.h"

#include <functional>
#include <vector>

namespace kelvane {

// The due check that runs every ten seconds: an item is due in the minute of its next run and starts once in
// that minute (its last-run marker holds the minute); after a late check, items with the grace flag whose
// run was missed by up to five minutes start at once. The started items' next runs are computed anew, and
// after a late check the whole list is.
//
// A launch that fails never stops the check: the failure goes to the operation log and the next queued item
// is launched. A schedule table that cannot be read makes the check reload the whole list at each following
// check until it can, so no entry stays on a minute that has passed.
struct DueCheckState {
    TDateTime lastCheckTime = 0; // 0 before the first check
    bool reloadPending = false;  // a refresh failed: the next check reloads the whole list first
};

struct DueCheckResult {
    std::vector<std::int32_t> dispatched;
    bool late = false;
    bool markersDeleted = false;
    bool reloaded = false; // a pending reload succeeded: the table is back
    RefreshResult refresh;
};

DueCheckResult RunDueCheck(ScheduleList& list, DueCheckState& state, TDateTime now,
                           const std::function<void(std::int32_t)>& launch);

} // namespace kelvane
