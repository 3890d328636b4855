#include "DateLists.h"

#include "AppPaths.h"
#include "store/ItemRows.h"

namespace kelvane {

void DeleteExcludedDatesForItem(std::int32_t recNo) { deleteItemRows(DatesToExcludeForRecNoPath(), recNo, true); }

void DeleteCustomRunDatesForItem(std::int32_t recNo) { deleteItemRows(DatesToIncludeForRecNoPath(), recNo, true); }

} // namespace kelvane
