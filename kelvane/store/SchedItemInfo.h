#pragma once

#include "MORApolloHelpers.h"
#include "SchedRecord.h"

#include <string>
#include <vector>

namespace kelvane {

// Unit SchedItemInfo: reads and small writes of ScheduleTable rows, and the deletion of an item with
// everything that belongs to it. Every operation opens and closes the table itself and finds the row by
// scanning REC_NO; rows whose REC_NO is not above 0 are never items. Engine errors go to the caller.

// Reads every column of the item's row. When no row matches, the record keeps its contents except REC_NO,
// which holds the last number read.
void SchedItemGet(std::int32_t recNo, TSchedRecord& record);
// COMMAND, DESC, AUTHOR, DOCUMENT, PREC_EXIST, INFINSTART, INCLDTLIST and RESTARTS only.
void SchedItemGetDisplayInfo(std::int32_t recNo, TSchedRecord& record);
// TITLE, COMMAND, FILE_WRDT, FILE_VER, FILE_SIZE, AUTHOR and AUTH_DT only.
void SchedItemGetLogInfo(std::int32_t recNo, TSchedRecord& record);
// Leave the output as it was when no row matches.
void SchedItemGetDocument(std::int32_t recNo, std::string& document);
void SchedItemGetAuthor(std::int32_t recNo, std::string& author);
// False when no row holds the number.
bool SchedItemSetActive(std::int32_t recNo, bool active);
// Counts a launch of an item with pre-conditions: false when its MAX_PRUNS runs are used up; else the row's
// TTLPRERUN grows by one (read and written under one lock) and `record` holds both as stored. A table
// failure goes to the operation log and counts nothing.
bool SchedItemCountPreConditionRun(TSchedRecord& record);
// Writes the record's TTLPRERUN into its row; failures go to the operation log.
void SchedItemUpdateForLaunch(const TSchedRecord& record);
// Clears RSTART_EX, INFINSTART, RESTARTS and DELAYSECS of the item's row, as the end of its restarts does;
// failures go to the operation log under SchedItemUpdateForLaunch's name.
void SchedItemClearRestarts(std::int32_t recNo);
// Deletes the item and, in this order, its avoided-runs rows, required-file lists, files to print, system
// parameters, applications to close, date lists, restart marker, pop-up message, execution log, simple run
// list and e-mail definition files. Its files-to-monitor rows stay. When the item's own row cannot be
// deleted, nothing is; the other steps are each tried and the first failure is thrown.
void SchedItemDelete(std::int32_t recNo);

// The item's e-mail definition files under Database/EMail, deleted where they exist.
void DeleteEmailDefinitionFiles(std::int32_t recNo);

// Whether an item with this number exists.
bool SchedItemExists(std::int32_t recNo);
// The numbers of all items in table order.
std::vector<std::int32_t> SchedItemNumbers();

} // namespace kelvane
