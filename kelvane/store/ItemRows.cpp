/*
 * Removes an item's rows from its side tables, and its message file. deleteItemRows does the work:
 * a full scan that marks matching rows deleted, then a pack. Every per-table wrapper here asks for
 * the full pack, and DeleteMessageFile goes through deleteFileIfExists.
 */
#include "ItemRows.h"

#include "AppPaths.h"
#include "MORApolloHelpers.h"

#include <cerrno>
#include <unistd.h>

namespace kelvane {

// Example: with rows whose key is 7, 3 and 7 and recNo 7, two rows are marked deleted and 2 is
// returned. With no match, nothing is packed.
std::size_t deleteItemRows(const std::string& tablePath, std::int64_t recNo, bool pack, const char* keyColumn) {
    TMOR_Apollo handle(tablePath);
    TableOpen(handle);
    std::size_t deleted = 0;
    for (auto& t = handle.table(); !t.eof(); t.skip()) {
        if (t.getInteger(keyColumn) == recNo) {
            t.markDeleted();
            ++deleted;
        }
    }
    if (pack && deleted > 0)
        TablePack(handle);
    else if (deleted > 0)
        TablePackWhenMostlyDeleted(handle);
    TableClose(handle);
    return deleted;
}

// Succeeds when unlink works, or when it fails with ENOENT because there was nothing to delete;
// errno is read only after a failed unlink.
bool deleteFileIfExists(const std::string& path) { return ::unlink(path.c_str()) == 0 || errno == ENOENT; }

void DeleteRequiredFilesAND(std::int32_t recNo) {
    deleteItemRows(ReqFilesExistAndPath(), recNo, true);
}
void DeleteRequiredFilesOR(std::int32_t recNo) {
    deleteItemRows(ReqFilesExistORPath(), recNo, true);
}
void DeleteExcludedDatesForItem(std::int32_t recNo) {
    deleteItemRows(DatesToExcludeForRecNoPath(), recNo, true);
}
void DeleteCustomRunDatesForItem(std::int32_t recNo) {
    deleteItemRows(DatesToIncludeForRecNoPath(), recNo, true);
}
void DeleteFilesToPrint(std::int32_t recNo) {
    deleteItemRows(FilesToPrintPath(), recNo, true);
}
void DeleteFilesToMonitor(std::int32_t recNo) {
    deleteItemRows(FilesToMonitorPath(), recNo, true);
}
void DeleteAppsToClose(std::int32_t recNo) {
    deleteItemRows(AppsToClosePath(), recNo, true);
}
void DeleteSimpleRunList(std::int32_t recNo) {
    deleteItemRows(SimplePrgmRunListPath(), recNo, true);
}
void DeleteSystemParametersOfItem(std::int32_t recNo) {
    deleteItemRows(MORParmDTPath(), recNo, true);
}

void DeleteMessageFile(std::int32_t recNo) {
    deleteFileIfExists(MessageFilePath(recNo));
}

} // namespace kelvane
