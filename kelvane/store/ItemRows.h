#pragma once

#include <cstdint>
#include <string>

namespace kelvane {

// Marks deleted every row of a side table whose key column holds the item's number, then packs the table
// when asked, and otherwise when its deleted rows outnumber its live ones. Returns how many rows were deleted.
// Engine errors go to the caller.
std::size_t deleteItemRows(const std::string& tablePath, std::int64_t recNo, bool pack, const char* keyColumn = "REC_NO");

// Deletes a file when it exists; false only when it exists and could not be deleted.
bool deleteFileIfExists(const std::string& path);

// What an item keeps beside its row, removed one list at a time (its rows of that table, then the table
// packed): by the deletion of the item and wherever a whole list goes. Engine errors go to the caller.
void DeleteRequiredFilesAND(std::int32_t recNo);       // ReqFilesExistAnd.dbf
void DeleteRequiredFilesOR(std::int32_t recNo);        // ReqFilesExistOR.dbf
void DeleteExcludedDatesForItem(std::int32_t recNo);   // DatesToExcludeForRecNo.dbf
void DeleteCustomRunDatesForItem(std::int32_t recNo);  // DatesToIncludeForRecNo.dbf
void DeleteFilesToPrint(std::int32_t recNo);           // FilesToPrint.dbf
void DeleteFilesToMonitor(std::int32_t recNo);         // FilesToMonitor.dbf
void DeleteAppsToClose(std::int32_t recNo);            // AppsToClose.dbf
void DeleteSimpleRunList(std::int32_t recNo);          // SimplePrgmRunList.dbf
void DeleteSystemParametersOfItem(std::int32_t recNo); // MORParmDT.dbf
// The pop-up message file, where it exists.
void DeleteMessageFile(std::int32_t recNo);

} // namespace kelvane
