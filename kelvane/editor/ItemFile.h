#pragma once

#include "editor/DateListBuilder.h"
#include "store/SchedRecord.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelvane {

// The item definition file: an INI file with one section [ITEM] and one key per column of the schedule
// record (TITLE=, COMMAND=, TYP_SC=, O_DAY_TM=09:00, ...). Date-times are "YYYY-MM-DD HH:MM[:SS]", times
// of day "HH:MM", logicals Y or N; text that would not survive a line-based file is written in double quotes
// with escapes (\\ \" \n \r \t). Optional sections [REQUIRED_AND] and [REQUIRED_OR] hold the item's
// lists of files that must exist, one path a line, each line the path as it stands; blank lines are ignored.
// Optional sections [EXCLUDE_DATES] and [CUSTOM_DATES] hold its dates to exclude and its custom run dates, one
// entry a line: YYYY-MM-DD (that day), MM-DD (every year) or MM (the whole month), custom dates followed by
// " HH:MM", each optionally followed by a tab and a description.

// The lines of an item file in order (the first is line 1), without their ends (LF or CR LF).
std::vector<std::string_view> ItemFileLines(std::string_view text);

// Applies the file's keys to `record`; the message of the first problem (naming the key and its line) when
// the file cannot be taken as it is. `given` receives the keys in file order.
std::optional<std::string> ApplyItemFile(std::string_view text, TSchedRecord& record,
                                         std::vector<std::string>* given = nullptr);
// The whole item in that format.
std::string ItemFileText(const TSchedRecord& record);

// The lists that a file gives; nullopt for a list whose section is absent.
struct ItemFileLists {
    std::optional<std::vector<std::string>> requiredAnd, requiredOr;
    std::optional<std::vector<DatesListRec>> excludeDates, customDates;
};
// Reads the [REQUIRED_AND], [REQUIRED_OR], [EXCLUDE_DATES] and [CUSTOM_DATES] sections; the message of the
// first path or entry the dialogs would refuse (naming its section and line), of a second such section, of a
// list too long, or of the exclude entry that leaves no day of the year free. nullopt when all is fine.
std::optional<std::string> ParseItemFileLists(std::string_view text, ItemFileLists& lists);
// The item's lists in that format, a section only for a list that is not empty. Throws the engine's error
// when a table cannot be read, and std::runtime_error for a stored path or description that no file line can
// hold.
std::string ItemFileListsText(std::int32_t recNo);
// One date entry as an item file line, without the description: "YYYY-MM-DD", "MM-DD" or "MM", and " HH:MM"
// after it for custom dates.
std::string DateEntryFileText(DateListKind kind, TDateTime value);

// Keys a save decides for itself: accepted in a file (so that an exported item can be added again) but
// not taken from it.
bool IsSaveManagedColumn(std::string_view column);

} // namespace kelvane
