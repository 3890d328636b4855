#pragma once

#include "store/SchedRecord.h"

#include <string>
#include <vector>

namespace kelvane {

// What the launch-time checks found, as written to the log of avoided runs.
struct LaunchCheckReport {
    bool ok = true;
    bool commandFound = false, workingFolderFound = false;
    std::string andResult = "NA", missingAndFile, orResult = "NA";
    std::string windowsResult = "PASS", driveResult = "PASS";
    std::string windowsBytes = "NA", windowsKilobytes = "NA", windowsMegabytes = "NA";
    std::string driveBytes = "NA", driveKilobytes = "NA", driveMegabytes = "NA";
    bool runCountExhausted = false;
    // The failed checks in words, for kelvanectl.
    std::vector<std::string> reasons;
};

// The checks before a run: command and working folder, the AND and OR lists of required files, free disk
// space, and the count of runs made while pre-conditions exist (updated in `record` and its row). A failed
// check with LOG_BAD writes a row to RunLogs1 and trims that log. Errors inside a step are swallowed.
bool CheckLaunchConditions(TSchedRecord& record, bool testRun, LaunchCheckReport* report = nullptr);

} // namespace kelvane
