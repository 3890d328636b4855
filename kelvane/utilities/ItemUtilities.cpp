#include "ItemUtilities.h"

#include "AppPaths.h"
#include "RunFiles.h"
#include "store/ItemRows.h"

namespace kelvane {

bool IsPredefinedCommand(const std::string& command) {
    static const char* const commands[] = {"MOR-PRECMD-RESTART-PC",
                                           "MOR-PRECMD-RESTART-PC-FORCE",
                                           "MOR-PRECMD-SHUTDOWN-PC",
                                           "MOR-PRECMD-SHUTDOWN-PC-FORCE",
                                           "MOR-PRECMD-GENERAL-POPUP-MESSAGE",
                                           "MOR-PRECMD-PRINT-DOCUMENT",
                                           "MOR-PRECMD-MONITOR-FILES",
                                           "MOR-PRECMD-CLOSE-APPLICATIONS",
                                           "MOR-PRECMD-RUN-MULTIPLE-SCHEDULED-ITEMS-IN-SEQUENCE",
                                           "MOR-PRECMD-EMAIL-NOTIFICATION-LIST",
                                           "MOR-PRECMD-PLAY-SOUND-FILE-LIST"};
    for (const char* c : commands)
        if (command == c)
            return true;
    return false;
}

std::string MessageFilePath(std::int32_t recNo) {
    return runfiles::messageFile(AppDir(), recNo);
}

void DeleteMessageFile(std::int32_t recNo) {
    deleteFileIfExists(MessageFilePath(recNo));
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

} // namespace kelvane
