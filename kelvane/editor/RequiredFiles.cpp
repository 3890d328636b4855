#include "RequiredFiles.h"

#include "AppPaths.h"
#include "store/ItemRows.h"

namespace kelvane {

void DeleteRequiredFilesAND(std::int32_t recNo) { deleteItemRows(ReqFilesExistAndPath(), recNo, true); }

void DeleteRequiredFilesOR(std::int32_t recNo) { deleteItemRows(ReqFilesExistORPath(), recNo, true); }

} // namespace kelvane
