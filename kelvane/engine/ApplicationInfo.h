#pragma once

#include "engine/LaunchChecks.h"

#include <chrono>
#include <cstdint>
#include <string>

namespace kelvane {

// Unit ApplicationInfo: preparing and starting the run of one item.

// The title of the controller window that marks a run of the item as active.
std::string ControllerTitle(std::int32_t recNo);

// How long a launch waits for the profile of the item's previous launch to be read by its controller.
constexpr std::chrono::seconds kProfileWait{5};

// Runs the launch-time checks, refuses while a run of the item is active (unless it allows several) or while
// the profile of its previous launch is still unread (a profile older than half a minute with no controller
// of the item running was abandoned and is replaced), and writes the execution profile, the description
// file and the run files the command needs. False when the launch must not happen; nothing is left written
// then. The required files to delete are in the report's filesToDelete; StartPreparedRun deletes them.
bool PrepareExecProfile(std::int32_t recNo, bool testRun, LaunchCheckReport* report = nullptr,
                        bool* alreadyRunning = nullptr);
// Starts the controller for a prepared run without waiting, then deletes the required files the item
// deletes when it starts; false (the run files removed, the failure in the operation log) when the
// controller program is missing.
bool StartPreparedRun(std::int32_t recNo, const LaunchCheckReport& checks);
// Prepares the run and starts the controller for it without waiting: 0 when it was started, 1 when starting
// it failed (written to the operation log); nothing is started when the preparation refused.
int LaunchController(std::int32_t recNo, bool testRun, LaunchCheckReport* report = nullptr,
                     bool* alreadyRunning = nullptr);

} // namespace kelvane
