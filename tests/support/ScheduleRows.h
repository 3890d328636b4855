#pragma once

#include "store/SchedRecord.h"

namespace kelvane::test {

// Appends an item to ScheduleTable of the current application folder, every column as the editor writes it.
void insertScheduleRow(const TSchedRecord& record);

} // namespace kelvane::test
