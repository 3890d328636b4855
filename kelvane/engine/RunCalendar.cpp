#include "RunCalendar.h"

#include "AppPaths.h"
#include "MORApolloHelpers.h"
#include "editor/DateLists.h"
#include "engine/DetermineNextRunLogic.h"
#include "logs/OperationLog.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

namespace kelvane {

namespace {

constexpr long long kMsPerMinute = 60000;
constexpr long long kMsPerDay = 86400000;

long dayNumber(TDateTime value) {
    return static_cast<long>(std::floor(static_cast<double>(TotalMilliseconds(value)) / kMsPerDay));
}

TDateTime startOfMinute(TDateTime value) {
    const long long ms = TotalMilliseconds(value);
    return FromTotalMilliseconds(ms - ((ms % kMsPerMinute) + kMsPerMinute) % kMsPerMinute);
}

struct ScheduledItem {
    TRecForNextRunCalc input;
    std::string title;
};

// Every active item that runs on a schedule, read in one pass over the table.
bool readScheduledItems(std::vector<ScheduledItem>& items) {
    try {
        TMOR_Apollo handle(ScheduleTablePath(), 0);
        TableOpen(handle);
        for (auto& t = handle.table(); !t.eof(); t.skip()) {
            try {
                if (t.getInteger("REC_NO") <= 0 || !t.getLogical("ACTIVE") || t.getInteger("TYP_SC") == 65)
                    continue;
                ScheduledItem item;
                ReadNextRunInput(t, item.input);
                item.title = t.getString("TITLE");
                items.push_back(std::move(item));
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

// Walks one item's schedule from `from` to before `to` as the due check meets it, adding its runs to the
// calendar. Returns false when some runs are not listed.
bool walkItem(ScheduledItem& item, const NextRunLists& lists, TDateTime from, TDateTime to, TDateTime notBefore,
              const RunCalendarLimits& limits, RunCalendar& calendar) {
    TRecForNextRunCalc& in = item.input;
    if (in.end < startOfMinute(notBefore))
        return true; // the list shows "WILL NOT RUN"
    if (from > notBefore && in.end < from) {
        // The first run at or after the end is the item's last: before the range, or the first in it.
        const TDateTime last = DetermineNextRun(in, in.end, lists);
        if (last == 0 || last == kNoCustomDate || last < from)
            return true;
    }
    const bool realTimeGrid = in.type == 5 && (in.intervalUnit == 1 || in.intervalUnit == 2);
    const long days = dayNumber(to) - dayNumber(from) + 1;
    // Each step lists a run, leaves a day whose runs are not all listed, or meets a minute already listed.
    const long maxSteps = 2 * (limits.runsPerItem + 2 * days) + 8;
    std::set<long long> listedMinutes;
    int listed = 0, listedOnDay = 0;
    long day = std::numeric_limits<long>::min();
    std::vector<CalendarRun>* runsOfDay = nullptr;
    TDateTime latest = 0;
    TDateTime t = from;
    bool complete = true;
    long steps = 0;
    for (; steps < maxSteps; ++steps) {
        // A custom date of every year or month runs again only after the minute it last ran in.
        in.lastDispatch = latest;
        const TDateTime next = DetermineNextRun(in, t, lists);
        if (next == 0 || next == kNoCustomDate || next >= to || next < t)
            break;
        TDateTime due = next;
        if (!WallTimeExists(next))
            due = realTimeGrid ? NormalizedWallTime(next) : FirstWallMinuteAfterGap(next);
        if (due >= to)
            break;
        const long long minute = TotalMilliseconds(due) / kMsPerMinute;
        if (listedMinutes.count(minute) == 0) {
            latest = std::max(latest, due);
            const long dueDay = dayNumber(due);
            if (dueDay != day) {
                day = dueDay;
                listedOnDay = 0;
                runsOfDay = &calendar.days[day];
            }
            if (listedOnDay > 0 && (listedOnDay >= limits.runsPerItemDay || listed >= limits.runsPerItem)) {
                // The rest of the day is passed over; the day keeps the runs listed so far.
                const auto mine = std::find_if(runsOfDay->rbegin(), runsOfDay->rend(),
                                               [&](const CalendarRun& r) { return r.recNo == in.recNo; });
                if (mine != runsOfDay->rend())
                    mine->moreThatDay = true;
                complete = false;
                if (due >= in.end)
                    break;
                t = static_cast<TDateTime>(day + 1);
                continue;
            }
            listedMinutes.insert(minute);
            runsOfDay->push_back({in.recNo, item.title, due, false});
            ++listed;
            ++listedOnDay;
        }
        // The due check computes the next run after this start and finds the item ended.
        if (due >= in.end)
            break;
        // The next minute: a run is one per minute at most.
        const long long ms = TotalMilliseconds(next);
        t = FromTotalMilliseconds(ms - ms % kMsPerMinute + kMsPerMinute);
    }
    return complete && steps < maxSteps;
}

} // namespace

const std::vector<CalendarRun>& RunCalendar::runsOn(TDateTime day) const {
    static const std::vector<CalendarRun> none;
    const auto it = days.find(dayNumber(day));
    return it == days.end() ? none : it->second;
}

RunCalendar ComputeRunCalendar(TDateTime firstDay, TDateTime lastDay, TDateTime notBefore,
                               const RunCalendarLimits& limits) {
    RunCalendar calendar;
    calendar.firstDay = static_cast<TDateTime>(dayNumber(firstDay));
    calendar.lastDay = static_cast<TDateTime>(dayNumber(lastDay));
    const TDateTime from = std::max(calendar.firstDay, notBefore);
    const TDateTime to = calendar.lastDay + 1;
    if (from >= to)
        return calendar;
    std::vector<ScheduledItem> items;
    if (!readScheduledItems(items)) {
        calendar.tableUnavailable = true;
        return calendar;
    }
    ItemLists itemLists;
    for (ScheduledItem& item : items) {
        NextRunLists lists;
        if (!itemLists.forItem(item.input, lists))
            continue;
        if (!walkItem(item, lists, from, to, notBefore, limits, calendar))
            calendar.frequentItems.push_back({item.input.recNo, item.title});
    }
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
        if (n <= kRunsPerLine && !more) {
            for (const CalendarRun* run : mine)
                lines.push_back({run->recNo, FormatDateTime(kTime, run->at), run->title, run->at, 1});
            continue;
        }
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
    std::stable_sort(lines.begin(), lines.end(), [](const CalendarDayLine& a, const CalendarDayLine& b) {
        return a.first != b.first ? a.first < b.first : a.recNo < b.recNo;
    });
    return lines;
}

} // namespace kelvane
