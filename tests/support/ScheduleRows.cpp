#include "ScheduleRows.h"

#include "AppPaths.h"
#include "MORApolloHelpers.h"

namespace kelvane::test {

void insertScheduleRow(const TSchedRecord& record) {
    TMOR_Apollo handle(ScheduleTablePath(), 3);
    TableOpen(handle);
    for (const auto& column : scheduleColumns())
        writeScheduleColumn(handle.table(), column, record);
    handle.table().replaceLogical("STATUSFILE", true);
    TableClose(handle);
}

} // namespace kelvane::test
