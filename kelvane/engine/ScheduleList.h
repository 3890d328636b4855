#pragma once

#include "DateTime.h"
#include "store/SchedRecord.h"
#include "users/UserRights.h"

#include <array>
#include <compare>
#include <cstdint>
#include <string>
#include <vector>

namespace kelvane {

// One entry of the in-memory schedule list: what the grid shows and what the due check needs.
struct TSchedItemInfo {
    std::int32_t recNo = -1; // -1 marks the end of the list
    TDateTime nextRun = 0;   // 0: no run
    TDateTime lastDispatch = 0;
    std::string title, typeName, nextRunText, activeFlag;
    std::int32_t type = 0, intervalQuantity = 0, intervalUnit = 0;
    std::int16_t graceMinutes = 5;
    std::int32_t missedRuns = 0; // TTL_MISSED
    std::uint8_t graceFlag = 1;
};

enum class RowColour { White, Aqua, Yellow, Lime };

// The sort settings of the main window (section "MAIN SCREEN SORT" of config.ini).
struct SortSettings {
    int order = 1; // 1 record number ... 6 weekday of the next run
    bool ascending = true;
    int suspended = 3; // 1 bottom, 2 top, 3 follow the sort order
    int willNotRun = 3;
    int byUserRequest = 3;
    bool operator==(const SortSettings&) const = default;
};

// What a refresh met besides its entries.
struct RefreshResult {
    bool tableUnavailable = false; // the schedule table could not be opened: the list kept what it held
    int itemsNotShown = 0;         // items beyond the 149 the list holds
};

constexpr const char* kTableUnavailable = "Unable to access table of schedules.   Table might be missing.  Kelvane "
                                          "Unable to access table of schedules.  can not continue.";

// The list of scheduled items: 151 entries, entry 0 never used, items in 1, 2, 3, ... and the entry after
// the last item holding -1. At most 149 items.
class ScheduleList {
public:
    static constexpr int kEntries = 151;
    static constexpr int kMaxItems = 149;

    ScheduleList() { ResetScheduleList(); }

    // The one entry point that rebuilds entries. Codes 101, 102, 104 reload all items; 100, 106, 108 (which
    // first adds an entry for the number) and 109 reload the listed items; any other code does nothing.
    // The list is sorted and coloured afterwards.
    RefreshResult RefreshScheduleList(int code, const std::vector<std::int32_t>& recNos = {});

    void ResetScheduleList();
    void AddListEntry(std::int32_t recNo);
    int FindListEntry(std::int32_t recNo) const; // index 1..150, or -1
    void CopyListEntry(std::int32_t source, std::int32_t newRecNo);
    void RemoveListEntry(std::int32_t recNo);
    void ColourListRows();
    // Sorts the items; when an added or copied entry made them one more than the list holds, the last by
    // the order goes and counts as not shown. Returns how many went.
    int SortScheduleList();
    // Items of the table the list does not hold: counted by the last full reload and every sort since.
    int itemsNotShown() const { return m_notShown; }
    // Whether the last refresh found the table unavailable (and so kept what the list held).
    bool lastRefreshFailed() const { return m_lastRefreshFailed; }

    int count() const; // items before the end marker
    TSchedItemInfo& entry(int index) { return m_entries[index]; }
    const TSchedItemInfo& entry(int index) const { return m_entries[index]; }
    RowColour colour(int index) const { return m_colours[index]; }
    void setColour(int index, RowColour colour) { m_colours[index] = colour; }

    SortSettings sort;

private:
    // Puts the entries into the list in the order of the sort settings, keeping the first 149.
    int keepSorted(std::vector<TSchedItemInfo> entries);

    std::array<TSchedItemInfo, kEntries> m_entries;
    std::array<RowColour, kEntries> m_colours{};
    int m_notShown = 0;
    bool m_lastRefreshFailed = false;
};

// The sort key of an entry after its placement, compared field by field: the text without case (title for
// order 2, type for order 3), then up to three numbers drawn from the next run (whole minutes), then the
// record number. Order 1 compares record numbers only.
struct SortKey {
    std::u32string text;
    std::array<long long, 3> when{};
    std::int32_t recNo = 0;
    auto operator<=>(const SortKey&) const = default;
};
SortKey SortKeyOf(const TSchedItemInfo& entry, int order);

// Reads and writes the sort settings of config.ini; missing keys give the defaults. Saving writes the file
// only when a value changed.
SortSettings LoadSortSettings(const std::string& configIni);
void SaveSortSettings(const std::string& configIni, const SortSettings& settings);

// The information panel of the main window for the selected entry.
struct SelectedItemInfo {
    bool hasItem = false;
    std::string recNo, author, command, description, preConditions, missedRuns;
    // "exit 3 at Dec 13, 2026 10:10:48 pm (4 of 5 runs good)": how the last tracked launch ended, with the
    // item's totals; empty before the first one.
    std::string lastResult;
    bool zoomEnabled = false, docEnabled = false, customDatesEnabled = false, endRestartsEnabled = false;
    bool stopEnabled = false; // a run of the item is in progress
};
// The panel's last result of the item from its execution log's launch results and the totals of `totals`.
std::string LastResultText(std::int32_t recNo, const TSchedRecord& totals);
SelectedItemInfo ShowSelectedItemInfo(const ScheduleList& list, int index, const TCurrentUser& user);

} // namespace kelvane
