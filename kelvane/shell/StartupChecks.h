#pragma once

#include <functional>
#include <optional>
#include <string>

namespace kelvane {

// Deletes every file directly inside the folder but those `keep` names; its sub-folders stay. A missing
// folder is left missing.
void EmptyFolder(const std::string& path, const std::function<bool(const std::string&)>& keep = {});
// Empties the work folders of the application folder, in their order, passing over the files of runs whose
// controller is still running (named after their item's number), and removes the editors' working copies
// left by a crash.
void EmptyWorkFolders();
// Checks the 28 database files in the order of the start-up list, then the help file and config.ini; the
// message for the first one missing, or nothing when all are there.
std::optional<std::string> CheckDatabaseFiles();
// The message for a schedule table of an older format (no STATUSFILE column), or nothing.
std::optional<std::string> CheckScheduleTableFormat();

} // namespace kelvane
