/*
 * Builds schedule items for tests and appends them to the schedule table. makeItem fills every
 * field by hand, while newItem starts from the editor's NewItemRecord. insertScheduleRow writes a
 * record column by column, and insertItem combines it with makeItem.
 */
#include "ScheduleRows.h"

#include "AppPaths.h"
#include "DateTime.h"
#include "MORApolloHelpers.h"
#include "editor/ItemSave.h"

namespace kelvane::test {

TSchedRecord makeItem(std::int32_t recNo, const std::string& title, const std::string& author) {
    TSchedRecord r;
    r.REC_NO = recNo;
    r.REV_NO = 1;
    r.TITLE = title;
    r.COMMAND = "/bin/true";
    r.WRK_DIR = "/tmp";
    r.TYP_SC = 1;
    r.SC_BG_DT = EncodeDateTime({2026, 1, 1, 9, 0, 0, 0});
    // The end date of 9999-12-01 is what makes the item never end.
    r.SC_END_DT = EncodeDate(9999, 12, 1);
    r.O_DAY_TM = EncodeTime(9, 0);
    r.MAX_LOG = 100;
    r.ACTIVE = true;
    r.AUTHOR = author;
    r.TST_RUN = r.TST_STAT = "Y";
    r.TR_EXCLUE1 = r.TR_EXCLUE2 = r.TR_EXCLUE3 = r.TR_EXCLUE4 = "N";
    r.SHOWOPTS = "0";
    r.WAV_PLAY = "b";
    r.TRACK_ITEM = r.MULT_INST = r.GDS_USED = true;
    r.GDSMINUTES = 5;
    return r;
}

TSchedRecord newItem(std::int32_t recNo, const std::string& title, TDateTime created, const std::string& author) {
    TSchedRecord r = NewItemRecord(recNo, author, created);
    r.TITLE = title;
    r.COMMAND = "/bin/true";
    return r;
}

void insertScheduleRow(const TSchedRecord& record) {
    TMOR_Apollo handle(ScheduleTablePath(), 3);
    TableOpen(handle);
    for (const auto& column : scheduleColumns())
        writeScheduleColumn(handle.table(), column, record);
    // STATUSFILE is set after all the columns, while the table is still open between TableOpen and
    // TableClose.
    handle.table().replaceLogical("STATUSFILE", true);
    TableClose(handle);
}

void insertItem(std::int32_t recNo, const std::string& title, const std::function<void(TSchedRecord&)>& adjust) {
    TSchedRecord r = makeItem(recNo, title);
    // An empty `adjust` leaves makeItem's defaults as they are.
    if (adjust)
        adjust(r);
    insertScheduleRow(r);
}

} // namespace kelvane::test
