/*
 * Reads each item's dates from the exclude and include tables into fixed 730-slot arrays and
 * answers questions about them: whether a date is excluded, and when the next custom run falls. An
 * entry's year gives its kind (9999 a month and day, 9998 a whole month, any other a specific
 * date), and every scan stops at the first 0 value. ExcludedDates turns one array into lookup
 * tables for constant-time tests. DateListSnapshot reads each whole table at most once, on first
 * use, and caches the per-item arrays and sets for a refresh.
 */
#include "DateLists.h"

#include "AppPaths.h"
#include "MORApolloHelpers.h"

#include <algorithm>
#include <cmath>

namespace kelvane {

namespace {

// Scans the whole table and keeps only rows whose REC_NO matches, stopping after 730. Zeroing
// first makes the slots after the last date read as the end marker.
void loadDates(const std::string& table, const char* column, std::int32_t recNo, TDatesArray& dates) {
    dates.fill(0);
    TMOR_Apollo handle(table);
    TableOpen(handle);
    std::size_t n = 0;
    for (auto& t = handle.table(); !t.eof() && n < kMaxDateEntries; t.skip())
        if (t.getInteger("REC_NO") == recNo)
            dates[n++] = t.getDouble(column);
    TableClose(handle);
}

// One pass groups every row by REC_NO. `counts` tracks how far each item's array is filled, so an
// item's rows past the 730th are skipped while other items keep loading.
void loadAll(const std::string& table, const char* column, std::unordered_map<std::int32_t, TDatesArray>& into) {
    std::unordered_map<std::int32_t, std::size_t> counts;
    TMOR_Apollo handle(table);
    TableOpen(handle);
    for (auto& t = handle.table(); !t.eof(); t.skip()) {
        const auto recNo = static_cast<std::int32_t>(t.getInteger("REC_NO"));
        std::size_t& n = counts[recNo];
        if (n >= kMaxDateEntries)
            continue;
        auto [it, fresh] = into.try_emplace(recNo);
        if (fresh)
            it->second.fill(0);
        it->second[n++] = t.getDouble(column);
    }
    TableClose(handle);
}

long dayNumber(TDateTime value) {
    return static_cast<long>(std::floor(TotalMilliseconds(value) / 86400000.0));
}

} // namespace

void LoadExcludedDates(std::int32_t recNo, TDatesArray& dates) {
    loadDates(DatesToExcludeForRecNoPath(), "EXCLUDE_DT", recNo, dates);
}

void LoadCustomRunDates(std::int32_t recNo, TDatesArray& dates) {
    loadDates(DatesToIncludeForRecNoPath(), "INCLUDE_DT", recNo, dates);
}

bool IsDateExcluded(const TDatesArray& dates, bool listFlag, TDateTime date) {
    if (!listFlag)
        return false;
    const DateParts d = DecodeDateTime(date);
    for (TDateTime value : dates) {
        if (value == 0)
            break;
        const DateParts e = DecodeDateTime(value);
        // Month-and-day entries match in any year and whole-month entries on any day of that
        // month. Specific dates need year, month and day equal; times never count.
        if (e.year == kMonthDayYear     ? (e.month == d.month && e.day == d.day)
            : e.year == kWholeMonthYear ? e.month == d.month
                                        : (e.year == d.year && e.month == d.month && e.day == d.day))
            return true;
    }
    return false;
}

namespace {

// The entry's first run at or after `from`, a whole minute.
TDateTime customCandidate(TDateTime value, TDateTime from) {
    const DateParts r = DecodeDateTime(from);
    const int rTime = r.hour * 60 + r.minute;
    auto at = [](int y, int m, int d, int minutes) {
        return EncodeDateTime({y, m, d, minutes / 60, minutes % 60, 0, 0});
    };
    const DateParts e = DecodeDateTime(value);
    const int t = e.hour * 60 + e.minute;
    TDateTime candidate = kNoCustomDate;
    // On the reference's own month and day, this year's occurrence counts only if its time is not
    // earlier than the reference minute. For example, from Mar 5 10:00, an entry at 09:00 on Mar 5
    // next runs on Mar 5 of the next year.
    if (e.year == kMonthDayYear) {
        if (e.month == r.month && e.day == r.day)
            candidate = t >= rTime ? at(r.year, e.month, e.day, t) : at(r.year + 1, e.month, e.day, t);
        else if (e.month > r.month || (e.month == r.month && e.day > r.day))
            candidate = at(r.year, e.month, e.day, t);
        else
            candidate = at(r.year + 1, e.month, e.day, t);
    } else if (e.year == kWholeMonthYear) {
        // Inside the entry's month: today if its time has not passed, else tomorrow. On the
        // month's last day it is the 1st of that month next year. For example, from Jan 31 23:00,
        // an 08:00 entry gives Jan 1 of the next year.
        if (e.month == r.month) {
            if (t >= rTime)
                candidate = at(r.year, r.month, r.day, t);
            else if (r.day < DaysInMonthOf(r.month, r.year))
                candidate = at(r.year, r.month, r.day + 1, t);
            else
                candidate = at(r.year + 1, e.month, 1, t);
        } else {
            candidate = at(e.month > r.month ? r.year : r.year + 1, e.month, 1, t);
        }
    } else {
        // Re-encoded with seconds zeroed. A date before `from` leaves kNoCustomDate, so it never
        // wins the minimum.
        const TDateTime entry = at(e.year, e.month, e.day, t);
        if (entry >= from)
            candidate = entry;
    }
    return candidate;
}

constexpr long long kMsPerMinute = 60000;

// Rounds toward minus infinity, so -1 ms is minute -1; plain division would truncate it to minute
// 0.
long long floorMinute(long long ms) {
    return ms >= 0 ? ms / kMsPerMinute : -((-ms + kMsPerMinute - 1) / kMsPerMinute);
}

} // namespace

TDateTime NextCustomRunDate(const TDatesArray& dates, TDateTime reference, TDateTime ranAt) {
    // Runs fall on whole minutes. One in the minute of `reference` but before its seconds has passed, as for
    // every other schedule type; one in the minute of the last dispatch has happened.
    const long long referenceMs = TotalMilliseconds(reference);
    // Rounds the reference up unless it sits exactly on a minute: 10:00:30 becomes 10:01, and
    // 10:00:00 stays.
    long long from = floorMinute(referenceMs);
    if (from * kMsPerMinute < referenceMs)
        ++from;
    // After a dispatch, nothing at or before the dispatch's minute may run again. The max keeps
    // whichever bound is later.
    if (ranAt != 0)
        from = std::max(from, floorMinute(TotalMilliseconds(ranAt)) + 1);
    const TDateTime fromMinute = FromTotalMilliseconds(from * kMsPerMinute);
    TDateTime best = kNoCustomDate;
    for (TDateTime value : dates) {
        if (value == 0)
            break;
        best = std::min(best, customCandidate(value, fromMinute));
    }
    return best;
}

// m_empty stays true when the first slot is 0. Specific dates are stored as day numbers, so
// callers of excludes must compute `day` the same way dayNumber does.
ExcludedDates::ExcludedDates(const TDatesArray& dates) {
    for (TDateTime value : dates) {
        if (value == 0)
            break; // the scan of IsDateExcluded ends here too
        m_empty = false;
        const DateParts e = DecodeDateTime(value);
        if (e.year == kMonthDayYear)
            m_monthDay[e.month][e.day] = true;
        else if (e.year == kWholeMonthYear)
            m_wholeMonth[e.month] = true;
        else
            m_days.insert(dayNumber(value));
    }
}

bool ExcludedDates::excludes(long day, int month, int dayOfMonth) const {
    if (m_empty)
        return false;
    return m_wholeMonth[month] || m_monthDay[month][dayOfMonth] || m_days.count(day) > 0;
}

void DateListSnapshot::preload() {
    loadExcluded();
    loadCustom();
}

// The loaded flag is set only after loadAll returns, so if a read throws, the next call tries
// again.
void DateListSnapshot::loadExcluded() {
    if (!m_excludedLoaded)
        loadAll(DatesToExcludeForRecNoPath(), "EXCLUDE_DT", m_excluded);
    m_excludedLoaded = true;
}

void DateListSnapshot::loadCustom() {
    if (!m_customLoaded)
        loadAll(DatesToIncludeForRecNoPath(), "INCLUDE_DT", m_custom);
    m_customLoaded = true;
}

// An item with no rows gets m_none, which is all zeros, so any scan of it ends at once.
const TDatesArray& DateListSnapshot::excluded(std::int32_t recNo) {
    loadExcluded();
    auto it = m_excluded.find(recNo);
    return it == m_excluded.end() ? m_none : it->second;
}

// Each item's set is built on its first request and then reused. References stay valid because
// unordered_map keeps its elements in place across inserts. Items without rows share the empty
// m_noneSet.
const ExcludedDates& DateListSnapshot::excludedSet(std::int32_t recNo) {
    loadExcluded();
    auto it = m_excludedSets.find(recNo);
    if (it != m_excludedSets.end())
        return it->second;
    auto dates = m_excluded.find(recNo);
    if (dates == m_excluded.end())
        return m_noneSet;
    return m_excludedSets.emplace(recNo, ExcludedDates(dates->second)).first->second;
}

const TDatesArray& DateListSnapshot::custom(std::int32_t recNo) {
    loadCustom();
    auto it = m_custom.find(recNo);
    return it == m_custom.end() ? m_none : it->second;
}

} // namespace kelvane
