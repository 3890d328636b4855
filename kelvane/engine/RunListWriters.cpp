/*
 * Writes an item's run files from its rows in the utility tables. Each Create function deletes the
 * old list, gathers one record per matching row through eachRow, and hands the joined records to
 * writeList, which writes nothing when there are none. A failure while opening, walking or closing
 * a table is logged with the step the caller names. Records gathered before a walk failure are
 * still written. SystemParameterText reads the item's date format and prefix from its parameter
 * row and formats the current time with them.
 */
#include "RunListWriters.h"

#include "AppPaths.h"
#include "MOR002.h"
#include "MORApolloHelpers.h"
#include "RunFiles.h"
#include "logs/OperationLog.h"
#include "store/ItemRows.h"

namespace kelvane {

namespace {

// Walks the item's rows of a table; opening, walking and closing failures are logged with their step.
template <class Row>
void eachRow(const std::string& table, std::int32_t recNo, const char* procedure, const char* rowStep,
             const char* freeStep, Row row) {
    TMOR_Apollo handle(table);
    // A failed open logs the setup step and returns before any close. A failure while walking ends
    // the walk, but the table is still closed.
    try {
        TableOpen(handle);
    } catch (const std::exception& e) {
        WriteOperationLog(procedure, "^DB Setup^", e);
        return;
    }
    try {
        // Every row is read and matched by REC_NO, so the matching rows come in table order and
        // other items' rows are read and passed over.
        for (auto& t = handle.table(); !t.eof(); t.skip())
            if (t.getInteger("REC_NO") == recNo)
                row(t);
    } catch (const std::exception& e) {
        WriteOperationLog(procedure, rowStep, e);
    }
    try {
        TableClose(handle);
    } catch (const std::exception& e) {
        WriteOperationLog(procedure, freeStep, e);
    }
}

// Writes the records gathered as one list file of the current form; without records no list is written. A
// list that cannot be written is logged: its run will find it missing or unreadable.
void writeList(const std::string& file, const std::string& records, const char* procedure) {
    // runListText yields an empty text for no records, and then nothing is written. A return of 0
    // from MORStringAppendToFile counts as a failed write.
    const std::string text = runListText(records);
    if (!text.empty() && MORStringAppendToFile(file.c_str(), text.c_str()) == 0)
        WriteOperationLog(std::string(procedure) + "^Writing The List^" + file + " cannot be written");
}

} // namespace

void CreateTextPrintFileList(std::int32_t recNo) {
    constexpr const char* procedure = "FilesToPrint^CreateTextPrintFileList";
    const std::string list = runfiles::printList(AppDir(), recNo);
    // Deleting first means an item that now has no rows ends with no list rather than its old one,
    // and the append in writeList cannot add to a stale file.
    deleteFileIfExists(list);
    std::string records;
    eachRow(FilesToPrintPath(), recNo, procedure, "^Generation Of Print File List^", "^Freeing resources before exit^",
            [&](const dbf::Table& t) {
                const std::string type = t.getString("FILE_TYPE");
                // Rows of any FILE_TYPE other than F or D add nothing; COPIES goes into the record
                // as a long.
                if (type == "F" || type == "D")
                    records += printListRecord(t.getString("FILE_PATH"), type == "F" ? "FILE" : "DIR",
                                               static_cast<long>(t.getInteger("COPIES")));
            });
    writeList(list, records, procedure);
}

void CreateMonitorFileList(std::int32_t recNo) {
    constexpr const char* procedure = "FilesToMonitor^CreateMonitorFileList";
    const std::string list = runfiles::monitorList(AppDir(), recNo);
    deleteFileIfExists(list);
    std::string records;
    eachRow(FilesToMonitorPath(), recNo, procedure, "^Generation Of Monitor File List^",
            "^Freeing resources before exit^", [&](const dbf::Table& t) {
                records += monitorListRecord(t.getString("FILE_PATH"), t.getDouble("MODIFY_DT"),
                                             t.getDouble("CREATE_DT"), t.getDouble("FILE_SIZE"));
            });
    writeList(list, records, procedure);
}

void CreateTextAppsToCloseList(std::int32_t recNo) {
    constexpr const char* procedure = "CloseRunningApps^CreateTextAppsToCloseList";
    const std::string list = runfiles::closeList(AppDir(), recNo);
    deleteFileIfExists(list);
    std::string records;
    eachRow(AppsToClosePath(), recNo, procedure, "^Output Close Window data^", "^CloseRunningApps..Free table..",
            [&](const dbf::Table& t) {
                // Each row's ten columns are packed into one CloseRecord, with FORCE_LEVL narrowed
                // to int, and closeListEntry formats it.
                CloseRecord r{t.getString("TITLE"),     t.getString("CASE_TITLE"),
                              t.getString("STR_TITLE"), t.getString("TASK_NAME"),
                              t.getString("CASE_TASK"), t.getString("STR_TASK"),
                              t.getString("APP_FILE"),  t.getString("CASE_APP"),
                              t.getString("STR_APP"),   static_cast<int>(t.getInteger("FORCE_LEVL"))};
                records += closeListEntry(r);
            });
    writeList(list, records, procedure);
}

void CreateSimpleRunList(std::int32_t recNo, const std::string& launchRequestId, const std::string& logPath) {
    constexpr const char* procedure = "SimpleListOfPrgmsToRun^CreateSimpleRunList";
    const std::string list = runfiles::simpleRunList(AppDir(), recNo);
    deleteFileIfExists(list);
    std::string records;
    eachRow(SimplePrgmRunListPath(), recNo, procedure, "^Output Run List^", "^Freeing resources before exit^",
            [&](const dbf::Table& t) {
                // Every record of one list carries the same launch request id and log path, those
                // of the preparation that wrote it.
                records += simpleRunListRecord(launchRequestId, logPath, t.getString("FILE_PATH"), t.getString("TITLE"),
                                               t.getString("WRK_DIR"), t.getString("PARMS"));
            });
    writeList(list, records, procedure);
}

std::string SystemParameterText(std::int32_t recNo) {
    std::string format, parm;
    bool found = false;
    // Unlike the list writers, errors while opening or reading this table are not caught here and
    // reach the caller.
    TMOR_Apollo handle(MORParmDTPath());
    TableOpen(handle);
    // The walk stops at the first row with the record number; later rows for the same item are
    // never read.
    for (auto& t = handle.table(); !t.eof() && !found; t.skip())
        if (t.getInteger("REC_NO") == recNo) {
            format = t.getString("DT_FORMAT");
            parm = t.getString("MOR_PARM");
            found = true;
        }
    TableClose(handle);
    if (!found)
        return {};                                                   // a flag without its row appends nothing
    const std::string text = FormatDateTimeInvariant(format, Now()); // the same under every locale
    // The prefix is left off when MOR_PARM contains xMORDT anywhere; otherwise the text is MORDT=
    // followed by the formatted time.
    return parm.find("xMORDT") == std::string::npos ? "MORDT=" + text : text;
}

} // namespace kelvane
