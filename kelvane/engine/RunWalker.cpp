#include "RunWalker.h"

#include "dbf/DbfTable.h"

#include <algorithm>

namespace kelvane {

namespace {

constexpr long long kMsPerMinute = 60000;

long long minuteOf(TDateTime value) {
    const long long ms = TotalMilliseconds(value);
    return ms >= 0 ? ms / kMsPerMinute : -((-ms + kMsPerMinute - 1) / kMsPerMinute);
}

TDateTime startOfMinute(TDateTime value) {
    return FromTotalMilliseconds(minuteOf(value) * kMsPerMinute);
}

// The first minute of a spring-forward gap that ends at `t` (or holds it), else `t`: a run whose time the gap
// skipped is due at its end, so a search for the runs due from there on starts before the gap.
TDateTime beforeGap(TDateTime t) {
    TDateTime from = t;
    for (int i = 0; i < 1440; ++i) {
        const TDateTime previous = FromTotalMilliseconds((minuteOf(from) - 1) * kMsPerMinute);
        if (WallTimeExists(previous))
            break;
        from = previous;
    }
    return from;
}

} // namespace

ScheduledItem ReadScheduledItem(const dbf::Table& row) {
    ScheduledItem item;
    ReadNextRunInput(row, item.schedule);
    item.active = row.getLogical("ACTIVE");
    return item;
}

bool RunsOnRealTime(int type, int intervalUnit) {
    return type == 5 && (intervalUnit == 1 || intervalUnit == 2);
}

TDateTime DueTimeOf(TDateTime nextRun, int type, int intervalUnit) {
    if (nextRun == 0 || WallTimeExists(nextRun))
        return nextRun;
    return RunsOnRealTime(type, intervalUnit) ? NormalizedWallTime(nextRun) : FirstWallMinuteAfterGap(nextRun);
}

RunWalker::RunWalker(const ScheduledItem& item, const NextRunLists& lists, TDateTime start, WalkStart how)
    : m_in(item.schedule), m_lists(lists), m_at(start) {
    m_in.lastDispatch = 0;
    m_done = !item.active || m_in.type == 65;
    if (m_done)
        return;
    if (how == WalkStart::ListLoaded) {
        // A reload of the whole list compares the end with the minute it runs in.
        m_done = m_in.end < startOfMinute(start);
        return;
    }
    // The walk has begun before: an end that passed before the start leaves at most its first run after it.
    m_at = beforeGap(std::min(start, m_in.end));
    skipTo(start);
}

bool RunWalker::fill() {
    if (m_pending)
        return true;
    if (m_done)
        return false;
    const TDateTime nextRun = DetermineNextRun(m_in, m_at, m_lists);
    if (nextRun == 0 || nextRun == kNoCustomDate) {
        m_done = true; // "WILL NOT RUN"
        return false;
    }
    const long long minute = minuteOf(DueTimeOf(nextRun, m_in.type, m_in.intervalUnit));
    if (m_started && minute <= m_lastMinute) {
        // The minute's marker refuses a second start, and nothing computes the next run again.
        m_done = true;
        return false;
    }
    m_pending = FromTotalMilliseconds(minute * kMsPerMinute);
    return true;
}

void RunWalker::consume() {
    const TDateTime checked = FromTotalMilliseconds(TotalMilliseconds(*m_pending) + kCheckDelayMs);
    m_lastMinute = minuteOf(*m_pending);
    m_started = true;
    m_pending.reset();
    // The refresh after the start computes the next run from the check's moment, with the item's last dispatch.
    m_in.lastDispatch = checked;
    m_at = checked;
    if (m_in.end < checked)
        m_done = true;
}

std::optional<TDateTime> RunWalker::next() {
    if (!fill())
        return std::nullopt;
    const TDateTime start = *m_pending;
    consume();
    return start;
}

void RunWalker::skipTo(TDateTime t) {
    while (fill() && *m_pending < t) {
        consume();
        if (m_done)
            return;
        // The runs in between are all before the end, or the first at or after it is met below.
        const TDateTime target = beforeGap(std::min(t, m_in.end));
        if (target > m_at)
            m_at = target;
    }
}

RunList RunsBetween(const ScheduledItem& item, const NextRunLists& lists, TDateTime from, TDateTime to, WalkStart how,
                    std::size_t limit) {
    RunList runs;
    RunWalker walker(item, lists, from, how);
    while (const auto start = walker.next()) {
        if (*start >= to)
            break;
        if (runs.starts.size() >= limit) {
            runs.complete = false;
            break;
        }
        runs.starts.push_back(*start);
    }
    return runs;
}

} // namespace kelvane
