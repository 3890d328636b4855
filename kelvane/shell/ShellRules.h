#pragma once

#include <string>

namespace kelvane {

enum class SchedulerState { Starting, Normal, Disabled };

// The confirmations of the application-wide "Hints" switch.
constexpr const char* kHintsOnMessage = "Popup help hint windows WILL NOW be displayed\nwhen you move your mouse "
                                        "pointer over various\nKelvane screen objects such as buttons.";
constexpr const char* kHintsOffMessage = "Popup help hint windows WILL NO LONGER be displayed\nwhen you move your "
                                         "mouse pointer over various\nKelvane screen objects such as buttons.";

// What a close request of the user leads to.
enum class ExitDecision {
    Refuse,        // silently: not in the normal state, or in service mode
    RefuseLocked,  // with LockedExitMessage()
    Allow,         // close now
    AskExitNotice, // show the "Kelvane Exit Notice" first
};
ExitDecision ConfirmExit(SchedulerState state, bool serviceMode, bool locked, const std::string& exitConfirm);
const char* LockedExitMessage();

// Texts of the main window.
std::string MainCaption(bool serviceMode);
// The caption after message 0x7E9: every "  --  " becomes "  **  ".
std::string ServiceCaption(std::string caption);
constexpr const char* kApplicationTitle = "Kelvane";
constexpr const char* kServiceProblem = "Severe System Problem.  Scheduler Is Disabled.";

// Starts Kelvane of an application folder when the user logs in to the desktop, through its XDG autostart
// entry $XDG_CONFIG_HOME/autostart/KelvaneStart-<hash of the folder>.desktop with absolute paths, or stops
// doing so. False when that fails. Entries of other folders are never touched.
bool SetRunAtPCStartup(const std::string& appDir, bool on);
std::string AutostartEntryPath(const std::string& appDir);
bool AutostartEntryExists(const std::string& appDir);

} // namespace kelvane
