#pragma once

#include <cstdint>

namespace kelvane {

// Record numbers of new items. NextRecNum holds the highest number in use; a number handed out for a new
// item is only promised until the item is saved, so a cancelled new item returns it to the pool.

// Stores the largest REC_NO of ScheduleTable (0 for none) in NextRecNum; failures go to the operation log.
void CalibrateNextRecNo();
// The number for a new item: calibrates, then the stored number + 1. Shows "Record already in use!" and
// counts from 0 when NextRecNum cannot be read.
std::int32_t IssueRecordNumber();
// Shows "Record already in use!" when NextRecNum cannot be written.
void StoreNextRecNum(std::int32_t number);

} // namespace kelvane
