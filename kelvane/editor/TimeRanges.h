#pragma once

#include "DateTime.h"
#include "store/SchedRecord.h"

#include <array>
#include <string>

namespace kelvane {

// Unit TimeRangeExclusions: the four daily time ranges in which an interval item must not fire, and the
// rule of the seven "Days To Exclude" boxes. Only the hour and minute of a range's times count.

struct TimeRangeRow {
    bool enabled = false;
    TDateTime from = 0, to = 0; // time of day
};
using TimeRangeRows = std::array<TimeRangeRow, 4>;

// The rows as the dialog shows them: a row is enabled only when its field is exactly "Y".
TimeRangeRows TimeRangesFromRecord(const TSchedRecord& record);

struct TimeRangeStoreResult {
    bool stored = false;  // false: refused by `message`; the record is untouched
    int row = 0;          // the refused row, 1..4
    std::string message;  // "From time can not be later than To time."
    std::string control;  // object name of the refused row's From picker ("TimeFrom<row>")
    bool changed = false; // stored and some range differs from before (record.Changed was set)
};
// OK of the dialog: refuses the first enabled row whose To lies before its From; otherwise replaces the four
// ranges ("Y"/"N" and both times, also of disabled rows) and sets record.Changed when anything differs.
// A time whose hour and minute equal the stored one keeps the stored value.
TimeRangeStoreResult StoreTimeRanges(TSchedRecord& record, const TimeRangeRows& rows);

// Changing the interval unit to days or weeks: all four ranges "N" with start and end 0. True when that
// changed the record.
bool ClearTimeRanges(TSchedRecord& record);

// A click on day box `clicked` (0 = Sunday .. 6 = Saturday) that left `boxes` as they are now. All seven
// checked is not allowed: the clicked box is unchecked again and `message` says why.
struct DayBoxCheck {
    bool allExcluded = false;
    std::string message;
};
DayBoxCheck CheckNotAllDaysExcluded(std::array<bool, 7>& boxes, int clicked);

} // namespace kelvane
