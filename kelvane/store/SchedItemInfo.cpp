/*
 * Reads and changes single ScheduleTable rows found by SeekItemRow, each call opening and closing
 * the table around its own work. Reads fill a TSchedRecord through SchedRecord's column bindings,
 * either whole or by named columns; writes edit, change and commit the found row.
 * SchedItemCountPreConditionRun tests and raises the pre-condition count with the table held open
 * once. SchedItemDelete removes the item's rows and then every file and table entry that belongs
 * to its number.
 */
#include "SchedItemInfo.h"

#include "AppPaths.h"
#include "MORApolloHelpers.h"
#include "logs/OperationLog.h"
#include "logs/RunLogReport1.h"
#include "store/ItemRows.h"
#include "store/RestartMarker.h"

#include <functional>

namespace kelvane {

namespace {

// Each name must be a column of scheduleColumns, since the lookup's result is dereferenced;
// columns are read in the order given.
void readColumns(std::int32_t recNo, TSchedRecord& record, std::initializer_list<const char*> columns) {
    TMOR_Apollo handle(ScheduleTablePath());
    TableOpen(handle);
    auto& t = handle.table();
    if (SeekItemRow(t, recNo))
        for (const char* column : columns)
            readScheduleColumn(t, *findScheduleColumn(column), record);
    TableClose(handle);
}

void readText(std::int32_t recNo, const char* column, std::string& out) {
    TMOR_Apollo handle(ScheduleTablePath());
    TableOpen(handle);
    auto& t = handle.table();
    if (SeekItemRow(t, recNo))
        out = t.getString(column);
    TableClose(handle);
}

} // namespace

void SchedItemGet(std::int32_t recNo, TSchedRecord& record) {
    TMOR_Apollo handle(ScheduleTablePath());
    TableOpen(handle);
    auto& t = handle.table();
    // record.REC_NO is handed to SeekItemRow to fill; the rest of the record is read only on a
    // match.
    if (SeekItemRow(t, recNo, &record.REC_NO))
        readScheduleRow(t, record);
    TableClose(handle);
}

void SchedItemGetDisplayInfo(std::int32_t recNo, TSchedRecord& record) {
    readColumns(recNo, record,
                {"COMMAND", "DESC", "AUTHOR", "DOCUMENT", "PREC_EXIST", "INFINSTART", "INCLDTLIST", "RESTARTS",
                 "TTL_EXECS", "TTL_GOOD", "TTL_ERRS"});
}

void SchedItemGetLogInfo(std::int32_t recNo, TSchedRecord& record) {
    readColumns(recNo, record, {"TITLE", "COMMAND", "FILE_WRDT", "FILE_VER", "FILE_SIZE", "AUTHOR", "AUTH_DT"});
}

void SchedItemGetDocument(std::int32_t recNo, std::string& document) {
    readText(recNo, "DOCUMENT", document);
}

void SchedItemGetAuthor(std::int32_t recNo, std::string& author) {
    readText(recNo, "AUTHOR", author);
}

bool SchedItemSetActive(std::int32_t recNo, bool active) {
    TMOR_Apollo handle(ScheduleTablePath());
    TableOpen(handle);
    auto& t = handle.table();
    const bool found = SeekItemRow(t, recNo);
    if (found) {
        t.edit();
        t.replaceLogical("ACTIVE", active);
        t.commit();
    }
    TableClose(handle);
    return found;
}

bool SchedItemCountPreConditionRun(TSchedRecord& record) {
    constexpr const char* procedure = "SchedItemInfo^SchedItemCountPreConditionRun";
    // The count is read, tested and raised under one lock: two launches at once never both take the last run.
    try {
        TMOR_Apollo handle(ScheduleTablePath());
        TableOpen(handle);
        auto& t = handle.table();
        // An item with no row is let run without anything being counted.
        if (!SeekItemRow(t, record.REC_NO)) {
            TableClose(handle);
            return true;
        }
        record.TTLPRERUN = static_cast<std::int32_t>(t.getInteger("TTLPRERUN"));
        record.MAX_PRUNS = static_cast<std::int32_t>(t.getInteger("MAX_PRUNS"));
        // MAX_PRUNS 0 means no limit. E.g. with MAX_PRUNS 3, a stored TTLPRERUN of 3 refuses the
        // launch, while 2 becomes 3 in the row and in record.
        if (record.MAX_PRUNS != 0 && record.TTLPRERUN >= record.MAX_PRUNS) {
            TableClose(handle);
            return false;
        }
        t.edit();
        t.replaceInteger("TTLPRERUN", record.TTLPRERUN + 1);
        t.commit();
        TableClose(handle);
        // Raised only after the commit, so record matches the row; a throw before it leaves the
        // values as read, and the launch is still allowed.
        ++record.TTLPRERUN;
    } catch (const std::exception& e) {
        WriteOperationLog(procedure, "^Updating total run count^", e);
    }
    return true;
}

namespace {

// Changes the item's row in edit state; failures go to the operation log: "^DB Setup^" when the table cannot
// be opened, `step` when the change or the close fails.
void updateRowLogged(std::int32_t recNo, const char* step, const std::function<void(dbf::Table&)>& change) {
    // Every caller logs under this one procedure name, whichever change it makes.
    constexpr const char* procedure = "SchedItemInfo^SchedItemUpdateForLaunch";
    TMOR_Apollo handle(ScheduleTablePath());
    try {
        TableOpen(handle);
    } catch (const std::exception& e) {
        WriteOperationLog(procedure, "^DB Setup^", e);
        return;
    }
    try {
        auto& t = handle.table();
        if (SeekItemRow(t, recNo)) {
            t.edit();
            // The change runs between edit and commit; nothing is written when no row matches.
            change(t);
            t.commit();
        }
        TableClose(handle);
    } catch (const std::exception& e) {
        WriteOperationLog(procedure, step, e);
    }
}

} // namespace

void SchedItemUpdateForLaunch(const TSchedRecord& record) {
    updateRowLogged(record.REC_NO, "^Updating total run count^",
                    [&](dbf::Table& t) { t.replaceInteger("TTLPRERUN", record.TTLPRERUN); });
}

void SchedItemClearRestarts(std::int32_t recNo) {
    updateRowLogged(recNo, "^Updating inifinite restarts in table to false^", [](dbf::Table& t) {
        t.replaceLogical("RSTART_EX", false);
        t.replaceLogical("INFINSTART", false);
        t.replaceInteger("RESTARTS", 0);
        t.replaceInteger("DELAYSECS", 0);
    });
}

void DeleteEmailDefinitionFiles(std::int32_t recNo) {
    // Files that do not exist are passed over; each name is the number followed by one of four
    // suffixes.
    for (const char* suffix : {"_PRecep.DBF", "_CC.DBF", "_BCC.DBF", "_ATT.DBF"})
        deleteFileIfExists(EmailDir() + "/" + std::to_string(recNo) + suffix);
}

void SchedItemDelete(std::int32_t recNo) {
    // The item's row goes first: when that fails, the item stays whole and nothing else is touched.
    {
        TMOR_Apollo handle(ScheduleTablePath());
        TableOpen(handle);
        // A recNo at or below 0 marks nothing, and every row holding the number is marked, not
        // only the first.
        for (auto& t = handle.table(); !t.eof(); t.skip())
            if (recNo > 0 && t.getInteger("REC_NO") == recNo)
                t.markDeleted();
        // A throw from open, pack or close leaves the function here, before any later step runs.
        TablePack(handle);
        TableClose(handle);
    }
    // The item is gone; of what belonged to it every step is tried, and the first failure is reported. Rows
    // left behind by a failure stay unused, since its number is never issued again.
    std::exception_ptr first;
    auto step = [&](const std::function<void()>& action) {
        try {
            action();
        } catch (...) {
            if (!first)
                first = std::current_exception();
        }
    };
    step([&] { PurgeAvoidedLogEntries(recNo); });
    step([&] { DeleteRequiredFilesAND(recNo); });
    step([&] { DeleteRequiredFilesOR(recNo); });
    step([&] { DeleteFilesToPrint(recNo); });
    step([&] { DeleteSystemParametersOfItem(recNo); });
    step([&] { DeleteAppsToClose(recNo); });
    step([&] { DeleteExcludedDatesForItem(recNo); });
    step([&] { DeleteCustomRunDatesForItem(recNo); });
    // The row is already gone, so SchedItemClearRestarts finds nothing to change; what this step
    // does is delete the marker.
    step([&] { EndRestarts(recNo); });
    step([&] { DeleteMessageFile(recNo); });
    step([&] { DeleteRunLogFile(recNo); });
    step([&] { DeleteSimpleRunList(recNo); });
    step([&] { DeleteEmailDefinitionFiles(recNo); });
    if (first)
        std::rethrow_exception(first);
}

bool SchedItemExists(std::int32_t recNo) {
    TMOR_Apollo handle(ScheduleTablePath());
    TableOpen(handle);
    const bool found = SeekItemRow(handle.table(), recNo);
    TableClose(handle);
    return found;
}

std::vector<std::int32_t> SchedItemNumbers() {
    std::vector<std::int32_t> out;
    TMOR_Apollo handle(ScheduleTablePath());
    TableOpen(handle);
    // Numbers come in table order; a REC_NO held by two rows appears twice.
    for (auto& t = handle.table(); !t.eof(); t.skip()) {
        const auto n = static_cast<std::int32_t>(t.getInteger("REC_NO"));
        if (n > 0)
            out.push_back(n);
    }
    TableClose(handle);
    return out;
}

} // namespace kelvane
