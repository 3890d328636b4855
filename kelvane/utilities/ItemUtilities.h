#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace kelvane {

// The kelvane side of the built-in utilities: where each keeps an item's definition, and its removal (used
// when an item is deleted, when a new item is abandoned, and when a save drops a utility the item no longer
// uses).

// The command texts of the built-in utilities (the pre-defined commands), compared exactly: the eight of the
// picker and three that the item editor accepts but nothing runs.
bool IsPredefinedCommand(const std::string& command);
constexpr const char* kPreCommandMark = "MOR-PRECMD";

// Where a utility keeps its definition, and so which editor it needs before its command is set.
enum class UtilityEditor { None, PopupMessage, FilesToPrint, FilesToMonitor, AppsToClose };

struct PredefinedUtility {
    const char* caption;    // the picker's list entry
    const char* command;    // the command text stored in the item
    const char* statusText; // shown under the list while the entry is selected
    UtilityEditor editor;
};

// The utilities the picker offers, in its list order.
std::span<const PredefinedUtility> PickerUtilities();
// The picker's utility whose command text is exactly `command`, or nullptr (also for the three never offered).
const PredefinedUtility* FindPickerUtility(const std::string& command);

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
