/*
 * Counts and records runs of an item's schedule that nothing started, and keeps the real time of
 * the last due check across restarts. ScheduledRunsBetween reads the item's row and walks its
 * schedule between two times. RecordMissedRuns adds that count to TTL_MISSED and, for items with
 * LOG_BAD, logs one avoided run. LoadLastDueCheck and StoreLastDueCheck share one text file whose
 * first token is the whole seconds since the epoch.
 */
#include "MissedRuns.h"

#include "AppPaths.h"
#include "MORApolloHelpers.h"
#include "dbf/FileIo.h"
#include "editor/DateLists.h"
#include "engine/DetermineNextRunLogic.h"
#include "engine/LaunchChecks.h"
#include "engine/RunWalker.h"
#include "logs/OperationLog.h"
#include "store/SchedItemInfo.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

namespace kelvane {

ScheduledRuns ScheduledRunsBetween(std::int32_t recNo, TDateTime from, TDateTime to, int limit) {
    ScheduledItem item;
    try {
        TMOR_Apollo handle(ScheduleTablePath(), 0);
        TableOpen(handle);
        auto& t = handle.table();
        const bool found = SeekItemRow(t, recNo);
        if (found)
            item = ReadScheduledItem(t);
        TableClose(handle);
        // An item that is missing, inactive or of schedule type 65 has no runs to count.
        if (!found || !item.active || item.schedule.type == 65)
            return {};
    } catch (const std::exception& e) {
        WriteOperationLog("MissedRuns^ScheduledRunsBetween", "^Reading The Item^", e);
        return {};
    }
    DateListSnapshot lists;
    // The due check ran before `from` with the item on its list.
    const RunList runs =
        RunsBetween(item, NextRunListsOf(item.schedule, lists), from, to, WalkStart::Running, std::max(limit, 0));
    if (runs.starts.empty())
        return {};
    // Only the count and the last start are returned: starts at 10:00, 10:15 and 10:30 give a
    // count of 3 and a latest of 10:30.
    return {static_cast<int>(runs.starts.size()), runs.starts.back()};
}

void RecordMissedRuns(std::int32_t recNo, int count, TDateTime latest) {
    if (count <= 0)
        return;
    TSchedRecord record;
    try {
        // When EditItemRow reports false, the record is not read again and no log row is written.
        if (!EditItemRow(recNo,
                         [&](dbf::Table& t) { t.replaceInteger("TTL_MISSED", t.getInteger("TTL_MISSED") + count); }))
            return;
        // The row is read again after the update to learn whether the item logs failed starts.
        SchedItemGet(recNo, record);
    } catch (const std::exception& e) {
        WriteOperationLog("MissedRuns^RecordMissedRuns", "^Counting Missed Runs^", e);
        return;
    }
    if (!record.LOG_BAD)
        return;
    LaunchCheckReport report;
    report.ok = false;
    report.attempt = latest;
    // Both are marked found so that the avoided-run row does not report a missing command or
    // working folder for a run that was only missed.
    report.commandFound = report.workingFolderFound = true;
    report.reasons.push_back(std::to_string(count) + " scheduled run" + (count == 1 ? " was" : "s were") + " missed");
    RecordAvoidedRun(record, false, report);
}

int GraceWindowMinutes(int graceMinutes) {
    // A value of 0 or 2000 gives the default five minutes, and 30 stays 30.
    return graceMinutes >= 1 && graceMinutes <= kMaxGraceMinutes ? graceMinutes : kDefaultGraceMinutes;
}

namespace {

std::string lastCheckFile() {
    return AppDir() + "/OpLogs/LastDueCheck.txt";
}

} // namespace

std::optional<double> LoadLastDueCheck() {
    std::string text;
    try {
        if (!dbf::readFile(lastCheckFile(), text))
            return std::nullopt;
    } catch (const std::exception&) {
        return std::nullopt;
    }
    long long seconds = 0;
    // Only the first token counts, so a line "1234 <local time>" gives 1234; a blank, non-numeric,
    // partly numeric or non-positive token gives nullopt.
    const auto end = text.find_first_of("\r\n ");
    const std::string digits = text.substr(0, end);
    auto res = std::from_chars(digits.data(), digits.data() + digits.size(), seconds);
    if (digits.empty() || res.ec != std::errc() || res.ptr != digits.data() + digits.size() || seconds <= 0)
        return std::nullopt;
    return static_cast<double>(seconds);
}

void StoreLastDueCheck(double unixSeconds) {
    char text[64];
    // Whole seconds since the epoch, then the local time for a reader; never the user's locale.
    std::snprintf(text, sizeof text, "%lld %s\n", static_cast<long long>(unixSeconds),
                  IsoDateTime(FromUnixTime(static_cast<std::time_t>(unixSeconds))).c_str());
    try {
        // The file is written atomically with owner-only permissions, and a failure goes to the
        // operation log without being thrown.
        dbf::writeFileAtomically(lastCheckFile(), text, 0600);
    } catch (const std::exception& e) {
        WriteOperationLog("DueCheck^StoreLastDueCheck", "^Keeping The Last Check Time^", e);
    }
}

} // namespace kelvane
