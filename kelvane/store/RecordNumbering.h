#pragma once

#include <cstdint>

namespace kelvane {

// Record numbers of new items. NextRecNum holds the highest number handed out. A number is reserved when it
// is issued, under the lock of NextRecNum, so that any number of editors, kelvanectl calls and duplications
// running at once each receive a number of their own; a number is never issued twice, so rows left behind
// under an old number can never come back to life with a new item.

// Raises NextRecNum to the largest REC_NO of ScheduleTable (0 for none); it never lowers it, since a lower
// number may be reserved by an item being defined. Failures go to the operation log.
void CalibrateNextRecNo();
// Reserves and returns the number for a new item: one above both NextRecNum and every REC_NO of
// ScheduleTable. Returns 0 when NextRecNum cannot be read or written, after showing "Record already in use!"
// when another program holds it, else what failed (a full disk named as such).
std::int32_t IssueRecordNumber();
// A new item that was not saved gives its number back, when nothing was issued after it.
void ReleaseRecordNumber(std::int32_t number);
// Raises NextRecNum to `number` when it is lower; when it cannot be written, shows the message as above.
void StoreNextRecNum(std::int32_t number);

} // namespace kelvane
