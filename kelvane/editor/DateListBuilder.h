#pragma once

#include "DateTime.h"
#include "editor/DateLists.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelvane {

// The date-list builders and their libraries, without their windows: the exclude list (dates an item does
// not run on) and the include list (the dates and times of a "Custom Dates To Run List" item).
enum class DateListKind { Exclude, Include };

// One entry of a builder's list (DatesListRec).
struct DatesListRec {
    TDateTime date = 0;
    std::string description;
    bool operator==(const DatesListRec&) const = default;
};

constexpr const char* kDateListFullMessage =
    "Maximum allowed entries of 730 (2 years of dates) are already in the list.  You may not add more than the "
    "maximum";
constexpr const char* kRangeOrderMessage = "The From Date must come before the To Date";
constexpr const char* kOneYearMessage =
    "Too many exclude dates have been selected for a given year.  You can not block off a range of consecutive "
    "dates that total 365 days (one year) or more.  You must have at least one empty date within your range.";
constexpr const char* kFebruary29Message =
    "February 29 can not be an every-year date: not every year has it.  Add it as a specific date instead.";
constexpr const char* kLibraryNameMissingMessage =
    "Please provide a name to save the list under\r before pressing the save button.";
// The next list id is held by another program.
constexpr const char* kNextIdUnreadableMessage = "Record already in use!";

// The entry values of the three kinds; the time counts for include lists only (seconds dropped).
TDateTime SpecificDateEntry(TDateTime day, TDateTime time);
// nullopt for February 29, which year 9999 does not have.
std::optional<TDateTime> MonthDayEntry(int month, int day, TDateTime time);
TDateTime WholeMonthEntry(int month, TDateTime time);

// The text a list shows for an entry: "mmm dd, yyyy, ddd", "mmm dd" or "mmm" for exclude lists, the same
// followed by " hh:mm am/pm" for include lists.
std::string DateEntryText(DateListKind kind, TDateTime value);
// The exclude list box's line: the text, and " > " with the description when there is one.
std::string ExcludeListLine(const DatesListRec& entry);

// A builder's list in memory: at most 730 entries, in the order added, duplicates allowed.
class DatesList {
public:
    const std::vector<DatesListRec>& entries() const { return m_entries; }
    std::size_t count() const { return m_entries.size(); }
    bool changed() const { return m_changed; }
    void markSaved() { m_changed = false; }
    // The entries as loaded (from an item or a library list), appended; false when the list filled up.
    // Sets the changed flag like any add: after loading the item's own list, call markSaved().
    bool append(const std::vector<DatesListRec>& entries);
    // One entry; false (nothing added) when 730 are there.
    bool add(TDateTime value, const std::string& description = {});
    // Every day from `from` to `to` inclusive, at `time`: the message to show when the range is the wrong
    // way round or the list filled up on the way (the days before the limit stay added); nullopt otherwise.
    std::optional<std::string> addRange(DateListKind kind, TDateTime from, TDateTime to, TDateTime time);
    // Entries by position in the list.
    void setDescription(const std::vector<std::size_t>& positions, const std::string& description);
    void remove(const std::vector<std::size_t>& positions);
    void clear();

private:
    std::vector<DatesListRec> m_entries;
    bool m_changed = false;
};

// The one-year check of exclude lists: false when every day of a common year is excluded (a specific date
// and a month-and-day entry mark their month and day, a whole month all its days; February 29 marks none).
bool PassesOneYearCheck(const std::vector<DatesListRec>& entries);

// Why a description (or a library list's name) cannot be stored: a control character, which no line of an
// item file or of kelvanectl's output could carry, or more than its 128-byte column holds. nullopt when fine.
std::optional<std::string> DateDescriptionProblem(std::string_view text);

// An item's list, in table order.
std::vector<DatesListRec> LoadItemDates(DateListKind kind, std::int32_t recNo);
// Replaces an item's list under one lock (all or nothing); an include list in edit mode also writes INCLDTLIST
// (count > 0) into the item's row. The message when it failed, nullopt when saved. Exclude lists are refused
// with kOneYearMessage when they fail the one-year check.
std::optional<std::string> SaveItemDates(DateListKind kind, std::int32_t recNo,
                                         const std::vector<DatesListRec>& entries, bool writeIncludeFlag);
// The same, also writing the item's list flag (EXCLDTLIST or INCLDTLIST, count > 0) into its row under the
// same lock; refused when the item has no row.
std::optional<std::string> SaveItemDatesAndFlag(DateListKind kind, std::int32_t recNo,
                                                const std::vector<DatesListRec>& entries);
// Appends entries to the item's stored list as loading a library list does, read and written under one lock
// with the same rules (730 entries, the one-year check for exclude lists) and the same flag.
std::optional<std::string> AppendItemDatesAndFlag(DateListKind kind, std::int32_t recNo,
                                                  const std::vector<DatesListRec>& entries);

// A library list's header (RecTitleInfo).
struct RecTitleInfo {
    std::string name, description;
    std::int32_t listId = 0;
};
std::vector<RecTitleInfo> LibraryLists(DateListKind kind);
std::vector<DatesListRec> LibraryEntries(DateListKind kind, std::int32_t listId);
// The list stored under exactly this name, if any.
std::optional<RecTitleInfo> FindLibraryList(DateListKind kind, const std::string& name);
// Saves a list into the library: a list with `info.listId` 0 gets a new id, never one given out before;
// an existing id (a replaced list) keeps it. All or nothing; the message when it failed.
std::optional<std::string> SaveLibraryList(DateListKind kind, RecTitleInfo& info,
                                           const std::vector<DatesListRec>& entries);
// The same, but a list already stored under exactly `info.name` is replaced and keeps its id; the name is
// looked up under the lock that the save holds.
std::optional<std::string> SaveLibraryListReplacingName(DateListKind kind, RecTitleInfo& info,
                                                        const std::vector<DatesListRec>& entries);
std::optional<std::string> DeleteLibraryList(DateListKind kind, std::int32_t listId);

} // namespace kelvane
