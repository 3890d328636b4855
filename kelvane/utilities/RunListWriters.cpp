/*
 * Writes the text lists a run reads for an item's utilities (files to print, files to monitor,
 * applications to close, programs to run), each built from the item's rows of a side table, and
 * gives the date/time value passed on its command line. Each list writer first deletes its old
 * list, then uses eachRow to append one line per matching row, so an item with no rows ends with
 * no list file, and table failures are logged rather than thrown. The two parameter readers, by
 * contrast, let engine errors reach the caller.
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
    // Each step has its own try, so a failure while walking still reaches the close; only a failed
    // open returns early, with nothing to close. Lines appended before a walk failure stay in the
    // list.
    TMOR_Apollo handle(table);
    try {
        TableOpen(handle);
    } catch (const std::exception& e) {
        WriteOperationLog(procedure, "^DB Setup^", e);
        return;
    }
    try {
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

void append(const std::string& file, const std::string& text) {
    MORStringAppendToFile(file.c_str(), text.c_str());
}

} // namespace

void CreateTextPrintFileList(std::int32_t recNo) {
    // Deleting first matters because lines are only ever appended: a list left from an earlier run
    // would otherwise gain a second copy of every line.
    const std::string list = runfiles::printList(AppDir(), recNo);
    deleteFileIfExists(list);
    eachRow(FilesToPrintPath(), recNo, "FilesToPrint^CreateTextPrintFileList", "^Generation Of Print File List^",
            "^Freeing resources before exit^", [&](const dbf::Table& t) {
                const std::string type = t.getString("FILE_TYPE");
                // Only file ("F") and folder ("D") rows are listed; a row of any other type is
                // skipped without a log entry.
                if (type == "F" || type == "D")
                    append(list, printListLine(t.getString("FILE_PATH"), type == "F" ? "FILE" : "DIR",
                                               static_cast<long>(t.getInteger("COPIES"))));
            });
}

void CreateMonitorFileList(std::int32_t recNo) {
    const std::string list = runfiles::monitorList(AppDir(), recNo);
    deleteFileIfExists(list);
    eachRow(FilesToMonitorPath(), recNo, "FilesToMonitor^CreateMonitorFileList", "^Generation Of Monitor File List^",
            "^Freeing resources before exit^", [&](const dbf::Table& t) {
                append(list, monitorListLine(t.getString("FILE_PATH"), t.getDouble("MODIFY_DT"),
                                             t.getDouble("CREATE_DT"), t.getDouble("FILE_SIZE")));
            });
}

void CreateTextAppsToCloseList(std::int32_t recNo) {
    const std::string list = runfiles::closeList(AppDir(), recNo);
    deleteFileIfExists(list);
    eachRow(AppsToClosePath(), recNo, "CloseRunningApps^CreateTextAppsToCloseList", "^Output Close Window data^",
            "^CloseRunningApps..Free table..", [&](const dbf::Table& t) {
                CloseRecord r{t.getString("TITLE"),     t.getString("CASE_TITLE"),
                              t.getString("STR_TITLE"), t.getString("TASK_NAME"),
                              t.getString("CASE_TASK"), t.getString("STR_TASK"),
                              t.getString("APP_FILE"),  t.getString("CASE_APP"),
                              t.getString("STR_APP"),   static_cast<int>(t.getInteger("FORCE_LEVL"))};
                append(list, closeListRecord(r));
            });
}

void CreateSimpleRunList(std::int32_t recNo, const std::string& launchRequestId, const std::string& logPath) {
    const std::string list = runfiles::simpleRunList(AppDir(), recNo);
    deleteFileIfExists(list);
    eachRow(SimplePrgmRunListPath(), recNo, "SimpleListOfPrgmsToRun^CreateSimpleRunList", "^Output Run List^",
            "^Freeing resources before exit^", [&](const dbf::Table& t) {
                append(list, simpleRunListLine(launchRequestId, logPath, t.getString("FILE_PATH"), t.getString("TITLE"),
                                               t.getString("WRK_DIR"), t.getString("PARMS")));
            });
}

std::string SystemParameterText(std::int32_t recNo) {
    std::string format, parm;
    bool found = false;
    TMOR_Apollo handle(MORParmDTPath());
    TableOpen(handle);
    // The loop stops at the first row of the item, so any later rows with the same number are
    // ignored.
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
    // With a MOR_PARM lacking "xMORDT" and a format of "hh:mm", the result is "MORDT=" followed by
    // the time, such as "MORDT=13:35"; with "xMORDT" present it is the bare time.
    return parm.find("xMORDT") == std::string::npos ? "MORDT=" + text : text;
}

std::string StoredSystemParameter(std::int32_t recNo) {
    std::string parm;
    TMOR_Apollo handle(MORParmDTPath());
    TableOpen(handle);
    // Engine errors propagate to the caller; the first matching row wins, and an item without a
    // row gives an empty string.
    for (auto& t = handle.table(); !t.eof(); t.skip())
        if (t.getInteger("REC_NO") == recNo) {
            parm = t.getString("MOR_PARM");
            break;
        }
    TableClose(handle);
    return parm;
}

} // namespace kelvane
