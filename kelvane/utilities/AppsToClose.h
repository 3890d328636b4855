#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace kelvane {

// Applications to close (AppsToClose.dbf): five definitions per item, one per editor tab.

constexpr int kAppsToCloseCount = 5;

// One definition as the tab shows it. New tabs show "Yes", "Exact" and "Medium".
struct AppToClose {
    std::string title;      // text in the title bar of the application's main window
    bool titleCase = true;  // "Case Sensitive": Yes
    bool titleExact = true; // "Text Match": Exact (else Partial)
    std::string task;       // text the application shows in the task list
    bool taskCase = true;
    bool taskExact = true;
    int forceLevel = 1; // 0 "Low", 1 "Medium"
};
using AppsToCloseList = std::array<AppToClose, kAppsToCloseCount>;

constexpr const char* kForceLevelNames[] = {"Low", "Medium"};

// The item's rows by APP_NO into their tab; tabs without a row keep the defaults. A case value other than
// "Yes" reads as No, a match value other than "Exact" as Partial, a force level out of range as Medium.
// Engine errors go to the caller.
AppsToCloseList LoadAppsToClose(std::int32_t recNo);

// "Save": replaces the item's rows with five rows, APP_NO 1 to 5, empty tabs included. A text that cannot
// be stored is refused naming its tab, before anything is written; a table failure gives the message of
// ReplaceUtilityRows (after logging why).
std::optional<std::string> SaveAppsToClose(std::int32_t recNo, const AppsToCloseList& apps);

} // namespace kelvane
