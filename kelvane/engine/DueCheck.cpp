#include "DueCheck.h"

#include "AppPaths.h"
#include "MOR002.h"
#include "RunFiles.h"
#include "logs/OperationLog.h"
#include "store/ItemRows.h"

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

} // namespace

DueCheckResult RunDueCheck(ScheduleList& list, DueCheckState& state, TDateTime now,
                           const std::function<void(std::int32_t)>& launch) {
    DueCheckResult result;
    const DateParts n = DecodeDateTime(now);
    int gap = 0;
    if (state.lastCheckTime != 0) {
        int days = 0, minutes = 0;
        DateTimeDiffUsingDoubles(&state.lastCheckTime, &now, &days, &minutes, &gap);
    }
    result.late = gap > 20 || gap < 0;

    if (state.reloadPending) {
        state.reloadPending = false;
        refresh(list, state, result, 101);
        if (result.refresh.tableUnavailable) {
            state.lastCheckTime = now;
            return result; // nothing can be launched without the table; the next check tries again
        }
        result.reloaded = true;
    }

    const std::string stamp = minuteStamp(now);
    for (int i = 1; i <= list.count(); ++i) {
        TSchedItemInfo& e = list.entry(i);
        try {
            int days = 0, minutes = 0, seconds = 0;
            DateTimeDiffUsingDoubles(&now, &e.nextRun, &days, &minutes, &seconds);
            const DateParts next = DecodeDateTime(e.nextRun);
            const bool sameMinute = e.nextRun != 0 && next.year == n.year && next.month == n.month &&
                                    next.day == n.day && next.hour == n.hour && next.minute == n.minute;
            if (sameMinute && e.activeFlag == "Y") {
                const std::string marker = runfiles::lastRunMarker(AppDir(), e.recNo);
                if (MORIsSameAsLastRun(marker.c_str(), stamp.c_str()) == 0) {
                    e.lastDispatch = now;
                    result.dispatched.push_back(e.recNo);
                }
            } else if (e.graceFlag && result.late && !(e.type == 5 && e.intervalUnit == 1 && e.intervalQuantity <= 5) &&
                       minutes >= -5 && minutes < 0 && e.activeFlag == "Y") {
                // A run missed because the check itself was late; the marker is not involved.
                e.lastDispatch = now;
                result.dispatched.push_back(e.recNo);
            }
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
    if (!result.dispatched.empty())
        refresh(list, state, result, 100, result.dispatched);
    if (gap > 60 || gap < -60) {
        // The clock moved: the minute stamps no longer say anything.
        for (int i = 1; i <= list.count(); ++i)
            deleteFileIfExists(runfiles::lastRunMarker(AppDir(), list.entry(i).recNo));
        result.markersDeleted = true;
    }
    state.lastCheckTime = now;
    if (result.late && !state.reloadPending)
        refresh(list, state, result, 101);
    return result;
}

} // namespace kelvane
