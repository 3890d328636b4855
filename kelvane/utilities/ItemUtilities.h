#pragma once

#include <cstdint>
#include <string>

namespace kelvane {

// The kelvane side of the built-in utilities: where each keeps an item's definition, and its removal (used
// when an item is deleted, when a new item is abandoned, and when a save drops a utility the item no longer
// uses).

// The command texts of the built-in utilities (the pre-defined commands), compared exactly.
bool IsPredefinedCommand(const std::string& command);
constexpr const char* kPreCommandMark = "MOR-PRECMD";

// Pop-up messages: UserMsgFiles/<recno>.rtf.
std::string MessageFilePath(std::int32_t recNo);
void DeleteMessageFile(std::int32_t recNo);
// Files to print (FilesToPrint.dbf).
void DeleteFilesToPrint(std::int32_t recNo);
// Files to monitor (FilesToMonitor.dbf).
void DeleteFilesToMonitor(std::int32_t recNo);
// Applications to close (AppsToClose.dbf).
void DeleteAppsToClose(std::int32_t recNo);
// Simple list of programs to run (SimplePrgmRunList.dbf).
void DeleteSimpleRunList(std::int32_t recNo);
// System parameters (MORParmDT.dbf).
void DeleteSystemParametersOfItem(std::int32_t recNo);

} // namespace kelvane
