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
struct DueCheckState {
    TDateTime lastCheckTime = 0; // 0 before the first check
};

struct DueCheckResult {
    std::vector<std::int32_t> dispatched;
    bool late = false;
    bool markersDeleted = false;
    RefreshResult refresh;
};

DueCheckResult RunDueCheck(ScheduleList& list, DueCheckState& state, TDateTime now,
                           const std::function<void(std::int32_t)>& launch);

} // namespace kelvane
