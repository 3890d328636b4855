#pragma once

#include "DateTime.h"
#include "editor/DateLists.h"

#include <cstdint>
#include <string>

namespace kelvane {

namespace dbf {
class Table;
}
struct TSchedItemInfo;

// The input of one next-run computation, read from an item's row.
struct TRecForNextRunCalc {
    std::int32_t recNo = 0;
    TDateTime begin = 0, end = 0, once = 0, lastDispatch = 0;
    std::int16_t type = 0;
    std::string excludedDays; // set only when O_DAY_EXCL is not blank
    std::int16_t intervalQuantity = 0, intervalUnit = 0;
    TDateTime intervalTime = 0;
    std::int16_t weeklyDay = 0;
    TDateTime weeklyTime = 0;
    std::int16_t monthlyDay = 0;
    TDateTime monthlyTime = 0, dailyTime = 0;
    std::int16_t yearlyMonth = 0, yearlyDay = 0;
    TDateTime yearlyTime = 0, dayPatternTime = 0;
    struct Range {
        std::string enabled = "N";
        TDateTime from = 0, to = 0;
    } ranges[4];
    bool hasExcludedDates = false, hasCustomDates = false;
};

// The item's date lists, as the computation sees them.
struct NextRunLists {
    const ExcludedDates* excluded = nullptr; // used when hasExcludedDates
    const TDatesArray* custom = nullptr;     // used by type 66 when hasCustomDates
};

// The item's lists, taken from a snapshot of the date lists (each table read once).
NextRunLists NextRunListsOf(const TRecForNextRunCalc& input, DateListSnapshot& lists);

// How far the search looks: candidates more than ten years after the later of `now` and the schedule begin
// are not considered, and such an item gets no next run (0) instead of a search without end. An interval item
// looks further when its step is long (up to 365 four-week units, 28 years): over the next kIntervalPoints
// points of its grid, up to the year 9999.
constexpr int kSearchYears = 10;
constexpr long long kIntervalPoints = 10000;

// The next run of an item at or after `now` by the rules of its schedule type; 0 for none.
TDateTime DetermineNextRun(const TRecForNextRunCalc& input, TDateTime now, const NextRunLists& lists);

// Reads the schedule columns of the current ScheduleTable row (not the last dispatch). Errors go to the caller.
void ReadNextRunInput(const dbf::Table& row, TRecForNextRunCalc& input);

// Reads the current ScheduleTable row into the list entry and decides its state: the next run with its
// display text, "SUSPENDED", "USER DECIDES" or "WILL NOT RUN". `reference` is the time of the refresh;
// the computation itself looks forward from the clock's now. Errors go to the caller.
void ComputeItemNextRun(const dbf::Table& row, TSchedItemInfo& entry, TDateTime reference, int refreshCode,
                        DateListSnapshot& lists);

} // namespace kelvane
