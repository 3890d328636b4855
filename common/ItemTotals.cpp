/*
 * Adds one tracked launch to an item's counters in ScheduleTable through EditItemRow. It bumps
 * TTL_EXECS and either TTL_GOOD or TTL_ERRS, and stamps the start time.
 */
#include "ItemTotals.h"

#include "MORApolloHelpers.h"

#include <algorithm>
#include <limits>

namespace kelvane {

namespace {

// The record keeps the counts as 32-bit numbers.
std::int64_t plusOne(std::int64_t count) {
    // A negative count restarts at 0, and the sum stops at the 32-bit maximum. For example, -5
    // gives 1, and 2147483647 stays 2147483647.
    return std::min<std::int64_t>(std::max<std::int64_t>(count, 0) + 1, std::numeric_limits<std::int32_t>::max());
}

} // namespace

void CountTrackedLaunch(std::int32_t recNo, bool good, TDateTime started) {
    EditItemRow(recNo, [&](dbf::Table& t) {
        t.replaceInteger("TTL_EXECS", plusOne(t.getInteger("TTL_EXECS")));
        const char* result = good ? "TTL_GOOD" : "TTL_ERRS";
        t.replaceInteger(result, plusOne(t.getInteger(result)));
        t.replaceDouble("LST_RUN_DT", started);
    });
}

} // namespace kelvane
