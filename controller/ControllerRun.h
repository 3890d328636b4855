#pragma once

#include "SoundCommand.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kelvane::controller {

// The rules of one controller run, without windows: reading the profile, choosing what the command means,
// and carrying out the built-in utilities. The controller window only sequences them and shows dialogs.

constexpr const char* kMissing = "MISSING";
constexpr const char* kProblemMessage = "Problem in MORSchedulerController.EXE";
constexpr const char* kStopMusicCaption = "Stop Music ";
constexpr const char* kSoundCloseProblem = "Problem closing Sound Player";

// "MOR CONTROLLER ID: 12": the caption by which kelvane knows that a run of the item is active.
std::string ControllerCaption(const std::string& recordNumber);

struct ControllerProfile {
    std::string title = kMissing, command = kMissing, parameters = kMissing, workingDirectory = kMissing;
    std::string wavFile = kMissing, wavPlay = kMissing, confirm = kMissing, descSize = kMissing;

    bool soundGiven() const { return wavFile != kMissing && !wavFile.empty(); }
    bool playBefore() const { return wavPlay == "b"; }
    bool mustConfirm() const { return confirm == "Yes"; }
};
// Every value "MISSING" when the profile or its key is absent; the sound file is trimmed.
ControllerProfile ReadControllerProfile(const std::string& appDir, int recNo);
// The description file with CR LF line ends; empty when the file is missing or "DESC_SIZE" is not a number.
std::string ReadDescription(const std::string& appDir, int recNo, const std::string& descSize);

enum class CommandKind {
    Shutdown,
    ShutdownForce,
    Restart,
    RestartForce,
    Popup,
    Print,
    Monitor,
    CloseApps,
    Missing,
    Ordinary
};
CommandKind CommandKindOf(const std::string& command);

// Deletes the profile, then asks for the power action of the operating-system family (2000: the first
// family of exports, otherwise the second).
void RunPowerCommand(CommandKind kind, int osFamily, const std::string& appDir, int recNo);

// The working folder of an ordinary command made current; a folder that does not exist gives the message
// to show, and the item is not run. A blank folder leaves the current one.
std::optional<std::string> EnterWorkingDirectory(const std::string& folder, const std::string& title);

// Points the profile at the pop-up program: "COMMAND" MorGenMsg, "PARMS" the record number, "WRK_DIR" the
// application folder, which is made current. Throws when the profile cannot be rewritten.
void PreparePopupProfile(const std::string& appDir, int recNo);

// Hands the run to MOR002 (launch, restarts, log, simple list); blocks until it is over.
void LaunchAndWait(const std::string& appDir, int recNo);

// The list utilities read their list file of either form (RunFiles.h). A list that exists and cannot be
// read, or is damaged, fails the run: nothing of it is done, the list stays on disk, and `problem` says why.

// Prints the print list: every copy of every file is one request. Returns the requests made; a copies value
// that is not a whole number ends the run there (false), leaving the list on disk. The list is deleted
// when the run completes.
struct PrintOutcome {
    int requests = 0;
    bool completed = false;
    std::string problem;
};
PrintOutcome PrintFromList(const std::string& appDir, int recNo);

// Checks the monitored files against their recorded state and writes the change report. `changed` counts
// the files reported; the monitor list is deleted. `fault` is called for a file that cannot be checked.
struct MonitorOutcome {
    int changed = 0;
    std::string reportPath;
    std::string problem;
};
MonitorOutcome CheckMonitoredFiles(const std::string& appDir, int recNo, const std::function<void()>& fault);
// The report's text for the change report window: its pieces as lines.
std::string ChangeReportText(const std::string& reportPath);
// "Kelvane Notice Of Files That Have Changed.  Jun 16, 2000 10:10"
std::string ChangeReportPrintTitle();

// Applies the close list of the item to the windows of the display; the problem when the list cannot be
// read (then nothing is closed), else empty.
std::string CloseApplications(const std::string& appDir, int recNo);

void DeleteProfile(const std::string& appDir, int recNo);

// A run that failed: "Item <recno>: <problem>" goes to the operation log of the application folder, on one
// line whatever the problem quotes. Never throws.
void RecordRunFailure(const std::string& appDir, int recNo, const std::string& problem);
// The controller's exit status after a failed run.
constexpr int kFailedRunStatus = 1;

} // namespace kelvane::controller
