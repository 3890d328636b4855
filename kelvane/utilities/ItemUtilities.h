#pragma once

#include <span>
#include <string>

namespace kelvane {

// The kelvane side of the built-in utilities: their command texts and the picker's entries. An item's
// definitions of them are deleted with the item by store/ItemRows.h.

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

} // namespace kelvane
