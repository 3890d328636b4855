#pragma once

#include "DateTime.h"
#include "editor/ItemSave.h"
#include "store/SchedRecord.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kelvane {

// Unit RestartSettings: the "Restart Settings" dialog without its controls. It keeps the restart marker
// (store/RestartMarker.h) in step with the choice.
enum class RestartChoice { DoNotRestart = 1, SpecifiedNumber = 2, Unlimited = 3 };

struct RestartValues {
    RestartChoice choice = RestartChoice::DoNotRestart;
    std::string secondsText = "0"; // "Total seconds to pause between restarts"
    std::string numberText = "0";  // "Specified number of times to restart the scheduled item"
    bool stopOn = false;
    TDateTime stopDate = 0; // only the date counts
    TDateTime stopTime = 0; // only the hour and minute count
};
// What the dialog shows for an item: unlimited when INFINSTART, a specified number when RESTARTS > 0, else
// no restarts; the stop pickers from RUNSTOP_DT when RUNSTOP_ON, else from `now`.
RestartValues RestartValuesFromRecord(const TSchedRecord& record, TDateTime now);

struct RestartControls {
    bool seconds = false, number = false, stopCheck = false, stopPanel = false;
};
RestartControls RestartControlsFor(RestartChoice choice, bool stopChecked);

// Object names of the two boxes, named by a refusal.
constexpr const char* kRestartSecondsControl = "EditPauseSeconds";
constexpr const char* kRestartNumberControl = "EditRestartCount";
constexpr const char* kEndRestartsProblemMessage =
    "There was a problem trying to cancell the restart\nsettings for this scheduled item.  Please try again.";

struct RestartSaveResult {
    bool saved = false;                // false: refused by `message`; nothing was changed
    std::string message;               // the refusal
    std::string control;               // object name of the refused box
    std::vector<std::string> warnings; // saved, but the marker or the table did not follow: tell the user
};
// "Save": checks the boxes that count for the choice (blank is 0; whole numbers 0 to 2147483647 only),
// then writes the restart fields into `record`, creates the marker for a restart choice or ends the
// restarts for "do not restart", and in edit mode writes RSTART_EX into the item's row at once. The other
// fields reach the table with the item's save. Sets record.Changed when a restart field changed.
RestartSaveResult SaveRestartSettings(std::int32_t recNo, TSchedRecord& record, EditorMode mode,
                                      const RestartValues& values);

} // namespace kelvane
