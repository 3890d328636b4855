#pragma once

#include "DateTime.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kelvane {

// Files to monitor (FilesToMonitor.dbf): the files an item checks for changes, with what was recorded of
// each when the list was saved.

constexpr std::size_t kMonitorGridRows = 256;

struct MonitorEntry {
    std::string path;
    TDateTime modified = 0, created = 0; // 0: not known
    double size = 0;
};

// The item's rows of type F in table order. Engine errors go to the caller.
std::vector<MonitorEntry> LoadFilesToMonitor(std::int32_t recNo);
// The path with its file's last-write and creation times and size as they are now (all 0 for a file that
// is not there).
MonitorEntry MonitorEntryNow(const std::string& path);
// A recorded date-time as the grid shows it: "mmm dd, yyyy hh:mm:ss am/pm", empty for 0.
std::string MonitorDateText(TDateTime value);

// "Save": replaces the item's rows with one row per non-blank path, taking each file's information now.
// A path that cannot be stored is refused naming its row, before anything is written; a table failure gives
// the message of ReplaceUtilityRows (after logging why).
std::optional<std::string> SaveFilesToMonitor(std::int32_t recNo, const std::vector<std::string>& paths);
// The same with the recorded values given (item files keep what was recorded when the list was saved).
std::optional<std::string> StoreFilesToMonitor(std::int32_t recNo, const std::vector<MonitorEntry>& entries);

} // namespace kelvane
