#include "MissedRuns.h"

#include "AppPaths.h"
#include "MORApolloHelpers.h"
#include "dbf/FileIo.h"
#include "editor/DateLists.h"
#include "engine/DetermineNextRunLogic.h"
#include "engine/LaunchChecks.h"
#include "logs/OperationLog.h"
#include "store/SchedItemInfo.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <set>

namespace kelvane {

ScheduledRuns ScheduledRunsBetween(std::int32_t recNo, TDateTime from, TDateTime to, int limit) {
    ScheduledRuns runs;
    TRecForNextRunCalc in;
    try {
        TMOR_Apollo handle(ScheduleTablePath(), 0);
        TableOpen(handle);
        auto& t = handle.table();
        const bool found = SeekItemRow(t, recNo);
        const bool scheduled = found && t.getLogical("ACTIVE") && t.getInteger("TYP_SC") != 65;
        if (scheduled)
            ReadNextRunInput(t, in);
        TableClose(handle);
        if (!scheduled)
            return {};
    } catch (const std::exception& e) {
        WriteOperationLog("MissedRuns^ScheduledRunsBetween", "^Reading The Item^", e);
        return {};
    }
    DateListSnapshot lists;
    NextRunLists itemLists;
    if (in.hasExcludedDates)
        itemLists.excluded = &lists.excludedSet(recNo);
    if (in.type == 66 && in.hasCustomDates)
        itemLists.custom = &lists.custom(recNo);
    // Each run counted once at the moment of real time it stands for: a wall time the clock skipped is
    // the first minute after the gap (an interval of minutes or hours: the moment it stood for).
    const bool realTimeGrid = in.type == 5 && (in.intervalUnit == 1 || in.intervalUnit == 2);
    std::set<long long> counted;
    TDateTime t = from;
    for (int steps = 0; runs.count < limit && steps < 4 * limit; ++steps) {
        in.lastDispatch = runs.latest;
        const TDateTime next = DetermineNextRun(in, t, itemLists);
        if (next == 0 || next == kNoCustomDate || next >= to || next > in.end || next < t)
            break;
        TDateTime due = next;
        if (!WallTimeExists(next))
            due = realTimeGrid ? NormalizedWallTime(next) : FirstWallMinuteAfterGap(next);
        const long long minute = TotalMilliseconds(due) / 60000;
        if (due < to && counted.insert(minute).second) {
            ++runs.count;
            runs.latest = std::max(runs.latest, due);
        }
        // The next minute: a run is one per minute at most.
        const long long ms = TotalMilliseconds(next);
        t = FromTotalMilliseconds(ms - ms % 60000 + 60000);
    }
    return runs;
}

void RecordMissedRuns(std::int32_t recNo, int count, TDateTime latest) {
    if (count <= 0)
        return;
    TSchedRecord record;
    try {
        if (!EditItemRow(recNo,
                         [&](dbf::Table& t) { t.replaceInteger("TTL_MISSED", t.getInteger("TTL_MISSED") + count); }))
            return;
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
    report.commandFound = report.workingFolderFound = true;
    report.reasons.push_back(std::to_string(count) + " scheduled run" + (count == 1 ? " was" : "s were") + " missed");
    RecordAvoidedRun(record, false, report);
}

int GraceWindowMinutes(int graceMinutes) {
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
        dbf::writeFileAtomically(lastCheckFile(), text, 0600);
    } catch (const std::exception& e) {
        WriteOperationLog("DueCheck^StoreLastDueCheck", "^Keeping The Last Check Time^", e);
    }
}

} // namespace kelvane
