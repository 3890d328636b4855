#include "OperationRecords.h"

#include "AppPaths.h"
#include "MOR002.h"
#include "MORApolloHelpers.h"
#include "Workstation.h"
#include "settings/DisplayFormats.h"

#include <cmath>

namespace kelvane {

TDateTime RecordRunStart() {
    const TDateTime now = Now();
    try {
        const auto [account, domain] = GetWorkstationAccount();
        TMOR_Apollo handle(SchedOperationPath(), 3);
        TableOpen(handle);
        auto& t = handle.table();
        t.replaceDouble("ON_DT", now);
        t.replaceString("ON_DT_TXT", FormatDateTimeInvariant(kStampFormat, now));
        t.replaceString("ACCT", account);
        t.replaceString("DOMAIN", domain);
        t.commit();
        // Only the newest runs are kept, so that years of starts never make the table (rewritten at every
        // start and end) grow without end.
        DeleteAllButNewest(t, kOperationRecordsKept, [](const dbf::Table&) { return true; });
        TablePackWhenMostlyDeleted(handle);
        TableClose(handle);
    } catch (const std::exception&) {
        return 0;
    }
    return now;
}

void RecordRunEnd(TDateTime start) {
    if (start == 0)
        return;
    const TDateTime now = Now();
    try {
        TMOR_Apollo handle(SchedOperationPath());
        TableOpen(handle);
        for (auto& t = handle.table(); !t.eof(); t.skip()) {
            try {
                // The start time as stored (to a millionth of a day), not its text to the second: a run that
                // began in the same second as one that was killed must not complete that one's row.
                if (std::fabs(t.getDouble("ON_DT") - start) > 1e-8)
                    continue;
                t.edit();
                t.replaceDouble("OFF_DT", now);
                t.replaceString("OFF_DT_TXT", FormatDateTimeInvariant(kStampFormat, now));
                t.replaceString("ELAPSED_TM", RunningTimeText(start, now));
                t.commit();
            } catch (const std::exception&) {
                // one row that cannot be updated does not stop the others
            }
        }
        TableClose(handle);
    } catch (const std::exception&) {
    }
}

std::string RunningTimeText(TDateTime start, TDateTime end) {
    int days = 0, minutes = 0, seconds = 0;
    if (start != 0 && end != 0)
        DateTimeDiffUsingDoubles(&start, &end, &days, &minutes, &seconds);
    if (minutes < 0 || seconds < 0)
        return "Possible Abrupt Shutdown";
    if (minutes >= 60)
        return std::to_string(minutes / 60) + " hr, " + std::to_string(minutes % 60) + " min, " +
               std::to_string(seconds % 60) + " sec";
    if (minutes >= 1)
        return std::to_string(minutes) + " min and " + std::to_string(seconds % 60) + " sec";
    return std::to_string(seconds) + " sec";
}

bool PackScheduleTable() {
    try {
        TMOR_Apollo handle(ScheduleTablePath());
        TablePack(handle);
        TableClose(handle);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

std::vector<OperationRecord> ReadOperationRecords() {
    std::vector<OperationRecord> rows;
    TMOR_Apollo handle(SchedOperationPath());
    TableOpen(handle);
    for (auto& t = handle.table(); !t.eof(); t.skip())
        rows.push_back({t.getString("ON_DT_TXT"), t.getString("OFF_DT_TXT"), t.getString("ELAPSED_TM"),
                        t.getString("ACCT"), t.getString("DOMAIN"), t.getDouble("ON_DT"), t.getDouble("OFF_DT")});
    TableClose(handle);
    return rows;
}

} // namespace kelvane
