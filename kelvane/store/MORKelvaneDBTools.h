#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kelvane {

// The tables whose rows belong to an item by REC_NO and come along when it is duplicated, in that order.
const std::vector<std::string>& duplicatedTables();

// Duplicates an item under a new number: its pop-up message file, its rows of every duplicated table (the
// new ScheduleTable row gets `description` as DESC), then stores the new number. Returns the new number.
std::int32_t DuplicateItem(std::int32_t source, const std::string& description);
// One table of a duplication, through a filtered copy in Database/DupArea. Shows "Error during duplicate
// operation." when the copied rows cannot be appended.
void DuplicateRows(std::int32_t source, const std::string& tableFile, std::int32_t target,
                   const std::string& description);

} // namespace kelvane
