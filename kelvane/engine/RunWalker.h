#pragma once

#include "DateTime.h"
#include "engine/DetermineNextRunLogic.h"

#include <cstddef>
#include <optional>
#include <vector>

namespace kelvane {

namespace dbf {
class Table;
}

// Unit RunWalker: the starts of one item as the due check makes them, over any span; the calendar window,
// `kelvanectl calendar`, the count of missed runs and every list of an item's runs to come walk here. It
// follows the due check, not the schedule alone:
// - an item starts in the minute its list entry's next run is due (a time a spring-forward change skips: at
//   the first minute after the gap; an interval of minutes or hours: at the moment of real time it stands
//   for), and its next run is computed anew from the moment of that check;
// - the end is compared with that moment only: a next run computed before the end is started even when it
//   lies after the end, and it is the item's last; a list loaded after the end holds no run;
// - suspended items and items run on request start nothing; the date lists, excluded weekdays, time ranges
//   and custom dates act through the next-run computation.
// Starts are wall-clock minutes, in order; a minute that a fall-back change repeats is listed once, although
// intervals of minutes or hours start in both of its passes.

// One row of the table of schedules, as the due check's list holds it.
struct ScheduledItem {
    TRecForNextRunCalc schedule;
    bool active = false;
};
// Reads the current ScheduleTable row. Errors go to the caller.
ScheduledItem ReadScheduledItem(const dbf::Table& row);

// How the due check came to the walk's start.
enum class WalkStart {
    // The list computes the item's next run at the start (kelvane starts, the list is reloaded; the calendar
    // and kelvanectl take the list as loaded now).
    ListLoaded,
    // The due check has been running since before the start with the item on its list (runs missed while
    // nothing checked): the first run at or after an end that passed before the start is still its.
    Running,
};

// The checks come 150 ms after :00, :10, :20 ... of each minute: the first of a minute starts its runs.
constexpr long long kCheckDelayMs = 150;

class RunWalker {
public:
    // `lists` must outlive the walker.
    RunWalker(const ScheduledItem& item, const NextRunLists& lists, TDateTime start, WalkStart how);
    // The minute of the next start (seconds 0); nullopt once the item starts no more.
    std::optional<TDateTime> next();
    // Passes over the starts before `t` without computing each of them.
    void skipTo(TDateTime t);

private:
    bool fill();
    void consume();

    TRecForNextRunCalc m_in;
    NextRunLists m_lists;
    TDateTime m_at = 0; // where the next computation looks forward from
    std::optional<TDateTime> m_pending;
    long long m_lastMinute = 0;
    bool m_started = false;
    bool m_done = false;
};

struct RunList {
    std::vector<TDateTime> starts; // wall-clock minutes, in order
    bool complete = true;          // false when `limit` starts did not reach the end of the span
};
// Every start from `from` to before `to`, at most `limit` of them.
RunList RunsBetween(const ScheduledItem& item, const NextRunLists& lists, TDateTime from, TDateTime to, WalkStart how,
                    std::size_t limit = 100000);

// The due check's time of a next run: a wall time the clock skips is due at the first minute after the gap,
// an interval of minutes or hours (which runs on real time) at the moment of real time it stands for.
bool RunsOnRealTime(int type, int intervalUnit);
TDateTime DueTimeOf(TDateTime nextRun, int type, int intervalUnit);

} // namespace kelvane
