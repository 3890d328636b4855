/*
 * Keeps NextRecNum, a table of one row whose REC_NO is the highest number issued, in step with
 * ScheduleTable. Each operation opens NextRecNum first and only then scans ScheduleTable, so the
 * numbering lock is always taken before the schedule table's. Issuing takes one above the larger
 * of the stored number and the largest existing number, and stores it. Releasing lowers the stored
 * number by one only under narrow conditions, and calibrating and storing only ever raise it.
 */
#include "RecordNumbering.h"

#include "AppPaths.h"
#include "MORApolloHelpers.h"
#include "MessageSink.h"
#include "dbf/FileIo.h"
#include "logs/OperationLog.h"
#include "store/SchedItemInfo.h"

#include <algorithm>

namespace kelvane {

namespace {

constexpr const char* kCalibrate = "MORApolloHelpers^CalibrateNextRecNo";

// The largest REC_NO of ScheduleTable. Opened while NextRecNum is held: the numbering lock comes first.
std::int64_t largestItemNumber() {
    TMOR_Apollo handle(ScheduleTablePath());
    TableOpen(handle);
    // Starts at 0, so an empty table gives 0 and rows with REC_NO at or below 0 never raise it.
    std::int64_t max = 0;
    for (auto& t = handle.table(); !t.eof(); t.skip())
        max = std::max<std::int64_t>(max, t.getInteger("REC_NO"));
    handle.table().abandon(); // read only
    return max;
}

std::int64_t storedNumber(dbf::Table& t) {
    return t.eof() ? 0 : t.getInteger("REC_NO");
}

void store(dbf::Table& t, std::int64_t number) {
    if (t.eof()) // the one row is missing: give the table its row back
        t.appendBlank();
    t.edit();
    t.replaceInteger("REC_NO", number);
    t.commit();
}

// "Record already in use!" while another program holds NextRecNum; any other failure says what it was.
std::string numberFailure(const char* what, const std::exception& e) {
    if (dynamic_cast<const dbf::LockedError*>(&e))
        return "Record already in use!";
    return std::string(what) + ": " + dbf::failureReason(e);
}

} // namespace

void CalibrateNextRecNo() {
    TMOR_Apollo numbering(NextRecNumPath());
    try {
        TableOpen(numbering);
    } catch (const std::exception& e) {
        WriteOperationLog(kCalibrate, "^Reading NextRecNum^", e);
        return;
    }
    std::int64_t max = 0;
    try {
        // Engine errors and other failures are logged under different step names; either way
        // NextRecNum is left as it was.
        max = largestItemNumber();
    } catch (const EngineError& e) {
        WriteOperationLog(kCalibrate, "^DB Setup^", e);
        return;
    } catch (const std::exception& e) {
        WriteOperationLog(kCalibrate, "^Loading Of aTSchedRecord^", e);
        return;
    }
    try {
        auto& t = numbering.table();
        // E.g. a stored 60 with a largest item of 57 stays 60; a stored 50 becomes 57.
        if (max > storedNumber(t))
            store(t, max);
        TableClose(numbering);
    } catch (const std::exception& e) {
        WriteOperationLog(kCalibrate, "^Free Table before exit^", e);
    }
}

std::int32_t IssueRecordNumber() {
    try {
        TMOR_Apollo numbering(NextRecNumPath());
        TableOpen(numbering);
        auto& t = numbering.table();
        // E.g. stored 41 and largest item 57 give 58; stored 60 and largest 57 give 61, so a
        // number reserved by an item not yet saved is never given again.
        const std::int64_t next = std::max(storedNumber(t), largestItemNumber()) + 1;
        // 2147483647 is the largest std::int32_t, so the cast on return cannot overflow.
        if (next > 2147483647)
            throw EngineError("No record number is left");
        store(t, next);
        TableClose(numbering);
        return static_cast<std::int32_t>(next);
    } catch (const std::exception& e) {
        showInformation(numberFailure("A record number for the new item could not be reserved", e));
        return 0;
    }
}

void ReleaseRecordNumber(std::int32_t number) {
    if (number <= 0)
        return;
    try {
        TMOR_Apollo numbering(NextRecNumPath());
        TableOpen(numbering);
        auto& t = numbering.table();
        // Only the last number issued can go back, and only while no item holds it.
        if (storedNumber(t) == number && largestItemNumber() < number) {
            // E.g. 58 was issued and its item not saved: the stored 58 becomes 57. Had 59 been
            // issued since, the stored 59 would not match and 58 stays used.
            store(t, number - 1);
            TableClose(numbering);
        }
    } catch (const std::exception& e) {
        WriteOperationLog("MORApolloHelpers^ReleaseRecordNumber", "^Returning A Number^", e);
    }
}

void StoreNextRecNum(std::int32_t number) {
    try {
        TMOR_Apollo numbering(NextRecNumPath());
        TableOpen(numbering);
        auto& t = numbering.table();
        if (number > storedNumber(t))
            store(t, number);
        TableClose(numbering);
    } catch (const std::exception& e) {
        showInformation(numberFailure("The last record number given out could not be stored", e));
    }
}

} // namespace kelvane
