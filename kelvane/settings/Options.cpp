/*
 * Translates between the stored options record, whose flags are the strings "Y"/"N" and
 * "TRUE"/"FALSE", and the boolean OptionsForm that the dialog edits, and carries out OK.
 * ApplyOptions builds the record on top of the stored one and changes the display formats in
 * memory. It adds or removes the autostart entry only when the wanted state differs from the real
 * one, then saves. SyncRunAtPCStartup works the other way: it makes the stored flag follow the
 * entry.
 */
#include "settings/Options.h"

#include "settings/DisplayFormats.h"
#include "shell/ShellRules.h"

namespace kelvane {

OptionsForm OptionsFormFrom(const TRecSchedOptions& o) {
    OptionsForm f;
    f.runAtPCStartup = o.SchedulerRunAtPCStartup == "TRUE";
    f.skipLogin = o.SkipLoginScreenWhenStarted == "Y";
    f.startLocked = o.StartSchedInLockedMode == "Y";
    f.startMinimized = o.StartSchedMinimized == "Y";
    f.startInStealth = o.StartInStealth == "Y";
    f.exitConfirm = o.SchedExitConfirm == "Y";
    f.notifyRunProblems = o.NotifyRunProblems == "Y";
    // The indexes are copied unchecked; the dialog turns an index outside its list into no
    // selection.
    f.nextRunIndex = o.NextRunDisplayOption;
    f.clockIndex = o.DateAndClockDisplayOption;
    return f;
}

void SetStartInStealth(OptionsForm& form, bool on) {
    form.startInStealth = on;
    // Only turning stealth on touches skip-login; turning it off leaves skip-login as it was.
    if (on)
        form.skipLogin = true;
}

void SetSkipLogin(OptionsForm& form, bool on) {
    form.skipLogin = on;
    // Only clearing skip-login touches stealth, so these two calls never leave stealth on with
    // skip-login off.
    if (!on)
        form.startInStealth = false;
}

TRecSchedOptions OptionsRecordFrom(const OptionsForm& f, const TCurrentUser& user, const TRecSchedOptions& stored) {
    // These spellings are the ones OptionsFormFrom reads back, so a saved record loads into the
    // same boxes.
    auto yn = [](bool on) { return std::string(on ? "Y" : "N"); };
    TRecSchedOptions o = stored; // keeps what the dialog does not show
    o.SchedExitConfirm = yn(f.exitConfirm);
    o.SkipLoginScreenWhenStarted = yn(f.skipLogin);
    o.StartSchedInLockedMode = yn(f.startLocked);
    o.StartSchedMinimized = yn(f.startMinimized);
    o.StartInStealth = yn(f.startInStealth);
    o.SchedulerRunAtPCStartup = f.runAtPCStartup ? "TRUE" : "FALSE";
    o.NotifyRunProblems = yn(f.notifyRunProblems);
    o.NextRunDisplayOption = f.nextRunIndex;
    o.DateAndClockDisplayOption = f.clockIndex;
    o.L234I = user.userId;
    o.L234P = user.password;
    return o;
}

std::optional<std::string> ApplyOptions(const OptionsForm& form, const TCurrentUser& user, const std::string& appDir,
                                        std::string& exitConfirm) {
    // Set first, so the caller sees the new value even when a later step throws.
    exitConfirm = form.exitConfirm ? "Y" : "N";
    TRecSchedOptions record = OptionsRecordFrom(form, user, GetOptions());
    SetDisplayFormats(form.nextRunIndex, form.clockIndex);
    // Stays empty unless SetRunAtPCStartup returns false. The call below is made only when the box
    // and the real entry disagree.
    std::optional<std::string> problem;
    // The entry changes only when the start with the PC itself changes, measured against the entry there is.
    if (form.runAtPCStartup != AutostartEntryExists(appDir) && !SetRunAtPCStartup(appDir, form.runAtPCStartup)) {
        problem = form.runAtPCStartup
                      ? "Kelvane could not be set to start when the PC starts up: the start-up entry " +
                            AutostartEntryPath(appDir) + " could not be written."
                      : "Kelvane could not be kept from starting when the PC starts up: the start-up entry " +
                            AutostartEntryPath(appDir) + " could not be removed.";
        // Reads the entry again, so a failed removal saves "TRUE" and a failed write saves
        // "FALSE", whatever the box said.
        record.SchedulerRunAtPCStartup = AutostartEntryExists(appDir) ? "TRUE" : "FALSE";
    }
    PutOptions(record);
    return problem;
}

bool SyncRunAtPCStartup(const std::string& appDir) {
    const bool exists = AutostartEntryExists(appDir);
    const std::string value = exists ? "TRUE" : "FALSE";
    // Only this one setting is written, and only when it differs, so an unchanged entry causes no
    // write.
    if (GetOptions().SchedulerRunAtPCStartup != value)
        PutSetting("OPTIONS", "SchedulerRunAtPCStartup", value);
    return exists;
}

} // namespace kelvane
