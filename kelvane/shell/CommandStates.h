#pragma once

#include "engine/ScheduleList.h"
#include "users/UserRights.h"

namespace kelvane {

// Which commands of the main window can be used at a moment. A locked window closes its menus and every
// tool but Lock, Stealth and End Restarts; the due check goes on.
struct CommandStates {
    bool itemCommands = false; // View, Run, Delete, Suspend, Duplicate and Logs: an item is selected
    bool documentation = false;
    bool customDates = false;
    bool endRestarts = false;
    bool stopRun = false; // the selected item runs and the window is not locked
    bool unlocked = true; // the menus and the tools not kept usable while locked
    bool administration = false;
    bool operator==(const CommandStates&) const = default;
};

// The states from the selected item (as the panel shows it), the lock and the user logged in.
CommandStates MainCommandStates(const SelectedItemInfo& selected, bool locked, const TCurrentUser& user);

} // namespace kelvane
