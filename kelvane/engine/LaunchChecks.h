#pragma once

#include "FileInfo.h"
#include "store/SchedRecord.h"

#include <cstdint>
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
    // Required files to delete once the run really starts (the lists' "delete when found" choices).
    std::vector<std::string> filesToDelete;
    // What the row of the avoided-runs log records besides the results.
    TFileInfoRecord file;
    std::string version, account, computer;
    TDateTime attempt = 0;
};

// The item's lists of files that must exist (kept by editor/RequiredFiles.h), as the launch tests them.
// True when every path of the item's AND list is an existing file (no list passes); `missing` receives the
// last missing path and `found` the paths that exist. Table failures go to the operation log and give false.
// Nothing is deleted here: a run deletes the files it was told to only once it really starts.
bool FilesMustExistANDFound(std::int32_t recNo, std::string& missing, std::vector<std::string>* found = nullptr);
// True when at least one path of the OR list is an existing file (no list fails); `found` receives them all.
bool FilesMustExistORFound(std::int32_t recNo, std::vector<std::string>* found = nullptr);

// The checks before a run: command and working folder, the AND and OR lists of required files, free disk
// space, and the count of runs made while pre-conditions exist (updated in `record` and its row). A failed
// check with LOG_BAD writes a row to RunLogs1 and trims that log. Errors inside a step are swallowed.
// Nothing is deleted here: the required files to delete are listed in the report.
bool CheckLaunchConditions(TSchedRecord& record, bool testRun, LaunchCheckReport* report = nullptr);

// The row of the avoided-runs log for a launch that does not happen, then the log's trim; errors swallowed.
void RecordAvoidedRun(const TSchedRecord& record, bool testRun, const LaunchCheckReport& report);

// Deletes the required files a starting run was told to delete; a file that cannot be deleted stays.
void DeleteRequiredFilesOfRun(const LaunchCheckReport& report);

} // namespace kelvane
