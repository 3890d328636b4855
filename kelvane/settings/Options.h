#pragma once

#include "store/AppSettings.h"
#include "users/UserRights.h"

#include <optional>
#include <string>

namespace kelvane {

// The rules of the "Options" dialog, without the dialog.

// What the dialog's boxes and lists show.
struct OptionsForm {
    bool runAtPCStartup = false, skipLogin = false, startLocked = false, startMinimized = false, startInStealth = false,
         exitConfirm = false, notifyRunProblems = false;
    int nextRunIndex = 3, clockIndex = 3; // positions in the two lists; 14 is the clock list's empty entry

    bool operator==(const OptionsForm&) const = default;
};
// A flag counts as set only when it is exactly "Y" ("TRUE" for the start with the PC).
OptionsForm OptionsFormFrom(const TRecSchedOptions& options);

// Starting hidden always comes with a skipped login: checking stealth checks skip-login, and clearing
// skip-login clears stealth.
void SetStartInStealth(OptionsForm& form, bool on);
void SetSkipLogin(OptionsForm& form, bool on);

// The record OK saves: the boxes, the two indexes, and the logged-in user as the last login.
TRecSchedOptions OptionsRecordFrom(const OptionsForm& form, const TCurrentUser& user, const TRecSchedOptions& stored);

// OK: sets the exit confirmation and display formats in memory, registers or removes the start with the PC
// when it changed, and saves the record. Returns the message to show when the start with the PC could not be
// changed; the record then keeps what the entry really does.
std::optional<std::string> ApplyOptions(const OptionsForm& form, const TCurrentUser& user, const std::string& appDir,
                                        std::string& exitConfirm);

// The stored start with the PC follows whether the folder's autostart entry really exists (it may have been
// removed outside Kelvane). Returns whether it exists.
bool SyncRunAtPCStartup(const std::string& appDir);

} // namespace kelvane
