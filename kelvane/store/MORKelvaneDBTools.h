#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kelvane {

// The tables whose rows belong to an item by REC_NO and come along when it is duplicated, in that order.
const std::vector<std::string>& duplicatedTables();

// Duplicates an item under a new number: its pop-up message file and its rows of every duplicated table (the
// new ScheduleTable row gets `description` as DESC), system parameters included. All or nothing, in one
// transaction: when a step fails nothing is written, the error is thrown and the number is given back.
// Returns the new number.
std::int32_t DuplicateItem(std::int32_t source, const std::string& description);
// One table of a duplication: the source's rows are copied in memory under the table's lock and the table
// is written back once, encrypted; nothing is left on disk in plain text. Returns how many rows were copied.
std::size_t DuplicateRows(std::int32_t source, const std::string& tableFile, std::int32_t target,
                          const std::string& description);

} // namespace kelvane
