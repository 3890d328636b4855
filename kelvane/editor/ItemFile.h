#pragma once

#include "store/SchedRecord.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelvane {

// The item definition file: an INI file with one section [ITEM] and one key per column of the schedule
// record (TITLE=, COMMAND=, TYP_SC=, O_DAY_TM=09:00, ...). Date-times are "YYYY-MM-DD HH:MM[:SS]", times
// of day "HH:MM", logicals Y or N; text that would not survive a line-based file is written in double quotes
// with escapes (\\ \" \n \r \t).

// Applies the file's keys to `record`; the message of the first problem (naming the key and its line) when
// the file cannot be taken as it is. `given` receives the keys in file order.
std::optional<std::string> ApplyItemFile(std::string_view text, TSchedRecord& record,
                                         std::vector<std::string>* given = nullptr);
// The whole item in that format.
std::string ItemFileText(const TSchedRecord& record);

// Keys a save decides for itself: accepted in a file (so that an exported item can be added again) but
// not taken from it.
bool IsSaveManagedColumn(std::string_view column);

} // namespace kelvane
