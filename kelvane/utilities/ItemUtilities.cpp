#include "ItemUtilities.h"

#include "AppPaths.h"
#include "store/ItemRows.h"

namespace kelvane {

std::string MessageFilePath(std::int32_t recNo) { return UserMsgFilesDir() + "/" + std::to_string(recNo) + ".rtf"; }

void DeleteMessageFile(std::int32_t recNo) { deleteFileIfExists(MessageFilePath(recNo)); }

void DeleteFilesToPrint(std::int32_t recNo) { deleteItemRows(FilesToPrintPath(), recNo, true); }

void DeleteFilesToMonitor(std::int32_t recNo) { deleteItemRows(FilesToMonitorPath(), recNo, true); }

void DeleteAppsToClose(std::int32_t recNo) { deleteItemRows(AppsToClosePath(), recNo, true); }

void DeleteSimpleRunList(std::int32_t recNo) { deleteItemRows(SimplePrgmRunListPath(), recNo, true); }

void DeleteSystemParametersOfItem(std::int32_t recNo) { deleteItemRows(MORParmDTPath(), recNo, true); }

} // namespace kelvane
