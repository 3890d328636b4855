/*
 * Builds a per-day calendar of the starts of every scheduled item over a window.
 * ComputeRunCalendar reads the active schedule rows once and fetches each item's date lists
 * through one shared DateListSnapshot. It then walks every item with RunWalker from the window
 * start and files each start under its day number in RunCalendar::days. walkItem caps how many
 * runs it files per item and per day, marks the cut, and sends such items to frequentItems.
 * CalendarDayLines turns one day's runs into display lines, folding an item's runs into one line
 * when they are many or not all listed.
 */
#include "RunCalendar.h"

#include "AppPaths.h"
#include "MORApolloHelpers.h"
#include "editor/DateLists.h"
#include "engine/RunWalker.h"
#include "logs/OperationLog.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kelvane {

namespace {

constexpr long long kMsPerDay = 86400000;

// Rounds down rather than toward zero: a value 6 hours before day 0 gives -21600000 / 86400000 =
// -0.25, floored to day -1 rather than truncated to 0.
long dayNumber(TDateTime value) {
    return static_cast<long>(std::floor(static_cast<double>(TotalMilliseconds(value)) / kMsPerDay));
}

// Pairs the schedule read for the walk with the TITLE column that the listed runs and
// frequentItems show.
struct CalendarItemRow {
    ScheduledItem item;
    std::string title;
};

// Every active item that runs on a schedule, read in one pass over the table.
bool readScheduledItems(std::vector<CalendarItemRow>& items) {
    // A failure to open or walk the table itself is logged and returns false, which
    // ComputeRunCalendar turns into tableUnavailable with nothing listed.
    try {
        TMOR_Apollo handle(ScheduleTablePath(), 0);
        TableOpen(handle);
        for (auto& t = handle.table(); !t.eof(); t.skip()) {
            try {
                // Rows without a positive record number, inactive rows and rows of type 65 are
                // left out, so they never reach the walk and get no runs.
                if (t.getInteger("REC_NO") <= 0 || !t.getLogical("ACTIVE") || t.getInteger("TYP_SC") == 65)
                    continue;
                items.push_back({ReadScheduledItem(t), t.getString("TITLE")});
            } catch (const std::exception&) {
                // the list gives such a row no next run either
            }
        }
        TableClose(handle);
    } catch (const std::exception& e) {
        WriteOperationLog("RunCalendar^ComputeRunCalendar", "^Reading The Schedules^", e);
        return false;
    }
    return true;
}

// The date lists of all items, each table read at most once; an item whose list cannot be read has no runs,
// as its list entry has no next run.
class ItemLists {
public:
    // Clears lists first, so no pointer from the previous item carries over. The excluded set is
    // fetched only when the item has excluded dates, and the custom list only for type 66 with
    // custom dates. Returns false when a needed list cannot be read, and the caller then lists no
    // runs for the item.
    bool forItem(const TRecForNextRunCalc& in, NextRunLists& lists) {
        lists = {};
        if (in.hasExcludedDates && !load(m_excludedFailed, [&] { lists.excluded = &m_lists.excludedSet(in.recNo); }))
            return false;
        if (in.type == 66 && in.hasCustomDates &&
            !load(m_customFailed, [&] { lists.custom = &m_lists.custom(in.recNo); }))
            return false;
        return true;
    }

private:
    // Once a kind of list has failed, each later item that needs it is refused at once, without
    // reading or logging again, so one unreadable table gives one log entry per computation.
    template <class Read> bool load(bool& failed, Read read) {
        if (failed)
            return false;
        try {
            read();
        } catch (const std::exception& e) {
            WriteOperationLog("RunCalendar^ComputeRunCalendar", "^Reading The Date Lists^", e);
            failed = true;
        }
        return !failed;
    }
    DateListSnapshot m_lists;
    bool m_excludedFailed = false, m_customFailed = false;
};

// Adds one item's starts from `from` to before `to` to the calendar, the list loaded at `notBefore`. Returns
// false when some runs are not listed.
bool walkItem(const CalendarItemRow& row, const NextRunLists& lists, TDateTime from, TDateTime to, TDateTime notBefore,
              const RunCalendarLimits& limits, RunCalendar& calendar) {
    const std::int32_t recNo = row.item.schedule.recNo;
    // The walk starts as the list loaded at notBefore would, and skipTo then passes over the
    // starts before the window without filing them.
    RunWalker walker(row.item, lists, notBefore, WalkStart::ListLoaded);
    walker.skipTo(from);
    int listed = 0, listedOnDay = 0;
    long day = std::numeric_limits<long>::min();
    std::vector<CalendarRun>* runsOfDay = nullptr;
    bool complete = true;
    while (const auto start = walker.next()) {
        if (*start >= to)
            break;
        // runsOfDay points into the current day's map entry. std::map keeps its elements in place
        // on insertion, so the pointer stays valid while later days are added.
        if (const long startDay = dayNumber(*start); startDay != day) {
            day = startDay;
            listedOnDay = 0;
            runsOfDay = &calendar.days[day];
        }
        // The first run of each day is always listed, even after the item reached runsPerItem.
        // Example with runsPerItemDay 48 and a run every 10 minutes: 00:00 to 07:50 are listed,
        // the run at 08:00 marks 07:50 with moreThatDay, and the walk jumps to the next midnight.
        if (listedOnDay > 0 && (listedOnDay >= limits.runsPerItemDay || listed >= limits.runsPerItem)) {
            // The rest of the day is passed over; the day keeps the runs listed so far.
            const auto mine = std::find_if(runsOfDay->rbegin(), runsOfDay->rend(),
                                           [&](const CalendarRun& r) { return r.recNo == recNo; });
            if (mine != runsOfDay->rend())
                mine->moreThatDay = true;
            complete = false;
            // A day number plus one, as a TDateTime, is the next midnight.
            walker.skipTo(static_cast<TDateTime>(day + 1));
            continue;
        }
        runsOfDay->push_back({recNo, row.title, *start, false});
        ++listed;
        ++listedOnDay;
    }
    return complete;
}

} // namespace

const std::vector<CalendarRun>& RunCalendar::runsOn(TDateTime day) const {
    // A function-level static gives days without runs an empty vector whose reference stays valid
    // after the call.
    static const std::vector<CalendarRun> none;
    const auto it = days.find(dayNumber(day));
    return it == days.end() ? none : it->second;
}

RunCalendar ComputeRunCalendar(TDateTime firstDay, TDateTime lastDay, TDateTime notBefore,
                               const RunCalendarLimits& limits) {
    RunCalendar calendar;
    // Both bounds are cut to midnight. Example: firstDay 45000.6, lastDay 45002.3 and notBefore
    // 45001.4 give from 45001.4 and to 45003, the midnight after lastDay.
    calendar.firstDay = static_cast<TDateTime>(dayNumber(firstDay));
    calendar.lastDay = static_cast<TDateTime>(dayNumber(lastDay));
    const TDateTime from = std::max(calendar.firstDay, notBefore);
    const TDateTime to = calendar.lastDay + 1;
    // An empty window returns an empty calendar without reading the table, and tableUnavailable
    // stays false.
    if (from >= to)
        return calendar;
    std::vector<CalendarItemRow> items;
    if (!readScheduledItems(items)) {
        calendar.tableUnavailable = true;
        return calendar;
    }
    ItemLists itemLists;
    for (const CalendarItemRow& row : items) {
        NextRunLists lists;
        // An item whose date lists could not be read is left out entirely and is not counted among
        // frequentItems.
        if (!itemLists.forItem(row.item.schedule, lists))
            continue;
        if (!walkItem(row, lists, from, to, notBefore, limits, calendar))
            calendar.frequentItems.push_back({row.item.schedule.recNo, row.title});
    }
    // Each day's runs from different items are interleaved by time, with ties broken by record
    // number.
    for (auto& [day, runs] : calendar.days)
        std::stable_sort(runs.begin(), runs.end(), [](const CalendarRun& a, const CalendarRun& b) {
            return a.at != b.at ? a.at < b.at : a.recNo < b.recNo;
        });
    std::sort(calendar.frequentItems.begin(), calendar.frequentItems.end(),
              [](const CalendarItem& a, const CalendarItem& b) { return a.recNo < b.recNo; });
    return calendar;
}

std::vector<CalendarDayLine> CalendarDayLines(const RunCalendar& calendar, TDateTime day) {
    constexpr const char* kTime = "hh:mm am/pm";
    const std::vector<CalendarRun>& runs = calendar.runsOn(day);
    // Each item's runs of the day, in the order of its first run.
    std::vector<std::vector<const CalendarRun*>> items;
    // Runs arrive sorted by time, so the groups come out in the order of each item's first run;
    // the lookup is linear in the number of groups.
    for (const CalendarRun& run : runs) {
        auto same =
            std::find_if(items.begin(), items.end(), [&](const auto& i) { return i.front()->recNo == run.recNo; });
        if (same == items.end())
            items.push_back({&run});
        else
            same->push_back(&run);
    }
    std::vector<CalendarDayLine> lines;
    for (const auto& mine : items) {
        const CalendarRun& first = *mine.front();
        const bool more = std::any_of(mine.begin(), mine.end(), [](const CalendarRun* r) { return r->moreThatDay; });
        const int n = static_cast<int>(mine.size());
        // An item with at most kRunsPerLine (6) runs, none marked moreThatDay, gets one line per
        // run.
        if (n <= kRunsPerLine && !more) {
            for (const CalendarRun* run : mine)
                lines.push_back({run->recNo, FormatDateTime(kTime, run->at), run->title, run->at, 1});
            continue;
        }
        // Otherwise one line carries the first run and the count. Example: 12 runs from 09:00 to
        // 11:45 give "09:00 am - 11:45 am" and " (12 runs)". 48 listed runs with moreThatDay give
        // "from" the first time and " (more than 48 runs)". A single listed run with moreThatDay
        // gives " (more than one run)".
        CalendarDayLine line{first.recNo, {}, first.title, first.at, n};
        if (more) {
            line.time = "from " + FormatDateTime(kTime, first.at);
            line.title += n == 1 ? " (more than one run)" : " (more than " + std::to_string(n) + " runs)";
        } else {
            line.time = FormatDateTime(kTime, first.at) + " - " + FormatDateTime(kTime, mine.back()->at);
            line.title += " (" + std::to_string(n) + " runs)";
        }
        lines.push_back(std::move(line));
    }
    // Stable sort on first run, then record number, so lines of one item keep their time order.
    std::stable_sort(lines.begin(), lines.end(), [](const CalendarDayLine& a, const CalendarDayLine& b) {
        return a.first != b.first ? a.first < b.first : a.recNo < b.recNo;
    });
    return lines;
}

} // namespace kelvane
