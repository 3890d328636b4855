#include "CommandStates.h"

#include "users/Login.h"

namespace kelvane {

CommandStates MainCommandStates(const SelectedItemInfo& selected, bool locked, const TCurrentUser& user) {
    CommandStates states;
    states.itemCommands = selected.hasItem;
    states.documentation = selected.docEnabled;
    states.customDates = selected.customDatesEnabled;
    states.endRestarts = selected.endRestartsEnabled;
    // Stopping a run is an item command: a locked window offers none.
    states.stopRun = selected.stopEnabled && !locked;
    states.unlocked = !locked;
    states.administration = !locked && AdministrationAllowed(user);
    return states;
}

} // namespace kelvane
