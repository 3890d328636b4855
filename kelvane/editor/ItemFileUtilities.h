#pragma once

#include "store/SchedRecord.h"
#include "utilities/AppsToClose.h"
#include "utilities/FilesToMonitor.h"
#include "utilities/FilesToPrint.h"
#include "utilities/SimpleRunList.h"
#include "utilities/SystemParameters.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelvane {

// The item file's sections for the definitions of the built-in utilities, the simple list of programs and
// the system parameters:
//   [PRINT]              "FILE <copies> <path>" or "DIR <copies> <path>", one a line, in print order
//   [MONITOR]            "<path>", or "<path><TAB><modified><TAB><created><TAB><size>" with the values
//                        recorded when the list was saved (YYYY-MM-DD HH:MM:SS, empty for none); a path alone
//                        records its file as it is when the item file is taken
//   [CLOSE]              APPn_TITLE, APPn_CASE_TITLE (Yes|No), APPn_STR_TITLE (Exact|Partial), APPn_TASK_NAME,
//                        APPn_CASE_TASK, APPn_STR_TASK, APPn_FORCE_LEVL (Low|Medium) for n = 1 to 5; keys left
//                        out take the editor's defaults
//   [PROGRAMS]           "<path><TAB><title><TAB><working directory><TAB><parameters>", trailing fields optional
//   [SYSTEM_PARAMETERS]  DATE=Y|N, DATE_FORMAT=0..24, TIME=Y|N, TIME_FORMAT=0..2, DELIMITER=Y|N,
//                        DELIMITER_CHARACTER=+|^|_|~|@|!, PREFIX=Y|N; the section switches the parameter on
//   [POPUP_MESSAGE]      the pop-up message as rich text, its lines as they stand
//   [POPUP_TEXT]         the pop-up message as plain text, one paragraph a line
struct ItemFileUtilities {
    struct MonitorLine {
        MonitorEntry entry;
        bool recordNow = false;
    };
    std::optional<PrintLists> print;
    std::optional<std::vector<MonitorLine>> monitor;
    std::optional<AppsToCloseList> close;
    std::optional<std::vector<SimpleProgram>> programs;
    std::optional<SystemParameterChoice> systemParameters;
    std::optional<std::string> message; // rich text
};

// Reads the sections; the message of the first problem (naming the section and line) or nullopt.
std::optional<std::string> ParseItemFileUtilities(std::string_view text, ItemFileUtilities& sections);
// The refusal of a section that the item's command does not use (its rows would be dropped by the save).
std::optional<std::string> UnusedUtilitySection(const ItemFileUtilities& sections, const std::string& command);
// Stores the sections given, after the item was saved under `recNo`; with `all`, the absent ones are stored
// empty (a new item starts with nothing of a number used before). The message of the first failure.
std::optional<std::string> StoreItemFileUtilities(std::int32_t recNo, const ItemFileUtilities& sections, bool all);
// The item's definitions in that format, a section only for what the item holds and its command uses. Throws
// the engine's error when a table cannot be read, std::runtime_error for a stored value no line can hold.
std::string ItemFileUtilitiesText(std::int32_t recNo, const std::string& command);

} // namespace kelvane
