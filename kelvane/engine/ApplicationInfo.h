#pragma once

#include "engine/LaunchChecks.h"

#include <cstdint>
#include <string>

namespace kelvane {

// Unit ApplicationInfo: preparing and starting the run of one item.

// The title of the controller window that marks a run of the item as active.
std::string ControllerTitle(std::int32_t recNo);

// Runs the launch-time checks, refuses while a run of the item is active (unless it allows several), and
// writes the execution profile, the description file and the run files the command needs. False when the
// launch must not happen; nothing is written then.
bool PrepareExecProfile(std::int32_t recNo, bool testRun, LaunchCheckReport* report = nullptr,
                        bool* alreadyRunning = nullptr);
// Prepares the run and starts the controller for it without waiting: 0 when it was started, 1 when starting
// it failed (written to the operation log); nothing is started when the preparation refused.
int LaunchController(std::int32_t recNo, bool testRun, LaunchCheckReport* report = nullptr,
                     bool* alreadyRunning = nullptr);

} // namespace kelvane
