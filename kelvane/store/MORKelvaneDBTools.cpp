#include "MORKelvaneDBTools.h"

#include "AppPaths.h"
#include "MORApolloHelpers.h"
#include "logs/OperationLog.h"
#include "store/RecordNumbering.h"
#include "store/SchedItemInfo.h"
#include "utilities/ItemUtilities.h"

#include <filesystem>

namespace kelvane {

namespace fs = std::filesystem;

const std::vector<std::string>& duplicatedTables() {
    static const std::vector<std::string> tables = {
        "ScheduleTable.dbf",          "RunLogs1.dbf",         "ReqFilesExistAnd.dbf", "ReqFilesExistOR.dbf",
        "FilesToPrint.dbf",           "FilesToMonitor.dbf",   "AppsToClose.dbf",      "DatesToExcludeForRecNo.dbf",
        "DatesToIncludeForRecNo.dbf", "SimplePrgmRunList.dbf"};
    return tables;
}

std::size_t DuplicateRows(std::int32_t source, const std::string& tableFile, std::int32_t target,
                          const std::string& description) {
    TMOR_Apollo handle(databaseFile(tableFile));
    TableOpen(handle);
    const bool schedule = tableFile == "ScheduleTable.dbf";
    const std::size_t copied = handle.table().appendCopiesWhere("REC_NO", source, target, [&](dbf::Table& t) {
        if (schedule)
            t.replaceString("DESC", description);
    });
    TableClose(handle);
    return copied;
}

std::int32_t DuplicateItem(std::int32_t source, const std::string& description) {
    const std::int32_t target = IssueRecordNumber(); // reserved for this duplication alone
    if (target <= 0)
        throw EngineError("No record number could be issued for the duplicate");
    try {
        if (fs::exists(MessageFilePath(source)))
            fs::copy_file(MessageFilePath(source), MessageFilePath(target), fs::copy_options::overwrite_existing);
        for (const auto& table : duplicatedTables())
            if (DuplicateRows(source, table, target, description) == 0 && table == "ScheduleTable.dbf")
                throw EngineError("There is no item with record number " + std::to_string(source) + " to duplicate");
    } catch (const std::exception& e) {
        // Take back what was copied, so that a failed duplication leaves no half item behind.
        try {
            SchedItemDelete(target);
            ReleaseRecordNumber(target); // only a number with nothing left under it is given back
        } catch (const std::exception& cleanup) {
            WriteOperationLog("MORKelvaneDBTools^DuplicateItem", "^Removing A Failed Duplicate^", cleanup);
        }
        throw EngineError(std::string("Error during duplicate operation.  ") + e.what());
    }
    return target;
}

} // namespace kelvane
