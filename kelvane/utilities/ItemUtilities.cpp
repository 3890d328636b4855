/*
 * Holds the fixed list of predefined utilities offered in the item picker and looks commands up in
 * it. Each entry pairs a name, a command, a status text and the editor it opens; the restart and
 * shutdown entries open none.
 */
#include "ItemUtilities.h"

namespace kelvane {

namespace {

// The double spaces and trailing blanks of the status texts are kept on purpose: users know these texts.
constexpr PredefinedUtility kPickerUtilities[] = {
    {"Restart PC - Normal", "MOR-PRECMD-RESTART-PC",
     "Allows you to schedule your PC to perform a normal restart (reboot).  See online help for exceptions.",
     UtilityEditor::None},
    {"Restart PC - Forced", "MOR-PRECMD-RESTART-PC-FORCE",
     "Allows you to schedule your PC to perform a forced restart (reboot).  See online help for exceptions.",
     UtilityEditor::None},
    {"Shutdown PC - Normal", "MOR-PRECMD-SHUTDOWN-PC",
     "Allows you to schedule your PC to perform a normal shutdown (power-off).  See online help for exceptions.",
     UtilityEditor::None},
    {"Shutdown PC - Forced", "MOR-PRECMD-SHUTDOWN-PC-FORCE",
     "Allows you to schedule your PC to perform a forced shutdown (power-off).  See online help for exceptions.",
     UtilityEditor::None},
    {"Create A Popup Message", "MOR-PRECMD-GENERAL-POPUP-MESSAGE",
     "Allows you to create a simple message with limited text formating features to be displayed at a scheduled "
     "time.  Typically used for reminders or notifications. ",
     UtilityEditor::PopupMessage},
    {"Print Documents", "MOR-PRECMD-PRINT-DOCUMENT",
     "Allows you to schedule one or more documents to be printed.  You may specify individual documents or a "
     "directory whose entire contents are printed. ",
     UtilityEditor::FilesToPrint},
    {"Monitor Documents For Changes", "MOR-PRECMD-MONITOR-FILES",
     "Allows you to schedule one or more documents to be monitored for changes.  You may specify individual "
     "documents or a directory whose entire contents are to be monitored for changes. ",
     UtilityEditor::FilesToMonitor},
    {"Close Running Applications", "MOR-PRECMD-CLOSE-APPLICATIONS",
     "Allows you to identify one or more applications that are to be closed if found running during a scheduled "
     "period. ",
     UtilityEditor::AppsToClose},
};

} // namespace

std::span<const PredefinedUtility> PickerUtilities() {
    // A span over the static table, so it stays valid for the whole run and lists the entries in
    // table order.
    return kPickerUtilities;
}

const PredefinedUtility* FindPickerUtility(const std::string& command) {
    // Exact, case-sensitive match on the command; returns nullptr when no offered utility has it.
    for (const PredefinedUtility& u : kPickerUtilities)
        if (command == u.command)
            return &u;
    return nullptr;
}

bool IsPredefinedCommand(const std::string& command) {
    // Commands that count as predefined although the picker does not offer them.
    static const char* const unoffered[] = {"MOR-PRECMD-RUN-MULTIPLE-SCHEDULED-ITEMS-IN-SEQUENCE",
                                            "MOR-PRECMD-EMAIL-NOTIFICATION-LIST", "MOR-PRECMD-PLAY-SOUND-FILE-LIST"};
    // A command is predefined when the picker offers it or when it is one of the three listed
    // above; any other command returns false.
    if (FindPickerUtility(command))
        return true;
    for (const char* c : unoffered)
        if (command == c)
            return true;
    return false;
}

} // namespace kelvane
