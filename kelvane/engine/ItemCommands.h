#pragma once

#include "engine/ScheduleList.h"

#include <chrono>
#include <exception>
#include <string>
#include <utility>
#include <vector>

namespace kelvane {

// The main window's item commands without their window: the list changes and the texts they show.

// The item commands act on the record number the user confirmed, wherever its entry is by then. A table
// error leaves the list as it was and comes back as the exception, for one message naming its cause.

// Suspends an active entry (text "SUSPENDED") or resumes a suspended one (refresh 106); the row takes the
// colour of its state. Returns true when the item is now suspended.
bool SuspendOrResume(ScheduleList& list, std::int32_t recNo);
// Deletes the item with everything that belongs to it and removes its entry. When the deletion fails the
// entry stays, unless the item's row itself is gone.
void DeleteListedItem(ScheduleList& list, std::int32_t recNo);
// Duplicates the item with the panel's description; the copy is listed at the end, then sorted.
std::int32_t DuplicateListedItem(ScheduleList& list, std::int32_t recNo, const std::string& description);
// "The scheduled item could not be <what>: <cause>".
std::string ItemCommandFailure(const std::string& what, const std::exception& cause);

std::string ConfirmItemDeletionText(const std::string& title);
std::string DuplicatedMessage(std::int32_t original, std::int32_t duplicate);
constexpr const char* kEndRestartsQuestion =
    "Are you sure you want to stop the current scheduled\nitem from performing restarts after program exits?";
constexpr const char* kRestartsEnded = "Restart actions are now cancelled for the\nscheduled item.";
constexpr const char* kRestartsNotEnded =
    "There was a problem trying to cancell the restart\nsettings for this scheduled item.  Please try again.";

// Opens the item's documentation file (the working folder is UserMsgFiles).
void OpenDocumentation(std::int32_t recNo);

// Stop Run: asks every run of the item in progress to stop (its program's process group gets SIGTERM, then
// SIGKILL after five seconds; no restart and no simple list follow) and notes who asked in the operation log.
// With a `wait` above zero, waits up to that long for the runs to end. The answer says what happened.
struct StopRunOutcome {
    int asked = 0;         // runs asked to stop; 0: the item was not running, or no run could be asked
    bool ended = false;    // every run asked has ended within the wait
    bool tracked = true;   // the item waits for its program; an untracked one runs on, only its restarts end
    std::string notAsked;  // why a run in progress could not be asked (its request could not be recorded)
    std::string notLogged; // why the operation log could not record who asked
    // Every run was asked, has ended, and the stop is in the operation log.
    bool complete() const { return asked > 0 && ended && notAsked.empty() && notLogged.empty(); }
};
StopRunOutcome StopItemRun(std::int32_t recNo, const std::string& userId, std::chrono::milliseconds wait);
std::string StopRunMessage(std::int32_t recNo, const StopRunOutcome& outcome);
constexpr const char* kStopRunQuestion =
    "Are you sure you want to stop the running program of the\nselected item?  It will not be restarted.";

// The custom run dates of an item as the browse window lists them: date text and description.
std::vector<std::pair<std::string, std::string>> CustomRunDateRows(std::int32_t recNo);
// "mmm dd, yyyy, ddd hh:mm am/pm", "mmm dd hh:mm am/pm" (every year) or "mmm hh:mm am/pm" (whole month).
std::string CustomDateText(TDateTime value);

// A change made outside the window (by kelvanectl), as a line on kelvane's message socket.
std::string RefreshMessage(int code, std::int32_t recNo);
std::string DeletedMessage(std::int32_t recNo);
// Applies such a line to the list; false when the line is not one of them.
// Told by kelvanectl: the sort settings or the options in the settings table changed.
std::string SortChangedMessage();
std::string OptionsChangedMessage();
bool ApplyChangeMessage(ScheduleList& list, const std::string& line);

} // namespace kelvane
