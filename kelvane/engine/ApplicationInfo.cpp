/*
 * Prepares and starts the run of one scheduled item. PrepareExecProfile loads the record and runs
 * the launch checks. It refuses while a controller window for the item exists, unless the item
 * allows several instances, and it waits for the previous launch's profile to be consumed. It then
 * writes the command's run lists, the description file and the INI execution profile, removing the
 * run files again when writing fails. StartPreparedRun launches the controller program without
 * waiting and deletes the run's required files, and LaunchController chains the two. The profile
 * file is a handoff: the wait treats the profile as read once the file is gone.
 */
#include "ApplicationInfo.h"

#include "AppPaths.h"
#include "IniFile.h"
#include "MOR002.h"
#include "RunFiles.h"
#include "RuntimeDir.h"
#include "engine/RunListWriters.h"
#include "logs/OperationLog.h"
#include "store/ItemRows.h"
#include "store/SchedItemInfo.h"

#include <chrono>
#include <filesystem>
#include <thread>
#include <unistd.h>

namespace kelvane {

// titleExists looks up this same string both to detect an active run and to decide that a profile
// was abandoned.
std::string ControllerTitle(std::int32_t recNo) {
    return "MOR CONTROLLER ID: " + std::to_string(recNo);
}

namespace {

// Removes the profile and the description file, the two per-launch files written at the end of
// PrepareExecProfile.
void deleteRunFiles(std::int32_t recNo) {
    deleteFileIfExists(runfiles::profile(AppDir(), recNo));
    deleteFileIfExists(runfiles::description(AppDir(), recNo));
}

// A profile left by a launch whose controller never read it (it ended early, or never started): nobody will
// read it, so it must not hold up the item's runs. A young profile may still be read by a controller that
// is starting.
constexpr std::chrono::seconds kAbandonedProfileAge{30};

bool abandoned(const std::string& profile, std::int32_t recNo) {
    std::error_code ec;
    // If the write time cannot be read, for example because the file vanished meanwhile, the
    // profile is not treated as abandoned and the normal wait below decides.
    const auto written = std::filesystem::last_write_time(profile, ec);
    if (ec)
        return false;
    const auto age = std::filesystem::file_time_type::clock::now() - written;
    // Both conditions are needed. A 40-second-old profile while the item's controller window
    // exists is still waited for, and so is a 10-second-old one with no controller.
    return age > kAbandonedProfileAge && !titleExists(AppDir(), ControllerTitle(recNo));
}

// Waits up to a few seconds for a profile to be consumed (deleted) by its controller; true when it is gone.
bool waitForConsumedProfile(const std::string& profile, std::int32_t recNo) {
    // An abandoned profile is deleted at once instead of waited for, so the launch goes ahead
    // without delay.
    if (std::filesystem::exists(profile) && abandoned(profile, recNo)) {
        WriteOperationLog("ApplicationInfo^PrepareExecProfile^Abandoned Profile^Item " + std::to_string(recNo) +
                          ": the execution profile of an earlier launch was never read; it is replaced");
        deleteRunFiles(recNo);
        return true;
    }
    // The loop polls every 50 ms until kProfileWait (5 s) passes, so it checks about 100 times at
    // most. It returns true as soon as the file is gone.
    const auto deadline = std::chrono::steady_clock::now() + kProfileWait;
    while (std::filesystem::exists(profile)) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

} // namespace

bool PrepareExecProfile(std::int32_t recNo, bool testRun, LaunchCheckReport* report, bool* alreadyRunning) {
    constexpr const char* procedure = "ApplicationInfo^PrepareExecProfile";
    TSchedRecord r;
    SchedItemGet(recNo, r);
    if (r.REC_NO != recNo)
        return false; // no such item (any longer)
    LaunchCheckReport checks;
    const bool ok = CheckLaunchConditions(r, testRun, &checks);
    // MULT_INST items are never counted as running, so their alreadyRunning comes back false.
    const bool running = !r.MULT_INST && titleExists(AppDir(), ControllerTitle(recNo));
    if (alreadyRunning)
        *alreadyRunning = running;
    // The report and alreadyRunning are filled before any refusal, so callers can tell a failed
    // check from an active run.
    if (report)
        *report = checks;
    if (running || !ok)
        return false;

    // The profile of an earlier launch that its controller has not read yet would be overwritten: give that
    // controller a moment, then refuse rather than lose a run.
    const std::string profile = runfiles::profile(AppDir(), recNo);
    if (!waitForConsumedProfile(profile, recNo)) {
        const std::string why = "the execution profile of its previous launch has not been read yet (" + profile + ")";
        WriteOperationLog(std::string(procedure) + "^Launch Refused^Item " + std::to_string(recNo) + ": " + why);
        // The refusal joins the same report as a failed check. filesToDelete is cleared so that no
        // required file is removed for a run that will not happen.
        checks.ok = false;
        checks.reasons.push_back(why);
        checks.filesToDelete.clear();
        // The refusal is recorded through RecordAvoidedRun only for items with LOG_BAD set.
        if (r.LOG_BAD)
            RecordAvoidedRun(r, testRun, checks);
        if (report)
            *report = checks;
        return false;
    }
    // Claims the profile for this launch; every failure below removes it again.
    MORCreateFile(profile.c_str());
    std::string systemParameters;
    try {
        // Only these three commands get a list file written before the controller starts. Any
        // other command goes straight to the system parameters.
        if (r.COMMAND == "MOR-PRECMD-PRINT-DOCUMENT")
            CreateTextPrintFileList(recNo);
        else if (r.COMMAND == "MOR-PRECMD-MONITOR-FILES")
            CreateMonitorFileList(recNo);
        else if (r.COMMAND == "MOR-PRECMD-CLOSE-APPLICATIONS")
            CreateTextAppsToCloseList(recNo);
        if (r.KVSYSPARMS)
            systemParameters = SystemParameterText(recNo);
    } catch (const std::exception& e) {
        WriteOperationLog(procedure, "^Check For Pre-Commands And Data Flags^", e);
        deleteRunFiles(recNo);
        return false;
    }
    try {
        const TDateTime now = Now();
        const std::string rec = std::to_string(recNo);
        // For item 12 the request id starts with "12_SRID-", followed by the stamp of now. The
        // stream id below uses the same instant.
        const std::string requestId = rec + "_SRID-" + launchStamp(now);
        // A stream id is created only for commands containing the run-in-sequence marker. All
        // other commands write NA.
        const std::string streamId =
            r.COMMAND.find("MOR-PRECMD-RUN-MULTIPLE-SCHEDULED-ITEMS-IN-SEQUENCE") != std::string::npos
                ? rec + "_JSID-" + launchStamp(now)
                : "NA";
        const std::string logPath = runfiles::executionLog(AppDir(), recNo);
        if (r.SIMPLER_EX)
            CreateSimpleRunList(recNo, requestId, logPath);
        IniFile ini;
        auto put = [&](const char* key, const std::string& value) { ini.setValue(kProfileSection, key, value); };
        put("JOB STREAM ID", streamId);
        put("LAUNCH REQUEST ID", requestId);
        put("REC_NO", rec);
        put("TITLE", r.TITLE);
        put("COMMAND", r.COMMAND);
        // systemParameters stays empty unless KVSYSPARMS is set, and then PARMS ends with a single
        // trailing space.
        put("PARMS", r.PARMS + " " + systemParameters);
        put("WRK_DIR", r.WRK_DIR);
        put("WAV FILE", trimmed(r.WAV_FILE));
        put("WAV PLAY", trimmed(r.WAV_PLAY));
        put("MAX_LOG", std::to_string(r.MAX_LOG));
        put("LOG_FILE_NAME", logPath);
        put("SHOWOPTS", showCodeFor(trimmed(r.SHOWOPTS)));
        put("MAXRUNTIME", std::to_string(r.MAXRUNTIME));
        put("INFINIWAIT", profileBoolean(r.INFINIWAIT));
        put("INFINSTART", profileBoolean(r.INFINSTART));
        put("RESTARTS", std::to_string(r.RESTARTS));
        put("DELAYSECS", std::to_string(r.DELAYSECS));
        put("RUNSTOP_ON", profileBoolean(r.RUNSTOP_ON));
        put("RUNSTOP_DT", profileNumber(r.RUNSTOP_DT));
        put("TEST RUN", testRun ? "TRUE" : "FALSE");
        put("TRACK_SCHEDULED_ITEM", profileBoolean(r.TRACK_ITEM));
        put("MULTIPLE_INSTANCES_OK", profileBoolean(r.MULT_INST));
        put("SIMPLER_EX", profileBoolean(r.SIMPLER_EX));
        for (int n = 1; n <= 4; ++n) {
            const TimeRange range = timeRange(r, n);
            const std::string key = "EXCLUDE TIME" + std::to_string(n);
            put((key + " ENABLED").c_str(), range.enabled);
            put((key + " FROM").c_str(), profileNumber(range.from));
            put((key + " TO").c_str(), profileNumber(range.to));
        }
        put("DRIVE1", r.DRIVE1);
        put("MN_MG_DR1", r.MN_MG_DR1);
        put("CONFIRM", r.CONFIRM ? "Yes" : "NO");
        // A description that is empty or made only of spaces is written as NO DESCRIPTION, so the
        // description file always has text.
        const std::string description = trimmed(r.DESC).empty() ? "NO DESCRIPTION" : r.DESC;
        int lineFeeds = 0, length = 0;
        const int written = MORStringToNewFileLFCount(runfiles::description(AppDir(), recNo).c_str(),
                                                      description.c_str(), &lineFeeds, &length);
        // DESC_SIZE holds the value MORStringToNewFileLFCount returned. The line feed and length
        // counts it fills are not used.
        put("DESC_SIZE", std::to_string(written));
        // Mode 0600 gives read and write permission to the file's owner only.
        ini.save(profile, 0600);
    } catch (const std::exception& e) {
        WriteOperationLog(procedure, "^INI File generation^", e);
        deleteRunFiles(recNo);
        return false;
    }
    return true;
}

bool StartPreparedRun(std::int32_t recNo, const LaunchCheckReport& checks) {
    const std::string program = runfiles::controllerProgram(AppDir());
    std::error_code ec;
    // The program must be a regular file with execute permission. A directory or a non-executable
    // file is reported as missing.
    if (!std::filesystem::is_regular_file(program, ec) || ::access(program.c_str(), X_OK) != 0) {
        WriteOperationLog("ApplicationInfo^LaunchController", "^Controller Launch^",
                          std::runtime_error("The controller program is missing: " + program));
        // Nobody will read this run's files: they would hold up the item's next launch.
        deleteRunFiles(recNo);
        return false;
    }
    MORLaunchNoWait(program.c_str(), runfiles::controllerParameters(AppDir(), recNo).c_str(), AppDir().c_str(), 7);
    // The run really starts now: the required files it was told to delete go.
    DeleteRequiredFilesOfRun(checks);
    return true;
}

int LaunchController(std::int32_t recNo, bool testRun, LaunchCheckReport* report, bool* alreadyRunning) {
    LaunchCheckReport checks;
    const bool prepared = PrepareExecProfile(recNo, testRun, &checks, alreadyRunning);
    if (report)
        *report = checks;
    // A refused preparation also returns 0, so callers must look at the report or alreadyRunning
    // to tell it from a started run.
    if (!prepared)
        return 0;
    return StartPreparedRun(recNo, checks) ? 0 : 1;
}

} // namespace kelvane
