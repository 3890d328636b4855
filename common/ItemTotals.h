#pragma once

#include "DateTime.h"

#include <cstdint>

namespace kelvane {

// Counts one tracked launch of an item in its totals under the table's lock: TTL_EXECS, and TTL_GOOD when
// the program exited with status 0, else TTL_ERRS; LST_RUN_DT becomes the launch's start. A count at its
// column's largest value stays there. An item that no longer exists counts nothing. Throws when the table
// cannot be written; the table is then left as it was.
void CountTrackedLaunch(std::int32_t recNo, bool good, TDateTime started);

} // namespace kelvane
