#pragma once

#include "DateTime.h"

#include <array>
#include <cstdint>
#include <unordered_map>
#include <unordered_set>

namespace kelvane {

// Unit DateLists: an item's dates to exclude and its custom run dates. An entry's year tells its kind:
// 9999 a month and day every year, 9998 a whole month every year, any other a specific date (with the run
// time for custom dates).
constexpr int kMonthDayYear = 9999;
constexpr int kWholeMonthYear = 9998;
constexpr std::size_t kMaxDateEntries = 730;
// 9999-12-31 00:00: what NextCustomRunDate gives when no date is left.
constexpr TDateTime kNoCustomDate = 2958465.0;

// The run-time array: filled from the front, the places after the last date 0.
using TDatesArray = std::array<TDateTime, kMaxDateEntries>;

// Sets all 730 values to 0, then copies the item's dates in table order.
void LoadExcludedDates(std::int32_t recNo, TDatesArray& dates);
void LoadCustomRunDates(std::int32_t recNo, TDatesArray& dates);
// Whether the date is excluded (time parts ignored); false whenever the list flag is false.
bool IsDateExcluded(const TDatesArray& dates, bool listFlag, TDateTime date);
// The next custom run, or kNoCustomDate: the earliest whole minute of an entry that is not before `reference`
// (seconds included: a run earlier in the current minute has passed) and lies after the minute of `ranAt`
// (the item's last dispatch, 0 for none). A yearly or monthly entry then gives its next occurrence.
TDateTime NextCustomRunDate(const TDatesArray& dates, TDateTime reference, TDateTime ranAt = 0);

// The same test as IsDateExcluded, answered in constant time: built once from an array.
class ExcludedDates {
public:
    ExcludedDates() = default;
    explicit ExcludedDates(const TDatesArray& dates);
    bool excludes(long dayNumber, int month, int day) const;
    bool empty() const { return m_empty; }

private:
    bool m_monthDay[13][32] = {};
    bool m_wholeMonth[13] = {};
    std::unordered_set<long> m_days;
    bool m_empty = true;
};

// Every item's date lists, read once for a whole refresh of the schedule list instead of once per item.
class DateListSnapshot {
public:
    // Reads both lists now; throws the table engine's error when one cannot be read.
    void preload();
    const TDatesArray& excluded(std::int32_t recNo);
    const ExcludedDates& excludedSet(std::int32_t recNo);
    const TDatesArray& custom(std::int32_t recNo);

private:
    void loadExcluded();
    void loadCustom();
    bool m_excludedLoaded = false, m_customLoaded = false;
    std::unordered_map<std::int32_t, TDatesArray> m_excluded, m_custom;
    std::unordered_map<std::int32_t, ExcludedDates> m_excludedSets;
    TDatesArray m_none{};
    ExcludedDates m_noneSet;
};

} // namespace kelvane
