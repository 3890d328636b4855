#pragma once

#include "DateTime.h"
#include "store/SchedRecord.h"

#include <functional>
#include <string>

namespace kelvane::test {

// An item as the editor would make it, with number `recNo`: /bin/true in /tmp every day at nine from
// 2026-01-01 09:00, never ending, tracked, several runs allowed, a grace window of five minutes, 100 log entries.
TSchedRecord makeItem(std::int32_t recNo, const std::string& title, const std::string& author = "Administrator");
// An item as the item editor makes a new one at `created` by `author`, running /bin/true.
TSchedRecord newItem(std::int32_t recNo, const std::string& title, TDateTime created,
                     const std::string& author = "Administrator");
// Appends an item to ScheduleTable of the current application folder, every column as the editor writes it.
void insertScheduleRow(const TSchedRecord& record);
// Appends makeItem(recNo, title), first changed by `adjust`.
void insertItem(std::int32_t recNo, const std::string& title, const std::function<void(TSchedRecord&)>& adjust = {});

} // namespace kelvane::test
