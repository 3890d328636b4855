#include "DueCheck.h"

#include "AppPaths.h"
#include "MOR002.h"
#include "RunFiles.h"
#include "engine/MissedRuns.h"
#include "engine/RunWalker.h"
#include "logs/OperationLog.h"
#include "store/ItemRows.h"

#include <algorithm>
#include <cmath>

namespace kelvane {

namespace {

// Runs a refresh; a table that cannot be read leaves a reload pending for the next check.
void refresh(ScheduleList& list, DueCheckState& state, DueCheckResult& result, int code,
             const std::vector<std::int32_t>& recNos = {}) {
    try {
        result.refresh = list.RefreshScheduleList(code, recNos);
    } catch (const std::exception& e) {
        WriteOperationLog("DueCheck^RunDueCheck", "^Refreshing The Schedule List^", e);
        result.refresh.tableUnavailable = true;
    }
    if (result.refresh.tableUnavailable)
        state.reloadPending = true;
}

bool realTimeInterval(const TSchedItemInfo& e) {
    return RunsOnRealTime(e.type, e.intervalUnit);
}

// Short intervals are never made up: their next run comes soon enough.
bool neverGraced(const TSchedItemInfo& e) {
    return e.type == 5 && e.intervalUnit == 1 && e.intervalQuantity <= 5;
}

TDateTime dueMinuteOf(const TSchedItemInfo& e) {
    return DueTimeOf(e.nextRun, e.type, e.intervalUnit);
}

TDateTime startOfMinute(TDateTime value) {
    const long long ms = TotalMilliseconds(value);
    return FromTotalMilliseconds(ms - ms % 60000);
}

// Whole minutes from `from` to `to`, truncated toward zero.
int wholeMinutes(TDateTime from, TDateTime to) {
    int days = 0, minutes = 0, seconds = 0;
    DateTimeDiffUsingDoubles(&from, &to, &days, &minutes, &seconds);
    return minutes;
}

struct Missed {
    std::int32_t recNo;
    int count;
    TDateTime latest;
};

} // namespace

DueCheckResult RunDueCheck(ScheduleList& list, DueCheckState& state, TDateTime now,
                           const std::function<void(std::int32_t)>& launch) {
    const double real = static_cast<double>(ToUnixTime(now)) + DecodeDateTime(now).millisecond / 1000.0;
    return RunDueCheck(list, state, now, real, launch);
}

DueCheckResult RunDueCheck(ScheduleList& list, DueCheckState& state, TDateTime now, double realNow,
                           const std::function<void(std::int32_t)>& launch) {
    DueCheckResult result;
    const DateParts n = DecodeDateTime(now);
    const bool firstCheck = state.lastCheckReal == 0;
    const double realGap = firstCheck ? 0 : realNow - state.lastCheckReal;
    const double gap = std::trunc(realGap);
    result.late = gap > 20 || gap < 0;
    // The wall clock moved against real time between two regular checks: a daylight-saving change.
    double zoneShift = 0;
    if (!firstCheck && std::abs(gap) <= 60) {
        const double wallGap =
            static_cast<double>(TotalMilliseconds(now) - TotalMilliseconds(state.lastCheckTime)) / 1000.0;
        if (std::abs(wallGap - realGap) >= 60) {
            zoneShift = std::round((wallGap - realGap) / 60) * 60;
            result.zoneChanged = true;
        }
    }

    if (state.reloadPending) {
        state.reloadPending = false;
        refresh(list, state, result, 101);
        if (result.refresh.tableUnavailable) {
            state.lastCheckTime = now;
            state.lastCheckReal = realNow;
            return result; // nothing can be launched without the table; the next check tries again
        }
        result.reloaded = true;
    }

    if (zoneShift < 0) {
        // An hour repeats: intervals of minutes or hours meet their next points of real time again in it,
        // and their minute stamps from the first pass must not stop them.
        for (int i = 1; i <= list.count(); ++i) {
            TSchedItemInfo& e = list.entry(i);
            if (!realTimeInterval(e) || e.nextRun == 0)
                continue;
            // Only a step that divides the hour lands on the same wall grid again after the shift; a longer
            // one keeps its wall times, so that it never runs sooner than its step after its last run.
            const long long step = static_cast<long long>(e.intervalQuantity) * (e.intervalUnit == 2 ? 3600 : 60);
            if (step <= 0 || static_cast<long long>(-zoneShift) % step != 0)
                continue;
            e.nextRun = FromTotalMilliseconds(TotalMilliseconds(e.nextRun) + static_cast<long long>(zoneShift) * 1000);
            deleteFileIfExists(runfiles::lastRunMarker(AppDir(), e.recNo));
        }
    }

    const std::string stamp = minuteStamp(now);
    const TDateTime thisMinute = startOfMinute(now);
    // Where the runs nothing started are looked for: since the last check of kelvane's previous run at the
    // first check, since the entry's stale next run after a late one.
    std::optional<TDateTime> sinceLastRun;
    if (firstCheck && state.previousRunLastCheck && *state.previousRunLastCheck < realNow) {
        const TDateTime last = FromUnixTime(static_cast<std::time_t>(*state.previousRunLastCheck));
        sinceLastRun = FromTotalMilliseconds(TotalMilliseconds(startOfMinute(last)) + 60000);
    }
    std::vector<Missed> missed;
    for (int i = 1; i <= list.count(); ++i) {
        TSchedItemInfo& e = list.entry(i);
        try {
            const TDateTime due = dueMinuteOf(e);
            const int minutes = wholeMinutes(now, due);
            const DateParts next = DecodeDateTime(due);
            const bool sameMinute = due != 0 && next.year == n.year && next.month == n.month && next.day == n.day &&
                                    next.hour == n.hour && next.minute == n.minute;
            const bool active = e.activeFlag == "Y";
            if (!active)
                continue;
            const int window = GraceWindowMinutes(e.graceMinutes);
            // Runs nothing started: since the last check of the previous run of kelvane at the first check
            // (counted also for an item due now), since the stale next run after a late check.
            ScheduledRuns runs;
            if (sinceLastRun && *sinceLastRun < thisMinute)
                runs = ScheduledRunsBetween(e.recNo, *sinceLastRun, thisMinute);
            else if (result.late && due != 0 && due < thisMinute)
                runs = ScheduledRunsBetween(e.recNo, due, thisMinute);
            if (result.late && !runs.count && due != 0 && due < thisMinute)
                runs = {1, due}; // the schedule cannot be read again: the stale next run is the one known
            if (sameMinute) {
                const std::string marker = runfiles::lastRunMarker(AppDir(), e.recNo);
                if (MORIsSameAsLastRun(marker.c_str(), stamp.c_str()) == 0) {
                    e.lastDispatch = now;
                    result.dispatched.push_back(e.recNo);
                }
                if (runs.count > 0)
                    missed.push_back({e.recNo, runs.count, runs.latest});
                continue;
            }
            bool graced = false;
            if (runs.count > 0 && e.graceFlag && !neverGraced(e)) {
                // After a late check the first run missed decides, as it always did; at start-up the last one.
                const int ago = wholeMinutes(now, sinceLastRun ? runs.latest : due);
                graced = ago >= -window && ago < 0;
            }
            if (graced) {
                // A run missed because nothing checked in its minute; the marker is not involved.
                e.lastDispatch = now;
                result.dispatched.push_back(e.recNo);
            }
            if (runs.count - (graced ? 1 : 0) > 0)
                missed.push_back({e.recNo, runs.count - (graced ? 1 : 0), runs.latest});
            (void)minutes;
        } catch (const std::exception&) {
            // this entry is passed over for this check
        }
    }
    for (std::int32_t recNo : result.dispatched) {
        try {
            launch(recNo);
        } catch (const std::exception& e) {
            // One failed launch never costs the other due items their run.
            WriteOperationLog("ApplicationInfo^LaunchController",
                              ("^Controller Launch Of Item " + std::to_string(recNo) + "^").c_str(), e);
        } catch (...) {
            WriteOperationLog("ApplicationInfo^LaunchController^Controller Launch Of Item " + std::to_string(recNo) +
                              "^unknown failure");
        }
    }
    for (const Missed& m : missed) {
        RecordMissedRuns(m.recNo, m.count, m.latest);
        result.missedRuns += m.count;
    }
    std::vector<std::int32_t> changed = result.dispatched;
    for (const Missed& m : missed)
        if (std::find(changed.begin(), changed.end(), m.recNo) == changed.end())
            changed.push_back(m.recNo);
    if (!changed.empty())
        refresh(list, state, result, 100, changed); // next runs and missed counts
    if (gap > 60 || gap < -60) {
        // The clock moved: the minute stamps no longer say anything.
        for (int i = 1; i <= list.count(); ++i)
            deleteFileIfExists(runfiles::lastRunMarker(AppDir(), list.entry(i).recNo));
        result.markersDeleted = true;
    }
    const bool newMinute = std::floor(realNow / 60) != std::floor(state.lastCheckReal / 60);
    state.lastCheckTime = now;
    state.lastCheckReal = realNow;
    if (state.storeLastCheck && newMinute)
        state.storeLastCheck(realNow);
    if (result.late && !state.reloadPending)
        refresh(list, state, result, 101);
    return result;
}

} // namespace kelvane
