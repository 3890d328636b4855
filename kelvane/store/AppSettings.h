#pragma once

#include <string>

namespace kelvane {

// The settings table AppSettings: text values addressed by section and item, compared trimmed (as they are
// stored) and otherwise exactly. A value longer than the STRVAL column is refused (std::invalid_argument)
// with nothing written.

// Reads the first matching row into `value`; with no match `value` keeps what the caller put in it.
void GetSetting(const std::string& section, const std::string& item, std::string& value);
// Changes the first matching row and deletes any later duplicate, so that every reader finds the new value;
// adds the setting when there is none. One lock from the read to the write.
void PutSetting(const std::string& section, const std::string& item, const std::string& value);
// Appends a row (section and item trimmed, value as given).
void AddSetting(const std::string& section, const std::string& item, const std::string& value);

// How many date formats the two display options choose from (list indexes 0 to 13); the date and clock
// option has one more entry, an empty one, which shows the default format.
constexpr int kDisplayFormatCount = 14;

// The options record, section "OPTIONS".
struct TRecSchedOptions {
    std::string SchedExitConfirm = "Y";
    std::string SkipLoginScreenWhenStarted = "N";
    std::string StartSchedInLockedMode = "N";
    std::string StartSchedMinimized = "N";
    std::string StartInStealth = "N";
    std::string SchedulerRunAtPCStartup = "TRUE";
    std::string PCOperationRunAtPCStartup = "TRUE";
    // "Y": a run that fails, times out or is avoided is told to the user (a desktop notification, or a line
    // on standard error in service mode).
    std::string NotifyRunProblems = "N";
    std::string L234I; // user id of the last login
    std::string L234P; // hash of the last login's password, never the password
    int NextRunDisplayOption = 3;
    int DateAndClockDisplayOption = 3;

    bool operator==(const TRecSchedOptions&) const = default;
};

// Defaults, then every row of section OPTIONS in table order: the last row of an item decides. A display
// option that is not a number falls back to 3.
TRecSchedOptions GetOptions();
// PutSetting for each option except PCOperationRunAtPCStartup, in a fixed order, under one lock.
void PutOptions(const TRecSchedOptions& options);

} // namespace kelvane
