#pragma once

#include <cstdint>

namespace kelvane {

// Unit DateLists: the per-item tables of dates to exclude and custom run dates.
void DeleteExcludedDatesForItem(std::int32_t recNo);
void DeleteCustomRunDatesForItem(std::int32_t recNo);

} // namespace kelvane
