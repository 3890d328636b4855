#include "MORKelvaneDBTools.h"

#include "AppPaths.h"
#include "MORApolloHelpers.h"
#include "MessageSink.h"
#include "store/ItemRows.h"
#include "store/RecordNumbering.h"
#include "utilities/ItemUtilities.h"

#include <filesystem>

namespace kelvane {

namespace fs = std::filesystem;

const std::vector<std::string>& duplicatedTables() {
    static const std::vector<std::string> tables = {
        "ScheduleTable.dbf",      "RunLogs1.dbf",          "ReqFilesExistAnd.dbf",       "ReqFilesExistOR.dbf",
        "FilesToPrint.dbf",       "FilesToMonitor.dbf",    "AppsToClose.dbf",            "DatesToExcludeForRecNo.dbf",
        "DatesToIncludeForRecNo.dbf", "SimplePrgmRunList.dbf"};
    return tables;
}

void DuplicateRows(std::int32_t source, const std::string& tableFile, std::int32_t target,
                   const std::string& description) {
    const std::string table = databaseFile(tableFile);
    const std::string copy = DupAreaDir() + "/" + tableFile;
    {
        // The table stays plain on disk from here until its next ordinary close.
        TMOR_Apollo handle(table);
        handle.KeepDecrypted = true;
        TableOpen(handle);
        handle.table().copyRowsWhere(copy, "REC_NO", source);
        TableClose(handle);
    }
    {
        TMOR_Apollo handle(copy);
        handle.KeepDecrypted = true;
        TableOpen(handle);
        const bool schedule = tableFile == "ScheduleTable.dbf";
        for (auto& t = handle.table(); !t.eof(); t.skip()) {
            t.edit();
            if (schedule)
                t.replaceString("DESC", description);
            t.replaceInteger("REC_NO", target);
            t.commit();
        }
        TableClose(handle);
    }
    {
        TMOR_Apollo handle(table);
        handle.KeepDecrypted = true;
        TableOpen(handle);
        if (!handle.table().appendFrom(copy))
            showInformation("Error during duplicate operation.");
        TableClose(handle);
    }
    deleteFileIfExists(copy);
    deleteFileIfExists(dbf::Table::memoPathFor(copy));
}

std::int32_t DuplicateItem(std::int32_t source, const std::string& description) {
    const std::int32_t target = IssueRecordNumber();
    if (fs::exists(MessageFilePath(source))) {
        std::error_code ec;
        fs::copy_file(MessageFilePath(source), MessageFilePath(target), fs::copy_options::overwrite_existing, ec);
    }
    for (const auto& table : duplicatedTables()) {
        try {
            DuplicateRows(source, table, target, description);
        } catch (const EngineError&) {
            showInformation("Error during duplicate operation."); // the other tables are still copied
        }
    }
    StoreNextRecNum(target);
    deleteFileIfExists(DupAreaDir() + "/NextRecnum.DBF");
    deleteFileIfExists(DupAreaDir() + "/ScheduleTable.SMT");
    return target;
}

} // namespace kelvane
