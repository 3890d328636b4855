#pragma once

#include "DateTime.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace kelvane {

// Unit RunCalendar: the days on which the scheduled items will run, for the calendar window and
// `kelvanectl calendar`. Runs are the starts the due check makes (RunWalker), at the minute it makes them.
// The table of schedules and each date list are read once per computation;
// the work per item is bounded, and an item that runs more often than the bounds list is flagged.

struct CalendarRun {
    std::int32_t recNo = 0;
    std::string title;
    TDateTime at = 0; // the minute the due check starts it
    // The item runs again later that day at times not listed.
    bool moreThatDay = false;
};

struct CalendarItem {
    std::int32_t recNo = 0;
    std::string title;
};

struct RunCalendarLimits {
    int runsPerItem = 2000;  // runs listed for one item over the whole range,
    int runsPerItemDay = 48; // and on one day; past either, a day lists only the item's first run
};

struct RunCalendar {
    TDateTime firstDay = 0, lastDay = 0;
    // Whole days since 1899-12-30 (the day part of a TDateTime) to the runs of that day, by time and then
    // record number. Days without runs are absent.
    std::map<long, std::vector<CalendarRun>> days;
    // Items some of whose runs are not listed, by record number.
    std::vector<CalendarItem> frequentItems;
    bool tableUnavailable = false; // the table of schedules could not be read: nothing is listed

    // The runs of the day of `day` (its time ignored); empty for a day without runs.
    const std::vector<CalendarRun>& runsOn(TDateTime day) const;
    bool hasRuns(TDateTime day) const { return !runsOn(day).empty(); }
};

// The runs at or after `notBefore` on the days from `firstDay` to `lastDay` (their times ignored) of every
// active item that runs on a schedule, as the due check with its list loaded at `notBefore` starts them;
// suspended items and items run on request have none. An item's first run is the next run the list shows;
// the due check computes the next one after each start and finds the item ended once a start was at or after
// its end, so the runs stop after the first one at or after the end (which the list shows while the end has
// not passed). A wall time a spring-forward change skips runs at the first minute after the gap, an interval
// of minutes or hours at the moment it stands for; an hour a fall-back change repeats is listed once.
RunCalendar ComputeRunCalendar(TDateTime firstDay, TDateTime lastDay, TDateTime notBefore,
                               const RunCalendarLimits& limits = {});

// One line of the calendar window's list of a day: a run, or all the runs of an item that runs more than
// `kRunsPerLine` times that day.
struct CalendarDayLine {
    std::int32_t recNo = 0;
    std::string time;  // "09:00 am"; "09:00 am - 05:00 pm" for the listed runs of an item; "from 09:00 am"
                       // when it runs more often than listed
    std::string title; // with "(12 runs)" or "(more than 48 runs)" for an item's runs on one line
    TDateTime first = 0;
    int runs = 1;
};
constexpr int kRunsPerLine = 6;
// The lines of the day of `day`, in the order of their first runs, then record numbers.
std::vector<CalendarDayLine> CalendarDayLines(const RunCalendar& calendar, TDateTime day);

} // namespace kelvane
