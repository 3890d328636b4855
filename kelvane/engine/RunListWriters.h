#pragma once

#include <cstdint>
#include <string>

namespace kelvane {

// The run files that launch preparation (ApplicationInfo) writes from an item's utility tables (ExecProfiles/
// of AppDir), in the current form of the run lists, whose readers are RunFiles.h: a list without rows is not
// written.

// Files to print: one record per row in table order, "FILE" for rows of type F, "DIR" for D; other rows are
// skipped. Failures go to the operation log.
void CreateTextPrintFileList(std::int32_t recNo);
// Files to monitor: one record per row with the times and size recorded when the list was saved.
void CreateMonitorFileList(std::int32_t recNo);
// Applications to close: the list is deleted, then written with one record per row. Failures are logged.
void CreateTextAppsToCloseList(std::int32_t recNo);
// The simple list of programs to run after the item, with the launch request id of this preparation.
void CreateSimpleRunList(std::int32_t recNo, const std::string& launchRequestId, const std::string& logPath);

// System parameters: the launch date and time in the item's format, with "MORDT=" in front unless the item
// asked for no prefix; empty when the item has no row.
std::string SystemParameterText(std::int32_t recNo);

} // namespace kelvane
