#include "RecordNumbering.h"

#include "AppPaths.h"
#include "MORApolloHelpers.h"
#include "MessageSink.h"
#include "logs/OperationLog.h"

namespace kelvane {

void CalibrateNextRecNo() {
    constexpr const char* procedure = "MORApolloHelpers^CalibrateNextRecNo";
    std::int64_t max = 0;
    {
        TMOR_Apollo handle(ScheduleTablePath());
        try {
            TableOpen(handle);
        } catch (const std::exception& e) {
            WriteOperationLog(procedure, "^DB Setup^", e);
            return;
        }
        try {
            for (auto& t = handle.table(); !t.eof(); t.skip())
                max = std::max<std::int64_t>(max, t.getInteger("REC_NO"));
        } catch (const std::exception& e) {
            WriteOperationLog(procedure, "^Loading Of aTSchedRecord^", e);
            return;
        }
        try {
            TableClose(handle);
        } catch (const std::exception& e) {
            WriteOperationLog(procedure, "^Free Table before exit^", e);
        }
    }
    StoreNextRecNum(static_cast<std::int32_t>(max < 1 ? 0 : max));
}

std::int32_t IssueRecordNumber() {
    CalibrateNextRecNo();
    std::int64_t stored = 0;
    try {
        TMOR_Apollo handle(NextRecNumPath());
        TableOpen(handle);
        auto& t = handle.table();
        stored = t.eof() ? 0 : t.getInteger("REC_NO");
        TableClose(handle);
    } catch (const std::exception&) {
        showInformation("Record already in use!");
        stored = 0;
    }
    return static_cast<std::int32_t>(stored + 1);
}

void StoreNextRecNum(std::int32_t number) {
    try {
        TMOR_Apollo handle(NextRecNumPath());
        TableOpen(handle);
        auto& t = handle.table();
        if (t.eof()) // the one row is missing: give the table its row back
            t.appendBlank();
        t.edit();
        t.replaceInteger("REC_NO", number);
        t.commit();
        TableClose(handle);
    } catch (const std::exception&) {
        showInformation("Record already in use!");
    }
}

} // namespace kelvane
